// Style documents: a root whose children are "Style" elements, each read
// into the style group with its targets and triggers. A refusal is a false
// answer or the engine's Exception. Every style that loaded must write out
// and read back into an equal style, and apply to a desktop, see its
// watched properties change and be cancelled without a fault.
//
// Input: the whole input is the style document's text.
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "CorvaneResourceGroup.h"
#include "GlimmetDesktop.h"
#include "GlimmetStyle.h"
#include "GlimmetStyleInstance.h"
#include "GlimmetStyleManager.h"
#include "GlimmetUIDocument.h"
#include "GlimmetUISystem.h"

using namespace Glimmet;

namespace {

// Saves every style, empties the group and loads the saved text: each style
// must come back equal.
void CheckRoundTrip(StyleManager& styles) {
  Corvane::ResourceGroup& group = styles.GetStyleGroup();
  if (group.empty()) return;
  TiXmlDocument saved;
  if (!styles.SaveStyles(&saved)) std::abort();
  TiXmlPrinter printer;
  saved.Accept(&printer);
  std::vector<Corvane::RefPointer<Style>> before;
  for (const auto& entry : group) before.emplace_back(static_cast<Style*>(entry.second));
  group.DestroyAllResource();

  TiXmlDocument document;
  const TiXmlElement* root = ParseUIDocument(document, printer.CStr(), printer.Size(), "saved");
  if (!root || !styles.LoadStyles(root)) std::abort();
  if (size_t(group.GetResourceCount()) != before.size()) std::abort();
  for (const auto& old : before) {
    const Style* loaded = styles.FindStyle(old->GetName());
    if (!loaded || loaded->GetTargetType() != old->GetTargetType() || loaded->GetTargets() != old->GetTargets() ||
        loaded->GetTriggers() != old->GetTriggers())
      std::abort();
  }
}

// A desktop with its class tables, as the factories make controls.
class FuzzDesktop : public Desktop {
 public:
  FuzzDesktop() { AttachClassTables(); }
};

// Applies each style to a desktop, changes the properties its triggers
// watch to the texts they wait for, and cancels it.
void ApplyEach(StyleManager& styles, StyleInstanceManager& instances) {
  for (const auto& entry : styles.GetStyleGroup()) {
    const Style* style = static_cast<const Style*>(entry.second);
    Corvane::RefPointer<FuzzDesktop> desktop(new FuzzDesktop);
    try {
      StyleInstance* instance = instances.ApplyStyle(desktop.Get(), entry.first);
      if (!instance) continue;
      for (const StyleTrigger& trigger : style->GetTriggers())
        for (const StyleCondition& condition : trigger.conditions)
          if (condition.sourceName == kStyleThis) desktop->SetPropertyValue(condition.property, condition.value);
      instances.CancelStyle(instance);
    } catch (const Corvane::Exception&) {
    }
    instances.Clear();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static UISystem* ui = new UISystem();
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    ui->LoadStyleXMLFromMemory(text.c_str());
  } catch (const Corvane::Exception&) {
  }
  CheckRoundTrip(*ui->GetStyleManager());
  ApplyEach(*ui->GetStyleManager(), *ui->GetStyleInstanceManager());
  ui->GetStyleManager()->GetStyleGroup().DestroyAllResource();
  return 0;
}
