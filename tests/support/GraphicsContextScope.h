// The graphics context of a test that draws without a user interface: the
// codecs registered, the renderer and working path set while the scope
// lives, and both cleared when it ends.
#pragma once

#include <string>

#include "GlimmetGraphicsContext.h"

namespace GlimmetTest {

class GraphicsContextScope {
 public:
  explicit GraphicsContextScope(Glimmet::IRenderer* renderer, const std::string& workingPath = std::string()) {
    Glimmet::GraphicsContext::StartupCodecs();
    Glimmet::GraphicsContext::SetRenderer(renderer);
    Glimmet::GraphicsContext::SetWorkingPath(workingPath);
  }
  ~GraphicsContextScope() { Glimmet::GraphicsContext::Clear(); }
  GraphicsContextScope(const GraphicsContextScope&) = delete;
  GraphicsContextScope& operator=(const GraphicsContextScope&) = delete;
};

}  // namespace GlimmetTest
