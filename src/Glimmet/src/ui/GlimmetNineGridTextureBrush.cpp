/*
 * Draws an image as nine textured quads, so that its corners keep their pixel size while the edges
 * and the centre stretch. A 4 x 4 grid of positions, texture coordinates and colours is computed
 * first, and the nine pieces then copy their corners from it. Grid and pieces share one memory
 * block, made on the first draw that has something to show. Setters only mark the grid as out of
 * date; Draw compares the remaining inputs and rebuilds before it appends the pieces. Hit testing
 * uses no grid and maps the point back to the image directly.
 */
#include "GlimmetNineGridTextureBrush.h"

#include <new>

#include "CorvaneMath.h"
#include "CorvaneMemoryManager.h"
#include "GlimmetImage.h"

using Corvane::Color;
using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::Vector2;

namespace Glimmet {

CORVANE_IMPLEMENT_RESOURCE_TYPE(NineGridTextureBrush, "NineGridTextureBrush", TextureBrush::GetStaticType());

namespace {

constexpr int kPoints = NineGridTextureBrush::kGridPoints;
constexpr int kPieces = 9;
constexpr size_t kPositionsBytes = sizeof(Vector2) * kPoints;
// Block layout: positions, texture coordinates, colours, then pieces. The offsets in Draw follow
// the same order and must change with it.
constexpr size_t kPiecesOffset = 2 * kPositionsBytes + sizeof(Color) * kPoints;
constexpr size_t kGridBytes = kPiecesOffset + sizeof(RenderElement) * kPieces;
static_assert(kPiecesOffset % alignof(RenderElement) == 0, "pieces follow the grids aligned");
const Color kOpaqueBlack(0xFF000000u);

// Row by row: the last point, row 3 and column 3, has index 15.
int GridIndex(int row, int column) { return row * 4 + column; }

}  // namespace

NineGridTextureBrush::NineGridTextureBrush(const std::string& name, const std::string& imageName, const Rect& margin,
                                           const Rect& border)
    : TextureBrush(name, imageName), m_Margin(margin), m_Border(border) {}

NineGridTextureBrush::~NineGridTextureBrush() {
  // The typed grid and piece pointers point into this one block, so nothing else is freed. It is
  // null if no draw ever needed it.
  if (m_pGridBlock) Corvane::MemoryManager::Free(m_pGridBlock);
}

void NineGridTextureBrush::SetImage(Image* image) {
  // The pieces store the image pointer, so another image needs a rebuild even when its size is the
  // same.
  if (image != GetImage()) m_bCacheDirty = true;
  TextureBrush::SetImage(image);
}

void NineGridTextureBrush::SetMargin(const Rect& margin) {
  if (margin == m_Margin) return;
  m_Margin = margin;
  m_bCacheDirty = true;
}

void NineGridTextureBrush::SetBorder(const Rect& border) {
  if (border == m_Border) return;
  m_Border = border;
  m_bCacheDirty = true;
}

void NineGridTextureBrush::Draw(const Rect& rect, const QuadColor& colors, RenderElementList& list) {
  Image* image = GetImage();
  // Only a rect with both sides zero is skipped; one with a single zero side is still built.
  if ((rect.right == rect.left && rect.bottom == rect.top) || !image) return;
  if (!m_pGridBlock) {
    m_pGridBlock = Corvane::MemoryManager::Malloc(kGridBytes);
    // The pointer stays null, so the next draw tries again.
    if (!m_pGridBlock) return;
    auto* bytes = static_cast<unsigned char*>(m_pGridBlock);
    m_pGridPositions = reinterpret_cast<Vector2*>(bytes);
    m_pGridTexCoords = reinterpret_cast<Vector2*>(bytes + kPositionsBytes);
    m_pGridColors = reinterpret_cast<Color*>(bytes + 2 * kPositionsBytes);
    m_pPieces = reinterpret_cast<RenderElement*>(bytes + kPiecesOffset);
    // The block is raw memory, so each object is constructed in place before it is assigned to.
    for (int i = 0; i < kPoints; ++i) {
      new (&m_pGridPositions[i]) Vector2();
      new (&m_pGridTexCoords[i]) Vector2();
      new (&m_pGridColors[i]) Color(kOpaqueBlack);
    }
    for (int i = 0; i < kPieces; ++i) new (&m_pPieces[i]) RenderElement();
    m_bCacheDirty = true;
    m_CachedRect = rect;
  } else if (rect != m_CachedRect) {
    // One rect is remembered, so a brush drawn by turns at two rects rebuilds each time.
    m_bCacheDirty = true;
    m_CachedRect = rect;
  }
  // The grid also depends on the colours and on the image's size: a new
  // gradient or an image area changed in place must not draw the old grid.
  if (colors != m_BuiltColors || image->GetSize() != m_BuiltImageSize) m_bCacheDirty = true;
  if (m_bCacheDirty) {
    BuildGrid(rect, colors);
    PreparePieces(image);
  }
  list.AppendRun(m_pPieces, kPieces);
}

void NineGridTextureBrush::BuildGrid(const Rect& rect, const QuadColor& colors) {
  const Corvane::Size imageSize = GetImage()->GetSize();
  const float iw = GetImage()->GetWidth(), ih = GetImage()->GetHeight();
  const Rect outer(rect.left - m_Border.left, rect.top - m_Border.top, rect.right + m_Border.right,
                   rect.bottom + m_Border.bottom);
  // Insets count from the outer rect, so the border cancels out on the inner lines. With a rect
  // from 0 to 100, margin 10 and border 2 on both sides, xs is -2, 10, 90, 102.
  const float el = m_Margin.left + m_Border.left, et = m_Margin.top + m_Border.top;
  const float er = m_Margin.right + m_Border.right, eb = m_Margin.bottom + m_Border.bottom;
  // Nothing is clamped: insets wider than the target overlap the corners.
  const float xs[4] = {outer.left, outer.left + el, outer.right - er, outer.right};
  const float ys[4] = {outer.top, outer.top + et, outer.bottom - eb, outer.bottom};
  // In image pixels, with the same insets: an image 30 wide gives 0, 12, 18, 30 in that example.
  const float us[4] = {0.0f, el, iw - er, iw};
  const float vs[4] = {0.0f, et, ih - eb, ih};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      m_pGridPositions[GridIndex(row, column)] = Vector2(xs[column], ys[row]);
      m_pGridTexCoords[GridIndex(row, column)] = Vector2(us[column], vs[row]);
    }
  }
  // Stored before the solid colour return below, so both ways out leave Draw the inputs this grid
  // was built from.
  m_BuiltColors = colors;
  m_BuiltImageSize = imageSize;
  if (colors.IsSolidColor()) {
    for (int i = 0; i < kPoints; ++i) m_pGridColors[i] = colors.LeftTop;
    // Left dirty: the next draw builds again.
    return;
  }
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      const Vector2& p = m_pGridPositions[GridIndex(row, column)];
      Color& color = m_pGridColors[GridIndex(row, column)];
      const bool top = row == 0, bottom = row == 3, left = column == 0, right = column == 3;
      // The four outer corners take the gradient's own colours. The other twelve points are
      // evaluated at their place in the outer rect, so the gradient runs across the border too.
      if (top && left)
        color = colors.LeftTop;
      else if (top && right)
        color = colors.RightTop;
      else if (bottom && left)
        color = colors.LeftBottom;
      else if (bottom && right)
        color = colors.RightBottom;
      else if (top || right)
        color = Brush::CornerColorIn(true, outer, colors, p);
      else if (left || bottom)
        color = Brush::CornerColorIn(false, outer, colors, p);
      else
        color = Brush::CornerColor(outer, colors, p);
    }
  }
  m_bCacheDirty = false;
}

void NineGridTextureBrush::PreparePieces(Image* image) {
  // Piece (row, column) takes grid points (row, column), (row + 1, column),
  // (row, column + 1) and (row + 1, column + 1) as its four corners.
  RenderElement* piece = m_pPieces;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column, ++piece) {
      // Left top, left bottom, right top, right bottom; positions, texture coordinates and colours
      // all use this order. Neighbouring pieces share grid points, so they meet without a gap.
      const int corners[4] = {GridIndex(row, column), GridIndex(row + 1, column), GridIndex(row, column + 1),
                              GridIndex(row + 1, column + 1)};
      piece->Kind = RenderElement::TexturedQuad;
      for (int corner = 0; corner < 4; ++corner) {
        piece->Positions[corner] = m_pGridPositions[corners[corner]];
        piece->TexCoords[corner] = m_pGridTexCoords[corners[corner]];
      }
      piece->Colors = QuadColor(m_pGridColors[corners[0]], m_pGridColors[corners[1]], m_pGridColors[corners[2]],
                                m_pGridColors[corners[3]]);
      piece->Image = image;
    }
  }
}

// The point counts from the rect's left top corner, as only the rect's width and height are used.
bool NineGridTextureBrush::AlphaHitTest(const Rect& rect, const Vector2& point) {
  Image* image = GetImage();
  if (!image) return false;
  // One axis: the band before the margin keeps the image's pixels, the band
  // after it too, and the middle stretches between them.
  const auto axis = [](float x, float length, float image, float before, float after) {
    // With length 100, image 30 and 10 before and after, end is 90. x = 5 gives Ratio(5, 30) and x
    // = 95 gives Ratio(25, 30), both pixel for pixel. x = 50 lies Ratio(40, 80) of the way along
    // the 10 image pixels in the middle.
    const float end = length - after;
    if (x < before) return Ratio(x, image);
    if (x >= end) return Ratio(image + (x - end) - after, image);
    return Ratio(before + (image - before - after) * Ratio(x - before, end - before), image);
  };
  const float u = axis(point.x, rect.right - rect.left, image->GetWidth(), m_Margin.left, m_Margin.right);
  const float v = axis(point.y, rect.bottom - rect.top, image->GetHeight(), m_Margin.top, m_Margin.bottom);
  return HitImage(u, v);
}

}  // namespace Glimmet
