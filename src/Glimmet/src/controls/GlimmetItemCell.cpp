/*
 * Draws an item slot in three layers: the icon in the background, the cool-down cover in the
 * content, and the checked brush, count and label in the overlay. Setters store a value and mark
 * only the layers that show it, so a running cool-down rebuilds the content layer alone. Cooling
 * has no flag of its own: it lasts while CoolingTime is greater than CrossTime, which Update moves
 * forward. The two texts are laid out when their text or font changes, and Draw repeats that if a
 * font has dropped its glyphs. Observers and handlers can run inside setters, so those setters
 * keep the cell alive and store the new value before telling anyone.
 */
#include "GlimmetItemCell.h"

#include <cmath>
#include <utility>

#include "CorvaneConverter.h"
#include "GlimmetBrush.h"
#include "GlimmetControlFont.h"
#include "GlimmetConverter.h"
#include "GlimmetCoolingSweep.h"
#include "GlimmetImage.h"
#include "GlimmetOwnImage.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::Vector2;
using Corvane::WString;

namespace {

// Applied before a setter compares values: NaN is unequal even to itself, so it would pass the
// test for an unchanged value every time.
float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ItemCell);

// Has to come before the event and the rows, which are built with it in the order written here.
UIDeclaration ItemCell::ms_Declaration{"ItemCell"};
UIEventHandle ItemCell::CheckChangedEvent{ms_Declaration, "ItemCell::CheckChangedEvent"};
decltype(ItemCellProperty::Image) ItemCellProperty::Image{ItemCell::ms_Declaration, "Image"};
decltype(ItemCellProperty::CheckedBrush) ItemCellProperty::CheckedBrush{ItemCell::ms_Declaration, "CheckedBrush"};
decltype(ItemCellProperty::CoolingBrush) ItemCellProperty::CoolingBrush{ItemCell::ms_Declaration, "CoolingBrush"};
decltype(ItemCellProperty::CoolingTime) ItemCellProperty::CoolingTime{ItemCell::ms_Declaration, "CoolingTime"};
decltype(ItemCellProperty::Checked) ItemCellProperty::Checked{ItemCell::ms_Declaration, "Checked"};
decltype(ItemCellProperty::ItemNum) ItemCellProperty::ItemNum{ItemCell::ms_Declaration, "ItemNum"};
decltype(ItemCellProperty::IconMargin) ItemCellProperty::IconMargin{ItemCell::ms_Declaration, "IconMargin"};
decltype(ItemCellProperty::ItemNumFont) ItemCellProperty::ItemNumFont{ItemCell::ms_Declaration, "ItemNumFont"};
decltype(ItemCellProperty::ItemNumTextColor) ItemCellProperty::ItemNumTextColor{
    ItemCell::ms_Declaration, "ItemNumTextColor"};
decltype(ItemCellProperty::TextFont) ItemCellProperty::TextFont{ItemCell::ms_Declaration, "TextFont"};
decltype(ItemCellProperty::Text) ItemCellProperty::Text{ItemCell::ms_Declaration, "Text"};
decltype(ItemCellProperty::TextColor) ItemCellProperty::TextColor{ItemCell::ms_Declaration, "TextColor"};

ItemCell::ItemCell() {
  Flags() &= ~kClassFlags;
  // Both lines are laid out at once so that the first Draw has them; a count of 0 gets a layout
  // too, though it is not drawn.
  UpdateItemNumLayout();
  UpdateTextLayout();
}

// The pointer's own destructor would drop only the reference; the image use is counted separately
// and is given back here.
ItemCell::~ItemCell() { StoreImageUse(m_Image, nullptr); }

// --- texts -----------------------------------------------------------------------------------------------------

void ItemCell::Line::Layout(const IFont* own, const WString& text) {
  // A line left without a font is never stale, so Draw does not try it again; the next text or
  // font change or OnResetDevice does.
  const IFont* drawing = FontOrDefault(own);
  if (!drawing) {
    // No font at all: nothing to draw, and no glyphs of an old font kept.
    *this = Line();
    return;
  }
  layout = drawing->LayoutText(text);
  font = const_cast<IFont*>(drawing);
  // Read after LayoutText, so that a generation moved on by the layout itself would not make the
  // new line stale at once.
  generation = drawing->GetGlyphGeneration();
}

void ItemCell::UpdateItemNumLayout() {
  m_ItemNumLine.Layout(m_ItemNumFont.Get(), Corvane::Converter::String2WString(Converter::Int2String(m_ItemNum),
                                                                               Corvane::Converter::CP_UTF8));
  Flags() |= FLAG_OVERLAY_DIRTY;
}

void ItemCell::UpdateTextLayout() {
  m_TextLine.Layout(m_TextFont.Get(), m_Text);
  Flags() |= FLAG_OVERLAY_DIRTY;
}

void ItemCell::SetText(const std::string& utf8) {
  SetWideText(Corvane::Converter::String2WString(utf8, Corvane::Converter::CP_UTF8));
}

void ItemCell::SetWideText(const WString& text) {
  if (text == m_Text) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  // Set together with the new text before observers run, so an observer calling GetText gets the
  // new text and not the old copy.
  Flags() |= FLAG_TEXT_STALE;
  m_Text = text;
  NotifyPropertyObservers(ItemCellProperty::Text);
  // Lays out m_Text rather than the argument: if an observer has set yet another text meanwhile,
  // the line still matches what is stored.
  UpdateTextLayout();
}

// Returns a reference to the member, whose contents are replaced by the first call after a text
// change; copy it to keep the old text.
const std::string& ItemCell::GetText() {
  if (HasFlag(FLAG_TEXT_STALE)) {
    m_TextUtf8 = Corvane::Converter::WString2String(m_Text, Corvane::Converter::CP_UTF8);
    Flags() &= ~uint64_t(FLAG_TEXT_STALE);
  }
  return m_TextUtf8;
}

// --- cool-down -------------------------------------------------------------------------------------------------

void ItemCell::StartCooling() {
  // Taken before the early return, so a restart at time 0 still picks up a changed CoolingTime.
  // With 5 seconds, the angle after 2 seconds is 2/5 of kCoolingTurn.
  m_SweepSpeed = m_CoolingTime > 0.0f ? kCoolingTurn / m_CoolingTime : 0.0f;
  if (m_CrossTime == 0.0f) return;
  m_CrossTime = 0.0f;
  Flags() |= FLAG_CONTENT_DIRTY;
  InvalidateUpdate(this);
}

void ItemCell::StopCooling() {
  if (m_CrossTime == kNotCooling) return;
  m_CrossTime = kNotCooling;
  Flags() |= FLAG_CONTENT_DIRTY;
  InvalidateUpdate(this);
}

// Leaves the pace alone and asks for an update, since a cell that was not cooling may not have one
// coming. NaN becomes 0, which starts the cover from its beginning when CoolingTime is positive.
void ItemCell::SetCrossTime(float seconds) {
  seconds = FiniteOrZero(seconds);
  if (seconds == m_CrossTime) return;
  m_CrossTime = seconds;
  Flags() |= FLAG_CONTENT_DIRTY;
  InvalidateUpdate(this);
}

// A pace fixed by StartCooling wins over the current CoolingTime. Started at 5 seconds and then
// changed to 10, the angle reaches kCoolingTurn after 5 seconds while IsinCooling holds until 10.
float ItemCell::GetSweepSpeed() const {
  if (m_SweepSpeed > 0.0f) return m_SweepSpeed;
  // Resumed through CrossTime before any StartCooling: a pace of 0 would
  // hold the whole cell covered until the end.
  return m_CoolingTime > 0.0f ? kCoolingTurn / m_CoolingTime : 0.0f;
}

void ItemCell::Update(float dt) {
  const KeepAlive alive(*this);
  UIControl::Update(dt);
  // Tested before the time moves on, so the step that ends the cool-down still marks the content.
  // From 4.99 of 5 seconds, a step of 0.02 gives 5.01 and the layer is rebuilt without the cover;
  // the update asked for by that step then returns here.
  if (!IsinCooling()) return;
  InvalidateUpdate(this);
  m_CrossTime += dt;
  Flags() |= FLAG_CONTENT_DIRTY;
}

// --- properties ------------------------------------------------------------------------------------------------

void ItemCell::SetImageObject(const Glimmet::Image* image) {
  const KeepAlive alive(*this);
  if (StoreShownImage(*this, m_Image, image, ItemCellProperty::Image)) Flags() |= FLAG_BACKGROUND_DIRTY;
}

void ItemCell::SetImage(const std::string& name) { SetImageObject(Converter::String2Image(name)); }

void ItemCell::SetCheckedBrush(const Brush* brush) {
  if (StoreHeldBrush(m_CheckedBrush, brush, ItemCellProperty::CheckedBrush)) Flags() |= FLAG_OVERLAY_DIRTY;
}

void ItemCell::SetCoolingBrush(const Brush* brush) {
  if (StoreHeldBrush(m_CoolingBrush, brush, ItemCellProperty::CoolingBrush)) Flags() |= FLAG_CONTENT_DIRTY;
}

// A cool-down that ran out leaves CrossTime near its end, say 5.01, so raising CoolingTime to 8
// makes the cell cool again. After StopCooling it does not, because kNotCooling is still far
// greater.
void ItemCell::SetCoolingTime(float seconds) {
  seconds = FiniteOrZero(seconds);
  if (seconds == m_CoolingTime) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_CoolingTime = seconds;
  NotifyPropertyObservers(ItemCellProperty::CoolingTime);
  Flags() |= FLAG_CONTENT_DIRTY;
  // A longer time may start the cover again (CrossTime already set).
  if (IsinCooling()) InvalidateUpdate(this);
}

void ItemCell::SetChecked(bool checked) {
  if (checked == GetChecked()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  if (checked) Flags() |= FLAG_CHECKED;
  else Flags() &= ~uint64_t(FLAG_CHECKED);
  // An observer that sets the value back causes a whole nested change, with its own event, before
  // the event below is raised. Handlers should read GetChecked for the current state.
  NotifyPropertyObservers(ItemCellProperty::Checked);
  Flags() |= FLAG_OVERLAY_DIRTY;
  UIControlEventArgs args(this);
  RaiseEvent(CheckChangedEvent, &args);
}

void ItemCell::SetItemNum(int count) {
  if (count == m_ItemNum) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_ItemNum = count;
  NotifyPropertyObservers(ItemCellProperty::ItemNum);
  UpdateItemNumLayout();
}

void ItemCell::SetIconMargin(const Rect& given) {
  const Rect margin(FiniteOrZero(given.left), FiniteOrZero(given.top), FiniteOrZero(given.right),
                    FiniteOrZero(given.bottom));
  if (margin == m_IconMargin) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_IconMargin = margin;
  NotifyPropertyObservers(ItemCellProperty::IconMargin);
  // The margin places the icon as well as the count and label, so two layers are marked; the
  // cooling cover spans the whole cell and is not affected.
  Flags() |= FLAG_BACKGROUND_DIRTY | FLAG_OVERLAY_DIRTY;
}

void ItemCell::SetItemNumFontObject(const IFont* font) {
  // Compared with the cell's own font, which may be null, not with the default font the line may
  // be drawn with.
  if (font == m_ItemNumFont.Get()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  // Held by count, which a constant font still takes.
  m_ItemNumFont = const_cast<IFont*>(font);
  NotifyPropertyObservers(ItemCellProperty::ItemNumFont);
  UpdateItemNumLayout();
}

void ItemCell::SetItemNumFont(const std::string& name) { SetItemNumFontObject(FontNamed(name)); }

void ItemCell::SetTextFontObject(const IFont* font) {
  if (font == m_TextFont.Get()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_TextFont = const_cast<IFont*>(font);
  NotifyPropertyObservers(ItemCellProperty::TextFont);
  UpdateTextLayout();
}

void ItemCell::SetTextFont(const std::string& name) { SetTextFontObject(FontNamed(name)); }

void ItemCell::SetItemNumTextColor(const QuadColor& colours) {
  // A colour is handed over only when the line is drawn, so the overlay is rebuilt but the text
  // needs no new layout.
  StoreProperty(m_ItemNumTextColor, colours, ItemCellProperty::ItemNumTextColor, FLAG_OVERLAY_DIRTY);
}

void ItemCell::SetTextColor(const QuadColor& colours) {
  StoreProperty(m_TextColor, colours, ItemCellProperty::TextColor, FLAG_OVERLAY_DIRTY);
}

// --- drawing ---------------------------------------------------------------------------------------------------

void ItemCell::Draw(float opacity, const Rect* clip) {
  // Done before UIControl::Draw, because a new layout marks the overlay dirty and the glyphs
  // should be renewed in this same draw.
  if (m_ItemNumLine.IsStale()) UpdateItemNumLayout();
  if (m_TextLine.IsStale()) UpdateTextLayout();
  UIControl::Draw(opacity, clip);
}

void ItemCell::OnResetDevice() {
  UpdateItemNumLayout();
  UpdateTextLayout();
}

void ItemCell::BuildBackgroundLayer() {
  DrawBackground();
  if (!m_Image) return;
  const Corvane::Size& size = GetRenderSize();
  const Corvane::Size image = m_Image->GetSize();
  const Rect& m = m_IconMargin;
  // The sides of the margin are distances inward from each edge: 4 all round in a 40 x 40 cell
  // puts the icon from (4, 4) to (36, 36). Corners run top left, bottom left, top right, bottom
  // right, and texCoords, in image pixels, must keep the same order.
  const Vector2 positions[4] = {{m.left, m.top},
                                {m.left, size.height - m.bottom},
                                {size.width - m.right, m.top},
                                {size.width - m.right, size.height - m.bottom}};
  const Vector2 texCoords[4] = {{0.0f, 0.0f}, {0.0f, image.height}, {image.width, 0.0f}, {image.width, image.height}};
  GetRenderCache()->AddElement(RenderCache::Background, positions, texCoords, QuadColor(), m_Image.Get(), false);
}

void ItemCell::BuildContentLayer() {
  // Adds nothing once the time is up, which is how the cover disappears when the layer is rebuilt.
  if (!IsinCooling() || !m_CoolingBrush) return;
  DrawCoolingCover(*m_CoolingBrush, GetRenderSize(), GetVertexColor(), m_CrossTime * GetSweepSpeed(),
                   GetRenderCache()->GetElementList(RenderCache::Content));
}

void ItemCell::BuildOverlayLayer() {
  const Corvane::Size& size = GetRenderSize();
  RenderCache& cache = *GetRenderCache();
  // Added before the texts, so the count and label come after the brush in the layer.
  if (GetChecked() && m_CheckedBrush)
    m_CheckedBrush->Draw(Rect(0.0f, 0.0f, size.width, size.height), GetVertexColor(),
                         cache.GetElementList(RenderCache::Overlay));
  const Rect& m = m_IconMargin;
  if (m_ItemNum > 0 && m_ItemNumLine.font) {
    const TextLineLayout& count = m_ItemNumLine.layout;
    // Right-aligned by the measured width, so a longer number grows to the left. In a 40 x 40 cell
    // with margins of 4, a count 10 wide and 12.4 high goes to x 26 and y 23.6, rounded to 24.
    const Vector2 at(size.width - m.right - count.m_Width, std::round(size.height - m.bottom - count.m_Height));
    m_ItemNumLine.font->DrawText(cache, RenderCache::Overlay, count, at, m_ItemNumTextColor);
  }
  if (!m_Text.empty() && m_TextLine.font)
    m_TextLine.font->DrawText(cache, RenderCache::Overlay, m_TextLine.layout,
                              Vector2(std::round(m.left), std::round(m.top)), m_TextColor);
}

}  // namespace Glimmet
