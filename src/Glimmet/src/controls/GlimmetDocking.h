// Where a tooltip or a pop-up menu opens beside the control it belongs to.
#pragma once

#include "CorvaneRect.h"
#include "CorvaneVector.h"
#include "GlimmetUIEnums.h"

namespace Glimmet {

class UIControl;

// The box a control shows on its desktop (desktop units): the part of it
// the clips of its ancestors and the screen (0, 0, `screen`) let show; its
// whole box when none of it shows (or it lies on no desktop), so that what
// docks to it still opens beside it.
Corvane::Rect DockingBoxOf(UIControl& control, const Corvane::Size& screen);

// Where a box of `size` goes beside `target` on the side `dock` names,
// `gap` away (None: its corner on the target's). An axis on which it
// leaves the screen sends it to the other side of the target; where that
// side leaves the screen too, it is moved inside, on that axis (to the
// left or top edge when it is larger than the screen). An empty screen (no
// desktop shows) keeps it where it docks.
Corvane::Vector2 DockBeside(const Corvane::Rect& target, const Corvane::Size& size, DockType::TYPE dock, float gap,
                            const Corvane::Size& screen);

}  // namespace Glimmet
