/*
 * Ties the cameras to the renderer singleton, which supplies the window size and receives each
 * viewport that is set. The user interface camera also builds its view-projection matrix on demand
 * from its owner's laid-out size, and keeps it until the dirty flag asks for a new one. The shown
 * rectangle is made in that same pass, so both readers below go through GetViewPrjMatrix first.
 */
#include "GlimmetGLESCamera.h"

#include "CorvaneMath.h"
#include "GlimmetGLESRenderer.h"
#include "GlimmetUIControl.h"

using Corvane::Matrix4;
using Corvane::Rect;
using Corvane::Size;
using Corvane::Vector2;
using Corvane::Vector3;

namespace Glimmet {

namespace {

constexpr float kHalfTurn = 3.1415927f;

// With no renderer instance the answer is a default Size, so asking early does not dereference
// null.
Size RendererWindow() {
  const GLESRenderer* renderer = GLESRenderer::Instance();
  return renderer ? renderer->GetWinSize() : Size();
}

void ApplyViewport(const Rect& viewport) {
  if (GLESRenderer* renderer = GLESRenderer::Instance()) renderer->ApplyViewport(viewport);
}

}  // namespace

void GLESCamera::SetViewport(const Rect& viewport) {
  // The rectangle is stored together with the window size it was given for, before OpenGL hears of
  // it.
  m_Viewport.Set(viewport, GetWindowSize());
  ApplyViewport(viewport);
}

Size GLESCamera::GetWindowSize() const { return RendererWindow(); }

void GLESUICamera::SetViewport(const Rect& viewport) {
  m_Viewport.Set(viewport, GetWindowSize());
  ApplyViewport(viewport);
}

Size GLESUICamera::GetWindowSize() const { return RendererWindow(); }

const Matrix4& GLESUICamera::GetViewPrjMatrix() const {
  // The order matters below: ForceLayout runs before GetRenderSize, so the matrix is not built
  // from a size that a pending layout would change.
  if (!m_bDirty) return m_ViewPrjMatrix;
  Size size;
  if (m_pOwner) {
    m_pOwner->ForceLayout();
    size = m_pOwner->GetRenderSize();
  }
  // ex and ey are half extents around the owner's centre. For an 800 by 600 owner, an orthographic
  // size of 150 and an aspect of 4/3, hw and hh are 400 and 300, ex and ey are 200 and 150, and
  // the shown rectangle runs from (200, 150) to (600, 450).
  const float hw = size.width * 0.5f, hh = size.height * 0.5f;
  const float ex = m_Aspect * m_OrthographicSize, ey = m_OrthographicSize;
  // Two half turns flip y and z around the owner's centre: the user
  // interface's y grows downward, the projection's upward.
  const Matrix4 view = Matrix4::MakeTranslateMatrix(-hw, -hh, 0.0f) *
                       Matrix4::MakeZRotationMatrix(Corvane::Radian(kHalfTurn)) *
                       Matrix4::MakeYRotationMatrix(Corvane::Radian(kHalfTurn)) *
                       Matrix4::MakeTranslateMatrix(hw, hh, 0.0f);
  const Matrix4 projection = Matrix4::MakeMatrixOrthoOffCenterLH(hw - ex, hw + ex, hh - ey, hh + ey, -5.0f, 5.0f);
  m_ViewPrjMatrix = view * projection;
  // The flip puts the projection's top edge, hh + ey, at the owner's
  // hh - ey.
  m_ShownRect = Rect(hw - ex, hh - ey, hw + ex, hh + ey);
  // Cleared once both the matrix and the rectangle are stored, as the early return vouches for
  // both.
  m_bDirty = false;
  return m_ViewPrjMatrix;
}

Rect GLESUICamera::GetShownRect() const {
  // Called for its side effect: it refreshes m_ShownRect when the camera is dirty.
  GetViewPrjMatrix();
  return m_ShownRect;
}

Vector2 GLESUICamera::WorldToScreenPT(const Vector3& point) const {
  return ProjectToViewport(GetViewPrjMatrix(), GetViewport(), point);
}

}  // namespace Glimmet
