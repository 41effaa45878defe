// Shader compile and link failures, and which compressed formats the driver
// offers.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "GLFixture.h"

// Checks shader building and compressed-format detection against the live OpenGL driver. Failure
// cases run twice, the second time with GLEW's query pointers swapped so that the driver seems to
// have no log, and compare the text of the thrown exception. Format bits are compared with the
// extension string, first in this process and then in a child process started with a changed
// environment. The child is this same program, narrowed by a test filter, and it reports back
// through its exit status.
extern char** environ;

using namespace Glimmet;
using namespace GlimmetTest;

namespace {

using Shaders = GLFixture;

// While alive, the shader and program queries report an empty info log.
class SilentDriver {
 public:
  // GLEW calls go through global function pointers, so swapping them here reaches every caller in
  // the program. Only one instance may live at a time: a second would save Shader as the driver's
  // function, and Shader would then call itself without end.
  SilentDriver() : m_Shader(__glewGetShaderiv), m_Program(__glewGetProgramiv) {
    s_Shader = m_Shader;
    s_Program = m_Program;
    __glewGetShaderiv = &Shader;
    __glewGetProgramiv = &Program;
  }
  ~SilentDriver() {
    __glewGetShaderiv = m_Shader;
    __glewGetProgramiv = m_Program;
  }

 private:
  static void GLAPIENTRY Shader(GLuint object, GLenum name, GLint* value) {
    // Only the log length is faked. Compile status still comes from the driver, so a failure is
    // still seen as one.
    if (name == GL_INFO_LOG_LENGTH) *value = 0;
    else s_Shader(object, name, value);
  }
  static void GLAPIENTRY Program(GLuint object, GLenum name, GLint* value) {
    if (name == GL_INFO_LOG_LENGTH) *value = 0;
    else s_Program(object, name, value);
  }
  // Static copies, because OpenGL calls the replacements as plain functions with no object to read
  // from.
  static inline PFNGLGETSHADERIVPROC s_Shader = nullptr;
  static inline PFNGLGETPROGRAMIVPROC s_Program = nullptr;
  PFNGLGETSHADERIVPROC m_Shader;
  PFNGLGETPROGRAMIVPROC m_Program;
};

// Gives an empty string when nothing is thrown, so the searches for expected text then fail. Other
// exception types pass through.
std::string ThrownText(const std::function<void()>& action) {
  try {
    action();
  } catch (const Corvane::Exception& e) {
    return e.what();
  }
  return "";
}

// Compiles, but calls a function nothing defines: only the link fails.
const char kUnresolvedFragment[] = "void missing();\nvoid main() { missing(); gl_FragColor = vec4(1.0); }\n";

GLuint UnlinkableProgram() {
  const GLuint program = glCreateProgram();
  glAttachShader(program, GLESRenderer::CompileShader(glCreateShader(GL_FRAGMENT_SHADER), kUnresolvedFragment));
  return program;
}

TEST_F(Shaders, EveryProgramLinksWithItsInputs) {
  for (int type = 0; type < IRenderer::ShaderSize; ++type) {
    const GLESRenderer::ShaderProgram& p = m_Renderer->GetShaderProgram(type);
    EXPECT_NE(p.program, 0u);
    // OpenGL gives location -1 for an input the linked program doesn't use, so zero is valid.
    EXPECT_GE(p.position, 0);
    EXPECT_GE(p.texCoord, 0);
    EXPECT_GE(p.diffuse, 0);
    EXPECT_GE(p.mvpMatrix, 0);
    EXPECT_GE(p.useTex, 0);
    EXPECT_GE(p.texture, 0);
  }
}

TEST_F(Shaders, CompileAndLinkFailuresThrowWithOrWithoutADriverLog) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "no log" : "driver log");
    // Destroyed at the end of each pass, which puts the driver's functions back.
    std::unique_ptr<SilentDriver> quiet(silent ? new SilentDriver : nullptr);

    const std::string compile = ThrownText(
        [] { GLESRenderer::CompileShader(glCreateShader(GL_VERTEX_SHADER), "this is not a shader"); });
    EXPECT_NE(compile.find("File: GlimmetGLESRenderer\nLine: 374"), std::string::npos) << compile;
    EXPECT_NE(compile.find("Description: Error compiling shader: "), std::string::npos) << compile;
    // Checks both ways: the phrase must appear when silent and be absent when the driver gave a
    // log.
    EXPECT_EQ(compile.find("the driver gave no log") != std::string::npos, silent) << compile;

    GLESRenderer::ShaderProgram record;
    record.program = UnlinkableProgram();
    const std::string link = ThrownText([&] { GLESRenderer::LinkProgram(record); });
    EXPECT_NE(link.find("File: GlimmetGLESRenderer\nLine: 560"), std::string::npos) << link;
    EXPECT_NE(link.find("Description: Error linking program: "), std::string::npos) << link;
    EXPECT_EQ(link.find("the driver gave no log") != std::string::npos, silent) << link;
    EXPECT_EQ(record.program, 0u);
  }
}

bool HasExtension(const char* name) {
  const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // A substring match: the s3tc name is also found inside its _srgb variant, so the override below
  // has to hide both.
  return text && std::string(text).find(name) != std::string::npos;
}

TEST_F(Shaders, CompressionBitsFollowTheExtensionString) {
  EXPECT_EQ(m_Renderer->HasCapability(IRenderer::CAP_DXT),
            HasExtension("GL_EXT_texture_compression_s3tc") || HasExtension("GL_EXT_texture_compression_dxt1"));
  EXPECT_EQ(m_Renderer->HasCapability(IRenderer::CAP_PVRTC), HasExtension("GL_IMG_texture_compression_pvrtc"));
  GLint max = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
  EXPECT_EQ(m_Renderer->GetMaxTextureSize(), Corvane::Size(float(max), float(max)));
}

// Mesa reads its extension override when the first context is made, so the
// check with S3TC hidden runs in a fresh copy of this program.
constexpr char kHiddenMarker[] = "GLIMMET_TEST_S3TC_HIDDEN";

TEST(CompressionSupport, HiddenS3TCClearsTheDXTBit) {
  if (!Platform::Window::HasDisplay()) GTEST_SKIP() << "no X display";
  std::vector<std::string> env;
  // Drops an inherited override, 24 characters with its equals sign, so the child sees just the
  // one added below.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "MESA_EXTENSION_OVERRIDE=", 24) != 0) env.emplace_back(*e);
  env.emplace_back(std::string(kHiddenMarker) + "=1");
  env.emplace_back(
      "MESA_EXTENSION_OVERRIDE=-GL_EXT_texture_compression_s3tc -GL_EXT_texture_compression_dxt1 "
      "-GL_EXT_texture_compression_s3tc_srgb -GL_ANGLE_texture_compression_dxt3 "
      "-GL_ANGLE_texture_compression_dxt5");
  std::vector<char*> envp;
  // These pointers lead into env's strings, so env must not change from here until the spawn.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The filter leaves out this test, so the child doesn't start another child.
  std::string self = "/proc/self/exe", filter = "--gtest_filter=CompressionSupportChild.*";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit status means something only after a normal exit; a child killed by a signal stops
  // here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed: see its output above";
}

TEST(CompressionSupportChild, RunsOnlyWithTheOverrideSet) {
  // Only meaningful in the child that HiddenS3TCClearsTheDXTBit starts with
  // the override set; a plain run has nothing to check.
  if (!std::getenv(kHiddenMarker)) return;
  Platform::Window window;
  ASSERT_TRUE(window.Create("s3tc", 64, 64, true)) << Platform::Window::LastError();
  ASSERT_EQ(window.CreateGLContext().glewStatus, 0u);
  // Shows that the override took effect before the renderer's bit is judged.
  EXPECT_FALSE(HasExtension("GL_EXT_texture_compression_s3tc"));
  GLESRenderer renderer;
  EXPECT_FALSE(renderer.HasCapability(IRenderer::CAP_DXT));
}

}  // namespace
