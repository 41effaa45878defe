#include "GlimmetTextBox.h"

#include "GlimmetConverter.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetVisualProperty.h"

namespace Glimmet {

CORVANE_IMPLEMENT_CLASS_TYPE(TextBox, "TextBox", UIControl::GetStaticClassType());

namespace {

BoundUIProperty& CanEditDescriptor() {
  static BoundUIProperty& descriptor = *UIPropertyCatalogue::Find("TextBox", "CanEdit");
  return descriptor;
}

std::string GetCanEditText(const TextBox& box) { return Converter::Bool2String(box.GetCanEdit()); }
void SetCanEditText(TextBox& box, const std::string& text) { box.SetCanEdit(Converter::String2Bool(text)); }

}  // namespace

void TextBoxProperty::BindOperations() {
  static const UIPropertyOps kCanEdit =
      MakePropertyOps<TextBox, &GetCanEditText, &SetCanEditText>(&UIVisualProperty::StepInterpolation);
  CanEditDescriptor().BindOperations(&kCanEdit);
}

TextBox::TextBox() { Flags() |= FLAG_CAN_EDIT | FLAG_FOCUSABLE; }

void TextBox::SetCanEdit(bool canEdit) {
  if (canEdit == GetCanEdit()) return;
  KeepAlive hold(*this);
  SetFlag(FLAG_CAN_EDIT, canEdit);
  NotifyPropertyObservers(CanEditDescriptor());
  Flags() |= FLAG_OVERLAY_DIRTY;
}

}  // namespace Glimmet
