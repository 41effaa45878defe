/*
 * Turns key-frame tracks into what each bone's display shows. StartTrack or RestartTrack picks the
 * frames, AdvanceFrames walks the tree and steps each active bone, and every pose, key or blended,
 * ends in ApplyFrame, which sends z-order, colour, image and corners to the virtual Show methods.
 * ArmatureBone passes these on to its Sprite. Parents must be stepped first, because ApplyFrame
 * composes with the matrix the parent holds at that moment. Tracks and display lists are held by
 * plain pointer, so their records must outlive the bone's use of them.
 */
#include "GlimmetArmatureBone.h"

#include <cmath>

#include "GlimmetArmature.h"
#include "GlimmetSprite.h"

using Corvane::Color;
using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;

namespace Glimmet {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
// Multipliers are percent; the constant is the single-precision one, and the
// whole expression runs in double: 100 % with offset 0 gives 254, 50 % 127.
constexpr float kPercent = 0.01f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kNoColorOffsets = 0x00000000u;
constexpr uint32_t kNoColorMultipliers = 0x64646464u;  // 100 in each byte

float Lerp(float from, float to, float ratio) { return from + (to - from) * ratio; }

// Skews blend the short way round: 170 to -170 passes 180, not 0.
float LerpAngle(float from, float to, float ratio) {
  // The start is shifted by a full turn, not the target. Halfway from 170 to -170 the start
  // becomes -190 and the result -180; values beyond 180 do no harm to the sine and cosine that use
  // them.
  if (std::fabs(to - from) > 180.0f) {
    const float start = to > 0.0f ? from + 360.0f : from - 360.0f;
    return start + (to - start) * ratio;
  }
  return Lerp(from, to, ratio);
}

uint32_t LerpBytes(uint32_t from, uint32_t to, float ratio) {
  if (from == to) return from;
  uint32_t result = 0;
  for (int channel = 0; channel < 4; ++channel) {
    const int a = ArmatureFrameData::Byte(from, channel);
    const int b = ArmatureFrameData::Byte(to, channel);
    // The difference may be negative: 100 to 50 at ratio 0.5 gives step -25, and the unsigned sum
    // wraps round to 75.
    const int32_t step = TruncateToInt32(ratio * float(b - a));
    ArmatureFrameData::SetByte(result, channel, int(uint32_t(a) + uint32_t(step)));
  }
  return result;
}

// The single-precision 0.01 lies slightly below one hundredth, so 100 % comes to 254.99999 and
// floor makes it 254. An offset of 10 would give 264, which is clamped to 255.
int ColorChannel(const ArmatureFrameData& frame, int channel) {
  const double value =
      std::floor(double(ArmatureFrameData::Byte(frame.colorMultiplier, channel)) * 255.0 * double(kPercent) +
                 double(ArmatureFrameData::Byte(frame.colorOffset, channel)));
  return value < 0.0 ? 0 : value > 255.0 ? 255 : int(value);
}

}  // namespace

// The derived part is already gone here, so the cleanup must not reach a Show or Hide method;
// ClearChildren just cuts links.
ArmatureBoneBase::~ArmatureBoneBase() { ClearChildren(); }

// A null child is ignored. The child is not taken out of an earlier parent's list.
void ArmatureBoneBase::AddChild(ArmatureBoneBase* child) {
  if (!child) return;
  m_Children.emplace_back(child);
  child->m_pParent = this;
}

void ArmatureBoneBase::ClearChildren() {
  // The subtree is held here while its links are cut, so each bone is freed
  // later with no children left: no release runs down the chain.
  BoneList subtree;
  for (size_t i = 0; i < m_Children.size(); ++i) subtree.push_back(m_Children[i]);
  m_Children.clear();
  // Indexed because the list grows while it is walked: each bone's children are moved to its end.
  for (size_t i = 0; i < subtree.size(); ++i) {
    ArmatureBoneBase* bone = subtree[i].Get();
    bone->m_pParent = nullptr;
    for (auto& child : bone->m_Children) subtree.push_back(std::move(child));
    bone->m_Children.clear();
  }
}

std::vector<ArmatureBoneBase*> ArmatureBoneBase::CollectTree() {
  std::vector<ArmatureBoneBase*> tree;
  std::vector<ArmatureBoneBase*> stack{this};
  while (!stack.empty()) {
    ArmatureBoneBase* bone = stack.back();
    stack.pop_back();
    tree.push_back(bone);
    // Pushed in reverse so that the first child is popped first.
    for (auto it = bone->m_Children.rbegin(); it != bone->m_Children.rend(); ++it) stack.push_back(it->Get());
  }
  return tree;
}

void ArmatureBoneBase::SetShaderType(int shaderType) {
  for (ArmatureBoneBase* bone : CollectTree()) bone->ShowShaderType(shaderType);
}

void ArmatureBoneBase::HideDisplay() {
  HideImage();
  // With an empty rectangle, ApplyFrame maps all four corners onto the same point.
  m_DisplayRect = Rect();
}

void ArmatureBoneBase::StartTrack(const std::vector<ArmatureFrameData>* frames, int32_t tweenInFrames, float sc, float dl) {
  // The last applied frame is kept, so a later movement can still tween in from that pose.
  if (!frames || frames->empty()) {
    if (m_DisplayIndex != -1) {
      m_DisplayIndex = -1;
      HideDisplay();
    }
    m_pTrack = nullptr;
    m_Active = false;
    return;
  }
  m_Active = true;
  m_Tweening = false;
  m_pTrack = frames;
  m_TweenInFrames = tweenInFrames;
  m_FrameIndex = 0;
  m_Elapsed = 0;
  m_Sc = sc;
  m_Dl = dl;
  if (tweenInFrames > 0) {
    m_Tweening = true;
    // Copied because the last applied frame may be m_Blended, which the tween itself overwrites. A
    // bone without an earlier pose starts from the first frame and so holds still.
    m_TweenStart = m_pLastApplied ? *m_pLastApplied : frames->front();
    return;
  }
  ApplyFrame(frames->front());
  m_FrameDuration = frames->front().dr;
  // A lone key frame leaves nothing to step.
  if (frames->size() == 1) m_Active = false;
}

void ArmatureBoneBase::RestartTrack() {
  if (!m_pTrack || m_pTrack->empty()) return;
  m_Active = true;
  m_Tweening = false;
  m_FrameIndex = 0;
  m_Elapsed = 0;
  ApplyFrame(m_pTrack->front());
  m_FrameDuration = m_pTrack->front().dr;
  if (m_pTrack->size() == 1) m_Active = false;
}

void ArmatureBoneBase::ClearTrack() {
  m_DisplayIndex = -1;
  HideDisplay();
  m_pTrack = nullptr;
  m_Active = false;
}

void ArmatureBoneBase::AdvanceFrames(int64_t frames) {
  // Depth first, each bone before the bones below it, in child order.
  std::vector<ArmatureBoneBase*> stack{this};
  while (!stack.empty()) {
    ArmatureBoneBase* bone = stack.back();
    stack.pop_back();
    // The step on which a track ends still returns true, so the bones below receive that step too.
    if (!bone->StepTrack(frames)) continue;
    for (auto it = bone->m_Children.rbegin(); it != bone->m_Children.rend(); ++it) stack.push_back(it->Get());
  }
}

bool ArmatureBoneBase::StepTrack(int64_t frames) {
  if (!m_Active) return false;
  if (!m_pTrack || frames <= 0) return true;
  const size_t count = m_pTrack->size();
  int64_t rest = frames;
  // Each pass uses up one key frame and carries the surplus on. With durations 5 and 3, a step of
  // 6 from the start applies the second key frame with 1 left, then blends at 1/3. A duration of 0
  // makes the ratio infinite, so that key frame is passed at once.
  while (rest > 0) {
    m_Elapsed += rest;
    if (m_Tweening) {
      const float ratio = float(m_Elapsed) / float(m_TweenInFrames);
      if (ratio < 1.0f) {
        InterpolateFrames(FrameAt(0), m_TweenStart, ratio);
        break;
      }
      ApplyFrame(FrameAt(0));
      m_Tweening = false;
      if (count == 1) {
        m_Active = false;
        break;
      }
      // Frames beyond the tween-in count towards the first key frame: 6 steps into a tween-in of 4
      // leave 2.
      rest = m_Elapsed - m_TweenInFrames;
      m_Elapsed = 0;
      m_FrameDuration = FrameAt(0).dr;
      continue;
    }
    const float ratio = float(m_Elapsed) / float(m_FrameDuration);
    if (ratio < 1.0f) {
      const ArmatureFrameData& current = FrameAt(size_t(m_FrameIndex));
      const size_t next = size_t(m_FrameIndex) + 1;
      // Otherwise the key frame's pose is held: its twE is negative, it is the last one, or the
      // next one shows no display.
      if (current.twE >= 0 && next < count && FrameAt(next).dI != -1) InterpolateFrames(FrameAt(next), current, ratio);
      break;
    }
    ++m_FrameIndex;
    rest = m_Elapsed - m_FrameDuration;
    m_Elapsed = 0;
    // The index now equals the count, so FrameAt must not be called with it; the last pose stays
    // on show.
    if (size_t(m_FrameIndex) >= count) {
      m_Active = false;
      break;
    }
    ApplyFrame(FrameAt(size_t(m_FrameIndex)));
    m_FrameDuration = FrameAt(size_t(m_FrameIndex)).dr;
  }
  return true;
}

void ArmatureBoneBase::BlendFrames(const ArmatureFrameData& to, const ArmatureFrameData& from, float ratio,
                               ArmatureFrameData& out) {
  out.x = Lerp(from.x, to.x, ratio);
  out.y = Lerp(from.y, to.y, ratio);
  // Z-order and image cannot be blended; they change when the next key frame is applied.
  out.z = from.z;
  out.dI = from.dI;
  out.kX = LerpAngle(from.kX, to.kX, ratio);
  out.kY = LerpAngle(from.kY, to.kY, ratio);
  out.cX = Lerp(from.cX, to.cX, ratio);
  out.cY = Lerp(from.cY, to.cY, ratio);
  out.pX = Lerp(from.pX, to.pX, ratio);
  out.pY = Lerp(from.pY, to.pY, ratio);
  out.hasColor = from.hasColor || to.hasColor;
  if (!out.hasColor) return;
  // A side without colour counts as offset 0 and 100 %, so a tint fades in or out instead of
  // jumping.
  const uint32_t fromOffset = from.hasColor ? from.colorOffset : kNoColorOffsets;
  const uint32_t fromMultiplier = from.hasColor ? from.colorMultiplier : kNoColorMultipliers;
  const uint32_t toOffset = to.hasColor ? to.colorOffset : kNoColorOffsets;
  const uint32_t toMultiplier = to.hasColor ? to.colorMultiplier : kNoColorMultipliers;
  out.colorOffset = LerpBytes(fromOffset, toOffset, ratio);
  out.colorMultiplier = LerpBytes(fromMultiplier, toMultiplier, ratio);
}

void ArmatureBoneBase::InterpolateFrames(const ArmatureFrameData& to, const ArmatureFrameData& from, float ratio) {
  // The blend needs a member to live in, since ApplyFrame keeps its address as the last applied
  // frame.
  BlendFrames(to, from, ratio, m_Blended);
  ApplyFrame(m_Blended);
}

ArmatureBoneBase::Matrix ArmatureBoneBase::LocalMatrix(const ArmatureFrameData& frame) {
  Matrix m;
  // Without skew, b and c stay 0 and no trigonometry is needed. Equal skews give a plain rotation.
  if (frame.kX == 0.0f && frame.kY == 0.0f) {
    m.a = frame.cX;
    m.d = frame.cY;
  } else {
    const float skewX = frame.kX * kDegreesToRadians, skewY = frame.kY * kDegreesToRadians;
    m.a = frame.cX * std::cos(skewY);
    m.b = frame.cX * std::sin(skewY);
    m.c = -frame.cY * std::sin(skewX);
    m.d = frame.cY * std::cos(skewX);
  }
  // Places the pivot, point (pX, -pY) of the bone's space, at (x, y). With cX 2, pX 10 and x 100,
  // tx is 80, and 2 * 10 + 80 is 100 again.
  m.tx = frame.x - frame.pX * m.a + frame.pY * m.c;
  m.ty = frame.y - frame.pX * m.b + frame.pY * m.d;
  return m;
}

ArmatureBoneBase::Matrix ArmatureBoneBase::Compose(const Matrix& l, const Matrix& p) {
  Matrix m;
  m.a = l.a * p.a + l.b * p.c;
  m.b = l.a * p.b + l.b * p.d;
  m.c = l.c * p.a + l.d * p.c;
  m.d = l.c * p.b + l.d * p.d;
  m.tx = l.tx * p.a + l.ty * p.c + p.tx;
  m.ty = l.tx * p.b + l.ty * p.d + p.ty;
  return m;
}

Color ArmatureBoneBase::FrameColor(const ArmatureFrameData& frame) {
  if (!frame.hasColor) return Color(kWhite);
  return Color(ColorChannel(frame, ArmatureFrameData::RED), ColorChannel(frame, ArmatureFrameData::GREEN),
               ColorChannel(frame, ArmatureFrameData::BLUE), ColorChannel(frame, ArmatureFrameData::ALPHA));
}

void ArmatureBoneBase::ApplyFrame(const ArmatureFrameData& frame) {
  m_pLastApplied = &frame;
  if (frame.z != m_Z) {
    m_Z = frame.z;
    ShowZOrder(frame.z);
  }
  Matrix matrix = LocalMatrix(frame);
  if (m_pParent) matrix = Compose(matrix, m_pParent->m_Matrix);
  // Sent before the display changes, because hiding it resets the corners to white.
  ShowColor(FrameColor(frame));
  // Must come before the corners are mapped, as it sets the rectangle they are taken from.
  if (frame.dI != m_DisplayIndex) SetDisplayIndex(frame.dI);
  m_Matrix = matrix;
  const Rect& r = m_DisplayRect;
  auto map = [&](float x, float y) {
    return Vector2(matrix.a * x + matrix.c * y + matrix.tx, matrix.b * x + matrix.d * y + matrix.ty);
  };
  ShowShape(map(r.left, r.top), map(r.left, r.bottom), map(r.right, r.top), map(r.right, r.bottom));
}

void ArmatureBoneBase::SetDisplayIndex(int32_t index) {
  // Stored even if the display ends up hidden, so later frames with the same index do not repeat
  // the lookup.
  m_DisplayIndex = index;
  const ArmatureData* armature = GetAtlasOwner();
  const ArmatureImageData* atlas = armature ? armature->GetImageData() : nullptr;
  if (index < 0 || !m_pDisplays || size_t(index) >= m_pDisplays->size() || !atlas) {
    HideDisplay();
    return;
  }
  const ArmatureDisplayData& display = (*m_pDisplays)[size_t(index)];
  const Rect* area = atlas->FindSubTexture(display.name);
  if (!area) {
    HideDisplay();
    return;
  }
  ShowImage(atlas->GetTextureFile(), *area);
  // Y points up and the pivot sits at the origin: a 64x32 area with pivot (32, 16) gives -32, 16,
  // 32, -16.
  m_DisplayRect = Rect(-display.pX, display.pY, area->GetWidth() - display.pX, display.pY - area->GetHeight());
}

// --- the scene's bone ------------------------------------------------------------

ArmatureBone::ArmatureBone(const std::string& name) : ArmatureBoneBase(name), m_Display(new Sprite()) {}

ArmatureBone::~ArmatureBone() {
  // The sprite is a child of the armature node, which would otherwise go on showing it after the
  // bone is gone.
  if (SceneNode* parent = m_Display->GetParent()) parent->RemoveChild(m_Display.Get());
}

const ArmatureData* ArmatureBone::GetAtlasOwner() const { return m_pOwner ? m_pOwner->GetArmatureData() : nullptr; }

void ArmatureBone::ShowZOrder(int32_t z) {
  m_Display->SetZOrder(z);
  // Marks the order as stale without sorting, so several changes in one step share a single sort.
  if (m_pOwner) m_pOwner->MarkChildrenUnsorted();
}

void ArmatureBone::ShowColor(Color color) { m_Display->SetVertexColor(color); }

void ArmatureBone::ShowImage(const std::string& textureFile, const Rect& area) {
  m_Display->SetImage(textureFile, area);
}

void ArmatureBone::HideImage() {
  m_Display->SetImage(std::string(), Rect());
  m_Display->SetVertexColor(Color(kWhite));
  m_Display->SetOpacity(1.0f);
}

void ArmatureBone::ShowShaderType(int shaderType) { m_Display->SetShaderType(shaderType); }

void ArmatureBone::ShowShape(const Vector2& leftTop, const Vector2& leftBottom, const Vector2& rightTop,
                             const Vector2& rightBottom) {
  m_Display->SetBaseShape(leftTop, leftBottom, rightTop, rightBottom);
}

}  // namespace Glimmet
