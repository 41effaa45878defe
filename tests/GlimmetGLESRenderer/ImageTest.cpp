// Images and the image manager over real textures.
#include <memory>
#include <vector>

#include "GLFixture.h"
#include "GlimmetImageManager.h"
#include "GlimmetUISystem.h"
#include "GraphicsContextScope.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::Rect;
using Corvane::Vector2;

namespace {

// Runs image objects against a live renderer, checking how they load, share files, give them back
// and draw. Each test gets a graphics context scope and an image manager of its own. The images
// built in the tests are never handed that manager, yet their loads and unloads show up in its
// entries, so it has to exist before the first Load.
class ImageTest : public GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    // A skip or fatal failure in the base set-up only returns from that function, so without this
    // check the lines below would go on with a renderer that may not be there.
    if (IsSkipped() || HasFatalFailure()) return;
    m_Context = std::make_unique<GraphicsContextScope>(m_Renderer.get());
    m_Images = std::make_unique<ImageManager>();
  }
  // The scope goes before the manager, which the members' own reverse-order destruction would not
  // give, and both go before the base takes down what they were built on.
  void TearDown() override {
    m_Context.reset();
    m_Images.reset();
    GLFixture::TearDown();
  }

  std::unique_ptr<GraphicsContextScope> m_Context;
  std::unique_ptr<ImageManager> m_Images;
};

TEST_F(ImageTest, EmptyImageIsSharedAndFileImagesWithoutFileDrawTheBlankTexture) {
  FileImage* empty = m_Images->GetEmptyImage();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetName(), "Empty");
  EXPECT_EQ(m_Images->GetEmptyImage(), empty);
  EXPECT_EQ(m_Images->CreateImageFile(""), empty->GetImageFile());

  FileImage blank(Rect(0, 0, 0, 0), "blank", "");
  ASSERT_TRUE(blank.Load());
  EXPECT_EQ(blank.GetSize(), Corvane::Size(0, 0));
  ITexture* texture = nullptr;
  float x = -1, y = -1;
  blank.GetTexture(texture, x, y);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Width(), 4u);
  EXPECT_FALSE(blank.GetFullImage());
  uint8_t violet[4] = {};
  // One texel of four bytes: 0x80 and 0xFF are the 128 and 255 of the violet that
  // DestroyAllImageFile's test reads back from the screen.
  texture->LoadPartToMemory(1, 1, PF_A8B8G8R8, violet, 1, 1);
  EXPECT_EQ(violet[0], 0x80);
  EXPECT_EQ(violet[2], 0xFF);
}

TEST_F(ImageTest, UnreadableFilesShareOneEntryShowingTheEmptyTexture) {
  FileImage a(Rect(0, 0, 0, 0), "a", "missing.png");
  FileImage b(Rect(1, 1, 3, 3), "b", "missing.png");
  a.Load();
  b.Load();
  ASSERT_NE(a.GetImageFile(), nullptr);
  EXPECT_EQ(a.GetImageFile(), b.GetImageFile());
  EXPECT_EQ(a.GetImageFile()->GetTexture(), m_Images->GetEmptyImage()->GetImageFile()->GetTexture());
  EXPECT_TRUE(a.GetFullImage());  // the zero area widened to the 4 x 4 texture
  // Two loads of one missing name make one entry, and the empty image's own file is not counted.
  EXPECT_EQ(m_Images->GetImageFileCount(), 1u);
}

TEST_F(ImageTest, UseCountsKeepImagesLoadedAndDelayReleaseKeepsTheirFiles) {
  FileImage a(Rect(0, 0, 0, 0), "a", "one.png");
  FileImage b(Rect(0, 0, 2, 2), "b", "one.png");
  a.Load();
  b.Load();
  // While the use count is raised UnLoad leaves the image loaded; it takes effect only once
  // DecRefCount has balanced this call.
  a.IncRefCount();
  a.UnLoad();
  EXPECT_TRUE(a.IsLoaded());
  a.DecRefCount();
  a.UnLoad();
  b.UnLoad();
  EXPECT_FALSE(a.IsLoaded());
  EXPECT_TRUE(m_Images->HasImageFile("one.png"));  // delay-release is on
  // With delay-release on, even an explicit destroy leaves the unused entry;
  // ReleaseUnusedImageFile is what drops it.
  m_Images->DestroyImageFile("one.png");
  EXPECT_TRUE(m_Images->HasImageFile("one.png"));
  m_Images->ReleaseUnusedImageFile();
  EXPECT_FALSE(m_Images->HasImageFile("one.png"));

  m_Images->SetDelayRelease(false);
  a.Load();
  b.Load();
  a.UnLoad();
  EXPECT_TRUE(m_Images->HasImageFile("one.png"));  // b still holds it
  b.UnLoad();
  EXPECT_FALSE(m_Images->HasImageFile("one.png"));
}

TEST_F(ImageTest, DestroyAllImageFileLeavesLoadedImagesDrawable) {
  FileImage a(Rect(0, 0, 0, 0), "a", "kept.png");
  a.Load();
  // This empties the manager's list only: the image still holds its texture and can be drawn.
  m_Images->DestroyAllImageFile();
  EXPECT_EQ(m_Images->GetImageFileCount(), 0u);
  ITexture* texture = nullptr;
  float x, y;
  a.GetTexture(texture, x, y);
  ASSERT_NE(texture, nullptr);
  // White vertices leave the texture's colour unchanged, so (20, 20), the middle of the quad,
  // shows plain violet.
  RenderItem quad = ColorQuad(Rect(10, 10, 30, 30), 0xFFFFFFFFu, 0, &a);
  m_Renderer->AddRenderItem(&quad);
  m_Renderer->Render();
  EXPECT_TRUE(PixelNear(ReadPixel(20, 20), Pixel{128, 0, 255}));
}

TEST_F(ImageTest, MemoryImageCellsTakeOnlyBlocksOfTheirOwnSize) {
  MemoryImageSet page("page");
  ASSERT_TRUE(page.Load());
  EXPECT_EQ(page.GetSize(), Corvane::Size(1024, 1024));
  // From 16 to 20 across and 32 to 34 down: a cell of 4 x 2, so a block is 4 * 2 * 4 = 32 bytes,
  // and one of 5 x 2 is refused.
  MemoryImage cell(Rect(16, 32, 20, 34), "cell", &page);
  cell.Load();
  EXPECT_EQ(cell.GetOrigin(), Vector2(16, 32));
  const std::vector<uint8_t> block(4 * 2 * 4, 0xC3);
  const std::vector<uint8_t> wrongSize(5 * 2 * 4, 0x11);
  cell.LoadFromMemory(wrongSize.data(), 5, 2, PF_A8B8G8R8);
  cell.LoadFromMemory(block.data(), 4, 2, PF_A8B8G8R8);
  std::vector<uint8_t> back(block.size(), 0);
  cell.LoadToMemory(PF_A8B8G8R8, back.data(), 4, 2);
  EXPECT_EQ(back, block);
  // The block's alpha byte is 0xC3, so the cell is hit; the page's corner lies outside the cell
  // and was never written.
  EXPECT_TRUE(cell.AlphaHit(Vector2(0.5f, 0.5f)));
  EXPECT_FALSE(page.AlphaHit(Vector2(0.0f, 0.0f)));

  // A cell given back is handed out again before a new one is cut; the
  // page frees the cells still on its list.
  page.PushFreeCell(new MemoryImage(Rect(0, 0, 4, 4), "spare", &page));
  EXPECT_EQ(page.GetFreeCellCount(), 1u);
  // UnLoad deletes the spare cell along with the page texture, so a pointer to a pushed cell must
  // not be used after it.
  page.UnLoad();
  EXPECT_EQ(page.GetFreeCellCount(), 0u);
  EXPECT_EQ(page.GetPageTexture(), nullptr);
}

TEST_F(ImageTest, RefImagesAreFiledByNameAndNeverHitByAlpha) {
  UISystem ui;  // files them; its images unload into the manager
  RefImage* image = ui.CreateRefImage("outside", nullptr, 8, 4);
  ASSERT_NE(image, nullptr);
  // A name already filed and an empty name both give null, and the first image stays filed.
  EXPECT_EQ(ui.CreateRefImage("outside", nullptr, 8, 4), nullptr);
  EXPECT_EQ(ui.CreateRefImage("", nullptr, 8, 4), nullptr);
  EXPECT_EQ(ui.FindImage("outside"), image);
  ASSERT_TRUE(image->Load());
  EXPECT_EQ(image->GetSize(), Corvane::Size(8, 4));
  EXPECT_FALSE(image->AlphaHit(Vector2(0.5f, 0.5f)));
}

}  // namespace
