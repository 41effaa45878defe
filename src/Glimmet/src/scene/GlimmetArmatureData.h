// The records an armature folder is read into. ArmatureManager builds them
// and never changes a record once it is stored; armature nodes (and the
// interface's armature control) share them by reference count, so a record
// the manager drops (UnloadAll, or a later record of the same name) lives on
// until its last user lets go. Every map is ordered by byte-wise comparison
// of its keys.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneRect.h"

namespace Glimmet {

class ArmatureManager;

// The whole part of a frame count or a blend step, towards zero and held to
// the 32-bit range; NaN gives 0. Clocks, speeds and key-frame values come
// from files and scripts: no value of theirs may overflow an integer.
inline int32_t TruncateToInt32(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return int32_t(value);
}

// One atlas of a folder, cached under its own name.
class ArmatureImageData : public Corvane::RefObject {
 public:
  explicit ArmatureImageData(std::string textureFile) : m_TextureFile(std::move(textureFile)) {}

  // The folder followed by "texture.ccz" or "texture.png", whichever exists.
  const std::string& GetTextureFile() const { return m_TextureFile; }
  int32_t GetWidth() const { return m_Width; }
  int32_t GetHeight() const { return m_Height; }
  // Sub-texture rectangles in atlas pixels, top-left origin.
  const std::map<std::string, Corvane::Rect>& GetSubTextures() const { return m_SubTextures; }
  // The rectangle of a sub-texture, or null when the atlas lacks it.
  const Corvane::Rect* FindSubTexture(const std::string& name) const {
    const auto found = m_SubTextures.find(name);
    return found == m_SubTextures.end() ? nullptr : &found->second;
  }

 private:
  friend class ArmatureManager;

  std::string m_TextureFile;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  std::map<std::string, Corvane::Rect> m_SubTextures;
};

// A picture a bone can show: a sub-texture and the point of it (pX to the
// right of its left edge, pY below its top edge) placed on the bone's origin.
struct ArmatureDisplayData {
  std::string name;
  float pX = 0.0f;
  float pY = 0.0f;
};

struct ArmatureBoneData {
  // Empty: the bone hangs from the armature's root bone.
  std::string parent;
  // Display index n shows entry n.
  std::vector<ArmatureDisplayData> displays;
};

class ArmatureData : public Corvane::RefObject {
 public:
  ArmatureData(std::string name, Corvane::RefPointer<ArmatureImageData> imageData)
      : m_Name(std::move(name)), m_ImageData(std::move(imageData)) {}

  const std::string& GetName() const { return m_Name; }
  // The atlas of the same folder.
  const ArmatureImageData* GetImageData() const { return m_ImageData.Get(); }
  const std::map<std::string, ArmatureBoneData>& GetBones() const { return m_Bones; }

 private:
  friend class ArmatureManager;

  std::string m_Name;
  Corvane::RefPointer<ArmatureImageData> m_ImageData;
  std::map<std::string, ArmatureBoneData> m_Bones;
};

// One key frame of a bone's track. Copied by value: blending writes into a
// frame of the bone's own.
struct ArmatureFrameData {
  float x = 0.0f;
  float y = 0.0f;   // already negated: the file's y grows downwards
  int32_t z = 0;    // draw order of the bone's display
  float kX = 0.0f;  // skews in degrees, already negated
  float kY = 0.0f;
  float cX = 0.0f;  // scales
  float cY = 0.0f;
  float pX = 0.0f;  // pivot in pixels
  float pY = 0.0f;
  // Negative: the frame holds until the next one instead of blending.
  int32_t twE = -1;
  // Display index; negative hides the display, and -1 on the next frame
  // also keeps this frame from blending towards it.
  int32_t dI = 0;
  int32_t dr = 0;  // duration in frames
  bool hasColor = false;
  // Colour offsets and multipliers (percent), one byte per channel: red in
  // the low byte, then green, blue, alpha. Whole words let blending copy an
  // unchanged word at once.
  uint32_t colorOffset = 0;
  uint32_t colorMultiplier = 0;

  enum Channel { RED = 0, GREEN = 1, BLUE = 2, ALPHA = 3 };
  static uint8_t Byte(uint32_t word, int channel) { return uint8_t(word >> (8 * channel)); }
  static void SetByte(uint32_t& word, int channel, int value) {
    const int shift = 8 * channel;
    word = (word & ~(0xFFu << shift)) | (uint32_t(value & 0xFF) << shift);
  }
};

struct ArmatureMovementBoneData {
  std::string name;
  float sc = 0.0f;  // carried, not used by playback
  float dl = 0.0f;
  std::vector<ArmatureFrameData> frames;
};

// One animation ("movement").
struct ArmatureMovementData {
  std::string name;
  int32_t dr = 0;    // duration in frames
  int32_t to = 0;    // tween-in frames from the previous pose
  int32_t drTW = 0;  // drTW / dr is the default speed factor
  bool lp = false;   // loops
  std::map<std::string, ArmatureMovementBoneData> bones;
};

// The movements of one armature, under the armature's name.
class ArmatureAnimationData : public Corvane::RefObject {
 public:
  explicit ArmatureAnimationData(std::string name) : m_Name(std::move(name)) {}

  const std::string& GetName() const { return m_Name; }
  const std::map<std::string, ArmatureMovementData>& GetMovements() const { return m_Movements; }
  // The movement of that name, or null.
  const ArmatureMovementData* FindMovement(const std::string& name) const {
    const auto found = m_Movements.find(name);
    return found == m_Movements.end() ? nullptr : &found->second;
  }

 private:
  friend class ArmatureManager;

  std::string m_Name;
  std::map<std::string, ArmatureMovementData> m_Movements;
};

}  // namespace Glimmet
