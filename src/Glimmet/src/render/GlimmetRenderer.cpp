/*
 * Collects pointers to render items and draws them in list order, grouping vertices into batches
 * by texture, shader type and indexing. While queuing is on, clips, blend changes and custom draws
 * join the same list as special items, each with a payload at a matching index; with queuing off
 * they act at once. Owners that give up queued items report address ranges, which are removed
 * before further queuing, sorting or drawing. List epochs tell an owner whether its items can
 * still be queued. Separate immediate calls draw single shapes without the list, and texture
 * memory totals go to a report file.
 */
#include "GlimmetRenderer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetICamera.h"
#include "GlimmetImage.h"
#include "GlimmetTexture.h"

using Corvane::Rect;
using Corvane::Size;
using Corvane::Vector2;
using Corvane::Vector3;

namespace Glimmet {

namespace {

const char kMemoryReportFile[] = "MemoryReport.txt";
// Has no newline: kReportCurrent completes the line once the new total is known.
const char kReportAllocated[] = "file name = %-65s, video memory taken = %10dKb(%5dMb), ";
const char kReportCurrent[] = "video memory in use = %10dKb(%5dMb).\n";
const char kReportFreed[] = "video memory freed = %10dKb(%5dMb), video memory in use = %10dKb(%5dMb).\n";

// Vertex order of a quad: two triangles over corners 0, 3, 1 and 2, 3, 0. A
// triangle takes the first three.
constexpr int kQuadCorners[6] = {0, 3, 1, 2, 3, 0};

bool IsTriangle(int kind) { return (kind & RenderItem::KIND_TRIANGLE_BIT) != 0; }

// The last list epoch handed out, by any renderer: an owner's note can
// never match a list it was not queued on, not even one of a renderer made
// since at the same address.
uint64_t g_LastListEpoch = 0;

// Past this many ranges waiting, or as many as the list has items, the list
// is cleaned at once: a game that destroys owners for long without a frame
// keeps the ranges few, and each range costs a share of one pass.
constexpr size_t kForgottenRangeFloor = 1024;

}  // namespace

// Counting starts at 1, which leaves epoch 0 free to mean a note that was not queued anywhere (see
// QueuedItemsNote::Release).
IRenderer::IRenderer() : m_ListEpoch(++g_LastListEpoch) {}

// Gives back the hold on the camera's lifetime watch.
IRenderer::~IRenderer() { WatchActiveCamera(nullptr); }

bool IRenderer::HasCapability(size_t bit) const {
  if (bit >= m_Capabilities.size()) throw std::out_of_range("invalid bitset<N> position");
  return m_Capabilities.test(bit);
}

// Null is ignored and the previous camera stays active; only WatchActiveCamera can clear it.
void IRenderer::SetActiveCamera(ICamera* camera) {
  if (camera) WatchActiveCamera(camera);
}

void IRenderer::WatchActiveCamera(ICamera* camera) {
  Corvane::LifetimeWatch* watch = nullptr;
  // The new watch is taken before the old one is released, so naming the same camera again leaves
  // no moment without a holder. A camera that is not a MemoryObject gets no watch.
  if (const auto* object = dynamic_cast<const Corvane::MemoryObject*>(camera)) watch = object->WatchLifetime();
  if (m_ActiveCameraWatch) m_ActiveCameraWatch->ReleaseHolder();
  m_pActiveCamera = camera;
  m_ActiveCameraWatch = watch;
}

// Null means the size exceeds the device's limit or no texture object was made; a failure inside
// Create is thrown on, after the half-made texture is deleted.
ITexture* IRenderer::CreateTexture(unsigned width, unsigned height, PixelFormat format) {
  const Size max = GetMaxTextureSize();
  if (width > static_cast<unsigned>(max.width) || height > static_cast<unsigned>(max.height)) return nullptr;
  ITexture* texture = NewTexture();
  if (!texture) return nullptr;
  try {
    texture->Create(width, height, format);
  } catch (...) {
    delete texture;
    throw;
  }
  return texture;
}

ITexture* IRenderer::CreateTexture(const std::string& fileName) {
  ITexture* texture = NewTexture();
  if (!texture) return nullptr;
  try {
    texture->LoadFromFile(fileName);
  } catch (const Corvane::Exception&) {
    delete texture;
    return nullptr;
  } catch (...) {
    delete texture;
    throw;
  }
  return texture;
}

ITexture* IRenderer::CreateRefTexture(void* handle, unsigned width, unsigned height) {
  return NewTextureRef(handle, width, height);
}

ITexture* IRenderer::CreateRenderTexture(unsigned width, unsigned height, PixelFormat format) {
  (void)format;
  const Size max = GetMaxTextureSize();
  if (width > static_cast<unsigned>(max.width) || height > static_cast<unsigned>(max.height)) return nullptr;
  return NewRenderTexture();
}

ITexture* IRenderer::GetEmptyTexture() {
  // Sixteen pixels of four bytes, 64 bytes in all, every pixel the same.
  uint8_t pixels[4 * 4 * 4];
  for (size_t i = 0; i < sizeof(pixels); i += 4) {
    pixels[i] = 0x80;
    pixels[i + 1] = 0x00;
    pixels[i + 2] = 0xFF;
    pixels[i + 3] = 0xFF;
  }
  ITexture* texture = NewTexture();
  if (!texture) return nullptr;
  try {
    texture->LoadFromMemory(pixels, 4, 4, PF_A8B8G8R8);
  } catch (...) {
    delete texture;
    throw;
  }
  return texture;
}

void IRenderer::ResetBlendFunc() {
  // The remembered pair is made impossible first, so that no comparison with it can take the
  // default pair for already set.
  m_BlendCache = {-1, -1};
  SetBlendFunc(BF_SRC_ALPHA, BF_ONE_MINUS_SRC_ALPHA);
}

namespace {

// The report has always been GBK text (the file names in it); the texts
// here are UTF-8. The file is opened for each fragment so that nothing
// stays open between frames.
void AppendMemoryReport(const char* utf8) {
  const std::string gbk = Corvane::Converter::WString2String(
      Corvane::Converter::String2WString(utf8, Corvane::Converter::CP_UTF8), Corvane::Converter::CP_GBK);
  // If the file can't be opened the fragment is dropped without an error. Binary mode writes the
  // converted bytes unchanged.
  if (FILE* file = std::fopen(kMemoryReportFile, "ab")) {
    std::fwrite(gbk.data(), 1, gbk.size(), file);
    std::fclose(file);
  }
}

}  // namespace

void IRenderer::ReportAllocatedTextureMemory(const std::string& fileName, uint32_t bytes) {
  // 128 covers everything but a long name: with an empty one the padded field takes 65 characters
  // and the whole text 123, plus the terminator. Sizes are cut down to whole units, so 1572864
  // bytes print as 1536Kb and 1Mb.
  std::string line(fileName.size() + 128, '\0');
  int length = std::snprintf(line.data(), line.size(), kReportAllocated, fileName.c_str(), static_cast<int>(bytes >> 10),
                             static_cast<int>(bytes >> 20));
  line.resize(length > 0 ? static_cast<size_t>(length) : 0);
  AppendMemoryReport(line.c_str());
  // Added between the two fragments, so the second shows the total with this texture included. The
  // maximum is a peak that freeing does not lower.
  m_CurDisplayMemory += bytes;
  m_MaxDisplayMemory = std::max(m_MaxDisplayMemory, m_CurDisplayMemory);
  char total[96];
  std::snprintf(total, sizeof(total), kReportCurrent, static_cast<int>(m_CurDisplayMemory >> 10),
                static_cast<int>(m_CurDisplayMemory >> 20));
  AppendMemoryReport(total);
}

void IRenderer::ReportFreedTextureMemory(uint32_t bytes) {
  // Subtracted before formatting, because the line also reports what remains. The caller must pass
  // the byte count it reported at allocation for the total to balance.
  m_CurDisplayMemory -= bytes;
  char line[160];
  std::snprintf(line, sizeof(line), kReportFreed, static_cast<int>(bytes >> 10), static_cast<int>(bytes >> 20),
                static_cast<int>(m_CurDisplayMemory >> 10), static_cast<int>(m_CurDisplayMemory >> 20));
  AppendMemoryReport(line);
}

// Item and payload go to the same index of two parallel containers. The render list keeps the
// item's address, so m_SpecialItems must not move its elements as it grows.
void IRenderer::AddSpecialItem(const SpecialPayload& payload) {
  DropForgottenItems();
  RenderItem& item = m_SpecialItems.emplace_back();
  item.Kind = payload.kind;
  // A special item has no shader, so the field carries its payload's index: with two payloads
  // waiting it becomes 2, and the push below fills slot 2.
  item.ShaderType = static_cast<int32_t>(m_SpecialPayloads.size());
  m_SpecialPayloads.push_back(payload);
  m_RenderList.push_back(&item);
}

// Matching the address as well as the index rejects an outside item that merely carries a special
// kind and a small shader type. Null tells Render to skip it.
const IRenderer::SpecialPayload* IRenderer::FindPayload(const RenderItem* item) const {
  const int32_t index = item->ShaderType;
  if (index < 0 || static_cast<size_t>(index) >= m_SpecialPayloads.size()) return nullptr;
  if (&m_SpecialItems[static_cast<size_t>(index)] != item) return nullptr;
  return &m_SpecialPayloads[static_cast<size_t>(index)];
}

void IRenderer::AddRenderItem(RenderItem* item) {
  if (!item) return;
  // A forgotten range no longer tells who owns its addresses: it is applied
  // before anything new is queued, and so never meets a later owner's item.
  DropForgottenItems();
  m_RenderList.push_back(item);
}

void IRenderer::AddRenderItems(RenderItem* items, size_t count) {
  if (!items || count == 0) return;
  DropForgottenItems();
  // Grown as push_back grows it; then one fill through a local pointer (a
  // push_back per item reloads the list's end and room at every step).
  const size_t used = m_RenderList.size(), needed = used + count;
  // At least doubling keeps many small calls from reallocating each time: 100 items with room for
  // 128, plus 40 more, need 140 and get 256.
  if (needed > m_RenderList.capacity()) m_RenderList.reserve(std::max(needed, 2 * m_RenderList.capacity()));
  m_RenderList.resize(needed);
  RenderItem** out = m_RenderList.data() + used;
  for (size_t i = 0; i < count; ++i) out[i] = items + i;
}

// The payload holds the arguments until the list is cleared, so whatever the callback uses must
// still exist when Render reaches it.
void IRenderer::AddCustomDraw(const Vector2& point, int width, int height, CustomDrawCallback callback) {
  if (!m_bQueuing) {
    DrawCustom(point, width, height, callback);
    return;
  }
  SpecialPayload payload{};
  payload.kind = RenderItem::KIND_CUSTOM_DRAW;
  payload.point = point;
  payload.width = width;
  payload.height = height;
  payload.callback = callback;
  AddSpecialItem(payload);
}

// The rectangle replaces the clip in force and is not cut to the one below it; a caller that nests
// clips must pass the intersection itself.
void IRenderer::SetClipArea(const Rect& rect) {
  if (!m_bQueuing) {
    EnableScissor(rect);
    m_ClipStack.push_back(rect);
    return;
  }
  SpecialPayload payload{};
  payload.kind = RenderItem::KIND_CLIP_PUSH;
  payload.rect = rect;
  AddSpecialItem(payload);
}

// With clips A and B stacked, popping B puts A's scissor back, and popping A turns the scissor
// off. An extra pop on an empty stack also just turns it off.
void IRenderer::PopClipArea() {
  if (!m_bQueuing) {
    if (!m_ClipStack.empty()) m_ClipStack.pop_back();
    if (!m_ClipStack.empty())
      EnableScissor(m_ClipStack.back());
    else
      DisableScissor();
    return;
  }
  SpecialPayload payload{};
  payload.kind = RenderItem::KIND_CLIP_POP;
  AddSpecialItem(payload);
}

void IRenderer::PushBlendFunc(int source, int destination) {
  if (!m_bQueuing) {
    SetBlendFunc(source, destination);
    m_BlendStack.push_back({source, destination});
    return;
  }
  SpecialPayload payload{};
  payload.kind = RenderItem::KIND_BLEND_PUSH;
  payload.blend = {source, destination};
  AddSpecialItem(payload);
}

// Falls back to the pair below, or to the default blend once the stack is empty.
void IRenderer::PopBlendFunc() {
  if (!m_bQueuing) {
    if (!m_BlendStack.empty()) m_BlendStack.pop_back();
    if (!m_BlendStack.empty())
      SetBlendFunc(m_BlendStack.back().source, m_BlendStack.back().destination);
    else
      ResetBlendFunc();
    return;
  }
  SpecialPayload payload{};
  payload.kind = RenderItem::KIND_BLEND_POP;
  AddSpecialItem(payload);
}

// Orders items from the largest z to the smallest, judged by corner 0 alone; equal depths keep
// their queue order. Items with z 5 and 9, a clip, then 1 and 3 become 9 and 5, the clip, then 3
// and 1, so no item crosses into another clip or blend state.
void IRenderer::SortDepth() {
  DropForgottenItems();
  // A special item's quad holds no depth: sort each run of drawables
  // between two of them on its own. A gap (sorting from a custom draw)
  // bounds a run as they do.
  const size_t count = m_RenderList.size();
  size_t begin = 0;
  while (begin < count) {
    size_t end = begin;
    while (end < count && m_RenderList[end] && !m_RenderList[end]->IsSpecial()) ++end;
    if (end - begin > 1) {
      // Depths are copied next to the pointers, so comparisons need not follow them into the
      // items.
      m_SortScratch.clear();
      for (size_t i = begin; i < end; ++i)
        m_SortScratch.emplace_back(m_RenderList[i]->Quad.Corners[0].z, m_RenderList[i]);
      std::stable_sort(m_SortScratch.begin(), m_SortScratch.end(),
                       [](const auto& a, const auto& b) { return a.first > b.first; });
      for (size_t i = begin; i < end; ++i) m_RenderList[i] = m_SortScratch[i - begin].second;
    }
    // Steps over the special item or gap that ended the run.
    begin = end + 1;
  }
}

void IRenderer::ClearRenderList() {
  m_RenderList.clear();
  m_SpecialItems.clear();
  m_SpecialPayloads.clear();
  m_ForgottenItems.clear();
  // Notes taken on the old contents stop matching, so owners destroyed later no longer report
  // ranges for items that are not listed.
  m_ListEpoch = ++g_LastListEpoch;
}

// Records only addresses and never reads the items, so the owner may free them as soon as this
// returns. With 300 items listed, cleaning starts at 1024 ranges; with 5000, at 5000.
void IRenderer::ForgetRenderItems(const RenderItem* items, size_t count) {
  if (!items || count == 0 || m_RenderList.empty()) return;
  const uintptr_t begin = reinterpret_cast<uintptr_t>(items);
  m_ForgottenItems.emplace_back(begin, begin + count * sizeof(RenderItem));
  if (m_ForgottenItems.size() >= std::max(kForgottenRangeFloor, m_RenderList.size())) DropForgottenRanges();
}

// Expects at least one range, as the merge keeps the first without looking.
void IRenderer::DropForgottenRanges() {
  // Sorted and merged into disjoint ranges, each item is then one binary
  // search.
  auto& ranges = m_ForgottenItems;
  std::sort(ranges.begin(), ranges.end());
  size_t last = 0;
  for (size_t i = 1; i < ranges.size(); ++i) {
    // Ranges are half open and touching ones join: 100 to 200 and 200 to 260 become 100 to 260.
    // The maximum matters when a range lies inside the previous one, whose end must not shrink.
    if (ranges[i].first <= ranges[last].second)
      ranges[last].second = std::max(ranges[last].second, ranges[i].second);
    else
      ranges[++last] = ranges[i];
  }
  ranges.resize(last + 1);
  const auto forgotten = [&ranges](const RenderItem* item) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(item);
    // Finds the first range that starts beyond the address, so only the one before it can contain
    // it. With 100 to 260 and 400 to 480, address 410 falls in the second, while 300 is checked
    // against the first and lies past its end.
    const auto above = std::upper_bound(ranges.begin(), ranges.end(), address,
                                        [](uintptr_t a, const std::pair<uintptr_t, uintptr_t>& r) { return a < r.first; });
    return above != ranges.begin() && address < std::prev(above)->second;
  };
  // A running Render walks the list by index, so erasing here would shift items under it. Entries
  // become null instead, and the outermost pass removes them.
  if (m_DrawDepth > 0) {
    for (RenderItem*& item : m_RenderList)
      if (item && forgotten(item)) {
        item = nullptr;
        m_bListHasGaps = true;
      }
  } else {
    m_RenderList.erase(std::remove_if(m_RenderList.begin(), m_RenderList.end(), forgotten), m_RenderList.end());
  }
  ranges.clear();
}

// An epoch that differs from the renderer's means the list was cleared since, or belongs to
// another renderer; the items are then not queued there and nothing need be reported.
void QueuedItemsNote::Release(const RenderItem* items, size_t count) const {
  if (m_Epoch == 0) return;
  IRenderer* renderer = GraphicsContext::GetRenderer();
  if (renderer && renderer->GetListEpoch() == m_Epoch) renderer->ForgetRenderItems(items, count);
}

// Returns how many vertices it wrote: 4 for an indexed quad, 6 for a plain one, 3 for a triangle.
// A plain quad repeats corners 0 and 3, which its two triangles share; a triangle reads corners 0,
// 3 and 1, so slot 2 goes unused.
int IRenderer::WriteItemVertices(Vertex* vertices, const RenderItem& item, const Vector2& origin,
                                 ITexture* texture) {
  const bool triangle = IsTriangle(item.Kind);
  if (m_bIndexedQuads && !triangle) {
    for (int c = 0; c < 4; ++c)
      WriteVertex(vertices + c, item.Quad.Corners[c], item.TexCoords[c], origin, item.Colors[c], texture);
    return 4;
  }
  const int n = triangle ? 3 : 6;
  for (int i = 0; i < n; ++i) {
    const int c = kQuadCorners[i];
    WriteVertex(vertices + i, item.Quad.Corners[c], item.TexCoords[c], origin, item.Colors[c], texture);
  }
  return n;
}

void IRenderer::Render() {
  DropForgottenItems();
  if (m_RenderList.empty()) return;
  // A custom draw may make an owner forget its items: they leave gaps,
  // closed once the outermost draw is over.
  struct Pass {
    IRenderer& renderer;
    // The depth is kept by an object so that an early return or an exception also lowers it. A
    // Render started from a custom draw only raises it further and leaves closing the gaps to the
    // outer pass.
    explicit Pass(IRenderer& r) : renderer(r) { ++renderer.m_DrawDepth; }
    ~Pass() {
      if (--renderer.m_DrawDepth > 0 || !renderer.m_bListHasGaps) return;
      std::vector<RenderItem*>& list = renderer.m_RenderList;
      list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
      renderer.m_bListHasGaps = false;
    }
  } pass(*this);
  m_VertexCount = 0;
  m_Batches.clear();
  Vertex* vertices = nullptr;
  bool locked = false;
  int previousKind = RenderItem::KIND_NONE;
  int program = -1;
  ITexture* current = nullptr;
  Batch pending;

  auto unlock = [&] {
    if (locked) {
      UnlockVertexBuffer();
      locked = false;
    }
  };
  auto closePending = [&] {
    // The count is what was written since the batch began. It may be 0, as when a clip change
    // comes first in the list, so FlushBatches also meets empty batches.
    pending.vertexCount = m_VertexCount - pending.firstVertex;
    m_Batches.push_back(pending);
  };
  // Unlocks before drawing, then lets the same batch go on from vertex 0 with its texture and
  // shader type kept. This relies on FlushBatches starting the vertex count over.
  auto flush = [&] {
    unlock();
    closePending();
    FlushBatches();
    pending.firstVertex = 0;
  };

  // A custom-draw callback may queue more items (this pass does not draw
  // them) or even clear the list: re-check the bound on every step.
  const size_t count = m_RenderList.size();
  for (size_t index = 0; index < count && index < m_RenderList.size(); ++index) {
    RenderItem* item = m_RenderList[index];
    if (!item) continue;
    const int kind = item->Kind;
    if (item->IsSpecial()) {
      const SpecialPayload* payload = FindPayload(item);
      if (!payload) continue;  // a drawable posing as one of ours: nothing to apply
      if (kind == RenderItem::KIND_CUSTOM_DRAW) {
        // Whatever is pending must be drawn first, both to keep the order and because the callback
        // may use immediate draws, which overwrite m_VertexCount.
        if (previousKind != RenderItem::KIND_NONE && previousKind != RenderItem::KIND_CUSTOM_DRAW) flush();
        // A custom draw is not cut by the current clip, which is put back afterwards.
        DisableScissor();
        DrawCustom(payload->point, payload->width, payload->height, payload->callback);
        // Items given up during the callback must become gaps before the loop reads another
        // pointer, since their memory may be gone.
        DropForgottenItems();
        if (!m_ClipStack.empty()) EnableScissor(m_ClipStack.back());
        // Makes the next drawable start a fresh batch.
        previousKind = kind;
        continue;
      }
      // What is pending was queued under the state now in force: an item
      // that leaves it as it is needs no flush.
      if (KeepsDrawingState(kind, *payload)) {
        // The stacks still record the item so that later pops pair up. The pops here need no test
        // for empty, as KeepsDrawingState agrees to one only with two or more entries.
        if (kind == RenderItem::KIND_CLIP_PUSH) m_ClipStack.push_back(payload->rect);
        else if (kind == RenderItem::KIND_CLIP_POP) m_ClipStack.pop_back();
        else if (kind == RenderItem::KIND_BLEND_PUSH) m_BlendStack.push_back(payload->blend);
        else m_BlendStack.pop_back();
        continue;
      }
      // Pending vertices were queued under the old clip and blend, so they are drawn before either
      // changes.
      flush();
      switch (kind) {
        case RenderItem::KIND_CLIP_PUSH:
          m_ClipStack.push_back(payload->rect);
          EnableScissor(payload->rect);
          break;
        case RenderItem::KIND_CLIP_POP:
          if (!m_ClipStack.empty()) m_ClipStack.pop_back();
          if (!m_ClipStack.empty())
            EnableScissor(m_ClipStack.back());
          else
            DisableScissor();
          break;
        case RenderItem::KIND_BLEND_PUSH:
          m_BlendStack.push_back(payload->blend);
          SetBlendFunc(payload->blend.source, payload->blend.destination);
          break;
        default:  // KIND_BLEND_POP
          if (!m_BlendStack.empty()) m_BlendStack.pop_back();
          if (!m_BlendStack.empty())
            SetBlendFunc(m_BlendStack.back().source, m_BlendStack.back().destination);
          else
            ResetBlendFunc();
          break;
      }
      continue;
    }

    // Indexed quads and triangles never share a batch.
    const bool indexed = m_bIndexedQuads && !IsTriangle(kind);
    if (previousKind == RenderItem::KIND_NONE || previousKind == RenderItem::KIND_CUSTOM_DRAW) {
      program = item->ShaderType;
      // Rounds up to a multiple of four: 6 becomes 8, and 8 stays.
      if (indexed) m_VertexCount = (m_VertexCount + 3) & ~3;
      pending = Batch{nullptr, m_VertexCount, 0, program, indexed};
      // The opening batch is untextured. A first item with a texture therefore closes it empty and
      // starts its own, while a plain coloured one goes straight into it.
      current = nullptr;
    }

    ITexture* texture = nullptr;
    Vector2 origin(0.0f, 0.0f);
    bool textureChanged;
    if (item->Image) {
      if (!GetImageTexture(item->Image, texture, origin)) continue;  // not loaded: skipped, the batch goes on
      textureChanged = texture != current || current == nullptr;
      current = texture;
    } else {
      textureChanged = current != nullptr;
      current = nullptr;
    }

    // Any change of texture, shader type or indexing ends the batch; a change between image and no
    // image counts as a change of texture.
    bool newBatch = textureChanged || indexed != pending.indexedQuads;
    if (item->ShaderType != program) {
      program = item->ShaderType;
      newBatch = true;
    }
    if (newBatch) {
      // Closed before the count is rounded, so the padding belongs to no batch: after nine
      // triangle vertices the batch counts 9 and the next quads start at 12.
      closePending();
      // Quad indices count from a multiple of four: after triangles the
      // next quads start at the next one (the vertices between are unused).
      if (indexed) m_VertexCount = (m_VertexCount + 3) & ~3;
      pending = Batch{current, m_VertexCount, 0, program, indexed};
    }

    if (!locked) {
      // The buffer stays locked across batches until a flush. If it can't be locked, the rest of
      // the list is left undrawn.
      if (!LockVertexBuffer(vertices)) return;
      locked = true;
    }
    m_VertexCount += WriteItemVertices(vertices + m_VertexCount, *item, origin, texture);

    previousKind = kind;
    // Leaves room for any next item. Below the limit at most VERTEX_BUDGET - 7 vertices are used;
    // a plain quad adds 6, and an indexed one up to 3 of padding plus 4, which just fits.
    if (m_VertexCount >= VERTEX_BUDGET - 6) flush();
  }

  // Draws the last batch and unlocks the buffer.
  if (previousKind != RenderItem::KIND_NONE && previousKind != RenderItem::KIND_CUSTOM_DRAW) flush();
}

// Tells whether a special item would leave clip and blend as they are, which spares a flush.
// Pushing the clip already on top qualifies, and so does popping it off an equal one; popping the
// only clip does not, since that turns the scissor off.
bool IRenderer::KeepsDrawingState(int kind, const SpecialPayload& payload) const {
  switch (kind) {
    case RenderItem::KIND_CLIP_PUSH:
      return !m_ClipStack.empty() && m_ClipStack.back() == payload.rect;
    case RenderItem::KIND_CLIP_POP:
      return m_ClipStack.size() >= 2 && m_ClipStack[m_ClipStack.size() - 2] == m_ClipStack.back();
    case RenderItem::KIND_BLEND_PUSH:
      // Compared with the remembered pair rather than the top of the stack, so a pair in force
      // while the stack is empty counts too.
      return payload.blend.source == m_BlendCache.source && payload.blend.destination == m_BlendCache.destination;
    case RenderItem::KIND_BLEND_POP: {
      // Popping the last pair resets the blend state whatever it was.
      if (m_BlendStack.size() < 2) return false;
      const BlendPair& next = m_BlendStack[m_BlendStack.size() - 2];
      return next.source == m_BlendCache.source && next.destination == m_BlendCache.destination;
    }
    default:
      return false;
  }
}

// Gives the callback a viewport of the asked size whose left top is the point projected at z 0: a
// point landing at 100, 50 with size 64 by 32 gives 100, 50 to 164, 82. Without a callback or an
// active camera nothing happens.
void IRenderer::DrawCustom(const Vector2& point, int width, int height, CustomDrawCallback callback) {
  ICamera* camera = GetActiveCamera();
  if (!callback || !camera) return;
  const Vector2 screen = camera->WorldToScreenPT(Vector3(point.x, point.y, 0.0f));
  const Rect saved = camera->GetViewport();
  camera->SetViewport(
      Rect(screen.x, screen.y, screen.x + static_cast<float>(width), screen.y + static_cast<float>(height)));
  // The callback may run a script that lets the camera go: its viewport is
  // put back only while it lives.
  struct Watch {
    Corvane::LifetimeWatch* watch;
    ~Watch() {
      if (watch) watch->ReleaseHolder();
    }
  };
  const auto* object = dynamic_cast<const Corvane::MemoryObject*>(camera);
  // Released at the end of the function, after the last question to it, and also when the callback
  // throws. A camera without a watch is taken to be still there.
  const Watch kept{object ? object->WatchLifetime() : nullptr};
  callback(width, height);
  if (!kept.watch || kept.watch->IsAlive()) camera->SetViewport(saved);
}

// Writes count vertices from the start of the buffer, taking point, colour and texture coordinate
// by the indices in order, and draws them at once. It sets m_VertexCount, so it must not run while
// Render has vertices pending.
void IRenderer::DrawImmediateVertices(const Vector3* points, const Vector2* texCoords, const uint32_t* colors,
                                      const int* order, int count, const Vector2& origin, ITexture* texture,
                                      int shaderType) {
  Vertex* vertices = nullptr;
  if (!LockVertexBuffer(vertices)) return;
  const Vector2 none(0.0f, 0.0f);
  for (int i = 0; i < count; ++i) {
    const int c = order[i];
    WriteVertex(vertices + i, points[c], texCoords ? texCoords[c] : none, origin, colors[c], texture);
  }
  UnlockVertexBuffer();
  m_VertexCount = count;
  DrawImmediate(shaderType, texture);
}

// Both outputs are reset first, so they are defined even for a null image. False means there is no
// texture to draw with, and callers then skip the shape.
bool IRenderer::GetImageTexture(Image* image, ITexture*& texture, Vector2& origin) {
  texture = nullptr;
  origin = Vector2(0.0f, 0.0f);
  if (image) image->GetTexture(texture, origin.x, origin.y);
  return texture != nullptr;
}

namespace {
constexpr int kTriangleOrder[3] = {0, 1, 2};
// Maps a corner number, 0 to 3, to its colour by name, so the result does not hang on how
// QuadColor lays out its members.
uint32_t ColorsOf(const Corvane::QuadColor& color, int corner) {
  const Corvane::Color* corners[4] = {&color.LeftTop, &color.LeftBottom, &color.RightTop, &color.RightBottom};
  return corners[corner]->value;
}
}  // namespace

void IRenderer::DrawColorQuad(const Quad3D& quad, const Corvane::QuadColor& color, int shaderType) {
  const uint32_t colors[4] = {ColorsOf(color, 0), ColorsOf(color, 1), ColorsOf(color, 2), ColorsOf(color, 3)};
  // Six vertices are written whether or not Render uses indexed quads. With no texture coordinates
  // given, each vertex gets 0, 0.
  DrawImmediateVertices(quad.Corners, nullptr, colors, kQuadCorners, 6, Vector2(0.0f, 0.0f), nullptr, shaderType);
}

void IRenderer::DrawImageQuad(const Quad3D& quad, const Vector2 texCoords[4], const Corvane::QuadColor& color,
                              Image* image, int shaderType) {
  ITexture* texture;
  Vector2 origin;
  if (!GetImageTexture(image, texture, origin)) return;
  const uint32_t colors[4] = {ColorsOf(color, 0), ColorsOf(color, 1), ColorsOf(color, 2), ColorsOf(color, 3)};
  DrawImmediateVertices(quad.Corners, texCoords, colors, kQuadCorners, 6, origin, texture, shaderType);
}

// Points and colours are used in the order given, not in the 0, 3, 1 corner slots of a queued
// triangle.
void IRenderer::DrawColorTriangle(const Vector3 points[3], const uint32_t colors[3], int shaderType) {
  DrawImmediateVertices(points, nullptr, colors, kTriangleOrder, 3, Vector2(0.0f, 0.0f), nullptr, shaderType);
}

void IRenderer::DrawImageTriangle(const Vector3 points[3], const Vector2 texCoords[3], const uint32_t colors[3],
                                  Image* image, int shaderType) {
  ITexture* texture;
  Vector2 origin;
  // An image whose texture is not available draws nothing, as in a queued pass.
  if (!GetImageTexture(image, texture, origin)) return;
  DrawImmediateVertices(points, texCoords, colors, kTriangleOrder, 3, origin, texture, shaderType);
}

}  // namespace Glimmet
