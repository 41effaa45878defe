// Armature folders loaded by scripts, in the background through the
// framework's finished-job list: a failure reaches the framework's log.
#include <gtest/gtest.h>

#include <memory>

#include "CorvaneFileSystem.h"
#include "CorvaneThreadPool.h"
#include "FrameworkFixture.h"
#include "TestSupport.h"

namespace {

// Creates the thread pool and the file system only where no instance exists yet, so a null member
// means that the instance belongs to someone else and TearDown leaves it alone.
class ArmatureLoadTest : public FrameworkTest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    if (!Corvane::ThreadPool::Instance()) m_Pool = std::make_unique<Corvane::ThreadPool>();
    if (!Corvane::FileSystem::Instance()) m_Files = std::make_unique<Corvane::FileSystem>();
  }
  void TearDown() override {
    // The base fixture ends while both services still exist; the pool then goes before the file
    // system.
    Fixture::TearDown();
    m_Pool.reset();
    m_Files.reset();
  }
  std::unique_ptr<Corvane::ThreadPool> m_Pool;
  std::unique_ptr<Corvane::FileSystem> m_Files;
};

TEST_F(ArmatureLoadTest, BackgroundFailuresAreLoggedWithTheirPath) {
  MakeAppWithWindow();
  if (IsSkipped()) return;
  m_App->m_Logs.clear();
  EngineTest::TempDir dir;
  for (const char* folder : {"hero", "bare"}) {
    dir.Write(std::string(folder) + "/texture.png", "x");
    dir.Write(std::string(folder) + "/texture.xml", R"(<atlas name="a" width="1" height="1"/>)");
  }
  // Only "hero" gets a skeleton, so "bare" fails for exactly this one document.
  dir.Write("hero/skeleton.xml",
            R"(<s><armatures><a name="hero"/></armatures><animations><a name="hero"/></animations></s>)");
  const std::string hero = dir.File("hero/"), bare = dir.File("bare/");
  // LoadFileAsync returns true even for "bare": it says that the job was taken, not that it will
  // load. The list is still empty right after, because results wait for a frame.
  ASSERT_EQ(Run("hero, bare = '" + hero + "', '" + bare + "'\n" + R"lua(
    local armatures = ArmatureManager.Instance()
    assert(not armatures:LoadFile(bare))
    assert(armatures:LoadFileAsync(bare))
    assert(armatures:LoadFileAsync(hero))
    assert(#armatures:GetArmatures() == 0)
  )lua"),
            "");
  Corvane::ThreadPool::Instance()->WaitAllFinished();
  // The pool being idle is not enough, since RunFrame is what brings finished jobs in. The loop
  // stops as soon as the count reads "1", and after ten frames at the latest.
  for (int frame = 0; frame < 10 && Eval("#ArmatureManager.Instance():GetArmatures()") != "1"; ++frame)
    m_App->RunFrame();
  EXPECT_EQ(Eval("ArmatureManager.Instance():GetArmatures()[1]"), "hero");
  EXPECT_EQ(m_App->m_Logs, std::vector<std::string>{bare + "skeleton.xml not found"});
}

}  // namespace
