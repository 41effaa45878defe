// The batching walk against a hand-written loop that fills the same vertex
// layout and draws it in one indexed call, as the renderer draws quads, and
// the depth sort against a plain stable sort of the depths. Both drawing benchmarks finish the frame
// (glFinish), so the rasteriser's work is in both and equal.
#include <FreeImage.h>
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchDraw.h"
#include "CorvaneFileSystem.h"
#include "GlimmetGLESCamera.h"
#include "CorvaneMemoryManager.h"
#include "GlimmetGLESRenderer.h"
#include "GlimmetGLESTexture.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIControl.h"
#include "PlatformWindow.h"

using namespace Glimmet;
using Corvane::Rect;
using Corvane::Vector2;

namespace {

constexpr int kQuads = 10000;
constexpr int kWidth = 960, kHeight = 640;

// A control as large as the window, which the scene gives to its camera as owner.
class Desktop : public UIControl {
 public:
  Desktop() {
    SetSize(kWidth, kHeight);
    SetRenderSize(Corvane::Size(kWidth, kHeight));
  }
};

// An image with nothing to load: it hands out a texture made elsewhere. The pointer is not owned,
// so the texture has to live as long as the image is drawn.
class AtlasImage : public Image {
 public:
  explicit AtlasImage(ITexture* texture) : Image("atlas"), m_pTexture(texture) {}
  bool Load() override { return true; }
  void UnLoad() override {}
  Corvane::Size GetSize() const override { return Corvane::Size(16, 16); }
  // The offset places the image inside the atlas. With texture coordinates from 0 to 16 and a 64
  // pixel texture, u runs from (0 + 16) / 64 = 0.25 to (16 + 16) / 64 = 0.5.
  void GetTexture(ITexture*& texture, float& x, float& y) override {
    texture = m_pTexture;
    x = 16.0f;
    y = 16.0f;
  }
  void LoadFromMemory(const void*, unsigned, unsigned, PixelFormat) override {}
  void LoadToMemory(PixelFormat, void*, unsigned, unsigned) override {}
  bool AlphaHit(const Vector2&) override { return false; }

 private:
  ITexture* m_pTexture;
};

// One window, context, renderer and scene of small textured quads for the
// whole run.
struct Scene {
  // The order of these members matters. They are destroyed from the last to the first, so the
  // texture and camera go before the renderer, and the window that made the GL context goes last.
  Platform::Window window;
  std::unique_ptr<GLESRenderer> renderer;
  Desktop desktop;
  std::unique_ptr<GLESUICamera> camera;
  std::unique_ptr<ITexture> texture;
  // Held: the cached layers below hold it too.
  Corvane::RefPointer<AtlasImage> image;
  std::vector<RenderItem> items;
  // Set at the very end of the constructor. While it is false the renderer may be null, so each
  // benchmark tests it before touching anything else.
  bool ready = false;

  Scene() {
    // The display is asked about first, so no window is attempted without one. Leaving early here
    // or on the next line keeps ready false, and the benchmarks are then skipped instead of
    // failing.
    if (!Platform::Window::HasDisplay() || !window.Create("bench", kWidth, kHeight, true)) return;
    if (window.CreateGLContext().glewStatus != 0) return;
    // As the client's entry point does: the driver's staging buffers stay on
    // the heap.
    Corvane::MemoryManager::ConfigureSystemHeap();
    renderer = std::make_unique<GLESRenderer>();
    renderer->SetViewport(0, 0, kWidth, kHeight);
    renderer->SetWinSize(kWidth, kHeight);
    renderer->ApplyDefaultState();
    camera = std::make_unique<GLESUICamera>();
    camera->SetOwner(&desktop);
    // The cast makes this a float division, 1.5; two integers would give 1.
    camera->SetAspect(float(kWidth) / kHeight);
    camera->SetOrthographicSize(kHeight * 0.5f);
    camera->SetViewport(Rect(0, 0, kWidth, kHeight));
    renderer->SetActiveCamera(camera.get());
    // Every byte is 0xFF, so the channel order of the format makes no difference to the texture.
    std::vector<uint8_t> pixels(64 * 64 * 4, 0xFF);
    texture.reset(renderer->NewTexture());
    texture->LoadFromMemory(pixels.data(), 64, 64, PF_A8B8G8R8);
    image = new AtlasImage(texture.get());
    // The fixed seed gives the same quads on each run, so figures from different runs can be
    // compared.
    std::mt19937 rng(3);
    // The upper bounds leave room for the two pixel quads: the furthest left edge is 958, which
    // ends at 960. Depths come in random order, which gives the depth sort real work.
    std::uniform_real_distribution<float> x(0, kWidth - 2), y(0, kHeight - 2), z(-0.9f, 0.9f);
    items.resize(kQuads);
    for (RenderItem& item : items) {
      const float left = x(rng), top = y(rng);
      item.Kind = 10;
      item.ShaderType = IRenderer::UI_NormalShader;
      item.Quad = Quad3D(Rect(left, top, left + 2, top + 2), z(rng));
      for (uint32_t& c : item.Colors) c = 0xFF808080u;
      item.Image = image.Get();
      // The corners go top left, bottom left, top right, bottom right. The baseline pairs
      // Corners[c] with TexCoords[c], so both arrays must keep the same order.
      item.TexCoords[0] = Vector2(0, 0);
      item.TexCoords[1] = Vector2(0, 16);
      item.TexCoords[2] = Vector2(16, 0);
      item.TexCoords[3] = Vector2(16, 16);
    }
    ready = true;
  }
};

// The scene is built on the first call and kept until the process ends. The benchmarks call this
// ahead of their timed loops, so opening the window is not measured.
Scene& GetScene() {
  static Scene scene;
  return scene;
}

void BM_Render(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ready) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  s.renderer->ClearRenderList();
  // Queued once, ahead of the loop, so the rounds time drawing and not queueing. The items are
  // passed by address, and s.items is not resized after setup, so those addresses stay valid.
  for (RenderItem& item : s.items) s.renderer->AddRenderItem(&item);
  for (auto _ : state) {
    s.renderer->Render();
    glFinish();
  }
  // The renderer is shared, so the list is emptied for whichever benchmark runs next.
  s.renderer->ClearRenderList();
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_Render)->Unit(benchmark::kMicrosecond);

// The same quads written straight into a vertex array of the same layout,
// drawn with the renderer's program in one call.
void BM_Render_Baseline(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ready) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  // Four vertices a quad, 40,000 in all, allocated once and overwritten in each round.
  std::vector<IRenderer::Vertex> vertices(size_t(kQuads) * 4);
  const GLESRenderer::ShaderProgram& program = s.renderer->GetShaderProgram(IRenderer::UI_NormalShader);
  // The cast is unchecked. It holds because the texture came from the GLES renderer's own
  // NewTexture.
  const GLESTexture* texture = static_cast<const GLESTexture*>(s.texture.get());
  const int corners[4] = {0, 1, 2, 3};
  for (auto _ : state) {
    IRenderer::Vertex* v = vertices.data();
    // The quads are written in the order they were made; this side does no depth sort.
    for (const RenderItem& item : s.items) {
      ITexture* t = nullptr;
      float ox = 0, oy = 0;
      // Asked again for each quad although all of them share one image, so the virtual call is
      // part of the baseline's cost.
      item.Image->GetTexture(t, ox, oy);
      const float w = float(t->Width()), h = float(t->Height());
      for (int c : corners) {
        v->x = item.Quad.Corners[c].x;
        v->y = item.Quad.Corners[c].y;
        v->z = item.Quad.Corners[c].z;
        v->u = (item.TexCoords[c].x + ox) / w;
        // Pixel rows count down from the top of the image while v counts up, hence the flip: the
        // top edge gives 1 - 16 / 64 = 0.75 and the bottom edge 1 - 32 / 64 = 0.5.
        v->v = 1.0f - (item.TexCoords[c].y + oy) / h;
        v->color = item.Colors[c];
        ++v;
      }
    }
    DrawWithProgram(program, s.camera->GetViewPrjMatrix(), vertices, texture->GetTextureName());
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_Render_Baseline)->Unit(benchmark::kMicrosecond);

void BM_SortDepth(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ready) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : state) {
    // Sorting reorders the list, so it is refilled in its random order for each round; otherwise
    // the later rounds would sort a list already in order. The refill is kept out of the timing.
    state.PauseTiming();
    s.renderer->ClearRenderList();
    for (RenderItem& item : s.items) s.renderer->AddRenderItem(&item);
    state.ResumeTiming();
    s.renderer->SortDepth();
    benchmark::DoNotOptimize(s.renderer->GetRenderList().data());
  }
  s.renderer->ClearRenderList();
}
BENCHMARK(BM_SortDepth)->Unit(benchmark::kMicrosecond);

void BM_SortDepth_Baseline(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ready) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  std::vector<float> depths;
  // The first corner's depth stands for the whole quad, whose corners were all made with one z.
  for (const RenderItem& item : s.items) depths.push_back(item.Quad.Corners[0].z);
  std::vector<float> work;
  for (auto _ : state) {
    state.PauseTiming();
    // Restores the unsorted depths. The buffer is large enough after the first round, so later
    // copies do not allocate.
    work = depths;
    state.ResumeTiming();
    // Larger depths come first, 0.9 before -0.9, and equal depths keep their order. Only bare
    // floats are moved here, not render items.
    std::stable_sort(work.begin(), work.end(), [](float a, float b) { return a > b; });
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_SortDepth_Baseline)->Unit(benchmark::kMicrosecond);

// One user-interface system for the benchmarks that need one (there is one
// a process).
UISystem* GetUI() {
  Scene& s = GetScene();
  // Tested before the static below is reached, so no system is built without a renderer to give
  // it.
  if (!s.ready) return nullptr;
  // The lambda runs once, on the first call that gets this far. The scene was finished earlier, so
  // at exit the system is destroyed before it, and the renderer pointer stays valid until then.
  static std::unique_ptr<UISystem> ui = [&s] {
    auto made = std::make_unique<UISystem>();
    made->SetRenderer(s.renderer.get());
    return made;
  }();
  return ui.get();
}


// A control's cached layer of 1,000 quads: an unchanged frame queues the
// kept items again; the baseline rebuilds them from the elements as a moved
// control must.
struct CachedLayer {
  RenderCache cache;
  Corvane::Transform2 transform{1, 0, 0, 1, 40, 30};

  CachedLayer() {
    Scene& s = GetScene();
    for (int i = 0; i < 1000; ++i) {
      // The division is done in integers, which gives 40 columns and 25 rows spaced 20 apart.
      // Element 999 lands in column 39, row 24, at (780, 480).
      const float left = float(i % 40) * 20, top = float(i / 40) * 20;
      const Vector2 corners[4] = {{left, top}, {left, top + 16}, {left + 16, top}, {left + 16, top + 16}};
      const Vector2 texCoords[4] = {{0, 0}, {0, 16}, {16, 0}, {16, 16}};
      cache.AddElement(RenderCache::Content, corners, texCoords, Corvane::QuadColor(0xFF808080u), s.image.Get(), false);
    }
    // Built once here so that BM_RenderLayer has kept items to queue. The opacity and the
    // following argument are the same ones that the two benchmarks pass, so change them together.
    cache.RebuildLayer(RenderCache::Content, 0.8f, 0, nullptr, transform);
    s.renderer->ClearRenderList();
  }
};

CachedLayer* GetCachedLayer() {
  // Besides testing for a context, this builds the scene and the system before the layer, so at
  // exit the layer is destroyed ahead of both.
  if (!GetUI()) return nullptr;
  static CachedLayer layer;
  return &layer;
}

void BM_RenderLayer(benchmark::State& state) {
  CachedLayer* layer = GetCachedLayer();
  if (!layer) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  IRenderer* renderer = GetScene().renderer.get();
  for (auto _ : state) {
    layer->cache.RenderLayer(0.8f, 0, RenderCache::Content, nullptr);
    // Emptied in every round so that the list does not grow with the iterations. Both sides pay
    // for it, and neither draws anything.
    renderer->ClearRenderList();
  }
  // The 1000 has to match the number of elements that CachedLayer adds.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RenderLayer)->Unit(benchmark::kMicrosecond);

void BM_RenderLayer_Baseline(benchmark::State& state) {
  CachedLayer* layer = GetCachedLayer();
  if (!layer) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  IRenderer* renderer = GetScene().renderer.get();
  for (auto _ : state) {
    // The transform is the one the layer was first built with, so each round does the same work
    // again.
    layer->cache.RebuildLayer(RenderCache::Content, 0.8f, 0, nullptr, layer->transform);
    renderer->ClearRenderList();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RenderLayer_Baseline)->Unit(benchmark::kMicrosecond);

// 100 small PNG files written with FreeImage into a folder of their own,
// with the file system and image manager that load them.
struct PngFolder {
  static constexpr int kCount = 100;
  std::string path;
  std::vector<std::string> names;
  std::unique_ptr<Corvane::FileSystem> files;
  std::unique_ptr<ImageManager> images;

  PngFolder() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal. On failure path stays empty, which GetPngFolder turns into null.
    char pattern[] = "/tmp/bench-images-XXXXXX";
    if (!mkdtemp(pattern)) return;
    path = pattern;
    for (int i = 0; i < kCount; ++i) {
      FIBITMAP* bitmap = FreeImage_Allocate(64, 64, 32);
      BYTE* bits = FreeImage_GetBits(bitmap);
      // Rows of 64 pixels at 32 bits need no padding, so the bitmap can be filled as one flat run.
      // The file number shifts the pattern: byte 1 is 7 in image 0 and 10 in image 3, so no two
      // files hold the same picture.
      for (unsigned b = 0; b < 64u * 64 * 4; ++b) bits[b] = BYTE(b * 7 + i);
      names.push_back(path + "/image" + std::to_string(i) + ".png");
      FreeImage_Save(FIF_PNG, bitmap, names.back().c_str(), 0);
      FreeImage_Unload(bitmap);
    }
    files = std::make_unique<Corvane::FileSystem>();
    images = std::make_unique<ImageManager>();
  }
  ~PngFolder() {
    // The managers go first, the image manager before the file system, and only then the files on
    // disk. rmdir removes nothing but an empty folder, so it has to come last.
    images.reset();
    files.reset();
    for (const std::string& name : names) std::remove(name.c_str());
    if (!path.empty()) rmdir(path.c_str());
  }
};

PngFolder* GetPngFolder() {
  // Builds the window and the system first, so that at exit the folder and its image manager go
  // while the GL context still exists.
  if (!GetUI()) return nullptr;
  static PngFolder folder;
  return folder.path.empty() ? nullptr : &folder;
}

// Decoding, the cache entry, the upload and, at the end of each round,
// dropping the cached files (their textures go with them).
void BM_LoadImages(benchmark::State& state) {
  PngFolder* folder = GetPngFolder();
  if (!folder) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : state) {
    for (const std::string& name : folder->names) {
      FileImage image(Corvane::Rect(0, 0, 0, 0), name, name);
      image.Load();
      benchmark::DoNotOptimize(image.GetImageFile());
    }
    // Without this, later rounds could be served from the cache instead of decoding. It is inside
    // the loop, so dropping the files is timed as well.
    folder->images->DestroyAllImageFile();
  }
  state.SetItemsProcessed(state.iterations() * PngFolder::kCount);
}
BENCHMARK(BM_LoadImages)->Unit(benchmark::kMillisecond);

// The same files decoded by FreeImage alone.
void BM_LoadImages_Baseline(benchmark::State& state) {
  PngFolder* folder = GetPngFolder();
  if (!folder) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : state) {
    for (const std::string& name : folder->names) {
      // Gives a bitmap in main memory; there is no cache entry and no upload on this side.
      FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, name.c_str(), 0);
      benchmark::DoNotOptimize(bitmap);
      FreeImage_Unload(bitmap);
    }
  }
  state.SetItemsProcessed(state.iterations() * PngFolder::kCount);
}
BENCHMARK(BM_LoadImages_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
