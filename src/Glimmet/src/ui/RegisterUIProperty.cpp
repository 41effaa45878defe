// Script classes of the property system: the receiver type, the descriptors
// and the per-element property set that every element answers to.
#include "GlimmetUIProperty.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

using Script::Class;

// Gives scripts the type's name with no members. UIPropertySet below names it as its base, so keep
// this registration ahead of that one.
void RegisterUIPropertyReceiver(lua_State* L) { Class<UIPropertyReceiver>(L, "UIPropertyReceiver"); }

void RegisterUIProperty(lua_State* L) {
  // SetBrowsable and SetCategory change the descriptor itself, whereas its id, name, type, default
  // value and help text have no setter here.
  Class<UIProperty>(L, "UIProperty")
      .Method("GetID", &UIProperty::GetID)
      .Method("GetName", &UIProperty::GetName)
      .Method("GetType", &UIProperty::GetType)
      .Method("GetDefaultValue", &UIProperty::GetDefaultValue)
      .Method("GetHelpInfo", &UIProperty::GetHelpInfo)
      .Method("GetBrowsable", &UIProperty::GetBrowsable)
      .Method("SetBrowsable", &UIProperty::SetBrowsable)
      .Method("GetCategory", &UIProperty::GetCategory)
      .Method("SetCategory", &UIProperty::SetCategory)
      .Method("Get", &UIProperty::Get)
      .Method("Set", &UIProperty::Set)
      .Method("Interpolation", &UIProperty::Interpolation);
}

void RegisterUIPropertySet(lua_State* L) {
  // Three names are bound twice so that a call's arguments choose the form. For GetPropertyValue
  // and SetPropertyValue the second function is the one that takes the property; for
  // IsHaveScriptedProperty it is the one that takes a name. Dropping either line of a pair would
  // break the scripts that use that form.
  Class<UIPropertySet, UIPropertyReceiver>(L, "UIPropertySet")
      .Method("GetPropertyValue", &UIPropertySet::GetPropertyValue)
      .Method("GetPropertyValue", &UIPropertySet::GetPropertyValueByProperty)
      .Method("SetPropertyValue", &UIPropertySet::SetPropertyValue)
      .Method("SetPropertyValue", &UIPropertySet::SetPropertyValueByProperty)
      .Method("IsPropertyMute", &UIPropertySet::IsPropertyMute)
      .Method("SetPropertyMuteFlag", &UIPropertySet::SetPropertyMuteFlag)
      .Method("IsHaveScriptedProperty", &UIPropertySet::IsHaveScriptedProperty)
      .Method("IsHaveScriptedProperty", &UIPropertySet::IsHaveScriptedPropertyByName)
      .Method("SubscribeScriptedProperty", &UIPropertySet::SubscribeScriptedProperty)
      .Method("UnSubscribeScriptedProperty", &UIPropertySet::UnSubscribeScriptedProperty)
      .Method("GetScriptedPropertyHandler", &UIPropertySet::GetScriptedPropertyHandler)
      .Method("RemoveAllPropertyHandlers", &UIPropertySet::RemoveAllPropertyHandlers);
}

}  // namespace Glimmet
