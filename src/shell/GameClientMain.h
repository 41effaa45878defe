// The program's life in order: the stop signals, the script-error
// formatter, the core, the application object, its Init, the message loop,
// the shut-down and the core's shut-down.
//
// Exit codes: 0 when the client ends normally (its window closed, SIGTERM or
// SIGINT, a script's Terminate); 1 when it ends on a failure (a script error
// or an engine Exception that reaches it, shown in the error box; no window;
// a display connection that went away). A second SIGTERM or SIGINT ends the
// process at once, by the signal.
#pragma once

#include "CorvaneAppFramework.h"

namespace Corvane {

// `factory` makes the application object (the desktop shell's Win32App;
// tests pass their own).
int GameClientMain(AppFramework::Factory factory = nullptr);

// The caption of the error box.
extern const char* const kErrorCaption;

}  // namespace Corvane
