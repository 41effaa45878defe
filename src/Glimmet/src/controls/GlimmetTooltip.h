// Tooltips: panels the desktop shows beside the control under the pointer.
// A Tooltip knows the control it describes (TargetControl), waits HoverTime
// after Show, fades in over FadeTime, stays DisplayTime, fades out over
// FadeTime and then stays Visible at opacity 0 until the desktop or a
// script hides it. Just before it shows it raises FillDataEvent, so a
// script can fill it from its target, and docks beside the target.
//
// NormalTooltip stacks rows (CombinedElements) in an inner StackPanel:
// text breaks into rows below MaxWidth, images, brushes and controls make
// rows of their own or join the last one. SimpleTooltip fills itself with
// the target's ToolTipText; every desktop makes one as its default
// tooltip. NormalTooltipContainer sets NormalTooltips side by side on the
// roomier side of its target.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CorvaneColor.h"
#include "GlimmetPanel.h"
#include "GlimmetUIEnums.h"

namespace Glimmet {

class Brush;
class CombinedElement;
struct GlyphEntry;
class IFont;
class Image;
class StackPanel;
struct TextLineLayout;

class Tooltip : public Panel {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Panel)

 public:
  enum TooltipState : int { Waiting = 0, Shown = 1, FadingIn = 2, FadingOut = 3, Hidden = 4 };
  // The gap between a docked tooltip and its target.
  static constexpr float kDockGap = 5.0f;

  // Hidden, always on top, never picked.
  Tooltip();
  ~Tooltip() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  static UIDeclaration ms_Declaration;
  static UIEventHandle FillDataEvent;

  // Not picked, the tooltip keeps its rows from the pointer too: a row
  // under the pointer would take the hover from the target and close the
  // tooltip it belongs to. A script that turns Pick on gets them back.
  Visual* GetVisualChildAtPositionRecursive(const Corvane::Vector2& point) override;
  // Nowhere while not picked.
  PickReach ComputePickReach() override;

  // The layout step, then one step of the display cycle. Each phase that
  // goes on asks for the next frame's update; the time a phase overran by
  // is dropped when the next one starts.
  void Update(float dt) override;

  float GetHoverTime() const { return m_HoverTime; }
  void SetHoverTime(float seconds);
  float GetDisplayTime() const { return m_DisplayTime; }
  void SetDisplayTime(float seconds);
  float GetFadeTime() const { return m_FadeTime; }
  void SetFadeTime(float seconds);
  DockType::TYPE GetDockType() const { return m_DockType; }
  void SetDockType(DockType::TYPE dockType);

  // The control described. The tooltip watches it without holding it: the
  // target is often the tooltip's own ancestor (the desktop shows its
  // default tooltip for itself when nothing else lies under the pointer),
  // which a count would keep alive for ever. A target that has gone reads
  // as none, so a script never reaches a destroyed control.
  const UIControl* GetTargetControl() const { return m_Target.Get(); }
  void SetTargetControl(const UIControl* control) { m_Target.Reset(const_cast<UIControl*>(control)); }
  UIControl* GetTarget() const { return m_Target.Get(); }
  TooltipState GetState() const { return m_State; }
  void SetState(TooltipState state) { m_State = state; }

  // False hides it. True, with a target, restarts the display cycle at
  // opacity 0, shows it, fills it (OnFillData), lays it out and docks it;
  // nothing without a target.
  void Show(bool show);
  // Places the tooltip beside what shows of its target (DockingBoxOf) on
  // the side DockType names; on an axis where it would leave the active
  // desktop it moves to the other side, and inside where that side does
  // not fit either (DockBeside). It does not follow the target afterwards.
  virtual void UpdatePosition();
  // Raises "Tooltip::FillDataEvent" unless its events are muted.
  virtual void OnFillData(UIControlEventArgs& args) { RaiseEvent(FillDataEvent, &args); }
  // Opening: the target set, then Show. Closing: hidden, and the target
  // dropped (a closed tooltip keeps no control alive).
  bool OpenAsTooltip(UIControl* target) override;
  bool CloseAsTooltip() override;
  void ForgetTooltipTarget() override { SetTargetControl(nullptr); }

 protected:
  // The render size of the active desktop: the room a tooltip stays in.
  static Corvane::Size ScreenSize();

 private:
  void FadeIn(float dt);
  void FadeOut(float dt);
  void StoreTime(float& stored, float seconds, UIProperty& row);

  float m_HoverTime = 1.0f;
  float m_DisplayTime = 10.0f;
  float m_FadeTime = 1.0f;
  DockType::TYPE m_DockType = DockType::Bottom;
  TooltipState m_State = Hidden;
  float m_Timer = 0.0f;
  WatchedPointer<UIControl> m_Target{nullptr};
};

struct TooltipProperty {
  static UIValueProperty<UIValue::Real, &Tooltip::GetHoverTime, &Tooltip::SetHoverTime> HoverTime;
  static UIValueProperty<UIValue::Real, &Tooltip::GetDisplayTime, &Tooltip::SetDisplayTime> DisplayTime;
  static UIValueProperty<UIValue::Real, &Tooltip::GetFadeTime, &Tooltip::SetFadeTime> FadeTime;
  static UIValueProperty<UIValue::DockType, &Tooltip::GetDockType, &Tooltip::SetDockType> DockType;
};

class NormalTooltip : public Tooltip {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Tooltip)

 public:
  NormalTooltip();
  // Drops every row, then its inner panel.
  ~NormalTooltip() override;
  // Its rows' stack and the spare rows it keeps.
  bool Keeps(const Visual* visual) const override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  static UIDeclaration ms_Declaration;

  // Every row goes, and the width shrinks to the borders.
  void RemoveAllChildren() override;
  // A child is a logic child of the tooltip and a row of the inner panel.
  void InsertChild(Visual* child, bool front) override;
  void DetachChild(Visual* child) override;
  const Visual* ChildHome(const Visual* child) const override;
  void ForceLayout() override;
  // Stacks the rows; the tooltip's height becomes the stack's.
  void ArrangeChildren() override;
  void ArrangeChild(UIControl* child) override;

  // The inner panel's Border and Space.
  const Corvane::Rect& GetBorder() const;
  void SetBorder(const Corvane::Rect& border);
  float GetLineSpace() const;
  void SetLineSpace(float space);
  // Neither re-lays existing rows out.
  float GetMaxWidth() const { return m_MaxWidth; }
  void SetMaxWidth(float width);
  Alignment::TYPE GetAlignment() const { return m_Alignment; }
  void SetAlignment(Alignment::TYPE alignment);

  // Text becomes rows of the longest leading parts that stay below
  // MaxWidth (null font: the default font); Append first fills what room
  // the last row has left. A part too narrow for one character ends it.
  void AddText(const std::string& text, const Corvane::QuadColor& color, const IFont* font);
  void AppendText(const std::string& text, const Corvane::QuadColor& color, const IFont* font);
  // One item as a new row; Append puts it into the last row when it fits
  // the room left there. Null does nothing. The tooltip keeps the width of
  // its widest row, within MaxWidth.
  void AddImage(const Image* image);
  void AppendImage(const Image* image);
  void AddBrush(const Brush* brush, float width, float height) { AddBrushEx(brush, Corvane::Size(width, height)); }
  void AddBrushEx(const Brush* brush, const Corvane::Size& size);
  void AppendBrush(const Brush* brush, float width, float height) {
    AppendBrushEx(brush, Corvane::Size(width, height));
  }
  void AppendBrushEx(const Brush* brush, const Corvane::Size& size);
  void AddUIControl(UIControl* control);
  void AppendUIControl(UIControl* control);
  // An empty row of that height; the width stays.
  void AddNewSpaceLine(float height);
  // The script's Clear: this class's RemoveAllChildren.
  void Clear() { NormalTooltip::RemoveAllChildren(); }
  // What this class's RemoveAllChildren and then AddText leave, to the
  // last mark. Rows that are all the tooltip's own text rows, which
  // nothing else holds, take the new text where they stand (the surplus
  // goes out) instead of going out and coming back in, as long as nothing
  // could tell the two apart: nobody observes the tooltip's Size, the
  // spares have room for them all, and the text has no tab.
  void ReplaceWithText(const std::string& text, const Corvane::QuadColor& color, const IFont* font);

  StackPanel* GetContentPanel() const { return m_Content.Get(); }

 protected:
  // ReplaceWithText of a text in UTF-16 that is all ASCII without NUL or
  // tab, which its UTF-8 form converts back into unit for unit.
  void ReplaceWithPlainText(const Corvane::WString& text, const Corvane::QuadColor& color, const IFont* font);

 private:
  // A new row with the tooltip's Alignment, already added; null when no
  // row could be made.
  CombinedElement* NewRow();
  // The last row when it is an element row; null otherwise (a control
  // given with AddChild is no row to append to: the item starts a row).
  CombinedElement* LastRow() const;
  float Borders() const;
  float ContentWidth() const;
  // The content width becomes the widest of it and `width` (within
  // MaxWidth for item rows), the height stays.
  void KeepWidest(float width);
  // The last row when an item of that width fits the room MaxWidth leaves
  // in it; null when the item must start a row.
  CombinedElement* RowWithRoomFor(float itemWidth) const;
  // Keeps a row a clearing took out (held by `holds` counts) as a spare
  // when it is one and there is room.
  void KeepIfSpare(UIControl* child, int32_t holds);
  // ReplaceWithText's filling of the text in UTF-16, `wide`, the room the
  // last text left taken for it (which goes back afterwards); `tab` says
  // whether the text holds a tab.
  void ReplaceWithWide(Corvane::WString& wide, bool tab, const Corvane::QuadColor& color, const IFont* font);
  // AddText of the text in UTF-16, which nothing else can change.
  void AddWideText(const Corvane::WString& text, const Corvane::QuadColor& color, const IFont* font);
  // Whether every row stands in the stack in the order of the logic list
  // and is an own text row that may take a text where it stands.
  bool RowsRefillInPlace() const;
  // ReplaceWithText's filling where the rows stand, once RowsRefillInPlace
  // and the rest said it may, of the text in UTF-16 (no tab, not empty)
  // in the font `used`.
  void RefillRows(const Corvane::WString& text, const Corvane::QuadColor& color, const IFont* used);
  // The rows of `text` from `at` on, each below MaxWidth. The first
  // `standing` rows, own text rows turned into the order the spares would
  // give them out in, take the first pieces where they stand, and those
  // left over go out as a clearing takes them. The text is the caller's
  // own, which nothing else can change meanwhile.
  void AddTextRows(const Corvane::WString& text, size_t at, const Corvane::QuadColor& color, const IFont* font,
                   float& width, size_t standing);
  // The standing row `index` filled in place with the marks of its going
  // out and coming back in at the end.
  Corvane::RefPointer<CombinedElement> RefillStandingRow(size_t index, std::u16string_view piece,
                                                         const Corvane::QuadColor& color, const IFont* font,
                                                         TextLineLayout* line, uint32_t generation);
  // Whether a row of this text piece is a spare row filled again.
  bool WillRefill(std::u16string_view piece) const;
  // A row of one text piece, added: a spare row filled again when there is
  // one (taking `line`, the piece laid out in the font at that glyph
  // generation, when given, and handing the element's old line back in
  // it), else a new row. Null when no row could be made.
  Corvane::RefPointer<CombinedElement> TextRow(std::u16string_view piece, const Corvane::QuadColor& color,
                                               const IFont* font, TextLineLayout* line, uint32_t generation);

  // Text rows a clearing took out that nothing else holds or has ever seen
  // (no script can reach them, none ever held them), kept to take the next
  // texts: making and dropping a row and its element on every showing was
  // most of what showing a tooltip cost. A few only: rows beyond go.
  static constexpr size_t kMaxSpareRows = 16;
  std::vector<Corvane::RefPointer<CombinedElement>> m_SpareRows;
  // The glyph list the last text's rows were laid out in (an element hands
  // its old one back for the line it takes), so that the next text is laid
  // out without growing a list from nothing.
  std::vector<GlyphEntry> m_LineGlyphs;
  // The room the last replacing text took in UTF-16, for the next one.
  Corvane::WString m_WideText;
  // Counts the rows added and taken out: a walk that fills the rows where
  // they stand tells by it that a handler changed them meanwhile.
  uint32_t m_RowEdits = 0;

  Corvane::RefPointer<StackPanel> m_Content;
  float m_MaxWidth = 200.0f;
  Alignment::TYPE m_Alignment = Alignment::Bottom;
};

struct NormalTooltipProperty {
  static UIValueProperty<UIValue::Rect, &NormalTooltip::GetBorder, &NormalTooltip::SetBorder> Border;
  static UIValueProperty<UIValue::Real, &NormalTooltip::GetLineSpace, &NormalTooltip::SetLineSpace> LineSpace;
  static UIValueProperty<UIValue::Real, &NormalTooltip::GetMaxWidth, &NormalTooltip::SetMaxWidth> MaxWidth;
  static UIValueProperty<UIValue::Alignment, &NormalTooltip::GetAlignment, &NormalTooltip::SetAlignment> Alignment;
};

class SimpleTooltip : public NormalTooltip {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(NormalTooltip)

 public:
  SimpleTooltip();
  ~SimpleTooltip() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  static UIDeclaration ms_Declaration;

  // Null: the interface's default font.
  const IFont* GetFont() const { return m_Font.Get(); }
  void SetFont(const IFont* font);
  const Corvane::QuadColor& GetTextColor() const { return m_TextColor; }
  void SetTextColor(const Corvane::QuadColor& color);

  // The target's ToolTipText as rows, then FillDataEvent; a target without
  // text hides the tooltip and raises nothing.
  void OnFillData(UIControlEventArgs& args) override;

 private:
  Corvane::RefPointer<IFont> m_Font;
  Corvane::QuadColor m_TextColor{Corvane::Color(0xffffffffu)};
};

struct SimpleTooltipProperty {
  static UIValueProperty<UIValue::Font, &SimpleTooltip::GetFont, &SimpleTooltip::SetFont> Font;
  static UIValueProperty<UIValue::QuadColor, &SimpleTooltip::GetTextColor, &SimpleTooltip::SetTextColor> TextColor;
};

class NormalTooltipContainer : public Tooltip {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Tooltip)

 public:
  NormalTooltipContainer();
  ~NormalTooltipContainer() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  static UIDeclaration ms_Declaration;

  // Takes NormalTooltips (and SimpleTooltips) only; anything else is
  // ignored.
  void InsertChild(Visual* child, bool front) override;
  const Visual* ChildHome(const Visual* child) const override;
  // The children side by side, Space apart, the first nearest what shows
  // of the target, on the side of it with more room, inside the active
  // desktop.
  void UpdatePosition() override;

  // Only Space takes part in placing; the rest is kept for layouts.
  const Corvane::Rect& GetBorder() const { return m_Border; }
  void SetBorder(const Corvane::Rect& border);
  float GetSpace() const { return m_Space; }
  void SetSpace(float space);
  float GetLineSpace() const { return m_LineSpace; }
  void SetLineSpace(float space);
  float GetMaxWidth() const { return m_MaxWidth; }
  void SetMaxWidth(float width);
  Alignment::TYPE GetAlignment() const { return m_Alignment; }
  void SetAlignment(Alignment::TYPE alignment);

 private:
  template <typename T>
  void Store(T& stored, const T& value, UIProperty& row);

  Corvane::Rect m_Border;
  float m_Space = 5.0f;
  float m_LineSpace = 5.0f;
  float m_MaxWidth = 200.0f;
  Alignment::TYPE m_Alignment = Alignment::Bottom;
};

struct NormalTooltipContainerProperty {
  static UIValueProperty<UIValue::Rect, &NormalTooltipContainer::GetBorder, &NormalTooltipContainer::SetBorder> Border;
  static UIValueProperty<UIValue::Real, &NormalTooltipContainer::GetSpace, &NormalTooltipContainer::SetSpace> Space;
  static UIValueProperty<UIValue::Real, &NormalTooltipContainer::GetLineSpace, &NormalTooltipContainer::SetLineSpace>
      LineSpace;
  static UIValueProperty<UIValue::Real, &NormalTooltipContainer::GetMaxWidth, &NormalTooltipContainer::SetMaxWidth>
      MaxWidth;
  static UIValueProperty<UIValue::Alignment, &NormalTooltipContainer::GetAlignment,
                         &NormalTooltipContainer::SetAlignment>
      Alignment;
};

}  // namespace Glimmet
