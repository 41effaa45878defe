// The program's one window and its OpenGL context. SDL over X11 with GLEW
// over GLX; the window is not resizable and starts centred. The shell reads
// the results and raises its own errors: nothing here throws.
//
//   Platform::Window window;
//   if (!Platform::Window::InitVideo()) ...          // no video at all
//   if (!window.Create(title, 960, 640)) ...         // no window
//   const Platform::GLSetup gl = window.CreateGLContext();
//   if (gl.glewStatus != 0) ... gl.glewError ...     // then the shader flags, then version20
#pragma once

#include <string>

struct SDL_Window;

namespace Platform {

// What creating the context and initialising GLEW gave.
struct GLSetup {
  bool contextCreated = false;   // SDL made the context and made it current
  std::string contextError;      // SDL's reason when it did not
  unsigned glewStatus = 1;       // glewInit's result: 0 (GLEW_OK) or GLEW's error number
  std::string glewError;         // glewGetErrorString of glewStatus ("No error" when 0)
  bool arbVertexShader = false;  // GLEW_ARB_vertex_shader
  bool arbFragmentShader = false;  // GLEW_ARB_fragment_shader
  bool version20 = false;        // glewIsSupported("GL_VERSION_2_0")
};

class Window {
 public:
  Window() = default;
  // Destroys the context and the window and releases the video subsystem
  // taken by Create.
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Starts SDL's video on the X11 driver (GLEW talks GLX). False when there
  // is no display or SDL cannot start; LastError() tells why.
  static bool InitVideo();
  // Whether an X display is configured ($DISPLAY); without one no window
  // can be made and no message box is shown.
  static bool HasDisplay();
  // The display configured ($DISPLAY, ":0"); empty when none is.
  static std::string DisplayName();
  // SDL's last error text.
  static std::string LastError();

  // Makes the window: `title` (UTF-8), a client area of width x height,
  // centred on the primary screen, not resizable, with the GL pixel format
  // (RGB 8/8/8, no alpha, depth 16, no stencil, double-buffered) and an
  // OpenGL 2.x compatibility profile. `hidden` keeps it off the screen (for
  // tests). Starts the video itself when InitVideo was not called. False,
  // with LastError(), when the window cannot be made.
  bool Create(const std::string& title, int width, int height, bool hidden = false);
  bool IsCreated() const { return m_Window != nullptr; }

  // Creates the GL context, makes it current, sets swap interval 0 and
  // initialises GLEW. Without a context GLEW is not called (no GL call before
  // a context exists) and the result reads as GLEW's "Missing GL version".
  GLSetup CreateGLContext();

  // The shell's resize: nothing without a window or when the client area
  // already has this size; otherwise the client area becomes width x height
  // and the outer window is centred on the primary screen.
  void ResizeAndCenter(int width, int height);

  void GetClientSize(int& width, int& height) const;
  // Top-left corner of the client area on the screen.
  void GetClientPosition(int& x, int& y) const;
  // Size of the primary screen.
  static void GetScreenSize(int& width, int& height);
  // Size of the picture the current OpenGL context draws into, whose bottom
  // row is OpenGL's y 0; false without a context made here. The driver takes
  // the window's size for it when the context is made current and when it
  // first draws after a swap, and keeps it until the next swap whatever the
  // window does meanwhile (a window resized before its first swap shows its
  // first frame in a picture of the old size, top rows first). A caller that
  // draws now says so (`drawing`): the size is taken then, once a swap.
  static bool GetCurrentPictureSize(int& width, int& height, bool drawing);

  void SetTitle(const std::string& utf8);
  std::string GetTitle() const;

  // Presents the back buffer.
  void Swap();

  void Minimize();
  void Restore();
  // Minimised as SDL sees the window (the message queue has its own view,
  // IsWindowMinimized, fed by the WM_SIZE messages).
  bool IsMinimized() const;

  SDL_Window* Handle() const { return m_Window; }

 private:
  void Destroy();

  SDL_Window* m_Window = nullptr;
  void* m_Context = nullptr;
  bool m_OwnsVideo = false;
  // The size the driver took for the picture, and whether it takes it anew
  // at the next drawing (after a swap).
  int m_PictureWidth = 0;
  int m_PictureHeight = 0;
  bool m_PictureDue = true;
};

}  // namespace Platform
