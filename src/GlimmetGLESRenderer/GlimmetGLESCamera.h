// The cameras' OpenGL side: setting a viewport also sets the OpenGL
// viewport, flipped against the window height (OpenGL counts y upward).
#pragma once

#include "GlimmetCamera.h"
#include "GlimmetUICamera.h"

namespace Glimmet {

class GLESCamera : public Camera {
 public:
  // Starts from the current OpenGL viewport.
  GLESCamera();
  void SetViewport(const Corvane::Rect& viewport) override;
};

class GLESUICamera : public UICamera {
 public:
  // Starts from the current OpenGL viewport.
  GLESUICamera();
  void SetViewport(const Corvane::Rect& viewport) override;
  const Corvane::Matrix4& GetViewPrjMatrix() const override;
  Corvane::Vector2 WorldToScreenPT(const Corvane::Vector3& point) const override;

 protected:
  Corvane::Size GetWindowSize() const override;
  Corvane::Rect GetShownRect() const override;

 private:
  // Made with the matrix, from the same owner size.
  mutable Corvane::Rect m_ShownRect;
};

}  // namespace Glimmet
