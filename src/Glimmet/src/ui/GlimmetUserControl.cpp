#include "GlimmetUserControl.h"

#include <tinyxml.h>

#include <memory>

#include "CorvaneWarning.h"
#include "GlimmetUIClassRegistry.h"

namespace Glimmet {

using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(UserControl);

void UserControl::LoadXML(const TiXmlElement* element) {
  const KeepAlive alive(*this);
  LoadPropertiesXML(element);
  UIVisualEventArgs args(this);
  OnLoaded(args);
}

void UserControl::SaveXML(TiXmlNode* parent, bool) {
  if (!parent) return;
  auto element = std::make_unique<TiXmlElement>(m_Type.empty() ? GetClassType()->GetTypeName() : m_Type.c_str());
  SavePropertiesXML(element.get());
  parent->LinkEndChild(element.release());
}

Visual* UserControl::MakeStartElement() const {
  Corvane::RefPointer<UserControl> control(dynamic_cast<UserControl*>(MakeOfOwnClass(false)));
  if (!control) return nullptr;
  // The attributes alone: no child is made and, muted, no handler runs.
  MuteStandIn(*control);
  control->SetType(m_Type);
  // A made control means a running registry.
  if (const UserControlTemplate* pattern = UIClassRegistry::Instance()->FindTemplate(m_Type)) {
    // What it says is said at the template's rows, as its makings say it.
    const Corvane::WarningPlace place(pattern->file);
    control->LoadPropertiesXML(pattern->element.get());
  }
  UserControl* made = control.Get();
  made->IncRefCount();
  control.Reset();
  made->DropRefCount();
  return made;
}

Visual* UserControl::Clone() {
  const UIClassRegistry* registry = UIClassRegistry::Instance();
  return registry ? registry->CreateControl(m_Type) : nullptr;
}

UIControl* UserControl::GetLogicChildAtPositionRecursive(const Vector2& point) {
  const Vector2 local = TransformPointToLocal(GetTransform(), point);
  return HitTest(local) ? this : nullptr;
}

}  // namespace Glimmet
