// The message queue of the process: SDL events taken without waiting and
// handed out as the shell's window messages (PlatformMessages.h), with the
// key and button state that the messages taken so far leave behind, as
// GetKeyState reports it on Windows. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "PlatformMessages.h"

namespace Platform {

// Starts SDL's event queue on its own (the window starts it too). Tests that
// need no display use it. False when SDL cannot start it.
bool InitEventQueue();
// Undoes one InitEventQueue.
void ShutdownEventQueue();

// Takes the next message without waiting; false when none is waiting. Events
// that the shell has no message for are dropped on the way. One SDL event can
// give several messages (a key press and its character, a text of several
// characters); they come out in order before the next event is read. After
// PostQuitMessage, WM_QUIT comes once every waiting message has been taken;
// after a stop request (below) it comes next, once, with exit code 0.
bool PeekMessage(Message& out);
// Asks for a WM_QUIT carrying `exitCode`.
void PostQuitMessage(int exitCode);

// Ending the client from outside. After InstallStopSignals, SIGTERM and
// SIGINT ask it to stop: the message loop takes a WM_QUIT at its next turn
// and the client shuts down as when its window closes, and a message box
// that shows closes. A second signal ends the process at once (the way out
// of a script that never lets the loop turn again). SDL's own handlers are
// kept out. SIGPIPE is caught and does nothing: a write to a gone peer
// fails with EPIPE, and the programs the client starts get the default
// action. Called once, before anything starts SDL.
void InstallStopSignals();
// What the handlers do; any thread, and safe in a signal handler.
void RequestStop();
bool StopRequested();

// The key state after the messages taken so far: bit 0x8000 when the key is
// down, bit 1 toggled by each press (Caps Lock, Num Lock and Scroll Lock
// report their lock state). Takes generic and side-specific modifier codes
// (VK_SHIFT, VK_LSHIFT, VK_RSHIFT ...) and the mouse buttons (VK_LBUTTON ...).
int16_t GetKeyState(int virtualKey);
bool IsKeyDown(int virtualKey);

// Whether the window is minimised, as the WM_SIZE messages taken so far tell.
bool IsWindowMinimized();

// Forgets the key, button and minimised state, the waiting messages, a
// posted quit and a stop request (tests start from a clean queue with it).
// SDL's own queue is emptied too when it runs.
void ResetInputState();

// Synthetic input for tests: each call puts an SDL event in SDL's queue, so
// that it travels the same road as real input. All return false when SDL's
// event queue is not running.
namespace Synthetic {
// Mouse buttons as SDL numbers them: 1 left, 2 middle, 3 right, 4 and 5 the
// side buttons.
bool PushMouseMove(int x, int y);
bool PushMouseButton(int sdlButton, bool down, int x, int y);
// A left press and release at (x, y).
bool PushClick(int x, int y);
// Notches away from the user are positive.
bool PushWheel(int notches, int x = 0, int y = 0);
// A key by virtual-key code (VK_ constants or 'A', '7' ...) with the modifier
// state KEYMOD_... ; numpad digits get NumLock on by themselves.
bool PushKey(int virtualKey, bool down, unsigned keyMods = 0, bool repeat = false);
// A press and release.
bool PushKeyStroke(int virtualKey, unsigned keyMods = 0);
// Typed text, UTF-8, as the input method hands it over (long texts are
// split at character boundaries).
bool PushText(const std::string& utf8);
bool PushMinimize();
bool PushRestore();
// What closing the window sends.
bool PushQuit();
// A virtual display starts with its pointer in the middle of the screen,
// where windows open: a window opening under it is told of a move there,
// which the client hands to the interface as hover. Tests that drive the
// pointer with synthetic input alone put the real one in the screen's
// lower right corner first. False without a display.
bool ParkRealPointer();
}  // namespace Synthetic

}  // namespace Platform
