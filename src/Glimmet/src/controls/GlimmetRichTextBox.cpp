#include "GlimmetRichTextBox.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneOperationSystem.h"
#include "GlimmetBrush.h"
#include "GlimmetCombinedElement.h"
#include "GlimmetControlFont.h"
#include "GlimmetControlManager.h"
#include "GlimmetConverter.h"
#include "GlimmetDesktop.h"
#include "GlimmetFont.h"
#include "GlimmetImage.h"
#include "GlimmetImageElement.h"
#include "GlimmetPanel.h"
#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetTextElement.h"
#include "GlimmetUIDocument.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"
#include "TagTextReader.h"
#include "XmlGuard.h"
#include "XmlWarnings.h"

namespace Glimmet {

using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;
using Corvane::WString;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(RichTextBox);

UIDeclaration RichTextBox::ms_Declaration{"RichTextBox"};
decltype(RichTextBoxProperty::LineSpace) RichTextBoxProperty::LineSpace{RichTextBox::ms_Declaration, "LineSpace"};
decltype(RichTextBoxProperty::AutoScrollEnd) RichTextBoxProperty::AutoScrollEnd{
    RichTextBox::ms_Declaration, "AutoScrollEnd"};
decltype(RichTextBoxProperty::LogicMaxLine) RichTextBoxProperty::LogicMaxLine{
    RichTextBox::ms_Declaration, "LogicMaxLine"};
decltype(RichTextBoxProperty::VisualMaxLine) RichTextBoxProperty::VisualMaxLine{
    RichTextBox::ms_Declaration, "VisualMaxLine"};

namespace {

// The longest tag text after which the box keeps its reader (and the
// room the reader took for it).
constexpr size_t kKeptReaderText = 16 * 1024;

// A tag-text brush's side when the tag gives none.
constexpr float kTagBrushSide = 32.0f;

// How far beyond the view, as a share of its height, rows still stand in
// the container: a row's text may reach a little past its band.
constexpr float kNearViewMargin = 0.125f;

const char kParagraphElement[] = "Paragraph";
const char kPropertysElement[] = "Propertys";
const char kEventsElement[] = "Events";
const char kInnerControlElement[] = "InnerControl";

const char kEmptyParagraphChild[] = "a child of a RichTextBox paragraph without a type";
const char kImageWithoutImage[] = "an Image of a RichTextBox paragraph without Image";
const char kBrushWithoutBrush[] = "a Brush of a RichTextBox paragraph without Brush";
const char kBrushWithoutSize[] = "a Brush of a RichTextBox paragraph without Size";
const char kIllegalChild[] = "a child element RichTextBox does not know";

Size FiniteSize(const Size& size) { return Size(FiniteOrZero(size.width), FiniteOrZero(size.height)); }

// A full log drops its oldest row for each row it makes: a row made as many
// lines ago as the log keeps, whose memory has long left the processor's
// caches (a row of three elements is some fifty cache lines). The
// destructors of its objects read that memory line after line, each read
// waiting for the one before, and at a thousand rows kept those waits were
// most of what a line added cost beyond the line itself. The arrange asks
// for those lines ahead, in steps that each read only what the step before
// asked for (the rows, then their lists of elements, then the elements),
// so that they come in while the new rows are laid out and nothing waits.
// A prefetch changes nothing and never faults: a span may reach into a
// neighbour's memory, and a row a handler changed meanwhile costs the asks
// alone.
constexpr size_t kCacheLine = 64;
// The allocator's header in front of each object, which its release reads.
constexpr size_t kBlockHeader = 16;
// The largest object a row of the box's own holds.
constexpr size_t kRowObjectSpan = std::max({sizeof(CombinedElement), sizeof(TextElement), sizeof(BrushElement),
                                            sizeof(ImageElement), sizeof(TabElement)});

void PrefetchObject(const void* object) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(object) - kBlockHeader;
  for (uintptr_t at = 0; at < kRowObjectSpan + kBlockHeader; at += kCacheLine)
    __builtin_prefetch(reinterpret_cast<const void*>(start + at));
}

// A count limit as the trims use it: below 0 keeps nothing, as 0 does.
size_t Kept(int limit) { return limit > 0 ? size_t(limit) : 0; }

// Whether a file name from tag text stays below the working path: relative,
// and no step of it goes up.
bool StaysBelowWorkingPath(const std::string& file) {
  if (file.empty() || !Corvane::OperationSystem::IsRelativePath(file)) return false;
  size_t start = 0;
  while (start <= file.size()) {
    const size_t end = file.find_first_of("/\\", start);
    const size_t stop = end == std::string::npos ? file.size() : end;
    if (file.compare(start, stop - start, "..") == 0) return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

}  // namespace

// --- logic elements ----------------------------------------------------------------------------------------

RichTextBox::LogicTextElement::LogicTextElement(bool c, WString t, const QuadColor& colour, const IFont* f)
    : LogicElement(kText, c), text(std::move(t)), color(colour), font(const_cast<IFont*>(f)) {}
RichTextBox::LogicTextElement::~LogicTextElement() = default;

RichTextBox::LogicImageElement::LogicImageElement(bool c, const Image* i)
    : LogicElement(kImage, c), image(const_cast<Image*>(i)) {}
RichTextBox::LogicImageElement::~LogicImageElement() = default;

RichTextBox::LogicBrushElement::LogicBrushElement(bool c, const Brush* b, const Size& s)
    : LogicElement(kBrush, c), brush(const_cast<Brush*>(b)), size(FiniteSize(s)) {}
RichTextBox::LogicBrushElement::~LogicBrushElement() = default;

RichTextBox::LogicUIControlElement::LogicUIControlElement(bool c, UIControl* held)
    : LogicElement(kUIControl, c), control(held) {}
RichTextBox::LogicUIControlElement::~LogicUIControlElement() = default;

// --- life ---------------------------------------------------------------------------------------------------

RichTextBox::RichTextBox() {
  Flags() |= FLAG_AUTO_SCROLL_END;
  if (ScrolledContainer* container = GetInnerScrolledContainter()) {
    // The box measures its content and places its rows itself.
    container->UnsubscribeEvent(
        {UIEventHandler(static_cast<TouchScrollPanel*>(this), &RichTextBox::OnContentLayout)}, LayoutEvent);
    container->SetAutoLayout(false);
  }
  if (ScrollBar* bar = GetInnerVScrollBar())
    bar->SubscribeEvent(ScrollBar::ScrolledEvent, {UIEventHandler(this, &RichTextBox::OnScrollBarScrolled)});
}

RichTextBox::~RichTextBox() {
  m_Pending.clear();
  m_LaidOut.clear();
  m_Arranging = true;
  RemoveAllChildren();
  // A script may keep the bar after the box is gone.
  if (ScrollBar* bar = GetInnerVScrollBar())
    bar->UnsubscribeEvent({UIEventHandler(this, &RichTextBox::OnScrollBarScrolled)}, ScrollBar::ScrolledEvent);
}

// --- properties ------------------------------------------------------------------------------------------------

void RichTextBox::SetLineSpace(float space) {
  if (space == m_LineSpace || !IsFiniteValue(space)) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_LineSpace = space;
  NotifyPropertyObservers(RichTextBoxProperty::LineSpace);
  RequestRearrange();
}

void RichTextBox::SetAutoScrollEnd(bool on) {
  if (on == GetAutoScrollEnd()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  SetFlag(FLAG_AUTO_SCROLL_END, on);
  NotifyPropertyObservers(RichTextBoxProperty::AutoScrollEnd);
  RequestRearrange();
}

void RichTextBox::SetLogicMaxLine(int count) {
  StoreProperty(m_LogicMaxLine, count, RichTextBoxProperty::LogicMaxLine);
}

void RichTextBox::SetVisualMaxLine(int count) {
  StoreProperty(m_VisualMaxLine, count, RichTextBoxProperty::VisualMaxLine);
}

void RichTextBox::RequestRearrange() {
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

// --- adding -----------------------------------------------------------------------------------------------------

void RichTextBox::Push(std::unique_ptr<LogicElement> element) {
  m_Pending.push_back(std::move(element));
  // The next update arranges the box, which lays the element out.
  RequestRearrange();
}

void RichTextBox::AddTextElement(bool continues, WString text, const QuadColor& colour, const IFont* font) {
  if (text.empty()) return;
  Push(std::make_unique<LogicTextElement>(continues, std::move(text), colour, font));
}

void RichTextBox::AddImageElement(bool continues, const Image* image) {
  if (image) Push(std::make_unique<LogicImageElement>(continues, image));
}

void RichTextBox::AddBrushElement(bool continues, const Brush* brush, const Size& size) {
  if (brush) Push(std::make_unique<LogicBrushElement>(continues, brush, size));
}

void RichTextBox::AddControlElement(bool continues, UIControl* control) {
  if (!control) return;
  const KeepAlive alive(*this);
  const RefPointer<UIControl> held(control);
  if (UIControl* parent = control->GetLogicParent()) parent->RemoveChild(control);
  Push(std::make_unique<LogicUIControlElement>(continues, control));
}

void RichTextBox::AddText(const std::string& utf8, const QuadColor& colour, const IFont* font) {
  AddTextElement(false, Corvane::StringUtil::Utf8ToUtf16(utf8), colour, font);
}

void RichTextBox::AppendText(const std::string& utf8, const QuadColor& colour, const IFont* font) {
  AddTextElement(true, Corvane::StringUtil::Utf8ToUtf16(utf8), colour, font);
}

void RichTextBox::AddLogicText(const WString& text, const QuadColor& colour, const IFont* font) {
  AddTextElement(false, text, colour, font);
}

void RichTextBox::AppendLogicText(const WString& text, const QuadColor& colour, const IFont* font) {
  AddTextElement(true, text, colour, font);
}

void RichTextBox::AddImage(const Image* image) { AddImageElement(false, image); }

void RichTextBox::AppendImage(const Image* image) { AddImageElement(true, image); }

void RichTextBox::AddBrush(const Brush* brush, float width, float height) { AddBrushEx(brush, Size(width, height)); }

void RichTextBox::AppendBrush(const Brush* brush, float width, float height) {
  AppendBrushEx(brush, Size(width, height));
}

void RichTextBox::AddBrushEx(const Brush* brush, const Size& size) { AddBrushElement(false, brush, size); }

void RichTextBox::AppendBrushEx(const Brush* brush, const Size& size) { AddBrushElement(true, brush, size); }

void RichTextBox::AddUIControl(UIControl* control) { AddControlElement(false, control); }

void RichTextBox::AppendUIControl(UIControl* control) { AddControlElement(true, control); }

void RichTextBox::AddNewLine(float lineHeight) {
  Push(std::make_unique<LogicNewLineElement>(FiniteOrZero(lineHeight)));
}

// --- removing and scrolling -------------------------------------------------------------------------------------

void RichTextBox::RemoveLastLogicChild() {
  const KeepAlive alive(*this);
  if (!m_Pending.empty()) {
    m_Pending.pop_back();
  } else if (!m_LaidOut.empty()) {
    m_LaidOut.pop_back();
    m_Relayout = true;
  }
  RequestRearrange();
}

void RichTextBox::Clear() {
  const KeepAlive alive(*this);
  m_Pending.clear();
  m_LaidOut.clear();
  {
    const bool arranging = m_Arranging;
    m_Arranging = true;
    RemoveAllChildren();
    m_Arranging = arranging;
  }
  m_Shift = 0.0f;
  if (ScrolledContainer* container = GetInnerScrolledContainter()) container->SetContentShift(Vector2(0.0f, 0.0f));
  SetBarValue(0.0f);
  RequestRearrange();
}

void RichTextBox::SetBarValue(float value) {
  const RefPointer<ScrollBar> bar(GetInnerVScrollBar());
  if (bar) bar->SetValue(value);
}

void RichTextBox::PageBegin() { SetBarValue(0.0f); }

void RichTextBox::PageEnd() {
  if (const ScrollBar* bar = GetInnerVScrollBar()) SetBarValue(bar->GetMaximum());
}

void RichTextBox::PageDown() {
  const ScrollBar* bar = GetInnerVScrollBar();
  const ScrolledContainer* container = GetInnerScrolledContainter();
  if (bar && container) SetBarValue(bar->GetValue() + container->GetRenderSize().height);
}

void RichTextBox::PageUp() {
  const ScrollBar* bar = GetInnerVScrollBar();
  const ScrolledContainer* container = GetInnerScrolledContainter();
  if (bar && container) SetBarValue(bar->GetValue() - container->GetRenderSize().height);
}

// The bar's value rather than the arguments': a script may raise the event
// with arguments of any kind.
void RichTextBox::OnScrollBarScrolled(UIEventArgs*) {
  ScrolledContainer* container = GetInnerScrolledContainter();
  const ScrollBar* bar = GetInnerVScrollBar();
  if (!container || !bar) return;
  container->SetContentOffsetPT(Vector2(0.0f, GetLogicChildrenCount() > 0 ? bar->GetValue() : 0.0f));
  KeepRowsNearView();
}

void RichTextBox::OnRenderSizeChanged(UIControlEventArgs& args) {
  TouchScrollPanel::OnRenderSizeChanged(args);
  m_Relayout = true;
}

// --- rows ---------------------------------------------------------------------------------------------------------

void RichTextBox::InsertChild(Visual* child, bool front) {
  if (!CastIfKindOf(child, CombinedElement::GetStaticClassType())) return;
  ScrolledContainer* container = GetInnerScrolledContainter();
  if (child == m_OwnRow && container) {
    // A row the box makes goes last among its rows, whatever its order
    // among the container's children: the box adds to its last row, and
    // places each row below the one before.
    if (Visual::InsertChildAt(container, child, true)) {
      AppendLogicChild(static_cast<UIControl*>(child), this);
      container->RequestArrange();
    }
  } else {
    TouchScrollPanel::InsertChild(child, front);
    m_NearKnown = false;
  }
  if (!m_Arranging) RequestRearrange();
}

const Visual* RichTextBox::ChildHome(const Visual* child) const {
  if (!CastIfKindOf(child, CombinedElement::GetStaticClassType())) return nullptr;
  return TouchScrollPanel::ChildHome(child);
}

void RichTextBox::DetachChild(Visual* child) {
  if (!CastIfKindOf(child, CombinedElement::GetStaticClassType())) return;
  // A row waiting to leave the container leaves with the box.
  const auto held = std::find_if(m_HeldRows.begin(), m_HeldRows.end(),
                                 [child](const RefPointer<UIControl>& row) { return row.Get() == child; });
  if (held != m_HeldRows.end()) m_HeldRows.erase(held);
  TouchScrollPanel::DetachChild(child);
  if (child != m_OwnRow) m_NearKnown = false;
  if (!m_Arranging) RequestRearrange();
}

CombinedElement* RichTextBox::NewRow() {
  UIControlManager* manager = UIControlManager::Instance();
  const RefPointer<UIControl> made(manager ? manager->CreateControl(CombinedElement::GetStaticClassType()) : nullptr);
  auto* row = static_cast<CombinedElement*>(CastIfKindOf(made.Get(), CombinedElement::GetStaticClassType()));
  if (!row) return nullptr;
  row->SetAutoLayout(false);
  const Visual* const was = m_OwnRow;
  m_OwnRow = row;
  AddChild(row, true);
  m_OwnRow = was;
  return row->GetLogicParent() == this ? row : nullptr;
}

void RichTextBox::RemoveOwnRow(UIControl* row) {
  const Visual* const was = m_OwnRow;
  m_OwnRow = row;
  RemoveChild(row);
  m_OwnRow = was;
}

void RichTextBox::DroppedFirstRows(size_t count) {
  for (size_t* index : {&m_NearFirst, &m_NearEnd, &m_NewRowsFrom}) *index = *index > count ? *index - count : 0;
}

CombinedElement* RichTextBox::LastRow() const {
  if (GetLogicChildrenCount() == 0) return nullptr;
  return static_cast<CombinedElement*>(GetLogicChildrenRBegin()->Get());
}

void RichTextBox::PlaceRow(CombinedElement& row, float y) {
  const Vector2 at(GetBorder().left, y);
  // The margin says the same: whoever lays the container out again leaves
  // the row where the box put it.
  row.SetMargin(Rect(at.x, at.y, 0.0f, 0.0f));
  row.MarkLaidOut();
  row.SetLayoutPoint(at);
  row.SetRenderSize(row.GetSize());
}

void RichTextBox::ArrangeChildren() {
  // Inside its own arrangement (a handler of a part or a row it places lays
  // the box out again) it is asked for, not done: a second arrangement would
  // rebuild or drop the rows and elements the first is working on.
  if (m_Arranging) return RequestRearrange();
  const KeepAlive alive(*this);
  struct Arranging {
    explicit Arranging(bool& flag) : m_Flag(flag), m_Was(flag) { m_Flag = true; }
    ~Arranging() { m_Flag = m_Was; }
    bool& m_Flag;
    bool m_Was;
  } arranging(m_Arranging);
  PrefetchDroppedRows(DropStep::kRows);
  TouchScrollPanel::ArrangeChildren();
  PrefetchDroppedRows(DropStep::kLists);

  const size_t logicKept = Kept(m_LogicMaxLine);
  if (m_LaidOut.size() > logicKept)
    m_LaidOut.erase(m_LaidOut.begin(), m_LaidOut.begin() + std::ptrdiff_t(m_LaidOut.size() - logicKept));
  if (m_Relayout) {
    RemoveAllChildren();
    m_Pending.insert(m_Pending.begin(), std::make_move_iterator(m_LaidOut.begin()),
                     std::make_move_iterator(m_LaidOut.end()));
    m_LaidOut.clear();
    m_Relayout = false;
  }
  const ScrolledContainer* container = GetInnerScrolledContainter();
  LayoutLines(container ? container->GetRenderSize().width : 0.0f);
  const RefPointer<ScrollBar> bar(GetInnerVScrollBar());
  if (bar && GetLogicChildrenCount() > 0)
    bar->SetSmallChange(GetLogicChild(0)->GetRenderSize().height + m_LineSpace);
  UpdateScrollBar();
  if (bar && GetAutoScrollEnd()) bar->SetValue(bar->GetMaximum());
  KeepRowsNearView();
}

void RichTextBox::LayoutLines(float width) {
  const int before = GetLogicChildrenCount();
  const Rect& border = GetBorder();
  const float usable = width - border.left - border.right;
  // Elements are laid out one by one: a handler of a row may add or
  // remove content meanwhile, so the list is not walked in place. Their
  // texts are laid out into one line, which keeps its room from piece to
  // piece.
  TextLineLayout line;
  bool first = true;
  while (!m_Pending.empty()) {
    std::unique_ptr<LogicElement> element = std::move(m_Pending.front());
    m_Pending.pop_front();
    LayoutElement(*element, usable, line);
    m_LaidOut.push_back(std::move(element));
    if (first) PrefetchDroppedRows(DropStep::kElements);
    first = false;
  }

  // The rows laid out before this arrange that stay: they come first.
  int old = std::min(before, GetLogicChildrenCount());
  const size_t kept = Kept(m_VisualMaxLine);
  if (size_t(GetLogicChildrenCount()) > kept) {
    const int dropped = GetLogicChildrenCount() - int(kept);
    while (size_t(GetLogicChildrenCount()) > kept) RemoveOwnRow(GetLogicChild(0));
    old = std::max(0, std::min(old - dropped, GetLogicChildrenCount()));
    DroppedFirstRows(size_t(dropped));
    // What stays keeps its place among the rows; the content's start moves
    // down to the first of them instead, all rows at once (the view shows
    // them where they would stand had each moved up).
    if (old > 0) m_Shift = GetLogicChild(0)->GetLayoutPoint().y - border.top;
  }
  // The new rows go below the last row laid out before, which is placed
  // again first: text appended to it may have made it taller.
  float y = border.top;
  int start = 0;
  if (old > 0) {
    start = old - 1;
    y = GetLogicChild(start)->GetLayoutPoint().y;
  } else {
    m_Shift = 0.0f;
  }
  y = PlaceRows(start, y);
  // Once the content's start has moved further than the content is tall,
  // every row is placed from the top again: the rows' places stay about as
  // large as the content, and each row is placed once for as many adds as
  // the box keeps rows.
  if (m_Shift > y - m_Shift) {
    m_Shift = 0.0f;
    y = PlaceRows(0, border.top);
  }
  m_Bottom = y - m_Shift;
  if (ScrolledContainer* container = GetInnerScrolledContainter()) container->SetContentShift(Vector2(0.0f, m_Shift));
}

void RichTextBox::PrefetchDroppedRows(DropStep step) {
  if (step == DropStep::kRows) {
    m_DroppedRows = 0;
    if (m_Relayout || m_Pending.empty()) return;
    // Each element that does not go on in the last row starts one at least.
    size_t made = 0;
    for (const auto& element : m_Pending)
      if (!element->continues && ++made == kPrefetchedRows) break;
    const size_t rows = size_t(GetLogicChildrenCount());
    const size_t kept = Kept(m_VisualMaxLine);
    m_DroppedRows = rows + made > kept ? std::min({rows, rows + made - kept, kPrefetchedRows}) : 0;
  }
  // The rows read again at each step: a handler may have taken some out.
  const size_t rows = std::min(m_DroppedRows, size_t(GetLogicChildrenCount()));
  for (size_t i = 0; i < rows; ++i) {
    const UIControl& row = *GetLogicChild(int(i));
    if (step == DropStep::kRows) {
      PrefetchObject(&row);
      continue;
    }
    const auto begin = row.GetVisualChildrenBegin(), end = row.GetVisualChildrenEnd();
    if (step == DropStep::kLists) {
      if (begin != end) __builtin_prefetch(&*begin);
    } else {
      for (auto child = begin; child != end; ++child) PrefetchObject(child->Get());
    }
  }
}

float RichTextBox::PlaceRows(int start, float y) {
  // Held: the handlers of a row placed may take rows out of the box, or
  // clear it. A row no longer the box's takes no room.
  const LogicChildList rows(GetLogicChildrenBegin() + std::min(start, GetLogicChildrenCount()),
                            GetLogicChildrenEnd());
  for (const RefPointer<UIControl>& row : rows) {
    if (row->GetLogicParent() != this) continue;
    PlaceRow(static_cast<CombinedElement&>(*row), y);
    if (row->GetLogicParent() != this) continue;
    y += RoundHalfAway(row->GetRenderSize().height + m_LineSpace);
  }
  return y;
}

void RichTextBox::LayoutElement(const LogicElement& element, float usable, TextLineLayout& line) {
  if (element.kind == kText) return LayoutText(static_cast<const LogicTextElement&>(element), usable, line);
  if (element.kind == kNewLine) {
    if (CombinedElement* row = NewRow())
      row->AppendBrush(nullptr, Size(0.0f, static_cast<const LogicNewLineElement&>(element).lineHeight));
    return;
  }
  float itemWidth = 0.0f;
  const Image* image = nullptr;
  const LogicBrushElement* brush = nullptr;
  UIControl* control = nullptr;
  switch (element.kind) {
    case kImage:
      image = static_cast<const LogicImageElement&>(element).image.Get();
      if (!image) return;
      itemWidth = image->GetSize().width;
      break;
    case kBrush:
      brush = &static_cast<const LogicBrushElement&>(element);
      itemWidth = brush->size.width;
      break;
    case kUIControl:
      control = static_cast<const LogicUIControlElement&>(element).control.Get();
      if (!control) return;
      itemWidth = control->GetSize().width;
      break;
    default: return;
  }
  CombinedElement* row = nullptr;
  if (element.continues) {
    CombinedElement* last = LastRow();
    if (last && itemWidth <= usable - last->MeasureRow().width) row = last;
  }
  if (!row) row = NewRow();
  if (!row) return;
  if (image) row->AppendImage(image);
  else if (brush) row->AppendBrush(brush->brush.Get(), brush->size);
  else if (control) row->AddUIControl(control);
}

void RichTextBox::LayoutText(const LogicTextElement& element, float usable, TextLineLayout& line) {
  const IFont* font = FontOrDefault(element.font.Get());
  const WString& text = element.text;
  // The text is measured and cut in place (a long run makes many rows),
  // and each piece laid out as it is measured: its element copies the
  // line instead of walking its glyphs again. A piece with a tab is only
  // counted here and laid out by its element, as is all of a text without
  // a font to measure with (it takes one row).
  struct Piece {
    size_t count = 0;
    bool laidOut = false;
    uint32_t generation = 0;
  };
  // The characters from `from` on whose running advance stays below `room`.
  auto cut = [font, &text, &line](size_t from, float room) {
    Piece piece;
    if (!font) {
      piece.count = text.size() - from;
      return piece;
    }
    line.m_Glyphs.clear();
    piece.laidOut = font->LayoutTextFromLength(text, from, room, piece.count, line);
    piece.generation = font->GetGlyphGeneration();
    if (!piece.laidOut) piece.count = font->CountTextFromLength(text, from, room, 1.0f);
    return piece;
  };
  auto add = [&element, &text, &line](CombinedElement& row, size_t from, const Piece& piece) {
    const IFont* chosen = element.font.Get();
    const bool whole = from == 0 && piece.count == text.size();
    if (piece.laidOut)
      row.AddTextLine(whole ? text : text.substr(from, piece.count), element.color, chosen, line, piece.generation);
    else if (whole)
      row.AddTextElements(text, element.color, chosen);
    else
      row.AddTextElements(text.substr(from, piece.count), element.color, chosen);
  };
  size_t done = 0;
  if (element.continues) {
    if (CombinedElement* last = LastRow()) {
      const Piece piece = cut(0, usable - last->MeasureRow().width);
      if (piece.count > 0) {
        add(*last, 0, piece);
        done = piece.count;
      }
    }
  }
  // Each of the rest takes a row of its own, and the box keeps only its
  // last VisualMaxLine rows: the pieces before those are measured, not
  // made (a long text would make, and drop, a row for each).
  if (font) done = FirstKeptPiece(*font, text, done, usable);
  // Each round takes at least one character or ends.
  while (done < text.size()) {
    const Piece piece = cut(done, usable);
    if (piece.count == 0) break;
    CombinedElement* row = NewRow();
    if (!row) break;
    add(*row, done, piece);
    done += piece.count;
  }
}

size_t RichTextBox::FirstKeptPiece(const IFont& font, const WString& text, size_t from, float usable) const {
  const size_t kept = Kept(m_VisualMaxLine);
  if (kept == 0) return text.size();
  // The starts of the last `kept` pieces, round and round.
  std::vector<size_t> starts(std::min(kept, text.size() - std::min(from, text.size())) + 1);
  size_t pieces = 0;
  for (size_t at = from; at < text.size();) {
    const size_t count = font.CountTextFromLength(text, at, usable, 1.0f);
    if (count == 0) break;
    starts[pieces % starts.size()] = at;
    ++pieces;
    at += count;
  }
  return pieces <= kept ? from : starts[(pieces - kept) % starts.size()];
}

// --- rows near the view --------------------------------------------------------------------------------------------

void RichTextBox::RenderClipped(float opacity, const Rect* clip) {
  if (GetVisibility() == Visibility::Visible) {
    const KeepAlive alive(*this);
    KeepRowsNearView();
  }
  TouchScrollPanel::RenderClipped(opacity, clip);
}

bool RichTextBox::IsRowInContainer(const UIControl* row) const {
  const ScrolledContainer* container = GetInnerScrolledContainter();
  return row && container && row->GetVisualParent() == container;
}

namespace {

// Where the view lies in the rows' own places, a margin added each way:
// [low, high). False while the rows cannot be told apart by their places:
// the box does not clip (it shows what lies outside it), rows may come
// upwards (a negative LineSpace) or the numbers are none.
bool NearBand(const ScrolledContainer* container, float shift, float lineSpace, float& low, float& high) {
  if (!container || !container->GetClip() || !(lineSpace >= 0.0f)) return false;
  const float height = container->GetRenderSize().height;
  const float top = container->GetContentOffsetPT().y + shift;
  const float margin = kNearViewMargin * height;
  low = top - margin;
  high = top + height + margin;
  return std::isfinite(low) && std::isfinite(high) && height >= 0.0f;
}

bool Unmoved(const Visual& visual) {
  return visual.GetTranslate() == Vector2(0.0f, 0.0f) && visual.GetScale() == Vector2(1.0f, 1.0f) &&
         visual.GetSkew() == Vector2(0.0f, 0.0f) && !visual.GetStoryboardInstance();
}

bool IsOwnElement(const Visual& visual) {
  const Corvane::ClassType* type = visual.GetClassType();
  return type == TextElement::GetStaticClassType() || type == BrushElement::GetStaticClassType() ||
         type == ImageElement::GetStaticClassType() || type == TabElement::GetStaticClassType();
}

}  // namespace

bool RichTextBox::RowIsNearView(const UIControl& row) const {
  float low = 0.0f, high = 0.0f;
  if (!NearBand(GetInnerScrolledContainter(), m_Shift, m_LineSpace, low, high)) return true;
  const float top = row.GetLayoutPoint().y;
  const float bottom = top + row.GetRenderSize().height;
  // A place that is no number is not known to lie away.
  return !(bottom <= low) && !(top >= high);
}

void RichTextBox::RowsNearView(size_t& first, size_t& end) const {
  const size_t count = size_t(GetLogicChildrenCount());
  first = 0;
  end = count;
  float low = 0.0f, high = 0.0f;
  if (!NearBand(GetInnerScrolledContainter(), m_Shift, m_LineSpace, low, high)) return;
  // The box placed each row below the one before it: the rows that lie
  // near the view are one run. Its ends are sought from where they were at
  // the last look, in steps that double: a view that moved a row reads a
  // few rows it just drew, not rows far off (cold, in a long log).
  const auto search = [this](size_t from, size_t to, size_t hint, auto before) {
    hint = std::clamp(hint, from, to);
    size_t step = 1;
    if (hint < to && before(*GetLogicChild(int(hint)))) {
      from = hint + 1;
      while (from < to && before(*GetLogicChild(int(std::min(to, hint + step) - 1)))) {
        from = std::min(to, hint + step);
        step *= 2;
      }
      to = std::min(to, hint + step);
    } else {
      to = hint;
      while (to > from && !before(*GetLogicChild(int(to - std::min(to - from, step))))) {
        to -= std::min(to - from, step);
        step *= 2;
      }
      from = to - std::min(to - from, step);
    }
    while (from < to) {
      const size_t middle = from + (to - from) / 2;
      if (before(*GetLogicChild(int(middle)))) from = middle + 1;
      else to = middle;
    }
    return from;
  };
  first = search(0, count, m_NearFirst, [low](const UIControl& row) {
    return row.GetLayoutPoint().y + row.GetRenderSize().height <= low;
  });
  end = search(first, count, m_NearEnd, [high](const UIControl& row) { return !(row.GetLayoutPoint().y >= high); });
}

bool RichTextBox::MayLeaveView(const UIControl& row) const {
  // A press under way may be dragging the rows, or hold one.
  const UISystem* ui = UISystem::Instance();
  if (ui && ui->GetLeftButtonDown()) return false;
  if (row.GetClassType() != CombinedElement::GetStaticClassType() || !Unmoved(row)) return false;
  for (auto child = row.GetVisualChildrenBegin(); child != row.GetVisualChildrenEnd(); ++child) {
    const Visual& element = **child;
    if (!IsOwnElement(element) || !Unmoved(element) || element.GetVisualChildrenBegin() != element.GetVisualChildrenEnd())
      return false;
  }
  if (const Desktop* desktop = Desktop::Of(const_cast<RichTextBox*>(this))) {
    for (const UIControl* control : {desktop->GetCaptureControl(), desktop->GetKeyFocusControl(),
                                     desktop->GetFocusControl(), desktop->GetHaveMouseControl()}) {
      if (control && (control == &row || control->GetVisualParent() == &row)) return false;
    }
  }
  return true;
}

void RichTextBox::BringRowIn(UIControl& row) {
  ScrolledContainer* container = GetInnerScrolledContainter();
  if (container && row.GetVisualParent() != container) Visual::InsertChildAt(container, &row, true);
}

void RichTextBox::SendRowOut(UIControl& row) {
  ScrolledContainer* container = GetInnerScrolledContainter();
  const auto held = std::find(m_HeldRows.begin(), m_HeldRows.end(), &row);
  if (!container || row.GetVisualParent() != container) {
    if (held != m_HeldRows.end()) m_HeldRows.erase(held);
    return;
  }
  if (MayLeaveView(row)) {
    if (held != m_HeldRows.end()) m_HeldRows.erase(held);
    Visual::RemoveChildAt(container, &row);
    // Out of sight its drawing waits in memory for nothing: a log of
    // thousands of rows keeps that of the few it shows.
    row.ReleaseRenderCache();
    for (auto child = row.GetVisualChildrenBegin(); child != row.GetVisualChildrenEnd(); ++child)
      if (UIControl* element = CastIfKindOf(child->Get())) element->ReleaseRenderCache();
  } else if (held == m_HeldRows.end()) {
    m_HeldRows.emplace_back(&row);
  }
}

void RichTextBox::KeepRowsNearView() {
  if (!GetInnerScrolledContainter()) return;
  // Taking a row out of the container or putting it back runs no handler:
  // the rows stay as they are through the look.
  const size_t count = size_t(GetLogicChildrenCount());
  size_t first = 0, end = 0;
  RowsNearView(first, end);
  const auto near = [first, end](size_t i) { return i >= first && i < end; };
  if (!m_NearKnown) {
    m_HeldRows.clear();
    for (size_t i = 0; i < count; ++i) {
      UIControl& row = *GetLogicChild(int(i));
      if (near(i)) BringRowIn(row);
      else SendRowOut(row);
    }
  } else {
    const size_t wasFirst = std::min(m_NearFirst, count), wasEnd = std::min(m_NearEnd, count);
    const size_t newFrom = std::min(m_NewRowsFrom, count);
    const auto stood = [wasFirst, wasEnd, newFrom](size_t i) { return (i >= wasFirst && i < wasEnd) || i >= newFrom; };
    for (size_t i = wasFirst; i < wasEnd; ++i)
      if (!near(i)) SendRowOut(*GetLogicChild(int(i)));
    for (size_t i = newFrom; i < count; ++i)
      if (!near(i) && !(i >= wasFirst && i < wasEnd)) SendRowOut(*GetLogicChild(int(i)));
    for (size_t i = first; i < end; ++i)
      if (!stood(i)) BringRowIn(*GetLogicChild(int(i)));
    // Rows that could not leave before may now.
    const std::vector<RefPointer<UIControl>> held(m_HeldRows);
    for (const RefPointer<UIControl>& row : held) {
      if (row->GetLogicParent() != this || RowIsNearView(*row)) {
        const auto at = std::find(m_HeldRows.begin(), m_HeldRows.end(), row);
        if (at != m_HeldRows.end()) m_HeldRows.erase(at);
      } else {
        SendRowOut(*row);
      }
    }
  }
  m_NearFirst = first;
  m_NearEnd = end;
  m_NewRowsFrom = count;
  m_NearKnown = true;
}

void RichTextBox::UpdateScrollBar() {
  ShowContentRange(Rect(0.0f, 0.0f, 0.0f, m_Bottom));
  const RefPointer<ScrollBar> bar(GetInnerVScrollBar());
  if (!bar) return;
  // Content that fits scrolls nowhere: its bar's range is 0 alone, and the
  // bar brings its position back to it, or rows would sit out of sight with
  // no bar to bring them back.
  if (bar->GetVisibility() != Visibility::Visible) bar->SetMaxMinimum(0.0f, 0.0f);
}

// --- tag text -----------------------------------------------------------------------------------------------------

namespace {

// The fonts and colours the open tags chose (the innermost last).
struct TagScope {
  std::vector<const IFont*> fonts{nullptr};
  std::vector<QuadColor> colours{QuadColor()};
};

constexpr size_t kKnownTagColours = 16;

// The colour a tag's text names, from the box's list of those already
// read (a text always reads the same), which it joins while there is room.
QuadColor TagColour(std::vector<std::pair<std::string, QuadColor>>& known, std::string_view value) {
  for (const auto& [text, colour] : known)
    if (text == value) return colour;
  const QuadColor colour = Corvane::Converter::String2QuadColor(std::string(value));
  if (known.size() < kKnownTagColours) known.emplace_back(value, colour);
  return colour;
}

// A float attribute of a tag; `absent` when the tag has none (`text` is
// null), 0 when it reads as no finite number.
float TagFloat(const char* text, float absent) {
  if (!text) return absent;
  return FiniteOrZero(std::strtof(text, nullptr));
}

// A text node of tag text as the box shows it: each run of white space one
// space, kept at the text's ends; a character reference to U+0000 ("&#0;")
// names no character.
WString RunText(std::string_view utf8) {
  WString text = Corvane::StringUtil::Utf8ToUtf16(utf8.data(), utf8.size());
  auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
  size_t kept = 0;
  bool inRun = false;
  for (const char16_t c : text) {
    if (c == u'\0') continue;
    if (blank(c)) {
      if (!inRun) text[kept++] = u' ';
      inRun = true;
      continue;
    }
    inRun = false;
    text[kept++] = c;
  }
  text.resize(kept);
  return text;
}

}  // namespace

bool RichTextBox::Parser(const std::string& text) {
  const KeepAlive alive(*this);
  XmlLimits limits;
  limits.m_MaxDepth = kUIDocumentMaxDepth;
  limits.m_MaxBytes = size_t(kUIDocumentMaxBytes);
  limits.m_Utf8 = true;
  // Chat text is read in one pass where it stands; whatever that reader
  // declines goes through TinyXML, whose document the nodes then point into.
  // Chat text comes line after line: the box keeps its reader, whose lists
  // and store keep their room, unless the text was a long one. A parse
  // started inside this one (none is now) would make a reader of its own.
  std::unique_ptr<TagTextReader> tags = std::move(m_Tags);
  if (!tags) tags = std::make_unique<TagTextReader>();
  TiXmlDocument document;
  std::string why;
  // White space read whole: a text keeps the space at its tags' edges, and
  // a space alone between two tags stays (ParseNodes makes each run one).
  // What TinyXML reads instead comes as its setting gives it.
  const bool read = tags->Read(text.data(), text.size(), limits, TagTextReader::WhiteSpace::AllKept) ||
                    tags->Parse(document, text, limits, why);
  if (!read) Corvane::PrintErrorLine("RichTextBox.Parser: " + why);
  const bool parsed = read && ParseNodes(*tags);
  if (text.size() <= kKeptReaderText && !m_Tags) m_Tags = std::move(tags);
  return parsed;
}

bool RichTextBox::ParseNodes(const TagTextReader& tags) {
  const std::vector<TagNode>& nodes = tags.Nodes();
  size_t i = 0;
  while (i < nodes.size() && nodes[i].kind != TagNode::kOpen) ++i;
  if (i == nodes.size()) return true;
  const size_t rootEnd = nodes[i].close;
  TagScope scope;
  std::vector<const IFont*>& fonts = scope.fonts;
  std::vector<QuadColor>& colours = scope.colours;
  UISystem* ui = UISystem::Instance();
  // What each open element inside the root pushed, taken back at its end.
  enum class Pushed : uint8_t { kNothing, kFont, kColour };
  std::vector<Pushed> pushed;
  for (++i; i < rootEnd; ++i) {
    const TagNode& node = nodes[i];
    if (node.kind == TagNode::kText) {
      AddTextElement(true, RunText(node.text), colours.back(), fonts.back());
      continue;
    }
    if (node.kind == TagNode::kClose) {
      if (pushed.back() == Pushed::kFont) fonts.pop_back();
      if (pushed.back() == Pushed::kColour) colours.pop_back();
      pushed.pop_back();
      continue;
    }
    const std::string_view name = node.text;
    const char* value = tags.Attribute(node, "value");
    Pushed what = Pushed::kNothing;
    if (name == "font") {
      // A name that names no font is told, as in a paragraph of a file.
      fonts.push_back(value ? FontNamed(value) : nullptr);
      what = Pushed::kFont;
    } else if (name == "color") {
      colours.push_back(TagColour(m_TagColours, value ? value : ""));
      what = Pushed::kColour;
    } else if (name == "text") {
      if (value && *value)
        AddTextElement(true, Corvane::StringUtil::Utf8ToUtf16(value, std::strlen(value)), colours.back(), fonts.back());
    } else if (name == "image") {
      if (!value) return false;
      Image* image = ui ? ui->FindImage(value) : nullptr;
      if (!image && ui) {
        if (StaysBelowWorkingPath(value))
          image = ui->CreateFileImage(value, value, Rect());
        else
          Corvane::PrintErrorLine(std::string("RichTextBox.Parser: image file outside the working path: ") + value);
      }
      AppendImage(image);
    } else if (name == "brush") {
      if (const Brush* brush = Converter::String2Brush(value ? value : ""))
        AppendBrushEx(brush, Size(TagFloat(tags.Attribute(node, "width"), kTagBrushSide),
                                  TagFloat(tags.Attribute(node, "height"), kTagBrushSide)));
    } else if (name == "br") {
      float height = 0.0f;
      if (value) {
        height = FiniteOrZero(std::strtof(value, nullptr));
      } else if (const IFont* font = FontOrDefault(fonts.back())) {
        height = font->GetLineHeight();
      }
      AddNewLine(height);
    } else {
      // Any other element is skipped with what it holds.
      i = node.close;
      continue;
    }
    pushed.push_back(what);
  }
  return true;
}

// --- layout files ---------------------------------------------------------------------------------------------------

void RichTextBox::LoadChildNodesXML(const TiXmlElement* element) {
  if (!element) return;
  const KeepAlive alive(*this);
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Value();
    if (std::strcmp(name, kPropertysElement) == 0) LoadPropertySubscribersXML(child);
    else if (std::strcmp(name, kEventsElement) == 0) LoadEventSubscribersXML(child);
    else if (std::strcmp(name, kInnerControlElement) == 0) LoadInnerControlsXML(child);
    else if (std::strcmp(name, kParagraphElement) == 0) LoadParagraph(child);
    else {
      const XmlWarningPlace at(child);
      CORVANE_THROW(UnknownElementText(kIllegalChild, child,
                                       {kPropertysElement, kEventsElement, kInnerControlElement, kParagraphElement}));
    }
  }
}

void RichTextBox::LoadParagraph(const TiXmlElement* paragraph) {
  bool continues = false;
  for (const TiXmlElement* child = paragraph->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Value();
    // The failures of an element name where it stands.
    const XmlWarningPlace at(child);
    if (!name || !*name) CORVANE_THROW(kEmptyParagraphChild);
    if (std::strcmp(name, "Text") == 0) {
      const char* text = child->Attribute("Text");
      const char* colour = child->Attribute("Color");
      const char* font = child->Attribute("Font");
      Push(std::make_unique<LogicTextElement>(
          continues, Corvane::StringUtil::Utf8ToUtf16(text ? text : ""),
          colour ? QuadColor(UIValue::Color::Read(colour)) : QuadColor(), font ? FontNamed(font) : nullptr));
    } else if (std::strcmp(name, "Image") == 0) {
      const char* image = child->Attribute("Image");
      if (!image) CORVANE_THROW(kImageWithoutImage);
      Push(std::make_unique<LogicImageElement>(continues, Converter::String2Image(image)));
    } else if (std::strcmp(name, "Brush") == 0) {
      const char* brush = child->Attribute("Brush");
      if (!brush) CORVANE_THROW(kBrushWithoutBrush);
      const char* size = child->Attribute("Size");
      if (!size) CORVANE_THROW(kBrushWithoutSize);
      Push(std::make_unique<LogicBrushElement>(continues, Converter::String2Brush(brush),
                                               Corvane::Converter::String2Size(size)));
    } else {
      UIControlManager* manager = UIControlManager::Instance();
      const RefPointer<UIControl> control(manager ? manager->CreateControl(name) : nullptr);
      if (!control) {
        Corvane::PrintErrorLine(std::string("RichTextBox.Paragraph: no control type ") + name + ", skipped");
        continue;
      }
      control->LoadXML(child);
      Push(std::make_unique<LogicUIControlElement>(continues, control.Get()));
    }
    continues = true;
  }
}

void RichTextBox::SaveSubscribersAndChildrenXML(TiXmlElement* element) {
  SavePropertySubscribersXML(element);
  SaveEventSubscribersXML(element);
}

}  // namespace Glimmet
