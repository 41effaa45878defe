// Layout XML on any input, read as the interface's loaders read a document
// (UTF-8 or GBK made UTF-8, the guarded parse), then a tree of controls
// loaded from the root element (attributes, subscribers, children at any
// depth), updated, drawn and saved as the savers write it; the saved text
// is loaded into a new tree and saved again. A load of the input may refuse
// with the engine's Exception (a subscriber without Name or Subscriber, a
// tree too deep); the process aborts when the engine breaks its word: what
// it saved does not load again, or saves differently.
#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CorvaneException.h"
#include "GlimmetControlManager.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIDocument.h"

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

// The root element of the text, as the interface's loaders read it; null
// when the text is refused.
const TiXmlElement* Parse(TiXmlDocument& document, const std::string& text) {
  return Glimmet::ParseUIDocument(document, text.c_str(), text.size(), "layout");
}

// The tree loaded from the root; null when the load refused.
Corvane::RefPointer<Glimmet::Visual> Load(const TiXmlElement* root) {
  Corvane::RefPointer<Glimmet::Visual> tree(Manager().CreateControl("Control"));
  try {
    tree->LoadXML(root);
  } catch (const Corvane::Exception&) {
    return nullptr;
  }
  return tree;
}

std::string Saved(Glimmet::Visual& root) {
  TiXmlDocument document;
  root.SaveXML(&document, true);
  Glimmet::PrepareUIDocumentForSave(&document);
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.CStr();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Manager();
  // Texts reach the parser 0-terminated, as a file's bytes do.
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string saved;
  {
    TiXmlDocument document;
    const TiXmlElement* root = Parse(document, text);
    if (!root) return 0;
    const Corvane::RefPointer<Glimmet::Visual> first = Load(root);
    if (!first) return 0;
    first->Update(0.0f);
    first->Render(1.0f);
    (void)first->GetVisualChildAtPositionRecursive(Corvane::Vector2(1.0f, 1.0f));
    saved = Saved(*first);
  }

  // The first tree is gone, and with it the ids its controls held.
  TiXmlDocument again;
  const TiXmlElement* root = Parse(again, saved);
  if (!root) std::abort();
  const Corvane::RefPointer<Glimmet::Visual> second = Load(root);
  if (!second) std::abort();
  const std::string resaved = Saved(*second);
  if (resaved != saved) {
    std::fprintf(stderr, "first save:\n%s\nsecond save:\n%s\n", saved.c_str(), resaved.c_str());
    std::abort();
  }
  return 0;
}
