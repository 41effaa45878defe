#include "GlimmetTreeView.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "GlimmetBrush.h"
#include "GlimmetCheckBox.h"
#include "GlimmetCombinedElement.h"
#include "GlimmetControlManager.h"
#include "GlimmetConverter.h"
#include "GlimmetRenderCache.h"
#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetStackPanel.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(TreeViewItem);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(TreeView);

UIDeclaration TreeViewItem::ms_Declaration{"TreeViewItem"};
UIEventHandle TreeViewItem::SelectedChangEvent{ms_Declaration, "TreeViewItem::SelectedChangEvent"};
decltype(TreeViewItemProperty::Alignment) TreeViewItemProperty::Alignment{TreeViewItem::ms_Declaration, "Alignment"};
decltype(TreeViewItemProperty::Spread) TreeViewItemProperty::Spread{TreeViewItem::ms_Declaration, "Spread"};
decltype(TreeViewItemProperty::Selected) TreeViewItemProperty::Selected{TreeViewItem::ms_Declaration, "Selected"};

UIDeclaration TreeView::ms_Declaration{"TreeView"};
UIEventHandle TreeView::SelectedChangEvent{ms_Declaration, "TreeView::SelectedChangEvent"};
decltype(TreeViewProperty::CanVScroll) TreeViewProperty::CanVScroll{TreeView::ms_Declaration, "CanVScroll"};
decltype(TreeViewProperty::CanHScroll) TreeViewProperty::CanHScroll{TreeView::ms_Declaration, "CanHScroll"};
decltype(TreeViewProperty::SpreadBrush) TreeViewProperty::SpreadBrush{TreeView::ms_Declaration, "SpreadBrush"};
decltype(TreeViewProperty::UnSpreadBrush) TreeViewProperty::UnSpreadBrush{TreeView::ms_Declaration, "UnSpreadBrush"};
decltype(TreeViewProperty::Indent) TreeViewProperty::Indent{TreeView::ms_Declaration, "Indent"};
decltype(TreeViewProperty::LineSpace) TreeViewProperty::LineSpace{TreeView::ms_Declaration, "LineSpace"};
decltype(TreeViewProperty::InnerSpace) TreeViewProperty::InnerSpace{TreeView::ms_Declaration, "InnerSpace"};
decltype(TreeViewProperty::CheckBoxSize) TreeViewProperty::CheckBoxSize{TreeView::ms_Declaration, "CheckBoxSize"};
decltype(TreeViewProperty::SelectedBrush) TreeViewProperty::SelectedBrush{TreeView::ms_Declaration, "SelectedBrush"};
decltype(TreeViewProperty::MultiSelect) TreeViewProperty::MultiSelect{TreeView::ms_Declaration, "MultiSelect"};
decltype(TreeViewProperty::ClipBorder) TreeViewProperty::ClipBorder{TreeView::ms_Declaration, "ClipBorder"};

namespace {

// A caption narrower or lower than this has nothing to draw a brush behind.
constexpr float kEmptyCaption = 1e-6f;
const char kSelectedBrushReference[] = "GlimmetSystem.SelectedBrush";

TreeViewItem* AsItem(Visual* visual) {
  return static_cast<TreeViewItem*>(UIControl::CastIfKindOf(visual, TreeViewItem::GetStaticClassType()));
}

// Whether `item` is `branch` or lies below it.
bool IsInBranch(const TreeViewItem* item, const TreeViewItem* branch) {
  for (const UIControl* at = item; at; at = at->GetLogicParent())
    if (at == branch) return true;
  return false;
}

}  // namespace

// --- TreeViewItem: life ----------------------------------------------------------------------------------

TreeViewItem::TreeViewItem() {
  Flags() &= ~kClassFlags;
  m_Expander = MakeInnerPart<CheckBox>(this, "CheckBox");
  m_Caption = MakeInnerPart<CombinedElement>(this, "CombinedElement");
  m_Children = MakeInnerPart<StackPanel>(this, "StackPanel");
  if (m_Expander) {
    m_Expander->SetSizeValue(Size(kDefaultCheckBoxSize, kDefaultCheckBoxSize));
    m_Expander->SetVisibility(Visibility::Collapsed);
    m_Expander->SetAlwaysOnTop(true);
    InsertChildAt(this, m_Expander.Get(), true);
    m_Expander->SubscribeEvent(CheckBox::CheckChangedEvent,
                               {UIEventHandler(this, &TreeViewItem::OnSpreadCheckChanged)});
  }
  if (m_Caption) InsertChildAt(this, m_Caption.Get(), true);
  if (m_Children) {
    m_Children->SetVisibility(Visibility::Hidden);
    m_Children->SetAlignment(Alignment::Left);
    m_Children->SetAutoSize(true);
    m_Children->SetOrientation(Orientation::Vertical);
    InsertChildAt(this, m_Children.Get(), true);
    m_Children->SubscribeEvent(LayoutEvent, {UIEventHandler(this, &TreeViewItem::ArrangeOnInner)});
    m_Children->SubscribeEvent(RenderSizeChangedEvent, {UIEventHandler(this, &TreeViewItem::ArrangeOnInner)});
  }
}

TreeViewItem::~TreeViewItem() {
  RemoveAllChildren();
  // A script may keep a part after the item is gone: it must call nothing
  // of the item any more.
  if (m_Expander)
    m_Expander->UnsubscribeEvent({UIEventHandler(this, &TreeViewItem::OnSpreadCheckChanged)},
                                 CheckBox::CheckChangedEvent);
  if (m_Children) {
    m_Children->UnsubscribeEvent({UIEventHandler(this, &TreeViewItem::ArrangeOnInner)}, LayoutEvent);
    m_Children->UnsubscribeEvent({UIEventHandler(this, &TreeViewItem::ArrangeOnInner)}, RenderSizeChangedEvent);
  }
  for (UIControl* part : {static_cast<UIControl*>(m_Expander.Get()), static_cast<UIControl*>(m_Caption.Get()),
                          static_cast<UIControl*>(m_Children.Get())})
    if (part && part->GetVisualParent() == this) RemoveChildAt(this, part);
}

void TreeViewItem::RequestArrange() {
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

void TreeViewItem::ArrangeOnInner(UIEventArgs* args) {
  args->m_bHandled = true;
  RequestArrange();
}

// --- TreeViewItem: properties ------------------------------------------------------------------------------

void TreeViewItem::SetAlignment(Alignment::TYPE alignment) {
  if (alignment == m_Alignment) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_Alignment = alignment;
  NotifyPropertyObservers(TreeViewItemProperty::Alignment);
  RequestArrange();
}

void TreeViewItem::SetSpread(bool spread) {
  if (spread == GetSpread()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  SetFlag(FLAG_SPREAD, spread);
  NotifyPropertyObservers(TreeViewItemProperty::Spread);
  Flags() |= FLAG_NEEDS_LAYOUT;
  RequestArrange();
  if (const RefPointer<CheckBox> expander = m_Expander) expander->SetChecked(spread);
}

void TreeViewItem::OnSpreadCheckChanged(UIEventArgs* args) {
  args->m_bHandled = true;
  const KeepAlive alive(*this);
  RequestArrange();
  const bool checked = m_Expander && m_Expander->GetChecked();
  SetSpread(checked);
  if (m_Children) m_Children->SetVisibility(checked ? Visibility::Visible : Visibility::Hidden);
}

void TreeViewItem::SetSelected(bool selected) {
  if (!selected || !m_OwnerTree) return;
  // Kept, not held: a tree nothing owns must not go with a count dropped
  // here.
  TreeView* const tree = m_OwnerTree;
  const KeepAlive keepTree(*tree);
  tree->SetSelectedItem(this);
}

void TreeViewItem::SetSpreadRecursive(bool spread) {
  const KeepAlive alive(*this);
  SetSpread(spread);
  const LogicChildList children(GetLogicChildrenBegin(), GetLogicChildrenEnd());
  for (const RefPointer<UIControl>& child : children)
    if (TreeViewItem* item = AsItem(child.Get())) item->SetSpreadRecursive(spread);
}

void TreeViewItem::SetChildrenSpread(bool spread) {
  const KeepAlive alive(*this);
  const LogicChildList children(GetLogicChildrenBegin(), GetLogicChildrenEnd());
  for (const RefPointer<UIControl>& child : children)
    if (TreeViewItem* item = AsItem(child.Get())) item->SetSpread(spread);
}

// --- TreeViewItem: the caption ------------------------------------------------------------------------------

void TreeViewItem::Clear() {
  if (m_Caption) m_Caption->RemoveAllChildren();
}

UIControl* TreeViewItem::GetElement(int index) const { return m_Caption ? m_Caption->GetLogicChild(index) : nullptr; }

void TreeViewItem::AddElement(UIControl* element) {
  if (m_Caption) m_Caption->AddUIControl(element);
}

Script::HeldResult<TextElement> TreeViewItem::AddString(const std::string& utf8, const Corvane::QuadColor& colours,
                                                        const IFont* font) {
  return m_Caption ? m_Caption->AddText(utf8, colours, font) : Script::HeldResult<TextElement>();
}

Script::HeldResult<ImageElement> TreeViewItem::AddImage(const Image* image) {
  return m_Caption ? m_Caption->AddImage(image) : Script::HeldResult<ImageElement>();
}

Script::HeldResult<BrushElement> TreeViewItem::AddBrush(const Brush* brush, float width, float height) {
  return m_Caption ? m_Caption->AddBrush(brush, width, height) : Script::HeldResult<BrushElement>();
}

Script::HeldResult<BrushElement> TreeViewItem::AddBrushEx(const Brush* brush, const Size& size) {
  return m_Caption ? m_Caption->AddBrushEx(brush, size) : Script::HeldResult<BrushElement>();
}

// --- TreeViewItem: children ---------------------------------------------------------------------------------

void TreeViewItem::SetOwnerTreeRecursive(TreeView* tree) {
  // The expanders' handlers may change the branch, take it out of the tree
  // or free it or the tree: the walk holds both and goes over a held copy
  // of the children, passes over an item that left the branch (it has its
  // owner already) and stops with a branch that left the tree or went.
  const KeepAlive alive(*this);
  const KeepAlive keepTree(tree);
  const Script::FailureHold failures;
  m_OwnerTree = tree;
  if (tree) tree->ApplyExpanderSettings(*this);
  RequestArrange();
  const LogicChildList children(GetLogicChildrenBegin(), GetLogicChildrenEnd());
  for (const RefPointer<UIControl>& child : children) {
    if (m_OwnerTree != tree || IsReleasedDuringWalk()) return;
    if (child->GetLogicParent() != this) continue;
    if (TreeViewItem* item = AsItem(child.Get())) item->SetOwnerTreeRecursive(tree);
  }
}

void TreeViewItem::InsertChild(Visual* child, bool front) {
  if (!child) return;
  if (!m_Children) return UIControl::InsertChild(child, front);
  const KeepAlive alive(*this);
  const bool first = GetLogicChildrenCount() == 0;
  // Linked before the expanders' handlers run: an item names its tree only
  // while the tree holds it, and what the handlers do with it then is a
  // move like any other.
  if (!LinkChild(this, m_Children.Get(), child, front)) return;
  const RefPointer<Visual> held(child);
  if (TreeViewItem* item = AsItem(child)) item->SetOwnerTreeRecursive(m_OwnerTree);
  if (first && GetLogicChildrenCount() > 0 && m_Expander) m_Expander->SetVisibility(Visibility::Visible);
  RequestArrange();
}

const Visual* TreeViewItem::ChildHome(const Visual* child) const {
  if (!m_Children) return UIControl::ChildHome(child);
  return m_Children.Get();
}

void TreeViewItem::DetachChild(Visual* child) {
  if (!child) return;
  if (!m_Children) return UIControl::DetachChild(child);
  const KeepAlive alive(*this);
  // Held until both lists let it go: either release may be the last.
  const RefPointer<Visual> held(child);
  if (TreeViewItem* item = AsItem(child)) {
    if (TreeView* const tree = m_OwnerTree) {
      const KeepAlive keepTree(*tree);
      tree->ForgetBranch(item);
    }
    item->SetOwnerTreeRecursive(nullptr);
  }
  if (UIControl* control = CastIfKindOf(child)) RemoveLogicChild(control, this);
  RemoveChildAt(m_Children.Get(), child);
  if (GetLogicChildrenCount() == 0 && m_Expander) m_Expander->SetVisibility(Visibility::Collapsed);
  RequestArrange();
}

// --- TreeViewItem: input ---------------------------------------------------------------------------------------

bool TreeViewItem::OnOwnRow(const Vector2& point) const {
  return point.x >= 0.0f && point.x < m_Row.width && point.y >= 0.0f && point.y < m_Row.height;
}

// An open item's box reaches over its children's rows and out to the widest
// of them: a press beside a short child's caption would select the item and
// a double click there fold it. Only the item's own row is the item's: a
// press anywhere else in its box lands where it lands beside any row, on the
// tree's bare stack. UIControl's pick reach, the whole box, still holds all
// this answers.
Visual* TreeViewItem::GetVisualChildAtPositionRecursive(const Vector2& point) {
  Visual* found = UIControl::GetVisualChildAtPositionRecursive(point);
  if (found && found == m_Children.Get()) return nullptr;
  if (found != this || OnOwnRow(TransformPointToLocal(GetTransform(), point))) return found;
  return nullptr;
}

UIControl* TreeViewItem::GetLogicChildAtPositionRecursive(const Vector2& point) {
  UIControl* found = UIControl::GetLogicChildAtPositionRecursive(point);
  if (found != this || OnOwnRow(TransformPointToLocal(GetTransform(), point))) return found;
  return nullptr;
}

TreeViewItem* TreeViewItem::RowOfLine(const Vector2& point, bool followed, Vector2& at) {
  if (point.y >= GetRenderSize().height && !followed) return nullptr;
  if (point.y >= m_Row.height && m_Children && m_Children->IsVisible() && ShowsChild(m_Children.Get())) {
    const Vector2 inStack = TransformPointToLocal(m_Children->GetTransform(), point);
    // Above the first child row: the gap below this item's own row.
    if (inStack.y >= 0.0f)
      if (TreeViewItem* row = RowOfLineIn(*m_Children, inStack, true, at)) return row;
  }
  at = point;
  return this;
}

TreeViewItem* TreeViewItem::RowOfLineIn(StackPanel& stack, const Vector2& point, bool followed, Vector2& at) {
  Vector2 inItem;
  bool last = true;
  TreeViewItem* item = AsItem(stack.ChildOnLine(point, inItem, last));
  // A row that takes room unseen (Collapsed) shows no line, nor its children.
  if (!item || !item->IsVisible()) return nullptr;
  return item->RowOfLine(inItem, !last || followed, at);
}

bool TreeViewItem::FromChildRow(const UIControlEventArgs& args) const {
  for (const Visual* at = args.m_pOriginalControl; at && at != this; at = at->GetVisualParent())
    if (at == m_Children.Get()) return true;
  return false;
}

void TreeViewItem::OnMouseDown(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseDown(args);
  // A press a child row did not take (a greyed one) is no press on this
  // row: it rises on to the tree.
  if (args.m_MouseKey != Mouse::LeftButton || FromChildRow(args)) return;
  args.m_bHandled = true;
  UIControlEventArgs selection(this);
  RaiseRoutedEvent(this, SelectedChangEvent, &selection);
}

void TreeViewItem::OnMouseDoubleClick(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  // Another button's double click folds nothing: it rises as any
  // control's does.
  if (args.m_MouseKey != Mouse::LeftButton || FromChildRow(args)) return UIControl::OnMouseDoubleClick(args);
  if (!GetSelected()) {
    UIControlEventArgs selection(this);
    RaiseRoutedEvent(this, SelectedChangEvent, &selection);
  }
  if (const RefPointer<CheckBox> expander = m_Expander) expander->SetChecked(!expander->GetChecked());
  RaiseEvent(MouseDoubleClickEvent, &args);
  args.m_bHandled = true;
}

// --- TreeViewItem: layout and drawing ------------------------------------------------------------------------

bool TreeViewItem::HasVisibleChild() const {
  for (auto it = GetLogicChildrenBegin(); it != GetLogicChildrenEnd(); ++it)
    if ((*it)->IsVisible()) return true;
  return false;
}

Size TreeViewItem::Measure(Size& row) {
  // Showing or hiding the expander runs its handlers, which may destroy
  // this item: it stays whole to the end, and one they destroyed measures
  // no further.
  const KeepAlive alive(*this);
  const TreeView* tree = m_OwnerTree;
  const float innerSpace = tree ? tree->GetInnerSpace() : kDefaultInnerSpace;
  const float lineSpace = tree ? tree->GetLineSpace() : kDefaultLineSpace;
  const Size& own = GetRenderSize();
  const Rect room(0.0f, 0.0f, own.width, own.height);
  Vector2 at;
  Size caption;
  if (m_Caption) m_Caption->CalculateChildLayout(room, at, caption);
  const Size expander = m_Expander ? m_Expander->GetSize() : Size();
  const float rowHeight = std::max(expander.height, caption.height);
  const bool showsExpander = HasVisibleChild();
  if (m_Expander) m_Expander->SetVisibility(showsExpander ? Visibility::Visible : Visibility::Hidden);
  const float rowWidth = expander.width + innerSpace;
  row = Size(rowWidth + caption.width, rowHeight);
  if (IsReleasedDuringWalk() || !showsExpander || !m_Expander || !m_Expander->GetChecked() || !m_Children)
    return row;
  Size stack;
  m_Children->CalculateChildLayout(room, at, stack);
  // The stack is as wide as its widest item: its own Size says nothing.
  for (auto it = GetLogicChildrenBegin(); it != GetLogicChildrenEnd(); ++it)
    if ((*it)->GetVisibility() != Visibility::Hidden) stack.width = std::max(stack.width, (*it)->GetSize().width);
  return Size(rowWidth + std::max(caption.width, stack.width), rowHeight + lineSpace + stack.height);
}

void TreeViewItem::CalculateChildLayout(const Rect&, Vector2& position, Size& size) {
  Size row;
  size = Measure(row);
  position = Vector2(0.0f, 0.0f);
}

void TreeViewItem::ArrangeChild(UIControl*) { ArrangeChildren(); }

void TreeViewItem::ArrangeChildren() {
  const KeepAlive alive(*this);
  // Held: parts told of their new size run their handlers.
  const RefPointer<CheckBox> expander = m_Expander;
  const RefPointer<CombinedElement> caption = m_Caption;
  const RefPointer<StackPanel> children = m_Children;
  const TreeView* tree = m_OwnerTree;
  const float indent = tree ? tree->GetIndent() : kDefaultIndent;
  const float innerSpace = tree ? tree->GetInnerSpace() : kDefaultInnerSpace;
  const float lineSpace = tree ? tree->GetLineSpace() : kDefaultLineSpace;
  // The child items stacked first: the stack's size is part of the item's.
  if (children) children->ArrangeChildren();
  Size row;
  const Size desired = Measure(row);
  if (IsReleasedDuringWalk()) return;
  m_Row = row;
  const float r = row.height;
  const Size& own = GetRenderSize();
  const Rect room(0.0f, 0.0f, own.width, own.height);
  Vector2 at;
  Size size;
  float expanderWidth = 0.0f;
  if (expander) {
    LayoutAsRoot(expander.Get());
    expanderWidth = expander->GetRenderSize().width;
  }
  if (caption) {
    caption->CalculateChildLayout(room, at, size);
    caption->MarkLaidOut();
    caption->SetRenderSize(size);
  }
  const auto place = [this, r](UIControl& part, float x) {
    const float height = part.GetRenderSize().height;
    switch (m_Alignment) {
      case Alignment::Center: part.SetLayoutPoint(Vector2(x, (r - height) * 0.5f)); break;
      case Alignment::Top: part.SetLayoutPoint(Vector2(x, 0.0f)); break;
      case Alignment::Bottom: part.SetLayoutPoint(Vector2(x, r - height)); break;
      default: part.SetLayoutPoint(Vector2(x, part.GetLayoutPoint().y)); break;
    }
  };
  if (expander) place(*expander, 0.0f);
  if (caption) place(*caption, expanderWidth + innerSpace);
  if (children) {
    children->CalculateChildLayout(room, at, size);
    children->MarkLaidOut();
    children->SetRenderSize(size);
    children->SetLayoutPoint(Vector2(indent, lineSpace + r));
  }
  // The caption moved: the selected brush follows it.
  if (GetSelected()) Flags() |= FLAG_BACKGROUND_DIRTY;
  MarkLaidOut();
  const bool resized = desired != GetSize();
  SetSizeValue(desired);
  SetRenderSize(desired);
  // The layout request of a new Size made while the item updates would be
  // lost with the update flag the update clears. In a tree, the owner (the
  // item or the tree whose stack holds this one) arranges its stack once
  // after all its items updated; anywhere else the parent places the item
  // (and its siblings after it) now.
  if (!resized) return;
  UIControl* owner = GetLogicParent();
  auto* ownerItem = dynamic_cast<TreeViewItem*>(owner);
  auto* ownerTree = ownerItem ? nullptr : dynamic_cast<TreeView*>(owner);
  if (ownerItem || ownerTree) {
    // The owner's arrangement places this item: it needs no layout of its
    // own, which would lay the whole stack out from here.
    MarkLaidOut();
    return ownerItem ? ownerItem->RequestArrange() : ownerTree->RequestArrange();
  }
  if (UIControl* parent = CastIfKindOf(GetVisualParent())) {
    const KeepAlive keepParent(*parent);
    parent->ArrangeChild(this);
  }
}

void TreeViewItem::Update(float dt) {
  const KeepAlive alive(*this);
  UIControl::Update(dt);
  if (HasFlag(FLAG_CHILDREN_CHANGED) && !IsReleasedDuringWalk()) arrange();
}

void TreeViewItem::RenderClipped(float opacity, const Rect* clip) {
  // Spread, the item draws all it holds; folded, only its own row.
  if (GetSpread()) return UIControl::RenderClipped(opacity, clip);
  RenderParts(opacity, clip, m_Expander.Get(), m_Caption.Get());
}

bool TreeViewItem::ShowsChild(const Visual* child) const {
  return child && (GetSpread() || child == m_Expander.Get() || child == m_Caption.Get());
}

void TreeViewItem::BuildBackgroundLayer() {
  const Brush* brush = m_OwnerTree ? m_OwnerTree->GetSelectedBrush() : nullptr;
  if (!GetSelected() || !brush || !m_Caption) return;
  const Rect bounds = GetBoundingRect(m_Caption.Get());
  if (!(bounds.GetWidth() > kEmptyCaption) || !(bounds.GetHeight() > kEmptyCaption)) return;
  const_cast<Brush*>(brush)->Draw(bounds, GetVertexColor(), GetRenderCache()->GetElementList(RenderCache::Background));
}

// --- TreeView: life -----------------------------------------------------------------------------------------

TreeView::TreeView()
    : m_CheckBoxSize(TreeViewItem::kDefaultCheckBoxSize, TreeViewItem::kDefaultCheckBoxSize) {
  Flags() &= ~kClassFlags;
  Flags() |= FLAG_CAN_V_SCROLL | FLAG_CAN_H_SCROLL;
  m_SelectedBrush = Converter::String2Brush(kSelectedBrushReference);
  m_Frame.Assemble(ScrollFrame::Bars::Scroll);
  m_ItemStack = MakeInnerPart<StackPanel>(this, "StackPanel");
  if (ScrolledContainer* container = m_Frame.GetContainer()) {
    container->SetClip(true);
    if (m_ItemStack) InsertChildAt(container, m_ItemStack.Get(), true);
  }
  if (m_ItemStack) {
    m_ItemStack->SubscribeEvent(LayoutEvent, {UIEventHandler(this, &TreeView::OnInnerLayout)});
    m_ItemStack->SubscribeEvent(RenderSizeChangedEvent, {UIEventHandler(this, &TreeView::OnInnerLayout)});
  }
  SubscribeEvent(TreeViewItem::SelectedChangEvent, {UIEventHandler(this, &TreeView::OnItemSelectedChanged)});
}

TreeView::~TreeView() {
  // A dying tree tells nobody of its selection: it forgets it.
  for (const RefPointer<TreeViewItem>& item : m_Selection) item->SetFlag(TreeViewItem::FLAG_SELECTED, false);
  if (m_SelectedItem) m_SelectedItem->SetFlag(TreeViewItem::FLAG_SELECTED, false);
  m_Selection.clear();
  m_SelectedItem.Reset();
  UIControl::RemoveAllChildren();
  UnsubscribeEvent({UIEventHandler(this, &TreeView::OnItemSelectedChanged)}, TreeViewItem::SelectedChangEvent);
  if (m_ItemStack) {
    m_ItemStack->UnsubscribeEvent({UIEventHandler(this, &TreeView::OnInnerLayout)}, LayoutEvent);
    m_ItemStack->UnsubscribeEvent({UIEventHandler(this, &TreeView::OnInnerLayout)}, RenderSizeChangedEvent);
    ScrolledContainer* container = m_Frame.GetContainer();
    if (container && m_ItemStack->GetVisualParent() == container) RemoveChildAt(container, m_ItemStack.Get());
  }
  m_Frame.Dismantle();
}

void TreeView::RequestArrange() {
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

void TreeView::RearrangeItems() {
  RequestArrange();
  std::vector<TreeViewItem*> walk;
  for (auto it = GetLogicChildrenBegin(); it != GetLogicChildrenEnd(); ++it)
    if (TreeViewItem* item = AsItem(it->Get())) walk.push_back(item);
  while (!walk.empty()) {
    TreeViewItem* item = walk.back();
    walk.pop_back();
    item->RequestArrange();
    for (auto it = item->GetLogicChildrenBegin(); it != item->GetLogicChildrenEnd(); ++it)
      if (TreeViewItem* child = AsItem(it->Get())) walk.push_back(child);
  }
}

// --- TreeView: properties -----------------------------------------------------------------------------------

void TreeView::SetCanVScroll(bool can) {
  if (can == GetCanVScroll()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  SetFlag(FLAG_CAN_V_SCROLL, can);
  NotifyPropertyObservers(TreeViewProperty::CanVScroll);
  RequestArrange();
}

void TreeView::SetCanHScroll(bool can) {
  if (can == GetCanHScroll()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  SetFlag(FLAG_CAN_H_SCROLL, can);
  NotifyPropertyObservers(TreeViewProperty::CanHScroll);
  RequestArrange();
}

void TreeView::SetSpreadBrush(const Brush* brush) {
  if (brush == m_SpreadBrush.Get()) return;
  const KeepAlive alive(*this);
  m_SpreadBrush = const_cast<Brush*>(brush);
  NotifyPropertyObservers(TreeViewProperty::SpreadBrush);
}

void TreeView::SetUnSpreadBrush(const Brush* brush) {
  if (brush == m_UnSpreadBrush.Get()) return;
  const KeepAlive alive(*this);
  m_UnSpreadBrush = const_cast<Brush*>(brush);
  NotifyPropertyObservers(TreeViewProperty::UnSpreadBrush);
}

void TreeView::SetIndent(float indent) {
  if (indent == m_Indent || !IsFiniteValue(indent)) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_Indent = indent;
  NotifyPropertyObservers(TreeViewProperty::Indent);
  RearrangeItems();
}

void TreeView::SetLineSpace(float space) {
  if (space == m_LineSpace || !IsFiniteValue(space)) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_LineSpace = space;
  NotifyPropertyObservers(TreeViewProperty::LineSpace);
  RearrangeItems();
}

void TreeView::SetInnerSpace(float space) {
  if (space == m_InnerSpace || !IsFiniteValue(space)) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_InnerSpace = space;
  NotifyPropertyObservers(TreeViewProperty::InnerSpace);
  RearrangeItems();
}

void TreeView::SetCheckBoxSizeValue(const Size& size) {
  if (size == m_CheckBoxSize || !IsFiniteValue(size.width) || !IsFiniteValue(size.height)) return;
  const KeepAlive alive(*this);
  m_CheckBoxSize = size;
  NotifyPropertyObservers(TreeViewProperty::CheckBoxSize);
}

void TreeView::SetSelectedBrush(const Brush* brush) {
  if (brush == m_SelectedBrush.Get()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_SelectedBrush = const_cast<Brush*>(brush);
  NotifyPropertyObservers(TreeViewProperty::SelectedBrush);
  if (m_SelectedItem) m_SelectedItem->Flags() |= FLAG_BACKGROUND_DIRTY;
  for (const RefPointer<TreeViewItem>& item : m_Selection) item->Flags() |= FLAG_BACKGROUND_DIRTY;
}

void TreeView::SetClipBorder(const Rect& border) {
  if (border == m_ClipBorder || !IsFiniteRect(border)) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_ClipBorder = border;
  NotifyPropertyObservers(TreeViewProperty::ClipBorder);
  RequestArrange();
}

bool TreeView::GetClip() const { return m_Frame.GetClip(); }

PickReach TreeView::ComputePickReach() { return RectanglePickReach(Corvane::Vector2(0.0f, 0.0f), false); }

void TreeView::SetClip(bool clip) { m_Frame.SetClip(clip); }

void TreeView::SetPick(bool pick) {
  // The parts' Pick handlers may free the tree: it then stops.
  const KeepAlive alive(*this);
  // A part's handler that fails leaves the setter's own step done; its
  // failure goes on at the end.
  const Script::FailureHold failures;
  if (pick != GetPick()) {
    m_Frame.PassOnPick(pick);
    if (IsReleasedDuringWalk()) return;
    if (const RefPointer<StackPanel> stack = m_ItemStack) stack->SetPick(pick);
    if (IsReleasedDuringWalk()) return;
  }
  UIControl::SetPick(pick);
}

// --- TreeView: selection ------------------------------------------------------------------------------------

bool TreeView::IsListed(const TreeViewItem* item) const {
  return std::any_of(m_Selection.begin(), m_Selection.end(),
                     [item](const RefPointer<TreeViewItem>& listed) { return listed.Get() == item; });
}

void TreeView::DeselectListed() {
  // Held apart: the items' handlers may change the selection.
  const std::vector<RefPointer<TreeViewItem>> listed = std::move(m_Selection);
  m_Selection.clear();
  for (const RefPointer<TreeViewItem>& item : listed) SelectItem(false, item.Get());
}

void TreeView::SelectItem(bool selected, TreeViewItem* item) {
  if (!item || item->GetSelected() == selected) return;
  const RefPointer<TreeViewItem> held(item);
  item->SetFlag(TreeViewItem::FLAG_SELECTED, selected);
  item->Flags() |= FLAG_BACKGROUND_DIRTY;
  const Script::FailureHold failures;
  item->NotifyPropertyObservers(TreeViewItemProperty::Selected);
  UIControlEventArgs args(item);
  item->RaiseEvent(TreeViewItem::SelectedChangEvent, &args);
}

void TreeView::RaiseSelectedChang(TreeViewItem* oldItem, TreeViewItem* newItem) {
  // Held while the handlers run: they may drop either item.
  const RefPointer<TreeViewItem> heldOld(oldItem);
  const RefPointer<TreeViewItem> heldNew(newItem);
  UITreeViewSelectedChangeEventArgs args;
  args.m_pControl = this;
  args.m_pOldItem = oldItem;
  args.m_pNewItem = newItem;
  RaiseEvent(SelectedChangEvent, &args);
}

void TreeView::SetSelectedItem(TreeViewItem* item) {
  if (item == m_SelectedItem.Get()) return;
  if (item && item->GetOwnerTree() != this) return;
  const KeepAlive alive(*this);
  const RefPointer<TreeViewItem> old = m_SelectedItem;
  const RefPointer<TreeViewItem> chosen(item);
  if (GetMultiSelect()) {
    DeselectListed();
    m_SelectedItem = chosen;
    if (chosen) {
      SelectItem(true, chosen.Get());
      m_Selection.push_back(chosen);
    }
  } else {
    m_Selection.clear();
    if (old) SelectItem(false, old.Get());
    m_SelectedItem = chosen;
    if (chosen) SelectItem(true, chosen.Get());
  }
  RaiseSelectedChang(old.Get(), chosen.Get());
}

void TreeView::CancelSelectedItem() {
  const KeepAlive alive(*this);
  const RefPointer<TreeViewItem> old = m_SelectedItem;
  // Released in both modes: a selected item that is not selected would
  // stay the tree's SelectedItem.
  m_SelectedItem.Reset();
  if (GetMultiSelect())
    DeselectListed();
  else if (old)
    SelectItem(false, old.Get());
  RaiseSelectedChang(old.Get(), nullptr);
}

void TreeView::SetMultiSelect(bool multi) {
  if (multi == GetMultiSelect()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  SetFlag(FLAG_MULTI_SELECT, multi);
  NotifyPropertyObservers(TreeViewProperty::MultiSelect);
  if (multi) {
    if (m_SelectedItem && !IsListed(m_SelectedItem.Get())) m_Selection.push_back(m_SelectedItem);
    return;
  }
  if (m_Selection.size() == 1) {
    m_SelectedItem = m_Selection.front();
    m_Selection.clear();
    return;
  }
  m_SelectedItem.Reset();
  DeselectListed();
}

void TreeView::OnItemSelectedChanged(UIEventArgs* args) {
  auto* control = dynamic_cast<UIControlEventArgs*>(args);
  TreeViewItem* source = control ? AsItem(control->m_pOriginalControl) : nullptr;
  // Only the tree's own items select here; another tree inside this one
  // handles its items itself.
  if (!source || source->GetOwnerTree() != this) return;
  const KeepAlive alive(*this);
  const RefPointer<TreeViewItem> item(source);
  // A press with MultiSelect tells no item before: the list may hold many.
  RefPointer<TreeViewItem> old;
  if (GetMultiSelect()) {
    const UISystem* ui = UISystem::Instance();
    if (ui && ui->GetCtrlDown()) {
      const auto at = std::find_if(m_Selection.begin(), m_Selection.end(),
                                   [&item](const RefPointer<TreeViewItem>& listed) { return listed == item; });
      if (at != m_Selection.end()) {
        m_Selection.erase(at);
        SelectItem(false, item.Get());
      } else {
        m_Selection.push_back(item);
        SelectItem(true, item.Get());
      }
    } else {
      DeselectListed();
      m_SelectedItem = item;
      m_Selection.push_back(item);
      SelectItem(true, item.Get());
    }
  } else {
    // The selected item pressed again is deselected and selected again.
    old = m_SelectedItem;
    if (old) SelectItem(false, old.Get());
    m_SelectedItem = item;
    SelectItem(true, item.Get());
  }
  // The item's handlers may have taken it out of the tree, which told its
  // own change then.
  if (item->GetOwnerTree() != this) return;
  RaiseSelectedChang(old.Get(), item.Get());
  args->m_bHandled = true;
}

void TreeView::ForgetBranch(TreeViewItem* branch) {
  const KeepAlive alive(*this);
  m_Selection.erase(std::remove_if(m_Selection.begin(), m_Selection.end(),
                                   [branch](const RefPointer<TreeViewItem>& item) { return IsInBranch(item.Get(), branch); }),
                    m_Selection.end());
  RefPointer<TreeViewItem> lost;
  if (m_SelectedItem && IsInBranch(m_SelectedItem.Get(), branch)) {
    lost = m_SelectedItem;
    m_SelectedItem.Reset();
  }
  // The marks of the branch, held: their handlers may change the tree.
  std::vector<RefPointer<TreeViewItem>> marked;
  std::vector<UIControl*> pending{branch};
  while (!pending.empty()) {
    UIControl* control = pending.back();
    pending.pop_back();
    TreeViewItem* item = AsItem(control);
    if (!item) continue;
    if (item->GetSelected()) marked.emplace_back(item);
    for (auto it = item->GetLogicChildrenBegin(); it != item->GetLogicChildrenEnd(); ++it) pending.push_back(it->Get());
  }
  for (const RefPointer<TreeViewItem>& item : marked) SelectItem(false, item.Get());
  if (lost) RaiseSelectedChang(lost.Get(), nullptr);
}

void TreeView::SetSpreadAll(bool spread) {
  const KeepAlive alive(*this);
  const LogicChildList children(GetLogicChildrenBegin(), GetLogicChildrenEnd());
  for (const RefPointer<UIControl>& child : children)
    if (TreeViewItem* item = AsItem(child.Get())) item->SetSpreadRecursive(spread);
}

void TreeView::SetChildrenSpread(bool spread) {
  const KeepAlive alive(*this);
  const LogicChildList children(GetLogicChildrenBegin(), GetLogicChildrenEnd());
  for (const RefPointer<UIControl>& child : children)
    if (TreeViewItem* item = AsItem(child.Get())) item->SetSpread(spread);
}

// --- TreeView: children -------------------------------------------------------------------------------------

void TreeView::ApplyExpanderSettings(TreeViewItem& item) const {
  CheckBox* expander = item.GetInnerCheckBox();
  if (!expander) return;
  // Its handlers may let the item go, and with it the expander.
  const KeepAlive keepExpander(*expander);
  expander->SetSizeValue(m_CheckBoxSize);
  expander->SetCheckedBrush(m_SpreadBrush.Get());
  expander->SetUnCheckedBrush(m_UnSpreadBrush.Get());
}

void TreeView::InsertChild(Visual* child, bool front) {
  if (!child) return;
  if (!m_ItemStack) return UIControl::InsertChild(child, front);
  const KeepAlive alive(*this);
  // Linked first, as an item links its own (TreeViewItem::InsertChild).
  if (!LinkChild(this, m_ItemStack.Get(), child, front)) return;
  const RefPointer<Visual> held(child);
  if (TreeViewItem* item = AsItem(child)) item->SetOwnerTreeRecursive(this);
  RequestArrange();
}

const Visual* TreeView::ChildHome(const Visual* child) const {
  if (!m_ItemStack) return UIControl::ChildHome(child);
  return m_ItemStack.Get();
}

void TreeView::DetachChild(Visual* child) {
  if (!child) return;
  if (!m_ItemStack) return UIControl::DetachChild(child);
  const KeepAlive alive(*this);
  // Held until both lists let it go: either release may be the last.
  const RefPointer<Visual> held(child);
  TreeViewItem* item = AsItem(child);
  if (item && GetMultiSelect()) {
    ForgetBranch(item);
  } else if (item && m_SelectedItem && IsInBranch(m_SelectedItem.Get(), item)) {
    // The next top-level item takes the selection (the one before for the
    // last; none for the only one).
    const int index = GetLogicChildIndex(item);
    const int count = GetLogicChildrenCount();
    TreeViewItem* next = nullptr;
    for (int i = index + 1; i < count && !next; ++i) next = AsItem(GetLogicChild(i));
    for (int i = index - 1; i >= 0 && !next; --i) next = AsItem(GetLogicChild(i));
    SetSelectedItem(next);
    // A handler may have cancelled or moved the selection meanwhile.
    ForgetBranch(item);
  }
  if (item) item->SetOwnerTreeRecursive(nullptr);
  if (UIControl* control = CastIfKindOf(child)) RemoveLogicChild(control, this);
  if (child->GetVisualParent() == m_ItemStack.Get()) RemoveChildAt(m_ItemStack.Get(), child);
  RequestArrange();
}

void TreeView::RemoveAllChildren() {
  const KeepAlive alive(*this);
  CancelSelectedItem();
  UIControl::RemoveAllChildren();
}

// --- TreeView: layout, scrolling and input --------------------------------------------------------------------

void TreeView::OnInnerLayout(UIEventArgs* args) {
  args->m_bHandled = true;
  // Inside the tree's own arrangement (the stack's resize comes from it) it
  // is asked for, not done: one arrangement inside another would never end
  // while the stack's width changes each time.
  if (m_Arranging) return RequestArrange();
  ArrangeChildren();
}

void TreeView::Update(float dt) {
  const KeepAlive alive(*this);
  UIControl::Update(dt);
  if (HasFlag(FLAG_CHILDREN_CHANGED) && !IsReleasedDuringWalk()) arrange();
}

void TreeView::ArrangeChild(UIControl*) { ArrangeChildren(); }

void TreeView::ArrangeChildren() {
  if (!m_Frame.HasParts() || !m_ItemStack) return UIControl::ArrangeChildren();
  const KeepAlive alive(*this);
  struct Arranging {
    bool& flag;
    const bool was;
    explicit Arranging(bool& f) : flag(f), was(f) { flag = true; }
    ~Arranging() { flag = was; }
  } arranging(m_Arranging);
  // Held: a part told of its new size runs its handlers.
  const RefPointer<StackPanel> stack = m_ItemStack;
  stack->ArrangeChildren();
  if (IsReleasedDuringWalk()) return;
  const Size own = GetRenderSize();
  m_Frame.Place(Rect::GetUnion(Rect(), GetChildrenBoundingRect(stack.Get())), own, GetCanVScroll(), GetCanHScroll(),
                m_ClipBorder);
  stack->SetRenderWidth(m_Frame.GetContainer()->GetRenderSize().width);
  m_Frame.ScrollToBars();
}

void TreeView::OnMouseWheel(UIMouseButtonEventArgs& args) { m_Frame.OnMouseWheel(args); }

TreeViewItem* TreeView::RowOfLineAt(const Vector2& point) {
  ScrolledContainer* container = m_Frame.GetContainer();
  StackPanel* stack = m_ItemStack.Get();
  if (!container || !stack || container->GetVisualParent() != this || stack->GetVisualParent() != container ||
      !container->IsVisible() || !stack->IsVisible())
    return nullptr;
  const Vector2 inTree = TransformPointToLocal(GetTransform(), point);
  const Vector2 inContainer = TransformPointToLocal(container->GetTransform(), inTree);
  // Rows scrolled out of the view take no press there.
  if (container->GetClip() && !container->HitTest(inContainer)) return nullptr;
  const Vector2 inStack = TransformPointToLocal(stack->GetTransform(), inContainer);
  if (!std::isfinite(inStack.x) || !std::isfinite(inStack.y)) return nullptr;
  Vector2 at;
  TreeViewItem* row = TreeViewItem::RowOfLineIn(*stack, inStack, false, at);
  // Beside a row's caption lies no row, in the space below it too.
  if (!row || !(at.x >= 0.0f && at.x < row->m_Row.width)) return nullptr;
  return row;
}

Visual* TreeView::GetVisualChildAtPositionRecursive(const Vector2& point) {
  Visual* found = UIControl::GetVisualChildAtPositionRecursive(point);
  if (found && found != this && found != m_ItemStack.Get() && found != m_Frame.GetContainer()) return found;
  TreeViewItem* row = RowOfLineAt(point);
  return row && row->GetPick() ? row : found;
}

UIControl* TreeView::GetLogicChildAtPositionRecursive(const Vector2& point) {
  // The rows first, through the parts that place them (the container's
  // scroll, the stacks): the logic walk below passes over those.
  if (TreeViewItem* row = RowOfLineAt(point)) return row;
  return UIControl::GetLogicChildAtPositionRecursive(point);
}

// --- TreeView: inner parts in layout files ----------------------------------------------------------------------

void TreeView::LoadInnerControlsXML(const TiXmlElement* element) {
  m_Frame.LoadInnerControls(element, "TreeView", {{"StackPanel", m_ItemStack.Get(), nullptr}});
}

void TreeView::SaveInnerControlsXML(TiXmlElement* element) { m_Frame.SaveInnerControls(element, {m_ItemStack.Get()}); }

void TreeView::CopyInnerControls(TreeView* other) {
  if (!other) return;
  m_Frame.CopyInnerControls(other->m_Frame);
  CopyPropertiesTo(m_ItemStack.Get(), other->m_ItemStack.Get());
}

void TreeView::CopyExtrasTo(Visual* clone) {
  if (auto* other = dynamic_cast<TreeView*>(clone)) CopyInnerControls(other);
}

bool TreeViewItem::Keeps(const Visual* visual) const {
  return IsOrKeeps(m_Expander.Get(), visual) || IsOrKeeps(m_Caption.Get(), visual) || IsOrKeeps(m_Children.Get(), visual);
}

bool TreeView::Keeps(const Visual* visual) const {
  if (!visual) return false;
  if (visual == m_SelectedItem.Get() || IsOrKeeps(m_ItemStack.Get(), visual) || m_Frame.Keeps(visual)) return true;
  for (const RefPointer<TreeViewItem>& item : m_Selection)
    if (visual == item.Get()) return true;
  return false;
}

}  // namespace Glimmet
