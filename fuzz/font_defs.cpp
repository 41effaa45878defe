// Font definitions: a "Fonts" element with "FreeTypeFont" and "ArtFont"
// children, as resource files bring them, parsed through the engine's XML
// guard. A definition the engine refuses throws its Exception; whatever it
// kept must save, and a second save of what the first save wrote must give
// the same bytes.
//
// Input: the whole input is the XML text.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CorvaneException.h"
#include "GlimmetFontManager.h"
#include "XmlGuard.h"

namespace {

std::string Save(const Glimmet::FontManager& manager) {
  TiXmlDocument document;
  manager.SaveToXml(&document);
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.Str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Glimmet::FontManager* const manager = new Glimmet::FontManager();
  Corvane::ResourceGroup* fonts = manager->GetFontGroup();
  fonts->DestroyAllResource();

  // Texts reach the parser 0-terminated, as strings do.
  const std::string text(reinterpret_cast<const char*>(data), size);
  TiXmlDocument document;
  if (Glimmet::ParseXml(document, text.data(), text.size()) != Glimmet::XmlParseStatus::Parsed || document.Error() ||
      !document.RootElement())
    return 0;
  try {
    manager->LoadFromXml(document.RootElement());
  } catch (const Corvane::Exception&) {
    // Refused; the fonts read before the fault stay and must save.
  }

  const std::string first = Save(*manager);
  fonts->DestroyAllResource();
  TiXmlDocument saved;
  Glimmet::ParseXml(saved, first.data(), first.size());
  try {
    manager->LoadFromXml(saved.RootElement());
  } catch (const Corvane::Exception& e) {
    std::fprintf(stderr, "a saved definition does not load again: %s\n%s", e.what(), first.c_str());
    std::abort();
  }
  if (Save(*manager) != first) {
    std::fprintf(stderr, "the second save differs from the first:\n%s", first.c_str());
    std::abort();
  }
  fonts->DestroyAllResource();
  manager->ResetFont();
  return 0;
}
