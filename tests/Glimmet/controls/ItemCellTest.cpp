// The item cell: the triangles of its cool-down cover as a recording brush
// receives them (a 64 x 64 cell, the time given in exact steps), the
// mended cool-down faults, its rows by text, CheckChangedEvent, the icon's
// use, and where the count and the label go on a font of known sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "FontFakes.h"
#include "GlimmetBrush.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetItemCell.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::ItemCell;
using Glimmet::RenderCache;
using Glimmet::RenderElement;
using Triangle = std::vector<Vector2>;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Keeps every triangle it is asked to cover, and draws nothing.
class RecordingBrush : public Glimmet::Brush {
 public:
  RecordingBrush() : Brush("recording") {}
  bool Load() override { return true; }
  void UnLoad() override {}
  void DrawClipped(const Rect& rect, const Corvane::QuadColor&, const Vector2& p0, const Vector2& p1,
                   const Vector2& p2, Glimmet::RenderElementList&) override {
    rects.push_back(rect);
    triangles.push_back({p0, p1, p2});
  }
  void Draw(const Rect&, const Corvane::QuadColor&, Glimmet::RenderElementList&) override {}
  bool AlphaHitTest(const Rect&, const Vector2&) override { return false; }

  std::vector<Rect> rects;
  std::vector<Triangle> triangles;
};

// Points of the 64 x 64 cell.
const Vector2 TL(0, 0), T(32, 0), TR(64, 0), R(64, 32), BR(64, 64), B(32, 64), BL(0, 64), L(0, 32), C(32, 32);

class ItemCellCooling : public testing::Test {
 protected:
  void SetUp() override {
    m_Cell = static_cast<ItemCell*>(m_UI.CreateControl("ItemCell"));
    m_Cell->SetSize(64, 64);
    m_Cell->Update(0.0f);
    m_Brush = new RecordingBrush();
    m_Cell->SetCoolingBrush(m_Brush.Get());
  }
  // Updates in steps of 0.5 s (exact in binary) for `seconds`, then builds
  // the content layer as drawing would; the triangles the brush got.
  std::vector<Triangle> Run(float seconds) {
    for (float t = 0.0f; t < seconds; t += 0.5f) m_Cell->Update(0.5f);
    m_Brush->triangles.clear();
    m_Cell->GetRenderCache()->ClearLayer(RenderCache::Content);
    m_Cell->BuildContentLayer();
    return m_Brush->triangles;
  }

  Glimmet::UISystem m_UI;
  RefPointer<ItemCell> m_Cell;
  RefPointer<RecordingBrush> m_Brush;
};

TEST_F(ItemCellCooling, TheCoverFollowsTheOctantTableAndEndsSilently) {
  m_Cell->SetCoolingTime(4.0f);
  EXPECT_FALSE(m_Cell->IsinCooling());
  m_Cell->StartCooling();
  EXPECT_TRUE(m_Cell->IsinCooling());
  // At once: the first row with E on the top edge's middle.
  EXPECT_EQ(Run(0.0f), (std::vector<Triangle>{{TL, C, L}, {T, C, TL}, {L, B, BL}, {C, B, L}, {C, BR, B},
                                              {R, BR, C}, {C, TR, R}, {T, TR, C}}));
  // 1 s: a quarter turn, the "up to a quarter" row, E on R.
  EXPECT_EQ(Run(1.0f), (std::vector<Triangle>{{TL, C, L}, {T, C, TL}, {L, B, BL}, {C, B, L}, {C, BR, B},
                                              {R, BR, C}, {R, R, C}}));
  EXPECT_EQ(m_Brush->rects.back(), Rect(0, 0, 64, 64));
  // 2 s: half a turn, the left half covered, E on B.
  EXPECT_EQ(Run(1.0f), (std::vector<Triangle>{{TL, C, L}, {T, C, TL}, {L, B, BL}, {C, B, L}, {B, B, C}}));
  // 4 s: over, nothing drawn.
  EXPECT_EQ(Run(2.0f), std::vector<Triangle>());
  EXPECT_FALSE(m_Cell->IsinCooling());
  EXPECT_EQ(m_Cell->GetCrossTime(), 4.0f);

  // Stopped mid-way: over at once.
  m_Cell->StartCooling();
  EXPECT_EQ(Run(1.0f).size(), 7u);
  m_Cell->StopCooling();
  EXPECT_EQ(m_Cell->GetCrossTime(), ItemCell::kNotCooling);
  EXPECT_EQ(Run(0.0f), std::vector<Triangle>());
}

TEST_F(ItemCellCooling, ANewCoolingTimeMovesTheEndNotThePace) {
  m_Cell->SetCoolingTime(4.0f);
  m_Cell->StartCooling();
  Run(2.0f);
  m_Cell->SetCoolingTime(8.0f);
  // 3 s: three quarters of a turn at the old pace, E on L.
  EXPECT_EQ(Run(1.0f), (std::vector<Triangle>{{TL, C, L}, {T, C, TL}, {L, L, C}}));
  // Past a whole turn the cover stays on the cell's border (E at T) until
  // the end at 8 s.
  for (float step : {1.5f, 2.0f, 1.0f}) {
    const std::vector<Triangle> triangles = Run(step);
    ASSERT_EQ(triangles.size(), 1u) << step;
    EXPECT_EQ(triangles[0], (Triangle{T, T, C})) << step;
  }
  EXPECT_EQ(Run(0.5f), std::vector<Triangle>());
  // A restart takes the pace of the time now set: a quarter turn in 2 s.
  m_Cell->StartCooling();
  EXPECT_EQ(Run(2.0f).back(), (Triangle{R, R, C}));
}

TEST_F(ItemCellCooling, ACoolDownResumedThroughCrossTimeTurnsAtItsTimesPace) {
  m_Cell->SetCoolingTime(4.0f);
  m_Cell->SetCrossTime(1.0f);
  EXPECT_TRUE(m_Cell->IsinCooling());
  EXPECT_EQ(Run(0.0f).back(), (Triangle{R, R, C}));
  EXPECT_EQ(Run(1.0f).back(), (Triangle{B, B, C}));
  m_Cell->SetCrossTime(kNaN);  // counts as 0: the whole cover again
  EXPECT_EQ(Run(0.0f).size(), 8u);
}

TEST_F(ItemCellCooling, NoTimeNoSweepAndNoBrushNoCover) {
  for (float time : {0.0f, -2.0f, kNaN}) {
    m_Cell->SetCoolingTime(time);
    m_Cell->StartCooling();
    EXPECT_FALSE(m_Cell->IsinCooling()) << time;
    EXPECT_EQ(Run(0.5f), std::vector<Triangle>()) << time;
    EXPECT_EQ(m_Cell->GetCoolingTime(), std::isnan(time) ? 0.0f : time);
  }
  m_Cell->SetCoolingTime(4.0f);
  m_Cell->SetCoolingBrush(nullptr);
  m_Cell->StartCooling();
  EXPECT_EQ(Run(1.0f), std::vector<Triangle>());
  EXPECT_TRUE(m_Cell->GetRenderCache()->GetElementList(RenderCache::Content).empty());
  EXPECT_TRUE(m_Cell->IsinCooling());
}

TEST(ItemCellRows, DefaultsAndTextForms) {
  Glimmet::UISystem ui;
  RefPointer<ItemCell> cell(static_cast<ItemCell*>(ui.CreateControl("ItemCell")));
  struct Row {
    const char* name;
    const char* initial;
    const char* set;
    const char* read;
  } const rows[] = {
      {"CoolingTime", "5.00", "2.5", "2.50"},
      {"CoolingTime", "2.50", "inf", "2.50"},  // a number that is none is refused
      {"Checked", "false", "True", "true"},
      {"Checked", "true", "yes", "false"},
      {"ItemNum", "0", "12", "12"},
      {"ItemNum", "12", "many", "0"},
      {"IconMargin", "L:0.000000 T:0.000000 R:0.000000 B:0.000000", "L:4 T:2 R:2 B:1",
       "L:4.000000 T:2.000000 R:2.000000 B:1.000000"},
      {"IconMargin", "L:4.000000 T:2.000000 R:2.000000 B:1.000000", "L:4 T:nan R:2 B:1",
       "L:4.000000 T:2.000000 R:2.000000 B:1.000000"},
      {"ItemNumTextColor", "0xffffffff", "0xff0000ff", "0xff0000ff"},
      {"TextColor", "0xffffffff", "LT:0x1 LB:0x2 RT:0x3 RB:0x4", "LT:0x1 LB:0x2 RT:0x3 RB:0x4"},
      {"Text", "", "药水", "药水"},
      {"CheckedBrush", "", "GlimmetSystem.Red", "GlimmetSystem.Red"},
      {"CoolingBrush", "", "GlimmetSystem.Black", "GlimmetSystem.Black"},
      {"ItemNumFont", "", "no such font", ""},
      {"TextFont", "", "", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(cell->GetPropertyValue(row.name), row.initial) << row.name;
    cell->SetPropertyValue(row.name, row.set);
    EXPECT_EQ(cell->GetPropertyValue(row.name), row.read) << row.name << " = " << row.set;
  }
  // Colours blend per channel.
  for (const char* row : {"TextColor", "ItemNumTextColor"})
    EXPECT_EQ(cell->FindProperty(row)->Interpolation("0xff000000", "0xff0000ff", 0.5f), "0xff000080") << row;
}

TEST(ItemCellChecked, EachChangeRaisesOneEventNamingTheCell) {
  Glimmet::UISystem ui;
  RefPointer<ItemCell> cell(static_cast<ItemCell*>(ui.CreateControl("ItemCell")));
  struct Log {
    std::vector<std::pair<Glimmet::UIControl*, Glimmet::UIControl*>> raised;
    void OnEvent(Glimmet::UIEventArgs* args) {
      auto* control = static_cast<Glimmet::UIControlEventArgs*>(args);
      raised.push_back({control->m_pControl, control->m_pOriginalControl});
    }
  } log;
  cell->SubscribeEvent(ItemCell::CheckChangedEvent, {Glimmet::UIEventHandler(&log, &Log::OnEvent)});
  cell->SetChecked(true);
  cell->SetChecked(true);
  cell->SetPropertyValue("Checked", "true");
  ASSERT_EQ(log.raised.size(), 1u);
  EXPECT_EQ(log.raised[0].first, cell.Get());
  EXPECT_EQ(log.raised[0].second, cell.Get());
  cell->SetPropertyValue("Checked", "false");
  EXPECT_EQ(log.raised.size(), 2u);
  EXPECT_FALSE(cell->GetChecked());
  // Muted: the state changes, nothing is raised.
  cell->SetEventMuteFlag(true);
  cell->SetChecked(true);
  EXPECT_TRUE(cell->GetChecked());
  EXPECT_EQ(log.raised.size(), 2u);
}

TEST(ItemCellImage, TheCellHoldsOneUseOfItsIconUntilItGoes) {
  Glimmet::ImageManager images;
  Glimmet::UISystem ui;
  Glimmet::Image* sword = ui.CreateFileImage("sword", "sword.png", Rect(0, 0, 32, 16));
  Glimmet::Image* shield = ui.CreateFileImage("shield", "shield.png", Rect(0, 0, 16, 16));
  RefPointer<ItemCell> cell(static_cast<ItemCell*>(ui.CreateControl("ItemCell")));
  cell->SetImage("sword");
  EXPECT_EQ(cell->GetImage(), sword);
  EXPECT_EQ(sword->GetRefCount(), 1);
  EXPECT_EQ(cell->GetPropertyValue("Image"), "sword");
  cell->SetPropertyValue("Image", "shield");
  EXPECT_EQ(sword->GetRefCount(), 0);
  EXPECT_EQ(shield->GetRefCount(), 1);
  // A name of no image shows the empty image, not the last icon.
  cell->SetImage("nope");
  EXPECT_EQ(cell->GetImage(), images.GetEmptyImage());
  EXPECT_EQ(shield->GetRefCount(), 0);
  cell->SetImageObject(sword);
  // The icon stretched over the margin's inside, the whole image mapped.
  cell->SetSize(64, 48);
  cell->SetIconMargin(Rect(4, 2, 6, 8));
  cell->Update(0.0f);
  RenderCache& cache = *cell->GetRenderCache();
  cache.ClearLayer(RenderCache::Background);
  cell->BuildBackgroundLayer();
  ASSERT_EQ(cache.GetElementList(RenderCache::Background).size(), 1u);
  const RenderElement& icon = cache.GetElementList(RenderCache::Background)[0];
  EXPECT_EQ(icon.Image, sword);
  const Vector2 corners[4] = {{4, 2}, {4, 40}, {58, 2}, {58, 40}};
  const Vector2 texels[4] = {{0, 0}, {0, 16}, {32, 0}, {32, 16}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(icon.Positions[i], corners[i]) << i;
    EXPECT_EQ(icon.TexCoords[i], texels[i]) << i;
  }
  // The cell going gives its use back.
  EXPECT_EQ(sword->GetRefCount(), 1);
  cache.ClearLayer(RenderCache::Background);
  cell.Reset();
  EXPECT_EQ(sword->GetRefCount(), 0);
}

// The fake font with digits, which the counts need.
class DigitFont : public GlimmetTest::FakeFont {
 public:
  bool IsCodepointAvailable(unsigned c) const override {
    return (c >= '0' && c <= '9') || FakeFont::IsCodepointAvailable(c);
  }
};

// The text elements of the overlay, and those the font draws at `at`.
std::vector<RenderElement> TextElements(const Glimmet::RenderElementList& list) {
  std::vector<RenderElement> text;
  for (const RenderElement& element : list)
    if (element.IsText) text.push_back(element);
  return text;
}

TEST(ItemCellTexts, TheCountSitsLowerRightAndTheLabelUpperLeftOfTheIconArea) {
  Glimmet::UISystem ui;
  RefPointer<DigitFont> font(new DigitFont());
  RefPointer<ItemCell> cell(static_cast<ItemCell*>(ui.CreateControl("ItemCell")));
  cell->SetSize(64, 64);
  cell->SetIconMargin(Rect(4.5f, 2.5f, 5.5f, 6.5f));
  cell->SetItemNumFontObject(font.Get());
  cell->SetTextFontObject(font.Get());
  cell->Update(0.0f);
  RenderCache& cache = *cell->GetRenderCache();
  auto overlay = [&] {
    cache.ClearLayer(RenderCache::Overlay);
    cell->BuildOverlayLayer();
    return TextElements(cache.GetElementList(RenderCache::Overlay));
  };
  auto drawn = [&](const Glimmet::TextLineLayout& layout, const Vector2& at) {
    RenderCache scratch;
    font->DrawText(scratch, RenderCache::Overlay, layout, at, Corvane::QuadColor());
    return TextElements(scratch.GetElementList(RenderCache::Overlay));
  };
  // No count and no label.
  for (int count : {0, -3}) {
    cell->SetItemNum(count);
    EXPECT_TRUE(overlay().empty()) << count;
  }
  cell->SetItemNum(12);
  const Glimmet::TextLineLayout& count = cell->GetItemNumLayout();
  ASSERT_EQ(count.m_Width, 20.0f);
  ASSERT_EQ(count.m_Height, 20.0f);
  // x = 64 - 5.5 - 20 as it stands; y = 64 - 6.5 - 20 = 37.5 rounded away.
  std::vector<RenderElement> expected = drawn(count, Vector2(38.5f, 38.0f));
  ASSERT_EQ(expected.size(), 2u);
  std::vector<RenderElement> got = overlay();
  ASSERT_EQ(got.size(), 2u);
  for (size_t i = 0; i < 2; ++i)
    for (int corner = 0; corner < 4; ++corner)
      EXPECT_EQ(got[i].Positions[corner], expected[i].Positions[corner]) << i << " " << corner;

  // The label at the margin's left and top, rounded; the count unchanged.
  cell->SetItemNum(0);
  cell->SetText("Ab");
  expected = drawn(cell->GetTextLayout(), Vector2(5.0f, 3.0f));
  got = overlay();
  ASSERT_EQ(got.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(got[i].Positions[0], expected[i].Positions[0]) << i;
  cell->SetText("");
  EXPECT_TRUE(overlay().empty());
}

TEST(ItemCellTexts, WithoutAnyFontNothingIsDrawn) {
  Glimmet::UISystem ui;
  ui.DestroyAllFont();
  ASSERT_EQ(ui.GetDefaultFont(), nullptr);
  RefPointer<ItemCell> cell(static_cast<ItemCell*>(ui.CreateControl("ItemCell")));
  cell->SetSize(64, 64);
  cell->SetItemNum(7);
  cell->SetText("药水");
  cell->SetCheckedBrush(nullptr);
  cell->Update(0.0f);
  cell->GetRenderCache()->ClearLayer(RenderCache::Overlay);
  cell->BuildOverlayLayer();
  EXPECT_TRUE(cell->GetRenderCache()->GetElementList(RenderCache::Overlay).empty());
  EXPECT_EQ(cell->GetText(), "药水");
}

}  // namespace
