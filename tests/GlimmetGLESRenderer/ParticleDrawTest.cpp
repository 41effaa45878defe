// Particles and tiled maps in a scene drawn by the OpenGL renderer: still
// particles of a white picture show their colour, with the property list's
// blend pair adding them to what is below; a tiled map draws nothing.
#include <memory>
#include <string>
#include <vector>

#include "CorvaneFileSystem.h"
#include "GLFixture.h"
#include "GlimmetImageManager.h"
#include "GlimmetParticleSystem.h"
#include "GlimmetScene.h"
#include "GlimmetSceneManager.h"
#include "GlimmetTMXTiledMap.h"
#include "GraphicsContextScope.h"
#include "TileMapFiles.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::RefPointer;

namespace {

class ParticleDrawing : public GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_Files = std::make_unique<Corvane::FileSystem>();
    m_Files->SetAppPath(m_WorkDir.Path() + "/");
    m_Scenes = std::make_unique<SceneManager>();
    m_Context = std::make_unique<GraphicsContextScope>(m_Renderer.get());
    m_Images = std::make_unique<ImageManager>();
    m_Scene = new Scene();
    // World units are pixels, the origin at the window's centre, y up.
    m_Scene->GetCamera()->SetViewFrustum(Frustum(-480, 480, -320, 320, 1, 100, true));
    m_Scene->GetCamera()->SetViewport(Corvane::Rect(0, 0, kWidth, kHeight));
    m_Scenes->AddScene(m_Scene);
    m_Scenes->SetActiveScene(m_Scene);
    // An 8 x 8 white picture.
    std::unique_ptr<ITexture> texture(m_Renderer->NewTexture());
    const std::vector<uint8_t> white(8 * 8 * 4, 0xFF);
    texture->LoadFromMemory(white.data(), 8, 8, PF_A8B8G8R8);
    ASSERT_TRUE(texture->SaveToFile(m_WorkDir.File("white.png")));
  }
  void TearDown() override {
    m_Scenes.reset();
    m_Context.reset();
    m_Images.reset();
    m_Files.reset();
    GLFixture::TearDown();
  }

  // A frame as scripts draw one.
  void Frame(float seconds) {
    Clear();
    m_Scenes->Update(seconds);
    m_Scenes->Render();
  }

  std::unique_ptr<Corvane::FileSystem> m_Files;
  std::unique_ptr<SceneManager> m_Scenes;
  std::unique_ptr<GraphicsContextScope> m_Context;
  std::unique_ptr<ImageManager> m_Images;
  Scene* m_Scene = nullptr;
};

std::string StillRedParticles(const std::string& blendAdditive, bool factorsNamed = true) {
  std::string body;
  auto pair = [&body](const std::string& key, const std::string& value) {
    body += "<key>" + key + "</key><real>" + value + "</real>\n";
  };
  // Ten a second living 2 s, 64 pixels wide, red, and not moving.
  pair("maxParticles", "20");
  pair("particleLifespan", "2");
  pair("duration", "-1");
  pair("startParticleSize", "64");
  pair("finishParticleSize", "-1");
  for (const char* when : {"start", "finish"}) {
    pair(std::string(when) + "ColorRed", "1");
    pair(std::string(when) + "ColorAlpha", "1");
  }
  pair("blendAdditive", blendAdditive);
  if (factorsNamed) {
    pair("blendFuncSource", "770");
    pair("blendFuncDestination", "1");
  }
  body += "<key>textureFileName</key><string>white.png</string>\n";
  return "<plist version=\"1.0\"><dict>\n" + body + "</dict></plist>\n";
}

}  // namespace

TEST_F(ParticleDrawing, StillParticlesShowTheirColourAndTheAdditivePairAddsThem) {
  struct Case {
    const char* additive;
    bool factorsNamed;
    Pixel centre;
  };
  // Source alpha and one: the red is added to the clear colour, also when
  // the list names no factors (read as 0 each, they drew black squares).
  const Case cases[] = {
      {"0", true, {255, 0, 0}}, {"1", true, {255, kClear.g, kClear.b}}, {"1", false, {255, kClear.g, kClear.b}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.additive) + (c.factorsNamed ? ", factors named" : ", no factors"));
    m_WorkDir.Write("red.plist", StillRedParticles(c.additive, c.factorsNamed));
    RefPointer<ParticleSystem> system(new ParticleSystem());
    ASSERT_TRUE(system->LoadFromFile("red.plist"));
    m_Scene->AddChild(system.Get());
    system->Start();
    Frame(0.15f);
    ASSERT_EQ(system->GetParticleCount(), 1u);
    EXPECT_TRUE(PixelNear(ReadPixel(480, 320), c.centre));
    EXPECT_TRUE(PixelNear(ReadPixel(480 + 40, 320), kClear));
    m_Scene->RemoveChild(system.Get());
  }
}

TEST_F(ParticleDrawing, AMapInASceneChangesNoPixel) {
  RefPointer<TMXTiledMap> map(new TMXTiledMap());
  ASSERT_TRUE(map->LoadTMXFromMemory(
      EngineTest::TmxMap(4, 4, 64, 64,
                         EngineTest::TmxTileset(1, 8, 8, "white.png", 8, 8) +
                             EngineTest::TmxLayer("ground", 4, 4, std::vector<uint32_t>(16, 1),
                                                  EngineTest::LayerForm::Zlib))
          .c_str()));
  ASSERT_EQ(map->GetVertexLists().size(), 1u);
  m_Scene->AddChild(map.Get());
  Frame(0.016f);
  const int points[][2] = {{480, 320}, {400, 250}, {560, 390}, {10, 10}};
  for (const auto& at : points) EXPECT_TRUE(PixelNear(ReadPixel(at[0], at[1]), kClear)) << at[0] << ", " << at[1];
}
