#include "GlimmetArmatureUI.h"

#include <algorithm>
#include <unordered_set>

#include "CorvaneException.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneWarning.h"
#include "GlimmetArmatureManager.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetUISystem.h"
#include "ScriptCall.h"
#include "ScriptFailureHold.h"

using Corvane::Color;
using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;

namespace Glimmet {

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ArmatureUI);

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
const std::string kNoName;
// A folder's files are its path with their names after it: without the
// slash, "armatures/hero" looks for "armatures/herotexture.xml". The
// warning: "SetPath('armatures/hero') loads nothing: an armature folder's
// path ends in '/' ('armatures/hero/')".
const char* const kSetPathHead = "SetPath('";
const char* const kSetPathLacksSlash = "') loads nothing: an armature folder's path ends in '/' ('";
const char* const kSetPathTail = "/')";

// Calls `visit` on every armature riding on the list's owner through
// effects, at any depth (a shared effect may be visited more than once);
// `visit` returns false to stop.
template <typename Visit>
void ForEachEffect(const std::vector<RefPointer<ArmatureUI>>& effects, Visit visit) {
  std::vector<ArmatureUI*> stack;
  for (const auto& effect : effects) stack.push_back(effect.Get());
  while (!stack.empty()) {
    ArmatureUI* effect = stack.back();
    stack.pop_back();
    if (!visit(effect)) return;
    for (const auto& inner : effect->GetEffects()) stack.push_back(inner.Get());
  }
}

void ReleaseControl(UIControl* control) {
  if (UISystem* system = UISystem::Instance()) {
    system->AddAutoReleaseControl(control);
  } else if (UIControl* parent = control->GetLogicParent()) {
    parent->RemoveChild(control);
  }
}

}  // namespace

// --- the bone ----------------------------------------------------------------------------

ArmatureBoneUI::ArmatureBoneUI(const std::string& name, ArmatureUI* owner,
                               const std::vector<ArmatureDisplayData>* displays)
    : ArmatureBoneBase(name), m_pOwner(owner), m_Sprite(new SpriteUI()) {
  SetDisplays(displays);
  m_Sprite->SetScale(m_Sprite->GetScaleX(), -1.0f);
  // Mirrored about the armature's origin, not about the middle of the
  // sprite's own (unused) size: the bones stay where their matrices put
  // them.
  m_Sprite->SetTransformPoint(0.0f, 0.0f);
  m_Sprite->SetPick(false);
  m_Sprite->SetAutoSize(false);
}

ArmatureBoneUI::~ArmatureBoneUI() {
  if (Visual* parent = m_Sprite->GetVisualParent()) Visual::RemoveChildAt(parent, m_Sprite.Get());
}

const ArmatureData* ArmatureBoneUI::GetAtlasOwner() const {
  return m_pOwner ? m_pOwner->GetArmatureData() : nullptr;
}

// SetZOrder marks the armature's child order dirty: its update re-sorts.
void ArmatureBoneUI::ShowZOrder(int32_t z) { m_Sprite->SetZOrder(z); }

void ArmatureBoneUI::ShowColor(Color color) { m_Sprite->SetVertexColor(color); }

void ArmatureBoneUI::ShowImage(const std::string& textureFile, const Rect& area) {
  m_Sprite->SetImageEx(textureFile, area);
}

void ArmatureBoneUI::HideImage() {
  m_Sprite->SetImageEx(std::string(), Rect::ZERO);
  m_Sprite->SetVertexColor(Color(kWhite));
}

void ArmatureBoneUI::ShowShaderType(int shaderType) { m_Sprite->SetShaderType(shaderType); }

void ArmatureBoneUI::ShowShape(const Vector2& leftTop, const Vector2& leftBottom, const Vector2& rightTop,
                               const Vector2& rightBottom) {
  m_Sprite->SetBaseShape(leftTop, leftBottom, rightTop, rightBottom);
}

// --- the control: loading and structure ----------------------------------------------------

ArmatureUI::ArmatureUI() : m_RootBone(new ArmatureBoneUI(kRootBoneName, this, nullptr)) {
  Flags() &= ~uint64_t(FLAG_PLAYING | FLAG_FOLLOW);
  m_EndDelegate.Bind(this, &ArmatureUI::DefaultAnimationEnd);
}

ArmatureUI::~ArmatureUI() {
  DropEffects();
  RemoveBones();
}

ArmatureBoneUI* ArmatureUI::GetBone(const std::string& name) const {
  const auto found = m_Bones.find(name);
  return found == m_Bones.end() ? nullptr : found->second.Get();
}

bool ArmatureUI::SetPath(const std::string& path) {
  m_Path = path;
  Corvane::OperationSystem::StandardizePath(m_Path);
  ArmatureManager* manager = ArmatureManager::Instance();
  const bool loaded = manager && manager->LoadFile(m_Path);
  if (!loaded && !m_Path.empty() && m_Path.back() != '/')
    Corvane::Warnings::WriteOnce(kSetPathHead + m_Path + kSetPathLacksSlash + m_Path + kSetPathTail);
  return loaded;
}

const std::string& ArmatureUI::GetArmatureName() const {
  return m_ArmatureData ? m_ArmatureData->GetName() : kNoName;
}

bool ArmatureUI::LoadArmature(const std::string& name) {
  ArmatureManager* manager = ArmatureManager::Instance();
  if (!manager) return false;
  RefPointer<ArmatureData> armature = manager->GetArmatureData(name);
  if (!armature) {
    manager->WarnNoArmature(name);
    return false;
  }
  if (armature == m_ArmatureData) return true;
  RefPointer<ArmatureAnimationData> animation = manager->GetAnimationData(name);
  if (!animation) return false;
  DropEffects();
  Destroy();
  m_ArmatureData = armature;
  m_AnimationData = animation;
  for (const auto& entry : m_ArmatureData->GetBones()) BuildBoneTree(entry.first);
  return true;
}

void ArmatureUI::BuildBoneTree(const std::string& name) {
  for (const ArmatureBoneEntry* entry : BonesToMake(*m_ArmatureData, name, m_Bones)) {
    RefPointer<ArmatureBoneUI> bone(new ArmatureBoneUI(entry->first, this, &entry->second.displays));
    // A parent missing from the armature (or the bone that closes a loop
    // of parents) hangs from the root.
    const std::string& parentName = entry->second.parent;
    ArmatureBoneUI* parent = parentName.empty() ? nullptr : GetBone(parentName);
    if (!parent) parent = m_RootBone.Get();
    parent->AddChild(bone.Get());
    m_Bones[bone->GetName()] = bone;
    NoteKept(bone->GetSprite());
    InsertChildAt(this, bone->GetSprite(), true);
  }
}

void ArmatureUI::DropEffects() {
  // An effect still pointing at a bone of this armature would outlive it.
  for (const auto& effect : m_Effects) effect->m_RootBone->SetParent(nullptr);
  m_Effects.clear();
}

void ArmatureUI::RemoveBones() {
  m_RootBone->ClearChildren();
  std::map<std::string, RefPointer<ArmatureBoneUI>> bones;
  bones.swap(m_Bones);
  // Each bone takes its sprite out of this control as it goes.
  bones.clear();
}

void ArmatureUI::Destroy() {
  const std::vector<RefPointer<ArmatureUI>> effects = m_Effects;
  for (const auto& effect : effects) DetachEffect(effect.Get());
  // One a handler attached meanwhile leaves the bones that go now.
  DropEffects();
  RemoveBones();
  m_ArmatureData = nullptr;
  m_AnimationData = nullptr;
  Flags() &= ~uint64_t(FLAG_PLAYING);
}

Vector2 ArmatureUI::GetBonePos(const std::string& name) const {
  const ArmatureBoneUI* bone = GetBone(name);
  if (!bone) bone = m_RootBone.Get();
  return Vector2(bone->GetMatrix().tx, bone->GetMatrix().ty);
}

Vector2 ArmatureUI::GetBoneAbsPos(const std::string& name) const {
  const Vector2 bone = GetBonePos(name);
  return Vector2(GetTranslateX() + bone.x, GetTranslateY() + bone.y);
}

// --- playback --------------------------------------------------------------------------------

void ArmatureUI::SetPlaying(bool playing) {
  if (playing) {
    Flags() |= FLAG_PLAYING | FLAG_NEEDS_UPDATE;
    InvalidateUpdate(GetVisualParent());
  } else {
    Flags() &= ~uint64_t(FLAG_PLAYING | FLAG_NEEDS_UPDATE);
  }
}

void ArmatureUI::SetAnimationEx(const std::string& name, float speed) {
  if (!m_AnimationData) return;
  const ArmatureMovementData* movement = m_AnimationData->FindMovement(name);
  if (!movement) {
    ArmatureManager::WarnNoAnimation(*m_AnimationData, name);
    return;
  }
  m_pMovement = movement;
  m_MovementOwner = m_AnimationData;
  Flags() |= FLAG_PLAYING;
  m_Playback.Start(*movement, speed);
  // Parents first: a child's first frame composes with its parent's new one.
  for (ArmatureBoneBase* bone : m_RootBone->CollectTree()) {
    if (bone == m_RootBone.Get()) continue;
    const auto track = movement->bones.find(bone->GetName());
    if (track == movement->bones.end()) {
      bone->ClearTrack();
    } else {
      const ArmatureMovementBoneData& data = track->second;
      bone->StartTrack(&data.frames, m_Playback.GetTweenInFrames(), data.sc, data.dl);
    }
  }
  InvalidateUpdate(this);
}

const std::string& ArmatureUI::GetAnimation() const { return m_pMovement ? m_pMovement->name : kNoName; }

bool ArmatureUI::IsHaveAnimation(const std::string& name) const {
  return m_AnimationData && m_AnimationData->FindMovement(name);
}

void ArmatureUI::Replay() {
  if (!m_pMovement) return;
  Flags() |= FLAG_PLAYING;
  m_Playback.Rewind();
  for (ArmatureBoneBase* bone : m_RootBone->CollectTree())
    if (bone->HasTrack()) bone->RestartTrack();
  InvalidateUpdate(this);
}

void ArmatureUI::PauseEx(bool recursive) {
  SetPlaying(false);
  if (!recursive) return;
  ForEachEffect(m_Effects, [](ArmatureUI* effect) {
    effect->SetPlaying(false);
    return true;
  });
}

void ArmatureUI::ContinueEx(bool recursive) {
  SetPlaying(true);
  if (!recursive) return;
  ForEachEffect(m_Effects, [](ArmatureUI* effect) {
    effect->SetPlaying(true);
    return true;
  });
}

void ArmatureUI::GoTo(int frame) {
  int64_t target = 0;
  if (!m_pMovement || !m_Playback.JumpTarget(frame, target)) return;
  const KeepAlive alive(*this);
  if (target < m_Playback.GetFrame()) Replay();
  Update(m_Playback.SecondsTo(target, IsPlaying()));
}

void ArmatureUI::Stop() {
  SetPlaying(false);
  for (const auto& entry : m_Bones) entry.second->Deactivate();
}

void ArmatureUI::SetColor(Color color) {
  for (const auto& entry : m_Bones) entry.second->GetSprite()->SetVertexColor(color);
}

void ArmatureUI::SetShaderType(int shaderType) {
  UIControl::SetShaderType(shaderType);
  // Every bone of the tree is in the table: each sprite once.
  for (const auto& entry : m_Bones) entry.second->GetSprite()->SetShaderType(shaderType);
}

void ArmatureUI::UpdateBones(float dt) {
  if (!IsPlaying()) return;
  const int64_t passed = m_Playback.Advance(dt);
  if (passed == 0) return;
  if (m_Playback.IsAtEnd()) {
    m_Playback.DropTweenIn();
    Flags() &= ~uint64_t(FLAG_PLAYING);
    m_RootBone->AdvanceFrames(passed);
    QueueDeferredCallback(UISystem::Instance(), this);
    return;
  }
  m_RootBone->AdvanceFrames(passed);
}

void ArmatureUI::Update(float dt) {
  const KeepAlive alive(*this);
  UpdateBones(dt);
  for (size_t i = 0; i < m_Effects.size(); ++i) {
    ArmatureUI* effect = m_Effects[i].Get();
    const ArmatureBoneBase* bone = effect->m_RootBone->GetParent();
    if (!bone) continue;
    if (effect->HasFlag(FLAG_FOLLOW))
      effect->m_RootBone->SetMatrix(bone->GetMatrix());
    else if (bone != m_RootBone.Get())
      effect->SetTranslate(bone->GetMatrix().tx, bone->GetMatrix().ty);
  }
  UIControl::Update(dt);
  if (IsPlaying() && !HasFlag(FLAG_NEEDS_UPDATE)) {
    Flags() |= FLAG_NEEDS_UPDATE;
    InvalidateUpdate(GetVisualParent());
  }
}

// --- the end of a movement -------------------------------------------------------------------

void ArmatureUI::HandlePostedEvent() {
  const KeepAlive alive(*this);
  const EndDelegate handler = m_EndDelegate;
  if (handler) handler(this, m_CallbackValue);
}

void ArmatureUI::SetScriptAnimationCallback(const std::string& handler, int value) {
  m_ScriptCallback = handler;
  m_CallbackValue = value;
  m_EndDelegate.Bind(this, &ArmatureUI::CallScriptAnimationCallback);
}

void ArmatureUI::StopAnimationCallback() { m_EndDelegate.Clear(); }

void ArmatureUI::DefaultAnimationEnd(ArmatureUI* armature, int) {
  if (!armature) return;
  if (armature->IsCurAnimationLoop()) {
    armature->Replay();
    return;
  }
  // An effect leaves its carrier's list too, also one that follows a bone
  // (its parent is then the bone's sprite).
  if (ArmatureUI* carrier = armature->GetCarrier()) {
    carrier->DetachEffect(armature);
    return;
  }
  if (UISystem* system = UISystem::Instance()) system->AddAutoReleaseControl(armature);
}

void ArmatureUI::CallScriptAnimationCallback(ArmatureUI* armature, int value) {
  if (m_ScriptCallback.empty()) return;
  LuaScriptVM* vm = LuaScriptVM::Instance();
  lua_State* L = vm ? vm->GetLuaState() : nullptr;
  if (!L) return;
  Script::HandlerCall call(L, m_ScriptCallback);
  call.Arg(armature).Arg(value);
  if (call.Invoke()) return;
  call.ThrowOwnWorkError();
  CORVANE_THROW(call.Error());
}

// --- effects ---------------------------------------------------------------------------------

ArmatureUI* ArmatureUI::GetCarrier() const {
  const ArmatureBoneUI* bone = static_cast<const ArmatureBoneUI*>(m_RootBone->GetParent());
  ArmatureUI* carrier = bone ? bone->GetOwner() : nullptr;
  if (!carrier) return nullptr;
  for (const auto& effect : carrier->m_Effects)
    if (effect.Get() == this) return carrier;
  return nullptr;
}

bool ArmatureUI::CarriesEffect(const ArmatureUI* armature) const {
  bool found = false;
  ForEachEffect(m_Effects, [&](ArmatureUI* effect) {
    found = effect == armature;
    return !found;
  });
  return found;
}

void ArmatureUI::AttachEffectEx(const std::string& boneName, ArmatureUI* effect, bool follow) {
  if (!effect || effect == this || effect->CarriesEffect(this)) return;
  ArmatureBoneUI* bone = boneName == m_RootBone->GetName() ? m_RootBone.Get() : GetBone(boneName);
  if (!bone) return;
  UIControl* parent = follow ? static_cast<UIControl*>(bone->GetSprite()) : this;
  // An ancestor never becomes a child, nor one that holds an ancestor:
  // nothing changes then.
  if (effect->IsVisualChildRecursive(parent) || effect->IsLogicChildRecursive(parent) ||
      WouldCloseLoopUnder(parent, this, effect))
    return;
  // The effect's handlers (its place, its scale, its adoption) may free
  // either armature, take the effect elsewhere or make this armature's
  // bones anew: it is adopted and recorded only while both stand and it
  // still hangs from a bone of this one, else it leaves the bone. A
  // handler that fails leaves the effect attached; its failure goes on at
  // the end.
  const KeepAlive alive(*this);
  const KeepAlive keepEffect(*effect);
  const RefPointer<ArmatureBoneUI> keepBone(bone);
  const Script::FailureHold failures;
  ArmatureBoneUI* effectRoot = effect->m_RootBone.Get();
  const auto stillAttaching = [&] {
    if (effectRoot->GetParent() != bone) return false;
    const bool boneStands = bone == m_RootBone.Get() || GetBone(bone->GetName()) == bone;
    if (boneStands && !IsReleasedDuringWalk() && !effect->IsReleasedDuringWalk()) return true;
    effectRoot->SetParent(nullptr);
    return false;
  };
  effectRoot->SetParent(bone);
  if (follow) {
    effect->Flags() |= FLAG_FOLLOW;
    parent->AddChild(effect, true);
    effect->SetScale(effect->GetScaleX(), -1.0f);
  } else {
    effect->Flags() &= ~uint64_t(FLAG_FOLLOW);
    if (bone != m_RootBone.Get()) effect->SetTranslate(bone->GetMatrix().tx, bone->GetMatrix().ty);
    if (!stillAttaching()) return;
    parent->AddChild(effect, true);
  }
  if (!stillAttaching()) return;
  NoteKept(effect);
  m_Effects.emplace_back(effect);
}

void ArmatureUI::DetachEffect(ArmatureUI* effect) {
  if (!effect || std::find(m_Effects.begin(), m_Effects.end(), effect) == m_Effects.end()) return;
  // The effect's Scale handlers may change the list or free this armature:
  // the effect is held and found again afterwards, and a carrier that went
  // lets its effects go as it goes.
  const KeepAlive alive(*this);
  const RefPointer<ArmatureUI> hold(effect);
  // A Scale handler that fails leaves the effect detached; its failure
  // goes on at the end.
  const Script::FailureHold failures;
  effect->m_RootBone->SetParent(nullptr);
  if (effect->HasFlag(FLAG_FOLLOW)) effect->SetScale(effect->GetScaleX(), 1.0f);
  if (IsReleasedDuringWalk()) return;
  ReleaseControl(effect);
  const auto listed = std::find(m_Effects.begin(), m_Effects.end(), effect);
  if (listed != m_Effects.end()) m_Effects.erase(listed);
}

void ArmatureUI::DetachEffectEx(const std::string& name) {
  // Effects only: a bone's sprite or another child is no effect to detach.
  for (const auto& effect : m_Effects) {
    if (effect->GetName() != name) continue;
    DetachEffect(effect.Get());
    return;
  }
}

void ArmatureUI::DetachAllEffect() {
  std::vector<RefPointer<ArmatureUI>> effects;
  effects.swap(m_Effects);
  for (const auto& effect : effects) {
    effect->m_RootBone->SetParent(nullptr);
    if (effect->HasFlag(FLAG_FOLLOW)) effect->SetScale(effect->GetScaleX(), 1.0f);
    ReleaseControl(effect.Get());
  }
}

bool ArmatureUI::Keeps(const Visual* visual) const {
  if (!visual) return false;
  for (const auto& bone : m_Bones)
    if (bone.second && IsOrKeeps(bone.second->GetSprite(), visual)) return true;
  for (const RefPointer<ArmatureUI>& effect : m_Effects)
    if (visual == effect.Get()) return true;
  return false;
}

}  // namespace Glimmet
