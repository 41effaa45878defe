// A user-interface control: a Visual placed by a layout. For now it carries
// what the user-interface camera reads of its owner (the render size its
// layout gave it), what the framework's keyboard-focus handlers read (its
// bits of the shared flag word) and the logic parent, and it places and
// hit-tests itself over its render size.
#pragma once

#include <cstdint>

#include "CorvaneRect.h"
#include "CorvaneVector.h"
#include "GlimmetVisual.h"

namespace Glimmet {

class UIControl : public Visual {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  UIControl() = default;
  ~UIControl() override = default;

  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Performs the pending layout so that the render size is current.
  virtual void ForceLayout() {}

  const Corvane::Size& GetRenderSize() const { return m_RenderSize; }
  const Corvane::Vector2& GetLayoutPoint() const { return m_LayoutPoint; }

  // The control's bits of the shared flag word (Visual's own below 0x800).
  // Controls that take keyboard input.
  static constexpr uint64_t kTakesKeyboardInput = 0x2000;
  uint64_t GetClassFlags() const { return GetFlags(); }

  // The control above this one in the logic tree (null at the top); it does
  // not hold a reference.
  UIControl* GetLogicParent() const { return m_LogicParent; }
  void SetLogicParent(UIControl* parent) { m_LogicParent = parent; }

  // Inside means 0 <= x < width and 0 <= y < height of the render size.
  bool HitTest(const Corvane::Vector2& point) override;
  // Scale and skew about the transform point of the render size, placed at
  // the layout point plus the translate.
  void UpdateTransform() override { BuildLocalTransform(m_LayoutPoint, m_RenderSize); }

 protected:
  // The layout's result: a new size moves the pivot.
  void SetRenderSize(const Corvane::Size& size);
  void SetClassFlag(uint64_t flag, bool on) { SetFlag(flag, on); }

 private:
  Corvane::Size m_RenderSize;
  Corvane::Vector2 m_LayoutPoint;
  UIControl* m_LogicParent = nullptr;
};

}  // namespace Glimmet
