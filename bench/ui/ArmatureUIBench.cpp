// A frame of 100 armature controls of 30 bones between key frames (the
// deferred work, the desktop's update and UISystem::Render) against the
// scene's Armature doing the same (the scene manager's update and render of
// 100 armature nodes of the same folder). Both draw through one renderer
// that writes the vertices and calls no graphics library; every bone blends
// anew every frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CorvaneFileSystem.h"
#include "GlimmetArmature.h"
#include "GlimmetArmatureManager.h"
#include "GlimmetArmatureUI.h"
#include "GlimmetDesktop.h"
#include "GlimmetScene.h"
#include "GlimmetSceneManager.h"
#include "GlimmetUISystem.h"
#include "VertexOnlyRenderer.h"

namespace {

using Corvane::RefPointer;

constexpr int kArmatures = 100, kBones = 30, kCell = 16, kHoldFrames = 100000;
constexpr float kFrame = 1.0f / Glimmet::ArmatureManager::ms_FPS;

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", value);
  return text;
}

// Bone b's key frame at t (0 or 1): a skewed, scaled, tinted pose; every
// track blends from t 0 to t 1 over kHoldFrames frames.
std::string KeyFrame(int b, double t) {
  return "<f x=\"" + Fixed(b == 0 ? 0.0 : 6.0 + t) + "\" y=\"" + Fixed(3.0 * t) + "\" kX=\"" + Fixed(10 + 40 * t + b) +
         "\" kY=\"" + Fixed(12 + 40 * t + b) + "\" cX=\"" + Fixed(1 + 0.2 * t) + "\" cY=\"" + Fixed(1 - 0.1 * t) +
         "\" z=\"" + std::to_string(b) + "\" twE=\"0\" dI=\"0\" dr=\"" + std::to_string(kHoldFrames) +
         "\"><c a=\"0\" r=\"0\" g=\"0\" b=\"0\" aM=\"" + std::to_string(t > 0.5 ? 80 : 100) +
         "\" rM=\"100\" gM=\"100\" bM=\"100\"/></f>";
}

// Everything both sides share: a file system, the armature cache with the
// folder loaded, a user interface drawing to the vertex-only renderer, and
// the scene manager.
struct World {
  std::string path;
  EngineBench::VertexOnlyRenderer renderer{256, 32};
  std::unique_ptr<Corvane::FileSystem> files;
  std::unique_ptr<Glimmet::ArmatureManager> armatures;
  std::unique_ptr<Glimmet::UISystem> ui;
  std::unique_ptr<Glimmet::SceneManager> scenes;
  bool ready = false;

  World() {
    char pattern[] = "/tmp/armature-ui-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    path = std::string(pattern) + "/";
    std::string atlas = "<TextureAtlas name=\"fighter\" width=\"256\" height=\"32\">";
    std::string skeleton = "<skeleton name=\"fighter\"><armatures><armature name=\"fighter\">";
    std::string tracks;
    for (int b = 0; b < kBones; ++b) {
      const std::string name = "bone" + std::to_string(b);
      atlas += "<SubTexture name=\"" + name + "\" x=\"" + std::to_string(b % 16 * kCell) + "\" y=\"" +
               std::to_string(b / 16 * kCell) + "\" width=\"16\" height=\"16\"/>";
      skeleton += "<b name=\"" + name + "\"";
      if (b > 0) skeleton += " parent=\"bone" + std::to_string((b - 1) / 2) + "\"";
      skeleton += "><d name=\"" + name + "\" pX=\"8\" pY=\"8\"/></b>";
      tracks += "<b name=\"" + name + "\" sc=\"1\" dl=\"0\">" + KeyFrame(b, 0) + KeyFrame(b, 1) + "</b>";
    }
    atlas += "</TextureAtlas>";
    skeleton += "</armature></armatures><animations><animation name=\"fighter\"><mov name=\"fight\" dr=\"" +
                std::to_string(2 * kHoldFrames) + "\" to=\"0\" drTW=\"" + std::to_string(2 * kHoldFrames) +
                "\" lp=\"1\">" + tracks + "</mov></animation></animations></skeleton>";
    std::ofstream(path + "texture.xml") << atlas;
    std::ofstream(path + "skeleton.xml") << skeleton;
    // The renderer's textures take no pixels from the file.
    std::ofstream(path + "texture.png") << "pixels are not read";
    files = std::make_unique<Corvane::FileSystem>();
    armatures = std::make_unique<Glimmet::ArmatureManager>();
    ui = std::make_unique<Glimmet::UISystem>();
    ui->SetRenderer(&renderer);
    scenes = std::make_unique<Glimmet::SceneManager>();
    ready = armatures->LoadFile(path);
  }
  ~World() {
    scenes.reset();
    ui->SetRenderer(nullptr);
    ui.reset();
    armatures.reset();
    files.reset();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
  }
};

World& GetWorld() {
  static World world;
  return world;
}

// Where the armatures stand: a 10 x 10 grid over the window.
float PlaceX(int i) { return 40.0f + float(i % 10) * 88.0f; }
float PlaceY(int i) { return 60.0f + float(i / 10) * 58.0f; }

void BM_ArmatureUIUpdate(benchmark::State& state) {
  World& w = GetWorld();
  if (!w.ready) {
    state.SkipWithError("the folder did not load");
    return;
  }
  RefPointer<Glimmet::Desktop> desktop(static_cast<Glimmet::Desktop*>(w.ui->CreateControl("Desktop")));
  desktop->SetSize(960.0f, 640.0f);
  for (int i = 0; i < kArmatures; ++i) {
    auto* armature = static_cast<Glimmet::ArmatureUI*>(w.ui->CreateControl("ArmatureUI"));
    armature->LoadArmature("fighter");
    armature->SetSize(0.0f, 0.0f);
    armature->SetMargin(Corvane::Rect(PlaceX(i), PlaceY(i), 0.0f, 0.0f));
    armature->SetAnimationEx("fight", 1.0f);
    desktop->AddChildDefault(armature);
  }
  w.ui->AddDesktop(desktop.Get());
  w.ui->SwitchToDesktop(w.ui->GetDesktopCount() - 1);
  for (auto _ : state) {
    w.ui->PreUpdate(kFrame);
    w.ui->Update(kFrame);  // one whole frame: every bone blends anew
    w.ui->Render();
  }
  state.counters["quads"] = double(w.renderer.GetRenderList().size());
  w.ui->DestroyControl(desktop.Get());
  state.SetItemsProcessed(state.iterations() * kArmatures * kBones);
}
BENCHMARK(BM_ArmatureUIUpdate)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_ArmatureUIUpdate_Baseline(benchmark::State& state) {
  World& w = GetWorld();
  if (!w.ready) {
    state.SkipWithError("the folder did not load");
    return;
  }
  RefPointer<Glimmet::Scene> scene(new Glimmet::Scene());
  for (int i = 0; i < kArmatures; ++i) {
    RefPointer<Glimmet::Armature> armature(new Glimmet::Armature());
    armature->LoadArmature("fighter");
    armature->SetTranslate(PlaceX(i), PlaceY(i), 0.0f);
    armature->SetAnimation("fight", 1.0f);
    scene->AddChild(armature.Get());
  }
  w.scenes->AddScene(scene.Get());
  w.scenes->SetActiveScene(scene.Get());
  for (auto _ : state) {
    w.scenes->Update(kFrame);
    w.scenes->Render();
  }
  state.counters["quads"] = double(w.renderer.GetRenderList().size());
  w.scenes->SetActiveScene(nullptr);
  w.scenes->RemoveScene(scene.Get());
  state.SetItemsProcessed(state.iterations() * kArmatures * kBones);
}
BENCHMARK(BM_ArmatureUIUpdate_Baseline)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
