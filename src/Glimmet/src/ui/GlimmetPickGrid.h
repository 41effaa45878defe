// The index a visual with many children keeps of their pick reaches, so
// that a pick tests the few children whose reach can hold the point
// instead of every child: a coarse uniform grid over the union of the
// bounded reaches, each cell listing (highest first) the z-order positions
// of the children whose reach meets it, children that may answer anywhere
// in every cell. A child whose reach went stale after the grid was made
// stays a candidate everywhere (it is "loose") until the grid is made
// again; too many loose children, or any change of the child list or its
// order, lets the grid go (Drop).
//
// The grid knows positions only, never the children: nothing in it can
// outlive a child. Visual owns one per parent of many children and feeds
// it (see Visual::PickAmongChildren).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CorvaneRect.h"
#include "CorvaneVector.h"

namespace Glimmet {

// Where a pick can answer anything of a visual's subtree, in its parent's
// space: a box that every point a pick could answer lies in (a little
// wider than need be, for the rounding of the way back into local
// units), nowhere, or anywhere at all (a shape the box is not worked out
// for: a turned or scaled transform, a hit test of a class's own). Worked
// out again when asked after a change that may move it (Stale); every
// change of a visual marks its ancestors too.
struct PickReach {
  enum State : uint8_t { Stale, Nowhere, Bounded, Anywhere };
  State state = Stale;
  Corvane::Rect box;

  static PickReach Make(State state) {
    PickReach reach;
    reach.state = state;
    return reach;
  }
  static PickReach Box(const Corvane::Rect& box) {
    PickReach reach;
    reach.state = Bounded;
    reach.box = box;
    return reach;
  }
  // Both reaches at once.
  void Join(const PickReach& other) {
    if (other.state == Nowhere || state == Anywhere) return;
    if (state == Nowhere || other.state == Anywhere) {
      *this = other;
      return;
    }
    box.left = std::min(box.left, other.box.left);
    box.top = std::min(box.top, other.box.top);
    box.right = std::max(box.right, other.box.right);
    box.bottom = std::max(box.bottom, other.box.bottom);
  }
  // A point (in the same space) that a pick surely finds nothing at; a
  // point that is not a number is never passed over.
  bool Misses(const Corvane::Vector2& point) const {
    if (state == Nowhere) return true;
    if (state != Bounded) return false;
    return point.x < box.left || point.x > box.right || point.y < box.top || point.y > box.bottom;
  }
};

class PickGrid {
 public:
  // Off: nothing kept. Warm: a pick passed since the last Drop; the next
  // one makes the grid unless too many children moved meanwhile (a parent
  // whose children change between every two picks never pays for a grid).
  // Built: usable. Declined: the cells would take more room than they
  // save; marks count as in Warm.
  enum class State : uint8_t { Off, Warm, Built, Declined };

  State GetState() const { return m_State; }
  // Bumped by every change of the grid or of its loose children: a walk
  // that holds positions taken before a bump must let them go.
  uint32_t GetGeneration() const { return m_Generation; }

  // Off from here on: the child list or its order changed.
  void Drop() {
    m_State = State::Off;
    ++m_Generation;
  }
  // The first pick since Drop.
  void Warm(size_t childCount);
  // The child at z-order position `slot` has a stale reach now. Counted
  // while Warm or Declined (too many and the grid goes Off); once Built,
  // the child turns loose.
  void Mark(uint32_t slot);
  // Makes the grid over the children's reaches, Reaches()[i] the reach of
  // the child at z-order position i, all worked out (none Stale). Built,
  // or Declined when too many cells would list the same children.
  void Build();
  // The owner fills them before Build; kept to reuse the room.
  std::vector<PickReach>& Reaches() { return m_Reaches; }

  // The cell of a point that is a number (x and y not NaN): its entries
  // are Entry(begin) .. Entry(end - 1). Only while Built.
  // Inline: every pick among many children asks it once.
  void CellOf(const Corvane::Vector2& point, uint32_t& begin, uint32_t& end) const {
    const uint32_t cell =
        Axis(point.y, m_Top, m_RowScale, m_Rows) * m_Columns + Axis(point.x, m_Left, m_ColumnScale, m_Columns);
    begin = m_CellStart[cell];
    end = m_CellStart[cell + 1];
  }
  uint32_t Entry(uint32_t at) const { return m_Entries[at]; }
  // The loose children's positions, highest first.
  const std::vector<uint32_t>& Loose() const { return m_Loose; }

 private:
  // The cell column (or row) of a coordinate: monotonic in the coordinate,
  // so a point inside a box lands in one of the box's cells; a point
  // beyond the grid lands in its edge cell.
  static uint32_t Axis(float v, float origin, float scale, uint32_t cells) {
    const float f = (v - origin) * scale;
    if (!(f > 0.0f)) return 0;
    if (f >= float(cells)) return cells - 1;
    return uint32_t(f);
  }
  // More loose (or moving) children than this and the grid is no longer
  // worth keeping.
  size_t MarkLimit() const;

  State m_State = State::Off;
  uint32_t m_Generation = 0;
  // Children the grid was made for (or is warming up for).
  uint32_t m_ChildCount = 0;
  // Marks while Warm or Declined.
  uint32_t m_Marks = 0;
  uint32_t m_Columns = 1;
  uint32_t m_Rows = 1;
  float m_Left = 0.0f;
  float m_Top = 0.0f;
  float m_ColumnScale = 0.0f;
  float m_RowScale = 0.0f;
  // Cell c lists m_Entries[m_CellStart[c] .. m_CellStart[c + 1]).
  std::vector<uint32_t> m_CellStart;
  std::vector<uint32_t> m_Entries;
  std::vector<uint32_t> m_Loose;
  std::vector<uint8_t> m_IsLoose;
  std::vector<PickReach> m_Reaches;
};

}  // namespace Glimmet
