// A tree of options: a TreeView shows TreeViewItem rows in a scrolled
// area; each item is a row (an expander CheckBox and a caption row of
// elements) with its child items stacked below it, indented, while it is
// spread. A left press on an item selects it (with MultiSelect a plain press
// leaves it alone selected and Ctrl+press adds or removes it); a left double
// click toggles its spread state. The other buttons reach the handlers and
// select and fold nothing. The space between two rows is the upper row's.
//
// A press raises the routed TreeViewItem::SelectedChangEvent from the item,
// which bubbles to the tree; the tree changes its selection and raises
// TreeView::SelectedChangEvent (UITreeViewSelectedChangeEventArgs: the tree,
// the item before and the item now, either may be none). Every item whose
// Selected state flips raises TreeViewItem::SelectedChangEvent on itself
// (not routed) and draws the tree's SelectedBrush behind its caption.
//
// An item knows its tree: the tree is set over the whole subtree when an
// item joins it (directly or through an item of it) and cleared over the
// subtree when it leaves, so items built before their parent joined lay out
// by the tree's spacing, and a removed branch keeps no tree. An item without
// a tree lays out by the tree defaults. Removing the selected top-level item
// (or the one holding it) selects the next one (the one before for the
// last); removing any other item keeps the selection and tells nothing, and
// a selected item that leaves below the top level is forgotten without a
// word. The tree holds its selected items; handlers of its events may remove
// items or destroy the tree. A dying tree tells nothing.
//
// The scroll bars show only when the items overflow the view along an axis
// that may scroll; the wheel moves the vertical bar (else the horizontal one).
#pragma once

#include <vector>

#include "GlimmetScrollFrame.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIEnums.h"
#include "ScriptHeldResult.h"

namespace Glimmet {

class Brush;
class BrushElement;
class CheckBox;
class CombinedElement;
class HScrollBar;
class IFont;
class Image;
class ImageElement;
class ScrollBar;
class ScrolledContainer;
class StackPanel;
class TextElement;
class TreeView;
class VScrollBar;

class TreeViewItem : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  enum : uint64_t {
    FLAG_SPREAD = FLAG_CLASS_BIT26,
    FLAG_SELECTED = FLAG_CLASS_BIT27,
  };
  static constexpr uint64_t kClassFlags = FLAG_SPREAD | FLAG_SELECTED;
  static_assert(ClassBitsFree<UIControl>(kClassFlags), "TreeViewItem's bits are UIControl's");

  // The tree's spacing an item without a tree lays out by.
  static constexpr float kDefaultIndent = 25.0f;
  static constexpr float kDefaultLineSpace = 5.0f;
  static constexpr float kDefaultInnerSpace = 10.0f;
  static constexpr float kDefaultCheckBoxSize = 15.0f;

  // Not spread, not selected; the expander collapsed until a child comes.
  TreeViewItem();
  // The child items go first, then the three parts.
  ~TreeViewItem() override;
  // Its expander, caption and children's stack.
  bool Keeps(const Visual* visual) const override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (TreeViewItemProperty) and the item's
  // selection event, which carries UIControlEventArgs naming the item. The
  // item's own event table does not list it: the tree's does.
  static UIDeclaration ms_Declaration;
  static UIEventHandle SelectedChangEvent;

  // --- Visual's and UIControl's operations --------------------------------------------

  // As every control, except that the children stack is drawn only while
  // the item is spread.
  void RenderClipped(float opacity, const Corvane::Rect* clip) override;
  // Its row's parts, and the rest only while spread.
  bool ShowsChild(const Visual* child) const override;
  // A child becomes a logic child of the item and stacks below its row; a
  // child item (and its subtree) takes the item's tree and, from it, the
  // expander's size and brushes. The first child shows the expander.
  void InsertChild(Visual* child, bool front) override;
  const Visual* ChildHome(const Visual* child) const override;
  // The child (and its subtree) loses the tree, which forgets it as a
  // selected item; the last child gone collapses the expander.
  void DetachChild(Visual* child) override;
  // The item itself only on its own row (expander, the space after it and
  // the caption); its parts and child items as ever. Elsewhere in its box,
  // beside a child's caption or below its own row, it answers nothing, and
  // neither does its children stack: what lies under the item answers (the
  // tree, which gives the space between two rows to the upper one).
  Visual* GetVisualChildAtPositionRecursive(const Corvane::Vector2& point) override;
  UIControl* GetLogicChildAtPositionRecursive(const Corvane::Vector2& point) override;
  // Left: handled, and the routed SelectedChangEvent from the item. Both
  // only for a press on the item's own row: one that rose from a child row
  // (a greyed one takes none) is raised and goes on rising.
  void OnMouseDown(UIMouseButtonEventArgs& args) override;
  // Left, on the item's own row: an unselected item is selected first;
  // then the expander flips; then MouseDoubleClickEvent, handled. Another
  // button, or a double click that rose from a child row, raises
  // MouseDoubleClickEvent alone and goes on rising.
  void OnMouseDoubleClick(UIMouseButtonEventArgs& args) override;
  // The row (expander width + inner space + caption width, row height) and,
  // while the expander shows and is checked, the children stack below it;
  // placed at (0, 0).
  void CalculateChildLayout(const Corvane::Rect& available, Corvane::Vector2& position,
                            Corvane::Size& size) override;
  // The expander and the caption along the row by Alignment, the stack at
  // (indent, row height + line space); the item's Size becomes what it
  // measured.
  void ArrangeChildren() override;
  void ArrangeChild(UIControl* child) override;
  // The update of a control, then the one arrangement its items asked for
  // while they updated (see TreeView::Update).
  void Update(float dt) override;
  // While selected: the tree's SelectedBrush over the caption.
  void BuildBackgroundLayer() override;

  // --- TreeViewItem's operations ----------------------------------------------------

  Alignment::TYPE GetAlignment() const { return m_Alignment; }
  void SetAlignment(Alignment::TYPE alignment);
  bool GetSpread() const { return HasFlag(FLAG_SPREAD); }
  // A change is told, lays the item out again and sets the expander.
  void SetSpread(bool spread);
  bool GetSelected() const { return HasFlag(FLAG_SELECTED); }
  // True makes the item its tree's selected item; false changes nothing;
  // an item without a tree ignores it.
  void SetSelected(bool selected);
  void SetSpreadRecursive(bool spread);
  // SetSpread on each direct child item.
  void SetChildrenSpread(bool spread);

  // The caption's elements.
  void Clear();
  // Null out of range.
  UIControl* GetElement(int index) const;
  void AddElement(UIControl* element);
  // The caption's adds (null without a caption, or for an element its
  // handlers let go).
  Script::HeldResult<TextElement> AddString(const std::string& utf8, const Corvane::QuadColor& colours,
                                            const IFont* font);
  Script::HeldResult<ImageElement> AddImage(const Image* image);
  Script::HeldResult<BrushElement> AddBrush(const Brush* brush, float width, float height);
  Script::HeldResult<BrushElement> AddBrushEx(const Brush* brush, const Corvane::Size& size);

  CombinedElement* GetInnerCombinedElement() const { return m_Caption.Get(); }
  CheckBox* GetInnerCheckBox() const { return m_Expander.Get(); }
  StackPanel* GetInnerStackPanel() const { return m_Children.Get(); }
  TreeView* GetOwnerTree() const { return m_OwnerTree; }

 private:
  friend class TreeView;

  // Sets the tree over this item and every item below it; with a tree, the
  // expanders take its settings.
  void SetOwnerTreeRecursive(TreeView* tree);
  void OnSpreadCheckChanged(UIEventArgs* args);
  // The children stack laid out or resized: the item arranges again.
  void ArrangeOnInner(UIEventArgs* args);
  // Whether a logic child is Visible: the expander shows then.
  bool HasVisibleChild() const;
  // The item's measure: its own row's size and the desired size.
  Corvane::Size Measure(Corvane::Size& row);
  void RequestArrange();
  // Whether a point in the item's space lies on its own row.
  bool OnOwnRow(const Corvane::Vector2& point) const;
  // The row whose line holds `point` (in the item's space, at or below its
  // top): a row's line is the row and the space below it down to the next
  // row, so the item's own row takes the space above its children and a
  // child row the space after it. With `followed` (a row comes below the
  // item) the space after the item's box is its last row's; without, a
  // point there lies on no line. `at` gets the point in the row's space.
  TreeViewItem* RowOfLine(const Corvane::Vector2& point, bool followed, Corvane::Vector2& at);
  // The same among the items of a stack, `point` in the stack's space.
  static TreeViewItem* RowOfLineIn(StackPanel& stack, const Corvane::Vector2& point, bool followed,
                                   Corvane::Vector2& at);
  // Whether the event began in the rows of the item's children.
  bool FromChildRow(const UIControlEventArgs& args) const;

  Alignment::TYPE m_Alignment = Alignment::Center;
  // Its own row as last arranged, from its origin.
  Corvane::Size m_Row;
  // Not counted: a tree clears it over its items before it goes.
  TreeView* m_OwnerTree = nullptr;
  Corvane::RefPointer<CheckBox> m_Expander;
  Corvane::RefPointer<CombinedElement> m_Caption;
  Corvane::RefPointer<StackPanel> m_Children;
};

struct TreeViewItemProperty {
  static UIValueProperty<UIValue::Alignment, &TreeViewItem::GetAlignment, &TreeViewItem::SetAlignment> Alignment;
  static UIValueProperty<UIValue::Bool, &TreeViewItem::GetSpread, &TreeViewItem::SetSpread> Spread;
  static UIValueProperty<UIValue::Bool, &TreeViewItem::GetSelected, &TreeViewItem::SetSelected> Selected;
};

class TreeView : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  enum : uint64_t {
    FLAG_MULTI_SELECT = FLAG_CLASS_BIT26,
    FLAG_CAN_V_SCROLL = FLAG_CLASS_BIT27,
    FLAG_CAN_H_SCROLL = FLAG_CLASS_BIT28,
  };
  static constexpr uint64_t kClassFlags = FLAG_MULTI_SELECT | FLAG_CAN_V_SCROLL | FLAG_CAN_H_SCROLL;
  static_assert(ClassBitsFree<UIControl>(kClassFlags), "TreeView's bits are UIControl's");
  // The bars' step, in content pixels.
  static constexpr float kSmallChange = 20.0f;

  // Both axes may scroll; single selection; the system's selected brush.
  TreeView();
  // Forgets the selection without telling, then removes the items.
  ~TreeView() override;
  // Its scroll parts, item stack and selection.
  bool Keeps(const Visual* visual) const override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (TreeViewProperty) and its selection event.
  static UIDeclaration ms_Declaration;
  static UIEventHandle SelectedChangEvent;

  // --- Visual's and UIControl's operations --------------------------------------------

  // A change reaches the container and the item stack too.
  void SetPick(bool pick) override;
  // Cancels the selection (told), then removes every item.
  void RemoveAllChildren() override;
  // An item (and its subtree) takes this tree; its expander the tree's
  // size and brushes. Any child becomes a logic child stacked in the view.
  void InsertChild(Visual* child, bool front) override;
  const Visual* ChildHome(const Visual* child) const override;
  // See the header for the selection; the child leaves the stack.
  void DetachChild(Visual* child) override;
  // "VScrollBar", "HScrollBar" and "StackPanel" elements, each loaded into
  // its part. An element without a name or of any other name prints and
  // throws Exception.
  void LoadInnerControlsXML(const TiXmlElement* element) override;
  // An "InnerControl" element with both bars and the item stack.
  void SaveInnerControlsXML(TiXmlElement* element) override;
  void CopyExtrasTo(Visual* clone) override;
  // The container's Clip.
  bool GetClip() const override;
  void SetClip(bool clip) override;
  // The rectangle and every child's reach, unclipped: the Clip it goes by
  // is its container's, whose changes are not its own.
  PickReach ComputePickReach() override;
  // Handled; the visible vertical bar (else the visible horizontal one)
  // scrolls the rows SmallChange per unit of wheel change.
  void OnMouseWheel(UIMouseButtonEventArgs& args) override;
  // As every control, but that a point the rows leave to the tree (its
  // item stack, its container or itself) between the first row's top and
  // the last row's bottom answers the row whose line it lies on, within
  // that row's width: the space between two rows is the upper one's, as
  // the layout puts it below that row. The picked row takes presses, double
  // clicks and hovering alike; one whose Pick is off leaves the tree's answer.
  Visual* GetVisualChildAtPositionRecursive(const Corvane::Vector2& point) override;
  // The row whose line holds the point as above, whatever its Pick, else
  // as every control.
  UIControl* GetLogicChildAtPositionRecursive(const Corvane::Vector2& point) override;
  // Content bounds, the bars each axis needs, the parts' places, the shown
  // bars' ranges, then the offset the bars give.
  void ArrangeChildren() override;
  void ArrangeChild(UIControl* child) override;
  // The update of a control, then, once, the arrangement the items asked
  // for while they updated: an item resized by its own layout asks its
  // owner (an item or the tree) instead of arranging its stack at once, so
  // a frame arranges each stack once, not once per item in it.
  void Update(float dt) override;
  void BuildBackgroundLayer() override { DrawBackground(); }

  // --- TreeView's operations -------------------------------------------------------------

  // The bars' and the item stack's property texts but UID onto the other's.
  virtual void CopyInnerControls(TreeView* other);

  // Makes `item` the selected item (none clears) and tells the change; an
  // item of another tree is refused. With MultiSelect it is the only one
  // selected.
  void SetSelectedItem(TreeViewItem* item);
  TreeViewItem* GetSelectedItem() const { return m_SelectedItem.Get(); }
  // Nothing selected afterwards; told also when nothing was.
  void CancelSelectedItem();
  // Sets or clears one item's Selected state; a flip is told on the item.
  void SelectItem(bool selected, TreeViewItem* item);
  // The items selected with MultiSelect, in the order they were selected.
  const std::vector<Corvane::RefPointer<TreeViewItem>>& GetSelectedItems() const { return m_Selection; }

  void SetSpreadAll(bool spread);
  // SetSpread on each top-level item.
  void SetChildrenSpread(bool spread);

  bool GetCanVScroll() const { return HasFlag(FLAG_CAN_V_SCROLL); }
  void SetCanVScroll(bool can);
  bool GetCanHScroll() const { return HasFlag(FLAG_CAN_H_SCROLL); }
  void SetCanHScroll(bool can);
  const Brush* GetSpreadBrush() const { return m_SpreadBrush.Get(); }
  // Items inserted before keep theirs.
  void SetSpreadBrush(const Brush* brush);
  const Brush* GetUnSpreadBrush() const { return m_UnSpreadBrush.Get(); }
  void SetUnSpreadBrush(const Brush* brush);
  float GetIndent() const { return m_Indent; }
  // Values that are no finite number are refused.
  void SetIndent(float indent);
  float GetLineSpace() const { return m_LineSpace; }
  void SetLineSpace(float space);
  float GetInnerSpace() const { return m_InnerSpace; }
  void SetInnerSpace(float space);
  const Corvane::Size& GetCheckBoxSize() const { return m_CheckBoxSize; }
  void SetCheckBoxSizeValue(const Corvane::Size& size);
  void SetCheckBoxSize(float width, float height) { SetCheckBoxSizeValue(Corvane::Size(width, height)); }
  const Brush* GetSelectedBrush() const { return m_SelectedBrush.Get(); }
  // The selected items draw with it from then on.
  void SetSelectedBrush(const Brush* brush);
  bool GetMultiSelect() const { return HasFlag(FLAG_MULTI_SELECT); }
  void SetMultiSelect(bool multi);
  const Corvane::Rect& GetClipBorder() const { return m_ClipBorder; }
  void SetClipBorder(const Corvane::Rect& border);
  // The item stack's children's bounds (and the origin) at the last arrange.
  const Corvane::Rect& GetContentBounds() const { return m_Frame.GetContentBounds(); }

  VScrollBar* GetInnerVScrollBar() const { return m_Frame.GetInnerVScrollBar(); }
  HScrollBar* GetInnerHScrollBar() const { return m_Frame.GetInnerHScrollBar(); }
  StackPanel* GetInnerStackPanel() const { return m_ItemStack.Get(); }
  ScrolledContainer* GetInnerScrolledContainer() const { return m_Frame.GetContainer(); }

 private:
  friend class TreeViewItem;

  // The item stack laid out or resized: the tree arranges again, at once
  // unless it is arranging already.
  void OnInnerLayout(UIEventArgs* args);
  void OnItemSelectedChanged(UIEventArgs* args);
  // The row whose line holds `point` (in the parent's space) within its
  // width, in the view; null for none.
  TreeViewItem* RowOfLineAt(const Corvane::Vector2& point);
  void RequestArrange();
  // A spacing changed: every item lays itself out again.
  void RearrangeItems();
  // The expander of a new item of this tree.
  void ApplyExpanderSettings(TreeViewItem& item) const;
  // An item leaving with `branch` is selected no more: the list and the
  // selected item drop it, each item of the branch that is marked selected
  // loses its mark (told on the item), and the tree tells its selected
  // item's loss: put back into a tree, an item shows selected only when
  // that tree selects it.
  void ForgetBranch(TreeViewItem* branch);
  void RaiseSelectedChang(TreeViewItem* oldItem, TreeViewItem* newItem);
  bool IsListed(const TreeViewItem* item) const;
  void DeselectListed();

  Corvane::RefPointer<Brush> m_SpreadBrush;
  Corvane::RefPointer<Brush> m_UnSpreadBrush;
  Corvane::RefPointer<Brush> m_SelectedBrush;
  float m_Indent = TreeViewItem::kDefaultIndent;
  float m_LineSpace = TreeViewItem::kDefaultLineSpace;
  float m_InnerSpace = TreeViewItem::kDefaultInnerSpace;
  Corvane::Size m_CheckBoxSize;
  Corvane::Rect m_ClipBorder;
  Corvane::RefPointer<TreeViewItem> m_SelectedItem;
  std::vector<Corvane::RefPointer<TreeViewItem>> m_Selection;
  // While its own arrangement runs (see OnInnerLayout).
  bool m_Arranging = false;
  ScrollFrame m_Frame{*this};
  // Held: a script may take the stack out of the container and keep it.
  Corvane::RefPointer<StackPanel> m_ItemStack;
};

struct TreeViewProperty {
  static UIValueProperty<UIValue::Bool, &TreeView::GetCanVScroll, &TreeView::SetCanVScroll> CanVScroll;
  static UIValueProperty<UIValue::Bool, &TreeView::GetCanHScroll, &TreeView::SetCanHScroll> CanHScroll;
  static UIValueProperty<UIValue::Brush, &TreeView::GetSpreadBrush, &TreeView::SetSpreadBrush> SpreadBrush;
  static UIValueProperty<UIValue::Brush, &TreeView::GetUnSpreadBrush, &TreeView::SetUnSpreadBrush> UnSpreadBrush;
  static UITweenProperty<UIValue::Real, &TreeView::GetIndent, &TreeView::SetIndent> Indent;
  static UITweenProperty<UIValue::Real, &TreeView::GetLineSpace, &TreeView::SetLineSpace> LineSpace;
  static UITweenProperty<UIValue::Real, &TreeView::GetInnerSpace, &TreeView::SetInnerSpace> InnerSpace;
  static UITweenProperty<UIValue::Size, &TreeView::GetCheckBoxSize, &TreeView::SetCheckBoxSizeValue> CheckBoxSize;
  static UIValueProperty<UIValue::Brush, &TreeView::GetSelectedBrush, &TreeView::SetSelectedBrush> SelectedBrush;
  static UIValueProperty<UIValue::Bool, &TreeView::GetMultiSelect, &TreeView::SetMultiSelect> MultiSelect;
  static UITweenProperty<UIValue::Rect, &TreeView::GetClipBorder, &TreeView::SetClipBorder> ClipBorder;
};

}  // namespace Glimmet
