/*
 * Builds the descriptors, lookup tables and Lua binding that instances of the fixture element
 * share. Each property or event descriptor is a function-local static made on first use, and
 * constructing the first element builds both tables, which in turn create the descriptors they
 * register. A setter notifies with the same descriptor object that its table holds, so tables,
 * setters and tests all refer to one object per property.
 */
#include "UIFixtures.h"

#include "GlimmetUIValue.h"
#include "ScriptClass.h"

namespace UITest {

using Glimmet::BoundUIProperty;
using Glimmet::UIEvent;
using Glimmet::UIEventTable;
using Glimmet::UIPropertyTable;

namespace {

// The callers pass UIValueOps template variables, which have static storage, so the address given
// to BindOperations does not go stale when this call returns.
BoundUIProperty& MakeProperty(const char* name, const char* type, const Glimmet::UIPropertyOps& ops) {
  auto* property = new BoundUIProperty("FixtureElement", name, type, nullptr, "", true, "");
  property->BindOperations(&ops);
  return *property;
}

// The lambda runs once, on the first call, and the table is never deleted, so elements that live
// until program exit still find it. Registering through the accessor functions avoids any
// dependence on static initialization order.
const UIPropertyTable& PropertyTable() {
  static const UIPropertyTable* table = [] {
    auto* made = new UIPropertyTable;
    Glimmet::UIPropertySet::RegisterProperty(&FixtureElement::ValueProperty(), made);
    Glimmet::UIPropertySet::RegisterProperty(&FixtureElement::PositionProperty(), made);
    Glimmet::UIPropertySet::RegisterProperty(&FixtureElement::CaptionProperty(), made);
    return made;
  }();
  return *table;
}

const UIEventTable& EventTable() {
  static const UIEventTable* table = [] {
    auto* made = new UIEventTable;
    Glimmet::UIEventSet::AddEvent(FixtureElement::ClickEvent(), made);
    Glimmet::UIEventSet::AddEvent(FixtureElement::ChangeEvent(), made);
    return made;
  }();
  return *table;
}

}  // namespace

BoundUIProperty& FixtureElement::ValueProperty() {
  static BoundUIProperty& property = MakeProperty(
      "Value", "Int", Glimmet::UIValueOps<Glimmet::UIValue::Int, &FixtureElement::GetValue, &FixtureElement::SetValue>);
  return property;
}
BoundUIProperty& FixtureElement::PositionProperty() {
  static BoundUIProperty& property = MakeProperty(
      "Position", "Vector2",
      Glimmet::UIValueOps<Glimmet::UIValue::Vector2, &FixtureElement::GetPosition, &FixtureElement::SetPosition>);
  return property;
}
BoundUIProperty& FixtureElement::CaptionProperty() {
  static BoundUIProperty& property = MakeProperty(
      "Caption", "String",
      Glimmet::UIValueOps<Glimmet::UIValue::String, &FixtureElement::GetCaption, &FixtureElement::SetCaption>);
  return property;
}
const UIEvent& FixtureElement::ClickEvent() {
  static const UIEvent* event = new UIEvent("FixtureElement", "ClickEvent");
  return *event;
}
const UIEvent& FixtureElement::ChangeEvent() {
  static const UIEvent* event = new UIEvent("FixtureElement", "ChangeEvent");
  return *event;
}

FixtureElement::FixtureElement() {
  SetPropertyTable(&PropertyTable());
  SetEventTable(&EventTable());
}

// The value is stored before the notification, so an observer that reads the element sees the new
// one. A new element holds 0, so SetValue(0) on it notifies nobody. Nothing touches the element
// after the notification, because an observer may have dropped the last reference to it.
void FixtureElement::SetValue(int value) {
  if (value == m_Value) return;
  m_Value = value;
  NotifyPropertyObservers(ValueProperty());
}

void FixtureElement::SetPosition(const Corvane::Vector2& position) {
  if (position == m_Position) return;
  m_Position = position;
  NotifyPropertyObservers(PositionProperty());
}

void FixtureElement::SetCaption(const std::string& caption) {
  if (caption == m_Caption) return;
  m_Caption = caption;
  NotifyPropertyObservers(CaptionProperty());
}

void FixtureElement::Click() {
  // The arguments live on this stack frame, so a handler must not keep the pointer after it
  // returns.
  Glimmet::UIControlEventArgs args;
  RaiseEvent(ClickEvent(), &args);
}

void RegisterFixture(lua_State* L) {
  Glimmet::Script::Class<FixtureElement, Glimmet::UIPropertySet, Glimmet::UIEventSet>(L, "FixtureElement")
      .Method("Click", &FixtureElement::Click);
}

}  // namespace UITest
