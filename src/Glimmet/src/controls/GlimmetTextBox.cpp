/*
 * Edits a label's text with caret, selection, clipboard and scrolling. Caret and selection are
 * UTF-16 indices into the wide text, with -1 for none. The layout's lines turn an index into a
 * line and column for drawing, and a mouse point back into an index. Keys and characters run their
 * handlers first; the edit then builds a whole new string and hands it to ReplaceText, which
 * stores the text, drops the selection and moves the caret, in that order. Moving the caret
 * scrolls the view sideways and marks the overlay layer, where selection and caret are drawn apart
 * from the text.
 */
#include "GlimmetTextBox.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneLog.h"
#include "CorvaneStringUtil.h"
#include "GlimmetRenderCache.h"
#include "GlimmetControlFont.h"
#include "GlimmetDesktop.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"
#include "ScriptCore.h"
#include "ScriptErrorReport.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::Vector2;
using Corvane::WString;

namespace {

constexpr char16_t kTab = u'\t';
constexpr char16_t kLineFeed = u'\n';
// The character DEL, which OnKeyChar drops; the Delete key comes as kDelete (46) at the key-down.
constexpr char16_t kDeleteCharacter = 0x7F;
// Thrown by ScrollToCaretX for a style with none of the Left, Center and Right bits.
constexpr const char* kJustified = "a text alignment a text box does not take";

// Virtual-key codes of the editing keys.
enum EditKey : uint32_t {
  kBackspace = 8,
  kTabKey = 9,
  kEnter = 13,
  kEnd = 35,
  kHome = 36,
  kLeft = 37,
  kUp = 38,
  kRight = 39,
  kDown = 40,
  kDelete = 46,
};

// Indices count UTF-16 units, so a character beyond the BMP takes two of them; these two tests
// keep caret and edits from splitting such a pair.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Null for a line outside the layout, negative ones included. MoveCaretVertically relies on it
// above the first line and below the last.
const TextLine* LineAt(const TextBlockLayout& layout, int line) {
  if (line < 0 || size_t(line) >= layout.m_Lines.size()) return nullptr;
  return &layout.m_Lines[size_t(line)];
}

int GlyphCount(const TextLine& line) { return int(line.m_Glyphs.size()); }

// A glyph's advance along a line as the caret sees it (advance x scale,
// kerning and the font's extra); `previous` follows the walk.
float GlyphAdvance(const IFont* font, const GlyphEntry& entry, float scale, unsigned& previous) {
  // The entry must have a glyph: m_pGlyph is read untested here, so CaretFromPoint asks first. A
  // `previous` of 0 stands for no neighbour, at a line's start or after a tab.
  float kx = 0.0f, ky = 0.0f;
  if (font) font->GetKerning(previous, entry.m_CodePoint, kx, ky);
  previous = entry.m_CodePoint;
  return kx + (font ? font->GetExtra() : 0.0f) + entry.m_pGlyph->GetAdvance() * scale;
}

}  // namespace

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(TextBox);

// Stands before the event and the properties because they are built with it, and the statics of
// one source file are initialised in the order they are defined.
UIDeclaration TextBox::ms_Declaration{"TextBox"};
UIEventHandle TextBox::CharEvent{ms_Declaration, "TextBox::CharEvent"};
decltype(TextBoxProperty::CanEdit) TextBoxProperty::CanEdit{TextBox::ms_Declaration, "CanEdit"};
decltype(TextBoxProperty::MultiLineEdit) TextBoxProperty::MultiLineEdit{TextBox::ms_Declaration, "MultiLineEdit"};
decltype(TextBoxProperty::SelectedColor) TextBoxProperty::SelectedColor{TextBox::ms_Declaration, "SelectedColor"};
decltype(TextBoxProperty::CursorColor) TextBoxProperty::CursorColor{TextBox::ms_Declaration, "CursorColor"};
decltype(TextBoxProperty::CursorWidth) TextBoxProperty::CursorWidth{TextBox::ms_Declaration, "CursorWidth"};

TextBox::TextBox()
    : m_SelectedColor(Corvane::Color(0x7fff0000u)), m_CursorColor(Corvane::Color(0xff0000ffu)) {
  // Widened before the complement: taken in a narrower unsigned type, it would clear the flags
  // above that type's bits as well.
  Flags() &= ~uint64_t(FLAG_MULTI_LINE_EDIT | FLAG_CARET_VISIBLE);
  Flags() |= FLAG_CAN_EDIT | FLAG_FOCUSABLE;
}

TextBox::~TextBox() = default;

void TextBox::SetClipboard(ClipboardSetter setter, ClipboardGetter getter) {
  ms_ClipboardSetter = setter;
  ms_ClipboardGetter = getter;
}

// --- properties ------------------------------------------------------------------------------------------------

void TextBox::SetCanEdit(bool canEdit) {
  if (canEdit == GetCanEdit()) return;
  // The flag is written after the observers ran, and one of them may let go of the box.
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  SetFlag(FLAG_CAN_EDIT, canEdit);
  NotifyPropertyObservers(TextBoxProperty::CanEdit);
  // BuildOverlayLayer draws neither selection nor caret in a box that cannot be edited, so the
  // overlay depends on this flag.
  Flags() |= FLAG_OVERLAY_DIRTY;
}

void TextBox::SetMultiLineEdit(bool multiLine) {
  if (multiLine == GetMultiLineEdit()) return;
  const KeepAlive alive(*this);
  SetFlag(FLAG_MULTI_LINE_EDIT, multiLine);
  NotifyPropertyObservers(TextBoxProperty::MultiLineEdit);
}

void TextBox::SetSelectedColor(const QuadColor& colours) {
  // The two colours and the cursor width are used in BuildOverlayLayer and not for the text
  // itself, hence the overlay's flag here and in the two setters below.
  StoreProperty(m_SelectedColor, colours, TextBoxProperty::SelectedColor, FLAG_OVERLAY_DIRTY);
}

void TextBox::SetCursorColor(const QuadColor& colours) {
  StoreProperty(m_CursorColor, colours, TextBoxProperty::CursorColor, FLAG_OVERLAY_DIRTY);
}

void TextBox::SetCursorWidth(int width) {
  StoreProperty(m_CursorWidth, width, TextBoxProperty::CursorWidth, FLAG_OVERLAY_DIRTY);
}

// --- caret geometry --------------------------------------------------------------------------------------------

float TextBox::GetCaretX(int line, int count, const TextBlockLayout& layout) {
  const TextLine* l = LineAt(layout, line);
  // A column of 0 is the line's start, and a line or column outside the layout answers 0 too.
  if (!l || count <= 0 || count > GlyphCount(*l)) return 0.0f;
  const IFont* font = layout.m_pFont;
  const float scale = layout.m_ScaleX;
  const float extra = font ? font->GetExtra() : 0.0f;
  // The whole line measures as the layout measured it (typing at the end
  // asks this at every key), unless a tab's kerning reset or a scale or an
  // extra make the walk differ.
  if (count == GlyphCount(*l) && scale == 1.0f && extra == 0.0f &&
      std::none_of(l->m_Glyphs.begin(), l->m_Glyphs.end(),
                   [](const GlyphEntry& entry) { return entry.m_CodePoint == kTab; }))
    return l->m_Width;
  // `advance` is the pen's position, `edge` the furthest right that a glyph's image reached; the
  // larger is the answer, so the caret does not cut an overhanging glyph. The first of several
  // glyphs, with image width 12, offset 0 and advance 10 at scale 1, gives edge 12 and advance 10,
  // so 12.
  float advance = 0.0f, edge = 0.0f;
  unsigned previous = 0;
  for (int i = 0; i < count; ++i) {
    const GlyphEntry& entry = l->m_Glyphs[size_t(i)];
    if (entry.m_CodePoint == kTab) {
      // A tab moves both to a tab stop instead of adding a width, and no kerning reaches across
      // it. Without a font it takes no room.
      if (font) {
        edge = font->GetTabPos(edge, scale, 0.0f);
        advance = font->GetTabPos(advance, scale, 0.0f);
      }
      previous = 0;
      continue;
    }
    // An entry without a glyph counts as a column but has no width, and it leaves the kerning
    // neighbour as it was.
    if (!entry.m_pGlyph) continue;
    float kx = 0.0f, ky = 0.0f;
    if (font) font->GetKerning(previous, entry.m_CodePoint, kx, ky);
    previous = entry.m_CodePoint;
    const FontGlyph& glyph = *entry.m_pGlyph;
    // Measured from the pen before this glyph's own advance is added, so it must stay ahead of the
    // next line.
    edge = std::max(edge, (glyph.GetImageWidth() + glyph.GetOffset().x) * scale + kx + extra + advance);
    advance += kx + extra + glyph.GetAdvance() * scale;
  }
  return std::max(edge, advance);
}

TextBox::CaretLocation TextBox::LocateCaret(int position, const TextBlockLayout& layout) {
  CaretLocation at;
  if (position < 0) return at;
  int p = position;
  for (size_t i = 0; i < layout.m_Lines.size(); ++i) {
    const int count = GlyphCount(layout.m_Lines[i]);
    if (p <= count) {
      at.line = float(i);
      at.column = float(p);
      at.x = GetCaretX(int(i), p, layout);
      return at;
    }
    p -= count;
  }
  return CaretLocation();
}

float TextBox::GetLineWidth(int line, const TextBlockLayout& layout) {
  const TextLine* l = LineAt(layout, line);
  return l ? l->m_Width : 0.0f;
}

float TextBox::GetLineHeight(const TextBlockLayout& layout, int line) {
  const TextLine* l = LineAt(layout, line);
  return l ? l->m_Height : 0.0f;
}

int TextBox::CaretIndexAtLine(const TextBlockLayout& layout, float line, float column) {
  if (!(line >= 0.0f) || line >= float(layout.m_Lines.size())) return 0;
  const int index = int(line);
  int position = 0;
  for (int i = 0; i < index; ++i) position += GlyphCount(layout.m_Lines[size_t(i)]);
  const int count = GlyphCount(layout.m_Lines[size_t(index)]);
  const float clamped = std::max(0.0f, std::min(column, float(count)));
  return position + int(clamped);
}

TextBox::CaretHit TextBox::CaretFromPoint(const Vector2& point, const TextBlockLayout& layout) {
  CaretHit hit;
  const std::vector<TextLine>& lines = layout.m_Lines;
  if (lines.empty()) return hit;
  float y = point.y;
  const TextLine& first = lines.front();
  const TextLine& last = lines.back();
  // A point above or below the text counts as one on the first or last line. The step of 1 puts it
  // inside, as a line's range excludes its lower edge.
  if (y < first.m_TopLeft.y) y = first.m_TopLeft.y + 1.0f;
  if (y > last.m_TopLeft.y + last.m_Height) y = last.m_TopLeft.y + last.m_Height - 1.0f;
  // The space between the first two lines is taken for all of them and counted to the line above
  // it, so a click between evenly spaced lines still finds one.
  const float gap = lines.size() >= 2 ? lines[1].m_TopLeft.y - (first.m_TopLeft.y + first.m_Height) : 0.0f;

  int position = 0;
  size_t found = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextLine& line = lines[i];
    if (line.m_TopLeft.y <= y && y < line.m_TopLeft.y + line.m_Height + gap) {
      found = i;
      break;
    }
    position += GlyphCount(line);
  }
  // No line holds y: the position is then the count of all entries, while line and column keep
  // their defaults.
  if (found == lines.size()) {
    hit.position = position;
    return hit;
  }
  const TextLine& line = lines[found];
  const IFont* font = layout.m_pFont;
  const float x = point.x - line.m_TopLeft.x;
  float left = 0.0f;
  unsigned previous = 0;
  int column = 0;
  // The caret goes to the nearer side of the glyph under the point. With glyphs 10 wide, x = 14
  // passes the first middle (5) but not the second (15), so column 1; x = 16 gives column 2.
  for (; column < GlyphCount(line); ++column) {
    const GlyphEntry& entry = line.m_Glyphs[size_t(column)];
    float half = 0.0f;
    if (entry.m_CodePoint == kTab) {
      half = font ? (font->GetTabPos(left, layout.m_ScaleX, 0.0f) - left) * 0.5f : 0.0f;
      previous = 0;
    } else if (entry.m_pGlyph) {
      half = GlyphAdvance(font, entry, layout.m_ScaleX, previous) * 0.5f;
    }
    if (x < left + half) break;
    left += 2.0f * half;
    ++position;
  }
  hit.line = float(found);
  hit.column = float(column);
  hit.position = position;
  return hit;
}

float TextBox::ScrollToCaretX(float x, float lineWidth, TextFormat::AlignStyle style, float width, float offset,
                              bool& changed) {
  // `offset` is how far the text is scrolled, so the view shows x from offset to offset + width.
  // The caller stores the result when `changed` is set.
  changed = false;
  float s = offset;
  if (style & LabelTextSettings::Left) {
    // A caret beyond the right edge is brought exactly onto it: with width 100 and offset 250, a
    // caret at 400 gives 300.
    if (x > s + width) {
      s = x - width;
      changed = true;
    } else if (x < s) {
      s = std::max(0.0f, s - width);
      changed = true;
    }
  } else if (style & LabelTextSettings::Center) {
    if (lineWidth < width) return 0.0f;
    const float d = lineWidth + x;
    if (d - s > width) {
      s = d - width;
      changed = true;
    } else if (d < s) {
      s = d;
      changed = true;
    }
  } else if (style & LabelTextSettings::Right) {
    if (x > s + width) {
      s = x - width;
      changed = true;
    } else if (x < s) {
      s = x;
      changed = true;
    }
  } else {
    CORVANE_THROW(kJustified);
  }
  return s;
}

float TextBox::ScrollCaretIntoView(int position, const TextBlockLayout& layout, TextFormat::AlignStyle style,
                                   float width, float offset, bool& changed) {
  // Takes glyph entries as LocateCaret does. For the box's own caret, a text index, ScrollToCaret
  // makes the same call through PlaceOfIndex.
  const CaretLocation at = LocateCaret(position, layout);
  return ScrollToCaretX(at.x, GetLineWidth(int(at.line), layout), style, width, offset, changed);
}

// --- text indices and layout places ----------------------------------------------------------------------------

// Walks the text beside its layout: after each character, the place
// (line, column) the caret after it has.
class TextBox::PlaceWalker {
 public:
  // Holds references to the box's lines, text and mask, so neither text nor layout may change
  // while a walker lives.
  explicit PlaceWalker(const TextBox& box)
      : m_Lines(box.GetTextLayout().m_Lines), m_Text(box.GetWideText()), m_Mask(box.GetWideTextMask()) {}
  const Place& Now() const { return m_Place; }
  // Characters must be passed from 0 upwards without a gap: after k calls, Now() is the place of
  // index k, and a later place depends on all those before.
  void Pass(size_t i) {
    if (m_Lines.empty()) return;
    // A masked text is laid out as one run of the mask's character.
    const char16_t shown = m_Mask.empty() ? m_Text[i] : m_Mask[0];
    const int lineCount = int(m_Lines.size());
    if (m_Mask.empty() && shown == kLineFeed) {
      if (m_Place.line + 1 < lineCount) {
        ++m_Place.line;
        m_Place.column = 0;
      }
      return;
    }
    const TextLine& line = m_Lines[size_t(m_Place.line)];
    // A character that matches neither the next entry nor the start of the next line leaves the
    // place as it is. Several indices may therefore share one place, which is why IndexOfPlace has
    // its `last`.
    if (m_Place.column < GlyphCount(line) && line.m_Glyphs[size_t(m_Place.column)].m_CodePoint == shown) {
      ++m_Place.column;
    } else if (m_Place.column == GlyphCount(line) && m_Place.line + 1 < lineCount &&
               !m_Lines[size_t(m_Place.line) + 1].m_Glyphs.empty() &&
               m_Lines[size_t(m_Place.line) + 1].m_Glyphs[0].m_CodePoint == shown) {
      // Broken at the width: the character begins the next line.
      ++m_Place.line;
      // 1 and not 0, because the caret stands after the character that opens the line.
      m_Place.column = 1;
    }
  }

 private:
  const std::vector<TextLine>& m_Lines;
  const WString& m_Text;
  const WString& m_Mask;
  Place m_Place;
};

TextBox::Place TextBox::PlaceOfIndex(int index) const {
  const std::vector<TextLine>& lines = GetTextLayout().m_Lines;
  const WString& text = GetWideText();
  const size_t end = size_t(std::max(0, std::min(index, TextLength())));
  if (!lines.empty() && GetWideTextMask().empty() && !GetAutoNewLine()) {
    // One line per line feed: the index's line is found by its line feeds,
    // and a line with an entry for every character needs no walk.
    size_t start = 0, line = 0;
    // A feed at `end` itself is not counted: the caret before a line feed still stands on the line
    // which that feed ends.
    for (size_t feed = text.find(kLineFeed); feed != WString::npos && feed < end; feed = text.find(kLineFeed, start)) {
      start = feed + 1;
      ++line;
    }
    if (line < lines.size()) {
      const TextLine& l = lines[line];
      size_t stop = text.find(kLineFeed, start);
      if (stop == WString::npos) stop = text.size();
      if (size_t(GlyphCount(l)) == stop - start) return Place{int(line), int(end - start)};
      // Some characters have no entry, so the column grows just for those that match the next one.
      int column = 0;
      for (size_t i = start; i < end; ++i)
        if (column < GlyphCount(l) && l.m_Glyphs[size_t(column)].m_CodePoint == text[i]) ++column;
      return Place{int(line), column};
    }
  }
  // Wrapped and masked texts do not follow their line feeds, so their place is found by walking
  // from the start.
  PlaceWalker walker(*this);
  for (size_t i = 0; i < end; ++i) walker.Pass(i);
  return walker.Now();
}

// The inverse of PlaceOfIndex. Where several indices share the place, `last` picks the greatest of
// them, else the smallest is taken.
int TextBox::IndexOfPlace(int line, int column, bool last) const {
  const int length = TextLength();
  if (GetTextLayout().m_Lines.empty()) return 0;
  const WString& text = GetWideText();
  PlaceWalker walker(*this);
  int best = -1;
  // Places grow with the index: walk until the place lies beyond.
  for (int i = 0; i <= length; ++i) {
    if (i > 0) walker.Pass(size_t(i) - 1);
    const Place& at = walker.Now();
    if (at.line > line || (at.line == line && at.column > column)) break;
    // An index between the two halves of a surrogate pair is passed over; a caret there would let
    // an edit split the character.
    const bool insidePair =
        i > 0 && i < length && IsHighSurrogate(text[size_t(i) - 1]) && IsLowSurrogate(text[size_t(i)]);
    if (at.line == line && at.column == column && !insidePair) {
      best = i;
      if (!last) break;
    }
  }
  if (best >= 0) return best;
  // A line broken at the width begins where the line above ends.
  if (column == 0 && line > 0) {
    const TextLine* above = LineAt(GetTextLayout(), line - 1);
    if (above) return IndexOfPlace(line - 1, GlyphCount(*above), true);
  }
  // No index has this place: the text's start for the first line, its end for a later one.
  return line <= 0 ? 0 : length;
}

// Gives an index inside the text that is not within a pair. For "a" followed by a pair (3 units),
// 2 lies between the halves and becomes 1; 9 becomes 3.
int TextBox::ClampIndex(int64_t index) const {
  const int length = TextLength();
  if (index <= 0) return 0;
  if (index >= length) return length;
  const WString& text = GetWideText();
  const int i = int(index);
  if (IsHighSurrogate(text[size_t(i) - 1]) && IsLowSurrogate(text[size_t(i)])) return i - 1;
  return i;
}

// One character back, not one unit: in "a" and a pair, 3 goes to 2, finds the low half there with
// its high half before it, and ends at 1.
int TextBox::StepBack(int index) const {
  const WString& text = GetWideText();
  int i = ClampIndex(index);
  if (i <= 0) return 0;
  --i;
  if (i > 0 && IsLowSurrogate(text[size_t(i)]) && IsHighSurrogate(text[size_t(i) - 1])) --i;
  return i;
}

// The same pair forwards: 1 goes to 2, between the halves, and on to 3. At the text's end the
// index stays, which HandleDelete relies on.
int TextBox::StepOn(int index) const {
  const WString& text = GetWideText();
  const int length = TextLength();
  int i = index < 0 ? 0 : ClampIndex(index);
  if (i >= length) return length;
  ++i;
  if (i < length && IsHighSurrogate(text[size_t(i) - 1]) && IsLowSurrogate(text[size_t(i)])) ++i;
  return i;
}

// --- caret and selection ---------------------------------------------------------------------------------------

void TextBox::ScrollToCaret() {
  if (m_Caret < 0) return;
  const Place place = PlaceOfIndex(m_Caret);
  const TextBlockLayout& layout = GetTextLayout();
  bool changed = false;
  const float s = ScrollToCaretX(GetCaretX(place.line, place.column, layout), GetLineWidth(place.line, layout),
                                 GetTextAlignStyle(), GetRenderSize().width, m_ViewOffset.x, changed);
  if (changed) {
    // The text is drawn shifted by this offset, so the content layer must be rebuilt; MoveCaret
    // has already marked the overlay.
    m_ViewOffset.x = s;
    Flags() |= FLAG_CONTENT_DIRTY;
  }
}

// An empty text stores -1 whatever index is asked for; otherwise the index is clamped, so callers
// may pass one that handlers have made too large.
void TextBox::MoveCaret(int index) {
  // Stored before the view moves: a justified box throws there with its
  // caret already in the text.
  m_Caret = GetWideText().empty() ? -1 : ClampIndex(index);
  Flags() |= FLAG_OVERLAY_DIRTY;
  ScrollToCaret();
}

void TextBox::SetCursorPos(int position) { MoveCaret(position); }

void TextBox::ClearSelection() {
  m_SelectionStart = m_SelectionEnd = m_SelectionAnchor = -1;
  Flags() |= FLAG_OVERLAY_DIRTY;
}

void TextBox::SetSelection(int start, int end) {
  // The ends may come in either order. The anchor is left alone: callers that extend a selection
  // keep it and pass it again as the fixed end.
  m_SelectionStart = ClampIndex(std::min(start, end));
  m_SelectionEnd = ClampIndex(std::max(start, end));
  Flags() |= FLAG_OVERLAY_DIRTY;
}

std::string TextBox::GetSelectedText() const {
  if (!HasSelection()) return std::string();
  // Ordered and clamped again, as MoveCaretLeft and MoveCaretRight store the ends directly and not
  // through SetSelection.
  const int start = ClampIndex(std::min(m_SelectionStart, m_SelectionEnd));
  const int end = ClampIndex(std::max(m_SelectionStart, m_SelectionEnd));
  return Corvane::Converter::WString2String(GetWideText().substr(size_t(start), size_t(end - start)),
                                            Corvane::Converter::CP_UTF8);
}

// --- text ------------------------------------------------------------------------------------------------------

void TextBox::SetWideText(const WString& text) {
  // The same text again keeps caret and selection.
  if (text == GetWideText()) return;
  const KeepAlive alive(*this);
  Label::SetWideText(text);
  // Whatever the text-changed handlers left is the text now.
  ClearSelection();
  // A caret stays at its index as far as the new text reaches, so 8 becomes 5 in a text of 5
  // units. A box without one gets it at the end of a text that is not empty.
  if (m_Caret >= 0) MoveCaret(std::min(m_Caret, TextLength()));
  else if (!GetWideText().empty()) MoveCaret(TextLength());
}

// `caret` is an index into the new text, so the text is stored first: MoveCaret clamps and
// measures against what is stored. An equal text, as when "b" is typed over a selected "b", is not
// stored again, but the selection still goes and the caret still moves.
void TextBox::ReplaceText(WString text, int caret) {
  const KeepAlive alive(*this);
  if (text != GetWideText()) StoreWideText(std::move(text));
  ClearSelection();
  MoveCaret(caret);
}

void TextBox::DeleteSelection() {
  if (!HasSelection()) return;
  const int start = ClampIndex(std::min(m_SelectionStart, m_SelectionEnd));
  const int end = ClampIndex(std::max(m_SelectionStart, m_SelectionEnd));
  WString edited = GetWideText();
  // With 1 to 3 selected, "hello" becomes "hlo" and the caret goes to 1, where the gap closed.
  edited.erase(size_t(start), size_t(end - start));
  ReplaceText(std::move(edited), start);
}

void TextBox::HandleBackspace() {
  if (HasSelection()) {
    DeleteSelection();
    return;
  }
  if (m_Caret <= 0) return;
  const int caret = ClampIndex(m_Caret);
  const int from = StepBack(caret);
  // A caret of 1 within a pair that opens the text clamps to 0, where nothing is left to delete.
  if (from == caret) return;
  WString edited = GetWideText();
  edited.erase(size_t(from), size_t(caret - from));
  ReplaceText(std::move(edited), from);
}

void TextBox::HandleDelete() {
  if (HasSelection()) {
    DeleteSelection();
    return;
  }
  if (GetWideText().empty() || m_Caret < 0) return;
  const int caret = ClampIndex(m_Caret);
  // At the text's end `to` equals the caret: nothing is erased and ReplaceText finds the text
  // unchanged.
  const int to = StepOn(caret);
  WString edited = GetWideText();
  edited.erase(size_t(caret), size_t(to - caret));
  ReplaceText(std::move(edited), caret);
}

void TextBox::HandleTab() {
  // Must come before the caret is read, since deleting moves it to the selection's start. Unlike
  // typed text, a tab is inserted without CharEvent and without asking the font.
  if (HasSelection()) DeleteSelection();
  const int at = m_Caret < 0 ? 0 : ClampIndex(m_Caret);
  WString edited = GetWideText();
  edited.insert(size_t(at), 1, kTab);
  ReplaceText(std::move(edited), at + 1);
}

// Typed characters and pasted text both come here, and a paste raises one CharEvent for the whole
// of it. Of the handlers' answer, m_Ignore alone is read back. The key is marked handled once the
// text is in.
void TextBox::InsertText(const WString& text, UIKeyEventArgs& args) {
  if (text.empty()) return;
  // The caret is an int: a text that would outgrow it is refused whole.
  if (int64_t(TextLength()) + int64_t(text.size()) > int64_t(INT_MAX)) return;
  UITextBoxCharArgs charArgs;
  charArgs.m_pControl = this;
  charArgs.m_Char = Corvane::Converter::WString2String(text, Corvane::Converter::CP_UTF8);
  OnChar(charArgs);
  if (charArgs.m_Ignore) return;
  // Read again: the handlers may have changed text, caret and selection.
  WString edited = GetWideText();
  int point;
  if (HasSelection()) {
    const int start = ClampIndex(std::min(m_SelectionStart, m_SelectionEnd));
    const int end = ClampIndex(std::max(m_SelectionStart, m_SelectionEnd));
    edited.erase(size_t(start), size_t(end - start));
    point = start;
  } else {
    point = m_Caret < 0 ? 0 : ClampIndex(m_Caret);
  }
  // Asked again, as the handlers may have made the text longer since the first test.
  if (int64_t(edited.size()) + int64_t(text.size()) > int64_t(INT_MAX)) return;
  edited.insert(size_t(point), text);
  // The caret goes behind the inserted text: 3 units put in at 2 leave it at 5.
  ReplaceText(std::move(edited), int(int64_t(point) + int64_t(text.size())));
  args.m_bHandled = true;
  m_BlinkTime = 0.0f;
}

void TextBox::TypeCharacter(uint32_t codePoint, UIKeyEventArgs& args) {
  const TextBlockLayout& layout = GetTextLayout();
  const IFont* font = FontOrDefault(layout.m_pFont);
  // No font to ask: nothing is shown, so nothing is typed. A glyph in the
  // font's cache answers without asking the font's file.
  if (!font || (!(codePoint <= 0xFFFF && font->GetGlyph(codePoint)) && !font->IsCodepointAvailable(codePoint)))
    return;
  WString text;
  if (codePoint > 0xFFFF) {
    // Split into the two halves UTF-16 stores: for 0x1F600, v is 0xF600, which gives 0xD83D and
    // 0xDE00.
    const uint32_t v = codePoint - 0x10000;
    text.push_back(char16_t(0xD800 + (v >> 10)));
    text.push_back(char16_t(0xDC00 + (v & 0x3FF)));
  } else {
    text.push_back(char16_t(codePoint));
  }
  InsertText(text, args);
}

// --- clipboard -------------------------------------------------------------------------------------------------

bool TextBox::MayCopySelection() const {
  // A masked box (a password) shows stars: its text must not reach the
  // clipboard, where any other box would paste it in plain.
  return HasSelection() && ms_ClipboardSetter && GetWideTextMask().empty();
}

void TextBox::CopyToClipboard() {
  if (MayCopySelection()) ms_ClipboardSetter(GetSelectedText());
}

void TextBox::CutToClipboard() {
  // The selection goes only once the clipboard holds it.
  if (MayCopySelection() && ms_ClipboardSetter(GetSelectedText())) DeleteSelection();
}

// --- input -----------------------------------------------------------------------------------------------------

template <typename Fn>
void TextBox::Guarded(Fn&& fn) {
  // A failure skips what was left of `fn` and nothing more: OnKeyDown still marks the key handled
  // and restarts the blink. Exceptions of other types pass through.
  try {
    fn();
  } catch (const Corvane::Exception& e) {
    // Text and caret were stored before it, and the rest of the input is
    // dropped. An engine failure was printed where it was thrown; a
    // handler's script error is reported here, where it ends.
    Script::WriteErrorReport(e.what());
  } catch (const Script::LuaError& e) {
    // A finalizer that failed as a handler's call was made: its own text.
    Corvane::LogFront::Write(e.what());
  }
}

void TextBox::RestartBlink() { m_BlinkTime = 0.0f; }

bool TextBox::MayEditWithKey() const {
  // Asked after the key's handlers: one that moved the keys away, hid,
  // disabled or removed the box, or made another control modal, leaves
  // the key unedited (a login form's Tab, a chat's Enter that hides it).
  return GetCanEdit() && Desktop::HoldsAndHearsKeys(this);
}

void TextBox::OnKeyDown(UIKeyEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnKeyDown(args);
  if (!MayEditWithKey()) return;
  UISystem* ui = UISystem::Instance();
  const bool shift = ui && ui->GetShiftDown();
  switch (args.m_VirtualCode) {
    case kBackspace: Guarded([&] { HandleBackspace(); }); break;
    case kTabKey: Guarded([&] { HandleTab(); }); break;
    case kEnter:
      // Enter is typed as a line feed through OnKeyChar, so the character handlers hear it, and
      // whether the box may edit is asked again after them.
      args.m_ScanCode = kLineFeed;
      OnKeyChar(args);
      break;
    case kEnd: Guarded([&] { MoveCaretToLineEdge(shift, true); }); break;
    case kHome: Guarded([&] { MoveCaretToLineEdge(shift, false); }); break;
    case kLeft: Guarded([&] { MoveCaretLeft(shift); }); break;
    case kUp: Guarded([&] { MoveCaretVertically(shift, -1); }); break;
    case kRight: Guarded([&] { MoveCaretRight(shift); }); break;
    case kDown: Guarded([&] { MoveCaretVertically(shift, 1); }); break;
    case kDelete: Guarded([&] { HandleDelete(); }); break;
    // Leaves without marking the key handled, unlike the editing keys above.
    default: return;
  }
  args.m_bHandled = true;
  RestartBlink();
}

void TextBox::OnKeyChar(UIKeyEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnKeyChar(args);
  if (!MayEditWithKey()) return;
  // For a character event, m_ScanCode carries the UTF-16 unit.
  const uint32_t c = args.m_ScanCode;
  // A character beyond the BMP comes as two units: the first waits.
  const char16_t pending = m_PendingHighSurrogate;
  // Cleared at each unit that gets this far, so a high half followed by anything but a low half is
  // dropped.
  m_PendingHighSurrogate = 0;
  if (c >= 0xD800 && c <= 0xDBFF) {
    m_PendingHighSurrogate = char16_t(c);
    return;
  }
  Guarded([&] {
    // The halves are joined here: 0xD83D, then 0xDE00, give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xDC00 && c <= 0xDFFF) {
      // A low half without its high half is no character.
      if (pending) TypeCharacter(0x10000 + ((uint32_t(pending) - 0xD800) << 10) + (c - 0xDC00), args);
      return;
    }
    switch (c) {
      case kCopyChar: CopyToClipboard(); return;
      case kCutChar: CutToClipboard(); return;
      // The key-down has already deleted; the character sent with it must not do so again.
      case kBackspace: return;
      case kPasteChar:
        // Pasted text goes in whole, without the font test that TypeCharacter makes for a typed
        // character.
        if (ms_ClipboardGetter) InsertText(Corvane::StringUtil::Utf8ToUtf16(ms_ClipboardGetter()), args);
        return;
      default:
        // Enter and Tab typed theirs at the key-down, and the character the
        // shell sends after it is no second one; no other control character
        // (DEL among them) is text, though fonts here answer a blank glyph
        // for every one.
        if ((c < 0x20 && c != kLineFeed) || c == kDeleteCharacter) return;
        TypeCharacter(c, args);
        return;
    }
  });
}

void TextBox::OnChar(UITextBoxCharArgs& args) { RaiseEvent(CharEvent, &args); }

int TextBox::IndexFromLocalPoint(const Vector2& local) const {
  const TextBlockLayout& layout = GetTextLayout();
  // Adding the view's offset turns a point in the box into one in the scrolled text.
  const CaretHit hit = CaretFromPoint(local + m_ViewOffset, layout);
  const TextLine* line = LineAt(layout, int(hit.line));
  // At a line's end the greatest index is asked for, so that characters without an entry there
  // stay before the caret.
  return IndexOfPlace(int(hit.line), int(hit.column), line && int(hit.column) == GlyphCount(*line));
}

void TextBox::OnMouseDown(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseDown(args);
  if (args.m_MouseKey != Mouse::LeftButton || !IsMouseCapture()) return;
  args.m_bHandled = true;
  if (GetWideText().empty()) return;
  const int index = IndexFromLocalPoint(args.GetPosition(this));
  // The anchor goes with the old selection. The caret placed next becomes the anchor once the
  // mouse is dragged.
  ClearSelection();
  Guarded([&] { MoveCaret(index); });
}

void TextBox::OnMouseMove(UIMouseEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseMove(args);
  if (!Desktop::HoldsLeftPress(this)) return;
  args.m_bHandled = true;
  const int index = IndexFromLocalPoint(args.GetPosition(this));
  // Moves within the same caret place change nothing, so a press with a slight tremble selects
  // nothing.
  if (index == m_Caret) return;
  if (!HasSelection()) m_SelectionAnchor = m_Caret;
  // The anchor stays while the other end follows the mouse: pressed at 5, a drag to 2 selects 2 to
  // 5, and on to 8 selects 5 to 8.
  SetSelection(index, m_SelectionAnchor);
  if (!GetWideText().empty()) Guarded([&] { MoveCaret(index); });
}

// --- caret keys ------------------------------------------------------------------------------------------------

void TextBox::MoveCaretLeft(bool shift) {
  if (GetWideText().empty()) return LeaveEmptyText();
  const int moved = m_Caret <= 0 ? 0 : StepBack(m_Caret);
  if (shift) {
    if (HasSelection()) {
      MoveCaret(moved);
      // The end where the caret stands is the one that moves. With 2 to 5 selected, a caret going
      // from 5 to 4 is not before 2, so the end becomes 4; one going from 2 to 1 makes the start
      // 1.
      if (m_Caret < m_SelectionStart) m_SelectionStart = m_Caret;
      else m_SelectionEnd = m_Caret;
    } else {
      // The end is fixed at the old caret before it moves; the start follows once the caret has
      // its new place.
      m_SelectionAnchor = m_SelectionEnd = ClampIndex(m_Caret);
      MoveCaret(moved);
      m_SelectionStart = std::max(m_Caret, 0);
    }
  } else if (HasSelection()) {
    // Without Shift a selection collapses to its left end instead of taking a step. The start is
    // copied first because ClearSelection sets it to -1.
    const int start = m_SelectionStart;
    ClearSelection();
    MoveCaret(start);
  } else {
    MoveCaret(moved);
  }
}

void TextBox::MoveCaretRight(bool shift) {
  if (GetWideText().empty()) return LeaveEmptyText();
  const int moved = StepOn(m_Caret);
  if (shift) {
    if (HasSelection()) {
      MoveCaret(moved);
      // Mirrors MoveCaretLeft: with 2 to 5 selected, a caret going from 5 to 6 moves the end, and
      // one going from 2 to 3 moves the start.
      if (m_Caret > m_SelectionEnd) m_SelectionEnd = m_Caret;
      else m_SelectionStart = m_Caret;
    } else {
      m_SelectionAnchor = m_SelectionStart = ClampIndex(m_Caret);
      MoveCaret(moved);
      m_SelectionEnd = std::max(m_Caret, 0);
    }
  } else if (HasSelection()) {
    // Collapses to the right end, copied before it is cleared: 2 to 5 leaves the caret at 5.
    const int end = m_SelectionEnd;
    ClearSelection();
    MoveCaret(end);
  } else {
    MoveCaret(moved);
  }
}

void TextBox::MoveCaretVertically(bool shift, int direction) {
  if (!shift) ClearSelection();
  if (GetWideText().empty() || m_Caret < 0) return;
  const Place place = PlaceOfIndex(m_Caret);
  const int target = place.line + direction;
  const TextLine* line = LineAt(GetTextLayout(), target);
  if (!line) return;
  // The column is kept by count, not by x, and cut to a shorter line. It is not remembered: column
  // 8 through a line of 3 goes on as column 3.
  const int column = std::min(place.column, GlyphCount(*line));
  const int moved = IndexOfPlace(target, column, column == GlyphCount(*line));
  if (shift) {
    // Taken before the caret moves, so the selection starts where the caret was.
    if (!HasSelection()) m_SelectionAnchor = m_Caret;
    SetSelection(moved, m_SelectionAnchor);
  }
  MoveCaret(moved);
}

void TextBox::LeaveEmptyText() {
  // Nothing to step over or select: no caret and no selection, whatever
  // Shift says.
  ClearSelection();
  MoveCaret(-1);
}

void TextBox::MoveCaretToLineEdge(bool shift, bool end) {
  if (GetWideText().empty()) return LeaveEmptyText();
  const Place place = PlaceOfIndex(std::max(m_Caret, 0));
  const TextLine* line = LineAt(GetTextLayout(), place.line);
  // Works on the line as laid out, so in a wrapped text these are the ends of the visible line.
  // For the end, the last index sharing the place is asked for. Without a line in the layout, the
  // whole text's ends serve.
  const int target = line ? IndexOfPlace(place.line, end ? GlyphCount(*line) : 0, end) : (end ? TextLength() : 0);
  if (shift) {
    if (!HasSelection()) m_SelectionAnchor = std::max(m_Caret, 0);
    SetSelection(target, m_SelectionAnchor);
  } else {
    ClearSelection();
  }
  MoveCaret(target);
}

// --- focus and blink -------------------------------------------------------------------------------------------

void TextBox::OnGotKeyboardFocus(UIControlEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnGotKeyboardFocus(args);
  // A caret from an earlier focus keeps its place; a box that has none gets it at the text's end.
  if (m_Caret < 0 && !GetWideText().empty()) Guarded([&] { MoveCaret(TextLength()); });
  Flags() |= FLAG_OVERLAY_DIRTY;
  m_BlinkTime = 0.0f;
  if (!IsCaretVisible()) Flags() |= FLAG_CARET_VISIBLE | FLAG_OVERLAY_DIRTY;
  // Starts the blinking, which Update carries on with the same call at its end; Update returns
  // before that call once the box has lost the keyboard.
  InvalidateUpdate(this);
}

void TextBox::OnLostKeyboardFocus(UIControlEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnLostKeyboardFocus(args);
  // A high half typed before the loss must not join a low half typed after the focus is back.
  // Caret index and selection are kept.
  m_PendingHighSurrogate = 0;
  Flags() &= ~uint64_t(FLAG_CARET_VISIBLE);
  Flags() |= FLAG_OVERLAY_DIRTY;
}

void TextBox::Update(float dt) {
  const KeepAlive alive(*this);
  Label::Update(dt);
  if (!IsKeyboardFocused()) return;
  // The phase within the blink's one-second period: the script's frame time
  // may be NaN (passed over) or vast, and the phase must stay a number the
  // count below can hold.
  if (std::isfinite(dt)) m_BlinkTime = std::fmod(m_BlinkTime + std::fmod(dt, 1.0f), 1.0f);
  // Visible in the first half of each second: a phase of 0.3 gives floor(0.6) = 0, shown; 0.7
  // gives floor(1.4) = 1, hidden. Setting m_BlinkTime to 0 therefore shows the caret at the next
  // update.
  const bool visible = (int64_t(std::floor(2.0 * double(m_BlinkTime))) % 2) == 0;
  // The overlay is marked when the state flips, not at each frame.
  if (visible != IsCaretVisible()) {
    SetFlag(FLAG_CARET_VISIBLE, visible);
    Flags() |= FLAG_OVERLAY_DIRTY;
  }
  InvalidateUpdate(this);
}

// --- drawing ---------------------------------------------------------------------------------------------------

void TextBox::BuildContentLayer() {
  const TextBlockLayout& layout = GetTextLayout();
  if (GetWideText().empty() || !layout.m_pFont || layout.m_Lines.empty()) return;
  const Corvane::Size& size = GetRenderSize();
  // The offset is negated: scrolling on by 30 draws the text 30 further left.
  layout.m_pFont->DrawLayoutText(Rect(0.0f, 0.0f, size.width, size.height), *GetRenderCache(), layout,
                                 Vector2(-m_ViewOffset.x, -m_ViewOffset.y), GetTextColor());
}

void TextBox::BuildOverlayLayer() {
  if (!GetCanEdit()) return;
  RenderCache& cache = *GetRenderCache();
  const TextBlockLayout& layout = GetTextLayout();
  const Corvane::Size& size = GetRenderSize();
  const Rect box(0.0f, 0.0f, size.width, size.height);

  if (HasSelection() && !layout.m_Lines.empty()) {
    const Place from = PlaceOfIndex(std::min(m_SelectionStart, m_SelectionEnd));
    const Place to = PlaceOfIndex(std::max(m_SelectionStart, m_SelectionEnd));
    // `left` and `right` are measured from the line's own start; the line's place and the scroll
    // turn them into box coordinates, and the part outside the box is cut off.
    auto add = [&](int line, float left, float right) {
      const TextLine* l = LineAt(layout, line);
      if (!l) return;
      Rect r(l->m_TopLeft.x + left - m_ViewOffset.x, l->m_TopLeft.y, l->m_TopLeft.x + right - m_ViewOffset.x,
             l->m_TopLeft.y + l->m_Height);
      r = Rect::Intersection(r, box);
      if (r.GetWidth() > 0.0f || r.GetHeight() > 0.0f) cache.AddColorElement(RenderCache::Overlay, r, m_SelectedColor, false);
    };
    const float fromX = GetCaretX(from.line, from.column, layout);
    const float toX = GetCaretX(to.line, to.column, layout);
    if (from.line == to.line) {
      add(from.line, fromX, toX);
    } else {
      add(from.line, fromX, GetLineWidth(from.line, layout));
      for (int line = from.line + 1; line < to.line; ++line) add(line, 0.0f, GetLineWidth(line, layout));
      add(to.line, 0.0f, toX);
    }
  }

  if (!IsCaretVisible()) return;
  const float w = float(m_CursorWidth);
  Rect caret;
  if (!GetWideText().empty() && !layout.m_Lines.empty()) {
    const Place place = PlaceOfIndex(std::max(m_Caret, 0));
    // Needs no range test: PlaceOfIndex keeps to the layout's lines when there are some, as the
    // condition above has made sure.
    const TextLine& line = layout.m_Lines[size_t(place.line)];
    // Rounded to whole units, and the right side is taken from the rounded left, so the caret
    // keeps its width while the text scrolls.
    caret.left = std::round(line.m_TopLeft.x + GetCaretX(place.line, place.column, layout) - m_ViewOffset.x);
    caret.top = std::round(line.m_TopLeft.y);
    caret.right = caret.left + w;
    caret.bottom = std::round(line.m_TopLeft.y + line.m_Height);
  } else {
    // An empty text has no line to measure, so the font gives the height and the alignment the
    // place. In a box 200 by 30, a caret 2 wide and 20 high stands at 198 for Right and has its
    // top at 5 for Middle.
    const IFont* font = FontOrDefault(layout.m_pFont);
    const float h = font ? font->GetFontHeight(1.0f) : 0.0f;
    const int style = GetTextAlignStyle();
    if (style & LabelTextSettings::Center) caret.left = size.width * 0.5f;
    else if (style & LabelTextSettings::Right) caret.left = size.width - w;
    caret.right = caret.left + w;
    if (style & LabelTextSettings::Middle) caret.top = (size.height - h) * 0.5f;
    else if (style & LabelTextSettings::Bottom) caret.top = size.height - h;
    caret.bottom = caret.top + h;
  }
  cache.AddColorElement(RenderCache::Overlay, caret, m_CursorColor, false);
}

}  // namespace Glimmet
