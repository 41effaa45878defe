// The armature control through the real renderer: the displays of two bones
// from an atlas file, the child skewed a quarter turn under its parent,
// each where its matrix puts it with y pointing up, and the grey shader
// reaching every bone's sprite.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DesktopPixels.h"
#include "GlimmetArmatureManager.h"
#include "GlimmetArmatureUI.h"

namespace GlimmetTest {
namespace {

constexpr Pixel kRed = {255, 0, 0}, kGreen = {0, 255, 0};
// Through the grey shader: their luminance.
constexpr Pixel kGreyRed = {76, 76, 76}, kGreyGreen = {150, 150, 150};

// "base" shows the red cell scaled to 64 x 64 around the origin; "tip"
// hangs 10 units (80 pixels) to its right and shows the green cell from
// its left edge, skewed 90 degrees on both axes: a quarter turn clockwise
// with y up.
const char* const kAtlas = R"(<TextureAtlas name="duo" width="16" height="8">
  <SubTexture name="red" x="0" y="0" width="8" height="8"/>
  <SubTexture name="green" x="8" y="0" width="8" height="8"/>
</TextureAtlas>)";
const char* const kSkeleton = R"(<skeleton name="duo"><armatures><armature name="duo">
  <b name="base"><d name="red" pX="4" pY="4"/></b>
  <b name="tip" parent="base"><d name="green" pX="0" pY="4"/></b>
</armature></armatures><animations><animation name="duo">
  <mov name="pose" dr="1" to="0" drTW="1" lp="0">
    <b name="base" sc="1" dl="0"><f cX="8" cY="8" dI="0" dr="1"/></b>
    <b name="tip" sc="1" dl="0"><f x="10" cX="1" cY="1" kX="90" kY="90" z="1" dI="0" dr="1"/></b>
  </mov>
</animation></animations></skeleton>)";

class ArmatureUIPixels : public DesktopPixels {
 protected:
  void SetUp() override {
    DesktopPixels::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_Armatures = std::make_unique<Glimmet::ArmatureManager>();
    // The atlas: red on the left half, green on the right.
    std::vector<uint8_t> pixels(16 * 8 * 4);
    for (size_t i = 0; i < 16 * 8; ++i) {
      const bool red = i % 16 < 8;
      pixels[i * 4 + 0] = red ? 255 : 0;
      pixels[i * 4 + 1] = red ? 0 : 255;
      pixels[i * 4 + 3] = 255;
    }
    m_WorkDir.Write("duo/texture.xml", kAtlas);
    m_WorkDir.Write("duo/skeleton.xml", kSkeleton);
    std::unique_ptr<Glimmet::ITexture> texture(m_Renderer->NewTexture());
    texture->LoadFromMemory(pixels.data(), 16, 8, Glimmet::PF_A8B8G8R8);
    ASSERT_TRUE(texture->SaveToFile(m_WorkDir.File("duo/texture.png")));
  }
  void TearDown() override {
    DesktopPixels::TearDown();
    m_Armatures.reset();
  }
  void Frame() {
    m_UI->PreUpdate(0.016f);
    m_DesktopControl->Update(0.016f);
    DesktopPixels::Frame();
  }

  std::unique_ptr<Glimmet::ArmatureManager> m_Armatures;
};

TEST_F(ArmatureUIPixels, EachDisplayWhereItsMatrixPutsItAndGreyed) {
  // The armature's origin at the middle of the window.
  auto* duo = Add<Glimmet::ArmatureUI>("ArmatureUI", 480, 320, 0, 0);
  ASSERT_TRUE(duo->SetPath(m_WorkDir.File("duo/")));
  ASSERT_TRUE(duo->LoadArmature("duo"));
  duo->SetAnimation("pose");
  duo->StopAnimationCallback();
  Frame();
  // The red square around the origin.
  EXPECT_TRUE(PixelNear(ReadPixel(460, 300), kRed));
  EXPECT_TRUE(PixelNear(ReadPixel(500, 340), kRed));
  // The green cell turned: 528..592 across, 320..384 down (unturned it
  // would cover 560..624 across and 288..352 down).
  EXPECT_TRUE(PixelNear(ReadPixel(535, 378), kGreen));
  EXPECT_TRUE(PixelNear(ReadPixel(585, 326), kGreen));
  EXPECT_TRUE(PixelNear(ReadPixel(610, 300), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(520, 300), kClear));

  duo->SetShaderType(Glimmet::IRenderer::UI_GrayShader);
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(460, 300), kGreyRed, 2));
  EXPECT_TRUE(PixelNear(ReadPixel(585, 326), kGreyGreen, 2));
}

}  // namespace
}  // namespace GlimmetTest
