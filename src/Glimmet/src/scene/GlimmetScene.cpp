/*
 * Builds a scene's tree from XML and draws it through a camera made once, at construction. Loading
 * therefore only sets that camera's properties, while the scene manager's factories make the other
 * nodes.
 */
#include "GlimmetScene.h"

#include <tinyxml.h>

#include <cstring>

#include "GlimmetCamera.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetRenderer.h"
#include "GlimmetSceneManager.h"

using Corvane::RefPointer;

namespace Glimmet {

CORVANE_IMPLEMENT_CLASS_TYPE(Scene, "Scene", SceneNode::GetStaticClassType());

namespace {

constexpr const char* kCameraElement = "Camera";

}  // namespace

Scene::Scene() {
  IRenderer* renderer = GraphicsContext::GetRenderer();
  if (!renderer) return;
  ICamera* made = renderer->CreateCamera();
  Camera* camera = dynamic_cast<Camera*>(made);
  // No reference holds the new camera yet, so one of another class is deleted by hand; for null
  // the delete does nothing.
  if (!camera) {
    delete made;
    return;
  }
  m_Camera = camera;
  AddChild(camera);
}

Scene::~Scene() {
  // The active-scene pointer holds no reference: it must not outlive us.
  if (SceneManager* manager = SceneManager::Instance()) manager->ForgetScene(this);
  m_Camera.Reset();
}

void Scene::LoadXML(TiXmlElement* element) {
  if (!element) return;
  LoadPropertiesXML(element);
  SceneManager* manager = SceneManager::Instance();
  for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (std::strcmp(child->Value(), kCameraElement) == 0) {
      // A second "Camera" element is applied to the same camera, over the first.
      if (m_Camera) m_Camera->LoadPropertiesXML(child);
      continue;
    }
    // Factories return a count of 0, so this reference owns the node until the loop pass ends. An
    // unknown name skips its whole subtree.
    RefPointer<SceneNode> node(manager ? manager->CreateSceneNode(child->Value()) : nullptr);
    if (!node) continue;
    AddChild(node.Get());
    node->LoadXML(child);
  }
}

void Scene::Render() {
  if (!GetVisible()) return;
  IRenderer* renderer = GraphicsContext::GetRenderer();
  if (!renderer) return;
  renderer->SetActiveCamera(m_Camera.Get());
  SceneNode::Render();
}

}  // namespace Glimmet
