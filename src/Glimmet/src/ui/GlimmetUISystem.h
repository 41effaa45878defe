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
#include <set>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneResourceGroup.h"
#include "CorvaneSingleton.h"
#include "CorvaneColor.h"
#include "CorvaneRect.h"
#include "GlimmetDelegateList.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetPixelFormat.h"
#include "GlimmetUIEnums.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIServices.h"
#include "ScriptObject.h"

class TiXmlElement;

namespace Glimmet {

class ArtFont;
class CenterStretchBrush;
class ClipTextureBrush;
class DDXManager;
class Desktop;
class FileImage;
class FontManager;
class GrayImage;
class IFont;
class NineGridTextureBrush;
class SolidColorBrush;
class TextureBrush;
class Touch;
class TouchEvent;
class UIProperty;
class Visual;
class IRenderer;
class Image;
class MouseCursor;
class RefImage;
class Style;
class StyleInstanceManager;
class StyleManager;
class StoryboardInstanceManager;
class UIControl;
class UIControlManager;
class RadioButton;

class UISystem : public Corvane::Singleton<UISystem>, public Corvane::MemoryObject, public UIServices {
 public:
  // Its own, not the UIServices it answers as.
  using Corvane::Singleton<UISystem>::Instance;

  // Creates the managers: the resource groups, the script machine with a new
  // main state, the control manager (which fills the class tables) and the
  // global event handlers. When the state cannot be made the exception
  // leaves the constructor and nothing is left behind.
  UISystem();
  // Destroy, then the groups and the managers in the reverse order.
  ~UISystem() override;

  // --- Radio-button groups ---
  // The groups live with the radio buttons (controls/GlimmetRadioButton.cpp
  // defines these two). The first button of the group, in the order its
  // buttons joined, that is selected; null when none is.
  static RadioButton* GetSelectedRadioButton(int group);
  // RadioButton::SetSelected with the value on every button of the group,
  // in that order: true leaves the last enabled one selected. A button a
  // handler moves to another group meanwhile is passed over; one it
  // releases lives until the walk ends.
  static void SetRadioButtonState(int group, bool selected);

  // --- Frame and lifetime ---
  // Once per frame, before the render steps update: the deferred callbacks
  // (those queued by a callback run in the same pass, up to
  // kMaxDeferredCallbacksPerPass; the rest wait for the next frame, and one
  // that throws leaves the ones not yet called queued), then the controls
  // queued for release (detached from their logic parent, released), then
  // the storyboards, then every desktop's check of its focus and key
  // holders (Desktop::CheckEveryRecord), then the scripts' holds of
  // controls no script reaches any more (Visual::HoldForScripts).
  void PreUpdate(float dt);
  static constexpr size_t kMaxDeferredCallbacksPerPass = 100000;
  // The active desktop's Update, then the cursor's.
  void Update(float dt);
  // The active desktop (then the cursor) drawn as one queued pass of the
  // renderer; nothing at all, the render list untouched, without a renderer
  // or an active desktop.
  void Render();
  // Clears the bindings, the global event handlers, the desktops, the
  // storyboards, the fonts, the resource groups and the images, releases the
  // queued controls and closes the main state; a second call finds nothing
  // to close. The system group stays; the renderer goes. Refused with
  // Exception, nothing cleared, while a call into the main state runs (a
  // script asking from a handler): the state would close under it.
  void Destroy();
  // Clears the same and gives the script machine a new main state with every
  // engine binding (nothing else: the framework adds its own API). The
  // renderer and the named colours stay.
  void Reset();
  // Client bindings, then script bindings, copied into their properties.
  void UpdateDataBind();
  void OnLostDevice();
  void OnResetDevice();
  // The renderer's window size (nothing without one, or for 0 x 0); a NaN
  // or an infinity is refused, as every setter of a number refuses it.
  void Resize(float width, float height);
  void ResetFont();
  // A control whose HandlePostedEvent runs at the next PreUpdate; queued
  // twice, called twice.
  void QueueDeferredCallback(UIControl* control);
  // A control detached from its logic parent and released at the next
  // PreUpdate; queued twice, released twice.
  void AddAutoReleaseControl(UIControl* control);
  size_t GetDeferredCallbackCount() const { return m_DeferredCallbacks.size(); }
  size_t GetAutoReleaseCount() const { return m_AutoReleaseControls.size(); }

  // --- Resources: groups ---
  // The named group (empty name: all of them) loaded or unloaded.
  void LoadResource(const std::string& group = std::string());
  void UnloadResource(const std::string& group = std::string());

  // The resource group manager's group of that name; "GlimmetSystem" is
  // the system group unless the manager has a group of that name. Null
  // otherwise.
  Corvane::ResourceGroup* GetResourceGroup(const std::string& name) const final;
  // Null when the name is taken.
  Corvane::ResourceGroup* CreateResourceGroup(const std::string& name);
  void DestroyResourceGroupByName(const std::string& name);
  void DestroyResourceGroup(Corvane::ResourceGroup* group);
  bool RenameResrouceGroup(const std::string& oldName, const std::string& newName);
  Corvane::ResourceGroupManager* GetResourceGroupManager() const final { return m_ResourceGroupManager.Get(); }
  Corvane::ResourceGroup* GetSystemResourceGroup() final { return &m_SystemGroup; }
  const Corvane::ResourceGroup* GetSystemResourceGroup() const { return &m_SystemGroup; }
  // Files the 175 named colour brushes in the system group, in their order
  // (the constructor does).
  void RegisterNamedColorBrushes();
  // The named resource of the manager's named group; null when either is
  // missing.
  Corvane::IResource* FindResource(const std::string& group, const std::string& name) const;
  // False when the group or its resource is missing.
  bool DestroyResource(const std::string& group, const std::string& name);
  // Its own group destroys it; false for null, for a resource in no group
  // and for the named colours, which live as long as the program.
  bool DestroyResourceObject(Corvane::IResource* resource);
  // Every group of the manager, then every image; fonts, styles and the
  // system group stay.
  void DestroyAllResourceAndResourceGroup();

  // --- Resources: images (all in the image group) ---
  // The image group's image of exactly that name, or null.
  Image* FindImage(const std::string& name) const final;
  // Null for an empty name or one the image group has; the file is taken
  // below the working path; an empty area is the whole texture.
  FileImage* CreateFileImage(const std::string& name, const std::string& file,
                             const Corvane::Rect& area = Corvane::Rect());
  // A new, unloaded RefImage over an outside texture handle, filed in the
  // image group; null for an empty name or one the group has already.
  RefImage* CreateRefImage(const std::string& name, void* handle, unsigned width, unsigned height);
  GrayImage* CreateGrayImage(const std::string& name, const std::string& file, const Corvane::Rect& area);
  // A grey copy of the named image.
  GrayImage* CreateGrayImageFromSource(const std::string& name, const std::string& source);
  // Throws when the image group has no such image.
  void DestroyImage(const std::string& name);
  bool RenameImage(const std::string& oldName, const std::string& newName);
  // Raw pixels of the format encoded into a file by the codec of its
  // extension: false for an unknown extension, a size that does not fit in
  // memory, or an encoder that fails.
  bool SaveImage(const void* pixels, uint32_t width, uint32_t height, PixelFormat format,
                 const std::string& file);
  Corvane::ResourceGroup* GetImageGroup() final { return &m_ImageGroup; }

  // --- Resources: fonts ---
  // The font registry, made with the user interface.
  FontManager* GetFontManager() const { return m_FontManager.Get(); }
  // Null when the name exists; either way the system then takes a default
  // font when it has none.
  IFont* CreateFreeTypeFont(const std::string& name, const std::string& file, int style, bool antiAliased,
                            int size);
  ArtFont* CreateArtFont(const std::string& name);
  IFont* FindFont(const std::string& name) const;
  bool RenameFont(const std::string& oldName, const std::string& newName);
  // Every font destroyed; the system has no default font afterwards.
  void DestroyAllFont();
  // The font of text that names none (not owned): none once that font is
  // freed, whatever group or call freed it, as after DestroyAllFont (the
  // default font rule picks again when it next runs).
  IFont* GetDefaultFont() const { return m_DefaultFont.Get(); }
  void SetDefaultFont(IFont* font);
  // With no default font: the font manager's, else the first font of the
  // font group in name order, else none. A default font set stays.
  void ApplyDefaultFontRule();

  // --- Resources: brushes ---
  // Each is made in the named group (created when missing) under the
  // brush name; a name taken in the group throws.
  SolidColorBrush* CreateSolidColorBrush(const std::string& group, const std::string& name,
                                         const Corvane::QuadColor& colors);
  TextureBrush* CreateTextureBrush(const std::string& group, const std::string& name, const std::string& image);
  CenterStretchBrush* CreateCenterStretchBrush(const std::string& group, const std::string& name,
                                               const std::string& image, float headerLength, float tailerLength,
                                               Orientation::TYPE orientation, bool flip);
  NineGridTextureBrush* CreateNineGridTextureBrush(const std::string& group, const std::string& name,
                                                   const std::string& image, const Corvane::Rect& margin,
                                                   const Corvane::Rect& border);
  ClipTextureBrush* CreateClipTextureBrush(const std::string& group, const std::string& name,
                                           const std::string& image, StepOrientation::TYPE orientation);

  // --- Controls ---
  // A new control of that type name (the control manager's factories), with
  // its class tables and no owner; null for a name without a factory. (The
  // scripts' CreateControl also takes the scripts' hold of it.)
  UIControl* CreateControl(const std::string& typeName) const;
  // Out of the scripts' hold, detached from its logic parent (a desktop also
  // leaves the active place) and released; null does nothing.
  void DestroyControl(UIControl* control);
  // Every hold of the scripts ends, no desktop is active any more, and every
  // desktop leaves the list and lets go of its controls (those held
  // elsewhere live on).
  void DestroyAllControl();
  // The control of that UID, or null.
  UIControl* FindControl(const std::string& uid) const;

  // --- Styles ---
  // Style files: a root element whose every child is a "Style" element,
  // each handed to the style manager (a name taken already is skipped). The
  // file is the working path plus `file`, read through the file system;
  // false when it does not read or parse (printed), true once every child
  // was handed over. Any other child prints "a style file holds something
  // other than Style elements" and throws Exception; the styles before it
  // stay.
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

  // --- Scripts and the Lua state ---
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

  // --- Global events ---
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

  // --- Desktops ---
  // Appended to the control manager's list; it does not become active.
  void AddDesktop(Desktop* desktop);
  int GetDesktopCount() const;
  // Null for an index out of range.
  Desktop* GetDesktopByIndex(int index) const;
  // The first listed desktop of that name, or null: the quiet probe.
  Desktop* GetDesktop(const std::string& name) const;
  // The desktop shown (null when none). It is held while it is active.
  Desktop* GetActiveDesktop() const { return m_ActiveDesktop.Get(); }
  // Makes it active without touching visibility or key state.
  void SetActiveDesktop(Desktop* desktop);
  const std::string& GetActiveDesktopName() const;
  // The listed desktop at that index made active; nothing out of range.
  void SwitchToDesktop(int index);
  // The listed desktop of that name made active and returned; null, and no
  // change, when there is none (with a warning naming it; null too when a
  // handler of the switch let it go).
  Desktop* SwitchToDesktopByName(const std::string& name);
  // The old desktop is hidden and hands its key and button state (a Shift
  // held through the switch stays held) to the new one, which is shown.
  // Null leaves none active; the active desktop again changes nothing.
  void SwitchToDesktopObject(Desktop* desktop);
  // The event mute flag of every desktop and its logic descendants.
  void SetDesktopsMute(bool mute);
  // Whether the top of the visual tree is the active desktop; false for
  // null.
  bool IsBelongActiveDesktop(const Visual* visual) const;

  // --- Settings ---
  // Both fill the graphics context, where image, font, render and scene code
  // read them.
  void SetRenderer(IRenderer* renderer);
  IRenderer* GetRenderer() const;
  // The prefix of the image files: standardised, with forward slashes and
  // one trailing "/" (empty stays empty).
  const std::string& GetWorkingPath() const;
  void SetWorkingPath(const std::string& path);
  // Frames per second of storyboard key times; only finite values above 0
  // are taken.
  float GetAnimatedFPS() const final { return m_AnimatedFPS; }
  void SetAnimatedFPS(float fps);
  // Whether a pressed or focused control takes the keyboard focus whatever
  // its own Focusable says (true at start).
  bool GetFocusable() const final { return m_Focusable; }
  void SetFocusable(bool focusable) { m_Focusable = focusable; }
  // The pointer the user interface draws.
  MouseCursor* GetMouseCursor() const { return m_MouseCursor.Get(); }

  // --- Data exchange ---
  // `capacity` is the size in bytes of the client's variable (texts are cut
  // to fit it).
  bool BindClient(DDXTYPE::TYPE type, void* address, size_t capacity, UIControl* control, UIProperty* property);
  bool BindClientByName(DDXTYPE::TYPE type, void* address, size_t capacity, UIControl* control,
                        const std::string& property);
  void UnBindClient(void* address, UIControl* control, UIProperty* property);
  void UnBindClientByName(void* address, UIControl* control, const std::string& property);
  bool Bind(DDXTYPE::TYPE type, const Script::ScriptObject& table, const std::string& field, UIControl* control,
            const std::string& property);
  bool BindScriptByProperty(DDXTYPE::TYPE type, const Script::ScriptObject& table, const std::string& field,
                            UIControl* control, UIProperty* property);
  void UnBind(const Script::ScriptObject& table, const std::string& field, UIControl* control,
              const std::string& property);
  void UnBindScriptByProperty(const Script::ScriptObject& table, const std::string& field, UIControl* control,
                              UIProperty* property);
  bool BindUIProperty(UIControl* source, UIProperty* sourceProperty, UIControl* target, UIProperty* targetProperty);
  bool BindUIPropertyByName(UIControl* source, const std::string& sourceProperty, UIControl* target,
                            const std::string& targetProperty);
  void UnBindUIProperty(UIControl* source, UIProperty* sourceProperty, UIControl* target,
                        UIProperty* targetProperty);
  void UnBindUIPropertyByName(UIControl* source, const std::string& sourceProperty, UIControl* target,
                              const std::string& targetProperty);
  void UnBindAll();
  DDXManager* GetDDXManager() const { return m_DDXManager.Get(); }

  // --- Input ---
  // A window message: keys (scan code, 128 higher for extended keys),
  // characters (a byte above 127 waits for the second byte of a GBK pair),
  // mouse moves (signed client coordinates), the five buttons and the
  // wheel (in notches). False for the others.
  bool HandleMessage(uint32_t message, uint32_t wParam, uint32_t lParam);
  // Mouse input for the active desktop; false without one. A move first
  // places the cursor's hot point there; a move onto where it stands
  // already is true and goes no further.
  virtual bool HandleMouseMove(float x, float y);
  virtual bool HandleMouseDown(int button);
  virtual bool HandleMouseUp(int button);
  virtual bool HandleMouseWheelChanged(float delta);
  // Keyboard input for the active desktop's focus chain: one UTF-16 unit of
  // typed text, and key presses and releases (scan code, virtual key).
  // False while no desktop is active.
  virtual bool HandleKeyChar(char16_t unit);
  virtual bool HandleKeyDown(uint32_t scanCode, uint32_t virtualKey);
  virtual bool HandleKeyUp(uint32_t scanCode, uint32_t virtualKey);
  // Touches as the left button, straight to the active desktop (a touch at
  // the cursor's hot point goes on). False without an active desktop; a
  // cancel is true whenever one is active.
  bool TouchBegan(Touch* touch, TouchEvent* event);
  bool TouchMoved(Touch* touch, TouchEvent* event);
  bool TouchEnded(Touch* touch, TouchEvent* event);
  bool TouchCancelled(Touch* touch, TouchEvent* event);
  // The active desktop's key and button state; false or 0 without one.
  bool GetCtrlDown() const;
  bool GetAltDown() const;
  bool GetShiftDown() const;
  bool GetLeftButtonDown() const;
  bool GetRightButtonDown() const;
  bool GetMiddleButtonDown() const;
  uint32_t GetSystemKeys() const;
  // The same as a game's frame polls them, what scripts read: a button
  // pressed since the frame before this one began reads as down for this
  // frame too, let go or not (Desktop::GetFrameSystemKeys), so that no
  // click on the world falls between two frames.
  uint32_t GetFrameSystemKeys() const;
  bool GetFrameLeftButtonDown() const;
  bool GetFrameRightButtonDown() const;
  bool GetFrameMiddleButtonDown() const;
  // The active desktop's topmost control at a window point; null without
  // an active desktop or where there is none.
  UIControl* PickControl(float x, float y) const;
  bool HitTest(float x, float y) const { return PickControl(x, y) != nullptr; }

  // --- Editor functions ---
  // Files the image in the image group, which then owns it; false when the
  // group has its name already (or for none).
  bool AddImage(Corvane::IResource* image);
  // Out of the group, not deleted: the caller owns it. Null when absent.
  Corvane::IResource* RemoveImage(const std::string& name);
  std::vector<std::string> GetImageNames() const;
  bool AddFont(Corvane::IResource* font);
  Corvane::IResource* RemoveFont(const std::string& name);
  std::vector<std::string> GetFontNames() const;
  // The manager's groups (not the image or the system group).
  std::vector<std::string> GetResourceGroupNames() const;
  // Empty when no group has that name.
  std::vector<std::string> GetResourceNames(const std::string& group) const;
  // Control templates: an element with a non-empty "Type", which the control
  // manager then owns (false, the caller keeping it, without a Type or when
  // that type has a template); unregistering hands the element back.
  bool RegisterUserControl(TiXmlElement* element);
  TiXmlElement* UnregisterUserControl(const std::string& type);
  const TiXmlElement* FindUserControl(const std::string& type) const;
  // The registered template types in name order.
  std::vector<std::string> GetUserControlTypes() const;

  // --- Storyboards and resource files ---------------------------------------
  // Resource files: a root (its name does not matter) holding "Images",
  // "Fonts", "Styles" and "Group" elements, in any order and number:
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
  // read (images, fonts and styles always are); a "Group" without "Name" ends the
  // load with false. A bad element throws Exception; what was read before
  // it stays.
  bool LoadResourceXML(const std::string& file, const std::string& groupName = std::string());
  bool LoadResourceXMLFromMemory(const char* text, const std::string& groupName = std::string());
  // Writes the images, the fonts and every group to `path` (a plain disk
  // path): into a file beside it, renamed over it only when everything was
  // written, so that a failure leaves the old file whole. False on any
  // failure.
  bool SaveResourceXML(const std::string& path);
  // Appends the "Images" element, then the fonts' element, then the styles'.
  bool SaveSystemResourceToNode(TiXmlElement* parent);
  // Appends a "Group" element for the named group, or for every group in
  // name order when the name is empty; false for a name no group has or a
  // resource that cannot be written (that group is not appended).
  bool SaveResourceGroupToNode(TiXmlElement* parent, const std::string& groupName = std::string());

  // Scheme files: a root (its name does not matter) holding "Desktop",
  // "MouseCursor" and "UserControl" elements, in any order and number:
  //
  //   <UISystem>
  //     <UserControl Type="OkButton"> the template's children </UserControl>
  //     <MouseCursor Image="arrow"/>
  //     <Desktop Name="main"> controls </Desktop>
  //   </UISystem>
  //
  // Each "Desktop" is made through the control manager, loaded and added to
  // its list; "MouseCursor" loads into the cursor there is; a "UserControl"
  // is registered under its "Type" (skipped without one, and a type taken
  // already keeps its first template). Any other element throws Exception;
  // what was read before it stays. Afterwards, when there are desktops and
  // none is active, the first becomes active and visible. The file is read as
  // for resource files; an unreadable, oversized or malformed one gives
  // false.
  bool LoadSchemeXML(const std::string& file);
  bool LoadSchemeXMLFromMemory(const char* text);
  // Writes the templates and every desktop (not the cursor) to `path`, as
  // SaveResourceXML writes: nothing is written when a part fails.
  bool SaveSchemeXML(const std::string& path);
  // Appends a copy of every template in type-name order, then the desktop
  // of that name (false when there is none) or, for an empty name, every
  // desktop in list order, each with its children and subscribers.
  bool SaveSchemeToNode(TiXmlElement* parent, const std::string& desktopName = std::string());

 private:
  // Destroy's work, without its refusal (the destructor).
  void DestroyAll();
  // Destroys every named font (before the images they may hold).
  void ClearFonts();
  // Lets go of both work lists.
  void ReleaseWorkLists();
  void RunDeferredCallbacks();
  void ReleaseQueuedControls();
  // The sweep of the scripts' holds (Visual::HoldForScripts), the script
  // collector asked first.
  void ReleaseControlsScriptsLeft();
  // Every listed desktop's tree after a device or font reset.
  void ResetDesktopDevices();
  // Styles: a style document's text; `what` names it in a printed refusal.
  bool LoadStyleDocument(const char* text, size_t size, const std::string& what);

  // --- Storyboards and resource files ---------------------------------------
  bool LoadResourceDocument(const TiXmlElement* root, const std::string& groupName);
  // A resource file loaded before (`file`, its document `root`) whose
  // parts are still there stops before it loads anything: a load would
  // stop at the first of them with the message of a wrong part. Throws an
  // Exception that names the file as loaded already and what lets go of
  // its parts; returns when none is there.
  void RefuseLoadingAgain(const TiXmlElement* root, const std::string& groupName, const std::string& file);
  void LoadImages(const TiXmlElement* images);
  // `origin` names the text (its file) in the warnings of its templates.
  bool LoadSchemeDocument(const TiXmlElement* root, const std::string& origin);
  // A scheme's desktop, made and loaded from its element; null when its
  // handlers destroyed it meanwhile.
  Desktop* LoadSchemeDesktop(const TiXmlElement* element);
  // The working path is taken off the front of an image's texture path.
  std::string RelativeToWorkingPath(const std::string& path) const;

  // Members are destroyed in the reverse order: the image group, the system
  // group, then the managers in the reverse order of their making.
  Corvane::AutoPointer<Corvane::ResourceGroupManager> m_ResourceGroupManager;
  Corvane::AutoPointer<LuaScriptVM> m_ScriptVM;
  // Counted like every visual: a script may also attach it somewhere.
  Corvane::RefPointer<MouseCursor> m_MouseCursor;
  Corvane::AutoPointer<UIControlManager> m_ControlManager;
  Corvane::AutoPointer<StyleManager> m_StyleManager;
  Corvane::AutoPointer<StyleInstanceManager> m_StyleInstanceManager;
  Corvane::AutoPointer<StoryboardInstanceManager> m_StoryboardInstanceManager;
  Corvane::AutoPointer<DDXManager> m_DDXManager;
  Corvane::AutoPointer<GlobalEventHandler> m_GlobalEventHandler;
  Corvane::AutoPointer<FontManager> m_FontManager;
  Corvane::RefPointer<Desktop> m_ActiveDesktop;
  // Watched, not counted: being the default keeps no font alive, and a
  // script's own group may free it without this system hearing of it (a
  // font another holder counts stays whole, and the default).
  WatchedPointer<IFont> m_DefaultFont;
  float m_AnimatedFPS = 24.0f;
  // The first byte of a two-byte character typed as two messages.
  uint32_t m_PendingLeadByte = 0;
  std::vector<Corvane::RefPointer<UIControl>> m_DeferredCallbacks;
  std::vector<Corvane::RefPointer<UIControl>> m_AutoReleaseControls;
  bool m_Focusable = true;
  Corvane::ResourceGroup m_SystemGroup;
  Corvane::ResourceGroup m_ImageGroup;
  // The resource files loaded since the interface was last emptied, by
  // path.
  std::set<std::string> m_LoadedResourceFiles;
};

// Used by controls: HandlePostedEvent runs at the next PreUpdate.
void QueueDeferredCallback(UISystem* system, UIControl* control);

// Deletes, each when it exists and in this order, the scene manager, the
// user interface (with the main Lua state), the armature cache and the image
// cache. The framework's destructor calls it after its last Shutdown.
void ShutdownGraphicsManagers();

}  // namespace Glimmet
