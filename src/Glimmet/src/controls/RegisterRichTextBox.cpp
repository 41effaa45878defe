// The script class of the rich-text box: its spacing, scrolling and trim
// limits, the adds (AddBrush and AppendBrush take a width and a height, or
// a Size), tag text, removal and the page jumps.
#include "GlimmetBrush.h"
#include "GlimmetFont.h"
#include "GlimmetImage.h"
#include "GlimmetRichTextBox.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterRichTextBox(lua_State* L) {
  UIScriptClass<RichTextBox>(L)
      .DownCastFrom<UIControl*>()
      .Properties(RichTextBox::ms_Declaration)
      .Method("Parser", &RichTextBox::Parser)
      .Method("AddText", &RichTextBox::AddText)
      .Method("AppendText", &RichTextBox::AppendText)
      .Method("AddImage", &RichTextBox::AddImage)
      .Method("AppendImage", &RichTextBox::AppendImage)
      .Method("AddBrush", &RichTextBox::AddBrush)
      .Method("AddBrush", &RichTextBox::AddBrushEx)
      .Method("AppendBrush", &RichTextBox::AppendBrush)
      .Method("AppendBrush", &RichTextBox::AppendBrushEx)
      .Method("AddUIControl", &RichTextBox::AddUIControl)
      .Method("AppendUIControl", &RichTextBox::AppendUIControl)
      .Method("AddNewLine", &RichTextBox::AddNewLine)
      .Method("RemoveLastLogicChild", &RichTextBox::RemoveLastLogicChild)
      .Method("Clear", &RichTextBox::Clear)
      .Method("PageBegin", &RichTextBox::PageBegin)
      .Method("PageEnd", &RichTextBox::PageEnd)
      .Method("PageDown", &RichTextBox::PageDown)
      .Method("PageUp", &RichTextBox::PageUp);
}

}  // namespace Glimmet
