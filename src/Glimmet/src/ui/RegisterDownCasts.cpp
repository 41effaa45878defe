// The down-cast functions of the user interface: each takes the global of its
// class's name (the class stays registered), after every class whose name it
// takes. A class declares its cast where it is registered (DownCastFrom);
// here it only takes its place in the order: the casts from a UIControl by
// their names, the others one line each.
#include <algorithm>
#include <cctype>
#include <string>
#include <typeinfo>
#include <vector>

#include "GlimmetVisual.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

// Whether two references are one engine object (nil is nil): scripts
// compare controls with it, since == between two references is no
// operator of theirs.
bool IsEqual(Visual* a, Visual* b) { return a == b; }

}  // namespace

// In the order scripts find them: the casts from a UIControl, from a
// UIEventArgs and from an IResource, then the global function IsEqual.
void RegisterDownCasts(lua_State* L) {
  using Script::DownCast;
  // Every class that declared a cast from a UIControl (the controls' rows
  // of the spine's table among them), in the order of their names.
  std::vector<std::string> fromControls = Script::ClassesCastFrom(L, typeid(UIControl*));
  std::sort(fromControls.begin(), fromControls.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  });
  for (const std::string& name : fromControls) DownCast(L, name.c_str());
  DownCast(L, "UIVisualEventArgs");
  DownCast(L, "UIControlEventArgs");
  DownCast(L, "UITooltipEventArgs");
  DownCast(L, "UIProgressBarValueChangedEventArgs");
  DownCast(L, "UITrackBarValueChangedEventArgs");
  DownCast(L, "UIScrollBarEventArgs");
  DownCast(L, "UITextBoxCharArgs");
  DownCast(L, "UIComboboxSelectChangedEventArgs");
  DownCast(L, "UIMenuItemClickEventArgs");
  DownCast(L, "UITreeViewSelectedChangeEventArgs");
  DownCast(L, "UIListViewPageChangeEventArgs");
  DownCast(L, "UITabControlPageChangeEventArgs");
  DownCast(L, "UIScrolledLotterySelectedEventArgs");
  DownCast(L, "UIKeyEventArgs");
  DownCast(L, "UIMouseEventArgs");
  DownCast(L, "UIMouseButtonEventArgs");
  // Names no class: it views the arguments as mouse arguments.
  DownCast(L, "UIMouseCursorEventArgs", "UIMouseEventArgs");
  DownCast(L, "UIDragDopEventArgs");
  DownCast(L, "StoryboardKeyFrameArgs");
  DownCast(L, "Brush");
  DownCast(L, "TextureBrush");
  DownCast(L, "ClipTextureBrush");
  DownCast(L, "CenterStretchBrush");
  DownCast(L, "NineGridTextureBrush");
  DownCast(L, "SolidColorBrush");
  Script::Function(L, "IsEqual", &IsEqual);
}

}  // namespace Glimmet
