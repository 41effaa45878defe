// The script class of UIControl: what every control offers to scripts
// beyond Visual's members, in the order of its table. The logic-child
// iterators are registered by name only: a call raises "Trying to use
// unregistered class", and scripts walk the children by count and index.
#include "GlimmetBrush.h"
#include "GlimmetUIControl.h"
#include "RegisterUIBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

using Script::Class;

namespace {

// Scripts see the alignment values as the ControlLayout constants.
ControlLayout::Horizontal GetHorizontal(const UIControl& c) { return ControlLayout::Horizontal(c.GetHorizontal()); }
void SetHorizontal(UIControl& c, ControlLayout::Horizontal value) { c.SetHorizontal(value); }
ControlLayout::Vertical GetVertical(const UIControl& c) { return ControlLayout::Vertical(c.GetVertical()); }
void SetVertical(UIControl& c, ControlLayout::Vertical value) { c.SetVertical(value); }
// The script form of the Background row, an adapter kept beside its
// declared property: brushes are shared resources, and a script's constant
// one is the brush.
void SetBackgroundForScripts(UIControl& c, const Brush* brush) { c.SetBackgroundBrush(const_cast<Brush*>(brush)); }

}  // namespace

void RegisterUIControl(lua_State* L) {
  using Iterator = UIControl::LogicChildList::iterator;
  using ConstIterator = UIControl::LogicChildList::const_iterator;
  using ReverseIterator = UIControl::LogicChildList::reverse_iterator;
  using ConstReverseIterator = UIControl::LogicChildList::const_reverse_iterator;
  UIScriptClass<UIControl>(L)
      .DownCastFrom<UIControl*>()
      .Method("ForceLayout", &UIControl::ForceLayout)
      .Property(UIControlProperty::UID)
      .Property(UIControlProperty::Enable)
      .Method("SetEnable", &UIControl::SetEnable)
      .Property(UIControlProperty::Clip)
      .Property(UIControlProperty::Margin)
      .Property("Horizontal", &GetHorizontal, &SetHorizontal)
      .Property("Vertical", &GetVertical, &SetVertical)
      .Property("Background", &UIControl::GetBackground, &SetBackgroundForScripts)
      .Method("SetBackground", &UIControl::SetBackground)
      .Property(UIControlProperty::Focusable)
      .Method("IsKeyboardFocused", &UIControl::IsKeyboardFocused)
      .Method("IsMouseCapture", &UIControl::IsMouseCapture)
      .Method("IsMouseOver", &UIControl::IsMouseOver)
      .Property(UIControlProperty::Style)
      .Property(UIControlProperty::AllowDrag)
      .Property(UIControlProperty::AllowDrop)
      .Property("ToolTip", &UIControl::GetToolTip, &UIControl::SetToolTip)
      .Property("ToolTipText", &UIControl::GetToolTipText, &UIControl::SetToolTipText)
      .Property("Depth", &UIControl::GetDepth, &UIControl::SetDepth)
      .Property("RenderSize", &UIControl::GetRenderSize)
      .Property("LayoutPoint", &UIControl::GetLayoutPoint, &UIControl::SetLayoutPoint)
      .Method<const UIControl* (UIControl::*)() const>("GetLogicParent", &UIControl::GetLogicParent)
      .Method<UIControl* (UIControl::*)()>("GetLogicParent", &UIControl::GetLogicParent)
      .Method("IsLogicChild", &UIControl::IsLogicChild)
      .Method("IsLogicChildRecursive", &UIControl::IsLogicChildRecursive)
      .Method("GetLogicChildrenCount", &UIControl::GetLogicChildrenCount)
      .Method("GetLogicChild", &UIControl::GetLogicChild)
      .Method("GetLogicChild", &UIControl::GetLogicChildByName)
      .Method("GetLogicChildRecursive", &UIControl::GetLogicChildRecursive)
      .Method("GetLogicChildIndex", &UIControl::GetLogicChildIndex)
      .Method<ConstIterator (UIControl::*)() const>("GetLogicChildrenBegin", &UIControl::GetLogicChildrenBegin)
      .Method<ConstIterator (UIControl::*)() const>("GetLogicChildrenEnd", &UIControl::GetLogicChildrenEnd)
      .Method<Iterator (UIControl::*)()>("GetLogicChildrenBegin", &UIControl::GetLogicChildrenBegin)
      .Method<Iterator (UIControl::*)()>("GetLogicChildrenEnd", &UIControl::GetLogicChildrenEnd)
      .Method<ConstReverseIterator (UIControl::*)() const>("GetLogicChildrenRBegin", &UIControl::GetLogicChildrenRBegin)
      .Method<ConstReverseIterator (UIControl::*)() const>("GetLogicChildrenREnd", &UIControl::GetLogicChildrenREnd)
      .Method<ReverseIterator (UIControl::*)()>("GetLogicChildrenRBegin", &UIControl::GetLogicChildrenRBegin)
      .Method<ReverseIterator (UIControl::*)()>("GetLogicChildrenREnd", &UIControl::GetLogicChildrenREnd)
      .Method("RecursiveSetMuteChildren", &UIControl::RecursiveSetMuteChildren)
      .Method("GetLogicChildAtPositionRecursive", &UIControl::GetLogicChildAtPositionRecursive)
      .Method("arrange", &UIControl::arrange);
}

}  // namespace Glimmet
