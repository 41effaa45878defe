#include "UIFixtures.h"

#include "CorvaneConverter.h"
#include "ScriptClass.h"

namespace UITest {

using Corvane::Converter;
using Glimmet::BoundUIProperty;
using Glimmet::UIEvent;
using Glimmet::UIEventTable;
using Glimmet::UIPropertyTable;

namespace {

std::string GetValueText(const FixtureElement& e) { return Converter::Int2String(e.GetValue()); }
void SetValueText(FixtureElement& e, const std::string& text) { e.SetValue(Converter::String2Int(text)); }
std::string GetPositionText(const FixtureElement& e) { return Converter::Vector22String(e.GetPosition()); }
void SetPositionText(FixtureElement& e, const std::string& text) { e.SetPosition(Converter::String2Vector2(text)); }
std::string GetCaptionText(const FixtureElement& e) { return e.GetCaption(); }
void SetCaptionText(FixtureElement& e, const std::string& text) { e.SetCaption(text); }

const Glimmet::UIPropertyOps kValueOps =
    Glimmet::MakePropertyOps<FixtureElement, &GetValueText, &SetValueText>();
const Glimmet::UIPropertyOps kPositionOps =
    Glimmet::MakePropertyOps<FixtureElement, &GetPositionText, &SetPositionText>();
const Glimmet::UIPropertyOps kCaptionOps =
    Glimmet::MakePropertyOps<FixtureElement, &GetCaptionText, &SetCaptionText>();

BoundUIProperty& MakeProperty(const char* name, const char* type, const Glimmet::UIPropertyOps* ops) {
  auto* property = new BoundUIProperty("FixtureElement", name, type, nullptr, "", true, "");
  property->BindOperations(ops);
  return *property;
}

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
  static BoundUIProperty& property = MakeProperty("Value", "Int", &kValueOps);
  return property;
}
BoundUIProperty& FixtureElement::PositionProperty() {
  static BoundUIProperty& property = MakeProperty("Position", "Vector2", &kPositionOps);
  return property;
}
BoundUIProperty& FixtureElement::CaptionProperty() {
  static BoundUIProperty& property = MakeProperty("Caption", "String", &kCaptionOps);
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
  Glimmet::UIControlEventArgs args;
  RaiseEvent(ClickEvent(), &args);
}

void RegisterFixture(lua_State* L) {
  Glimmet::Script::Class<FixtureElement, Glimmet::UIPropertySet, Glimmet::UIEventSet>(L, "FixtureElement")
      .Method("Click", &FixtureElement::Click);
}

}  // namespace UITest
