#include "GlimmetTooltip.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CorvaneHotPath.h"
#include "CorvaneStringUtil.h"
#include "GlimmetBrush.h"
#include "GlimmetCombinedElement.h"
#include "GlimmetControlFont.h"
#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetDocking.h"
#include "GlimmetImage.h"
#include "GlimmetStackPanel.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;
using Corvane::WString;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(Tooltip);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(NormalTooltip);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(SimpleTooltip);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(NormalTooltipContainer);

UIDeclaration Tooltip::ms_Declaration{"Tooltip"};
UIEventHandle Tooltip::FillDataEvent{ms_Declaration, "Tooltip::FillDataEvent"};
decltype(TooltipProperty::HoverTime) TooltipProperty::HoverTime{Tooltip::ms_Declaration, "HoverTime"};
decltype(TooltipProperty::DisplayTime) TooltipProperty::DisplayTime{Tooltip::ms_Declaration, "DisplayTime"};
decltype(TooltipProperty::FadeTime) TooltipProperty::FadeTime{Tooltip::ms_Declaration, "FadeTime"};
decltype(TooltipProperty::DockType) TooltipProperty::DockType{Tooltip::ms_Declaration, "DockType"};

UIDeclaration NormalTooltip::ms_Declaration{"NormalTooltip"};
decltype(NormalTooltipProperty::Border) NormalTooltipProperty::Border{NormalTooltip::ms_Declaration, "Border"};
decltype(NormalTooltipProperty::LineSpace) NormalTooltipProperty::LineSpace{NormalTooltip::ms_Declaration, "LineSpace"};
decltype(NormalTooltipProperty::MaxWidth) NormalTooltipProperty::MaxWidth{NormalTooltip::ms_Declaration, "MaxWidth"};
// Written as an alignment name although the row's type says Real.
decltype(NormalTooltipProperty::Alignment) NormalTooltipProperty::Alignment{NormalTooltip::ms_Declaration, "Alignment"};

UIDeclaration SimpleTooltip::ms_Declaration{"SimpleTooltip"};
decltype(SimpleTooltipProperty::TextColor) SimpleTooltipProperty::TextColor{SimpleTooltip::ms_Declaration, "TextColor"};
decltype(SimpleTooltipProperty::Font) SimpleTooltipProperty::Font{SimpleTooltip::ms_Declaration, "Font"};

UIDeclaration NormalTooltipContainer::ms_Declaration{"NormalTooltipContainer"};
decltype(NormalTooltipContainerProperty::Border) NormalTooltipContainerProperty::Border{
    NormalTooltipContainer::ms_Declaration, "Border"};
decltype(NormalTooltipContainerProperty::Space) NormalTooltipContainerProperty::Space{
    NormalTooltipContainer::ms_Declaration, "Space"};
decltype(NormalTooltipContainerProperty::LineSpace) NormalTooltipContainerProperty::LineSpace{
    NormalTooltipContainer::ms_Declaration, "LineSpace"};
decltype(NormalTooltipContainerProperty::MaxWidth) NormalTooltipContainerProperty::MaxWidth{
    NormalTooltipContainer::ms_Declaration, "MaxWidth"};
decltype(NormalTooltipContainerProperty::Alignment) NormalTooltipContainerProperty::Alignment{
    NormalTooltipContainer::ms_Declaration, "Alignment"};

namespace {

const char kStackPanelType[] = "StackPanel";
const char kCombinedElementType[] = "CombinedElement";

template <typename Part>
RefPointer<Part> MakePart(const char* type) {
  UIControlManager* manager = UIControlManager::Instance();
  return RefPointer<Part>(manager ? dynamic_cast<Part*>(manager->CreateControl(type)) : nullptr);
}

// A control of that class (or one derived from it) or null, told by the
// class records every control keeps rather than by a run-time cast: the
// desktop and the rows ask on every hover.
template <class Kind>
Kind* AsKind(Visual* visual) {
  return static_cast<Kind*>(UIControl::CastIfKindOf(visual, Kind::GetStaticClassType()));
}

// A kept row its element could not take a piece of text for, made up
// again as a new one is.
void RemakeTextRow(CombinedElement& row, std::u16string_view piece, const QuadColor& color, const IFont* font) {
  row.RemoveAllChildren();
  row.AddTextElements(WString(piece), color, font);
}

// A kept row given a piece of text: its element takes it where it can,
// else the row is made up again. In line: every row of every showing
// passes here.
inline void FillTextRow(CombinedElement& row, std::u16string_view piece, const QuadColor& color, const IFont* font,
                        TextLineLayout* line, uint32_t generation) {
  if (!row.RefillText(piece, color, font, line, generation)) RemakeTextRow(row, piece, color, font);
}

// Whether UTF-16 text is all ASCII without NUL or tab: the units its UTF-8
// form converts back into, one for one, and no tab starts a row in it.
// Eight units at a time while eight are left: every tooltip hover asks.
bool IsPlainText(const char16_t* text, size_t size) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), tabs = _mm_set1_epi16(u'\t');
  const __m128i beyondAscii = _mm_set1_epi16(int16_t(0xFF80)), all = _mm_set1_epi16(-1);
  for (; size - i >= 8; i += 8) {
    const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(eight, beyondAscii), zero);
    const __m128i odd = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(eight, zero), _mm_cmpeq_epi16(eight, tabs)),
                                     _mm_xor_si128(ascii, all));
    if (_mm_movemask_epi8(odd) != 0) return false;
  }
#endif
  for (; i < size; ++i)
    if (text[i] == 0 || text[i] == u'\t' || text[i] >= 0x80) return false;
  return true;
}

}  // namespace

// --- Tooltip ------------------------------------------------------------------------------------------------

Tooltip::Tooltip() {
  SetVisibility(Visibility::Hidden);
  SetFlag(FLAG_ALWAYS_ON_TOP, true);
  SetFlag(FLAG_PICK, false);
}

Tooltip::~Tooltip() = default;

Visual* Tooltip::GetVisualChildAtPositionRecursive(const Vector2& point) {
  return GetPick() ? Panel::GetVisualChildAtPositionRecursive(point) : nullptr;
}

PickReach Tooltip::ComputePickReach() {
  // Nowhere whatever its rows do: their reaches are not needed.
  return GetPick() ? Panel::ComputePickReach() : PickReach::Make(PickReach::Nowhere);
}

void Tooltip::StoreTime(float& stored, float seconds, UIProperty& row) {
  if (stored == seconds) return;
  const KeepAlive alive(*this);
  stored = seconds;
  NotifyPropertyObservers(row);
}

void Tooltip::SetHoverTime(float seconds) { StoreTime(m_HoverTime, seconds, TooltipProperty::HoverTime); }

void Tooltip::SetDisplayTime(float seconds) { StoreTime(m_DisplayTime, seconds, TooltipProperty::DisplayTime); }

void Tooltip::SetFadeTime(float seconds) { StoreTime(m_FadeTime, seconds, TooltipProperty::FadeTime); }

void Tooltip::SetDockType(DockType::TYPE dockType) {
  StoreProperty(m_DockType, dockType, TooltipProperty::DockType);
}

CORVANE_HOT_PATH
void Tooltip::Show(bool show) {
  if (!show) {
    SetVisibility(Visibility::Hidden);
    m_State = Hidden;
    return;
  }
  if (!m_Target.Get()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_State = Waiting;
  m_Timer = 0.0f;
  SetOpacity(0.0f);
  SetVisibility(Visibility::Visible);
  UIControlEventArgs args(this);
  OnFillData(args);
  ForceLayout();
  UpdatePosition();
}

void Tooltip::Update(float dt) {
  const KeepAlive alive(*this);
  Panel::Update(dt);
  // The comparisons come before any division: a FadeTime of 0 ends a fade
  // on its first update.
  switch (m_State) {
    case Waiting:
      m_Timer += dt;
      if (m_Timer >= m_HoverTime) {
        m_State = FadingIn;
        m_Timer = 0.0f;
      }
      InvalidateUpdate(this);
      break;
    case FadingIn: FadeIn(dt); break;
    case Shown:
      m_Timer += dt;
      if (m_Timer >= m_DisplayTime) {
        m_State = FadingOut;
        m_Timer = 0.0f;
      }
      InvalidateUpdate(this);
      break;
    case FadingOut: FadeOut(dt); break;
    case Hidden: break;
  }
}

void Tooltip::FadeIn(float dt) {
  InvalidateUpdate(this);
  m_Timer += dt;
  if (m_Timer >= m_FadeTime) {
    m_State = Shown;
    m_Timer = 0.0f;
    SetOpacity(1.0f);
  } else {
    SetOpacity(m_Timer / m_FadeTime);
  }
}

void Tooltip::FadeOut(float dt) {
  m_Timer += dt;
  if (m_Timer >= m_FadeTime) {
    m_State = Hidden;
    m_Timer = 0.0f;
    SetOpacity(0.0f);
    return;
  }
  SetOpacity(1.0f - m_Timer / m_FadeTime);
  InvalidateUpdate(this);
}

Size Tooltip::ScreenSize() {
  UISystem* ui = UISystem::Instance();
  const Desktop* desktop = ui ? ui->GetActiveDesktop() : nullptr;
  return desktop ? desktop->GetRenderSize() : Size(0.0f, 0.0f);
}

CORVANE_HOT_PATH
void Tooltip::UpdatePosition() {
  // Nothing runs handlers before the move, the last step: the target needs
  // no hold of its own.
  UIControl* target = m_Target.Get();
  if (!target) return;
  // Beside what the player sees of the target (a map larger than its
  // clipped view docks to the view), and on the screen.
  const Size screen = ScreenSize();
  SetTranslateVector(DockBeside(DockingBoxOf(*target, screen), GetRenderSize(), m_DockType, kDockGap, screen));
}

// --- NormalTooltip ------------------------------------------------------------------------------------------

NormalTooltip::NormalTooltip() {
  m_Content = MakePart<StackPanel>(kStackPanelType);
  if (!m_Content) return;
  NoteKept(m_Content.Get());
  m_Content->SetOrientation(Orientation::Vertical);
  m_Content->SetAlignment(Alignment::Left);
  m_Content->SetAutoSize(true);
  InsertChildAt(this, m_Content.Get(), true);
}

NormalTooltip::~NormalTooltip() {
  // The rows go without the resize: a control being destroyed tells nobody.
  Tooltip::RemoveAllChildren();
  if (m_Content && m_Content->GetVisualParent() == this) RemoveChildAt(this, m_Content.Get());
}

const Rect& NormalTooltip::GetBorder() const {
  static const Rect kNone;
  return m_Content ? m_Content->GetBorder() : kNone;
}

void NormalTooltip::SetBorder(const Rect& border) {
  if (!m_Content || border == m_Content->GetBorder()) return;
  const KeepAlive alive(*this);
  // The content's handlers may free the tooltip: it then tells nobody.
  m_Content->SetBorder(border);
  if (IsReleasedDuringWalk()) return;
  NotifyPropertyObservers(NormalTooltipProperty::Border);
}

float NormalTooltip::GetLineSpace() const { return m_Content ? m_Content->GetSpace() : 0.0f; }

void NormalTooltip::SetLineSpace(float space) {
  if (!m_Content || space == m_Content->GetSpace()) return;
  const KeepAlive alive(*this);
  m_Content->SetSpace(space);
  if (IsReleasedDuringWalk()) return;
  NotifyPropertyObservers(NormalTooltipProperty::LineSpace);
}

void NormalTooltip::SetMaxWidth(float width) {
  StoreProperty(m_MaxWidth, width, NormalTooltipProperty::MaxWidth);
}

void NormalTooltip::SetAlignment(Alignment::TYPE alignment) {
  StoreProperty(m_Alignment, alignment, NormalTooltipProperty::Alignment);
}

// --- NormalTooltip: rows ------------------------------------------------------------------------------------

void NormalTooltip::InsertChild(Visual* child, bool front) {
  if (!child) return;
  if (!m_Content) return Tooltip::InsertChild(child, front);
  if (!LinkChild(this, m_Content.Get(), child, front)) return;
  ++m_RowEdits;
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

const Visual* NormalTooltip::ChildHome(const Visual* child) const {
  if (!m_Content) return Tooltip::ChildHome(child);
  return m_Content.Get();
}

void NormalTooltip::DetachChild(Visual* child) {
  if (!child) return;
  if (!m_Content) return Tooltip::DetachChild(child);
  // Held until both lists let it go: either release may be the last.
  const RefPointer<Visual> held(child);
  if (UIControl* control = CastIfKindOf(child)) RemoveLogicChild(control, this);
  RemoveChildAt(m_Content.Get(), child);
  ++m_RowEdits;
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

void NormalTooltip::RemoveAllChildren() {
  const KeepAlive alive(*this);
  // Held here, so that a row only this list holds afterwards can be kept.
  LogicChildList rows(GetLogicChildrenBegin(), GetLogicChildrenEnd());
  Tooltip::RemoveAllChildren();
  for (const RefPointer<UIControl>& child : rows) KeepIfSpare(child.Get(), 1);
  // The others go now, as they would have gone with their last list.
  rows.clear();
  SetSizeValue(Size(Borders(), GetHeight()));
}

void NormalTooltip::KeepIfSpare(UIControl* child, int32_t holds) {
  if (m_SpareRows.size() >= kMaxSpareRows) return;
  auto* row = AsKind<CombinedElement>(child);
  if (!row || !row->IsSpareTextRow(holds)) return;
  // A script may still name the row it made.
  NoteKept(row);
  m_SpareRows.emplace_back(row);
}

CORVANE_HOT_PATH
void NormalTooltip::ForceLayout() {
  const KeepAlive alive(*this);
  // The rows' stack gives this tooltip its height, which its own place
  // then takes: rows first.
  Flags() &= ~uint64_t(FLAG_CHILDREN_CHANGED);
  ArrangeChildren();
  if (!IsReleasedDuringWalk()) Tooltip::ForceLayout();
}

// The stack again: its size is this tooltip's height.
void NormalTooltip::ArrangeChild(UIControl*) { ArrangeChildren(); }

CORVANE_HOT_PATH
void NormalTooltip::ArrangeChildren() {
  // The stack is made with the tooltip and goes with it: held through it.
  StackPanel* const content = m_Content.Get();
  if (!content) return Tooltip::ArrangeChildren();
  const KeepAlive alive(*this);
  Vector2 at;
  Size size;
  content->CalculateChildLayout(Rect(0.0f, 0.0f, m_MaxWidth, GetHeight()), at, size);
  content->MarkLaidOut();
  content->SetLayoutPoint(at);
  // The stack spans the tooltip: its Border lies inside the tooltip's width.
  content->SetRenderSize(Size(GetWidth(), size.height));
  content->arrange();
  if (IsReleasedDuringWalk()) return;
  SetSizeValue(Size(GetWidth(), content->GetRenderSize().height));
}

CombinedElement* NormalTooltip::NewRow() {
  UIControlManager* manager = UIControlManager::Instance();
  const RefPointer<CombinedElement> row(
      manager ? dynamic_cast<CombinedElement*>(manager->CreateControl(kCombinedElementType)) : nullptr);
  if (!row || !m_Content) return nullptr;
  row->SetAlignment(m_Alignment);
  AddChild(row.Get(), true);
  // Still ours unless a handler of the add took it away.
  return row->GetLogicParent() == this ? row.Get() : nullptr;
}

CombinedElement* NormalTooltip::LastRow() const {
  if (!m_Content || m_Content->GetVisualChildrenCount() == 0) return nullptr;
  Visual* last = m_Content->GetVisualChild(m_Content->GetVisualChildrenCount() - 1);
  return dynamic_cast<CombinedElement*>(last);
}

float NormalTooltip::Borders() const {
  const Rect& border = GetBorder();
  return border.left + border.right;
}

float NormalTooltip::ContentWidth() const { return GetWidth() - Borders(); }

void NormalTooltip::KeepWidest(float width) {
  SetSizeValue(Size(Borders() + std::max(ContentWidth(), width), GetHeight()));
}

CORVANE_HOT_PATH
void NormalTooltip::AddTextRows(const WString& text, size_t at, const QuadColor& color, const IFont* font,
                                float& width, size_t standing) {
  // A spare row's element takes its line as it is measured: laid out once.
  // The element's old line comes back in exchange, and the next piece is
  // laid out into it. The list kept from the last text is this walk's
  // while it runs: a filling a handler starts meanwhile finds none and
  // makes its own.
  TextLineLayout line;
  line.m_Glyphs.swap(m_LineGlyphs);
  size_t filled = 0;
  const uint32_t edits = m_RowEdits;
  while (at < text.size()) {
    // A handler that added or took rows meanwhile (a filling of its own
    // clears them) leaves none standing where the walk counts them: the
    // pieces left take rows of their own after whatever stands, as they
    // would after that handler's changes had the rows been cleared.
    if (filled < standing && m_RowEdits != edits) standing = filled;
    const bool inPlace = filled < standing;
    const std::u16string_view rest = std::u16string_view(text).substr(at);
    size_t count = 0;
    // The glyphs an element handed back are not the piece's: laid out
    // after them, they would only be moved out of its way.
    line.m_Glyphs.clear();
    const bool laidOut =
        (inPlace || WillRefill(rest)) && font->LayoutTextFromLength(text, at, m_MaxWidth, count, line);
    const uint32_t generation = font->GetGlyphGeneration();
    if (!laidOut) count = font->CountTextFromLength(text, at, m_MaxWidth, 1.0f);
    // Not even one character fits: the rows made so far stay.
    if (count == 0) break;
    const std::u16string_view piece = rest.substr(0, count);
    TextLineLayout* taken = laidOut ? &line : nullptr;
    const RefPointer<CombinedElement> row = inPlace ? RefillStandingRow(filled++, piece, color, font, taken, generation)
                                                    : TextRow(piece, color, font, taken, generation);
    if (!row) break;
    width = std::max(width, row->GetWidth());
    at += count;
  }
  // The standing rows no piece took go out as the clearing took them, the
  // first row first (it stands last); no row was added after them.
  if (m_RowEdits != edits) standing = filled;
  while (filled < standing && size_t(GetLogicChildrenCount()) > filled) {
    const RefPointer<UIControl> row(GetLogicChild(GetLogicChildrenCount() - 1));
    RemoveChild(row.Get());
    KeepIfSpare(row.Get(), 1);
  }
  if (m_LineGlyphs.capacity() == 0) m_LineGlyphs.swap(line.m_Glyphs);
}

CORVANE_HOT_PATH
RefPointer<CombinedElement> NormalTooltip::RefillStandingRow(size_t index, std::u16string_view piece,
                                                             const QuadColor& color, const IFont* font,
                                                             TextLineLayout* line, uint32_t generation) {
  const RefPointer<CombinedElement> row(AsKind<CombinedElement>(GetLogicChild(int(index))));
  if (!row) return nullptr;
  // TextRow's steps for a spare row; the rows before it came back in the
  // same way, so it stands where the add would put it.
  row->SetAlignment(m_Alignment);
  row->InvalidateAbsTransform();
  InvalidateUpdate(m_Content.Get());
  FillTextRow(*row, piece, color, font, line, generation);
  return row;
}

bool NormalTooltip::WillRefill(std::u16string_view piece) const {
  return !m_SpareRows.empty() && m_Content && !piece.empty() && piece[0] != u'\t';
}

RefPointer<CombinedElement> NormalTooltip::TextRow(std::u16string_view piece, const QuadColor& color,
                                                   const IFont* font, TextLineLayout* line, uint32_t generation) {
  if (WillRefill(piece)) {
    const RefPointer<CombinedElement> row = std::move(m_SpareRows.back());
    m_SpareRows.pop_back();
    // The steps of a new row, with the row and its element kept.
    row->SetAlignment(m_Alignment);
    AddChild(row.Get(), true);
    if (row->GetLogicParent() != this) return nullptr;
    FillTextRow(*row, piece, color, font, line, generation);
    return row;
  }
  const RefPointer<CombinedElement> row(NewRow());
  if (!row) return nullptr;
  row->AddTextElements(WString(piece), color, font);
  row->MarkOwnTextRow();
  return row;
}

void NormalTooltip::AddText(const std::string& text, const QuadColor& color, const IFont* font) {
  AddWideText(Corvane::StringUtil::Utf8ToUtf16(text), color, font);
}

void NormalTooltip::AddWideText(const WString& text, const QuadColor& color, const IFont* font) {
  font = FontOrDefault(font);
  if (!font || text.empty()) return;
  const KeepAlive alive(*this);
  const RefPointer<IFont> heldFont(const_cast<IFont*>(font));
  float width = ContentWidth();
  AddTextRows(text, 0, color, font, width, 0);
  if (IsReleasedDuringWalk()) return;
  SetSizeValue(Size(width + Borders(), GetHeight()));
}

void NormalTooltip::ReplaceWithText(const std::string& text, const QuadColor& color, const IFont* font) {
  // Converted before anything can run: the text may be a control's, which
  // the clearing's handlers may change. Into the room the last text left,
  // taken for this filling while it runs, as the glyph list is: a filling
  // a handler starts meanwhile finds none and converts into its own.
  WString wide = std::move(m_WideText);
  Corvane::StringUtil::Utf8ToUtf16(text.data(), text.size(), wide);
  // A tab is one byte in UTF-8, which no other character's bytes hold.
  ReplaceWithWide(wide, std::memchr(text.data(), '\t', text.size()) != nullptr, color, font);
}

CORVANE_HOT_PATH
void NormalTooltip::ReplaceWithPlainText(const WString& text, const QuadColor& color, const IFont* font) {
  // Copied before anything can run, into the kept room, as a converted
  // text is.
  WString wide = std::move(m_WideText);
  wide.assign(text);
  ReplaceWithWide(wide, false, color, font);
}

CORVANE_HOT_PATH
void NormalTooltip::ReplaceWithWide(WString& wide, bool tab, const QuadColor& color, const IFont* font) {
  const KeepAlive alive(*this);
  const IFont* used = FontOrDefault(font);
  // In place only when nothing can see the rows in between: nobody hears
  // of the width the clearing gives, nothing else holds a row, and no
  // piece starts with a tab (it would take a new row and leave the
  // standing ones to the spares).
  if (used && !wide.empty() && !tab && RowsRefillInPlace() && !WouldNotifyObservers(UIVisualProperty::Size)) {
    RefillRows(wide, color, used);
  } else {
    NormalTooltip::RemoveAllChildren();
    AddWideText(wide, color, font);
  }
  // The roomier string is kept. A string given away keeps a small room of
  // its own, so no empty capacity tells whether a filling a handler started
  // has put its room back meanwhile: the room itself is compared.
  if (m_WideText.capacity() < wide.capacity()) m_WideText.swap(wide);
}

CORVANE_HOT_PATH
void NormalTooltip::RefillRows(const WString& text, const QuadColor& color, const IFont* used) {
  const RefPointer<IFont> heldFont(const_cast<IFont*>(used));
  const size_t standing = size_t(GetLogicChildrenCount());
  // The clearing would stack the rows onto the spares, which the pieces
  // then take from the top: the last row first. Turned end to end, each
  // row stands where that row would come back in, and the same rows take
  // the same pieces.
  ReverseLogicChildOrder(this);
  ReverseChildOrder(m_Content.Get());
  // The clearing's marks and width: the stack lost its rows.
  m_Content->MarkPickReachStale();
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
  // Nobody hears of the Size (the caller asked), so nothing runs before the
  // width is read back: the borders are read once for both.
  const float borders = Borders();
  SetSizeValue(Size(borders, GetHeight()));
  float width = GetWidth() - borders;
  AddTextRows(text, 0, color, used, width, standing);
  if (IsReleasedDuringWalk()) return;
  SetSizeValue(Size(width + Borders(), GetHeight()));
}

CORVANE_HOT_PATH
bool NormalTooltip::RowsRefillInPlace() const {
  const StackPanel* content = m_Content.Get();
  // The clearing keeps them all as spares, and each going back in passes
  // the add's depth test, as a spare row of two floors (the row, its
  // element).
  return content && m_SpareRows.size() + size_t(GetLogicChildrenCount()) <= kMaxSpareRows &&
         TreeDepth() + 2 <= kMaxTreeDepth && CombinedElement::AreOwnTextRowsIn(*this, *content);
}

void NormalTooltip::AppendText(const std::string& text, const QuadColor& color, const IFont* font) {
  font = FontOrDefault(font);
  if (!font || text.empty()) return;
  const KeepAlive alive(*this);
  const RefPointer<IFont> heldFont(const_cast<IFont*>(font));
  float width = ContentWidth();
  const WString wide = Corvane::StringUtil::Utf8ToUtf16(text);
  size_t at = 0;
  if (CombinedElement* last = LastRow()) {
    const RefPointer<CombinedElement> held(last);
    const WString piece = font->GetTextFromLength(wide, m_MaxWidth - last->GetWidth(), 1.0f);
    if (!piece.empty()) {
      last->AddTextElements(piece, color, font);
      width = std::max(width, last->GetWidth());
      at = piece.size();
    }
  }
  AddTextRows(wide, at, color, font, width, 0);
  if (IsReleasedDuringWalk()) return;
  SetSizeValue(Size(width + Borders(), GetHeight()));
}

CombinedElement* NormalTooltip::RowWithRoomFor(float itemWidth) const {
  CombinedElement* last = LastRow();
  return last && itemWidth <= m_MaxWidth - last->GetWidth() ? last : nullptr;
}

void NormalTooltip::AddImage(const Image* image) {
  if (!image) return;
  const KeepAlive alive(*this);
  const RefPointer<CombinedElement> row(NewRow());
  if (!row) return;
  row->AppendImage(image);
  KeepWidest(std::min(row->GetWidth(), m_MaxWidth));
}

void NormalTooltip::AppendImage(const Image* image) {
  if (!image) return;
  const KeepAlive alive(*this);
  const RefPointer<CombinedElement> row(RowWithRoomFor(image->GetWidth()));
  if (!row) return AddImage(image);
  row->AppendImage(image);
  KeepWidest(std::min(row->GetWidth(), m_MaxWidth));
}

void NormalTooltip::AddBrushEx(const Brush* brush, const Size& size) {
  if (!brush) return;
  const KeepAlive alive(*this);
  const RefPointer<CombinedElement> row(NewRow());
  if (!row) return;
  row->AppendBrush(brush, size);
  KeepWidest(std::min(row->GetWidth(), m_MaxWidth));
}

void NormalTooltip::AppendBrushEx(const Brush* brush, const Size& size) {
  if (!brush) return;
  const KeepAlive alive(*this);
  const RefPointer<CombinedElement> row(RowWithRoomFor(size.width));
  if (!row) return AddBrushEx(brush, size);
  row->AppendBrush(brush, size);
  KeepWidest(std::min(row->GetWidth(), m_MaxWidth));
}

void NormalTooltip::AddUIControl(UIControl* control) {
  if (!control) return;
  const KeepAlive alive(*this);
  const KeepAlive keepControl(*control);
  const RefPointer<CombinedElement> row(NewRow());
  // The tooltip itself or a row above it cannot go into a row.
  if (!row || !row->AddUIControl(control) || control->GetLogicParent() != row.Get()) return;
  KeepWidest(std::min(row->GetWidth(), m_MaxWidth));
}

void NormalTooltip::AppendUIControl(UIControl* control) {
  if (!control) return;
  const KeepAlive alive(*this);
  const KeepAlive keepControl(*control);
  const RefPointer<CombinedElement> row(RowWithRoomFor(control->GetWidth()));
  if (!row) return AddUIControl(control);
  if (!row->AddUIControl(control) || control->GetLogicParent() != row.Get()) return;
  KeepWidest(std::min(row->GetWidth(), m_MaxWidth));
}

void NormalTooltip::AddNewSpaceLine(float height) {
  const KeepAlive alive(*this);
  UIControlManager* manager = UIControlManager::Instance();
  const RefPointer<CombinedElement> row(
      manager ? dynamic_cast<CombinedElement*>(manager->CreateControl(kCombinedElementType)) : nullptr);
  if (!row) return;
  row->AppendBrush(nullptr, Size(0.0f, height));
  AddChild(row.Get(), true);
}

// --- SimpleTooltip ------------------------------------------------------------------------------------------

SimpleTooltip::SimpleTooltip() = default;

SimpleTooltip::~SimpleTooltip() = default;

void SimpleTooltip::SetFont(const IFont* font) {
  if (font == m_Font.Get()) return;
  const KeepAlive alive(*this);
  m_Font = const_cast<IFont*>(font);
  NotifyPropertyObservers(SimpleTooltipProperty::Font);
}

void SimpleTooltip::SetTextColor(const QuadColor& color) {
  StoreProperty(m_TextColor, color, SimpleTooltipProperty::TextColor);
}

CORVANE_HOT_PATH
void SimpleTooltip::OnFillData(UIControlEventArgs& args) {
  const KeepAlive alive(*this);
  // Kept, not held: a target nothing owns must not go with a count dropped
  // here.
  UIControl* const target = GetTarget();
  const KeepAlive keepTarget(target);
  // The target's own text: the filling reads it before anything can run,
  // or holds it.
  const std::string* text = target ? &target->GetToolTipText() : nullptr;
  if (!text || text->empty()) {
    SetVisibility(Visibility::Hidden);
    return;
  }
  const QuadColor color = m_TextColor;
  const RefPointer<IFont> font = m_Font;
  // The control keeps its text in UTF-16, which a plain text (most are)
  // gives back from its UTF-8 form unit for unit: taken as it stands, it
  // needs no converting there and back.
  const WString& wide = target->GetWideToolTipText();
  if (IsPlainText(wide.data(), wide.size()))
    ReplaceWithPlainText(wide, color, font.Get());
  else
    ReplaceWithText(*text, color, font.Get());
  Tooltip::OnFillData(args);
}

// --- NormalTooltipContainer ---------------------------------------------------------------------------------

NormalTooltipContainer::NormalTooltipContainer() = default;

NormalTooltipContainer::~NormalTooltipContainer() = default;

template <typename T>
void NormalTooltipContainer::Store(T& stored, const T& value, UIProperty& row) {
  if (stored == value) return;
  const KeepAlive alive(*this);
  stored = value;
  NotifyPropertyObservers(row);
}

void NormalTooltipContainer::SetBorder(const Rect& border) {
  Store(m_Border, border, NormalTooltipContainerProperty::Border);
}

void NormalTooltipContainer::SetSpace(float space) { Store(m_Space, space, NormalTooltipContainerProperty::Space); }

void NormalTooltipContainer::SetLineSpace(float space) {
  Store(m_LineSpace, space, NormalTooltipContainerProperty::LineSpace);
}

void NormalTooltipContainer::SetMaxWidth(float width) {
  Store(m_MaxWidth, width, NormalTooltipContainerProperty::MaxWidth);
}

void NormalTooltipContainer::SetAlignment(Alignment::TYPE alignment) {
  Store(m_Alignment, alignment, NormalTooltipContainerProperty::Alignment);
}

void NormalTooltipContainer::InsertChild(Visual* child, bool front) {
  if (!child || !child->IsKindOf(NormalTooltip::GetStaticClassType()->GetTypeName())) return;
  Tooltip::InsertChild(child, front);
}

const Visual* NormalTooltipContainer::ChildHome(const Visual* child) const {
  if (!child || !child->IsKindOf(NormalTooltip::GetStaticClassType()->GetTypeName())) return nullptr;
  return Tooltip::ChildHome(child);
}

void NormalTooltipContainer::UpdatePosition() {
  UIControl* const target = GetTarget();
  if (!target) return;
  const KeepAlive keepTarget(*target);
  const KeepAlive alive(*this);
  const Size screen = ScreenSize();
  const Rect box = DockingBoxOf(*target, screen);
  // Held: laying a child out runs its handlers, which may change the list.
  std::vector<RefPointer<UIControl>> children(GetLogicChildrenBegin(), GetLogicChildrenEnd());
  float total = 0.0f, tallest = 0.0f;
  for (const RefPointer<UIControl>& child : children) {
    child->ForceLayout();
    if (!child->IsVisible()) continue;
    total += child->GetWidth();
    tallest = std::max(tallest, child->GetHeight());
  }
  const bool toTheRight = box.left < screen.width * 0.5f;
  float x = toTheRight ? box.right + kDockGap : box.left - total - kDockGap;
  float y = box.top < screen.height * 0.5f ? box.top : box.top - tallest;
  // On the screen, whatever the target's size.
  if (screen.width > 0.0f && screen.height > 0.0f) {
    x = std::max(0.0f, std::min(x, screen.width - total));
    y = std::max(0.0f, std::min(y, screen.height - tallest));
  }
  SetTranslateVector(Vector2(x, y));
  float a = toTheRight ? 0.0f : total;
  for (const RefPointer<UIControl>& child : children) {
    if (!child->IsVisible() || child->GetLogicParent() != this) continue;
    const float step = child->GetWidth() + m_Space;
    if (toTheRight) {
      child->SetTranslateX(a);
      a += step;
    } else {
      a -= step;
      child->SetTranslateX(a);
    }
  }
}

// --- what the desktop asks of the family ---------------------------------------------------------------------

SimpleTooltip* Desktop::GetSimpleTooltip() const { return AsKind<SimpleTooltip>(m_SimpleTooltip.Get()); }

CORVANE_HOT_PATH
bool Tooltip::OpenAsTooltip(UIControl* target) {
  SetTargetControl(target);
  Show(true);
  return true;
}

CORVANE_HOT_PATH
bool Tooltip::CloseAsTooltip() {
  Show(false);
  SetTargetControl(nullptr);
  return true;
}

bool NormalTooltip::Keeps(const Visual* visual) const {
  if (!visual) return false;
  if (IsOrKeeps(m_Content.Get(), visual)) return true;
  for (const RefPointer<CombinedElement>& row : m_SpareRows)
    if (visual == row.Get()) return true;
  return false;
}

}  // namespace Glimmet
