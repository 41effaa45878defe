/*
 * Turns a scene node's world transform and a frustum into view, projection and combined matrices,
 * and turns screen points back into world rays. Setters only store values and raise dirty marks in
 * the node's flag word; the const getters rebuild what is marked, so several changes between two
 * reads cost one rebuild. A rebuilt view or projection marks the product stale in turn. The world
 * vectors and rays skip these matrices and read the node's absolute transform directly.
 */
#include "GlimmetCamera.h"

#include <tinyxml.h>

#include "CorvaneConverter.h"

using Corvane::Converter;
using Corvane::Matrix4;
using Corvane::Rect;
using Corvane::Transform3;
using Corvane::Vector2;
using Corvane::Vector3;

namespace Glimmet {

CORVANE_IMPLEMENT_CLASS_TYPE(Camera, "Camera", SceneNode::GetStaticClassType());

namespace {

constexpr uint32_t kAllCameraBits = Camera::FLAG_VIEW_DIRTY | Camera::FLAG_PRJ_DIRTY | Camera::FLAG_VIEWPRJ_DIRTY;

}  // namespace

std::string Frustum::ToString() const {
  return Converter::PrintFormat("L:%f T:%f R:%f B:%f N:%f F:%f O:%d", double(Left), double(Top), double(Right),
                                double(Bottom), double(Near), double(Far), Ortho ? 1 : 0);
}

void Frustum::FromString(const std::string& text) {
  // Seeded from the current value because the scan needs an int, and a text without "O:" must
  // leave Ortho unchanged.
  int ortho = Ortho ? 1 : 0;
  Converter::ScanFormat(text, "L:%f T:%f R:%f B:%f N:%f F:%f O:%d", &Left, &Top, &Right, &Bottom, &Near, &Far, &ortho);
  Ortho = ortho != 0;
}

Camera::Camera() {
  m_Frustum.Left = -0.5f;
  m_Frustum.Right = 0.5f;
  m_Frustum.Bottom = -0.5f;
  m_Frustum.Top = 0.5f;
  m_Frustum.Near = 1.0f;
  m_Frustum.Far = 2.0f;
  m_Frustum.Ortho = false;
  m_BaseViewMatrix = Matrix4::MakeMatrixLookAtLH(Vector3(0.0f, 0.0f, -10.0f), Vector3(0.0f, 0.0f, 1.0f),
                                                 Vector3(0.0f, 1.0f, 0.0f));
  // Everything starts stale, so the first getter call builds the matrices.
  Flags() |= kAllCameraBits;
}

Camera::~Camera() = default;

// Keeps the depth range usable by raising Near, never lowering it. With the default limits, Near 1
// and Far 50000 give 50000 / 10000 = 5, so Near becomes 5; Near 0 and Far 100 give 0.01, then the
// minimum distance lifts it to 0.1.
void Camera::SetViewFrustum(const Frustum& frustum) {
  float znear = frustum.Near;
  if (frustum.Far / m_MaxFarNearRatio > znear) znear = frustum.Far / m_MaxFarNearRatio;
  if (m_MinNearPlaneDist > znear) znear = m_MinNearPlaneDist;
  m_Frustum = frustum;
  m_Frustum.Near = znear;
  Flags() |= FLAG_PRJ_DIRTY | FLAG_VIEWPRJ_DIRTY;
}

// Aspect is width over height, and the centre of the resized axis stays put, so an off-centre
// frustum remains so. Width 1 at aspect 2 gives a half height of 0.25. The aspect must not be 0
// when the width is kept, as it divides.
void Camera::AdjustAspectRatio(float aspect, bool keepWidth) {
  Frustum& f = m_Frustum;
  if (keepWidth) {
    const float halfHeight = (f.Right - f.Left) / aspect / 2.0f;
    const float centre = (f.Top + f.Bottom) / 2.0f;
    f.Top = centre + halfHeight;
    f.Bottom = centre - halfHeight;
  } else {
    const float halfWidth = aspect * (f.Top - f.Bottom) / 2.0f;
    const float centre = (f.Right + f.Left) / 2.0f;
    f.Right = centre + halfWidth;
    f.Left = centre - halfWidth;
  }
  Flags() |= FLAG_PRJ_DIRTY | FLAG_VIEWPRJ_DIRTY;
}

// Replaces only the base matrix. The inverse of the node's world transform is still applied in
// front of it, so the points are world points only while that transform is identity.
void Camera::LookAtWorldPT(const Vector3& eye, const Vector3& target, const Vector3& up) {
  m_BaseViewMatrix = Matrix4::MakeMatrixLookAtLH(eye, target, up);
  Flags() |= FLAG_VIEW_DIRTY | FLAG_VIEWPRJ_DIRTY;
}

void Camera::UpdateTransform() {
  // Tested before the base update, so the marks are seen whatever that call leaves in the flags.
  if (Flags() & (FLAG_WORLD_DIRTY | FLAG_PARENT_MOVED)) Flags() |= FLAG_VIEW_DIRTY | FLAG_VIEWPRJ_DIRTY;
  SceneNode::UpdateTransform();
}

void Camera::UpdateViewMatrix() const {
  // A node moved since the last update has not marked the view yet: the
  // transform update below does, so a camera moved between two frames'
  // scene updates still draws from where it is.
  if (!(Flags() & (FLAG_VIEW_DIRTY | FLAG_WORLD_DIRTY | FLAG_PARENT_MOVED))) return;
  Transform3 inverse = GetAbsTransform();
  inverse.InverseSelf();
  m_ViewMatrix = Matrix4(inverse) * m_BaseViewMatrix;
  // Cleared only after GetAbsTransform, which can itself raise the view mark.
  Flags() = (Flags() & ~uint32_t(FLAG_VIEW_DIRTY)) | FLAG_VIEWPRJ_DIRTY;
}

void Camera::UpdatePrjMatrix() const {
  if (!(Flags() & FLAG_PRJ_DIRTY)) return;
  const Frustum& f = m_Frustum;
  m_PrjMatrix = f.Ortho
                    ? Matrix4::MakeMatrixOrthoOffCenterLH(f.Left, f.Right, f.Bottom, f.Top, f.Near, f.Far)
                    : Matrix4::MakeMatrixPerspectiveOffCenterLH(f.Left, f.Right, f.Bottom, f.Top, f.Near, f.Far);
  Flags() = (Flags() & ~uint32_t(FLAG_PRJ_DIRTY)) | FLAG_VIEWPRJ_DIRTY;
}

const Matrix4& Camera::GetViewMatrix() const {
  UpdateViewMatrix();
  return m_ViewMatrix;
}

const Matrix4& Camera::GetPrjMatrix() const {
  UpdatePrjMatrix();
  return m_PrjMatrix;
}

const Matrix4& Camera::GetViewPrjMatrix() const {
  // Both updates must precede the test below, since either may mark the product stale.
  UpdateViewMatrix();
  UpdatePrjMatrix();
  if (Flags() & FLAG_VIEWPRJ_DIRTY) {
    m_ViewPrjMatrix = m_ViewMatrix * m_PrjMatrix;
    Flags() &= ~uint32_t(FLAG_VIEWPRJ_DIRTY);
  }
  return m_ViewPrjMatrix;
}

// The third column of the rotation part, not normalised: a scaled node gives a scaled vector.
Vector3 Camera::GetWorldDirection() const {
  const Transform3& w = GetAbsTransform();
  return Vector3(w.r[0][2], w.r[1][2], w.r[2][2]);
}

Vector3 Camera::GetWorldUpVector() const {
  const Transform3& w = GetAbsTransform();
  return Vector3(w.r[0][1], w.r[1][1], w.r[2][1]);
}

Vector3 Camera::GetWorldRightVector() const {
  const Transform3& w = GetAbsTransform();
  return Vector3(w.r[0][0], w.r[1][0], w.r[2][0]);
}

Vector2 Camera::WorldToScreenPT(const Vector3& point) const {
  return ProjectToViewport(GetViewPrjMatrix(), GetViewport(), point);
}

// Maps the pixel linearly from the viewport onto the frustum's bounds: x 600 in a viewport 0 to
// 800 wide, with bounds -0.5 to 0.5, gives 0.25. The viewport must have a width and a height, as
// both divide.
bool Camera::ScreenPTToRay(int32_t x, int32_t y, Vector3& origin, Vector3& direction) const {
  const Frustum& f = m_Frustum;
  const Rect& v = GetViewport();
  const float viewX = f.Left + (float(x) - v.left) / (v.right - v.left) * (f.Right - f.Left);
  const float viewY = f.Bottom + (float(y) - v.bottom) / (v.top - v.bottom) * (f.Top - f.Bottom);
  ViewPTToRay(viewX, viewY, origin, direction);
  return true;
}

void Camera::ViewPTToRay(float x, float y, Vector3& origin, Vector3& direction) const {
  const Transform3& w = GetAbsTransform();
  const Vector3 c0(w.r[0][0], w.r[1][0], w.r[2][0]);
  const Vector3 c1(w.r[0][1], w.r[1][1], w.r[2][1]);
  const Vector3 c2(w.r[0][2], w.r[1][2], w.r[2][2]);
  const Vector3 t = w.GetTranslate();
  // Orthographic rays run parallel and differ in origin; perspective rays share the camera's
  // position and differ in direction, with x and y as offsets at one unit along the view axis.
  if (m_Frustum.Ortho) {
    direction = c2.NormalisedCopy();
    origin = t + c0 * x + c1 * y;
  } else {
    origin = t;
    direction = (c2 + c0 * x + c1 * y).NormalisedCopy();
  }
}

void Camera::LoadPropertiesXML(TiXmlElement* element) {
  SceneNode::LoadPropertiesXML(element);
  if (!element) return;
  if (const char* text = element->Attribute("Frustum")) {
    // A fresh value, so fields missing from the text become 0 here instead of keeping the camera's
    // present bounds.
    Frustum frustum;
    frustum.FromString(text);
    SetViewFrustum(frustum);
  }
  if (const char* text = element->Attribute("MinNearPlaneDist")) m_MinNearPlaneDist = Converter::String2Real(text);
  if (const char* text = element->Attribute("MaxFarNearRatio")) m_MaxFarNearRatio = Converter::String2Real(text);
}

void Camera::SavePropertiesXML(TiXmlElement* element) {
  SceneNode::SavePropertiesXML(element);
  if (!element) return;
  // Near is written as SetViewFrustum stored it, already raised, not as the caller asked.
  element->SetAttribute("Frustum", m_Frustum.ToString());
  element->SetAttribute("MinNearPlaneDist", Converter::Real2String(m_MinNearPlaneDist, 2));
  element->SetAttribute("MaxFarNearRatio", Converter::Real2String(m_MaxFarNearRatio, 2));
}

}  // namespace Glimmet
