// The cover of a cool-down: a brush over the part of a control that the
// cool-down has not yet given back, uncovered clockwise from twelve o'clock
// as it runs. The cooling button and the item cell draw it alike.
#pragma once

#include "CorvaneColor.h"
#include "CorvaneRect.h"

namespace Glimmet {

class Brush;
class RenderElementList;

// A whole turn, in the float the sweep speed is worked out with.
constexpr float kCoolingTurn = 6.2831855f;

// Draws, through the brush's DrawClipped over (0, 0)-(width, height), the
// part of that rectangle outside the wedge that runs clockwise from the top
// edge's middle through `angle` radians about the centre, as triangles of
// the square's octants. An angle below 0 (or not a number) covers all, and
// one past a whole turn uncovers all: the edge point stays on the border.
void DrawCoolingCover(Brush& brush, const Corvane::Size& size, const Corvane::QuadColor& colors, float angle,
                      RenderElementList& list);

}  // namespace Glimmet
