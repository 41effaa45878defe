#include "PlatformEvents.h"

#include <SDL.h>

#include <signal.h>

#include <array>
#include <atomic>
#include <deque>

#include "CorvaneStringUtil.h"
#include "PlatformKeys.h"
#include "PlatformWindowRegistry.h"

namespace Platform {
namespace {

struct InputState {
  // Virtual key each held scancode went down as (0: not held). Releases
  // report the code of their press, even when NumLock changed meanwhile.
  std::array<uint8_t, SDL_NUM_SCANCODES> heldAs{};
  std::array<uint8_t, 256> toggled{};
  uint32_t buttons = 0;  // MK_ mouse bits
  uint16_t lockMods = 0;  // SDL's Caps/Num/Scroll bits of the last key event
  bool minimized = false;
  bool quitPosted = false;
  int quitCode = 0;
  std::deque<Message> waiting;
};

InputState& State() {
  static InputState state;
  return state;
}

// Set by the stop signals; the loop's WM_QUIT clears `stopPending` so that
// it comes once, while the request itself stays for the message box.
std::atomic<bool> g_StopRequested{false};
std::atomic<bool> g_StopPending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flags are set in a signal handler");

void OnStopSignal(int) { RequestStop(); }

// SIGPIPE is caught rather than ignored: the write that raised it fails
// with EPIPE all the same, but an ignored signal stays ignored across exec,
// and the programs the client starts (a game's io.popen, the URL opener,
// the message box) must end by it as any program does when its reader goes.
void OnBrokenPipe(int) {}

bool Held(int scancode) { return State().heldAs[static_cast<size_t>(scancode)] != 0; }

bool ShiftDown() { return Held(SDL_SCANCODE_LSHIFT) || Held(SDL_SCANCODE_RSHIFT); }
bool CtrlDown() { return Held(SDL_SCANCODE_LCTRL) || Held(SDL_SCANCODE_RCTRL); }
bool AltDown() { return Held(SDL_SCANCODE_LALT) || Held(SDL_SCANCODE_RALT); }

uint32_t MouseKeyFlags() {
  uint32_t flags = State().buttons;
  if (ShiftDown()) flags |= MK_SHIFT;
  if (CtrlDown()) flags |= MK_CONTROL;
  return flags;
}

uint32_t ButtonFlag(int sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return MK_LBUTTON;
    case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
    case SDL_BUTTON_RIGHT: return MK_RBUTTON;
    case SDL_BUTTON_X1: return MK_XBUTTON1;
    case SDL_BUTTON_X2: return MK_XBUTTON2;
    default: return 0;
  }
}

SDL_Window* WindowOf(uint32_t windowId) {
  SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  return window ? window : MainSdlWindow();
}

void Post(uint32_t id, uintptr_t wParam, intptr_t lParam) {
  Message m;
  m.message = id;
  m.wParam = wParam;
  m.lParam = lParam;
  State().waiting.push_back(std::move(m));
}

void PostChar(uint32_t codePoint, std::string bytes) {
  Message m;
  m.message = WM_CHAR;
  m.wParam = codePoint;
  m.text = std::move(bytes);
  State().waiting.push_back(std::move(m));
}

void PostMouse(uint32_t id, uintptr_t wParam, int x, int y, intptr_t lParam) {
  Message m;
  m.message = id;
  m.wParam = wParam;
  m.lParam = lParam;
  m.x = x;
  m.y = y;
  State().waiting.push_back(std::move(m));
}

void PostText(const char* text) {
  const std::string s(text);
  size_t i = 0;
  while (i < s.size()) {
    const size_t start = i;
    const uint32_t cp = Corvane::StringUtil::DecodeUtf8(s, i);
    PostChar(cp, cp == 0xFFFD && i - start == 1 ? std::string("\xEF\xBF\xBD") : s.substr(start, i - start));
  }
}

// The character a key press types without the input method, as Windows'
// message translation makes it, but none for Ctrl with Enter or Backspace:
// a text box types Enter's line feed and deletes at the key-down, so the
// 10 and 127 Windows sends after them were a second line feed and a DEL.
// 0 for none.
int ControlCharacter(int vk, bool ctrl, bool alt) {
  if (alt) return 0;  // Alt combinations become system characters, which the shell never reads
  switch (vk) {
    case VK_BACK: return ctrl ? 0 : 8;
    case VK_TAB: return ctrl ? 0 : 9;
    case VK_RETURN: return ctrl ? 0 : 13;
    case VK_ESCAPE: return 27;
    default: break;
  }
  if (ctrl && vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
  return 0;
}

void TranslateKey(const SDL_KeyboardEvent& key) {
  InputState& state = State();
  const int sc = key.keysym.scancode;
  if (sc <= 0 || sc >= SDL_NUM_SCANCODES) return;
  const bool down = key.type == SDL_KEYDOWN;
  const uint16_t mod = key.keysym.mod;
  state.lockMods = mod & (KMOD_CAPS | KMOD_NUM | KMOD_SCROLL);

  const KeyCodes codes = MapKey(sc, key.keysym.sym, (mod & KMOD_NUM) ? unsigned(KEYMOD_NUMLOCK) : 0u);
  uint8_t& heldAs = state.heldAs[static_cast<size_t>(sc)];
  const int vk = (!down && heldAs != 0) ? heldAs : codes.virtualKey;
  if (vk == 0) return;

  const bool isAlt = sc == SDL_SCANCODE_LALT || sc == SDL_SCANCODE_RALT;
  if (down) {
    if (heldAs == 0) state.toggled[static_cast<size_t>(vk)] ^= 1;
    heldAs = static_cast<uint8_t>(vk);
  } else {
    heldAs = 0;
  }
  const bool alt = isAlt || AltDown() || (mod & KMOD_ALT);
  const bool ctrl = CtrlDown() || (mod & KMOD_CTRL);
  const bool system = (alt && !ctrl) || vk == VK_F10;

  uint32_t lParam = 1u | (static_cast<uint32_t>(codes.scanCode & 0x7F) << 16);
  if (codes.scanCode & 0x80) lParam |= 1u << 24;
  if (alt) lParam |= 1u << 29;
  if (!down || key.repeat) lParam |= 1u << 30;
  if (!down) lParam |= 1u << 31;

  Message m;
  m.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  m.wParam = static_cast<uintptr_t>(vk);
  m.lParam = static_cast<intptr_t>(lParam);
  m.scanCode = codes.scanCode;
  m.repeat = key.repeat != 0;
  state.waiting.push_back(std::move(m));

  if (down) {
    const int c = ControlCharacter(vk, ctrl, alt);
    if (c != 0) PostChar(static_cast<uint32_t>(c), std::string(1, static_cast<char>(c)));
  }
}

void TranslateWindowEvent(const SDL_WindowEvent& w) {
  InputState& state = State();
  switch (w.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!state.minimized) {
        state.minimized = true;
        Post(WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED: {
      state.minimized = false;
      int width = 0, height = 0;
      if (SDL_Window* window = WindowOf(w.windowID)) SDL_GetWindowSize(window, &width, &height);
      Post(WM_SIZE, SIZE_RESTORED, MakeLParam(width, height));
      break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // A resize of a window that is shown reports itself as Windows does.
      if (!state.minimized) Post(WM_SIZE, SIZE_RESTORED, MakeLParam(w.data1, w.data2));
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: Post(WM_SETFOCUS, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Post(WM_KILLFOCUS, 0, 0); break;
    case SDL_WINDOWEVENT_LEAVE: Post(WM_MOUSELEAVE, 0, 0); break;
    default: break;
  }
}

void TranslateWheel(const SDL_MouseWheelEvent& wheel) {
  int dx = wheel.x, dy = wheel.y;
  if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
  int screenX = wheel.mouseX, screenY = wheel.mouseY;
  if (SDL_Window* window = WindowOf(wheel.windowID)) {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    screenX += wx, screenY += wy;
  }
  const uint32_t flags = MouseKeyFlags();
  const intptr_t where = MakeLParam(screenX, screenY);
  if (dy != 0) PostMouse(WM_MOUSEWHEEL, MakeWParam(int(flags), dy * WHEEL_DELTA), wheel.mouseX, wheel.mouseY, where);
  if (dx != 0) PostMouse(WM_MOUSEHWHEEL, MakeWParam(int(flags), dx * WHEEL_DELTA), wheel.mouseX, wheel.mouseY, where);
}

void TranslateButton(const SDL_MouseButtonEvent& b) {
  const uint32_t flag = ButtonFlag(b.button);
  if (flag == 0) return;
  const bool down = b.type == SDL_MOUSEBUTTONDOWN;
  if (down) {
    State().buttons |= flag;
  } else {
    State().buttons &= ~flag;
  }
  uint32_t id = 0;
  uint32_t high = 0;
  switch (flag) {
    case MK_LBUTTON: id = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case MK_RBUTTON: id = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case MK_MBUTTON: id = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default:
      id = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
      high = flag == MK_XBUTTON1 ? XBUTTON1 : XBUTTON2;
      break;
  }
  PostMouse(id, MakeWParam(int(MouseKeyFlags()), int(high)), b.x, b.y, MakeLParam(b.x, b.y));
}

void Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: Post(WM_DESTROY, 0, 0); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(e.key); break;
    case SDL_TEXTINPUT: PostText(e.text.text); break;
    case SDL_MOUSEMOTION:
      PostMouse(WM_MOUSEMOVE, MouseKeyFlags(), e.motion.x, e.motion.y, MakeLParam(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(e.button); break;
    case SDL_MOUSEWHEEL: TranslateWheel(e.wheel); break;
    default: break;
  }
}

bool QueueRunning() { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }

uint32_t MainWindowId() {
  SDL_Window* window = MainSdlWindow();
  return window ? SDL_GetWindowID(window) : 0;
}

bool Push(SDL_Event& e) {
  if (!QueueRunning()) return false;
  e.common.timestamp = SDL_GetTicks();
  return SDL_PushEvent(&e) == 1;
}

}  // namespace

bool InitEventQueue() { return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0; }

void ShutdownEventQueue() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

bool PeekMessage(Message& out) {
  InputState& state = State();
  if (g_StopPending.exchange(false)) {
    out = Message();
    out.message = WM_QUIT;
    return true;
  }
  if (state.waiting.empty() && QueueRunning()) {
    // Pump and take rather than SDL_PollEvent: polling may answer "empty" at
    // its end-of-pump marker while events still wait behind it.
    SDL_PumpEvents();
    SDL_Event e;
    while (state.waiting.empty() && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      Translate(e);
    }
  }
  if (!state.waiting.empty()) {
    out = std::move(state.waiting.front());
    state.waiting.pop_front();
    return true;
  }
  if (state.quitPosted) {
    state.quitPosted = false;
    out = Message();
    out.message = WM_QUIT;
    out.wParam = static_cast<uintptr_t>(state.quitCode);
    return true;
  }
  return false;
}

void PostQuitMessage(int exitCode) {
  State().quitPosted = true;
  State().quitCode = exitCode;
}

void InstallStopSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Once only: the next signal finds the default action, which ends the
  // process however busy its main thread is.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // A write to a peer that has gone (the X server killed under the client, a
  // closed socket) must come back as an error its caller reports, not end
  // the process silently: the display's loss has its own message and exit.
  struct sigaction broken {};
  broken.sa_handler = &OnBrokenPipe;
  sigemptyset(&broken.sa_mask);
  broken.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &broken, nullptr);
}

void RequestStop() {
  g_StopRequested.store(true);
  g_StopPending.store(true);
}

bool StopRequested() { return g_StopRequested.load(); }

int16_t GetKeyState(int virtualKey) {
  const InputState& state = State();
  if (virtualKey <= 0 || virtualKey > 0xFF) return 0;
  bool down = false;
  switch (virtualKey) {
    case VK_LBUTTON: down = state.buttons & MK_LBUTTON; break;
    case VK_RBUTTON: down = state.buttons & MK_RBUTTON; break;
    case VK_MBUTTON: down = state.buttons & MK_MBUTTON; break;
    case VK_XBUTTON1: down = state.buttons & MK_XBUTTON1; break;
    case VK_XBUTTON2: down = state.buttons & MK_XBUTTON2; break;
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU: down = Held(ScancodeForVirtualKey(virtualKey)); break;
    default:
      for (uint8_t heldAs : state.heldAs) {
        if (heldAs == virtualKey) {
          down = true;
          break;
        }
      }
      break;
  }
  int toggled = state.toggled[static_cast<size_t>(virtualKey)] & 1;
  if (virtualKey == VK_CAPITAL) toggled = (state.lockMods & KMOD_CAPS) ? 1 : 0;
  if (virtualKey == VK_NUMLOCK) toggled = (state.lockMods & KMOD_NUM) ? 1 : 0;
  if (virtualKey == VK_SCROLL) toggled = (state.lockMods & KMOD_SCROLL) ? 1 : 0;
  return static_cast<int16_t>((down ? 0x8000 : 0) | toggled);
}

bool IsKeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

bool IsWindowMinimized() { return State().minimized; }

void ResetInputState() {
  State() = InputState();
  g_StopRequested.store(false);
  g_StopPending.store(false);
  if (QueueRunning()) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

namespace Synthetic {

bool PushMouseMove(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = MainWindowId();
  e.motion.x = x;
  e.motion.y = y;
  return Push(e);
}

bool PushMouseButton(int sdlButton, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = MainWindowId();
  e.button.button = static_cast<uint8_t>(sdlButton);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return Push(e);
}

bool PushClick(int x, int y) {
  return PushMouseButton(SDL_BUTTON_LEFT, true, x, y) && PushMouseButton(SDL_BUTTON_LEFT, false, x, y);
}

bool PushWheel(int notches, int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = MainWindowId();
  e.wheel.y = notches;
  e.wheel.preciseY = static_cast<float>(notches);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  e.wheel.mouseX = x;
  e.wheel.mouseY = y;
  return Push(e);
}

bool PushKey(int virtualKey, bool down, unsigned keyMods, bool repeat) {
  const int sc = ScancodeForVirtualKey(virtualKey);
  if (sc == 0) return false;
  const auto scancode = static_cast<SDL_Scancode>(sc);
  SDL_Keycode sym = SDL_GetKeyFromScancode(scancode);
  if (sym == SDLK_UNKNOWN) {
    // Without a display SDL has no keymap: letters and digits still need theirs.
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
      sym = SDLK_a + (virtualKey - 'A');
    } else if (virtualKey >= '0' && virtualKey <= '9') {
      sym = virtualKey;
    } else {
      sym = SDL_SCANCODE_TO_KEYCODE(scancode);
    }
  }
  if ((virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9) || virtualKey == VK_DECIMAL) {
    keyMods |= KEYMOD_NUMLOCK;
  }
  uint16_t mod = KMOD_NONE;
  if (keyMods & KEYMOD_SHIFT) mod |= KMOD_LSHIFT;
  if (keyMods & KEYMOD_CTRL) mod |= KMOD_LCTRL;
  if (keyMods & KEYMOD_ALT) mod |= KMOD_LALT;
  if (keyMods & KEYMOD_NUMLOCK) mod |= KMOD_NUM;

  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = MainWindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return Push(e);
}

bool PushKeyStroke(int virtualKey, unsigned keyMods) {
  return PushKey(virtualKey, true, keyMods) && PushKey(virtualKey, false, keyMods);
}

bool PushText(const std::string& utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    // Cut before a character that would not fit, leaving room for the zero.
    size_t end = i;
    while (end < utf8.size()) {
      size_t next = end + 1;
      while (next < utf8.size() && (static_cast<unsigned char>(utf8[next]) & 0xC0) == 0x80) ++next;
      if (next - i > SDL_TEXTINPUTEVENT_TEXT_SIZE - 1) break;
      end = next;
    }
    if (end == i) end = i + 1;  // a malformed run longer than an event: send it byte by byte
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = MainWindowId();
    utf8.copy(e.text.text, end - i, i);
    if (!Push(e)) return false;
    i = end;
  }
  return true;
}

namespace {
bool PushWindowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = MainWindowId();
  e.window.event = static_cast<uint8_t>(id);
  return Push(e);
}
}  // namespace

bool PushMinimize() { return PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); }
bool PushRestore() { return PushWindowEvent(SDL_WINDOWEVENT_RESTORED); }

bool PushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return Push(e);
}

}  // namespace Synthetic

}  // namespace Platform
