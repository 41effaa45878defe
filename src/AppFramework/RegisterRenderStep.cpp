/*
 * Exposes render steps to scripts in two layers: the base class carries the update, render and
 * touch calls with priority and name, and the derived class adds setters for script functions.
 */
#include "CorvaneRenderStep.h"
#include "GlimmetTouch.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterRenderStep(lua_State* L) {
  using namespace Script;
  using Corvane::RenderStep;
  using Corvane::ScriptRenderStep;
  // Neither class gets a constructor or an Instance here, so a script must obtain its steps from
  // another binding.
  Class<RenderStep>(L, "RenderStep")
      .Method("Update", &RenderStep::Update)
      .Method("Render", &RenderStep::Render)
      .Method("TouchBegan", &RenderStep::TouchBegan)
      .Method("TouchMoved", &RenderStep::TouchMoved)
      .Method("TouchEnded", &RenderStep::TouchEnded)
      .Method("TouchCancelled", &RenderStep::TouchCancelled)
      .Method("ClearAllHandler", &RenderStep::ClearAllHandler)
      .Property("Priority", &RenderStep::GetPriority, &RenderStep::SetPriority)
      .Property("Name", &RenderStep::GetName, &RenderStep::SetName);
  // Names RenderStep as its base, which is why that class is registered first. Clear and
  // ClearAllHandler remain two separate script calls.
  Class<ScriptRenderStep, RenderStep>(L, "ScriptRenderStep")
      .Method("SetUpdateFunc", &ScriptRenderStep::SetUpdateFunc)
      .Method("SetRenderFunc", &ScriptRenderStep::SetRenderFunc)
      .Method("SetTouchBeganFunc", &ScriptRenderStep::SetTouchBeganFunc)
      .Method("SetTouchMovedFunc", &ScriptRenderStep::SetTouchMovedFunc)
      .Method("SetTouchEndedFunc", &ScriptRenderStep::SetTouchEndedFunc)
      .Method("SetTouchCancelledFunc", &ScriptRenderStep::SetTouchCancelledFunc)
      .Method("Clear", &ScriptRenderStep::Clear);
}

}  // namespace Glimmet
