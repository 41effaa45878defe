#include "GlimmetRadioButton.h"

#include <deque>
#include <map>

#include "GlimmetBrush.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

namespace {

// Group id to button; a multimap keeps the buttons of one id in the order
// they were added.
using Registry = std::multimap<int, RadioButton*>;

// Never destroyed: a button may outlive static destruction.
Registry& Groups() {
  static Registry* registry = new Registry;
  return *registry;
}

void Leave(int group, RadioButton* button) {
  auto range = Groups().equal_range(group);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == button) {
      Groups().erase(it);
      return;
    }
}

}  // namespace

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(RadioButton);

UIDeclaration RadioButton::ms_Declaration{"RadioButton"};
UIEventHandle RadioButton::SelectedEvent{ms_Declaration, "RadioButton::SelectedEvent"};
UIEventHandle RadioButton::UnselectedEvent{ms_Declaration, "RadioButton::UnselectedEvent"};
decltype(RadioButtonProperty::UnSelectedBrush) RadioButtonProperty::UnSelectedBrush{
    RadioButton::ms_Declaration, "UnSelectedBrush"};
decltype(RadioButtonProperty::SelectedBrush) RadioButtonProperty::SelectedBrush{
    RadioButton::ms_Declaration, "SelectedBrush"};
decltype(RadioButtonProperty::Selected) RadioButtonProperty::Selected{RadioButton::ms_Declaration, "Selected"};
decltype(RadioButtonProperty::GroupID) RadioButtonProperty::GroupID{RadioButton::ms_Declaration, "GroupID"};

RadioButton::RadioButton() {
  Flags() &= ~kClassFlags;
  Groups().emplace(m_GroupID, this);
}

RadioButton::~RadioButton() { Leave(m_GroupID, this); }

std::vector<RadioButton*> RadioButton::GroupMembers(int group) {
  std::vector<RadioButton*> members;
  auto range = Groups().equal_range(group);
  for (auto it = range.first; it != range.second; ++it) members.push_back(it->second);
  return members;
}

void RadioButton::SetGroupSelected(int group, bool selected) {
  // Handlers run at each step and may release buttons or move them between
  // groups: walk a snapshot whose buttons are held until the walk ends, and
  // pass over those no longer in the group.
  std::deque<KeepAlive> held;
  const std::vector<RadioButton*> members = GroupMembers(group);
  for (RadioButton* button : members) held.emplace_back(*button);
  for (RadioButton* button : members)
    if (button->GetGroupID() == group) button->SetSelected(selected);
}

// --- properties ------------------------------------------------------------------------------------------------

void RadioButton::SetSelected(bool selected) {
  if (!GetEnable() || selected == GetSelected()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  if (selected) {
    RadioButton* previous = UISystem::GetSelectedRadioButton(m_GroupID);
    if (previous && previous != this) previous->SetSelected(false);
    // A handler of the old one's event may have decided for this one.
    if (GetSelected() || !GetEnable()) return;
  }
  Flags() |= FLAG_BACKGROUND_DIRTY;
  SetFlag(FLAG_SELECTED, selected);
  NotifyPropertyObservers(RadioButtonProperty::Selected);
  UIControlEventArgs args(this);
  if (selected)
    OnSelected(args);
  else
    OnUnselected(args);
}

void RadioButton::SetGroupID(int group) {
  if (group == m_GroupID) return;
  const KeepAlive alive(*this);
  Leave(m_GroupID, this);
  Groups().emplace(group, this);
  m_GroupID = group;
  NotifyPropertyObservers(RadioButtonProperty::GroupID);
}

void RadioButton::SetUnSelectedBrush(const Brush* brush) {
  StoreHeldBrush(m_UnSelectedBrush, brush, RadioButtonProperty::UnSelectedBrush);
}
void RadioButton::SetSelectedBrush(const Brush* brush) {
  StoreHeldBrush(m_SelectedBrush, brush, RadioButtonProperty::SelectedBrush);
}

// --- events ----------------------------------------------------------------------------------------------------

void RadioButton::OnSelected(UIControlEventArgs& args) { RaiseEvent(SelectedEvent, &args); }
void RadioButton::OnUnselected(UIControlEventArgs& args) { RaiseEvent(UnselectedEvent, &args); }

void RadioButton::OnMouseClick(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseClick(args);
  if (args.m_MouseKey == Mouse::LeftButton) SetSelected(true);
}

void RadioButton::BuildBackgroundLayer() {
  SetBackgroundBrush(GetSelected() ? m_SelectedBrush.Get() : m_UnSelectedBrush.Get());
  // The background's handlers may have destroyed the button (the draw keeps it).
  if (IsReleasedDuringWalk()) return;
  DrawBackground();
}

// --- the groups, as the user interface's facade offers them ---------------------------------------------------

RadioButton* UISystem::GetSelectedRadioButton(int group) {
  auto range = Groups().equal_range(group);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->GetSelected()) return it->second;
  return nullptr;
}

void UISystem::SetRadioButtonState(int group, bool selected) { RadioButton::SetGroupSelected(group, selected); }

}  // namespace Glimmet
