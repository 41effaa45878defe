// Cameras give the renderer the matrix from world points to the screen and
// the viewport they land in. Matrices take row vectors (p x M); screen and
// viewport coordinates are window pixels with y growing downward.
#pragma once

#include <string>

#include "CorvaneMatrix.h"
#include "CorvaneRect.h"
#include "GlimmetSceneNode.h"

namespace Glimmet {

class ICamera {
 public:
  virtual ~ICamera() = default;
  virtual Corvane::Rect GetViewport() const = 0;
  virtual void SetViewport(const Corvane::Rect& viewport) = 0;
  virtual const Corvane::Matrix4& GetViewPrjMatrix() = 0;
  virtual Corvane::Vector2 WorldToScreenPT(const Corvane::Vector3& point) = 0;
};

// (p.x, p.y, p.z, 1) x viewProjection, mapped into the viewport without a
// division by w (exact for the orthographic cameras).
Corvane::Vector2 ProjectToViewport(const Corvane::Matrix4& viewProjection, const Corvane::Rect& viewport,
                                   const Corvane::Vector3& point);

// The view volume of a scene camera.
struct ViewFrustum {
  float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f, znear = 0.0f, zfar = 0.0f;
  bool orthographic = false;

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

  const ViewFrustum& GetViewFrustum() const { return m_Frustum; }
  // Near is raised to far / MaxFarNearRatio, then to MinNearPlaneDist.
  void SetViewFrustum(const ViewFrustum& frustum);
  float GetMinNearPlaneDist() const { return m_MinNearPlaneDist; }
  void SetMinNearPlaneDist(float distance) { m_MinNearPlaneDist = distance; }
  float GetMaxFarNearRatio() const { return m_MaxFarNearRatio; }
  void SetMaxFarNearRatio(float ratio) { m_MaxFarNearRatio = ratio; }
  // Fits the frustum to the aspect, keeping its width or its height.
  void AdjustAspectRatio(float aspect, bool keepWidth);
  void LookAtWorldPT(const Corvane::Vector3& eye, const Corvane::Vector3& target, const Corvane::Vector3& up);

  const Corvane::Matrix4& GetViewMatrix();
  const Corvane::Matrix4& GetPrjMatrix();
  const Corvane::Matrix4& GetViewPrjMatrix() override;
  Corvane::Vector3 GetWorldDirection();
  Corvane::Vector3 GetWorldUpVector();
  Corvane::Vector3 GetWorldRightVector();
  Corvane::Rect GetViewport() const override { return m_Viewport; }
  Corvane::Vector2 WorldToScreenPT(const Corvane::Vector3& point) override;
  bool ScreenPTToRay(int32_t x, int32_t y, Corvane::Vector3& origin, Corvane::Vector3& direction);
  void ViewPTToRay(float x, float y, Corvane::Vector3& origin, Corvane::Vector3& direction);

 protected:
  void UpdateViewMatrix();
  void UpdatePrjMatrix();

  Corvane::Rect m_Viewport;

 private:
  ViewFrustum m_Frustum;
  float m_MinNearPlaneDist = 0.1f;
  float m_MaxFarNearRatio = 10000.0f;
  Corvane::Matrix4 m_BaseViewMatrix;
  Corvane::Matrix4 m_ViewMatrix;
  Corvane::Matrix4 m_PrjMatrix;
  Corvane::Matrix4 m_ViewPrjMatrix;
};

}  // namespace Glimmet
