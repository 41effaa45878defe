// The pointer the user interface draws itself: one image control that
// follows the mouse and is drawn after the active desktop. Its hot point
// (a fraction of its size) is the user interface's record of where the
// pointer is: the desktop delivers presses, releases and wheel steps there.
// While it draws an image the system's own pointer is hidden, through a
// hook the application installs (the user interface knows no window).
#pragma once

#include "CorvaneSingleton.h"
#include "CorvaneVector.h"
#include "GlimmetImageElement.h"

namespace Glimmet {

class MouseCursor : public ImageElement, public Corvane::Singleton<MouseCursor> {
 public:
  // Not made by a factory: it takes ImageElement's class tables itself.
  MouseCursor();
  // Shows the system pointer again.
  ~MouseCursor() override;

  using Corvane::Singleton<MouseCursor>::Instance;

  // Its row of the catalogue (UIMouseCursorProperty), bound by the control
  // manager.
  static UIDeclaration ms_Declaration;

  const Corvane::Vector2& GetHotPoint() const { return m_HotPoint; }
  // Moves the pointer position the cursor reports, not the cursor.
  void SetHotPointVector(const Corvane::Vector2& hotPoint);
  void SetHotPoint(float x, float y) { SetHotPointVector(Corvane::Vector2(x, y)); }
  // Translate + Size x HotPoint.
  Corvane::Vector2 GetAbsHotPoint() const;
  // Moves the cursor so that its hot point lies on `point`.
  void SetAbsHotPointVector(const Corvane::Vector2& point);
  void SetAbsHotPoint(float x, float y) { SetAbsHotPointVector(Corvane::Vector2(x, y)); }

  // Draws like any image element; the system pointer is hidden while this
  // draws an image, shown otherwise.
  void RenderClipped(float opacity, const Corvane::Rect* clip) override;

  // Shows or hides the system's pointer; null (the default) for none.
  using SystemPointerHook = void (*)(bool show);
  static void SetSystemPointerHook(SystemPointerHook hook) { ms_SystemPointerHook = hook; }

 private:
  void ShowSystemPointer(bool show);
  // Size x HotPoint.
  Corvane::Vector2 HotOffset() const;

  static inline SystemPointerHook ms_SystemPointerHook = nullptr;

  Corvane::Vector2 m_HotPoint;
  // The point SetAbsHotPointVector was last given, with the translate and
  // the hot point's offset it left: the point reads back as given while
  // both still stand.
  struct Placed {
    bool set = false;
    Corvane::Vector2 point, translate, offset;
  };
  Placed m_Placed;
  bool m_SystemPointerHidden = false;
};

// The hot point: notified on change, in no class table.
struct UIMouseCursorProperty {
  static UITweenProperty<UIValue::Vector2, &MouseCursor::GetHotPoint, &MouseCursor::SetHotPointVector> HotPoint;
};

}  // namespace Glimmet
