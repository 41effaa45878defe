#include "GlimmetStyleInstance.h"

namespace Glimmet {

StyleInstanceManager::~StyleInstanceManager() {
  std::set<StyleInstance*> doomed;
  doomed.swap(m_Instances);
  for (StyleInstance* instance : doomed) delete instance;
}

StyleInstance* StyleInstanceManager::ApplyStyle(UIControl*, const std::string&) { return nullptr; }

void StyleInstanceManager::CancelStyle(StyleInstance* instance) {
  if (!instance || m_Instances.erase(instance) == 0) return;
  delete instance;
}

}  // namespace Glimmet
