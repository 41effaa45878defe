#include "GlimmetGLESRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "CorvaneMath.h"
#include "CorvaneMemoryManager.h"
#include "GlimmetGLESCamera.h"
#include "GlimmetGLESTexture.h"
#include "PlatformWindow.h"

using Corvane::Rect;
using Corvane::Size;
using Corvane::Vector2;
using Corvane::Vector3;

namespace Glimmet {

namespace {

// A byte offset into the bound buffer object, in the pointer argument that
// GL's buffer-sourced calls take for it.
const void* BufferOffset(uintptr_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Lines that error reports of the renderer have always named.
constexpr int kLineCompileShader = 374;
constexpr int kLineAddressModeU = 455;
constexpr int kLineAddressModeV = 477;
constexpr int kLineLinkProgram = 560;

// The sources also compile as OpenGL ES 2.0 shaders. Each shader gets its
// own copy of the text, put together from these pieces.
const char kVaryings[] = R"(#ifdef GL_ES
varying mediump vec2 v_TexCoord;
varying lowp vec4 v_Color;
#else
varying vec2 v_TexCoord;
varying vec4 v_Color;
#endif
)";

const char kVertexInputs[] = R"(attribute vec4 a_Position;
attribute vec2 a_TexCoord;
attribute vec4 a_Diffuse;
uniform mat4 u_MVPMatrix;
)";

// The user-interface shader makes the vertex's own z its normalised depth.
const char kUIVertexMain[] = R"(void main()
{
    gl_Position = u_MVPMatrix * a_Position;
    gl_Position.z = a_Position.z * gl_Position.w;
    v_TexCoord = a_TexCoord;
    v_Color = a_Diffuse;
}
)";

const char kSceneVertexMain[] = R"(void main()
{
    gl_Position = u_MVPMatrix * a_Position;
    v_TexCoord = a_TexCoord;
    v_Color = a_Diffuse;
}
)";

const char kFragmentInputs[] = R"(#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D u_Texture;
uniform float u_UseTex;
)";

const char kNormalFragmentMain[] = R"(void main()
{
    bool useTex = (u_UseTex > 0.0);
    if (useTex)
        gl_FragColor = texture2D(u_Texture, v_TexCoord) * v_Color;
    else
        gl_FragColor = v_Color;
}
)";

const char kGrayFragmentMain[] = R"(void main()
{
    bool useTex = (u_UseTex > 0.0);
    vec4 kcolor;
    if (useTex)
        kcolor = texture2D(u_Texture, v_TexCoord) * v_Color;
    else
        kcolor = v_Color;
    float value = kcolor.r * 0.3 + kcolor.g * 0.59 + kcolor.b * 0.11;
    kcolor.r = value;
    kcolor.g = value;
    kcolor.b = value;
    gl_FragColor = kcolor;
}
)";

// BlendFactor order.
constexpr GLenum kBlendFactors[] = {GL_ZERO,
                                    GL_ONE,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_SRC_ALPHA_SATURATE};
constexpr int kBlendFactorCount = int(sizeof(kBlendFactors) / sizeof(kBlendFactors[0]));

GLenum ToGLBlendFactor(int factor) {
  return factor >= 0 && factor < kBlendFactorCount ? kBlendFactors[factor] : GLenum(-1);
}

GLint ToGLFilter(int filter) { return filter == ITexture::FT_Linear ? GL_LINEAR : GL_NEAREST; }

// Further from the window's corner than any window reaches, in pixels.
constexpr double kFarEdge = 16777216.0;
// An edge is first put on a grid of this many steps a pixel, as the
// rasteriser places a quad's corners.
constexpr double kSubpixelSteps = 256.0;

// One side of a clip box in whole pixels, from its two edges in window
// pixels (either order): its low edge and its length. Each edge goes to its
// nearest pixel edge on its own, so two boxes that share an edge share it
// on screen, with no row between them and none drawn twice, whatever the
// rest of either box. The same edge comes out of two controls' transforms
// and the camera's mapping a hair apart: on the subpixel grid first, a
// half pixel stays a half pixel and rounds the same way in both. The
// corners follow the controls' transforms, which scripts scale and turn: an
// edge beyond kFarEdge is held there, so that a box scaled past the int
// range still covers what it covers of the window; a side with an edge that
// is no number (NaN or infinite) has length 0 and clips everything away.
void ScissorSide(float edge, float otherEdge, GLint& start, GLsizei& size) {
  if (!std::isfinite(edge) || !std::isfinite(otherEdge)) {
    start = 0;
    size = 0;
    return;
  }
  const auto pixelEdge = [](float at) {
    const double steps = std::floor(std::clamp(double(at), -kFarEdge, kFarEdge) * kSubpixelSteps + 0.5);
    return Corvane::Math::ITrunc(std::floor(steps / kSubpixelSteps + 0.5));
  };
  start = pixelEdge(std::min(edge, otherEdge));
  size = std::max(0, pixelEdge(std::max(edge, otherEdge)) - start);
}

// What a failed compile or link has to say: the driver's log, or a note
// that it gave none (the failure is reported either way).
template <typename GetLength, typename GetLog>
std::string ReadInfoLog(GLuint object, GetLength getLength, GetLog getLog) {
  GLint length = 0;
  getLength(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 1) return "the driver gave no log";
  std::vector<char> log(size_t(length) + 1, '\0');
  getLog(object, length, nullptr, log.data());
  return std::string(log.data());
}

}  // namespace

GLESRenderer::GLESRenderer() {
  try {
    DetectCompressionSupport();
    CreateShaders();
  } catch (...) {
    DestroyShaders();
    throw;
  }
  m_pVertices = static_cast<Vertex*>(Corvane::MemoryManager::Malloc(sizeof(Vertex) * VERTEX_ARRAY_SIZE));
  if (!m_pVertices) {
    DestroyShaders();
    CORVANE_THROW("GLESRenderer: no memory for the vertex array");
  }
  std::memset(static_cast<void*>(m_pVertices), 0, sizeof(Vertex) * VERTEX_ARRAY_SIZE);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  m_MaxTextureSize = maxSize;
  m_BlendCache = {-1, -1};
  SetBlendFunc(BF_SRC_ALPHA, BF_ONE_MINUS_SRC_ALPHA);
  ResetSamplerState();
  CreateBuffers();
  m_bIndexedQuads = true;
}

GLESRenderer::~GLESRenderer() {
  Corvane::MemoryManager::Free(m_pVertices);
  m_pVertices = nullptr;
  DestroyBuffers();
  DestroyShaders();
}

void GLESRenderer::CreateBuffers() {
  glGenBuffers(1, &m_VertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Vertex) * kStreamVertices), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  m_StreamNext = 0;
  constexpr int kQuads = VERTEX_ARRAY_SIZE / 4;
  static_assert(kQuads * 4 <= 65536, "quad indices are 16-bit");
  std::vector<GLushort> indices(size_t(kQuads) * 6);
  for (int q = 0; q < kQuads; ++q) {
    const GLushort first = GLushort(q * 4);
    GLushort* out = &indices[size_t(q) * 6];
    out[0] = first;
    out[1] = GLushort(first + 3);
    out[2] = GLushort(first + 1);
    out[3] = GLushort(first + 2);
    out[4] = GLushort(first + 3);
    out[5] = first;
  }
  glGenBuffers(1, &m_QuadIndexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GLESRenderer::DestroyBuffers() {
  for (unsigned int* name : {&m_VertexBuffer, &m_QuadIndexBuffer}) {
    if (*name) glDeleteBuffers(1, name);
    *name = 0;
  }
}

void GLESRenderer::OnLostDevice() { DestroyBuffers(); }

void GLESRenderer::OnResetDevice() {
  // A new context took the old one's program and buffer names with it; a
  // reset on the same context (a script may ask for one) would otherwise
  // leave the old buffers behind. Programs are only ever made anew.
  for (unsigned int* name : {&m_VertexBuffer, &m_QuadIndexBuffer})
    if (*name && !glIsBuffer(*name)) *name = 0;
  DestroyBuffers();
  for (ShaderProgram& record : m_Programs) record = ShaderProgram();
  CreateBuffers();
  CreateShaders();
  m_BlendCache = {-1, -1};
  SetBlendFunc(BF_SRC_ALPHA, BF_ONE_MINUS_SRC_ALPHA);
  ResetSamplerState();
  for (ITexture* texture = ITexture::GetFirstTexture(); texture; texture = texture->GetNextTexture())
    texture->Recreate();
}

void GLESRenderer::ApplyDefaultState() {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
}

void GLESRenderer::SetClearColor(float red, float green, float blue, float alpha) {
  glClearColor(red, green, blue, alpha);
}

void GLESRenderer::ClearFrame() {
  // The first drawing after a swap, where the driver takes the picture's size.
  PictureHeight(true);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLESRenderer::SetViewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }

float GLESRenderer::PictureHeight(bool drawing) const {
  // OpenGL's row 0 is the bottom of the picture it draws into, whose top row
  // is the window's: its own height, whatever size a script told the
  // renderer or the window took since the picture was made, keeps a
  // viewport's top (and so the pointer mapped through it) at the window's.
  int width = 0, height = 0;
  if (Platform::Window::GetCurrentPictureSize(width, height, drawing)) return float(height);
  return m_WinSize.height;
}

void GLESRenderer::ApplyViewport(const Rect& viewport) { SetGLViewport(viewport, false); }

void GLESRenderer::SetGLViewport(const Rect& r, bool drawing) {
  // A script sets the viewport and the window size it is measured in: NaN
  // or vast corners are held to the int range (NaN as 0) rather than cast.
  using Corvane::Math;
  glViewport(Math::ITrunc(r.left), Math::ITrunc(PictureHeight(drawing) - r.bottom), Math::ITrunc(r.right - r.left),
             Math::ITrunc(r.bottom - r.top));
}

ICamera* GLESRenderer::CreateCamera() { return new GLESCamera(); }

ICamera* GLESRenderer::CreateUICamera() { return new GLESUICamera(); }

Size GLESRenderer::GetMaxTextureSize() const { return Size(float(m_MaxTextureSize), float(m_MaxTextureSize)); }

ITexture* GLESRenderer::NewTexture() { return new GLESTexture(); }

ITexture* GLESRenderer::NewTextureRef(void* handle, unsigned width, unsigned height) {
  return new GLESTextureRef(handle, width, height);
}

int GLESRenderer::WriteItemVertices(Vertex* vertices, const RenderItem& item, const Vector2& origin,
                                    ITexture* texture) {
  if (item.Kind & RenderItem::KIND_TRIANGLE_BIT) return IRenderer::WriteItemVertices(vertices, item, origin, texture);
  // What WriteVertex does for each corner, with the texture asked for its
  // size once.
  const float width = texture ? float(texture->Width()) : 0.0f;
  const float height = texture ? float(texture->Height()) : 0.0f;
  for (int c = 0; c < 4; ++c) {
    Vertex& v = vertices[c];
    const Vector3& p = item.Quad.Corners[c];
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.color = item.Colors[c];
    if (texture) {
      v.u = (item.TexCoords[c].x + origin.x) / width;
      v.v = 1.0f - (item.TexCoords[c].y + origin.y) / height;
    }
  }
  return 4;
}

void GLESRenderer::WriteVertex(Vertex* vertex, const Vector3& position, const Vector2& texCoord,
                               const Vector2& origin, uint32_t color, ITexture* texture) {
  vertex->x = position.x;
  vertex->y = position.y;
  vertex->z = position.z;
  vertex->color = color;
  if (texture) {
    vertex->u = (texCoord.x + origin.x) / float(texture->Width());
    vertex->v = 1.0f - (texCoord.y + origin.y) / float(texture->Height());
  }
}

int GLESRenderer::ConvertBlendFactor(int factor) const {
  for (int i = 0; i < kBlendFactorCount; ++i)
    if (GLenum(factor) == kBlendFactors[i]) return i;
  return -1;
}

void GLESRenderer::SetBlendFunc(int source, int destination) {
  if (m_BlendCache.source == source && m_BlendCache.destination == destination) return;
  m_BlendCache = {source, destination};
  glBlendFunc(ToGLBlendFactor(source), ToGLBlendFactor(destination));
}

void GLESRenderer::ResetSamplerState() {
  for (int& state : m_SamplerCache) state = 2;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GLESRenderer::ApplySamplerState(ITexture* texture) {
  if (!texture) return;
  const int minFilter = texture->GetSamplerState(ITexture::SS_MINFILTER);
  if (minFilter != m_SamplerCache[0]) {
    m_SamplerCache[0] = minFilter;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, ToGLFilter(minFilter));
  }
  const int magFilter = texture->GetSamplerState(ITexture::SS_MAGFILTER);
  if (magFilter != m_SamplerCache[1]) {
    m_SamplerCache[1] = magFilter;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, ToGLFilter(magFilter));
  }
  const GLenum names[2] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
  for (int axis = 0; axis < 2; ++axis) {
    const int mode = texture->GetSamplerState(ITexture::SS_ADDRESSINGMODE_S + axis);
    if (mode == m_SamplerCache[2 + axis]) continue;
    GLint value;
    switch (mode) {
      case ITexture::AM_Wrap:
        value = GL_REPEAT;
        break;
      case ITexture::AM_Mirror:
        value = GL_MIRRORED_REPEAT;
        break;
      case ITexture::AM_Clamp:
        value = GL_CLAMP_TO_EDGE;
        break;
      default:
        if (axis == 0) CORVANE_THROW_AT(kLineAddressModeU, "OpenGL ES does not support this address mode (u)");
        CORVANE_THROW_AT(kLineAddressModeV, "OpenGL ES does not support this address mode (v)");
    }
    m_SamplerCache[2 + axis] = mode;
    glTexParameteri(GL_TEXTURE_2D, names[axis], value);
  }
}

GLuint GLESRenderer::CompileShader(GLuint shader, const char* source) {
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled) return shader;
  const std::string log = ReadInfoLog(
      shader, [](GLuint o, GLenum p, GLint* v) { glGetShaderiv(o, p, v); },
      [](GLuint o, GLsizei n, GLsizei* l, GLchar* t) { glGetShaderInfoLog(o, n, l, t); });
  glDeleteShader(shader);
  CORVANE_THROW_AT(kLineCompileShader, "Error compiling shader: " + log);
}

void GLESRenderer::LinkProgram(ShaderProgram& record) {
  const GLuint program = record.program;
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    const std::string log = ReadInfoLog(
        program, [](GLuint o, GLenum p, GLint* v) { glGetProgramiv(o, p, v); },
        [](GLuint o, GLsizei n, GLsizei* l, GLchar* t) { glGetProgramInfoLog(o, n, l, t); });
    glDeleteProgram(program);
    record = ShaderProgram();
    CORVANE_THROW_AT(kLineLinkProgram, "Error linking program: " + log);
  }
  record.position = glGetAttribLocation(program, "a_Position");
  record.texCoord = glGetAttribLocation(program, "a_TexCoord");
  record.diffuse = glGetAttribLocation(program, "a_Diffuse");
  record.mvpMatrix = glGetUniformLocation(program, "u_MVPMatrix");
  record.texture = glGetUniformLocation(program, "u_Texture");
  record.useTex = glGetUniformLocation(program, "u_UseTex");
}

void GLESRenderer::CreateShaders() {
  const std::string uiVertex = std::string(kVertexInputs) + kVaryings + kUIVertexMain;
  const std::string sceneVertex = std::string(kVertexInputs) + kVaryings + kSceneVertexMain;
  const std::string normalFragment = std::string(kFragmentInputs) + kVaryings + kNormalFragmentMain;
  const std::string grayFragment = std::string(kFragmentInputs) + kVaryings + kGrayFragmentMain;
  const char* vertexSources[ShaderSize] = {uiVertex.c_str(), uiVertex.c_str(), sceneVertex.c_str(),
                                           sceneVertex.c_str()};
  const char* fragmentSources[ShaderSize] = {normalFragment.c_str(), grayFragment.c_str(), normalFragment.c_str(),
                                             grayFragment.c_str()};
  GLuint shaders[2 * ShaderSize] = {};
  // The shader objects only live as long as the programs that hold them.
  auto releaseShaders = [&] {
    for (GLuint& shader : shaders)
      if (shader) glDeleteShader(shader);
  };
  try {
    for (int i = 0; i < ShaderSize; ++i) {
      shaders[2 * i] = glCreateShader(GL_VERTEX_SHADER);
      if (shaders[2 * i]) shaders[2 * i] = CompileShader(shaders[2 * i], vertexSources[i]);
      shaders[2 * i + 1] = glCreateShader(GL_FRAGMENT_SHADER);
      if (shaders[2 * i + 1]) shaders[2 * i + 1] = CompileShader(shaders[2 * i + 1], fragmentSources[i]);
    }
  } catch (...) {
    // The failed shader is deleted already and its slot still names it.
    for (GLuint& shader : shaders)
      if (shader && glIsShader(shader)) glDeleteShader(shader);
    throw;
  }
  for (int i = 0; i < ShaderSize; ++i) {
    m_Programs[i] = ShaderProgram();
    m_Programs[i].program = glCreateProgram();
    if (shaders[2 * i]) glAttachShader(m_Programs[i].program, shaders[2 * i]);
    if (shaders[2 * i + 1]) glAttachShader(m_Programs[i].program, shaders[2 * i + 1]);
  }
  releaseShaders();
  for (ShaderProgram& record : m_Programs) LinkProgram(record);
}

void GLESRenderer::DestroyShaders() {
  for (ShaderProgram& record : m_Programs) {
    if (record.program) glDeleteProgram(record.program);
    record = ShaderProgram();
  }
}

void GLESRenderer::EnableScissor(const Rect& rect) {
  // Without a camera nothing draws, and nothing maps the rectangle.
  const ICamera* camera = GetActiveCamera();
  if (!camera) return;
  const Vector2 a = camera->WorldToScreenPT(Vector3(rect.left, rect.bottom, 0.0f));
  const Vector2 b = camera->WorldToScreenPT(Vector3(rect.right, rect.top, 0.0f));
  GLint x = 0, y = 0;
  GLsizei width = 0, height = 0;
  // The window's y runs up.
  ScissorSide(a.x, b.x, x, width);
  const float bottom = PictureHeight(true);
  ScissorSide(bottom - a.y, bottom - b.y, y, height);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, width, height);
}

void GLESRenderer::DisableScissor() { glDisable(GL_SCISSOR_TEST); }

void GLESRenderer::DetectCompressionSupport() {
  const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const std::string extensions = text ? text : "";
  auto has = [&](const char* name) { return extensions.find(name) != std::string::npos; };
  if (has("GL_IMG_texture_compression_pvrtc")) m_Capabilities.set(CAP_PVRTC);
  if (has("GL_EXT_texture_compression_dxt1") || has("GL_EXT_texture_compression_s3tc")) m_Capabilities.set(CAP_DXT);
  if (has("GL_AMD_compressed_ATC_texture") || has("GL_ATI_texture_compression_atitc")) m_Capabilities.set(CAP_ATC);
}

bool GLESRenderer::LockVertexBuffer(Vertex*& vertices) {
  vertices = m_pVertices;
  return vertices != nullptr;
}

uintptr_t GLESRenderer::UploadVertices(int count) {
  // The store is written where the last flush's vertices ended, and from
  // its start again once the rest of it is too short: it is never given a
  // new store. Re-specifying it (glBufferData) at each flush, as orphaning
  // does, has a software driver allocate a fresh store of the buffer's size
  // every time, and a frame flushes once per clipped control; the process's
  // heap kept hundreds of kilobytes of them a frame for good.
  if (m_StreamNext + count > kStreamVertices) m_StreamNext = 0;
  const uintptr_t base = uintptr_t(m_StreamNext) * sizeof(Vertex);
  glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
  glBufferSubData(GL_ARRAY_BUFFER, GLintptr(base), GLsizeiptr(sizeof(Vertex) * size_t(count)), m_pVertices);
  m_StreamNext += count;
  return base;
}

void GLESRenderer::BindProgram(const ShaderProgram& record, uintptr_t base) {
  glUseProgram(record.program);
  const ICamera* camera = GetActiveCamera();
  // Its own, whatever camera set the last one: the viewport of a camera
  // that follows the window changes with the window, unset.
  SetGLViewport(camera->GetViewport(), true);
  if (record.mvpMatrix >= 0) glUniformMatrix4fv(record.mvpMatrix, 1, GL_FALSE, &camera->GetViewPrjMatrix().m[0][0]);
  // Offsets into the bound vertex buffer, which GL takes in a pointer's
  // place (arithmetic on a null pointer would be undefined).
  if (record.position >= 0) {
    glVertexAttribPointer(GLuint(record.position), 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), BufferOffset(base));
    glEnableVertexAttribArray(GLuint(record.position));
  }
  if (record.texCoord >= 0) {
    glVertexAttribPointer(GLuint(record.texCoord), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), BufferOffset(base + 12));
    glEnableVertexAttribArray(GLuint(record.texCoord));
  }
  if (record.diffuse >= 0) {
    glVertexAttribPointer(GLuint(record.diffuse), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), BufferOffset(base + 20));
    glEnableVertexAttribArray(GLuint(record.diffuse));
  }
}

bool GLESRenderer::BindTexture(const ShaderProgram& record, ITexture* texture) {
  if (!texture) {
    glUniform1f(record.useTex, -1.0f);
    return true;
  }
  glUniform1f(record.useTex, 1.0f);
  // Only an OpenGL texture has a name; a texture reference draws nothing.
  const GLESTexture* gles = dynamic_cast<const GLESTexture*>(texture);
  const GLuint name = gles ? gles->GetTextureName() : 0;
  if (name == 0) return false;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
  glUniform1i(record.texture, 0);
  ApplySamplerState(texture);
  return true;
}

void GLESRenderer::DrawArrays(int first, int count) { glDrawArrays(GL_TRIANGLES, first, count); }

void GLESRenderer::DrawQuads(int first, int count) {
  const GLsizei indices = GLsizei(count / 4 * 6);
  glDrawRangeElements(GL_TRIANGLES, GLuint(first), GLuint(first + count - 1), indices, GL_UNSIGNED_SHORT,
                      BufferOffset(uintptr_t(first / 4 * 6) * sizeof(GLushort)));
}

void GLESRenderer::FlushBatches() {
  if (m_VertexCount == 0 || m_Batches.empty()) return;
  if (!GetActiveCamera()) {
    // Nothing can be drawn; keeping the vertices would let the next items
    // run past the end of the array.
    m_VertexCount = 0;
    m_Batches.clear();
    return;
  }
  if (!m_VertexBuffer) {
    // Lost and not reset yet: there is nothing to draw from.
    m_VertexCount = 0;
    m_Batches.clear();
    return;
  }
  // Every batch of the flush lies in the first m_VertexCount vertices: one
  // copy hands them all over, whatever the number of draws.
  const uintptr_t base = UploadVertices(m_VertexCount);
  int inUse = -1;
  bool indicesBound = false;
  // The texture state of the batch drawn last (a budget flush or a triangle
  // run may split one texture's run into batches that need no new binding).
  const ITexture* bound = nullptr;
  bool boundDraws = false;
  for (const Batch& batch : m_Batches) {
    if (batch.vertexCount == 0) continue;
    if (batch.shaderType < 0 || batch.shaderType >= ShaderSize) continue;
    if (batch.shaderType != inUse) {
      if (inUse >= 0) glUseProgram(0);
      BindProgram(m_Programs[batch.shaderType], base);
      inUse = batch.shaderType;
      bound = nullptr;
      boundDraws = false;
    }
    if (!boundDraws || batch.texture != bound) {
      bound = batch.texture;
      boundDraws = BindTexture(m_Programs[batch.shaderType], batch.texture);
    }
    if (!boundDraws) continue;
    if (!batch.indexedQuads) {
      DrawArrays(batch.firstVertex, batch.vertexCount);
      continue;
    }
    if (!indicesBound) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
      indicesBound = true;
    }
    DrawQuads(batch.firstVertex, batch.vertexCount);
  }
  // Other drawing code (a custom draw) may hand OpenGL client-side arrays
  // and indices of its own.
  if (indicesBound) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (inUse >= 0) glUseProgram(0);
  m_VertexCount = 0;
  m_Batches.clear();
}

void GLESRenderer::DrawImmediate(int shaderType, ITexture* texture) {
  if (m_VertexCount == 0) return;
  if (!GetActiveCamera() || shaderType < 0 || shaderType >= ShaderSize || !m_VertexBuffer) {
    m_VertexCount = 0;
    return;
  }
  m_BlendCache = {-1, -1};
  SetBlendFunc(BF_SRC_ALPHA, BF_ONE_MINUS_SRC_ALPHA);
  ResetSamplerState();
  const ShaderProgram& record = m_Programs[shaderType];
  BindProgram(record, UploadVertices(m_VertexCount));
  if (BindTexture(record, texture)) DrawArrays(0, m_VertexCount);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  m_VertexCount = 0;
}

}  // namespace Glimmet
