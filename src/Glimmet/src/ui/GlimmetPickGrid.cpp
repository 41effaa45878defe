#include "GlimmetPickGrid.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Glimmet {

namespace {

// Cells on either axis at most: a grid of about one cell per child needs
// no more for any child list a layout holds, and the cells stay few
// enough to be made again in a moment.
constexpr uint32_t kMaxCellsPerAxis = 64;
// Entries per child (beyond one per cell) a grid may take: past that most
// children span most cells and the grid saves little over the walk.
constexpr size_t kEntriesPerChild = 16;
// The fewest moving children that let a grid go, and one more per so many
// children.
constexpr size_t kMinMarkLimit = 4;
constexpr size_t kChildrenPerMark = 8;

bool CanHold(const PickReach& reach) {
  return reach.state == PickReach::Bounded && reach.box.left <= reach.box.right && reach.box.top <= reach.box.bottom;
}

}  // namespace

size_t PickGrid::MarkLimit() const { return std::max(kMinMarkLimit, m_ChildCount / kChildrenPerMark); }

void PickGrid::Warm(size_t childCount) {
  m_State = State::Warm;
  m_ChildCount = uint32_t(childCount);
  m_Marks = 0;
  ++m_Generation;
}

void PickGrid::Mark(uint32_t slot) {
  ++m_Generation;
  switch (m_State) {
    case State::Off: return;
    case State::Warm:
    case State::Declined:
      if (++m_Marks > MarkLimit()) m_State = State::Off;
      return;
    case State::Built:
      if (slot >= m_ChildCount) {
        Drop();
        return;
      }
      if (m_IsLoose[slot]) return;
      if (m_Loose.size() >= MarkLimit()) {
        Drop();
        return;
      }
      m_IsLoose[slot] = 1;
      m_Loose.insert(std::lower_bound(m_Loose.begin(), m_Loose.end(), slot, std::greater<uint32_t>()), slot);
      return;
  }
}

void PickGrid::Build() {
  ++m_Generation;
  const size_t count = m_Reaches.size();
  m_ChildCount = uint32_t(count);
  m_Marks = 0;
  m_Loose.clear();
  m_IsLoose.assign(count, 0);

  // The union of the boxes a point can lie in, in doubles: its width and
  // height never overflow.
  bool bounded = false;
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  for (const PickReach& reach : m_Reaches) {
    if (!CanHold(reach)) continue;
    const Corvane::Rect& b = reach.box;
    if (!bounded) {
      left = b.left, top = b.top, right = b.right, bottom = b.bottom;
      bounded = true;
      continue;
    }
    left = std::min(left, b.left);
    top = std::min(top, b.top);
    right = std::max(right, b.right);
    bottom = std::max(bottom, b.bottom);
  }
  const double width = double(right) - double(left), height = double(bottom) - double(top);
  // About one cell per child, shaped like the union; one column (row)
  // where it has no width (height).
  m_Columns = m_Rows = 1;
  auto cells = [](double n) { return uint32_t(std::clamp(n, 1.0, double(kMaxCellsPerAxis))); };
  if (width > 0.0 && height > 0.0) {
    m_Columns = cells(std::round(std::sqrt(double(count) * width / height)));
    m_Rows = cells(std::ceil(double(count) / double(m_Columns)));
  } else if (width > 0.0) {
    m_Columns = cells(double(count));
  } else if (height > 0.0) {
    m_Rows = cells(double(count));
  }
  m_Left = left;
  m_Top = top;
  m_ColumnScale = width > 0.0 ? float(double(m_Columns) / width) : 0.0f;
  m_RowScale = height > 0.0 ? float(double(m_Rows) / height) : 0.0f;

  // Each child's block of cells, the same for both passes below.
  const uint32_t cellCount = m_Columns * m_Rows;
  struct Block {
    uint32_t left, top, right, bottom;
  };
  auto blockOf = [this](const PickReach& reach, Block& block) {
    if (reach.state == PickReach::Anywhere) {
      block = Block{0, 0, m_Columns - 1, m_Rows - 1};
      return true;
    }
    if (!CanHold(reach)) return false;
    block = Block{Axis(reach.box.left, m_Left, m_ColumnScale, m_Columns), Axis(reach.box.top, m_Top, m_RowScale, m_Rows),
                  Axis(reach.box.right, m_Left, m_ColumnScale, m_Columns),
                  Axis(reach.box.bottom, m_Top, m_RowScale, m_Rows)};
    return true;
  };

  m_CellStart.assign(cellCount + 1, 0);
  size_t total = 0;
  Block block;
  for (const PickReach& reach : m_Reaches) {
    if (!blockOf(reach, block)) continue;
    for (uint32_t row = block.top; row <= block.bottom; ++row)
      for (uint32_t column = block.left; column <= block.right; ++column) ++m_CellStart[row * m_Columns + column + 1];
    total += size_t(block.right - block.left + 1) * (block.bottom - block.top + 1);
  }
  if (total > kEntriesPerChild * count + cellCount) {
    m_State = State::Declined;
    m_Entries.clear();
    return;
  }
  for (uint32_t cell = 0; cell < cellCount; ++cell) m_CellStart[cell + 1] += m_CellStart[cell];
  m_Entries.resize(total);
  // Highest position first, so that every cell lists its children from
  // the top of the z-order down; the fill count of each cell is its start
  // moved along, put back afterwards.
  for (size_t i = count; i-- > 0;) {
    if (!blockOf(m_Reaches[i], block)) continue;
    for (uint32_t row = block.top; row <= block.bottom; ++row)
      for (uint32_t column = block.left; column <= block.right; ++column)
        m_Entries[m_CellStart[row * m_Columns + column]++] = uint32_t(i);
  }
  for (uint32_t cell = cellCount; cell > 0; --cell) m_CellStart[cell] = m_CellStart[cell - 1];
  m_CellStart[0] = 0;
  m_State = State::Built;
}

}  // namespace Glimmet
