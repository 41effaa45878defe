// Scheme files on any input: desktops, the mouse cursor and UserControl
// templates read from the text, the first desktop made active and a frame
// run; then, as a game's tools script does it, the scheme written to a file,
// everything cleared, the file loaded again and written again: the file
// must load and the second file must equal the first. Everything is
// cleared for the next input (desktops, templates, the active place and
// what the cursor's element added below it). A load of the input may
// refuse with the engine's Exception (an unknown element, a subscriber
// without Name, a tree too deep) or false (a text too large, too deep or
// malformed).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CorvaneException.h"
#include "FuzzSupport.h"
#include "GlimmetControlManager.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetUISystem.h"

namespace {

void Clear(Glimmet::UISystem& ui) {
  ui.SetActiveDesktop(nullptr);
  Glimmet::UIControlManager::Instance()->DestroyAllDesktops();
  ui.GetMouseCursor()->RemoveAllChildren();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Glimmet::UISystem& ui = FuzzSupport::SharedUISystem();
  ui.SetWorkingPath(FuzzSupport::WorkFolder() + "/");
  // Texts reach the loader 0-terminated, as a file's bytes do.
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    ui.LoadSchemeXMLFromMemory(text.c_str());
  } catch (const Corvane::Exception&) {
    // A load that stopped early did not reach its last step, which every
    // load of the saved file takes: the first desktop becomes active (and
    // visible) when none is.
    if (!ui.GetActiveDesktop() && Glimmet::UIControlManager::Instance()->GetDesktopCount() > 0)
      ui.SwitchToDesktop(0);
  }
  ui.PreUpdate(0.5f);
  ui.Update(0.5f);

  FuzzSupport::CheckSaveLoadSave("SaveSchemeXML", "LoadSchemeXML", &Clear);
  Clear(ui);
  return 0;
}
