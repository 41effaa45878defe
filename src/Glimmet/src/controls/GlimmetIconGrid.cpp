/*
 * Arranges a panel's children as equal cells in rows or columns and starts a new line where the
 * next cell would pass the end margin. The setters store through StoreArranged together with the
 * property's row, and those taking numbers first drop a value that is not finite. ArrangeChildren
 * places the cells in a single walk: a visible child is sized, laid out, then placed by the size
 * it came out with. Handlers may run during that walk, so the children are held and their parent
 * is checked again.
 */
#include "GlimmetIconGrid.h"

#include <algorithm>
#include <vector>

#include "GlimmetUIValue.h"

namespace Glimmet {

using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(IconGrid);

// Must stay above the rows below: statics of one file are initialised in order, and the rows are
// built with this declaration.
UIDeclaration IconGrid::ms_Declaration{"IconGrid"};
decltype(IconGridProperty::Orientation) IconGridProperty::Orientation{IconGrid::ms_Declaration, "Orientation"};
decltype(IconGridProperty::StartPos) IconGridProperty::StartPos{IconGrid::ms_Declaration, "StartPos"};
decltype(IconGridProperty::EndPos) IconGridProperty::EndPos{IconGrid::ms_Declaration, "EndPos"};
decltype(IconGridProperty::CellWidth) IconGridProperty::CellWidth{IconGrid::ms_Declaration, "CellWidth"};
decltype(IconGridProperty::CellHeight) IconGridProperty::CellHeight{IconGrid::ms_Declaration, "CellHeight"};
decltype(IconGridProperty::CellHSpace) IconGridProperty::CellHSpace{IconGrid::ms_Declaration, "CellHSpace"};
decltype(IconGridProperty::CellVSpace) IconGridProperty::CellVSpace{IconGrid::ms_Declaration, "CellVSpace"};

IconGrid::IconGrid() = default;

IconGrid::~IconGrid() = default;

void IconGrid::SetOrientation(Orientation::TYPE orientation) {
  StoreArranged(m_Orientation, orientation, IconGridProperty::Orientation);
}
void IconGrid::SetStartPos(const Vector2& start) {
  if (start.IsFinite()) StoreArranged(m_StartPos, start, IconGridProperty::StartPos);
}
void IconGrid::SetEndPos(const Vector2& end) {
  if (end.IsFinite()) StoreArranged(m_EndPos, end, IconGridProperty::EndPos);
}
void IconGrid::SetCellWidth(float width) {
  if (IsFiniteValue(width)) StoreArranged(m_CellWidth, width, IconGridProperty::CellWidth);
}
void IconGrid::SetCellHeight(float height) {
  if (IsFiniteValue(height)) StoreArranged(m_CellHeight, height, IconGridProperty::CellHeight);
}
// A NaN let through would make x NaN after the first cell of a row, and as comparisons with NaN
// are false the row would never wrap. A negative space is accepted and makes cells overlap.
void IconGrid::SetCellHSpace(float space) {
  if (IsFiniteValue(space)) StoreArranged(m_CellHSpace, space, IconGridProperty::CellHSpace);
}
void IconGrid::SetCellVSpace(float space) {
  if (IsFiniteValue(space)) StoreArranged(m_CellVSpace, space, IconGridProperty::CellVSpace);
}

void IconGrid::ArrangeChildren() {
  const KeepAlive alive(*this);
  const Size own = GetRenderSize();
  const float limitX = own.width - m_EndPos.x;
  const float limitY = own.height - m_EndPos.y;
  const bool rows = m_Orientation == Orientation::Horizontal;
  const bool columns = m_Orientation == Orientation::Vertical;
  float x = m_StartPos.x, y = m_StartPos.y;
  // The farthest edge reached across the flow so far: the lowest bottom in rows, the rightmost
  // side in columns. The next line starts from it, so a child taller than CellHeight pushes the
  // next row down.
  float far = rows ? m_StartPos.y : m_StartPos.x;
  // Held: a cell resized runs its handlers, which may change the children
  // or drop one.
  const std::vector<RefPointer<UIControl>> children(GetLogicChildrenBegin(), GetLogicChildrenEnd());
  for (const RefPointer<UIControl>& held : children) {
    UIControl* child = held.Get();
    // A handler of an earlier cell may have taken this child out; the held pointer keeps it alive
    // but it is no longer the grid's to place.
    if (child->GetLogicParent() != this) continue;
    if (child->GetVisibility() == Visibility::Hidden) {
      child->MarkLaidOut();
      continue;
    }
    child->SetSize(m_CellWidth, m_CellHeight);
    LayoutAsRoot(child);
    // Asked again because the child's own resizing and layout may have moved it elsewhere.
    if (child->GetLogicParent() != this) continue;
    const Size& s = child->GetRenderSize();
    const float w = FiniteOrZero(s.width), h = FiniteOrZero(s.height);
    if (rows) {
      // With a width of 100, no margins and the default 32 and 8, cells go to x 0 and 40; the
      // third would end at 112, so it goes to x 0, y 32 + 8 = 40. In a grid 20 wide even the first
      // cell wraps, to y 8.
      if (x + w > limitX) {
        x = m_StartPos.x;
        y = far + m_CellVSpace;
      }
      child->SetLayoutPoint(Vector2(x, y));
      x += w + m_CellHSpace;
      far = std::max(far, y + h);
    } else if (columns) {
      if (y + h > limitY) {
        y = m_StartPos.y;
        x = far + m_CellHSpace;
      }
      child->SetLayoutPoint(Vector2(x, y));
      y += h + m_CellVSpace;
      far = std::max(far, x + w);
    }
  }
}

void IconGrid::ArrangeChild(UIControl*) { arrange(); }

}  // namespace Glimmet
