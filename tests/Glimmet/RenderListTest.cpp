// The batching walk, the special items and their stacks, depth sorting and
// the immediate draws, against a renderer that records what it is asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <unistd.h>

#include "CorvaneConverter.h"
#include "GraphicsContextScope.h"
#include "RenderFakes.h"
#include "TestSupport.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::Rect;
using Corvane::Vector2;
using Corvane::Vector3;

namespace {

using Strings = std::vector<std::string>;

// Supplies a renderer with an active camera, two textures and three images, one of which has no
// texture. The render list holds pointers to the queued items, not copies, so `storage` must not
// reallocate or be refilled while a list that points into it is still to be drawn.
class RenderListTest : public testing::Test {
 protected:
  RenderListTest() : image(&texture), otherImage(&otherTexture), loadingImage(nullptr) {
    renderer.SetActiveCamera(&camera);
  }

  // Queues `count` copies of `item` kept alive by the fixture.
  void QueueMany(const RenderItem& item, size_t count) {
    // The vector is filled completely before the first address is taken, because growing it
    // between calls would leave earlier pointers dangling.
    storage.assign(count, item);
    for (RenderItem& queued : storage) renderer.AddRenderItem(&queued);
  }

  RecordingRenderer renderer;
  IdentityCamera camera;
  FakeTexture texture, otherTexture;
  FakeImage image, otherImage, loadingImage;
  std::vector<RenderItem> storage;
};

TEST_F(RenderListTest, EmptyListDrawsNothingAndLeavesTheStacks) {
  // With queuing off, the clip and blend calls act at once instead of joining the list. Their log
  // lines are therefore cleared below, and anything logged afterwards comes from Render().
  renderer.SetQueuingFlag(false);
  renderer.SetClipArea(Rect(0, 0, 10, 10));
  renderer.PushBlendFunc(BF_ONE, BF_ONE);
  renderer.log.clear();
  renderer.Render();
  EXPECT_TRUE(renderer.log.empty());
  EXPECT_EQ(renderer.GetClipStackSize(), 1u);
  EXPECT_EQ(renderer.GetBlendStackSize(), 1u);
}

// Which items share a batch: one line per case, the flushed batches as
// (first vertex, count, program, texture index) in order.
TEST_F(RenderListTest, ItemsShareABatchUntilTheTextureOrProgramChanges) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> items;  // (program, image: 0 none, 1 texture, 2 other, 3 loading)
    std::vector<std::vector<int>> batches;   // {first, count, program, texture}
  };
  // A quad takes 6 vertices, so three in one batch give 18. In the texture change case the first
  // two fill vertices 0 to 11 and the third opens a batch at 12.
  const Case cases[] = {
      {"same texture and program", {{0, 1}, {0, 1}, {0, 1}}, {{0, 18, 0, 1}}},
      {"untextured items", {{2, 0}, {2, 0}}, {{0, 12, 2, 0}}},
      {"texture change", {{0, 1}, {0, 1}, {0, 2}}, {{0, 12, 0, 1}, {12, 6, 0, 2}}},
      {"program change", {{0, 1}, {1, 1}, {0, 1}}, {{0, 6, 0, 1}, {6, 6, 1, 1}, {12, 6, 0, 1}}},
      {"textured then untextured", {{0, 1}, {0, 0}, {0, 0}}, {{0, 6, 0, 1}, {6, 12, 0, 0}}},
      {"item whose image has no texture is skipped", {{0, 1}, {0, 3}, {0, 1}}, {{0, 12, 0, 1}}},
  };
  // Entries 0 and 3 differ: no image at all draws untextured, while an image that yields no
  // texture makes the item drop out. The dropped item writes no vertices and does not split its
  // neighbours' batch, hence {0, 12, 0, 1} in the last case.
  Image* images[] = {nullptr, &image, &otherImage, &loadingImage};
  ITexture* textures[] = {nullptr, &texture, &otherTexture, nullptr};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list goes first, since it still points into the storage emptied two lines down.
    renderer.ClearRenderList();
    renderer.flushes.clear();
    storage.clear();
    // Reserving the full size keeps the addresses queued inside the loop valid while later items
    // are appended.
    storage.reserve(c.items.size());
    for (const auto& [program, imageIndex] : c.items) {
      storage.push_back(MakeQuad(Rect(0, 0, 8, 8), 0.0f, program, images[imageIndex]));
      renderer.AddRenderItem(&storage.back());
    }
    renderer.Render();
    // A change of texture or program opens a new batch but does not flush, so all batches of a
    // case arrive together.
    ASSERT_EQ(renderer.flushes.size(), 1u);
    const auto& batches = renderer.flushes[0].batches;
    ASSERT_EQ(batches.size(), c.batches.size());
    for (size_t i = 0; i < batches.size(); ++i) {
      EXPECT_EQ(batches[i].firstVertex, c.batches[i][0]);
      EXPECT_EQ(batches[i].vertexCount, c.batches[i][1]);
      EXPECT_EQ(batches[i].shaderType, c.batches[i][2]);
      EXPECT_EQ(batches[i].texture, textures[c.batches[i][3]]);
    }
  }
}

TEST_F(RenderListTest, VerticesFollowTheCornerOrderWithTextureOrigin) {
  FakeImage offset(&texture, 100.0f, 200.0f);
  RenderItem quad = MakeQuad(Rect(1, 2, 3, 4), 0.5f, 0, &offset);
  // Kind 5 makes this a triangle of three vertices, where the default kind 10 makes a quad of six:
  // 6 + 3 gives the 9 expected below.
  RenderItem triangle = MakeQuad(Rect(5, 6, 7, 8), 0.5f, 0, nullptr, 5);
  renderer.AddRenderItem(&quad);
  renderer.AddRenderItem(&triangle);
  renderer.Render();
  ASSERT_EQ(renderer.flushes.size(), 1u);
  const auto& v = renderer.flushes[0].vertices;
  ASSERT_EQ(v.size(), 9u);
  // The quad's two triangles are corners 0, 3, 1 and 2, 3, 0; the last three entries are the
  // single triangle, which uses the same first three corners.
  const int corners[] = {0, 3, 1, 2, 3, 0, 0, 3, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    const RenderItem& item = i < 6 ? quad : triangle;
    const int c = corners[i];
    EXPECT_EQ(v[i].x, item.Quad.Corners[c].x) << i;
    EXPECT_EQ(v[i].y, item.Quad.Corners[c].y) << i;
    EXPECT_EQ(v[i].color, item.Colors[c]) << i;
    // Just the quad has a texture, so the origin is added for it alone: corner 3 has u = 8 + 100 =
    // 108 and v = 8 + 200 = 208.
    if (i < 6) {
      EXPECT_EQ(v[i].u, item.TexCoords[c].x + 100.0f) << i;
      EXPECT_EQ(v[i].v, item.TexCoords[c].y + 200.0f) << i;
    }
  }
}

TEST_F(RenderListTest, ClipAndBlendItemsFlushAndDriveTheirStacks) {
  RenderItem a = MakeQuad(Rect(0, 0, 8, 8), 0.0f, 0, &image);
  RenderItem b = MakeQuad(Rect(0, 0, 8, 8), 0.0f, 0, &image);
  renderer.SetClipArea(Rect(1, 2, 3, 4));  // first in the list: flushes nothing
  renderer.AddRenderItem(&a);
  renderer.PushBlendFunc(BF_ONE, BF_ONE);
  renderer.AddRenderItem(&b);
  renderer.PopBlendFunc();
  renderer.PopClipArea();
  // The four clip and blend calls are list entries of their own beside the two quads, which keeps
  // them in order with the drawing.
  EXPECT_EQ(renderer.GetRenderList().size(), 6u);
  renderer.Render();
  // Each quad is flushed before the state change that follows it, so it is drawn under the state
  // it was queued in. The closing clip pop adds no flush, because the blend pop before it already
  // emptied the buffer.
  EXPECT_EQ(renderer.log, (Strings{"scissor 1,2,3,4", "flush 1", "blend 1,1", "flush 1", "blend 4,5",
                                   "scissor off"}));
  // The second batch starts again at the front of the buffer.
  ASSERT_EQ(renderer.flushes.size(), 2u);
  EXPECT_EQ(renderer.flushes[1].batches[0].firstVertex, 0);
  EXPECT_EQ(renderer.GetClipStackSize(), 0u);
  EXPECT_EQ(renderer.GetBlendStackSize(), 0u);

  // Clearing drops the renderer's items and keeps the caller's.
  renderer.ClearRenderList();
  EXPECT_TRUE(renderer.GetRenderList().empty());
}

TEST_F(RenderListTest, PoppingEmptyStacksTurnsOffTheScissorAndRestoresTheDefaultBlend) {
  renderer.SetQueuingFlag(false);
  renderer.PushBlendFunc(BF_ONE, BF_ZERO);
  renderer.SetClipArea(Rect(0, 0, 5, 5));
  renderer.SetClipArea(Rect(1, 1, 4, 4));
  renderer.PopClipArea();
  renderer.PopClipArea();
  renderer.PopClipArea();
  renderer.PopBlendFunc();
  renderer.PopBlendFunc();
  // Popping the inner clip brings back the outer rectangle, and popping the outer one turns the
  // scissor off. The third clip pop and the second blend pop find nothing to remove and log the
  // default once more instead of failing.
  EXPECT_EQ(renderer.log, (Strings{"blend 1,0", "scissor 0,0,5,5", "scissor 1,1,4,4", "scissor 0,0,5,5",
                                   "scissor off", "scissor off", "blend 4,5", "blend 4,5"}));
  EXPECT_TRUE(renderer.GetRenderList().empty());
}

TEST_F(RenderListTest, VertexBudgetFlushesInTheMiddleOfTheList) {
  // 3413 quads reach 20478 vertices, past the mark of 20474.
  QueueMany(MakeQuad(Rect(0, 0, 8, 8), 0.0f, 0, &image), 3500);
  renderer.Render();
  ASSERT_EQ(renderer.flushes.size(), 2u);
  ASSERT_EQ(renderer.flushes[0].batches.size(), 1u);
  // After 3412 quads the count is 20472, still below the mark, so one more quad goes in before the
  // flush. The other 87 quads then make 522 vertices, starting again at index 0.
  EXPECT_EQ(renderer.flushes[0].batches[0].vertexCount, 3413 * 6);
  ASSERT_EQ(renderer.flushes[1].batches.size(), 1u);
  EXPECT_EQ(renderer.flushes[1].batches[0].firstVertex, 0);
  EXPECT_EQ(renderer.flushes[1].batches[0].vertexCount, (3500 - 3413) * 6);
  // The quad that crosses the mark must still fit: the highest index written here is 20477.
  EXPECT_LT(renderer.highestVertex, long(IRenderer::VERTEX_ARRAY_SIZE));
}

void RecordCustomDraw(int width, int height);
// The custom draw callback is a plain function and receives just a width and a height, so it finds
// the renderer through this pointer. A test has to set it before it renders.
RecordingRenderer* g_CustomRenderer = nullptr;
void RecordCustomDraw(int width, int height) {
  g_CustomRenderer->log.push_back("custom " + std::to_string(width) + "x" + std::to_string(height));
}

TEST_F(RenderListTest, CustomDrawFlushesDrawsWithoutScissorAndRestoresTheClip) {
  g_CustomRenderer = &renderer;
  RenderItem a = MakeQuad(Rect(0, 0, 8, 8), 0.0f, 0, &image);
  RenderItem b = MakeQuad(Rect(0, 0, 8, 8), 0.0f, 0, &image);
  renderer.SetClipArea(Rect(0, 0, 50, 50));
  renderer.AddRenderItem(&a);
  renderer.AddCustomDraw(Vector2(30, 40), 20, 10, &RecordCustomDraw);
  renderer.AddCustomDraw(Vector2(0, 0), 1, 1, nullptr);  // no callback: nothing
  renderer.AddRenderItem(&b);
  renderer.Render();
  // The first quad is flushed before the callback runs, so the drawing order holds. The entry with
  // a null callback logs no custom line, yet it still switches the scissor off and on again, which
  // explains the second pair.
  EXPECT_EQ(renderer.log, (Strings{"scissor 0,0,50,50", "flush 1", "scissor off", "custom 20x10",
                                   "scissor 0,0,50,50", "scissor off", "scissor 0,0,50,50", "flush 1"}));
  // The callback ran in a viewport at the projected point; the old one is back.
  ASSERT_EQ(camera.viewportLog.size(), 2u);
  // The identity camera leaves the point (30, 40) as it is, and the size 20 by 10 puts the right
  // and bottom edges at 50 and 50. The null callback adds no viewport change, so there are two
  // entries in all.
  EXPECT_EQ(camera.viewportLog[0], Rect(30, 40, 50, 50));
  EXPECT_EQ(camera.viewportLog[1], Rect(0, 0, 960, 640));
}

TEST_F(RenderListTest, SortDepthIsStableAndKeepsTheRenderersItemsInPlace) {
  // Depths of drawables; "C" and "c" are a clip push and pop.
  std::vector<RenderItem> items;
  const float depths[] = {0.1f, 0.5f, 0.5f, 0.3f, 0.9f, 0.2f, 0.7f};
  items.reserve(7);
  for (float z : depths) items.push_back(MakeQuad(Rect(0, 0, 1, 1), z));
  for (size_t i = 0; i < items.size(); ++i) items[i].Colors[0] = uint32_t(i);  // identity
  renderer.AddRenderItem(&items[0]);
  renderer.AddRenderItem(&items[1]);
  renderer.AddRenderItem(&items[2]);
  renderer.SetClipArea(Rect(0, 0, 1, 1));
  renderer.AddRenderItem(&items[3]);
  renderer.AddRenderItem(&items[4]);
  renderer.PopClipArea();
  renderer.AddRenderItem(&items[5]);
  renderer.AddRenderItem(&items[6]);
  renderer.SortDepth();
  std::string order;
  for (const RenderItem* item : renderer.GetRenderList())
    order += item->IsSpecial() ? (item->Kind == RenderItem::KIND_CLIP_PUSH ? "C" : "c")
                               : std::to_string(item->Colors[0]);
  // Greater depth comes first, and items are sorted just within the stretch between two clip
  // entries. Items 1 and 2 tie at 0.5 and keep their order ahead of 0; item 4 (0.9) passes 3
  // (0.3), and 6 (0.7) passes 5 (0.2), but none crosses "C" or "c".
  EXPECT_EQ(order, "120C43c65");
}

TEST_F(RenderListTest, ForeignItemsOfSpecialKindsAreIgnored) {
  RenderItem forged = MakeQuad(Rect(0, 0, 1, 1), 0.0f, 0, nullptr, RenderItem::KIND_CLIP_PUSH);
  RenderItem forgedIndex = forged;
  forgedIndex.Kind = RenderItem::KIND_CUSTOM_DRAW;
  renderer.SetClipArea(Rect(0, 0, 2, 2));  // payload 0 exists, but is not theirs
  forged.ShaderType = 0;
  // One item carries a number that matches an existing payload and the other a number far past the
  // end, so both a wrong match and an out-of-range lookup would show.
  forgedIndex.ShaderType = 123456;
  renderer.AddRenderItem(&forged);
  renderer.AddRenderItem(&forgedIndex);
  renderer.Render();
  EXPECT_EQ(renderer.log, (Strings{"scissor 0,0,2,2"}));
}

TEST_F(RenderListTest, ImmediateDrawsWriteFromTheFrontOfTheBuffer) {
  renderer.DrawColorQuad(Quad3D(Rect(0, 0, 4, 4), 0.0f), Corvane::QuadColor(Corvane::Color(0xFF0000FFu)),
                         IRenderer::UI_GrayShader);
  const Vector3 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const Vector2 uv[3] = {{1, 1}, {2, 2}, {3, 3}};
  const uint32_t colors[3] = {1, 2, 3};
  renderer.DrawImageTriangle(points, uv, colors, &image, IRenderer::Scene_NormalShader);
  renderer.DrawImageTriangle(points, uv, colors, &loadingImage, IRenderer::Scene_NormalShader);  // no texture
  // The lines give the program, whether there is a texture, and the vertex count: 6 for the quad,
  // 3 for the triangle. The image without a texture leaves no line at all.
  EXPECT_EQ(renderer.log, (Strings{"immediate 1 6", "immediate 2 textured 3"}));
  ASSERT_EQ(renderer.flushes.size(), 2u);
  // The third vertex is the third point passed in, (0, 1, 0), so an immediate triangle keeps the
  // caller's order.
  EXPECT_EQ(renderer.flushes[1].vertices[2].y, 1.0f);
  EXPECT_EQ(renderer.flushes[1].vertices[2].color, 3u);
}

TEST_F(RenderListTest, CapabilityBitsOutsideTheSetThrow) {
  // Bit 31 is the last valid position and merely reads as unset; 32 is the first one outside.
  EXPECT_FALSE(renderer.HasCapability(31));
  try {
    renderer.HasCapability(32);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    // The message is compared as well as the type, which is why the exception is caught by hand
    // here.
    EXPECT_STREQ(e.what(), "invalid bitset<N> position");
  }
}

TEST_F(RenderListTest, TextureFactoriesHonourTheLimitsAndLoadFailures) {
  // The fake reports a maximum of 2048 by 2048, so 2049 is refused by one while 2048 passes
  // further down.
  EXPECT_EQ(renderer.CreateTexture(2049, 16, PF_A8B8G8R8), nullptr);
  EXPECT_EQ(renderer.CreateTexture(4096u, PF_A8B8G8R8), nullptr);
  // The size is fine here; the null comes from the fake's NewRenderTexture().
  EXPECT_EQ(renderer.CreateRenderTexture(16, 16, PF_A8B8G8R8), nullptr);
  ITexture* made = renderer.CreateTexture(2048, 16, PF_A8B8G8R8);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Width(), 2048u);
  EXPECT_EQ(made->GetPixelFormat(), PF_A8B8G8R8);
  delete made;

  EXPECT_NE(renderer.CreateRefTexture(nullptr, 3, 4), nullptr);  // leaks a fake; counted below
}

// A renderer whose new textures fail to load from files.
class FailingLoadRenderer : public RecordingRenderer {
 public:
  ITexture* NewTexture() override {
    auto* t = new FakeTexture();
    // Set before the texture is handed over, so that the load which follows it throws.
    t->loadFailure = failure;
    return t;
  }
  // The enum in FakeTexture has no name, so its type has to be taken from one of its values.
  decltype(FakeTexture::THROW_NOTHING) failure = FakeTexture::THROW_OTHER;
};

// Engine errors give null (the OpenGL suite shows it with a real texture);
// any other exception passes and leaves no texture behind.
TEST(RenderListFactories, FileTexturesFailingWithOtherErrorsAreDeletedAndTheErrorPasses) {
  FailingLoadRenderer renderer;
  // The counter is shared by the whole program and other tests may leave textures alive, so the
  // check compares with this value and not with 0.
  const int before = FakeTexture::liveCount;
  renderer.failure = FakeTexture::THROW_OTHER;
  EXPECT_THROW(renderer.CreateTexture(std::string("odd.png")), std::runtime_error);
  EXPECT_EQ(FakeTexture::liveCount, before);
}

TEST(RenderListFactories, FreedTextureMemoryIsReportedInGBK) {
  EngineTest::TempDir dir;
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  // The report is written to the current directory, so the test works inside a temporary one and
  // returns before it reads the file by its full path.
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  RecordingRenderer renderer;
  renderer.ReportFreedTextureMemory(3u << 20);  // counter wraps below 0 as an unsigned count
  renderer.ReportFreedTextureMemory(0);
  ASSERT_EQ(chdir(saved), 0);
  const std::string gbk = EngineTest::ReadFile(dir.File("MemoryReport.txt"));
  // Goes from GBK through wide characters to UTF-8, so the text can be searched and printed on
  // failure.
  const std::string text = Corvane::Converter::WString2String(
      Corvane::Converter::String2WString(gbk, Corvane::Converter::CP_GBK), Corvane::Converter::CP_UTF8);
  EXPECT_EQ(gbk.substr(0, 18), "video memory freed");
  // 3 << 20 bytes are 3145728, which is 3072 Kb or 3 Mb.
  EXPECT_NE(text.find("video memory freed =       3072Kb(    3Mb), "), std::string::npos)
      << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_EQ(renderer.GetCurDisplayMemorySize(), 0u - (3u << 20));
}

// What the draws wrote, one digit per item (its first corner's colour).
std::string DrawnOrder(const RecordingRenderer& renderer) {
  std::string order;
  // Steps by six because a quad writes six vertices, the first of them from corner 0. A triangle
  // in the list would shift every later reading.
  for (const RecordingRenderer::Flushed& f : renderer.flushes)
    for (size_t v = 0; v < f.vertices.size(); v += 6) order += std::to_string(f.vertices[v].color);
  return order;
}

// Gives the callback below access to the fixture's storage; it forgets the items at index 2 and 3.
std::vector<RenderItem>* g_ForgetFrom = nullptr;
void ForgetTwoAndThree(int, int) { g_CustomRenderer->ForgetRenderItems(&(*g_ForgetFrom)[2], 2); }

// An owner about to free its items' storage forgets them: the list no
// longer reaches them, whenever the owner goes (before the draw, during it,
// between two draws of the same list), and what is queued later at the
// same addresses is a new owner's and draws.
TEST_F(RenderListTest, ForgottenItemsAreNeitherDrawnNorListed) {
  g_CustomRenderer = &renderer;
  g_ForgetFrom = &storage;
  const GraphicsContextScope context(&renderer);
  QueuedItemsNote note;
  struct Case {
    const char* name;
    std::function<void()> queueAndForget;
    const char* drawn;
    size_t listed;  // what the list holds after the draw
  };
  // The range is half open: queue(0, 5) adds items 0 to 4.
  auto queue = [this](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) renderer.AddRenderItem(&storage[i]);
  };
  const Case cases[] = {
      {"forgotten before the draw",
       [&] {
         queue(0, 5);
         renderer.ForgetRenderItems(&storage[1], 2);
       },
       "034", 3},
      {"the same storage queued again after its forget",
       [&] {
         queue(0, 3);
         // A forget affects the entries queued so far and does not ban the addresses, so item 1
         // draws when it is queued again.
         renderer.ForgetRenderItems(&storage[0], 3);
         queue(1, 2);
       },
       "1", 1},
      {"overlapping and repeated forgets",
       [&] {
         queue(0, 6);
         // The calls cover 3 and 4, then 1 to 3, then 1 again. Items already forgotten are
         // accepted, and 0 and 5 remain.
         renderer.ForgetRenderItems(&storage[3], 2);
         renderer.ForgetRenderItems(&storage[1], 3);
         renderer.ForgetRenderItems(&storage[1], 1);
       },
       "05", 2},
      {"forgotten inside their clip bracket, which stays",
       [&] {
         queue(0, 1);
         // The push and the pop belong to the renderer and stay listed with item 0, which makes
         // three entries.
         renderer.SetClipArea(Rect(0, 0, 4, 4));
         queue(1, 3);
         renderer.PopClipArea();
         renderer.ForgetRenderItems(&storage[1], 2);
       },
       "0", 3},
      {"forgotten by a custom draw while the list draws",
       [&] {
         queue(0, 2);
         // When the callback runs, 0 and 1 are already drawn while 2 and 3 are still ahead, so the
         // walk must notice the change under way. The list keeps 0, 1, the custom draw and 4.
         renderer.AddCustomDraw(Vector2(0, 0), 1, 1, &ForgetTwoAndThree);
         queue(2, 5);
       },
       "014", 4},
      {"an owner's note of the list it queued on",
       [&] {
         queue(0, 3);
         note.Queued(renderer);
         note.Release(&storage[0], 2);
       },
       "2", 1},
      {"an owner's note of a list emptied since: the new list keeps all",
       [&] {
         queue(0, 2);
         note.Queued(renderer);
         renderer.ClearRenderList();
         queue(0, 2);
         // The released range covers both items queued again, but the note was taken before the
         // list was cleared, so it must not touch the new entries.
         note.Release(&storage[0], 6);
       },
       "01", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's pointers before `storage` is refilled.
    renderer.ClearRenderList();
    renderer.flushes.clear();
    storage.assign(6, MakeQuad(Rect(0, 0, 8, 8), 0.0f, 0));
    for (size_t i = 0; i < storage.size(); ++i) storage[i].Colors[0] = uint32_t(i);
    c.queueAndForget();
    renderer.Render();
    EXPECT_EQ(DrawnOrder(renderer), c.drawn);
    // A second draw of the kept list draws the same again.
    const std::vector<RenderItem*> listed = renderer.GetRenderList();
    EXPECT_EQ(listed.size(), c.listed);
    // Forgotten entries must be gone from the list after a draw, not left behind as null pointers.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), nullptr), 0);
    renderer.flushes.clear();
    // In the custom draw case the callback runs again here and forgets items that are no longer
    // listed, which must change nothing.
    renderer.Render();
    EXPECT_EQ(DrawnOrder(renderer), c.drawn);
  }
}

TEST_F(RenderListTest, SortingPassesOverForgottenItems) {
  storage.clear();
  for (float z : {0.1f, 0.9f, 0.5f}) storage.push_back(MakeQuad(Rect(0, 0, 1, 1), z));
  for (size_t i = 0; i < storage.size(); ++i) storage[i].Colors[0] = uint32_t(i);
  for (RenderItem& item : storage) renderer.AddRenderItem(&item);
  renderer.ForgetRenderItems(&storage[1], 1);
  // Sorts straight after the forget, with no draw in between to tidy the list.
  renderer.SortDepth();
  renderer.Render();
  // Item 1 was the deepest at 0.9 and would have led; without it, 2 (0.5) comes before 0 (0.1).
  EXPECT_EQ(DrawnOrder(renderer), "20");
}

}  // namespace
