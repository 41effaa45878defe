// Preloading on the pool and the framework's background file copies, on
// real files in a temp folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CorvaneAsyncLoadManager.h"
#include "CorvaneFileSystem.h"
#include "CorvaneFightResultManager.h"
#include "CorvaneHtmlLogSystem.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneSoundManager.h"
#include "CorvaneThreadPool.h"
#include "FrameworkFixture.h"
#include "GlimmetArmatureManager.h"
#include "GlimmetImageManager.h"
#include "LuaTestSupport.h"
#include "SoundFiles.h"
#include "TestSupport.h"

using namespace Corvane;

namespace {

constexpr size_t kMiB = 1024 * 1024;

// Bytes that differ from chunk to chunk, so that a misplaced chunk shows.
std::string Content(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + i / 4099) & 0xFF);
  return bytes;
}

// Records what a copy reports.
struct ProgressRecorder {
  std::vector<int> seen;
  void Record(int value) { seen.push_back(value); }
  FileWinCopyer::ProgressSink Sink() { return FileWinCopyer::ProgressSink(this, &ProgressRecorder::Record); }
};

// In a child process whose files may not grow past 3 MiB: exits with 0 when
// the copy reported 40 and then the failure and left the destination as it
// was, with no partial copy beside it.
void CopyUnderFileSizeLimit(const std::string& source, const std::string& copy) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{3 * kMiB, 3 * kMiB};
  setrlimit(RLIMIT_FSIZE, &limit);
  ProgressRecorder recorder;
  (new FileWinCopyer(source, copy, recorder.Sink()))->Run();
  const bool failed = recorder.seen == std::vector<int>{40, FileWinCopyer::kCopyFailed};
  const bool kept = EngineTest::ReadFile(copy) == "old copy" && !OperationSystem::IsPathExist(copy + ".part");
  _exit(failed && kept ? 0 : 1);
}

class AsyncLoadTest : public FrameworkTest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    MakeApp();
    m_App->m_AppPath = m_Dir.Path() + "/";
  }

  void WaitForPool() { ThreadPool::Instance()->WaitAllFinished(); }

  // An armature folder with the given atlas images.
  std::string WriteArmature(const std::string& name, const std::vector<std::string>& images) {
    const std::string folder = name + "/";
    m_Dir.Write(folder + "texture.xml", "<TextureAtlas name=\"" + name + "Atlas\" width=\"8\" height=\"8\"/>");
    m_Dir.Write(folder + "skeleton.xml",
                "<skeleton name=\"" + name + "\"><armatures><armature name=\"" + name +
                    "Body\"/></armatures><animations/></skeleton>");
    for (const std::string& image : images) m_Dir.Write(folder + image, "image bytes");
    return m_Dir.File(folder);
  }

  FrameworkTest::CoreServices m_Core;
  EngineTest::TempDir m_Dir;
};

TEST_F(AsyncLoadTest, ArmaturePreloadsTakeTheCczAtlasBeforeThePng) {
  const std::string pngOnly = WriteArmature("bat", {"texture.png"});
  const std::string both = WriteArmature("wolf", {"texture.png", "texture.ccz"});
  ASSERT_EQ(Run("A = AsyncLoadManager.Instance(); A:PreLoadArmature('" + pngOnly + "'); A:PreLoadArmature('" +
                both + "')"),
            "");
  WaitForPool();
  Glimmet::ImageManager* images = Glimmet::ImageManager::Instance();
  EXPECT_TRUE(images->HasImageFile(pngOnly + "texture.png"));
  EXPECT_TRUE(images->HasImageFile(both + "texture.ccz"));
  EXPECT_FALSE(images->HasImageFile(both + "texture.png"));
  const RefPointer<Glimmet::ArmatureData> wolf = Glimmet::ArmatureManager::Instance()->GetArmatureData("wolfBody");
  ASSERT_TRUE(wolf);
  EXPECT_EQ(wolf->GetImageData()->GetTextureFile(), both + "texture.ccz");

  // The atlas of a loaded armature, on the main thread; a name never loaded
  // gives one log line.
  images->Clear();
  ASSERT_EQ(Run("A:PreLoadArmatureTextureFile('batBody'); A:PreLoadArmatureTextureFile('ghost')"), "");
  EXPECT_TRUE(images->HasImageFile(pngOnly + "texture.png"));
  ASSERT_EQ(m_App->m_Logs.size(), 1u);
  EXPECT_EQ(m_App->m_Logs[0], "no armature files found for ghost; the loaded files hold: batBody, wolfBody");

  // A folder without its documents loads nothing; its image is still asked
  // for, as the preload always does.
  m_Dir.Write("empty/texture.png", "image bytes");
  EXPECT_FALSE(Glimmet::ArmatureManager::Instance()->LoadFile(m_Dir.File("empty/")));
  // A document that is a folder does not load either.
  m_Dir.Write("odd/texture.png", "image bytes");
  m_Dir.Write("odd/skeleton.xml", "<skeleton/>");
  m_Dir.Write("odd/texture.xml/inside.txt", "x");
  EXPECT_FALSE(Glimmet::ArmatureManager::Instance()->LoadFile(m_Dir.File("odd/")));
  // Nor does a skeleton nested deeper than any loader's stack should go.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<b>";
  m_Dir.Write("deep/texture.png", "image bytes");
  m_Dir.Write("deep/texture.xml", "<TextureAtlas name=\"deepAtlas\" width=\"8\" height=\"8\"/>");
  m_Dir.Write("deep/skeleton.xml", "<skeleton><armatures>" + deep);
  EXPECT_FALSE(Glimmet::ArmatureManager::Instance()->LoadFile(m_Dir.File("deep/")));
}

// Sounds preloaded on the pool land in the sound manager's cache, from the
// main state and from the fight state; the main thread then plays the
// cached buffer.
TEST_F(AsyncLoadTest, SoundPreloadsFillTheSoundCache) {
  SoundManager* sounds = SoundManager::Instance();
  ASSERT_TRUE(sounds->Init(Platform::SoundSystem::Output::Loopback));
  ASSERT_TRUE(EngineTest::WriteTone(m_Dir.File("hit.wav"), EngineTest::Tone()));
  EngineTest::Tone music;
  music.format = EngineTest::SoundFormat::Ogg;
  ASSERT_TRUE(EngineTest::WriteTone(m_Dir.File("music.ogg"), music));
  ASSERT_EQ(Run("AsyncLoadManager.Instance():PreLoadSound('" + m_Dir.File("hit.wav") +
                "', false); AsyncLoadManager.Instance():PreLoadSound('" + m_Dir.File("missing.wav") + "', false)"),
            "");
  ASSERT_EQ(RunChunk(FightResultManager::Instance()->GetFightState(),
                     "AsyncLoadManager.Instance():PreLoadSound('" + m_Dir.File("music.ogg") + "', true)"),
            "");
  WaitForPool();
  SoundBuffer* hit = sounds->FindBuffer(m_Dir.File("hit.wav"));
  ASSERT_NE(hit, nullptr);
  EXPECT_NE(sounds->FindBuffer(m_Dir.File("music.ogg")), nullptr);
  EXPECT_EQ(sounds->GetBufferCount(), 2u);
  ASSERT_NE(sounds->PlaySound(m_Dir.File("hit.wav"), SoundSourceType::UI, false, false, false), nullptr);
  EXPECT_EQ(sounds->GetBufferCount(), 2u);
  EXPECT_EQ(hit->GetUseCount(), 1);
}

TEST_F(AsyncLoadTest, CopyAppFileReportsEachChunkThenTheEnd) {
  struct Case {
    const char* name;
    size_t size;
    std::vector<int> progress;
  };
  const Case cases[] = {
      {"five.bin", 5 * kMiB, {40, 80, 99, 100}},
      {"four.bin", 4 * kMiB, {50, 99, 100}},
      {"empty.bin", 0, {100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Dir.Write(c.name, Content(c.size));
    ProgressRecorder recorder;
    const std::string copy = m_Dir.File(std::string("copy-") + c.name);
    (new FileWinCopyer(m_Dir.File(c.name), copy, recorder.Sink()))->Run();
    EXPECT_EQ(recorder.seen, c.progress);
    EXPECT_EQ(EngineTest::ReadFile(copy), Content(c.size));
  }

  // Through the script API: the source is in the application folder.
  m_Dir.Write("data.bin", Content(3 * kMiB));
  ASSERT_EQ(Run("app = AppFramework.Instance(); app.Progress = 55; app:CopyAppFile('data.bin', '" +
                m_Dir.File("data-copy.bin") + "')"),
            "");
  WaitForPool();
  EXPECT_EQ(Eval("app.Progress"), "100");
  EXPECT_EQ(m_Dir.Read("data-copy.bin"), Content(3 * kMiB));

  // A file copied onto itself keeps its bytes.
  ASSERT_EQ(Run("app:CopyAppFile('data.bin', '" + m_Dir.File("data.bin") + "')"), "");
  WaitForPool();
  EXPECT_EQ(Eval("app.Progress"), "100");
  EXPECT_EQ(m_Dir.Read("data.bin"), Content(3 * kMiB));
}

// Every road on which a copy is not made ends at -1, never at 100, leaves
// the destination as it was, and writes a warning naming both files at the
// script line that asked for the copy.
TEST_F(AsyncLoadTest, CopyAppFileThatCannotCopyReadsMinusOneAndNamesItsFiles) {
  m_Dir.Write("data.bin", Content(1000));
  m_Dir.Write("kept.bin", "kept");
  ASSERT_TRUE(OperationSystem::CreatePath(m_Dir.File("folder") + "/"));
  const struct {
    const char* source;
    std::string destination;
    const char* why;
  } cases[] = {
      {"missing.bin", m_Dir.File("missing-copy.bin"), "there is no such file"},
      {"missing.bin", m_Dir.File("kept.bin"), "there is no such file"},
      {"folder", m_Dir.File("folder-copy.bin"), "the source could not be read"},
      {"data.bin", m_Dir.File("no/such/folder/copy.bin"), "the copy could not be created"},
  };
  ASSERT_EQ(Run("app = AppFramework.Instance()"), "");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " to " + c.destination);
    m_App->m_Logs.clear();
    ASSERT_EQ(Run("app.Progress = 55\napp:CopyAppFile('" + std::string(c.source) + "', '" + c.destination + "')"),
              "");
    WaitForPool();
    EXPECT_EQ(Eval("app.Progress"), "-1");
    ASSERT_EQ(m_App->m_Logs.size(), 1u);
    const std::string line = m_App->m_Logs[0];
    EXPECT_NE(line.find(":2: warning: CopyAppFile of " + m_Dir.File(c.source) + " to " + c.destination + ": " +
                        c.why + "; Progress reads -1"),
              std::string::npos)
        << line;
    EXPECT_FALSE(OperationSystem::IsPathExist(c.destination + ".part"));
  }
  EXPECT_FALSE(OperationSystem::IsPathExist(m_Dir.File("missing-copy.bin")));
  EXPECT_FALSE(OperationSystem::IsPathExist(m_Dir.File("folder-copy.bin")));
  EXPECT_EQ(m_Dir.Read("kept.bin"), "kept");
  EXPECT_EQ(m_Dir.Read("data.bin"), Content(1000));
}

// A copy that cannot write all of it (here the file size limit of a forked
// child) reports the failure and keeps the source and the old destination.
TEST_F(AsyncLoadTest, CopyAppFileThatFailsToWriteRemovesThePartialCopy) {
  m_Dir.Write("big.bin", Content(5 * kMiB));
  const std::string source = m_Dir.File("big.bin");
  const std::string copy = m_Dir.File("big-copy.bin");
  m_Dir.Write("big-copy.bin", "old copy");
  EXPECT_EXIT(CopyUnderFileSizeLimit(source, copy), testing::ExitedWithCode(0), "");
  EXPECT_EQ(m_Dir.Read("big.bin"), Content(5 * kMiB));
  EXPECT_EQ(m_Dir.Read("big-copy.bin"), "old copy");
}

TEST_F(AsyncLoadTest, MergeFileSystemCopiesOrMergesAndRemovesTheSourceOnlyWhenDone) {
  // No destination: the source becomes it.
  m_Dir.Write("patch.bin", "patch");
  ASSERT_EQ(Run("app = AppFramework.Instance(); app:MergeFileSystem('" + m_Dir.File("patch.bin") + "', '" +
                m_Dir.File("game.bin") + "')"),
            "");
  WaitForPool();
  EXPECT_EQ(m_Dir.Read("game.bin"), "patch");
  EXPECT_FALSE(OperationSystem::IsPathExist(m_Dir.File("patch.bin")));

  // An existing destination package: the source package is merged into it.
  FileSystem* files = FileSystem::Instance();
  const std::string root = m_Dir.Path() + "/";
  auto makePackage = [&](const std::string& name, const FileVersion& version, const std::string& entry) {
    ASSERT_TRUE(files->Create(root, name, version));
    FILEHEADINFO info;
    info.m_OriginalSize = uint32_t(entry.size());
    PathTreeNode* node = nullptr;
    ASSERT_TRUE(files->AddFile(name + ".txt", info, entry.data(), node));
    ASSERT_TRUE(files->Save());
    ASSERT_TRUE(files->Unload());
  };
  makePackage("main", FileVersion(1, 0, 0, 0), "old");
  makePackage("update", FileVersion(2, 0, 0, 0), "new");
  ASSERT_EQ(Run("app:MergeFileSystem('" + root + "update.pkg', '" + root + "main.pkg')"), "");
  WaitForPool();
  EXPECT_FALSE(OperationSystem::IsPathExist(root + "update.pkg"));
  ASSERT_TRUE(files->Load(root, "main", FileVersion::ms_InvalidFileVersion));
  EXPECT_TRUE(files->IsFileExist("main.txt"));
  EXPECT_TRUE(files->IsFileExist("update.txt"));
  ASSERT_TRUE(files->Unload());

  // A merge that fails (the destination is no package) keeps the source.
  m_Dir.Write("patch2.bin", "patch two");
  ASSERT_EQ(Run("app:MergeFileSystem('" + m_Dir.File("patch2.bin") + "', '" + m_Dir.File("game.bin") + "')"), "");
  WaitForPool();
  EXPECT_EQ(m_Dir.Read("patch2.bin"), "patch two");
  EXPECT_EQ(m_Dir.Read("game.bin"), "patch");
  // The file system's reason, then the merge's own line, both in the log.
  ASSERT_EQ(m_App->m_Logs.size(), 2u);
  EXPECT_NE(m_App->m_Logs[0].find("patch2.bin"), std::string::npos);
  EXPECT_NE(m_App->m_Logs[1].find("MergeFileSystem: could not bring"), std::string::npos);
}

// Pool workers report the errors of their jobs through the log front while
// the main thread logs too: with the HTML log on, every line of every thread
// lands there whole.
TEST_F(AsyncLoadTest, ThreadedFailedMergesOnPoolWorkersLeaveWholeLinesInTheHtmlLog) {
  constexpr int kMerges = 16;
  m_App->m_EchoLog = true;
  m_App->SetLogFlag(true);
  for (int i = 0; i < kMerges; ++i) {
    const std::string n = std::to_string(i);
    // The destination is no package: the merge fails on a worker.
    m_Dir.Write("patch" + n + ".bin", "patch");
    m_Dir.Write("game" + n + ".bin", "no package");
    m_App->MergeFileSystem(m_Dir.File("patch" + n + ".bin"), m_Dir.File("game" + n + ".bin"));
    m_App->Log(("main thread " + n).c_str());
  }
  WaitForPool();
  // Each merge gives the file system's reason and its own line.
  EXPECT_EQ(m_App->m_Logs.size(), size_t(3 * kMerges));
  Corvane::AppFramework::DestroyInstance();  // the log is written whole
  const std::string html = m_Dir.Read(HtmlLogSystem::kFileName);
  size_t entries = 0;
  for (size_t at = html.find("<li>"); at != std::string::npos; at = html.find("<li>", at + 1)) ++entries;
  EXPECT_EQ(entries, size_t(3 * kMerges)) << html;
  for (int i = 0; i < kMerges; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_NE(html.find("\tmain thread " + n + "</font></li>"), std::string::npos) << n;
    EXPECT_NE(html.find("\tMergeFileSystem: could not bring " + m_Dir.File("patch" + n + ".bin") + " into " +
                        m_Dir.File("game" + n + ".bin") + "</font></li>"),
              std::string::npos)
        << n;
  }
}

TEST_F(AsyncLoadTest, GetAppFileContentGivesTheWholeFirstLineWithoutItsEnd) {
  struct Case {
    std::string bytes;
    std::string content;
  };
  const std::string longLine(100000, '7');
  const Case cases[] = {
      {"1.0.123456\nnext", "1.0.123456"},
      {"1.10.20000\n", "1.10.20000"},
      {"1.2.3\r\nnext", "1.2.3"},
      {"1.2.3\r", "1.2.3"},
      {"a\rb\nc", "a\rb"},
      {"\nnext", ""},
      {"\r\nnext", ""},
      {"", ""},
      {"short", "short"},
      {std::string("a\0b\n", 4), std::string("a\0b", 3)},
      {longLine + "\n2", longLine},
  };
  for (const Case& c : cases) {
    m_Dir.Write("version.txt", c.bytes);
    const std::string read = m_App->GetAppFileContent(m_Dir.File("version.txt"));
    EXPECT_TRUE(read == c.content) << c.bytes.substr(0, 20) << " read as " << read.substr(0, 20) << " ("
                                   << read.size() << " bytes)";
  }
  EXPECT_EQ(Eval("AppFramework.Instance():GetAppFileContent('" + m_Dir.File("nothing.txt") + "')"), "");
}

}  // namespace
