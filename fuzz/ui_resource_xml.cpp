// Resource files on any input: images, fonts, styles and groups of brushes
// and storyboards read from the text, every storyboard played a while
// without a target; then, as a game's tools script does it, the resources
// written to a file, everything cleared, the file loaded again and written
// again: the file must load and the second file must equal the first.
// Everything is cleared for the next input. A load of the input may refuse
// with the engine's Exception (a missing attribute, a taken name, an
// unknown element) or false (a text too large, too deep or malformed).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CorvaneException.h"
#include "CorvaneResourceGroup.h"
#include "FuzzSupport.h"
#include "GlimmetStoryboard.h"
#include "GlimmetStoryboardInstance.h"
#include "GlimmetUISystem.h"

namespace {

void PlayEveryStoryboard(Glimmet::UISystem& ui) {
  for (const auto& group : ui.GetResourceGroupManager()->GetResourceGroups()) {
    for (const auto& entry : *group.second) {
      auto* storyboard = dynamic_cast<Glimmet::Storyboard*>(entry.second);
      if (!storyboard) continue;
      const Corvane::RefPointer<Glimmet::StoryboardInstance> instance(new Glimmet::StoryboardInstance(storyboard));
      instance->Play();
      for (int step = 0; step < 8; ++step) instance->Update(0.37f);
    }
  }
}

// Everything a resource file loads and writes.
void Clear(Glimmet::UISystem& ui) {
  ui.DestroyAllResourceAndResourceGroup();
  ui.DestroyAllFont();
  for (const std::string& style : ui.GetStyleNames()) ui.DestroyStyle(style);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Glimmet::UISystem& ui = FuzzSupport::SharedUISystem();
  ui.SetWorkingPath(FuzzSupport::WorkFolder() + "/");
  // Texts reach the loader 0-terminated, as a file's bytes do.
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    ui.LoadResourceXMLFromMemory(text.c_str());
  } catch (const Corvane::Exception&) {
  }
  PlayEveryStoryboard(ui);
  ui.PreUpdate(0.5f);

  FuzzSupport::CheckSaveLoadSave("SaveResourceXML", "LoadResourceXML", &Clear);
  Clear(ui);
  return 0;
}
