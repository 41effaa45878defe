#include "GlimmetScrollablePanel.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "CorvaneException.h"
#include "GlimmetScrollBar.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Transform2;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ScrolledContainer);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ScrollablePanel);

UIDeclaration ScrollablePanel::ms_Declaration{"ScrollablePanel"};
decltype(ScrollablePanelProperty::CanVScroll) ScrollablePanelProperty::CanVScroll{
    ScrollablePanel::ms_Declaration, "CanVScroll"};
decltype(ScrollablePanelProperty::CanHScroll) ScrollablePanelProperty::CanHScroll{
    ScrollablePanel::ms_Declaration, "CanHScroll"};
decltype(ScrollablePanelProperty::ClipBorder) ScrollablePanelProperty::ClipBorder{
    ScrollablePanel::ms_Declaration, "ClipBorder"};

namespace {

const char kInnerControlElement[] = "InnerControl";
// The bars' step, in content pixels.
constexpr float kSmallChange = 20.0f;

// A bar the view does not need: hidden and back at its start.
void ShelveInnerBar(ScrollBar& bar) {
  bar.SetVisibility(Visibility::Hidden);
  bar.SetValue(bar.GetMinimum());
  bar.MarkLaidOut();
}

// The bars a w x h view needs shown and placed, each in the room the other
// leaves, the others shelved; the room left for the content.
Rect PlaceInnerBars(ScrollBar& vbar, ScrollBar& hbar, float w, float h, bool needV, bool needH) {
  Rect view(0.0f, 0.0f, w, h);
  if (needV && needH) {
    hbar.SetVisibility(Visibility::Visible);
    PlaceIn(hbar, Rect(0.0f, 0.0f, w - vbar.GetWidth(), h));
    vbar.SetVisibility(Visibility::Visible);
    PlaceIn(vbar, Rect(0.0f, 0.0f, w, h - hbar.GetHeight()));
    view = Rect(0.0f, 0.0f, w - vbar.GetWidth(), h - hbar.GetHeight());
  } else if (needH) {
    ShelveInnerBar(vbar);
    hbar.SetVisibility(Visibility::Visible);
    PlaceIn(hbar, view);
    view = Rect(0.0f, 0.0f, w, h - hbar.GetRenderSize().height);
  } else if (needV) {
    ShelveInnerBar(hbar);
    vbar.SetVisibility(Visibility::Visible);
    PlaceIn(vbar, view);
    view = Rect(0.0f, 0.0f, w - vbar.GetRenderSize().width, h);
  } else {
    ShelveInnerBar(vbar);
    ShelveInnerBar(hbar);
  }
  return view;
}

// One axis of the offset: the content's start plus the bar's share of its
// range times what the view cannot show. A hidden bar's axis rests at 0; an
// empty range keeps `current`.
float ScrolledAxisOffset(const ScrollBar* bar, float start, float content, float view, float current) {
  if (!bar || !bar->IsVisible()) return 0.0f;
  const float range = bar->GetMaximum() - bar->GetMinimum();
  if (!(range > 0.0f) || !IsFiniteValue(range)) return current;
  const float share = std::min(std::max((bar->GetValue() - bar->GetMinimum()) / range, 0.0f), 1.0f);
  return start + share * std::max(content - view, 0.0f);
}

}  // namespace

void ArrangeScrolledView(ScrollBar& vbar, ScrollBar& hbar, ScrolledContainer& container, const Rect& content,
                         const Size& own, bool canV, bool canH, const Rect& border) {
  const float w = own.width, h = own.height;
  const bool needV = canV && content.GetHeight() > h;
  const bool needH = canH && content.GetWidth() > w;
  const Rect view = PlaceInnerBars(vbar, hbar, w, h, needV, needH);
  Vector2 at;
  Size size;
  container.CalculateChildLayout(view, at, size);
  container.MarkLaidOut();
  container.SetLayoutPoint(Vector2(at.x + border.left, at.y + border.top));
  container.SetRenderSize(Size(size.width - (border.left + border.right), size.height - (border.top + border.bottom)));
  const Size& viewSize = container.GetRenderSize();
  if (vbar.IsVisible()) {
    vbar.SetMaximum(content.bottom);
    vbar.SetMinimum(content.top);
    vbar.SetLargeChange(viewSize.height);
    vbar.SetSmallChange(kSmallChange);
  }
  if (hbar.IsVisible()) {
    hbar.SetMaximum(content.right);
    hbar.SetMinimum(content.left);
    hbar.SetLargeChange(viewSize.width);
    hbar.SetSmallChange(kSmallChange);
  }
}

void ScrollViewToBars(ScrolledContainer& container, const ScrollBar* vbar, const ScrollBar* hbar, const Rect& content) {
  const Size& view = container.GetRenderSize();
  const Vector2& current = container.GetContentOffsetPT();
  container.SetContentOffsetPT(
      Vector2(ScrolledAxisOffset(hbar, content.left, content.GetWidth(), view.width, current.x),
              ScrolledAxisOffset(vbar, content.top, content.GetHeight(), view.height, current.y)));
}

// --- inner parts ----------------------------------------------------------------------------------------

void ResetInnerBar(UIControl& bar) {
  bar.SetHorizontal(ControlLayout::H_LEFT);
  bar.SetVertical(ControlLayout::V_TOP);
  bar.SetVisibility(Visibility::Visible);
}

void LoadInnerParts(const TiXmlElement* element, const char* owner, std::initializer_list<InnerPart> parts) {
  if (!element) return;
  for (const TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling()) {
    if (node->Type() == TiXmlNode::TINYXML_COMMENT) continue;
    const char* name = node->Value();
    if (!name || !*name) CORVANE_THROW(std::string(owner) + ".InnerControl子节点的类型为空！");
    const TiXmlElement* child = node->ToElement();
    const InnerPart* match = nullptr;
    for (const InnerPart& part : parts)
      if (child && std::strcmp(name, part.element) == 0) match = &part;
    if (!match) CORVANE_THROW(std::string("无法识别的") + owner + ".InnerControl的子节点！");
    if (!match->part) continue;
    // Held: its load runs its handlers.
    const RefPointer<UIControl> part(match->part);
    if (match->reset) match->reset(*part);
    part->LoadXML(child);
  }
}

void SaveInnerParts(TiXmlElement* element, std::initializer_list<UIControl*> parts) {
  if (!element) return;
  auto inner = std::make_unique<TiXmlElement>(kInnerControlElement);
  for (UIControl* part : parts)
    if (part) part->SaveXML(inner.get(), false);
  element->LinkEndChild(inner.release());
}

// --- ScrolledContainer ------------------------------------------------------------------------------

ScrolledContainer::ScrolledContainer() = default;

ScrolledContainer::~ScrolledContainer() = default;

void ScrolledContainer::SetContentOffsetPT(const Vector2& offset) {
  if (offset == m_ContentOffset || !IsFiniteValue(offset.x) || !IsFiniteValue(offset.y)) return;
  m_ContentOffset = offset;
  InvalidateTransform();
}

void ScrolledContainer::RequestArrange() {
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

void ScrolledContainer::UpdateTransform() {
  if (!HasFlag(FLAG_TRANSFORM_DIRTY)) return;
  UIControl::UpdateTransform();
  Transform2& local = DataEx().localTransform;
  local = Transform2::MakeTranslateTransform(-m_ContentOffset.x, -m_ContentOffset.y) * local;
}

PickReach ScrolledContainer::ComputePickReach() { return RectanglePickReach(m_ContentOffset, GetClip()); }

bool ScrolledContainer::HitTest(const Vector2& point) {
  const Vector2 shifted(point.x - m_ContentOffset.x, point.y - m_ContentOffset.y);
  const Size& size = GetRenderSize();
  const bool inside = shifted.x >= 0.0f && shifted.x < size.width && shifted.y >= 0.0f && shifted.y < size.height;
  if (inside && GetAlphaHit()) return AlphaHitTest(shifted);
  return inside;
}

// --- ScrollablePanel: life ----------------------------------------------------------------------------

ScrollablePanel::ScrollablePanel() {
  Flags() |= FLAG_CAN_V_SCROLL | FLAG_CAN_H_SCROLL;
  m_VBar = MakeInnerPart<ScrollBar>("VScrollBar");
  m_HBar = MakeInnerPart<ScrollBar>("HScrollBar");
  m_Container = MakeInnerPart<ScrolledContainer>("ScrolledContainer");
  if (m_VBar) {
    m_VBar->SetHorizontal(ControlLayout::H_RIGHT);
    m_VBar->SetVertical(ControlLayout::V_STRETCH);
  }
  if (m_HBar) {
    m_HBar->SetHorizontal(ControlLayout::H_STRETCH);
    m_HBar->SetVertical(ControlLayout::V_BOTTOM);
  }
  for (ScrollBar* bar : {m_VBar.Get(), m_HBar.Get()}) {
    if (!bar) continue;
    bar->SetAlwaysOnTop(true);
    bar->SetVisibility(Visibility::Hidden);
    InsertChildAt(this, bar, true);
    bar->SubscribeEvent(ScrollBar::ScrolledEvent, {UIEventHandler(this, &ScrollablePanel::OnScrollBarScrolled)});
  }
  if (m_Container) {
    m_Container->SetHorizontal(ControlLayout::H_STRETCH);
    m_Container->SetVertical(ControlLayout::V_STRETCH);
    InsertChildAt(this, m_Container.Get(), true);
    m_Container->SubscribeEvent(LayoutEvent, {UIEventHandler(this, &ScrollablePanel::OnInnerLayout)});
  }
}

ScrollablePanel::~ScrollablePanel() {
  RemoveAllChildren();
  // A script may keep a part after the panel is gone: it must call nothing
  // of the panel any more.
  for (ScrollBar* bar : {m_VBar.Get(), m_HBar.Get()})
    if (bar) bar->UnsubscribeEvent({UIEventHandler(this, &ScrollablePanel::OnScrollBarScrolled)}, ScrollBar::ScrolledEvent);
  if (m_Container) m_Container->UnsubscribeEvent({UIEventHandler(this, &ScrollablePanel::OnInnerLayout)}, LayoutEvent);
  for (UIControl* part : {static_cast<UIControl*>(m_VBar.Get()), static_cast<UIControl*>(m_HBar.Get()),
                          static_cast<UIControl*>(m_Container.Get())})
    if (part && part->GetVisualParent() == this) RemoveChildAt(this, part);
}

VScrollBar* ScrollablePanel::GetInnerVScrollBar() const { return static_cast<VScrollBar*>(m_VBar.Get()); }

HScrollBar* ScrollablePanel::GetInnerHScrollBar() const { return static_cast<HScrollBar*>(m_HBar.Get()); }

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

bool ScrollablePanel::GetClip() const { return m_Container ? m_Container->GetClip() : UIControl::GetClip(); }

PickReach ScrollablePanel::ComputePickReach() { return RectanglePickReach(Corvane::Vector2(0.0f, 0.0f), false); }

void ScrollablePanel::SetClip(bool clip) {
  if (!m_Container) return UIControl::SetClip(clip);
  if (clip != m_Container->GetClip()) m_Container->SetClip(clip);
}

void ScrollablePanel::SetPick(bool pick) {
  if (pick != GetPick() && m_Container) m_Container->SetPick(pick);
  Panel::SetPick(pick);
}

// --- children -------------------------------------------------------------------------------------------

void ScrollablePanel::InsertChild(Visual* child, bool front) {
  if (!child) return;
  if (!m_Container) return Panel::InsertChild(child, front);
  if (UIControl* control = CastIfKindOf(child)) AddLogicChild(control, this, front);
  InsertChildAt(m_Container.Get(), child, front);
  child->SubscribeEvent(MovedEvent, {UIEventHandler(this, &ScrollablePanel::OnChildMoved)});
  m_Container->RequestArrange();
}

void ScrollablePanel::DetachChild(Visual* child) {
  if (!child) return;
  if (!m_Container) return Panel::DetachChild(child);
  // Held until both lists let it go: either release may be the last.
  const RefPointer<Visual> held(child);
  child->UnsubscribeEvent({UIEventHandler(this, &ScrollablePanel::OnChildMoved)}, MovedEvent);
  if (UIControl* control = CastIfKindOf(child)) RemoveLogicChild(control, this);
  RemoveChildAt(m_Container.Get(), child);
  m_Container->RequestArrange();
}

void ScrollablePanel::OnChildMoved(UIEventArgs*) {
  if (m_Container) m_Container->RequestArrange();
}

void ScrollablePanel::OnInnerLayout(UIEventArgs* args) {
  args->m_bHandled = true;
  ArrangeChildren();
}

// --- arranging and scrolling --------------------------------------------------------------------------------

void ScrollablePanel::ArrangeChild(UIControl*) { ArrangeChildren(); }

void ScrollablePanel::ArrangeChildren() {
  if (!m_VBar || !m_HBar || !m_Container) return Panel::ArrangeChildren();
  const KeepAlive alive(*this);
  // Held: parts told of their new size run their handlers.
  const RefPointer<ScrollBar> vbar = m_VBar;
  const RefPointer<ScrollBar> hbar = m_HBar;
  const RefPointer<ScrolledContainer> container = m_Container;
  const Size own = GetRenderSize();
  m_ContentBounds = Rect::GetUnion(Rect(0.0f, 0.0f, own.width, own.height), GetChildrenBoundingRect(container.Get()));
  const Rect content = m_ContentBounds;
  ArrangeScrolledView(*vbar, *hbar, *container, content, own, GetCanVScroll(), GetCanHScroll(), m_ClipBorder);
  // New ranges or content move what the bars' values show.
  ScrollToBars();
}

void ScrollablePanel::ScrollToBars() {
  if (m_Container) ScrollViewToBars(*m_Container, m_VBar.Get(), m_HBar.Get(), m_ContentBounds);
}

void ScrollablePanel::OnScrollBarScrolled(UIEventArgs*) { ScrollToBars(); }

// --- input ----------------------------------------------------------------------------------------------------

void ScrollablePanel::OnMouseWheel(UIMouseButtonEventArgs& args) {
  args.m_bHandled = true;
  const KeepAlive alive(*this);
  ScrollBar* target = m_VBar && m_VBar->IsVisible() ? m_VBar.Get() : nullptr;
  if (!target && m_HBar && m_HBar->IsVisible()) target = m_HBar.Get();
  if (!target) return;
  const RefPointer<ScrollBar> held(target);
  held->SetValue(held->GetValue() - held->GetSmallChange() * args.m_WheelChange);
}

void ScrollablePanel::OnMouseMove(UIMouseEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseMove(args);
  const UISystem* ui = UISystem::Instance();
  // The press lands on the container, which covers the panel: its pressed
  // state is the one that counts.
  if (!GetCanMove() || !m_Container || !m_Container->IsMouseCapture() || !ui || !ui->GetLeftButtonDown()) return;
  args.m_bHandled = true;
  const Vector2 at = args.GetPosition(this);
  const Vector2 moved(at.x - GetDragOrigin().x, at.y - GetDragOrigin().y);
  if (IsFiniteValue(moved.x) && IsFiniteValue(moved.y))
    SetTranslateVector(Vector2(GetTranslate().x + moved.x, GetTranslate().y + moved.y));
}

// --- inner parts in layout files ---------------------------------------------------------------------------

void ScrollablePanel::LoadInnerControlsXML(const TiXmlElement* element) {
  const KeepAlive alive(*this);
  // What an element leaves out means the defaults, not the panel's own
  // placement of the bar.
  LoadInnerParts(element, "ScrollablePanel",
                 {{"VScrollBar", m_VBar.Get(), &ResetInnerBar}, {"HScrollBar", m_HBar.Get(), &ResetInnerBar}});
}

void ScrollablePanel::SaveInnerControlsXML(TiXmlElement* element) {
  SaveInnerParts(element, {m_VBar.Get(), m_HBar.Get()});
}

void ScrollablePanel::CopyInnerControls(ScrollablePanel* other) {
  if (!other) return;
  CopyPropertiesTo(m_VBar.Get(), other->m_VBar.Get());
  CopyPropertiesTo(m_HBar.Get(), other->m_HBar.Get());
}

void ScrollablePanel::CopyExtrasTo(Visual* clone) {
  if (auto* other = dynamic_cast<ScrollablePanel*>(clone)) CopyInnerControls(other);
}

}  // namespace Glimmet
