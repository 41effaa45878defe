#include "GlimmetScrollFrame.h"

#include <algorithm>
#include <vector>

#include "GlimmetButton.h"
#include "GlimmetPanel.h"
#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;

namespace {

// The bars' step, in content pixels.
constexpr float kSmallChange = 20.0f;

// A bar that only shows the position: neither it nor its parts take the
// pointer.
void MakeDisplayOnly(ScrollBar& bar) {
  bar.SetPick(false);
  bar.SetVisibility(Visibility::Hidden);
  for (Button* part : {bar.GetInnerUpButton(), bar.GetInnerDownButton(), bar.GetInnerBar()})
    if (part) part->SetPick(false);
}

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

ScrollFrame::ScrollFrame(UIControl& host) : m_Host(host) {}

ScrollFrame::~ScrollFrame() = default;

void ScrollFrame::Assemble(Bars bars) {
  m_Bars = bars;
  const bool scroll = bars == Bars::Scroll;
  if (!scroll) m_Container = MakeInnerPart<ScrolledContainer>(&m_Host, "ScrolledContainer");
  m_VBar = MakeInnerPart<ScrollBar>(&m_Host, "VScrollBar");
  m_HBar = MakeInnerPart<ScrollBar>(&m_Host, "HScrollBar");
  if (scroll) m_Container = MakeInnerPart<ScrolledContainer>(&m_Host, "ScrolledContainer");
  if (m_Container && !scroll) m_Container->SetPick(false);
  // The container under the bars that only show; the bars that scroll on
  // top of it.
  if (m_Container && !scroll) StretchContainer();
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
    if (scroll) {
      bar->SetAlwaysOnTop(true);
      bar->SetVisibility(Visibility::Hidden);
    } else {
      MakeDisplayOnly(*bar);
      // Its Value is the offset: the wheel's notch.
      bar->SetSmallChange(kSmallChange);
    }
    Visual::InsertChildAt(&m_Host, bar, true);
    if (scroll) bar->SubscribeEvent(ScrollBar::ScrolledEvent, {UIEventHandler(this, &ScrollFrame::OnBarScrolled)});
  }
  if (m_Container && scroll) StretchContainer();
}

void ScrollFrame::StretchContainer() {
  m_Container->SetHorizontal(ControlLayout::H_STRETCH);
  m_Container->SetVertical(ControlLayout::V_STRETCH);
  Visual::InsertChildAt(&m_Host, m_Container.Get(), true);
}

void ScrollFrame::Dismantle() {
  if (m_Bars == Bars::Scroll)
    for (ScrollBar* bar : {m_VBar.Get(), m_HBar.Get()})
      if (bar) bar->UnsubscribeEvent({UIEventHandler(this, &ScrollFrame::OnBarScrolled)}, ScrollBar::ScrolledEvent);
  for (UIControl* part : {static_cast<UIControl*>(m_VBar.Get()), static_cast<UIControl*>(m_HBar.Get()),
                          static_cast<UIControl*>(m_Container.Get())})
    if (part && part->GetVisualParent() == &m_Host) Visual::RemoveChildAt(&m_Host, part);
}

VScrollBar* ScrollFrame::GetInnerVScrollBar() const { return static_cast<VScrollBar*>(m_VBar.Get()); }

HScrollBar* ScrollFrame::GetInnerHScrollBar() const { return static_cast<HScrollBar*>(m_HBar.Get()); }

// --- the host's overrides ---------------------------------------------------------------------------------

bool ScrollFrame::GetClip() const { return m_Container ? m_Container->GetClip() : m_Host.UIControl::GetClip(); }

void ScrollFrame::SetClip(bool clip) {
  if (!m_Container) return m_Host.UIControl::SetClip(clip);
  if (clip != m_Container->GetClip()) m_Container->SetClip(clip);
}

void ScrollFrame::PassOnPick(bool pick) {
  if (m_Container) m_Container->SetPick(pick);
}

bool ScrollFrame::InsertChild(Visual* child, bool front) {
  if (!child) return true;
  if (!m_Container) return false;
  if (UIControl::LinkChild(&m_Host, m_Container.Get(), child, front)) m_Container->RequestArrange();
  return true;
}

bool ScrollFrame::DetachChild(Visual* child) {
  if (!child) return true;
  if (!m_Container) return false;
  // Held until both lists let it go: either release may be the last.
  const RefPointer<Visual> held(child);
  if (UIControl* control = UIControl::CastIfKindOf(child)) UIControl::RemoveLogicChild(control, &m_Host);
  Visual::RemoveChildAt(m_Container.Get(), child);
  m_Container->RequestArrange();
  return true;
}

void ScrollFrame::LoadInnerControls(const TiXmlElement* element, const char* owner,
                                    std::initializer_list<InnerPart> more) {
  const HandlerWalkScope<Visual> alive(m_Host);
  // What an element leaves out means the defaults, not the host's own
  // placement of the bar.
  std::vector<InnerPart> parts = {{"VScrollBar", m_VBar.Get(), &ResetInnerBar},
                                  {"HScrollBar", m_HBar.Get(), &ResetInnerBar}};
  parts.insert(parts.end(), more.begin(), more.end());
  LoadInnerParts(element, owner, parts);
}

void ScrollFrame::SaveInnerControls(TiXmlElement* element, std::initializer_list<UIControl*> more) {
  std::vector<UIControl*> parts = {m_VBar.Get(), m_HBar.Get()};
  parts.insert(parts.end(), more.begin(), more.end());
  SaveInnerParts(element, parts);
}

void ScrollFrame::CopyInnerControls(ScrollFrame& other) {
  m_Host.CopyPropertiesTo(m_VBar.Get(), other.m_VBar.Get());
  m_Host.CopyPropertiesTo(m_HBar.Get(), other.m_HBar.Get());
}

void ScrollFrame::OnMouseWheel(UIMouseButtonEventArgs& args) {
  args.m_bHandled = true;
  const HandlerWalkScope<Visual> alive(m_Host);
  ScrollBar* target = m_VBar && m_VBar->IsVisible() ? m_VBar.Get() : nullptr;
  if (!target && m_HBar && m_HBar->IsVisible()) target = m_HBar.Get();
  if (!target) return;
  const RefPointer<ScrollBar> held(target);
  held->SetValue(held->GetValue() - held->ValueDistance(held->GetSmallChange() * args.m_WheelChange));
}

// --- bars that scroll -------------------------------------------------------------------------------------

void ScrollFrame::Place(const Rect& content, const Size& own, bool canV, bool canH, const Rect& border) {
  if (!HasParts()) return;
  // Held: parts told of their new size run their handlers.
  const RefPointer<ScrollBar> vbar = m_VBar;
  const RefPointer<ScrollBar> hbar = m_HBar;
  const RefPointer<ScrolledContainer> container = m_Container;
  m_ContentBounds = content;
  const float w = own.width, h = own.height;
  const bool needV = canV && content.GetHeight() > h;
  const bool needH = canH && content.GetWidth() > w;
  const Rect view = PlaceInnerBars(*vbar, *hbar, w, h, needV, needH);
  Vector2 at;
  Size size;
  container->CalculateChildLayout(view, at, size);
  container->MarkLaidOut();
  container->SetLayoutPoint(Vector2(at.x + border.left, at.y + border.top));
  container->SetRenderSize(Size(size.width - (border.left + border.right), size.height - (border.top + border.bottom)));
  const Size& viewSize = container->GetRenderSize();
  // A bar's Value is a share of the content (its range), the span what of
  // the content the view cannot show: its steps move the content their
  // own length.
  if (vbar->IsVisible()) {
    vbar->SetMaxMinimum(content.bottom, content.top);
    vbar->SetLargeChange(viewSize.height);
    vbar->SetSmallChange(kSmallChange);
    vbar->SetScrolledSpan(content.GetHeight() - viewSize.height);
  }
  if (hbar->IsVisible()) {
    hbar->SetMaxMinimum(content.right, content.left);
    hbar->SetLargeChange(viewSize.width);
    hbar->SetSmallChange(kSmallChange);
    hbar->SetScrolledSpan(content.GetWidth() - viewSize.width);
  }
}

void ScrollFrame::ScrollToBars() {
  if (!m_Container) return;
  const Size& view = m_Container->GetRenderSize();
  const Vector2& current = m_Container->GetContentOffsetPT();
  const Rect& content = m_ContentBounds;
  m_Container->SetContentOffsetPT(
      Vector2(ScrolledAxisOffset(m_HBar.Get(), content.left, content.GetWidth(), view.width, current.x),
              ScrolledAxisOffset(m_VBar.Get(), content.top, content.GetHeight(), view.height, current.y)));
}

void ScrollFrame::OnBarScrolled(UIEventArgs*) { ScrollToBars(); }

bool ScrollFrame::Keeps(const Visual* visual) const {
  return Visual::IsOrKeeps(m_VBar.Get(), visual) || Visual::IsOrKeeps(m_HBar.Get(), visual) ||
         Visual::IsOrKeeps(m_Container.Get(), visual);
}

}  // namespace Glimmet
