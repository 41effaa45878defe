/*
 * Tests how resource groups file, load, rename and release resources, and who owns a resource at
 * each step. TestResource counts its live objects and can log loads, so deletes and call order
 * become values to compare. Failure turns a thrown report into one short string. Each test builds
 * its groups as locals, and the fixture checks afterwards that the shared live count is back to
 * zero, so a resource taken out of its group has to be filed again, held or deleted by the test
 * itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneException.h"
#include "CorvaneResourceGroup.h"

using namespace Corvane;

namespace {

// Counts live objects and logs loads, so that the tests see every delete.
class TestResource : public IResource {
  CORVANE_DECLARE_RESOURCE_TYPE()
 public:
  // The log is optional and not owned: a test that passes one declares it before the group or
  // manager, so that it outlives the resources pointing to it.
  explicit TestResource(const std::string& name, std::vector<std::string>* log = nullptr)
      : IResource(name), m_Log(log) {
    ++s_Live;
  }
  ~TestResource() override { --s_Live; }
  bool Load() override {
    if (m_Log) m_Log->push_back("load " + GetName());
    // The flag is set here by the resource itself; the GetLoaded check after a group load depends
    // on it.
    SetLoaded(true);
    return true;
  }
  void UnLoad() override {
    if (m_Log) m_Log->push_back("unload " + GetName());
    SetLoaded(false);
  }
  // Shared by all tests and by FontLikeResource too, so one leaked object also upsets the tests
  // that run after it.
  static int s_Live;

 private:
  std::vector<std::string>* m_Log;
};
int TestResource::s_Live = 0;
CORVANE_IMPLEMENT_RESOURCE_TYPE(TestResource, "TestResource", IResource::GetStaticType());

class FontLikeResource : public TestResource {
  CORVANE_DECLARE_RESOURCE_TYPE()
 public:
  using TestResource::TestResource;
};
// Names TestResource as the parent, which makes a font a kind of TestResource and of IResource,
// but not the other way round.
CORVANE_IMPLEMENT_RESOURCE_TYPE(FontLikeResource, "FontLikeResource", TestResource::GetStaticType());

// "File(line): description" of the engine exception a call throws; the
// description must also have gone to standard error first.
template <typename F>
std::string Failure(F call) {
  // Capture starts before the call and is ended before the early return below, so each use leaves
  // standard error restored even when nothing was thrown.
  testing::internal::CaptureStderr();
  std::string report;
  try {
    call();
  } catch (const Exception& e) {
    report = e.what();
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  if (report.empty()) return "no exception";
  const auto field = [&report](const std::string& key) {
    // Takes the text between the key and the end of its line: "Line: 98" followed by a newline
    // gives "98".
    const size_t start = report.find(key) + key.size();
    return report.substr(start, report.find('\n', start) - start);
  };
  const std::string description = field("Description: ");
  // English, as it was thrown.
  EXPECT_EQ(printed, description + "\n");
  return field("File: ") + "(" + field("Line: ") + "): " + description;
}

class ResourceGroupTest : public testing::Test {
 protected:
  // Runs after the test body has returned, when its local groups and holders are already
  // destroyed, so anything still counted here was leaked.
  void TearDown() override { EXPECT_EQ(TestResource::s_Live, 0); }
};

}  // namespace

TEST_F(ResourceGroupTest, TypesNamesAndMovesBetweenGroups) {
  FontLikeResource* font = new FontLikeResource("a");
  EXPECT_STREQ(IResource::GetStaticType()->GetTypeName(), "IResource");
  EXPECT_TRUE(font->IsKindOf(IResource::GetStaticType()));
  EXPECT_TRUE(font->IsKindOf(TestResource::GetStaticType()));
  EXPECT_FALSE(TestResource("plain").IsKindOf(FontLikeResource::GetStaticType()));
  EXPECT_EQ(font->GetType()->GetObjectSize(), sizeof(FontLikeResource));

  ResourceGroup g("g"), h("h");
  EXPECT_EQ(font->ToString(), "a");
  EXPECT_EQ(font->GetGroupName(), "");
  EXPECT_TRUE(g.AddResource(font));
  EXPECT_EQ(font->ToString(), "g.a");
  EXPECT_EQ(font->GetGroupName(), "g");

  // Adding to another group moves it.
  EXPECT_TRUE(h.AddResource(font));
  // The old group must drop its entry as part of the move, or two groups would list a resource
  // that names only one of them.
  EXPECT_EQ(g.GetResource("a"), nullptr);
  EXPECT_EQ(h.GetResource("a"), font);
  EXPECT_EQ(font->ToString(), "h.a");
  EXPECT_TRUE(h.AddResource(font));  // adding it where it already is changes nothing
  EXPECT_EQ(h.GetResourceCount(), 1);

  // Removing keeps it alive and groupless; the caller owns it again.
  h.RemoveResouce(font);
  EXPECT_TRUE(h.empty());
  EXPECT_EQ(font->ToString(), "a");
  EXPECT_EQ(font->GetGroupName(), "");
  delete font;
}

TEST_F(ResourceGroupTest, IndexAccessLoadingAndRenaming) {
  std::vector<std::string> log;
  ResourceGroup g("ui");
  // Added out of order on purpose, so that the index, iteration and load checks below show sorting
  // and not insertion order.
  for (const char* name : {"b", "a", "C", "c"}) g.AddResource(new TestResource(name, &log));
  ASSERT_EQ(g.GetResourceCount(), 4);
  // Byte-wise name order: upper case first.
  std::string order;
  for (int i = 0; i < g.GetResourceCount(); ++i) order += g.GetResource(i)->GetName();
  EXPECT_EQ(order, "Cabc");
  // Covers a negative index, the first one past the end (4 entries, so 4) and one far outside;
  // each gives null and no exception.
  for (int index : {-1, 4, 1000}) EXPECT_EQ(g.GetResource(index), nullptr) << index;
  std::string iterated;
  for (const auto& entry : g) iterated += entry.first;
  EXPECT_EQ(iterated, "Cabc");

  g.Load();
  EXPECT_EQ(log, (std::vector<std::string>{"load C", "load a", "load b", "load c"}));
  EXPECT_TRUE(g.GetResource("a")->GetLoaded());
  g.GetResource("a")->SetLoaded(false);  // the flag alone, nothing unloaded
  EXPECT_FALSE(g.GetResource("a")->IsLoaded());
  EXPECT_EQ(log.size(), 4u);

  // The pointer is kept so that the checks after the rename can show it is still the same object
  // under a new name.
  IResource* a = g.GetResource("a");
  EXPECT_FALSE(g.ChangeResourceName("a", "b"));  // taken: nothing changes
  EXPECT_FALSE(g.ChangeResourceName("zz", "y"));
  EXPECT_EQ(a->GetName(), "a");
  EXPECT_EQ(g.GetResource("b")->GetName(), "b");
  EXPECT_TRUE(g.ChangeResourceName("a", "z"));
  EXPECT_EQ(g.GetResource("z"), a);
  EXPECT_EQ(g.GetResource("a"), nullptr);
  EXPECT_EQ(a->ToString(), "ui.z");
  // The order is now C, b, c, z, so the renamed resource has moved from index 1 to 3.
  EXPECT_EQ(g.GetResource(3), a);  // re-filed in name order at once

  g.DestroyResource("z");
  EXPECT_EQ(g.GetResourceCount(), 3);
  // A null pointer is accepted quietly here, unlike an unknown name, which throws.
  g.DestroyResource(static_cast<IResource*>(nullptr));  // nothing for none
  // The group's destructor deletes the rest.
}

TEST_F(ResourceGroupTest, FailuresThrowTheirTextsAndChangeNothing) {
  ResourceGroup g("g"), h("h");
  TestResource* first = new TestResource("x");
  TestResource* twin = new TestResource("x");
  g.AddResource(first);
  h.AddResource(twin);

  // The number in brackets is the Line field of the report, so each expected string pins the place
  // reported as well as the text.
  EXPECT_EQ(Failure([&] { g.AddResource(nullptr); }),
            "CorvaneResourceGroup(98): adding no resource to the group g");
  // A taken name: the resource stays where it was.
  EXPECT_EQ(Failure([&] { g.AddResource(twin); }),
            "CorvaneResourceGroup(112): the group g holds a resource named x already");
  EXPECT_EQ(h.GetResource("x"), twin);
  EXPECT_EQ(twin->ToString(), "h.x");
  EXPECT_EQ(g.GetResource("x"), first);

  EXPECT_EQ(Failure([&] { g.AddResourceWithoutClear(nullptr); }),
            "CorvaneResourceGroup(159): adding no resource to the group g");
  EXPECT_EQ(Failure([&] { g.AddResourceWithoutClear(twin); }),
            "CorvaneResourceGroup(167): the group g holds a resource named x already");
  EXPECT_EQ(Failure([&] { g.RemoveResouce("nope"); }),
            "CorvaneResourceGroup(127): the group g holds no resource nope to remove");
  EXPECT_EQ(Failure([&] { g.RemoveResourceWithoutClear("nope"); }),
            "CorvaneResourceGroup(182): the group g holds no resource nope to remove");
  EXPECT_EQ(Failure([&] { g.DestroyResource("nope"); }),
            "CorvaneResourceGroup(206): the group g holds no resource nope to destroy");
  // After seven failed calls each group still holds just its own "x", so no failure left a
  // half-made change.
  EXPECT_EQ(g.GetResourceCount(), 1);
  EXPECT_EQ(h.GetResourceCount(), 1);
}

TEST_F(ResourceGroupTest, OwnershipNeverLeaksNorDeletesTwice) {
  ResourceGroup g("g");
  TestResource* kept = new TestResource("kept");
  TestResource* other = new TestResource("other");
  g.AddResource(kept);
  g.AddResource(other);
  // Empties the group without deleting: both objects stay alive and belong to the test again.
  g.RemoveAllResouce();
  EXPECT_TRUE(g.empty());
  EXPECT_EQ(kept->GetGroupName(), "");
  EXPECT_EQ(TestResource::s_Live, 2);
  // Only "kept" goes back into the group; "other" stays unfiled, which is why the test deletes it
  // at the end.
  g.AddResource(kept);

  // A resource deleted while still filed takes itself out of its group.
  TestResource* dropped = new TestResource("dropped");
  g.AddResource(dropped);
  delete dropped;
  EXPECT_EQ(g.GetResource("dropped"), nullptr);
  EXPECT_EQ(g.GetResourceCount(), 1);

  // Filed in a second group without leaving the first, then taken out of the
  // first: it stays in the second, which then owns it alone.
  {
    ResourceGroup second("second");
    second.AddResourceWithoutClear(kept);
    EXPECT_EQ(kept->GetGroupName(), "second");
    // The resource already names "second" as its group, so leaving g must not clear that name.
    g.RemoveResourceWithoutClear(kept);
    EXPECT_EQ(kept->GetGroupName(), "second");
  }
  // Closing the block destroyed "second" and "kept" with it, taking the count from 2 to 1.
  EXPECT_EQ(TestResource::s_Live, 1);  // "other", handed back by RemoveAllResouce
  EXPECT_EQ(other->GetGroup(), nullptr);
  delete other;
}

TEST_F(ResourceGroupTest, ManagerCreatesRenamesAndDestroysGroups) {
  std::vector<std::string> log;
  {
    // The inner block ends the manager's life before the final count is checked, while the log
    // outside it is still valid.
    ResourceGroupManager manager;
    ResourceGroup* ui = manager.CreateResourceGroup("ui");
    ASSERT_NE(ui, nullptr);
    // A taken group name gives null rather than an exception, and the first group stays
    // registered.
    EXPECT_EQ(manager.CreateResourceGroup("ui"), nullptr);
    EXPECT_EQ(manager.GetResourceGroup("ui"), ui);
    ResourceGroup* fonts = manager.CreateResourceGroup("fonts");
    ui->AddResource(new TestResource("button", &log));
    fonts->AddResource(new TestResource("song", &log));

    manager.LoadAllResourceGroup();
    // "fonts" loads before "ui" although it was created second.
    EXPECT_EQ(log, (std::vector<std::string>{"load song", "load button"}));
    manager.UnloadResourceGroup("ui");
    manager.LoadResourceGroup("absent");
    // The last entry is still the unload, so loading an absent group did nothing.
    EXPECT_EQ(log.back(), "unload button");

    IResource* button = ui->GetResource("button");
    EXPECT_FALSE(manager.RenameResourceGroup("ui", "fonts"));
    EXPECT_FALSE(manager.RenameResourceGroup("absent", "x"));
    EXPECT_TRUE(manager.RenameResourceGroup("ui", "skin"));
    EXPECT_EQ(manager.GetResourceGroup("ui"), nullptr);
    // The group object itself is kept through the rename, so pointers to it stay good and its
    // resources report the new name at once.
    EXPECT_EQ(manager.GetResourceGroup("skin"), ui);
    EXPECT_EQ(button->ToString(), "skin.button");

    manager.DestroyResourceGroup("fonts");
    manager.DestroyResourceGroup("absent");
    // Destroying "fonts" deleted "song"; only "button" is left.
    EXPECT_EQ(TestResource::s_Live, 1);
    // The manager's destructor destroys "skin" and its resource.
  }
  EXPECT_EQ(TestResource::s_Live, 0);
}

TEST_F(ResourceGroupTest, HoldersOutliveTheGroupsDestroyAndPermanentHoldsNeverDelete) {
  // Declared outside the block so that these holders outlive both groups.
  RefPointer<TestResource> held, heldPastGroup;
  {
    ResourceGroup g("g");
    TestResource* r = new TestResource("r");
    TestResource* s = new TestResource("s");
    g.AddResource(r);
    g.AddResource(s);
    held = r;
    heldPastGroup = s;
    g.DestroyResource("r");
    // The group gives up its entry, but the holder's count keeps "r" alive without a group.
    EXPECT_EQ(TestResource::s_Live, 2);
    EXPECT_EQ(held->GetGroup(), nullptr);
    EXPECT_EQ(held->ToString(), "r");
    // Moving between groups keeps one count per entry.
    ResourceGroup h("h");
    h.AddResource(s);
    // One count for the holder and one for the entry in h; the entry in g gave its count back when
    // the resource moved.
    EXPECT_EQ(s->GetRefCount(), 2);
    g.AddResourceWithoutClear(s);
    // Filing without clearing leaves the entry in h, so the holder and two entries make three.
    EXPECT_EQ(s->GetRefCount(), 3);
  }
  EXPECT_EQ(TestResource::s_Live, 2);
  // Both groups are gone and have returned their counts, leaving the holder's alone.
  EXPECT_EQ(heldPastGroup->GetRefCount(), 1);
  // Dropping the last count deletes the object.
  held.Reset();
  heldPastGroup.Reset();
  EXPECT_EQ(TestResource::s_Live, 0);

  // A resource in static storage holds itself once for good: no group and
  // no holder ever deletes it.
  TestResource* permanent = new TestResource("permanent");
  // This extra count is never given back, so the releases by the holder and the group below stop
  // at 1 and not at 0.
  permanent->IncRefCount();
  {
    ResourceGroup g("g");
    g.AddResource(permanent);
    RefPointer<TestResource> holder(permanent);
  }
  EXPECT_EQ(permanent->GetRefCount(), 1);
  EXPECT_EQ(permanent->GetGroup(), nullptr);
  EXPECT_EQ(TestResource::s_Live, 1);
  // Deleted directly, since no release will do it; otherwise the fixture would find one object
  // alive.
  delete permanent;
}
