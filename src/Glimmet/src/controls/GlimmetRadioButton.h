// A text-less control that is one of a group: buttons sharing a GroupID
// form a group in which selecting one unselects the others first (its
// UnselectedEvent comes before the new one's SelectedEvent). Any mouse
// button's click selects; a click never unselects. A disabled button keeps
// its state, so a group may end with two selected members, of which
// UISystem::GetSelectedRadioButton names the first.
//
// The groups are one process-wide registry in the order the buttons joined
// (at construction, under group 0, and again at each change of GroupID).
// It does not own the buttons; a button leaves it when destroyed, without
// an event. Brushes are held by count, like the background brush.
#pragma once

#include <vector>

#include "GlimmetUIControl.h"

namespace Glimmet {

class Brush;

class RadioButton : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  enum : uint64_t {
    FLAG_SELECTED = FLAG_CLASS_BIT26,
  };
  static constexpr uint64_t kClassFlags = FLAG_SELECTED;
  static_assert(ClassBitsFree<UIControl>(kClassFlags), "RadioButton's bit is UIControl's");

  RadioButton();
  ~RadioButton() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (RadioButtonProperty) and its events, bound by
  // the control manager. Both carry UIControlEventArgs naming the button.
  static UIDeclaration ms_Declaration;
  static UIEventHandle SelectedEvent;
  static UIEventHandle UnselectedEvent;

  // --- UIControl's operations -----------------------------------------------------

  // MouseClickEvent, then, for the left button, SetSelected(true).
  void OnMouseClick(UIMouseButtonEventArgs& args) override;
  // SelectedBrush or UnSelectedBrush becomes the Background, then drawn.
  void BuildBackgroundLayer() override;

  // --- RadioButton's operations --------------------------------------------------

  void OnSelected(UIControlEventArgs& args);
  void OnUnselected(UIControlEventArgs& args);

  // --- properties ----------------------------------------------------------------

  bool GetSelected() const { return HasFlag(FLAG_SELECTED); }
  // A disabled button or an unchanged value does nothing. Selecting first
  // unselects the group's selected button, then redraws, tells the
  // observers and raises SelectedEvent (UnselectedEvent when unselecting).
  void SetSelected(bool selected);
  int GetGroupID() const { return m_GroupID; }
  // Leaves the old group at once (its selected state stays) and joins the
  // new one last.
  void SetGroupID(int group);
  const Brush* GetUnSelectedBrush() const { return m_UnSelectedBrush.Get(); }
  void SetUnSelectedBrush(const Brush* brush);
  const Brush* GetSelectedBrush() const { return m_SelectedBrush.Get(); }
  void SetSelectedBrush(const Brush* brush);

  // The buttons of a group, in the order they joined it.
  static std::vector<RadioButton*> GroupMembers(int group);
  // UISystem::SetRadioButtonState.
  static void SetGroupSelected(int group, bool selected);

 private:
  int m_GroupID = 0;
  Corvane::RefPointer<Brush> m_UnSelectedBrush;
  Corvane::RefPointer<Brush> m_SelectedBrush;
};

// RadioButton's four rows of the catalogue, before UIControl's.
struct RadioButtonProperty {
  static UIValueProperty<UIValue::Int, &RadioButton::GetGroupID, &RadioButton::SetGroupID> GroupID;
  static UIValueProperty<UIValue::Bool, &RadioButton::GetSelected, &RadioButton::SetSelected> Selected;
  static UIValueProperty<UIValue::Brush, &RadioButton::GetUnSelectedBrush, &RadioButton::SetUnSelectedBrush>
      UnSelectedBrush;
  static UIValueProperty<UIValue::Brush, &RadioButton::GetSelectedBrush, &RadioButton::SetSelectedBrush> SelectedBrush;
};

}  // namespace Glimmet
