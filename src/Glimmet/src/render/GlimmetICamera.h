// Cameras give the renderer the matrix from world points to the screen and
// the viewport they land in. Matrices take row vectors (p x M); screen and
// viewport coordinates are window pixels with y growing downward.
#pragma once

#include "CorvaneMatrix.h"
#include "CorvaneRect.h"
#include "CorvaneVector.h"

namespace Glimmet {

class ICamera {
 public:
  virtual ~ICamera() = default;
  virtual const Corvane::Rect& GetViewport() const = 0;
  virtual void SetViewport(const Corvane::Rect& viewport) = 0;
  // Matrices are computed when first asked for after a change, hence the
  // caches behind these const members.
  virtual const Corvane::Matrix4& GetViewPrjMatrix() const = 0;
  virtual Corvane::Vector2 WorldToScreenPT(const Corvane::Vector3& point) const = 0;
};

// Where a camera's picture lands in the window. A camera shows the whole
// window until it is given a rectangle of its own, and while it shows the
// whole window it follows the window's size: when the window changes size,
// what the camera draws, the boxes it clips and the pointer mapped through
// it all move to the new window together. The window is the renderer's
// (`IRenderer::GetWinSize`, which the shell keeps the window's own).
class CameraViewport {
 public:
  static Corvane::Rect WholeWindow(const Corvane::Size& window) {
    return Corvane::Rect(0.0f, 0.0f, window.width, window.height);
  }
  const Corvane::Rect& Get(const Corvane::Size& window) const {
    if (m_WholeWindow) m_Rect = WholeWindow(window);
    return m_Rect;
  }
  // Given the whole window's rectangle, it follows the window again.
  void Set(const Corvane::Rect& rect, const Corvane::Size& window) {
    m_Rect = rect;
    m_WholeWindow = rect == WholeWindow(window);
  }

 private:
  mutable Corvane::Rect m_Rect;
  bool m_WholeWindow = true;
};

// (p.x, p.y, p.z, 1) x viewProjection, mapped into the viewport without a
// division by w (exact for the orthographic cameras).
Corvane::Vector2 ProjectToViewport(const Corvane::Matrix4& viewProjection, const Corvane::Rect& viewport,
                                   const Corvane::Vector3& point);

}  // namespace Glimmet
