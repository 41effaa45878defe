// The OpenGL 2.0 renderer: four shader programs (user interface or scene,
// normal or grey), one vertex array the walk writes into, handed to OpenGL
// once per flush into a vertex buffer object whose store lasts, and drawn
// with one call per batch (the list's quads from four vertices each through
// one static index buffer shared by all quads, triangles and immediate draws
// with glDrawArrays), and caches of the blend pair and sampler states last
// handed to OpenGL. Construct it only while the OpenGL context is current and GLEW
// is initialised; textures and cameras reach it through the singleton.
#pragma once

#include <thread>

#include "CorvaneSingleton.h"
#include "GlimmetRenderer.h"

namespace Glimmet {

class GLESRenderer : public IRenderer, public Corvane::Singleton<GLESRenderer> {
 public:
  // One linked program and where its inputs live (-1 when absent).
  struct ShaderProgram {
    unsigned int program = 0;
    int position = -1;
    int texCoord = -1;
    int diffuse = -1;
    int mvpMatrix = -1;
    int useTex = -1;
    int texture = -1;
  };

  GLESRenderer();
  ~GLESRenderer() override;

  // Gives the buffer objects back while the context still holds them.
  void OnLostDevice() override;
  // New programs and buffer objects; the old buffers are deleted when this
  // context still knows them (a reset asked for on a live context).
  void OnResetDevice() override;
  void ApplyDefaultState() override;
  void SetClearColor(float red, float green, float blue, float alpha) override;
  void ClearFrame() override;
  void SetViewport(int x, int y, int width, int height) override;
  // A camera's viewport (window pixels, y down) as OpenGL's, flipped
  // against the picture's height as the clip boxes are.
  void ApplyViewport(const Corvane::Rect& viewport);
  ICamera* CreateCamera() override;
  ICamera* CreateUICamera() override;
  Corvane::Size GetMaxTextureSize() const override;
  void WriteVertex(Vertex* vertex, const Corvane::Vector3& position, const Corvane::Vector2& texCoord,
                   const Corvane::Vector2& origin, uint32_t color, ITexture* texture) override;
  int ConvertBlendFactor(int factor) const override;
  void ResetSamplerState() override;
  void ApplySamplerState(ITexture* texture) override;
  void CreateShaders() override;
  void DestroyShaders() override;
  void EnableScissor(const Corvane::Rect& rect) override;
  void DisableScissor() override;
  void SetBlendFunc(int source, int destination) override;
  ITexture* NewTexture() override;
  ITexture* NewRenderTexture() override { return nullptr; }
  ITexture* NewTextureRef(void* handle, unsigned width, unsigned height) override;
  bool LockVertexBuffer(Vertex*& vertices) override;
  void UnlockVertexBuffer() override {}
  void DrawImmediate(int shaderType, ITexture* texture) override;
  void FlushBatches() override;

  // Sets the capability bits from the extension string.
  void DetectCompressionSupport();
  // Compiles `source` into `shader`. A failure throws "Error compiling
  // shader: " with the driver's log, or with a note that it gave none.
  static unsigned int CompileShader(unsigned int shader, const char* source);
  // Links the program and finds its inputs; a failure deletes the program
  // and throws "Error linking program: " likewise.
  static void LinkProgram(ShaderProgram& record);

  const ShaderProgram& GetShaderProgram(int shaderType) const { return m_Programs[shaderType]; }
  // The buffer objects the vertices stream through and the quads' indices
  // live in (0 while lost).
  unsigned int GetVertexBuffer() const { return m_VertexBuffer; }
  unsigned int GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }
  // Whether the caller runs on the thread whose context the renderer was
  // made in, the only one that may reach OpenGL.
  bool IsRenderThread() const { return std::this_thread::get_id() == m_RenderThread; }

 protected:
  // A quad's four corners straight into the array; triangles the base way.
  int WriteItemVertices(Vertex* vertices, const RenderItem& item, const Corvane::Vector2& origin,
                        ITexture* texture) override;

 private:
  // The vertex buffer (room for kStreamArrays whole arrays, its store made
  // once) and the index buffer of every quad the array can hold: 0, 3, 1,
  // 2, 3, 0 over each four vertices.
  void CreateBuffers();
  void DestroyBuffers();
  // Hands the first `count` vertices of the array to OpenGL in one copy,
  // into the part of the vertex buffer after the last flush's (a draw may
  // still read those), and answers where in the buffer they begin, in
  // bytes. Leaves the vertex buffer bound.
  uintptr_t UploadVertices(int count);
  // The height OpenGL's rows count up from: the picture's it draws into (the
  // renderer's window size without a window of the platform's). `drawing`:
  // the caller draws now, where the driver takes the picture's size.
  float PictureHeight(bool drawing) const;
  void SetGLViewport(const Corvane::Rect& viewport, bool drawing);
  // glUseProgram, the camera's viewport and matrix and the vertex
  // attributes (in the bound vertex buffer, from `base` bytes on).
  void BindProgram(const ShaderProgram& record, uintptr_t base);
  // u_UseTex, and the texture on unit 0 with its sampler states. False when
  // the texture has no OpenGL name yet.
  bool BindTexture(const ShaderProgram& record, ITexture* texture);
  void DrawArrays(int first, int count);
  // The quads of `count` vertices from `first` (a multiple of four).
  void DrawQuads(int first, int count);

  // Flushes written one after another before the buffer is written from
  // its start again.
  static constexpr int kStreamArrays = 4;
  static constexpr int kStreamVertices = kStreamArrays * VERTEX_ARRAY_SIZE;

  std::thread::id m_RenderThread = std::this_thread::get_id();
  int m_SamplerCache[4] = {2, 2, 2, 2};
  Vertex* m_pVertices = nullptr;
  unsigned int m_VertexBuffer = 0;
  // The vertex in the buffer where the next flush's vertices go.
  int m_StreamNext = 0;
  unsigned int m_QuadIndexBuffer = 0;
  int m_MaxTextureSize = 0;
  ShaderProgram m_Programs[ShaderSize];
};

}  // namespace Glimmet
