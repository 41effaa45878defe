// The cameras' OpenGL side: setting a viewport also sets the OpenGL
// viewport, flipped against the window height (OpenGL counts y upward); the
// renderer sets the active camera's again whenever it draws. A camera
// starts with the whole window as its viewport, and follows the window's
// size while it has no rectangle of its own.
#pragma once

#include "GlimmetCamera.h"
#include "GlimmetUICamera.h"

namespace Glimmet {

class GLESCamera : public Camera {
 public:
  void SetViewport(const Corvane::Rect& viewport) override;

 protected:
  Corvane::Size GetWindowSize() const override;
};

class GLESUICamera : public UICamera {
 public:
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
