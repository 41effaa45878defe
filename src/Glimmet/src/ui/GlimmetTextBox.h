// A box of editable text. For now it carries what the desktop asks of it:
// whether it can be edited (a read-only text box never takes the keyboard
// focus).
#pragma once

#include "GlimmetUIControl.h"

namespace Glimmet {

class TextBox : public UIControl {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  // The CanEdit bit of the shared flag word.
  static constexpr uint64_t FLAG_CAN_EDIT = FLAG_CLASS_BIT28;
  static_assert(ClassBitsFree<UIControl>(FLAG_CAN_EDIT), "TextBox's bit is UIControl's");

  // Editable and focusable.
  TextBox();
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (TextBoxProperty), bound by the control
  // manager.
  static UIDeclaration ms_Declaration;

  bool GetCanEdit() const { return HasFlag(FLAG_CAN_EDIT); }
  void SetCanEdit(bool canEdit);
};

struct TextBoxProperty {
  static UIPropertyHandle CanEdit;
};

}  // namespace Glimmet
