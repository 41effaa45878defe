// The design gave the engine's texts in Chinese; the engine writes and
// throws them in English. A line that still carries one of the design's
// texts (one a game or a tool quotes, a log of an older build read again)
// gets the English reading beside it. A gloss is a design text with "%s"
// where a name or number stands, and its English with the same "%s" in
// order: "创建%s包文件时出错！" reads "cannot create the package file %s".
#pragma once

#include <string>

namespace Corvane {

// `text` with " (<English>)" after each line's first design text that has
// a gloss: the engine's lines as the log front writes them. A line with
// none, or a warning (English already), is left as it is.
std::string WithEnglish(const std::string& text);

// The English alone of the first design text with a gloss in a one-line
// `text` ("cannot open /g/a.pkg to read it"), for a line that says in
// English what a design text reports; `text` itself when none has one.
std::string EnglishOf(const std::string& text);

}  // namespace Corvane
