// Brushes against the obvious code: a nine-grid drawn again at the same size
// with four unequal colours against computing its 16 grid points and nine
// quads inline, and a texture brush drawing 1,000 rectangles against pushing
// plain structs of the same fields.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "CorvaneColor.h"
#include "CorvaneRect.h"
#include "GlimmetBrush.h"
#include "GlimmetImage.h"
#include "GlimmetNineGridTextureBrush.h"
#include "GlimmetRenderElement.h"

namespace {

using Corvane::Color;
using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::RenderElement;

class SquareImage : public Glimmet::Image {
 public:
  SquareImage() : Image("square") {}
  bool Load() override { return true; }
  void UnLoad() override {}
  Corvane::Size GetSize() const override { return Corvane::Size(64, 64); }
  void GetTexture(Glimmet::ITexture*& texture, float& x, float& y) override {
    texture = nullptr;
    x = y = 0.0f;
  }
  void LoadFromMemory(const void*, unsigned, unsigned, Glimmet::PixelFormat) override {}
  void LoadToMemory(Glimmet::PixelFormat, void*, unsigned, unsigned) override {}
  bool AlphaHit(const Vector2&) override { return true; }
};

const QuadColor kUnequal(Color(0xFF0000FFu), Color(0xFF00FF00u), Color(0xFFFF0000u), Color(0xFFFFFFFFu));
const Rect kTarget(0, 0, 200, 100);
const Rect kMargin(8, 8, 8, 8);
constexpr int kRectangles = 1000;

void BM_NineGridDraw(benchmark::State& state) {
  RefPointer<SquareImage> image(new SquareImage);
  RefPointer<Glimmet::NineGridTextureBrush> brush(new Glimmet::NineGridTextureBrush("grid", "", kMargin, Rect()));
  brush->SetImage(image.Get());
  Glimmet::RenderElementList list;
  for (auto _ : state) {
    list.clear();
    brush->Draw(kTarget, kUnequal, list);
    benchmark::DoNotOptimize(list.back());
  }
}

// Channel by channel, the bilinear blend of the four corners at (s, t).
uint32_t Bilinear(const QuadColor& c, float s, float t) {
  // Works on the packed value one byte at a time. With s and t in 0..1 each blend stays within
  // 0..255, so a shifted byte can't spill into its neighbour. The conversion truncates: the lowest
  // byte at s = 0.04, t = 0 goes from 255 towards 0, gives 244.8 and is stored as 244.
  uint32_t packed = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto channel = [shift](Color color) { return float((color.value >> shift) & 0xFF); };
    const float top = channel(c.LeftTop) + (channel(c.RightTop) - channel(c.LeftTop)) * s;
    const float bottom = channel(c.LeftBottom) + (channel(c.RightBottom) - channel(c.LeftBottom)) * s;
    packed |= uint32_t(top + (bottom - top) * t) << shift;
  }
  return packed;
}

void BM_NineGridDraw_Baseline(benchmark::State& state) {
  SquareImage image;
  // Drawing code appends to a layer's list that it is handed, as the brush
  // does.
  std::vector<RenderElement> layer;
  std::vector<RenderElement>* handed = &layer;
  // Once the pointer has passed through here the compiler can't assume it still points at the
  // local vector, so the appends below go through memory as they would for a list owned by a
  // caller.
  benchmark::DoNotOptimize(handed);
  std::vector<RenderElement>& list = *handed;
  for (auto _ : state) {
    // Clearing a std::vector keeps its capacity, so only the first rounds pay for allocation.
    list.clear();
    // The margins cut the target at x = 0, 8, 192, 200 and, below, at y = 0, 8, 92, 100. The
    // corner cells keep their 8 x 8 size and the middle ones take up the rest.
    const float xs[4] = {kTarget.left, kTarget.left + kMargin.left, kTarget.right - kMargin.right, kTarget.right};
    const float ys[4] = {kTarget.top, kTarget.top + kMargin.top, kTarget.bottom - kMargin.bottom, kTarget.bottom};
    const Corvane::Size size = image.GetSize();
    // Texture coordinates are in texels, not in 0..1: the 64-wide image is cut at 0, 8, 56, 64.
    const float us[4] = {0, kMargin.left, size.width - kMargin.right, size.width};
    const float vs[4] = {0, kMargin.top, size.height - kMargin.bottom, size.height};
    Vector2 positions[16], texels[16];
    Color colors[16];
    const float width = kTarget.right - kTarget.left, height = kTarget.bottom - kTarget.top;
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        // Grid points are stored row by row, four to a row, so point (row, column) sits at row * 4
        // + column. The quads below rely on this layout.
        positions[row * 4 + column] = Vector2(xs[column], ys[row]);
        texels[row * 4 + column] = Vector2(us[column], vs[row]);
        colors[row * 4 + column] = Color(Bilinear(kUnequal, (xs[column] - kTarget.left) / width,
                                                  (ys[row] - kTarget.top) / height));
      }
    }
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        RenderElement& e = list.emplace_back();
        // Corners go left top, left bottom, right top, right bottom, the order used for positions,
        // texels and colours alike. The cell at row 1, column 2 takes points 6, 10, 7 and 11.
        // Neighbouring cells read the same shared points, so their edges and colours meet exactly.
        const int points[4] = {row * 4 + column, (row + 1) * 4 + column, row * 4 + column + 1,
                               (row + 1) * 4 + column + 1};
        for (int corner = 0; corner < 4; ++corner) {
          e.Positions[corner] = positions[points[corner]];
          e.TexCoords[corner] = texels[points[corner]];
        }
        e.Colors = QuadColor(colors[points[0]], colors[points[1]], colors[points[2]], colors[points[3]]);
        e.Image = &image;
      }
    }
    benchmark::DoNotOptimize(list.back());
  }
}

void BM_TextureBrushDraw(benchmark::State& state) {
  RefPointer<SquareImage> image(new SquareImage);
  RefPointer<Glimmet::TextureBrush> brush(new Glimmet::TextureBrush("texture", ""));
  brush->SetImage(image.Get());
  Glimmet::RenderElementList list;
  // Room for the whole round is made before timing starts, as in the baseline, so growth of the
  // list isn't measured.
  list.reserve(kRectangles);
  for (auto _ : state) {
    list.clear();
    for (int i = 0; i < kRectangles; ++i) {
      // Forty rectangles to a row, 24 apart and 20 wide. The row comes from an integer division
      // made before the conversion to float: i = 999 gives column 39, row 24, so x = 936, y = 576.
      const float x = float(i % 40) * 24.0f, y = float(i / 40) * 24.0f;
      brush->Draw(Rect(x, y, x + 20.0f, y + 20.0f), kUnequal, list);
    }
    benchmark::DoNotOptimize(list.back());
  }
}

// What an element holds, as a plain struct.
struct PlainElement {
  int32_t kind;
  Vector2 positions[4];
  Vector2 texels[4];
  QuadColor colors;
  Glimmet::Image* image;
  bool isText;
};

void BM_TextureBrushDraw_Baseline(benchmark::State& state) {
  // Images are polymorphic: the size comes through the interface.
  SquareImage square;
  Glimmet::Image* image = &square;
  // Hides the concrete class from the compiler, which could otherwise resolve GetSize at compile
  // time and fold the size into constants.
  benchmark::DoNotOptimize(image);
  std::vector<PlainElement> layer;
  std::vector<PlainElement>* handed = &layer;
  benchmark::DoNotOptimize(handed);
  std::vector<PlainElement>& list = *handed;
  list.reserve(kRectangles);
  for (auto _ : state) {
    list.clear();
    for (int i = 0; i < kRectangles; ++i) {
      const float x = float(i % 40) * 24.0f, y = float(i / 40) * 24.0f;
      const Rect r(x, y, x + 20.0f, y + 20.0f);
      // Asked anew for each rectangle, so the baseline pays for one virtual call per element.
      const Corvane::Size size = image->GetSize();
      list.push_back(PlainElement{0,
                                  {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.top}, {r.right, r.bottom}},
                                  {{0, 0}, {0, size.height}, {size.width, 0}, {size.width, size.height}},
                                  kUnequal,
                                  image,
                                  false});
    }
    benchmark::DoNotOptimize(list.back());
  }
}

}  // namespace

BENCHMARK(BM_NineGridDraw);
BENCHMARK(BM_NineGridDraw_Baseline);
BENCHMARK(BM_TextureBrushDraw);
BENCHMARK(BM_TextureBrushDraw_Baseline);
