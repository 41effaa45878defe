// The orthographic camera of the user interface: it shows exactly its
// owner's rectangle, with the user interface's y growing downward.
#pragma once

#include "CorvaneMemoryObject.h"
#include "GlimmetICamera.h"

namespace Glimmet {

class UIControl;

class UICamera : public Corvane::RefObject, public ICamera {
 public:
  UICamera() = default;
  ~UICamera() override = default;

  UIControl* GetOwner() const { return m_pOwner; }
  void SetOwner(UIControl* owner) { m_pOwner = owner; }
  float GetOrthographicSize() const { return m_OrthographicSize; }
  void SetOrthographicSize(float size) {
    m_OrthographicSize = size;
    m_bDirty = true;
  }
  float GetAspect() const { return m_Aspect; }
  void SetAspect(float aspect) {
    m_Aspect = aspect;
    m_bDirty = true;
  }

  const Corvane::Rect& GetViewport() const override { return m_Viewport.Get(GetWindowSize()); }
  // The viewport becomes the whole window, and follows it.
  void ResetViewport();
  // A window point back into the owner's coordinates.
  Corvane::Vector2 ScreenToWorldPT(const Corvane::Vector2& screen);

 protected:
  // The window the viewport is measured against.
  virtual Corvane::Size GetWindowSize() const = 0;
  // The rectangle of its owner's coordinates the viewport shows (left and
  // top at the viewport's top left corner), as the matrix maps it.
  virtual Corvane::Rect GetShownRect() const = 0;

  UIControl* m_pOwner = nullptr;
  float m_OrthographicSize = 0.0f;
  float m_Aspect = 0.0f;
  CameraViewport m_Viewport;
  // The cached matrix and whether it must be recomputed.
  mutable bool m_bDirty = true;
  mutable Corvane::Matrix4 m_ViewPrjMatrix;
};

}  // namespace Glimmet
