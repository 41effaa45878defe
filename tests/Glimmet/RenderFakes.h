// Stand-ins for the library-facing side of the renderer: a renderer that
// records what the batching walk asks of it, and a texture and an image that
// need no graphics library. What real textures do is tested with OpenGL in
// the renderer's own suite; this texture only stands where the batching
// walk needs a texture's identity and size.
#pragma once

#include <string>
#include <vector>

#include "GlimmetCamera.h"
#include "GlimmetImage.h"
#include "GlimmetRenderer.h"
#include "GlimmetTexture.h"

namespace GlimmetTest {

class FakeTexture : public Glimmet::ITexture {
 public:
  FakeTexture(unsigned width = 64, unsigned height = 32) : m_Width(width), m_Height(height) { ++liveCount; }
  void Create(unsigned width, unsigned height, Glimmet::PixelFormat format) override {
    m_Width = width;
    m_Height = height;
    m_PixelFormat = format;
  }
  void LoadFromFile(const std::string& fileName) override;
  bool SaveToFile(const std::string&) override { return false; }
  unsigned Width() const override { return m_Width; }
  unsigned Height() const override { return m_Height; }
  void Unload() override {}
  void Recreate() override {}
  void LoadFromMemory(const void*, unsigned width, unsigned height, Glimmet::PixelFormat format) override {
    Create(width, height, format);
  }
  void LoadPartFromMemory(const void*, unsigned, unsigned, Glimmet::PixelFormat, unsigned, unsigned) override {}
  void LoadPartToMemory(unsigned, unsigned, Glimmet::PixelFormat, void*, unsigned, unsigned) override {}
  using ITexture::AlphaHit;
  bool AlphaHit(const Corvane::Vector2&) override { return false; }

  // Set by the test: what LoadFromFile throws.
  enum { THROW_NOTHING, THROW_OTHER } loadFailure = THROW_NOTHING;
  static int liveCount;
  FakeTexture(const FakeTexture&) = delete;
  ~FakeTexture() override;

 private:
  unsigned m_Width, m_Height;
};

// An image over a texture (or over none, like one still loading) at an
// origin inside it.
class FakeImage : public Glimmet::Image {
 public:
  FakeImage(Glimmet::ITexture* texture, float x = 0.0f, float y = 0.0f)
      : Glimmet::Image("fake"), m_pTexture(texture), m_X(x), m_Y(y) {}
  bool Load() override { return true; }
  void UnLoad() override {}
  Corvane::Size GetSize() const override { return Corvane::Size(16.0f, 16.0f); }
  void GetTexture(Glimmet::ITexture*& texture, float& x, float& y) override {
    texture = m_pTexture;
    x = m_X;
    y = m_Y;
  }
  void LoadFromMemory(const void*, unsigned, unsigned, Glimmet::PixelFormat) override {}
  void LoadToMemory(Glimmet::PixelFormat, void*, unsigned, unsigned) override {}
  bool AlphaHit(const Corvane::Vector2&) override { return false; }

 private:
  Glimmet::ITexture* m_pTexture;
  float m_X, m_Y;
};

// Maps world points to the screen unchanged.
class IdentityCamera : public Glimmet::ICamera {
 public:
  const Corvane::Rect& GetViewport() const override { return viewport; }
  void SetViewport(const Corvane::Rect& rect) override {
    viewport = rect;
    viewportLog.push_back(rect);
  }
  const Corvane::Matrix4& GetViewPrjMatrix() const override { return Corvane::Matrix4::IDENTITY; }
  Corvane::Vector2 WorldToScreenPT(const Corvane::Vector3& p) const override { return Corvane::Vector2(p.x, p.y); }

  Corvane::Rect viewport{0.0f, 0.0f, 960.0f, 640.0f};
  std::vector<Corvane::Rect> viewportLog;
};

// Records every library-facing call as a line of text and every flush as
// the batches it was handed.
class RecordingRenderer : public Glimmet::IRenderer {
 public:
  struct Flushed {
    std::vector<Batch> batches;  // the ones with vertices
    std::vector<Vertex> vertices;
  };

  RecordingRenderer() : m_Vertices(VERTEX_ARRAY_SIZE) {}

  void OnResetDevice() override {}
  void ApplyDefaultState() override { log.push_back("default state"); }
  void SetClearColor(float, float, float, float) override {}
  void ClearFrame() override { log.push_back("clear"); }
  void SetViewport(int, int, int, int) override {}
  Glimmet::ICamera* CreateCamera() override { return nullptr; }
  Glimmet::ICamera* CreateUICamera() override { return nullptr; }
  Corvane::Size GetMaxTextureSize() const override { return Corvane::Size(2048.0f, 2048.0f); }
  void WriteVertex(Vertex* vertex, const Corvane::Vector3& position, const Corvane::Vector2& texCoord,
                   const Corvane::Vector2& origin, uint32_t color, Glimmet::ITexture* texture) override;
  int ConvertBlendFactor(int) const override { return -1; }
  void ResetSamplerState() override {}
  void ApplySamplerState(Glimmet::ITexture*) override {}
  void CreateShaders() override {}
  void DestroyShaders() override {}
  void EnableScissor(const Corvane::Rect& rect) override;
  void DisableScissor() override { log.push_back("scissor off"); }
  void SetBlendFunc(int source, int destination) override;
  Glimmet::ITexture* NewTexture() override { return new FakeTexture(); }
  Glimmet::ITexture* NewRenderTexture() override { return nullptr; }
  Glimmet::ITexture* NewTextureRef(void*, unsigned width, unsigned height) override {
    return new FakeTexture(width, height);
  }
  bool LockVertexBuffer(Vertex*& vertices) override {
    vertices = m_Vertices.data();
    return true;
  }
  void UnlockVertexBuffer() override {}
  void DrawImmediate(int shaderType, Glimmet::ITexture* texture) override;
  void FlushBatches() override;
  // Recorded in clipPushes and counted in clipPops, then passed on.
  void SetClipArea(const Corvane::Rect& rect) override;
  void PopClipArea() override;

  const BlendPair& BlendCache() const { return m_BlendCache; }

  std::vector<std::string> log;
  std::vector<Flushed> flushes;
  std::vector<Corvane::Rect> clipPushes;
  int clipPops = 0;
  // The highest vertex index written since construction.
  long highestVertex = -1;

 private:
  std::vector<Vertex> m_Vertices;
};

// A drawable quad over `rect` at depth z.
Glimmet::RenderItem MakeQuad(const Corvane::Rect& rect, float z = 0.0f, int shaderType = 0,
                             Glimmet::Image* image = nullptr, int kind = 10);

}  // namespace GlimmetTest
