#include "GlimmetSceneManager.h"

#include "CorvaneWarning.h"
#include "GlimmetArmature.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetParticleSystem.h"
#include "GlimmetRenderer.h"
#include "GlimmetScene.h"
#include "GlimmetSprite.h"
#include "GlimmetTMXTiledMap.h"
#include "ScriptFailureHold.h"

using Corvane::RefPointer;

namespace Glimmet {

namespace {

template <typename T>
SceneNode* MakeNode() {
  return new T();
}

}  // namespace

SceneManager::SceneManager() : m_Factories(8) {
  const std::pair<const char*, NodeFactory> factories[] = {
      {"SceneNode", &MakeNode<SceneNode>},
      {"Scene", &MakeNode<Scene>},
      {"Sprite", &MakeNode<Sprite>},
      {"Armature", &MakeNode<Armature>},
      {"ParticleSystem", &MakeNode<ParticleSystem>},
      {"TMXTiledMap", &MakeNode<TMXTiledMap>},
  };
  for (const auto& factory : factories) {
    m_Factories.emplace(factory.first, factory.second);
    m_TypeNames.emplace_back(factory.first);
  }
}

SceneManager::~SceneManager() {
  RemoveAllScene();
  // Whatever a released node queues on its way out lands in lists that are
  // released after it.
  NodeList finished, autoRelease;
  finished.swap(m_FinishedNodes);
  autoRelease.swap(m_AutoReleaseNodes);
  finished.clear();
  autoRelease.clear();
  m_FinishedNodes.clear();
  m_AutoReleaseNodes.clear();
}

SceneNode* SceneManager::CreateSceneNode(const std::string& typeName) {
  const auto it = m_Factories.find(typeName);
  return it == m_Factories.end() ? nullptr : it->second();
}

void SceneManager::AddScene(Scene* scene) {
  if (scene) m_Scenes.emplace_back(scene);
}

void SceneManager::RemoveScene(Scene* scene) {
  if (!scene) return;
  if (scene == m_pActiveScene) {
    // A refusing scene stays listed: the active pointer holds no reference
    // and must not outlive the scene.
    if (!scene->OnDeactivate()) return;
    m_pActiveScene = nullptr;
  }
  for (auto it = m_Scenes.begin(); it != m_Scenes.end(); ++it) {
    if (it->Get() != scene) continue;
    RefPointer<Scene> release = std::move(*it);
    m_Scenes.erase(it);
    return;
  }
}

void SceneManager::RemoveScene(const std::string& name) {
  if (Scene* scene = GetScene(name)) RemoveScene(scene);
}

void SceneManager::RemoveAllScene() {
  if (Scene* active = m_pActiveScene) active->OnDeactivate();
  m_pActiveScene = nullptr;
  std::vector<RefPointer<Scene>> release;
  release.swap(m_Scenes);
}

Scene* SceneManager::GetScene(const std::string& name) const {
  for (const auto& scene : m_Scenes)
    if (scene->GetName() == name) return scene.Get();
  return nullptr;
}

bool SceneManager::SetActiveScene(Scene* scene) {
  if (m_pActiveScene && !m_pActiveScene->OnDeactivate()) return false;
  if (scene && !scene->OnActivate()) return false;
  m_pActiveScene = scene;
  return true;
}

bool SceneManager::SetActiveScene(const std::string& name) {
  Scene* scene = GetScene(name);
  if (scene) return SetActiveScene(scene);
  // A misspelt name leaves the old scene showing, far from the mistake.
  Corvane::NameWarning warning("scene", name);
  if (warning.IsDue()) {
    for (const RefPointer<Scene>& listed : m_Scenes) warning.Offer(listed->GetName());
    warning.Write("SetActiveScene answers false; the active scene stays");
  }
  return false;
}

void SceneManager::ForgetScene(Scene* scene) {
  if (m_pActiveScene == scene) m_pActiveScene = nullptr;
}

void SceneManager::AddFinishedNode(SceneNode* node) {
  if (node) m_FinishedNodes.emplace_back(node);
}

void SceneManager::AddAutoReleaseNode(SceneNode* node) {
  if (node) m_AutoReleaseNodes.emplace_back(node);
}

void SceneManager::Update(float seconds) {
  if (seconds < 0.0f) return;
  // A failing end callback leaves the other nodes told, the released ones
  // released and the scene updated: its failure goes on after them.
  Script::FailureHold failures;
  // Each list is taken out before it is walked: nodes queued meanwhile (by
  // a handler or a destructor) wait for the next Update.
  {
    NodeList finished;
    finished.swap(m_FinishedNodes);
    for (const auto& node : finished) failures.Run([&node] { node->OnAnimationEnd(); });
  }
  {
    NodeList autoRelease;
    autoRelease.swap(m_AutoReleaseNodes);
    for (const auto& node : autoRelease)
      if (SceneNode* parent = node->GetParent()) parent->RemoveChild(node.Get());
  }
  if (m_pActiveScene) m_pActiveScene->Update(seconds);
}

void SceneManager::Render() {
  Scene* scene = m_pActiveScene;
  if (!scene) return;
  IRenderer* renderer = GraphicsContext::GetRenderer();
  if (!renderer) return;
  renderer->ClearRenderList();
  renderer->SetQueuingFlag(true);
  scene->Render();
  renderer->Render();
}

}  // namespace Glimmet
