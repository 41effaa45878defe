/*
 * Turns a scene node's placement and a frustum into view, projection and combined matrices, and
 * maps points to the screen and back into rays. Changes to the frustum or the base view only set
 * dirty bits in the node's flag word; the matrix getters rebuild what is marked and then clear the
 * bit. A rebuilt view or projection marks the combined matrix in turn, so that one must be brought
 * up to date last. Rays and axis vectors skip the matrices and read the node's absolute transform
 * after updating it.
 */
#include "GlimmetCamera.h"

#include <clocale>
#include <cstdio>
#include <locale.h>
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

// Scene files write the frustum with a point whatever the process locale.
class CLocaleScope {
 public:
  // uselocale switches the calling thread only and returns the locale it replaces, which the
  // destructor puts back. Copying is disabled because a copy would restore it a second time.
  CLocaleScope() : m_Previous(uselocale(CLocale())) {}
  ~CLocaleScope() { uselocale(m_Previous); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  static locale_t CLocale() {
    // Created once and kept for the life of the process, so opening a scope stays cheap.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
  }
  locale_t m_Previous;
};

// Set at construction because none of the three cached matrices has been computed yet.
constexpr uint32_t kAllCameraBits = Camera::FLAG_VIEW_DIRTY | Camera::FLAG_PRJ_DIRTY | Camera::FLAG_VIEWPRJ_DIRTY;

}  // namespace

Vector2 ProjectToViewport(const Matrix4& m, const Rect& viewport, const Vector3& p) {
  const float qx = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
  const float qy = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
  // Maps -1..1 to the viewport, with y flipped since pixels grow downward: in a viewport from (0,
  // 0) to (800, 600), (0, 0) gives (400, 300) and (-1, 1) gives (0, 0).
  return Vector2((viewport.right - viewport.left) * 0.5f * (qx + 1.0f) + viewport.left,
                 (viewport.bottom - viewport.top) * 0.5f * (1.0f - qy) + viewport.top);
}

std::string ViewFrustum::ToString() const {
  CLocaleScope scope;
  char text[128];
  std::snprintf(text, sizeof(text), "L:%f T:%f R:%f B:%f N:%f F:%f O:%d", double(left), double(top), double(right),
                double(bottom), double(znear), double(zfar), orthographic ? 1 : 0);
  return text;
}

void ViewFrustum::FromString(const std::string& text) {
  CLocaleScope scope;
  // Seeded with the present value so that text without the O field leaves the projection kind
  // alone.
  int ortho = orthographic ? 1 : 0;
  // Scanning stops at the first label that does not match, so the fields after it keep their
  // values too; the order must stay that of ToString.
  std::sscanf(text.c_str(), "L:%f T:%f R:%f B:%f N:%f F:%f O:%d", &left, &top, &right, &bottom, &znear, &zfar, &ortho);
  orthographic = ortho != 0;
}

Camera::Camera() {
  m_Frustum.left = -0.5f;
  m_Frustum.right = 0.5f;
  m_Frustum.bottom = -0.5f;
  m_Frustum.top = 0.5f;
  m_Frustum.znear = 1.0f;
  m_Frustum.zfar = 2.0f;
  m_Frustum.orthographic = false;
  m_BaseViewMatrix = Matrix4::MakeMatrixLookAtLH(Vector3(0.0f, 0.0f, -10.0f), Vector3(0.0f, 0.0f, 1.0f),
                                                 Vector3(0.0f, 1.0f, 0.0f));
  Flags() |= kAllCameraBits;
}

Camera::~Camera() = default;

void Camera::SetViewFrustum(const ViewFrustum& frustum) {
  float znear = frustum.znear;
  if (frustum.zfar / m_MaxFarNearRatio > znear) znear = frustum.zfar / m_MaxFarNearRatio;
  if (m_MinNearPlaneDist > znear) znear = m_MinNearPlaneDist;
  m_Frustum = frustum;
  m_Frustum.znear = znear;
  Flags() |= FLAG_PRJ_DIRTY | FLAG_VIEWPRJ_DIRTY;
}

// Resizes about the frustum's centre, so an off-centre frustum stays off-centre. From a 1 x 1
// frustum, aspect 2 gives height 0.5 when the width is kept and width 2 otherwise. The aspect must
// not be zero when the width is kept, as it is the divisor.
void Camera::AdjustAspectRatio(float aspect, bool keepWidth) {
  ViewFrustum& f = m_Frustum;
  if (keepWidth) {
    const float halfHeight = (f.right - f.left) / aspect / 2.0f;
    const float centre = (f.top + f.bottom) / 2.0f;
    f.top = centre + halfHeight;
    f.bottom = centre - halfHeight;
  } else {
    const float halfWidth = aspect * (f.top - f.bottom) / 2.0f;
    const float centre = (f.right + f.left) / 2.0f;
    f.right = centre + halfWidth;
    f.left = centre - halfWidth;
  }
  Flags() |= FLAG_PRJ_DIRTY | FLAG_VIEWPRJ_DIRTY;
}

void Camera::LookAtWorldPT(const Vector3& eye, const Vector3& target, const Vector3& up) {
  // This matrix is applied after the node's inverse transform, so the points are world positions
  // only while the node's absolute transform is identity.
  m_BaseViewMatrix = Matrix4::MakeMatrixLookAtLH(eye, target, up);
  Flags() |= FLAG_VIEW_DIRTY | FLAG_VIEWPRJ_DIRTY;
}

void Camera::UpdateTransform() {
  // The movement marks are read before the base update runs, so the outcome does not depend on
  // what that update does to them.
  if (Flags() & (FLAG_WORLD_DIRTY | FLAG_PARENT_MOVED)) Flags() |= FLAG_VIEW_DIRTY | FLAG_VIEWPRJ_DIRTY;
  SceneNode::UpdateTransform();
}

void Camera::UpdateViewMatrix() {
  // A node moved since the last update has not marked the view yet: the
  // transform update below does, so a camera moved between two frames'
  // scene updates still draws from where it is.
  if (!(Flags() & (FLAG_VIEW_DIRTY | FLAG_WORLD_DIRTY | FLAG_PARENT_MOVED))) return;
  UpdateTransform();
  Transform3 inverse = GetAbsTransform();
  inverse.InverseSelf();
  // With row vectors the left factor acts first: world to node space, then the base view.
  m_ViewMatrix = Matrix4(inverse) * m_BaseViewMatrix;
  // Cleared only after UpdateTransform, which may have set the view bit again on the way.
  Flags() = (Flags() & ~uint32_t(FLAG_VIEW_DIRTY)) | FLAG_VIEWPRJ_DIRTY;
}

void Camera::UpdatePrjMatrix() {
  if (!(Flags() & FLAG_PRJ_DIRTY)) return;
  const ViewFrustum& f = m_Frustum;
  m_PrjMatrix = f.orthographic
                    ? Matrix4::MakeMatrixOrthoOffCenterLH(f.left, f.right, f.bottom, f.top, f.znear, f.zfar)
                    : Matrix4::MakeMatrixPerspectiveOffCenterLH(f.left, f.right, f.bottom, f.top, f.znear, f.zfar);
  Flags() = (Flags() & ~uint32_t(FLAG_PRJ_DIRTY)) | FLAG_VIEWPRJ_DIRTY;
}

const Matrix4& Camera::GetViewMatrix() {
  UpdateViewMatrix();
  return m_ViewMatrix;
}

const Matrix4& Camera::GetPrjMatrix() {
  UpdatePrjMatrix();
  return m_PrjMatrix;
}

const Matrix4& Camera::GetViewPrjMatrix() {
  // Both updates come before the test because either may set the bit it reads.
  UpdateViewMatrix();
  UpdatePrjMatrix();
  if (Flags() & FLAG_VIEWPRJ_DIRTY) {
    m_ViewPrjMatrix = m_ViewMatrix * m_PrjMatrix;
    Flags() &= ~uint32_t(FLAG_VIEWPRJ_DIRTY);
  }
  return m_ViewPrjMatrix;
}

Vector3 Camera::GetWorldDirection() {
  UpdateTransform();
  // The columns of r are the node's axes in world space: 0 right, 1 up, 2 forward. They are
  // returned as stored, without normalising.
  const Transform3& w = GetAbsTransform();
  return Vector3(w.r[0][2], w.r[1][2], w.r[2][2]);
}

Vector3 Camera::GetWorldUpVector() {
  UpdateTransform();
  const Transform3& w = GetAbsTransform();
  return Vector3(w.r[0][1], w.r[1][1], w.r[2][1]);
}

Vector3 Camera::GetWorldRightVector() {
  UpdateTransform();
  const Transform3& w = GetAbsTransform();
  return Vector3(w.r[0][0], w.r[1][0], w.r[2][0]);
}

Vector2 Camera::WorldToScreenPT(const Vector3& point) {
  return ProjectToViewport(GetViewPrjMatrix(), m_Viewport, point);
}

bool Camera::ScreenPTToRay(int32_t x, int32_t y, Vector3& origin, Vector3& direction) {
  const ViewFrustum& f = m_Frustum;
  const Rect& v = m_Viewport;
  // Linear map from pixels to the frustum's rectangle: the viewport's left edge gives f.left and
  // its bottom edge f.bottom. The viewport needs a width and height other than zero.
  const float viewX = f.left + (float(x) - v.left) / (v.right - v.left) * (f.right - f.left);
  const float viewY = f.bottom + (float(y) - v.bottom) / (v.top - v.bottom) * (f.top - f.bottom);
  ViewPTToRay(viewX, viewY, origin, direction);
  return true;
}

void Camera::ViewPTToRay(float x, float y, Vector3& origin, Vector3& direction) {
  UpdateTransform();
  const Transform3& w = GetAbsTransform();
  const Vector3 c0(w.r[0][0], w.r[1][0], w.r[2][0]);
  const Vector3 c1(w.r[0][1], w.r[1][1], w.r[2][1]);
  const Vector3 c2(w.r[0][2], w.r[1][2], w.r[2][2]);
  const Vector3 t = w.GetTranslate();
  // Orthographic rays are parallel and differ in origin; perspective rays share the node's
  // position and differ in direction, through the point x right and y up on the plane one forward
  // axis ahead.
  if (m_Frustum.orthographic) {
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
    // Starts from zeros, not from the camera's frustum, so fields missing from the text load as 0
    // before near is raised.
    ViewFrustum frustum;
    frustum.FromString(text);
    SetViewFrustum(frustum);
  }
  if (const char* text = element->Attribute("MinNearPlaneDist")) m_MinNearPlaneDist = Converter::String2Real(text);
  if (const char* text = element->Attribute("MaxFarNearRatio")) m_MaxFarNearRatio = Converter::String2Real(text);
}

void Camera::SavePropertiesXML(TiXmlElement* element) {
  SceneNode::SavePropertiesXML(element);
  if (!element) return;
  element->SetAttribute("Frustum", m_Frustum.ToString());
  element->SetAttribute("MinNearPlaneDist", Converter::Real2String(m_MinNearPlaneDist, 2));
  element->SetAttribute("MaxFarNearRatio", Converter::Real2String(m_MaxFarNearRatio, 2));
}

}  // namespace Glimmet
