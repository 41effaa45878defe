// A nine-patch frame: the image cut along both axes into a three-by-three
// grid whose corners keep their size, whose edges stretch along one axis and
// whose centre stretches along both. A border draws the frame beyond the
// target rectangle (shadows, glows).
//
// The 4 x 4 grid of piece corners (positions, texture coordinates, colours)
// and the nine pieces made from it are kept between draws, so a control
// redrawn at the same size with the same four unequal colours only copies
// nine prepared pieces. Four equal colours rebuild on every draw, which is
// cheap and shows a new colour at once.
#pragma once

#include <cstdint>
#include <string>

#include "GlimmetBrush.h"

namespace Glimmet {

class NineGridTextureBrush : public TextureBrush {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  static constexpr int kGridPoints = 16;

  // Margin: the widths of the four edge bands, in image pixels and target
  // units alike. Border: how far the frame reaches beyond the target.
  NineGridTextureBrush(const std::string& name, const std::string& imageName, const Corvane::Rect& margin,
                       const Corvane::Rect& border);
  ~NineGridTextureBrush() override;
  NineGridTextureBrush(const NineGridTextureBrush&) = delete;
  NineGridTextureBrush& operator=(const NineGridTextureBrush&) = delete;

  void SetImage(Image* image) override;

  void DrawClipped(const Corvane::Rect&, const Corvane::QuadColor&, const Corvane::Vector2&, const Corvane::Vector2&,
                   const Corvane::Vector2&, RenderElementList&) override {}
  // Nine pieces, row by row from the top-left one.
  void Draw(const Corvane::Rect& rect, const Corvane::QuadColor& colors, RenderElementList& list) override;
  // Only the margin counts, not the border.
  bool AlphaHitTest(const Corvane::Rect& rect, const Corvane::Vector2& point) override;

  const Corvane::Rect& GetMargin() const { return m_Margin; }
  // Shows at the next draw.
  void SetMargin(const Corvane::Rect& margin);
  const Corvane::Rect& GetBorder() const { return m_Border; }
  // Shows at the next draw.
  void SetBorder(const Corvane::Rect& border);

  // Whether the next draw builds the grid afresh.
  bool IsCacheDirty() const { return m_bCacheDirty; }
  // Whether the grid exists (made at the first draw of a non-empty target).
  bool HasGrid() const { return m_pGridPositions != nullptr; }

 private:
  // The grid from the rectangle, the colours, the margin, the border and
  // the image, then the pieces from the grid.
  void BuildGrid(const Corvane::Rect& rect, const Corvane::QuadColor& colors);
  void PreparePieces(Image* image);

  Corvane::Rect m_Margin;
  Corvane::Rect m_Border;
  bool m_bCacheDirty = true;
  Corvane::Rect m_CachedRect;
  // What the kept grid was built from besides the rectangle.
  Corvane::QuadColor m_BuiltColors;
  Corvane::Size m_BuiltImageSize;
  // One block from the engine allocator, made once and freed with the
  // brush: 16 positions, 16 texture coordinates, 16 colours, and the nine
  // pieces row by row from the top-left one.
  void* m_pGridBlock = nullptr;
  Corvane::Vector2* m_pGridPositions = nullptr;
  Corvane::Vector2* m_pGridTexCoords = nullptr;
  Corvane::Color* m_pGridColors = nullptr;
  RenderElement* m_pPieces = nullptr;
};

}  // namespace Glimmet
