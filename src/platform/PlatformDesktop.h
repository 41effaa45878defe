// Desktop services beside the window: the clipboard (UTF-8 text) and the
// mouse cursor. They need the video started (a window exists); without it
// they do nothing and read as empty.
#pragma once

#include <string>

namespace Platform {

bool SetClipboardText(const std::string& utf8);
// Empty when the clipboard holds no text.
std::string GetClipboardText();
bool HasClipboardText();

void ShowCursor(bool show);
bool IsCursorShown();

}  // namespace Platform
