#pragma once

#include <string>

#include "GlimmetFont.h"
#include "GlimmetFontManager.h"
#include "GlimmetUISystem.h"

namespace Glimmet {

// The font a text control draws with: its own, or the interface's default
// while it has none (a control made before any font was loaded, or one whose
// font name matched nothing).
inline IFont* FontOrDefault(IFont* own) {
  if (own) return own;
  UISystem* ui = UISystem::Instance();
  return ui ? ui->GetDefaultFont() : nullptr;
}

inline const IFont* FontOrDefault(const IFont* own) { return own ? own : FontOrDefault(static_cast<IFont*>(nullptr)); }

// The font manager's font of that name; none, with a warning naming it,
// when there is none (and none without a manager).
inline IFont* FontNamed(const std::string& name) {
  FontManager* fonts = FontManager::Instance();
  return fonts ? fonts->GetFontNamed(name) : nullptr;
}

}  // namespace Glimmet
