// Resource files on any input: images, groups of brushes and storyboards
// read from the text, every storyboard played a while without a target,
// then everything written back and cleared for the next input. A load may
// refuse with the engine's Exception (a missing attribute, a taken name,
// an unknown element) or false (a text too large, too deep or malformed).
#include <tinyxml.h>

#include <cstdint>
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
      const Corvane::RefPointer<Glimmet::StoryboardInstance> instance(storyboard->NewInstance());
      instance->Play();
      for (int step = 0; step < 8; ++step) instance->Update(0.37f);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Glimmet::UISystem& ui = FuzzSupport::SharedUISystem();
  // Texts reach the loader 0-terminated, as a file's bytes do.
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    ui.LoadResourceXMLFromMemory(text.c_str());
  } catch (const Corvane::Exception&) {
  }
  PlayEveryStoryboard(ui);
  ui.PreUpdate(0.5f);
  TiXmlElement root("Resource");
  ui.SaveSystemResourceToNode(&root);
  ui.SaveResourceGroupToNode(&root);
  ui.GetResourceGroupManager()->DestroyAllResourceGroup();
  ui.GetImageGroup()->DestroyAllResource();
  return 0;
}
