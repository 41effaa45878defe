// A drop-down list. A read-only TextBox shows the chosen item's "Text"; a
// Button at its right (or a click on the text box) opens and closes the
// list, a ScrollablePanel whose StackPanel holds the items. The items are
// the combo box's logic children and the stack's visual children; the four
// parts are in the drawing list only.
//
// A left click on an item (or on anything inside it, or in the space the
// stack leaves below it before the next item) selects that item, copies its
// text, closes the list and raises SelectedChangeEvent; the other buttons'
// clicks open, close and choose nothing. The list
// closes too when the focus moves to a control outside the box or a press
// lands outside it, and opens above or below the box as ItemDirection
// says, placed whenever the item stack lays out and when it opens. While
// open it is its desktop's pop-up: drawn above every other control there
// and hit before them.
//
// Selecting raises the event for any new index, also one outside the items
// (the text is then cleared and no item is selected). The selection is its
// item's: an item inserted or removed before it, or any item brought to
// the front or back, moves the index with the item, without an event.
// Removing the selected item, or every item, selects -1 as SetSelectedIndex
// does: the text is cleared and the event raised.
// Handlers may destroy the box or its items: the box holds itself while
// they run.
#pragma once

#include "GlimmetUIControl.h"

namespace Glimmet {

class Button;
class ScrollablePanel;
class StackPanel;
class TextBox;

class ComboBox : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  static constexpr uint64_t kClassFlags = 0;

  // The four parts through the control manager; the list closed.
  ComboBox();
  // No selection and no item, without an event; then the parts go.
  ~ComboBox() override;
  // Its parts and its selected item.
  bool Keeps(const Visual* visual) const override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its row of the catalogue (ComboBoxProperty, owner text "Combobox") and
  // SelectedChangeEvent, which carries UIComboboxSelectChangedEventArgs.
  static UIDeclaration ms_Declaration;
  static UIEventHandle SelectedChangeEvent;

  // --- Visual's and UIControl's operations --------------------------------------------

  // SetSelectedIndex(-1), then every item.
  void RemoveAllChildren() override;
  // A control becomes an item: a logic child here, shown in the item stack,
  // its left clicks selecting it.
  void InsertChild(Visual* child, bool front) override;
  const Visual* ChildHome(const Visual* child) const override;
  // An item leaves (see the header on the selection); a part a script took
  // out of the drawing list leaves it.
  void DetachChild(Visual* child) override;
  // The list closes, then LoadedEvent.
  void OnLoaded(UIVisualEventArgs& args) override;
  // "Button", "TextBox", "ScrollablePanel" and "StackPanel" elements, each
  // loaded into its part; an element without a name or of any other name
  // prints and throws Exception.
  void LoadInnerControlsXML(const TiXmlElement* element) override;
  // An "InnerControl" element with the button, the text box, the list and
  // the item stack.
  void SaveInnerControlsXML(TiXmlElement* element) override;
  void CopyExtrasTo(Visual* clone) override;
  // The selected item's new place.
  void OnLogicChildMoved(UIControl* child, int from) override;
  // The list closes.
  void DismissPopup(UIControl* popup) override;
  // LostFocusEvent; then the list closes unless the newly focused
  // control's logic parent is the box or lies inside it.
  void OnLostFocus(UIControlEventArgs& args) override;
  // The button, the text box and the list, each by its own layout in the
  // box's rectangle.
  void ArrangeChildren() override;
  void ArrangeChild(UIControl* child) override;
  void BuildBackgroundLayer() override { DrawBackground(); }

  // --- ComboBox's operations ----------------------------------------------------------

  // The four parts' property texts but UID onto the other box's.
  virtual void CopyInnerControls(ComboBox* other);

  int GetSelectedIndex() const { return m_SelectedIndex; }
  // Nothing for the current index. Otherwise the item there gives the text
  // box its "Text" (no item there: the text is cleared), then the item is
  // selected, at its place once the text box's handlers ran (-1 for an
  // item they took out), and SelectedChangeEvent raised when the index
  // changed. No property observer is told.
  void SetSelectedIndex(int index);
  // The item selected; null for -1 or an index that named no item.
  UIControl* GetSelectedItem() const;
  // The text box's text.
  const std::string& GetText() const;
  void SetText(const std::string& utf8);
  void SetCanEdit(bool canEdit);
  ItemDirection::TYPE GetItemDirection() const { return m_ItemDirection; }
  // Stored and told; an open list moves at the next placing.
  void SetItemDirection(ItemDirection::TYPE direction);
  // Whether the list shows.
  bool IsDropDownOpen() const;

  Button* GetInnerButton() const { return m_Button.Get(); }
  TextBox* GetInnerTextBox() const { return m_TextBox.Get(); }
  ScrollablePanel* GetInnerScrollablePanel() const { return m_DropDown.Get(); }
  StackPanel* GetInnerStackPanel() const { return m_ItemStack.Get(); }

  // Unless the box's events are muted: its handlers of SelectedChangeEvent,
  // then the global ones.
  void RaiseSelectedChangeEvent(UIComboboxSelectChangedEventArgs& args);

 private:
  void OnInnerButtonClick(UIEventArgs* args);
  void OnItemClick(UIEventArgs* args);
  void OnInnerLayout(UIEventArgs* args);
  // The list above or below the box, as ItemDirection says.
  void PlaceDropDown();
  void CloseDropDown();
  // The item `visual` is or lies in, or null.
  UIControl* ItemOf(Visual* visual) const;
  // Whether a click there lands on the open list beside its items: on the
  // list, its scrolled container or the item stack.
  bool OnBareList(const UIControl* control) const;
  // The item on whose line such a click lies: the space between two items
  // is the upper one's (StackPanel::ChildOnLine); null past the last item
  // and beside one.
  UIControl* ItemOnLine(const UIMouseButtonEventArgs& click) const;
  // The selected index from the selected item's place, after a change of
  // the items' order; none once the item is no longer one.
  void FollowSelectedItem();

  ItemDirection::TYPE m_ItemDirection = ItemDirection::Auto;
  int m_SelectedIndex = -1;
  // How many choices are setting the text box's text: a chosen item that
  // leaves meanwhile does not clear the text they set.
  int m_ChoosingText = 0;
  // The item the index named when it was chosen, held while it is chosen.
  Corvane::RefPointer<UIControl> m_SelectedItem;
  // Held: a script may take a part out of the drawing list and keep it.
  Corvane::RefPointer<Button> m_Button;
  Corvane::RefPointer<TextBox> m_TextBox;
  Corvane::RefPointer<ScrollablePanel> m_DropDown;
  Corvane::RefPointer<StackPanel> m_ItemStack;
};

struct ComboBoxProperty {
  static UIValueProperty<UIValue::ItemDirection, &ComboBox::GetItemDirection, &ComboBox::SetItemDirection>
      ItemDirection;
};

}  // namespace Glimmet
