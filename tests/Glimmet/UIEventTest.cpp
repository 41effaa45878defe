// Routed events on the fixture element: the order of element and global
// handlers, muting, the handled flag, subscription lists by descriptor and
// by name, global handlers by qualified name, and elements or lists that a
// handler drops in the middle of a raise.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "GlimmetControlManager.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIEvent.h"
#include "UIFixtures.h"

namespace {

using Glimmet::GlobalEventHandler;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UIEventHandlerList;
using UITest::FixtureElement;

// Events are raised on elements while handlers append short texts to a list, so that comparing the
// list shows who ran, in what order and in what state. Log with its nested Handler does the
// recording for the simpler tests; the lifetime and clearing tests use local structs whose
// handlers drop the element or the global table during the raise. Subscriptions hold the address
// of their handler object, so that object has to stay in place for as long as a raise can reach
// it.
struct Log {
  std::vector<std::string> calls;
  struct Handler {
    Log* log;
    std::string name;
    bool handle = false;
    void Run(UIEventArgs* args) {
      // Logged before this handler sets the flag itself, so the suffix shows what earlier handlers
      // left: the one that handles the event appears without it, the next one with it.
      log->calls.push_back(name + (args->m_bHandled ? "(handled)" : ""));
      if (handle) args->m_bHandled = true;
    }
    // Builds a new list on each call. Unsubscribing with such a list still works, because handlers
    // match by object and method and not by list.
    UIEventHandlerList List() { return {UIEventHandler(this, &Handler::Run)}; }
  };
};

class UIEventTest : public ::testing::Test {
 protected:
  // The qualified name, owner class included, as the subscriptions by name require.
  const std::string click = FixtureElement::ClickEvent().GetName();
  // Raises reach this object without being passed it, so it has to exist before an element is
  // clicked.
  GlobalEventHandler global;
  Log log;
};

TEST_F(UIEventTest, ElementHandlersThenGlobalOnesAndHandledStopsNone) {
  FixtureElement e;
  Log::Handler first{&log, "first", true}, second{&log, "second"}, globalOne{&log, "global"},
      other{&log, "otherEvent"};
  e.SubscribeEvent(FixtureElement::ClickEvent(), first.List());
  // Subscribing by name joins the same sequence as subscribing by descriptor, so this handler runs
  // after first.
  e.SubscribeScriptEventHandler(click, second.List());
  e.SubscribeEvent(FixtureElement::ChangeEvent(), other.List());
  global.Subscribe(click, globalOne.List());
  global.Subscribe("ClickEvent", other.List());  // bare names reach nothing
  e.Click();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"first", "second(handled)", "global(handled)"}));

  // Muted: nobody, the global handlers included.
  log.calls.clear();
  e.SetEventMuteFlag(true);
  EXPECT_TRUE(e.IsEventMute());
  e.Click();
  EXPECT_TRUE(log.calls.empty());
  e.SetEventMuteFlag(false);

  // Without element handlers the global ones still run.
  FixtureElement bare;
  bare.Click();
  // No suffix here: the handled flag set during the first click does not carry over to a later
  // raise.
  EXPECT_EQ(log.calls, std::vector<std::string>{"global"});
}

TEST_F(UIEventTest, SubscriptionListsCountEntries) {
  FixtureElement e;
  Log::Handler h{&log, "h"};
  e.SubscribeEvent(FixtureElement::ClickEvent(), h.List());
  e.SubscribeEvent(FixtureElement::ClickEvent(), h.List());
  e.Click();
  EXPECT_EQ(log.calls.size(), 2u);
  // Removes one of the two equal entries, so the next click adds one call: 2 + 1 = 3.
  e.UnsubscribeEvent(h.List(), FixtureElement::ClickEvent());
  e.Click();
  EXPECT_EQ(log.calls.size(), 3u);
  e.UnsubscribeScriptEventHandler(click, h.List());
  // Nothing is left to remove by now, and the extra call is harmless.
  e.UnsubscribeScriptEventHandler(click, h.List());
  e.Click();
  EXPECT_EQ(log.calls.size(), 3u);
  // Names the class table lacks subscribe nothing.
  e.SubscribeScriptEventHandler("ClickEvent", h.List());
  // Qualified, but with a class that does not own the fixture's event.
  e.SubscribeScriptEventHandler("Button::ClickEvent", h.List());
  e.Click();
  EXPECT_EQ(log.calls.size(), 3u);

  global.Subscribe(click, h.List());
  global.Subscribe(click, h.List());
  global.Unsubscribe(click, h.List());
  e.Click();
  // Two global entries less one leave a single call: 3 + 1 = 4.
  EXPECT_EQ(log.calls.size(), 4u);
  global.UnsubscribeAll(click);
  e.Click();
  EXPECT_EQ(log.calls.size(), 4u);
}

TEST_F(UIEventTest, ScriptHandlersAreRecordedOncePerFunctionAndName) {
  FixtureElement e;
  e.SubscribeScriptedEvent(click, "Panel:OnClick");
  e.SubscribeScriptedEvent(click, "Panel:OnClick");
  // Unlike the native subscriptions, a script record is kept under whatever name it is given, so
  // the bare name can be queried and saved.
  e.SubscribeScriptedEvent("ClickEvent", "Bare");
  EXPECT_TRUE(e.IsHaveScriptedEvent());
  EXPECT_TRUE(e.IsHaveScriptedEventOf(FixtureElement::ClickEvent()));
  EXPECT_FALSE(e.IsHaveScriptedEventOf(FixtureElement::ChangeEvent()));
  EXPECT_TRUE(e.IsHaveScriptedEventByName("ClickEvent"));
  EXPECT_EQ(e.GetScriptedEventHandler(click), "Panel:OnClick");
  EXPECT_EQ(e.GetScriptedEventHandler("Nothing"), "");

  TiXmlElement saved("Events");
  // The cast selects the UIEventSet form of the save. It writes one Event child for each record,
  // with the name and the function as attributes.
  static_cast<const Glimmet::UIEventSet&>(e).SaveSubscribers(&saved);
  std::vector<std::string> written;
  for (const TiXmlElement* child = saved.FirstChildElement("Event"); child; child = child->NextSiblingElement())
    written.push_back(std::string(child->Attribute("Name")) + "=" + child->Attribute("Subscriber"));
  // The repeated subscription appears once, and the saved order is not the order of subscribing.
  EXPECT_EQ(written, (std::vector<std::string>{"ClickEvent=Bare", click + "=Panel:OnClick"}));

  // Takes away the only record under the qualified name; the one under the bare name stays until
  // everything is removed.
  e.UnSubscribeScriptedEvent(click, "Panel:OnClick");
  EXPECT_FALSE(e.IsHaveScriptedEventByName(click));
  e.RemoveAllEventHandler();
  EXPECT_FALSE(e.IsHaveScriptedEvent());

  // Dropping a name's native list leaves its script handlers recorded, so
  // subscribing the same function again does nothing.
  global.SubscribeScripted(click, "OnAnyClick");
  global.UnsubscribeAll(click);
  global.SubscribeScripted(click, "OnAnyClick");
  EXPECT_TRUE(global.IsHaveScripted(click));
  Log::Handler probe{&log, "probe"};
  global.Subscribe(click, probe.List());
  e.Click();  // no script state: only the probe could be called
  EXPECT_EQ(log.calls, std::vector<std::string>{"probe"});
  // One removal is enough, since the repeated subscriptions above made a single record.
  global.UnsubscribeScripted(click, "OnAnyClick");
  EXPECT_FALSE(global.IsHaveScripted(click));
}

TEST_F(UIEventTest, AnElementReleasedByItsHandlerLivesUntilTheRaiseEnds) {
  Corvane::RefPointer<FixtureElement> owner(new FixtureElement);
  // The counter is static and shared with other tests, so only its change from here is compared.
  const int destroyed = FixtureElement::ms_Destroyed;
  struct Handlers {
    Corvane::RefPointer<FixtureElement>* owner;
    FixtureElement* element;
    std::vector<std::string> seen;
    // Drops the only reference while the element is still raising the event.
    void Release(UIEventArgs*) { owner->Reset(); }
    // Goes through the raw pointer, because owner is already empty when this runs; it relies on
    // the raise keeping the element alive.
    void Read(UIEventArgs*) { seen.push_back(element->GetPropertyValue("Value")); }
  } handlers{&owner, owner.Get(), {}};
  owner->SetValue(3);
  owner->SubscribeEvent(FixtureElement::ClickEvent(), {UIEventHandler(&handlers, &Handlers::Release),
                                                       UIEventHandler(&handlers, &Handlers::Read)});
  global.Subscribe(click, {UIEventHandler(&handlers, &Handlers::Read)});
  owner->Click();
  // One read comes from the element's second handler and one from the global handler, both after
  // the release. The element is destroyed once, when the click is over.
  EXPECT_EQ(handlers.seen, (std::vector<std::string>{"3", "3"}));
  EXPECT_EQ(FixtureElement::ms_Destroyed, destroyed + 1);
}

// A visual counts its walks itself, raises included: released by a handler
// of an inner raise, it stays through the outer raise's handlers and goes
// when the outer raise ends; a raise that releases nothing leaves the count
// as it found it.
TEST_F(UIEventTest, AVisualReleasedInANestedRaiseLivesUntilTheOuterRaiseEnds) {
  Glimmet::UIControlManager manager;
  const Glimmet::UIEvent& loaded = *Glimmet::UIControlManager::GetEventTable("Button")->Find("Visual::LoadedEvent");
  const Glimmet::UIEvent& moved = *Glimmet::UIControlManager::GetEventTable("Button")->Find("Visual::MovedEvent");
  // Taken before the control exists, so that an equal count at the end proves it was destroyed.
  const int32_t before = Glimmet::Visual::GetTotalCount();
  Corvane::RefPointer<Glimmet::UIControl> owner(new Glimmet::UIControl);
  owner->SetEventTable(Glimmet::UIControlManager::GetEventTable("Button"));
  struct Handlers {
    Corvane::RefPointer<Glimmet::UIControl>* owner;
    Glimmet::UIControl* control;
    const Glimmet::UIEvent* inner;
    std::vector<std::string> seen;
    // Starts a second raise on the same control inside the first, passing the same arguments on.
    void Outer(UIEventArgs* args) { control->RaiseEvent(*inner, args); }
    void Release(UIEventArgs*) { owner->Reset(); }
    void Read(UIEventArgs*) { seen.push_back(control->IsReleasedDuringWalk() ? "released" : "held"); }
  } handlers{&owner, owner.Get(), &moved, {}};
  owner->SubscribeEvent(loaded, {UIEventHandler(&handlers, &Handlers::Read)});
  Glimmet::UIVisualEventArgs args;
  owner->RaiseEvent(loaded, &args);
  owner->RaiseEvent(loaded, &args);
  // Two raises that release nothing must leave no mark behind, or a later release would be
  // misjudged.
  EXPECT_FALSE(owner->IsReleasedDuringWalk());
  // These join the Read subscribed above, so the loaded event now runs Read, Outer, Read.
  owner->SubscribeEvent(loaded, {UIEventHandler(&handlers, &Handlers::Outer), UIEventHandler(&handlers, &Handlers::Read)});
  owner->SubscribeEvent(moved, {UIEventHandler(&handlers, &Handlers::Release), UIEventHandler(&handlers, &Handlers::Read)});
  global.Subscribe(moved.GetName(), {UIEventHandler(&handlers, &Handlers::Read)});
  handlers.seen.clear();
  owner->RaiseEvent(loaded, &args);
  // The first Read sees "held". Outer then raises the moved event, where Release runs before the
  // element's Read and the global Read, both "released". Back in the outer raise, the last Read is
  // still able to use the control and adds the fourth entry.
  EXPECT_EQ(handlers.seen, (std::vector<std::string>{"held", "released", "released", "released"}));
  EXPECT_FALSE(owner);
  EXPECT_EQ(Glimmet::Visual::GetTotalCount(), before);
}

TEST_F(UIEventTest, ClearingTheGlobalHandlersMidRaiseStopsTheRest) {
  FixtureElement e;
  Log::Handler after{&log, "after"};
  struct Resetter {
    GlobalEventHandler* global;
    Log* log;
    void Run(UIEventArgs*) {
      log->calls.push_back("reset");
      // Empties the table while the raise is going through it, so the raise must not continue with
      // entries that are gone.
      global->Clear();
    }
  } resetter{&global, &log};
  global.SubscribeScripted(click, "Recorded");
  global.Subscribe(click, {UIEventHandler(&resetter, &Resetter::Run)});
  global.Subscribe(click, after.List());
  e.Click();
  // The handler subscribed after the resetter is not called, although it was in the list when the
  // raise began.
  EXPECT_EQ(log.calls, std::vector<std::string>{"reset"});
  // Clear drops the script records too, whereas UnsubscribeAll leaves them in place.
  EXPECT_FALSE(global.IsHaveScripted(click));
  EXPECT_FALSE(global.HasHandlers(FixtureElement::ClickEvent()));
  e.Click();
  EXPECT_EQ(log.calls.size(), 1u);
}

}  // namespace
