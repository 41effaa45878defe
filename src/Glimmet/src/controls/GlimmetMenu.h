// Menus. A MenuItem is a Button whose own items (its sub-menu) live in an
// inner StackPanel beside it; an item with items is a header and a click on
// it opens that stack, an item without is a leaf and a click on it raises
// Button::ClickEvent, which bubbles up the visual tree. A menu (MenuBase)
// turns the first such click that reaches it into its ClickEvent and then
// closes. A Menu is a bar laying its items out in rows; its items are top
// headers and their items leaves. A PopupMenu is a column shown beside a
// target control and hidden again when it loses the focus or an item is
// chosen; its items are leaves until they get items of their own.
//
// Roles follow from where an item is put (see the InsertChild operations);
// a script or a layout may set them otherwise. The sub-item stacks are in
// the items' drawing lists only, never among their logic children.
// Handlers may destroy the menu or the item clicked: both are held while
// the click is handled.
#pragma once

#include "GlimmetButton.h"
#include "GlimmetPanel.h"

namespace Glimmet {

class MenuItem;
class StackPanel;

class MenuBase : public Panel {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Panel)

 public:
  MenuBase();
  ~MenuBase() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (MenuBaseProperty, owner text "Menu") and
  // ClickEvent, which carries UIMenuItemClickEventArgs: the menu and the
  // item clicked (null when the click's source is no MenuItem).
  static UIDeclaration ms_Declaration;
  static UIEventHandle ClickEvent;

  // Every item closes its sub-menu, then the menu hides. A pop-up menu is
  // its desktop's pop-up while shown (PopupMenu::Show): a press outside
  // it closes it.
  virtual void CloseMenu();
  void DismissPopup(UIControl* popup) override;

  float GetHSpace() const { return m_HSpace; }
  // Stored and told; the items are placed again. A value that is no finite
  // number is refused.
  void SetHSpace(float space);
  float GetVSpace() const { return m_VSpace; }
  void SetVSpace(float space);

 private:
  // Button::ClickEvent bubbling up from an item: handled, then ClickEvent
  // and the menu's close.
  void OnItemClick(UIEventArgs* args);

  float m_HSpace = 5.0f;
  float m_VSpace = 5.0f;
};

struct MenuBaseProperty {
  static UIValueProperty<UIValue::Real, &MenuBase::GetHSpace, &MenuBase::SetHSpace> HSpace;
  static UIValueProperty<UIValue::Real, &MenuBase::GetVSpace, &MenuBase::SetVSpace> VSpace;
};

// A menu bar: it stays visible and only closes its items' sub-menus.
class Menu : public MenuBase {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(MenuBase)

 public:
  Menu();
  ~Menu() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // A child of the bar; a MenuItem becomes a top header.
  void InsertChild(Visual* child, bool front) override;
  // LostFocusEvent, then the sub-menus close.
  void OnLostFocus(UIControlEventArgs& args) override;
  // Rows from the left, each child at its own size, HSpace apart; a child
  // that would pass the bar's right edge starts a row VSpace below the
  // lowest child so far (the first child too). Hidden children take no
  // place.
  void ArrangeChildren() override;
  void ArrangeChild(UIControl* child) override;
  // The items' sub-menus close; the bar stays.
  void CloseMenu() override;
};

class PopupMenu : public MenuBase {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(MenuBase)

 public:
  // The gap between the menu and the target it is shown beside.
  static constexpr float kDockGap = 5.0f;

  // Docked Bottom.
  PopupMenu();
  ~PopupMenu() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  static UIDeclaration ms_Declaration;

  // A child of the menu; a MenuItem becomes a leaf.
  void InsertChild(Visual* child, bool front) override;
  // LostFocusEvent, then the menu closes.
  void OnLostFocus(UIControlEventArgs& args) override;
  // One column: each child as wide as its layout makes it in the menu's
  // width, at its own height, VSpace after each. The menu's height becomes
  // the column's, that last gap included. Hidden children take no place.
  void ArrangeChildren() override;
  void ArrangeChild(UIControl* child) override;

  // Nothing without a target. Otherwise the menu takes the active
  // desktop's focus, comes to the front, shows, lays out at once and moves
  // beside what shows of the target (desktop coordinates) on its DockType
  // side, kDockGap away; an edge past the active desktop's rectangle sends
  // the menu to the other side on that axis, and inside where that side
  // does not fit either (DockBeside).
  void Show(UIControl* target);

  DockType::TYPE GetDockType() const { return m_DockType; }
  void SetDockType(DockType::TYPE dock);

 private:
  DockType::TYPE m_DockType = DockType::Bottom;
};

struct PopupMenuProperty {
  static UIValueProperty<UIValue::DockType, &PopupMenu::GetDockType, &PopupMenu::SetDockType> DockType;
};

class MenuItem : public Button {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Button)

 public:
  // A leaf of a pop-up; its sub-item stack (vertical, sized to its items,
  // centred) collapsed.
  MenuItem();
  // The items (no role changes), then the stack.
  ~MenuItem() override;
  // Its sub-menu's stack.
  bool Keeps(const Visual* visual) const override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  static UIDeclaration ms_Declaration;

  // --- Visual's, UIControl's and Button's operations ---------------------------------

  // A control becomes an item of the sub-menu: a logic child here, shown
  // in the stack. This item turns header; a MenuItem put in takes the leaf
  // role of its level. The stack is sized (not while the item loads).
  void InsertChild(Visual* child, bool front) override;
  const Visual* ChildHome(const Visual* child) const override;
  // An item leaves; a sub-menu header without items is a leaf again (a top
  // header stays one).
  void DetachChild(Visual* child) override;
  // The stack sized from the items once the load ends, however it ends.
  void LoadXML(const TiXmlElement* element) override;
  // Only "StackPanel" elements, loaded into the stack; any other prints and
  // throws Exception.
  void LoadInnerControlsXML(const TiXmlElement* element) override;
  void SaveInnerControlsXML(TiXmlElement* element) override;
  void CopyExtrasTo(Visual* clone) override;
  // MouseClickEvent; then, for a left click on an enabled item (a click
  // that arose in its sub-menu is that item's, not this one's), a header
  // opens its sub-menu and a leaf raises Button::ClickEvent routed from
  // itself.
  void OnMouseClick(UIMouseButtonEventArgs& args) override;
  // Its sub-menu is its desktop's pop-up while open: a press outside the
  // menu it lies in (outside the item, for one in no menu) closes it as
  // the menu's loss of the focus would.
  void DismissPopup(UIControl* popup) override;

  // --- MenuItem's operations ----------------------------------------------------------

  // The stack's property texts but UID onto the other item's.
  virtual void CopyInnerControls(MenuItem* other);

  // Each item's sub-menu closes first, then this item's stack hides.
  void CloseSubMenu();
  // Places the stack beside the item, as ItemDirection says: above, below,
  // or on the right (on the left, or above, where that passes the active
  // desktop's edge).
  void ShowSubMenu();
  // The stack at least as wide as its widest item, its Border's left and
  // right added.
  void LayoutSubMenuItems();
  StackPanel* GetInnerStackPanel() const { return m_SubItems.Get(); }
  bool IsHeader() const { return m_Role == MenuItemRole::TopLevelHeader || m_Role == MenuItemRole::SubMenuHeader; }

  float GetReactionTime() const { return m_ReactionTime; }
  void SetReactionTime(float seconds);
  ItemDirection::TYPE GetItemDirection() const { return m_Direction; }
  void SetItemDirection(ItemDirection::TYPE direction);
  MenuItemRole::TYPE GetRole() const { return m_Role; }
  void SetRole(MenuItemRole::TYPE role);

 private:
  // Stored by no behaviour of the menus: scripts read it.
  float m_ReactionTime = 1.0f;
  ItemDirection::TYPE m_Direction = ItemDirection::Auto;
  MenuItemRole::TYPE m_Role = MenuItemRole::SubMenuItem;
  // Held: a script may take it out of the drawing list and keep it.
  Corvane::RefPointer<StackPanel> m_SubItems;
};

struct MenuItemProperty {
  static UIValueProperty<UIValue::Real, &MenuItem::GetReactionTime, &MenuItem::SetReactionTime> ReactionTime;
  static UIValueProperty<UIValue::ItemDirection, &MenuItem::GetItemDirection, &MenuItem::SetItemDirection>
      ItemDirection;
  static UIValueProperty<UIValue::MenuItemRole, &MenuItem::GetRole, &MenuItem::SetRole> Role;
};

}  // namespace Glimmet
