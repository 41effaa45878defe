#include "GlimmetStackPanel.h"

#include <algorithm>
#include <cmath>

#include "CorvaneException.h"
#include "CorvaneHotPath.h"
#include "GlimmetUIValue.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(StackPanel);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(WrapPanel);

UIDeclaration StackPanel::ms_Declaration{"StackPanel"};
decltype(StackPanelProperty::Border) StackPanelProperty::Border{StackPanel::ms_Declaration, "Border"};
decltype(StackPanelProperty::Orientation) StackPanelProperty::Orientation{StackPanel::ms_Declaration, "Orientation"};
decltype(StackPanelProperty::Space) StackPanelProperty::Space{StackPanel::ms_Declaration, "Space"};
decltype(StackPanelProperty::Alignment) StackPanelProperty::Alignment{StackPanel::ms_Declaration, "Alignment"};
decltype(StackPanelProperty::AutoSize) StackPanelProperty::AutoSize{StackPanel::ms_Declaration, "AutoSize"};

UIDeclaration WrapPanel::ms_Declaration{"WrapPanel"};
decltype(WrapPanelProperty::Border) WrapPanelProperty::Border{WrapPanel::ms_Declaration, "Border"};
decltype(WrapPanelProperty::Orientation) WrapPanelProperty::Orientation{WrapPanel::ms_Declaration, "Orientation"};
decltype(WrapPanelProperty::VSpace) WrapPanelProperty::VSpace{WrapPanel::ms_Declaration, "VSpace"};
decltype(WrapPanelProperty::HSpace) WrapPanelProperty::HSpace{WrapPanel::ms_Declaration, "HSpace"};
decltype(WrapPanelProperty::Alignment) WrapPanelProperty::Alignment{WrapPanel::ms_Declaration, "Alignment"};
decltype(WrapPanelProperty::AutoSize) WrapPanelProperty::AutoSize{WrapPanel::ms_Declaration, "AutoSize"};

namespace {

const char kBadStackOrientation[] = "a StackPanel orientation out of range";

bool IsKnownOrientation(Orientation::TYPE orientation) {
  return orientation == Orientation::Vertical || orientation == Orientation::Horizontal;
}

Size DeclaredSize(const UIControl& control) {
  const Size& size = control.GetSize();
  return Size(FiniteOrZero(size.width), FiniteOrZero(size.height));
}

}  // namespace

// --- StackPanel ---------------------------------------------------------------------------------------------------

StackPanel::StackPanel() { Flags() &= ~uint64_t(FLAG_AUTO_SIZE); }

StackPanel::~StackPanel() = default;

void StackPanel::SetBorder(const Rect& border) {
  if (IsFiniteRect(border)) StoreArranged(m_Border, border, StackPanelProperty::Border);
}

void StackPanel::SetOrientation(Orientation::TYPE orientation) {
  // Refused here rather than at the next layout, where it would throw out
  // of every frame.
  if (!IsKnownOrientation(orientation)) CORVANE_THROW(kBadStackOrientation);
  StoreArranged(m_Orientation, orientation, StackPanelProperty::Orientation);
}

void StackPanel::SetSpace(float space) {
  if (IsFiniteValue(space)) StoreArranged(m_Space, space, StackPanelProperty::Space);
}

void StackPanel::SetAlignment(Alignment::TYPE alignment) {
  StoreArranged(m_Alignment, alignment, StackPanelProperty::Alignment);
}

void StackPanel::SetAutoSize(bool autoSize) { StoreArrangedFlag(FLAG_AUTO_SIZE, autoSize, StackPanelProperty::AutoSize); }

CORVANE_HOT_PATH
void StackPanel::CalculateChildLayout(const Rect& available, Vector2& position, Size& size) {
  if (!GetAutoSize()) {
    UIControl::CalculateChildLayout(available, position, size);
    return;
  }
  const bool vertical = m_Orientation == Orientation::Vertical;
  float extent = vertical ? m_Border.top : m_Border.left;
  bool counted = false;
  for (const RefPointer<Visual>& visual : DataEx().children) {
    const UIControl* child = CastIfKindOf(visual.Get());
    if (!child || child->GetVisibility() == Visibility::Hidden) continue;
    const Size declared = DeclaredSize(*child);
    extent += (vertical ? declared.height : declared.width) + m_Space;
    counted = true;
  }
  // The gap follows a child only when another comes after it: none is
  // taken off when no child was counted.
  if (counted) extent -= m_Space;
  const Size declared = DeclaredSize(*this);
  const Size wanted = vertical ? Size(declared.width, extent + m_Border.bottom)
                               : Size(extent + m_Border.right, declared.height);
  ComputeLayoutRect(this, available, wanted.width, wanted.height, position, size);
}

CORVANE_HOT_PATH
void StackPanel::ArrangeChildren() {
  const KeepAlive alive(*this);
  const Size own = GetRenderSize();
  const bool vertical = m_Orientation == Orientation::Vertical;
  float cursor = vertical ? m_Border.top : m_Border.left;
  bool counted = false;
  // The list of the last pass, if no pass in progress holds it; emptied
  // and handed back when this one ends, as it would have gone then.
  std::vector<Resized> resized;
  resized.swap(m_Resized);
  struct HandBack {
    std::vector<Resized>& list;
    std::vector<Resized>& home;
    ~HandBack() {
      list.clear();
      if (home.empty()) home.swap(list);
    }
  } handBack{resized, m_Resized};
  // In place: the children are told of their new sizes after the walk.
  // Measuring may run handlers though (a tree item shows or hides its
  // expander): a child is kept while it is measured, and a list they
  // changed ends the walk, the change having asked for another.
  const ChildList& children = DataEx().children;
  for (size_t i = 0; i < children.size(); ++i) {
    UIControl* child = CastIfKindOf(children[i].Get());
    if (!child) continue;
    if (child->GetVisibility() == Visibility::Hidden) {
      child->MarkLaidOut();
      continue;
    }
    const KeepAlive keepChild(*child);
    const Size declared = DeclaredSize(*child);
    Vector2 at;
    Size size;
    Vector2 place;
    const auto measure = [&](const Rect& room) {
      child->CalculateChildLayout(room, at, size);
      return !IsReleasedDuringWalk() && i < children.size() && children[i].Get() == child;
    };
    if (vertical) {
      const float h = declared.height;
      if (!measure(Rect(0.0f, 0.0f, own.width, h))) return;
      size = Size(FiniteOrZero(size.width), h);
      switch (m_Alignment) {
        case Alignment::Left: place.x = m_Border.left; break;
        case Alignment::Right: place.x = own.width - size.width - m_Border.right; break;
        case Alignment::Center: place.x = RoundHalfAway((own.width - size.width) / 2.0f); break;
        case Alignment::Top:
        case Alignment::Bottom: place.x = 0.0f; break;
        default: place.x = FiniteOrZero(at.x); break;
      }
      place.y = cursor;
      cursor += h + m_Space;
    } else {
      const float w = declared.width;
      if (!measure(Rect(0.0f, 0.0f, w, own.height))) return;
      size = Size(w, FiniteOrZero(size.height));
      switch (m_Alignment) {
        case Alignment::Top: place.y = m_Border.top; break;
        case Alignment::Bottom: place.y = own.height - size.height - m_Border.bottom; break;
        case Alignment::Center: place.y = RoundHalfAway((own.height - size.height) / 2.0f); break;
        case Alignment::Left:
        case Alignment::Right: place.y = 0.0f; break;
        default: place.y = FiniteOrZero(at.y); break;
      }
      place.x = cursor;
      cursor += w + m_Space;
    }
    child->MarkLaidOut();
    child->SetLayoutPoint(place);
    if (size != child->GetRenderSize()) resized.push_back({RefPointer<UIControl>(child), size});
    counted = true;
  }
  TellResized(resized);
  if (!GetAutoSize() || IsReleasedDuringWalk()) return;
  const float extent = counted ? cursor - m_Space : cursor;
  const Size declared = DeclaredSize(*this);
  SetSizeValue(vertical ? Size(declared.width, extent + m_Border.bottom)
                        : Size(extent + m_Border.right, declared.height));
}

void StackPanel::ArrangeChild(UIControl*) { arrange(); }

UIControl* StackPanel::ChildOnLine(const Vector2& point, Vector2& at, bool& last) {
  if (m_Orientation != Orientation::Vertical) return nullptr;
  UIControl* above = nullptr;
  last = true;
  // The children lie from the top down in their order.
  for (const RefPointer<Visual>& visual : DataEx().children) {
    UIControl* child = CastIfKindOf(visual.Get());
    if (!child || child->GetVisibility() == Visibility::Hidden) continue;
    const Vector2 local = TransformPointToLocal(child->GetTransform(), point);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return nullptr;
    if (local.y < 0.0f) {
      last = false;
      break;
    }
    above = child;
    at = local;
  }
  return above;
}

// --- WrapPanel ----------------------------------------------------------------------------------------------------

namespace {

// The running state of filling lines: the next child's place and the
// thickness of the line it would join.
struct WrapCursor {
  float x, y, line;
};

// Places one child of render size (w, h) on the lines (horizontal rows or
// vertical columns); returns whether a line ended before it, whose
// thickness is then in `ended`. The test comes before every child, the
// first of a line included.
bool NextPlace(bool rows, const Rect& border, float limitX, float limitY, float hSpace, float vSpace, float w,
               float h, WrapCursor& c, Vector2& at, float& ended) {
  const float before = c.line;
  bool wrapped = false;
  if (rows) {
    if (c.x + w > limitX) {
      wrapped = true;
      c.x = border.left;
      c.y += c.line + vSpace;
      c.line = 0.0f;
    }
    at = Vector2(c.x, c.y);
    c.x += w + hSpace;
    c.line = std::max(c.line, h);
  } else {
    if (c.y + h > limitY) {
      wrapped = true;
      c.x += c.line + hSpace;
      c.y = border.top;
      c.line = 0.0f;
    }
    at = Vector2(c.x, c.y);
    c.y += h + vSpace;
    c.line = std::max(c.line, w);
  }
  ended = before;
  return wrapped;
}

}  // namespace

WrapPanel::WrapPanel() { Flags() &= ~uint64_t(FLAG_AUTO_SIZE); }

WrapPanel::~WrapPanel() = default;

void WrapPanel::SetBorder(const Rect& border) {
  if (IsFiniteRect(border)) StoreArranged(m_Border, border, WrapPanelProperty::Border);
}

void WrapPanel::SetOrientation(Orientation::TYPE orientation) {
  StoreArranged(m_Orientation, orientation, WrapPanelProperty::Orientation);
}

void WrapPanel::SetVSpace(float space) {
  if (IsFiniteValue(space)) StoreArranged(m_VSpace, space, WrapPanelProperty::VSpace);
}

void WrapPanel::SetHSpace(float space) {
  if (IsFiniteValue(space)) StoreArranged(m_HSpace, space, WrapPanelProperty::HSpace);
}

void WrapPanel::SetAlignment(Alignment::TYPE alignment) {
  StoreArranged(m_Alignment, alignment, WrapPanelProperty::Alignment);
}

void WrapPanel::SetAutoSize(bool autoSize) { StoreArrangedFlag(FLAG_AUTO_SIZE, autoSize, WrapPanelProperty::AutoSize); }

void WrapPanel::CalculateChildLayout(const Rect& available, Vector2& position, Size& size) {
  UIControl::CalculateChildLayout(available, position, size);
  if (!GetAutoSize() || !IsKnownOrientation(m_Orientation)) return;
  const bool rows = m_Orientation == Orientation::Horizontal;
  const float limitX = size.width - m_Border.right;
  const float limitY = size.height - m_Border.bottom;
  WrapCursor c{m_Border.left, m_Border.top, 0.0f};
  // The lines as the arrange will fill them, each child at its declared
  // size: the children are not touched (no handler runs while a parent
  // measures).
  for (const RefPointer<Visual>& visual : DataEx().children) {
    const UIControl* child = CastIfKindOf(visual.Get());
    if (!child || child->GetVisibility() == Visibility::Hidden) continue;
    const Size s = DeclaredSize(*child);
    Vector2 at;
    float ended;
    NextPlace(rows, m_Border, limitX, limitY, m_HSpace, m_VSpace, s.width, s.height, c, at, ended);
  }
  if (rows) size.height = c.y + c.line + m_Border.bottom;
  else size.width = c.x + c.line + m_Border.right;
}

void WrapPanel::ArrangeChildren() {
  const KeepAlive alive(*this);
  const Size own = GetRenderSize();
  const bool known = IsKnownOrientation(m_Orientation);
  const bool rows = m_Orientation == Orientation::Horizontal;
  const bool aligns = rows ? (m_Alignment == Alignment::Center || m_Alignment == Alignment::Bottom)
                           : (m_Alignment == Alignment::Center || m_Alignment == Alignment::Right);
  const float limitX = own.width - m_Border.right;
  const float limitY = own.height - m_Border.bottom;
  WrapCursor c{m_Border.left, m_Border.top, 0.0f};
  std::vector<Resized> resized;
  // Every child takes its declared size. Without an alignment inside the
  // lines each child is placed as the walk reaches it; with one, a line's
  // children are moved once its thickness is known (when it ends), so that
  // nobody moves twice. Nothing runs a handler until the children are told
  // of their new sizes after the walk.
  const int count = GetLogicChildrenCount();
  const auto children = GetLogicChildrenBegin();
  const auto place = [&](UIControl* child, const Size& declared, const Vector2& at) {
    child->SetLayoutPoint(at);
    if (declared != child->GetRenderSize()) resized.push_back({RefPointer<UIControl>(child), declared});
  };
  // The current line's places, by index from its first child.
  std::vector<Vector2> line;
  int lineStart = 0;
  const auto placeLine = [&](int last, float thickness) {
    for (int i = lineStart; i <= last; ++i) {
      UIControl* child = children[i].Get();
      if (child->GetVisibility() == Visibility::Hidden) continue;
      const Size declared = DeclaredSize(*child);
      Vector2 at = line[size_t(i - lineStart)];
      const float room = thickness - (rows ? declared.height : declared.width);
      (rows ? at.y : at.x) += m_Alignment == Alignment::Center ? RoundHalfAway(room / 2.0f) : room;
      place(child, declared, at);
    }
    lineStart = last + 1;
    line.clear();
  };
  for (int i = 0; i < count; ++i) {
    UIControl* child = children[i].Get();
    child->MarkLaidOut();
    const bool hidden = child->GetVisibility() == Visibility::Hidden;
    if (!known || hidden) {
      // A hidden child is left where it is; an orientation outside the two
      // starts every child at (0, 0). Either keeps its slot in the line.
      if (aligns) line.emplace_back(0.0f, 0.0f);
      else if (!hidden) place(child, DeclaredSize(*child), Vector2(0.0f, 0.0f));
      continue;
    }
    const Size s = DeclaredSize(*child);
    Vector2 at;
    float ended;
    const bool wrapped = NextPlace(rows, m_Border, limitX, limitY, m_HSpace, m_VSpace, s.width, s.height, c, at, ended);
    if (!aligns) {
      place(child, s, at);
      continue;
    }
    if (wrapped) placeLine(i - 1, ended);
    line.push_back(at);
  }
  if (aligns) placeLine(count - 1, c.line);
  TellResized(resized);
  if (!known || !GetAutoSize() || IsReleasedDuringWalk()) return;
  if (rows) SetRenderHeight(c.y + c.line + m_Border.bottom);
  else SetRenderWidth(c.x + c.line + m_Border.right);
}

void WrapPanel::ArrangeChild(UIControl*) { arrange(); }

}  // namespace Glimmet
