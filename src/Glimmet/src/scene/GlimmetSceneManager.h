// The registry of the scene graph: it makes nodes by type name, keeps the
// scenes and the one active scene, and, when scripts ask, updates the active
// scene and draws it through the renderer in one pass. Two lists defer work
// to the start of the next Update: nodes whose animation ended and nodes to
// detach from their parents.
//
// Main thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "GlimmetSceneNode.h"

namespace Glimmet {

class Scene;

class SceneManager : public Corvane::Singleton<SceneManager>, public Corvane::MemoryObject {
 public:
  // Makes a node whose reference count is 0: the caller hands it to an
  // owner or takes a reference.
  using NodeFactory = SceneNode* (*)();

  SceneManager();
  // Asks the active scene to deactivate (ignoring its answer) and releases
  // the scenes and both pending lists.
  ~SceneManager() override;
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // Null when no factory has exactly that name.
  SceneNode* CreateSceneNode(const std::string& typeName);
  // The names CreateSceneNode knows, in the order they were registered.
  const std::vector<std::string>& GetNodeTypeNames() const { return m_TypeNames; }

  // Lists the scene (the same one may be listed twice); it does not become
  // active.
  void AddScene(Scene* scene);
  // Deactivates the scene when it is the active one, then forgets its first
  // entry. An active scene that refuses to deactivate stays listed and
  // active.
  void RemoveScene(Scene* scene);
  void RemoveScene(const std::string& name);
  // Deactivates the active scene whatever it answers and releases them all.
  void RemoveAllScene();
  Scene* GetScene(const std::string& name) const;

  Scene* GetActiveScene() const { return m_pActiveScene; }
  // False when the active scene refuses to deactivate or the new one to
  // activate. The scene need not be listed; the manager holds no reference
  // to it for being active.
  bool SetActiveScene(Scene* scene);
  bool SetActiveScene(const std::string& name);

  // OnAnimationEnd at the start of the next Update.
  void AddFinishedNode(SceneNode* node);
  // Detached from its parent at the start of the next Update.
  void AddAutoReleaseNode(SceneNode* node);

  // Delivers the pending lists, then updates the active scene. Nothing at
  // all for a negative time.
  void Update(float seconds);
  // Clears the renderer's list, queues the active scene through its camera
  // and draws the list: every queued item stays valid until it is drawn.
  void Render();

  // A scene being destroyed stops being the active one.
  void ForgetScene(Scene* scene);

 private:
  using NodeList = std::vector<Corvane::RefPointer<SceneNode>>;

  std::unordered_map<std::string, NodeFactory> m_Factories;
  std::vector<std::string> m_TypeNames;
  std::vector<Corvane::RefPointer<Scene>> m_Scenes;
  Scene* m_pActiveScene = nullptr;
  NodeList m_FinishedNodes;
  NodeList m_AutoReleaseNodes;
};

}  // namespace Glimmet
