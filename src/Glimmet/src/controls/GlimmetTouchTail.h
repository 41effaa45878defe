// The trail of a finger or of the mouse: a textured ribbon through the
// latest points a script pushes, widest at the newest point and narrowing
// with each point's remaining life, fading away as the points age out.
//
// The ribbon shows the middle half of the image's area on every segment,
// whatever its length, with the area's outer quarters as the two pointed
// ends. The control asks for updates while it holds points, and rebuilds the
// ribbon at each of them.
#pragma once

#include <deque>
#include <string>

#include "CorvaneRect.h"
#include "CorvaneVector.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class FileImage;

class TouchTail : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  struct Point {
    // In the control's space.
    Corvane::Vector2 position;
    // Seconds left.
    float life = 0.0f;
  };

  TouchTail();
  ~TouchTail() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // --- Visual's and UIControl's operations ------------------------------------------

  // UIControl's update, then every point ages by dt seconds; the spent ones
  // go.
  void Update(float dt) override;
  // The ribbon, from three points on: a triangle at each end and a quad
  // between every two inner points.
  void BuildBackgroundLayer() override;

  // --- points ----------------------------------------------------------------------

  // Adds a point at full life. Smoothing fills a gap wider than
  // InterpolateDis with evenly spaced points whose lives run up to full;
  // only the newest PointLimit points are kept. A position that is no
  // finite number is refused.
  void Push(const Corvane::Vector2& position);
  // Up to `count` of the oldest points go; nothing is redrawn.
  void Pop(int count);
  // Every point goes.
  void Reset();
  const std::deque<Point>& GetPoints() const { return m_Points; }

  // --- the image -------------------------------------------------------------------

  // The control's own image of that file, showing `area` of it (all zero:
  // the whole file). The same name with another area only moves the area;
  // an empty name shows nothing.
  void SetImage(const std::string& fileName, const Corvane::Rect& area);
  void SetImageObject(const std::string& fileName) { SetImage(fileName, Corvane::Rect::ZERO); }
  const std::string& GetImage() const { return m_ImageName; }
  const Corvane::Rect& GetArea() const { return m_Area; }

  // --- settings: plain values, no observers, nothing redrawn ---------------------------

  unsigned GetPointLimit() const { return m_PointLimit; }
  void SetPointLimit(unsigned limit) { m_PointLimit = limit; }
  // Half the ribbon's width, in pixels, at a point of full life.
  int GetMaxWidth() const { return m_MaxWidth; }
  void SetMaxWidth(int width) { m_MaxWidth = width; }
  // Seconds a point lives. A value that is no finite number is refused;
  // with 0 or less the ribbon has no width.
  float GetMaxLife() const { return m_MaxLife; }
  void SetMaxLife(float seconds);
  // The widest gap smoothing leaves; 0 or less pushes unsmoothed.
  int GetInterpolateDis() const { return m_InterpolateDis; }
  void SetInterpolateDis(int distance) { m_InterpolateDis = distance; }
  bool GetSmooth() const { return m_Smooth; }
  void SetSmooth(bool smooth) { m_Smooth = smooth; }

  // Half the ribbon's width at a point of that life.
  float HalfWidth(float life) const;

 private:
  // Appends a point and drops the oldest beyond PointLimit.
  void Append(const Corvane::Vector2& position, float life);
  void DropBeyondLimit();
  void ReleaseImage();

  std::deque<Point> m_Points;
  std::string m_ImageName;
  Corvane::Rect m_Area;
  Corvane::RefPointer<FileImage> m_Image;
  unsigned m_PointLimit = 40;
  int m_MaxWidth = 10;
  float m_MaxLife = 0.5f;
  int m_InterpolateDis = 10;
  bool m_Smooth = false;
};

}  // namespace Glimmet
