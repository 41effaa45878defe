// A skeletal animation inside the user interface: one armature of a loaded
// folder, its bones shown by SpriteUI controls and its movements played
// frame by frame, exactly as the scene's Armature plays them (the bones
// step, blend and apply their key frames through the scene bone's own code,
// and the frame clock is the same).
//
// The bones' sprites are direct visual children of the control, drawn
// upside down (scale y -1: armature coordinates point up) onto four corner
// points each; the bone tree lives only in the bone objects. Other
// ArmatureUIs ride on bones as effects, placed at the bone at every update
// or, following, taking its whole matrix as children of the bone's sprite.
//
// The end of a movement is delivered at the next UISystem::PreUpdate
// through the deferred queue, which holds the control meanwhile: by default
// a looping movement replays and any other one takes the control out of
// its parent (or its armature's effects); a script handler named by text
// may take its place. The control holds its armature and animation records
// by count, so the armature cache may drop them while it plays on.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CorvaneDelegate.h"
#include "CorvaneVector.h"
#include "GlimmetArmatureBone.h"
#include "GlimmetArmatureClock.h"
#include "GlimmetArmatureData.h"
#include "GlimmetSpriteUI.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class ArmatureUI;

// A bone of an ArmatureUI: its display is a SpriteUI, a visual child of the
// armature control (never of the bone).
class ArmatureBoneUI : public ArmatureBoneBase {
 public:
  // A new sprite drawn upside down about the armature's origin, not
  // pickable, not sized to its image.
  ArmatureBoneUI(const std::string& name, ArmatureUI* owner, const std::vector<ArmatureDisplayData>* displays);
  ~ArmatureBoneUI() override;

  ArmatureUI* GetOwner() const { return m_pOwner; }
  SpriteUI* GetSprite() const { return m_Sprite.Get(); }

 protected:
  const ArmatureData* GetAtlasOwner() const override;
  void ShowZOrder(int32_t z) override;
  void ShowColor(Corvane::Color color) override;
  void ShowImage(const std::string& textureFile, const Corvane::Rect& area) override;
  void HideImage() override;
  void ShowShaderType(int shaderType) override;
  void ShowShape(const Corvane::Vector2& leftTop, const Corvane::Vector2& leftBottom,
                 const Corvane::Vector2& rightTop, const Corvane::Vector2& rightBottom) override;

 private:
  // Not counted: the control owns its bones.
  ArmatureUI* m_pOwner;
  Corvane::RefPointer<SpriteUI> m_Sprite;
};

class ArmatureUI : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  enum : uint64_t {
    FLAG_PLAYING = FLAG_CLASS_BIT26,
    // An effect that takes its bone's whole matrix.
    FLAG_FOLLOW = FLAG_CLASS_BIT27,
  };
  static constexpr uint64_t kClassFlags = FLAG_PLAYING | FLAG_FOLLOW;
  static_assert(ClassBitsFree<UIControl>(kClassFlags), "ArmatureUI's bits are UIControl's");
  static constexpr const char* kRootBoneName = "root";

  using EndDelegate = Corvane::SingleDelegate<void(ArmatureUI*, int)>;

  ArmatureUI();
  ~ArmatureUI() override;
  // Its bones' sprites and the effects it carries.
  bool Keeps(const Visual* visual) const override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Advances the movement, places the effects, updates the control and its
  // children, and asks for the next update while playing.
  void Update(float dt) override;
  // The control's own type, then every bone's sprite.
  void SetShaderType(int shaderType) override;
  // Calls the end delegate with this control and the callback value.
  void HandlePostedEvent() override;

  // --- loading and structure ---------------------------------------------------------

  // Standardised, stored and loaded through the armature manager at once.
  bool SetPath(const std::string& path);
  const std::string& GetPath() const { return m_Path; }
  // The bones of the loaded armature of that name; no movement starts. The
  // name already loaded keeps everything; false for a name not loaded.
  bool LoadArmature(const std::string& name);
  // Detaches every effect, removes every bone and its sprite and forgets
  // the records; the movement and the end handler stay.
  void Destroy();
  const std::string& GetArmatureName() const;
  bool IsHaveBone(const std::string& name) const { return m_Bones.count(name) != 0; }
  // The bone's origin in the armature's space; the root bone's, (0, 0), for
  // a name that is no bone.
  Corvane::Vector2 GetBonePos(const std::string& name) const;
  // The control's translation plus the bone's origin.
  Corvane::Vector2 GetBoneAbsPos(const std::string& name) const;

  // --- playback ----------------------------------------------------------------------

  void SetAnimation(const std::string& name) { SetAnimationEx(name, -1.0f); }
  // A negative speed plays at the movement's own speed, drTW / dr; speed 0
  // holds the frame. A name that is no movement changes nothing.
  void SetAnimationEx(const std::string& name, float speed);
  const std::string& GetAnimation() const;
  bool IsCurAnimationLoop() const { return m_pMovement && m_pMovement->lp; }
  bool IsHaveAnimation(const std::string& name) const;
  bool IsPlaying() const { return HasFlag(FLAG_PLAYING); }
  // The movement from its first frame, without tween-in.
  void Replay();
  void Pause() { PauseEx(true); }
  // Stops the clock (and, when `recursive`, every effect's, at any depth).
  void PauseEx(bool recursive);
  void Continue() { ContinueEx(true); }
  void ContinueEx(bool recursive);
  // Frames count 1 to the duration; later frames wrap, 0 and negative
  // frames give 0. A frame before the current one replays first. Nothing
  // for a movement of duration 0.
  void GoTo(int frame);
  // Stops the clock and every bone's track; the bones keep their pose.
  void Stop();
  // Every bone's sprite, until the bone's next key frame.
  void SetColor(Corvane::Color color);

  // --- the end of a movement ---------------------------------------------------------

  void SetScriptAnimationCallback(const std::string& handler, int value);
  // Nothing runs when a movement ends.
  void StopAnimationCallback();
  // The end handlers the end delegate may hold.
  void DefaultAnimationEnd(ArmatureUI* armature, int value);
  // The script function named by the handler text, with the control and the
  // value; its error is printed and thrown as Exception.
  void CallScriptAnimationCallback(ArmatureUI* armature, int value);
  void SetEndDelegate(const EndDelegate& delegate) { m_EndDelegate = delegate; }

  // --- effects -----------------------------------------------------------------------

  void AttachEffect(const std::string& bone, ArmatureUI* effect) { AttachEffectEx(bone, effect, false); }
  // The effect becomes a child of this control (or, following, of the
  // bone's sprite). An effect that is this control, one of its ancestors,
  // or one that carries this control is refused.
  void AttachEffectEx(const std::string& bone, ArmatureUI* effect, bool follow);
  // Unlinks the effect and releases it from its parent at the next
  // PreUpdate.
  void DetachEffect(ArmatureUI* effect);
  // The first effect of that name.
  void DetachEffectEx(const std::string& name);
  void DetachAllEffect();
  // The armature whose effect list holds this one; null when none does.
  ArmatureUI* GetCarrier() const;

  // --- state, for tests and the sibling classes ---------------------------------------

  const ArmatureData* GetArmatureData() const { return m_ArmatureData.Get(); }
  ArmatureBoneUI* GetRootBone() const { return m_RootBone.Get(); }
  // The bone of that name, or null.
  ArmatureBoneUI* GetBone(const std::string& name) const;
  const std::vector<Corvane::RefPointer<ArmatureUI>>& GetEffects() const { return m_Effects; }
  int64_t GetCurrentFrame() const { return m_Playback.GetFrame(); }
  float GetSpeed() const { return m_Playback.GetSpeed(); }
  int32_t GetTweenInFrames() const { return m_Playback.GetTweenInFrames(); }
  const std::string& GetScriptCallback() const { return m_ScriptCallback; }
  int GetCallbackValue() const { return m_CallbackValue; }

 private:
  // Steps the clock and the bones.
  void UpdateBones(float dt);
  void BuildBoneTree(const std::string& name);
  // Empties the effect list without detaching the effects from the tree.
  void DropEffects();
  // Frees every bone and takes its sprite out of this control.
  void RemoveBones();
  // Whether `armature` rides on this one, directly or through effects.
  bool CarriesEffect(const ArmatureUI* armature) const;
  // Playing on or off for this control and asks for its update or not.
  void SetPlaying(bool playing);

  Corvane::RefPointer<ArmatureData> m_ArmatureData;
  Corvane::RefPointer<ArmatureAnimationData> m_AnimationData;
  std::map<std::string, Corvane::RefPointer<ArmatureBoneUI>> m_Bones;
  Corvane::RefPointer<ArmatureBoneUI> m_RootBone;
  std::vector<Corvane::RefPointer<ArmatureUI>> m_Effects;
  // The current movement and the record that holds it, kept together: the
  // movement outlives Destroy (its name and loop flag are still asked).
  const ArmatureMovementData* m_pMovement = nullptr;
  Corvane::RefPointer<ArmatureAnimationData> m_MovementOwner;
  ArmatureClock m_Playback;
  std::string m_Path;
  EndDelegate m_EndDelegate;
  std::string m_ScriptCallback;
  int m_CallbackValue = 0;
};

}  // namespace Glimmet
