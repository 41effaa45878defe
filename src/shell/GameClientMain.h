// The program's life in order: the script-error formatter, the core, the
// application object, its Init, the message loop, the shut-down and the
// core's shut-down. A script error or an engine Exception that reaches it is
// shown in the error box and ends the program with a non-zero status.
#pragma once

#include "CorvaneAppFramework.h"

namespace Corvane {

// `factory` makes the application object (the desktop shell's Win32App;
// tests pass their own).
int GameClientMain(AppFramework::Factory factory = nullptr);

// The caption of the error box.
extern const char* const kErrorCaption;

}  // namespace Corvane
