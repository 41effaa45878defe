// The fifteen properties that UIControl adds to Visual's, as text: one class
// per property, each with its descriptor (the catalogue's row of owner
// "UIControl"), Get (the value's text form), Set (parse, then the
// control's setter, so that it compares, notifies and asks for layout or
// drawing as the setter does) and Interpolation (the text between two
// texts, for storyboard tweens). Layout files, styles, storyboards and the
// scripts' Get/SetPropertyValue all go through them.
#pragma once

#include <string>

#include "GlimmetUIProperty.h"

namespace Glimmet {

class UIControl;

struct UIControlProperty {
  // Binds every descriptor of owner "UIControl" to the classes below; the
  // control manager does it when it is made. Idempotent.
  static void BindOperations();

#define GLIMMET_CONTROL_PROPERTY(Property)                                                     \
  struct Property {                                                                            \
    static BoundUIProperty& Descriptor();                                                      \
    static std::string Get(const UIControl& control);                                          \
    static void Set(UIControl& control, const std::string& text);                              \
    static std::string Interpolation(const std::string& from, const std::string& to, float t); \
  };
  GLIMMET_CONTROL_PROPERTY(UID)
  GLIMMET_CONTROL_PROPERTY(Enable)
  GLIMMET_CONTROL_PROPERTY(Clip)
  // Its interpolation, component by component over "L:%f T:%f R:%f B:%f",
  // serves the controls' other rectangle properties too.
  GLIMMET_CONTROL_PROPERTY(Margin)
  GLIMMET_CONTROL_PROPERTY(HorizontalLayout)
  GLIMMET_CONTROL_PROPERTY(VerticalLayout)
  GLIMMET_CONTROL_PROPERTY(Background)
  GLIMMET_CONTROL_PROPERTY(Focusable)
  // Read only: Set does nothing.
  GLIMMET_CONTROL_PROPERTY(KeyboardFocused)
  GLIMMET_CONTROL_PROPERTY(MouseCaptured)
  GLIMMET_CONTROL_PROPERTY(Style)
  GLIMMET_CONTROL_PROPERTY(AllowDrag)
  GLIMMET_CONTROL_PROPERTY(AllowDrop)
  GLIMMET_CONTROL_PROPERTY(Tooltip)
  GLIMMET_CONTROL_PROPERTY(TooltipText)
#undef GLIMMET_CONTROL_PROPERTY
};

}  // namespace Glimmet
