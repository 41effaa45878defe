/*
 * Shows a panel's children through a shifted viewport and keeps its scroll bars in step with them.
 * The panel leaves child storage, bar placing and wheel input to its frame, and falls back on
 * Panel for storing, detaching and arranging children when the frame does not take them or has no
 * parts. A moved child flags the container, whose later layout comes back to the panel and
 * arranges everything; the frame then sets the container's offset from the bars. The container
 * turns offset and shift into one origin, which its transform, its hit test and its pick reach
 * must all share.
 */
#include "GlimmetScrollablePanel.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "CorvaneException.h"
#include "GlimmetScrollBar.h"
#include "GlimmetDesktop.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"
#include "XmlWarnings.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Transform2;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ScrolledContainer);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ScrollablePanel);

// Stands above the properties because their constructors take it: statics in one source file are
// initialised in the order they are defined.
UIDeclaration ScrollablePanel::ms_Declaration{"ScrollablePanel"};
decltype(ScrollablePanelProperty::CanVScroll) ScrollablePanelProperty::CanVScroll{
    ScrollablePanel::ms_Declaration, "CanVScroll"};
decltype(ScrollablePanelProperty::CanHScroll) ScrollablePanelProperty::CanHScroll{
    ScrollablePanel::ms_Declaration, "CanHScroll"};
decltype(ScrollablePanelProperty::ClipBorder) ScrollablePanelProperty::ClipBorder{
    ScrollablePanel::ms_Declaration, "ClipBorder"};

namespace {

const char kInnerControlElement[] = "InnerControl";

}  // namespace

// --- inner parts ----------------------------------------------------------------------------------------

void ResetInnerBar(UIControl& bar) {
  bar.SetHorizontal(ControlLayout::H_LEFT);
  bar.SetVertical(ControlLayout::V_TOP);
  bar.SetVisibility(Visibility::Visible);
}

// Text between the elements is not skipped as XML comments are: it has a value but is no element,
// so it matches no part and throws like an unknown name. Children ahead of the failing one have
// been loaded by then and stay so.
void LoadInnerParts(const TiXmlElement* element, const char* owner, const std::vector<InnerPart>& parts) {
  if (!element) return;
  for (const TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling()) {
    if (node->Type() == TiXmlNode::TINYXML_COMMENT) continue;
    const char* name = node->Value();
    const XmlWarningPlace at(node);
    if (!name || !*name) CORVANE_THROW("an InnerControl child of " + std::string(owner) + " without a type");
    const TiXmlElement* child = node->ToElement();
    const InnerPart* match = nullptr;
    for (const InnerPart& part : parts)
      if (child && std::strcmp(name, part.element) == 0) match = &part;
    if (!match) {
      std::vector<std::string_view> known;
      for (const InnerPart& part : parts) known.push_back(part.element);
      CORVANE_THROW(UnknownElementText("an InnerControl child " + std::string(owner) + " does not know", node, known));
    }
    // A known name whose part is null is passed over silently; only a name absent from the table
    // is an error.
    if (!match->part) continue;
    // Held: its load runs its handlers.
    const RefPointer<UIControl> part(match->part);
    // Before the load, so that what the element itself states wins over the reset values.
    if (match->reset) match->reset(*part);
    part->LoadXML(child);
  }
}

void SaveInnerParts(TiXmlElement* element, const std::vector<UIControl*>& parts) {
  if (!element) return;
  auto inner = std::make_unique<TiXmlElement>(kInnerControlElement);
  for (UIControl* part : parts)
    if (part) part->SaveXML(inner.get(), false);
  // The document owns the element from here on, hence the release; until then a save that throws
  // frees it. It is linked even when every part was null, and is then empty.
  element->LinkEndChild(inner.release());
}

// --- ScrolledContainer ------------------------------------------------------------------------------

ScrolledContainer::ScrolledContainer() = default;

ScrolledContainer::~ScrolledContainer() = default;

void ScrolledContainer::SetContentOffsetPT(const Vector2& offset) {
  // One bad coordinate refuses the whole vector: (NaN, 40) leaves y unchanged too.
  if (offset == m_ContentOffset || !IsFiniteValue(offset.x) || !IsFiniteValue(offset.y)) return;
  m_ContentOffset = offset;
  InvalidateTransformCarryingChildren();
}

void ScrolledContainer::SetContentShift(const Vector2& shift) {
  if (shift == m_ContentShift || !IsFiniteValue(shift.x) || !IsFiniteValue(shift.y)) return;
  m_ContentShift = shift;
  InvalidateTransformCarryingChildren();
}

void ScrolledContainer::RequestArrange() {
  // Only a flag is set, so twenty children moved before the next update ask for the same one
  // arrangement.
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

void ScrolledContainer::UpdateTransform() {
  if (!HasFlag(FLAG_TRANSFORM_DIRTY)) return;
  UIControl::UpdateTransform();
  Transform2& local = DataEx().localTransform;
  const Vector2 origin = ViewOrigin();
  // Must be applied once per rebuild, hence the dirty test above: put on an already shifted
  // transform, an origin of 30 would move the content by 60. The shift acts before the control's
  // own transform, so with origin y 30 a child at y 50 is placed as if at 20.
  local = Transform2::MakeTranslateTransform(-origin.x, -origin.y) * local;
}

PickReach ScrolledContainer::ComputePickReach() { return RectanglePickReach(ViewOrigin(), GetClip()); }

bool ScrolledContainer::HitTest(const Vector2& point) {
  // The point comes in content coordinates, so the origin is taken off to get the place in the
  // view. With origin y 30 and height 100, y 50 becomes 20 and hits, while y 130 becomes 100 and
  // misses: the right and bottom edges are outside.
  const Vector2 origin = ViewOrigin();
  const Vector2 shifted(point.x - origin.x, point.y - origin.y);
  const Size& size = GetRenderSize();
  const bool inside = shifted.x >= 0.0f && shifted.x < size.width && shifted.y >= 0.0f && shifted.y < size.height;
  // The alpha test gets the place in the view, so a given spot answers alike at every offset.
  if (inside && GetAlphaHit()) return AlphaHitTest(shifted);
  return inside;
}

// --- ScrollablePanel: life ----------------------------------------------------------------------------

ScrollablePanel::ScrollablePanel() {
  Flags() |= FLAG_CAN_V_SCROLL | FLAG_CAN_H_SCROLL;
  m_Frame.Assemble(ScrollFrame::Bars::Scroll);
  // Without a container there is nothing to listen to. The handler and event named here must match
  // those the destructor takes off.
  if (ScrolledContainer* container = m_Frame.GetContainer())
    container->SubscribeEvent(LayoutEvent, {UIEventHandler(this, &ScrollablePanel::OnInnerLayout)});
}

ScrollablePanel::~ScrollablePanel() {
  // Goes while the container is still there: DetachChild takes the panel's moved handler off a
  // child only when the frame has one.
  RemoveAllChildren();
  // A script may keep a part after the panel is gone: it must call nothing
  // of the panel any more.
  if (ScrolledContainer* container = m_Frame.GetContainer())
    container->UnsubscribeEvent({UIEventHandler(this, &ScrollablePanel::OnInnerLayout)}, LayoutEvent);
  m_Frame.Dismantle();
}

// --- properties -----------------------------------------------------------------------------------------

void ScrollablePanel::SetCanVScroll(bool can) {
  StoreArrangedFlag(FLAG_CAN_V_SCROLL, can, ScrollablePanelProperty::CanVScroll);
}

void ScrollablePanel::SetCanHScroll(bool can) {
  StoreArrangedFlag(FLAG_CAN_H_SCROLL, can, ScrollablePanelProperty::CanHScroll);
}

void ScrollablePanel::SetClipBorder(const Rect& border) {
  if (IsFiniteRect(border)) StoreArranged(m_ClipBorder, border, ScrollablePanelProperty::ClipBorder);
}

bool ScrollablePanel::GetClip() const { return m_Frame.GetClip(); }

PickReach ScrollablePanel::ComputePickReach() { return RectanglePickReach(Corvane::Vector2(0.0f, 0.0f), false); }

void ScrollablePanel::SetClip(bool clip) { m_Frame.SetClip(clip); }

void ScrollablePanel::SetPick(bool pick) {
  // The container's Pick handlers may free the panel: it then stops.
  const KeepAlive alive(*this);
  // A part's handler that fails leaves the setter's own step done; its
  // failure goes on at the end.
  const Script::FailureHold failures;
  // Compared before Panel stores the new value, while GetPick still gives the old one; afterwards
  // a change could no longer be told from a repeat.
  if (pick != GetPick()) m_Frame.PassOnPick(pick);
  // A handler run by the line above may have released the panel, and nothing more may then be set
  // on it.
  if (IsReleasedDuringWalk()) return;
  Panel::SetPick(pick);
}

// --- children -------------------------------------------------------------------------------------------

void ScrollablePanel::InsertChild(Visual* child, bool front) {
  // False means the frame did not take the child; it then becomes an ordinary Panel child without
  // the moved handler.
  if (!m_Frame.InsertChild(child, front)) return Panel::InsertChild(child, front);
  // Not when refused (a child that would hold the panel's own container).
  if (child && child->GetVisualParent() == m_Frame.GetContainer())
    child->SubscribeEvent(MovedEvent, {UIEventHandler(this, &ScrollablePanel::OnChildMoved)});
}

const Visual* ScrollablePanel::ChildHome(const Visual* child) const {
  if (const Visual* container = m_Frame.GetContainer()) return container;
  return Panel::ChildHome(child);
}

void ScrollablePanel::DetachChild(Visual* child) {
  // Undoes the subscription made in InsertChild, so a child that lives on under another parent no
  // longer asks this container to arrange when it moves.
  if (child && m_Frame.GetContainer())
    child->UnsubscribeEvent({UIEventHandler(this, &ScrollablePanel::OnChildMoved)}, MovedEvent);
  if (!m_Frame.DetachChild(child)) Panel::DetachChild(child);
}

void ScrollablePanel::OnChildMoved(UIEventArgs*) {
  // Arranging waits for the container's update instead of running inside the child's move; the
  // container's LayoutEvent then leads to OnInnerLayout.
  if (ScrolledContainer* container = m_Frame.GetContainer()) container->RequestArrange();
}

void ScrollablePanel::OnInnerLayout(UIEventArgs* args) {
  args->m_bHandled = true;
  ArrangeChildren();
}

// --- arranging and scrolling --------------------------------------------------------------------------------

void ScrollablePanel::ArrangeChild(UIControl*) { ArrangeChildren(); }

void ScrollablePanel::ArrangeChildren() {
  if (!m_Frame.HasParts()) return Panel::ArrangeChildren();
  const KeepAlive alive(*this);
  const Size own = GetRenderSize();
  // The panel's own rectangle is part of the union, so the content is never smaller than the
  // panel. In a panel 100 high, a child from y -20 to 250 gives content 270 high starting at -20;
  // one from 10 to 60 leaves it at 0 to 100, with nothing to scroll.
  const Rect content =
      Rect::GetUnion(Rect(0.0f, 0.0f, own.width, own.height), GetChildrenBoundingRect(m_Frame.GetContainer()));
  m_Frame.Place(content, own, GetCanVScroll(), GetCanHScroll(), m_ClipBorder);
  // New ranges or content move what the bars' values show.
  ScrollToBars();
}

// --- input ----------------------------------------------------------------------------------------------------

void ScrollablePanel::OnMouseWheel(UIMouseButtonEventArgs& args) { m_Frame.OnMouseWheel(args); }

void ScrollablePanel::OnMouseMove(UIMouseEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseMove(args);
  // The press lands on the container, which covers the panel: its pressed
  // state is the one that counts, a left press on it and not one on a
  // child of it.
  const ScrolledContainer* container = m_Frame.GetContainer();
  if (!GetCanMove() || !container || !container->IsMouseCapture() || !Desktop::HoldsLeftPress(container)) return;
  args.m_bHandled = true;
  // Measured in the panel, which itself moves, so each event adds only what is left to cover. With
  // the drag origin at x 10 and the cursor at 14, an unscaled panel moves by 4; the same cursor
  // then reads 10 and adds nothing.
  const Vector2 at = args.GetPosition(this);
  const Vector2 moved(at.x - GetDragOrigin().x, at.y - GetDragOrigin().y);
  if (IsFiniteValue(moved.x) && IsFiniteValue(moved.y))
    SetTranslateVector(Vector2(GetTranslate().x + moved.x, GetTranslate().y + moved.y));
}

// --- inner parts in layout files ---------------------------------------------------------------------------

void ScrollablePanel::LoadInnerControlsXML(const TiXmlElement* element) {
  m_Frame.LoadInnerControls(element, "ScrollablePanel");
}

void ScrollablePanel::SaveInnerControlsXML(TiXmlElement* element) { m_Frame.SaveInnerControls(element); }

void ScrollablePanel::CopyInnerControls(ScrollablePanel* other) {
  if (other) m_Frame.CopyInnerControls(other->m_Frame);
}

// A clone of another class gets no bar settings. The copy goes through the virtual
// CopyInnerControls, so a derived panel's override takes part in cloning too.
void ScrollablePanel::CopyExtrasTo(Visual* clone) {
  if (auto* other = dynamic_cast<ScrollablePanel*>(clone)) CopyInnerControls(other);
}

bool ScrollablePanel::Keeps(const Visual* visual) const {
  return m_Frame.Keeps(visual);
}

}  // namespace Glimmet
