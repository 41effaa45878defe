#include "GlimmetGLESCamera.h"

#include <GL/glew.h>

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

float WindowHeight() {
  const GLESRenderer* renderer = GLESRenderer::Instance();
  return renderer ? renderer->GetWinSize().height : 0.0f;
}

Rect CurrentGLViewport() {
  GLint v[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, v);
  // The rectangle runs from the viewport's top row down to its bottom row,
  // so that setting it again gives the same OpenGL viewport.
  const float height = WindowHeight();
  return Rect(float(v[0]), height - float(v[1] + v[3]), float(v[0] + v[2]), height - float(v[1]));
}

// A script sets the viewport and the window size it is measured in: NaN
// or vast corners are held to the int range (NaN as 0) rather than cast.
void SetGLViewport(const Rect& r) {
  using Corvane::Math;
  glViewport(Math::ITrunc(r.left), Math::ITrunc(WindowHeight() - r.bottom), Math::ITrunc(r.right - r.left),
             Math::ITrunc(r.bottom - r.top));
}

}  // namespace

GLESCamera::GLESCamera() { m_Viewport = CurrentGLViewport(); }

void GLESCamera::SetViewport(const Rect& viewport) {
  m_Viewport = viewport;
  SetGLViewport(viewport);
}

GLESUICamera::GLESUICamera() { m_Viewport = CurrentGLViewport(); }

void GLESUICamera::SetViewport(const Rect& viewport) {
  m_Viewport = viewport;
  SetGLViewport(viewport);
}

Size GLESUICamera::GetWindowSize() const {
  const GLESRenderer* renderer = GLESRenderer::Instance();
  return renderer ? renderer->GetWinSize() : Size();
}

const Matrix4& GLESUICamera::GetViewPrjMatrix() const {
  if (!m_bDirty) return m_ViewPrjMatrix;
  Size size;
  if (m_pOwner) {
    m_pOwner->ForceLayout();
    size = m_pOwner->GetRenderSize();
  }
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
  m_bDirty = false;
  return m_ViewPrjMatrix;
}

Rect GLESUICamera::GetShownRect() const {
  GetViewPrjMatrix();
  return m_ShownRect;
}

Vector2 GLESUICamera::WorldToScreenPT(const Vector3& point) const {
  return ProjectToViewport(GetViewPrjMatrix(), m_Viewport, point);
}

}  // namespace Glimmet
