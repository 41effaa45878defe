// Styles applied to controls: values, created children in front, triggers
// watching the control and its children, cancelling, and the lifetimes that
// styles, instances and controls must survive (styles taken away while in
// use, renamed children, setters that cancel their own instance, runaway
// trigger loops, clearing the manager under live controls).
#include <gtest/gtest.h>

#include <string>

#include "CorvaneException.h"
#include "CorvaneWarning.h"
#include "GlimmetControlManager.h"
#include "GlimmetStyle.h"
#include "GlimmetStyleInstance.h"
#include "GlimmetUISystem.h"
#include "QuadVisual.h"
#include "TestControl.h"
#include "TestSupport.h"

namespace {

using Corvane::RefPointer;
using EngineTest::QuadVisual;
using Glimmet::StyleInstance;
using Glimmet::StyleInstanceManager;
using Glimmet::UIProperty;
using Glimmet::UIPropertySet;

// The fixture gives each test its own UI system and one control to style. Members are destroyed in
// reverse order of declaration, so the fixture lets go of the control before the UI system is torn
// down; keep that order when adding members.
class StyleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuadVisual::Register(*Glimmet::UIControlManager::Instance());
    m_Control = QuadVisual::Make("styled");
  }
  // A fatal assertion inside a helper returns from the helper and not from the test. After a
  // failed load the test body goes on, and the later Apply then finds no style.
  void Load(const std::string& text) { ASSERT_TRUE(ui.LoadStyleFromString(text)) << text; }
  StyleInstance* Apply(const std::string& name) { return Styles().ApplyStyle(m_Control.Get(), name); }
  StyleInstanceManager& Styles() { return *ui.GetStyleInstanceManager(); }
  std::string Value(UIPropertySet* object, const char* name) { return object->GetPropertyValue(name); }

  Glimmet::UISystem ui;
  RefPointer<QuadVisual> m_Control;
};

// The name icon is used twice, for the style and for the child it creates, and the two are looked
// up separately: DestroyStyle takes the style's name, while TargetName='icon' means the child. The
// source and target name This stands for the styled control.
const char kIconStyle[] =
    "<Style Name='icon' TargetType='UIControl'>"
    "<This Opacity='0.5'/>"
    "<QuadVisual Name='icon' Tag='4'/>"
    "<Triggers><Trigger>"
    "<Conditions><Condition Property='Visibility' Value='Hidden' SourceName='This'/></Conditions>"
    "<Setters><Setter Property='Tag' Value='9' TargetName='icon'/></Setters>"
    "</Trigger></Triggers>"
    "</Style>";

TEST_F(StyleInstanceTest, ApplySetsValuesAddsChildrenInFrontAndCancelTakesOnlyTheChildrenBack) {
  Load(kIconStyle);
  // A child added beforehand takes index 0, so the one the style creates must land at index 1, and
  // a cancel that cleared all the children would be noticed.
  RefPointer<QuadVisual> earlier(QuadVisual::Make("earlier"));
  m_Control->AddChild(earlier.Get(), true);

  StyleInstance* instance = Apply("icon");
  ASSERT_NE(instance, nullptr);
  // Numbers of this kind read back as text with two decimals, so the style's 0.5 is compared as
  // 0.50.
  EXPECT_EQ(Value(m_Control.Get(), "Opacity"), "0.50");
  ASSERT_EQ(m_Control->GetVisualChildrenCount(), 2);
  Glimmet::Visual* icon = m_Control->GetVisualChild(1);
  EXPECT_EQ(icon->GetName(), "icon");
  EXPECT_EQ(Value(icon, "Tag"), "4");

  // The trigger's condition is watched, not evaluated at apply time.
  EXPECT_EQ(Value(icon, "Tag"), "4");
  m_Control->SetPropertyValue("Visibility", "Hidden");
  EXPECT_EQ(Value(icon, "Tag"), "9");
  // Tag is moved by hand to a value that neither the style nor its trigger uses. An undo on
  // leaving Hidden would show as 4 and a second run of the setter as 9.
  icon->SetPropertyValue("Tag", "1");
  m_Control->SetPropertyValue("Visibility", "Visible");
  EXPECT_EQ(Value(icon, "Tag"), "1") << "nothing is undone or set when the condition stops holding";

  Styles().CancelStyle(instance);
  EXPECT_EQ(m_Control->GetVisualChildrenCount(), 1);
  EXPECT_EQ(m_Control->GetVisualChild(0), earlier.Get());
  // Cancelling takes the created child away but does not restore values: Opacity keeps the style's
  // 0.50 instead of going back to 1.00.
  EXPECT_EQ(Value(m_Control.Get(), "Opacity"), "0.50");
  EXPECT_EQ(Styles().GetInstanceCount(), 0u);
  // The manager no longer counts this instance, so a second cancel with the same pointer is
  // answered with an exception and is not silently ignored.
  EXPECT_EQ(EngineTest::ThrownDescription([&] { Styles().CancelStyle(instance); }), "no such style instance to cancel");
}

TEST_F(StyleInstanceTest, ConditionsAlreadyHoldingWaitForAChangeAndEachConditionEvaluatesOnce) {
  // Two conditions on one property: one change evaluates the triggers twice.
  Load("<Style Name='twice' TargetType='Visual'><Triggers><Trigger>"
       "<Conditions><Condition Property='Tag' Value='1' SourceName='This'/>"
       "<Condition Property='Tag' Value='1' SourceName='This'/></Conditions>"
       "<Setters><Setter Property='TagExt' Value='5' TargetName='This'/></Setters>"
       "</Trigger></Triggers></Style>");
  // The observer is a lambda turned into a plain function pointer, which cannot capture, so the
  // counter has to be static. It is set to zero separately because a static keeps its value when
  // the test is repeated in one process.
  static int evaluations;
  evaluations = 0;
  // Counts each set of TagExt to 5 and puts it back, so that the next
  // evaluation changes it again.
  UIPropertySet::ObserverList counter{UIPropertySet::Observer(+[](UIPropertySet* sender, UIProperty*) {
    // Putting TagExt back to 0 calls this observer again from within itself. The nested call reads
    // 0 and leaves here, which ends the recursion and keeps the count right.
    if (sender->GetPropertyValue("TagExt") != "5") return;
    ++evaluations;
    sender->SetPropertyValue("TagExt", "0");
  })};
  m_Control->AddPropertyObserver(*m_Control->FindProperty("TagExt"), counter);

  // Both conditions already hold before the style is applied, so a count of 0 after Apply shows
  // that applying does not run the triggers.
  m_Control->SetPropertyValue("Tag", "1");
  ASSERT_NE(Apply("twice"), nullptr);
  EXPECT_EQ(evaluations, 0);
  m_Control->SetPropertyValue("Tag", "2");
  EXPECT_EQ(evaluations, 0);
  // Going from 2 to 1 notifies both watches on Tag. Each one finds both conditions true and sets
  // TagExt to 5, which the counter puts back to 0, giving 2.
  m_Control->SetPropertyValue("Tag", "1");
  EXPECT_EQ(evaluations, 2);
  // The control belongs to the fixture and outlives this local list, so the observer is taken off
  // before the test body ends.
  m_Control->RemovePropertyObserver(*m_Control->FindProperty("TagExt"), counter);
}

// What the triggers read and set on the control itself is what the names
// find: a property its class lacks reads as empty text and takes no value,
// and the control's and a child's properties mix in one trigger.
TEST_F(StyleInstanceTest, TriggersReadAndSetTheControlsPropertiesAsTheirNamesFindThem) {
  // With Tag at 1 the first trigger holds in full: Nowhere reads as empty text and so equals its
  // empty value, and the icon's Tag is 4. The setter for Nowhere has no effect, but the two after
  // it still run. The second trigger wants x from Nowhere, which stays empty, so a 9 in TagExt
  // would mean that the value had been stored.
  Load("<Style Name='mixed' TargetType='Visual'><QuadVisual Name='icon' Tag='4'/><Triggers>"
       "<Trigger><Conditions><Condition Property='Tag' Value='1' SourceName='This'/>"
       "<Condition Property='Nowhere' Value='' SourceName='This'/>"
       "<Condition Property='Tag' Value='4' SourceName='icon'/></Conditions>"
       "<Setters><Setter Property='Nowhere' Value='3' TargetName='This'/>"
       "<Setter Property='TagExt' Value='7' TargetName='This'/>"
       "<Setter Property='TagExt' Value='8' TargetName='icon'/></Setters></Trigger>"
       "<Trigger><Conditions><Condition Property='Nowhere' Value='x' SourceName='This'/></Conditions>"
       "<Setters><Setter Property='TagExt' Value='9' TargetName='This'/></Setters></Trigger>"
       "</Triggers></Style>");
  ASSERT_NE(Apply("mixed"), nullptr);
  UIPropertySet* icon = m_Control->GetLogicChildByName("icon");
  ASSERT_NE(icon, nullptr);
  m_Control->SetPropertyValue("Tag", "1");
  EXPECT_EQ(Value(m_Control.Get(), "TagExt"), "7");
  EXPECT_EQ(Value(icon, "TagExt"), "8");
  // The child's condition no longer holds: nothing is set again.
  icon->SetPropertyValue("Tag", "5");
  // TagExt is cleared so that a repeated set to 7 would be seen. Tag then goes through 2 because
  // the triggers run on a change, and it already stands at 1.
  m_Control->SetPropertyValue("TagExt", "0");
  m_Control->SetPropertyValue("Tag", "2");
  m_Control->SetPropertyValue("Tag", "1");
  EXPECT_EQ(Value(m_Control.Get(), "TagExt"), "0");
}

TEST_F(StyleInstanceTest, RefusalsAndFailuresLeaveNothingBehind) {
  Load("<Style Name='desktop' TargetType='Desktop'><This Opacity='0.5'/></Style>");
  // The order of the conditions matters: the first registers an observer on the control before the
  // second fails on its source. The child made exists by then too, so there is something to clean
  // up.
  Load("<Style Name='lost' TargetType='UIControl'><QuadVisual Name='made'/><Triggers><Trigger>"
       "<Conditions><Condition Property='Tag' Value='1' SourceName='This'/>"
       "<Condition Property='Tag' Value='1' SourceName='nobody'/></Conditions>"
       "</Trigger></Triggers></Style>");
  Load("<Style Name='unknown' TargetType='UIControl'><NoSuchControl/><Triggers><Trigger>"
       "<Conditions><Condition Property='Tag' Value='1' SourceName='This'/></Conditions>"
       "<Setters><Setter Property='Opacity' Value='0.25' TargetName='This'/></Setters>"
       "</Trigger></Triggers></Style>");

  // An empty or unknown name gives back null, while a style meant for another class throws.
  // Opacity still reading 1.00 below shows that the class is checked before any value is set.
  EXPECT_EQ(Apply(""), nullptr);
  EXPECT_EQ(Apply("absent"), nullptr);
  EXPECT_EQ(EngineTest::ThrownDescription([&] { Apply("desktop"); }), "the style is for another class of control");
  EXPECT_EQ(Value(m_Control.Get(), "Opacity"), "1.00");

  // A source that is no child: the children made and the observers
  // registered so far go with the instance.
  EXPECT_EQ(EngineTest::ThrownDescription([&] { Apply("lost"); }), "the style's child control nobody is gone");
  EXPECT_EQ(m_Control->GetVisualChildrenCount(), 0);
  EXPECT_EQ(Styles().GetInstanceCount(), 0u);
  // Tag is the property the failed style had begun to watch. An observer left behind would run on
  // this change and look for the missing child again.
  m_Control->SetPropertyValue("Tag", "1");

  // A type that makes no control stops the apply before the watching; the
  // instance is still kept.
  StyleInstance* instance = Apply("unknown");
  ASSERT_NE(instance, nullptr);
  // Tag is still 1 from the step above, so it is moved away and back to make a real change into
  // the condition's value. Had the trigger been watched, Opacity would now read 0.25.
  m_Control->SetPropertyValue("Tag", "0");
  m_Control->SetPropertyValue("Tag", "1");
  EXPECT_EQ(Value(m_Control.Get(), "Opacity"), "1.00");
  Styles().CancelStyle(instance);
}

// A style's value that does not read is set as it reads, and a number that
// is none is not set at all: both are named, and the rest applies.
TEST_F(StyleInstanceTest, AValueThatDoesNotReadIsNamedAndANumberThatIsNoneIsRefused) {
  Load("<Style Name='bad' TargetType='UIControl'><This Opacity='nan' Tag='x' ZOrder='3'/></Style>");
  Corvane::Warnings::Forget();
  // The capture must start before Apply, since the warnings are printed while the values are set,
  // and it is ended before the checks so that their own output is not swallowed.
  testing::internal::CaptureStderr();
  ASSERT_NE(Apply("bad"), nullptr);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Value(m_Control.Get(), "Opacity"), "1.00");
  EXPECT_EQ(Value(m_Control.Get(), "Tag"), "0");
  EXPECT_EQ(Value(m_Control.Get(), "ZOrder"), "3");
  // The warning names the control's class and not the control itself, which is called styled.
  EXPECT_NE(said.find("warning: Opacity=\"nan\" in QuadVisual is not a finite number\n"), std::string::npos) << said;
  EXPECT_NE(said.find("warning: Tag=\"x\" in QuadVisual is not a whole number\n"), std::string::npos) << said;
}

TEST_F(StyleInstanceTest, AStyleTakenAwayWhileInUseLivesOnWithItsInstance) {
  Load(kIconStyle);
  StyleInstance* instance = Apply("icon");
  ui.DestroyStyle("icon");
  EXPECT_EQ(ui.FindStyle("icon"), nullptr);
  // The name is free at once.
  Load("<Style Name='icon' TargetType='UIControl'/>");

  m_Control->SetPropertyValue("Visibility", "Hidden");
  // The old trigger still sets 9 although the name now belongs to a style without triggers. An
  // instance that looked its style up again by name would leave Tag at 4.
  EXPECT_EQ(Value(m_Control->GetVisualChild(0), "Tag"), "9");
  Styles().CancelStyle(instance);
  EXPECT_EQ(m_Control->GetVisualChildrenCount(), 0);
}

TEST_F(StyleInstanceTest, ARenamedChildLosesItsObserverOnCancel) {
  // The test's own reference keeps the child alive after it is removed from the control, so its
  // properties can still be changed.
  RefPointer<QuadVisual> kid(QuadVisual::Make("kid"));
  m_Control->AddChild(kid.Get(), true);
  Load("<Style Name='watch' TargetType='UIControl'><Triggers><Trigger>"
       "<Conditions><Condition Property='Tag' Value='1' SourceName='kid'/></Conditions>"
       "<Setters><Setter Property='Opacity' Value='0.25' TargetName='This'/></Setters>"
       "</Trigger></Triggers></Style>");
  StyleInstance* instance = Apply("watch");
  kid->SetName("renamed");
  m_Control->RemoveChild(kid.Get());
  // The observer sits on the child itself and still fires, but the evaluation looks for its source
  // by the name written in the style. That name no longer finds a child, and the exception comes
  // out through the property set.
  EXPECT_EQ(EngineTest::ThrownDescription([&] { kid->SetPropertyValue("Tag", "1"); }),
            "the style's child control kid is gone");
  Styles().CancelStyle(instance);
  // Cancel has to find the watched child without its old name. Passing through 2 makes sure that
  // the following 1 is a change, and an observer left on the child would throw again here.
  kid->SetPropertyValue("Tag", "2");
  kid->SetPropertyValue("Tag", "1");
  EXPECT_EQ(Value(m_Control.Get(), "Opacity"), "1.00");
}

TEST_F(StyleInstanceTest, AControlDestroyedWhileStyledIsNeverTouchedAgain) {
  // The child is held separately so that it outlives the control and can still notify the instance
  // that watched it.
  RefPointer<QuadVisual> kid(QuadVisual::Make("kid"));
  m_Control->AddChild(kid.Get(), true);
  Load("<Style Name='watch' TargetType='UIControl'><QuadVisual Name='made'/><Triggers><Trigger>"
       "<Conditions><Condition Property='Tag' Value='1' SourceName='kid'/>"
       "<Condition Property='Tag' Value='0' SourceName='This'/></Conditions>"
       "<Setters><Setter Property='Opacity' Value='0.25' TargetName='This'/></Setters>"
       "</Trigger></Triggers></Style>");
  StyleInstance* instance = Apply("watch");
  // The instance does not keep its control alive: dropping this reference turns its target to
  // null, while the instance itself stays with the manager until it is cancelled.
  m_Control = nullptr;
  EXPECT_EQ(instance->GetTarget(), nullptr);
  // This meets the child's condition with no control left to read or set, and it must pass without
  // an exception, as must the cancel that follows.
  kid->SetPropertyValue("Tag", "1");
  Styles().CancelStyle(instance);
  kid->SetPropertyValue("Tag", "2");
}

TEST_F(StyleInstanceTest, ASetterCancellingItsOwnInstanceEndsTheEvaluation) {
  Load("<Style Name='self' TargetType='UIControl'><Triggers><Trigger>"
       "<Conditions><Condition Property='Visibility' Value='Hidden' SourceName='This'/></Conditions>"
       "<Setters><Setter Property='Tag' Value='3' TargetName='This'/>"
       "<Setter Property='Opacity' Value='0.25' TargetName='This'/></Setters>"
       "</Trigger></Triggers></Style>");
  // Static for the same reason as the counter above: the observer that cancels cannot capture it.
  static StyleInstance* instance;
  instance = Apply("self");
  UIPropertySet::ObserverList canceller{UIPropertySet::Observer(+[](UIPropertySet*, UIProperty*) {
    StyleInstanceManager::Instance()->CancelStyle(instance);
  })};
  // The observer runs inside the first setter, so the instance is cancelled while its own setters
  // are being worked through. The second setter must then be skipped, which leaves Opacity at
  // 1.00.
  m_Control->AddPropertyObserver(*m_Control->FindProperty("Tag"), canceller);
  m_Control->SetPropertyValue("Visibility", "Hidden");
  EXPECT_EQ(Value(m_Control.Get(), "Tag"), "3");
  EXPECT_EQ(Value(m_Control.Get(), "Opacity"), "1.00");
  EXPECT_EQ(Styles().GetInstanceCount(), 0u);
  m_Control->RemovePropertyObserver(*m_Control->FindProperty("Tag"), canceller);
  // Visibility goes into the trigger's value once more, now that the instance is gone, to show
  // that the control can still be changed without running anything of it.
  m_Control->SetPropertyValue("Visibility", "Visible");
  m_Control->SetPropertyValue("Visibility", "Hidden");
}

TEST_F(StyleInstanceTest, TriggersSettingEachOtherStopAtTheNestingBound) {
  Load("<Style Name='loop' TargetType='UIControl'><Triggers>"
       "<Trigger><Conditions><Condition Property='Tag' Value='1' SourceName='This'/></Conditions>"
       "<Setters><Setter Property='Tag' Value='2' TargetName='This'/></Setters></Trigger>"
       "<Trigger><Conditions><Condition Property='Tag' Value='2' SourceName='This'/></Conditions>"
       "<Setters><Setter Property='Tag' Value='1' TargetName='This'/></Setters></Trigger>"
       "</Triggers></Style>");
  // Applying does not start the loop, because conditions are not evaluated then. The first change
  // of Tag to 1 does: one trigger sets 2, the other sets 1, and each set is nested in the one
  // before.
  StyleInstance* instance = Apply("loop");
  // The message is printed as well as thrown, so it is captured both to check it and to keep it
  // out of the test output.
  testing::internal::CaptureStderr();
  const std::string thrown = EngineTest::ThrownDescription([&] { m_Control->SetPropertyValue("Tag", "1"); });
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(thrown, "styles applied within styles too deeply: stopped at loop");
  EXPECT_NE(printed.find(thrown), std::string::npos);
  // Usable and cancellable afterwards.
  Styles().CancelStyle(instance);
  // The unwinding may leave Tag at 1 or 2, so it is first set to 0. With the instance cancelled,
  // the value that started the loop now simply stays.
  m_Control->SetPropertyValue("Tag", "0");
  m_Control->SetPropertyValue("Tag", "1");
  EXPECT_EQ(Value(m_Control.Get(), "Tag"), "1");
}

TEST_F(StyleInstanceTest, ResetCancelsTheInstancesOfLiveControls) {
  Load(kIconStyle);
  ASSERT_NE(Apply("icon"), nullptr);
  // Reset ends the instances even though the control is still held here. As with a cancel, the
  // created child goes and the value set by the style stays.
  ui.Reset();
  EXPECT_EQ(Styles().GetInstanceCount(), 0u);
  EXPECT_EQ(m_Control->GetVisualChildrenCount(), 0);
  m_Control->SetPropertyValue("Visibility", "Hidden");
  EXPECT_EQ(Value(m_Control.Get(), "Opacity"), "0.50");
}

// Through the control's own "Style" property.
TEST_F(StyleInstanceTest, TheStylePropertyAppliesCancelsAndSurvivesStylesThatRestyle) {
  // The style below creates a TestControl by its type name, and the fixture has registered
  // QuadVisual alone.
  EngineTest::TestControl::Register(*Glimmet::UIControlManager::Instance());
  RefPointer<EngineTest::TestControl> control(EngineTest::TestControl::Make("c"));
  Load("<Style Name='made' TargetType='UIControl'><This Opacity='0.5'/><TestControl Name='icon'/>"
       "<Triggers><Trigger><Conditions><Condition Property='Visibility' Value='Hidden' SourceName='This'/>"
       "</Conditions><Setters><Setter Property='Style' Value='' TargetName='This'/>"
       "<Setter Property='Opacity' Value='0.25' TargetName='This'/></Setters></Trigger></Triggers></Style>");
  Load("<Style Name='self' TargetType='UIControl'><This Style='self'/></Style>");

  control->SetPropertyValue("Style", "made");
  ASSERT_NE(control->GetStyleInstance(), nullptr);
  EXPECT_EQ(control->GetLogicChildrenCount(), 1);
  EXPECT_EQ(Value(control.Get(), "Opacity"), "0.50");
  // The trigger's first setter takes the style away: the second one no
  // longer runs.
  control->SetPropertyValue("Visibility", "Hidden");
  EXPECT_EQ(control->GetStyleInstance(), nullptr);
  EXPECT_EQ(control->GetLogicChildrenCount(), 0);
  EXPECT_EQ(Value(control.Get(), "Opacity"), "0.50");
  EXPECT_EQ(Styles().GetInstanceCount(), 0u);

  // A style whose values apply it again stops at the nesting bound.
  testing::internal::CaptureStderr();
  // Applying self sets the Style property, which applies self again inside the first apply. The
  // exception passes through all the nested applies, and none of them may leave an instance behind
  // in the manager or on the control.
  EXPECT_EQ(EngineTest::ThrownDescription([&] { control->SetPropertyValue("Style", "self"); }),
            "styles applied within styles too deeply: stopped at self");
  // The text is not checked, but the capture has to be ended, since googletest allows one capture
  // of stderr at a time.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(control->GetStyleInstance(), nullptr);
  EXPECT_EQ(Styles().GetInstanceCount(), 0u);

  // Reset under a styled control the caller still holds, then the control goes.
  control->SetPropertyValue("Style", "made");
  ui.Reset();
  EXPECT_EQ(control->GetStyleInstance(), nullptr);
  // Emptying the property normally cancels the instance. Reset has already done so, and a second
  // cancel would throw, so the control must have forgotten its instance by now.
  control->SetPropertyValue("Style", "");
  // The control is released here, while the UI system is still alive, so that its destruction
  // after a Reset is part of the test.
  control = nullptr;
}

}  // namespace
