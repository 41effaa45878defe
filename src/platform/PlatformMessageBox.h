// The blocking message box of the desktop, with a way round it: the text
// always goes to standard error, and the box itself is only shown when a
// display exists, no hook is installed and ENGINE_NO_MESSAGE_BOX is unset
// (tests of whole programs and unattended runs set it), so that nothing ever
// waits for a click nobody can give.
//
// The box shows in a process of its own (the program `messagebox` beside
// the client's), so that the client always ends: a stop request (SIGTERM,
// SIGINT) closes the box and returns, and a display that goes away takes
// only the box's process with it.
#pragma once

#include <functional>
#include <string>

namespace Platform {

enum class MessageBoxIcon { None, Error };

// Shows `text` under `caption` and returns when the user has dismissed it,
// when the box cannot show, or when the client is asked to stop. Both texts
// reach the box and, unless the caller has written them there itself
// (`echo` false), standard error as UTF-8 (see DisplayableText).
void ShowMessageBox(const std::string& caption, const std::string& text,
                    MessageBoxIcon icon = MessageBoxIcon::Error, bool echo = true);

// Receives every box in place of the screen while installed; an empty
// function removes it. Any thread.
using MessageBoxHook = std::function<void(const std::string& caption, const std::string& text)>;
void SetMessageBoxHook(MessageBoxHook hook);

// `text` as valid UTF-8: UTF-8 stays as it is, a run of bytes that is not
// UTF-8 is read as GBK (the code page of scripts written for the Chinese
// desktop), and a byte that is neither becomes U+FFFD.
std::string DisplayableText(const std::string& text);

// The file name of the box's program, looked for beside the running one.
extern const char* const kMessageBoxProgram;
// Its main: argv[1] the caption, argv[2] the text, argv[3] "error" for the
// error icon. Returns 0 once the box is dismissed, 1 when it could not show.
int RunMessageBoxProgram(int argc, char** argv);

}  // namespace Platform
