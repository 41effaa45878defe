/*
 * Counts the OpenGL calls made while a test runs and gives the test a context, a renderer and a
 * camera to draw with. Two calls are caught by functions defined here, the others by swapping
 * GLEW's function pointers, which works only once the context is open. SetUp therefore opens the
 * context, installs the counters, builds the renderer and zeroes the counts last; TearDown puts
 * the pointers and the working folder back. The counts are globals, so they carry over between
 * tests unless reset.
 */
#include "GLFixture.h"

#include <dlfcn.h>

#include <unistd.h>

#include <cstdlib>

using namespace Glimmet;
using Corvane::Rect;

// The OpenGL 1.1 entry points are linked, not loaded through GLEW: these
// definitions take the renderer's calls, count them and pass them on.
extern "C" {
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  using Fn = void (*)(GLenum, GLint, GLsizei);
  // RTLD_NEXT searches the libraries after this binary, so it finds the library's function; a
  // default lookup could find this definition again and recurse without end. The static does the
  // lookup once, on the first call.
  static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glDrawArrays"));
  ++GlimmetTest::GLCalls::drawArrays;
  real(mode, first, count);
}
void glBlendFunc(GLenum source, GLenum destination) {
  using Fn = void (*)(GLenum, GLenum);
  static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glBlendFunc"));
  ++GlimmetTest::GLCalls::blendFunc;
  real(source, destination);
}
}

namespace GlimmetTest {

int GLCalls::drawArrays = 0;
int GLCalls::drawQuads = 0;
int GLCalls::blendFunc = 0;
int GLCalls::useProgram = 0;
int GLCalls::useProgramZero = 0;
int GLCalls::uploads = 0;
int GLCalls::stores = 0;
long long GLCalls::uploadedBytes = 0;

namespace {
PFNGLDRAWRANGEELEMENTSPROC g_RealDrawRangeElements = nullptr;
void GLAPIENTRY CountingDrawRangeElements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                          const void* indices) {
  ++GLCalls::drawQuads;
  g_RealDrawRangeElements(mode, start, end, count, type, indices);
}
PFNGLBUFFERSUBDATAPROC g_RealBufferSubData = nullptr;
void GLAPIENTRY CountingBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  ++GLCalls::uploads;
  GLCalls::uploadedBytes += size;
  g_RealBufferSubData(target, offset, size, data);
}
PFNGLBUFFERDATAPROC g_RealBufferData = nullptr;
void GLAPIENTRY CountingBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  ++GLCalls::stores;
  g_RealBufferData(target, size, data, usage);
}
PFNGLUSEPROGRAMPROC g_RealUseProgram = nullptr;
void GLAPIENTRY CountingUseProgram(GLuint program) {
  // The conditional yields the counter itself, not a copy, so the increment lands on the chosen
  // one.
  ++(program ? GLCalls::useProgram : GLCalls::useProgramZero);
  g_RealUseProgram(program);
}
}  // namespace

// Construct it after the context is open and keep one alive at a time: a second would take the
// counter for the real function and call itself forever.
CountUseProgram::CountUseProgram() : m_Saved(__glewUseProgram) {
  g_RealUseProgram = m_Saved;
  __glewUseProgram = &CountingUseProgram;
}

CountUseProgram::~CountUseProgram() { __glewUseProgram = m_Saved; }

void GLFixture::OpenContext() {
  // A skip or failed assertion returns from this function only, so callers must check for both
  // before going on.
  if (!Platform::Window::HasDisplay()) GTEST_SKIP() << "no X display";
  ASSERT_TRUE(m_Window.Create("renderer", kWidth, kHeight, true)) << Platform::Window::LastError();
  const Platform::GLSetup gl = m_Window.CreateGLContext();
  ASSERT_TRUE(gl.contextCreated) << gl.contextError;
  ASSERT_EQ(gl.glewStatus, 0u) << gl.glewError;
  glViewport(0, 0, kWidth, kHeight);
}

void GLFixture::SetUp() {
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  m_SavedWorkDir = saved;
  ASSERT_EQ(chdir(m_WorkDir.Path().c_str()), 0);
  OpenContext();
  if (IsSkipped() || HasFatalFailure()) return;
  // The original is kept twice: the global serves the free counting function, which has no fixture
  // to ask, and the member tells TearDown that there is something to restore.
  m_RealDrawRangeElements = __glewDrawRangeElements;
  g_RealDrawRangeElements = m_RealDrawRangeElements;
  __glewDrawRangeElements = &CountingDrawRangeElements;
  m_RealBufferSubData = __glewBufferSubData;
  g_RealBufferSubData = m_RealBufferSubData;
  __glewBufferSubData = &CountingBufferSubData;
  m_RealBufferData = __glewBufferData;
  g_RealBufferData = m_RealBufferData;
  __glewBufferData = &CountingBufferData;
  m_Renderer = std::make_unique<GLESRenderer>();
  m_Renderer->SetWinSize(float(kWidth), float(kHeight));
  // The framework's drawing state.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  m_Desktop = std::make_unique<SizedControl>(float(kWidth), float(kHeight));
  m_Camera = std::make_unique<GLESUICamera>();
  m_Camera->SetOwner(m_Desktop.get());
  m_Camera->SetAspect(float(kWidth) / float(kHeight));
  m_Camera->SetOrthographicSize(kHeight * 0.5f);
  m_Camera->SetViewport(Rect(0, 0, kWidth, kHeight));
  m_Renderer->SetActiveCamera(m_Camera.get());
  Clear();
  // Last, so that setup's own calls are not counted.
  GLCalls::Reset();
}

// Runs even when SetUp stopped early, hence the checks. The renderer goes while the window, a
// member, still holds the context.
void GLFixture::TearDown() {
  m_Camera.reset();
  m_Renderer.reset();
  if (m_RealDrawRangeElements) __glewDrawRangeElements = m_RealDrawRangeElements;
  if (m_RealBufferSubData) __glewBufferSubData = m_RealBufferSubData;
  if (m_RealBufferData) __glewBufferData = m_RealBufferData;
  if (!m_SavedWorkDir.empty()) {
    EXPECT_EQ(chdir(m_SavedWorkDir.c_str()), 0);
  }
}

void GLFixture::Clear() {
  glClearColor(kClear.r / 255.0f, kClear.g / 255.0f, kClear.b / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

Pixel GLFixture::ReadPixel(int x, int y) {
  unsigned char rgba[4] = {0, 0, 0, 0};
  glReadBuffer(GL_BACK);
  // OpenGL counts rows from the bottom: y 0 reads row 639, y 639 reads row 0.
  glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return Pixel{rgba[0], rgba[1], rgba[2]};
}

RenderItem GLFixture::ColorQuad(const Rect& rect, uint32_t color, int shaderType, Image* image) {
  RenderItem item;
  item.Kind = 10;
  item.ShaderType = shaderType;
  item.Quad = Quad3D(rect, 0.0f);
  for (uint32_t& c : item.Colors) c = color;
  item.Image = image;
  if (image) {
    const Corvane::Size size = image->GetSize();
    // Texture coordinates are in image pixels: a 16 x 8 image gives (0,0), (0,8), (16,0), (16,8).
    item.TexCoords[0] = Corvane::Vector2(0, 0);
    item.TexCoords[1] = Corvane::Vector2(0, size.height);
    item.TexCoords[2] = Corvane::Vector2(size.width, 0);
    item.TexCoords[3] = Corvane::Vector2(size.width, size.height);
  }
  return item;
}

// The tolerance is inclusive and per channel: with 1, 254 matches 255 but 253 does not.
testing::AssertionResult PixelNear(const Pixel& a, const Pixel& e, int tolerance) {
  if (std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance && std::abs(a.b - e.b) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "pixel (" << a.r << ", " << a.g << ", " << a.b << "), expected (" << e.r
                                     << ", " << e.g << ", " << e.b << ") +- " << tolerance;
}

}  // namespace GlimmetTest
