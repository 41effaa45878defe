// An armature folder's skeleton document ("skeleton.xml"), then every
// armature it holds played through every movement: bone trees from the
// file, key frames with any durations, skews, scales and colours, jumps and
// the end of each movement through the scene manager.
#include <cstddef>
#include <cstdint>
#include <string>

#include "GlimmetArmature.h"
#include "GlimmetArmatureManager.h"
#include "GlimmetSceneManager.h"

namespace {

const char kFolder[] = "fuzz/";
const char kAtlas[] = R"(<TextureAtlas name="atlas" width="64" height="64">
  <SubTexture name="a" x="0" y="0" width="16" height="8"/>
  <SubTexture name="b" x="16" y="0" width="8" height="16"/>
</TextureAtlas>)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Glimmet;
  // Both managers are created once and never deleted, so their state carries over from one input
  // to the next.
  static ArmatureManager* const armatures = new ArmatureManager();
  static SceneManager* const scenes = new SceneManager();
  const std::string skeleton(reinterpret_cast<const char*>(data), size);
  ArmatureFolderData parsed;
  // This parse supplies the armature names to walk; the manager gets the same texts separately
  // below, after dropping what an earlier input loaded.
  if (!ArmatureManager::ParseFolder("fuzz/texture.png", kAtlas, skeleton, parsed)) return 0;
  armatures->UnloadAll();
  if (!armatures->LoadTexts(kFolder, "fuzz/texture.png", kAtlas, skeleton)) return 0;

  for (const auto& record : parsed.armatures) {
    Corvane::RefPointer<Armature> armature(new Armature());
    Corvane::RefPointer<Armature> effect(new Armature());
    if (!armature->LoadArmature(record->GetName())) continue;
    effect->LoadArmature(record->GetName());
    const ArmatureAnimationData* animation = armature->GetAnimationData();
    if (!animation) continue;
    int turn = 0;
    for (const auto& movement : animation->GetMovements()) {
      const float speeds[] = {-1.0f, 0.0f, 0.5f, 3.0f};
      // Speeds go round by movement: the first gets -1, the second 0, the fifth -1 again. The
      // increment happens here, so every later use of turn in this pass sees 1 for the first
      // movement.
      armature->SetAnimation(movement.first, speeds[turn++ % 4]);
      if (!record->GetBones().empty())
        armature->AttachEffect(record->GetBones().begin()->first, effect.Get(), turn & 1);
      for (int step = 0; step < 6; ++step) {
        // The steps grow from 0 to 0.35, 1.05 in total, so the first update passes no time.
        armature->Update(0.07f * float(step));
        scenes->Update(0.0f);
      }
      // The target is -2 for the first movement, then 5, 12 and so on, covering a negative index
      // and ones that may exceed the movement's length.
      armature->GoTo(turn * 7 - 9);
      armature->Replay();
      armature->Update(10.0f);
      armature->Stop();
      armature->Continue();
      armature->Update(1.0f);
      scenes->Update(0.0f);
    }
    armature->Destroy();
  }
  scenes->Update(0.0f);
  return 0;
}
