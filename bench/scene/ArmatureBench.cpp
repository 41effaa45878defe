// Armatures: loading a folder of 50 bones and 20 movements through the
// manager against TinyXML parsing its two documents; a frame of 100
// armatures of 30 bones between key frames (the scene manager's update and
// render) against a plain loop that blends the same frames over a flat bone
// array and draws the quads in one call.
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../render/BenchDraw.h"
#include "CorvaneFileSystem.h"
#include "GlimmetArmature.h"
#include "GlimmetArmatureManager.h"
#include "GlimmetGLESTexture.h"
#include "GlimmetScene.h"
#include "SceneWorld.h"

using namespace Glimmet;
using Corvane::RefPointer;

namespace {

// Together these make 20 * 50 * 4 = 4,000 key frames in the skeleton document.
constexpr int kBones = 50, kMovements = 20, kFramesPerTrack = 4;

// Writes three decimals, so 1.0359 becomes "1.036". Values built from these strings are therefore
// rounded, not exact.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", value);
  return text;
}

// An atlas of one cell per bone and a skeleton whose every movement moves
// every bone through a few key frames, the way an exporter writes them.
struct Folder {
  std::string path;
  std::string atlas;
  std::string skeleton;

  Folder() {
    char pattern[] = "/tmp/armature-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    // The trailing slash is needed twice: file names are appended straight to the path, and the
    // destructor relies on it to find the folder itself.
    path = std::string(pattern) + "/";
    atlas =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TextureAtlas name=\"bench\" width=\"1024\" height=\"1024\">\n";
    // Sixteen cells to a row, 64 pixels apart and 60 wide. Part 17 sits at (64, 64) and the last
    // one, part 49, at (64, 192).
    for (int b = 0; b < kBones; ++b)
      atlas += "  <SubTexture name=\"part" + std::to_string(b) + "\" x=\"" + std::to_string(b % 16 * 64) + "\" y=\"" +
               std::to_string(b / 16 * 64) + "\" width=\"60\" height=\"60\"/>\n";
    atlas += "</TextureAtlas>\n";
    skeleton = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skeleton name=\"bench\" frameRate=\"25\">\n<armatures>\n";
    skeleton += "<armature name=\"bench\">\n";
    for (int b = 0; b < kBones; ++b) {
      skeleton += "  <b name=\"bone" + std::to_string(b) + "\"";
      // Up to three children a bone: bones 1 to 3 hang from bone 0, bone 4 from bone 1, bone 49
      // from bone 16. A parent's number is below its child's, so parents are written first.
      if (b > 0) skeleton += " parent=\"bone" + std::to_string((b - 1) / 3) + "\"";
      skeleton += " x=\"" + Number(b * 1.5) + "\" y=\"" + Number(-b * 0.5) +
                  "\" kX=\"0\" kY=\"0\" cX=\"1\" cY=\"1\" pX=\"0\" pY=\"0\" z=\"" + std::to_string(b) + "\">\n";
      // The display name has to equal a SubTexture name in the atlas, which is how the two
      // documents refer to each other.
      skeleton += "    <d name=\"part" + std::to_string(b) + "\" pX=\"30.5\" pY=\"29.5\"/>\n  </b>\n";
    }
    skeleton += "</armature>\n</armatures>\n<animations>\n<animation name=\"bench\">\n";
    for (int m = 0; m < kMovements; ++m) {
      // The duration of 24 is the sum of each track's four frames of 6. Change it together with
      // kFramesPerTrack or the frames' dr.
      skeleton += "<mov name=\"move" + std::to_string(m) + "\" dr=\"24\" to=\"4\" drTW=\"24\" lp=\"1\">\n";
      for (int b = 0; b < kBones; ++b) {
        skeleton += "  <b name=\"bone" + std::to_string(b) + "\" sc=\"1\" dl=\"0\">\n";
        for (int f = 0; f < kFramesPerTrack; ++f) {
          // Varies the values by movement, bone and frame. Movement 1, bone 2, frame 3 gives 0.37
          // + 0.22 + 3 = 3.59, which is written as x 10.770 and y -7.180.
          const double t = m * 0.37 + b * 0.11 + f;
          skeleton += "    <f x=\"" + Number(t * 3) + "\" y=\"" + Number(-t * 2) + "\" cX=\"" + Number(1 + t * 0.01) +
                      "\" cY=\"1.000\" kX=\"" + Number(t * 7) + "\" kY=\"" + Number(t * 7) +
                      "\" pX=\"0.5\" pY=\"-0.5\" z=\"" + std::to_string(b) + "\" dI=\"0\" dr=\"6\" twE=\"0\"";
          // Only the second frame of each track carries a colour element, so the loader meets
          // frames both with and without one.
          if (f == 1)
            skeleton +=
                "><colorTransform a=\"0\" r=\"0\" g=\"0\" b=\"0\" aM=\"80\" rM=\"100\" gM=\"100\" bM=\"100\"/></f>\n";
          else
            skeleton += "/>\n";
        }
        skeleton += "  </b>\n";
      }
      skeleton += "</mov>\n";
    }
    skeleton += "</animation>\n</animations>\n</skeleton>\n";
    Write("texture.png", "image bytes are not read by the loader");
    Write("texture.xml", atlas);
    Write("skeleton.xml", skeleton);
  }
  ~Folder() {
    std::error_code ec;
    // The path ends in a slash, so parent_path() only strips that slash and names the folder
    // itself. Without the slash it would name /tmp, and remove_all would go to work on that.
    // Errors go into ec, since a destructor must not throw.
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
  }
  void Write(const std::string& name, const std::string& text) const {
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before anything loads it. path must already be set.
    std::ofstream(path + name, std::ios::binary) << text;
  }
};

const Folder& GetFolder() {
  // Written on first use, shared by the two load benchmarks and removed from disk at exit.
  static Folder folder;
  return folder;
}

void BM_ArmatureLoad(benchmark::State& state) {
  const Folder& folder = GetFolder();
  std::unique_ptr<Corvane::FileSystem> files;
  // Existing managers are used where there are any; otherwise this run makes its own. The file
  // system is declared first, so it outlives the armature manager.
  if (!Corvane::FileSystem::Instance()) files = std::make_unique<Corvane::FileSystem>();
  std::unique_ptr<ArmatureManager> own;
  if (!ArmatureManager::Instance()) own = std::make_unique<ArmatureManager>();
  ArmatureManager& manager = *ArmatureManager::Instance();
  for (auto _ : state) {
    if (!manager.LoadFile(folder.path)) {
      state.SkipWithError("the folder did not load");
      return;
    }
    // Inside the loop, so that each round loads into an empty manager. The unloading is timed
    // along with the load.
    manager.UnloadAll();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(folder.atlas.size() + folder.skeleton.size()));
}
BENCHMARK(BM_ArmatureLoad)->Unit(benchmark::kMillisecond);

// The two documents read and parsed by TinyXML, nothing built from them.
void BM_ArmatureLoad_Baseline(benchmark::State& state) {
  const Folder& folder = GetFolder();
  for (auto _ : state) {
    // Declared within the round, so building and freeing both document trees is part of the time.
    TiXmlDocument atlas, skeleton;
    if (!atlas.LoadFile(folder.path + "texture.xml") || !skeleton.LoadFile(folder.path + "skeleton.xml")) {
      state.SkipWithError("the documents did not parse");
      return;
    }
    benchmark::DoNotOptimize(skeleton.RootElement());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(folder.atlas.size() + folder.skeleton.size()));
}
BENCHMARK(BM_ArmatureLoad_Baseline)->Unit(benchmark::kMillisecond);

// --- BM_ArmatureUpdate -----------------------------------------------------

constexpr int kArmatures = 100, kUpdateBones = 30, kCell = 16, kTrackFrames = 100000;
constexpr int kWindowWidth = 960, kWindowHeight = 640;

// One bone's two key frames, its parent and its display, for both sides.
struct BoneSpec {
  // A parent's index is lower than its child's; the baseline relies on this to work out all
  // matrices in one pass.
  int parent;  // -1: the root
  Glimmet::ArmatureFrameData from, to;
  Corvane::Rect cell;  // atlas pixels
  float pX, pY;        // display pivot
};

std::vector<BoneSpec> UpdateBones() {
  std::vector<BoneSpec> bones(kUpdateBones);
  for (int b = 0; b < kUpdateBones; ++b) {
    BoneSpec& s = bones[size_t(b)];
    // A binary tree: bones 1 and 2 hang from bone 0, and bone 29 from bone 14.
    s.parent = b == 0 ? -1 : (b - 1) / 2;
    // t picks the key frame: 0 gives the first, 1 the second. For bone 2, kX goes from -12 to -52
    // degrees and kY from -14 to -54.
    auto frame = [&](float t) {
      Glimmet::ArmatureFrameData f;
      f.x = b == 0 ? 0.0f : 6.0f + t;
      f.y = -3.0f * t;
      f.kX = -(10.0f + 40.0f * t + b);
      f.kY = -(12.0f + 40.0f * t + b);
      f.cX = 1.0f + 0.2f * t;
      f.cY = 1.0f - 0.1f * t;
      f.z = b;
      f.twE = 0;
      f.dI = 0;
      // So long a key frame that one frame a round moves the blend by only 1/100000, which keeps
      // the bones between their two keys.
      f.dr = kTrackFrames;
      f.hasColor = true;
      f.colorOffset = 0;
      // The top byte is the alpha multiplier in percent: 0x64 is 100 and 0x50 is 80. The lower
      // three bytes must stay 0x64, because FrameXml writes those multipliers as a fixed 100.
      f.colorMultiplier = t > 0.5f ? 0x50646464u : 0x64646464u;
      return f;
    };
    s.from = frame(0.0f);
    s.to = frame(1.0f);
    // Sixteen cells to a row: bone 17 gets the square from (16, 16) to (32, 32). The 256 x 32
    // atlas holds two rows, so there is room for 32 bones at most.
    s.cell = Corvane::Rect(float(b % 16 * kCell), float(b / 16 * kCell), float(b % 16 * kCell + kCell),
                           float(b / 16 * kCell + kCell));
    s.pX = kCell / 2.0f;
    s.pY = kCell / 2.0f;
  }
  return bones;
}

// Turns a record back into the text it should be loaded from. A kX of -12 is written as "12.000",
// and the multiplier's top byte 0x50 as aM="80".
std::string FrameXml(const Glimmet::ArmatureFrameData& f) {
  // The file's y and skews are negated into the records.
  std::string text = "<f x=\"" + Number(f.x) + "\" y=\"" + Number(-f.y) + "\" kX=\"" + Number(-f.kX) + "\" kY=\"" +
                     Number(-f.kY) + "\" cX=\"" + Number(f.cX) + "\" cY=\"" + Number(f.cY) + "\" z=\"" +
                     std::to_string(f.z) + "\" twE=\"0\" dI=\"0\" dr=\"" + std::to_string(f.dr) + "\">";
  text += "<c a=\"0\" r=\"0\" g=\"0\" b=\"0\" aM=\"" + std::to_string(f.colorMultiplier >> 24) +
          "\" rM=\"100\" gM=\"100\" bM=\"100\"/></f>";
  return text;
}

// A folder of that armature: an atlas of 16 x 16 cells, grey levels apart,
// and one movement in which every bone blends between its two frames.
struct UpdateFolder {
  std::string path;
  // Filled before the constructor's body runs, which writes both documents from it. The baseline
  // calls the same function and so blends the same numbers.
  std::vector<BoneSpec> bones = UpdateBones();
  std::vector<uint8_t> pixels;  // 256 x 32, A8B8G8R8
  bool ready = false;

  // Needs the world's renderer for the texture and an ArmatureManager that already exists, since
  // the body loads the folder into it.
  explicit UpdateFolder(SceneBench::World& w) {
    char pattern[] = "/tmp/armature-update-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    path = std::string(pattern) + "/";
    pixels.assign(256 * 32 * 4, 0xFF);
    // The first byte of each pixel rises with its column from 0 to 255 and the other three stay
    // 0xFF. The baseline builds its pixels by the same rule; keep the two alike.
    for (size_t i = 0; i < 256 * 32; ++i) pixels[i * 4] = uint8_t(i % 256);
    std::unique_ptr<ITexture> texture(w.renderer->NewTexture());
    texture->LoadFromMemory(pixels.data(), 256, 32, PF_A8B8G8R8);
    std::string atlas = "<TextureAtlas name=\"update\" width=\"256\" height=\"32\">";
    std::string skeleton = "<skeleton name=\"update\"><armatures><armature name=\"update\">";
    std::string tracks;
    for (int b = 0; b < kUpdateBones; ++b) {
      const BoneSpec& s = bones[size_t(b)];
      // One name serves the atlas cell, the bone, its display and its track, so all four refer to
      // the same part.
      const std::string name = "bone" + std::to_string(b);
      atlas += "<SubTexture name=\"" + name + "\" x=\"" + std::to_string(int(s.cell.left)) + "\" y=\"" +
               std::to_string(int(s.cell.top)) + "\" width=\"16\" height=\"16\"/>";
      skeleton += "<b name=\"" + name + "\"";
      if (s.parent >= 0) skeleton += " parent=\"bone" + std::to_string(s.parent) + "\"";
      skeleton += "><d name=\"" + name + "\" pX=\"" + Number(s.pX) + "\" pY=\"" + Number(s.pY) + "\"/></b>";
      tracks += "<b name=\"" + name + "\" sc=\"1\" dl=\"0\">" + FrameXml(s.from) + FrameXml(s.to) + "</b>";
    }
    atlas += "</TextureAtlas>";
    // Two key frames of kTrackFrames each make the movement 200,000 frames long.
    skeleton += "</armature></armatures><animations><animation name=\"update\"><mov name=\"move\" dr=\"" +
                std::to_string(2 * kTrackFrames) + "\" to=\"0\" drTW=\"" + std::to_string(2 * kTrackFrames) +
                "\" lp=\"1\">" + tracks + "</mov></animation></animations></skeleton>";
    std::ofstream(path + "texture.xml") << atlas;
    std::ofstream(path + "skeleton.xml") << skeleton;
    // The picture is saved before the folder is loaded, and the load is not tried if saving
    // failed. Both must succeed for the benchmark to run.
    ready = texture->SaveToFile(path + "texture.png") && ArmatureManager::Instance()->LoadFile(path);
  }
  ~UpdateFolder() {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
  }
};

// Where the armatures stand: a 10 x 10 grid over the window.
float PlaceX(int i) { return -400.0f + float(i % 10) * 88.0f; }
// The row comes from an integer division: armature 23 stands in column 3, row 2, at (-136, -144).
float PlaceY(int i) { return -260.0f + float(i / 10) * 58.0f; }

void BM_ArmatureUpdate(benchmark::State& state) {
  SceneBench::World& w = SceneBench::GetWorld();
  if (!w.ready) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  // Has to come before the armatures are made, as they look up "update" among the loaded data.
  UpdateFolder folder(w);
  if (!folder.ready) {
    state.SkipWithError("the folder did not load");
    return;
  }
  RefPointer<Scene> scene(new Scene());
  SceneBench::SetUpCamera(scene->GetCamera());
  for (int i = 0; i < kArmatures; ++i) {
    RefPointer<Armature> armature(new Armature());
    armature->LoadArmature("update");
    armature->SetTranslate(PlaceX(i), PlaceY(i), 0.0f);
    // Follows LoadArmature, which brings in the movement that is named here.
    armature->SetAnimation("move", 1.0f);
    scene->AddChild(armature.Get());
  }
  w.scenes->SetActiveScene(scene.Get());
  for (auto _ : state) {
    w.scenes->Update(1.0f / ArmatureManager::ms_FPS);  // one whole frame: every bone blends anew
    w.scenes->Render();
    glFinish();
  }
  // The benchmark library may call this function several times while it settles on an iteration
  // count, and the world is shared. So the scene is detached, the list emptied and the armatures
  // unloaded before the local scene and folder go away.
  w.scenes->SetActiveScene(nullptr);
  w.renderer->ClearRenderList();
  ArmatureManager::Instance()->UnloadAll();
  state.SetItemsProcessed(state.iterations() * kArmatures * kUpdateBones);
}
BENCHMARK(BM_ArmatureUpdate)->Unit(benchmark::kMicrosecond);

// The same frames blended, turned into matrices under their parents and
// into quads, written straight into one vertex array and drawn in one call.
void BM_ArmatureUpdate_Baseline(benchmark::State& state) {
  SceneBench::World& w = SceneBench::GetWorld();
  if (!w.ready) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  // The same bones as the other side, taken straight from the records and not through the
  // documents, so without their rounding to three decimals.
  const std::vector<BoneSpec> bones = UpdateBones();
  std::vector<uint8_t> pixels(256 * 32 * 4, 0xFF);
  for (size_t i = 0; i < 256 * 32; ++i) pixels[i * 4] = uint8_t(i % 256);
  std::unique_ptr<ITexture> texture(w.renderer->NewTexture());
  texture->LoadFromMemory(pixels.data(), 256, 32, PF_A8B8G8R8);
  RefPointer<Scene> scene(new Scene());  // for its camera only
  SceneBench::SetUpCamera(scene->GetCamera());
  const GLESRenderer::ShaderProgram& program = w.renderer->GetShaderProgram(IRenderer::Scene_NormalShader);
  const unsigned textureName = static_cast<const GLESTexture*>(texture.get())->GetTextureName();
  // Points are multiplied as rows: x' = a * x + c * y + tx and y' = b * x + d * y + ty.
  struct Matrix {
    float a, b, c, d, tx, ty;
  };
  // One slot a bone, overwritten for each armature. All armatures share one pose, yet it is worked
  // out again for each of them.
  std::vector<Matrix> matrices(kUpdateBones);
  std::vector<IRenderer::Vertex> vertices(size_t(kArmatures) * kUpdateBones * 4);
  const int order[4] = {0, 1, 2, 3};
  const float kRadians = 3.14159265f / 180.0f;
  int frame = 0;
  for (auto _ : state) {
    // Starts at 1/100000 and returns to 0 after 100,000 rounds, so t stays below 1 and the second
    // key is approached but not reached.
    const float t = float(++frame % kTrackFrames) / float(kTrackFrames);
    IRenderer::Vertex* v = vertices.data();
    for (int i = 0; i < kArmatures; ++i) {
      for (int b = 0; b < kUpdateBones; ++b) {
        const BoneSpec& s = bones[size_t(b)];
        auto lerp = [t](float from, float to) { return from + (to - from) * t; };
        const float cX = lerp(s.from.cX, s.to.cX), cY = lerp(s.from.cY, s.to.cY);
        const float kX = lerp(s.from.kX, s.to.kX) * kRadians, kY = lerp(s.from.kY, s.to.kY) * kRadians;
        // Equal skews make a plain rotation. With both at 90 degrees and scales of 1 the result is
        // a = 0, b = 1, c = -1, d = 0, which turns the x axis onto the y axis.
        Matrix l{cX * std::cos(kY), cX * std::sin(kY), -cY * std::sin(kX), cY * std::cos(kX), 0, 0};
        l.tx = lerp(s.from.x, s.to.x);
        l.ty = lerp(s.from.y, s.to.y);
        Matrix& m = matrices[size_t(b)];
        if (s.parent < 0) {
          m = l;
        } else {
          // Already filled for this armature, because the parent's index is lower. It is a
          // different slot from m, so writing m does not disturb it.
          const Matrix& p = matrices[size_t(s.parent)];
          // The bone's own matrix applies first, then its parent's. Under a parent that only
          // shifts by (10, 0), a bone at x = 6 ends up at 16.
          m = {l.a * p.a + l.b * p.c, l.a * p.b + l.b * p.d,          l.c * p.a + l.d * p.c,
               l.c * p.b + l.d * p.d, l.tx * p.a + l.ty * p.c + p.tx, l.tx * p.b + l.ty * p.d + p.ty};
        }
        // Blends the percentages and scales them to a byte, rounding down: halfway between 100 and
        // 80 is 90, which gives 229.
        const int alpha =
            int(std::floor(lerp(float(s.from.colorMultiplier >> 24), float(s.to.colorMultiplier >> 24)) * 2.55f));
        const uint32_t color = 0x00FEFEFEu | uint32_t(alpha & 0xFF) << 24;
        // The pivot becomes the origin and y points up, so a 16 pixel cell with its pivot at (8,
        // 8) spans -8 to 8 both ways, with top above bottom.
        const float left = -s.pX, top = s.pY, right = kCell - s.pX, bottom = s.pY - kCell;
        const float cx[4] = {left, left, right, right}, cy[4] = {top, bottom, top, bottom};
        // Divides by the atlas size, 256 x 32, and flips v. Bone 17 gets u from 0.0625 to 0.125
        // and v from 0.5 down to 0.
        const float u0 = s.cell.left / 256.0f, u1 = s.cell.right / 256.0f;
        const float v0 = 1.0f - s.cell.top / 32.0f, v1 = 1.0f - s.cell.bottom / 32.0f;
        const float cu[4] = {u0, u0, u1, u1}, cv[4] = {v0, v1, v0, v1};
        for (int k : order) {
          // The armature's place is added after the bone matrix, so it is neither turned nor
          // scaled by the bones.
          v->x = m.a * cx[k] + m.c * cy[k] + m.tx + PlaceX(i);
          v->y = m.b * cx[k] + m.d * cy[k] + m.ty + PlaceY(i);
          v->z = 0.0f;
          v->u = cu[k];
          v->v = cv[k];
          v->color = color;
          ++v;
        }
      }
    }
    // All 100 * 30 * 4 = 12,000 vertices go in together, in bone order and without sorting.
    DrawWithProgram(program, scene->GetCamera()->GetViewPrjMatrix(), vertices, textureName);
    glFinish();
  }
  // Items are bones, 3,000 a round, counted as in BM_ArmatureUpdate so that the two rates compare
  // directly.
  state.SetItemsProcessed(state.iterations() * kArmatures * kUpdateBones);
}
BENCHMARK(BM_ArmatureUpdate_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
