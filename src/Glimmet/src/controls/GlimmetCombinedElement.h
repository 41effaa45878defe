// A row of elements (and any other controls) side by side, left to right,
// Space apart, each placed vertically by the row's Alignment: the line unit
// of rich text, tooltips, tree items and script-built rows.
//
// The row measures itself from its children's Size: its width is the sum of
// (width + Space) over the children that are not Hidden (Space after the
// last one too), its height the tallest of them. A TabElement advances the
// row to its next tab stops instead of by its width (but is measured by its
// Size like any child). The row arranges itself after every add and every
// Space change, when a child asks for a layout, and whenever the layout
// runs; an Alignment change waits for the next update.
#pragma once

#include <string>
#include <string_view>

#include "CorvaneColor.h"
#include "CorvaneStringUtil.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIEnums.h"
#include "ScriptHeldResult.h"

namespace Glimmet {

class Brush;
class BrushElement;
class IFont;
class Image;
class ImageElement;
class TabElement;
class TextElement;
struct TextLineLayout;

class CombinedElement : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  CombinedElement();
  ~CombinedElement() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (CombinedElementProperty), bound by the
  // control manager.
  static UIDeclaration ms_Declaration;

  // Placed by the common rule with its own Size; the size it reports is
  // the row's extent.
  void CalculateChildLayout(const Corvane::Rect& available, Corvane::Vector2& position,
                            Corvane::Size& size) override;
  // Takes the row's extent as its Size, then places every child: each
  // keeps its Size as render size and sits at the row's x, at the height
  // the Alignment gives (Center halves rounded away from zero); Left, Right
  // and None leave every child at (0, 0).
  void ArrangeChildren() override;
  // The whole row again: every place depends on the children before it.
  void ArrangeChild(UIControl* child) override;

  Alignment::TYPE GetAlignment() const { return m_Alignment; }
  // The unchanged value, which an owner filling its rows again gives each
  // time, costs no call.
  void SetAlignment(Alignment::TYPE alignment) {
    if (alignment != m_Alignment) StoreAlignment(alignment);
  }
  float GetSpace() const { return m_Space; }
  // A value that is no finite number is refused.
  void SetSpace(float space);

  // Every add appends at the end of the row, grows the row's height when
  // the new child is taller, and arranges the row.

  // The adds a script makes hand back the element they made, watched from
  // before the row's handlers ran (they may let it go: it is then null).

  // The UTF-8 text converted, then as AppendTextElements; the text element.
  Script::HeldResult<TextElement> AddText(const std::string& utf8, const Corvane::QuadColor& colours,
                                          const IFont* font);
  Script::HeldResult<BrushElement> AddBrush(const Brush* brush, float width, float height);
  Script::HeldResult<BrushElement> AddBrushEx(const Brush* brush, const Corvane::Size& size);
  // Null for a null image.
  Script::HeldResult<ImageElement> AddImage(const Image* image);

  // The adds of the engine's own rows (tooltips, rich text), which want no
  // element back. Leading tabs become one TabElement (font and count); the
  // rest of the text, tabs inside it included, one TextElement.
  void AddTextElements(const Corvane::WString& text, const Corvane::QuadColor& colours, const IFont* font);
  // AddTextElements of a text IFont::LayoutTextFromLength laid out into
  // `line` in the font (its glyph generation then `generation`): the
  // element copies the line instead of laying the text out again
  // (TextElement::SetWideTextLaidOut). A text that starts with a tab takes
  // AddTextElements' road.
  void AddTextLine(Corvane::WString text, const Corvane::QuadColor& colours, const IFont* font,
                   const TextLineLayout& line, uint32_t generation);
  void AppendBrush(const Brush* brush, const Corvane::Size& size, Script::HeldResult<BrushElement>* held = nullptr);
  void AppendImage(const Image* image, Script::HeldResult<ImageElement>* held = nullptr);
  // The control itself, appended; null for null and for a control the row
  // cannot take (the row itself or one of its ancestors), which stays as it
  // was, or one a handler took away again meanwhile, or let go with the row.
  UIControl* AddUIControl(UIControl* control);

  // The row's extent from its children's Size, Hidden ones left out.
  Corvane::Size MeasureRow() const;

  // --- text rows an owner makes and drops often (a tooltip's) ------------------------

  // Marks a row whose one text element the owner made with AddTextElements
  // and whose filling is the owner's alone.
  void MarkOwnTextRow() { Flags() |= FLAG_OWN_TEXT_ROW; }
  // Whether such a row, taken out of its parent, may be kept and filled
  // again: it still holds just its text element, and nothing holds either
  // beyond the owner's `ownerHolds` counts and the row's own lists, nor has
  // anything outside ever seen them (a script keeps its reference to a
  // dropped row dead, never to be filled with another text).
  bool IsSpareTextRow(int32_t ownerHolds) const;
  // The same for every logic child of `owner`, all still standing: each
  // is also the visual child of `panel` at its place, and nothing holds it
  // beyond their two lists. They sort alike (z-order, AlwaysOnTop), so that
  // they would come back in the order they are added. The owner may fill
  // them again where they stand. False without any.
  static bool AreOwnTextRowsIn(const UIControl& owner, const Visual& panel);
  // Fills a spare row, just put in its place, as AddTextElements fills a
  // new row: the same element takes the text, and the row is measured and
  // arranged as after a first add. Null, changing nothing, for a text that
  // starts with a tab (a new row would take a tab element first) or a row
  // that is not spare. With `laidOut`, the text's line in the font as
  // IFont::LayoutTextFromLength made it (the font's glyph generation then
  // `generation`), which the element takes whole, handing its old line back
  // in `laidOut` (TextElement::SwapWideTextLaidOut).
  TextElement* RefillText(std::u16string_view text, const Corvane::QuadColor& colours, const IFont* font,
                          TextLineLayout* laidOut = nullptr, uint32_t generation = 0);

 private:
  static constexpr uint64_t FLAG_OWN_TEXT_ROW = FLAG_CLASS_BIT26;

  // SetAlignment's steps for a changed value.
  void StoreAlignment(Alignment::TYPE alignment);
  // Appends a child the caller holds, grows the row's height to it when
  // taller, arranges.
  void Append(UIControl* child);
  // AddTextElements, watching the text element in `held` when given.
  void AppendText(const Corvane::WString& text, const Corvane::QuadColor& colours, const IFont* font,
                  Script::HeldResult<TextElement>* held);
  // ArrangeChildren; when `appended`, the child just appended, follows
  // children that already stand arranged, it alone is placed.
  void ArrangeRow(UIControl* appended);
  // ArrangeRow(&child) for the row's one child; the caller has made sure
  // that nobody hears of the row's Size: the row's extent stored and the
  // child placed directly.
  void PlaceOnlyChild(UIControl& child);
  // Whether every child before `last`, the last child, stands where the
  // arranging walk would leave it in a row that high (render size, place,
  // layout done); x then is where the walk comes to `last`.
  bool StandsArranged(const UIControl& last, float rowHeight, float& x) const;
  // The arranging walk's step for one child at x, `next` (when the walk
  // goes on) taking where it goes on from; false when the row went
  // meanwhile.
  bool PlaceInRow(UIControl& child, float rowHeight, float x, float* next);
  // Where the Alignment puts a shown child at x; (0, 0) for Left, Right
  // and None.
  Corvane::Vector2 RowPoint(float x, float rowHeight, float childHeight) const;
  // How far a shown child moves the row on from x.
  float RowAdvance(const UIControl& child, float x) const;
  // The row's one child when it is a text element (of that class itself).
  TextElement* OnlyTextElement() const;
  // An own text row of the row class itself (which the caller tells),
  // held `holds` times, holding only its text element that nothing outside
  // holds or has seen.
  bool HoldsOnlyOwnText(int32_t holds) const;
  // How far a tab element moves the row on from x.
  float TabAdvance(const TabElement& tab, float x) const;

  Alignment::TYPE m_Alignment = Alignment::Bottom;
  float m_Space = 0.0f;
};

struct CombinedElementProperty {
  static UIValueProperty<UIValue::Alignment, &CombinedElement::GetAlignment, &CombinedElement::SetAlignment> Alignment;
  static UIValueProperty<UIValue::Real, &CombinedElement::GetSpace, &CombinedElement::SetSpace> Space;
};

}  // namespace Glimmet
