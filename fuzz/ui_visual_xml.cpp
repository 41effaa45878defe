// Layout XML on any input: the guarded parse, then a tree of controls
// loaded from the root element (attributes, subscribers, children at any
// depth), updated, drawn, saved, and the saved text loaded again. A load
// may refuse with the engine's Exception (a subscriber without Name or
// Subscriber, a tree too deep); the process aborts when the engine breaks
// its word: what it saved does not load again.
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "CorvaneException.h"
#include "GlimmetControlManager.h"
#include "GlimmetUIControl.h"
#include "XmlGuard.h"

namespace {

// A control of its own type name, with UIControl's properties and events
// (and Visual's): the layout element names it "Control".
class Control : public Glimmet::UIControl {
 public:
  static const Corvane::ClassType* Type() {
    static const Corvane::ClassType type("Control", sizeof(Control), UIControl::GetStaticClassType());
    return &type;
  }
  const Corvane::ClassType* GetClassType() const override { return Type(); }
};

Glimmet::UIControlManager& Manager() {
  static Glimmet::UIControlManager* manager = [] {
    auto* made = new Glimmet::UIControlManager;
    Glimmet::UIControlManager::RegisterProperties("UIControl", Glimmet::UIControlManager::GetPropertyTable("Control"));
    Glimmet::UIControlManager::RegisterEvents("UIControl", Glimmet::UIControlManager::GetEventTable("Control"));
    made->RegisterFactory("Control", []() -> Glimmet::UIControl* { return new Control; });
    return made;
  }();
  return *manager;
}

// The tree loaded from the document's root; null when the load refused.
// The document of the text, as the engine's XML loaders parse one.
bool Parse(TiXmlDocument& document, const std::string& text) {
  return Glimmet::ParseXml(document, text.c_str(), text.size()) == Glimmet::XmlParseStatus::Parsed &&
         !document.Error() && document.RootElement();
}

Corvane::RefPointer<Glimmet::Visual> Load(const TiXmlDocument& document) {
  Corvane::RefPointer<Glimmet::Visual> root(Manager().CreateControl("Control"));
  try {
    root->LoadXML(document.RootElement());
  } catch (const Corvane::Exception&) {
    return nullptr;
  }
  return root;
}

std::string Saved(Glimmet::Visual& root) {
  TiXmlDocument document;
  root.SaveXML(&document, true);
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.CStr();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Manager();
  // Texts reach the parser 0-terminated, as a file's bytes do.
  const std::string text(reinterpret_cast<const char*>(data), size);
  TiXmlDocument document;
  if (!Parse(document, text)) return 0;
  std::string saved;
  {
    const Corvane::RefPointer<Glimmet::Visual> first = Load(document);
    if (!first) return 0;
    first->Update(0.0f);
    first->Render(1.0f);
    (void)first->GetVisualChildAtPositionRecursive(Corvane::Vector2(1.0f, 1.0f));
    saved = Saved(*first);
  }

  // The first tree is gone, and with it the ids its controls held.
  TiXmlDocument again;
  if (!Parse(again, saved) || !Load(again)) std::abort();
  return 0;
}
