// The script class of the renderer: device events, the window size, the
// active camera, textures, and the render list (queuing, clipping, depth
// order, drawing), with the constants of its shader programs. Scripts get it
// from the user interface.
#include <string>

#include "CorvaneMemoryObject.h"
#include "GlimmetICamera.h"
#include "GlimmetRenderer.h"
#include "GlimmetTexture.h"
#include "RegisterRenderBindings.h"
#include "RegisterTextureChecks.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

using Corvane::RefPointer;

// A texture a script asks for is the script's: it holds the one count and
// the texture goes when the script drops it (or a holder it gave it to
// does), where a bare pointer would have leaked it.
RefPointer<ITexture> TextureFromFile(IRenderer& renderer, const std::string& fileName) {
  return RefPointer<ITexture>(renderer.CreateTexture(fileName));
}
RefPointer<ITexture> SquareTexture(IRenderer& renderer, unsigned size, PixelFormat format) {
  CheckScriptPixelFormat(format, "IRenderer:CreateTexture");
  return RefPointer<ITexture>(renderer.CreateTexture(size, format));
}
RefPointer<ITexture> SizedTexture(IRenderer& renderer, unsigned width, unsigned height, PixelFormat format) {
  CheckScriptPixelFormat(format, "IRenderer:CreateTexture");
  return RefPointer<ITexture>(renderer.CreateTexture(width, height, format));
}
// A script can pass no handle but nil: there is no texture to refer to.
RefPointer<ITexture> RefTexture(IRenderer& renderer, void* handle, unsigned width, unsigned height) {
  if (!handle) return RefPointer<ITexture>();
  return RefPointer<ITexture>(renderer.CreateRefTexture(handle, width, height));
}
RefPointer<ITexture> RenderTexture(IRenderer& renderer, unsigned width, unsigned height, PixelFormat format) {
  CheckScriptPixelFormat(format, "IRenderer:CreateRenderTexture");
  return RefPointer<ITexture>(renderer.CreateRenderTexture(width, height, format));
}
RefPointer<ITexture> EmptyTexture(IRenderer& renderer) { return RefPointer<ITexture>(renderer.GetEmptyTexture()); }

void ActivateCamera(IRenderer& renderer, ICamera* camera) {
  if (camera) renderer.SetActiveCamera(camera);
}

constexpr Script::Constant kShaderConstants[] = {
    {"UI_NormalShader", 0, IRenderer::UI_NormalShader},
    {"UI_GrayShader", 1, IRenderer::UI_GrayShader},
    {"Scene_NormalShader", 2, IRenderer::Scene_NormalShader},
    {"Scene_GrayShader", 3, IRenderer::Scene_GrayShader},
    {"ShaderSize", 4, IRenderer::ShaderSize},
};
static_assert(Script::FirstDisagreement(kShaderConstants) < 0, "a shader constant differs from the engine's");

}  // namespace

void RegisterIRenderer(lua_State* L) {
  using namespace Script;
  using R = IRenderer;
  // StepDepth takes its depth as float&: no script value binds to it, so
  // every call is refused by overload resolution; it stays known by name.
  Class<R>(L, "IRenderer")
      .Method("OnLostDevice", &R::OnLostDevice)
      .Method("OnResetDevice", &R::OnResetDevice)
      .Property("CurDisplayMemorySize", &R::GetCurDisplayMemorySize)
      .Property("MaxDisplayMemorySize", &R::GetMaxDisplayMemorySize)
      .Property("WinSize", &R::GetWinSize, static_cast<void (R::*)(const Corvane::Size&)>(&R::SetWinSize))
      .Method("SetWinSize", static_cast<void (R::*)(float, float)>(&R::SetWinSize))
      .Method("SetActiveCamera", &ActivateCamera)
      .Method("CreateTexture", &TextureFromFile)
      .Method("CreateTexture", &SquareTexture)
      .Method("CreateTexture", &SizedTexture)
      .Method("CreateRefTexture", &RefTexture)
      .Method("CreateRenderTexture", &RenderTexture)
      .Method("GetEmptyTexture", &EmptyTexture)
      .Method("SetQueuingFlag", &R::SetQueuingFlag)
      .Property("AsyncLoadFlag", &R::GetAsyncLoadFlag, &R::SetAsyncLoadFlag)
      .Method("SetClipArea", &R::SetClipArea)
      .Method("PopClipArea", &R::PopClipArea)
      .Method("SortDepth", &R::SortDepth)
      .Method("StepDepth", &R::StepDepth)
      .Method("Render", &R::Render)
      .Method("ClearRenderList", &R::ClearRenderList)
      .Constants(kShaderConstants);
}

}  // namespace Glimmet
