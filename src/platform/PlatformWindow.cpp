#include "PlatformWindow.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>

#if defined(ENGINE_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include "PlatformWindowRegistry.h"

namespace Platform {

namespace {
SDL_Window* g_MainWindow = nullptr;
// The window whose context was made current last.
Window* g_DrawingWindow = nullptr;

// GLEW is linked against GLX, so SDL must not pick another driver (or EGL)
// even when the environment asks for one.
void ChooseDriver() {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "0", SDL_HINT_OVERRIDE);
}

void SetGLAttributes() {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

// D-Bus, which SDL opens beneath the video and text input services, keeps a
// buffer of its own for the life of the process. The leak check at exit would
// find it and symbolize its stack to match the system libraries'
// suppressions, a quarter of a second of every start of the sanitized client:
// what the system library allocates here is not the engine's to report.
class SystemAllocations {
 public:
#if defined(ENGINE_ASAN)
  SystemAllocations() { __lsan_disable(); }
  ~SystemAllocations() { __lsan_enable(); }
#else
  SystemAllocations() = default;
#endif
  SystemAllocations(const SystemAllocations&) = delete;
  SystemAllocations& operator=(const SystemAllocations&) = delete;
};

bool InitVideoSubsystem() {
  [[maybe_unused]] SystemAllocations system;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Puts the window's outer rectangle in the middle of the primary screen.
// Without a window manager X11 reports no borders and the client area is the
// outer rectangle.
void Center(SDL_Window* window) {
  int screenW = 0, screenH = 0;
  Window::GetScreenSize(screenW, screenH);
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  const int outerW = width + left + right;
  const int outerH = height + top + bottom;
  SDL_SetWindowPosition(window, (screenW - outerW) / 2 + left, (screenH - outerH) / 2 + top);
}
}  // namespace

SDL_Window* MainSdlWindow() { return g_MainWindow; }
void SetMainSdlWindow(SDL_Window* window) { g_MainWindow = window; }

Window::~Window() { Destroy(); }

bool Window::InitVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  ChooseDriver();
  WatchDisplayConnection();
  return InitVideoSubsystem();
}

bool Window::HasDisplay() { return !DisplayName().empty(); }

std::string Window::DisplayName() {
  const char* display = std::getenv("DISPLAY");
  return display ? display : "";
}

std::string Window::LastError() { return SDL_GetError(); }

bool Window::Create(const std::string& title, int width, int height, bool hidden) {
  Destroy();
  ChooseDriver();
  WatchDisplayConnection();
  if (!InitVideoSubsystem()) return false;
  m_OwnsVideo = true;
  SetGLAttributes();
  const Uint32 flags = SDL_WINDOW_OPENGL | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  m_Window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!m_Window) {
    Destroy();
    return false;
  }
  Center(m_Window);
  // Typed text arrives as SDL text input (WM_CHAR), whatever SDL's default.
  {
    [[maybe_unused]] SystemAllocations system;
    SDL_StartTextInput();
  }
  g_MainWindow = m_Window;
  return true;
}

GLSetup Window::CreateGLContext() {
  GLSetup setup;
  if (m_Window && !m_Context) {
    m_Context = SDL_GL_CreateContext(m_Window);
    if (m_Context && SDL_GL_MakeCurrent(m_Window, m_Context) != 0) {
      SDL_GL_DeleteContext(m_Context);
      m_Context = nullptr;
    }
  }
  if (!m_Context) {
    setup.contextError = m_Window ? SDL_GetError() : "no window";
    setup.glewStatus = GLEW_ERROR_NO_GL_VERSION;
    setup.glewError = reinterpret_cast<const char*>(glewGetErrorString(GLEW_ERROR_NO_GL_VERSION));
    return setup;
  }
  setup.contextCreated = true;
  g_DrawingWindow = this;
  // The driver took the window's size as its picture's when the context was
  // made current.
  SDL_GL_GetDrawableSize(m_Window, &m_PictureWidth, &m_PictureHeight);
  m_PictureDue = false;
  // Frames run as fast as the loop turns.
  SDL_GL_SetSwapInterval(0);
  const GLenum status = glewInit();
  setup.glewStatus = status;
  setup.glewError = reinterpret_cast<const char*>(glewGetErrorString(status));
  if (status != GLEW_OK) return setup;
  setup.arbVertexShader = GLEW_ARB_vertex_shader != 0;
  setup.arbFragmentShader = GLEW_ARB_fragment_shader != 0;
  setup.version20 = glewIsSupported("GL_VERSION_2_0") != 0;
  return setup;
}

void Window::ResizeAndCenter(int width, int height) {
  if (!m_Window) return;
  int currentW = 0, currentH = 0;
  SDL_GetWindowSize(m_Window, &currentW, &currentH);
  if (currentW == width && currentH == height) return;
  SDL_SetWindowSize(m_Window, width, height);
  Center(m_Window);
}

void Window::GetClientSize(int& width, int& height) const {
  width = height = 0;
  if (m_Window) SDL_GetWindowSize(m_Window, &width, &height);
}

void Window::GetClientPosition(int& x, int& y) const {
  x = y = 0;
  if (m_Window) SDL_GetWindowPosition(m_Window, &x, &y);
}

void Window::GetScreenSize(int& width, int& height) {
  SDL_Rect bounds{0, 0, 0, 0};
  SDL_GetDisplayBounds(0, &bounds);
  width = bounds.w;
  height = bounds.h;
}

bool Window::GetCurrentPictureSize(int& width, int& height, bool drawing) {
  width = height = 0;
  Window* window = g_DrawingWindow;
  if (!window || !window->m_Context || SDL_GL_GetCurrentContext() != window->m_Context) return false;
  if (window->m_PictureDue) {
    SDL_GL_GetDrawableSize(window->m_Window, &width, &height);
    if (!drawing) return true;
    window->m_PictureWidth = width;
    window->m_PictureHeight = height;
    window->m_PictureDue = false;
  }
  width = window->m_PictureWidth;
  height = window->m_PictureHeight;
  return true;
}

void Window::SetTitle(const std::string& utf8) {
  if (m_Window) SDL_SetWindowTitle(m_Window, utf8.c_str());
}

std::string Window::GetTitle() const { return m_Window ? SDL_GetWindowTitle(m_Window) : std::string(); }

void Window::Swap() {
  if (!m_Window) return;
  SDL_GL_SwapWindow(m_Window);
  m_PictureDue = true;
}

void Window::Minimize() {
  if (m_Window) SDL_MinimizeWindow(m_Window);
}

void Window::Restore() {
  if (m_Window) SDL_RestoreWindow(m_Window);
}

bool Window::IsMinimized() const {
  return m_Window && (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::Destroy() {
  if (g_DrawingWindow == this) g_DrawingWindow = nullptr;
  if (m_Context) {
    SDL_GL_MakeCurrent(m_Window, nullptr);
    SDL_GL_DeleteContext(m_Context);
    m_Context = nullptr;
  }
  if (m_Window) {
    if (g_MainWindow == m_Window) g_MainWindow = nullptr;
    SDL_DestroyWindow(m_Window);
    m_Window = nullptr;
  }
  if (m_OwnsVideo) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_OwnsVideo = false;
  }
}

}  // namespace Platform
