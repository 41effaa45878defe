// What the scene suites share: a scene manager and a user interface whose
// renderer records the render list and makes plain scene cameras, an image
// of any size, and a sprite that takes such an image.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "CorvaneCore.h"
#include "GlimmetCamera.h"
#include "GlimmetImage.h"
#include "GlimmetSceneManager.h"
#include "GlimmetSprite.h"
#include "GlimmetLuaScriptVM.h"
#include "GraphicsContextScope.h"
#include "RenderFakes.h"

namespace GlimmetTest {

// A scene camera without the graphics library.
class PlainCamera : public Glimmet::Camera {
 public:
  void SetViewport(const Corvane::Rect& viewport) override { m_Viewport.Set(viewport, GetWindowSize()); }

 protected:
  Corvane::Size GetWindowSize() const override { return Corvane::Size(); }
};

class SceneRenderer : public RecordingRenderer {
 public:
  Glimmet::ICamera* CreateCamera() override { return new PlainCamera(); }
  void ClearRenderList() override {
    ++clears;
    RecordingRenderer::ClearRenderList();
  }
  void Render() override {
    ++renders;
    drawn = GetRenderList();
    RecordingRenderer::Render();
  }
  int clears = 0;
  int renders = 0;
  // The list as it was when last drawn.
  std::vector<Glimmet::RenderItem*> drawn;
};

// An image of a given size that counts its life.
class SizedImage : public Glimmet::Image {
 public:
  SizedImage(float width, float height, int* deleted = nullptr)
      : Glimmet::Image("sized"), m_Size(width, height), m_pDeleted(deleted) {}
  ~SizedImage() override {
    if (m_pDeleted) ++*m_pDeleted;
  }
  bool Load() override { return true; }
  void UnLoad() override {}
  Corvane::Size GetSize() const override { return m_Size; }
  void GetTexture(Glimmet::ITexture*& texture, float& x, float& y) override {
    texture = nullptr;
    x = y = 0.0f;
  }
  void LoadFromMemory(const void*, unsigned, unsigned, Glimmet::PixelFormat) override {}
  void LoadToMemory(Glimmet::PixelFormat, void*, unsigned, unsigned) override {}
  bool AlphaHit(const Corvane::Vector2&) override { return false; }

 private:
  Corvane::Size m_Size;
  int* m_pDeleted;
};

// A sprite that takes any image, as SetImage gives it a file's.
class ImageSprite : public Glimmet::Sprite {
 public:
  // The sprite owns the image; its use count is raised here.
  void Give(Glimmet::Image* image) {
    image->IncRefCount();
    AttachImage(image);
  }
};

// The scene manager and a graphics context that draws with a `Renderer`, no
// user interface; the script machine for the tests that run scripts; with
// `kCore`, over the started core too (the file system, for tests that read
// files).
template <typename Renderer = SceneRenderer, bool kCore = false>
class BasicSceneFixture : public testing::Test {
 protected:
  void SetUp() override {
    if (kCore) Corvane::CoreStartup();
    m_Scenes = std::make_unique<Glimmet::SceneManager>();
    m_Context = std::make_unique<GraphicsContextScope>(&m_Renderer);
    m_Script = std::make_unique<Glimmet::LuaScriptVM>(Glimmet::CreateLuaState());
  }
  void TearDown() override {
    m_Scenes.reset();
    m_Script.reset();
    m_Context.reset();
    if (kCore) Corvane::CoreShutdown();
  }

  Renderer m_Renderer;
  std::unique_ptr<Glimmet::SceneManager> m_Scenes;
  std::unique_ptr<GraphicsContextScope> m_Context;
  std::unique_ptr<Glimmet::LuaScriptVM> m_Script;
};

using SceneFixture = BasicSceneFixture<>;

}  // namespace GlimmetTest
