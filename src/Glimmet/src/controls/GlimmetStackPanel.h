// The two layout panels. A StackPanel puts its children one after another
// in a column (Vertical) or a row (Horizontal), Space apart inside its
// Border, aligns each across the stacking direction, and with AutoSize sets
// its own Size to fit them. A WrapPanel fills rows (Horizontal) or columns
// (Vertical) and opens a new one before a child that would cross its
// Border, aligns the children inside their line, and with AutoSize grows
// its render size across the wrapping direction.
//
// Children keep their declared size along the stacking or wrapping
// direction; Hidden children take no room, Collapsed ones take their full
// room. Any child's request for a layout places every child again, since
// each place depends on the siblings before it. A changed value places the
// children again at the next update; a value that is no finite number is
// refused and the panel keeps the one it had.
#pragma once

#include "GlimmetPanel.h"

namespace Glimmet {

class StackPanel : public Panel {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Panel)

 public:
  enum : uint64_t {
    FLAG_AUTO_SIZE = FLAG_CLASS_BIT27,
  };
  static constexpr uint64_t kClassFlags = Panel::kClassFlags | FLAG_AUTO_SIZE;
  static_assert(ClassBitsFree<Panel>(FLAG_AUTO_SIZE), "StackPanel's bit is Container's");

  StackPanel();
  ~StackPanel() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  static UIDeclaration ms_Declaration;

  // With AutoSize, the size the children need along the stacking direction
  // (Border included) and the declared size across it, placed by the
  // control's margin and layout.
  void CalculateChildLayout(const Corvane::Rect& available, Corvane::Vector2& position,
                            Corvane::Size& size) override;
  void ArrangeChildren() override;
  // Every child again.
  void ArrangeChild(UIControl* child) override;

  const Corvane::Rect& GetBorder() const { return m_Border; }
  void SetBorder(const Corvane::Rect& border);
  Orientation::TYPE GetOrientation() const { return m_Orientation; }
  // Vertical or Horizontal; any other value throws Exception and stores
  // nothing.
  void SetOrientation(Orientation::TYPE orientation);
  float GetSpace() const { return m_Space; }
  void SetSpace(float space);
  Alignment::TYPE GetAlignment() const { return m_Alignment; }
  void SetAlignment(Alignment::TYPE alignment);
  bool GetAutoSize() const { return HasFlag(FLAG_AUTO_SIZE); }
  void SetAutoSize(bool autoSize);

  // The child of a Vertical stack on whose line `point` (in the stack's
  // space) lies: the last child laid out (not Hidden) that starts at or
  // above it, so that the Space below a row is that row's. Null above the
  // first, for a Horizontal stack and for a point that is no number. `at`
  // gets the point in the child's space (below its box when the point lies
  // in the Space after it, or past the last child), and `last` whether no
  // laid-out child follows it.
  UIControl* ChildOnLine(const Corvane::Vector2& point, Corvane::Vector2& at, bool& last);

 private:
  // The resize list ArrangeChildren keeps between passes.
  std::vector<Resized> m_Resized;
  Corvane::Rect m_Border;
  Orientation::TYPE m_Orientation = Orientation::Vertical;
  float m_Space = 5.0f;
  Alignment::TYPE m_Alignment = Alignment::None;
};

struct StackPanelProperty {
  static UIValueProperty<UIValue::Rect, &StackPanel::GetBorder, &StackPanel::SetBorder> Border;
  static UIValueProperty<UIValue::Orientation, &StackPanel::GetOrientation, &StackPanel::SetOrientation> Orientation;
  static UIValueProperty<UIValue::Real, &StackPanel::GetSpace, &StackPanel::SetSpace> Space;
  static UIValueProperty<UIValue::Alignment, &StackPanel::GetAlignment, &StackPanel::SetAlignment> Alignment;
  static UIValueProperty<UIValue::Bool, &StackPanel::GetAutoSize, &StackPanel::SetAutoSize> AutoSize;
};

class WrapPanel : public Panel {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Panel)

 public:
  enum : uint64_t {
    FLAG_AUTO_SIZE = FLAG_CLASS_BIT27,
  };
  static constexpr uint64_t kClassFlags = Panel::kClassFlags | FLAG_AUTO_SIZE;
  static_assert(ClassBitsFree<Panel>(FLAG_AUTO_SIZE), "WrapPanel's bit is Container's");

  WrapPanel();
  ~WrapPanel() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  static UIDeclaration ms_Declaration;

  // With AutoSize, the declared size grown across the wrapping direction to
  // hold the lines; the position is the declared size's.
  void CalculateChildLayout(const Corvane::Rect& available, Corvane::Vector2& position,
                            Corvane::Size& size) override;
  // A child first wider (taller) than what is left of its row (column)
  // opens a new line, also the first child: a child wider than the whole
  // panel comes below an empty line. An orientation other than the two
  // places nothing: every child stays at (0, 0).
  void ArrangeChildren() override;
  void ArrangeChild(UIControl* child) override;

  const Corvane::Rect& GetBorder() const { return m_Border; }
  void SetBorder(const Corvane::Rect& border);
  Orientation::TYPE GetOrientation() const { return m_Orientation; }
  void SetOrientation(Orientation::TYPE orientation);
  float GetVSpace() const { return m_VSpace; }
  void SetVSpace(float space);
  float GetHSpace() const { return m_HSpace; }
  void SetHSpace(float space);
  Alignment::TYPE GetAlignment() const { return m_Alignment; }
  void SetAlignment(Alignment::TYPE alignment);
  bool GetAutoSize() const { return HasFlag(FLAG_AUTO_SIZE); }
  void SetAutoSize(bool autoSize);

 private:
  Corvane::Rect m_Border;
  Orientation::TYPE m_Orientation = Orientation::Vertical;
  float m_VSpace = 5.0f;
  float m_HSpace = 5.0f;
  Alignment::TYPE m_Alignment = Alignment::None;
};

struct WrapPanelProperty {
  static UIValueProperty<UIValue::Rect, &WrapPanel::GetBorder, &WrapPanel::SetBorder> Border;
  static UIValueProperty<UIValue::Orientation, &WrapPanel::GetOrientation, &WrapPanel::SetOrientation> Orientation;
  static UIValueProperty<UIValue::Real, &WrapPanel::GetVSpace, &WrapPanel::SetVSpace> VSpace;
  static UIValueProperty<UIValue::Real, &WrapPanel::GetHSpace, &WrapPanel::SetHSpace> HSpace;
  static UIValueProperty<UIValue::Alignment, &WrapPanel::GetAlignment, &WrapPanel::SetAlignment> Alignment;
  static UIValueProperty<UIValue::Bool, &WrapPanel::GetAutoSize, &WrapPanel::SetAutoSize> AutoSize;
};

}  // namespace Glimmet
