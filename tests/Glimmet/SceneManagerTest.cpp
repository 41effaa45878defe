// The scene manager and scenes: factories, the scene list and the active
// scene, the deferred lists of Update, Render as one pass, scene XML.
#include <tinyxml.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "GlimmetScene.h"
#include "SceneFakes.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::RefPointer;

namespace {

// A scene that can refuse and that logs what it is asked.
class AskedScene : public Scene {
 public:
  // The log is borrowed, not owned. The tests declare it before the scenes, so it is still there
  // when a scene writes to it.
  explicit AskedScene(std::vector<std::string>* log) : m_Log(log) {}
  // The entry is written before the answer is given, so a refused activation shows in the log as
  // well.
  bool OnActivate() override {
    m_Log->push_back(GetName() + " activate");
    return acceptActivate;
  }
  bool OnDeactivate() override {
    m_Log->push_back(GetName() + " deactivate");
    return acceptDeactivate;
  }
  // std::to_string prints six decimals, so an Update of 0.0f is logged as "s update 0.000000". The
  // base class call keeps the scene's normal update running.
  void Update(float seconds) override {
    m_Log->push_back(GetName() + " update " + std::to_string(seconds));
    Scene::Update(seconds);
  }
  bool acceptActivate = true;
  bool acceptDeactivate = true;

 private:
  std::vector<std::string>* m_Log;
};

// A node that logs its animation end, and can queue another node or throw
// while it is told.
class EndingNode : public SceneNode {
 public:
  EndingNode(std::vector<std::string>* log, const char* name) : m_Log(log) { SetName(name); }
  void OnAnimationEnd() override {
    m_Log->push_back(GetName() + " ended");
    // The node goes into the manager's list while Update is still delivering from it, which is the
    // case the waiting test needs.
    if (queueOnEnd) SceneManager::Instance()->AddFinishedNode(queueOnEnd);
    // Thrown after the log entry, so the log proves that the failing node was told.
    if (throwOnEnd) throw std::runtime_error("handler failed");
  }
  // A plain pointer that takes no count; the test holds the queued node through its own
  // RefPointer.
  SceneNode* queueOnEnd = nullptr;
  bool throwOnEnd = false;

 private:
  std::vector<std::string>* m_Log;
};

using SceneManagerTest = SceneFixture;

TEST_F(SceneManagerTest, FactoriesMatchExactNames) {
  for (const char* name : {"SceneNode", "Scene", "Sprite"}) {
    RefPointer<SceneNode> node(m_Scenes->CreateSceneNode(name));
    ASSERT_NE(node.Get(), nullptr) << name;
    EXPECT_STREQ(node->GetClassType()->GetTypeName(), name);
    // A count of 1 also shows that the manager keeps no reference to a node it makes.
    EXPECT_EQ(node->GetRefCount(), 1);  // ours only
  }
  // Case matters: "sprite" differs from "Sprite" in one letter and makes nothing.
  EXPECT_EQ(m_Scenes->CreateSceneNode("sprite"), nullptr);
  EXPECT_EQ(m_Scenes->CreateSceneNode(""), nullptr);
}

TEST_F(SceneManagerTest, SceneKeepsItsCameraAsFirstChild) {
  RefPointer<Scene> scene(new Scene());
  // The Scene constructor gets its camera from the current renderer, here
  // SceneRenderer::CreateCamera, so the graphics context has to be set before a scene is made.
  ASSERT_NE(scene->GetCamera(), nullptr);
  EXPECT_EQ(scene->GetChild(0), scene->GetCamera());
  EXPECT_EQ(scene->GetCamera()->GetRefCount(), 2);  // the scene's member and its children

  // Without a renderer there is no camera, and nothing breaks.
  GraphicsContext::SetRenderer(nullptr);
  // The camera is chosen at construction: setting the renderer again later does not give this
  // scene one.
  RefPointer<Scene> bare(new Scene());
  EXPECT_EQ(bare->GetCamera(), nullptr);
  m_Scenes->SetActiveScene(bare.Get());
  m_Scenes->Render();
  GraphicsContext::SetRenderer(&m_Renderer);
  // The first Render has no renderer and the second has no camera. The count of 1 below shows that
  // a scene without a camera still gets its pass once a renderer is set.
  m_Scenes->Render();
  EXPECT_EQ(m_Renderer.renders, 1);
}

TEST_F(SceneManagerTest, ActiveSceneAsksBothScenesAndSurvivesRemoval) {
  std::vector<std::string> log;
  RefPointer<AskedScene> a(new AskedScene(&log)), b(new AskedScene(&log));
  a->SetName("a");
  b->SetName("b");
  m_Scenes->AddScene(a.Get());
  EXPECT_EQ(m_Scenes->GetScene("a"), a.Get());
  // The lookup by name covers the scene list, and b has not been added to it.
  EXPECT_EQ(m_Scenes->GetScene("b"), nullptr);
  // A name that is not found fails before any scene is asked, so this call leaves no entry in the
  // log compared below.
  EXPECT_FALSE(m_Scenes->SetActiveScene("b"));

  // An unlisted scene can be active.
  EXPECT_TRUE(m_Scenes->SetActiveScene(b.Get()));
  EXPECT_TRUE(m_Scenes->SetActiveScene("a"));
  b->acceptActivate = false;
  EXPECT_FALSE(m_Scenes->SetActiveScene(b.Get()));
  EXPECT_EQ(m_Scenes->GetActiveScene(), a.Get());
  // The old scene is asked to deactivate first, then the new one to activate. When b refuses, a
  // stays active although it has already agreed to deactivate, and it gets no second "a activate".
  // A scene must therefore not take a deactivate call as proof that it is no longer active.
  EXPECT_EQ(log, (std::vector<std::string>{"b activate", "b deactivate", "a activate", "a deactivate",
                                           "b activate"}));

  // A refusing active scene stays listed and active.
  a->acceptDeactivate = false;
  // Removing the active scene asks it to deactivate first, and a refusal cancels the removal from
  // the list too.
  m_Scenes->RemoveScene(a.Get());
  EXPECT_EQ(m_Scenes->GetScene("a"), a.Get());
  EXPECT_EQ(m_Scenes->GetActiveScene(), a.Get());
  a->acceptDeactivate = true;
  m_Scenes->RemoveScene("a");
  EXPECT_EQ(m_Scenes->GetScene("a"), nullptr);
  EXPECT_EQ(m_Scenes->GetActiveScene(), nullptr);
  m_Scenes->Render();  // draws nothing, clears nothing
  EXPECT_EQ(m_Renderer.clears, 0);

  // A destroyed scene is never left active.
  b->acceptActivate = true;
  {
    // The active scene is held without a count. This scene is not listed, so it dies with its
    // RefPointer at the closing brace, and the manager's pointer has to be cleared by then.
    RefPointer<Scene> brief(new Scene());
    m_Scenes->SetActiveScene(brief.Get());
  }
  EXPECT_EQ(m_Scenes->GetActiveScene(), nullptr);

  m_Scenes->AddScene(b.Get());
  m_Scenes->AddScene(b.Get());
  m_Scenes->SetActiveScene(b.Get());
  // One count is the test's and one comes from each AddScene call, so a scene added twice is
  // counted twice. Being active adds none.
  EXPECT_EQ(b->GetRefCount(), 3);
  // Both counts of the scene added twice are given back, and the active scene is cleared with the
  // list.
  m_Scenes->RemoveAllScene();
  EXPECT_EQ(b->GetRefCount(), 1);
  EXPECT_EQ(m_Scenes->GetActiveScene(), nullptr);
}

TEST_F(SceneManagerTest, UpdateDeliversThePendingListsOnceThenUpdatesTheScene) {
  std::vector<std::string> log;
  RefPointer<AskedScene> scene(new AskedScene(&log));
  scene->SetName("s");
  m_Scenes->SetActiveScene(scene.Get());
  // Drops the "s activate" entry, so that the log holds just what Update causes.
  log.clear();
  RefPointer<EndingNode> ended(new EndingNode(&log, "n"));
  RefPointer<SceneNode> parent(new SceneNode()), child(new SceneNode());
  parent->AddChild(child.Get());
  m_Scenes->AddFinishedNode(ended.Get());
  m_Scenes->AddAutoReleaseNode(child.Get());
  m_Scenes->AddAutoReleaseNode(child.Get());
  // The test, the parent and the two queue entries hold one count each: a node queued twice is
  // counted twice.
  EXPECT_EQ(child->GetRefCount(), 4);

  // A negative time step delivers nothing, yet the queued nodes are kept for the next call. Zero
  // is a valid step, as the call after it shows.
  m_Scenes->Update(-0.1f);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(child->GetParent(), parent.Get());

  m_Scenes->Update(0.0f);
  // Animation ends are delivered before the active scene updates.
  EXPECT_EQ(log, (std::vector<std::string>{"n ended", "s update 0.000000"}));
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(parent->GetChildrenCount(), 0);
  // From 4, the parent and both queue entries give back theirs. The second entry meets a child
  // that already has no parent and must cope with that.
  EXPECT_EQ(child->GetRefCount(), 1);
  EXPECT_EQ(ended->GetRefCount(), 1);
}

TEST_F(SceneManagerTest, NodesQueuedWhileDeliveringWaitAndAThrowDeliversNothingTwice) {
  std::vector<std::string> log;
  RefPointer<EndingNode> first(new EndingNode(&log, "first")), second(new EndingNode(&log, "second"));
  first->queueOnEnd = second.Get();
  m_Scenes->AddFinishedNode(first.Get());
  // No scene is active in this test, so the log holds animation ends alone. The node queued during
  // delivery is left for the next Update; delivering it at once would let a handler that requeues
  // itself keep Update from returning.
  m_Scenes->Update(0.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"first ended"}));
  m_Scenes->Update(0.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"first ended", "second ended"}));

  log.clear();
  first->queueOnEnd = nullptr;
  first->throwOnEnd = true;
  m_Scenes->AddFinishedNode(first.Get());
  EXPECT_THROW(m_Scenes->Update(0.0f), std::runtime_error);
  // The throwing node has left the pending list although its handler failed, so this Update does
  // not tell it again. The count of 1 below shows that its queue reference was released on the way
  // out too.
  m_Scenes->Update(0.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"first ended"}));
  EXPECT_EQ(first->GetRefCount(), 1);
}

TEST_F(SceneManagerTest, RenderIsOnePassThroughTheSceneCamera) {
  RefPointer<Scene> scene(new Scene());
  RefPointer<ImageSprite> shown(new ImageSprite()), hidden(new ImageSprite());
  shown->Give(new SizedImage(4, 4));
  hidden->Give(new SizedImage(4, 4));
  hidden->SetVisible(false);
  scene->AddChild(shown.Get());
  scene->AddChild(hidden.Get());
  m_Scenes->SetActiveScene(scene.Get());
  // A leftover item and a lowered queuing flag stand for state from before the frame. Render has
  // to clear the list and raise the flag itself, or the stale item would be drawn or the sprite
  // would be missing.
  RenderItem stale;
  m_Renderer.AddRenderItem(&stale);
  m_Renderer.SetQueuingFlag(false);
  m_Scenes->Update(0.0f);
  m_Scenes->Render();
  EXPECT_EQ(m_Renderer.clears, 1);
  EXPECT_EQ(m_Renderer.renders, 1);
  EXPECT_TRUE(m_Renderer.GetQueuingFlag());
  // Items are compared by address, so the list must hold the sprite's own item and not a copy. The
  // cast is needed as the getter returns it const.
  EXPECT_EQ(m_Renderer.drawn, (std::vector<RenderItem*>{const_cast<RenderItem*>(&shown->GetRenderItem())}));
  EXPECT_EQ(m_Renderer.GetActiveCamera(), static_cast<ICamera*>(scene->GetCamera()));

  // A hidden scene draws nothing of itself.
  scene->SetVisible(false);
  // The visible sprite under the scene is left out as well, unlike the children of a hidden plain
  // SceneNode, which are still drawn.
  m_Scenes->Render();
  EXPECT_TRUE(m_Renderer.drawn.empty());
}

TEST_F(SceneManagerTest, SceneXmlSetsTheOneCameraAndReadsNodesByTheirOwnRule) {
  TiXmlDocument document;
  document.Parse(
      "<Scene Name='level'>"
      "  <Camera Frustum='L:-4 T:3 R:4 B:-3 N:1 F:50 O:1'/>"
      "  Camera"
      "  <Scene Name='inner'><Sprite Name='deep'/></Scene>"
      "  <SceneNode Name='plain'><Sprite Name='one'><Sprite Name='two'/></Sprite></SceneNode>"
      "  <Nothing/>"
      "</Scene>");
  ASSERT_FALSE(document.Error()) << document.ErrorDesc();
  RefPointer<Scene> scene(new Scene());
  scene->LoadXML(document.RootElement());
  EXPECT_EQ(scene->GetName(), "level");
  // The three are the camera, "inner" and "plain". The Camera element sets the camera that the
  // scene already has instead of adding another; the text "Camera" and the unknown element add
  // nothing.
  ASSERT_EQ(scene->GetChildrenCount(), 3);
  EXPECT_EQ(scene->GetChild(0), scene->GetCamera());
  EXPECT_EQ(scene->GetCamera()->GetViewFrustum().Right, 4.0f);
  EXPECT_TRUE(scene->GetCamera()->GetViewFrustum().Ortho);
  // A scene loads its child elements in full, so "inner" gets "deep" and "plain" gets "one". A
  // plain node reads a single level below itself, so "two", inside "one", is not made.
  EXPECT_NE(scene->GetChildRecursive("deep"), nullptr);
  EXPECT_NE(scene->GetChildRecursive("one"), nullptr);
  EXPECT_EQ(scene->GetChildRecursive("two"), nullptr);

  // Saved, the camera is one "Camera" element among the children.
  TiXmlElement parent("Parent");
  scene->SaveXML(&parent, true);
  const TiXmlElement* saved = parent.FirstChildElement("Scene");
  ASSERT_NE(saved, nullptr);
  int cameras = 0;
  for (const TiXmlElement* e = saved->FirstChildElement("Camera"); e; e = e->NextSiblingElement("Camera")) ++cameras;
  EXPECT_EQ(cameras, 1);
  RefPointer<Scene> again(new Scene());
  again->LoadXML(const_cast<TiXmlElement*>(saved));
  // Again three: the saved Camera element went to the new scene's own camera, so a round trip does
  // not add a camera each time.
  EXPECT_EQ(again->GetChildrenCount(), 3);
  EXPECT_EQ(again->GetCamera()->GetViewFrustum().Top, 3.0f);
}

}  // namespace
