// The blocking message box of the desktop, with a way round it: the text
// always goes to standard error, and the box itself is only shown when a
// display exists, no hook is installed and ENGINE_NO_MESSAGE_BOX is unset
// (tests of whole programs set it), so that nothing ever waits for a click
// in a test.
#pragma once

#include <functional>
#include <string>

namespace Platform {

enum class MessageBoxIcon { None, Error };

// Shows `text` under `caption` (both UTF-8) and returns when the user has
// dismissed it.
void ShowMessageBox(const std::string& caption, const std::string& text,
                    MessageBoxIcon icon = MessageBoxIcon::Error);

// Receives every box in place of the screen while installed; an empty
// function removes it. Any thread.
using MessageBoxHook = std::function<void(const std::string& caption, const std::string& text)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace Platform
