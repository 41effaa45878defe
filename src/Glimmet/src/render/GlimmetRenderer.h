// The engine's drawing interface and its render list. Callers queue
// RenderItem pointers (plus clip, blend and custom-draw items the renderer
// makes itself) and one Render call turns the list into as few vertex
// batches as the texture, program, clip and blend changes allow. The part
// here knows nothing of the graphics library; GLESRenderer supplies the
// library-facing operations.
#pragma once

#include <bitset>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneColor.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneRect.h"
#include "CorvaneVector.h"
#include "GlimmetPixelFormat.h"

namespace Glimmet {

class ICamera;
class ITexture;
class Image;

enum BlendFactor : int {
  BF_ZERO = 0,
  BF_ONE = 1,
  BF_SRC_COLOR = 2,
  BF_ONE_MINUS_SRC_COLOR = 3,
  BF_SRC_ALPHA = 4,
  BF_ONE_MINUS_SRC_ALPHA = 5,
  BF_DST_COLOR = 6,
  BF_ONE_MINUS_DST_COLOR = 7,
  BF_DST_ALPHA = 8,
  BF_ONE_MINUS_DST_ALPHA = 9,
  BF_SRC_ALPHA_SATURATE = 10,
};

// Four points in the corner order left-top, left-bottom, right-top,
// right-bottom.
struct Quad2D {
  Corvane::Vector2 Corners[4];
};

// Four corners in the order of Quad2D; the first corner's z is the depth of
// the item that carries the quad.
class Quad3D : public Corvane::MemoryObject {
 public:
  enum Corner { LeftTop = 0, LeftBottom = 1, RightTop = 2, RightBottom = 3 };

  Quad3D() = default;
  Quad3D(const Corvane::Vector3& leftTop, const Corvane::Vector3& leftBottom, const Corvane::Vector3& rightTop,
         const Corvane::Vector3& rightBottom)
      : Corners{leftTop, leftBottom, rightTop, rightBottom} {}
  // The rectangle's corners at depth z.
  Quad3D(const Corvane::Rect& rect, float z)
      : Corners{{rect.left, rect.top, z}, {rect.left, rect.bottom, z}, {rect.right, rect.top, z},
                {rect.right, rect.bottom, z}} {}
  // The quad's points at depth z.
  Quad3D(const Quad2D& quad, float z)
      : Corners{Corvane::Vector3(quad.Corners[0], z), Corvane::Vector3(quad.Corners[1], z),
                Corvane::Vector3(quad.Corners[2], z), Corvane::Vector3(quad.Corners[3], z)} {}
  Quad3D(const Quad3D&) = default;
  Quad3D& operator=(const Quad3D&) = default;

  Corvane::Vector3 Corners[4];
};

// One queued drawable. A kind with bit 2 set is a triangle of corners 0, 3
// and 1, any other drawable kind a quad; kinds 11 to 15 are the renderer's
// own items, and 16 is never queued.
struct RenderItem {
  // The drawable kinds name who queued the item; the renderer draws every
  // quad kind alike and every triangle kind alike.
  enum : int32_t {
    KIND_TRIANGLE_BIT = 4,
    // The interface's cached triangles with and without an image.
    KIND_TEXTURED_TRIANGLE = 5,
    KIND_COLOR_TRIANGLE = 6,
    // Particles, and the interface's cached quads with an image.
    KIND_TEXTURED_QUAD = 9,
    // The interface's cached quads without an image.
    KIND_COLOR_QUAD = 10,
    // A scene sprite's quad: textured, but numbered as the colour quads.
    KIND_SPRITE_QUAD = 10,
    KIND_CUSTOM_DRAW = 11,
    KIND_CLIP_PUSH = 12,
    KIND_CLIP_POP = 13,
    KIND_BLEND_PUSH = 14,
    KIND_BLEND_POP = 15,
    KIND_NONE = 16,
  };

  int32_t Kind = KIND_COLOR_QUAD;
  // IRenderer::ShaderType. The renderer's own items keep the index of their
  // payload here instead.
  int32_t ShaderType = 0;
  Quad3D Quad;
  // 0xAABBGGRR, in corner order.
  uint32_t Colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  // Null for an untextured item.
  Glimmet::Image* Image = nullptr;
  // In image pixels, in corner order.
  Corvane::Vector2 TexCoords[4];

  bool IsSpecial() const { return Kind >= KIND_CUSTOM_DRAW && Kind <= KIND_BLEND_POP; }
};

class IRenderer : public Corvane::MemoryObject {
 public:
  enum ShaderType : int { UI_NormalShader = 0, UI_GrayShader = 1, Scene_NormalShader = 2, Scene_GrayShader = 3, ShaderSize = 4 };
  enum Capability : int { CAP_PVRTC = 0, CAP_DXT = 1, CAP_ATC = 2 };

  // A custom draw is handed its width and height.
  using CustomDrawCallback = void (*)(int width, int height);

  // The vertex the batching walk writes: position, texture coordinate and
  // the packed 0xAABBGGRR colour, 24 bytes.
  struct Vertex {
    float x, y, z;
    float u, v;
    uint32_t color;
  };

  static constexpr int VERTEX_BUDGET = 20480;
  // One vertex more than the budget: a quad that starts below the flush mark
  // always fits.
  static constexpr int VERTEX_ARRAY_SIZE = VERTEX_BUDGET + 1;
  static constexpr float INFINITESIMAL = 1e-6f;

  IRenderer();
  IRenderer(const IRenderer&) = delete;
  IRenderer& operator=(const IRenderer&) = delete;
  ~IRenderer() override;

  // Bits of 32 or more raise std::out_of_range.
  virtual bool HasCapability(size_t bit) const;
  virtual void OnLostDevice() {}
  virtual void OnResetDevice() = 0;

  // The device state outside the render list. The renderer is the one owner
  // of it: the framework and the shell ask through these.
  // The 2D state every frame assumes: no depth test or writes, no face
  // culling, blending on.
  virtual void ApplyDefaultState() = 0;
  // Colour channels 0..1 of the colour the frame clears to.
  virtual void SetClearColor(float red, float green, float blue, float alpha) = 0;
  // Clears the colour and depth buffers.
  virtual void ClearFrame() = 0;
  // The drawable area of the window, in pixels from its bottom left.
  virtual void SetViewport(int x, int y, int width, int height) = 0;

  virtual const Corvane::Size& GetWinSize() const { return m_WinSize; }
  virtual void SetWinSize(float width, float height) { SetWinSize(Corvane::Size(width, height)); }
  // A NaN or an infinity is refused: the viewports and clip boxes are
  // measured in it.
  virtual void SetWinSize(const Corvane::Size& size) {
    if (size.IsFinite()) m_WinSize = size;
  }
  // The caller owns the camera.
  virtual ICamera* CreateCamera() = 0;
  virtual ICamera* CreateUICamera() = 0;
  // A null camera is ignored.
  virtual void SetActiveCamera(ICamera* camera);
  virtual Corvane::Size GetMaxTextureSize() const = 0;
  // Null when a side exceeds the maximum texture size.
  virtual ITexture* CreateTexture(unsigned width, unsigned height, PixelFormat format);
  virtual ITexture* CreateTexture(unsigned size, PixelFormat format) { return CreateTexture(size, size, format); }
  // Null when loading throws Corvane::Exception.
  virtual ITexture* CreateTexture(const std::string& fileName);
  virtual ITexture* CreateRefTexture(void* handle, unsigned width, unsigned height);
  virtual ITexture* CreateRenderTexture(unsigned width, unsigned height, PixelFormat format);
  // The renderer keeps the pointer only, through draws too: the item must
  // stay alive and unchanged until ClearRenderList, or until its owner
  // takes it off with ForgetRenderItems (see QueuedItemsNote).
  virtual void AddRenderItem(RenderItem* item);
  // AddRenderItem for `count` consecutive items, in one append: a cached
  // layer queues itself this way. A renderer that overrides AddRenderItem
  // overrides this too.
  virtual void AddRenderItems(RenderItem* items, size_t count);
  virtual void AddCustomDraw(const Corvane::Vector2& point, int width, int height, CustomDrawCallback callback);
  virtual void AdjustTextQuad(Quad3D* quad) { (void)quad; }
  virtual void SetClipArea(const Corvane::Rect& rect);
  virtual void PopClipArea();
  virtual void PushBlendFunc(int source, int destination);
  virtual void PopBlendFunc();
  // Stable, greatest depth first. The renderer's own items stay where they
  // were queued, and the drawables between two of them are sorted among
  // themselves, so nothing leaves its clip or blend bracket.
  virtual void SortDepth();
  virtual void StepDepth(float& depth) { depth -= INFINITESIMAL; }
  // Drops the renderer's own items and empties the list; the stacks stay.
  virtual void ClearRenderList();
  // Renewed whenever the list is emptied, and never the same for two lists
  // of the process: what an owner's QueuedItemsNote compares.
  uint64_t GetListEpoch() const { return m_ListEpoch; }
  // Takes every item stored in [items, items + count) off the list, for an
  // owner about to free or move that storage. The ranges wait until the
  // list is next added to, sorted, drawn or read: owners that go by the
  // hundred between two frames cost no pass of the list when the next
  // frame empties it first. During a draw the items leave gaps that the
  // draw passes over.
  void ForgetRenderItems(const RenderItem* items, size_t count);
  virtual void Render();
  virtual void WriteVertex(Vertex* vertex, const Corvane::Vector3& position, const Corvane::Vector2& texCoord,
                           const Corvane::Vector2& origin, uint32_t color, ITexture* texture) = 0;
  // A graphics-library factor to a BlendFactor, -1 when unknown.
  virtual int ConvertBlendFactor(int factor) const = 0;
  virtual void DrawCustom(const Corvane::Vector2& point, int width, int height, CustomDrawCallback callback);
  virtual void DrawColorQuad(const Quad3D& quad, const Corvane::QuadColor& color, int shaderType);
  virtual void DrawImageQuad(const Quad3D& quad, const Corvane::Vector2 texCoords[4], const Corvane::QuadColor& color,
                             Image* image, int shaderType);
  virtual void DrawColorTriangle(const Corvane::Vector3 points[3], const uint32_t colors[3], int shaderType);
  virtual void DrawImageTriangle(const Corvane::Vector3 points[3], const Corvane::Vector2 texCoords[3],
                                 const uint32_t colors[3], Image* image, int shaderType);
  virtual void ResetSamplerState() = 0;
  virtual void ApplySamplerState(ITexture* texture) = 0;
  virtual void CreateShaders() = 0;
  virtual void DestroyShaders() = 0;
  virtual void EnableScissor(const Corvane::Rect& rect) = 0;
  virtual void DisableScissor() = 0;
  virtual void SetBlendFunc(int source, int destination) = 0;
  virtual ITexture* NewTexture() = 0;
  virtual ITexture* NewRenderTexture() = 0;
  virtual ITexture* NewTextureRef(void* handle, unsigned width, unsigned height) = 0;
  virtual bool LockVertexBuffer(Vertex*& vertices) = 0;
  virtual void UnlockVertexBuffer() = 0;
  virtual void DrawImmediate(int shaderType, ITexture* texture) = 0;
  virtual void FlushBatches() = 0;

  void SetQueuingFlag(bool queuing) { m_bQueuing = queuing; }
  bool GetQueuingFlag() const { return m_bQueuing; }
  bool GetAsyncLoadFlag() const { return m_bAsyncLoad; }
  void SetAsyncLoadFlag(bool async) { m_bAsyncLoad = async; }
  uint32_t GetCurDisplayMemorySize() const { return m_CurDisplayMemory; }
  uint32_t GetMaxDisplayMemorySize() const { return m_MaxDisplayMemory; }
  // Null once the camera set went (its desktop or scene destroyed, a
  // script's camera collected): a camera's end is watched, and no step draws
  // through a camera that is gone.
  ICamera* GetActiveCamera() const {
    return m_ActiveCameraWatch && !m_ActiveCameraWatch->IsAlive() ? nullptr : m_pActiveCamera;
  }
  // Called by a camera's owner before the camera goes: when it is the active
  // one, the renderer has no camera (and draws nothing) until one is set.
  void ForgetCamera(const ICamera* camera) {
    if (m_pActiveCamera == camera) WatchActiveCamera(nullptr);
  }
  // A new 4 x 4 texture of opaque violet (128, 0, 255) on every call.
  ITexture* GetEmptyTexture();
  // Forgets the pair last handed to the library and sets the default one.
  void ResetBlendFunc();
  // Counts the bytes a texture took (its file name, empty when it has none)
  // and appends a line to "MemoryReport.txt".
  void ReportAllocatedTextureMemory(const std::string& fileName, uint32_t bytes);
  // Counts the freed bytes and appends a line to "MemoryReport.txt".
  void ReportFreedTextureMemory(uint32_t bytes);

  // What the render list holds, for the drawing clients and tests, with
  // the forgotten items taken off (read from a custom draw, their places
  // hold null until the draw ends).
  const std::vector<RenderItem*>& GetRenderList() {
    DropForgottenItems();
    return m_RenderList;
  }
  size_t GetClipStackSize() const { return m_ClipStack.size(); }
  size_t GetBlendStackSize() const { return m_BlendStack.size(); }

 protected:
  struct Batch {
    ITexture* texture = nullptr;
    int firstVertex = 0;
    int vertexCount = 0;
    int shaderType = -1;
    // Quads of four vertices each, drawn through the shared quad indices
    // (only from a renderer that draws quads so); firstVertex is then a
    // multiple of four.
    bool indexedQuads = false;
  };
  struct BlendPair {
    int source;
    int destination;
  };

  std::bitset<32> m_Capabilities;
  uint32_t m_CurDisplayMemory = 0;
  uint32_t m_MaxDisplayMemory = 0;
  Corvane::Size m_WinSize;
  std::vector<RenderItem*> m_RenderList;
  std::deque<Corvane::Rect> m_ClipStack;
  std::deque<BlendPair> m_BlendStack;
  bool m_bQueuing = true;
  int m_VertexCount = 0;
  std::vector<Batch> m_Batches;
  bool m_bAsyncLoad = false;
  ICamera* m_pActiveCamera = nullptr;
  // The engine object's watch of the active camera's end (none for a
  // camera that is no engine object).
  Corvane::LifetimeWatch* m_ActiveCameraWatch = nullptr;
  void WatchActiveCamera(ICamera* camera);
  BlendPair m_BlendCache = {-1, -1};
  // Set by a renderer that draws the list's quads from four vertices each
  // (corners in corner order) through one index list shared by all quads
  // (0, 3, 1, 2, 3, 0 for each): the walk then writes four vertices per
  // quad and keeps quads and triangles in separate batches.
  bool m_bIndexedQuads = false;

  // Writes the vertices of one drawable and returns how many: four corners
  // in corner order for a quad when m_bIndexedQuads is set, else six
  // (corners 0, 3, 1, 2, 3, 0) or three for a triangle (0, 3, 1), each
  // through WriteVertex. A renderer may write them its own faster way.
  virtual int WriteItemVertices(Vertex* vertices, const RenderItem& item, const Corvane::Vector2& origin,
                                ITexture* texture);

 private:
  // What the renderer's own items carry; the item's ShaderType slot holds
  // the index of its payload.
  struct SpecialPayload {
    int kind;
    Corvane::Vector2 point;
    int width, height;
    CustomDrawCallback callback;
    Corvane::Rect rect;
    BlendPair blend;
  };

  void AddSpecialItem(const SpecialPayload& payload);
  // Takes the items of the forgotten ranges off the list (during a draw,
  // leaves null in their places) and empties the ranges.
  void DropForgottenItems() {
    if (!m_ForgottenItems.empty()) DropForgottenRanges();
  }
  void DropForgottenRanges();
  // Whether a clip or blend item of the walk leaves the scissor rectangle
  // and the blend pair in force as they are (the same rectangle pushed or
  // uncovered, the pair already set): only its stack then moves.
  bool KeepsDrawingState(int kind, const SpecialPayload& payload) const;
  // The payload of one of this renderer's own items; null for an item of a
  // special kind that the renderer did not make.
  const SpecialPayload* FindPayload(const RenderItem* item) const;
  // Writes `count` vertices from the front of the buffer, corner `order[i]`
  // for vertex i (no texture coordinates when `texCoords` is null), and
  // draws them at once.
  void DrawImmediateVertices(const Corvane::Vector3* points, const Corvane::Vector2* texCoords, const uint32_t* colors,
                             const int* order, int count, const Corvane::Vector2& origin, ITexture* texture,
                             int shaderType);
  // The image's texture and origin; false (nothing to draw) without either.
  static bool GetImageTexture(Image* image, ITexture*& texture, Corvane::Vector2& origin);

  // Stable addresses: the render list points into it.
  std::deque<RenderItem> m_SpecialItems;
  std::vector<SpecialPayload> m_SpecialPayloads;
  // Scratch of SortDepth, kept to spare an allocation per frame.
  std::vector<std::pair<float, RenderItem*>> m_SortScratch;
  uint64_t m_ListEpoch;
  // Storage (first and past-the-end addresses) whose items the list may
  // still hold and must not reach.
  std::vector<std::pair<uintptr_t, uintptr_t>> m_ForgottenItems;
  // Render calls under way: the walk holds indices into the list, so a
  // forgotten item leaves a gap, closed when the outermost one ends.
  int m_DrawDepth = 0;
  bool m_bListHasGaps = false;
};

// What an owner of render items keeps so that the renderer's list never
// reaches their storage once it is freed or moved: the list it last queued
// them on. The list outlives its draw (a game's own pass may draw it
// again), so an owner that goes takes its items off itself; the note makes
// that free for an owner the list no longer holds, which is every owner
// once the next frame has emptied the list.
class QueuedItemsNote {
 public:
  // After queuing items on the renderer.
  void Queued(const IRenderer& renderer) { m_Epoch = renderer.GetListEpoch(); }
  // Before the storage of `count` items from `items` is freed or moved: when
  // the list of the graphics context's renderer, the one owners queue on,
  // may hold some of them, they leave it.
  void Release(const RenderItem* items, size_t count) const;

 private:
  uint64_t m_Epoch = 0;
};

}  // namespace Glimmet
