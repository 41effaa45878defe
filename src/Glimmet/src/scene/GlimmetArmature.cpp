/*
 * Plays bone animation in the scene: an armature builds a tree of bones from named data of the
 * ArmatureManager and hangs each bone's display on itself as a child node. SetAnimation gives the
 * bones their tracks, and Update advances the playback, moves the bones and then places the
 * effects, which are further armatures riding on bones. A movement that runs out goes to the scene
 * manager, and OnAnimationEnd calls the end delegate, which by default replays a loop or lets the
 * node go. LoadArmature must come before SetAnimation, which does nothing without animation data.
 */
#include "GlimmetArmature.h"

#include <tinyxml.h>

#include <unordered_set>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneOperationSystem.h"
#include "GlimmetArmatureManager.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetSceneManager.h"
#include "ScriptCall.h"

using Corvane::Converter;
using Corvane::RefPointer;
using Corvane::Vector2;
using Corvane::Vector3;

namespace Glimmet {

CORVANE_IMPLEMENT_CLASS_TYPE(Armature, "Armature", Sprite::GetStaticClassType());

namespace {

// Loading and saving share these names: changing one makes scenes already saved lose that
// property.
constexpr char kPathNameAttribute[] = "PathName";
constexpr char kArmatureNameAttribute[] = "ArmatureName";
constexpr char kAnimationNameAttribute[] = "AnimationName";
constexpr char kLoadedAutoPlayAttribute[] = "LoadedAutoPlay";

// The name getters return references, so the empty answer needs a string that outlives the call.
const std::string kNoName;

// Calls `visit` on every armature riding on `root` through effects, at any
// depth (a shared effect may be visited more than once).
template <typename Visit>
void ForEachEffect(const std::vector<RefPointer<Armature>>& effects, Visit visit) {
  // An explicit stack replaces recursion. It holds bare pointers, so `visit` must not release
  // effects; returning false from it ends the walk.
  std::vector<Armature*> stack;
  for (const auto& effect : effects) stack.push_back(effect.Get());
  while (!stack.empty()) {
    Armature* effect = stack.back();
    stack.pop_back();
    if (!visit(effect)) return;
    for (const auto& inner : effect->GetEffects()) stack.push_back(inner.Get());
  }
}

}  // namespace

Armature::Armature() : m_RootBone(new ArmatureBone(kRootBoneName)) {
  // The root bone knows its armature too: an effect on it finds its carrier.
  m_RootBone->SetOwner(this);
  // A new armature is stopped until SetAnimation, and its children get sorted once on the first
  // frames it advances.
  Flags() = (Flags() & ~uint32_t(FLAG_PLAYING | FLAG_FOLLOW)) | FLAG_RESORT | FLAG_LOADED_AUTO_PLAY;
  SetAutoSize(false);
  m_EndDelegate.Bind(this, &Armature::DefaultAnimationEnd);
}

// Effects go first, while the bones their root bones point at still exist.
Armature::~Armature() {
  DropEffects();
  RemoveBones();
}

ArmatureBone* Armature::GetBone(const std::string& name) const {
  const auto found = m_Bones.find(name);
  return found == m_Bones.end() ? nullptr : found->second.Get();
}

// Hands the node to the scene manager if there is one, otherwise takes it off its parent at once.
// That may drop the tree's reference, so callers hold their own.
void Armature::ReleaseNode(SceneNode* node) {
  if (SceneManager* scenes = SceneManager::Instance()) {
    scenes->AddAutoReleaseNode(node);
  } else if (SceneNode* parent = node->GetParent()) {
    parent->RemoveChild(node);
  }
}

// Cuts only the bone links and the list. Unlike DetachAllEffect it leaves the effects' nodes in
// the scene tree.
void Armature::DropEffects() {
  // An effect still pointing at a bone of this armature would outlive it.
  for (const auto& effect : m_Effects) effect->m_RootBone->SetParent(nullptr);
  m_Effects.clear();
}

void Armature::RemoveBones() {
  m_RootBone->ClearChildren();
  // The displays leave in one pass: one by one, each removal would search
  // the children again.
  std::unordered_set<const SceneNode*> displays;
  for (const auto& entry : m_Bones) displays.insert(entry.second->GetDisplay());
  // Children that are no displays, such as effects attached without follow, are set aside and
  // added back in their old order.
  ChildList kept;
  for (int i = 0; i < GetChildrenCount(); ++i)
    if (!displays.count(GetChild(i))) kept.emplace_back(GetChild(i));
  RemoveAllChildren();
  for (const auto& child : kept) AddChild(child.Get());
  // Swapping first means m_Bones is already empty while the bones are being released.
  std::map<std::string, RefPointer<ArmatureBone>> bones;
  bones.swap(m_Bones);
  bones.clear();
}

void Armature::Destroy() {
  // A copy, because DetachEffect erases from m_Effects.
  const std::vector<RefPointer<Armature>> effects = m_Effects;
  for (const auto& effect : effects) DetachEffect(effect.Get());
  // The bones hold pointers into the armature and animation data (displays and frames), so they go
  // before the data is let go.
  RemoveBones();
  m_ArmatureData = nullptr;
  m_AnimationData = nullptr;
  Flags() &= ~uint32_t(FLAG_PLAYING);
}

// The path is kept even when there is no manager or the file fails to load; only the result tells.
bool Armature::SetPath(const std::string& folder) {
  m_Path = folder;
  Corvane::OperationSystem::StandardizePath(m_Path);
  ArmatureManager* manager = ArmatureManager::Instance();
  return manager && manager->LoadFile(m_Path);
}

const std::string& Armature::GetArmatureName() const { return m_ArmatureData ? m_ArmatureData->GetName() : kNoName; }

const std::string& Armature::GetAnimation() const { return m_pMovement ? m_pMovement->name : kNoName; }

bool Armature::LoadArmature(const std::string& name) {
  ArmatureManager* manager = ArmatureManager::Instance();
  if (!manager) return false;
  // Both sets of data are looked up before anything is torn down, so a failed load leaves the
  // current armature as it was. Asking for the armature already loaded succeeds without rebuilding
  // it.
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
  for (const auto& entry : m_ArmatureData->GetBones()) CreateBone(entry.first);
  return true;
}

void Armature::CreateBone(const std::string& name) {
  // LinkBone finds a parent only among the bones already made, so this order has to put parents
  // before their children.
  for (const ArmatureBoneEntry* entry : BonesToMake(*m_ArmatureData, name, m_Bones)) {
    RefPointer<ArmatureBone> bone(new ArmatureBone(entry->first));
    bone->SetOwner(this);
    bone->SetDisplays(&entry->second.displays);
    LinkBone(bone.Get(), entry->second);
  }
}

void Armature::LinkBone(ArmatureBone* bone, const ArmatureBoneData& data) {
  // A parent missing from the armature (or the bone that closes a loop of
  // parents) hangs from the root.
  ArmatureBone* parent = data.parent.empty() ? nullptr : GetBone(data.parent);
  if (!parent) parent = m_RootBone.Get();
  parent->AddChild(bone);
  m_Bones[bone->GetName()] = bone;
  // The bones form their own tree, but each display hangs directly on the armature node, however
  // deep its bone lies.
  AddChild(bone->GetDisplay());
}

// Without animation data nothing happens, and an unknown name only warns: the current movement
// goes on.
void Armature::SetAnimation(const std::string& name, float speed) {
  if (!m_AnimationData) return;
  const ArmatureMovementData* movement = m_AnimationData->FindMovement(name);
  if (!movement) {
    ArmatureManager::WarnNoAnimation(*m_AnimationData, name);
    return;
  }
  // The movement is a bare pointer into the animation data. The owner stored beside it keeps it
  // valid after Destroy lets go of m_AnimationData.
  m_pMovement = movement;
  m_MovementOwner = m_AnimationData;
  Flags() |= FLAG_PLAYING;
  // The playback starts before the loop because the tracks take their tween-in length from it.
  m_Playback.Start(*movement, speed);
  // Parents first: a child's first frame composes with its parent's new one.
  for (ArmatureBoneBase* bone : m_RootBone->CollectTree()) {
    if (bone == m_RootBone.Get()) continue;
    const auto track = movement->bones.find(bone->GetName());
    if (track == movement->bones.end()) {
      // A bone the movement does not mention must lose its track, or it would go on with the
      // previous movement.
      bone->ClearTrack();
    } else {
      const ArmatureMovementBoneData& data = track->second;
      bone->StartTrack(&data.frames, m_Playback.GetTweenInFrames(), data.sc, data.dl);
    }
  }
}

bool Armature::IsCurAnimationLoop() const { return m_pMovement && m_pMovement->lp; }

bool Armature::IsHaveAnimation(const std::string& name) const {
  return m_AnimationData && m_AnimationData->FindMovement(name);
}

// Starts the current movement over from its beginning, on the bones that have a track in it.
void Armature::Replay() {
  Flags() |= FLAG_PLAYING;
  m_Playback.Rewind();
  for (ArmatureBoneBase* bone : m_RootBone->CollectTree())
    if (bone->HasTrack()) bone->RestartTrack();
}

// Only the flag changes, so playback goes on from the frame where Pause left it.
void Armature::Continue(bool withEffects) {
  Flags() |= FLAG_PLAYING;
  if (!withEffects) return;
  ForEachEffect(m_Effects, [](Armature* effect) {
    effect->Flags() |= FLAG_PLAYING;
    return true;
  });
}

void Armature::Pause(bool withEffects) {
  Flags() &= ~uint32_t(FLAG_PLAYING);
  if (!withEffects) return;
  ForEachEffect(m_Effects, [](Armature* effect) {
    effect->Flags() &= ~uint32_t(FLAG_PLAYING);
    return true;
  });
}

void Armature::GoTo(int frame) {
  int64_t target = 0;
  if (!m_AnimationData || !m_pMovement || !m_Playback.JumpTarget(frame, target)) return;
  // Playback only runs forward, so an earlier frame is reached from the start: standing at 20 with
  // a target of 5, Replay rewinds and Update then runs up to 5. Replay also sets the playing flag,
  // which is why IsPlaying is asked after it.
  if (target < m_Playback.GetFrame()) Replay();
  Update(m_Playback.SecondsTo(target, IsPlaying()));
}

// Goes further than Pause by deactivating the bones too. Effects are left as they are.
void Armature::Stop() {
  Flags() &= ~uint32_t(FLAG_PLAYING);
  for (const auto& entry : m_Bones) entry.second->Deactivate();
}

// Colours the displays that exist now; bones made by a later LoadArmature are not covered, nor are
// effects.
void Armature::SetColor(Corvane::Color color) {
  for (const auto& entry : m_Bones) entry.second->GetDisplay()->SetVertexColor(color);
}

void Armature::SetScriptAnimationCallback(const std::string& handler, int userValue) {
  m_ScriptCallback = handler;
  m_UserValue = userValue;
  // The script handler gets no help from DefaultAnimationEnd: replaying a loop or detaching an
  // effect is then up to the script.
  m_EndDelegate.Bind(this, &Armature::CallScriptAnimationCallback);
}

void Armature::StopAnimationCallback() {
  m_ScriptCallback.clear();
  m_UserValue = 0;
  // The default handler is not bound again, so a movement ending after this stays stopped, even a
  // looping one.
  m_EndDelegate.Clear();
}

bool Armature::CarriesEffect(const Armature* armature) const {
  bool found = false;
  ForEachEffect(m_Effects, [&](Armature* effect) {
    // Overwritten at each visit, yet right at the end: the walk stops at the first match.
    found = effect == armature;
    return !found;
  });
  return found;
}

void Armature::AttachEffect(const std::string& boneName, Armature* effect, bool follow) {
  // An effect that already carries this armature, at any depth, is refused, since the two would
  // then carry each other in a loop.
  if (!effect || effect == this || effect->CarriesEffect(this)) return;
  ArmatureBone* bone = boneName == m_RootBone->GetName() ? m_RootBone.Get() : GetBone(boneName);
  if (!bone) return;
  SceneNode* parent = follow ? static_cast<SceneNode*>(bone->GetDisplay()) : this;
  // The tree refuses an ancestor as a child: nothing changes then.
  if (effect->IsChildRecursive(parent)) return;
  // This link tells Update which bone to follow and GetCarrier whose effect it is.
  effect->m_RootBone->SetParent(bone);
  if (follow) {
    effect->Flags() |= FLAG_FOLLOW;
  } else {
    effect->Flags() &= ~uint32_t(FLAG_FOLLOW);
    // On a named bone the effect's node takes the bone's place; on the root bone it keeps its own
    // translation.
    if (bone != m_RootBone.Get()) effect->SetTranslate(bone->GetMatrix().tx, bone->GetMatrix().ty, 0.0f);
  }
  parent->AddChild(effect);
  m_Effects.emplace_back(effect);
  if (GetChildrenCount() > 0) SortChildren();
}

void Armature::DetachEffect(Armature* effect) {
  if (!effect) return;
  for (auto it = m_Effects.begin(); it != m_Effects.end(); ++it) {
    if (it->Get() != effect) continue;
    // Releasing the node and erasing the entry may drop the last references, so this one keeps the
    // effect alive until the end.
    const RefPointer<Armature> hold = *it;
    effect->m_RootBone->SetParent(nullptr);
    ReleaseNode(effect);
    m_Effects.erase(it);
    return;
  }
}

// Detaches the first effect of that name; others sharing it stay.
void Armature::DetachEffect(const std::string& name) {
  // Effects only: a bone's display or another child of the node is no
  // effect to detach.
  for (const auto& effect : m_Effects) {
    if (effect->GetName() != name) continue;
    DetachEffect(effect.Get());
    return;
  }
}

void Armature::DetachAllEffect() {
  std::vector<RefPointer<Armature>> effects;
  // The list is empty before any node is released, and the local vector keeps the effects alive
  // through the loop.
  effects.swap(m_Effects);
  for (const auto& effect : effects) {
    effect->m_RootBone->SetParent(nullptr);
    ReleaseNode(effect.Get());
  }
}

// The position is in the armature's own space, and an unknown name gives the root bone's.
Vector2 Armature::GetBonePos(const std::string& name) const {
  const ArmatureBone* bone = GetBone(name);
  if (!bone) bone = m_RootBone.Get();
  return Vector2(bone->GetMatrix().tx, bone->GetMatrix().ty);
}

// Adds just the node's translation: a bone at (10, 5) on a node at (100, 50, 2) gives (110, 55,
// 2). The node's scale and rotation do not enter.
Vector3 Armature::GetBoneAbsPos(const std::string& name) const {
  const Vector2 bone = GetBonePos(name);
  const Vector3& node = GetTranslate();
  return Vector3(node.x + bone.x, node.y + bone.y, node.z);
}

void Armature::SetLoadedAutoPlayFlag(bool on) {
  if (on)
    Flags() |= FLAG_LOADED_AUTO_PLAY;
  else
    Flags() &= ~uint32_t(FLAG_LOADED_AUTO_PLAY);
}

void Armature::AdvanceAnimation(float seconds) {
  if (!IsPlaying()) return;
  const int64_t delta = m_Playback.Advance(seconds);
  // Too little time for a frame to pass: the bones and the flags stay untouched.
  if (delta == 0) return;
  if (m_Playback.IsAtEnd()) {
    m_Playback.DropTweenIn();
    // With the flag cleared, later updates return early and the armature is reported finished
    // once. The end handler is not called here, since it may detach nodes while Update is still at
    // work.
    Flags() &= ~uint32_t(FLAG_PLAYING);
    m_RootBone->AdvanceFrames(delta);
    if (SceneManager* scenes = SceneManager::Instance()) scenes->AddFinishedNode(this);
    return;
  }
  m_RootBone->AdvanceFrames(delta);
  if (GetFlags() & FLAG_RESORT) {
    if (GetChildrenCount() > 0) SortChildren();
    Flags() &= ~uint32_t(FLAG_RESORT);
  }
}

void Armature::Update(float seconds) {
  // The bones move first, so that effects are placed by this update's matrices and not the last
  // one's.
  AdvanceAnimation(seconds);
  for (size_t i = 0; i < m_Effects.size(); ++i) {
    Armature* effect = m_Effects[i].Get();
    const ArmatureBoneBase* bone = effect->m_RootBone->GetParent();
    if (!bone) continue;
    // A following effect already sits under the bone's display and takes the bone's matrix on its
    // root bone; another one has its node moved to the bone's position.
    if (effect->GetFlags() & FLAG_FOLLOW)
      effect->m_RootBone->SetMatrix(bone->GetMatrix());
    else if (bone != m_RootBone.Get())
      effect->SetTranslate(bone->GetMatrix().tx, bone->GetMatrix().ty, 0.0f);
  }
  SceneNode::Update(seconds);
}

void Armature::OnAnimationEnd() {
  // Called through a copy, because the handler may bind or clear m_EndDelegate while it runs.
  const EndDelegate handler = m_EndDelegate;
  handler(this, m_UserValue);
}

void Armature::DefaultAnimationEnd(Armature* armature, int) {
  if (!armature) return;
  // A loop starts over, an effect leaves its carrier, and an armature under another kind of node
  // goes to the scene manager for release. One without a parent stays.
  if (armature->IsCurAnimationLoop()) {
    armature->Replay();
    return;
  }
  // An effect leaves its carrier's list too, also one that follows a bone
  // (its parent node is then the bone's display).
  if (Armature* carrier = armature->GetCarrier()) {
    carrier->DetachEffect(armature);
    return;
  }
  SceneNode* parent = armature->GetParent();
  // A plain child of another armature stays where it is.
  if (!parent || parent->GetClassType()->IsKindOf(&ms_ClassType)) return;
  if (SceneManager* scenes = SceneManager::Instance()) scenes->AddAutoReleaseNode(armature);
}

// The bone link alone is not enough: the armature must also be in the carrier's effect list,
// otherwise the answer is null.
Armature* Armature::GetCarrier() const {
  // Every bone of a scene armature is a scene bone.
  const ArmatureBone* bone = static_cast<const ArmatureBone*>(m_RootBone->GetParent());
  Armature* carrier = bone ? bone->GetOwner() : nullptr;
  if (!carrier) return nullptr;
  for (const auto& effect : carrier->m_Effects)
    if (effect.Get() == this) return carrier;
  return nullptr;
}

void Armature::CallScriptAnimationCallback(Armature* armature, int userValue) {
  // Without a handler name, a script machine or its Lua state the end of the movement passes
  // silently.
  if (m_ScriptCallback.empty()) return;
  LuaScriptVM* vm = LuaScriptVM::Instance();
  lua_State* L = vm ? vm->GetLuaState() : nullptr;
  if (!L) return;
  Script::HandlerCall call(L, m_ScriptCallback);
  call.Arg(armature).Arg(userValue);
  if (call.Invoke()) return;
  // Reached only when the call failed. If this returns, the script's own error is thrown instead.
  call.ThrowOwnWorkError();
  CORVANE_THROW_AT(kScriptCallbackErrorLine, call.Error());
}

void Armature::SetShaderType(int shaderType) {
  Sprite::SetShaderType(shaderType);
  // Every bone of the tree is in the map: each display once.
  for (const auto& entry : m_Bones) entry.second->GetDisplay()->SetShaderType(shaderType);
}

void Armature::LoadXML(TiXmlElement* element) {
  SceneNode::LoadXML(element);
  if (GetLoadedAutoPlayFlag()) return;
  // Loading an animation name goes through SetAnimation, which sets the playing flag, so it is
  // cleared after the base load.
  Flags() &= ~uint32_t(FLAG_PLAYING);
  for (const auto& effect : m_Effects) effect->Pause(true);
}

void Armature::LoadPropertiesXML(TiXmlElement* element) {
  Sprite::LoadPropertiesXML(element);
  if (!element) return;
  // The order matters: the file supplies the armature, and the armature the animation. A missing
  // auto play attribute leaves the flag as it stands.
  if (const char* path = element->Attribute(kPathNameAttribute)) {
    m_Path = path;
    if (ArmatureManager* manager = ArmatureManager::Instance()) manager->LoadFile(m_Path);
  } else {
    m_Path.clear();
  }
  if (const char* name = element->Attribute(kArmatureNameAttribute)) LoadArmature(name);
  if (const char* name = element->Attribute(kAnimationNameAttribute)) SetAnimation(name, -1.0f);
  if (const char* text = element->Attribute(kLoadedAutoPlayAttribute))
    SetLoadedAutoPlayFlag(Converter::String2Bool(text));
}

void Armature::SaveXML(TiXmlNode* parent, bool recursive) {
  if (!parent) return;
  TiXmlElement element(GetClassType()->GetTypeName());
  SavePropertiesXML(&element);
  if (recursive) {
    // Bone displays are not written, because LoadArmature makes them again from the armature's
    // name.
    std::unordered_set<const SceneNode*> displays;
    for (const auto& entry : m_Bones) displays.insert(entry.second->GetDisplay());
    for (int i = 0; i < GetChildrenCount(); ++i) {
      SceneNode* child = GetChild(i);
      if (!displays.count(child)) child->SaveXML(&element, true);
    }
  }
  // TinyXML inserts a copy, so the local element may go out of scope.
  parent->InsertEndChild(element);
}

void Armature::SavePropertiesXML(TiXmlElement* element) {
  SceneNode::SavePropertiesXML(element);
  if (!element) return;
  // Empty values are left out, and loading then skips their step. The playback position is not
  // stored.
  if (!m_Path.empty()) element->SetAttribute(kPathNameAttribute, m_Path);
  if (m_ArmatureData && !m_ArmatureData->GetName().empty())
    element->SetAttribute(kArmatureNameAttribute, m_ArmatureData->GetName());
  if (m_pMovement && !m_pMovement->name.empty()) element->SetAttribute(kAnimationNameAttribute, m_pMovement->name);
  element->SetAttribute(kLoadedAutoPlayAttribute, Converter::Bool2String(GetLoadedAutoPlayFlag()));
}

}  // namespace Glimmet
