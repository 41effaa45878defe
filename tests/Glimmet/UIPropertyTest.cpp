// The property system on the fixture element: values by name, first-name-
// wins tables, notification (muted, unchanged), observer and script-handler
// lists, saving subscribers, the receiver check of descriptors, and handler
// lists changed while they are walked.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GlimmetDelegateList.h"
#include "GlimmetUIProperty.h"
#include "UIFixtures.h"

namespace {

using Glimmet::BoundUIProperty;
using Glimmet::UIProperty;
using Glimmet::UIPropertySet;
using UITest::FixtureElement;

// Records every notification it gets, by property name.
struct Recorder {
  std::vector<std::string> seen;
  void OnChange(UIPropertySet*, UIProperty* property) { seen.push_back(property->GetName()); }
  // Each call builds a new list whose entry names the same object and method. That equality is
  // what lets a later List() remove what an earlier one added. The entry holds this recorder's
  // address, so the recorder must not move while it is subscribed.
  UIPropertySet::ObserverList List() { return {UIPropertySet::Observer(this, &Recorder::OnChange)}; }
};

TEST(UIProperty, TablesKeepTheFirstDescriptorOfAName) {
  Glimmet::UIPropertyTable table;
  BoundUIProperty first("A", "Size", "Size", nullptr, "", true, "");
  BoundUIProperty second("B", "Size", "Size", nullptr, "", true, "");
  EXPECT_TRUE(UIPropertySet::RegisterProperty(&first, &table));
  EXPECT_FALSE(UIPropertySet::RegisterProperty(&second, &table));
  // A missing table is refused with false, even for a descriptor that was accepted before.
  EXPECT_FALSE(UIPropertySet::RegisterProperty(&first, nullptr));
  // The two descriptors differ in owner, "A" and "B", but the name alone is the key, so the second
  // is turned away. Lookup is case-sensitive, as the next check shows.
  EXPECT_EQ(table.Find("Size"), &first);
  EXPECT_EQ(table.Find("size"), nullptr);
  EXPECT_EQ(table.Size(), 1u);
}

TEST(UIProperty, ValuesByNameAndByDescriptor) {
  FixtureElement e;
  Recorder recorder;
  e.AddPropertyObserver(FixtureElement::ValueProperty(), recorder.List());
  e.SetPropertyValue("Position", "X:1.5 Y:-2");
  e.SetPropertyValue("Value", "42");
  // Reading gives the formatted value and not the text that was set: 1.5 comes back with six
  // decimals.
  EXPECT_EQ(e.GetPropertyValue("Position"), "X:1.500000 Y:-2.000000");
  EXPECT_EQ(e.GetPropertyValueByProperty(FixtureElement::ValueProperty()), "42");
  e.SetPropertyValueByProperty(FixtureElement::CaptionProperty(), "hi");
  EXPECT_EQ(e.GetCaption(), "hi");
  // Unknown names: empty text, no change, nothing raised.
  EXPECT_EQ(e.GetPropertyValue("value"), "");
  e.SetPropertyValue("Missing", "1");
  EXPECT_EQ(e.FindProperty("Missing"), nullptr);
  // The observer is on Value only, so the writes to Position, Caption and the unknown name leave a
  // single entry.
  EXPECT_EQ(recorder.seen, std::vector<std::string>{"Value"});
  // An element not attached to a class answers nothing.
  UITest::OtherElement bare;
  EXPECT_EQ(bare.GetPropertyValue("Value"), "");
}

TEST(UIProperty, DescriptorsLeaveReceiversOfOtherClassesAlone) {
  FixtureElement e;
  UITest::OtherElement other;
  const UIProperty& value = FixtureElement::ValueProperty();
  value.Set(&e, "7");
  // Set runs on e first, so the 7 read back below also proves that the writes of 8 and 9 did not
  // reach it.
  value.Set(&other, "8");
  value.Set(nullptr, "9");
  EXPECT_EQ(value.Get(&e), "7");
  EXPECT_EQ(value.Get(&other), "");
  EXPECT_EQ(value.Get(nullptr), "");
  // A descriptor without operations (an owner not built yet) is inert.
  BoundUIProperty unbound("Later", "Thing", "Int", "0", "", true, "");
  unbound.Set(&e, "3");
  EXPECT_EQ(unbound.Get(&e), "");
  // With no operations there is nothing to blend with, so the second value comes back whole: "2",
  // although 0.5 lies halfway.
  EXPECT_EQ(unbound.Interpolation("1", "2", 0.5f), "2");
}

TEST(UIProperty, MutedAndUnchangedValuesNotifyNobody) {
  FixtureElement e;
  Recorder recorder;
  e.AddPropertyObserver(FixtureElement::ValueProperty(), recorder.List());
  // This test has no script state, so the unmuted SetValue(6) below also checks that notifying
  // with a script handler subscribed works without one.
  e.SubscribeScriptedProperty("Value", "NeverCalledWithoutAState");
  e.SetPropertyMuteFlag(true);
  // Muting stops the notification but not the store. That is why the second SetValue(5), after
  // unmuting, counts as unchanged and stays silent, and only the 6 is recorded.
  e.SetValue(5);
  EXPECT_EQ(e.GetValue(), 5);
  e.SetPropertyMuteFlag(false);  // replays nothing
  e.SetValue(5);                 // unchanged
  EXPECT_TRUE(recorder.seen.empty());
  e.SetValue(6);
  EXPECT_EQ(recorder.seen.size(), 1u);
}

TEST(UIProperty, ObserverListsCountEntriesAndDropEmptyOnes) {
  FixtureElement e;
  Recorder recorder;
  const UIProperty& value = FixtureElement::ValueProperty();
  // The recorder's total tells how many entries each write reached: two entries give 2, one entry
  // left gives 3, and none left keeps it at 3.
  e.AddPropertyObserver(value, recorder.List());
  e.AddPropertyObserver(value, recorder.List());  // duplicates are called once each
  e.SetValue(1);
  EXPECT_EQ(recorder.seen.size(), 2u);
  e.RemovePropertyObserver(value, recorder.List());  // takes one of the two
  e.SetValue(2);
  EXPECT_EQ(recorder.seen.size(), 3u);
  e.RemovePropertyObserver(value, recorder.List());
  e.RemovePropertyObserver(value, recorder.List());  // nothing left to remove
  e.SetValue(3);
  EXPECT_EQ(recorder.seen.size(), 3u);
  // By name; nothing for a name the class lacks.
  e.AddScriptPropertyObserver("Value", recorder.List());
  // The unknown name must add no entry to Value: the next write raises the total by one, from 3 to
  // 4.
  e.AddScriptPropertyObserver("Nothing", recorder.List());
  e.SetValue(4);
  EXPECT_EQ(recorder.seen.size(), 4u);
  // Native observers go with the script handlers.
  e.SubscribeScriptedProperty("Value", "Handlers:OnValue");
  e.RemoveAllPropertyHandlers();
  e.SetValue(5);
  EXPECT_EQ(recorder.seen.size(), 4u);
  EXPECT_FALSE(e.IsHaveScriptedProperty());
}

TEST(UIProperty, ScriptHandlersAreOnePerFunctionAndName) {
  FixtureElement e;
  EXPECT_FALSE(e.IsHaveScriptedProperty());
  e.SubscribeScriptedProperty("Value", "Watch:OnChange");
  e.SubscribeScriptedProperty("Value", "Watch:OnChange");
  e.SubscribeScriptedProperty("Value", "Other");
  e.SubscribeScriptedProperty("Bogus", "Watch:OnBogus");  // recorded, never called
  e.SubscribeScriptedProperty("Caption", "Watch:OnCaption");
  EXPECT_TRUE(e.IsHaveScriptedProperty());
  EXPECT_TRUE(e.IsHaveScriptedPropertyByName("Bogus"));
  EXPECT_FALSE(e.IsHaveScriptedPropertyByName("Position"));
  // With several handlers on one name, the getter returns the one subscribed first.
  EXPECT_EQ(e.GetScriptedPropertyHandler("Value"), "Watch:OnChange");
  EXPECT_EQ(e.GetScriptedPropertyHandler("Position"), "");

  TiXmlElement saved("Propertys");
  // The cast selects the property base and a const receiver, so saving must work without changing
  // the element.
  static_cast<const UIPropertySet&>(e).SaveSubscribers(&saved);
  std::vector<std::string> written;
  for (const TiXmlElement* child = saved.FirstChildElement(); child; child = child->NextSiblingElement()) {
    EXPECT_STREQ(child->Value(), "Property");
    written.push_back(std::string(child->Attribute("Name")) + "=" + child->Attribute("Subscriber"));
  }
  // Names come out in alphabetical order, although Value was subscribed first. Within one name the
  // order of subscription holds, and the repeated Watch:OnChange is written once.
  EXPECT_EQ(written, (std::vector<std::string>{"Bogus=Watch:OnBogus", "Caption=Watch:OnCaption",
                                               "Value=Watch:OnChange", "Value=Other"}));

  e.UnSubscribeScriptedProperty("Value", "Watch:OnChange");
  // Removing a handler that was never subscribed changes nothing, so "Other" is now the first one
  // left for Value.
  e.UnSubscribeScriptedProperty("Value", "NotThere");
  EXPECT_EQ(e.GetScriptedPropertyHandler("Value"), "Other");
}

TEST(UIProperty, SetCategoryKeepsItsOwnCopy) {
  BoundUIProperty property("A", "B", "Int", nullptr, "", true, "行为");
  {
    std::string passing = "布局";
    property.SetCategory(passing.c_str());
    // Overwrites the source text just before it goes out of scope. A descriptor that had kept only
    // the pointer could not return the old category below.
    passing.assign(64, 'x');
  }
  EXPECT_STREQ(property.GetCategory(), "布局");
  // A null category reads back as empty text, whereas the null default value given to the
  // constructor stays null.
  property.SetCategory(nullptr);
  EXPECT_STREQ(property.GetCategory(), "");
  EXPECT_EQ(property.GetDefaultValue(), nullptr);
}

// --- lists changed while they are walked --------------------------------------------

using IntList = Glimmet::DelegateList<int>;

// A handler that logs its name and then runs an optional action. Logging comes first, so the name
// is recorded even when the action removes the entry, frees the list or throws. Entries hold the
// walker's address, so it must outlive the list's use of it.
struct Walker {
  Walker(std::vector<std::string>* log, const char* name) : log(log), name(name) {}
  std::vector<std::string>* log;
  std::string name;
  std::function<void()> action;
  void Run(int) {
    log->push_back(name);
    if (action) action();
  }
  IntList::Entry Entry() { return IntList::Entry(this, &Walker::Run); }
};

TEST(DelegateList, HandlersMayChangeTheListTheyAreCalledFrom) {
  struct Case {
    const char* what;
    // What handler "a" does to the list of a, b, c in the first walk.
    std::function<void(IntList*&, Walker&, Walker&)> action;
    std::vector<std::string> firstWalk;
    std::vector<std::string> secondWalk;  // empty: the list is gone
  } cases[] = {
      {"removes the next",
       [](IntList*& l, Walker&, Walker& b) {
         // The entry for b goes while a is still running, so the current walk must skip it and
         // still reach c.
         IntList next{b.Entry()};
         IntList::Remove(l, &next);
       },
       {"a", "c"},
       {"a", "c"}},
      {"removes itself",
       [](IntList*& l, Walker& a, Walker&) {
         IntList self{a.Entry()};
         IntList::Remove(l, &self);
       },
       {"a", "b", "c"},
       {"b", "c"}},
      {"appends",
       [](IntList*& l, Walker&, Walker& b) {
         // The added entry waits for the next walk: the first logs a, b, c and the second a, b, c,
         // b.
         IntList more{b.Entry()};
         IntList::Add(&more, l);
       },
       {"a", "b", "c"},
       {"a", "b", "c", "b"}},
      {"frees the list", [](IntList*& l, Walker&, Walker&) { IntList::Free(l); }, {"a"}, {}},
  };
  for (Case& c : cases) {
    std::vector<std::string> log;
    IntList* list = nullptr;
    Walker a(&log, "a"), b(&log, "b"), cw(&log, "c");
    bool first = true;
    a.action = [&] {
      // Limits the change to the first walk, so the second one only shows the state the list was
      // left in.
      if (first) c.action(list, a, b);
    };
    IntList source{a.Entry(), b.Entry(), cw.Entry()};
    // Add takes the source first and the target second, while Remove takes the list first. The
    // target starts as null, so this call also has to create it.
    IntList::Add(&source, list);
    IntList::Invoke(list, 0);
    EXPECT_EQ(log, c.firstWalk) << c.what;
    first = false;
    log.clear();
    IntList::Invoke(list, 0);
    EXPECT_EQ(log, c.secondWalk) << c.what;
    IntList::Free(list);
  }
}

TEST(DelegateList, AHandlerThatThrowsLeavesTheListWhole) {
  std::vector<std::string> log;
  IntList* list = nullptr;
  Walker a(&log, "a"), b(&log, "b");
  bool fail = true;
  a.action = [&] {
    if (fail) throw std::runtime_error("handler failed");
  };
  IntList source{a.Entry(), b.Entry()};
  IntList::Add(&source, list);
  // The exception must pass through Invoke to the caller. It comes from a, so b is not reached in
  // this walk.
  EXPECT_THROW(IntList::Invoke(list, 0), std::runtime_error);
  // Unwinding must also end the walk's bookkeeping, or later changes to a list would be treated as
  // made during a walk.
  EXPECT_FALSE(Glimmet::DelegateWalk::IsRunning());
  fail = false;
  log.clear();
  IntList::Invoke(list, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  // Together with the log, this shows that the failed walk neither dropped nor doubled an entry.
  EXPECT_EQ(list->Count(), 2u);
  IntList::Free(list);
}

TEST(UIProperty, AnElementReleasedByItsObserverLivesUntilTheOthersRan) {
  Corvane::RefPointer<FixtureElement> owner(new FixtureElement);
  FixtureElement* e = owner.Get();
  // The counter is static and shared by all tests in the process, so the check compares against
  // this snapshot and not against zero.
  const int destroyed = FixtureElement::ms_Destroyed;
  std::vector<std::string> values;
  struct Observers {
    Corvane::RefPointer<FixtureElement>* owner;
    std::vector<std::string>* values;
    void Release(UIPropertySet*, UIProperty*) { owner->Reset(); }
    void Read(UIPropertySet* sender, UIProperty* property) {
      values->push_back(sender->GetPropertyValue(property->GetName()));
    }
  } observers{&owner, &values};
  // The order matters: Release drops the only owner first, and Read then asks the sender for its
  // value by name, which works only if the element is kept alive during the notification.
  e->AddPropertyObserver(FixtureElement::ValueProperty(),
                         {UIPropertySet::Observer(&observers, &Observers::Release),
                          UIPropertySet::Observer(&observers, &Observers::Read)});
  // The element is gone once this returns, so e must not be used below. The destruction count, up
  // by exactly one, shows that it was neither leaked nor destroyed twice.
  e->SetValue(9);
  EXPECT_EQ(values, std::vector<std::string>{"9"});
  EXPECT_EQ(FixtureElement::ms_Destroyed, destroyed + 1);
}

}  // namespace
