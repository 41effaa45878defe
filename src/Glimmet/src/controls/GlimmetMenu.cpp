#include "GlimmetMenu.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

#include "CorvaneException.h"
#include "GlimmetDesktop.h"
#include "GlimmetDocking.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetStackPanel.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"
#include "XmlWarnings.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(MenuBase);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(Menu);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(PopupMenu);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(MenuItem);

UIDeclaration MenuBase::ms_Declaration{"Menu"};
UIEventHandle MenuBase::ClickEvent{ms_Declaration, "MenuBase::ClickEvent"};
decltype(MenuBaseProperty::HSpace) MenuBaseProperty::HSpace{MenuBase::ms_Declaration, "HSpace"};
decltype(MenuBaseProperty::VSpace) MenuBaseProperty::VSpace{MenuBase::ms_Declaration, "VSpace"};

UIDeclaration PopupMenu::ms_Declaration{"PopupMenu"};
decltype(PopupMenuProperty::DockType) PopupMenuProperty::DockType{PopupMenu::ms_Declaration, "DockType"};

UIDeclaration MenuItem::ms_Declaration{"MenuItem"};
decltype(MenuItemProperty::ReactionTime) MenuItemProperty::ReactionTime{MenuItem::ms_Declaration, "ReactionTime"};
decltype(MenuItemProperty::ItemDirection) MenuItemProperty::ItemDirection{MenuItem::ms_Declaration, "Direction",
                                                                          "ItemDirection"};
decltype(MenuItemProperty::Role) MenuItemProperty::Role{MenuItem::ms_Declaration, "Role"};

namespace {

const char kSubItemElement[] = "StackPanel";
const char kNotAStackPanel[] = "an InnerControl child that is no StackPanel";
// A sub-menu's gap to its item.
constexpr float kSubMenuGap = 1.0f;

// The active desktop, or null without one.
Desktop* ActiveDesktop() {
  const UISystem* ui = UISystem::Instance();
  return ui ? ui->GetActiveDesktop() : nullptr;
}

// The role an item takes where it is put: a leaf of its kind, or the
// header of that kind when it holds items already (one built before it
// joined, a clone's).
MenuItemRole::TYPE RoleIn(bool topLevel, const MenuItem& item) {
  const bool holds = item.GetLogicChildrenCount() > 0;
  if (topLevel) return holds ? MenuItemRole::TopLevelHeader : MenuItemRole::TopLevelItem;
  return holds ? MenuItemRole::SubMenuHeader : MenuItemRole::SubMenuItem;
}

// The items of a control, held: closing one runs handlers that may change
// the list.
std::vector<RefPointer<MenuItem>> MenuItemsOf(const UIControl& control) {
  std::vector<RefPointer<MenuItem>> items;
  for (auto it = control.GetLogicChildrenBegin(); it != control.GetLogicChildrenEnd(); ++it)
    if (auto* item = dynamic_cast<MenuItem*>(it->Get())) items.emplace_back(item);
  return items;
}

}  // namespace

// --- MenuBase ----------------------------------------------------------------------------------------------

MenuBase::MenuBase() { SubscribeEvent(Button::ClickEvent, {UIEventHandler(this, &MenuBase::OnItemClick)}); }

MenuBase::~MenuBase() = default;

void MenuBase::SetHSpace(float space) {
  if (IsFiniteValue(space)) StoreArranged(m_HSpace, space, MenuBaseProperty::HSpace);
}

void MenuBase::SetVSpace(float space) {
  if (IsFiniteValue(space)) StoreArranged(m_VSpace, space, MenuBaseProperty::VSpace);
}

void MenuBase::CloseMenu() {
  const KeepAlive alive(*this);
  for (const RefPointer<MenuItem>& item : MenuItemsOf(*this)) item->CloseSubMenu();
  SetVisibility(Visibility::Hidden);
  if (Desktop* desktop = Desktop::Of(this)) desktop->ClosePopup(this);
}

void MenuBase::DismissPopup(UIControl*) { CloseMenu(); }

void MenuBase::OnItemClick(UIEventArgs* args) {
  args->m_bHandled = true;
  const KeepAlive alive(*this);
  const auto* click = dynamic_cast<UIControlEventArgs*>(args);
  // Kept: the menu's handlers may drop the item.
  MenuItem* const item = click ? dynamic_cast<MenuItem*>(click->m_pOriginalControl) : nullptr;
  const KeepAlive keepItem(item);
  // A failing click handler leaves the menu closed as any click does.
  const Script::FailureHold failures;
  UIMenuItemClickEventArgs chosen;
  chosen.m_pMenu = this;
  chosen.m_pMenuItem = item;
  RaiseEvent(ClickEvent, &chosen);
  CloseMenu();
}

// --- Menu ----------------------------------------------------------------------------------------------------

Menu::Menu() = default;

Menu::~Menu() = default;

void Menu::InsertChild(Visual* child, bool front) {
  UIControl::InsertChild(child, front);
  if (auto* item = dynamic_cast<MenuItem*>(child)) item->SetRole(MenuItemRole::TopLevelHeader);
}

void Menu::OnLostFocus(UIControlEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnLostFocus(args);
  CloseMenu();
  args.m_bHandled = true;
}

void Menu::CloseMenu() {
  const KeepAlive alive(*this);
  for (const RefPointer<MenuItem>& item : MenuItemsOf(*this)) item->CloseSubMenu();
}

void Menu::ArrangeChildren() {
  const KeepAlive alive(*this);
  const float width = GetRenderSize().width;
  float x = 0.0f, rowTop = 0.0f, bottom = 0.0f;
  std::vector<Resized> resized;
  // In place: nothing below runs a handler until the children are told of
  // their new sizes after the walk.
  for (auto it = GetLogicChildrenBegin(); it != GetLogicChildrenEnd(); ++it) {
    UIControl* child = it->Get();
    child->MarkLaidOut();
    if (child->GetVisibility() == Visibility::Hidden) continue;
    const Size size(FiniteOrZero(child->GetSize().width), FiniteOrZero(child->GetSize().height));
    if (x + size.width > width) {
      bottom += GetVSpace();
      rowTop = bottom;
      x = 0.0f;
    }
    child->SetLayoutPoint(Vector2(x, rowTop));
    if (size != child->GetRenderSize()) resized.push_back({RefPointer<UIControl>(child), size});
    bottom = std::max(bottom, rowTop + size.height);
    x += GetHSpace() + size.width;
  }
  TellResized(resized);
}

void Menu::ArrangeChild(UIControl*) { ArrangeChildren(); }

// --- PopupMenu -----------------------------------------------------------------------------------------------

PopupMenu::PopupMenu() = default;

PopupMenu::~PopupMenu() = default;

void PopupMenu::SetDockType(DockType::TYPE dock) {
  StoreProperty(m_DockType, dock, PopupMenuProperty::DockType);
}

void PopupMenu::InsertChild(Visual* child, bool front) {
  UIControl::InsertChild(child, front);
  if (auto* item = dynamic_cast<MenuItem*>(child)) item->SetRole(RoleIn(false, *item));
}

void PopupMenu::OnLostFocus(UIControlEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnLostFocus(args);
  MenuBase::CloseMenu();
}

void PopupMenu::ArrangeChildren() {
  const KeepAlive alive(*this);
  const float width = GetRenderSize().width;
  float y = 0.0f;
  std::vector<Resized> resized;
  // Measuring may run handlers (a tree item shows or hides its expander):
  // a child is kept while it is measured, and a list they changed ends the
  // walk, the change having asked for another.
  for (int i = 0; i < GetLogicChildrenCount(); ++i) {
    UIControl* child = GetLogicChild(i);
    child->MarkLaidOut();
    if (child->GetVisibility() == Visibility::Hidden) continue;
    const float height = FiniteOrZero(child->GetSize().height);
    Vector2 at;
    Size size;
    const KeepAlive keepChild(*child);
    child->CalculateChildLayout(Rect(0.0f, 0.0f, width, height), at, size);
    if (IsReleasedDuringWalk() || i >= GetLogicChildrenCount() || GetLogicChild(i) != child) return;
    child->SetLayoutPoint(Vector2(FiniteOrZero(at.x), y));
    const Size placed(FiniteOrZero(size.width), height);
    if (placed != child->GetRenderSize()) resized.push_back({RefPointer<UIControl>(child), placed});
    y += GetVSpace() + height;
  }
  TellResized(resized);
  if (IsReleasedDuringWalk() || y == GetRenderSize().height) return;
  // The declared height follows too, so that the next placing of the menu
  // by its parent keeps the column's height.
  SetSizeValue(Size(GetSize().width, y));
  SetRenderHeight(y);
}

void PopupMenu::ArrangeChild(UIControl*) { ArrangeChildren(); }

void PopupMenu::Show(UIControl* target) {
  if (!target) return;
  const KeepAlive alive(*this);
  const KeepAlive keepTarget(*target);
  // The focus move hands a handler's failure on at its end: the menu still
  // shows, and the failure goes on at the end of the showing.
  Script::FailureHold failures;
  // The focus first: when it is on the menu or one of its items already,
  // moving it tells the menu it lost the focus, which hides it.
  if (const RefPointer<Desktop> desktop{ActiveDesktop()}) failures.Run([&] { desktop->SetFocusControl(this); });
  BringToFront();
  SetVisibility(Visibility::Visible);
  if (Desktop* desktop = Desktop::Of(this); desktop && IsVisible()) desktop->OpenPopup(this, this);
  ForceLayout();
  // Beside what shows of the target, and on the screen.
  const Desktop* desktop = ActiveDesktop();
  const Size screen = desktop ? desktop->GetRenderSize() : Size();
  const Vector2 at = DockBeside(DockingBoxOf(*target, screen), GetRenderSize(), m_DockType, kDockGap, screen);
  SetTranslateVector(at);
}

// --- MenuItem: life ----------------------------------------------------------------------------------------

MenuItem::MenuItem() {
  m_SubItems = MakeInnerPart<StackPanel>(this, "StackPanel");
  if (!m_SubItems) return;
  m_SubItems->SetAutoSize(true);
  m_SubItems->SetOrientation(Orientation::Vertical);
  m_SubItems->SetAlignment(Alignment::Center);
  m_SubItems->SetVisibility(Visibility::Collapsed);
  InsertChildAt(this, m_SubItems.Get(), true);
}

MenuItem::~MenuItem() {
  // The items go without a change of role: nothing is told of an item that
  // is going.
  const LogicChildList items(GetLogicChildrenBegin(), GetLogicChildrenEnd());
  for (const RefPointer<UIControl>& item : items) {
    RemoveLogicChild(item.Get(), this);
    if (m_SubItems && item->GetVisualParent() == m_SubItems.Get()) RemoveChildAt(m_SubItems.Get(), item.Get());
  }
  if (m_SubItems && m_SubItems->GetVisualParent() == this) RemoveChildAt(this, m_SubItems.Get());
}

// --- MenuItem: items ---------------------------------------------------------------------------------------

void MenuItem::InsertChild(Visual* child, bool front) {
  UIControl* control = CastIfKindOf(child);
  if (!control) return;
  if (!m_SubItems) return Button::InsertChild(child, front);
  const KeepAlive alive(*this);
  if (!LinkChild(this, m_SubItems.Get(), control, front)) return;
  const RefPointer<UIControl> held(control);
  m_SubItems->RequestArrange();
  if (m_Role == MenuItemRole::TopLevelItem) SetRole(MenuItemRole::TopLevelHeader);
  else if (m_Role == MenuItemRole::SubMenuItem) SetRole(MenuItemRole::SubMenuHeader);
  // The Role handlers may have taken the item away: its role is then its
  // new parent's to give.
  if (auto* item = dynamic_cast<MenuItem*>(control); item && IsLogicChild(item)) {
    if (m_Role == MenuItemRole::TopLevelHeader) item->SetRole(RoleIn(true, *item));
    else if (m_Role == MenuItemRole::SubMenuHeader) item->SetRole(RoleIn(false, *item));
  }
  // While the item loads, its items take their sizes after they join: the
  // load sizes the stack once they have them.
  if (!HasFlag(FLAG_LOADING)) LayoutSubMenuItems();
}

const Visual* MenuItem::ChildHome(const Visual* child) const {
  if (!CastIfKindOf(child)) return nullptr;
  if (!m_SubItems) return Button::ChildHome(child);
  return m_SubItems.Get();
}

void MenuItem::DetachChild(Visual* child) {
  if (!child) return;
  if (!IsLogicChild(child)) {
    // The stack, taken out by a script; the item keeps it.
    if (child->GetVisualParent() == this) RemoveChildAt(this, child);
    return;
  }
  if (!m_SubItems) return Button::DetachChild(child);
  const KeepAlive alive(*this);
  // Held until both lists let it go: either release may be the last.
  const RefPointer<UIControl> item(static_cast<UIControl*>(child));
  RemoveLogicChild(item.Get(), this);
  if (item->GetVisualParent() == m_SubItems.Get()) RemoveChildAt(m_SubItems.Get(), item.Get());
  m_SubItems->RequestArrange();
  if (GetLogicChildrenCount() == 0 && m_Role == MenuItemRole::SubMenuHeader) SetRole(MenuItemRole::SubMenuItem);
  if (!HasFlag(FLAG_LOADING)) LayoutSubMenuItems();
}

void MenuItem::LayoutSubMenuItems() {
  const RefPointer<StackPanel> stack = m_SubItems;
  if (!stack) return;
  const Rect& border = stack->GetBorder();
  const float allowance = border.left + border.right;
  float widest = 0.0f;
  for (auto it = GetLogicChildrenBegin(); it != GetLogicChildrenEnd(); ++it)
    widest = std::max(widest, FiniteOrZero((*it)->GetSize().width));
  const Size& size = stack->GetSize();
  stack->SetSizeValue(Size(std::max(size.width - allowance, widest) + allowance, size.height));
}

// --- MenuItem: opening and closing ---------------------------------------------------------------------

void MenuItem::OnMouseClick(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseClick(args);
  if (!GetEnable() || args.m_MouseKey != Mouse::LeftButton) return;
  // A click on an item of the sub-menu bubbles through this item: it is
  // that item's, and must not open this sub-menu again after it closed.
  const UIControl* source = args.m_pOriginalControl;
  if (m_SubItems && (source == m_SubItems.Get() || m_SubItems->IsVisualChildRecursive(source))) return;
  if (IsHeader()) {
    if (m_SubItems) m_SubItems->SetVisibility(Visibility::Visible);
    ShowSubMenu();
    return;
  }
  UIControlEventArgs click(this);
  RaiseRoutedEvent(this, Button::ClickEvent, &click);
}

void MenuItem::CloseSubMenu() {
  const KeepAlive alive(*this);
  for (const RefPointer<MenuItem>& item : MenuItemsOf(*this)) item->CloseSubMenu();
  const RefPointer<StackPanel> stack = m_SubItems;
  if (!stack) return;
  stack->SetVisibility(Visibility::Hidden);
  if (Desktop* desktop = Desktop::Of(stack.Get())) desktop->ClosePopup(stack.Get());
}

void MenuItem::DismissPopup(UIControl*) { CloseSubMenu(); }

void MenuItem::ShowSubMenu() {
  const RefPointer<StackPanel> stack = m_SubItems;
  if (!stack) return;
  const KeepAlive alive(*this);
  // Items added since the last update are counted in the stack's size.
  stack->ForceLayout();
  const Size sub = stack->GetRenderSize();
  const Size& own = GetRenderSize();
  Vector2 at;
  switch (m_Direction) {
    case ItemDirection::Up: at = Vector2(0.0f, -sub.height - kSubMenuGap); break;
    case ItemDirection::Down: at = Vector2(0.0f, own.height + kSubMenuGap); break;
    default: {
      at = Vector2(own.width + kSubMenuGap, 0.0f);
      const Vector2 world = GetAbsTransform().TransformPoint(at);
      const Desktop* desktop = ActiveDesktop();
      const Size screen = desktop ? desktop->GetRenderSize() : Size();
      if (world.x < 0.0f || (desktop && world.x + sub.width > screen.width)) at.x = -sub.width - kSubMenuGap;
      if (world.y < 0.0f || (desktop && world.y + sub.height > screen.height)) at.y = -sub.height - kSubMenuGap;
      break;
    }
  }
  stack->SetTranslateVector(at);
  // A menu's focus closes its sub-menus: a press outside the menu does.
  UIControl* scope = this;
  for (UIControl* c = GetLogicParent(); c; c = c->GetLogicParent())
    if (dynamic_cast<MenuBase*>(c)) {
      scope = c;
      break;
    }
  if (Desktop* desktop = Desktop::Of(this); desktop && stack->IsVisible()) desktop->OpenPopup(stack.Get(), this, scope);
}

// --- MenuItem: properties ------------------------------------------------------------------------------

void MenuItem::SetReactionTime(float seconds) {
  StoreProperty(m_ReactionTime, seconds, MenuItemProperty::ReactionTime);
}

void MenuItem::SetItemDirection(ItemDirection::TYPE direction) {
  StoreProperty(m_Direction, direction, MenuItemProperty::ItemDirection);
}

void MenuItem::SetRole(MenuItemRole::TYPE role) {
  StoreProperty(m_Role, role, MenuItemProperty::Role);
}

// --- MenuItem: inner parts in layout files ---------------------------------------------------------------

void MenuItem::LoadInnerControlsXML(const TiXmlElement* element) {
  if (!element) return;
  const KeepAlive alive(*this);
  for (const TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling()) {
    if (node->Type() == TiXmlNode::TINYXML_COMMENT) continue;
    const TiXmlElement* child = node->ToElement();
    const char* name = node->Value();
    if (!child || !name || std::strcmp(name, kSubItemElement) != 0) {
      const XmlWarningPlace at(node);
      CORVANE_THROW(UnknownElementText(kNotAStackPanel, node, {kSubItemElement}));
    }
    // Held: its load runs its handlers.
    if (const RefPointer<StackPanel> stack = m_SubItems) stack->LoadXML(child);
  }
  if (!HasFlag(FLAG_LOADING)) LayoutSubMenuItems();
}

void MenuItem::LoadXML(const TiXmlElement* element) {
  const KeepAlive alive(*this);
  // The stack is sized once, from the items as the load leaves them (also
  // a load that stopped early): sized at each item's arrival it would keep
  // the width of an item's first size, and a save of the item would not
  // load back the same.
  try {
    Button::LoadXML(element);
  } catch (...) {
    LayoutSubMenuItems();
    throw;
  }
  LayoutSubMenuItems();
}

void MenuItem::SaveInnerControlsXML(TiXmlElement* element) { SaveInnerParts(element, {m_SubItems.Get()}); }

void MenuItem::CopyInnerControls(MenuItem* other) {
  if (other) CopyPropertiesTo(m_SubItems.Get(), other->m_SubItems.Get());
}

void MenuItem::CopyExtrasTo(Visual* clone) {
  Button::CopyExtrasTo(clone);
  if (auto* other = dynamic_cast<MenuItem*>(clone)) CopyInnerControls(other);
}

bool MenuItem::Keeps(const Visual* visual) const {
  return IsOrKeeps(m_SubItems.Get(), visual);
}

}  // namespace Glimmet
