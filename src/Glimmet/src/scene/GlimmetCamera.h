// The scene camera: a scene node looking at the world through a frustum,
// the renderer's ICamera while a scene is drawn.
#pragma once

#include <string>

#include "CorvaneMatrix.h"
#include "CorvaneRect.h"
#include "GlimmetICamera.h"
#include "GlimmetSceneNode.h"

namespace Glimmet {

// The view volume of a scene camera: a plain value scripts can make.
struct Frustum {
  float Left = 0.0f, Right = 0.0f, Bottom = 0.0f, Top = 0.0f, Near = 0.0f, Far = 0.0f;
  bool Ortho = false;

  Frustum() = default;
  // Only the kind: the bounds stay 0 until assigned.
  explicit Frustum(bool ortho) : Ortho(ortho) {}
  Frustum(float left, float right, float bottom, float top, float znear, float zfar, bool ortho)
      : Left(left), Right(right), Bottom(bottom), Top(top), Near(znear), Far(zfar), Ortho(ortho) {}

  // "L:%f T:%f R:%f B:%f N:%f F:%f O:%d", the form scene files carry.
  std::string ToString() const;
  // Fields missing from the text stay as they are.
  void FromString(const std::string& text);
};

class Camera : public SceneNode, public ICamera {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  // Dirty marks in the node's flag word.
  enum : uint32_t { FLAG_VIEW_DIRTY = 0x80, FLAG_PRJ_DIRTY = 0x100, FLAG_VIEWPRJ_DIRTY = 0x200 };

  Camera();
  ~Camera() override;

  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }
  void LoadPropertiesXML(TiXmlElement* element) override;
  void SavePropertiesXML(TiXmlElement* element) override;
  void UpdateTransform() override;

  const Frustum& GetViewFrustum() const { return m_Frustum; }
  // Near is raised to far / MaxFarNearRatio, then to MinNearPlaneDist.
  void SetViewFrustum(const Frustum& frustum);
  float GetMinNearPlaneDist() const { return m_MinNearPlaneDist; }
  void SetMinNearPlaneDist(float distance) { m_MinNearPlaneDist = distance; }
  float GetMaxFarNearRatio() const { return m_MaxFarNearRatio; }
  void SetMaxFarNearRatio(float ratio) { m_MaxFarNearRatio = ratio; }
  // Fits the frustum to the aspect, keeping its width or its height.
  void AdjustAspectRatio(float aspect, bool keepWidth);
  void LookAtWorldPT(const Corvane::Vector3& eye, const Corvane::Vector3& target, const Corvane::Vector3& up);

  const Corvane::Matrix4& GetViewMatrix() const;
  const Corvane::Matrix4& GetPrjMatrix() const;
  const Corvane::Matrix4& GetViewPrjMatrix() const override;
  // The camera node's world position.
  Corvane::Vector3 GetWorldLocation() const { return GetAbsTranslate(); }
  Corvane::Vector3 GetWorldDirection() const;
  Corvane::Vector3 GetWorldUpVector() const;
  Corvane::Vector3 GetWorldRightVector() const;
  const Corvane::Rect& GetViewport() const override { return m_Viewport.Get(GetWindowSize()); }
  Corvane::Vector2 WorldToScreenPT(const Corvane::Vector3& point) const override;
  bool ScreenPTToRay(int32_t x, int32_t y, Corvane::Vector3& origin, Corvane::Vector3& direction) const;
  void ViewPTToRay(float x, float y, Corvane::Vector3& origin, Corvane::Vector3& direction) const;

 protected:
  void UpdateViewMatrix() const;
  void UpdatePrjMatrix() const;
  // The window the viewport is measured against.
  virtual Corvane::Size GetWindowSize() const = 0;

  CameraViewport m_Viewport;

 private:
  Frustum m_Frustum;
  float m_MinNearPlaneDist = 0.1f;
  float m_MaxFarNearRatio = 10000.0f;
  Corvane::Matrix4 m_BaseViewMatrix;
  mutable Corvane::Matrix4 m_ViewMatrix;
  mutable Corvane::Matrix4 m_PrjMatrix;
  mutable Corvane::Matrix4 m_ViewPrjMatrix;
};

}  // namespace Glimmet
