// A small element class for the property and event tests: reference
// counted like every element, with a property set and an event set attached
// to its own class tables, three properties whose setters follow the rule of
// every setter (compare, store, notify) and two events.
#pragma once

#include <lua.hpp>

#include <string>

#include "CorvaneMemoryObject.h"
#include "CorvaneVector.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIProperty.h"

namespace UITest {

class FixtureElement : public Glimmet::UIPropertySet, public Glimmet::UIEventSet, public Corvane::RefObject {
 public:
  // Attached to the fixture's tables: properties "Value" (Int), "Position"
  // (Vector2), "Caption" (String); events "FixtureElement::ClickEvent" and
  // "FixtureElement::ChangeEvent".
  FixtureElement();
  ~FixtureElement() override { ++ms_Destroyed; }

  static Glimmet::BoundUIProperty& ValueProperty();
  static Glimmet::BoundUIProperty& PositionProperty();
  static Glimmet::BoundUIProperty& CaptionProperty();
  static const Glimmet::UIEvent& ClickEvent();
  static const Glimmet::UIEvent& ChangeEvent();

  int GetValue() const { return m_Value; }
  void SetValue(int value);
  const Corvane::Vector2& GetPosition() const { return m_Position; }
  void SetPosition(const Corvane::Vector2& position);
  const std::string& GetCaption() const { return m_Caption; }
  void SetCaption(const std::string& caption);

  // Raises ClickEvent with control arguments naming no control.
  void Click();

  static inline int ms_Destroyed = 0;

 protected:
  Corvane::RefObject* GetRefObject() override { return this; }

 private:
  int m_Value = 0;
  Corvane::Vector2 m_Position;
  std::string m_Caption;
};

// An element of another class: the fixture's descriptors must leave it alone.
class OtherElement : public Glimmet::UIPropertySet {};

// Registers FixtureElement (bases UIPropertySet and UIEventSet, a method
// Click) into a state that has the engine's bindings.
void RegisterFixture(lua_State* L);

}  // namespace UITest
