// Textures and images from files: decoding through the codecs, saving,
// grey copies and the background load with its upload on the main thread.
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CorvaneAsyncLoader.h"
#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneFileSystem.h"
#include "CorvaneThreadPool.h"
#include "GLFixture.h"
#include "GlimmetImageManager.h"
#include "GlimmetSprite.h"
#include "GlimmetUISystem.h"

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
    m_UI = std::make_unique<UISystem>();  // also registers the codecs
    m_UI->SetRenderer(m_Renderer.get());
    m_Images = std::make_unique<ImageManager>();
    AsyncLoader::SetFinishedHook(AsyncLoader::FinishedHook(&m_Finished, &FinishedJobs::Take));
  }
  void TearDown() override {
    AsyncLoader::SetFinishedHook(AsyncLoader::FinishedHook());
    m_UI.reset();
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
  std::unique_ptr<UISystem> m_UI;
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
  struct Case {
    const char* name;
    const char* text;  // part of the exception's text
  } cases[] = {
      // "读取纹理文件扩展名出错！"
      {"noextension", "Line: 160\n"},
      // "创建纹理时missing.png文件不存在！"
      {"missing.png", "\xE5\x88\x9B\xE5\xBB\xBA\xE7\xBA\xB9\xE7\x90\x86\xE6\x97\xB6missing.png\xE6\x96\x87\xE4\xBB\xB6"},
      {"text.xyz", "text.xyz"},
      {"broken.png", ""},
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
  Corvane::ResourceGroup* group = m_UI->GetImageGroup();
  group->AddResource(new FileImage(Rect(0, 0, 0, 0), "source", "colours.png"));
  GrayImage byName("byName", "source");
  ASSERT_TRUE(byName.Load());
  EXPECT_EQ(byName.GetSize(), Corvane::Size(2, 2));
  byName.GetTexture(texture, x, y);
  EXPECT_EQ(Pixels(texture)[0], 76);
  GrayImage none("none", "no such image");  // the "Empty" image stands in
  EXPECT_TRUE(none.Load());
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
  // "创建纹理时missing.png文件不存在！"
  EXPECT_EQ(Drain(m_Finished.WaitOne()),
            "\xE5\x88\x9B\xE5\xBB\xBA\xE7\xBA\xB9\xE7\x90\x86\xE6\x97\xB6missing.png"
            "\xE6\x96\x87\xE4\xBB\xB6\xE4\xB8\x8D\xE5\xAD\x98\xE5\x9C\xA8\xEF\xBC\x81");
  EXPECT_FALSE(texture->IsLoading());

  texture->LoadFromFile("broken.png");
  ASSERT_TRUE(texture->IsLoading());
  const std::string message = Drain(m_Finished.WaitOne());
  EXPECT_EQ(message.rfind("\xE8\xA7\xA3\xE7\xA0\x81" "broken.png", 0), 0u) << message;  // "解码broken.png..."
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
