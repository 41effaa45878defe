#include "GlimmetComboBox.h"

#include "GlimmetButton.h"
#include "GlimmetDesktop.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetStackPanel.h"
#include "GlimmetTextBox.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ComboBox);

UIDeclaration ComboBox::ms_Declaration{"Combobox"};
UIEventHandle ComboBox::SelectedChangeEvent{ms_Declaration, "ComboBox::SelectedChangeEvent"};
decltype(ComboBoxProperty::ItemDirection) ComboBoxProperty::ItemDirection{ComboBox::ms_Declaration, "ItemDirection"};

namespace {

// The list's gap to the box.
constexpr float kDropDownGap = 1.0f;

// Up while a choice sets the text box's text (nested choices included).
struct ChoosingText {
  explicit ChoosingText(int& depth) : m_Depth(depth) { ++m_Depth; }
  ~ChoosingText() { --m_Depth; }
  ChoosingText(const ChoosingText&) = delete;
  ChoosingText& operator=(const ChoosingText&) = delete;
  int& m_Depth;
};

// What a part's element starts from: the defaults a layout writes against,
// not the box's own settings of the part.
void ResetButton(UIControl& button) { button.SetHorizontal(ControlLayout::H_LEFT); }
void ResetTextBox(UIControl& box) {
  box.SetHorizontal(ControlLayout::H_LEFT);
  box.SetVertical(ControlLayout::V_TOP);
}
// Shown while it loads; the box's OnLoaded closes it.
void ResetDropDown(UIControl& list) { list.SetVisibility(Visibility::Visible); }
void ResetItemStack(UIControl& stack) {
  auto& panel = static_cast<StackPanel&>(stack);
  panel.SetAlignment(Alignment::None);
  panel.SetAutoSize(false);
}

}  // namespace

// --- life ---------------------------------------------------------------------------------------------------

ComboBox::ComboBox() {
  m_Button = MakeInnerPart<Button>(this, "Button");
  m_TextBox = MakeInnerPart<TextBox>(this, "TextBox");
  m_DropDown = MakeInnerPart<ScrollablePanel>(this, "ScrollablePanel");
  m_ItemStack = MakeInnerPart<StackPanel>(this, "StackPanel");
  // The text box first: the button lies over its right end.
  if (m_TextBox) {
    m_TextBox->SetHorizontal(ControlLayout::H_STRETCH);
    m_TextBox->SetVertical(ControlLayout::V_STRETCH);
    m_TextBox->SetCanEdit(false);
    InsertChildAt(this, m_TextBox.Get(), true);
    m_TextBox->SubscribeEvent(MouseClickEvent, {UIEventHandler(this, &ComboBox::OnInnerButtonClick)});
  }
  if (m_Button) {
    m_Button->SetHorizontal(ControlLayout::H_RIGHT);
    InsertChildAt(this, m_Button.Get(), true);
    m_Button->SubscribeEvent(Button::ClickEvent, {UIEventHandler(this, &ComboBox::OnInnerButtonClick)});
  }
  if (m_DropDown) {
    m_DropDown->SetVisibility(Visibility::Collapsed);
    InsertChildAt(this, m_DropDown.Get(), true);
    // A click between two items lands on the list itself.
    m_DropDown->SubscribeEvent(MouseClickEvent, {UIEventHandler(this, &ComboBox::OnItemClick)});
  }
  if (m_ItemStack) {
    m_ItemStack->SetAlignment(Alignment::Left);
    m_ItemStack->SetAutoSize(true);
    if (m_DropDown) m_DropDown->AddChild(m_ItemStack.Get(), true);
    m_ItemStack->SubscribeEvent(LayoutEvent, {UIEventHandler(this, &ComboBox::OnInnerLayout)});
  }
}

ComboBox::~ComboBox() {
  // The items go without an event: nothing is told of a box that is going.
  m_SelectedIndex = -1;
  m_SelectedItem.Reset();
  const LogicChildList items(GetLogicChildrenBegin(), GetLogicChildrenEnd());
  for (const RefPointer<UIControl>& item : items) {
    item->UnsubscribeEvent({UIEventHandler(this, &ComboBox::OnItemClick)}, MouseClickEvent);
    RemoveLogicChild(item.Get(), this);
    if (m_ItemStack && item->GetVisualParent() == m_ItemStack.Get()) RemoveChildAt(m_ItemStack.Get(), item.Get());
  }
  // A script may keep a part after the box is gone: it must call nothing of
  // the box any more.
  if (m_TextBox) {
    m_TextBox->UnsubscribeEvent({UIEventHandler(this, &ComboBox::OnInnerButtonClick)}, MouseClickEvent);
    if (m_TextBox->GetVisualParent() == this) RemoveChildAt(this, m_TextBox.Get());
  }
  if (m_Button) {
    m_Button->UnsubscribeEvent({UIEventHandler(this, &ComboBox::OnInnerButtonClick)}, Button::ClickEvent);
    if (m_Button->GetVisualParent() == this) RemoveChildAt(this, m_Button.Get());
  }
  if (m_ItemStack) {
    m_ItemStack->UnsubscribeEvent({UIEventHandler(this, &ComboBox::OnInnerLayout)}, LayoutEvent);
    if (m_DropDown && m_ItemStack->GetLogicParent() == m_DropDown.Get()) m_DropDown->RemoveChild(m_ItemStack.Get());
  }
  if (m_DropDown) {
    m_DropDown->UnsubscribeEvent({UIEventHandler(this, &ComboBox::OnItemClick)}, MouseClickEvent);
    if (m_DropDown->GetVisualParent() == this) RemoveChildAt(this, m_DropDown.Get());
  }
}

// --- items -------------------------------------------------------------------------------------------------

void ComboBox::InsertChild(Visual* child, bool front) {
  UIControl* item = CastIfKindOf(child);
  if (!item) return;
  if (!m_ItemStack) return UIControl::InsertChild(child, front);
  if (!LinkChild(this, m_ItemStack.Get(), item, front)) return;
  FollowSelectedItem();
  m_ItemStack->RequestArrange();
  item->SubscribeEvent(MouseClickEvent, {UIEventHandler(this, &ComboBox::OnItemClick)});
}

const Visual* ComboBox::ChildHome(const Visual* child) const {
  if (!CastIfKindOf(child)) return nullptr;
  if (!m_ItemStack) return UIControl::ChildHome(child);
  return m_ItemStack.Get();
}

void ComboBox::FollowSelectedItem() {
  if (!m_SelectedItem) return;
  if (IsLogicChild(m_SelectedItem.Get())) {
    m_SelectedIndex = GetLogicChildIndex(m_SelectedItem.Get());
    return;
  }
  // Taken out while it was being chosen: nothing is selected.
  m_SelectedIndex = -1;
  m_SelectedItem.Reset();
}

void ComboBox::OnLogicChildMoved(UIControl*, int) { FollowSelectedItem(); }

void ComboBox::DetachChild(Visual* child) {
  if (!child) return;
  if (!IsLogicChild(child)) {
    // A part a script takes out of the drawing list; the box keeps it.
    if (child->GetVisualParent() == this) RemoveChildAt(this, child);
    return;
  }
  if (!m_ItemStack) return UIControl::DetachChild(child);
  const KeepAlive alive(*this);
  // Held until both lists let it go: either release may be the last.
  const RefPointer<UIControl> item(static_cast<UIControl*>(child));
  item->UnsubscribeEvent({UIEventHandler(this, &ComboBox::OnItemClick)}, MouseClickEvent);
  const bool chosen = item == m_SelectedItem;
  RemoveLogicChild(item.Get(), this);
  if (item->GetVisualParent() == m_ItemStack.Get()) RemoveChildAt(m_ItemStack.Get(), item.Get());
  m_ItemStack->RequestArrange();
  // Any other selection stays with its item.
  if (!chosen) return FollowSelectedItem();
  if (!m_ChoosingText) {
    // The chosen one goes with its item as any choice of none goes: its
    // text leaves the box, and the handlers, told once the item is out of
    // both lists, cannot choose it again.
    SetSelectedIndex(-1);
    return;
  }
  // A Text handler of a choice under way took the old choice out: the
  // choice under way gives the text.
  UIComboboxSelectChangedEventArgs args;
  args.m_pControl = this;
  args.m_OldValue = m_SelectedIndex;
  args.m_NewValue = -1;
  m_SelectedIndex = -1;
  m_SelectedItem.Reset();
  RaiseSelectedChangeEvent(args);
}

void ComboBox::RemoveAllChildren() {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  // A list refilled from elsewhere must not go on showing the old choice.
  SetSelectedIndex(-1);
  if (IsReleasedDuringWalk()) return;
  UIControl::RemoveAllChildren();
}

bool ComboBox::OnBareList(const UIControl* control) const {
  return control && m_DropDown && m_ItemStack &&
         (control == m_ItemStack.Get() || control == m_DropDown.Get() ||
          control == m_DropDown->GetInnerScrolledContainter());
}

UIControl* ComboBox::ItemOnLine(const UIMouseButtonEventArgs& click) const {
  Vector2 at;
  bool last = true;
  UIControl* item = m_ItemStack->ChildOnLine(click.GetPosition(m_ItemStack.Get()), at, last);
  if (!item || !IsLogicChild(item) || !item->IsVisible()) return nullptr;
  const Size& size = item->GetRenderSize();
  // Past the last item, and beside one, lies none.
  if ((last && at.y >= size.height) || !(at.x >= 0.0f && at.x < size.width)) return nullptr;
  return item;
}

UIControl* ComboBox::ItemOf(Visual* visual) const {
  for (Visual* v = visual; v && v != this; v = v->GetVisualParent())
    if (IsLogicChild(v)) return static_cast<UIControl*>(v);
  return nullptr;
}

// --- selection -----------------------------------------------------------------------------------------------

void ComboBox::SetSelectedIndex(int index) {
  if (index == m_SelectedIndex) return;
  const KeepAlive alive(*this);
  // A Text handler that fails leaves the selection made; its failure goes
  // on at the end.
  const Script::FailureHold failures;
  // The text box's Text handlers may take the item out, free it or the box.
  const RefPointer<UIControl> item = GetLogicChild(index);
  if (const RefPointer<TextBox> box = m_TextBox) {
    const ChoosingText choosing(m_ChoosingText);
    // An item without a text (any control may be one) shows none.
    const UIProperty* text = item ? item->FindProperty("Text") : nullptr;
    if (text) box->SetText(text->Get(item.Get()));
    else if (item) box->SetText(std::string());
    else box->SetWideText(Corvane::WString());
    if (IsReleasedDuringWalk()) return;
  }
  UIComboboxSelectChangedEventArgs args;
  args.m_pControl = this;
  args.m_OldValue = m_SelectedIndex;
  // The Text handlers may have changed the items (a list that filters as
  // the text changes): the index is the item's place now, and -1 for an
  // item they took out.
  m_SelectedIndex = index;
  m_SelectedItem = item;
  FollowSelectedItem();
  // An item they took out is not shown as chosen.
  if (item && !m_SelectedItem) {
    if (const RefPointer<TextBox> box = m_TextBox) box->SetWideText(Corvane::WString());
    if (IsReleasedDuringWalk()) return;
  }
  args.m_NewValue = m_SelectedIndex;
  if (args.m_NewValue != args.m_OldValue) RaiseSelectedChangeEvent(args);
}

UIControl* ComboBox::GetSelectedItem() const {
  return m_SelectedItem && IsLogicChild(m_SelectedItem.Get()) ? m_SelectedItem.Get() : nullptr;
}

void ComboBox::RaiseSelectedChangeEvent(UIComboboxSelectChangedEventArgs& args) {
  RaiseEvent(SelectedChangeEvent, &args);
}

const std::string& ComboBox::GetText() const {
  static const std::string kNone;
  return m_TextBox ? m_TextBox->GetText() : kNone;
}

void ComboBox::SetText(const std::string& utf8) {
  if (m_TextBox) m_TextBox->SetText(utf8);
}

void ComboBox::SetCanEdit(bool canEdit) {
  if (m_TextBox) m_TextBox->SetCanEdit(canEdit);
}

void ComboBox::SetItemDirection(ItemDirection::TYPE direction) {
  StoreProperty(m_ItemDirection, direction, ComboBoxProperty::ItemDirection);
}

// --- the list ------------------------------------------------------------------------------------------------

bool ComboBox::IsDropDownOpen() const { return m_DropDown && m_DropDown->IsVisible(); }

void ComboBox::CloseDropDown() {
  if (!m_DropDown) return;
  const RefPointer<ScrollablePanel> list = m_DropDown;
  list->SetVisibility(Visibility::Collapsed);
  if (Desktop* desktop = Desktop::Of(list.Get())) desktop->ClosePopup(list.Get());
}

void ComboBox::DismissPopup(UIControl*) {
  const KeepAlive alive(*this);
  CloseDropDown();
}

void ComboBox::OnInnerButtonClick(UIEventArgs* args) {
  // The text's click of another button opens nothing and rises on.
  if (auto* click = dynamic_cast<UIMouseButtonEventArgs*>(args); click && click->m_MouseKey != Mouse::LeftButton)
    return;
  args->m_bHandled = true;
  if (!m_DropDown) return;
  const KeepAlive alive(*this);
  if (m_DropDown->IsVisible()) return CloseDropDown();
  // Where the box stands now, not where it stood at the stack's last layout.
  PlaceDropDown();
  const RefPointer<ScrollablePanel> list = m_DropDown;
  list->SetVisibility(Visibility::Visible);
  if (Desktop* desktop = Desktop::Of(this); desktop && list->IsVisible()) desktop->OpenPopup(list.Get(), this);
}

void ComboBox::OnItemClick(UIEventArgs* args) {
  auto* click = dynamic_cast<UIMouseButtonEventArgs*>(args);
  if (!click || click->m_MouseKey != Mouse::LeftButton) return;
  const KeepAlive alive(*this);
  // The item the click arose in: the source may be a label inside it.
  UIControl* item = ItemOf(click->m_pOriginalControl);
  if (!item) item = ItemOf(click->m_pControl);
  if (!item && OnBareList(click->m_pOriginalControl)) item = ItemOnLine(*click);
  if (!item) return;
  click->m_bHandled = true;
  SetSelectedIndex(GetLogicChildIndex(item));
  CloseDropDown();
}

void ComboBox::OnLostFocus(UIControlEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnLostFocus(args);
  args.m_bHandled = true;
  UIControl* focused = args.m_pOriginalControl;
  const UIControl* parent = focused ? focused->GetLogicParent() : nullptr;
  if (parent && (parent == this || IsVisualChildRecursive(parent))) return;
  CloseDropDown();
}

void ComboBox::OnLoaded(UIVisualEventArgs& args) {
  const KeepAlive alive(*this);
  CloseDropDown();
  UIControl::OnLoaded(args);
}

void ComboBox::OnInnerLayout(UIEventArgs*) { PlaceDropDown(); }

void ComboBox::PlaceDropDown() {
  const RefPointer<ScrollablePanel> list = m_DropDown;
  if (!list) return;
  const float h = list->GetSize().height;
  const float boxHeight = GetRenderSize().height;
  const float x = list->GetTranslate().x;
  switch (m_ItemDirection) {
    case ItemDirection::Up: list->SetTranslateVector(Vector2(x, -h - kDropDownGap)); break;
    case ItemDirection::Down: list->SetTranslateVector(Vector2(x, boxHeight + kDropDownGap)); break;
    case ItemDirection::Auto: {
      const Vector2 end = GetAbsTransform().TransformPoint(Vector2(0.0f, h));
      const UISystem* ui = UISystem::Instance();
      const Desktop* desktop = ui ? ui->GetActiveDesktop() : nullptr;
      const bool up = end.y < 0.0f || (desktop && end.y > desktop->GetRenderSize().height);
      list->SetTranslateVector(Vector2(0.0f, up ? -h - kDropDownGap : boxHeight + kDropDownGap));
      break;
    }
    default: break;
  }
}

// --- layout ------------------------------------------------------------------------------------------------

void ComboBox::ArrangeChildren() {
  const KeepAlive alive(*this);
  const Size& own = GetRenderSize();
  const Rect room(0.0f, 0.0f, own.width, own.height);
  // Held: a part told of its new size runs its handlers.
  const RefPointer<UIControl> parts[] = {RefPointer<UIControl>(m_Button.Get()),
                                         RefPointer<UIControl>(m_TextBox.Get()),
                                         RefPointer<UIControl>(m_DropDown.Get())};
  for (const RefPointer<UIControl>& part : parts)
    if (part && part->GetVisualParent() == this) PlaceIn(*part, room);
}

void ComboBox::ArrangeChild(UIControl*) { ArrangeChildren(); }

// --- inner parts in layout files ---------------------------------------------------------------------------

void ComboBox::LoadInnerControlsXML(const TiXmlElement* element) {
  const KeepAlive alive(*this);
  LoadInnerParts(element, "ComboBox",
                 {{"Button", m_Button.Get(), &ResetButton},
                  {"TextBox", m_TextBox.Get(), &ResetTextBox},
                  {"ScrollablePanel", m_DropDown.Get(), &ResetDropDown},
                  {"StackPanel", m_ItemStack.Get(), &ResetItemStack}});
}

void ComboBox::SaveInnerControlsXML(TiXmlElement* element) {
  SaveInnerParts(element, {m_Button.Get(), m_TextBox.Get(), m_DropDown.Get(), m_ItemStack.Get()});
}

void ComboBox::CopyInnerControls(ComboBox* other) {
  if (!other) return;
  CopyPropertiesTo(m_Button.Get(), other->m_Button.Get());
  CopyPropertiesTo(m_TextBox.Get(), other->m_TextBox.Get());
  CopyPropertiesTo(m_DropDown.Get(), other->m_DropDown.Get());
  CopyPropertiesTo(m_ItemStack.Get(), other->m_ItemStack.Get());
}

void ComboBox::CopyExtrasTo(Visual* clone) {
  if (auto* other = dynamic_cast<ComboBox*>(clone)) CopyInnerControls(other);
}

bool ComboBox::Keeps(const Visual* visual) const {
  if (!visual) return false;
  return visual == m_SelectedItem.Get() || IsOrKeeps(m_Button.Get(), visual) || IsOrKeeps(m_TextBox.Get(), visual) ||
         IsOrKeeps(m_DropDown.Get(), visual) || IsOrKeeps(m_ItemStack.Get(), visual);
}

}  // namespace Glimmet
