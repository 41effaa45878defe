// Brushes as scripts see them, in the user interface's own main state:
// references through Converter, the image property and the by-name method,
// and a margin changed from a script showing at the next draw.
#include <gtest/gtest.h>

#include <string>

#include "CorvaneResourceGroup.h"
#include "GlimmetBrush.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetNineGridTextureBrush.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"

namespace {

using namespace Glimmet;
using Corvane::QuadColor;
using Corvane::Rect;

// An image without pixels or a texture: it reports a fixed size of 64 by 64, and the loading and
// copying overrides do nothing beyond what the brushes need to be built and drawn.
class Picture : public Image {
 public:
  explicit Picture(const std::string& name) : Image(name) {}
  // Sets the loaded flag itself, since there is no data to read that could fail.
  bool Load() override {
    SetLoaded(true);
    return true;
  }
  void UnLoad() override {}
  Corvane::Size GetSize() const override { return Corvane::Size(64, 64); }
  void GetTexture(ITexture*& texture, float& x, float& y) override {
    texture = nullptr;
    x = y = 0.0f;
  }
  void LoadFromMemory(const void*, unsigned, unsigned, PixelFormat) override {}
  void LoadToMemory(PixelFormat, void*, unsigned, unsigned) override {}
  bool AlphaHit(const Corvane::Vector2&) override { return true; }
};

// Each test gets a fresh interface and its own group "G", so a change made to a brush by one
// test's script does not reach the next.
class BrushScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    // The brushes below refer to this image by the name "pic"; the group's "picture" is a separate
    // resource, there as something that is not a brush.
    ui.AddImage(new Picture("pic"));
    group = ui.GetResourceGroupManager()->CreateResourceGroup("G");
    group->AddResource(new Picture("picture"));
    group->AddResource(new TextureBrush("texture", "pic"));
    group->AddResource(new NineGridTextureBrush("grid", "pic", Rect(8, 8, 8, 8), Rect()));
    L = ui.GetLuaState();
  }

  std::string Result(const std::string& code) { return ResultOf(L, code); }

  // Declared before the interface, so it is built first and destroyed after it.
  ImageManager images;
  UISystem ui;
  Corvane::ResourceGroup* group = nullptr;
  lua_State* L = nullptr;
};

TEST_F(BrushScriptTest, ReferencesRoundTripAndOnlyBrushesAreBrushes) {
  EXPECT_EQ(Result("local b = Converter.String2Brush('GlimmetSystem.Red')\n"
                   "__result = Converter.Brush2String(b) .. ' ' .. b.Name .. ' ' .. b.Color.RightBottom.r"),
            "GlimmetSystem.Red Red 255");
  // The reference names an existing resource, but an image is no brush, so the script gets nil;
  // the next one lacks the group before the dot and gives nil too.
  EXPECT_EQ(Result("__result = tostring(Converter.String2Brush('G.picture'))"), "nil");
  EXPECT_EQ(Result("__result = tostring(Converter.String2Brush('Red'))"), "nil");
  // A nil brush turns into empty text, hence nothing before the bar.
  EXPECT_EQ(Result("__result = Converter.Brush2String(nil) .. '|' .. Converter.Brush2String("
                   "Converter.String2Brush('G.grid'))"),
            "|G.grid");
}

TEST_F(BrushScriptTest, ImagesByObjectAndByName) {
  auto* texture = static_cast<TextureBrush*>(group->GetResource("texture"));
  // Assigning nil leaves the brush with the manager's empty image, so reading the name afterwards
  // still works.
  EXPECT_EQ(Result("local t = Converter.String2Brush('G.texture')\n"
                   "local before = t.Image.Name\n"
                   "t.Image = nil\n"
                   "__result = before .. ' ' .. t.Image.Name"),
            "pic Empty");
  EXPECT_EQ(texture->GetImage(), images.GetEmptyImage());
  // An unknown image name also ends as the empty image, and the brush still loads with it.
  EXPECT_EQ(Result("local t = Converter.String2Brush('G.texture')\n"
                   "t:SetImage('pic')\n"
                   "local byName = t.Image.Name\n"
                   "t.Image = Converter.String2Image('missing')\n"
                   "__result = byName .. ' ' .. t.Image.Name .. ' ' .. tostring(t:Load()) .. ' ' .. "
                   "tostring(t.Loaded)"),
            "pic Empty true true");
}

TEST_F(BrushScriptTest, AMarginSetByAScriptShowsAtTheNextDraw) {
  auto* grid = static_cast<NineGridTextureBrush*>(group->GetResource("grid"));
  const QuadColor unequal(0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu);
  RenderElementList list;
  grid->Draw(Rect(0, 0, 200, 100), unequal, list);
  // The target starts at x 0, so this corner lies at the left margin: 0 + 8 = 8, and 16 once the
  // script has widened it.
  EXPECT_EQ(list[0].Positions[3].x, 8.0f);
  EXPECT_EQ(Result("local g = Converter.String2Brush('G.grid')\n"
                   "g.Margin = Rect(16, 16, 16, 16)\n"
                   "__result = tostring(g.Margin.Left)"),
            "16");
  // Emptied so that the first element read below comes from the second draw.
  list.clear();
  grid->Draw(Rect(0, 0, 200, 100), unequal, list);
  EXPECT_EQ(list[0].Positions[3].x, 16.0f);
}

}  // namespace
