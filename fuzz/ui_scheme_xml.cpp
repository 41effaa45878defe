// Scheme files on any input: desktops, the mouse cursor and UserControl
// templates read from the text, the first desktop made active, a frame run,
// then everything written back. Each input gets a fresh interface, so that
// nothing one input leaves on the cursor or in the control list carries
// over. A load may refuse with the engine's Exception (an unknown element,
// a subscriber without Name, a tree too deep) or false (a text too large,
// too deep or malformed).
#include <tinyxml.h>

#include <cstdint>
#include <string>

#include "CorvaneCore.h"
#include "CorvaneException.h"
#include "GlimmetUISystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    Corvane::CoreStartup();
    return true;
  }();
  (void)started;
  Glimmet::UISystem ui;
  // Texts reach the loader 0-terminated, as a file's bytes do.
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    ui.LoadSchemeXMLFromMemory(text.c_str());
  } catch (const Corvane::Exception&) {
  }
  ui.PreUpdate(0.5f);
  ui.Update(0.5f);
  TiXmlElement root("UISystem");
  ui.SaveSchemeToNode(&root);
  TiXmlPrinter printer;
  root.Accept(&printer);
  return 0;
}
