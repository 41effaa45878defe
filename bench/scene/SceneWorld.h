// What the scene benchmarks share: one window, OpenGL renderer, user
// interface, file system, image and armature caches, scene manager and
// white texture for the whole run; each benchmark builds its own scene.
// Sprites draw that texture through a TextureImage.
#pragma once

#include <memory>
#include <vector>

#include "CorvaneFileSystem.h"
#include "CorvaneMemoryManager.h"
#include "GlimmetArmatureManager.h"
#include "GlimmetCamera.h"
#include "GlimmetGLESRenderer.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetSceneManager.h"
#include "GlimmetSprite.h"
#include "GlimmetTexture.h"
#include "GlimmetUISystem.h"
#include "PlatformWindow.h"

namespace SceneBench {

constexpr int kWidth = 960, kHeight = 640, kSide = 32;

// The OpenGL renderer, whose batches can be dropped instead of drawn: a
// benchmark of the engine's own work per frame writes every vertex and
// leaves OpenGL out.
class BenchRenderer : public Glimmet::GLESRenderer {
 public:
  void FlushBatches() override {
    if (drawing) {
      GLESRenderer::FlushBatches();
      return;
    }
    m_VertexCount = 0;
    m_Batches.clear();
  }
  bool drawing = true;
};

// A whole texture as an image.
class TextureImage : public Glimmet::Image {
 public:
  explicit TextureImage(Glimmet::ITexture* texture) : Image("texture"), m_pTexture(texture) {}
  bool Load() override { return true; }
  void UnLoad() override {}
  Corvane::Size GetSize() const override { return Corvane::Size(kSide, kSide); }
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

class BenchSprite : public Glimmet::Sprite {
 public:
  // Takes the image as a file image would be taken: one use count.
  void Give(Glimmet::Image* image) {
    image->IncRefCount();
    AttachImage(image);
  }
};

struct World {
  Platform::Window window;
  std::unique_ptr<Corvane::FileSystem> files;
  std::unique_ptr<BenchRenderer> renderer;
  std::unique_ptr<Glimmet::SceneManager> scenes;
  std::unique_ptr<Glimmet::UISystem> ui;
  std::unique_ptr<Glimmet::ImageManager> images;
  std::unique_ptr<Glimmet::ArmatureManager> armatures;
  std::unique_ptr<Glimmet::ITexture> texture;
  bool ready = false;

  World() {
    if (!Platform::Window::HasDisplay() || !window.Create("bench", kWidth, kHeight, true)) return;
    if (window.CreateGLContext().glewStatus != 0) return;
    Corvane::MemoryManager::ConfigureSystemHeap();
    if (!Corvane::FileSystem::Instance()) files = std::make_unique<Corvane::FileSystem>();
    renderer = std::make_unique<BenchRenderer>();
    renderer->SetViewport(0, 0, kWidth, kHeight);
    renderer->SetWinSize(kWidth, kHeight);
    renderer->ApplyDefaultState();
    scenes = std::make_unique<Glimmet::SceneManager>();
    ui = std::make_unique<Glimmet::UISystem>();
    ui->SetRenderer(renderer.get());
    images = std::make_unique<Glimmet::ImageManager>();
    if (!Glimmet::ArmatureManager::Instance()) armatures = std::make_unique<Glimmet::ArmatureManager>();
    std::vector<uint8_t> pixels(kSide * kSide * 4, 0xFF);
    texture.reset(renderer->NewTexture());
    texture->LoadFromMemory(pixels.data(), kSide, kSide, Glimmet::PF_A8B8G8R8);
    ready = true;
  }
};

inline World& GetWorld() {
  static World world;
  return world;
}

// World units are window pixels, the origin at the window's centre, y up.
inline void SetUpCamera(Glimmet::Camera* camera) {
  camera->SetViewFrustum(
      Glimmet::Frustum(-kWidth / 2.0f, kWidth / 2.0f, -kHeight / 2.0f, kHeight / 2.0f, 1, 100, true));
  camera->SetViewport(Corvane::Rect(0, 0, kWidth, kHeight));
}

}  // namespace SceneBench
