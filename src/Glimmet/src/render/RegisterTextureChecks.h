// What the image, texture and renderer script classes check of a script's
// arguments before the engine sees them.
#pragma once

#include "GlimmetPixelFormat.h"

namespace Glimmet {

// Throws, naming the method, when the number a script passed is no format
// of the PixelFormat table.
void CheckScriptPixelFormat(PixelFormat format, const char* method);

}  // namespace Glimmet
