// The graphics classes as scripts use them over the real renderer: textures
// and their sampler states, the members of file and grey images, and a
// resource group driven whole from a script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CorvaneFileSystem.h"
#include "GLFixture.h"
#include "GraphicsContextScope.h"
#include "GlimmetFont.h"
#include "GlimmetImageManager.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"

namespace GlimmetTest {
namespace {

class GraphicsScript : public UIGLFixture {
 protected:
  // Files the scripts write are read back through the file system.
  void SetUp() override {
    UIGLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_Files = std::make_unique<Corvane::FileSystem>();
    m_Files->SetAppPath(m_WorkDir.Path() + "/");
  }
  void TearDown() override {
    UIGLFixture::TearDown();
    m_Files.reset();
  }
  std::unique_ptr<Corvane::FileSystem> m_Files;
  lua_State* L() const { return m_UI->GetLuaState(); }
  std::string Result(const std::string& code) { return ResultOf(L(), code); }
  // The error a chunk raises, "" when it raises none.
  std::string Error(const std::string& code) { return RunChunk(L(), code); }
};

TEST_F(GraphicsScript, TexturesAreMadeSampledSavedAndReloaded) {
  EXPECT_EQ(Result(R"(
    local r = UISystem.Instance():GetRenderer()
    local t = r:CreateTexture(64, 64, PixelFormat.PF_A8R8G8B8)
    t:SetSamplerState(ITexture.SS_MINFILTER, ITexture.FT_Point)
    local states = {}
    for s = ITexture.SS_MINFILTER, ITexture.SS_ADDRESSINGMODE_T do states[#states + 1] = t:GetSamplerState(s) end
    local wide = r:CreateTexture(64, 32, PixelFormat.PF_A8R8G8B8)
    local saved = wide:SaveToFile("wide.png")
    local back = r:CreateTexture("wide.png")
    __result = table.concat({t.Width, t.Height, table.concat(states, ","), tostring(saved), back.Width, back.Height,
      ITexture.SS_MAGFILTER, ITexture.AM_Clamp, ITexture.SamplerState_Num, IRenderer.Scene_NormalShader,
      IRenderer.ShaderSize, tostring(r:CreateTexture("missing.png"))}, " "))"),
            "64 64 1,2,2,2 true 64 32 1 2 4 2 4 nil");

  // What a script cannot do to a texture: raise, touch nothing.
  struct Case {
    const char* code;
    const char* error;
  };
  const Case cases[] = {
      {"t:SetSamplerState(ITexture.SamplerState_Num, 1)", "sampler state 4 is not one of"},
      {"t:GetSamplerState(-1)", "sampler state -1 is not one of"},
      {"r:CreateTexture(8, 8, 99)", "No matching overload found"},
      {"local d = 1.5 r:StepDepth(d)", "No matching overload found"},
      {"t.Width = 3", "property 'Width' is read only"},
  };
  for (const Case& c : cases) {
    const std::string error = Error(std::string("local r = UISystem.Instance():GetRenderer()\n"
                                                "local t = r:CreateTexture(8, 8, PixelFormat.PF_A8R8G8B8)\n") +
                                    c.code);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
  }
  // Nil addresses: nothing read or written; a point outside: no hit.
  EXPECT_EQ(Result(R"(
    local r = UISystem.Instance():GetRenderer()
    local t = r:CreateTexture(8, 8, PixelFormat.PF_A8R8G8B8)
    t:LoadFromMemory(nil, 8, 8, PixelFormat.PF_A8R8G8B8)
    t:LoadPartToMemory(0, 0, PixelFormat.PF_A8R8G8B8, nil, 8, 8)
    __result = tostring(r:CreateRefTexture(nil, 8, 8)) .. " " .. tostring(t:AlphaHit(Vector2(100, 100)))
      .. " " .. tostring(t:AlphaHit(Rect(0, 0, 8, 8), Vector2(5, 5))))"),
            "nil false false");
}

TEST_F(GraphicsScript, ImagesShowTheirAreaFileAndSource) {
  EXPECT_EQ(Result(R"(
    local ui = UISystem.Instance()
    ui:GetRenderer():CreateTexture(64, 32, PixelFormat.PF_A8R8G8B8):SaveToFile("sheet.png")
    local part = ui:CreateFileImage("part", "sheet.png", Rect(0, 0, 16, 16))
    partImage = part
    local whole = ui:CreateFileImage("whole", "sheet.png")
    whole:Load()
    local grey = ui:CreateGrayImage("grey", "part")
    local a = part.Area
    __result = table.concat({tostring(part.FullImage), a.Left, a.Top, a.Right, a.Bottom, part.TextureFileName,
      tostring(whole.FullImage), tostring(grey:IsUseSrcImageName()), grey.SrcImageName}, " "))"),
            "false 0 0 16 16 sheet.png true true part");
  const std::string error = Error("UISystem.Instance():FindImage('part').FullImage = true");
  EXPECT_NE(error.find("property 'FullImage' is read only"), std::string::npos) << error;
  const std::string format = Error("partImage:LoadFromMemory(nil, 16, 16, 42)");
  // PF_COUNT (42) is no format: no overload takes it.
  EXPECT_NE(format.find("No matching overload found, candidates:\nvoid LoadFromMemory(Image&, void const*, unsigned int, "
                        "unsigned int, enum)"),
            std::string::npos)
      << format;
}

TEST_F(GraphicsScript, AGroupIsDrivenWholeFromAScript) {
  EXPECT_EQ(Result(R"(
    local ui = UISystem.Instance()
    ui:GetRenderer():CreateTexture(16, 16, PixelFormat.PF_A8R8G8B8):SaveToFile("tile.png")
    local g = ui:CreateResourceGroup("Tiles")
    local names = {}
    for _, n in ipairs({"b", "a", "c", "d"}) do
      local image = ui:CreateFileImage(n, "tile.png")
      g:AddResource(image)
    end
    local renamed = g:ChangeResourceName("d", "e")
    g:RemoveResouce("a")
    g:RemoveResouce(g:GetResource("b"))
    __result = table.concat({g:GetResource("c").Name, g:GetResource(0).Name, g:GetResourceCount(), tostring(renamed),
      tostring(g.RemoveResource), tostring(g:empty())}, " "))"),
            "c c 2 true nil false");
  for (const char* code : {"UISystem.Instance():GetResourceGroup('Tiles'):begin()",
                           "local g = UISystem.Instance():GetResourceGroup('Tiles') g['end'](g)"}) {
    const std::string error = Error(code);
    EXPECT_NE(error.find("Trying to use unregistered class"), std::string::npos) << error;
  }
  // The group's own refusals reach the script with their texts.
  const std::string error = Error("UISystem.Instance():GetResourceGroup('Tiles'):DestroyResource('nope')");
  EXPECT_NE(error.find("the group Tiles holds no resource nope to destroy"), std::string::npos) << error;
}

// An image a brush holds outlives the group's destroy; an image's use count
// gives back only what the script took.
TEST_F(GraphicsScript, ABrushKeepsTheImageTheGroupDestroyed) {
  EXPECT_EQ(Result(R"(
    local ui = UISystem.Instance()
    ui:GetRenderer():CreateTexture(32, 16, PixelFormat.PF_A8R8G8B8):SaveToFile("brush.png")
    local g = ui:CreateResourceGroup("Art")
    g:AddResource(ui:CreateFileImage("pic", "brush.png"))
    local brush = ui:CreateTextureBrush("Art", "b", "pic")
    local image = g:GetResource("pic")
    brush.Image = image
    g:DestroyResource("pic")
    collectgarbage()
    image:Load()
    image:IncRefCount()
    image:DecRefCount()
    local ok, err = pcall(image.DecRefCount, image)
    __result = image.Width .. " " .. image.Height .. " " .. tostring(ok) .. " " .. tostring(g:GetResource("pic")))"),
            "32 16 false nil");
}

// An art font draws its glyphs from the user interface's images: a script
// that destroys one leaves the font drawing it.
TEST_F(GraphicsScript, AnArtFontStillDrawsAGlyphWhoseImageTheScriptDestroyed) {
  std::vector<uint8_t> red(16 * 16 * 4, 0);
  for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  std::unique_ptr<Glimmet::ITexture> texture(m_Renderer->CreateTexture(16, 16, Glimmet::PF_A8B8G8R8));
  texture->LoadFromMemory(red.data(), 16, 16, Glimmet::PF_A8B8G8R8);
  ASSERT_TRUE(texture->SaveToFile(m_WorkDir.File("red.png")));
  ASSERT_EQ(Error(R"(
    local ui = UISystem.Instance()
    ui:CreateFileImage("glyphA", "red.png")
    local font = ui:CreateArtFont("art")
    font:AddCodePoint(65, "glyphA")
    ui:DestroyImage("glyphA")
    collectgarbage())"),
            "");
  EXPECT_EQ(m_UI->FindImage("glyphA"), nullptr);
  Glimmet::IFont* font = m_UI->FindFont("art");
  ASSERT_NE(font, nullptr);
  Clear();
  Glimmet::RenderCache cache;
  font->DrawText(cache, Glimmet::RenderCache::Content, font->LayoutText(u"AA"), Corvane::Vector2(100, 100),
                 Corvane::QuadColor(Corvane::Color(0xFFFFFFFFu)));
  cache.RebuildLayer(Glimmet::RenderCache::Content, 1.0f, 0, nullptr, Corvane::Transform2::IDENTITY);
  m_Renderer->Render();
  m_Renderer->ClearRenderList();
  // Two 16 x 16 glyphs near the pen.
  int drawn = 0;
  for (int y = 60; y < 140; ++y)
    for (int x = 80; x < 160; ++x) drawn += bool(PixelNear(ReadPixel(x, y), Pixel{255, 0, 0}, 2));
  EXPECT_GE(drawn, 2 * 14 * 14);
}

// The renderer's list outlives its draw, and a game may draw it again with
// a pass of its own: a control destroyed after it was queued (by the
// interface's frame or by the script itself) is not reached by that pass,
// and what else was queued draws as it did.
TEST_F(GraphicsScript, AGamesOwnPassDrawsNoControlDestroyedSinceItWasQueued) {
  struct Case {
    const char* name;
    const char* queueAndDestroy;
  };
  const Case cases[] = {
      {"drawn by the interface, then destroyed", "ui:Update(0) ui:Render() ui:DestroyControl(gone)"},
      {"queued by the script, then destroyed",
       "ui:Update(0) ui:Render()\n"
       "r:SetQueuingFlag(true) r:ClearRenderList() kept:Render(1) gone:Render(1)\n"
       "ui:DestroyControl(gone)"},
      {"queued by the script after the interface's draw, then destroyed",
       "ui:Update(0) ui:Render() gone:Render(1) ui:DestroyControl(gone)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Error(std::string(R"(
      ui = UISystem.Instance()
      r = ui:GetRenderer()
      local d = ui:CreateControl("Desktop") d:SetSize(960, 640) ui:AddDesktop(d) ui:SwitchToDesktop(d)
      local function Box(left, colour)
        local c = ui:CreateControl("Label")
        c:SetPropertyValue("Background", colour)
        c:SetSize(100, 100) c.Margin = Rect(left, 0, 0, 0) d:AddChild(c)
        return c
      end
      gone = Box(0, "GlimmetSystem.Red")
      kept = Box(200, "GlimmetSystem.Blue")
    )") + c.queueAndDestroy),
              "");
    Clear();
    ASSERT_EQ(Error("r:Render()"), "");
    EXPECT_TRUE(PixelNear(ReadPixel(50, 50), kClear));
    EXPECT_TRUE(PixelNear(ReadPixel(250, 50), {0, 0, 255}));
    ASSERT_EQ(Error("ui:DestroyControl(kept) r:ClearRenderList()"), "");
  }
}

}  // namespace
}  // namespace GlimmetTest
