// Helpers shared by the libFuzzer harnesses in fuzz/: files for parsers that
// read from disk, seed writing, and the plain layout of a package that the
// sealed package harnesses turn into a real, enciphered file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GlimmetRenderer.h"

namespace Glimmet {
class UISystem;
}

namespace FuzzSupport {

using Bytes = std::vector<uint8_t>;

// Starts the engine's core once per process (file system, memory manager).
void StartCore();

// One user interface for the whole process, made after the core; the
// harnesses clear what an input left in it.
Glimmet::UISystem& SharedUISystem();

// A renderer with no graphics library behind it: its render list, batching
// walk, vertex writer and vertex array are the engine's own, its library
// calls do nothing. A harness that watches what a frame queues derives
// from it.
class NullRenderer : public Glimmet::IRenderer {
 public:
  NullRenderer() : m_Vertices(VERTEX_ARRAY_SIZE) {}
  void OnResetDevice() override {}
  void ApplyDefaultState() override {}
  void SetClearColor(float, float, float, float) override {}
  void ClearFrame() override {}
  void SetViewport(int, int, int, int) override {}
  Glimmet::ICamera* CreateCamera() override { return nullptr; }
  Glimmet::ICamera* CreateUICamera() override { return nullptr; }
  Corvane::Size GetMaxTextureSize() const override { return Corvane::Size(2048.0f, 2048.0f); }
  void WriteVertex(Vertex* vertex, const Corvane::Vector3& position, const Corvane::Vector2& texCoord,
                   const Corvane::Vector2& origin, uint32_t color, Glimmet::ITexture*) override {
    *vertex = Vertex{position.x, position.y, position.z, texCoord.x + origin.x, texCoord.y + origin.y, color};
  }
  int ConvertBlendFactor(int) const override { return -1; }
  void ResetSamplerState() override {}
  void ApplySamplerState(Glimmet::ITexture*) override {}
  void CreateShaders() override {}
  void DestroyShaders() override {}
  void EnableScissor(const Corvane::Rect&) override {}
  void DisableScissor() override {}
  void SetBlendFunc(int, int) override {}
  Glimmet::ITexture* NewTexture() override { return nullptr; }
  Glimmet::ITexture* NewRenderTexture() override { return nullptr; }
  Glimmet::ITexture* NewTextureRef(void*, unsigned, unsigned) override { return nullptr; }
  bool LockVertexBuffer(Vertex*& vertices) override {
    vertices = m_Vertices.data();
    return true;
  }
  void UnlockVertexBuffer() override {}
  void DrawImmediate(int, Glimmet::ITexture*) override {}
  void FlushBatches() override {}

 private:
  std::vector<Vertex> m_Vertices;
};

// The shared interface's NullRenderer. Harnesses that draw queue their
// items, Render() and ClearRenderList().
Glimmet::IRenderer& SharedRenderer();

// Runs a chunk in the shared interface's script state, as a game's script
// would: the boolean it returns, false on a script error (printed).
bool ScriptAnswers(const std::string& chunk);

// As a game's tools script does it: the shared interface saved to a file of
// the work folder through its method `save` (taking a path), `clear` run,
// the file loaded through `load` (taking a name under the working path) and
// saved again. Aborts when a save fails, the saved file does not load (a
// handler it binds may fail meanwhile: the load completes regardless), or
// the second file is not the first byte for byte.
void CheckSaveLoadSave(const char* save, const char* load, void (*clear)(Glimmet::UISystem&));

// A folder private to this process, removed when it ends.
const std::string& WorkFolder();
// WorkFolder()/name holding exactly `size` bytes of `data`.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size);
Bytes ReadFile(const std::string& path);

// When the environment names a folder in FUZZ_WRITE_SEEDS, calls `writer`
// with it and ends the process: scripts/fuzz.sh makes each harness's seeds
// this way, with the engine's own writers. Otherwise does nothing.
using SeedWriter = void (*)(const std::string& folder);
void WriteSeedsIfAsked(SeedWriter writer);
void WriteSeed(const std::string& folder, const std::string& name, const Bytes& bytes);

// --- Packages -------------------------------------------------------------

// The password the sealed package harnesses encipher with.
extern const char kPackagePassword[];

// A package's plain layout: the 104-byte plain header, a u32 length T and T
// bytes of the plain directory tree, then the file's bytes from the data
// start (4096) on. Missing bytes read as zero.
//
// SealPackage makes the package file: random key, password and header
// enciphered as the format wants, the data, and the enciphered tree at the
// offset the header names (at the end of the file when that lies past it;
// the header's tree size becomes the enciphered tree's length).
Bytes SealPackage(const uint8_t* data, size_t size);
// The plain layout of a package file enciphered with kPackagePassword
// (empty when it is not one).
Bytes PlainLayout(const Bytes& file);

// Packages made with the engine's writer for seeds: entries deflated,
// enciphered, empty and freed, in one or two versions.
// `major` is the newest version's major number.
Bytes SamplePackage(uint16_t major, unsigned seed);

// Loads the package file at `path` with all its versions, reads every
// entry, saves it unedited and loads it again. Refusals with the engine's
// Exception are fine; the process aborts when the engine breaks its word:
// the save grows the file by more than its new tree and free list, or a
// file it saved does not load again.
void CheckPackage(const std::string& path);

}  // namespace FuzzSupport

// Declares the harness's seed writer (see WriteSeedsIfAsked).
#define FUZZ_SEEDS(writer)                                   \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {       \
    FuzzSupport::WriteSeedsIfAsked(writer);                  \
    return 0;                                                \
  }
