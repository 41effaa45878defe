// Scenes drawn by the OpenGL renderer: a sprite of a four-colour texture
// through the scene camera, turned, and blended by its opacity; a scene of
// 10,000 sprites in a fixed number of draws.
#include <memory>
#include <vector>

#include "GLFixture.h"
#include "GlimmetScene.h"
#include "GlimmetSceneManager.h"
#include "GlimmetSprite.h"
#include "CorvaneFileSystem.h"
#include "GlimmetImageManager.h"
#include "GlimmetLuaScriptVM.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "GraphicsContextScope.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::RefPointer;

namespace {

constexpr Pixel kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlue = {0, 0, 255}, kWhite = {255, 255, 255};

// A sprite that takes an image made by the test.
class ImageSprite : public Sprite {
 public:
  void Give(Image* image) {
    image->IncRefCount();
    AttachImage(image);
  }
};

// The image owns its texture, as a file image holds its file's.
class OwnedTextureImage : public TextureImage {
 public:
  explicit OwnedTextureImage(ITexture* texture) : TextureImage(texture), m_Texture(texture) {}

 private:
  std::unique_ptr<ITexture> m_Texture;
};

class SceneDrawing : public GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_Scenes = std::make_unique<SceneManager>();
    m_Context = std::make_unique<GraphicsContextScope>(m_Renderer.get());
    m_Scene = new Scene();
    // World units are pixels, the origin at the window's centre, y up.
    m_Scene->GetCamera()->SetViewFrustum(Frustum(-480, 480, -320, 320, 1, 100, true));
    m_Scene->GetCamera()->SetViewport(Corvane::Rect(0, 0, kWidth, kHeight));
    m_Scenes->AddScene(m_Scene);
    m_Scenes->SetActiveScene(m_Scene);
  }
  void TearDown() override {
    m_Scenes.reset();
    m_Context.reset();
    GLFixture::TearDown();
  }

  // 32 x 32 in four quadrants, red top left, green top right, blue bottom
  // left, white bottom right (rows are uploaded bottom first).
  Image* QuadrantImage() {
    uint8_t pixels[32 * 32 * 4];
    for (int row = 0; row < 32; ++row) {
      for (int col = 0; col < 32; ++col) {
        const bool top = row >= 16, right = col >= 16;
        const Pixel p = top ? (right ? kGreen : kRed) : (right ? kWhite : kBlue);
        uint8_t* out = pixels + (row * 32 + col) * 4;
        out[0] = uint8_t(p.r);
        out[1] = uint8_t(p.g);
        out[2] = uint8_t(p.b);
        out[3] = 255;
      }
    }
    ITexture* texture = m_Renderer->CreateTexture(32, 32, PF_A8B8G8R8);
    texture->LoadFromMemory(pixels, 32, 32, PF_A8B8G8R8);
    texture->SetSamplerState(ITexture::SS_MINFILTER, ITexture::FT_Point);
    texture->SetSamplerState(ITexture::SS_MAGFILTER, ITexture::FT_Point);
    return new OwnedTextureImage(texture);
  }

  // A frame as scripts draw one.
  void Frame() {
    Clear();
    m_Scenes->Update(0.016f);
    m_Scenes->Render();
  }

  // The four quadrants of a 128-pixel square at the window's centre: left
  // top, right top, left bottom, right bottom.
  void ExpectQuadrants(const Pixel (&expected)[4], int tolerance = 1) {
    const int at[4][2] = {{448, 288}, {512, 288}, {448, 352}, {512, 352}};
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(PixelNear(ReadPixel(at[i][0], at[i][1]), expected[i], tolerance)) << "quadrant " << i;
    EXPECT_TRUE(PixelNear(ReadPixel(300, 320), kClear));
  }

  // A script state with the scene as its global "scene", over the working
  // folder (through `files`) holding the quadrants as "quadrants.png"; null
  // when the file could not be written.
  lua_State* OpenSceneScript(Corvane::FileSystem& files) {
    files.SetAppPath(m_WorkDir.Path() + "/");
    {
      std::unique_ptr<Image> quadrants(QuadrantImage());
      ITexture* texture = nullptr;
      float x = 0.0f, y = 0.0f;
      quadrants->GetTexture(texture, x, y);
      if (!texture->SaveToFile(m_WorkDir.File("quadrants.png"))) return nullptr;
    }
    lua_State* L = CreateLuaState();
    Script::Push(L, static_cast<SceneNode*>(m_Scene));
    lua_setglobal(L, "scene");
    return L;
  }

  std::unique_ptr<SceneManager> m_Scenes;
  std::unique_ptr<GraphicsContextScope> m_Context;
  Scene* m_Scene = nullptr;
};

TEST_F(SceneDrawing, SpriteShowsEachQuadrantInPlaceAndTurned) {
  RefPointer<ImageSprite> sprite(new ImageSprite());
  sprite->Give(QuadrantImage());
  sprite->SetScale(4, 4, 1);
  m_Scene->AddChild(sprite.Get());
  Frame();
  ExpectQuadrants({kRed, kGreen, kBlue, kWhite});

  // A quarter turn counter-clockwise (y grows upwards).
  sprite->SetRotationZ(Corvane::Degree(90));
  Frame();
  ExpectQuadrants({kGreen, kWhite, kRed, kBlue});
}

TEST_F(SceneDrawing, HalfOpacityBlendsOverTheClearColour) {
  RefPointer<ImageSprite> sprite(new ImageSprite());
  sprite->Give(QuadrantImage());
  sprite->SetScale(4, 4, 1);
  sprite->SetOpacity(0.5f);
  m_Scene->AddChild(sprite.Get());
  Frame();
  // Drawn alpha 127 over the clear colour.
  auto blend = [](const Pixel& p) {
    auto mix = [](int s, int d) { return int(s * 127 / 255.0f + d * (1.0f - 127 / 255.0f) + 0.5f); };
    return Pixel{mix(p.r, kClear.r), mix(p.g, kClear.g), mix(p.b, kClear.b)};
  };
  ExpectQuadrants({blend(kRed), blend(kGreen), blend(kBlue), blend(kWhite)});
}

// 10,000 turned sprites of one picture (placed as the sprite comparison with
// the other engine places them) are 40,000 vertices: two draws, as one
// vertex buffer holds 20,474 of them, each fed by one copy of its own
// vertices, so every vertex is handed to OpenGL once a frame. The last
// sprite, drawn unturned and last, shows on top in the second draw.
TEST_F(SceneDrawing, TenThousandSpritesTakeTwoDrawsAndOneCopyOfEachVertex) {
  constexpr int kSprites = 10000;
  RefPointer<Image> image(QuadrantImage());
  std::vector<RefPointer<ImageSprite>> sprites;
  for (int i = 1; i <= kSprites; ++i) {
    RefPointer<ImageSprite> sprite(new ImageSprite());
    sprite->Give(image.Get());
    sprite->SetTranslate(float((i * 37) % kWidth - kWidth / 2), float(kHeight / 2 - (i * 53) % kHeight), 0.0f);
    if (i < kSprites) sprite->SetRotationZ(Corvane::Radian(-0.01f * float(i)));
    m_Scene->AddChild(sprite.Get());
    sprites.push_back(sprite);
  }
  GLCalls::Reset();
  CountUseProgram counting;
  Frame();
  EXPECT_EQ(GLCalls::drawQuads, 2);
  EXPECT_EQ(GLCalls::drawArrays, 0);
  EXPECT_EQ(GLCalls::useProgram, 2);
  EXPECT_EQ(GLCalls::uploads, 2);
  EXPECT_EQ(GLCalls::uploadedBytes, static_cast<long long>(kSprites) * 4 * static_cast<long long>(sizeof(IRenderer::Vertex)));
  // The last sprite stands at (-80, 240): window pixel (400, 80).
  EXPECT_TRUE(PixelNear(ReadPixel(392, 72), kRed));
  EXPECT_TRUE(PixelNear(ReadPixel(408, 72), kGreen));
  EXPECT_TRUE(PixelNear(ReadPixel(392, 88), kBlue));
  EXPECT_TRUE(PixelNear(ReadPixel(408, 88), kWhite));
  m_Renderer->ClearRenderList();
  for (const RefPointer<ImageSprite>& sprite : sprites) m_Scene->RemoveChild(sprite.Get());
}

// A node a script made, added to the scene and then dropped by the script,
// is the scene's: it survives the collector and draws; a give-back the
// script never took is refused and the node still draws.
TEST_F(SceneDrawing, ANodeAScriptAddedAndDroppedStillDraws) {
  Corvane::FileSystem files;
  ImageManager images;
  lua_State* L = OpenSceneScript(files);
  ASSERT_NE(L, nullptr);
  ASSERT_EQ(RunChunk(L, R"(
    local s = SceneManager.Instance():CreateSceneNode("Sprite")
    s.Name = "made"
    s:SetImage("quadrants.png")
    s:SetScale(4, 4, 1)
    scene:AddChild(s)
    s = nil
    collectgarbage()
    collectgarbage())"),
            "");
  ASSERT_NE(m_Scene->GetChild("made"), nullptr);
  Frame();
  ExpectQuadrants({kRed, kGreen, kBlue, kWhite});

  const std::string error = RunChunk(L, "scene:GetChild('made'):DecRefCount()");
  EXPECT_NE(error.find("Sprite:DecRefCount: this script holds no count"), std::string::npos) << error;
  Frame();
  ExpectQuadrants({kRed, kGreen, kBlue, kWhite});
  lua_close(L);
  // The sprite's image goes before the image cache and the files do.
  m_Renderer->ClearRenderList();
  m_Scene->RemoveChild(std::string("made"));
}

// The renderer's list outlives the scene's draw: a sprite the script
// removed and let go since is not reached by a pass the game draws itself,
// and the sprite still in the scene draws as it did.
TEST_F(SceneDrawing, AGamesOwnPassDrawsNoSpriteLetGoSinceTheScenesDraw) {
  Corvane::FileSystem files;
  ImageManager images;
  lua_State* L = OpenSceneScript(files);
  ASSERT_NE(L, nullptr);
  ASSERT_EQ(RunChunk(L, R"(
    local function Place(name, x)
      local s = SceneManager.Instance():CreateSceneNode("Sprite")
      s.Name = name
      s:SetImage("quadrants.png")
      s:SetScale(4, 4, 1)
      s:SetTranslate(x, 0, 0)
      scene:AddChild(s)
    end
    Place("gone", -200)
    Place("kept", 200))"),
            "");
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(248, 288), kRed));
  EXPECT_TRUE(PixelNear(ReadPixel(648, 288), kRed));
  ASSERT_EQ(RunChunk(L, "scene:RemoveChild(scene:GetChild('gone')) collectgarbage() collectgarbage()"), "");
  ASSERT_EQ(m_Scene->GetChild("gone"), nullptr);
  Clear();
  m_Renderer->Render();
  EXPECT_TRUE(PixelNear(ReadPixel(248, 288), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(648, 288), kRed));
  lua_close(L);
  // The sprite's image goes before the image cache and the files do.
  m_Renderer->ClearRenderList();
  m_Scene->RemoveChild(std::string("kept"));
}

}  // namespace
