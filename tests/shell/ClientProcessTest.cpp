// The client program as users run it: build/bin/gameclient as a child
// process in a game folder, and scripts/run.sh; and pkgtool, which packs a
// game's assets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "CorvaneFileSystem.h"
#include "PlatformWindow.h"
#include "TestSupport.h"

namespace {

struct ChildResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs argv in `directory` with the environment changes ("NAME=value", or
// "NAME" to remove). `onOutput` may answer true to have SIGTERM sent (the
// window closing). Killed after `timeoutMs`.
ChildResult RunChild(const std::vector<std::string>& argv, const std::string& directory,
                     const std::vector<std::string>& environment, int timeoutMs,
                     bool (*onOutput)(const std::string& out) = nullptr) {
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    if (chdir(directory.c_str()) != 0) _exit(126);
    for (const std::string& change : environment) {
      const size_t eq = change.find('=');
      if (eq == std::string::npos) {
        unsetenv(change.c_str());
      } else {
        setenv(change.substr(0, eq).c_str(), change.substr(eq + 1).c_str(), 1);
      }
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  ChildResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool signalled = false;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, int(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? result.out : result.err).append(buffer, size_t(n));
    }
    if (onOutput && !signalled && onOutput(result.out)) {
      kill(pid, SIGTERM);
      signalled = true;
    }
  }
  for (pollfd& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

class ClientProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Platform::Window::HasDisplay()) GTEST_SKIP() << "no X display";
  }
  ChildResult RunClient(bool (*onOutput)(const std::string&) = nullptr) {
    return RunChild({GAMECLIENT_PATH}, m_Game.Path(), {"ENGINE_NO_MESSAGE_BOX=1"}, 60000, onOutput);
  }
  EngineTest::TempDir m_Game;
};

TEST_F(ClientProcessTest, AScriptErrorEndsInTheErrorBoxWithANonZeroStatus) {
  m_Game.Write("main.lua", "function Init()\n  error('no such level')\nend\n");
  const ChildResult r = RunClient();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("错误: main.lua:line 2 [main.lua:2: no such level]"), std::string::npos) << r.err;
}

TEST_F(ClientProcessTest, ClosingTheWindowEndsTheProgramWithZero) {
  m_Game.Write("main.lua", R"(
    function Frame() if not shown then shown = true PrintLog('running') end end
    function Init()
      AppFramework.Instance():CreateScriptRenderStep('s'):SetUpdateFunc(nil, 'Frame')
    end)");
  // SDL turns the termination request into the window's close.
  const ChildResult r = RunClient([](const std::string& out) { return out.find("running") != std::string::npos; });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("running"), std::string::npos);
}

TEST_F(ClientProcessTest, RunShStartsTheSampleOnAVirtualDisplayWhenThereIsNone) {
  const std::string script = std::string(ENGINE_SOURCE_DIR) + "/scripts/run.sh";
  const ChildResult r = RunChild({"/bin/bash", script}, m_Game.Path(),
                                 {"DISPLAY", "ENGINE_NO_MESSAGE_BOX=1", "HELLO_QUIT_AFTER=3.5",
                                  std::string("ENGINE_BUILD_DIR=") + ENGINE_BUILD_DIR},
                                 60000);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  size_t lines = 0;
  for (size_t at = r.out.find("hello: fps "); at != std::string::npos; at = r.out.find("hello: fps ", at + 1)) ++lines;
  EXPECT_GE(lines, 2u) << r.out;
  EXPECT_NE(r.out.find("samples/hello/"), std::string::npos) << r.out;  // its working directory
}

TEST(Pkgtool, PacksAFolderThatTheFileSystemReads) {
  EngineTest::TempDir dir;
  dir.Write("assets/Sounds/Click.wav", "RIFF click");
  dir.Write("assets/ui/skin/panel.png", std::string(5000, 'p'));
  dir.Write("assets/.hidden", "left out");
  dir.Write("assets/empty.txt", "");
  ChildResult r = RunChild({PKGTOOL_PATH, "pack", "assets", "out/game.pkg", "1.2.0.7"}, dir.Path(), {}, 20000);
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunChild({PKGTOOL_PATH, "list", "out/game.pkg"}, dir.Path(), {}, 20000);
  EXPECT_EQ(r.out, "empty.txt\t0\nsounds/click.wav\t10\nui/skin/panel.png\t5000\n");
  Corvane::FileSystem files;
  ASSERT_TRUE(files.Load(dir.Path() + "/out/", "game", Corvane::FileVersion::ms_InvalidFileVersion));
  Corvane::FileVersion version;
  ASSERT_TRUE(files.GetCurFileVersion(version));
  EXPECT_EQ(version.ToString(), "1.2.0.7");
  Corvane::PFile click;
  ASSERT_TRUE(click.Open("Sounds/Click.wav"));
  char bytes[10];
  ASSERT_EQ(click.GetStream()->Read(bytes, 10), 10);
  EXPECT_EQ(std::string(bytes, 10), "RIFF click");
  EXPECT_EQ(RunChild({PKGTOOL_PATH, "pack", "missing", "out/game.pkg"}, dir.Path(), {}, 20000).status, 1);
  EXPECT_EQ(RunChild({PKGTOOL_PATH, "frobnicate"}, dir.Path(), {}, 20000).status, 2);
}

}  // namespace
