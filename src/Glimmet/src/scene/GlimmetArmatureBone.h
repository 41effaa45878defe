// One bone of an armature: a node of the armature's bone tree with a 2x3
// matrix in the armature's space, one display sprite (a child node of the
// armature, never of the bone) and the state of its key-frame track in the
// current movement.
//
// A track is stepped in whole frames: between two key frames the bone shows
// their blend at k / duration, and each key frame becomes a matrix (skew,
// scale, pivot and position, composed with the parent bone's), a colour,
// a display image and the four corners of the display sprite. Parents are
// stepped before their children, so a child composes with the matrix its
// parent holds now. Walks of the bone tree use a stack of their own: a bone
// chain from a file is as deep as the file makes it.
#pragma once

#include <string>
#include <vector>

#include "CorvaneColor.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneRect.h"
#include "GlimmetArmatureData.h"

namespace Glimmet {

class Armature;
class Sprite;

class ArmatureBone : public Corvane::RefObject {
 public:
  // A point (x, y) of the bone's space maps to (a x + c y + tx, b x + d y + ty)
  // in the armature's.
  struct Matrix {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;
  };
  using BoneList = std::vector<Corvane::RefPointer<ArmatureBone>>;

  // A new display sprite, hidden; the track starts active.
  explicit ArmatureBone(const std::string& name);
  // Clears the children, takes the display out of its parent node.
  ~ArmatureBone() override;
  ArmatureBone(const ArmatureBone&) = delete;
  ArmatureBone& operator=(const ArmatureBone&) = delete;

  const std::string& GetName() const { return m_Name; }
  // The armature whose atlas the displays come from and whose children the
  // displays re-sort; null for a root bone.
  Armature* GetOwner() const { return m_pOwner; }
  void SetOwner(Armature* owner) { m_pOwner = owner; }
  void SetDisplays(const std::vector<ArmatureDisplayData>* displays) { m_pDisplays = displays; }

  ArmatureBone* GetParent() const { return m_pParent; }
  // The link alone: the parent's children are not changed (an effect's root
  // bone points at the bone it is attached to).
  void SetParent(ArmatureBone* parent) { m_pParent = parent; }
  // Appends the child (taking a reference) and points it here.
  void AddChild(ArmatureBone* child);
  const BoneList& GetChildren() const { return m_Children; }
  // Unlinks and releases the whole subtree below this bone.
  void ClearChildren();

  Sprite* GetDisplay() const { return m_Display.Get(); }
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

 private:
  // Steps this bone's own track; false when it was inactive (its subtree is
  // then not stepped).
  bool StepTrack(int64_t frames);
  void HideDisplay();
  const ArmatureFrameData& FrameAt(size_t index) const { return (*m_pTrack)[index]; }

  std::string m_Name;
  Armature* m_pOwner = nullptr;
  const std::vector<ArmatureFrameData>* m_pTrack = nullptr;
  int32_t m_TweenInFrames = 0;
  ArmatureBone* m_pParent = nullptr;
  BoneList m_Children;
  Corvane::RefPointer<Sprite> m_Display;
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

}  // namespace Glimmet
