// The client program as users run it: build/bin/gameclient as a child
// process in a game folder, and scripts/run.sh; and pkgtool, which packs a
// game's assets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CorvaneFileSystem.h"
#include "CorvaneMemoryManager.h"
#include "CorvanePackageFile.h"
#include "CorvanePathTreeNode.h"
#include "CorvaneRijndael.h"
#include "HttpTestServer.h"
#include "PngFiles.h"
#include "PlatformWindow.h"
#include "TestSupport.h"
#include "WindowPicture.h"

namespace {

struct ChildResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
  double secondsAfterAction = -1;  // from the watch's action to the end
};

// What a test does while its child runs: given the output so far, the signal
// to send, kActedItself when it did something else (killed the display), or
// 0 for nothing yet. Asked again after every read, and every 200 ms, until it
// acts.
using OutputWatch = std::function<int(const std::string& out, const std::string& err)>;
constexpr int kActedItself = -1;

// In a forked child: runs argv in `directory` with the environment changes
// ("NAME=value", or "NAME" to remove).
[[noreturn]] void ExecInChild(const std::vector<std::string>& argv, const std::string& directory,
                              const std::vector<std::string>& environment) {
  if (chdir(directory.c_str()) != 0) _exit(126);
  // PWD names where it runs, as a shell would set it: a game may build its
  // paths from it.
  if (char* here = getcwd(nullptr, 0)) setenv("PWD", here, 1);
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

// Runs argv in `directory` with the environment changes. Killed after
// `timeoutMs`.
ChildResult RunChild(const std::vector<std::string>& argv, const std::string& directory,
                     const std::vector<std::string>& environment, int timeoutMs,
                     const OutputWatch& onOutput = nullptr) {
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    ExecInChild(argv, directory, environment);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  ChildResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool acted = false;
  std::chrono::steady_clock::time_point actedAt;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    // A watch may wait for something other than output: ask it again soon.
    if (poll(fds, 2, onOutput && !acted ? std::min<int>(int(left.count()), 200) : int(left.count())) < 0)
      continue;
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
    if (onOutput && !acted) {
      if (const int action = onOutput(result.out, result.err)) {
        if (action > 0) kill(pid, action);
        acted = true;
        actedAt = std::chrono::steady_clock::now();
      }
    }
  }
  for (pollfd& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (acted) result.secondsAfterAction = std::chrono::duration<double>(std::chrono::steady_clock::now() - actedAt).count();
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Copies a folder of the source tree, whole.
void CopyTree(const std::string& from, const std::string& to) {
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// A child that runs beside the test (a server), its standard output and
// error in one pipe; killed and reaped when it goes, if the test has not
// finished it.
class BackgroundChild {
 public:
  BackgroundChild(const std::vector<std::string>& argv, const std::string& directory,
                  const std::vector<std::string>& environment) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    m_Pid = fork();
    if (m_Pid == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      ExecInChild(argv, directory, environment);
    }
    close(out[1]);
    m_Out = out[0];
  }
  ~BackgroundChild() {
    if (m_Out >= 0) close(m_Out);
    if (m_Pid > 0 && m_Status < 0) {
      kill(m_Pid, SIGKILL);
      waitpid(m_Pid, nullptr, 0);
    }
  }
  // What it wrote, once it holds `text`, or when it ended or the time ran
  // out; what follows is left for the next call.
  std::string ReadUntil(const std::string& text, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t at;
    while ((at = m_Buffer.find(text)) == std::string::npos && Read(deadline)) {
    }
    const size_t end = at == std::string::npos ? m_Buffer.size() : at + text.size();
    const std::string taken = m_Buffer.substr(0, end);
    m_Buffer.erase(0, end);
    return taken;
  }
  // The rest of what it writes until it ends (killed once the time runs
  // out), and its exit status (128 + signal).
  std::string Finish(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Read(deadline)) {
    }
    if (m_Pid > 0) {
      if (std::chrono::steady_clock::now() >= deadline) kill(m_Pid, SIGKILL);
      int status = 0;
      waitpid(m_Pid, &status, 0);
      m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string rest;
    rest.swap(m_Buffer);
    return rest;
  }
  int Status() const { return m_Status; }

 private:
  // One read; false once the output is closed or the deadline passed.
  bool Read(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (m_Out < 0 || left.count() <= 0) return false;
    pollfd fd{m_Out, POLLIN, 0};
    if (poll(&fd, 1, int(left.count())) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(m_Out, buffer, sizeof buffer);
    if (n <= 0) return false;
    m_Buffer.append(buffer, size_t(n));
    return true;
  }

  pid_t m_Pid = -1;
  int m_Out = -1;
  int m_Status = -1;
  std::string m_Buffer;
};

// A watch that sends `signal` once the output holds `text`.
OutputWatch SignalAfter(const std::string& text, int signal) {
  return [text, signal](const std::string& out, const std::string& err) {
    return out.find(text) != std::string::npos || err.find(text) != std::string::npos ? signal : 0;
  };
}

// The main.lua of the game `name` in the client tests' data.
std::string FaultGame(const std::string& name) {
  return EngineTest::ReadFile(std::string(ENGINE_TEST_DATA_DIR) + "/script-faults/" + name + "/main.lua");
}

// The lines xwininfo lists for the top-level windows of `display` named
// `name` (xwininfo reads the UTF-8 names the window system keeps).
std::string WindowsNamed(const std::string& display, const std::string& name) {
  const std::string tree = RunChild({"/usr/bin/xwininfo", "-root", "-children"}, "/", {"DISPLAY=" + display}, 20000).out;
  std::istringstream lines(tree);
  std::string line, found;
  while (std::getline(lines, line))
    if (line.find(" \"" + name + "\": ") != std::string::npos) found += line + "\n";
  return found;
}

// Runs xdotool on the client's window on `display`, found by its class
// once it shows ("%1" in `command` names it). The window exists a moment
// before it is mapped, and input sent to it then lands on the root window.
void OnClientWindow(const std::string& display, const std::vector<std::string>& command) {
  std::vector<std::string> argv = {"/usr/bin/xdotool", "search", "--sync", "--onlyvisible", "--class", "gameclient"};
  argv.insert(argv.end(), command.begin(), command.end());
  RunChild(argv, "/", {"DISPLAY=" + display}, 20000);
}

class ClientProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Platform::Window::HasDisplay()) GTEST_SKIP() << "no X display";
  }
  ChildResult RunClient(const OutputWatch& onOutput = nullptr, std::vector<std::string> environment = {}) {
    environment.push_back("ENGINE_NO_MESSAGE_BOX=1");
    return RunChild({GAMECLIENT_PATH}, m_Game.Path(), environment, 60000, onOutput);
  }
  // A game (its main.lua) typed into from the real keyboard of an X display:
  // once it wrote the line "ready", xdotool types `keys` into its window.
  // What it wrote after that line comes back, once `done` finds it whole.
  std::string TypeIntoGame(const std::string& game, const std::vector<std::string>& keys,
                           const std::function<bool(const std::string& out)>& done) {
    EngineTest::VirtualDisplay display;
    EXPECT_FALSE(display.Name().empty());
    m_Game.Write("main.lua", game);
    bool typed = false;
    const ChildResult r = RunClient(
        [&](const std::string& out, const std::string&) {
          const size_t ready = out.find("ready\n");
          if (ready != std::string::npos && done(out.substr(ready + 6))) return SIGTERM;
          if (!typed && ready != std::string::npos) {
            typed = true;
            std::vector<std::string> command = {"windowfocus", "--sync", "%1", "key", "--delay", "60"};
            command.insert(command.end(), keys.begin(), keys.end());
            OnClientWindow(display.Name(), command);
          }
          return 0;
        },
        {"DISPLAY=" + display.Name()});
    EXPECT_TRUE(typed);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const size_t ready = r.out.find("ready\n");
    return ready == std::string::npos ? r.out + r.err : r.out.substr(ready + 6);
  }
  // A game whose text box holds the keys on a desktop of its own (the
  // globals desktop and box), typed into as TypeIntoGame does. `handlers`
  // defines Subscribe(), called once both are made, and the handlers it
  // hangs on them, which write lines with Log. What was logged after the
  // game was ready comes back, once a line holding `last` came.
  std::string TypeIntoTextBoxGame(const std::string& handlers, const std::vector<std::string>& keys,
                                  const std::string& last) {
    return TypeIntoGame(handlers + R"(
function Log(text) io.write(text .. '\n') io.flush() end
function Frame() if not ready then ready = true Log('ready') end end
function Init()
  local ui = UISystem.Instance()
  desktop = ui:CreateControl('Desktop')
  desktop:SetSize(960, 640)
  ui:AddDesktop(desktop)
  ui:SwitchToDesktop(0)
  box = ui:CreateControl('TextBox')
  box:SetSize(400, 40)
  desktop:AddChild(box)
  desktop.KeyFocusControl = box
  Subscribe()
  AppFramework.Instance():CreateScriptRenderStep('s'):SetUpdateFunc(nil, 'Frame')
end)",
                        keys, [&last](const std::string& out) { return out.find(last) != std::string::npos; });
  }
  // The game's window as `display` shows it once the game wrote the line
  // "ready"; the game is then asked to end, and how it ended goes to
  // `result`. `settings` are the game's own.
  EngineTest::WindowPicture PictureWhenReady(const EngineTest::VirtualDisplay& display, std::vector<std::string> settings,
                                             ChildResult& result) {
    EngineTest::WindowPicture picture;
    settings.push_back("DISPLAY=" + display.Name());
    settings.push_back("SDL_AUDIODRIVER=dummy");
    result = RunClient(
        [&](const std::string& out, const std::string&) {
          if (out.find("ready\n") == std::string::npos) return 0;
          const std::string windows = RunChild({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "gameclient"},
                                               "/", {"DISPLAY=" + display.Name()}, 20000)
                                          .out;
          picture = EngineTest::ViewableWindowPicture(display.Name(), windows);
          return SIGTERM;
        },
        settings);
    return picture;
  }
  EngineTest::TempDir m_Game;
};

// The last line of standard error when Init fails with "no such level" at
// line 2 of main.lua.
const char* const kInitFailedLine =
    "\nmain.lua:2: no such level, in Init, which the engine calls once main.lua has run\n";

TEST_F(ClientProcessTest, AScriptErrorEndsInTheErrorBoxWithANonZeroStatus) {
  m_Game.Write("main.lua", "function Init()\n  error('no such level')\nend\n");
  const ChildResult r = RunClient();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(kInitFailedLine), std::string::npos) << r.err;
}

TEST_F(ClientProcessTest, ClosingTheWindowEndsTheProgramWithZero) {
  m_Game.Write("main.lua", R"(
    function Frame() if not shown then shown = true PrintLog('running') end end
    function Init()
      AppFramework.Instance():CreateScriptRenderStep('s'):SetUpdateFunc(nil, 'Frame')
    end)");
  // The termination request closes the window.
  const ChildResult r = RunClient(SignalAfter("running", SIGTERM));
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

// How long a client may take to end once asked to, beyond the time the
// check names. These checks tell an ending client from one that hangs, not a
// fast one from a slow one: a loaded test machine takes a second more now and
// then, and under AddressSanitizer the leak check at exit takes seconds of its
// own.
#ifdef ENGINE_ASAN
constexpr double kExitAllowance = 12.0;
#else
constexpr double kExitAllowance = 2.0;
#endif

// A game that logs every frame into the HTML log and says on standard output
// when it runs.
const char* const kLoggingGame = R"(
frames = 0
function Frame()
  frames = frames + 1
  PrintLog('frame ' .. frames)
  if frames == 3 then io.write('running\n') io.flush() end
end
function Init()
  AppFramework.Instance().LogFlag = true
  AppFramework.Instance():CreateScriptRenderStep('s'):SetUpdateFunc(nil, 'Frame')
end)";

const char* const kErrorInInit = "function Init()\n  error('no such level')\nend\n";

// The HTML log a game left, whole: every line it wrote ends its item.
void ExpectClosedLog(const std::string& log) {
  EXPECT_NE(log.find("\tframe 3</font></li>"), std::string::npos) << log;
  EXPECT_EQ(log.size() >= 7 ? log.substr(log.size() - 7) : log, "</li>\n\n") << log;
}

TEST_F(ClientProcessTest, RunShRunsAnyGameOnItsOwnDisplayAndAlwaysEndsIt) {
  m_Game.Write("assets/Data/Level.txt", "level one");
  struct Case {
    const char* what;
    const char* main;
    int signal;
    int status;
    const char* err;  // in standard error
    bool packs;       // the assets are packed (only when newer than the package)
  };
  const Case cases[] = {
      {"an error in Init", kErrorInInit, 0, 1,
       "stack traceback:\n\t[C]: in function 'error'\n\tmain.lua:2: in function <main.lua:1>\n"
       "main.lua:2: no such level, in Init, which the engine calls once main.lua has run\n",
       true},
      {"SIGTERM mid-run", kLoggingGame, SIGTERM, 0, "run.sh: building the client", false},
      {"SIGINT mid-run", kLoggingGame, SIGINT, 0, "run.sh: building the client", false},
  };
  const std::string script = std::string(ENGINE_SOURCE_DIR) + "/scripts/run.sh";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_Game.Write("main.lua", c.main);
    std::remove(m_Game.File("log.html").c_str());
    // No display and nothing said about message boxes: run.sh starts the
    // display and keeps boxes off it.
    const ChildResult r = RunChild({"/bin/bash", script, m_Game.Path()}, m_Game.Path(),
                                   {"DISPLAY", "ENGINE_NO_MESSAGE_BOX", std::string("ENGINE_BUILD_DIR=") + ENGINE_BUILD_DIR},
                                   60000, c.signal ? SignalAfter("running", c.signal) : OutputWatch());
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("run.sh: packing") != std::string::npos, c.packs) << r.err;
    if (!c.signal) continue;
    EXPECT_GE(r.secondsAfterAction, 0.0);
    EXPECT_LT(r.secondsAfterAction, 1.0 + kExitAllowance);
    ExpectClosedLog(m_Game.Read("log.html"));
  }
  // The package is named after the game's folder; paths in it are lower case.
  const std::string package = m_Game.Path() + "/" + m_Game.Path().substr(m_Game.Path().rfind('/') + 1) + ".pkg";
  EXPECT_EQ(RunChild({PKGTOOL_PATH, "list", package}, m_Game.Path(), {}, 20000).out, "data/level.txt\t9\n");
}

TEST_F(ClientProcessTest, TheDisplayGoingAwayEndsTheClientWithOne) {
  EngineTest::VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty());
  m_Game.Write("main.lua", kLoggingGame);
  const ChildResult r = RunClient(
      [&](const std::string& out, const std::string&) {
        if (out.find("running") == std::string::npos) return 0;
        display.Kill();
        return kActedItself;
      },
      {"DISPLAY=" + display.Name()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_GE(r.secondsAfterAction, 0.0);
  EXPECT_LT(r.secondsAfterAction, 5.0 + kExitAllowance);
  EXPECT_NE(r.err.find("The connection to the display " + display.Name() + " was lost: the client ends."),
            std::string::npos)
      << r.err;
}

// A write to a reader that has gone fails and the client plays on: here its
// standard output, whose reader closes after the first line; the same holds
// for the display's connection, whose loss must end in its own message (above)
// and not in a silent death by signal.
TEST_F(ClientProcessTest, AClientWhoseOutputNobodyReadsAnyMorePlaysOnAndEndsWithZero) {
  m_Game.Write("main.lua", R"(
function Frame()
  io.write('line\n') io.flush()
  local gone = io.open('reader-gone')
  if gone then
    gone:close()
    for i = 1, 100 do io.write('more\n') io.flush() end
    io.stderr:write('played on\n')
    AppFramework.Instance():Terminate()
  end
end
function Init()
  AppFramework.Instance():CreateScriptRenderStep('s'):SetUpdateFunc(nil, 'Frame')
end)");
  // The reader closes its end before it says it has gone.
  const ChildResult r = RunChild(
      {"/bin/bash", "-c", "\"$0\" | { head -n 1 >/dev/null; exec 0<&-; touch reader-gone; }; echo \"${PIPESTATUS[0]}\"",
       GAMECLIENT_PATH},
      m_Game.Path(), {"ENGINE_NO_MESSAGE_BOX=1"}, 60000);
  EXPECT_EQ(r.out, "0\n") << r.err;
  EXPECT_NE(r.err.find("played on\n"), std::string::npos) << r.err;
}

TEST_F(ClientProcessTest, TheErrorBoxShowsAndGoesWhenTheClientIsStoppedOrItsDisplayGoes) {
  m_Game.Write("main.lua", kErrorInInit);
  struct Case {
    const char* what;
    int signal;  // 0: the display is killed instead
    double seconds;
  };
  const Case cases[] = {{"SIGTERM", SIGTERM, 1.0}, {"SIGINT", SIGINT, 1.0}, {"the display killed", 0, 5.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineTest::VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty());
    bool shown = false;
    // A display and no ENGINE_NO_MESSAGE_BOX: the box shows.
    const ChildResult r = RunChild(
        {GAMECLIENT_PATH}, m_Game.Path(), {"DISPLAY=" + display.Name(), "ENGINE_NO_MESSAGE_BOX"}, 60000,
        [&](const std::string&, const std::string& err) {
          if (err.find(kInitFailedLine) == std::string::npos || WindowsNamed(display.Name(), "Error").empty()) return 0;
          shown = true;
          if (c.signal) return c.signal;
          display.Kill();
          return kActedItself;
        });
    EXPECT_TRUE(shown);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_GE(r.secondsAfterAction, 0.0);
    EXPECT_LT(r.secondsAfterAction, c.seconds + kExitAllowance);
    EXPECT_NE(r.err.find(kInitFailedLine), std::string::npos) << r.err;
    if (c.signal) {
      EXPECT_EQ(WindowsNamed(display.Name(), "Error"), "");  // no box left behind
    }
  }
}

// The report of the bad games' runtime error, which docs/GETTING_STARTED.md
// shows.
const char* const kRuntimeErrorReport =
    "stack traceback:\n"
    "\tmain.lua:12: in function 'MakeScene'\n"
    "\tmain.lua:40: in function <main.lua:38>\n"
    "main.lua:12: attempt to index global 'Hero' (a nil value), in Init, which the engine calls once main.lua has run\n";

TEST_F(ClientProcessTest, BadGamesSayWhatIsWrongAndEndWithOne) {
  // Line 12 of a function called by Init on line 40, as the docs show it.
  std::string runtimeError = "-- A game whose scene needs a hero it never made.\n";
  for (int line = 2; line <= 10; ++line) runtimeError += "\n";
  runtimeError += "function MakeScene()\n  Hero:Show()\nend\n";  // 11 to 13
  for (int line = 14; line <= 37; ++line) runtimeError += "\n";
  runtimeError += "function Init()\n  local scene = 1\n  MakeScene()\nend\n";  // 38 to 41
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> said;  // each on standard output or error; "{dir}" is the game's folder
    int status = 1;  // 0: the game goes on, and is then asked to end
    const char* logged = nullptr;  // in the HTML log
  };
  const Case cases[] = {
      {"no main.lua", {{"Main.txt", "function Init() end"}}, {"Error: main.lua not found in {dir}\n"}},
      {"no Init", {{"main.lua", "function init() end\n"}},
       {"Error: main.lua in {dir} has no global function Init: the engine runs main.lua, then calls Init()"}},
      {"a syntax error", {{"main.lua", "function Init()\n  local x = = 1\nend\n"}},
       {"\nmain.lua:2: unexpected symbol near '=', while loading main.lua\n"}},
      {"a runtime error", {{"main.lua", runtimeError}}, {kRuntimeErrorReport}},
      {"an error in a click handler",
       {{"main.lua", "function OnClick(args)\n  error('the button is broken')\nend\n"
                     "function Update()\n"
                     "  desktop:HandleMouseMove(10, 10) desktop:HandleMouseDown(0) desktop:HandleMouseUp(0)\n"
                     "end\n"
                     "function Init()\n"
                     "  local ui = UISystem.Instance()\n"
                     "  desktop = ui:CreateControl('Desktop') desktop:SetSize(960, 640)\n"
                     "  ui:AddDesktop(desktop) ui:SwitchToDesktop(0)\n"
                     "  local button = ui:CreateControl('ImageElement')\n"
                     "  button.AutoSize = false button:SetSize(100, 100) desktop:AddChild(button)\n"
                     "  button:SubscribeScriptedEvent('UIControl::MouseClickEvent', 'OnClick')\n"
                     "  AppFramework.Instance():CreateScriptRenderStep('s'):SetUpdateFunc(nil, 'Update')\n"
                     "end\n"}},
       {"stack traceback:\n\t[C]: in function 'error'\n\tmain.lua:2: in function <main.lua:1>\n"
        "\t[C]: in function 'HandleMouseUp'\n\tmain.lua:5: in function <main.lua:4>\n"
        "main.lua:2: the button is broken, in the handler 'OnClick' of UIControl::MouseClickEvent\n"}},
      // A picture that does not show is no reason to end the game.
      {"an icon named .png",
       {{"hero.png", std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x68\x04\0\0\x16\0\0\0", 22)},
        {"main.lua", "function Init()\n  SceneManager.Instance():CreateSceneNode('Sprite'):SetImage('hero.png')\n"
                     "  print('running') io.flush()\nend\n"}},
       {"(hero.png holds ICO data)"}, 0},
      // A failing timer is logged, with its traceback, and the game goes on.
      {"an error in a timer, the HTML log on",
       {{"main.lua", "function Tick()\n  broke = true\n  error('the timer broke')\nend\n"
                     "function Frame() if broke and not said then said = true print('running') io.flush() end end\n"
                     "function Init()\n  AppFramework.Instance().LogFlag = true\n"
                     "  TimerManager.Instance():CreateTimer(0.1, 'Tick', 0)\n"
                     "  AppFramework.Instance():CreateScriptRenderStep('s'):SetUpdateFunc(nil, 'Frame')\nend\n"}},
       {"stack traceback:\n\t[C]: in function 'error'\n\tmain.lua:3: in function <main.lua:1>\n"
        "main.lua:3: the timer broke, in the timer handler 'Tick'\n"},
       0, "main.lua:3: the timer broke, in the timer handler 'Tick'"},
      // Load answers false with one line, placed at the line of Init that
      // loads it, and the game goes on without the package.
      {"a damaged package",
       {{"game.pkg", std::string(4096, 'x')},
        {"main.lua", "function Init()\n  local ok = FileSystem.Instance():Load(AppFramework.Instance():GetAppPath(), 'game',\n"
                     "                                        FileVersion.ms_InvalidFileVersion)\n"
                     "  io.write('loaded\\t', tostring(ok), '\\nrunning\\n')\n  io.flush()\nend\n"}},
       {"main.lua:2: warning: FileSystem:Load answers false: {dir}game.pkg does not read (cannot read the random "
        "data of {dir}game.pkg)",
        "loaded\tfalse\n"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineTest::TempDir game;
    for (const auto& file : c.files) game.Write(file.first, file.second);
    const ChildResult r = RunChild({GAMECLIENT_PATH}, game.Path(), {"ENGINE_NO_MESSAGE_BOX=1"}, 60000,
                                   c.status == 0 ? SignalAfter("running", SIGTERM) : OutputWatch());
    EXPECT_EQ(r.status, c.status) << r.err;
    for (std::string text : c.said) {
      for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at))
        text.replace(at, 5, game.Path() + "/");
      EXPECT_NE((r.out + r.err).find(text), std::string::npos) << text << "\n---\n" << r.out << r.err;
    }
    if (c.logged) {
      EXPECT_NE(game.Read("log.html").find(c.logged), std::string::npos) << game.Read("log.html");
    }
  }
}

// The rows of the table of mistakes in docs/GETTING_STARTED.md: mistake,
// what standard error says, exit code.
struct MistakeRow {
  std::string mistake;
  std::string says;
  int exit = -1;
};

std::vector<MistakeRow> MistakeRows() {
  const std::string doc = EngineTest::ReadFile(std::string(ENGINE_SOURCE_DIR) + "/docs/GETTING_STARTED.md");
  const size_t table = doc.find("| Mistake | What standard error says | Exit |");
  std::vector<MistakeRow> rows;
  if (table == std::string::npos) return rows;
  std::istringstream lines(doc.substr(table));
  std::string line;
  std::getline(lines, line);  // the head
  std::getline(lines, line);  // its rule
  while (std::getline(lines, line) && line.rfind("| ", 0) == 0) {
    const size_t first = line.find(" | `");
    const size_t second = line.rfind("` | ");
    if (first == std::string::npos || second == std::string::npos || second <= first) {
      rows.push_back({line, "", -1});
      continue;
    }
    rows.push_back({line.substr(2, first - 2), line.substr(first + 4, second - first - 4),
                    std::atoi(line.c_str() + second + 4)});
  }
  return rows;
}

// A layout with three mistakes, rows 3 to 5, and the rest loads; and a
// template with one, row 8, named there when a control is made from it.
const char* const kShopLayout =
    "<UISystem>\n"
    "  <Desktop Name=\"main\" Size=\"W:960 H:640\">\n"
    "    <Label Name=\"title\" Sise=\"W:200 H:20\" Text=\"Shop\"/>\n"
    "    <Button Name=\"stock\" Size=\"wide\" Text=\"Stock\"/>\n"
    "    <Lable Name=\"price\" Text=\"12 gold\"/>\n"
    "  </Desktop>\n"
    "  <UserControl Type=\"ShopRow\" Size=\"W:400 H:44\">\n"
    "    <Label Name=\"name\" TextColour=\"0xff00d7ff\"/>\n"
    "  </UserControl>\n"
    "</UISystem>\n";

// A shop whose button is clicked in the first frame: its handler is
// `handler` (line 3 of the game reads a field that is not there).
std::string ShopGame(const std::string& handler) {
  return "Shop = {}\n"
         "function Shop:OnBuy(args)\n"
         "  local n = self.itemz.count\n"
         "end\n"
         "function Update()\n"
         "  if done then return end\n"
         "  done = true\n"
         "  desktop:HandleMouseMove(10, 10) desktop:HandleMouseDown(0) desktop:HandleMouseUp(0)\n"
         "end\n"
         "function Init()\n"
         "  local ui = UISystem.Instance()\n"
         "  desktop = ui:CreateControl('Desktop') desktop:SetSize(960, 640)\n"
         "  ui:AddDesktop(desktop) ui:SwitchToDesktop(0)\n"
         "  local button = ui:CreateControl('Button')\n"
         "  button:SetSize(100, 100) desktop:AddChild(button)\n"
         "  button:SubscribeScriptedEvent('Button::ClickEvent', '" + handler + "')\n"
         "  AppFramework.Instance():CreateScriptRenderStep('game'):SetUpdateFunc(nil, 'Update')\n"
         "end\n";
}

// Each mistake of the table of docs/GETTING_STARTED.md, made by a small
// game: standard error holds the row's line (and no library's noise),
// standard output only what the game printed, and the game ends with the
// row's exit code. Every row is some game's, every game's row is there.
TEST_F(ClientProcessTest, EveryMistakeOfGettingStartedSaysWhatItsRowSays) {
  struct Game {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    int status;
    std::string printed;  // all of standard output
    std::vector<std::string> rows;
  };
  const Game games[] = {
      {"no main.lua", {{"Main.txt", "function Init() end"}}, 1, "", {"no `main.lua` in the folder"}},
      {"no Init", {{"main.lua", "function init() end\n"}}, 1, "", {"`main.lua` without a global `Init`"}},
      {"a syntax error", {{"main.lua", "function Init()\n  local x = = 1\nend\n"}}, 1, "", {"a syntax error"}},
      {"a runtime error", {{"main.lua", "function Init()\n  Strat()\nend\n"}}, 1, "", {"a runtime error in `Init`"}},
      {"a broken handler", {{"main.lua", ShopGame("Shop:OnBuy")}}, 1, "", {"an error in an event handler"}},
      {"a missing handler", {{"main.lua", ShopGame("Shop:OnBuyy")}}, 1, "", {"a handler function that does not exist"}},
      {"a handler named with a dot", {{"main.lua", ShopGame("Shop.OnBuy")}}, 1, "", {"a handler named with a dot"}},
      {"a nil for a number",
       {{"main.lua", "function Step(dt)\n  UISystem.Instance():Update(dt)\nend\nfunction Init()\n"
                     "  AppFramework.Instance():CreateScriptRenderStep('game'):SetUpdateFunc(nil, 'Step')\nend\n"}},
       1, "", {"a step's `Step(dt)` written for `(value, dt)`: `ui:Update(dt)` gets nil"}},
      {"a missing step function",
       {{"main.lua", "function Update() end\nfunction Init()\n"
                     "  AppFramework.Instance():CreateScriptRenderStep('game'):SetUpdateFunc(nil, 'Updte')\nend\n"}},
       1, "", {"a render step's function that does not exist"}},
      {"a broken timer",
       {{"main.lua", "function Tick() broke = true\n  error('the timer broke')\nend\n"
                     "function Frame() if broke then AppFramework.Instance():Terminate() end end\n"
                     "function Init()\n  TimerManager.Instance():CreateTimer(0.05, 'Tick', 0)\n"
                     "  AppFramework.Instance():CreateScriptRenderStep('s'):SetUpdateFunc(nil, 'Frame')\nend\n"}},
       0, "", {"an error in a timer"}},
      {"names that name nothing",
       {{"main.lua",
         "function Init()\n"                                                                          // 1
         "  local ui = UISystem.Instance()\n"                                                         // 2
         "  print('menu', ui:CreateControl('MenuIten'))\n"                                            // 3
         "  local button = ui:CreateControl('Button')\n"                                              // 4
         "  button:SetPropertyValue('Txet', 'Buy')\n"                                                 // 5
         "  button:SubscribeScriptedEvent('Button::ClickEvnt', 'OnBuy')\n"                            // 6
         "  local picture = ui:CreateControl('ImageElement')\n"                                       // 7
         "  picture:SetImage('NoSuchImage')\n"                                                        // 8
         "  ui:SwitchToDesktop('NoSuch')\n"                                                           // 9
         "  ui:CreateFreeTypeFont('Arial', 'DejaVuSans.ttf', 0, true, 16)\n"                          // 10
         "  button:SetFont('Aral')\n"                                                                 // 11
         "  SceneManager.Instance():CreateSceneNode('Sprite'):SetImage('hero.png')\n"                 // 12
         "  print('layout', ui:LoadSchemeXML('ui/shopp.xml'))\n"                                      // 13
         "  print('table', ResTableManager.Instance():LoadTable(1, 'tables/itemz.txt', ''))\n"        // 14
         "  print('sound', SoundManager.Instance():PlaySound('click.wav', SoundSourceType.UI, false, false, true))\n"
         "  for frame = 1, 3 do ui:CreateControl('MenuIten') end\n"                                   // 16
         "  button:SetPropertyValue('Opacity', 'half')\n"                                            // 17
         "  picture:SetPropertyValue('Opacity', 'nan')\n"                                            // 18
         "  picture.Opacity = 0/0\n"                                                                 // 19
         "  local bar = ui:CreateControl('ProgressBar'); bar.MaxValue = 100\n"                        // 20
         "  bar.MaxValue = 3e12\n"                                                                   // 21
         "  NetworkManager.Instance():SendMsg(70000, 'hi')\n"                                         // 22
         "  print('node', SceneManager.Instance():CreateSceneNode('Sprit'))\n"                         // 23
         "  button.Txet = 'Buy'\n"                                                                   // 24
         "  picture.Visible = false\n"                                                               // 25
         "  AppFramework.Instance():Terminate()\n"
         "end\n"}},
       0, "menu\tnil\nlayout\tfalse\ntable\tfalse\nsound\tnil\nnode\tnil\n",
       {"`CreateControl('MenuIten')`", "`SetPropertyValue('Txet', ...)`",
        "`SubscribeScriptedEvent('Button::ClickEvnt', ...)`", "`SetImage('NoSuchImage')`", "`SwitchToDesktop('NoSuch')`",
        "`SetFont('Aral')`", "a sprite's picture that is not there", "a layout file that is not there",
        "a table file that is not there", "a sound file that is not there", "a font file that is not there",
        "`SetPropertyValue('Opacity', 'half')`", "`SetPropertyValue('Opacity', 'nan')`", "`picture.Opacity = 0/0`",
        "`bar.MaxValue = 3e12`", "`net:SendMsg(70000, 'hi')`", "`CreateSceneNode('Sprit')`", "`button.Txet = 'Buy'`",
        "`picture.Visible = false`"}},
      {"files with mistakes",
       {{"ui/shop.xml", kShopLayout},
        {"tables/items.txt", "string\tstring\tnumber\nid\tname\tprice\nsword\tSword\t120\nshield\tShield\tfree\n"},
        {"tables/kinds.txt", "string\tstring\tnumbr\nid\tname\tprice\n"},
        {"main.lua", "function Init()\n"
                     "  local ui = UISystem.Instance()\n"
                     "  print(ui:LoadSchemeXML('ui/shop.xml'), ui:GetDesktop('main'):GetLogicChildrenCount())\n"
                     "  ui:GetDesktop('main'):AddChild(ui:CreateControl('ShopRow'))\n"
                     "  local tables = ResTableManager.Instance()\n"
                     "  print(tables:LoadTable(1, 'tables/items.txt', 'id'), tables:GetValue(1, 'shield', 'price'))\n"
                     "  print(tables:LoadTable(2, 'tables/kinds.txt', ''))\n"
                     "  AppFramework.Instance():Terminate()\n"
                     "end\n"}},
       0, "true\t2\ntrue\t0\nfalse\n",
       {"a misspelled attribute in a layout", "a value that does not read in a layout",
        "an element of no class in a layout", "a misspelled attribute in a template", "a word in a `number` column",
        "a column type that is none of the four"}},
      {"a misspelt scheme element",
       {{"ui/main.xml", "<UISystem>\n  <Desktp Name=\"main\"/>\n</UISystem>\n"},
        {"main.lua", "function Init()\n  local ui = UISystem.Instance()\n  print(pcall(ui.LoadSchemeXML, ui, 'ui/main.xml'))\n"
                     "  ui:LoadSchemeXML('ui/main.xml')\nend\n"}},
       1,
       "false\tui/main.xml:2:3: a child element UISystem does not know: 'Desktp' (did you "
       "mean 'Desktop'?)\n",
       {"a misspelt element in a scheme file, `LoadSchemeXML('ui/main.xml')` in `Init` (a `pcall` around the load gets "
        "the same line, from `ui/main.xml:2:3` on, as its error)"}},
      {"a resource file loaded twice",
       {{"ui/res.xml", "<Resource>\n  <Styles>\n    <Style Name=\"Title\" TargetType=\"Label\"/>\n  </Styles>\n"
                       "  <Group Name=\"Shop\"><SolidColorBrush Name=\"Back\" Color=\"0xff000000\"/></Group>\n"
                       "</Resource>\n"},
        {"main.lua", "function Init()\n  local ui = UISystem.Instance()\n  ui:LoadResourceXML('ui/res.xml')\n"
                     "  ui:LoadResourceXML('ui/res.xml')\nend\n"}},
       1, "",
       {"a resource file loaded a second time: `ui:LoadResourceXML('ui/res.xml')` twice in `Init`"}},
      {"nothing wrong", {{"main.lua", "function Init()\n  print('ready')\n  AppFramework.Instance():Terminate()\nend\n"}},
       0, "ready\n", {"a computer without a sound card"}},
  };
  const std::vector<MistakeRow> rows = MistakeRows();
  ASSERT_FALSE(rows.empty());
  std::set<std::string> covered;
  for (const Game& game : games) {
    SCOPED_TRACE(game.what);
    EngineTest::TempDir folder;
    for (const auto& file : game.files) folder.Write(file.first, file.second);
    const ChildResult r = RunChild({GAMECLIENT_PATH}, folder.Path(), {"ENGINE_NO_MESSAGE_BOX=1"}, 60000);
    EXPECT_EQ(r.status, game.status) << r.err;
    EXPECT_EQ(r.out, game.printed) << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("AL lib:"), std::string::npos) << r.err;
    for (const std::string& name : game.rows) {
      const auto row = std::find_if(rows.begin(), rows.end(), [&](const MistakeRow& m) { return m.mistake == name; });
      if (row == rows.end()) {
        ADD_FAILURE() << "no row for " << name;
        continue;
      }
      covered.insert(name);
      std::string says = row->says;
      const size_t at = says.find("/path/to/game/");
      if (at != std::string::npos) says.replace(at, 14, folder.Path() + "/");
      EXPECT_NE(("\n" + r.err).find("\n" + says + "\n"), std::string::npos) << says << "\n---\n" << r.err;
      EXPECT_EQ(row->exit, game.status) << name;
      // Once per place and name, however often the line runs.
      EXPECT_EQ(r.err.find(says), r.err.rfind(says)) << says;
    }
  }
  for (const MistakeRow& row : rows) EXPECT_TRUE(covered.count(row.mistake)) << "no game makes: " << row.mistake;
}

// scripts/screenshot.sh packs the game's assets as run.sh does and takes the
// picture once the game has drawn, however long it takes to start: the
// picture shows the frame's clear colour at once, with no time to settle. A
// game that fails before the picture ends the script with the game's status
// and its error on standard error, and no picture is taken (no message box
// waits to be photographed).
TEST_F(ClientProcessTest, ScreenshotShPacksTheAssetsAndFailsWithTheGame) {
  struct Case {
    const char* what;
    const char* main;
    int status;
    bool picture;
    const char* err;
  };
  const Case cases[] = {
      {"a game that draws",
       "function Init()\n"
       "  FileSystem.Instance():Load(AppFramework.Instance():GetAppPath(), 'game', FileVersion.ms_InvalidFileVersion)\n"
       "  print('packed', FileSystem.Instance():IsFileExist('art/note.txt'))\n"
       "end\n",
       0, true, "screenshot.sh: packing"},
      {"an error in Init", kErrorInInit, 1, false, kInitFailedLine},
  };
  const std::string script = std::string(ENGINE_SOURCE_DIR) + "/scripts/screenshot.sh";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineTest::TempDir dir;
    const std::string game = dir.Path() + "/game";
    dir.Write("game/main.lua", c.main);
    dir.Write("game/assets/art/note.txt", "a note");
    const std::string picture = dir.Path() + "/shot.png";
    // A limit against a hang only: on a loaded machine the script's check of
    // the installed packages and the game's start take a minute or more.
    const ChildResult r = RunChild({"/bin/bash", script, game, picture}, dir.Path(),
                                   {"DISPLAY", "ENGINE_NO_MESSAGE_BOX", "SCREENSHOT_DELAY=0",
                                    std::string("ENGINE_BUILD_DIR=") + ENGINE_BUILD_DIR},
                                   300000);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(game + "/game.pkg"));
    EXPECT_EQ(std::filesystem::exists(picture), c.picture) << r.err;
    if (c.picture) {
      EXPECT_EQ(EngineTest::ReadFile(picture).substr(1, 3), "PNG");
      const ChildResult centre = RunChild({"/usr/bin/convert", picture, "-format", "%[hex:p{480,320}]", "info:"},
                                          dir.Path(), {}, 20000);
      EXPECT_EQ(centre.out.substr(0, 6), "5F9EA0") << centre.out << centre.err;
    }
  }
}

// Games that once crashed or hung the client through its script API, each
// call inside pcall: the client runs them to their end, every wrong call a
// script error (the ASan+UBSan client of the sanitizer run finds no memory
// error either). A game that reads REPRO_WHICH tries one of its ways;
// REPRO_* settings of its own (a size) come in `setting`.
TEST_F(ClientProcessTest, ScriptsThatOnceBrokeTheClientEndWithScriptErrorsOnly) {
  struct Case {
    const char* game;
    const char* which;    // REPRO_WHICH, when the game reads it
    const char* said;
    const char* setting = nullptr;  // another REPRO_ setting
  };
  const Case cases[] = {
      {"font-gettabpos-infinite-loop", nullptr, "REPRO GetTabPos: true inf\n"},
      {"matrix-row-column-index", "getrow", "REPRO survived: false std::exception: 'index 5 outside 0..3'"},
      {"matrix-row-column-index", "getcolumn", "REPRO survived: false std::exception: 'index -1 outside 0..3'"},
      {"matrix-row-column-index", "setcolumn", "REPRO survived: false std::exception: 'index 65535 outside 0..3'"},
      {"matrix-row-column-index", "setrow", "REPRO survived: false std::exception: 'index 100000 outside 0..3'"},
      {"matrix-row-column-index", "matrix3", "REPRO survived: false std::exception: 'index 100000 outside 0..2'"},
      {"orientation-enum-out-of-range", nullptr,
       "REPRO survived: false No matching overload found, candidates:\nvoid SetOrientation(AppFramework&, enum)"},
      {"rect-reference-of-reference", nullptr, "REPRO OffsetX: true\n"},
      // A refused add hands back nothing, and frees nothing.
      {"adduicontrol-returns-freed-control", nullptr, "REPRO AddUIControl(self): true nil\n"},
      {"adduicontrol-returns-freed-control", "ancestor", "REPRO AddUIControl(parent): true nil\n"},
      // A clone a handler destroyed while it was made is not handed out; a
      // handler's refused DecRefCount is the clone's script error.
      {"clone-destroyed-by-global-handler", nullptr, "REPRO Clone: true nil\n"},
      {"clone-destroyed-by-global-handler", "decref", "REPRO Clone: false std::exception: 'An exception"},
      // The save's stand-ins raise nothing, and the save holds what it walks.
      {"savescheme-tree-destroyed-by-handler", nullptr, "REPRO SaveSchemeXML: true true\n"},
      {"stopinput-desktop-destroyed-by-focus-handler", nullptr, "REPRO StopInput: true\n"},
      {"property-handler-owner-outlives-control", nullptr,
       "REPRO use after destroy: false Trying to use a destroyed object of class 'ImageElement'"},
      // The layout made with the default font's glyphs is made again once
      // they are gone.
      {"textbox-glyphs-of-destroyed-default-font", nullptr, "REPRO type 'A': true"},
      // A width that is no number is refused; the tree lays out.
      {"treeview-nan-width-stack-overflow", nullptr, "REPRO layout: true\n"},
      // Long layouts at their reproducers' sizes, each a moment now (the
      // benchmarks show their growth).
      {"label-autonewline-quadratic-hang", nullptr, "REPRO Update: true"},
      {"richtextbox-long-text-quadratic-hang", nullptr, "REPRO first frame: true"},
      {"treeview-many-items-quadratic-layout", nullptr, "REPRO first frame: true"},
      // The thousand Buttons nothing kept are gone by the third frame, before
      // any DestroyAllControl (the cursor is the one control left).
      {"orphan-controls-never-freed", nullptr, "REPRO 1000 unkept Buttons later, references collected: 1\n"},
      // A desktop that showed its game-made default tooltip for itself goes
      // with the rest at each DestroyAllControl: the count is back at its
      // start every round.
      {"tooltip-left-keeps-desktop", nullptr, "REPRO rounds above the start: 0\n"},
      {"tooltip-left-keeps-desktop", nullptr, "REPRO rounds above the start: 0\n", "REPRO_KIND=Tooltip"},
      // An angle or a scale that is no number is refused; a vast scale's
      // clip box is held to the pixels it covers.
      {"scissor-nan-rotation", nullptr, "REPRO skew and scale: 0 0 1 1\n"},
      {"scissor-nan-rotation", nullptr, "REPRO skew and scale: 0 0 1 1\n", "REPRO_ANGLE=1/0"},
      {"scissor-nan-rotation", nullptr, "REPRO Render: true\n", "REPRO_SCALE=3e9"},
      // A size that is no number is refused; a vast one reaches OpenGL held.
      {"uisystem-resize-nan-viewport", nullptr, "REPRO window: 960 640\n"},
      {"uisystem-resize-nan-viewport", nullptr, "REPRO window: 960 640\n", "REPRO_W=1/0"},
      {"uisystem-resize-nan-viewport", nullptr, "REPRO Render: true\n", "REPRO_W=3e9"},
      // The length is held to the int range, 0 for a sum that is no number.
      {"utf8-length-nonfinite-width", nullptr, "REPRO GetStringLengthOfUtf8: true -2147483648\n"},
      {"utf8-length-nonfinite-width", nullptr, "REPRO GetStringLengthOfUtf8: true 0\n", "REPRO_WIDE=0/0"},
      {"utf8-length-nonfinite-width", nullptr, "REPRO GetStringLengthOfUtf8: true 2147483647\n", "REPRO_WIDE=3e9"},
      // A part taken out to the desktop takes neither the panel that holds
      // its control (the next Render would recurse without end) nor the
      // desktop; a refused add leaves it on the desktop.
      {"part-loop-render-crash", nullptr, "REPRO step u:\ttrue\tnil\tpart's parent:\tDesktop\n"},
      {"part-loop-render-crash", nullptr, "REPRO step d:\ttrue\tnil\tpart's parent:\tDesktop\n", "REPRO_STEPS=obd"},
      // Nor does the control's ancestor go under a sub-menu's stack or a
      // tab control's header panel: no cycle of counts outlives the sweep.
      {"part-cycle-leak", nullptr, "REPRO round 5: live controls after DestroyAllControl:\t1\n"},
      {"part-cycle-leak", nullptr, "REPRO round 5: live controls after DestroyAllControl:\t1\n", "REPRO_KIND=TabControl"},
      // The programs a game starts end by SIGPIPE when their reader goes,
      // as they do from a shell.
      {"children-sigpipe", nullptr, "REPRO seq | head: seq ended with status 141 / \n"},
      // A whole number in exponent form reads as the number it writes.
      {"int-text-exponent", nullptr, "REPRO Tag=\"2.5e2\"         by name 250, in a layout 250 (want 250)\n"},
      // A text box moved to a desktop that gives it the keys hears no
      // lost-keys event from the first one; hostile handlers of the event
      // break nothing.
      {"key-focus-other-desktop", nullptr, "REPRO other: lost events 0 (want 0), B's keys true, text 'xz'\n"},
      // The counts a script holds of an effect go back when its state
      // closes, whatever the order of the manager's calls (the leak check
      // of the ASan+UBSan client decides).
      {"effect-held-leak", nullptr, "REPRO survived (steps ciad;"},
      {"effect-held-leak", nullptr, "REPRO survived (steps cid;", "REPRO_STEPS=cid"},
      {"effect-held-leak", nullptr, "REPRO survived (steps cirn;", "REPRO_STEPS=cirn"},
      {"effect-held-leak", nullptr, "REPRO survived (steps cirdD;", "REPRO_STEPS=cirdD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.game) + " " + (c.which ? c.which : ""));
    EngineTest::TempDir game;
    game.Write("main.lua", FaultGame(c.game));
    std::vector<std::string> environment = {"ENGINE_NO_MESSAGE_BOX=1"};
    if (c.which) environment.push_back(std::string("REPRO_WHICH=") + c.which);
    if (c.setting) environment.push_back(c.setting);
    const ChildResult r = RunChild({GAMECLIENT_PATH}, game.Path(), environment, 120000);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("REPRO survived"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err;
  }
}

// A layout's caption on a progress bar at value 0 stays once the layout is
// loaded, shown or not; a value other than 0 writes its own text.
TEST_F(ClientProcessTest, AProgressBarsCaptionAtValueZeroStaysAfterTheLoad) {
  EngineTest::TempDir game;
  game.Write("main.lua", FaultGame("progress-caption"));
  const ChildResult r = RunChild({GAMECLIENT_PATH}, game.Path(), {"ENGINE_NO_MESSAGE_BOX=1"}, 60000);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "value 0, Text=\"HP\" in the layout: Text after load = \"HP\" (want \"HP\")\n"
            "value 0, ShowText off, Text=\"HP\": Text after load = \"HP\" (want \"HP\")\n"
            "value 5, Text=\"MP\" in the layout: Text after load = \"5/10\" (the value refreshes the text)\n")
      << r.err;
  EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err;
}

// A chat window taken off the desktop while its text box holds the keys:
// the desktop's own key handler gets the next keys, and typing goes into
// no closed box.
TEST_F(ClientProcessTest, KeysOfAClosedWindowComeBackToTheDesktop) {
  m_Game.Write("main.lua", FaultGame("key-focus-left-desktop"));
  const ChildResult r = RunClient();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "while open: steps 1, text 'x'\n"
            "after closing: steps 3 (want 3), text 'x' (want 'x'), key focus nil\n")
      << r.err;
}

// A text box that kept the pointer focus while the keys went elsewhere (its
// window closed around a key and opened again before a frame, or a script's
// KeyFocusControl = nil) takes them back at a click into it: the typed x
// lands in it, as after a click elsewhere first.
TEST_F(ClientProcessTest, AClickIntoATextBoxGivesItTheKeysHoweverItLostThem) {
  m_Game.Write("main.lua", FaultGame("click-focused-box"));
  const ChildResult r = RunClient();
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* how : {"elsewhere first            ", "window closed around a key ", "KeyFocusControl = nil      "})
    EXPECT_NE(r.out.find(std::string(how) +
                         ": keys after the first click true; after the second click the key focus is the box true, "
                         "text 'x'\n"),
              std::string::npos)
        << r.out;
  EXPECT_NE(r.out.find("REPRO survived\n"), std::string::npos) << r.out << r.err;
}

// A login form from the real mouse and keyboard: Down in the name box moves
// the keys to the password box, as games do with desktop.KeyFocusControl;
// the player clicks back into the name box, which kept the pointer focus,
// and what is typed then goes there.
TEST_F(ClientProcessTest, ARealClickIntoTheNameBoxTakesTheKeysBackFromThePasswordBox) {
  EngineTest::VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty());
  m_Game.Write("main.lua", R"(
function Log(text) io.write(text .. '\n') io.flush() end
function OnNameKeyDown(args) if args.m_VirtualCode == Key.VKEY_DOWN then desktop.KeyFocusControl = pass end end
function OnKeyUp(args) Log('up ' .. args.m_VirtualCode .. ': name [' .. name.Text .. '] password [' .. pass.Text .. ']') end
function Frame() ui:Update(0.016) if not ready then ready = true Log('ready') end end
function Draw() ui:Render() end
function TouchBegan(_, touch, event) return ui:TouchBegan(touch, event) end
function TouchMoved(_, touch, event) return ui:TouchMoved(touch, event) end
function TouchEnded(_, touch, event) return ui:TouchEnded(touch, event) end
function Init()
  ui = UISystem.Instance()
  desktop = ui:CreateControl('Desktop')
  desktop:SetSize(960, 640)
  ui:AddDesktop(desktop)
  ui:SwitchToDesktop(0)
  local function box(y)
    local b = ui:CreateControl('TextBox')
    b:SetSize(300, 40) b.Horizontal = 1 b.Vertical = 16 b.Margin = Rect(100, y, 0, 0)
    desktop:AddChild(b)
    b:SubscribeScriptedEvent('UIControl::KeyUpEvent', 'OnKeyUp')
    return b
  end
  name, pass = box(100), box(200)
  name:SubscribeScriptedEvent('UIControl::KeyDownEvent', 'OnNameKeyDown')
  desktop.FocusControl = name
  local step = AppFramework.Instance():CreateScriptRenderStep('s')
  step:SetUpdateFunc(nil, 'Frame')
  step:SetRenderFunc(nil, 'Draw')
  step:SetTouchBeganFunc(nil, 'TouchBegan')
  step:SetTouchMovedFunc(nil, 'TouchMoved')
  step:SetTouchEndedFunc(nil, 'TouchEnded')
end)");
  const auto xdotool = [&](const std::vector<std::string>& command) { OnClientWindow(display.Name(), command); };
  bool played = false;
  const ChildResult r = RunClient(
      [&](const std::string& out, const std::string&) {
        if (out.find("up 67:") != std::string::npos) return SIGTERM;
        if (!played && out.find("ready\n") != std::string::npos) {
          played = true;
          xdotool({"windowfocus", "--sync", "%1", "key", "--delay", "60", "a", "Down", "b"});
          xdotool({"mousemove", "--window", "%1", "250", "120", "click", "1"});
          xdotool({"key", "--delay", "60", "c"});
        }
        return 0;
      },
      {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=dummy"});
  EXPECT_TRUE(played);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("up 66: name [a] password [b]\nup 67: name [ac] password [b]\n"), std::string::npos) << r.out;
}

// A whole-number property a script sets to NaN, an infinity or beyond the
// int range keeps its value, with the warning at the script's line.
TEST_F(ClientProcessTest, AWholeNumberPropertyKeepsItsValueForANumberThatIsNone) {
  m_Game.Write("main.lua", FaultGame("int-property-nonfinite"));
  const ChildResult r = RunClient();
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* given : {"-nan", "inf", "1e+39"})
    EXPECT_NE(r.out.find(std::string("attribute ") + given + ": CurValue 3 (want 3 and a warning)\n"), std::string::npos)
        << r.out;
  for (const char* given : {"nan", "inf", "1e+39"})
    EXPECT_NE(r.err.find(std::string("main.lua:16: warning: CurValue ") + given +
                         " in ProgressBar is not a whole number; it stays 3\n"),
              std::string::npos)
        << r.err;
}

// A game of the client tests' data copied into `game`, with the system's
// DejaVu Sans as its DejaVuSans.ttf.
void WriteFontedGame(const EngineTest::TempDir& game, const std::string& name) {
  game.Write("main.lua", FaultGame(name));
  game.Write("DejaVuSans.ttf", EngineTest::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
}

// An open sub-menu lifts its bar's later headers above other controls: one
// its clipping panel hides takes no click there, and a bar whose desktop
// was destroyed with a sub-menu open, put on another desktop, has it
// closed by a press outside.
TEST_F(ClientProcessTest, LiftedMenuHeadersKeepTheirClipsAndGoWithTheirDesktop) {
  WriteFontedGame(m_Game, "menu-lifting");
  const ChildResult r = RunClient();
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("CASES: 2 passed, 0 failed\n"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err;
}

// The pictures of two bars of four steel blue headers, 56 wide and 5 apart
// from x 20: bar A at y 20, opened at its first header, and bar B at y 120.
// Moved with its sub-menu open to the desktop it is drawn on, A shows every
// header as B does. In a panel 130 wide that clips, with its first
// sub-menu (dim grey, from 77 to 157 across) open, A shows nothing beyond
// the panel but that sub-menu: there the picture is the one of the bar
// with no sub-menu open.
TEST_F(ClientProcessTest, MenuBarsShowTheirHeadersWhereTheirTreeShowsThem) {
  WriteFontedGame(m_Game, "menu-bar-pictures");
  EngineTest::VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty());
  auto take = [&](const char* mode) {
    SCOPED_TRACE(mode);
    ChildResult r;
    const EngineTest::WindowPicture picture = PictureWhenReady(display, {std::string("MODE=") + mode}, r);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err;
    EXPECT_FALSE(picture.Empty());
    return picture;
  };
  constexpr uint32_t kSteelBlue = 0x4682B4, kDimGray = 0x696969;
  auto near = [](uint32_t seen, uint32_t wanted) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((seen >> shift) & 0xFF) - int((wanted >> shift) & 0xFF)) > 2) return false;
    return true;
  };
  // Each header's left end, under its text.
  const int headers[] = {23, 84, 145, 206};
  const int rowA = 38, rowB = 138;

  const EngineTest::WindowPicture moved = take("moved");
  for (const int x : headers) {
    // A's first header keeps the look its click gave it.
    if (x != headers[0]) {
      EXPECT_TRUE(near(moved.At(x, rowA), kSteelBlue)) << "A " << x << std::hex << " " << moved.At(x, rowA);
    }
    EXPECT_TRUE(near(moved.At(x, rowB), kSteelBlue)) << "B " << x << std::hex << " " << moved.At(x, rowB);
  }

  const EngineTest::WindowPicture clip = take("clip");
  const EngineTest::WindowPicture closed = take("clipclosed");
  EXPECT_TRUE(near(clip.At(headers[2], rowA), kSteelBlue)) << std::hex << clip.At(headers[2], rowA);
  EXPECT_TRUE(near(clip.At(153, rowA), kDimGray)) << std::hex << clip.At(153, rowA);
  int differing = 0;
  for (int y = 15; y < 45; ++y)
    for (int x = 158; x < 420; ++x) differing += clip.At(x, y) != closed.At(x, y);
  EXPECT_EQ(differing, 0);
}

// Two clipping panels that meet at a fractional edge, each holding a panel
// (red in the first, green in the second) that crosses it, so that only the
// scissor cuts them there: in 40 columns whose second panels differ in
// height, red meets green with no row of background between them; and the
// same across, in 40 rows whose second panels differ in width.
TEST_F(ClientProcessTest, ClippingPanelsThatShareAnEdgeShowNoSeamBetweenThem) {
  m_Game.Write("main.lua", FaultGame("clip-seam"));
  EngineTest::VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty());
  const auto red = [](uint32_t p) { return (p >> 16) > 200 && ((p >> 8) & 0xFF) < 60; };
  const auto green = [](uint32_t p) { return ((p >> 8) & 0xFF) > 100 && (p >> 16) < 60; };
  for (const char* edge : {"100.5", "100.25"}) {
    for (const bool across : {false, true}) {
      SCOPED_TRACE(std::string("EDGE=") + edge + (across ? " across" : " down"));
      ChildResult r;
      const EngineTest::WindowPicture picture =
          PictureWhenReady(display, {std::string("EDGE=") + edge, across ? "HORIZONTAL=1" : "HORIZONTAL=0"}, r);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      ASSERT_FALSE(picture.Empty());
      for (int j = 0; j < 40; ++j) {
        // Along the column's middle (or the row's), over the edge.
        const auto at = [&](int step) { return across ? picture.At(step, 15 + 12 * j) : picture.At(17 + 19 * j, step); };
        int lastRed = -1, firstGreen = -1;
        for (int step = 90; step < 106; ++step) {
          if (red(at(step))) lastRed = step;
          if (green(at(step)) && firstGreen < 0) firstGreen = step;
        }
        EXPECT_EQ(firstGreen - lastRed, 1) << (across ? "row " : "column ") << j + 1;
      }
    }
  }
}

// Clipping panels 40 x 40 at (60 + 75 (i - 1), 120), each over content that
// reaches 40 beyond every side: plain, mirrored, flipped, turned 180 and 90
// show it in their box alone; one of size 0 x 0, one of -20 x -20 (a
// stretched control in a window smaller than its margins) and one scaled to
// 0 show none of it, where the pointer finds nothing either.
TEST_F(ClientProcessTest, AClipOfNegativeSizeShowsNoneOfItsContent) {
  m_Game.Write("main.lua", FaultGame("negative-clip"));
  EngineTest::VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty());
  ChildResult r;
  const EngineTest::WindowPicture picture = PictureWhenReady(display, {}, r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_FALSE(picture.Empty());
  const auto green = [&](int x, int y) {
    const uint32_t p = picture.At(x, y);
    return ((p >> 8) & 0xFF) > 100 && (p >> 16) < 60 && (p & 0xFF) < 60;
  };
  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    const int x = 60 + 75 * (i - 1), y = 120;
    int inside = 0, outside = 0;
    for (int a = -30; a < 46; ++a) {
      for (int b = -30; b < 46; ++b) {
        const bool in = a >= 2 && a < 38 && b >= 2 && b < 38;
        const bool rim = a >= -2 && a < 42 && b >= -2 && b < 42;
        if (in) inside += green(x + a, y + b);
        else if (!rim || i > 5) outside += green(x + a, y + b);
      }
    }
    EXPECT_EQ(inside, i <= 5 ? 36 * 36 : 0);
    EXPECT_EQ(outside, 0);
  }
}

// A desktop a script draws, types into, shows or updates, whose focus
// control (the keys', or the pointer's) left it, gives the focus up, and
// the lost-focus handler destroys the desktop, alone or with every control:
// the call returns and the game ends with 0, whether the desktop is the
// active one or not (the ASan+UBSan client of the sanitizer run reports
// nothing either). Only drawing, and keys for the keys, give the focus up.
class DesktopDestroyedByFocusHandlerTest : public ClientProcessTest,
                                           public ::testing::WithParamInterface<const char*> {};

TEST_P(DesktopDestroyedByFocusHandlerTest, TheCallReturnsAndTheGameEndsWithZero) {
  const std::string variant = GetParam();
  const std::string event = variant.substr(0, variant.find('/')), kill = variant.substr(variant.find('/') + 1);
  m_Game.Write("main.lua", FaultGame("desktop-destroyed-by-focus-handler"));
  for (const std::string how : {"render", "key", "ui", "update"}) {
    for (const char* active : {"0", "1"}) {
      SCOPED_TRACE(how + (*active == '1' ? " active" : ""));
      const ChildResult r = RunClient(nullptr, {"REPRO_EVENT=" + event, "REPRO_KILL=" + kill, "REPRO_HOW=" + how,
                                                std::string("REPRO_ACTIVE=") + active, "SDL_AUDIODRIVER=dummy"});
      const bool givesUp = how == "render" || how == "ui" || (how == "key" && event == "keys");
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.err.find("REPRO " + variant + "/" + how + ": handler calls " + (givesUp ? "1" : "0") +
                           ", call true nil\n"),
                std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find("REPRO survived"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ScriptFaults, DesktopDestroyedByFocusHandlerTest,
                         ::testing::Values("keys/one", "keys/all", "pointer/one", "pointer/all"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '/', '_');
                           return name;
                         });

// Focus handlers that move the keys or the pointer focus while a press or a
// script moves them have their way, with one lost event on the old
// control; a press whose handler moved, removed or destroyed the pressed
// box gives it neither the focus nor the keys; the other press modes stay
// as they were.
TEST_F(ClientProcessTest, FocusHandlersThatMoveTheKeysOrTheFocusHaveTheirWay) {
  const struct {
    const char* game;
    std::vector<std::string> settings;
    const char* said;
  } cases[] = {
      {"lost-keys-handler-moves-keys", {}, "REPRO A lost 1 time(s); keys on C; events A:Lost C:Got\n"},
      // Unguarded, from a frame, as the platform's press is.
      {"lost-keys-handler-moves-keys", {"REPRO_BARE=1", "REPRO_LIMIT=100000000"},
       "REPRO A lost 1 time(s); keys on C; events A:Lost C:Got\n"},
      {"lost-focus-handler-moves-focus", {"REPRO_TO=C"}, "REPRO to C: A heard 1 LostFocus; focus on C; call true nil\n"},
      {"lost-focus-handler-moves-focus", {"REPRO_TO=A"}, "REPRO to A: A heard 1 LostFocus; focus on A; call true nil\n"},
      {"lost-focus-handler-moves-focus", {"REPRO_TO=nil"},
       "REPRO to nil: A heard 1 LostFocus; focus on nil; call true nil\n"},
      // The box's window goes with both boxes, but when A alone is
      // destroyed: B gives its keys up at the key.
      {"press-handler-removes-box", {},
       "destroyed events [A-focus]; key focus after the press B, after a key and a frame B; A under d false; "
       "A's text '(gone)', B's 'x'\n"},
      // A press whose box a handler took away before the focus moved gives
      // it neither the focus nor the keys.
      {"press-handler-removes-box", {"REPRO_FRESH=1", "REPRO_MODE=moved"},
       "moved     events [B-keys]; key focus after the press B, after a key and a frame nil; A under d false; "
       "A's text '', B's ''\n"},
      {"press-handler-removes-box", {"REPRO_FRESH=1", "REPRO_MODE=removed"}, "removed   events [B-keys];"},
      {"press-handler-removes-box", {"REPRO_FRESH=1", "REPRO_MODE=destroyed"}, "destroyed events [];"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.game) + (c.settings.empty() ? "" : " " + c.settings[0]));
    EngineTest::TempDir game;
    game.Write("main.lua", FaultGame(c.game));
    std::vector<std::string> environment = {"ENGINE_NO_MESSAGE_BOX=1", "SDL_AUDIODRIVER=dummy"};
    environment.insert(environment.end(), c.settings.begin(), c.settings.end());
    const ChildResult r = RunChild({GAMECLIENT_PATH}, game.Path(), environment, 120000);
    const std::string said = r.out + r.err;
    EXPECT_EQ(r.status, 0) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_NE(said.find("REPRO survived"), std::string::npos) << said;
    EXPECT_EQ(said.find("REPRO FAILED"), std::string::npos) << said;
    EXPECT_EQ(said.find("runtime error:"), std::string::npos) << said;
  }
}

// A ListView's pages marked AlwaysOnTop among plain ones, loaded from a
// layout with ActivePageIndex, then saved and loaded again: the page shown
// is the one the written index names, both times.
TEST_F(ClientProcessTest, PagesMarkedOnTopLoadAsThePageTheIndexNames) {
  m_Game.Write("main.lua", FaultGame("on-top-pages-index"));
  const ChildResult r = RunClient();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("REPRO written tpt  index 1 (page p2): loaded index 0 page p2; saved+loaded index 0 page p2\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("REPRO survived\n"), std::string::npos) << r.err;
}

// Whole-number texts the reader does not take whole ("0x10" and "0x1e3"
// read 0, "1e" reads 1) are named where they are written, by name at the
// script's line and in a layout at the file's row; "12" and "1e3" read
// whole and say nothing.
TEST_F(ClientProcessTest, HexOrBareExponentWholeNumbersAreNamedWhereTheyAreWritten) {
  m_Game.Write("main.lua", FaultGame("hex-int-texts"));
  const ChildResult r = RunClient();
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_NE(r.out.find("DONE\n"), std::string::npos) << r.out << r.err;
  std::istringstream lines(r.out);
  std::string line;
  int checked = 0;
  while (std::getline(lines, line)) {
    // "EXPECT main.lua:14: 0x10", "SILENT int.xml:7: 12"
    const bool expected = line.rfind("EXPECT ", 0) == 0;
    if (!expected && line.rfind("SILENT ", 0) != 0) continue;
    const size_t colon = line.find(": ", 7);
    const std::string place = line.substr(7, colon - 7), text = line.substr(colon + 2);
    // At the script's line, or at a layout's row and column.
    bool warned = false;
    std::istringstream err(r.err);
    std::string said;
    while (std::getline(err, said)) {
      if (said.rfind(place + ":", 0) != 0) continue;
      size_t at = place.size() + 1;
      if (said[at] != ' ') at = said.find(':', at) + 1;
      const std::string warning = " warning: Tag=\"" + text + "\"";
      warned = warned || said.compare(at, warning.size(), warning) == 0;
    }
    EXPECT_EQ(warned, expected) << line << "\n" << r.err;
    ++checked;
  }
  EXPECT_EQ(checked, 10);
  EXPECT_NE(r.err.find("Tag=\"0x10\" in ProgressBar is not a whole number; it reads as 0"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Tag=\"1e\" in ProgressBar is not a whole number; it reads as 1"), std::string::npos) << r.err;
}

// A script's AppFramework:Terminate ends the client with std::exit while
// the pool's worker still has work queued: sound preloads of missing files
// (each one warns) and background texture decodes. The worker goes on
// through the exit's destructors of statics and finds the warnings written
// and the codecs whole: the client ends with 0, and the ASan+UBSan client of
// the sanitizer run reports nothing. Each quit runs a few times, as the
// worker meets the exit at another task each time. The preloads' control
// (REPRO_MODE=stay) ends the orderly way, its window closed by SIGTERM.
TEST_F(ClientProcessTest, TerminateWithWorkQueuedOnThePoolEndsWithZero) {
  const struct {
    const char* game;
    int queued;  // REPRO_N
    int runs;
    bool stay = false;
  } cases[] = {
      {"quit-pending-preloads", 200, 3},
      {"quit-pending-preloads", 2000, 2},
      {"quit-pending-decodes", 200, 3},
      {"quit-pending-preloads", 200, 1, true},
  };
  for (const auto& c : cases) {
    for (int run = 1; run <= c.runs; ++run) {
      SCOPED_TRACE(std::string(c.game) + " REPRO_N=" + std::to_string(c.queued) + (c.stay ? " stay" : "") + " run " +
                   std::to_string(run));
      EngineTest::TempDir dir;
      const std::string game = dir.Path() + "/game";
      std::filesystem::copy(std::string(ENGINE_TEST_DATA_DIR) + "/script-faults/" + c.game, game);
      std::vector<std::string> environment = {"ENGINE_NO_MESSAGE_BOX=1", "REPRO_N=" + std::to_string(c.queued)};
      if (c.stay) environment.push_back("REPRO_MODE=stay");
      const ChildResult r = RunChild({GAMECLIENT_PATH}, game, environment, 120000,
                                     c.stay ? SignalAfter("REPRO-READY", SIGTERM) : OutputWatch());
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.err.find(c.stay ? "REPRO-READY" : "REPRO-TERMINATE"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err;
    }
  }
}

// Controls a script made and no longer reaches are let go at the next
// frame; a Terminate before it ends the process with them still held for
// the scripts. Their one reference, the list of those holds, stays through
// std::exit's destructors of statics, so the leak check of the sanitizer
// run finds nothing.
TEST_F(ClientProcessTest, TerminateWithControlsOnlyTheScriptsHeldEndsWithoutALeak) {
  m_Game.Write("main.lua", R"(
function Init()
  local button = UISystem.Instance():CreateControl('Button')
  for i = 1, 3 do button:Clone() end
  button = nil
  collectgarbage()
  collectgarbage()
  io.stderr:write('REPRO-TERMINATE\n')
  AppFramework.Instance():Terminate()
end
)");
  const ChildResult r = RunClient();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("REPRO-TERMINATE"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
}

// The last lines of a long output, for a failure's message: the random-call
// games write tens of megabytes of warnings.
std::string Tail(const std::string& text, size_t bytes = 8192) {
  return text.size() <= bytes ? text : "..." + text.substr(text.size() - bytes);
}

// Games that once used controls after they were destroyed, or aborted in a
// destructor: the client runs them to their end (the ASan+UBSan client of
// the sanitizer run reports nothing either). They print to standard output.
// Two are whole random-call games (deterministic: the same calls every run)
// sharing the chaos game's scripts; their assets are the sample's images,
// particles and sounds and the system's DejaVu font, under the names the
// games use. Each game is a test of its own: a random-call game takes a
// minute or more under the sanitizers.
struct DestroyedControlsGame {
  const char* game;
  bool chaos;        // one of the random-call games
  const char* said;  // on standard output, with "REPRO survived"
  // Or, for a game that says it on standard error (and ends without saying
  // it on standard output), there.
  const char* saidOnErr = nullptr;
  // A setting of the game's ("NAME=value"), if any.
  const char* setting = nullptr;
};

const DestroyedControlsGame kDestroyedControlsGames[] = {
    // A view destroyed mid-turn puts its sliding holders back without
    // calling the failing handler of their moves.
    {"listview-handler-fails-in-destructor", false, "REPRO handler calls during the destruction:\t0\n"},
    // Seed 100104: a view let go of by the deferred-callback queue is
    // destroyed once.
    {"listview-destroyed-twice", true, "REPRO survived\n"},
    // Seed 100103: a handler laying a rich-text box out again from inside
    // its layout leaves the rows that layout places alone.
    {"richtextbox-row-after-destroy", true, "REPRO survived\n"},
    // Seed 345006 of the parts mix: a list view put into the sub-menu stack
    // of a menu item inside a page of its own off show closed a cycle of
    // counts (27 controls outlived every later sweep); the sweeps now find
    // the one control left. A text canvas the game keeps holds a control
    // standing in for the window once it drew: the sweeps let the canvases
    // go, so that whether one drew (the calls a run makes follow what the
    // engine answered before) counts for nothing.
    {"part-cycle-leak-random-calls", true, nullptr, "S6-COUNT frame 200 live 1\n", "CHAOS_SWEEP_CLASSES=TextCanvas"},
};

class DestroyedControlsGameTest : public ClientProcessTest,
                                  public ::testing::WithParamInterface<DestroyedControlsGame> {};

TEST_P(DestroyedControlsGameTest, RunsToItsEndWithNeitherAnAbortNorASanitizerReport) {
  const DestroyedControlsGame& c = GetParam();
  const std::string data = std::string(ENGINE_TEST_DATA_DIR) + "/script-faults/";
  m_Game.Write("main.lua", EngineTest::ReadFile(data + c.game + "/main.lua"));
  if (c.chaos) {
    for (const char* file : {"chaos_main.lua", "harness.lua", "api.lua", "s6props.lua", "desert.tmx"})
      m_Game.Write(file, EngineTest::ReadFile(data + "chaos-game/" + file));
    const std::string assets = std::string(ENGINE_SOURCE_DIR) + "/samples/hello/assets/";
    const struct {
      const char* name;
      std::string from;
    } copies[] = {{"burst.plist", assets + "particles/burst.plist"},
                  {"sun.png", assets + "images/sun.png"},
                  {"click.wav", assets + "sounds/click.wav"},
                  {"DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}};
    for (const auto& copy : copies) {
      const std::string bytes = EngineTest::ReadFile(copy.from);
      ASSERT_FALSE(bytes.empty()) << copy.from;
      m_Game.Write(copy.name, bytes);
    }
  }
  std::vector<std::string> environment = {"ENGINE_NO_MESSAGE_BOX=1"};
  if (c.setting) environment.push_back(c.setting);
  const ChildResult r = RunChild({GAMECLIENT_PATH}, m_Game.Path(), environment, 300000);
  EXPECT_EQ(r.status, 0) << Tail(r.err);
  const std::string& told = c.said ? r.out : r.err;
  EXPECT_NE(told.find(c.said ? c.said : c.saidOnErr), std::string::npos) << Tail(told);
  EXPECT_NE(told.find("REPRO survived"), std::string::npos) << Tail(told);
  EXPECT_EQ(told.find("REPRO FAILED"), std::string::npos) << Tail(told);
  const size_t report = r.err.find("runtime error:");
  EXPECT_EQ(report, std::string::npos) << r.err.substr(report == std::string::npos ? 0 : report, 4096);
}

INSTANTIATE_TEST_SUITE_P(ScriptFaults, DestroyedControlsGameTest, ::testing::ValuesIn(kDestroyedControlsGames),
                         [](const ::testing::TestParamInfo<DestroyedControlsGame>& info) {
                           std::string name = info.param.game;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Games that once read objects after they were freed (a default font, draw
// items, render steps, effects, controls, a binding, a returned reference),
// froze on an effect that re-arms itself, left focus events unpaired or
// cloned a paged control onto another page. Each runs in every variant its
// comment names and ends with 0 and "REPRO survived": the ASan+UBSan client
// of the sanitizer run reports nothing either. A variant is a list of
// settings; `said` is a line every variant writes. With REPRO_FAIL=1 the
// handler that frees fails afterwards: its error ends the game through the
// script-error road (exit code 1), with nothing freed read on the way.
struct FreedObjectsGame {
  const char* game;
  std::vector<std::vector<std::string>> variants;
  const char* said = nullptr;
};

// Every combination of the settings' values: {"A=1", "A=2"} x {"B=x"}.
std::vector<std::vector<std::string>> Combinations(const std::vector<std::vector<std::string>>& settings) {
  std::vector<std::vector<std::string>> all = {{}};
  for (const std::vector<std::string>& values : settings) {
    std::vector<std::vector<std::string>> grown;
    for (const std::vector<std::string>& head : all)
      for (const std::string& value : values) {
        grown.push_back(head);
        grown.back().push_back(value);
      }
    all.swap(grown);
  }
  return all;
}

std::vector<std::vector<std::string>> Joined(std::vector<std::vector<std::string>> a,
                                             const std::vector<std::vector<std::string>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const FreedObjectsGame kFreedObjectsGames[] = {
    {"default-font-destroyed-by-name", {{}}},
    {"renderer-draws-freed-sprite", {{}, {"REPRO_HOW=ui"}}},
    {"render-step-freed-in-own-call", Combinations({{"REPRO_HOW=update", "REPRO_HOW=render", "REPRO_HOW=touch",
                                                     "REPRO_HOW=method"}}),
     "REPRO the driven call: false "},
    {"effect-freed-in-own-run", {{}, {"REPRO_HOW=reset"}}},
    {"effect-freed-in-set-args", {{}, {"REPRO_HOW=reset"}}, "REPRO SetArgs: false "},
    {"background-handler-destroys-control", {{"REPRO_HOW=radio"}, {"REPRO_HOW=prop"}}},
    // A shader a script set goes back only at a rebuild of the background,
    // which that game never asks for: its handler does not run, and there
    // is nothing to fail.
    {"button-shader-handler-destroys-button",
     Joined(Combinations({{"REPRO_CLASS=Button", "REPRO_CLASS=ScaleButton", "REPRO_CLASS=CoolingButton",
                           "REPRO_CLASS=MenuItem"},
                          {"REPRO_WAY=brush"},
                          {"REPRO_HOW=self", "REPRO_HOW=parent", "REPRO_HOW=desktop", "REPRO_HOW=all"},
                          {"REPRO_FAIL=0", "REPRO_FAIL=1"}}),
            Combinations({{"REPRO_CLASS=Button", "REPRO_CLASS=ScaleButton", "REPRO_CLASS=CoolingButton",
                           "REPRO_CLASS=MenuItem"},
                          {"REPRO_WAY=shader"},
                          {"REPRO_HOW=self", "REPRO_HOW=parent", "REPRO_HOW=desktop", "REPRO_HOW=all"}}))},
    {"tree-item-freed-during-parent-layout",
     Combinations({{"REPRO_IN=panel", "REPRO_IN=tree", "REPRO_IN=stack", "REPRO_IN=wrap"},
                   {"REPRO_HOW=self", "REPRO_HOW=parent", "REPRO_HOW=desktop", "REPRO_HOW=all"},
                   {"REPRO_FAIL=0", "REPRO_FAIL=1"}})},
    {"binding-dropped-by-its-handler", {{}, {"REPRO_HOW=all"}}, "REPRO b.Text is hello\n"},
    {"finalizer-frees-returned-control", {{}}},
    {"finalizer-error-leaves-control-undeletable", {{}}, "REPRO set Text: false "},
    // Would never end: the run's time limit stands in for the freeze.
    {"effect-event-rearmed-hangs", Combinations({{"REPRO_TICK=0", "REPRO_TICK=1", "REPRO_TICK=2", "REPRO_TICK=3"}})},
    {"keys-taken-back-then-passed",
     Combinations({{"REPRO_BY=press", "REPRO_BY=script"}, {"REPRO_KIND=keys", "REPRO_KIND=focus"}})},
    {"panel-misses-lost-focus", {{"REPRO_BY=press"}, {"REPRO_BY=script"}}},
    {"clone-shows-another-page", {{"REPRO_CONTROL=TabControl"}, {"REPRO_CONTROL=ListView"}}},
};

class FreedObjectsGameTest : public ClientProcessTest, public ::testing::WithParamInterface<FreedObjectsGame> {};

TEST_P(FreedObjectsGameTest, EndsWithZeroInEveryVariant) {
  const FreedObjectsGame& c = GetParam();
  const std::string game = m_Game.Path() + "/" + c.game;
  std::filesystem::copy(std::string(ENGINE_TEST_DATA_DIR) + "/script-faults/" + c.game, game);
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", game + "/DejaVuSans.ttf");
  for (const std::vector<std::string>& variant : c.variants) {
    std::string settings;
    for (const std::string& s : variant) settings += " " + s;
    SCOPED_TRACE(c.game + settings);
    std::vector<std::string> environment = {"ENGINE_NO_MESSAGE_BOX=1", "SDL_AUDIODRIVER=dummy"};
    environment.insert(environment.end(), variant.begin(), variant.end());
    const ChildResult r = RunChild({GAMECLIENT_PATH}, game, environment, 120000);
    const std::string said = r.out + r.err;
    if (std::find(variant.begin(), variant.end(), "REPRO_FAIL=1") != variant.end()) {
      EXPECT_EQ(r.status, 1) << Tail(said);
      EXPECT_NE(said.find(": handler failed after freeing the "), std::string::npos) << Tail(said);
    } else {
      EXPECT_EQ(r.status, 0) << Tail(said);
      EXPECT_NE(said.find("REPRO survived"), std::string::npos) << Tail(said);
      if (c.said) {
        EXPECT_NE(said.find(c.said), std::string::npos) << Tail(said);
      }
    }
    EXPECT_EQ(said.find("REPRO FAILED"), std::string::npos) << Tail(said);
    const size_t report = said.find("runtime error:");
    EXPECT_EQ(report, std::string::npos) << said.substr(report == std::string::npos ? 0 : report, 4096);
    EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << Tail(said);
  }
}

INSTANTIATE_TEST_SUITE_P(ScriptFaults, FreedObjectsGameTest, ::testing::ValuesIn(kFreedObjectsGames),
                         [](const ::testing::TestParamInfo<FreedObjectsGame>& info) {
                           std::string name = info.param.game;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Which client this test program runs: the ASan+UBSan build of the
// sanitizer run, or the optimised one. A reproducer whose question is
// memory runs in the first; one whose fault shows as a crash, a panic or a
// wrong state runs in the second (where the sanitizers would only slow it).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedClient = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedClient = true;
#else
constexpr bool kSanitizedClient = false;
#endif
#else
constexpr bool kSanitizedClient = false;
#endif

// The clients a reproducer's variant runs in.
enum class Clients { Both, Sanitized, Optimised };

bool RunsHere(Clients clients) {
  return clients == Clients::Both || (clients == Clients::Sanitized) == kSanitizedClient;
}

// A reproducer game of tests/shell/data/script-faults/, run in each
// variant (a list of REPRO_ settings) in the clients it names, with the
// system's DejaVu font beside its main.lua: it ends with `status`, says
// "REPRO survived" (when `status` is 0) and `said` (when given), never
// "REPRO FAILED", and no sanitizer reports anything.
struct ReproGame {
  const char* game;
  std::vector<std::vector<std::string>> variants;
  Clients clients = Clients::Both;
  const char* said = nullptr;
  int status = 0;
};

[[maybe_unused]] void RunReproGame(const ReproGame& c, const std::string& where) {
  if (!RunsHere(c.clients)) return;
  const std::string game = where + "/" + c.game;
  if (!std::filesystem::exists(game)) {
    std::filesystem::copy(std::string(ENGINE_TEST_DATA_DIR) + "/script-faults/" + c.game, game,
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", game + "/DejaVuSans.ttf",
                               std::filesystem::copy_options::skip_existing);
  }
  for (const std::vector<std::string>& variant : c.variants) {
    std::string settings;
    for (const std::string& s : variant) settings += " " + s;
    SCOPED_TRACE(c.game + settings);
    std::vector<std::string> environment = {"ENGINE_NO_MESSAGE_BOX=1", "SDL_AUDIODRIVER=dummy"};
    environment.insert(environment.end(), variant.begin(), variant.end());
    const ChildResult r = RunChild({GAMECLIENT_PATH}, game, environment, 120000);
    const std::string said = r.out + r.err;
    EXPECT_EQ(r.status, c.status) << Tail(said);
    if (c.status == 0) {
      EXPECT_NE(said.find("REPRO survived"), std::string::npos) << Tail(said);
    }
    if (c.said) {
      EXPECT_NE(said.find(c.said), std::string::npos) << Tail(said);
    }
    EXPECT_EQ(said.find("REPRO FAILED"), std::string::npos) << Tail(said);
    const size_t report = said.find("runtime error:");
    EXPECT_EQ(report, std::string::npos) << said.substr(report == std::string::npos ? 0 : report, 4096);
    EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << Tail(said);
  }
}

// The name of a reproducer's test: its folder's.
[[maybe_unused]] std::string ReproTestName(const ::testing::TestParamInfo<ReproGame>& info) {
  std::string name = info.param.game;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// A negative time scale is 0: game time stands still and the steps update
// on every frame, as at scale 1, where they once all but stopped. Both runs
// end after the same number of frames, so the machine's speed does not
// enter the comparison.
TEST_F(ClientProcessTest, ANegativeTimeScaleUpdatesTheStepsAsOftenAsScaleOne) {
  constexpr int kFrames = 300;
  EngineTest::TempDir game;
  game.Write("main.lua", FaultGame("negative-timescale-slow-frames"));
  const struct {
    const char* scale;
    const char* readBack;
  } runs[] = {{"1", "1"}, {"-31.461", "0"}};
  long updates[2] = {-1, -1};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(runs[i].scale);
    const ChildResult r = RunChild({GAMECLIENT_PATH}, game.Path(),
                                   {"ENGINE_NO_MESSAGE_BOX=1", "REPRO_FRAMES=" + std::to_string(kFrames),
                                    std::string("REPRO_SCALE=") + runs[i].scale},
                                   120000);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("REPRO survived"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("REPRO slow"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err;
    const std::string head = "REPRO updates in " + std::to_string(kFrames) + " frames: ";
    const size_t at = r.err.find(head);
    ASSERT_NE(at, std::string::npos) << r.err;
    std::istringstream line(r.err.substr(at + head.size()));
    std::string words, scale;
    line >> updates[i] >> words >> words >> scale;
    EXPECT_EQ(scale, runs[i].readBack) << r.err;
  }
  // Every frame updates its steps once, whatever the scale.
  EXPECT_EQ(updates[0], kFrames);
  EXPECT_EQ(updates[1], updates[0]);
}

// A page of docs/ as games: every block named by a path ("text <path>",
// "python <path>", "lua <path>") is that file of the games, the other Lua
// blocks in page order are the main.lua of one game, and each "lua game"
// block is the whole main.lua of a game of its own. A Lua line ending in "--> text" says what
// its game prints there; a "text output" block holds lines the engine
// prints, in one of the page's games.
struct PageGame {
  std::string mainLua;               // the page's Lua blocks, in order
  std::vector<std::string> printed;  // what they say they print, in order
  int scripts = 0;
  struct Whole {
    int line;
    std::string mainLua;
    std::vector<std::string> printed;
  };
  std::vector<Whole> games;  // the "lua game" blocks
  std::vector<std::string> engineLines;
};

std::vector<std::string> SaidLines(const std::string& script) {
  std::vector<std::string> said;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    const size_t arrow = line.find("--> ");
    if (arrow != std::string::npos) said.push_back(line.substr(arrow + 4));
  }
  return said;
}

// Writes the page's files into `game`; the main.lua of the page's Lua
// blocks is the caller's to write.
PageGame ReadPageGame(const std::string& page, EngineTest::TempDir& game) {
  PageGame made;
  for (const EngineTest::DocSnippet& snippet : EngineTest::ReadDocSnippets(std::string(ENGINE_SOURCE_DIR) + "/" + page)) {
    if (snippet.language == "text" && snippet.info == "output") {
      std::istringstream lines(snippet.text);
      for (std::string line; std::getline(lines, line);) made.engineLines.push_back(line);
    } else if (snippet.language == "lua" && snippet.info == "game") {
      made.games.push_back({snippet.line, snippet.text, SaidLines(snippet.text)});
    } else if (snippet.language == "lua" && snippet.info.empty()) {
      ++made.scripts;
      made.mainLua += "-- " + page + " line " + std::to_string(snippet.line) + "\n" + snippet.text;
      for (const std::string& said : SaidLines(snippet.text)) made.printed.push_back(said);
    } else if (!snippet.info.empty()) {
      game.Write(snippet.info, snippet.text);
    }
  }
  return made;
}

// The lines of the output, a print's tabs as spaces.
std::vector<std::string> OutputLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::replace(line.begin(), line.end(), '\t', ' ');
    lines.push_back(line);
  }
  return lines;
}

// Each said line, in order, among the lines the run printed (the engine's
// own lines come between them).
void ExpectPrintedInOrder(const std::vector<std::string>& said, const ChildResult& r) {
  const std::vector<std::string> out = OutputLines(r.out);
  auto at = out.begin();
  for (const std::string& line : said) {
    const auto found = std::find(at, out.end(), line);
    EXPECT_TRUE(found != out.end()) << "not printed (in its place): " << line << "\n---\n" << r.out << r.err;
    if (found != out.end()) at = found + 1;
  }
}

// `/path/to/game/` in a page's line stands for the game's folder.
void ExpectEngineLines(const PageGame& made, const std::string& printed, const std::string& folder) {
  const std::vector<std::string> lines = OutputLines(printed);
  for (std::string line : made.engineLines) {
    const size_t at = line.find("/path/to/game/");
    if (at != std::string::npos) line.replace(at, 14, folder + "/");
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), line) != lines.end())
        << "the engine did not print: " << line << "\n---\n" << printed;
  }
}

// Files the pages' games read that a page cannot show as text: the
// sample's armature folder, map picture and chime, and pictures of the
// sizes the asset page names.
void WritePageFiles(const std::string& page, EngineTest::TempDir& game) {
  const std::string assets = std::string(ENGINE_SOURCE_DIR) + "/samples/hello/assets/";
  if (page == "docs/THINGS_TO_KNOW.md") {
    CopyTree(assets + "armatures", game.Path() + "/armatures");
    game.Write("images/worldmap.png", EngineTest::ReadFile(assets + "images/worldmap.png"));
    game.Write("sounds/chime.wav", EngineTest::ReadFile(assets + "sounds/chime.wav"));  // 0.25 seconds
  } else if (page == "docs/ASSETS.md") {
    game.Write("images/tiles.png", EngineTest::ReadFile(assets + "images/worldmap.png"));  // 256 x 256
    // sounds.pkg, holding music/theme.wav (the sample's chime), as pkgtool packs it.
    game.Write("packed/music/theme.wav", EngineTest::ReadFile(assets + "sounds/chime.wav"));
    EXPECT_EQ(RunChild({PKGTOOL_PATH, "pack", "packed", "sounds.pkg"}, game.Path(), {}, 20000).status, 0);
    std::filesystem::remove_all(game.Path() + "/packed");
    const std::vector<uint8_t> flag = EngineTest::MakePNG(64, 32, 8, 6, std::vector<uint8_t>(32 * (1 + 64 * 4), 0xC0));
    game.Write("armatures/flag/texture.png", std::string(flag.begin(), flag.end()));
  }
}

TEST_F(ClientProcessTest, ThePagesScriptsRunInTheClientAndPrintWhatTheySay) {
  for (const char* page : {"docs/TABLES.md", "docs/SCRIPT_BINDINGS.md", "docs/THINGS_TO_KNOW.md", "docs/ASSETS.md"}) {
    SCOPED_TRACE(page);
    EngineTest::TempDir game;
    const PageGame made = ReadPageGame(page, game);
    WritePageFiles(page, game);
    ASSERT_GT(made.scripts + int(made.games.size()), 0);
    std::string printed;
    if (made.scripts > 0) {
      ASSERT_GT(made.printed.size(), 0u);
      game.Write("main.lua", made.mainLua + "\nfunction Init() AppFramework.Instance():Terminate() end\n");
      const ChildResult r = RunChild({GAMECLIENT_PATH}, game.Path(), {"ENGINE_NO_MESSAGE_BOX=1"}, 60000);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      ExpectPrintedInOrder(made.printed, r);
      printed += r.out + r.err;
    }
    // A whole game ends itself.
    for (const PageGame::Whole& whole : made.games) {
      SCOPED_TRACE("the game at line " + std::to_string(whole.line));
      EXPECT_GT(whole.printed.size(), 0u);
      game.Write("main.lua", whole.mainLua);
      const ChildResult r =
          RunChild({GAMECLIENT_PATH}, game.Path(), {"ENGINE_NO_MESSAGE_BOX=1", "SDL_AUDIODRIVER=dummy"}, 60000);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      ExpectPrintedInOrder(whole.printed, r);
      printed += r.out + r.err;
    }
    ExpectEngineLines(made, printed, game.Path());
  }
}

// docs/NETWORK.md: its server (Debian's python3, the page's server.py)
// against the real client running the page's game. The server is told to
// take any free port and says which; the game connects to it, logs in
// enciphered, prints the compressed welcome, drops the frame of the wrong
// form and ends when the server closes.
TEST_F(ClientProcessTest, TheNetworkPagesServerAndGameTalkAsThePageSays) {
  EngineTest::TempDir game;
  const PageGame made = ReadPageGame("docs/NETWORK.md", game);
  ASSERT_GT(made.printed.size(), 2u);
  game.Write("main.lua", made.mainLua);
  BackgroundChild server({"/usr/bin/python3", "server.py"}, game.Path(), {"SERVER_PORT=0"});
  const std::string listening = server.ReadUntil("\n", 20000);
  const size_t port = listening.rfind("port ");
  ASSERT_NE(port, std::string::npos) << listening;
  const ChildResult r = RunChild({GAMECLIENT_PATH}, game.Path(),
                                 {"ENGINE_NO_MESSAGE_BOX=1", "SERVER_PORT=" + listening.substr(port + 5, listening.size() - port - 6)},
                                 60000);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  ExpectPrintedInOrder(made.printed, r);
  ExpectEngineLines(made, r.out + r.err, game.Path());
  const std::string said = server.Finish(20000);
  EXPECT_EQ(server.Status(), 0) << said;
  EXPECT_EQ(said, "server: message 2 hero\nserver: message 5 bye\n");
}

// docs/NETWORK.md's HTTP game against a web server on 127.0.0.1: the
// week's scores (200), a board the server does not have (404, with its JSON
// error) and a port where nobody listens, each told apart by the page's
// handlers, in the order the page says.
TEST_F(ClientProcessTest, TheNetworkPagesHttpGameTellsEachAnswerFromAnErrorAsThePageSays) {
  EngineTest::TempDir game;
  const PageGame made = ReadPageGame("docs/NETWORK.md", game);
  ASSERT_EQ(made.games.size(), 2u);
  ASSERT_EQ(made.games[0].printed.size(), 3u);
  EngineTest::HttpTestServer server([](const EngineTest::HttpExchange& r) {
    if (r.target == "/scores?board=weekly") return EngineTest::HttpReply{200, {}, "[{\"name\":\"ada\",\"score\":40}]"};
    return EngineTest::HttpReply{404, {}, "{\"error\":\"no such board\"}"};
  });
  game.Write("main.lua", made.games[0].mainLua);
  const ChildResult r = RunChild({GAMECLIENT_PATH}, game.Path(),
                                 {"ENGINE_NO_MESSAGE_BOX=1", "HTTP_PORT=" + std::to_string(server.Port())}, 60000);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  ExpectPrintedInOrder(made.games[0].printed, r);
  const std::vector<EngineTest::HttpExchange> asked = server.Requests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].target, "/scores?board=yearly");
}

// A game that makes 1,000 controls every frame and keeps none: the client's
// memory levels off (the controls no script reaches go at the next frame),
// where it once grew by every control ever made.
TEST_F(ClientProcessTest, ControlsMadeAndDroppedEveryFrameLeaveMemoryLevel) {
  EngineTest::TempDir game;
  game.Write("main.lua", R"(
local app, ui = AppFramework.Instance(), UISystem.Instance()
local frame = 0
local function resident()
  local statm = io.open("/proc/self/statm")
  local _, pages = statm:read("*n", "*n")
  statm:close()
  return pages
end
function Step()
  frame = frame + 1
  if frame == 1 then io.stderr:write("AT 0 ", resident(), " ", app:GetTotalControlCount(), "\n") end
  for i = 1, 1000 do ui:CreateControl("Button").Text = "x" end
  if frame == 50 or frame == 100 then
    io.stderr:write("AT ", frame, " ", resident(), " ", app:GetTotalControlCount(), "\n")
  end
  if frame == 100 then app:Terminate() end
end
function Init() app:CreateScriptRenderStep("churn"):SetUpdateFunc(nil, "Step") end
)");
  // The sanitizer's quarantine keeps freed blocks up to 256 MB by default:
  // a small one lets the resident size show what the engine keeps.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const ChildResult r = RunChild({GAMECLIENT_PATH}, game.Path(),
                                 {"ENGINE_NO_MESSAGE_BOX=1",
                                  std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":quarantine_size_mb=8"},
                                 300000);
  ASSERT_EQ(r.status, 0) << r.err;
  long pages[101] = {}, controls[101] = {};
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);) {
    int at = 0;
    long resident = 0, count = 0;
    if (std::sscanf(line.c_str(), "AT %d %ld %ld", &at, &resident, &count) == 3 && at >= 0 && at <= 100) {
      pages[at] = resident;
      controls[at] = count;
    }
  }
  ASSERT_GT(pages[0], 0) << r.err;
  ASSERT_GT(pages[100], 0) << r.err;
  // At most the frame's own controls and the last frame's wait for the
  // collector: far below the 100,000 made.
  EXPECT_LT(controls[100] - controls[0], 5000) << r.err;
  EXPECT_LT(controls[50] - controls[0], 5000) << r.err;
  // The second fifty frames add next to nothing: under half of what the
  // first fifty took, or 16 MB.
  const long page = sysconf(_SC_PAGESIZE);
  const long grown = pages[100] - pages[50], first = pages[50] - pages[0];
  EXPECT_LT(grown, std::max(first / 2, (16L << 20) / page)) << r.err;
}

// The fenced blocks of docs/GETTING_STARTED.md.
std::vector<EngineTest::DocSnippet> GettingStarted() {
  return EngineTest::ReadDocSnippets(std::string(ENGINE_SOURCE_DIR) + "/docs/GETTING_STARTED.md");
}

TEST_F(ClientProcessTest, RunShRunsTheTemplateGameAndARealClickRunsItsButtonsHandler) {
  EngineTest::VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty());
  const std::string game = m_Game.Path() + "/template";
  CopyTree(std::string(ENGINE_SOURCE_DIR) + "/samples/template", game);
  bool clicked = false;
  const ChildResult r = RunChild(
      {"/bin/bash", std::string(ENGINE_SOURCE_DIR) + "/scripts/run.sh", game}, game,
      {"DISPLAY=" + display.Name(), "ENGINE_NO_MESSAGE_BOX=1", std::string("ENGINE_BUILD_DIR=") + ENGINE_BUILD_DIR}, 120000,
      [&](const std::string& out, const std::string&) {
        if (out.find("template: click 1") != std::string::npos) return SIGTERM;
        if (!clicked && out.find("template: started") != std::string::npos) {
          // The button: 160 x 48, centred, 40 pixels above the window's bottom.
          OnClientWindow(display.Name(), {"mousemove", "--window", "%1", "480", "576", "click", "1"});
          clicked = true;
        }
        return 0;
      });
  EXPECT_TRUE(clicked);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("template: click 1"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("run.sh: packing " + game + "/assets into " + game + "/template.pkg"), std::string::npos) << r.err;
}

// A focused text box edited from the real keyboard of an X display: each
// release logs the box's text and caret; Esc takes the keys away, and the
// next arrow reaches the desktop itself.
TEST_F(ClientProcessTest, RealKeysMoveATextBoxsCaretAndDeleteAndReachTheDesktopWithoutAFocus) {
  const std::string logged = TypeIntoTextBoxGame(R"(
function OnBoxKeyUp(args) Log('box ' .. box.Text .. ' ' .. box.CursorPos) end
function OnDesktopKeyDown(args)
  if desktop.KeyFocusControl == nil then Log('desktop ' .. args.m_VirtualCode) end
end
function Subscribe()
  box.Text = 'abcd'
  box:SubscribeScriptedEvent('UIControl::KeyUpEvent', 'OnBoxKeyUp')
  desktop:SubscribeScriptedEvent('UIControl::KeyDownEvent', 'OnDesktopKeyDown')
end)",
      {"Left", "Left", "Delete", "Home", "Delete", "End", "Right", "Left", "BackSpace", "Escape", "Up"}, "desktop ");
  // Left, Left, Delete, Home, Delete, End, Right (already at the end),
  // Left, Backspace; then Esc, whose release and the next arrow find no
  // control with the keys.
  EXPECT_EQ(logged, "box abcd 3\nbox abcd 2\nbox abd 2\nbox abd 0\nbox bd 0\nbox bd 2\nbox bd 2\nbox bd 1\nbox d 0\ndesktop 38\n");
}

// Enter and Tab from the real keyboard, into an empty box in the default
// font (which has a blank glyph for every control character): each types
// one character, the line feed through CharEvent, the tab without. Each
// release logs its key, the box's text as bytes and its caret.
TEST_F(ClientProcessTest, RealEnterAndTabTypeOneCharacterEach) {
  const std::string logged = TypeIntoTextBoxGame(R"(
function Bytes(text) return table.concat({string.byte(text, 1, -1)}, ',') end
function OnBoxChar(args) Log('char ' .. Bytes(args.m_Char)) end
function OnBoxKeyUp(args) Log('up ' .. args.m_VirtualCode .. ': ' .. Bytes(box.Text) .. ' ' .. box.CursorPos) end
function Subscribe()
  box:SubscribeScriptedEvent('TextBox::CharEvent', 'OnBoxChar')
  box:SubscribeScriptedEvent('UIControl::KeyUpEvent', 'OnBoxKeyUp')
end)",
      {"Return", "Tab"}, "up 9:");
  EXPECT_EQ(logged, "char 10\nup 13: 10 1\nup 9: 10,9 2\n");
}

// Ctrl+Enter and Ctrl+Backspace from the real keyboard (the game of
// data/script-faults/ctrl-keys logs each release: its key, the box's text as
// bytes and the caret; xdotool lets Ctrl go first, and Backspace's release
// comes with its press). Ctrl+Enter types one line feed, not a second one
// after it; Ctrl+Backspace deletes the b and types no DEL after it.
TEST_F(ClientProcessTest, RealCtrlEnterAndCtrlBackspaceTypeOneThingEach) {
  const std::string logged = TypeIntoGame(
      FaultGame("ctrl-keys"),
      {"a", "ctrl+Return", "b", "ctrl+BackSpace"}, [](const std::string& out) {
        const size_t backspace = out.find("up 8:");
        return backspace != std::string::npos && out.find("up 17:", backspace) != std::string::npos;
      });
  EXPECT_EQ(logged,
            "up 65: [97] caret 1\n"
            "up 17: [97,10] caret 2\nup 13: [97,10] caret 2\n"  // Ctrl+Enter
            "up 66: [97,10,98] caret 3\n"
            "up 8: [97,10] caret 2\nup 17: [97,10] caret 2\n");  // Ctrl+Backspace
}

// What docs/THINGS_TO_KNOW.md says of keys, from the real keyboard. Each
// line is one handler's view of one key: the text box holds the keys at
// first, so a letter reaches it, rises to the desktop and types its
// character code in m_ScanCode; the box keeps Backspace, which comes with
// no scan code of its own and then as the character 8; Esc rises, then
// takes the keys away, so an arrow reaches the desktop alone; Shift+F1
// calls OnBackClicked after its keys went out; Alt leaves an arrow as it is.
TEST_F(ClientProcessTest, RealKeysReachTheGameAsThingsToKnowSays) {
  const std::string logged = TypeIntoTextBoxGame(R"(
function Held() return desktop.KeyFocusControl ~= nil and 'held' or 'free' end
function OnBoxKeyDown(args) Log('box ' .. args.m_VirtualCode .. ' ' .. args.m_ScanCode) end
function OnDesktopKeyDown(args) Log('desktop ' .. args.m_VirtualCode .. ' ' .. args.m_ScanCode .. ' ' .. Held()) end
function OnBoxChar(args) Log('char ' .. args.m_ScanCode .. ' ' .. args.m_VirtualCode) end
function OnBackClicked() Log('back') end
function Subscribe()
  box:SubscribeScriptedEvent('UIControl::KeyDownEvent', 'OnBoxKeyDown')
  box:SubscribeScriptedEvent('UIControl::KeyCharEvent', 'OnBoxChar')
  desktop:SubscribeScriptedEvent('UIControl::KeyDownEvent', 'OnDesktopKeyDown')
end)",
      {"a", "BackSpace", "Escape", "Left", "shift+F1", "alt+Right"}, "desktop 39 ");
  EXPECT_EQ(logged,
            "box 65 30\ndesktop 65 30 held\nchar 97 0\n"      // a
            "box 8 3435973836\nchar 8 0\n"                     // Backspace
            "box 27 1\ndesktop 27 1 held\n"                    // Esc
            "desktop 37 203 free\n"                            // Left
            "desktop 16 42 free\ndesktop 112 59 free\nback\n"  // Shift+F1
            "desktop 18 56 free\ndesktop 39 205 free\n");      // Alt+Right
}

// The sample game on its Typing page, from the real keyboard and mouse: a
// click gives the box the keys, and Backspace, Tab and Enter edit it
// without turning the page (their characters rise from a text box to the
// desktop, whose page keys they are). A click on the scene gives the page
// keys back: the digit 2 then turns to the second page.
TEST_F(ClientProcessTest, TheSamplesPageKeysWaitWhileItsTextBoxHasTheKeys) {
  EngineTest::VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty());
  const std::string sample = std::string(ENGINE_SOURCE_DIR) + "/samples/hello/";
  CopyTree(sample + "showcase", m_Game.Path() + "/showcase");
  m_Game.Write("main.lua", EngineTest::ReadFile(sample + "main.lua"));
  m_Game.Write("hello.pkg", EngineTest::ReadFile(sample + "hello.pkg"));
  bool acted = false;
  const ChildResult r = RunClient(
      [&](const std::string& out, const std::string&) {
        const size_t started = out.find("hello: fps ");
        if (started == std::string::npos) return 0;
        if (out.find("hello: page 2, ", started) != std::string::npos) return SIGTERM;
        if (!acted) {
          acted = true;
          // The box: 400 x 40, centred, 180 pixels below the window's top;
          // the scene below it, where the page has no control.
          OnClientWindow(display.Name(), {"windowfocus", "--sync", "%1", "mousemove", "--window", "%1", "640", "200",
                                          "click", "1", "key", "--delay", "60", "x", "BackSpace", "Tab", "Return",
                                          "BackSpace", "mousemove", "--window", "%1", "100", "450", "click", "1",
                                          "key", "2"});
        }
        return 0;
      },
      {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=dummy", "HELLO_PAGE=Typing"});
  EXPECT_TRUE(acted);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The pages shown, and the clicks on the scene, in order.
  std::string shown;
  for (const std::string& line : OutputLines(r.out))
    if (line.rfind("hello: page ", 0) == 0 || line.rfind("hello: click ", 0) == 0) shown += line + "\n";
  const size_t typing = shown.find(", Typing\n");
  ASSERT_NE(typing, std::string::npos) << r.out;
  EXPECT_EQ(shown.substr(shown.find('\n', typing) + 1), "hello: click 1 at (100, 450)\nhello: page 2, Images\n") << r.out;
}

// The safe form of docs/THINGS_TO_KNOW.md for Esc, from the real keyboard:
// a dialog closes on Esc's press (a handled PreviewKeyDown), Esc's
// character takes the keys from the text box all the same, and the
// desktop's handler of Esc's release gives them back, so the next letter
// types into the box.
TEST_F(ClientProcessTest, RealEscTakesTheKeysAndItsReleaseGivesThemBack) {
  const std::string logged = TypeIntoTextBoxGame(R"(
function Held() return desktop.KeyFocusControl ~= nil and 'held' or 'free' end
function CloseOnEsc(args)
  if args.m_VirtualCode ~= Key.VKEY_ESCAPE or not dialog then return end
  dialog = false
  args.m_bHandled = true
  Log('closed ' .. Held())
end
function KeysBack(args)
  if args.m_VirtualCode ~= Key.VKEY_ESCAPE then return end
  Log('released ' .. Held())
  desktop.KeyFocusControl = box
end
function OnBoxKeyUp(args) Log('box ' .. box.Text) end
function Subscribe()
  dialog = true
  desktop:SubscribeScriptedEvent('UIControl::PreviewKeyDownEvent', 'CloseOnEsc')
  desktop:SubscribeScriptedEvent('UIControl::KeyUpEvent', 'KeysBack')
  box:SubscribeScriptedEvent('UIControl::KeyUpEvent', 'OnBoxKeyUp')
end)",
      {"Escape", "a"}, "box a");
  EXPECT_EQ(logged, "closed held\nreleased free\nbox a\n");
}

// Recording and replaying as docs/THINGS_TO_KNOW.md tells it. The first
// run records a real key and a real click (log.bin, the seed first); the
// second replays: the recorded seed draws the same number, the click comes
// back at its place once the game has called Connect, which it does only
// after the time the click was recorded at, and the key does not come
// back.
TEST_F(ClientProcessTest, AReplayPlaysTheRecordedClicksOnceTheGameConnectsAndNoKeys) {
  m_Game.Write("main.lua", R"(
io.stdout:setvbuf('line')
local recorder = EventRecordManager.Instance()
local replay = tonumber(os.getenv('CONNECT_AFTER'))
recorder.PlayBackEnable = true
recorder.PlayBackOpen = replay ~= nil
if replay then
  recorder:readEventInfo()
else
  recorder:CleanFile()
  recorder:SaveRandomSeedInfo()
end
local drawn = math.random(1000000)
local app = AppFramework.Instance()
function Began(value, touch)
  local at = touch:LocationInView()
  print(string.format('touch %d %d drawn %d at %.3f', at.x, at.y, drawn, app:GetRunningTime()))
  return true
end
function OnChar(args) print('char ' .. args.m_ScanCode) end
function Frame()
  if not ready then ready = true print('ready') end
  if replay and not connected and app:GetRunningTime() > replay then
    connected = true
    print('connect ' .. tostring(NetworkManager.Instance():Connect('0.0.0.0', 0)))
  end
end
function Init()
  local ui = UISystem.Instance()
  desktop = ui:CreateControl('Desktop')
  ui:AddDesktop(desktop)
  ui:SwitchToDesktop(0)
  desktop.KeyFocusControl = desktop
  desktop:SubscribeScriptedEvent('UIControl::KeyCharEvent', 'OnChar')
  local step = app:CreateScriptRenderStep('s')
  step:SetUpdateFunc(nil, 'Frame')
  step:SetTouchBeganFunc(nil, 'Began')
end
)");
  EngineTest::VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty());
  bool acted = false;
  const ChildResult recorded = RunClient(
      [&](const std::string& out, const std::string&) {
        if (out.find("touch ") != std::string::npos) return SIGTERM;
        if (!acted && out.find("ready\n") != std::string::npos) {
          acted = true;
          OnClientWindow(display.Name(), {"windowfocus", "--sync", "%1", "key", "x", "mousemove", "--window", "%1", "100",
                                          "120", "click", "1"});
        }
        return 0;
      },
      {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=dummy"});
  ASSERT_EQ(recorded.status, 0) << recorded.out << recorded.err;
  ASSERT_NE(recorded.out.find("char 120\n"), std::string::npos) << recorded.out;
  int x = 0, y = 0, drawn = 0;
  float at = 0;
  ASSERT_EQ(std::sscanf(recorded.out.c_str() + recorded.out.find("touch "), "touch %d %d drawn %d at %f", &x, &y, &drawn, &at), 4)
      << recorded.out;
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 120);

  const ChildResult replayed = RunClient(SignalAfter("touch ", SIGTERM),
                                         {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=dummy",
                                          "CONNECT_AFTER=" + std::to_string(at + 0.5f)});
  EXPECT_EQ(replayed.status, 0) << replayed.out << replayed.err;
  const size_t connect = replayed.out.find("connect true\n");
  const size_t touch = replayed.out.find("touch 100 120 drawn " + std::to_string(drawn) + " ");
  EXPECT_NE(connect, std::string::npos) << replayed.out;
  EXPECT_NE(touch, std::string::npos) << replayed.out;
  EXPECT_LT(connect, touch) << replayed.out;
  EXPECT_EQ(replayed.out.find("char "), std::string::npos) << replayed.out;
}

TEST_F(ClientProcessTest, RunShRunsEveryCommandOfGettingStarted) {
  // The commands run from a folder laid out as the source tree: its scripts,
  // its build, and a copy of the template for the commands to change.
  const std::string root = m_Game.Path();
  std::filesystem::create_directory_symlink(std::string(ENGINE_SOURCE_DIR) + "/scripts", root + "/scripts");
  std::filesystem::create_directory_symlink(ENGINE_BUILD_DIR, root + "/build");
  std::filesystem::create_directory(root + "/samples");
  CopyTree(std::string(ENGINE_SOURCE_DIR) + "/samples/template", root + "/samples/template");
  int commands = 0;
  for (const EngineTest::DocSnippet& snippet : GettingStarted()) {
    if (snippet.language != "sh") continue;
    std::istringstream lines(snippet.text);
    std::string line;
    for (int offset = 0; std::getline(lines, line); ++offset) {
      if (line.empty() || line[0] == '#') continue;
      SCOPED_TRACE("GETTING_STARTED.md line " + std::to_string(snippet.line + offset) + ": " + line);
      ++commands;
      // A game runs until it is asked to end, as a player would close it.
      const ChildResult r = RunChild({"/bin/bash", "-c", line}, root, {"DISPLAY", "ENGINE_NO_MESSAGE_BOX", "ENGINE_BUILD_DIR"},
                                     120000, SignalAfter("template: started", SIGTERM));
      EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
  }
  EXPECT_GT(commands, 0);
}

TEST(GettingStarted, EveryLuaOrTextSnippetIsTheTemplatesOwnOrRunsElsewhere) {
  const std::string game = std::string(ENGINE_SOURCE_DIR) + "/samples/template/";
  const std::string mainLua = EngineTest::ReadFile(game + "main.lua");
  const std::string table = EngineTest::ReadFile(game + "assets/tables/items.txt");
  ASSERT_FALSE(mainLua.empty());
  for (const EngineTest::DocSnippet& snippet : GettingStarted()) {
    SCOPED_TRACE("GETTING_STARTED.md line " + std::to_string(snippet.line));
    if (snippet.language == "sh") continue;  // RunShRunsEveryCommandOfGettingStarted
    if (snippet.language == "lua") {
      // A page of the sample runs in the shell's suite; any other piece is
      // the template's, which its own test runs.
      if (snippet.text.rfind("-- showcase/", 0) == 0) continue;
      EXPECT_NE(mainLua.find(snippet.text), std::string::npos) << snippet.text;
    } else if (snippet.language == "text") {
      // The table file, or the report the bad games' table makes.
      if (snippet.text == kRuntimeErrorReport) continue;
      EXPECT_EQ(snippet.text, table);
    } else {
      ADD_FAILURE() << "a " << snippet.language << " snippet that no test runs";
    }
  }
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

  // With the game's own key: its password block (after the 4-byte length
  // and the 16-byte random key that enciphers it) holds that key, and the
  // package loads as any other.
  r = RunChild({PKGTOOL_PATH, "pack", "--key", "our own key", "assets", "out/keyed.pkg"}, dir.Path(), {}, 20000);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string keyed = EngineTest::ReadFile(dir.Path() + "/out/keyed.pkg");
  ASSERT_GT(keyed.size(), 24u);
  const uint32_t blockLength = Corvane::LoadLE32(reinterpret_cast<const uint8_t*>(keyed.data()) + 20);
  uint8_t* key = nullptr;
  size_t keyLength = 0;
  ASSERT_TRUE(Corvane::DecryptBuffer(keyed.data() + 4, 16, keyed.data() + 24, blockLength, nullptr, key, keyLength));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key), keyLength), "our own key");
  Corvane::MemoryManager::Free(key);
  Corvane::RefPointer<Corvane::PackageFile> package(new Corvane::PackageFile(dir.Path() + "/out/keyed.pkg"));
  ASSERT_TRUE(package->LoadVersion(Corvane::FileVersion::ms_InvalidFileVersion));
  EXPECT_NE(package->GetCurRoot()->FindChild("ui"), nullptr);
  EXPECT_EQ(RunChild({PKGTOOL_PATH, "pack", "--key", "", "assets", "out/x.pkg"}, dir.Path(), {}, 20000).status, 1);
}

// Freed draw items, objects handed to scripts after they were freed, and
// effects that keep every fired event. A variant whose fault ends the
// Release client (SIGSEGV) or shows as a wrong state runs there; one that
// reads freed memory without a word runs under the sanitizers; the
// controls, which held before, run once in the cheaper client.
const ReproGame kDrawObjectsEffectsGames[] = {
    {"particle-reload-dead-items-freed-texture", {{}, {"REPRO_NODIE=1"}}, Clients::Optimised},
    {"cache-layer-cleared-twice-frees-listed-image",
     Combinations({{"REPRO_HOW=ui", "REPRO_HOW=queue"}, {"REPRO_TIMES=1", "REPRO_TIMES=2"}}), Clients::Optimised},
    {"finalizer-unloads-package-while-list-pushed",
     Combinations({{"REPRO_AT=1", "REPRO_AT=2", "REPRO_AT=3"}, {"REPRO_FAIL=0", "REPRO_FAIL=1"}}), Clients::Sanitized},
    {"finalizer-unloads-package-while-list-pushed", Combinations({{"REPRO_HOW=none"}, {"REPRO_FAIL=0", "REPRO_FAIL=1"}}),
     Clients::Optimised},
    {"storyboard-finished-handler-frees-target",
     Combinations({{"REPRO_HOW=self", "REPRO_HOW=desktop", "REPRO_HOW=all"},
                   {"REPRO_READ=same", "REPRO_READ=next"},
                   {"REPRO_FAIL=0", "REPRO_FAIL=1"}}),
     Clients::Sanitized},
    // Its measure is the client's resident memory, which only the optimised
    // client keeps steady (the sanitizers hold freed blocks back); many
    // effects, so that the half million events fire within a second of play.
    {"repeating-effects-keep-fired-events", {{"REPRO_N=20000"}}, Clients::Optimised},
};

class DrawObjectsEffectsGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(DrawObjectsEffectsGameTest, RunsToItsEndInEveryVariant) { RunReproGame(GetParam(), m_Game.Path()); }

// A game with a row per client is named by both.
INSTANTIATE_TEST_SUITE_P(ScriptFaults, DrawObjectsEffectsGameTest, ::testing::ValuesIn(kDrawObjectsEffectsGames),
                         [](const ::testing::TestParamInfo<ReproGame>& info) {
                           return ReproTestName(info) +
                                  (info.param.clients == Clients::Sanitized ? "_sanitized" : "_optimised");
                         });

// A script's call whose handlers free what the call works on (the control
// it is called on, the item it selects, the branch it walks, the armature
// an effect hangs on): each variant runs once, in the optimised client
// where it ended with SIGSEGV, else under the sanitizers, where it read
// freed memory without a word.
const ReproGame kCallHoldGames[] = {
    {"tree-branch-handler-changes-branch", Combinations({{"REPRO_HOW=add", "REPRO_HOW=remove"}}), Clients::Optimised,
     "REPRO expander handler"},
    {"pick-part-handler-frees-owner", Combinations({{"REPRO_CLASS=ListView", "REPRO_CLASS=TreeView"}}),
     Clients::Optimised, "REPRO part Pick handler"},
    {"armature-effect-handler-frees-carrier",
     Combinations({{"REPRO_HOW=detach"}, {"REPRO_ALL=0", "REPRO_ALL=1"}}), Clients::Optimised,
     "REPRO effect Scale handler"},
    {"armature-effect-handler-frees-carrier", Combinations({{"REPRO_HOW=attach"}, {"REPRO_ALL=0", "REPRO_ALL=1"}}),
     Clients::Sanitized, "REPRO effect Scale handler"},
    {"combo-text-handler-frees-item", Combinations({{"REPRO_HOW=destroy", "REPRO_HOW=remove"}}), Clients::Sanitized,
     "REPRO selected -1, item nil"},
    {"new-parent-freed-by-old-parent-handler", Combinations({{"REPRO_FROM=combo", "REPRO_FROM=tree"}}),
     Clients::Optimised, "handler: freeing the new parent"},
    {"new-parent-freed-by-old-parent-handler", Combinations({{"REPRO_FROM=tabs"}}), Clients::Sanitized,
     "handler: freeing the new parent"},
};

class CallHoldGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(CallHoldGameTest, EndsWithNothingFreedRead) { RunReproGame(GetParam(), m_Game.Path()); }

INSTANTIATE_TEST_SUITE_P(ScriptFaults, CallHoldGameTest, ::testing::ValuesIn(kCallHoldGames),
                         [](const ::testing::TestParamInfo<ReproGame>& info) {
                           return ReproTestName(info) + (info.param.clients == Clients::Sanitized ? "_memory" : "");
                         });
// --- failing finalizers and handlers in the engine's own work ------------------------

// A finalizer that fails in the engine's collector step between frames is
// reported and the game goes on; a handler that fails in the middle of the
// engine's work (the scene armatures that ended together, a disable whose
// style trigger runs it) leaves that work done. The faults show as a panic
// and as wrong states: the optimised client.
const ReproGame kFailingWorkGames[] = {
    {"frame-collector-step-runs-failing-finalizer",
     {{"REPRO_STOP=1"}, {"REPRO_STOP=0"}, {"REPRO_STOP=1", "REPRO_N=1000"}},
     Clients::Optimised,
     "main.lua:29: a wrapper's finalizer fails, in a finalizer (__gc) run by the engine's collector step"},
    {"scene-end-callback-failure-drops-other-ends", Combinations({{"REPRO_HOW=fail", "REPRO_HOW=none"}}),
     Clients::Optimised},
    {"enable-handler-failure-skips-gray-shader",
     Combinations({{"REPRO_HOW=fail", "REPRO_HOW=none"}, {"REPRO_ON=label", "REPRO_ON=panel"}}), Clients::Optimised},
};

class FailingWorkGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(FailingWorkGameTest, ReportedAndTheWorkGoesOn) { RunReproGame(GetParam(), m_Game.Path()); }

INSTANTIATE_TEST_SUITE_P(ScriptFaults, FailingWorkGameTest, ::testing::ValuesIn(kFailingWorkGames), ReproTestName);

// A game whose globals refuse a name they lack (a strict mode) and that
// defines no Init: the engine's look-up of Init runs under protection and
// ends the game with the script's error, not with Lua's panic.
TEST_F(ClientProcessTest, AGlobalsTableThatRefusesInitEndsWithItsError) {
  if (!RunsHere(Clients::Optimised)) GTEST_SKIP() << "a panic or not: the optimised client shows it";
  m_Game.Write("main.lua", "setmetatable(_G, {__index = function(t, k) error('undefined global ' .. k, 2) end})\n");
  const ChildResult r = RunClient();
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("undefined global Init"), std::string::npos) << r.out << r.err;
  EXPECT_EQ((r.out + r.err).find("PANIC"), std::string::npos) << r.out << r.err;
}

// Focus and key moves, presses and drags that handlers change while they
// happen: every control's focus and key events pair up, a failing handler
// leaves the move whole, a control of another desktop is refused with a
// warning, and a control taken away during its press is neither dragged
// nor clicked. The games that show a wrong state run in the optimised
// client; those whose handlers destroy what the move or the press goes on
// with run in the ASan one. The variants that click for real (xdotool) run
// on a virtual display of their own.

// The variants that click for real, one for each value of `setting`.
std::vector<std::vector<std::string>> RealClicks(const std::vector<std::string>& values, const char* setting) {
  std::vector<std::vector<std::string>> variants;
  for (const std::string& value : values) variants.push_back({"REPRO_BY=xdotool", std::string(setting) + "=" + value});
  return variants;
}

// What each game writes when its press or its handlers did what the
// variant asks: a click that never came would pass unseen.
const char* const kTakenAway = "] P:Lost desktop:Lost |frame|";
const char* const kNothingAfterTheTakingAway = " T]\n";
const char* const kFailedHandlerReport = "attempt to index local 't' (a nil value), in the handler 'Fails' of UIControl::";

const ReproGame kFocusMoveGames[] = {
    {"focus-taken-back-panel-hears-got-twice",
     Joined({{"REPRO_BY=press"}, {"REPRO_BY=script"}},
            Combinations({{"REPRO_BY=press", "REPRO_BY=script"}, {"REPRO_BACK=inside", "REPRO_BACK=none"}})),
     Clients::Optimised, "; events A:Lost "},
    {"got-handler-refocuses-same-control", {{"REPRO_BY=press"}, {"REPRO_BY=script"}}, Clients::Optimised,
     "[FocusControl=A]"},
    {"press-target-removed-by-lost-handler",
     Combinations({{"REPRO_BY=press", "REPRO_BY=script"}, {"REPRO_HOW=remove", "REPRO_HOW=panel"}}), Clients::Optimised,
     kTakenAway},
    {"got-handlers-loop-past-the-bound",
     Combinations({{"REPRO_BY=script", "REPRO_BY=press"}, {"REPRO_MODE=ping", "REPRO_MODE=self", "REPRO_MODE=keys"}}),
     Clients::Optimised, "the move ended with the loop error\n"},
    {"failing-handler-leaves-move-half-done",
     Combinations({{"REPRO_BY=script", "REPRO_BY=press"}, {"REPRO_KIND=keys", "REPRO_KIND=focus", "REPRO_KIND=got"}}),
     Clients::Optimised, "[the move raised: attempt to index local 't' (a nil value)]"},
    {"focused-button-moved-panel-keeps-focus-mark",
     Combinations({{"REPRO_BY=press", "REPRO_BY=script"}, {"REPRO_AGAIN=0", "REPRO_AGAIN=1"},
                   {"REPRO_HOW=move", "REPRO_HOW=remove"}}),
     Clients::Optimised, "A:Lost P:Lost B:Got"},
    {"focus-given-to-control-of-other-desktop",
     {{"REPRO_BY=script"}, {"REPRO_BY=handler"}, {"REPRO_BY=keys"}, {"REPRO_BY=keys", "REPRO_ONLYKEYS=1"}},
     Clients::Optimised, "TextBox 'E': it lies under 'D2', not under 'D'; the "},
    {"pressed-control-gone-still-dragged",
     {{"REPRO_BY=press", "REPRO_HOW=remove"}, {"REPRO_BY=press", "REPRO_HOW=move"}, {"REPRO_BY=press", "REPRO_HOW=hide"}},
     Clients::Optimised, kNothingAfterTheTakingAway},
    // A double click released elsewhere stays a double click of the
    // control pressed.
    {"click-raised-on-control-gone-or-left", {{"REPRO_HOW=away"}}, Clients::Optimised,
     "[pointer onto Z] T:MouseDoubleClick P:MouseDoubleClick"},
};

const ReproGame kFocusMoveFreedGames[] = {
    {"press-target-removed-by-lost-handler", Combinations({{"REPRO_BY=press", "REPRO_BY=script"}, {"REPRO_HOW=destroy"}}),
     Clients::Sanitized, kTakenAway},
    {"focus-move-goes-on-after-desktop-destroyed",
     {{"REPRO_BY=script"}, {"REPRO_BY=press", "REPRO_AT=preview"}, {"REPRO_BY=press", "REPRO_AT=lost"}, {"REPRO_BY=key"}},
     Clients::Sanitized, "[destroy D]\n"},
    {"pressed-control-gone-still-dragged", {{"REPRO_BY=press", "REPRO_HOW=destroy"}}, Clients::Sanitized,
     kNothingAfterTheTakingAway},
    {"click-raised-on-control-gone-or-left", {{"REPRO_HOW=destroy"}, {"REPRO_HOW=previewup"}}, Clients::Sanitized,
     "[destroy T]\n"},
};

// A failing handler on a real click ends the game through the engine's
// error road, with the handler's report.
const ReproGame kFocusMoveRealClickGames[] = {
    {"got-handler-refocuses-same-control", {{"REPRO_BY=xdotool"}}, Clients::Optimised, "[FocusControl=A]"},
    {"press-target-removed-by-lost-handler", RealClicks({"remove", "panel"}, "REPRO_HOW"), Clients::Optimised,
     kTakenAway},
    {"failing-handler-leaves-move-half-done", RealClicks({"keys", "focus", "got"}, "REPRO_KIND"), Clients::Optimised,
     kFailedHandlerReport, 1},
    {"pressed-control-gone-still-dragged", RealClicks({"remove", "move", "hide"}, "REPRO_HOW"), Clients::Optimised,
     kNothingAfterTheTakingAway},
};

const ReproGame kFocusMoveFreedRealClickGames[] = {
    {"press-target-removed-by-lost-handler", RealClicks({"destroy"}, "REPRO_HOW"), Clients::Sanitized, kTakenAway},
    {"pressed-control-gone-still-dragged", RealClicks({"destroy"}, "REPRO_HOW"), Clients::Sanitized,
     kNothingAfterTheTakingAway},
};

class FocusMoveGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

// A reproducer that presses real keys and buttons (xdotool), on a virtual
// display of its own.
void RunReproGameOnItsDisplay(ReproGame game, const std::string& where) {
  if (!RunsHere(game.clients)) return;
  EngineTest::VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty());
  for (std::vector<std::string>& variant : game.variants) variant.push_back("DISPLAY=" + display.Name());
  RunReproGame(game, where);
}

TEST_P(FocusMoveGameTest, PairsEveryFocusEventAndFollowsThePressedControl) {
  const ReproGame& game = GetParam();
  const bool realClicks = std::any_of(game.variants.begin(), game.variants.end(), [](const auto& variant) {
    return std::find(variant.begin(), variant.end(), "REPRO_BY=xdotool") != variant.end();
  });
  if (realClicks) {
    RunReproGameOnItsDisplay(game, m_Game.Path());
  } else {
    RunReproGame(game, m_Game.Path());
  }
}

INSTANTIATE_TEST_SUITE_P(FocusMoves, FocusMoveGameTest, ::testing::ValuesIn(kFocusMoveGames), ReproTestName);
INSTANTIATE_TEST_SUITE_P(FocusMovesFreeing, FocusMoveGameTest, ::testing::ValuesIn(kFocusMoveFreedGames),
                         ReproTestName);
INSTANTIATE_TEST_SUITE_P(FocusMovesRealClicks, FocusMoveGameTest, ::testing::ValuesIn(kFocusMoveRealClickGames),
                         ReproTestName);
INSTANTIATE_TEST_SUITE_P(FocusMovesFreeingRealClicks, FocusMoveGameTest,
                         ::testing::ValuesIn(kFocusMoveFreedRealClickGames), ReproTestName);

// --- keys of disabled controls, focus of hidden or moved ones, results,
// adoption and work that handlers change ------------------------------------------

// A press on a control a focus handler disables or hides (with a real
// right click too), and a focused box the game moves to a desktop that is
// not drawn: no disabled or hidden control keeps the focus or the keys,
// the Tab reaches the desktop, and the box that moved hears its lost
// events. Wrong states: the optimised client.
const ReproGame kKeysAndFocusGames[] = {
    {"pressed-control-disabled-by-focus-handler-swallows-keys",
     Combinations({{"REPRO_AT=lost", "REPRO_AT=got"}, {"REPRO_BY=press"}}), Clients::Optimised,
     "D:PreviewKeyDown(Tab)"},
    {"pressed-control-hidden-by-focus-handler-gets-focus",
     Combinations({{"REPRO_AT=lost", "REPRO_AT=got"}, {"REPRO_WHAT=box", "REPRO_WHAT=panel"}, {"REPRO_BY=press"}}),
     Clients::Optimised, "[hide "},
    {"focused-control-moved-to-other-desktop-keeps-focus", {{}, {"REPRO_E=1"}}, Clients::Optimised,
     "CHAT:LostFocus D1:LostFocus CHAT:LostKeyboardFocus"},
};

const ReproGame kKeysAndFocusRealClickGames[] = {
    {"pressed-control-disabled-by-focus-handler-swallows-keys",
     Joined(RealClicks({"lost", "got"}, "REPRO_AT"), {}), Clients::Optimised, "D:PreviewKeyDown(Tab)"},
    {"pressed-control-hidden-by-focus-handler-gets-focus",
     Joined(RealClicks({"lost", "got"}, "REPRO_AT"), {{"REPRO_BY=xdotool", "REPRO_AT=lost", "REPRO_WHAT=panel"}}),
     Clients::Optimised, "[hide "},
};

INSTANTIATE_TEST_SUITE_P(KeysAndFocus, FocusMoveGameTest, ::testing::ValuesIn(kKeysAndFocusGames), ReproTestName);
INSTANTIATE_TEST_SUITE_P(KeysAndFocusRealClicks, FocusMoveGameTest, ::testing::ValuesIn(kKeysAndFocusRealClickGames),
                         ReproTestName);

// Results a call's handlers let go, reads a finalizer frees under, a
// receiver finalized by hand during its own call, adoptions handlers change
// under the call, and work they destroy or fail under, whatever binds the
// call and whatever failed around it. Each variant runs once: where memory
// is the question under the sanitizers, else in the optimised client,
// whose state the game checks.
const ReproGame kHandlersChangeTheWorkGames[] = {
    {"setuistoryboard-returns-instance-its-handler-let-go",
     Combinations({{"REPRO_HOW=other", "REPRO_HOW=stop"}, {"REPRO_FAIL=0", "REPRO_FAIL=1"}}), Clients::Sanitized,
     "REPRO Storyboard handler"},
    {"combined-element-add-returns-element-its-size-handler-let-go",
     Combinations({{"REPRO_HOW=brush", "REPRO_HOW=text"},
                   {"REPRO_ACT=empty", "REPRO_ACT=destroy"},
                   {"REPRO_ON=row", "REPRO_ON=treeitem"},
                   {"REPRO_FAIL=0", "REPRO_FAIL=1"}}),
     Clients::Sanitized, "REPRO row Size handler"},
    {"finalizer-unloads-package-while-field-string-pushed",
     Combinations({{"REPRO_AT=1", "REPRO_AT=2", "REPRO_AT=3"}}), Clients::Sanitized, "REPRO m_Name read: "},
    {"receiver-finalized-by-hand-during-its-call", Combinations({{"REPRO_HOW=gc", "REPRO_HOW=destroy"}}),
     Clients::Sanitized, "REPRO call returned: "},
    {"tree-addchild-failing-handler-frees-tree-then-branch",
     Combinations({{"REPRO_HOW=tree", "REPRO_HOW=all"}, {"REPRO_FAIL=1", "REPRO_FAIL=0"}}), Clients::Sanitized,
     "REPRO expander handler"},
    {"tree-addchild-failing-handler-frees-tree-then-branch",
     Combinations({{"REPRO_HOW=none"}, {"REPRO_FAIL=1", "REPRO_FAIL=0"}}), Clients::Optimised,
     "REPRO expander handler"},
    {"tree-insert-handler-moves-item-two-parents",
     {{"REPRO_THEN=cycle", "REPRO_END=all"}, {"REPRO_HOW=none", "REPRO_THEN=cycle", "REPRO_END=all"}},
     Clients::Sanitized, "REPRO q lists "},
    {"tree-insert-handler-moves-item-two-parents", {{}, {"REPRO_THEN=cycle"}, {"REPRO_HOW=none"}}, Clients::Optimised,
     "REPRO q lists "},
    {"add-child-handler-closes-logic-loop", {{}, {"REPRO_THEN=add"}}, Clients::Optimised, "REPRO page's logic parent: "},
    {"combo-text-handler-shifts-selected-index", Combinations({{"REPRO_HOW=remove", "REPRO_HOW=insert"}}),
     Clients::Optimised},
    {"domodal-visibility-handler-destroys-or-fails",
     {{"REPRO_HOW=self"}, {"REPRO_HOW=self", "REPRO_FAIL=1"}, {"REPRO_HOW=parent"},
      {"REPRO_HOW=parent", "REPRO_FAIL=1"}, {"REPRO_HOW=none", "REPRO_FAIL=1"}},
     Clients::Optimised, "REPRO Visibility handler: destroying "},
    {"switch-old-desktop-handler-destroys-new-or-fails",
     {{"REPRO_HOW=self"}, {"REPRO_HOW=self", "REPRO_FAIL=1"}, {"REPRO_HOW=none", "REPRO_FAIL=1"}}, Clients::Optimised,
     "REPRO d1 Visibility handler: "},
    {"scheme-desktop-destroyed-by-own-load-handler-listed", {{}, {"REPRO_FAIL=1"}}, Clients::Optimised,
     "REPRO Loaded handler: destroying the desktop being loaded"},
    {"effect-destroyed-by-translate-handler-still-adopted", {{}, {"REPRO_FAIL=1"}}, Clients::Optimised,
     "REPRO effect Translate handler: destroying the effect"},
    {"part-handler-failure-leaves-setter-half-done",
     Combinations({{"REPRO_CALL=ScrollablePanel", "REPRO_CALL=TouchScrollPanel", "REPRO_CALL=TreeView",
                    "REPRO_CALL=ListView", "REPRO_CALL=ComboBox"},
                   {"REPRO_FAIL=1", "REPRO_FAIL=0"}}),
     Clients::Optimised, "REPRO survived ("},
    {"outer-held-failure-cuts-inner-protected-call", Combinations({{"REPRO_OUTER=fail", "REPRO_OUTER=ok"}}),
     Clients::Optimised, "; q's children still enabled: 0 of 3; grey: 3 of 3"},
    {"createcontrol-template-failing-part-handler-not-held", {{}}, Clients::Sanitized,
     "REPRO CreateControl ok=false; Loaded handlers that ran: first,second; error: event handler 'OnFirst'"},
    {"createcontrol-template-failing-part-handler-not-held", {{"REPRO_BY=scheme"}, {"REPRO_FAIL=0"}},
     Clients::Optimised, "Loaded handlers that ran: first,second"},
    {"static-radio-group-call-not-held", {{}, {"REPRO_FAIL=0"}}, Clients::Optimised,
     "; selected (1,2,3): false,false,true"},
    {"nest-budget-cuts-protected-calls-after-16-failures", {{}, {"REPRO_OUTER=ok"}, {"REPRO_N=40"}},
     Clients::Optimised, "half done 0"},
};

class HandlersChangeTheWorkGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(HandlersChangeTheWorkGameTest, EndsSoundInEveryVariant) { RunReproGame(GetParam(), m_Game.Path()); }

INSTANTIATE_TEST_SUITE_P(ScriptFaults, HandlersChangeTheWorkGameTest, ::testing::ValuesIn(kHandlersChangeTheWorkGames),
                         [](const ::testing::TestParamInfo<ReproGame>& info) {
                           return ReproTestName(info) +
                                  (info.param.clients == Clients::Sanitized ? "_memory" : "");
                         });

// --- who can hear the keys, and presses on disabled controls ----------------------------------

// Games a correct game meets in play: a modal dialog and the keys behind
// it, a text box whose own key handlers move the keys or hide it, keys
// given to a box not shown yet, controls disabled before or during their
// press, a row dragged by its caption, a greyed button enabled, a script's
// move whose target a handler takes away, a panel greyed alone around the
// holder, characters typed at a holder gone deaf, and three small forms.
// Wrong states: the optimised client.
const ReproGame kKeysHeardGames[] = {
    {"modal-leaves-keys-behind", {{}}, Clients::Optimised},
    {"tab-typed-into-box-left", {{}}, Clients::Optimised},
    {"box-hidden-by-own-key-handler-still-edits",
     Joined(Combinations({{"REPRO_HOW=panel", "REPRO_HOW=box", "REPRO_HOW=remove", "REPRO_HOW=disable"},
                          {"REPRO_KEY=enter", "REPRO_KEY=backspace", "REPRO_KEY=tab"}}),
            {{"REPRO_ON=desktop"}}),
     Clients::Optimised, "REPRO sent 'hello'"},
    {"keys-given-to-hidden-box-silently-taken-next-frame", {{}, {"REPRO_SAME=1"}, {"REPRO_HOW=disabled"}},
     Clients::Optimised, "REPRO trace "},
    {"control-disabled-during-press-still-gets-mousedown",
     Combinations({{"REPRO_WHAT=trackbar", "REPRO_WHAT=button"}, {"REPRO_LOCK=during", "REPRO_LOCK=before"}}),
     Clients::Optimised, "REPRO trace "},
    {"tree-row-drag-starts-no-drag", {{}}, Clients::Optimised},
    {"disabled-control-starts-drag",
     {{"REPRO_WHEN=before"}, {"REPRO_WHEN=during"}, {"REPRO_WHEN=hide"}, {"REPRO_WHEN=none"}}, Clients::Optimised},
    {"greyed-button-pressed-then-enabled-never-hears-gotfocus",
     Combinations({{"REPRO_BY=script"}, {"REPRO_BUTTON=left", "REPRO_BUTTON=right"}}), Clients::Optimised,
     "OK clicked true"},
    {"script-move-target-taken-away-by-handler-gets-keys",
     Joined(Combinations({{"REPRO_AT=lostkeys", "REPRO_AT=lostfocus", "REPRO_AT=gotfocus"},
                          {"REPRO_WHAT=dis", "REPRO_WHAT=hide", "REPRO_WHAT=rem"},
                          {"REPRO_BY=tab"}}),
            Combinations({{"REPRO_AT=lostkeys"}, {"REPRO_WHAT=dis", "REPRO_WHAT=hide", "REPRO_WHAT=rem"},
                          {"REPRO_BY=keys"}})),
     Clients::Optimised, "REPRO after the move: "},
    {"holder-under-panel-disabled-alone-keys-skip-desktop",
     Combinations({{"REPRO_HOW=before", "REPRO_HOW=press"}, {"REPRO_BY=script"}}), Clients::Optimised,
     "D:PreviewKeyDown(Esc)"},
    {"typed-characters-reach-desktop-only-in-deaf-frame", {{}}, Clients::Optimised},
    {"realistic-forms-real-input",
     Joined(Combinations({{"REPRO_GAME=login", "REPRO_GAME=dialog", "REPRO_GAME=chat"}, {"REPRO_BY=script"}}),
            {{"REPRO_GAME=login", "REPRO_BY=script", "REPRO_REFOCUS=1"}}),
     Clients::Optimised, "REPRO survived ("},
    {"domodal-old-parent-handler-destroys-dialog",
     {{"REPRO_HOW=self"}, {"REPRO_HOW=own"}, {"REPRO_HOW=desktop"}, {"REPRO_HOW=fail"}, {"REPRO_HOW=none"}},
     Clients::Both, "; the tabs' handler fired 1 time(s)"},
};

// The same by real keys and buttons on the client's own display.
const ReproGame kKeysHeardRealInputGames[] = {
    {"box-hidden-by-own-key-handler-still-edits",
     {{"REPRO_BY=xdotool", "REPRO_HOW=panel", "REPRO_KEY=enter"},
      {"REPRO_BY=xdotool", "REPRO_HOW=box", "REPRO_KEY=backspace"}},
     Clients::Optimised, "REPRO sent 'hello'"},
    {"greyed-button-pressed-then-enabled-never-hears-gotfocus", {{"REPRO_BY=xdotool", "REPRO_BUTTON=left"}},
     Clients::Optimised, "OK clicked true"},
    {"script-move-target-taken-away-by-handler-gets-keys",
     {{"REPRO_BY=xdotool", "REPRO_AT=lostkeys", "REPRO_WHAT=hide"}}, Clients::Optimised, "REPRO after the move: "},
    {"holder-under-panel-disabled-alone-keys-skip-desktop", {{"REPRO_BY=xdotool", "REPRO_HOW=press"}},
     Clients::Optimised, "D:PreviewKeyDown(Esc)"},
    {"realistic-forms-real-input",
     Combinations({{"REPRO_GAME=login", "REPRO_GAME=dialog", "REPRO_GAME=chat"}, {"REPRO_BY=xdotool"}}),
     Clients::Optimised, "REPRO survived ("},
};

// Each on a display of its own when it plays for real (FocusMoveGameTest).
INSTANTIATE_TEST_SUITE_P(KeysHeard, FocusMoveGameTest, ::testing::ValuesIn(kKeysHeardGames), ReproTestName);
INSTANTIATE_TEST_SUITE_P(KeysHeardRealInput, FocusMoveGameTest, ::testing::ValuesIn(kKeysHeardRealInputGames),
                         ReproTestName);

// --- real input through the window ------------------------------------------------------------------

// Real wheel notches over a control reach it; a finger held still before
// the lift flings nothing, while a fling (REPRO_HOLD=0) still glides.
const ReproGame kRealInputGames[] = {
    {"wheel-never-reaches-ui", {{}}},
    {"touch-scroll-glides-after-finger-held-still", {{"REPRO_HOLD=0.5"}, {"REPRO_HOLD=1"}, {"REPRO_HOLD=0"}}},
};

class RealInputGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(RealInputGameTest, EndsSoundInEveryVariant) { RunReproGameOnItsDisplay(GetParam(), m_Game.Path()); }

INSTANTIATE_TEST_SUITE_P(ScriptFaults, RealInputGameTest, ::testing::ValuesIn(kRealInputGames), ReproTestName);

// A small game played through its window as a player plays it, with real
// keys, clicks, drags, wheel notches and a finger (data/real-input-play,
// whose table of steps says what each does): every step's input lands
// where the player meant it, and the game says so step by step.
TEST_F(ClientProcessTest, AGamePlayedWithRealInputGetsEachKeyClickDragAndNotchWhereThePlayerMeantIt) {
  EngineTest::VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty());
  const std::string game = m_Game.Path() + "/play";
  CopyTree(std::string(ENGINE_TEST_DATA_DIR) + "/real-input-play", game);
  const ChildResult r = RunChild({GAMECLIENT_PATH}, game,
                                 {"DISPLAY=" + display.Name(), "ENGINE_NO_MESSAGE_BOX=1", "SDL_AUDIODRIVER=dummy"}, 300000);
  EXPECT_EQ(r.status, 0) << Tail(r.out + r.err);
  std::istringstream lines(r.out);
  std::string line;
  int played = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("PLAY ok: ", 0) == 0) ++played;
    if (line.rfind("PLAY WRONG: ", 0) == 0) ADD_FAILURE() << line;
  }
  EXPECT_GT(played, 0);
  EXPECT_NE(r.out.find("PLAY done: "), std::string::npos) << Tail(r.out + r.err);
  EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << Tail(r.err);
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << Tail(r.err);
}

// --- the framework's I/O answers: server frames, file copies, fonts, HTTP ---

// What a game gets back from the framework: a compressed frame whose text is
// empty reaches its handler, a copy of a missing file ends at -1 with a
// warning, a font whose file is missing is named and draws in the default
// face, and an HTTP error status is one the game can read. Both clients;
// each run on a display of its own (the font game looks at its window),
// with a free port for the servers the games start.
const ReproGame kFrameworkAnswerGames[] = {
    {"compressed-empty-message-dropped", {{}}, Clients::Both, "REPRO survived (7=\"\" 8=\"after\" 9=\"\")"},
    {"copy-of-missing-file-reports-done", {{}}, Clients::Both, "nothere.txt to out2.txt: there is no such file; Progress reads -1"},
    {"missing-font-file-silent", {{}}, Clients::Both, "ui/res.xml:3:32: warning: no font file 'fonts/title.ttf'"},
    {"http-error-status-reads-as-success", {{"REPRO_STATUS=500"}, {"REPRO_STATUS=404"}, {"REPRO_STATUS=200"}},
     Clients::Both, "REPRO survived"},
};

class FrameworkAnswerGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(FrameworkAnswerGameTest, EndsSoundInEveryVariant) {
  ReproGame game = GetParam();
  for (std::vector<std::string>& variant : game.variants)
    variant.push_back("REPRO_PORT=" + std::to_string(EngineTest::HttpTestServer::UnusedPort()));
  RunReproGameOnItsDisplay(game, m_Game.Path());
}

INSTANTIATE_TEST_SUITE_P(ScriptFaults, FrameworkAnswerGameTest, ::testing::ValuesIn(kFrameworkAnswerGames),
                         ReproTestName);

// --- particles in a moved node, and the messages of loads that stop ---------------------------

// An emitter inside a moved world node draws its particles where the node
// is, in every position type; straight in the scene (REPRO_NEST=0) as
// before. The game takes a picture of its own window (ImageMagick's import
// and python3 with PIL, which the system's python3 has: it comes first on
// the PATH).
const ReproGame kParticleGames[] = {
    {"particles-in-moved-node-drawn-off",
     Combinations({{"REPRO_TYPE=0", "REPRO_TYPE=1", "REPRO_TYPE=2"}, {"REPRO_NEST=1", "REPRO_NEST=0"}}),
     Clients::Optimised, "particle pixels centred on"},
};

class MovedNodeParticleGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(MovedNodeParticleGameTest, DrawsTheParticlesWhereTheEmitterIs) {
  ReproGame game = GetParam();
  const char* path = std::getenv("PATH");
  for (std::vector<std::string>& variant : game.variants)
    variant.push_back(std::string("PATH=/usr/bin:/bin") + (path ? std::string(":") + path : std::string()));
  RunReproGameOnItsDisplay(game, m_Game.Path());
}

INSTANTIATE_TEST_SUITE_P(ScriptFaults, MovedNodeParticleGameTest, ::testing::ValuesIn(kParticleGames), ReproTestName);

// A resource and a scheme file that stop their loads, under pcall: the
// script gets the readable line, not the engine's internal report.
TEST_F(ClientProcessTest, ALoadThatStopsUnderPcallGivesTheScriptTheReadableLine) {
  RunReproGame({"load-error-under-pcall-internal-report", {{}}, Clients::Both,
                "LoadSchemeXML\tfalse\tui/bad-scheme.xml:2:3: a child element UISystem does not know: 'Desktp' "
                "(did you mean 'Desktop'?)"},
               m_Game.Path());
}

// The same load not caught ends the game with the report, whose last line
// leads with the script's line and holds the file's place and the English
// once; the line printed where the load stopped comes first.
TEST_F(ClientProcessTest, ALoadThatStopsUncaughtEndsTheGameWithItsPlaceOnce) {
  EngineTest::TempDir game;
  game.Write("ui/bad.xml",
             "<Resource>\n  <Group Name=\"B\">\n    <Storyboard Name=\"NoP2\" TargetType=\"UIControl\">\n"
             "      <KeyFrame KeyTime=\"0\" InterpolationType=\"Spline\" P1=\"X:0 Y:0\"/>\n    </Storyboard>\n"
             "  </Group>\n</Resource>\n");
  game.Write("main.lua", "function Init()\n  UISystem.Instance():LoadResourceXML('ui/bad.xml')\nend\n");
  const ChildResult r =
      RunChild({GAMECLIENT_PATH}, game.Path(), {"ENGINE_NO_MESSAGE_BOX=1", "SDL_AUDIODRIVER=dummy"}, 120000);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string line =
      "ui/bad.xml:4:7: a Spline KeyFrame without the attribute P2, "
      "which gives its second control point";
  const size_t printed = r.err.find(line + "\n");
  const size_t report = r.err.find("main.lua:2: " + line + ", in Init");
  EXPECT_NE(printed, std::string::npos) << r.err;
  EXPECT_NE(report, std::string::npos) << r.err;
  EXPECT_LT(printed, report) << r.err;
  EXPECT_EQ(r.err.find("An exception has been thrown"), std::string::npos) << r.err;
}

// --- what the binding layer says of a script's wrong calls, and key characters ---

// Enter and Ctrl+Enter from the real keyboard into a text box, as the Keys
// section of docs/THINGS_TO_KNOW.md says: when Enter goes down, Ctrl held
// or not, the box raises its own KeyCharEvent 10 (with VKEY_RETURN), which
// stays with it, and types its line feed; the window's character 13
// follows a plain Enter only, and rises to the desktop.
TEST_F(ClientProcessTest, RealEnterRaisesTheBoxsOwnLineFeedCharacterAsTheKeysSectionSays) {
  const std::string logged = TypeIntoTextBoxGame(R"(
function OnBoxChar(args) Log('box char ' .. args.m_ScanCode .. ' ' .. args.m_VirtualCode) end
function OnDesktopChar(args) Log('desktop char ' .. args.m_ScanCode) end
function OnBoxKeyUp(args) Log('up ' .. args.m_VirtualCode .. ': ' .. #box.Text) end
function Subscribe()
  box:SubscribeScriptedEvent('UIControl::KeyCharEvent', 'OnBoxChar')
  desktop:SubscribeScriptedEvent('UIControl::KeyCharEvent', 'OnDesktopChar')
  box:SubscribeScriptedEvent('UIControl::KeyUpEvent', 'OnBoxKeyUp')
end)",
                                                 {"Return", "ctrl+Return"}, "up 13: 2");
  EXPECT_EQ(logged,
            "box char 10 13\nbox char 13 0\ndesktop char 13\nup 13: 1\n"  // Enter
            "box char 10 13\nup 17: 2\nup 13: 2\n");                        // Ctrl+Enter
}

// --- the pointer, its buttons, drags and tooltips ---------------------------------------------------

// A button held over the world reads down, the pointer reads its pixel
// exactly, a right click during a left drag leaves the drag to end at the
// left release, and a big clipped control's tooltip opens on the screen.
const ReproGame kPointerGames[] = {
    {"button-held-over-world-reads-up", {{}, {"REPRO_ON=control"}}},
    {"pointer-reads-a-hair-short", {{}}},
    {"right-click-during-drag-strands-it", {{}}},
    {"tooltip-of-large-clipped-control-off-screen", {{}}},
};

class PointerGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(PointerGameTest, EndsSoundInEveryVariant) { RunReproGame(GetParam(), m_Game.Path()); }

INSTANTIATE_TEST_SUITE_P(ScriptFaults, PointerGameTest, ::testing::ValuesIn(kPointerGames), ReproTestName);


// --- scroll panels, the wheel, and presses over disabled children ----------------------------------

// A drag from a locked (disabled) level scrolls the map, and the wheel over
// a disabled row the list (REPRO_DIS=0: nothing disabled); a wheel notch
// moves a scrolled panel's content SmallChange pixels however little it
// overflows.
const ReproGame kScrollGames[] = {
    {"scroll-panel-deaf-over-disabled-child",
     Combinations({{"REPRO_PARENT=TouchScrollPanel", "REPRO_PARENT=ScrollablePanel"}, {"REPRO_DIS=1", "REPRO_DIS=0"}})},
    {"wheel-notch-shrinks-with-small-overflow",
     Combinations({{"REPRO_CONTENT=500", "REPRO_CONTENT=828"}, {"REPRO_HOW=wheel"}}), Clients::Both,
     "the content moved 20.0 px, expected 20.0"},
};

class ScrollGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(ScrollGameTest, EndsSoundInEveryVariant) { RunReproGame(GetParam(), m_Game.Path()); }

INSTANTIATE_TEST_SUITE_P(ScriptFaults, ScrollGameTest, ::testing::ValuesIn(kScrollGames), ReproTestName);


// --- the window's size and the pointer's coordinates ------------------------------------------------

// After ChangeWinSize(800, 600) the interface is pressed where it is drawn
// (the game photographs its window with ImageMagick and clicks it with
// xdotool); the real pointer dragged past the window's left and top edges,
// the button held, reads left of and above the window (the game starts
// xdotool itself).
const ReproGame kWindowSizeGames[] = {
    {"resized-window-pointer-lands-beside-drawing", {{}}},
    {"pointer-past-left-edge-wraps", {{}}},
};

INSTANTIATE_TEST_SUITE_P(WindowSize, RealInputGameTest, ::testing::ValuesIn(kWindowSizeGames), ReproTestName);

// A client that cannot reach a display says so in one line: which display
// it tried (or that DISPLAY is unset) and what to do, and ends with 1.
TEST_F(ClientProcessTest, AClientThatCannotReachADisplaySaysWhichInOneLine) {
  m_Game.Write("main.lua", "function Init() AppFramework.Instance():Terminate() end\n");
  // A display number no server has taken (far above those virtual displays
  // take), so that no test started meanwhile serves it.
  int number = 60000;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
         std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
    ++number;
  const std::string name = ":" + std::to_string(number);
  const std::string runSh = "run the game with scripts/run.sh, which starts a virtual one.\n";
  const struct {
    std::string display;
    std::string said;
  } cases[] = {
      {"DISPLAY", "No display to open the window on: DISPLAY is not set. Start an X server and set DISPLAY to it, or " +
                      runSh},
      {"DISPLAY=" + name, "Cannot open the window on the display \"" + name +
                              "\" (DISPLAY): no X server answers there. Start one there, or unset DISPLAY and " + runSh},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    const ChildResult r =
        RunChild({GAMECLIENT_PATH}, m_Game.Path(), {c.display, "ENGINE_NO_MESSAGE_BOX=1", "SDL_AUDIODRIVER=dummy"}, 60000);
    EXPECT_EQ(r.status, 1);
    // The sanitized client's leak check may add its table of suppressions.
    EXPECT_EQ(r.err.substr(0, r.err.find("-----------------------------------------------------\nSuppressions used:")),
              c.said);
    EXPECT_EQ(r.out, "");
  }
}

// --- rich text rows, and what the engine hands the driver each frame ---------------------------------

// A shown chat log at its cap takes a line a frame and its memory levels
// off, where the driver once kept a vertex store of every flush (240 kB and
// more for each line): with fewer lines kept, hidden, scrolled instead of
// fed, without AutoScrollEnd, and in a longer run held to a tighter limit.
// The sanitized client plays it with no quarantine, which would hold all
// that is freed. A backlog fed a line a frame stacks its rows apart, in
// both clients.
const ReproGame kRichTextRowGames[] = {
    {"shown-chat-log-memory-grows-per-line",
     {{},
      {"REPRO_MAX=300"},
      {"REPRO_SHOWN=0"},
      {"REPRO_HOW=scroll"},
      {"REPRO_AUTOEND=0"},
      {"REPRO_MAX=100", "REPRO_ADDS=600", "REPRO_LIMIT_MB=8"}},
     Clients::Optimised},
    {"shown-chat-log-memory-grows-per-line",
     {{"ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0:quarantine_size_mb=0"}},
     Clients::Sanitized},
    {"rich-text-rows-overlap-after-append", {{}}},
};

class RichTextRowGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(RichTextRowGameTest, EndsSoundInEveryVariant) { RunReproGame(GetParam(), m_Game.Path()); }

INSTANTIATE_TEST_SUITE_P(ScriptFaults, RichTextRowGameTest, ::testing::ValuesIn(kRichTextRowGames),
                         [](const ::testing::TestParamInfo<ReproGame>& info) {
                           return ReproTestName(info) +
                                  (info.param.clients == Clients::Sanitized ? "_sanitized" : "");
                         });

// --- downloads, script files, XML texts and the version line ---------------------------------------

// docs/NETWORK.md's download game against a web server on 127.0.0.1: the
// first answer is cut short after 1,000 of its 3,000 bytes (18), the send
// again asks for the rest and makes the file whole, and the next send of
// the whole file gets 416, each as the page says. Then the same game
// against a server that answers the send for the rest with the whole file
// (200): its bar shows the file's 3,000 bytes, not the 1,000 held on top
// of them.
TEST_F(ClientProcessTest, TheNetworkPagesDownloadGameResumesACutFileAsThePageSays) {
  EngineTest::TempDir game;
  const PageGame made = ReadPageGame("docs/NETWORK.md", game);
  ASSERT_EQ(made.games.size(), 2u);
  ASSERT_EQ(made.games[1].printed.size(), 3u);
  std::string patch(3000, '\0');
  for (size_t i = 0; i < patch.size(); ++i) patch[i] = char('a' + i % 26);
  game.Write("main.lua", made.games[1].mainLua);
  for (const bool ranges : {true, false}) {
    SCOPED_TRACE(ranges ? "the rest sent as asked" : "the whole file sent again");
    EngineTest::HttpTestServer server([&patch, ranges](const EngineTest::HttpExchange& r) {
      EngineTest::HttpReply reply = EngineTest::HttpTestServer::ServeContent(r, patch);
      if (r.Header("range").empty()) reply.sentBytes = 1000;
      if (!ranges && r.Header("range") == "bytes=1000-") reply = EngineTest::HttpReply{200, {}, patch};
      return reply;
    });
    const ChildResult r = RunChild({GAMECLIENT_PATH}, game.Path(),
                                   {"ENGINE_NO_MESSAGE_BOX=1", "HTTP_PORT=" + std::to_string(server.Port())}, 60000);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> printed = made.games[1].printed;
    if (!ranges) printed[1] = "whole: 3000 bytes, 3000 in this send";
    ExpectPrintedInOrder(printed, r);
    std::vector<std::string> asked;
    for (const EngineTest::HttpExchange& request : server.Requests()) asked.push_back(request.Header("range"));
    EXPECT_EQ(asked, (std::vector<std::string>{"", "bytes=1000-", "bytes=3000-"}));
  }
}

// A downloaded page (a manual beginning with "<html>") arrives whole, in
// both clients. The case's REPRO_URL names a server on 127.0.0.1 that
// serves the folder's manual.html from memory: its run.sh serves the very
// file the game downloads onto, which the download's own set-up empties.
TEST_F(ClientProcessTest, ADownloadedFileThatBeginsWithHtmlArrivesWhole) {
  const std::string manual = EngineTest::ReadFile(std::string(ENGINE_TEST_DATA_DIR) +
                                                  "/script-faults/downloaded-html-file-loses-its-start/manual.html");
  EngineTest::HttpTestServer server([&manual](const EngineTest::HttpExchange&) {
    return EngineTest::HttpReply{200, {{"Content-Type", "text/html"}}, manual};
  });
  RunReproGame({"downloaded-html-file-loses-its-start", {{"REPRO_URL=" + server.Url("/manual.html")}}, Clients::Both,
                "REPRO download: status 200, error 0, 136 bytes on disk, 136 sent"},
               m_Game.Path());
}

// The launcher cases' site (their server.py): /files/NAME the file, ranges
// honoured; /moved/CODE/NAME and /movedport/CODE/NAME a redirect with an
// HTML page to the file here or on `otherPort`; /drop/NAME the file's head
// and no byte of it; anything else a 404 page.
EngineTest::HttpReply LauncherSite(const EngineTest::HttpExchange& r, const std::string& file, int otherPort) {
  std::vector<std::string> parts;
  std::istringstream path(r.target);
  for (std::string part; std::getline(path, part, '/');)
    if (!part.empty()) parts.push_back(part);
  const std::string kind = parts.empty() ? "" : parts[0];
  const std::string name = parts.empty() ? "" : parts.back();
  if ((kind == "moved" || kind == "movedport") && parts.size() == 3) {
    const std::string to = (kind == "movedport" ? "http://127.0.0.1:" + std::to_string(otherPort) : "") + "/files/" + name;
    return {std::stoi(parts[1]), {{"Location", to}}, "<html><body>Moved to <a href='" + to + "'>" + to + "</a></body></html>\n"};
  }
  if (kind == "files") return EngineTest::HttpTestServer::ServeContent(r, file);
  if (kind == "drop") {
    EngineTest::HttpReply reply{200, {}, file};
    reply.sentBytes = 0;
    return reply;
  }
  return {404, {}, "<html><body>404 no such file: " + name + "</body></html>\n"};
}

// A download moved by its server (to another path, or to another host of a
// content network, resumed) holds the final answer's bytes alone, and a new
// download that fails before any byte leaves no file. Both clients.
TEST_F(ClientProcessTest, ADownloadFollowsItsRedirectAndAFailedOneLeavesNoFile) {
  std::string file;
  for (int i = 1; i <= 125; ++i) {
    char line[32];
    std::snprintf(line, sizeof(line), "line %05d of the patch\n", i);
    file += line;
  }
  EngineTest::HttpTestServer mirror([&file](const EngineTest::HttpExchange& r) { return LauncherSite(r, file, 0); });
  EngineTest::HttpTestServer site(
      [&file, &mirror](const EngineTest::HttpExchange& r) { return LauncherSite(r, file, mirror.Port()); });
  const std::vector<std::string> where = {"REPRO_BASE=" + site.Url(""), "REPRO_PORT2=" + std::to_string(mirror.Port()),
                                          "REPRO_DEAD=http://127.0.0.1:" +
                                              std::to_string(EngineTest::HttpTestServer::UnusedPort())};
  const auto with = [&where](std::vector<std::string> variant) {
    variant.insert(variant.end(), where.begin(), where.end());
    return variant;
  };
  RunReproGame({"redirect-body-written-into-download",
                {with({"REPRO_CODE=302", "REPRO_TO=path"}), with({"REPRO_CODE=307", "REPRO_TO=port", "REPRO_RESUME=1"})}},
               m_Game.Path());
  RunReproGame({"failed-new-download-leaves-empty-file", {with({"REPRO_HOW=404"}), with({"REPRO_HOW=noserver"})}},
               m_Game.Path());
}

// A script file whose run failed runs again at the next call; a cut XML
// text, from a string or a file, gives a second result that names the
// fault's place; a version file's whole first line comes back without its
// carriage return; every text file, main.lua first, reads the same with a
// byte-order mark in front, and a script folder's slipped name is told.
// Both clients.
const ReproGame kFileAnswerGames[] = {
    {"failed-script-file-answers-true-after", {{}}, Clients::Both,
     "REPRO failing then retried: first raised true, second true true, runs 2"},
    {"xml-parse-of-cut-text-reports-nothing", {{}}, Clients::Both,
     "REPRO file: table, second result cut_save.xml:1:36: not a well-formed XML text: Failed to read Element name"},
    {"app-file-content-cut-at-nine-characters", {{}}, Clients::Both, "REPRO 1.2.3\\r\\n reads 1.2.3\n"},
    {"byte-order-mark-text-files", {{}}, Clients::Both,
     "main.lua:77: warning: no script folder 'shops/' (did you mean 'shop/'?); no script is run\n"},
};

class FileAnswerGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(FileAnswerGameTest, EndsSoundInEveryVariant) { RunReproGame(GetParam(), m_Game.Path()); }

INSTANTIATE_TEST_SUITE_P(ScriptFaults, FileAnswerGameTest, ::testing::ValuesIn(kFileAnswerGames), ReproTestName);

// --- packages: a download cut short, and songs streamed from a package ---------------------------

// A launcher loads a downloaded package cut short (at every length the
// game tries) while it runs with its own: Load answers false with a line
// that names the file and what is wrong, the package loaded before serves
// on after every refusal, and a whole one then loads. Both clients: the
// set's memory changes hands only once the new one has read.
TEST_F(ClientProcessTest, ACutPackageIsRefusedAndThePackageLoadedBeforeServesOn) {
  const std::string game = m_Game.Path() + "/cut-package-load-raises-and-unloads";
  std::filesystem::copy(std::string(ENGINE_TEST_DATA_DIR) + "/script-faults/cut-package-load-raises-and-unloads", game,
                        std::filesystem::copy_options::recursive);
  const std::vector<std::vector<std::string>> variants = {
      {}, {"REPRO_PCALL=1"}, {"REPRO_CUTS=0,3,4,20,24,91,92,95,227,228,4095,4096,7000,7724"}};
  for (const std::vector<std::string>& variant : variants) {
    std::vector<std::string> environment = {"ENGINE_NO_MESSAGE_BOX=1", "SDL_AUDIODRIVER=dummy"};
    environment.insert(environment.end(), variant.begin(), variant.end());
    SCOPED_TRACE(variant.empty() ? "as it is" : variant[0]);
    const ChildResult r = RunChild({GAMECLIENT_PATH}, game, environment, 120000);
    const std::string said = r.out + r.err;
    EXPECT_EQ(r.status, 0) << Tail(said);
    EXPECT_NE(said.find("REPRO survived"), std::string::npos) << Tail(said);
    EXPECT_EQ(said.find("still serves ui/game.xml: false"), std::string::npos) << Tail(said);
    // Named where the game made the call.
    EXPECT_NE(said.find(": warning: FileSystem:Load answers false: " + game + "/cut.pkg does not read (cannot "),
              std::string::npos)
        << Tail(said);
    EXPECT_NE(said.find("\nmain.lua:"), std::string::npos) << Tail(said);
  }
}

// A song select screen starts each of four 7 MB songs as a stream from the
// game's package, which its run.sh packs with the pkgtool beside the
// client: every start answers a source and the game ends well. How long a
// start takes is the benchmark pair BM_StreamStartFromPackage's question,
// not a test's; that the entry is read as it plays, SoundManagerTest's.
TEST_F(ClientProcessTest, SongsStreamedFromTheGamesPackageStartEveryTime) {
  if (!RunsHere(Clients::Optimised)) GTEST_SKIP() << "a question of the optimised client";
  const std::string game = m_Game.Path() + "/stream-from-package-stalls-frame";
  std::filesystem::copy(std::string(ENGINE_TEST_DATA_DIR) + "/script-faults/stream-from-package-stalls-frame", game,
                        std::filesystem::copy_options::recursive);
  const ChildResult r = RunChild({"/bin/bash", game + "/run.sh", GAMECLIENT_PATH}, game, {}, 240000);
  const std::string said = r.out + r.err;
  EXPECT_EQ(r.status, 0) << Tail(said);
  EXPECT_NE(said.find("REPRO PlaySound(stream) times (ms), each file twice: "), std::string::npos) << Tail(said);
  EXPECT_EQ(said.find("PlaySound answered nil"), std::string::npos) << Tail(said);
  EXPECT_EQ(said.find("the first run wrote no songs"), std::string::npos) << Tail(said);
  EXPECT_EQ(said.find("pkgtool could not pack"), std::string::npos) << Tail(said);
}

}  // namespace

namespace {

// --- the mouse's other buttons, a touch's trail, drag cancels and tree rows --------------------------

// The middle button pressed and let go over a panel with real X input
// reaches it as the other buttons do, and reads held meanwhile; a real
// drag's touches read where they were at their previous dispatch (both
// games start xdotool themselves, on a display of their own).
const ReproGame kPointerRoadRealInputGames[] = {
    {"middle-button-never-reaches-the-interface", {{}}},
    {"touch-previous-location-reads-origin", {{}}},
};

INSTANTIATE_TEST_SUITE_P(PointerRoads, RealInputGameTest, ::testing::ValuesIn(kPointerRoadRealInputGames),
                         ReproTestName);

// A cancel with no drag under way raises nothing (a shop that closes
// builds no second tower); a press or a double click beside a short tree
// row's caption selects and folds no row around it, and one on the caption
// selects that row.
const ReproGame kPointerRoadGames[] = {
    {"cancel-drag-without-drag-replays-last-drop", {{}}},
    {"press-beside-short-tree-row-selects-its-group",
     {{}, {"REPRO_CLICKS=2"}, {"REPRO_AT=caption"}, {"REPRO_AT=caption", "REPRO_CLICKS=2"}}},
};

INSTANTIATE_TEST_SUITE_P(PointerRoads, PointerGameTest, ::testing::ValuesIn(kPointerRoadGames), ReproTestName);
// --- text, shown values, data binding, combo boxes, ranges, masked boxes ------------------------------

// A control's text keeps what follows a byte that is no UTF-8 (a label and
// a text box); showing a bound float leaves the game's field as it was; a
// masked box copies and cuts nothing; a combo box shows no removed choice
// and tells a refill's drop; a shrunk range brings its value inside (a
// scroll bar and a track bar); a flag shown by DDX_BOOL reads "false".
const ReproGame kShownValueGames[] = {
    {"label-text-lost-after-a-bad-byte", {{}, {"REPRO_CLASS=TextBox"}}},
    {"data-bind-update-rounds-the-games-own-number", {{}}},
    {"masked-text-box-copies-the-plain-password", {{}}},
    {"combo-box-shows-a-removed-choice", {{}}},
    {"range-shrink-leaves-value-outside", {{}}},
    {"script-value-text-shows-nothing-for-false", {{}}},
};

class ShownValueGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(ShownValueGameTest, EndsSoundInEveryVariant) { RunReproGame(GetParam(), m_Game.Path()); }

INSTANTIATE_TEST_SUITE_P(ScriptFaults, ShownValueGameTest, ::testing::ValuesIn(kShownValueGames), ReproTestName);


// --- the frame loop: timers, the first step, render step order, the frame rate ---------------------

// A timer an earlier timer's handler destroys in the same update fires no
// more (once and repeating); the first frame's step starts when Init has
// returned, not before main.lua loaded; a raised Priority orders the steps
// from the next frame; FPS counts the frames of a real second in slow
// motion, in a pause and fast forward. Both clients.
const ReproGame kFrameLoopGames[] = {
    {"timer-destroyed-by-earlier-timer-still-fires", {{}, {"REPRO_ONCE=0"}}},
    {"first-frame-step-counts-start-up", {{}}},
    {"render-step-priority-change-ignored", {{}}, Clients::Both, "the steps run: ui,world"},
    {"frame-rate-counted-in-scaled-time", {{}, {"REPRO_SCALE=0"}, {"REPRO_SCALE=4"}}},
};

class FrameLoopGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(FrameLoopGameTest, EndsSoundInEveryVariant) { RunReproGame(GetParam(), m_Game.Path()); }

INSTANTIATE_TEST_SUITE_P(ScriptFaults, FrameLoopGameTest, ::testing::ValuesIn(kFrameLoopGames), ReproTestName);

// A busy machine delivers real input late: a drag whose release comes 15 s
// after its moves still ends sound. The game once gave up at 12 s of game
// time ("no drag arrived"); it waits for the release itself, by the wall
// clock. An xdotool that holds its lone release back stands in for the
// load.
TEST_F(ClientProcessTest, ARealDragWhoseReleaseComesLateStillEndsSound) {
  m_Game.Write("slow-xdotool/xdotool", "#!/bin/sh\n[ \"$*\" = \"mouseup 1\" ] && sleep 15\nexec /usr/bin/xdotool \"$@\"\n");
  const std::string bin = m_Game.Path() + "/slow-xdotool";
  std::filesystem::permissions(bin + "/xdotool", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  RunReproGameOnItsDisplay({"pointer-past-left-edge-wraps",
                            {{"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")}},
                            Clients::Optimised,
                            "REPRO survived (released at"},
                           m_Game.Path());
}

// --- grey copies of atlas cells, storyboard key frames, scene node type names -----------------------

// A grey copy of an icon cut from a sheet, away from its corner, shows the
// icon's own pixels (from the icon's name and from the file and the area
// alike); a storyboard's key frame at time 0 is heard once per play and
// once per round of a cycle.
const ReproGame kVisualsGames[] = {
    {"grey-copy-of-an-atlas-cell-greys-the-wrong-picture", {{}}, Clients::Both,
     "REPRO at the icon's centre (Image.AlphaHit): Icon opaque, GreyFromSource opaque, GreyFromArea opaque"},
    {"storyboard-first-key-frame-event-twice", {{}}, Clients::Both, "REPRO blinking key frames heard: 12 0 12 0 12 0"},
};

class VisualsGameTest : public ClientProcessTest, public ::testing::WithParamInterface<ReproGame> {};

TEST_P(VisualsGameTest, EndsSoundInEveryVariant) { RunReproGame(GetParam(), m_Game.Path()); }

INSTANTIATE_TEST_SUITE_P(ScriptFaults, VisualsGameTest, ::testing::ValuesIn(kVisualsGames), ReproTestName);

// CreateSceneNode("Sprit") answers nil and says so on standard error, at
// main.lua's line, with the type meant: the game's run.sh starts its own
// virtual display and judges what the client wrote.
TEST_F(ClientProcessTest, AnUnknownSceneNodeTypeIsNamedWithTheTypeMeant) {
  const std::string game = m_Game.Path() + "/unknown-scene-node-type-silent";
  std::filesystem::copy(std::string(ENGINE_TEST_DATA_DIR) + "/script-faults/unknown-scene-node-type-silent", game,
                        std::filesystem::copy_options::recursive);
  const ChildResult r = RunChild({"/bin/bash", game + "/run.sh", GAMECLIENT_PATH}, game, {"DISPLAY"}, 120000);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "REPRO survived\n") << r.err;
  const std::string said = EngineTest::ReadFile(game + "/err.txt");
  EXPECT_NE(said.find("MARK-1\nmain.lua:9: warning: no scene node type 'Sprit' (did you mean 'Sprite'?); "
                      "CreateSceneNode answers nil\nMARK-2\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
  EXPECT_EQ(EngineTest::ReadFile(game + "/out.txt"), "node\tnil\n");
}

}  // namespace

// --- fights off the main thread: a fight that fails, and one that never returns ---------------------

namespace {

// A fight whose script fails reads as failed, with an empty result, and not
// as the good fight before it; its error is on standard error with its file
// and line.
TEST_F(ClientProcessTest, AFightThatFailsReadsFailedWithAnEmptyResult) {
  RunReproGame({"failed-fight-reads-success-and-last-result", {{}}, Clients::Both,
                "fight/fight.lua:2: no unit u99 in the table, in the fight's GenerateFightResult\n"
                "first fight: winner 1 after 1 hits; failing fight: success=false result=''"},
               m_Game.Path());
}

// A fight that never returns: closing the window (SIGTERM) ends the client
// within a few seconds; loading the fight scripts again while it runs
// (REPRO_LOAD=1) stops no frame. The client is closed once its 40th frame
// came.
TEST_F(ClientProcessTest, AFightThatNeverReturnsHoldsNeitherTheFramesNorTheClose) {
  const std::string game = m_Game.Path() + "/endless-fight-keeps-client-after-close";
  CopyTree(std::string(ENGINE_TEST_DATA_DIR) + "/script-faults/endless-fight-keeps-client-after-close", game);
  for (const char* load : {"REPRO_LOAD=0", "REPRO_LOAD=1"}) {
    SCOPED_TRACE(load);
    const ChildResult r = RunChild({GAMECLIENT_PATH}, game, {"ENGINE_NO_MESSAGE_BOX=1", "SDL_AUDIODRIVER=dummy", load},
                                   120000, SignalAfter("REPRO frame 40", SIGTERM));
    EXPECT_EQ(r.status, 0) << Tail(r.err);
    EXPECT_GE(r.secondsAfterAction, 0.0);
    EXPECT_LT(r.secondsAfterAction, 3.0 + kExitAllowance) << Tail(r.err);
    EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << Tail(r.err);
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << Tail(r.err);
  }
}


// A fight no stop reaches: its script inside a finalizer (__gc), where Lua
// runs no hook, during the fight or as the fight state closes, and the
// finalizer of an engine reference replaced by the script. The close gives
// up on it after a while, says so, and the client ends with 0 all the same.
TEST_F(ClientProcessTest, AFightStuckWhereNoStopReachesItIsLeftAndTheClientEnds) {
  m_Game.Write("main.lua", R"(
local app, fights = AppFramework.Instance(), FightResultManager.Instance()
local frames = 0
function Step()
  frames = frames + 1
  if frames == 5 then fights:GenerateFightResult(1, os.getenv("REPRO_HOW")) end
  if frames > 5 and fights.FightResultData == "in" and not said then
    said = true
    io.stderr:write("REPRO the fight is in\n")
  end
end
function Init()
  RecursivelyLoadLuaScript("fight/", true)
  app:CreateScriptRenderStep("main"):SetUpdateFunc(nil, "Step")
end)");
  m_Game.Write("fight/fight.lua", R"(
local function spin() while true do end end
local function arrived() FightResultManager.Instance():SetFightResultData("in") end
function GenerateFightResult(n, how)
  collectgarbage("stop")  -- no finalizer runs before the fight says it is in
  if how == "collected" then
    for i = 1, 100 do getmetatable(newproxy(true)).__gc = spin end
    arrived()
    collectgarbage()
  elseif how == "at-close" then
    Kept = newproxy(true)
    getmetatable(Kept).__gc = spin
    arrived()
    spin()
  else
    getmetatable(FightResultManager.Instance()).__gc = spin
    arrived()
    collectgarbage()
    spin()
  end
end)");
  for (const char* how : {"REPRO_HOW=collected", "REPRO_HOW=at-close", "REPRO_HOW=engine-reference"}) {
    SCOPED_TRACE(how);
    const ChildResult r = RunChild({GAMECLIENT_PATH}, m_Game.Path(), {"ENGINE_NO_MESSAGE_BOX=1", "SDL_AUDIODRIVER=dummy", how},
                                   120000, SignalAfter("REPRO the fight is in", SIGTERM));
    EXPECT_EQ(r.status, 0) << Tail(r.err);
    EXPECT_GE(r.secondsAfterAction, 0.0);
    EXPECT_LT(r.secondsAfterAction, 3.0 + kExitAllowance) << Tail(r.err);
    EXPECT_NE(r.err.find("FightResultManager: the fight thread has not stopped 2 s after the close"), std::string::npos)
        << Tail(r.err);
    EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << Tail(r.err);
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << Tail(r.err);
  }
}

// --- a name a game writes on an engine object that its class lacks ----------------------------------

// A control's property misspelt (`label.Txet`) or taken from the scene
// nodes (`cell.Visible`) is named at the script's line with the property
// meant, and a game's own field (`slot.itemId`) is kept without a word: the
// game's run.sh plays it on a display of its own and reads the client's
// standard error between the game's marks. In both clients.
TEST_F(ClientProcessTest, AMisspeltPropertyIsNamedWhereItIsWrittenAndAGamesOwnFieldIsNot) {
  const std::string game = m_Game.Path() + "/misspelt-property-stored-silently";
  std::filesystem::copy(std::string(ENGINE_TEST_DATA_DIR) + "/script-faults/misspelt-property-stored-silently", game,
                        std::filesystem::copy_options::recursive);
  const ChildResult r = RunChild({"/bin/bash", game + "/run.sh", GAMECLIENT_PATH}, game, {}, 180000);
  const std::string said = EngineTest::ReadFile(game + "/err.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("REPRO survived"), std::string::npos) << r.out << said;
  EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
}

// A game played on the sanitized client with leaks on, and no suppressions
// given as the suite gives them, ends without a leak report: the system
// libraries' leaks (D-Bus's buffers, opened beneath the window) are passed
// over by the client itself, and the engine's own would still be told.
TEST_F(ClientProcessTest, TheSanitizedClientPassesOverTheSystemLibrariesLeaksByItself) {
  if (!RunsHere(Clients::Sanitized)) GTEST_SKIP() << "a question of the sanitized client";
  m_Game.Write("main.lua", "function Init() print('ran') AppFramework.Instance():Terminate() end\n");
  const ChildResult r = RunChild({GAMECLIENT_PATH}, m_Game.Path(),
                                 {"ENGINE_NO_MESSAGE_BOX=1", "SDL_AUDIODRIVER=dummy", "LSAN_OPTIONS",
                                  "ASAN_OPTIONS=detect_leaks=1"},
                                 60000);
  EXPECT_EQ(r.status, 0) << Tail(r.err);
  EXPECT_NE(r.out.find("ran"), std::string::npos) << Tail(r.err);
  EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << Tail(r.err);
  EXPECT_EQ(r.err.find("Suppressions used"), std::string::npos) << Tail(r.err);
}

}  // namespace
