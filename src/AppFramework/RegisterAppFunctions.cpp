/*
 * Gives Lua scripts two functions, one that writes to the application's log and one that escapes
 * line feeds.
 */
#include <string>

#include "CorvaneAppFramework.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

void PrintLog(const std::string& text) {
  // Without an application object the text is dropped.
  if (Corvane::AppFramework* app = Corvane::AppFramework::Instance()) app->Log(text.c_str());
}

// Every line feed becomes the two characters backslash and n.
std::string replaceNewLine(const std::string& text) {
  std::string out;
  // Each line feed adds one character, so up to eight fit without regrowth.
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void RegisterAppFunctions(lua_State* L) {
  Script::Function(L, "PrintLog", &PrintLog);
  Script::Function(L, "replaceNewLine", &replaceNewLine);
}

}  // namespace Glimmet
