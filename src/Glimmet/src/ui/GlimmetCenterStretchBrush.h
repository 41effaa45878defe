// A three-slice bar: the image cut along one axis into a header, a middle
// and a tailer, so that a button or a slider track grows without stretching
// its ends (or, flipped, without stretching its middle).
#pragma once

#include <string>

#include "GlimmetBrush.h"

namespace Glimmet {

class CenterStretchBrush : public TextureBrush {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  CenterStretchBrush(const std::string& name, const std::string& imageName, float headerLength, float tailerLength,
                     Orientation::TYPE orientation, bool flip)
      : TextureBrush(name, imageName),
        m_HeaderLength(headerLength),
        m_TailerLength(tailerLength),
        m_Orientation(orientation),
        m_bFlip(flip) {}

  void DrawClipped(const Corvane::Rect&, const Corvane::QuadColor&, const Corvane::Vector2&, const Corvane::Vector2&,
                   const Corvane::Vector2&, RenderElementList&) override {}
  // Up to three pieces along the axis, each with the caller's four colours.
  void Draw(const Corvane::Rect& rect, const Corvane::QuadColor& colors, RenderElementList& list) override;
  bool AlphaHitTest(const Corvane::Rect& rect, const Corvane::Vector2& point) override;

  // Header and tailer in image pixels; drawing reads them each time.
  float GetHeaderLength() const { return m_HeaderLength; }
  void SetHeaderLength(float length) { m_HeaderLength = length; }
  float GetTailerLength() const { return m_TailerLength; }
  void SetTailerLength(float length) { m_TailerLength = length; }
  // Horizontal (1) cuts along x; every other value along y.
  Orientation::TYPE GetStretchOrientation() const { return m_Orientation; }
  void SetStretchOrientation(Orientation::TYPE orientation) { m_Orientation = orientation; }
  // Flipped, the middle keeps its size and the two ends stretch.
  bool GetFlip() const { return m_bFlip; }
  void SetFlip(bool flip) { m_bFlip = flip; }

 private:
  float m_HeaderLength;
  float m_TailerLength;
  Orientation::TYPE m_Orientation;
  bool m_bFlip;
};

}  // namespace Glimmet
