// A hidden 960 x 640 window with its OpenGL context, a renderer set up as the
// framework sets it up, and a user-interface camera over the whole window.
// Pixels are read back before any swap, with y counted from the top.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

#include "GlimmetGLESCamera.h"
#include "GlimmetGLESRenderer.h"
#include "GlimmetDesktop.h"
#include "GlimmetGLESTexture.h"
#include "GlimmetImage.h"
#include "GlimmetUIControl.h"
#include "GlimmetUISystem.h"
#include "PlatformWindow.h"
#include "TestSupport.h"

namespace GlimmetTest {

// Counts the OpenGL calls the renderer makes: the OpenGL 1.1 entry points
// through definitions in this binary, the later ones through GLEW's pointers.
struct GLCalls {
  static int drawArrays;
  static int drawQuads;  // glDrawRangeElements, with the shared quad indices
  static int blendFunc;
  static int useProgram;      // with a program
  static int useProgramZero;  // glUseProgram(0)
  // Vertices handed over: glBufferSubData calls and their bytes.
  static int uploads;
  static long long uploadedBytes;
  // Buffer stores made (glBufferData): a software driver allocates one for
  // each.
  static int stores;
  static void Reset() {
    drawArrays = drawQuads = blendFunc = useProgram = useProgramZero = uploads = stores = 0;
    uploadedBytes = 0;
  }
  static int Draws() { return drawArrays + drawQuads; }
};

// While alive, glUseProgram goes through the counter.
class CountUseProgram {
 public:
  CountUseProgram();
  ~CountUseProgram();

 private:
  PFNGLUSEPROGRAMPROC m_Saved;
};

// The desktop stand-in: a control whose layout gave it the window's size.
class SizedControl : public Glimmet::UIControl {
 public:
  SizedControl(float width, float height) {
    SetSize(width, height);
    SetRenderSize(Corvane::Size(width, height));
  }
};

// An image over a whole texture.
class TextureImage : public Glimmet::Image {
 public:
  explicit TextureImage(Glimmet::ITexture* texture) : Glimmet::Image("texture"), m_pTexture(texture) {}
  bool Load() override { return true; }
  void UnLoad() override {}
  Corvane::Size GetSize() const override {
    return Corvane::Size(float(m_pTexture->Width()), float(m_pTexture->Height()));
  }
  void GetTexture(Glimmet::ITexture*& texture, float& x, float& y) override {
    texture = m_pTexture;
    x = y = 0.0f;
  }
  void LoadFromMemory(const void*, unsigned, unsigned, Glimmet::PixelFormat) override {}
  void LoadToMemory(Glimmet::PixelFormat, void*, unsigned, unsigned) override {}
  bool AlphaHit(const Corvane::Vector2&) override { return false; }

 private:
  Glimmet::ITexture* m_pTexture;
};

struct Pixel {
  int r, g, b;
};

class GLFixture : public testing::Test {
 protected:
  static constexpr int kWidth = 960;
  static constexpr int kHeight = 640;
  // The framework's clear colour 0xFFA09E5F.
  static constexpr Pixel kClear = {0x5F, 0x9E, 0xA0};

  void SetUp() override;
  void TearDown() override;

  // Opens the window and context only (for tests that build their own
  // renderer).
  void OpenContext();
  void Clear();
  // y counted from the top of the window.
  static Pixel ReadPixel(int x, int y);
  // A kind-10 quad over `rect` (user-interface coordinates) in one colour.
  static Glimmet::RenderItem ColorQuad(const Corvane::Rect& rect, uint32_t color, int shaderType = 0,
                                       Glimmet::Image* image = nullptr);

  // The working folder while a test runs: textures append their memory
  // report there.
  EngineTest::TempDir m_WorkDir;
  std::string m_SavedWorkDir;
  Platform::Window m_Window;
  std::unique_ptr<Glimmet::GLESRenderer> m_Renderer;
  std::unique_ptr<SizedControl> m_Desktop;
  std::unique_ptr<Glimmet::GLESUICamera> m_Camera;
  PFNGLDRAWRANGEELEMENTSPROC m_RealDrawRangeElements = nullptr;
  PFNGLBUFFERSUBDATAPROC m_RealBufferSubData = nullptr;
  PFNGLBUFFERDATAPROC m_RealBufferData = nullptr;
};

// The fixture with a user interface that draws with its renderer.
class UIGLFixture : public GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_UI = std::make_unique<Glimmet::UISystem>();
    m_UI->SetRenderer(m_Renderer.get());
  }
  void TearDown() override {
    m_UI.reset();
    GLFixture::TearDown();
  }

  std::unique_ptr<Glimmet::UISystem> m_UI;
};

// The user-interface fixture with a desktop of the window's size, drawn a
// frame at a time.
class UIDesktopGLFixture : public UIGLFixture {
 protected:
  void SetUp() override {
    UIGLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_DesktopControl = static_cast<Glimmet::Desktop*>(m_UI->CreateControl("Desktop"));
    m_DesktopControl->SetSize(float(kWidth), float(kHeight));
  }
  void TearDown() override {
    m_DesktopControl.Reset();
    UIGLFixture::TearDown();
  }
  // Clears the window and draws the desktop after an update of no time.
  void DrawDesktop() {
    Clear();
    m_DesktopControl->Update(0.0f);
    m_Renderer->ClearRenderList();
    m_Renderer->SetQueuingFlag(true);
    m_Renderer->SetActiveCamera(m_DesktopControl->GetCamera());
    m_DesktopControl->RenderClipped(1.0f, nullptr);
    m_Renderer->Render();
  }

  Corvane::RefPointer<Glimmet::Desktop> m_DesktopControl;
};

::testing::AssertionResult PixelNear(const Pixel& actual, const Pixel& expected, int tolerance = 1);

}  // namespace GlimmetTest
