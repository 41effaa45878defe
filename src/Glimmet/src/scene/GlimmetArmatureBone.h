// One bone of an armature: a node of the armature's bone tree with a 2x3
// matrix in the armature's space, one display (an image drawn onto four
// corner points) and the state of its key-frame track in the current
// movement.
//
// A track is stepped in whole frames: between two key frames the bone shows
// their blend at k / duration, and each key frame becomes a matrix (skew,
// scale, pivot and position, composed with the parent bone's), a colour,
// a display image and the four corners of the display. Parents are stepped
// before their children, so a child composes with the matrix its parent
// holds now. Walks of the bone tree use a stack of their own: a bone chain
// from a file is as deep as the file makes it.
//
// ArmatureBoneBase is all of that but the display itself, so that a scene
// armature (ArmatureBone, showing a scene Sprite) and an armature inside
// the user interface step, blend and apply their frames by the very same
// code; each kind says only how its display shows an image, a colour, a
// z-order and four corners.
#pragma once

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "CorvaneColor.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneRect.h"
#include "CorvaneVector.h"
#include "GlimmetArmatureData.h"

namespace Glimmet {

class Armature;
class Sprite;

using ArmatureBoneEntry = std::pair<const std::string, ArmatureBoneData>;

// The bones to make, from the top down, so that bone `name` of `armature`
// stands: it and its ancestors up to the first one that `built` (a map by
// bone name) holds already, that the armature lacks or that closes a loop
// of parents. Parents come from a file: a loop must end the walk.
template <class BuiltMap>
std::vector<const ArmatureBoneEntry*> BonesToMake(const ArmatureData& armature, const std::string& name,
                                                  const BuiltMap& built) {
  const auto& bones = armature.GetBones();
  std::vector<const ArmatureBoneEntry*> chain;
  std::unordered_set<std::string> seen;
  const std::string* next = &name;
  for (;;) {
    if (built.count(*next)) break;
    const auto found = bones.find(*next);
    if (found == bones.end() || !seen.insert(*next).second) break;
    chain.push_back(&*found);
    if (found->second.parent.empty()) break;
    next = &found->second.parent;
  }
  return std::vector<const ArmatureBoneEntry*>(chain.rbegin(), chain.rend());
}

class ArmatureBoneBase : public Corvane::RefObject {
 public:
  // A point (x, y) of the bone's space maps to (a x + c y + tx, b x + d y + ty)
  // in the armature's.
  struct Matrix {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;
  };
  using BoneList = std::vector<Corvane::RefPointer<ArmatureBoneBase>>;

  // The track starts active.
  explicit ArmatureBoneBase(const std::string& name) : m_Name(name) {}
  // Clears the children.
  ~ArmatureBoneBase() override;
  ArmatureBoneBase(const ArmatureBoneBase&) = delete;
  ArmatureBoneBase& operator=(const ArmatureBoneBase&) = delete;

  const std::string& GetName() const { return m_Name; }
  void SetDisplays(const std::vector<ArmatureDisplayData>* displays) { m_pDisplays = displays; }

  ArmatureBoneBase* GetParent() const { return m_pParent; }
  // The link alone: the parent's children are not changed (an effect's root
  // bone points at the bone it is attached to).
  void SetParent(ArmatureBoneBase* parent) { m_pParent = parent; }
  // Appends the child (taking a reference) and points it here.
  void AddChild(ArmatureBoneBase* child);
  const BoneList& GetChildren() const { return m_Children; }
  // Unlinks and releases the whole subtree below this bone.
  void ClearChildren();
  // This bone and every bone below it, each parent before its children,
  // siblings in child order.
  std::vector<ArmatureBoneBase*> CollectTree();

  const Matrix& GetMatrix() const { return m_Matrix; }
  void SetMatrix(const Matrix& matrix) { m_Matrix = matrix; }
  int32_t GetDisplayIndex() const { return m_DisplayIndex; }
  int32_t GetZ() const { return m_Z; }
  // The current display in the bone's space; zero when none shows.
  const Corvane::Rect& GetDisplayRect() const { return m_DisplayRect; }
  const ArmatureFrameData* GetLastApplied() const { return m_pLastApplied; }
  bool IsActive() const { return m_Active; }
  // Stop: the track keeps its place but is no longer stepped.
  void Deactivate() { m_Active = false; }
  bool HasTrack() const { return m_pTrack != nullptr; }
  int32_t GetFrameIndex() const { return m_FrameIndex; }

  // The display's shader type, then every bone below.
  void SetShaderType(int shaderType);

  // Starts a movement's track; null (or a track without frames) hides the
  // display and leaves the bone inactive. With tween-in frames the bone
  // blends from its last pose to the first frame; without, the first frame
  // shows at once.
  void StartTrack(const std::vector<ArmatureFrameData>* frames, int32_t tweenInFrames, float sc, float dl);
  // The track from its first frame again, without tween-in.
  void RestartTrack();
  // Forgets the track and hides the display.
  void ClearTrack();
  // Steps this bone and every bone below by n whole frames (nothing for
  // n <= 0). An inactive bone is skipped with everything below it.
  void AdvanceFrames(int64_t frames);
  // Blends `from` towards `to` into the bone's own frame and applies it.
  void InterpolateFrames(const ArmatureFrameData& to, const ArmatureFrameData& from, float ratio);
  // Shows a key frame (which must outlive its use as the last applied one).
  void ApplyFrame(const ArmatureFrameData& frame);
  // Shows display `index` of the list; a negative index, one past the list,
  // a sub-texture the atlas lacks or no atlas hides the display.
  void SetDisplayIndex(int32_t index);

  // The evaluation rules on their own.
  static void BlendFrames(const ArmatureFrameData& to, const ArmatureFrameData& from, float ratio,
                          ArmatureFrameData& out);
  static Matrix LocalMatrix(const ArmatureFrameData& frame);
  // `local` followed by `parent`.
  static Matrix Compose(const Matrix& local, const Matrix& parent);
  // Opaque white without colour.
  static Corvane::Color FrameColor(const ArmatureFrameData& frame);

 protected:
  // What the display shows; each kind of bone draws through its own.
  // The armature whose atlas the displays come from; null for none.
  virtual const ArmatureData* GetAtlasOwner() const = 0;
  // A new z-order for the display (the armature re-sorts its displays).
  virtual void ShowZOrder(int32_t z) = 0;
  // One colour on the display's four corners.
  virtual void ShowColor(Corvane::Color color) = 0;
  // An area of the atlas texture file.
  virtual void ShowImage(const std::string& textureFile, const Corvane::Rect& area) = 0;
  // No image, corners opaque white.
  virtual void HideImage() = 0;
  virtual void ShowShaderType(int shaderType) = 0;
  // Corners left-top, left-bottom, right-top, right-bottom in the
  // armature's space.
  virtual void ShowShape(const Corvane::Vector2& leftTop, const Corvane::Vector2& leftBottom,
                         const Corvane::Vector2& rightTop, const Corvane::Vector2& rightBottom) = 0;

 private:
  // Steps this bone's own track; false when it was inactive (its subtree is
  // then not stepped).
  bool StepTrack(int64_t frames);
  void HideDisplay();
  const ArmatureFrameData& FrameAt(size_t index) const { return (*m_pTrack)[index]; }

  std::string m_Name;
  const std::vector<ArmatureFrameData>* m_pTrack = nullptr;
  int32_t m_TweenInFrames = 0;
  ArmatureBoneBase* m_pParent = nullptr;
  BoneList m_Children;
  Corvane::Rect m_DisplayRect;
  int32_t m_FrameDuration = 0;
  int64_t m_Elapsed = 0;
  int32_t m_FrameIndex = 0;
  bool m_Active = true;
  bool m_Tweening = false;
  float m_Sc = 0.0f;
  float m_Dl = 0.0f;
  ArmatureFrameData m_TweenStart;
  ArmatureFrameData m_Blended;
  const ArmatureFrameData* m_pLastApplied = nullptr;
  Matrix m_Matrix;
  const std::vector<ArmatureDisplayData>* m_pDisplays = nullptr;
  int32_t m_DisplayIndex = -1;
  int32_t m_Z = -1;
};

// A bone of a scene armature: its display is a scene Sprite, a child node
// of the armature (never of the bone).
class ArmatureBone : public ArmatureBoneBase {
 public:
  // A new display sprite, hidden.
  explicit ArmatureBone(const std::string& name);
  // Takes the display out of its parent node.
  ~ArmatureBone() override;

  // The armature whose atlas the displays come from and whose children the
  // displays re-sort.
  Armature* GetOwner() const { return m_pOwner; }
  void SetOwner(Armature* owner) { m_pOwner = owner; }
  Sprite* GetDisplay() const { return m_Display.Get(); }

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
  Armature* m_pOwner = nullptr;
  Corvane::RefPointer<Sprite> m_Display;
};

}  // namespace Glimmet
