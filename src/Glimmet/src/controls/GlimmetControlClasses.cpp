// The factory-and-bind entries of the controls: every control manager
// registers them when it starts, after the user interface's own classes.
// One line per control, bases before the classes derived from them:
//
//   manager.RegisterClass({"Label", &UIControlManager::Make<Label>, &Label::ms_Declaration});
#include "GlimmetButton.h"
#include "GlimmetControlManager.h"
#include "GlimmetLabel.h"

namespace Glimmet {

void RegisterControlClasses(UIControlManager& manager) {
  manager.RegisterClass({"Label", &UIControlManager::Make<Label>, &Label::ms_Declaration});
  manager.RegisterClass({"Button", &UIControlManager::Make<Button>, &Button::ms_Declaration});
}

}  // namespace Glimmet
