#include "GlimmetCombinedElement.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "CorvaneConverter.h"
#include "CorvaneHotPath.h"
#include "GlimmetControlManager.h"
#include "GlimmetFont.h"
#include "GlimmetImageElement.h"
#include "GlimmetPanel.h"
#include "GlimmetTextElement.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;
using Corvane::WString;

namespace {

// What a tab element without a font advances the row, whatever its count.
constexpr float kTabAdvanceWithoutFont = 40.0f;
// A new element of the factory of the class's name, of that class; null
// when the factory gives none. The class is told by the class records,
// which every element keeps, rather than by a run-time cast. Nothing runs
// between the make and the test, so the element is held once, by its own
// class (each hold is a locked count).
template <class Element>
RefPointer<Element> MakeElement() {
  UIControlManager* manager = UIControlManager::Instance();
  const Corvane::ClassType* type = Element::GetStaticClassType();
  UIControl* made = manager ? manager->CreateControl(type) : nullptr;
  if (auto* element = static_cast<Element*>(UIControl::CastIfKindOf(made, type))) return RefPointer<Element>(element);
  // Another class's object goes with its first hold.
  const RefPointer<UIControl> dropped(made);
  return nullptr;
}

// A new text element in the font, its text given by `setText`, then its
// colours; null when the factory gives none. The font comes first: the
// text is then laid out once, in it.
template <class SetText>
RefPointer<TextElement> MakeTextElement(const IFont* font, const QuadColor& colours, SetText setText) {
  RefPointer<TextElement> element = MakeElement<TextElement>();
  if (!element) return element;
  element->SetFontObject(font);
  setText(*element);
  element->SetTextColor(colours);
  return element;
}

// The row's one child when it is a text element (of that class itself).
// In line in the tests a tooltip runs on its rows at every showing.
inline TextElement* LoneTextElement(const UIControl& row) {
  if (row.GetLogicChildrenCount() != 1 || row.GetVisualChildrenCount() != 1) return nullptr;
  UIControl* child = row.GetLogicChildrenBegin()->Get();
  if (child != row.GetVisualChildrenBegin()->Get() || child->GetClassType() != TextElement::GetStaticClassType())
    return nullptr;
  return static_cast<TextElement*>(child);
}

// Whether a row marked with `ownFlag` is held `holds` times and by nothing
// that has seen it, holding only its text element, which its two lists
// alone hold and nothing has seen.
inline bool HoldsOnlyText(const UIControl& row, uint64_t ownFlag, int32_t holds) {
  if (!row.HasFlag(ownFlag) || row.GetRefCount() != holds || row.IsWatched()) return false;
  const TextElement* element = LoneTextElement(row);
  return element && element->GetRefCount() == 2 && !element->IsWatched() && element->GetVisualChildrenCount() == 0;
}

}  // namespace

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(CombinedElement);

UIDeclaration CombinedElement::ms_Declaration{"CombinedElement"};
decltype(CombinedElementProperty::Alignment) CombinedElementProperty::Alignment{
    CombinedElement::ms_Declaration, "Alignment"};
decltype(CombinedElementProperty::Space) CombinedElementProperty::Space{CombinedElement::ms_Declaration, "Space"};

CombinedElement::CombinedElement() = default;

CombinedElement::~CombinedElement() = default;

// --- properties ------------------------------------------------------------------------------------------------

void CombinedElement::StoreAlignment(Alignment::TYPE alignment) {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_Alignment = alignment;
  NotifyPropertyObservers(CombinedElementProperty::Alignment);
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

void CombinedElement::SetSpace(float space) {
  if (space == m_Space || !IsFiniteValue(space)) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_Space = space;
  NotifyPropertyObservers(CombinedElementProperty::Space);
  ArrangeChildren();
}

// --- adding ----------------------------------------------------------------------------------------------------

Script::HeldResult<TextElement> CombinedElement::AddText(const std::string& utf8, const QuadColor& colours,
                                                        const IFont* font) {
  Script::HeldResult<TextElement> result;
  AppendText(Corvane::Converter::String2WString(utf8, Corvane::Converter::CP_UTF8), colours, font, &result);
  return result;
}

void CombinedElement::AddTextElements(const WString& text, const QuadColor& colours, const IFont* font) {
  AppendText(text, colours, font, nullptr);
}

void CombinedElement::AppendText(const WString& text, const QuadColor& colours, const IFont* font,
                                 Script::HeldResult<TextElement>* held) {
  const KeepAlive alive(*this);
  const size_t tabs = std::min(text.find_first_not_of(u'\t'), text.size());
  if (tabs > 0) {
    if (const RefPointer<TabElement> tab = MakeElement<TabElement>()) {
      tab->SetFont(font);
      tab->SetTabCount(int(std::min<size_t>(tabs, size_t(INT32_MAX))));
      Append(tab.Get());
    }
  }
  // The tab's handlers may have destroyed the row: nothing more goes in.
  if (tabs == text.size() || IsReleasedDuringWalk()) return;
  const RefPointer<TextElement> element = MakeTextElement(font, colours, [&text, tabs](TextElement& made) {
    if (tabs == 0)
      made.SetWideText(text);
    else
      made.SetWideText(text.substr(tabs));
  });
  if (!element) return;
  // Watched before the row's handlers run: they may let it go.
  if (held) *held = Script::HeldResult<TextElement>(element.Get());
  Append(element.Get());
}

void CombinedElement::AddTextLine(WString text, const QuadColor& colours, const IFont* font,
                                  const TextLineLayout& line, uint32_t generation) {
  if (text.empty() || text[0] == u'\t') return AddTextElements(text, colours, font);
  const KeepAlive alive(*this);
  const RefPointer<TextElement> element = MakeTextElement(font, colours, [&](TextElement& made) {
    made.SetWideTextLaidOut(std::move(text), line, generation);
  });
  if (element) Append(element.Get());
}

Script::HeldResult<BrushElement> CombinedElement::AddBrush(const Brush* brush, float width, float height) {
  return AddBrushEx(brush, Size(width, height));
}

Script::HeldResult<BrushElement> CombinedElement::AddBrushEx(const Brush* brush, const Size& size) {
  Script::HeldResult<BrushElement> result;
  AppendBrush(brush, size, &result);
  return result;
}

void CombinedElement::AppendBrush(const Brush* brush, const Size& size, Script::HeldResult<BrushElement>* held) {
  const KeepAlive alive(*this);
  const RefPointer<BrushElement> element = MakeElement<BrushElement>();
  if (!element) return;
  element->SetBrush(brush);
  element->SetSizeValue(size);
  if (held) *held = Script::HeldResult<BrushElement>(element.Get());
  Append(element.Get());
}

Script::HeldResult<ImageElement> CombinedElement::AddImage(const Image* image) {
  Script::HeldResult<ImageElement> result;
  AppendImage(image, &result);
  return result;
}

void CombinedElement::AppendImage(const Image* image, Script::HeldResult<ImageElement>* held) {
  if (!image) return;
  const KeepAlive alive(*this);
  const RefPointer<ImageElement> element = MakeElement<ImageElement>();
  if (!element) return;
  element->SetImageObject(const_cast<Image*>(image));
  if (held) *held = Script::HeldResult<ImageElement>(element.Get());
  Append(element.Get());
}

UIControl* CombinedElement::AddUIControl(UIControl* control) {
  if (!control) return nullptr;
  const KeepAlive alive(*this);
  // Kept, not held: a refused control nothing owns stays as it came.
  const KeepAlive keepControl(*control);
  Append(control);
  // Refused (the row itself, one of its ancestors), taken away again by a
  // handler, or in a row a handler let go (the control goes with it): not
  // the row's to hand back.
  return control->GetLogicParent() == this && !control->IsReleasedDuringWalk() && !IsReleasedDuringWalk() ? control
                                                                                                          : nullptr;
}

void CombinedElement::Append(UIControl* child) {
  AddChild(child, true);
  // A refused child (the row itself, an ancestor) is none of the row's.
  if (child->GetLogicParent() != this) return;
  // Strictly taller only: an equal height changes nothing.
  const Size& own = GetSize();
  const float height = child->GetSize().height;
  if (own.height < height) SetSizeValue(Size(own.width, height));
  ArrangeRow(child);
}

// --- text rows made again -------------------------------------------------------------------------------------

TextElement* CombinedElement::OnlyTextElement() const { return LoneTextElement(*this); }

bool CombinedElement::IsSpareTextRow(int32_t ownerHolds) const {
  return !GetVisualParent() && !GetLogicParent() && GetClassType() == GetStaticClassType() &&
         HoldsOnlyOwnText(ownerHolds);
}

CORVANE_HOT_PATH
bool CombinedElement::AreOwnTextRowsIn(const UIControl& owner, const Visual& panel) {
  const size_t count = size_t(owner.GetLogicChildrenCount());
  if (count == 0 || size_t(panel.GetVisualChildrenCount()) != count) return false;
  // The owner asks on every showing: one walk over both lists, each row's
  // tests in line.
  const UIControl* first = owner.GetLogicChildrenBegin()->Get();
  const int zOrder = first->GetZOrder();
  const bool onTop = first->GetAlwaysOnTop();
  auto shown = panel.GetVisualChildrenBegin();
  for (auto it = owner.GetLogicChildrenBegin(), end = owner.GetLogicChildrenEnd(); it != end; ++it, ++shown) {
    const UIControl* child = it->Get();
    // An own text row is of the row class itself; the two lists it stands
    // in hold it.
    if (child != shown->Get() || child->GetClassType() != GetStaticClassType() || child->GetZOrder() != zOrder ||
        child->GetAlwaysOnTop() != onTop)
      return false;
    if (child->GetLogicParent() != &owner || child->GetVisualParent() != &panel ||
        !HoldsOnlyText(*child, FLAG_OWN_TEXT_ROW, 2))
      return false;
  }
  return true;
}

bool CombinedElement::HoldsOnlyOwnText(int32_t holds) const { return HoldsOnlyText(*this, FLAG_OWN_TEXT_ROW, holds); }

CORVANE_HOT_PATH
TextElement* CombinedElement::RefillText(std::u16string_view text, const QuadColor& colours, const IFont* font,
                                         TextLineLayout* laidOut, uint32_t generation) {
  if (text.empty() || text[0] == u'\t' || !HasFlag(FLAG_OWN_TEXT_ROW)) return nullptr;
  const RefPointer<TextElement> element(LoneTextElement(*this));
  if (!element) return nullptr;
  const KeepAlive alive(*this);
  // What a new row starts with and its first add marks.
  Data().size = Size(0.0f, 0.0f);
  Flags() |= FLAG_NEEDS_LAYOUT | FLAG_LAYERS_DIRTY | FLAG_CHILDREN_CHANGED;
  element->SetFontObject(font);
  if (laidOut)
    element->SwapWideTextLaidOut(text, *laidOut, generation);
  else
    element->SetWideText(WString(text));
  element->SetTextColor(colours);
  InvalidateUpdate(this);
  // As after the first add: the element, the row's one child, is placed.
  // The add grows the row to the element's height and then to its extent:
  // told to nobody, the second step alone leaves the same.
  // Nothing runs between this test and the placing.
  if (!WouldNotifyObservers(UIVisualProperty::Size)) {
    PlaceOnlyChild(*element);
    return element.Get();
  }
  const float height = element->GetSize().height;
  if (0.0f < height) SetSizeValue(Size(0.0f, height));
  ArrangeRow(element.Get());
  return element.Get();
}

// --- layout ----------------------------------------------------------------------------------------------------

CORVANE_HOT_PATH
Size CombinedElement::MeasureRow() const {
  Size extent(0.0f, 0.0f);
  for (auto it = GetLogicChildrenBegin(); it != GetLogicChildrenEnd(); ++it) {
    const UIControl* child = it->Get();
    if (child->GetVisibility() == Visibility::Hidden) continue;
    const Size& size = child->GetSize();
    extent.width += size.width + m_Space;
    extent.height = std::max(extent.height, size.height);
  }
  return extent;
}

CORVANE_HOT_PATH
void CombinedElement::CalculateChildLayout(const Rect& available, Vector2& position, Size& size) {
  const Size& own = GetSize();
  ComputeLayoutRect(this, available, own.width, own.height, position, size);
  size = MeasureRow();
  MarkLaidOut();
}

float CombinedElement::TabAdvance(const TabElement& tab, float x) const {
  const IFont* font = tab.GetFont();
  if (!font) return kTabAdvanceWithoutFont;
  const int count = tab.GetTabCount();
  if (count <= 0) return 0.0f;
  const float scale = GetScaleX();
  const float width = font->GetTabWidth(scale);
  // Stops that do not move forward (a space of no advance, a font of size
  // 0, a mirrored row) advance nothing: there is no next stop to find.
  if (!(width > 0.0f) || !std::isfinite(width)) return 0.0f;
  const float first = font->GetTabPos(x, scale, 0.0f);
  return (first - x) + float(count - 1) * width;
}

void CombinedElement::ArrangeChildren() { ArrangeRow(nullptr); }

void CombinedElement::ArrangeRow(UIControl* appended) {
  const KeepAlive alive(*this);
  const Size extent = MeasureRow();
  SetSizeValue(extent);
  if (IsReleasedDuringWalk()) return;
  const float rowHeight = extent.height;
  float x = 0.0f;
  // A row grows by one child at a time: when the children before the new
  // one stand where the walk below would leave them, it would only move
  // them to (0, 0) and back, and the new one is all there is to place.
  if (appended && StandsArranged(*appended, rowHeight, x)) {
    PlaceInRow(*appended, rowHeight, x, nullptr);
    return;
  }
  // Over a held copy: a child told of its new render size runs handlers,
  // which may change the row or take a child away.
  const LogicChildList children(GetLogicChildrenBegin(), GetLogicChildrenEnd());
  x = 0.0f;
  for (const RefPointer<UIControl>& held : children) {
    UIControl* child = held.Get();
    if (child->GetLogicParent() != this) continue;
    if (!PlaceInRow(*child, rowHeight, x, &x)) return;
  }
}

CORVANE_HOT_PATH
Vector2 CombinedElement::RowPoint(float x, float rowHeight, float childHeight) const {
  switch (m_Alignment) {
    case Alignment::Center: return Vector2(x, RoundHalfAway(0.5f * (rowHeight - childHeight)));
    case Alignment::Top: return Vector2(x, 0.0f);
    case Alignment::Bottom: return Vector2(x, RoundHalfAway(rowHeight - childHeight));
    default: return Vector2(0.0f, 0.0f);
  }
}

float CombinedElement::RowAdvance(const UIControl& child, float x) const {
  // Nearly every child of a row is a text element, whose class answers
  // without the walk up the class chain.
  const Corvane::ClassType* type = child.GetClassType();
  if (type != TextElement::GetStaticClassType() && type->IsKindOf(TabElement::GetStaticClassType()))
    return TabAdvance(static_cast<const TabElement&>(child), x);
  return child.GetRenderSize().width + m_Space;
}

CORVANE_HOT_PATH
bool CombinedElement::PlaceInRow(UIControl& child, float rowHeight, float x, float* next) {
  if (child.GetVisibility() == Visibility::Hidden) {
    child.MarkLaidOut();
    return true;
  }
  child.SetLayoutPoint(Vector2(0.0f, 0.0f));
  child.SetRenderSize(child.GetSize());
  child.MarkLaidOut();
  if (IsReleasedDuringWalk()) return false;
  if (child.GetLogicParent() != this) return true;
  // Left, Right and None leave the child at (0, 0).
  if (m_Alignment == Alignment::Center || m_Alignment == Alignment::Top || m_Alignment == Alignment::Bottom)
    child.SetLayoutPoint(RowPoint(x, rowHeight, child.GetRenderSize().height));
  if (next) *next = x + RowAdvance(child, x);
  return true;
}

CORVANE_HOT_PATH
void CombinedElement::PlaceOnlyChild(UIControl& child) {
  // The element's handlers may have changed the row meanwhile.
  if (GetLogicChildrenCount() != 1 || child.GetLogicParent() != this) return ArrangeRow(&child);
  // ArrangeRow's steps for a lone child, which stands arranged before it
  // is placed, with the Size stored as its setter stores it.
  const Size extent = MeasureRow();
  if (!HasFlag(FLAG_SIZE_LOCK) && extent != GetSize()) {
    Data().size = extent;
    Flags() |= FLAG_NEEDS_LAYOUT;
    InvalidateUpdate(this);
  }
  PlaceInRow(child, extent.height, 0.0f, nullptr);
}

bool CombinedElement::StandsArranged(const UIControl& last, float rowHeight, float& x) const {
  if (last.GetLogicParent() != this || GetLogicChildrenCount() == 0 || GetLogicChildrenRBegin()->Get() != &last)
    return false;
  x = 0.0f;
  for (auto it = GetLogicChildrenBegin(), end = std::prev(GetLogicChildrenEnd()); it != end; ++it) {
    const UIControl& child = **it;
    // What the walk would change: a layout it would mark done, a render
    // size it would set, a place it would move the child to.
    if (child.GetLogicParent() != this || child.HasFlag(FLAG_NEEDS_LAYOUT)) return false;
    if (child.GetVisibility() == Visibility::Hidden) continue;
    const Size& size = child.GetSize();
    if (child.GetRenderSize() != size || child.GetLayoutPoint() != RowPoint(x, rowHeight, size.height)) return false;
    x += RowAdvance(child, x);
  }
  return true;
}

void CombinedElement::ArrangeChild(UIControl*) { ArrangeChildren(); }

}  // namespace Glimmet
