// The root node of a scene: it owns the scene's camera (also its first
// child), puts it on the renderer before its tree is drawn, and can accept
// or refuse becoming the active scene.
#pragma once

#include "GlimmetSceneNode.h"

namespace Glimmet {

class Camera;

class Scene : public SceneNode {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  // The renderer makes the camera; without a renderer the scene has none.
  Scene();
  ~Scene() override;

  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }
  // Reads deeper than a plain node: a "Camera" element sets the scene's
  // camera, every other child element named by a factory becomes a node
  // that reads its own element by its own rule.
  void LoadXML(TiXmlElement* element) override;
  // Nothing of a hidden scene is drawn.
  void Render() override;
  // Asked before the scene becomes or stops being the active scene; false
  // refuses.
  virtual bool OnActivate() { return true; }
  virtual bool OnDeactivate() { return true; }

  Camera* GetCamera() const { return m_Camera.Get(); }

 private:
  Corvane::RefPointer<Camera> m_Camera;
};

}  // namespace Glimmet
