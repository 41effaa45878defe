/*
 * Binds the view volume and the camera to Lua. Frustum is a plain value that scripts construct and
 * whose fields they touch directly, while Camera is reached through getters, setters and methods;
 * the two meet in Camera's ViewFrustum property.
 */
#include "GlimmetCamera.h"
#include "RegisterSceneBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

// The view volume: the one value of the scene's script API that scripts
// make. The fields are listed Top before Bottom, each reaching its own.
void RegisterFrustum(lua_State* L) {
  using namespace Script;
  // Field takes the address of a data member, so no setter of Frustum stands between a script's
  // assignment and the stored value.
  Class<Frustum>(L, "Frustum")
      .Constructor<bool>()
      .Constructor<float, float, float, float, float, float, bool>()
      .Field("Left", &Frustum::Left)
      .Field("Right", &Frustum::Right)
      .Field("Top", &Frustum::Top)
      .Field("Bottom", &Frustum::Bottom)
      .Field("Near", &Frustum::Near)
      .Field("Far", &Frustum::Far)
      .Field("Ortho", &Frustum::Ortho);
}

void RegisterCamera(lua_State* L) {
  using namespace Script;
  // Both bases are named because Viewport's setter is a member of ICamera, while its getter is
  // taken through Camera.
  Class<Camera, SceneNode, ICamera>(L, "Camera")
      .Property("ViewFrustum", &Camera::GetViewFrustum, &Camera::SetViewFrustum)
      .Property("MinNearPlaneDist", &Camera::GetMinNearPlaneDist, &Camera::SetMinNearPlaneDist)
      .Property("MaxFarNearRatio", &Camera::GetMaxFarNearRatio, &Camera::SetMaxFarNearRatio)
      .Property("Viewport", &Camera::GetViewport, &ICamera::SetViewport)
      .Method("AdjustAspectRatio", &Camera::AdjustAspectRatio)
      .Method("GetWorldLocation", &Camera::GetWorldLocation)
      .Method("GetWorldDirection", &Camera::GetWorldDirection)
      .Method("GetWorldUpVector", &Camera::GetWorldUpVector)
      .Method("GetWorldRightVector", &Camera::GetWorldRightVector)
      .Method("GetViewMatrix", &Camera::GetViewMatrix)
      .Method("GetPrjMatrix", &Camera::GetPrjMatrix)
      .Method("LookAtWorldPT", &Camera::LookAtWorldPT)
      .Method("ScreenPTToRay", &Camera::ScreenPTToRay)
      .Method("ViewPTToRay", &Camera::ViewPTToRay);
}

}  // namespace Glimmet
