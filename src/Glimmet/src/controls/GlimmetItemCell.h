// An inventory or skill slot: an icon inside a margin, a count in the lower
// right corner of the icon area, a label in its upper left corner, a brush
// over the whole cell while checked, and a cool-down cover that is taken
// off clockwise from twelve o'clock (drawn as the cooling button draws it).
// Scripts set the icon, texts and count and start the cool-down; the cell
// never toggles Checked itself.
//
// The sweep turns at the pace StartCooling fixed: a CoolingTime changed
// during a cool-down moves its end, not its pace, and the cover never turns
// past a whole turn. A cool-down entered by setting CrossTime without any
// StartCooling turns at the pace of the current CoolingTime. The icon is
// held by count and by one image use, given back when the cell goes; the
// brushes and fonts are held by count.
#pragma once

#include "CorvaneColor.h"
#include "CorvaneRect.h"
#include "CorvaneStringUtil.h"
#include "GlimmetFont.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class Brush;
class Image;

class ItemCell : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  enum : uint64_t {
    FLAG_CHECKED = FLAG_CLASS_BIT26,
    // The UTF-8 copy of the text must be rebuilt.
    FLAG_TEXT_STALE = FLAG_CLASS_BIT27,
  };
  // The class bits ItemCell and its bases take.
  static constexpr uint64_t kClassFlags = FLAG_CHECKED | FLAG_TEXT_STALE;
  static_assert(ClassBitsFree<UIControl>(kClassFlags), "ItemCell's bits are UIControl's");

  // CrossTime of a cell that is not cooling.
  static constexpr float kNotCooling = 10000000.0f;

  ItemCell();
  ~ItemCell() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (ItemCellProperty) and its event, bound by the
  // control manager. CheckChangedEvent carries UIControlEventArgs naming
  // the cell.
  static UIDeclaration ms_Declaration;
  static UIEventHandle CheckChangedEvent;

  // --- Visual's and UIControl's operations ------------------------------------------

  // UIControl's update; while cooling, the time moves on, the cover is drawn
  // again and the next update asked for. The end is silent.
  void Update(float dt) override;
  // Layouts whose font dropped its glyphs are made again first.
  void Draw(float opacity, const Corvane::Rect* clip) override;
  // The Background brush, then the icon stretched over the margin's inside.
  void BuildBackgroundLayer() override;
  // The cool-down cover while cooling; nothing without a cooling brush.
  void BuildContentLayer() override;
  // The checked brush, the count, the label.
  void BuildOverlayLayer() override;
  // Both texts laid out again.
  void OnResetDevice() override;

  // --- texts -------------------------------------------------------------------------

  // UTF-8, converted and handed to SetWideText.
  virtual void SetText(const std::string& utf8);
  virtual void SetWideText(const Corvane::WString& text);
  // UTF-8, rebuilt only after the text changed.
  const std::string& GetText();
  const Corvane::WString& GetWideText() const { return m_Text; }

  // --- cool-down ---------------------------------------------------------------------

  bool IsinCooling() const { return m_CoolingTime > m_CrossTime; }
  // Restarts from no time at the pace of the current CoolingTime.
  void StartCooling();
  // Ends a cool-down at once.
  void StopCooling();
  float GetCrossTime() const { return m_CrossTime; }
  // Moves within a cool-down (or into one); no observers. A value that is no
  // finite number counts as 0.
  void SetCrossTime(float seconds);
  // Radians per second of the cover's sweep as it is drawn.
  float GetSweepSpeed() const;

  // --- properties ----------------------------------------------------------------------

  const Image* GetImage() const { return m_Image.Get(); }
  // One use of the old image given back, one of the new taken (loaded).
  void SetImageObject(const Image* image);
  // The image UISystem::FindImage finds by that name, the empty image when
  // there is none.
  void SetImage(const std::string& name);
  const Brush* GetCheckedBrush() const { return m_CheckedBrush.Get(); }
  void SetCheckedBrush(const Brush* brush);
  const Brush* GetCoolingBrush() const { return m_CoolingBrush.Get(); }
  void SetCoolingBrush(const Brush* brush);
  float GetCoolingTime() const { return m_CoolingTime; }
  // A value that is no finite number counts as 0 (no cool-down).
  void SetCoolingTime(float seconds);
  bool GetChecked() const { return HasFlag(FLAG_CHECKED); }
  // Raises CheckChangedEvent after a change.
  void SetChecked(bool checked);
  int GetItemNum() const { return m_ItemNum; }
  void SetItemNum(int count);
  const Corvane::Rect& GetIconMargin() const { return m_IconMargin; }
  // Sides that are no finite number count as 0.
  void SetIconMargin(const Corvane::Rect& margin);
  const IFont* GetItemNumFont() const { return m_ItemNumFont.Get(); }
  void SetItemNumFontObject(const IFont* font);
  // The font of that name, none when there is none.
  void SetItemNumFont(const std::string& name);
  const Corvane::QuadColor& GetItemNumTextColor() const { return m_ItemNumTextColor; }
  void SetItemNumTextColor(const Corvane::QuadColor& colours);
  const IFont* GetTextFont() const { return m_TextFont.Get(); }
  void SetTextFontObject(const IFont* font);
  void SetTextFont(const std::string& name);
  const Corvane::QuadColor& GetTextColor() const { return m_TextColor; }
  void SetTextColor(const Corvane::QuadColor& colours);

  // The laid-out count and label (empty lines while no font is there).
  const TextLineLayout& GetItemNumLayout() const { return m_ItemNumLine.layout; }
  const TextLineLayout& GetTextLayout() const { return m_TextLine.layout; }

 private:
  // One line of text laid out by its font, or by the default font.
  struct Line {
    TextLineLayout layout;
    // The font the glyphs belong to, and its glyph generation then.
    Corvane::RefPointer<IFont> font;
    uint32_t generation = 0;

    void Layout(const IFont* own, const Corvane::WString& text);
    bool IsStale() const { return font && font->GetGlyphGeneration() != generation; }
  };

  void UpdateItemNumLayout();
  void UpdateTextLayout();

  Corvane::RefPointer<Image> m_Image;
  Corvane::RefPointer<Brush> m_CheckedBrush;
  Corvane::RefPointer<Brush> m_CoolingBrush;
  float m_CoolingTime = 5.0f;
  int m_ItemNum = 0;
  Corvane::Rect m_IconMargin{0.0f, 0.0f, 0.0f, 0.0f};
  Corvane::RefPointer<IFont> m_ItemNumFont;
  Corvane::QuadColor m_ItemNumTextColor;
  Corvane::RefPointer<IFont> m_TextFont;
  Corvane::WString m_Text;
  std::string m_TextUtf8;
  Corvane::QuadColor m_TextColor;

  float m_CrossTime = kNotCooling;
  // Radians per second; 0 until the first StartCooling.
  float m_SweepSpeed = 0.0f;
  Line m_ItemNumLine;
  Line m_TextLine;
};

// ItemCell's rows of the catalogue.
struct ItemCellProperty {
  static UIValueProperty<UIValue::Image, &ItemCell::GetImage, &ItemCell::SetImageObject> Image;
  static UIValueProperty<UIValue::Brush, &ItemCell::GetCheckedBrush, &ItemCell::SetCheckedBrush> CheckedBrush;
  static UIValueProperty<UIValue::Brush, &ItemCell::GetCoolingBrush, &ItemCell::SetCoolingBrush> CoolingBrush;
  static UIValueProperty<UIValue::Real, &ItemCell::GetCoolingTime, &ItemCell::SetCoolingTime> CoolingTime;
  static UIValueProperty<UIValue::Bool, &ItemCell::GetChecked, &ItemCell::SetChecked> Checked;
  static UIValueProperty<UIValue::Int, &ItemCell::GetItemNum, &ItemCell::SetItemNum> ItemNum;
  static UIValueProperty<UIValue::Rect, &ItemCell::GetIconMargin, &ItemCell::SetIconMargin> IconMargin;
  static UIValueProperty<UIValue::Font, &ItemCell::GetItemNumFont, &ItemCell::SetItemNumFontObject> ItemNumFont;
  static UITweenProperty<UIValue::QuadColor, &ItemCell::GetItemNumTextColor, &ItemCell::SetItemNumTextColor>
      ItemNumTextColor;
  static UIValueProperty<UIValue::Font, &ItemCell::GetTextFont, &ItemCell::SetTextFontObject> TextFont;
  static UIValueProperty<UIValue::String, &ItemCell::GetText, &ItemCell::SetText> Text;
  static UITweenProperty<UIValue::QuadColor, &ItemCell::GetTextColor, &ItemCell::SetTextColor> TextColor;
};

}  // namespace Glimmet
