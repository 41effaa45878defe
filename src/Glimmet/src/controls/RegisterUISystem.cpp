// The user interface's facade, in the order of its members; each group of
// members sits under its own heading. Its radio-group statics hand out radio
// buttons: it is registered here, on the floor that sees the controls.
#include "CorvaneException.h"
#include "GlimmetArtFont.h"
#include "GlimmetCenterStretchBrush.h"
#include "GlimmetDesktop.h"
#include "GlimmetFont.h"
#include "GlimmetImage.h"
#include "GlimmetNineGridTextureBrush.h"
#include "GlimmetRadioButton.h"
#include "GlimmetRenderer.h"
#include "GlimmetStyle.h"
#include "GlimmetTouch.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIProperty.h"
#include "GlimmetUISystem.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

using Corvane::IResource;
using Corvane::Rect;
using Corvane::ResourceGroup;
using Script::ScriptObject;

// Exposes the UISystem object to Lua. Scripts get the object from the static Instance and call
// everything except the statics on it. Where a member's own signature doesn't suit scripts, a
// small free function here takes UISystem& first, adjusts the arguments or the result, and
// forwards to the member. RegisterUISystem then binds members and free functions side by side, and
// one script name may stand for several forms that differ in their arguments. The text below is
// what CreateRefImage throws when it refuses its pixels argument.
const char* const kPixelsOnlyNil = "CreateRefImage: scripts can pass only nil as pixels";

// --- Frame and lifetime ---

// --- Resource and scheme files ---
// Texts are read up to their first 0 byte, as the loaders take
// zero-terminated texts.
bool LoadResourceXMLAllGroups(UISystem& ui, const std::string& file) { return ui.LoadResourceXML(file); }
// The one-argument form: the group is left to the member. It shares its script name with the
// two-argument form below, so the number of arguments tells them apart.
bool LoadResourceXMLFromMemoryAllGroups(UISystem& ui, const char* text) { return ui.LoadResourceXMLFromMemory(text); }
// The form that names a group. The text comes first and the group second, the same order as in the
// member.
bool LoadResourceXMLFromMemory(UISystem& ui, const char* text, const std::string& group) {
  return ui.LoadResourceXMLFromMemory(text, group);
}
// Only a pointer travels, without a length. A five-byte Lua string "ab\0cd" is therefore read as
// the two characters "ab".
bool LoadSchemeXMLFromMemory(UISystem& ui, const char* text) { return ui.LoadSchemeXMLFromMemory(text); }

// --- Resources ---
void LoadAllResources(UISystem& ui) { ui.LoadResource(); }
// The form without arguments. A pointer to a member function carries no default arguments, so
// binding &UISystem::UnloadResource alone would oblige scripts to name a group; this function
// makes the short call possible.
void UnloadAllResources(UISystem& ui) { ui.UnloadResource(); }
// The two-argument form of CreateFileImage. It leaves the rest to the member's defaults, while the
// member itself is bound under the same script name for calls that give every argument.
FileImage* CreateWholeFileImage(UISystem& ui, const std::string& name, const std::string& file) {
  return ui.CreateFileImage(name, file);
}
// Takes the pixels as a ScriptObject so that the argument can be examined here before anything is
// created.
RefImage* CreateRefImage(UISystem& ui, const std::string& name, const ScriptObject& pixels, unsigned width,
                         unsigned height) {
  // IsValid is tested first, so Type is asked only of a valid object. Nil and an invalid object
  // both pass; any other value throws, even 0 or false, whose Lua types are number and boolean.
  // The throw comes before the member is called, so a refused call creates no image.
  if (pixels.IsValid() && pixels.Type() != LUA_TNIL) CORVANE_THROW(kPixelsOnlyNil);
  // The pixels are known to be nil by now, so a null pointer stands in for them. A script call
  // with "a", nil, 64 and 32 becomes CreateRefImage("a", nullptr, 64, 32).
  return ui.CreateRefImage(name, nullptr, width, height);
}
// Scripts see this parameter list instead of the member's: all five values must be given, in this
// order, and the result is handed over as the IFont base type.
IFont* CreateFreeTypeFont(UISystem& ui, const std::string& name, const std::string& file, FontStyle::TYPE style,
                          bool antiAliased, int size) {
  return ui.CreateFreeTypeFont(name, file, style, antiAliased, size);
}
// The result is a pointer to const, so a script that looks an image up gets a read-only view of
// it, unlike the FileImage* that CreateFileImage returns.
const Image* FindImage(UISystem& ui, const std::string& name) { return ui.FindImage(name); }
// The group comes before the name. As in FindImage, the result is const.
const IResource* FindResource(UISystem& ui, const std::string& group, const std::string& name) {
  return ui.FindResource(group, name);
}
// The const reference restricts this call to a const member of UISystem, and the group it returns
// is const too. The function below is the counterpart that returns a group that can be changed.
const ResourceGroup* GetSystemResourceGroupConst(const UISystem& ui) { return ui.GetSystemResourceGroup(); }
ResourceGroup* GetSystemResourceGroup(UISystem& ui) { return ui.GetSystemResourceGroup(); }

// --- Styles ---
// The text form scripts pass: a Lua string ends at its first 0 byte here,
// as the loader reads a zero-terminated text.
bool LoadStyleXMLFromMemory(UISystem& ui, const char* text) { return ui.LoadStyleXMLFromMemory(text); }

// --- Scripts ---
// Run in the calling script's own state (the binding layer passes it): a
// form without it would take the same script arguments, and no call could
// choose between the two.
bool DoScriptFileInState(UISystem& ui, lua_State* L, const std::string& file) {
  // The state isn't one of the script's own arguments: a script passes only the file, and L
  // arrives from the binding layer.
  return ui.DoScriptFileInState(L, file);
}
// Like the other in-memory texts this one has no length, so it suits source text; a precompiled
// chunk, which contains 0 bytes, would be cut at the first of them.
bool DoScriptStringInState(UISystem& ui, lua_State* L, const char* text) { return ui.DoScriptStringInState(L, text); }

// --- Controls ---
// A control a script makes is the scripts' until something owns it.
UIControl* CreateControlForScript(const UISystem& ui, const std::string& typeName) {
  // HoldForScripts hands back a type that needs a cast to become UIControl* again. The static_cast
  // isn't checked at run time and relies on getting back the very control that went in. Binding
  // &UISystem::CreateControl directly would skip the hold.
  return static_cast<UIControl*>(Visual::HoldForScripts(ui.CreateControl(typeName)));
}

// --- Desktops ---
// Scripts switch by name without a result.
void SwitchToDesktopByName(UISystem& ui, const std::string& name) { ui.SwitchToDesktopByName(name); }

}  // namespace

// Registers the facade under the name UISystem. The strings are what scripts write, so they must
// stay as spelled, RenameResrouceGroup included, or existing scripts stop finding the method. A
// repeated name adds another form: Bind and UnBind have four each, SwitchToDesktop three. A new
// form needs script arguments that set it apart from those already under its name.
void RegisterUISystem(lua_State* L) {
  using namespace Script;
  Class<UISystem> facade(L, "UISystem");
  // The way in for scripts: the methods below need a UISystem object, and this static supplies it.
  facade.Static("Instance", &UISystem::Instance);
  // Radio groups are handled through the class itself, so these two calls need no UISystem object.
  facade.Static("GetSelectedRadioButton", &UISystem::GetSelectedRadioButton)
      .Static("SetRadioButtonState", &UISystem::SetRadioButtonState);
  // Properties with one accessor, from CtrlDown to SystemKeys, can only be read; AnimatedFPS and
  // Focusable also have a setter. The three mouse buttons and SystemKeys go through the GetFrame
  // getters, although their script names don't say so.
  facade
      // --- Frame and lifetime ---
      .Method("PreUpdate", &UISystem::PreUpdate)
      .Method("Update", &UISystem::Update)
      .Method("Render", &UISystem::Render)
      .Method("Destroy", &UISystem::Destroy)
      .Method("UpdateDataBind", &UISystem::UpdateDataBind)
      .Method("OnLostDevice", &UISystem::OnLostDevice)
      .Method("OnResetDevice", &UISystem::OnResetDevice)
      .Method("Resize", &UISystem::Resize)
      .Method("ResetFont", &UISystem::ResetFont)
      // --- Resource and scheme files ---
      .Method("LoadResourceXML", &LoadResourceXMLAllGroups)
      .Method("LoadResourceXML", &UISystem::LoadResourceXML)
      .Method("LoadResourceXMLFromMemory", &LoadResourceXMLFromMemoryAllGroups)
      .Method("LoadResourceXMLFromMemory", &LoadResourceXMLFromMemory)
      .Method("LoadSchemeXML", &UISystem::LoadSchemeXML)
      .Method("LoadSchemeXMLFromMemory", &LoadSchemeXMLFromMemory)
      .Method("SaveResourceXML", &UISystem::SaveResourceXML)
      .Method("SaveSchemeXML", &UISystem::SaveSchemeXML)
      // --- Resources ---
      .Method("LoadResource", &LoadAllResources)
      .Method("LoadResource", &UISystem::LoadResource)
      .Method("UnloadResource", &UnloadAllResources)
      .Method("UnloadResource", &UISystem::UnloadResource)
      .Method("CreateFileImage", &CreateWholeFileImage)
      .Method("CreateFileImage", &UISystem::CreateFileImage)
      .Method("CreateRefImage", &CreateRefImage)
      .Method("CreateGrayImage", &UISystem::CreateGrayImage)
      .Method("CreateGrayImage", &UISystem::CreateGrayImageFromSource)
      .Method("DestroyImage", &UISystem::DestroyImage)
      .Method("RenameImage", &UISystem::RenameImage)
      .Method("CreateFreeTypeFont", &CreateFreeTypeFont)
      .Method("CreateArtFont", &UISystem::CreateArtFont)
      .Method("RenameFont", &UISystem::RenameFont)
      .Method("DestroyAllFont", &UISystem::DestroyAllFont)
      .Method("CreateSolidColorBrush", &UISystem::CreateSolidColorBrush)
      .Method("CreateTextureBrush", &UISystem::CreateTextureBrush)
      .Method("CreateCenterStretchBrush", &UISystem::CreateCenterStretchBrush)
      .Method("CreateNineGridTextureBrush", &UISystem::CreateNineGridTextureBrush)
      .Method("CreateClipTextureBrush", &UISystem::CreateClipTextureBrush)
      .Method("FindImage", &FindImage)
      .Method("FindFont", &UISystem::FindFont)
      .Method("FindResource", &FindResource)
      .Method("DestroyResource", &UISystem::DestroyResource)
      .Method("DestroyResource", &UISystem::DestroyResourceObject)
      .Method("DestroyAllResourceAndResourceGroup", &UISystem::DestroyAllResourceAndResourceGroup)
      .Method("GetResourceGroup", &UISystem::GetResourceGroup)
      .Method("CreateResourceGroup", &UISystem::CreateResourceGroup)
      .Method("DestroyResourceGroup", &UISystem::DestroyResourceGroup)
      .Method("DestroyResourceGroup", &UISystem::DestroyResourceGroupByName)
      .Method("RenameResrouceGroup", &UISystem::RenameResrouceGroup)
      .Method("GetSystemResourceGroup", &GetSystemResourceGroupConst)
      .Method("GetSystemResourceGroup", &GetSystemResourceGroup)
      // --- Controls ---
      .Method("CreateControl", &CreateControlForScript)
      .Method("DestroyControl", &UISystem::DestroyControl)
      .Method("DestroyAllControl", &UISystem::DestroyAllControl)
      .Method("FindControl", &UISystem::FindControl)
      .Method("AddAutoReleaseControl", &UISystem::AddAutoReleaseControl)
      // --- Styles ---
      .Method("LoadStyleXML", &UISystem::LoadStyleXML)
      .Method("LoadStyleXMLFromMemory", &LoadStyleXMLFromMemory)
      // Style has no script class: a style found raises "Trying to use
      // unregistered class", none gives nil.
      .Method("FindStyle", &UISystem::FindStyle)
      .Method("RenameStyle", &UISystem::RenameStyle)
      // --- Scripts ---
      .Method("DoScriptFile", &DoScriptFileInState)
      .Method("DoScriptString", &DoScriptStringInState)
      // --- Global events ---
      .Method("SubscribeGlobalScriptedEvent", &UISystem::SubscribeGlobalScriptedEvent)
      .Method("UnSubscribeGlobalScriptedEvent", &UISystem::UnSubscribeGlobalScriptedEvent)
      // --- Desktops ---
      .Method("AddDesktop", &UISystem::AddDesktop)
      .Method("GetDesktopCount", &UISystem::GetDesktopCount)
      .Method("GetDesktop", &UISystem::GetDesktop)
      .Method("GetDesktop", &UISystem::GetDesktopByIndex)
      .Method("GetActiveDesktop", &UISystem::GetActiveDesktop)
      .Method("GetActiveDesktopName", &UISystem::GetActiveDesktopName)
      .Method("SwitchToDesktop", &UISystem::SwitchToDesktop)
      .Method("SwitchToDesktop", &UISystem::SwitchToDesktopObject)
      .Method("SwitchToDesktop", &SwitchToDesktopByName)
      .Method("IsBelongActiveDesktop", &UISystem::IsBelongActiveDesktop)
      // --- Settings ---
      .Method("GetRenderer", &UISystem::GetRenderer)
      .Method("SetRenderer", &UISystem::SetRenderer)
      .Method("GetWorkingPath", &UISystem::GetWorkingPath)
      .Method("SetWorkingPath", &UISystem::SetWorkingPath)
      .Method("GetDefaultFont", &UISystem::GetDefaultFont)
      .Method("SetDefaultFont", &UISystem::SetDefaultFont)
      .Property("AnimatedFPS", &UISystem::GetAnimatedFPS, &UISystem::SetAnimatedFPS)
      // --- Data exchange ---
      .Method("Bind", &UISystem::Bind)
      .Method("Bind", &UISystem::BindScriptByProperty)
      .Method("UnBind", &UISystem::UnBind)
      .Method("UnBind", &UISystem::UnBindScriptByProperty)
      .Method("Bind", &UISystem::BindUIPropertyByName)
      .Method("Bind", &UISystem::BindUIProperty)
      .Method("UnBind", &UISystem::UnBindUIPropertyByName)
      .Method("UnBind", &UISystem::UnBindUIProperty)
      .Method("UnBindAll", &UISystem::UnBindAll)
      // --- Input ---
      .Method("HitTest", &UISystem::HitTest)
      .Method("PickControl", &UISystem::PickControl)
      .Method("TouchBegan", &UISystem::TouchBegan)
      .Method("TouchMoved", &UISystem::TouchMoved)
      .Method("TouchEnded", &UISystem::TouchEnded)
      .Method("TouchCancelled", &UISystem::TouchCancelled)
      .Property("CtrlDown", &UISystem::GetCtrlDown)
      .Property("AltDown", &UISystem::GetAltDown)
      .Property("ShiftDown", &UISystem::GetShiftDown)
      .Property("LeftButtonDown", &UISystem::GetFrameLeftButtonDown)
      .Property("RightButtonDown", &UISystem::GetFrameRightButtonDown)
      .Property("MiddleButtonDown", &UISystem::GetFrameMiddleButtonDown)
      .Property("SystemKeys", &UISystem::GetFrameSystemKeys)
      .Property("Focusable", &UISystem::GetFocusable, &UISystem::SetFocusable);
}

}  // namespace Glimmet
