/*
 * Keeps the process-wide renderer, image look-up function and working path behind static
 * accessors, and connects the image codecs to whichever renderer is current. The renderer pointer
 * is only stored, never deleted here, so its owner must replace or clear it before destroying the
 * renderer.
 */
#include "GlimmetGraphicsContext.h"

#include "CorvaneOperationSystem.h"
#include "GlimmetDDSCodec.h"
#include "GlimmetFreeImageCodec.h"
#include "GlimmetPVRTCCodec.h"
#include "GlimmetRenderer.h"

namespace Glimmet {

namespace {

IRenderer* g_Renderer = nullptr;
GraphicsContext::ImageFinder g_ImageFinder = nullptr;

// A function-local static is built on first use, so the path also works when other static
// initialisers ask for it.
std::string& WorkingPath() {
  static std::string path;
  return path;
}

// Looks at the renderer at the time of each call, so codecs may be started before a renderer is
// set; without one the answer is no.
bool RendererTakesDXT() { return g_Renderer && g_Renderer->HasCapability(IRenderer::CAP_DXT); }

}  // namespace

IRenderer* GraphicsContext::GetRenderer() { return g_Renderer; }

void GraphicsContext::SetRenderer(IRenderer* renderer) { g_Renderer = renderer; }

const std::string& GraphicsContext::GetWorkingPath() { return WorkingPath(); }

void GraphicsContext::SetWorkingPath(const std::string& path) {
  std::string& working = WorkingPath();
  working = path;
  Corvane::OperationSystem::StandardizePath(working);
  // Tested after standardising, so "data" becomes "data/" while a path already ending in a slash
  // gains no second one.
  if (!working.empty() && working.back() != '/') working += '/';
}

void GraphicsContext::StartupCodecs() {
  FreeImageCodec::Startup();
  DDSCodec::Startup();
  PVRTCCodec::Startup();
  PVRTCCCZCodec::Startup();
  DDSCodec::SetCompressedQuery(&RendererTakesDXT);
}

void GraphicsContext::ShutdownCodecs() { FreeImageCodec::Shutdown(); }

void GraphicsContext::SetImageFinder(ImageFinder finder) { g_ImageFinder = finder; }

Image* GraphicsContext::FindImage(const std::string& name) { return g_ImageFinder ? g_ImageFinder(name) : nullptr; }

void GraphicsContext::Clear() {
  g_Renderer = nullptr;
  WorkingPath().clear();
}

}  // namespace Glimmet
