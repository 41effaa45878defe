#include "GlimmetICamera.h"
#include "GlimmetUICamera.h"
#include "RegisterRenderBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

// The camera interface: the user interface's camera and the scene camera
// answer to it. Scripts never make cameras.
void RegisterICamera(lua_State* L) {
  using namespace Script;
  Class<ICamera>(L, "ICamera")
      .Property("Viewport", &ICamera::GetViewport, &ICamera::SetViewport)
      .Method("GetViewPrjMatrix", &ICamera::GetViewPrjMatrix)
      .Method("WorldToScreenPT", &ICamera::WorldToScreenPT);
}

// A desktop's camera: scripts read it from the desktop and may resize its
// view or point it at the window again.
void RegisterUICamera(lua_State* L) {
  using namespace Script;
  Class<UICamera, ICamera>(L, "UICamera")
      .Property("OrthographicSize", &UICamera::GetOrthographicSize, &UICamera::SetOrthographicSize)
      .Property("Aspect", &UICamera::GetAspect, &UICamera::SetAspect)
      .Method("ResetViewport", &UICamera::ResetViewport)
      .Method("ScreenToWorldPT", &UICamera::ScreenToWorldPT);
}

}  // namespace Glimmet
