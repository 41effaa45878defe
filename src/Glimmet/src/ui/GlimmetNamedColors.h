// The named colours: 175 solid colour brushes in static storage
// ("SelectedBrush", the desktop system colours, the CSS colour keywords and
// "Transparent"), which UISystem files in its system group "GlimmetSystem"
// when it is made. Layouts, styles and scripts name them as
// "GlimmetSystem.<Name>", case-sensitively.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Glimmet {

class SolidColorBrush;

struct NamedColors {
  static constexpr size_t kCount = 175;

  // In creation order: "SelectedBrush", then the others by name.
  static const char* Name(size_t index);
  // 0xAABBGGRR (red in the low byte), the same in all four corners.
  static uint32_t Value(size_t index);
  // Made on the first request and never deleted: each keeps a count of its
  // own for good, so no group that holds it frees it.
  static SolidColorBrush& Brush(size_t index);
  // Whether the object is one of the named colours (which nothing may
  // destroy).
  static bool IsNamedColor(const void* object);
};

}  // namespace Glimmet
