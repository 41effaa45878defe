// Rich text on any input: the input as tag text handed to a rich-text box's
// Parser, and inside a RichTextBox element of a layout (paragraphs of
// texts, images, brushes and controls), each box then laid out and drawn.
// A layout may refuse with the engine's Exception; tag text answers false.
// The process aborts when the box breaks its word: it holds more rows or
// laid-out elements than its limits, a row stands above the one before, or
// a text of tag text holds U+0000.
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "CorvaneException.h"
#include "FuzzSupport.h"
#include "GlimmetControlManager.h"
#include "GlimmetFont.h"
#include "GlimmetRichTextBox.h"
#include "GlimmetTextElement.h"
#include "GlimmetUIDocument.h"
#include "GlimmetUISystem.h"

namespace {

constexpr int kMaxRows = 6;
constexpr int kMaxElements = 8;

Corvane::RefPointer<Glimmet::RichTextBox> NewBox(Glimmet::UISystem& ui) {
  Corvane::RefPointer<Glimmet::RichTextBox> box(static_cast<Glimmet::RichTextBox*>(ui.CreateControl("RichTextBox")));
  if (!box) std::abort();
  box->SetSize(120.0f, 60.0f);
  box->SetVisualMaxLine(kMaxRows);
  box->SetLogicMaxLine(kMaxElements);
  return box;
}

// Whether a text element of the row holds U+0000, which names no
// character ("&#0;" in tag text).
bool HoldsNullCharacter(const Glimmet::UIControl& row) {
  for (int i = 0; i < row.GetLogicChildrenCount(); ++i) {
    const auto* text = dynamic_cast<const Glimmet::TextElement*>(row.GetLogicChild(i));
    if (text && text->GetWideText().find(u'\0') != Corvane::WString::npos) return true;
  }
  return false;
}

void LayOutAndCheck(Glimmet::RichTextBox& box, bool tagText) {
  box.Update(0.5f);
  // A second arrange applies the logic trim to what the first laid out.
  box.SetLineSpace(box.GetLineSpace() + 1.0f);
  box.Update(0.5f);
  box.Render(1.0f);
  if (box.GetLogicChildrenCount() > kMaxRows || box.GetLaidOutCount() > size_t(kMaxElements)) std::abort();
  float above = -1e30f;
  for (int i = 0; i < box.GetLogicChildrenCount(); ++i) {
    const Glimmet::UIControl* row = box.GetLogicChild(i);
    const float y = row->GetLayoutPoint().y;
    if (y < above) std::abort();
    above = y;
    if (tagText && HoldsNullCharacter(*row)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Glimmet::UISystem& ui = FuzzSupport::SharedUISystem();
  ui.SetWorkingPath(FuzzSupport::WorkFolder() + "/");
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    const Corvane::RefPointer<Glimmet::RichTextBox> box = NewBox(ui);
    (void)box->Parser(text);
    LayOutAndCheck(*box, true);
  }
  {
    const std::string layout = "<RichTextBox>" + text + "</RichTextBox>";
    TiXmlDocument document;
    const TiXmlElement* root = Glimmet::ParseUIDocument(document, layout.c_str(), layout.size(), "layout");
    if (root) {
      const Corvane::RefPointer<Glimmet::RichTextBox> box = NewBox(ui);
      try {
        box->LoadXML(root);
      } catch (const Corvane::Exception&) {
        // Refused: what loaded before the fault stays and is laid out.
      }
      LayOutAndCheck(*box, false);
    }
  }
  // Images the input named by file stay in the group no longer.
  ui.GetImageGroup()->DestroyAllResource();
  return 0;
}
