// The control manager: making controls by name and from templates, the UID
// registry, the desktop list, muting, and controls that outlive it.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <functional>
#include <memory>
#include <string>

#include "CorvaneException.h"
#include "GlimmetCombinedElement.h"
#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetImageElement.h"
#include "GlimmetTextElement.h"
#include "GlimmetUISystem.h"
#include "GlimmetUserControl.h"
#include "TestControl.h"
#include "TestSupport.h"

namespace {

using Corvane::RefPointer;
using EngineTest::TestControl;
using Glimmet::Desktop;
using Glimmet::UIControl;
using Glimmet::UIControlManager;
using Glimmet::UserControl;

// An element parsed from text, for the manager to own.
TiXmlElement* Element(const char* xml) {
  TiXmlDocument doc;
  doc.Parse(xml);
  // The document owns its nodes and dies on return, so the root is cloned into a tree of its own
  // for the caller to hand over or delete. Text without a root element gives null.
  return doc.RootElement() ? static_cast<TiXmlElement*>(doc.RootElement()->Clone()) : nullptr;
}

// Runs an action that is expected to throw and returns the description of its exception. Whatever
// it writes to stderr is captured and dropped. gtest allows one stderr capture at a time, so the
// action must not start another.
std::string Thrown(const std::function<void()>& action) {
  testing::internal::CaptureStderr();
  const std::string description = EngineTest::ThrownDescription(action);
  testing::internal::GetCapturedStderr();
  return description;
}

// gtest builds a new fixture for each test, so templates, UIDs and desktops start afresh. The
// member ui is constructed before SetUp asks for the manager's instance, and it outlives the
// locals of a test body, whose references are released while the manager still stands.
class ControlManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { TestControl::Register(manager()); }
  UIControlManager& manager() { return *UIControlManager::Instance(); }
  RefPointer<UIControl> Create(const std::string& name) { return RefPointer<UIControl>(manager().CreateControl(name)); }

  Glimmet::UISystem ui;
};

TEST_F(ControlManagerTest, TemplatesGiveUserControlsWithTheirTypeAttributesAndChildren) {
  ASSERT_TRUE(manager().RegisterUserControl(
      "Card", Element(R"(<UserControl Name="card" Size="W:30.000000 H:20.000000">
                           <TestControl Name="a"/><TestControl Name="b"/></UserControl>)")));
  // A refused element stays with the caller, so this one sits in a unique_ptr. The accepted one
  // above was passed raw, because the manager owns it from then on.
  std::unique_ptr<TiXmlElement> second(Element("<UserControl Name=\"other\"/>"));
  EXPECT_FALSE(manager().RegisterUserControl("Card", second.get()));  // the first stays

  const RefPointer<UIControl> card = Create("Card");
  ASSERT_NE(card.Get(), nullptr);
  // An ASSERT, because the static_cast below is valid for a UserControl alone. The class is
  // UserControl for whatever the template is called; GetType gives the template's name.
  ASSERT_STREQ(card->GetClassType()->GetTypeName(), "UserControl");
  EXPECT_EQ(static_cast<UserControl*>(card.Get())->GetType(), "Card");
  EXPECT_EQ(card->GetName(), "card");
  EXPECT_EQ(card->GetSize(), Corvane::Size(30, 20));
  ASSERT_EQ(card->GetLogicChildrenCount(), 2);
  EXPECT_EQ(card->GetLogicChild(1)->GetName(), "b");
  // Saved, it is an element of its template's name that makes it again.
  TiXmlDocument out;
  card->SaveXML(&out, true);
  EXPECT_STREQ(out.RootElement()->Value(), "Card");
  // The children a and b come from the template, which makes them again, so the saved element does
  // not repeat them.
  EXPECT_EQ(out.RootElement()->FirstChildElement(), nullptr);

  // A built-in name wins over a template of that name; an unknown one
  // makes nothing.
  ASSERT_TRUE(manager().RegisterUserControl("Desktop", Element("<UserControl/>")));
  EXPECT_STREQ(Create("Desktop")->GetClassType()->GetTypeName(), "Desktop");
  EXPECT_EQ(manager().CreateControl("Nothing"), nullptr);

  // Unregistering gives the element back to the caller, who must delete it.
  std::unique_ptr<TiXmlElement> back(manager().UnregisterUserControl("Card"));
  EXPECT_NE(back, nullptr);
  EXPECT_EQ(manager().CreateControl("Card"), nullptr);
}

// Made by its class, a control is what its class's name makes, the first
// time and every time after: the class and its tables; a class whose name
// has no factory makes what the name makes (a template's control, or none).
TEST_F(ControlManagerTest, MakingByClassMakesWhatTheClasssNameMakes) {
  const Corvane::ClassType* const types[] = {
      Glimmet::CombinedElement::GetStaticClassType(), Glimmet::TextElement::GetStaticClassType(),
      Glimmet::TabElement::GetStaticClassType(),      Glimmet::BrushElement::GetStaticClassType(),
      Glimmet::ImageElement::GetStaticClassType(),    Desktop::GetStaticClassType(),
  };
  for (const Corvane::ClassType* type : types) {
    SCOPED_TRACE(type->GetTypeName());
    // The control made by name is the yardstick: those made by class below must share its tables.
    const RefPointer<UIControl> named = Create(type->GetTypeName());
    for (int round = 0; round < 2; ++round) {
      const RefPointer<UIControl> made(manager().CreateControl(type));
      ASSERT_NE(made.Get(), nullptr);
      EXPECT_EQ(made->GetClassType(), type);
      EXPECT_EQ(made->GetPropertyTable(), named->GetPropertyTable());
      EXPECT_EQ(made->GetEventTable(), named->GetEventTable());
    }
  }
  static const Corvane::ClassType kCard("Card", sizeof(UIControl), UIControl::GetStaticClassType());
  static const Corvane::ClassType kNothing("Nothing", sizeof(UIControl), UIControl::GetStaticClassType());
  // No template has this name yet, so the class makes nothing. The miss must not be remembered,
  // since the same class makes a control once the template is registered.
  EXPECT_EQ(manager().CreateControl(&kCard), nullptr);
  ASSERT_TRUE(manager().RegisterUserControl("Card", Element("<UserControl Name=\"card\"/>")));
  for (int round = 0; round < 2; ++round) {
    const RefPointer<UIControl> card(manager().CreateControl(&kCard));
    ASSERT_NE(card.Get(), nullptr);
    EXPECT_EQ(static_cast<UserControl*>(card.Get())->GetType(), "Card");
    EXPECT_EQ(card->GetName(), "card");
  }
  EXPECT_EQ(manager().CreateControl(&kNothing), nullptr);
  // The cast settles which overload is meant, as CreateControl also takes a name.
  EXPECT_EQ(manager().CreateControl(static_cast<const Corvane::ClassType*>(nullptr)), nullptr);
}

TEST_F(ControlManagerTest, ATemplateInsideItselfIsSkippedAndAFailingOneLeavesNothing) {
  // The inner Loop is met while Loop is still being made. Skipping it ends the recursion and
  // leaves x as the one child.
  ASSERT_TRUE(manager().RegisterUserControl("Loop", Element("<UserControl><TestControl Name=\"x\"/><Loop/></UserControl>")));
  // Here the cycle runs through a second template: Ping makes Pong, which asks for Ping again.
  // Comparing a template with its direct parent would miss this.
  ASSERT_TRUE(manager().RegisterUserControl("Ping", Element("<UserControl><Pong/></UserControl>")));
  ASSERT_TRUE(manager().RegisterUserControl("Pong", Element("<UserControl><Ping/><TestControl/></UserControl>")));
  const RefPointer<UIControl> loop = Create("Loop");
  ASSERT_NE(loop.Get(), nullptr);
  EXPECT_EQ(loop->GetLogicChildrenCount(), 1);
  const RefPointer<UIControl> ping = Create("Ping");
  ASSERT_EQ(ping->GetLogicChildrenCount(), 1);
  EXPECT_EQ(ping->GetLogicChild(0)->GetLogicChildrenCount(), 1);  // Pong without its Ping
  // Made again afterwards as usual.
  EXPECT_EQ(Create("Loop")->GetLogicChildrenCount(), 1);

  ASSERT_TRUE(manager().RegisterUserControl(
      "Broken", Element("<UserControl><TestControl/><Events><Event Subscriber=\"f\"/></Events></UserControl>")));
  // Loop and ping are still alive and count on both sides of the comparison. A half-made control
  // left behind by the exception would make the later total higher.
  const int live = Glimmet::Visual::GetTotalCount();
  EXPECT_EQ(Thrown([&] { manager().CreateControl("Broken"); }), "an Event without Name");
  EXPECT_EQ(Glimmet::Visual::GetTotalCount(), live);
}

TEST_F(ControlManagerTest, UIDsMoveAreRefusedWithoutChangeAndLeaveWithTheirControls) {
  const RefPointer<TestControl> a(TestControl::Make("a")), b(TestControl::Make("b"));
  a->SetUID("a");
  // The second id replaces the first: a is found under b, and the entry for a is gone.
  a->SetUID("b");
  EXPECT_EQ(ui.FindControl("a"), nullptr);
  EXPECT_EQ(ui.FindControl("b"), a.Get());

  b->SetUID("c");
  // The refusal must come before anything changes, so both the control's own id and its registry
  // entry are still c afterwards.
  EXPECT_EQ(Thrown([&] { b->SetUID("b"); }), "a control takes a UID another control has: b");
  EXPECT_EQ(b->GetUID(), "c");
  EXPECT_EQ(ui.FindControl("c"), b.Get());
  EXPECT_EQ(ui.FindControl("b"), a.Get());
  // The arguments are the new id, the control and the id it is said to have now. Control b holds
  // c, while the UID b is held by control a, so the call fails and d is not entered. The last b in
  // the message is the control's name.
  EXPECT_EQ(Thrown([&] { manager().ChangeControlUID("d", b.Get(), "b"); }),
            "a control's UID changes from one it does not have: the UID b belongs to another control than b");
  EXPECT_EQ(ui.FindControl("c"), b.Get());
  EXPECT_EQ(ui.FindControl("d"), nullptr);
  // The same id again keeps the entry.
  b->SetUID("c");
  EXPECT_EQ(ui.FindControl("c"), b.Get());

  {
    // The last reference goes at the closing brace. An entry left in the registry would then point
    // to a destroyed control.
    const RefPointer<TestControl> gone(TestControl::Make("gone"));
    gone->SetUID("gone");
  }
  EXPECT_EQ(ui.FindControl("gone"), nullptr);
}

// A refused id reports the source and the line that logs and scripts know
// the refusal by, whichever road it came (a control's id, the manager).
TEST_F(ControlManagerTest, UIDRefusalsReportTheirSourceAndLine) {
  const RefPointer<TestControl> a(TestControl::Make("a")), b(TestControl::Make("b"));
  a->SetUID("a");
  b->SetUID("b");
  // The place is matched as literal text inside what(), so the source name and number each refusal
  // reports are part of what this test fixes.
  struct Case {
    const char* what;
    std::function<void()> refused;
    const char* place;
  } const cases[] = {
      {"an id another control holds", [&] { b->SetUID("a"); }, "File: GlimmetControlManager\nLine: 313\n"},
      {"an old id of another control", [&] { manager().ChangeControlUID("c", b.Get(), "a"); },
       "File: GlimmetControlManager\nLine: 298\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    try {
      c.refused();
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const Corvane::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.place), std::string::npos) << c.what << ": " << e.what();
    }
    // Placed after the try block so that the capture ends whether or not the call was refused; the
    // next round could not start its own otherwise.
    testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(ui.FindControl("a"), a.Get());
  EXPECT_EQ(ui.FindControl("b"), b.Get());
}

TEST_F(ControlManagerTest, DesktopsAreListedUntilRemovedAndDestroyAllForgetsEverything) {
  const RefPointer<Desktop> one(static_cast<Desktop*>(manager().CreateControl("Desktop")));
  const RefPointer<Desktop> two(static_cast<Desktop*>(manager().CreateControl("Desktop")));
  // Making a desktop does not list it; AddDesktop does.
  EXPECT_EQ(manager().GetDesktopCount(), 0);
  one->SetName("one");
  two->SetName("two");
  manager().AddDesktop(one.Get());
  manager().AddDesktop(nullptr);
  manager().AddDesktop(two.Get());
  // Three calls give two entries because the null is ignored. Valid indexes are 0 and 1, so asking
  // for 2 gives null.
  EXPECT_EQ(manager().GetDesktopCount(), 2);
  EXPECT_EQ(manager().FindDesktop("two"), two.Get());
  EXPECT_EQ(manager().GetDesktop(2), nullptr);

  // Leaving the list lets go of what the desktop held.
  const RefPointer<TestControl> focus(TestControl::Make("focus"));
  one->SetFocusControl(focus.Get());
  EXPECT_TRUE(manager().RemoveDesktop(one.Get()));
  EXPECT_EQ(one->GetFocusControl(), nullptr);
  EXPECT_FALSE(manager().RemoveDesktop(one.Get()));
  // The list closes up after a removal: two moves from index 1 to 0.
  EXPECT_EQ(manager().GetDesktop(0), two.Get());

  focus->SetUID("focus");
  two->SetKeyFocusControl(focus.Get());
  ASSERT_TRUE(manager().RegisterUserControl("T", Element("<UserControl/>")));
  manager().DestroyAllDesktops();
  EXPECT_EQ(manager().GetDesktopCount(), 0);
  EXPECT_EQ(two->GetKeyFocusControl(), nullptr);
  EXPECT_EQ(manager().FindUserControl("T"), nullptr);
  EXPECT_EQ(ui.FindControl("focus"), nullptr);
  // The registry forgets the control, but the control keeps its id. A control with a UID is
  // therefore not proof that FindControl will find it.
  EXPECT_EQ(focus->GetUID(), "focus");
}

TEST_F(ControlManagerTest, MutingReachesTheDesktopsAndTheirLogicTreesNotInnerParts) {
  const RefPointer<Desktop> desktop(static_cast<Desktop*>(manager().CreateControl("Desktop")));
  manager().AddDesktop(desktop.Get());
  // Plain pointers suffice for these two: once added, the tree keeps them, so they are good while
  // desktop lives.
  TestControl* child = TestControl::Make("child");
  TestControl* grandchild = TestControl::Make("grandchild");
  desktop->AddChild(child, true);
  child->AddChild(grandchild, true);
  // A visual child only: an inner part.
  const RefPointer<TestControl> part(TestControl::Make("part"));
  // The qualified call enters part in the visual tree without making it a logic child, which is
  // why muting passes it by.
  Glimmet::Visual::InsertChildAt(child, part.Get(), true);
  manager().SetDesktopsMute(true);
  EXPECT_TRUE(desktop->IsEventMute());
  EXPECT_TRUE(child->IsEventMute());
  EXPECT_TRUE(grandchild->IsEventMute());
  EXPECT_FALSE(part->IsEventMute());
  manager().SetDesktopsMute(false);
  EXPECT_FALSE(grandchild->IsEventMute());
  Glimmet::Visual::RemoveChildAt(child, part.Get());
}

// No fixture here, since the UISystem has to end in the middle of the test. Both references are
// declared outside its block, so the desktop and its child live on without it.
TEST(ControlManagerLifetime, ControlsOutlivingTheManagerDieCleanly) {
  RefPointer<UIControl> survivor;
  RefPointer<Desktop> desktop;
  {
    Glimmet::UISystem ui;
    TestControl::Register(*UIControlManager::Instance());
    survivor = TestControl::Make("survivor");
    survivor->SetUID("survivor");
    desktop = static_cast<Desktop*>(ui.CreateControl("Desktop"));
    UIControlManager::Instance()->AddDesktop(desktop.Get());
    desktop->AddChild(survivor.Get(), true);
    desktop->SetFocusControl(survivor.Get());
  }
  // The tables are empty now, not gone.
  EXPECT_EQ(survivor->GetPropertyValue("Name"), "");
  // The lookup by property name now finds nothing and gives an empty string, while the getter
  // still reads the control's own name.
  EXPECT_EQ(survivor->GetName(), "survivor");
  EXPECT_EQ(desktop->GetFocusControl(), nullptr);
  // The desktop goes first, while its child is still held and still has a UID; the child follows.
  // Both are released with no manager left to report to.
  desktop.Reset();
  survivor.Reset();
}

}  // namespace
