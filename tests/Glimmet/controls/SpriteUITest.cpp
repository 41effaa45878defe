// The image control: which image and area it shows, when it resizes to
// them, and the one quad a recording renderer is handed for it, over the
// rectangle or the base shape, with the control's vertex colours and never
// its Background brush.
#include <gtest/gtest.h>

#include <vector>

#include "GlimmetImage.h"
#include "GlimmetSpriteUI.h"
#include "GlimmetUISystem.h"
#include "../RenderFakes.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;
using Glimmet::RenderItem;
using Glimmet::SpriteUI;

class Sprite2D : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.SetRenderer(&renderer);
    sprite = static_cast<SpriteUI*>(ui.CreateControl("SpriteUI"));
    ASSERT_NE(sprite.Get(), nullptr);
  }
  void TearDown() override {
    sprite.Reset();
    ui.SetRenderer(nullptr);
  }
  // One frame through the renderer: the quads it was handed.
  std::vector<RenderItem> Frame() {
    sprite->Update(0.0f);
    renderer.ClearRenderList();
    sprite->Render(1.0f);
    std::vector<RenderItem> items;
    for (const RenderItem* item : renderer.GetRenderList())
      if (!item->IsSpecial()) items.push_back(*item);
    return items;
  }
  static Vector2 At(const RenderItem& item, int corner) {
    return Vector2(item.Quad.Corners[corner].x, item.Quad.Corners[corner].y);
  }

  GlimmetTest::RecordingRenderer renderer;
  Glimmet::UISystem ui;
  RefPointer<SpriteUI> sprite;
};

TEST_F(Sprite2D, ANewImageSizesTheControlAndTheSameNameOnlyMovesTheArea) {
  EXPECT_TRUE(sprite->GetAutoSize());
  EXPECT_FALSE(sprite->GetCustomVertex());
  EXPECT_EQ(sprite->GetClassType()->GetTypeName(), std::string("SpriteUI"));
  sprite->SetImage("hero.png");  // the fake textures are 64 x 32
  EXPECT_EQ(sprite->GetSize(), Size(64, 32));
  std::vector<RenderItem> items = Frame();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(At(items[0], 0), Vector2(0, 0));
  EXPECT_EQ(At(items[0], 3), Vector2(64, 32));
  EXPECT_EQ(items[0].TexCoords[3], Vector2(64, 32));

  // An area of the same file: the size stays, the area is stretched over it.
  sprite->SetImageEx("hero.png", Rect(0, 0, 16, 16));
  EXPECT_EQ(sprite->GetSize(), Size(64, 32));
  items = Frame();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].TexCoords[0], Vector2(0, 0));
  EXPECT_EQ(items[0].TexCoords[1], Vector2(0, 16));
  EXPECT_EQ(items[0].TexCoords[2], Vector2(16, 0));
  EXPECT_EQ(At(items[0], 3), Vector2(64, 32));
  // The same name and area again change nothing; back to all zero is the
  // whole file again.
  EXPECT_FALSE(sprite->HasFlag(Glimmet::UIControl::FLAG_BACKGROUND_DIRTY));
  sprite->SetImageEx("hero.png", Rect(0, 0, 16, 16));
  EXPECT_FALSE(sprite->HasFlag(Glimmet::UIControl::FLAG_BACKGROUND_DIRTY));
  sprite->SetImage("hero.png");
  EXPECT_EQ(Frame().at(0).TexCoords[3], Vector2(64, 32));

  // AutoSize acts on the next new image only; off, a new image keeps the size.
  sprite->SetAutoSize(false);
  sprite->SetImageEx("other.png", Rect(8, 8, 24, 16));
  EXPECT_EQ(sprite->GetSize(), Size(64, 32));
  sprite->SetSize(10, 10);
  sprite->SetAutoSize(true);
  EXPECT_EQ(sprite->GetSize(), Size(10, 10));
  sprite->SetImage("third.png");
  EXPECT_EQ(sprite->GetSize(), Size(64, 32));
  // The control holds one use of its own image.
  EXPECT_EQ(sprite->GetImage()->GetRefCount(), 1);
}

TEST_F(Sprite2D, AnEmptyNameDrawsNothingNotEvenTheBackground) {
  ASSERT_NE(ui.CreateResourceGroup("Skin"), nullptr);
  ASSERT_NE(ui.CreateSolidColorBrush("Skin", "Face", Corvane::QuadColor(Corvane::Color(0xFF0000FFu))), nullptr);
  sprite->SetBackground("Face", "Skin");
  sprite->SetSize(40, 40);
  EXPECT_TRUE(Frame().empty());
  sprite->SetImage("hero.png");
  EXPECT_EQ(Frame().size(), 1u);  // the image alone
  sprite->SetImage("");
  EXPECT_EQ(sprite->GetImage(), nullptr);
  EXPECT_EQ(sprite->GetSize(), Size(64, 32));
  EXPECT_TRUE(Frame().empty());
  // Nothing to move an area of.
  sprite->SetImageEx("", Rect(0, 0, 4, 4));
  EXPECT_TRUE(Frame().empty());
}

TEST_F(Sprite2D, TheBaseShapeCarriesTheQuadUntilCustomVertexIsOff) {
  sprite->SetImage("hero.png");
  sprite->SetVertexColor(Corvane::Color(0xFF0000FFu));
  Frame();
  // A parallelogram, and the same with left and right swapped.
  struct Case {
    Vector2 corners[4];
  } const cases[] = {
      {{{10, 0}, {0, 32}, {74, 0}, {64, 32}}},
      {{{64, 0}, {64, 32}, {0, 0}, {0, 32}}},
  };
  for (const Case& c : cases) {
    sprite->SetCustomVertex(false);
    sprite->SetBaseShape(c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
    EXPECT_TRUE(sprite->GetCustomVertex());
    const std::vector<RenderItem> items = Frame();
    ASSERT_EQ(items.size(), 1u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(At(items[0], i), c.corners[i]) << i;
    EXPECT_EQ(items[0].TexCoords[2], Vector2(64, 0));
    for (uint32_t colour : items[0].Colors) EXPECT_EQ(colour, Corvane::Color(0xFF0000FFu).GetColor());
  }
  // Turning it off redraws nothing by itself: the rectangle returns at the
  // next rebuild.
  sprite->SetCustomVertex(false);
  EXPECT_FALSE(sprite->HasFlag(Glimmet::UIControl::FLAG_BACKGROUND_DIRTY));
  EXPECT_EQ(At(Frame().at(0), 0), Vector2(64, 0));
  sprite->SetImageEx("hero.png", Rect(0, 0, 32, 32));
  const std::vector<RenderItem> items = Frame();
  EXPECT_EQ(At(items.at(0), 0), Vector2(0, 0));
  EXPECT_EQ(At(items.at(0), 3), Vector2(64, 32));
}

}  // namespace
