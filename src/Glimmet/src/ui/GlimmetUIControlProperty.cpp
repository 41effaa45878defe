/*
 * Gives UIControl's values a text form. Each property class reads the control through its typed
 * getter and turns the value into a string, or parses a string and hands the result to the typed
 * setter. BindOperations puts these functions into a table of UIPropertyOps and gives each row to
 * the catalogue descriptor of the same property, so code that holds only a descriptor can reach
 * them. The descriptors are looked up by name on first use and then kept, so the catalogue must be
 * able to answer before that.
 */
#include "GlimmetUIControlProperty.h"

#include "GlimmetConverter.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUIControl.h"
#include "GlimmetVisualProperty.h"

namespace Glimmet {

namespace {

const char* const kOwner = "UIControl";

BoundUIProperty& Find(const char* name) {
  // Every row of owner "UIControl" is in the catalogue: a miss is a build
  // fault.
  return *UIPropertyCatalogue::Find(kOwner, name);
}

// Get and Set go in as template arguments, so each property has its own pair of plain function
// pointers and the table needs no state. Interpolation is taken directly, since it works on two
// texts and sees no control.
template <typename P>
UIPropertyOps OpsOf() {
  return UIPropertyOps{&CheckedPropertyGet<UIControl, &P::Get>, &CheckedPropertySet<UIControl, &P::Set>,
                       &P::Interpolation};
}

}  // namespace

// Descriptors by their rows' names, and the properties whose tween is the
// step to the target.
#define GLIMMET_CONTROL_DESCRIPTOR(Property, row)                                                             \
  BoundUIProperty& UIControlProperty::Property::Descriptor() {                                              \
    static BoundUIProperty& descriptor = Find(row);                                                         \
    return descriptor;                                                                                      \
  }
// Margin must stay out of the step list: it defines its own Interpolation further down, and a
// second definition would not compile.
#define GLIMMET_CONTROL_STEP(Property)                                                                        \
  std::string UIControlProperty::Property::Interpolation(const std::string& from, const std::string& to,      \
                                                         float t) {                                          \
    return UIVisualProperty::StepInterpolation(from, to, t);                                                 \
  }
// The string, not the class name, is the key of the lookup. They differ for HorizontalLayout
// ("HLayout") and VerticalLayout ("VLayout"), so renaming a class is harmless to the catalogue
// while changing a string is not.
GLIMMET_CONTROL_DESCRIPTOR(UID, "UID")
GLIMMET_CONTROL_DESCRIPTOR(Enable, "Enable")
GLIMMET_CONTROL_DESCRIPTOR(Clip, "Clip")
GLIMMET_CONTROL_DESCRIPTOR(Margin, "Margin")
GLIMMET_CONTROL_DESCRIPTOR(HorizontalLayout, "HLayout")
GLIMMET_CONTROL_DESCRIPTOR(VerticalLayout, "VLayout")
GLIMMET_CONTROL_DESCRIPTOR(Background, "Background")
GLIMMET_CONTROL_DESCRIPTOR(Focusable, "Focusable")
GLIMMET_CONTROL_DESCRIPTOR(KeyboardFocused, "KeyboardFocused")
GLIMMET_CONTROL_DESCRIPTOR(MouseCaptured, "MouseCaptured")
GLIMMET_CONTROL_DESCRIPTOR(Style, "Style")
GLIMMET_CONTROL_DESCRIPTOR(AllowDrag, "AllowDrag")
GLIMMET_CONTROL_DESCRIPTOR(AllowDrop, "AllowDrop")
GLIMMET_CONTROL_DESCRIPTOR(Tooltip, "Tooltip")
GLIMMET_CONTROL_DESCRIPTOR(TooltipText, "TooltipText")
GLIMMET_CONTROL_STEP(UID)
GLIMMET_CONTROL_STEP(Enable)
GLIMMET_CONTROL_STEP(Clip)
GLIMMET_CONTROL_STEP(HorizontalLayout)
GLIMMET_CONTROL_STEP(VerticalLayout)
GLIMMET_CONTROL_STEP(Background)
GLIMMET_CONTROL_STEP(Focusable)
GLIMMET_CONTROL_STEP(KeyboardFocused)
GLIMMET_CONTROL_STEP(MouseCaptured)
GLIMMET_CONTROL_STEP(Style)
GLIMMET_CONTROL_STEP(AllowDrag)
GLIMMET_CONTROL_STEP(AllowDrop)
GLIMMET_CONTROL_STEP(Tooltip)
GLIMMET_CONTROL_STEP(TooltipText)
#undef GLIMMET_CONTROL_DESCRIPTOR
#undef GLIMMET_CONTROL_STEP

void UIControlProperty::BindOperations() {
  // Static because the descriptors are given the addresses of these rows, which have to stay valid
  // after this function returns.
  static const UIPropertyOps kOps[] = {
      OpsOf<UID>(),         OpsOf<Enable>(),           OpsOf<Clip>(),           OpsOf<Margin>(),
      OpsOf<HorizontalLayout>(), OpsOf<VerticalLayout>(), OpsOf<Background>(),  OpsOf<Focusable>(),
      OpsOf<KeyboardFocused>(), OpsOf<MouseCaptured>(), OpsOf<Style>(),         OpsOf<AllowDrag>(),
      OpsOf<AllowDrop>(),   OpsOf<Tooltip>(),          OpsOf<TooltipText>(),
  };
  // Paired with kOps by position: index 3 is Margin in both. All entries have the same type, so a
  // swapped pair compiles and binds one property's functions to another's name; a new property
  // goes at the same place in both lists.
  BoundUIProperty* const descriptors[] = {
      &UID::Descriptor(),         &Enable::Descriptor(),         &Clip::Descriptor(),
      &Margin::Descriptor(),      &HorizontalLayout::Descriptor(), &VerticalLayout::Descriptor(),
      &Background::Descriptor(),  &Focusable::Descriptor(),      &KeyboardFocused::Descriptor(),
      &MouseCaptured::Descriptor(), &Style::Descriptor(),        &AllowDrag::Descriptor(),
      &AllowDrop::Descriptor(),   &Tooltip::Descriptor(),        &TooltipText::Descriptor(),
  };
  // Catches an entry added to one list only (both hold 15 now), not a difference in order.
  static_assert(sizeof(kOps) / sizeof(kOps[0]) == sizeof(descriptors) / sizeof(descriptors[0]));
  // A second call passes the same addresses again, so repeating it binds nothing new.
  for (size_t i = 0; i < sizeof(kOps) / sizeof(kOps[0]); ++i) descriptors[i]->BindOperations(&kOps[i]);
}

// --- identity, state bits ------------------------------------------------------------

std::string UIControlProperty::UID::Get(const UIControl& c) { return c.GetUID(); }
// UID, Style, Tooltip and TooltipText are texts already and cross without a converter.
void UIControlProperty::UID::Set(UIControl& c, const std::string& text) { c.SetUID(text); }

// Through the descriptor the change always reaches the children.
std::string UIControlProperty::Enable::Get(const UIControl& c) { return Converter::Bool2String(c.GetEnable()); }
void UIControlProperty::Enable::Set(UIControl& c, const std::string& text) {
  // A property text carries one value, so the second argument is fixed here. Code that must leave
  // the children alone has to call SetEnable itself.
  c.SetEnable(Converter::String2Bool(text), true);
}

std::string UIControlProperty::Clip::Get(const UIControl& c) { return Converter::Bool2String(c.GetClip()); }
void UIControlProperty::Clip::Set(UIControl& c, const std::string& text) { c.SetClip(Converter::String2Bool(text)); }

std::string UIControlProperty::Focusable::Get(const UIControl& c) {
  return Converter::Bool2String(c.GetFocusable());
}
void UIControlProperty::Focusable::Set(UIControl& c, const std::string& text) {
  c.SetFocusable(Converter::String2Bool(text));
}

// The desktop's input routing owns these two: files and styles cannot.
std::string UIControlProperty::KeyboardFocused::Get(const UIControl& c) {
  return Converter::Bool2String(c.IsKeyboardFocused());
}
// The empty body has to exist: OpsOf takes the address of Set for every property in the table. A
// text written here is dropped without an error, and Get goes on reporting the real focus.
void UIControlProperty::KeyboardFocused::Set(UIControl&, const std::string&) {}

std::string UIControlProperty::MouseCaptured::Get(const UIControl& c) {
  return Converter::Bool2String(c.IsMouseCapture());
}
void UIControlProperty::MouseCaptured::Set(UIControl&, const std::string&) {}

std::string UIControlProperty::AllowDrag::Get(const UIControl& c) { return Converter::Bool2String(c.GetAllowDrag()); }
void UIControlProperty::AllowDrag::Set(UIControl& c, const std::string& text) {
  c.SetAllowDrag(Converter::String2Bool(text));
}

std::string UIControlProperty::AllowDrop::Get(const UIControl& c) { return Converter::Bool2String(c.GetAllowDrop()); }
void UIControlProperty::AllowDrop::Set(UIControl& c, const std::string& text) {
  c.SetAllowDrop(Converter::String2Bool(text));
}

// --- layout --------------------------------------------------------------------------------

std::string UIControlProperty::Margin::Get(const UIControl& c) { return Converter::Rect2String(c.GetMargin()); }
void UIControlProperty::Margin::Set(UIControl& c, const std::string& text) {
  c.SetMargin(Converter::String2Rect(text));
}
// Blends the four sides separately. From L:0 T:0 R:10 B:20 to L:8 T:4 R:30 B:40 at t = 0.25, s is
// 0.75 and the result is L:2 T:1 R:15 B:25.
std::string UIControlProperty::Margin::Interpolation(const std::string& from, const std::string& to, float t) {
  const Corvane::Rect a = Converter::String2Rect(from), b = Converter::String2Rect(to);
  // With the two weights, t = 0 gives `from` and t = 1 gives `to` without a rounding error from a
  // difference. Nothing clamps t: at 1.5 a side going from 0 to 8 comes out as 12.
  const float s = 1.0f - t;
  return Converter::Rect2String(Corvane::Rect(s * a.left + t * b.left, s * a.top + t * b.top,
                                              s * a.right + t * b.right, s * a.bottom + t * b.bottom));
}

std::string UIControlProperty::HorizontalLayout::Get(const UIControl& c) {
  return Converter::HorizontalLayout2String(c.GetHorizontal());
}
void UIControlProperty::HorizontalLayout::Set(UIControl& c, const std::string& text) {
  c.SetHorizontal(Converter::String2HorizontalLayout(text));
}

std::string UIControlProperty::VerticalLayout::Get(const UIControl& c) {
  return Converter::VerticalLayout2String(c.GetVertical());
}
// Both layout halves tween by a step because their values are flags, not amounts. Halfway between
// V_TOP (16) and V_BOTTOM (32) lies 24, whose bit 8 belongs to the horizontal half.
void UIControlProperty::VerticalLayout::Set(UIControl& c, const std::string& text) {
  c.SetVertical(Converter::String2VerticalLayout(text));
}

// --- appearance ----------------------------------------------------------------------------

// A reference that names no brush clears the background.
std::string UIControlProperty::Background::Get(const UIControl& c) { return Converter::Brush2String(c.GetBackground()); }
// The reference is resolved during this call, so a brush has to exist before the property is set;
// a name that becomes known later is not looked up again from here.
void UIControlProperty::Background::Set(UIControl& c, const std::string& text) {
  c.SetBackgroundBrush(Converter::String2Brush(text));
}

std::string UIControlProperty::Style::Get(const UIControl& c) { return c.GetStyle(); }
void UIControlProperty::Style::Set(UIControl& c, const std::string& text) { c.SetStyle(text); }

// --- tooltip ---------------------------------------------------------------------------------

std::string UIControlProperty::Tooltip::Get(const UIControl& c) { return c.GetToolTip(); }
void UIControlProperty::Tooltip::Set(UIControl& c, const std::string& text) { c.SetToolTip(text); }

// The UTF-8 copy is rebuilt on reading: Get needs the control unconst.
std::string UIControlProperty::TooltipText::Get(const UIControl& c) {
  // The read writes to the control's cached copy, so it counts as a write where threads are
  // concerned. The caller gets a string of its own, which a later rebuild does not touch.
  return const_cast<UIControl&>(c).GetToolTipText();
}
void UIControlProperty::TooltipText::Set(UIControl& c, const std::string& text) { c.SetToolTipText(text); }

}  // namespace Glimmet
