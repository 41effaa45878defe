// The scene node that shows one armature of a loaded folder and plays its
// movements. Its own quad draws nothing: what shows are the display sprites
// of its bones, which it keeps as its direct children sorted by z-order.
//
// Playback turns elapsed seconds into whole frames at ArmatureManager::ms_FPS
// times a speed factor and steps the bone tree by them. A movement ends
// after its duration plus its tween-in frames; the scene manager delivers
// the end at its next Update, to the end delegate: by default a looping
// movement replays and any other one takes the node out of its parent (or
// its parent armature's effects), or a script handler named by text runs.
// Other armatures ride on bones as effects, placed at the bone each update
// or following its whole matrix.
//
// The node holds counted references to its armature and animation records,
// so the manager may drop them (UnloadAll, a later folder of the same name)
// while the node plays on.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CorvaneDelegate.h"
#include "GlimmetArmatureBone.h"
#include "GlimmetArmatureClock.h"
#include "GlimmetArmatureData.h"
#include "GlimmetSprite.h"

namespace Glimmet {

class Armature : public Sprite {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  // Bits of the node's flag word.
  enum : uint32_t {
    FLAG_PLAYING = 0x400,
    // The bone displays' z-orders changed: re-sort at the next step.
    FLAG_RESORT = 0x800,
    FLAG_LOADED_AUTO_PLAY = 0x1000,
    // An effect that takes its bone's whole matrix.
    FLAG_FOLLOW = 0x2000,
  };
  // The line a failing script end handler is reported at.
  static constexpr int kScriptCallbackErrorLine = 870;
  static constexpr const char* kRootBoneName = "root";

  using EndDelegate = Corvane::SingleDelegate<void(Armature*, int)>;

  Armature();
  ~Armature() override;

  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }
  // Advances the movement, places the effects, then updates the subtree.
  void Update(float seconds) override;
  // The node and its children; unless LoadedAutoPlay is on, the armature
  // and its effects are paused.
  void LoadXML(TiXmlElement* element) override;
  void LoadPropertiesXML(TiXmlElement* element) override;
  // Children other than the bones' displays.
  void SaveXML(TiXmlNode* parent, bool recursive) override;
  // The node's attributes (not the sprite's) and the armature's four.
  void SavePropertiesXML(TiXmlElement* element) override;
  // Calls the end delegate with this node and the user value.
  void OnAnimationEnd() override;
  // The node's own type, then every bone display.
  void SetShaderType(int shaderType) override;

  // Detaches every effect, removes every bone and forgets the records; the
  // movement, the path and the end handler stay.
  void Destroy();
  const std::string& GetPath() const { return m_Path; }
  // Standardised, stored and loaded through the manager.
  bool SetPath(const std::string& folder);
  const std::string& GetArmatureName() const;
  // The bones of the loaded armature of that name; no movement starts. The
  // name already loaded keeps everything. False for a name not loaded.
  bool LoadArmature(const std::string& name);
  const std::string& GetAnimation() const;
  // Speed -1 (or any negative) plays at the movement's own speed, drTW / dr;
  // speed 0 holds the frame. A name that is no movement changes nothing.
  void SetAnimation(const std::string& name) { SetAnimation(name, -1.0f); }
  void SetAnimation(const std::string& name, float speed);
  bool IsCurAnimationLoop() const;
  bool IsHaveAnimation(const std::string& name) const;
  bool IsPlaying() const { return (GetFlags() & FLAG_PLAYING) != 0; }
  // The movement from its first frame, without tween-in.
  void Replay();
  void Continue() { Continue(true); }
  void Continue(bool withEffects);
  void Pause() { Pause(true); }
  void Pause(bool withEffects);
  // Frames count 1 to the duration; later frames wrap, 0 restarts at frame
  // 0 and negative frames count as 0. Nothing for a movement of duration 0.
  void GoTo(int frame);
  // Pauses and deactivates every bone's track (effects play on).
  void Stop();
  // Every bone display until its next key frame.
  void SetColor(Corvane::Color color);
  void SetScriptAnimationCallback(const std::string& handler, int userValue);
  void StopAnimationCallback();
  void AttachEffect(const std::string& bone, Armature* effect) { AttachEffect(bone, effect, false); }
  // The effect becomes a child of this node (or, following, of the bone's
  // display). An effect that would ride on itself is refused.
  void AttachEffect(const std::string& bone, Armature* effect, bool follow);
  void DetachEffect(Armature* effect);
  // The first effect of that name.
  void DetachEffect(const std::string& name);
  void DetachAllEffect();
  bool IsHaveBone(const std::string& name) const { return m_Bones.count(name) != 0; }
  // The bone's origin in the armature's space; the root bone's for a name
  // that is no bone.
  Corvane::Vector2 GetBonePos(const std::string& name) const;
  // The node's translation plus the bone's origin (no scale or rotation).
  Corvane::Vector3 GetBoneAbsPos(const std::string& name) const;
  bool GetLoadedAutoPlayFlag() const { return (GetFlags() & FLAG_LOADED_AUTO_PLAY) != 0; }
  void SetLoadedAutoPlayFlag(bool on);

  // Steps the clock and the bones; called by Update.
  void AdvanceAnimation(float seconds);
  // The end handlers the end delegate may hold.
  void DefaultAnimationEnd(Armature* armature, int userValue);
  void CallScriptAnimationCallback(Armature* armature, int userValue);

  const ArmatureData* GetArmatureData() const { return m_ArmatureData.Get(); }
  const ArmatureAnimationData* GetAnimationData() const { return m_AnimationData.Get(); }
  const ArmatureMovementData* GetMovement() const { return m_pMovement; }
  ArmatureBone* GetRootBone() const { return m_RootBone.Get(); }
  // The armature whose effect list holds this one; null when none does.
  Armature* GetCarrier() const;
  // The bone of that name, or null.
  ArmatureBone* GetBone(const std::string& name) const;
  const std::vector<Corvane::RefPointer<Armature>>& GetEffects() const { return m_Effects; }
  float GetClock() const { return m_Playback.GetClock(); }
  float GetSpeed() const { return m_Playback.GetSpeed(); }
  int64_t GetCurrentFrame() const { return m_Playback.GetFrame(); }
  int32_t GetTweenInFrames() const { return m_Playback.GetTweenInFrames(); }
  const std::string& GetScriptCallback() const { return m_ScriptCallback; }
  int GetUserValue() const { return m_UserValue; }
  void SetEndDelegate(const EndDelegate& delegate) { m_EndDelegate = delegate; }

  // A bone display's z-order changed.
  void MarkChildrenUnsorted() { Flags() |= FLAG_RESORT; }

 private:
  void CreateBone(const std::string& name);
  void LinkBone(ArmatureBone* bone, const ArmatureBoneData& data);
  // Whether `armature` rides on this one, directly or through effects.
  bool CarriesEffect(const Armature* armature) const;
  // Empties the effect list without detaching the effects from the scene.
  void DropEffects();
  // Frees every bone and takes their displays out of this node.
  void RemoveBones();
  static void ReleaseNode(SceneNode* node);

  Corvane::RefPointer<ArmatureData> m_ArmatureData;
  Corvane::RefPointer<ArmatureAnimationData> m_AnimationData;
  std::map<std::string, Corvane::RefPointer<ArmatureBone>> m_Bones;
  Corvane::RefPointer<ArmatureBone> m_RootBone;
  std::vector<Corvane::RefPointer<Armature>> m_Effects;
  // The current movement and the record that holds it, kept together: the
  // movement outlives Destroy (its name and loop flag are still asked).
  const ArmatureMovementData* m_pMovement = nullptr;
  Corvane::RefPointer<ArmatureAnimationData> m_MovementOwner;
  ArmatureClock m_Playback;
  std::string m_Path;
  EndDelegate m_EndDelegate;
  std::string m_ScriptCallback;
  int m_UserValue = 0;
};

}  // namespace Glimmet
