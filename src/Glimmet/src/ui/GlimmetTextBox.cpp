/*
 * Keeps the text box's editable state in a flag bit and exposes it as the CanEdit property.
 */
#include "GlimmetTextBox.h"

#include "GlimmetUIValue.h"

namespace Glimmet {

CORVANE_IMPLEMENT_CLASS_TYPE(TextBox, "TextBox", UIControl::GetStaticClassType());

UIDeclaration TextBox::ms_Declaration{"TextBox"};
UIPropertyHandle TextBoxProperty::CanEdit{
    TextBox::ms_Declaration, "CanEdit", UIValueOps<UIValue::Bool, &TextBox::GetCanEdit, &TextBox::SetCanEdit>};

TextBox::TextBox() { Flags() |= FLAG_CAN_EDIT | FLAG_FOCUSABLE; }

void TextBox::SetCanEdit(bool canEdit) {
  if (canEdit == GetCanEdit()) return;
  // An observer may drop the last reference, and the flag write after the notification still needs
  // the object.
  KeepAlive hold(*this);
  SetFlag(FLAG_CAN_EDIT, canEdit);
  NotifyPropertyObservers(TextBoxProperty::CanEdit);
  Flags() |= FLAG_OVERLAY_DIRTY;
}

}  // namespace Glimmet
