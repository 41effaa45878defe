// Armatures drawn by the OpenGL renderer: the displays of two bones from an
// atlas file, the child skewed a quarter turn under its parent, and a frame
// colour that halves the alpha.
#include <memory>
#include <vector>

#include "CorvaneFileSystem.h"
#include "GLFixture.h"
#include "GlimmetArmature.h"
#include "GlimmetArmatureManager.h"
#include "GlimmetImageManager.h"
#include "GlimmetScene.h"
#include "GlimmetSceneManager.h"
#include "GraphicsContextScope.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::RefPointer;

namespace {

constexpr Pixel kRed = {255, 0, 0}, kGreen = {0, 255, 0};

// "base" shows the red cell scaled to 64 x 64 around the origin; "tip"
// hangs 10 units (80 pixels) to its right and shows the green cell from
// its left edge, skewed 90 degrees on both axes: a quarter turn clockwise.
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
  <mov name="faded" dr="1" to="0" drTW="1" lp="0">
    <b name="base" sc="1" dl="0"><f cX="8" cY="8" dI="0" dr="1">
      <colorTransform a="0" r="0" g="0" b="0" aM="50" rM="100" gM="100" bM="100"/></f></b>
  </mov>
</animation></animations></skeleton>)";

class ArmatureDrawing : public GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_Files = std::make_unique<Corvane::FileSystem>();
    m_Context = std::make_unique<GraphicsContextScope>(m_Renderer.get());
    m_Images = std::make_unique<ImageManager>();
    m_Armatures = std::make_unique<ArmatureManager>();
    m_Scenes = std::make_unique<SceneManager>();
    WriteFolder();
    m_Scene = new Scene();
    m_Scene->GetCamera()->SetViewFrustum(Frustum(-480, 480, -320, 320, 1, 100, true));
    m_Scene->GetCamera()->SetViewport(Corvane::Rect(0, 0, kWidth, kHeight));
    m_Scenes->AddScene(m_Scene.Get());
    m_Scenes->SetActiveScene(m_Scene.Get());
  }
  void TearDown() override {
    m_Scene = nullptr;
    m_Scenes.reset();
    m_Armatures.reset();
    m_Context.reset();
    m_Images.reset();
    m_Files.reset();
    GLFixture::TearDown();
  }

  // The atlas: red on the left half, green on the right.
  void WriteFolder() {
    std::vector<uint8_t> pixels(16 * 8 * 4);
    for (size_t i = 0; i < 16 * 8; ++i) {
      const bool red = i % 16 < 8;
      pixels[i * 4 + 0] = red ? 255 : 0;
      pixels[i * 4 + 1] = red ? 0 : 255;
      pixels[i * 4 + 3] = 255;
    }
    m_WorkDir.Write("duo/texture.xml", kAtlas);
    m_WorkDir.Write("duo/skeleton.xml", kSkeleton);
    std::unique_ptr<ITexture> texture(m_Renderer->NewTexture());
    texture->LoadFromMemory(pixels.data(), 16, 8, PF_A8B8G8R8);
    ASSERT_TRUE(texture->SaveToFile(m_WorkDir.File("duo/texture.png")));
    ASSERT_TRUE(m_Armatures->LoadFile(m_WorkDir.File("duo/")));
  }

  void Frame() {
    Clear();
    m_Scenes->Update(0.016f);
    m_Scenes->Render();
  }

  std::unique_ptr<Corvane::FileSystem> m_Files;
  std::unique_ptr<GraphicsContextScope> m_Context;
  std::unique_ptr<ImageManager> m_Images;
  std::unique_ptr<ArmatureManager> m_Armatures;
  std::unique_ptr<SceneManager> m_Scenes;
  RefPointer<Scene> m_Scene;
};

TEST_F(ArmatureDrawing, EachDisplayShowsWhereItsMatrixPutsIt) {
  RefPointer<Armature> duo(new Armature());
  ASSERT_TRUE(duo->LoadArmature("duo"));
  m_Scene->AddChild(duo.Get());
  duo->SetAnimation("pose");
  duo->StopAnimationCallback();
  Frame();
  // The red square at the centre.
  EXPECT_TRUE(PixelNear(ReadPixel(460, 300), kRed));
  EXPECT_TRUE(PixelNear(ReadPixel(500, 340), kRed));
  // The green cell turned: 528..592 across, 320..384 down (unturned it
  // would cover 560..624 across and 288..352 down).
  EXPECT_TRUE(PixelNear(ReadPixel(535, 378), kGreen));
  EXPECT_TRUE(PixelNear(ReadPixel(585, 326), kGreen));
  EXPECT_TRUE(PixelNear(ReadPixel(610, 300), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(520, 300), kClear));

  // The node's own transform carries the bones.
  duo->SetTranslate(-200, 100, 0);
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(260, 200), kRed));
  EXPECT_TRUE(PixelNear(ReadPixel(460, 300), kClear));
}

TEST_F(ArmatureDrawing, AlphaMultiplierHalvesTheDisplay) {
  RefPointer<Armature> duo(new Armature());
  ASSERT_TRUE(duo->LoadArmature("duo"));
  m_Scene->AddChild(duo.Get());
  duo->SetAnimation("faded");
  duo->StopAnimationCallback();
  Frame();
  // Red 254 at alpha 127 over the clear colour; the tip has no track here.
  auto mix = [](int s, int d) { return int(s * 127 / 255.0f + d * (1.0f - 127 / 255.0f) + 0.5f); };
  EXPECT_TRUE(PixelNear(ReadPixel(480, 320), Pixel{mix(254, kClear.r), mix(0, kClear.g), mix(0, kClear.b)}, 2));
  EXPECT_TRUE(PixelNear(ReadPixel(560, 352), kClear));
}

}  // namespace
