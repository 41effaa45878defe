// Scheme files on any input: desktops, the mouse cursor and UserControl
// templates read from the text, the first desktop made active, a frame run,
// then everything written back and cleared for the next input (desktops,
// templates, the active place and what the cursor's element added below
// it). A load may refuse with the engine's Exception (an unknown element, a
// subscriber without Name, a tree too deep) or false (a text too large, too
// deep or malformed).
#include <tinyxml.h>

#include <cstdint>
#include <string>

#include "CorvaneException.h"
#include "FuzzSupport.h"
#include "GlimmetControlManager.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetUISystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Glimmet::UISystem& ui = FuzzSupport::SharedUISystem();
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
  ui.SetActiveDesktop(nullptr);
  Glimmet::UIControlManager::Instance()->DestroyAllDesktops();
  ui.GetMouseCursor()->RemoveAllChildren();
  return 0;
}
