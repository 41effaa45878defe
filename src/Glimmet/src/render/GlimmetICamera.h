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

// (p.x, p.y, p.z, 1) x viewProjection, mapped into the viewport without a
// division by w (exact for the orthographic cameras).
Corvane::Vector2 ProjectToViewport(const Corvane::Matrix4& viewProjection, const Corvane::Rect& viewport,
                                   const Corvane::Vector3& point);

}  // namespace Glimmet
