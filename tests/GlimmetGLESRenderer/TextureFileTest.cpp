// Textures and images from files: decoding through the codecs, saving,
// grey copies and the background load with its upload on the main thread.
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <tinyxml.h>

#include "CorvaneAsyncLoader.h"
#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneFileSystem.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneThreadPool.h"
#include "CorvaneWarning.h"
#include "GLFixture.h"
#include "GlimmetImageManager.h"
#include "GlimmetSprite.h"
#include "GlimmetUISystem.h"
#include "GraphicsContextScope.h"
#include "PngFiles.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::AsyncLoader;
using Corvane::Rect;
using Corvane::RefPointer;

namespace {

// Takes the loaders the pool hands over, as the framework's finished-job
// list does.
struct FinishedJobs {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<AsyncLoader*> jobs;

  void Take(AsyncLoader* loader) {
    std::lock_guard<std::mutex> hold(lock);
    jobs.push_back(loader);
    changed.notify_all();
  }
  AsyncLoader* WaitOne() {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [this] { return !jobs.empty(); });
    AsyncLoader* job = jobs.front();
    jobs.erase(jobs.begin());
    return job;
  }
};

class TextureFileTest : public GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_Files = std::make_unique<Corvane::FileSystem>();
    m_Files->SetAppPath(m_WorkDir.Path() + "/");
    m_Context = std::make_unique<GraphicsContextScope>(m_Renderer.get());
    m_Images = std::make_unique<ImageManager>();
    AsyncLoader::SetFinishedHook(AsyncLoader::FinishedHook(&m_Finished, &FinishedJobs::Take));
  }
  void TearDown() override {
    AsyncLoader::SetFinishedHook(AsyncLoader::FinishedHook());
    m_Context.reset();
    m_Images.reset();
    m_Files.reset();
    GLFixture::TearDown();
  }

  // Writes `pixels` (bottom row first, A8B8G8R8) as an image file.
  void WriteImage(const std::string& name, unsigned width, unsigned height, const std::vector<uint8_t>& pixels) {
    std::unique_ptr<ITexture> texture(m_Renderer->NewTexture());
    texture->LoadFromMemory(pixels.data(), width, height, PF_A8B8G8R8);
    ASSERT_TRUE(texture->SaveToFile(m_WorkDir.File(name)));
  }
  static std::vector<uint8_t> Pixels(ITexture* texture) {
    std::vector<uint8_t> out(size_t(texture->Width()) * texture->Height() * 4, 0);
    texture->LoadPartToMemory(0, 0, PF_A8B8G8R8, out.data(), texture->Width(), texture->Height());
    return out;
  }
  // The client's working directory, from which relative names are read.
  static std::string GameFolder() {
    std::string folder;
    EXPECT_TRUE(Corvane::OperationSystem::GetWorkingPath(folder));
    return folder;
  }
  static std::string Utf8(const std::string& gbk) {
    return Corvane::Converter::WString2String(Corvane::Converter::String2WString(gbk, Corvane::Converter::CP_GBK),
                                              Corvane::Converter::CP_UTF8);
  }
  // How many lines of the memory report name the file.
  int ReportLines(const std::string& name) const {
    const std::string text = Utf8(EngineTest::ReadFile(m_WorkDir.File("MemoryReport.txt")));
    int count = 0;
    for (std::string::size_type at = text.find("= " + name + " "); at != std::string::npos;
         at = text.find("= " + name + " ", at + 1))
      ++count;
    return count;
  }

  const std::vector<uint8_t> kPicture = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 255, 255, 255, 0,
                                         1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::unique_ptr<Corvane::FileSystem> m_Files;
  std::unique_ptr<GraphicsContextScope> m_Context;
  std::unique_ptr<ImageManager> m_Images;
  FinishedJobs m_Finished;
};

TEST_F(TextureFileTest, SavedPicturesLoadBackAndTwoImagesOfOneFileDecodeItOnce) {
  WriteImage("pic.png", 4, 2, kPicture);
  FileImage a(Rect(0, 0, 0, 0), "a", "pic.png");
  FileImage b(Rect(2, 0, 4, 2), "b", "pic.png");
  ASSERT_TRUE(a.Load());
  ASSERT_TRUE(b.Load());
  EXPECT_EQ(a.GetImageFile(), b.GetImageFile());
  EXPECT_EQ(a.GetSize(), Corvane::Size(4, 2));
  EXPECT_TRUE(a.GetFullImage());
  EXPECT_FALSE(b.GetFullImage());
  ITexture* texture = a.GetImageFile()->GetTexture();
  EXPECT_EQ(Pixels(texture), kPicture);
  EXPECT_EQ(ReportLines("pic.png"), 1);
  // Bottom row first in the file's texture: texel (0, 0) of the picture is
  // the first pixel of the second row given.
  EXPECT_TRUE(a.AlphaHit(Corvane::Vector2(0.1f, 0.1f)));
  EXPECT_FALSE(a.AlphaHit(Corvane::Vector2(0.9f, 0.9f)));

  std::unique_ptr<ITexture> saved(m_Renderer->CreateTexture(4, 2, PF_A8B8G8R8));
  EXPECT_FALSE(saved->SaveToFile(m_WorkDir.File("pic.nocodec")));
  try {
    saved->SaveToFile(m_WorkDir.File("noextension"));
    ADD_FAILURE() << "no exception";
  } catch (const Corvane::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Line: 197"), std::string::npos) << e.what();
  }
}

TEST_F(TextureFileTest, SpritesShowFileImagesThroughTheCache) {
  WriteImage("pic.png", 4, 2, kPicture);
  RefPointer<Sprite> sprite(new Sprite());
  sprite->SetImage("pic.png");
  EXPECT_EQ(sprite->GetSize(), Corvane::Size(4, 2));
  EXPECT_TRUE(m_Images->HasImageFile("pic.png"));
  sprite->SetImage("pic.png", Rect(2, 0, 4, 2));  // another area: the size stays
  EXPECT_EQ(sprite->GetSize(), Corvane::Size(4, 2));
  sprite->SetImage("missing.png");  // the empty texture stands in
  EXPECT_EQ(sprite->GetSize(), Corvane::Size(4, 4));
}

TEST_F(TextureFileTest, FilesThatCannotBeLoadedThrowTheirTexts) {
  m_WorkDir.Write("broken.png", "\x89PNG\r\n\x1a\n not really");
  m_WorkDir.Write("text.xyz", "hello");
  // An icon's header: reserved 0, type 1, one picture.
  m_WorkDir.Write("icon.png", std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14) + std::string(40, '\0'));
  struct Case {
    const char* name;
    const char* text;  // part of the exception's text
  } cases[] = {
      {"noextension", "Line: 160\n"},
      {"noextension", "the texture file's name has no extension"},
      {"missing.png", "cannot create a texture: missing.png not found"},
      {"text.xyz", "text.xyz"},
      // A refused decode names the file and what its bytes are.
      {"broken.png", "(broken.png holds PNG data"},
      {"icon.png", "(icon.png holds ICO data)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GLESTexture> texture(static_cast<GLESTexture*>(m_Renderer->NewTexture()));
    try {
      texture->LoadFromFile(c.name);
      ADD_FAILURE() << "no exception";
    } catch (const Corvane::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
    EXPECT_EQ(texture->GetTextureName(), 0u);
  }
}

// What a game writer reads of a picture that is not there: one English
// line naming the folder a name is read from (the game's, not that of the
// list or map that named it), or the path alone when it is one; the
// exception keeps its own text for scripts and the error box.
TEST_F(TextureFileTest, AMissingFilesWarningIsEnglishAndNamesTheFolderItWasLookedIn) {
  const struct {
    std::string name;
    std::string line;
  } cases[] = {
      {"particles/spark.png", "warning: no image file 'particles/spark.png'; looked for from the game's folder " +
                                  GameFolder() + " (its packages first); the empty image stands in\n"},
      {"../images/tiles.png", "warning: no image file '../images/tiles.png'; looked for from the game's folder " +
                                  GameFolder() + " (its packages first); the empty image stands in\n"},
      {m_WorkDir.File("gone.png"),
       "warning: no image file '" + m_WorkDir.File("gone.png") + "'; the empty image stands in\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Corvane::Warnings::Forget();
    std::unique_ptr<GLESTexture> texture(static_cast<GLESTexture*>(m_Renderer->NewTexture()));
    testing::internal::CaptureStderr();
    std::string thrown;
    try {
      texture->LoadFromFile(c.name);
    } catch (const Corvane::Exception& e) {
      thrown = e.GetDescription();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(thrown, "cannot create a texture: " + c.name + " not found");
  }
}

// Pictures of 16 bits a channel (RGB and RGBA PNGs) show on screen as
// their 8-bit values, within one step.
TEST_F(TextureFileTest, SixteenBitPicturesShowTheirEightBitValues) {
  // 2 x 2 texels, top row first: red, green and blue of 16 bits.
  const uint16_t texels[4][3] = {
      {0xFFFF, 0x0000, 0x1234}, {0x8000, 0x7FFF, 0xFF00}, {0x00FF, 0xABCD, 0x5555}, {0xFFFF, 0xFFFF, 0x0101}};
  for (uint8_t colourType : {uint8_t(2), uint8_t(6)}) {
    SCOPED_TRACE(colourType == 6 ? "RGBA" : "RGB");
    std::vector<uint8_t> scanlines;
    for (int y = 0; y < 2; ++y) {
      scanlines.push_back(0);  // no filter
      for (int x = 0; x < 2; ++x) {
        std::vector<uint16_t> channels(texels[y * 2 + x], texels[y * 2 + x] + 3);
        if (colourType == 6) channels.push_back(0xFFFF);
        for (uint16_t v : channels) scanlines.insert(scanlines.end(), {uint8_t(v >> 8), uint8_t(v)});
      }
    }
    const std::vector<uint8_t> png = EngineTest::MakePNG(2, 2, 16, colourType, scanlines);
    const std::string file = colourType == 6 ? "rgba16.png" : "rgb16.png";
    m_WorkDir.Write(file, std::string(png.begin(), png.end()));
    FileImage image(Rect(0, 0, 0, 0), file, file);
    ASSERT_TRUE(image.Load());
    ASSERT_EQ(image.GetSize(), Corvane::Size(2, 2));
    // Each texel over 200 x 200 pixels, unfiltered.
    ITexture* texture = image.GetImageFile()->GetTexture();
    texture->SetSamplerState(ITexture::SS_MINFILTER, ITexture::FT_Point);
    texture->SetSamplerState(ITexture::SS_MAGFILTER, ITexture::FT_Point);
    Clear();
    RenderItem quad = ColorQuad(Rect(100, 100, 500, 500), 0xFFFFFFFFu, 0, &image);
    m_Renderer->AddRenderItem(&quad);
    m_Renderer->Render();
    for (int i = 0; i < 4; ++i) {
      const auto eightBits = [](uint16_t v) { return int((v * 255 + 32767) / 65535); };
      const Pixel expected = {eightBits(texels[i][0]), eightBits(texels[i][1]), eightBits(texels[i][2])};
      EXPECT_TRUE(PixelNear(ReadPixel(200 + 200 * (i % 2), 200 + 200 * (i / 2)), expected)) << "texel " << i;
    }
    // Saved where a file holds 8 bits a channel, it loads again.
    const std::string saved = colourType == 6 ? "rgba16.bmp" : "rgb16.bmp";
    ASSERT_TRUE(texture->SaveToFile(m_WorkDir.File(saved)));
    FileImage again(Rect(0, 0, 0, 0), saved, saved);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetSize(), Corvane::Size(2, 2));
    EXPECT_FALSE(texture->SaveToFile(m_WorkDir.File("missing/folder.bmp")));
  }
}

TEST_F(TextureFileTest, GreyCopiesWeighTheChannels) {
  // Red, white, a half-transparent blue and black.
  WriteImage("colours.png", 2, 2, {255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 128, 0, 0, 0, 255});
  GrayImage grey(Rect(0, 0, 0, 0), "grey", "colours.png");
  ASSERT_TRUE(grey.Load());
  ITexture* texture = nullptr;
  float x, y;
  grey.GetTexture(texture, x, y);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(Pixels(texture), (std::vector<uint8_t>{76, 76, 76, 255, 255, 255, 255, 255, 28, 28, 28, 128, 0, 0, 0, 255}));

  // The same from another image by name.
  UISystem ui;  // files images by name
  Corvane::ResourceGroup* group = ui.GetImageGroup();
  group->AddResource(new FileImage(Rect(0, 0, 0, 0), "source", "colours.png"));
  GrayImage byName("byName", "source");
  ASSERT_TRUE(byName.Load());
  EXPECT_EQ(byName.GetSize(), Corvane::Size(2, 2));
  byName.GetTexture(texture, x, y);
  EXPECT_EQ(Pixels(texture)[0], 76);
  GrayImage none("none", "no such image");  // the "Empty" image stands in
  EXPECT_TRUE(none.Load());
}

// A locked skill greyed from an icon sheet: the icon is one quadrant of a
// 4 x 4 sheet, away from the corner where the sheet starts. The grey copy,
// made from the icon by name or from the file and the icon's area, holds
// the icon's own pixels from its texture's corner and is drawn and hit
// tested there; it stays no "full image", so a saved resource file keeps
// its Area.
TEST_F(TextureFileTest, GreyCopiesOfAnAtlasCellShowTheCellsOwnPixels) {
  // Rows bottom first: the icon's quadrant is opaque (red, white, green,
  // black); the others are transparent blue, which greys to a clear 28.
  const std::vector<uint8_t> clear = {0, 0, 255, 0, 0, 0, 255, 0};
  std::vector<uint8_t> sheet;
  const auto row = [&](const std::vector<uint8_t>& left, const std::vector<uint8_t>& right) {
    sheet.insert(sheet.end(), left.begin(), left.end());
    sheet.insert(sheet.end(), right.begin(), right.end());
  };
  row(clear, {255, 0, 0, 255, 255, 255, 255, 255});
  row(clear, {0, 255, 0, 255, 0, 0, 0, 255});
  row(clear, clear);
  row(clear, clear);
  WriteImage("sheet.png", 4, 4, sheet);
  const Rect icon(2, 2, 4, 4);

  UISystem ui;
  ui.GetImageGroup()->AddResource(new FileImage(icon, "icon", "sheet.png"));
  auto* fromName = new GrayImage("fromName", "icon");
  auto* fromArea = new GrayImage(icon, "fromArea", "sheet.png");
  ui.GetImageGroup()->AddResource(fromName);
  ui.GetImageGroup()->AddResource(fromArea);
  for (GrayImage* grey : {fromName, fromArea}) {
    SCOPED_TRACE(grey->GetName());
    ASSERT_TRUE(grey->Load());
    EXPECT_EQ(grey->GetSize(), Corvane::Size(2, 2));
    ITexture* texture = nullptr;
    float x = -1, y = -1;
    grey->GetTexture(texture, x, y);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(Pixels(texture),
              (std::vector<uint8_t>{76, 76, 76, 255, 255, 255, 255, 255, 150, 150, 150, 255, 0, 0, 0, 255}));
    EXPECT_TRUE(grey->AlphaHit(Corvane::Vector2(0.5f, 0.5f)));
    std::vector<uint8_t> read(16, 0);
    grey->LoadToMemory(PF_A8B8G8R8, read.data(), 2, 2);
    EXPECT_EQ(read, Pixels(texture));
    EXPECT_FALSE(grey->GetFullImage());
  }
  EXPECT_EQ(fromArea->GetArea(), icon);

  TiXmlElement saved("Resource");
  ASSERT_TRUE(ui.SaveSystemResourceToNode(&saved));
  const TiXmlElement* written = nullptr;
  for (const TiXmlElement* e = saved.FirstChildElement("Images")->FirstChildElement("GrayImage"); e;
       e = e->NextSiblingElement("GrayImage"))
    if (std::string(e->Attribute("Name")) == "fromArea") written = e;
  ASSERT_NE(written, nullptr);
  ASSERT_NE(written->Attribute("Area"), nullptr);
  EXPECT_EQ(Corvane::Converter::String2Rect(written->Attribute("Area")), icon);

  // A copy of the whole sheet is one.
  GrayImage whole(Rect(0, 0, 0, 0), "whole", "sheet.png");
  ASSERT_TRUE(whole.Load());
  EXPECT_TRUE(whole.GetFullImage());
}

class AsyncTextureTest : public TextureFileTest {
 protected:
  void SetUp() override {
    TextureFileTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_Pool = std::make_unique<Corvane::ThreadPool>();
    WriteImage("pic.png", 4, 2, kPicture);
    m_Renderer->SetAsyncLoadFlag(true);
  }
  void TearDown() override {
    if (m_Pool) m_Pool->WaitAllFinished();
    m_Pool.reset();
    TextureFileTest::TearDown();
  }
  // What the framework does with a finished job.
  static std::string Drain(AsyncLoader* job) {
    std::string message;
    if (job->IsSucceeded())
      job->Finish();
    else
      message = job->GetErrorMessage();
    delete job;
    return message;
  }

  std::unique_ptr<Corvane::ThreadPool> m_Pool;
};

TEST_F(AsyncTextureTest, ABackgroundTextureIsDrawableAfterItsFinishingStep) {
  RefPointer<GLESTexture> texture(static_cast<GLESTexture*>(m_Renderer->CreateTexture(std::string("pic.png"))));
  ASSERT_TRUE(texture);
  EXPECT_TRUE(texture->IsLoading());
  texture->LoadFromFile("other.png");  // ignored while loading
  AsyncLoader* job = m_Finished.WaitOne();
  EXPECT_EQ(texture->GetTextureName(), 0u);  // nothing reaches OpenGL on the pool
  EXPECT_EQ(Drain(job), "");
  EXPECT_FALSE(texture->IsLoading());
  ASSERT_NE(texture->GetTextureName(), 0u);
  EXPECT_EQ(texture->GetFileName(), "pic.png");
  EXPECT_EQ(Pixels(texture.Get()), kPicture);
}

TEST_F(AsyncTextureTest, ATextureReleasedWhileDecodingIsNeverUploaded) {
  auto countTextures = [] {
    int count = 0;
    for (ITexture* t = ITexture::GetFirstTexture(); t; t = t->GetNextTexture()) ++count;
    return count;
  };
  const int before = countTextures();
  {
    RefPointer<ITexture> texture(m_Renderer->CreateTexture(std::string("pic.png")));
    ASSERT_TRUE(texture);
  }
  AsyncLoader* job = m_Finished.WaitOne();
  EXPECT_EQ(countTextures(), before + 1);  // the loader holds it
  EXPECT_EQ(Drain(job), "");
  EXPECT_EQ(countTextures(), before);
  EXPECT_EQ(ReportLines("pic.png"), 0);
  EXPECT_EQ(m_Renderer->GetCurDisplayMemorySize(), 0u);
}

TEST_F(AsyncTextureTest, AFailedBackgroundLoadIsReportedAndLeavesTheTextureLoadable) {
  m_WorkDir.Write("broken.png", "\x89PNG\r\n\x1a\n not really");
  RefPointer<GLESTexture> texture(static_cast<GLESTexture*>(m_Renderer->CreateTexture(std::string("missing.png"))));
  // In English alone, naming the folder it was looked for in.
  EXPECT_EQ(Drain(m_Finished.WaitOne()), "warning: no image file 'missing.png'; looked for from the game's folder " +
                                             GameFolder() + " (its packages first); the empty image stands in");
  EXPECT_FALSE(texture->IsLoading());

  texture->LoadFromFile("broken.png");
  ASSERT_TRUE(texture->IsLoading());
  const std::string message = Drain(m_Finished.WaitOne());
  EXPECT_EQ(message.rfind("cannot decode broken.png: ", 0), 0u) << message;
  EXPECT_NE(message.find("(broken.png holds PNG data"), std::string::npos) << message;
  EXPECT_FALSE(texture->IsLoading());

  texture->LoadFromFile("pic.png");
  EXPECT_EQ(Drain(m_Finished.WaitOne()), "");
  EXPECT_EQ(Pixels(texture.Get()), kPicture);
}

// A preload on the pool asks the image cache for a file: the texture
// decodes there and reaches OpenGL only in its finishing step on the main
// thread, whatever AsyncLoadFlag says.
TEST_F(AsyncTextureTest, FilesAskedForOffTheMainThreadUploadOnTheMainThread) {
  m_Renderer->SetAsyncLoadFlag(false);
  ImageFile* file = nullptr;
  std::thread([&] { file = m_Images->CreateImageFile("pic.png"); }).join();
  ASSERT_NE(file, nullptr);
  auto* texture = static_cast<GLESTexture*>(file->GetTexture());
  EXPECT_EQ(texture->GetTextureName(), 0u);
  EXPECT_EQ(m_Renderer->GetCurDisplayMemorySize(), 0u);
  EXPECT_EQ(Drain(m_Finished.WaitOne()), "");
  EXPECT_EQ(Pixels(texture), kPicture);
  EXPECT_EQ(m_Images->CreateImageFile("pic.png"), file);
}

}  // namespace
