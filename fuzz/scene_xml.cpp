// Scene files: a scene reads its element (its camera, nodes made by the
// factories, each reading its own element) and a plain node and a sprite
// read theirs; then everything is saved, updated and its corners built.
//
// Input: the whole input is the XML text.
#include <tinyxml.h>

#include <cstdint>
#include <string>

#include "GlimmetCamera.h"
#include "GlimmetScene.h"
#include "GlimmetSceneManager.h"
#include "GlimmetSprite.h"

using Corvane::RefPointer;
using namespace Glimmet;

namespace {

// The document of the input, as the engine's XML loaders parse one.
bool ParseDocument(TiXmlDocument& document, const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  document.Parse(text.c_str());
  return !document.Error() && document.RootElement();
}

class FuzzCamera : public Camera {
 public:
  void SetViewport(const Corvane::Rect& viewport) override { m_Viewport.Set(viewport, GetWindowSize()); }

 protected:
  Corvane::Size GetWindowSize() const override { return Corvane::Size(); }
};

// Every node of the tree brings its transform up to date and rebuilds its
// corners (without a renderer nothing is queued).
void Exercise(SceneNode* node) {
  node->Update(0.016f);
  node->Render();
  TiXmlDocument saved;
  node->SaveXML(&saved, true);
  TiXmlPrinter printer;
  saved.Accept(&printer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SceneManager* scenes = new SceneManager();
  (void)scenes;
  TiXmlDocument document;
  if (!ParseDocument(document, data, size)) return 0;
  TiXmlElement* root = document.RootElement();

  RefPointer<Scene> scene(new Scene());
  scene->LoadXML(root);
  Exercise(scene.Get());

  RefPointer<SceneNode> node(new SceneNode());
  node->LoadXML(root);
  Exercise(node.Get());

  RefPointer<Sprite> sprite(new Sprite());
  sprite->LoadPropertiesXML(root);
  Exercise(sprite.Get());

  RefPointer<FuzzCamera> camera(new FuzzCamera());
  camera->LoadPropertiesXML(root);
  camera->GetViewPrjMatrix();
  return 0;
}
