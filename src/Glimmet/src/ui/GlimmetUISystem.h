// The user interface's facade and the owner of the script machine: it makes
// the main Lua state (with every engine binding) and hands it to whoever
// calls a script, keeps the renderer the interface draws with, the class
// tables (through the control manager), the global event handlers, the
// resource groups with the two built-in ones ("GlimmetSystem" and
// "GlimmetImages"), the styles, the working path of its file loaders, and
// takes the keyboard input the framework passes on.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneResourceGroup.h"
#include "CorvaneSingleton.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetUIEvent.h"

class TiXmlElement;

namespace Glimmet {

class Desktop;
class FontManager;
class IRenderer;
class Image;
class MouseCursor;
class RefImage;
class StoryboardInstanceManager;
class Style;
class StyleInstanceManager;
class StyleManager;
class UIControl;
class UIControlManager;

class UISystem : public Corvane::Singleton<UISystem>, public Corvane::MemoryObject {
 public:
  // Creates the managers: the resource groups, the script machine with a new
  // main state, the control manager (which fills the class tables) and the
  // global event handlers. When the state cannot be made the exception
  // leaves the constructor and nothing is left behind.
  UISystem();
  // Destroy, then the groups and the managers in the reverse order.
  ~UISystem() override;

  // Once per frame, before the render steps update: advances the playing
  // storyboards.
  void PreUpdate(float dt);
  // Clears the global event handlers, the resource groups and the images,
  // and closes the main state; a second call finds nothing to close. The
  // system group stays.
  void Destroy();
  // Clears the same and gives the script machine a new main state with every
  // engine binding (nothing else: the framework adds its own API).
  void Reset();

  // The main state; a new one after Reset, null after Destroy.
  lua_State* GetLuaState() const { return m_ScriptVM ? m_ScriptVM->GetLuaState() : nullptr; }
  // A further state with every engine binding; the caller closes it.
  lua_State* CreateLuaState();

  // A script file (a plain disk path) or a text run in the main or the given
  // state: true, or the script machine's Exception.
  bool DoScriptFile(const std::string& path);
  bool DoScriptFileInState(lua_State* state, const std::string& path);
  bool DoScriptString(const std::string& text);
  bool DoScriptStringInState(lua_State* state, const std::string& text);

  // --- Storyboards and resource files ---------------------------------------
  // Frames per second in which storyboard key times count (24 at first);
  // a value that is not above 0 is ignored.
  float GetAnimatedFPS() const { return m_AnimatedFPS; }
  void SetAnimatedFPS(float fps) {
    if (fps > 0.0f) m_AnimatedFPS = fps;
  }
  // Resource files: a root (its name does not matter) holding "Images",
  // "Fonts" and "Group" elements, in any order and number:
  //
  //   <Resource>
  //     <Images>
  //       <Image Name="icon" File="ui/icons.png" Area="L:0 T:0 R:16 B:16" EditorGroup="x" Flag="1"/>
  //       <GrayImage Name="iconOff" SourceImage="icon"/>
  //     </Images>
  //     <Group Name="Buttons"> brushes and storyboards </Group>
  //   </Resource>
  //
  // The file is the working path followed by `file`, read through the file
  // system (ReadUIFile); an unreadable, oversized or malformed file gives
  // false. With a group name only the "Group" elements of that name are
  // read (images and fonts always are); a "Group" without "Name" ends the
  // load with false. A bad element throws Exception; what was read before
  // it stays.
  bool LoadResourceXML(const std::string& file, const std::string& groupName = std::string());
  bool LoadResourceXMLFromMemory(const char* text, const std::string& groupName = std::string());
  // Writes the images, the fonts and every group to `path` (a plain disk
  // path): into a file beside it, renamed over it only when everything was
  // written, so that a failure leaves the old file whole. False on any
  // failure.
  bool SaveResourceXML(const std::string& path);
  // Appends the "Images" element, then the fonts' element.
  bool SaveSystemResourceToNode(TiXmlElement* parent);
  // Appends a "Group" element for the named group, or for every group in
  // name order when the name is empty; false for a name no group has or a
  // resource that cannot be written (that group is not appended).
  bool SaveResourceGroupToNode(TiXmlElement* parent, const std::string& groupName = std::string());

  void SetRenderer(IRenderer* renderer) { m_Renderer = renderer; }
  IRenderer* GetRenderer() const { return m_Renderer; }

  // Handlers of the routed events of every element, by qualified event name
  // ("UIControl::GotKeyboardFocusEvent"), called after the element's own in
  // subscription order (GlobalEventHandler). A reset or Destroy drops them.
  void SubscribeGlobalEvent(const std::string& eventName, const UIEventHandlerList& handlers);
  void SubscribeGlobalEvent(const std::string& eventName, const UIEventHandler& handler) {
    SubscribeGlobalEvent(eventName, UIEventHandlerList{handler});
  }
  // Drops every native handler of the name (script ones stay).
  void UnSubscribeGlobalEvent(const std::string& eventName);
  // One removal per given entry.
  void UnSubscribeGlobalEventHandler(const std::string& eventName, const UIEventHandlerList& handlers);
  void SubscribeGlobalScriptedEvent(const std::string& eventName, const std::string& function);
  void UnSubscribeGlobalScriptedEvent(const std::string& eventName, const std::string& function);

  // The resource group manager's group of that name; "GlimmetSystem" is
  // the system group unless the manager has a group of that name. Null
  // otherwise.
  Corvane::ResourceGroup* GetResourceGroup(const std::string& name) const;
  Corvane::ResourceGroupManager* GetResourceGroupManager() const { return m_ResourceGroupManager.Get(); }
  Corvane::ResourceGroup* GetSystemResourceGroup() { return &m_SystemGroup; }
  // Files the 175 named colour brushes in the system group, in their order
  // (the constructor does).
  void RegisterNamedColorBrushes();
  const Corvane::ResourceGroup* GetSystemResourceGroup() const { return &m_SystemGroup; }
  // The image group's image of exactly that name, or null.
  Image* FindImage(const std::string& name) const;
  // Files the image in the image group, which then owns it; false when the
  // group has its name already (or for none).
  bool AddImage(Corvane::IResource* image);
  // A new, unloaded RefImage over an outside texture handle, filed in the
  // image group; null for an empty name or one the group has already.
  RefImage* CreateRefImage(const std::string& name, void* handle, unsigned width, unsigned height);
  Corvane::ResourceGroup* GetImageGroup() { return &m_ImageGroup; }

  // The font registry, made with the user interface.
  FontManager* GetFontManager() const { return m_FontManager.Get(); }

  // The prefix of the file names given to the file loaders: empty, or a
  // path with "/" separators that ends in "/" ("a\\b" is kept as "a/b/").
  const std::string& GetWorkingPath() const { return m_WorkingPath; }
  void SetWorkingPath(const std::string& path);
  // A new control of that type name (the control manager's factories and
  // templates), with its class tables and no owner; null for a name that
  // names neither.
  UIControl* CreateControl(const std::string& typeName) const;
  // The control of that UID, or null.
  UIControl* FindControl(const std::string& uid) const;
  // Whether a pressed or focused control takes the keyboard focus whatever
  // its own Focusable says (true at start).
  bool GetFocusable() const { return m_Focusable; }
  void SetFocusable(bool focusable) { m_Focusable = focusable; }
  // The pointer the user interface draws.
  MouseCursor* GetMouseCursor() const { return m_MouseCursor.Get(); }

  // --- Styles ---------------------------------------------------------------
  // Style files: a root element whose every child is a "Style" element,
  // each handed to the style manager (a name taken already is skipped). The
  // file is the working path plus `file`, read through the file system;
  // false when it does not read or parse (printed), true once every child
  // was handed over. Any other child prints "Style加载时期望的Style关键字没有出现！"
  // and throws Exception; the styles before it stay.
  bool LoadStyleXML(const std::string& file);
  bool LoadStyleXMLFromMemory(const char* text);
  // One style: the first element of the text, or the element itself; false
  // for no element, one that is no "Style" or a taken name. A style that
  // fails to read throws Exception.
  bool LoadStyleFromString(const std::string& text);
  bool LoadStyleFromNode(const TiXmlElement* element);
  // Takes the style out of the group and drops the group's count: it goes
  // unless an instance still applies it. Throws Exception when absent.
  void DestroyStyle(const std::string& name);
  // The group's style of that name, or null.
  Style* FindStyle(const std::string& name) const;
  // False, changing nothing, when `oldName` is absent or `newName` taken.
  bool RenameStyle(const std::string& oldName, const std::string& newName);
  // Files a style in the group; false for null, a resource that is no
  // style, or a taken name.
  bool AddStyle(Corvane::IResource* style);
  // Takes the style out of the group without deleting it and hands it to
  // the caller; null when absent.
  Corvane::IResource* RemoveStyle(const std::string& name);
  // The group's style names in name order.
  std::vector<std::string> GetStyleNames() const;
  StyleManager* GetStyleManager() const { return m_StyleManager.Get(); }
  StyleInstanceManager* GetStyleInstanceManager() const { return m_StyleInstanceManager.Get(); }

  // The desktop shown (null when none); the user interface does not own it.
  Desktop* GetActiveDesktop() const { return m_ActiveDesktop; }
  void SetActiveDesktop(Desktop* desktop) { m_ActiveDesktop = desktop; }
  // Whether the top of the control's logic tree is the active desktop; false
  // for null.
  bool IsBelongActiveDesktop(const UIControl* control) const;

  // Keyboard input for the active desktop's focus chain: one UTF-16 unit of
  // typed text, and key presses and releases (scan code, virtual key).
  // Nothing happens while no desktop is active.
  virtual void HandleKeyChar(char16_t unit);
  virtual void HandleKeyDown(uint32_t scanCode, uint32_t virtualKey);
  virtual void HandleKeyUp(uint32_t scanCode, uint32_t virtualKey);

 private:
  // Destroys every named font (before the images they may hold).
  void ClearFonts();
  // Styles: a style document's text; `what` names it in a printed refusal.
  bool LoadStyleDocument(const char* text, size_t size, const std::string& what);

  // --- Storyboards and resource files ---------------------------------------
  bool LoadResourceDocument(const TiXmlElement* root, const std::string& groupName);
  void LoadImages(const TiXmlElement* images);
  // The working path is taken off the front of an image's texture path.
  std::string RelativeToWorkingPath(const std::string& path) const;

  // Members are destroyed in the reverse order: the image group, the system
  // group, then the managers in the reverse order of their making.
  Corvane::AutoPointer<Corvane::ResourceGroupManager> m_ResourceGroupManager;
  Corvane::AutoPointer<LuaScriptVM> m_ScriptVM;
  // Counted like every visual: a script may also attach it somewhere.
  Corvane::RefPointer<MouseCursor> m_MouseCursor;
  Corvane::AutoPointer<UIControlManager> m_ControlManager;
  Corvane::AutoPointer<StoryboardInstanceManager> m_StoryboardInstanceManager;
  Corvane::AutoPointer<GlobalEventHandler> m_GlobalEventHandler;
  Corvane::AutoPointer<FontManager> m_FontManager;
  // Styles.
  Corvane::AutoPointer<StyleManager> m_StyleManager;
  Corvane::AutoPointer<StyleInstanceManager> m_StyleInstanceManager;
  std::string m_WorkingPath;
  IRenderer* m_Renderer = nullptr;
  Desktop* m_ActiveDesktop = nullptr;
  bool m_Focusable = true;
  float m_AnimatedFPS = 24.0f;
  Corvane::ResourceGroup m_SystemGroup;
  Corvane::ResourceGroup m_ImageGroup;
};

}  // namespace Glimmet
