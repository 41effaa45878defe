/*
 * Keeps the elements of a layer together with counted references to their images. A clear swaps
 * the finished fill's holds into the spares and releases the spares that fill had not taken back,
 * and Hold moves a matching spare over before it creates a reference. The version marks points
 * after which an index may name a different element.
 */
#include "GlimmetRenderElement.h"

#include <utility>

#include "GlimmetImage.h"

namespace Glimmet {

RenderElementList::RenderElementList() = default;
RenderElementList::RenderElementList(const RenderElementList& other) = default;

RenderElementList& RenderElementList::operator=(const RenderElementList& other) {
  if (this != &other) {
    m_Elements = other.m_Elements;
    m_Holds = other.m_Holds;
    m_Spares = other.m_Spares;
    m_LastHeld = other.m_LastHeld;
    // The version counts on from this list's own value, not the source's: two lists both at 4
    // would otherwise look unchanged to a reader that remembered 4.
    ++m_Version;
  }
  return *this;
}

RenderElementList::RenderElementList(RenderElementList&& other) noexcept
    : m_Elements(std::move(other.m_Elements)),
      m_Holds(std::move(other.m_Holds)),
      m_Spares(std::move(other.m_Spares)),
      m_LastHeld(other.m_LastHeld) {
  other.m_Elements.clear();
  other.m_Holds.clear();
  other.m_Spares.clear();
  // Left set, this would make the emptied list skip Hold for the next element of that image.
  other.m_LastHeld = nullptr;
}

RenderElementList& RenderElementList::operator=(RenderElementList&& other) noexcept {
  if (this != &other) {
    m_Elements = std::move(other.m_Elements);
    m_Holds = std::move(other.m_Holds);
    m_Spares = std::move(other.m_Spares);
    m_LastHeld = other.m_LastHeld;
    ++m_Version;
    other.m_Elements.clear();
    other.m_Holds.clear();
    other.m_Spares.clear();
    other.m_LastHeld = nullptr;
    ++other.m_Version;
  }
  return *this;
}

RenderElementList::~RenderElementList() = default;

void RenderElementList::clear() {
  // An empty layer is cleared every time its control redraws.
  if (m_Elements.empty() && m_Holds.empty() && m_Spares.empty()) return;
  ++m_Version;
  m_Elements.clear();
  // What the fill just ended did not take back is no longer drawn here.
  m_Spares.swap(m_Holds);
  m_Holds.clear();
  // The old holds are spares now, so the next element must go through Hold even for the same
  // image.
  m_LastHeld = nullptr;
}

void RenderElementList::ClearInto(std::vector<RenderElement>& previous) {
  // The caller's old buffer becomes the storage of the next fill, so both allocations are reused.
  previous.swap(m_Elements);
  m_Elements.clear();
  ++m_Version;
  m_Spares.swap(m_Holds);
  m_Holds.clear();
  m_LastHeld = nullptr;
}

void RenderElementList::Hold(Image* image) {
  m_LastHeld = image;
  for (size_t i = 0; i < m_Spares.size(); ++i) {
    if (m_Spares[i] == image) {
      m_Holds.push_back(std::move(m_Spares[i]));
      // Spares have no order to keep, so the last one fills the hole.
      m_Spares[i] = std::move(m_Spares.back());
      m_Spares.pop_back();
      return;
    }
  }
  m_Holds.emplace_back(image);
}

}  // namespace Glimmet
