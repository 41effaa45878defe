/*
 * Runs the user interface as one object: it owns the resource groups, fonts, styles, controls,
 * mouse cursor, data bindings and Lua machine, and passes most calls on to the manager concerned.
 * A frame is PreUpdate, which works off the queued callbacks and releases, then Update and Render
 * for the active desktop. Input goes from HandleMessage, or straight from the Handle and Touch
 * methods, to that same desktop, held by a reference because its handlers may switch or destroy
 * it. XML files pass through ReadUIFile and ParseUIDocument to a loader that walks the root's
 * children in document order; saving builds a whole document before the file is replaced. Renderer
 * and working path are kept by GraphicsContext, not here.
 */
#include "GlimmetUISystem.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

#include <cmath>
#include <cstdio>
#include <memory>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneLog.h"
#include "CorvaneMemoryDataStream.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneWarning.h"
#include "GlimmetArtFont.h"
#include "GlimmetFreeTypeFont.h"
#include "GlimmetCenterStretchBrush.h"
#include "GlimmetCodec.h"
#include "GlimmetDDXManager.h"
#include "GlimmetNineGridTextureBrush.h"
#include "GlimmetRenderer.h"
#include "GlimmetBrush.h"
#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetFontManager.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetArmatureManager.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetNamedColors.h"
#include "GlimmetSceneManager.h"
#include "GlimmetStoryboardInstance.h"
#include "GlimmetStyle.h"
#include "GlimmetStyleInstance.h"
#include "GlimmetStyleManager.h"
#include "GlimmetUICamera.h"
#include "GlimmetUIDocument.h"
#include "GlimmetUIValue.h"
#include "GlimmetUIResourceManager.h"
#include "ScriptFailureHold.h"
#include "XmlWarnings.h"
#include "GlimmetConverter.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIProperty.h"

namespace Glimmet {

namespace {

// GetResourceGroup answers to this name with m_SystemGroup when the manager has no group called
// so.
const char* const kSystemGroupName = "GlimmetSystem";
const char* const kImageGroupName = "GlimmetImages";
const char kStyleElement[] = "Style";
const char* const kTypeAttribute = "Type";
const char kTextName[] = "text";
// Where the warnings of a text given whole (not a file) are placed.
const char kSchemeTextName[] = "scheme text";
const char kResourceTextName[] = "resource text";
const char kStyleTextName[] = "style text";

const char* const kDestroyWhileScriptRuns =
    "UISystem::Destroy: a script of the user interface's state is running; the state cannot close under it";
const char kNoStyleKeyword[] = "a style file holds something other than Style elements";
// What a control a script made weighs to the script collector (see
// ReleaseControlsScriptsLeft): about the size of a small control's parts.
constexpr size_t kCollectorKilobytesPerControl = 2;
// The %zu receives the number of callbacks run, which at that point equals
// kMaxDeferredCallbacksPerPass.
const char* const kCallbacksCutShort = "UISystem: deferred callbacks cut short after %zu in one frame; the rest run next frame";

// Window messages HandleMessage translates.
enum : uint32_t {
  // The values are the Windows message numbers. A message without a case in HandleMessage falls to
  // its default and is reported as not handled.
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MOUSEWHEEL = 0x020A,
  WM_XBUTTONDOWN = 0x020B,
  WM_XBUTTONUP = 0x020C,
};
// The high word of a side button's wParam: which of the two it is.
constexpr uint32_t kXButton1 = 1;
constexpr uint32_t kXButton2 = 2;
// Windows sets this bit of a key message's lParam for the extended keys, such as the right Ctrl,
// which share a scan code with another key.
constexpr uint32_t kExtendedKeyBit = 1u << 24;
// Added to an extended key's scan code so that the two keys differ: left Ctrl stays 29, right Ctrl
// becomes 29 + 128 = 157.
constexpr uint32_t kExtendedKeyOffset = 128;
// One notch of the wheel is 120 units.
constexpr float kWheelNotch = 0.008333334f;
// Stands in for a typed character whose two bytes do not convert to exactly one UTF-16 unit.
constexpr char16_t kReplacementCharacter = 0xFFFD;

// The graphics context's look-up of named images: the interface's image
// group while there is an interface.
Image* FindInterfaceImage(const std::string& name) {
  // Instance() is read on each call and not kept, because the constructor installs this function
  // for longer than one interface lives. With no interface the look-up finds nothing.
  const UISystem* ui = UISystem::Instance();
  return ui ? ui->FindImage(name) : nullptr;
}

}  // namespace

// Makes the managers in the order the later steps need: the named colours go into a group that
// exists already, and the default font rule comes after the font manager it reads. Both built-in
// groups are members, so they have their names before the body runs.
UISystem::UISystem()
    : m_DefaultFont(nullptr), m_SystemGroup(kSystemGroupName), m_ImageGroup(kImageGroupName) {
  m_ResourceGroupManager.Reset(new Corvane::ResourceGroupManager);
  // The state first: when it cannot be made there is no half-built script
  // machine to withdraw.
  lua_State* state = Glimmet::CreateLuaState();
  m_ScriptVM.Reset(new LuaScriptVM(state));
  m_MouseCursor = new MouseCursor;
  m_ControlManager.Reset(new UIControlManager);
  m_StoryboardInstanceManager.Reset(new StoryboardInstanceManager);
  m_DDXManager.Reset(new DDXManager);
  m_GlobalEventHandler.Reset(new GlobalEventHandler);
  RegisterNamedColorBrushes();
  // Every image is decoded through these from here on. The last three live
  // until the process ends; a second user interface adds nothing.
  GraphicsContext::StartupCodecs();
  // Lets the graphics context find images by name without knowing this class; see
  // FindInterfaceImage.
  GraphicsContext::SetImageFinder(&FindInterfaceImage);
  m_FontManager.Reset(new FontManager());
  m_StyleManager.Reset(new StyleManager);
  m_StyleInstanceManager.Reset(new StyleInstanceManager);
  // Has an effect only once m_FontManager is set, since the rule returns at once without it.
  ApplyDefaultFontRule();
}

// DestroyAll empties the managers first; the managers themselves are then dropped one by one. The
// order is written out here so that it does not hang on the order of the members in the class.
// After Destroy the emptying runs a second time and finds the lists and groups empty.
UISystem::~UISystem() {
  // Called directly and not through Destroy, whose check for a running script throws, which a
  // destructor must not do.
  DestroyAll();
  // The cursor's image belongs to the groups emptied below: it lets go first.
  m_MouseCursor->SetImageObject(nullptr);
  m_StyleInstanceManager.Reset();
  m_StyleManager.Reset();
  m_DefaultFont.Reset(nullptr);
  // Art fonts hold images of the interface's groups: the fonts go first.
  m_FontManager.Reset();
  // The named colours live in static storage and keep a count of their own
  // for good (Brush::StaticLifetime): dropping the group's counts frees only
  // what was made at run time.
  m_SystemGroup.DestroyAllResource();
  GraphicsContext::ShutdownCodecs();
  m_ImageGroup.DestroyAllResource();
  m_GlobalEventHandler.Reset();
  m_DDXManager.Reset();
  m_StoryboardInstanceManager.Reset();
  m_ControlManager.Reset();
  // Out of any tree a script put it in, so that it goes with this reference.
  if (Visual* parent = m_MouseCursor->GetVisualParent()) parent->RemoveChild(m_MouseCursor.Get());
  // Lets go of the reference the constructor took. The cursor was taken out of its visual parent
  // just before, so no tree keeps it beyond this point.
  m_MouseCursor.Reset();
  m_ScriptVM.Reset();
  m_ResourceGroupManager.Reset();
}

void UISystem::ClearFonts() {
  // Empties the group but keeps the font manager. m_DefaultFont is not touched here, so
  // DestroyAll, Reset and DestroyAllFont each reset it themselves.
  if (m_FontManager) m_FontManager->GetFontGroup()->DestroyAllResource();
}

// --- Frame and lifetime ---

void UISystem::PreUpdate(float dt) {
  // A press that came since the last frame began is shown to this frame
  // too, however quickly it was let go.
  Desktop::BeginInputFrame();
  // A handler that fails in one step leaves the others done; its failure
  // goes on at the end (callbacks after a failing one wait for the next
  // pass).
  Script::FailureHold failures;
  // Callbacks come before the releases, so a control in both lists gets its posted event while it
  // is still under its parent, unless the pass was cut short or an earlier callback threw.
  failures.Run([this] { RunDeferredCallbacks(); });
  // A control that a callback has just queued for release goes in this same frame; one queued
  // during the release itself waits for the next.
  failures.Run([this] { ReleaseQueuedControls(); });
  if (m_StoryboardInstanceManager) failures.Run([this, dt] { m_StoryboardInstanceManager->Update(dt); });
  // Every desktop, drawn or not, gives up what left it.
  failures.Run([] { Desktop::CheckEveryRecord(); });
  ReleaseControlsScriptsLeft();
}

// Works in two steps whose order matters: first the collector gets a step sized by the controls
// scripts have made, then the script holds are swept. With 30 controls made since the last sweep
// the step is 30 * 2 = 60. Sweeping first would look at references the collector has not had the
// chance to drop.
void UISystem::ReleaseControlsScriptsLeft() {
  // The references to the controls made since the last sweep are the
  // collector's to find first: a script that makes and drops controls every
  // frame makes little garbage of its own for their weight.
  if (m_ScriptVM) m_ScriptVM->CollectStep(Visual::TakeScriptHoldsMadeSinceSweep() * kCollectorKilobytesPerControl);
  Visual::SweepScriptHolds();
}

// Calls the queued controls in the order they were queued. With three queued and the second
// throwing, `called` is 2 at the throw, the first two leave the list and the third is called in
// the next pass.
void UISystem::RunDeferredCallbacks() {
  // By index: a callback may queue more, and those run in this pass. The
  // controls called leave the list when the pass ends, however it ends, so
  // one that throws leaves the ones after it queued.
  size_t called = 0;
  // Does the erasing in its destructor, so it happens on a normal end, on the early return and on
  // a throw alike. `count` is a reference because the destructor needs the final value of
  // `called`, not the zero it had here. The min covers a callback that emptied the list, as
  // ReleaseWorkLists does: with 1 called and 0 left, nothing is erased.
  struct Done {
    std::vector<Corvane::RefPointer<UIControl>>& list;
    const size_t& count;
    ~Done() { list.erase(list.begin(), list.begin() + std::min(count, list.size())); }
  } done{m_DeferredCallbacks, called};
  while (called < m_DeferredCallbacks.size()) {
    // Bounds the pass, since a callback that queues itself again would otherwise keep the loop
    // going for good. The test comes before the call, so exactly kMaxDeferredCallbacksPerPass
    // controls are called and the rest stay in the list.
    if (called == kMaxDeferredCallbacksPerPass) {
      Corvane::LogFront::Write(Corvane::Converter::PrintFormat(kCallbacksCutShort, called));
      return;
    }
    // A copy, not a reference into the vector: a callback that queues another control may make the
    // vector move its elements. The copy also keeps the control alive until its handler returns.
    const Corvane::RefPointer<UIControl> control = m_DeferredCallbacks[called];
    // Counted before the call, so that a control whose handler throws leaves the list too and is
    // not called again in every later frame.
    ++called;
    control->HandlePostedEvent();
  }
}

void UISystem::ReleaseQueuedControls() {
  // Taken out first: a control's release may queue others for next frame.
  std::vector<Corvane::RefPointer<UIControl>> queued;
  // After the swap the member list is empty, so a control queued while the loop runs does not
  // disturb the vector being walked.
  queued.swap(m_AutoReleaseControls);
  // A control without a logic parent has nothing to be taken from. For it, only the queue's own
  // reference goes, when `queued` leaves scope.
  for (const Corvane::RefPointer<UIControl>& control : queued)
    if (UIControl* parent = control->GetLogicParent()) parent->RemoveChild(control.Get());
}

// The queue holds a reference, so the control lives at least until its callback has run or the
// lists are dropped. Nothing here looks for duplicates: a control queued twice is called twice.
void UISystem::QueueDeferredCallback(UIControl* control) {
  if (control) m_DeferredCallbacks.emplace_back(control);
}

// Accepts a null system, as Instance() gives while no interface runs, and then does nothing, so
// callers need no check of their own.
void QueueDeferredCallback(UISystem* system, UIControl* control) {
  if (system) system->QueueDeferredCallback(control);
}

// Puts the removal off to the next ReleaseQueuedControls. A control can therefore ask for its own
// removal from inside one of its handlers and stay in the tree until that handler is done.
void UISystem::AddAutoReleaseControl(UIControl* control) {
  if (control) m_AutoReleaseControls.emplace_back(control);
}

// Drops both queues without running them, for when the controls are being destroyed anyway. The
// references go when the two local vectors do, at the end of the call.
void UISystem::ReleaseWorkLists() {
  // Moved out before release: a control's destructor may reach the lists.
  std::vector<Corvane::RefPointer<UIControl>> callbacks, releases;
  callbacks.swap(m_DeferredCallbacks);
  releases.swap(m_AutoReleaseControls);
  // These controls' events will no longer be handled, so each is told to forget its own. The
  // controls queued for release need no such word and are simply let go.
  for (const Corvane::RefPointer<UIControl>& control : callbacks) control->ForgetPostedEvent();
}

void UISystem::Update(float dt) {
  // The pass goes on past a failing handler; its failure goes on at the end.
  const Script::FailureHold failures;
  if (Desktop* desktop = GetActiveDesktop()) {
    // Handlers run by the update may make another desktop active or destroy this one; the
    // reference keeps it in being until RefreshHover has returned.
    const Corvane::RefPointer<Desktop> hold(desktop);
    desktop->Update(dt);
    // Comes after the update, which can move controls under a pointer that stands still.
    // HandleMouseMove would not notice, as it passes nothing on for an unchanged point.
    desktop->RefreshHover();
  }
  // Outside the test for a desktop: the cursor goes on being updated while none is active.
  m_MouseCursor->Update(dt);
}

// Draws only with both a renderer and an active desktop. Without a desktop the cursor is not drawn
// either, and the render list is left as it was.
void UISystem::Render() {
  Desktop* desktop = GetActiveDesktop();
  IRenderer* renderer = GetRenderer();
  if (!renderer || !desktop) return;
  const Corvane::RefPointer<Desktop> hold(desktop);
  // Drawing sets properties whose handlers may fail: the frame is drawn
  // whole, and the failure goes on at the end.
  const Script::FailureHold failures;
  // The list is cleared before the retired font pages are released, because entries left from the
  // frame before may still draw from those pages.
  renderer->ClearRenderList();
  if (m_FontManager) m_FontManager->ReleaseRetiredPages();
  // From here on drawing is queued; renderer->Render() below works through the queue.
  renderer->SetQueuingFlag(true);
  renderer->SetActiveCamera(desktop->GetCamera());
  desktop->RenderClipped(1.0f, nullptr);
  // Queued after the desktop, so that the cursor lies on top of the controls.
  m_MouseCursor->RenderClipped(1.0f, nullptr);
  renderer->Render();
  // Nothing queued draws from the pages a font reset retired any more.
  if (m_FontManager) m_FontManager->ReleaseRetiredPages();
}

// Refuses while a script is on the stack, because DestroyAll closes the Lua state that script runs
// in. The check comes first, so a refused call has changed nothing.
void UISystem::Destroy() {
  if (m_ScriptVM && m_ScriptVM->IsRunning()) CORVANE_THROW(kDestroyWhileScriptRuns);
  DestroyAll();
}

// Takes everything down from the users to what they use: bindings and handlers, then controls,
// then style and storyboard instances, then fonts, groups, images and styles. The Lua state closes
// only after all of these. Each manager is tested before use and stays in place, empty, so the
// call can be repeated.
void UISystem::DestroyAll() {
  if (m_DDXManager) m_DDXManager->UnBindAll();
  if (m_GlobalEventHandler) m_GlobalEventHandler->Clear();
  // Cleared before the desktops are destroyed; otherwise this reference would keep one of them
  // alive past DestroyAllDesktops.
  m_ActiveDesktop = nullptr;
  Visual::ReleaseAllScriptHolds();
  if (m_ControlManager) m_ControlManager->DestroyAllDesktops();
  ReleaseWorkLists();
  if (m_StyleInstanceManager) m_StyleInstanceManager->Clear();
  if (m_StoryboardInstanceManager) m_StoryboardInstanceManager->Clear();
  // Fonts go before the images, since art fonts hold images of m_ImageGroup.
  ClearFonts();
  if (m_ResourceGroupManager) m_ResourceGroupManager->DestroyAllResourceGroup();
  m_ImageGroup.DestroyAllResource();
  if (m_StyleManager) m_StyleManager->GetStyleGroup().DestroyAllResource();
  // The files' contents are gone, so each path counts as not loaded and LoadResourceXML takes it
  // without looking for leftovers.
  m_LoadedResourceFiles.clear();
  if (m_ScriptVM) m_ScriptVM->SetLuaState(nullptr);
  // Here this differs from Reset, which leaves the renderer set so that the interface can go on
  // drawing.
  GraphicsContext::SetRenderer(nullptr);
  m_DefaultFont.Reset(nullptr);
  GraphicsContext::SetWorkingPath(std::string());
}

// Brings the interface back to empty but ready to use: the renderer stays, scripts get a fresh Lua
// state and the default font is chosen again. Unlike DestroyAll, it exchanges the state before it
// destroys the controls. It has no check for a running script as Destroy has, so the caller must
// not come from inside one.
void UISystem::Reset() {
  // Global handlers and bindings may refer to script functions and tables, so they are dropped
  // before the state those live in closes.
  if (m_GlobalEventHandler) m_GlobalEventHandler->Clear();
  if (m_DDXManager) m_DDXManager->UnBindAll();
  if (!m_ScriptVM) {
    m_ScriptVM.Reset(new LuaScriptVM(Glimmet::CreateLuaState()));
  } else {
    // Close the old state before the new one exists: values of the old state
    // must never reach the new one.
    m_ScriptVM->SetLuaState(nullptr);
    m_ScriptVM->SetLuaState(Glimmet::CreateLuaState());
  }
  m_ActiveDesktop = nullptr;
  Visual::ReleaseAllScriptHolds();
  if (m_ControlManager) m_ControlManager->DestroyAllDesktops();
  ReleaseWorkLists();
  if (m_StyleInstanceManager) m_StyleInstanceManager->Clear();
  if (m_StoryboardInstanceManager) m_StoryboardInstanceManager->Clear();
  if (m_ResourceGroupManager) m_ResourceGroupManager->DestroyAllResourceGroup();
  ClearFonts();
  m_ImageGroup.DestroyAllResource();
  if (m_StyleManager) m_StyleManager->GetStyleGroup().DestroyAllResource();
  // Forgets the paths along with what the files made, so the same resource files can be loaded
  // again after a reset.
  m_LoadedResourceFiles.clear();
  GraphicsContext::SetWorkingPath(std::string());
  // The font manager's own default font outlives a reset.
  m_DefaultFont.Reset(nullptr);
  // Runs after the old default was dropped, because the rule keeps a default that is already set.
  ApplyDefaultFontRule();
}

// m_DDXManager lives from the constructor to the destructor and survives both Reset and Destroy,
// so the binding methods use it untested.
void UISystem::UpdateDataBind() {
  m_DDXManager->UpdateClientBindings();
  m_DDXManager->UpdateScriptBindings();
}

void UISystem::OnLostDevice() {
  if (IRenderer* renderer = GetRenderer()) renderer->OnLostDevice();
}

// Fonts and renderer come back first and the desktops last, so that a control's own reset finds
// both ready.
void UISystem::OnResetDevice() {
  if (m_FontManager) m_FontManager->ResetFont();
  if (IRenderer* renderer = GetRenderer()) renderer->OnResetDevice();
  ResetDesktopDevices();
}

// Passes over a call without a renderer, a size that is not finite, and 0 by 0, which Windows
// reports for a minimised window. In these cases the renderer and the cameras keep the size they
// had.
void UISystem::Resize(float width, float height) {
  IRenderer* renderer = GetRenderer();
  if (!renderer || (width == 0.0f && height == 0.0f) || !Corvane::Size(width, height).IsFinite()) return;
  renderer->SetWinSize(width, height);
  // Every desktop's camera is reset, not just the active one's, because SwitchToDesktopObject
  // leaves the viewport alone and a desktop shown later would keep the old size.
  for (int i = 0; i < GetDesktopCount(); ++i)
    if (UICamera* camera = GetDesktopByIndex(i)->GetCamera()) camera->ResetViewport();
}

// A font reset retires the old pages, which Render then frees. The desktops are reset after it,
// not before, so that their controls meet the fonts as they now are.
void UISystem::ResetFont() {
  if (m_FontManager) m_FontManager->ResetFont();
  ResetDesktopDevices();
}

void UISystem::ResetDesktopDevices() {
  // Held through the pass: a control's reset may run script code.
  std::vector<Corvane::RefPointer<Desktop>> desktops;
  // The list is complete before any reset runs. Script code that adds or drops a desktop would
  // shift the indices under a loop that reset them as it went.
  for (int i = 0; i < GetDesktopCount(); ++i) desktops.emplace_back(GetDesktopByIndex(i));
  for (const auto& desktop : desktops) desktop->ResetDeviceRecursive();
}

// Gives a fresh state, not the one m_ScriptVM holds. Without the Glimmet:: the name would find
// this member and call itself.
lua_State* UISystem::CreateLuaState() { return Glimmet::CreateLuaState(); }

namespace {

// After Destroy the script machine has no state; a script call made then ends in an exception here
// before null reaches Lua.
lua_State* Checked(lua_State* state) {
  if (!state) CORVANE_THROW("UISystem: the Lua state is closed");
  return state;
}

}  // namespace

bool UISystem::DoScriptFile(const std::string& path) { return DoScriptFileInState(GetLuaState(), path); }

// The path is handed on as given. The working path is not put before it here, as it is for style,
// resource and scheme files.
bool UISystem::DoScriptFileInState(lua_State* state, const std::string& path) {
  return LuaScriptVM::DoFile(Checked(state), path.c_str());
}

bool UISystem::DoScriptString(const std::string& text) { return DoScriptStringInState(GetLuaState(), text); }

// Only a pointer goes on, without a length, so the script ends at the first zero byte in `text`.
bool UISystem::DoScriptStringInState(lua_State* state, const std::string& text) {
  return LuaScriptVM::DoString(Checked(state), text.c_str());
}

// The test for null is needed here and in the other global event methods because the destructor
// drops the handler before the controls' manager: a control that unsubscribes while it goes must
// find a call that does nothing.
void UISystem::SubscribeGlobalEvent(const std::string& eventName, const UIEventHandlerList& handlers) {
  if (m_GlobalEventHandler) m_GlobalEventHandler->Subscribe(eventName, handlers);
}

void UISystem::UnSubscribeGlobalEvent(const std::string& eventName) {
  if (m_GlobalEventHandler) m_GlobalEventHandler->UnsubscribeAll(eventName);
}

void UISystem::UnSubscribeGlobalEventHandler(const std::string& eventName, const UIEventHandlerList& handlers) {
  if (m_GlobalEventHandler) m_GlobalEventHandler->Unsubscribe(eventName, handlers);
}

void UISystem::SubscribeGlobalScriptedEvent(const std::string& eventName, const std::string& function) {
  if (m_GlobalEventHandler) m_GlobalEventHandler->SubscribeScripted(eventName, function);
}

void UISystem::UnSubscribeGlobalScriptedEvent(const std::string& eventName, const std::string& function) {
  if (m_GlobalEventHandler) m_GlobalEventHandler->UnsubscribeScripted(eventName, function);
}

// --- Resources: groups ---

void UISystem::LoadResource(const std::string& group) {
  // An empty name stands for all groups of the manager, here and in UnloadResource.
  if (group.empty())
    m_ResourceGroupManager->LoadAllResourceGroup();
  else
    m_ResourceGroupManager->LoadResourceGroup(group);
}

void UISystem::UnloadResource(const std::string& group) {
  if (group.empty())
    m_ResourceGroupManager->UnloadAllResourceGroup();
  else
    m_ResourceGroupManager->UnloadResourceGroup(group);
}

// The manager's groups are asked first, so a group of the file's own named like the system group
// hides the built-in one. The const_cast is there because a const method hands out a group that
// callers such as AddBrush add to.
Corvane::ResourceGroup* UISystem::GetResourceGroup(const std::string& name) const {
  if (m_ResourceGroupManager)
    if (Corvane::ResourceGroup* group = m_ResourceGroupManager->GetResourceGroup(name)) return group;
  return name == kSystemGroupName ? const_cast<Corvane::ResourceGroup*>(&m_SystemGroup) : nullptr;
}

Corvane::ResourceGroup* UISystem::CreateResourceGroup(const std::string& name) {
  return m_ResourceGroupManager->CreateResourceGroup(name);
}

void UISystem::DestroyResourceGroupByName(const std::string& name) { m_ResourceGroupManager->DestroyResourceGroup(name); }

void UISystem::DestroyResourceGroup(Corvane::ResourceGroup* group) {
  if (group) DestroyResourceGroupByName(group->GetName());
}

bool UISystem::RenameResrouceGroup(const std::string& oldName, const std::string& newName) {
  return m_ResourceGroupManager->RenameResourceGroup(oldName, newName);
}

// The group is given pointers to brushes in static storage, which the constructor relies on to
// cost no allocation per colour. The index runs over NamedColors::kCount, so a colour added to
// that table is registered without a change here.
void UISystem::RegisterNamedColorBrushes() {
  for (size_t i = 0; i < NamedColors::kCount; ++i) m_SystemGroup.AddResource(&NamedColors::Brush(i));
}

// Asks the manager only, unlike GetResourceGroup, so the built-in system group and its named
// colours are not found through here.
Corvane::IResource* UISystem::FindResource(const std::string& group, const std::string& name) const {
  const Corvane::ResourceGroup* found = m_ResourceGroupManager->GetResourceGroup(group);
  return found ? found->GetResource(name) : nullptr;
}

bool UISystem::DestroyResource(const std::string& group, const std::string& name) {
  // An unknown group or name reaches DestroyResourceObject as null, which answers false.
  return DestroyResourceObject(FindResource(group, name));
}

// False for null, for a resource in no group, as there is nothing to destroy it from, and for a
// named colour, whose brush is static and shared. Otherwise the group destroys it by name, and
// `resource` must not be used afterwards.
bool UISystem::DestroyResourceObject(Corvane::IResource* resource) {
  if (!resource || !resource->GetGroup() || NamedColors::IsNamedColor(resource)) return false;
  resource->GetGroup()->DestroyResource(resource->GetName());
  return true;
}

// m_LoadedResourceFiles is left as it is. RefuseLoadingAgain looks at which parts are still there,
// so a file made only of images and groups loads again after this.
void UISystem::DestroyAllResourceAndResourceGroup() {
  m_ResourceGroupManager->DestroyAllResourceGroup();
  m_ImageGroup.DestroyAllResource();
}

// --- Resources: images ---

Image* UISystem::FindImage(const std::string& name) const {
  // The cast also gives null for a resource that is no Image, which can be in the group because
  // AddImage accepts any resource.
  return dynamic_cast<Image*>(m_ImageGroup.GetResource(name));
}

namespace {

// Files a new image in the group when the name is free and not empty.
template <typename T, typename Make>
T* NewImage(Corvane::ResourceGroup& group, const std::string& name, Make make) {
  // A name that is empty or taken gives null, where adding directly would throw for the taken one.
  // `make` runs only after this test, so no image is built for nothing.
  if (name.empty() || group.GetResource(name)) return nullptr;
  T* image = make();
  // The group now keeps the image. The caller's pointer is good for as long as the image stays in
  // the group.
  group.AddResource(image);
  return image;
}

}  // namespace

// `file` is relative to the working path at the time of the call; a later SetWorkingPath does not
// move the image. An area of four zeros stands for the whole texture.
FileImage* UISystem::CreateFileImage(const std::string& name, const std::string& file, const Corvane::Rect& area) {
  return NewImage<FileImage>(m_ImageGroup, name, [&] { return new FileImage(area, name, GetWorkingPath() + file); });
}

RefImage* UISystem::CreateRefImage(const std::string& name, void* handle, unsigned width, unsigned height) {
  return NewImage<RefImage>(m_ImageGroup, name, [&] { return new RefImage(name, handle, width, height); });
}

GrayImage* UISystem::CreateGrayImage(const std::string& name, const std::string& file, const Corvane::Rect& area) {
  return NewImage<GrayImage>(m_ImageGroup, name, [&] { return new GrayImage(area, name, GetWorkingPath() + file); });
}

// `source` is the name of another image and not a file, so no working path is put before it.
GrayImage* UISystem::CreateGrayImageFromSource(const std::string& name, const std::string& source) {
  return NewImage<GrayImage>(m_ImageGroup, name, [&] { return new GrayImage(name, source); });
}

void UISystem::DestroyImage(const std::string& name) { m_ImageGroup.DestroyResource(name); }

bool UISystem::RenameImage(const std::string& oldName, const std::string& newName) {
  return m_ImageGroup.ChangeResourceName(oldName, newName);
}

// Picks the codec by the file's extension and gives false for a missing extension or one without a
// codec. The pixels must be packed, rows without padding, because the size is worked out as width
// times bytes per element times height.
bool UISystem::SaveImage(const void* pixels, uint32_t width, uint32_t height, PixelFormat format,
                         const std::string& file) {
  std::string extension;
  if (!pixels || !Corvane::OperationSystem::GetFileExtensionName(file, extension)) return false;
  const Codec* codec = Codec::GetCodec(extension);
  if (!codec) return false;
  // Multiplied in 64 bits, since 32 would wrap for large images: 65536 by 65536 at 4 bytes each is
  // 17179869184. For 1920 by 1080 at 4 bytes the result is 8294400.
  const uint64_t size = uint64_t(width) * PixelUtil::GetNumElemBytes(format) * uint64_t(height);
  // Zero covers an empty image as well as a format without whole bytes per element. The upper
  // limit is there because the stream takes its length as a signed 64-bit number.
  if (size == 0 || size > uint64_t(INT64_MAX)) return false;
  // The stream is laid over the caller's memory and copies nothing here, so `pixels` must stay
  // valid until the encoder returns. The const_cast only satisfies the constructor's parameter
  // type.
  Corvane::RefPointer<Corvane::FixedMemoryDataStream> stream(
      new Corvane::FixedMemoryDataStream(const_cast<void*>(pixels), int64_t(size), false));
  Corvane::RefPointer<ImageCodec::ImageData> data(new ImageCodec::ImageData);
  data->Width = width;
  data->Height = height;
  data->Depth = 1;
  data->Size = size_t(size);
  data->Format = format;
  try {
    codec->EncodeToFile(stream.Get(), file, data.Get());
  } catch (const Corvane::Exception&) {
    return false;
  }
  return true;
}

// --- Resources: fonts ---

IFont* UISystem::CreateFreeTypeFont(const std::string& name, const std::string& file, int style, bool antiAliased,
                                    int size) {
  IFont* font = m_FontManager->CreateFreeTypeFont(name, file, style, antiAliased, size);
  // The new font may be the first there is, and then it can become the default. A default already
  // set is kept.
  ApplyDefaultFontRule();
  return font;
}

ArtFont* UISystem::CreateArtFont(const std::string& name) { return m_FontManager->CreateArtFont(name); }

IFont* UISystem::FindFont(const std::string& name) const { return m_FontManager->GetFont(name); }

bool UISystem::RenameFont(const std::string& oldName, const std::string& newName) {
  return m_FontManager->GetFontGroup()->ChangeResourceName(oldName, newName);
}

// Leaves the interface without a default font. One is chosen again when a FreeType font is
// created, a file's Fonts are loaded or Reset runs.
void UISystem::DestroyAllFont() {
  m_FontManager->ResetFont();
  ClearFonts();
  m_DefaultFont.Reset(nullptr);
}

// Null clears the choice, after which the next ApplyDefaultFontRule picks one by its own order.
void UISystem::SetDefaultFont(IFont* font) { m_DefaultFont.Reset(font); }

// Three choices in order: the default already set, the font manager's own default, then the first
// font in the group. With an empty group the default stays null.
void UISystem::ApplyDefaultFontRule() {
  if (m_DefaultFont.Get() || !m_FontManager) return;
  m_DefaultFont.Reset(m_FontManager->GetDefaultFont());
  if (m_DefaultFont.Get()) return;
  // The cast passes over entries that are no IFont, since AddFont accepts any resource.
  for (const auto& entry : *m_FontManager->GetFontGroup())
    if (auto* font = dynamic_cast<IFont*>(entry.second)) {
      m_DefaultFont.Reset(font);
      return;
    }
}

// --- Resources: brushes ---

namespace {

// Files a new brush under the named group, making the group when there is none. For the system
// group's name the brush goes into the built-in group unless the manager has one so named. Once
// `hold` is gone only the group keeps the brush, so the returned pointer lasts as long as it stays
// there.
template <typename T>
T* AddBrush(UISystem& ui, const std::string& group, T* brush) {
  Corvane::RefPointer<T> hold(brush);  // freed if the add throws
  Corvane::ResourceGroup* target = ui.GetResourceGroup(group);
  if (!target) target = ui.CreateResourceGroup(group);
  target->AddResource(brush);
  return brush;
}

}  // namespace

SolidColorBrush* UISystem::CreateSolidColorBrush(const std::string& group, const std::string& name,
                                                 const Corvane::QuadColor& colors) {
  return AddBrush(*this, group, new SolidColorBrush(name, colors));
}

TextureBrush* UISystem::CreateTextureBrush(const std::string& group, const std::string& name,
                                           const std::string& image) {
  return AddBrush(*this, group, new TextureBrush(name, image));
}

CenterStretchBrush* UISystem::CreateCenterStretchBrush(const std::string& group, const std::string& name,
                                                       const std::string& image, float headerLength,
                                                       float tailerLength, Orientation::TYPE orientation,
                                                       bool flip) {
  return AddBrush(*this, group, new CenterStretchBrush(name, image, headerLength, tailerLength, orientation, flip));
}

NineGridTextureBrush* UISystem::CreateNineGridTextureBrush(const std::string& group, const std::string& name,
                                                           const std::string& image, const Corvane::Rect& margin,
                                                           const Corvane::Rect& border) {
  return AddBrush(*this, group, new NineGridTextureBrush(name, image, margin, border));
}

ClipTextureBrush* UISystem::CreateClipTextureBrush(const std::string& group, const std::string& name,
                                                   const std::string& image, StepOrientation::TYPE orientation) {
  return AddBrush(*this, group, new ClipTextureBrush(name, image, orientation));
}

// --- Controls ---

UIControl* UISystem::CreateControl(const std::string& typeName) const {
  // The control comes back with nobody holding it. The caller must give it a parent or take a
  // reference, or it leaks.
  return m_ControlManager ? m_ControlManager->CreateControl(typeName) : nullptr;
}

// Takes away what keeps the control alive: the script hold, the desktop list for a desktop, and
// its logic parent. It is freed when `hold` goes, unless someone else still has a reference.
void UISystem::DestroyControl(UIControl* control) {
  if (!control) return;
  const Corvane::RefPointer<UIControl> hold(control);
  Visual::DestroyWatch::Note(control);
  control->ReleaseScriptHold();
  // A desktop is kept by the control manager's list and not by a parent, so it is removed there.
  // The class test is also what makes the static_cast right.
  if (control->GetClassType()->IsKindOf(Desktop::GetStaticClassType())) {
    if (m_ControlManager) m_ControlManager->RemoveDesktop(static_cast<Desktop*>(control));
    // No other desktop takes its place, and nothing changes visibility.
    if (control == GetActiveDesktop()) m_ActiveDesktop = nullptr;
  }
  if (UIControl* parent = control->GetLogicParent()) parent->RemoveChild(control);
}

// Script holds and the active place are cleared before the list, as in DestroyAll: either of them
// would keep a desktop alive after the manager let it go.
void UISystem::DestroyAllControl() {
  Visual::ReleaseAllScriptHolds();
  m_ActiveDesktop = nullptr;
  if (m_ControlManager) m_ControlManager->DestroyAllDesktops();
}

UIControl* UISystem::FindControl(const std::string& uid) const {
  return m_ControlManager ? m_ControlManager->FindControl(uid) : nullptr;
}

// --- Styles ---

bool UISystem::LoadStyleXML(const std::string& file) {
  std::string text;
  if (!ReadUIFile(GetWorkingPath(), file, text, "style file")) return false;
  // Stays in scope until the load is done, so that warnings raised while parsing and loading are
  // placed in this file.
  const Corvane::WarningPlace place(file);
  return LoadStyleDocument(text.c_str(), text.size(), GetWorkingPath() + file);
}

bool UISystem::LoadStyleXMLFromMemory(const char* text) {
  const Corvane::WarningPlace place(kStyleTextName);
  // A null text is passed on with size 0, so no length is measured on it.
  return LoadStyleDocument(text, text ? std::strlen(text) : 0, kTextName);
}

// Loads the root's children one after another. The result of LoadStyle is not looked at, so a
// style it turns down does not stop the ones after it, unlike in LoadResourceDocument. A foreign
// node throws, and the styles loaded before it stay.
bool UISystem::LoadStyleDocument(const char* text, size_t size, const std::string& what) {
  TiXmlDocument document;
  const TiXmlElement* root = ParseUIDocument(document, text, size, what);
  if (!root || !m_StyleManager) return false;
  for (const TiXmlNode* node = root->FirstChild(); node; node = node->NextSibling()) {
    // A comment between the styles is none; a text is.
    if (node->Type() == TiXmlNode::TINYXML_COMMENT) continue;
    const TiXmlElement* style = node->ToElement();
    if (!style || style->ValueStr() != kStyleElement) {
      // Must be made before the exception's text, so that the failure is placed at the node at
      // fault.
      const XmlWarningPlace at(node);
      CORVANE_THROW(UnknownElementText(kNoStyleKeyword, node, {kStyleElement}));
    }
    m_StyleManager->LoadStyle(style);
  }
  return true;
}

// The text's root is the one Style itself, where LoadStyleXMLFromMemory expects a root with Style
// children. The parsed element belongs to `document`, which lives until the return.
bool UISystem::LoadStyleFromString(const std::string& text) {
  TiXmlDocument document;
  return LoadStyleFromNode(ParseUIDocument(document, text.c_str(), text.size(), kTextName));
}

bool UISystem::LoadStyleFromNode(const TiXmlElement* element) {
  return element && m_StyleManager && m_StyleManager->LoadStyle(element);
}

void UISystem::DestroyStyle(const std::string& name) {
  if (m_StyleManager) m_StyleManager->GetStyleGroup().DestroyResource(name);
}

Style* UISystem::FindStyle(const std::string& name) const {
  return m_StyleManager ? m_StyleManager->FindStyle(name) : nullptr;
}

bool UISystem::RenameStyle(const std::string& oldName, const std::string& newName) {
  return m_StyleManager && m_StyleManager->GetStyleGroup().ChangeResourceName(oldName, newName);
}

// The cast refuses null as well as a resource of another kind. A taken name is tested for
// beforehand and gives false, so the group has no occasion to throw for it.
bool UISystem::AddStyle(Corvane::IResource* style) {
  if (!m_StyleManager || !dynamic_cast<Style*>(style)) return false;
  Corvane::ResourceGroup& group = m_StyleManager->GetStyleGroup();
  return !group.GetResource(style->GetName()) && group.AddResource(style);
}

Corvane::IResource* UISystem::RemoveStyle(const std::string& name) {
  if (!m_StyleManager) return nullptr;
  Corvane::ResourceGroup& group = m_StyleManager->GetStyleGroup();
  Corvane::IResource* style = group.GetResource(name);
  if (style) group.RemoveResouce(style);
  return style;
}

std::vector<std::string> UISystem::GetStyleNames() const {
  std::vector<std::string> names;
  if (m_StyleManager)
    for (const auto& entry : m_StyleManager->GetStyleGroup()) names.push_back(entry.first);
  return names;
}

// --- Desktops ---

void UISystem::AddDesktop(Desktop* desktop) {
  if (m_ControlManager) m_ControlManager->AddDesktop(desktop);
}

// Zero without a manager, which lets the loops over the desktops run no round at all.
int UISystem::GetDesktopCount() const { return m_ControlManager ? m_ControlManager->GetDesktopCount() : 0; }

Desktop* UISystem::GetDesktopByIndex(int index) const {
  return m_ControlManager ? m_ControlManager->GetDesktop(index) : nullptr;
}

Desktop* UISystem::GetDesktop(const std::string& name) const {
  return m_ControlManager ? m_ControlManager->FindDesktop(name) : nullptr;
}

// Sets the reference and nothing more: no visibility changes and no held keys are carried over, as
// they are in SwitchToDesktopObject.
void UISystem::SetActiveDesktop(Desktop* desktop) { m_ActiveDesktop = desktop; }

void UISystem::SwitchToDesktop(int index) {
  // An index out of range is ignored and the active desktop stays.
  if (index < 0 || index >= GetDesktopCount()) return;
  SwitchToDesktopObject(GetDesktopByIndex(index));
}

// Answers null in two cases: the name is unknown, which is warned of with the known names offered,
// or a handler run by the switch has already made another desktop active or destroyed this one.
Desktop* UISystem::SwitchToDesktopByName(const std::string& name) {
  Desktop* desktop = GetDesktop(name);
  if (!desktop) {
    Corvane::NameWarning warning("desktop", name);
    if (warning.IsDue()) {
      for (int i = 0, n = GetDesktopCount(); i < n; ++i)
        if (const Desktop* known = GetDesktopByIndex(i)) warning.Offer(known->GetName());
      warning.Write("the active desktop stays");
    }
    return nullptr;
  }
  // Returned only while the active place holds it: a handler of the switch
  // may have let it go (kept until the answer is taken).
  const HandlerWalkScope<Visual> keep(desktop);
  SwitchToDesktopObject(desktop);
  return GetActiveDesktop() == desktop ? desktop : nullptr;
}

void UISystem::SwitchToDesktopObject(Desktop* desktop) {
  // Switching to the desktop already active must not hide and show it, since that would run its
  // Visibility handlers.
  if (desktop == GetActiveDesktop()) return;
  // Both are held through the switch: a visibility change may run script
  // code that drops either. The new one is kept by a walk scope, not a
  // count, so that one the old desktop's handlers destroyed reads so after
  // them: it is not made active, and no desktop is, as when the active
  // desktop is destroyed.
  const HandlerWalkScope<Visual> keepNext(desktop);
  // A Visibility handler that fails leaves the switch done; its failure
  // goes on at the end.
  const Script::FailureHold failures;
  // The held keys and buttons travel with the switch: with Ctrl down on the old desktop, the new
  // one starts with Ctrl down. Without an old desktop it starts with none.
  uint32_t keys = 0;
  // A reference of its own, because the assignment to m_ActiveDesktop below lets go of the old
  // desktop while this switch is still running. A null `desktop` is allowed: the old one is hidden
  // and none is active.
  if (const Corvane::RefPointer<Desktop> old = m_ActiveDesktop) {
    // Read before the desktop is hidden, as its Visibility handlers may change the state.
    keys = old->GetSystemKeys();
    old->SetVisibility(Visibility::Hidden);
  }
  if (desktop && desktop->IsReleasedDuringWalk()) desktop = nullptr;
  // Set before the new desktop is shown, so that its Visibility handlers already find it active.
  m_ActiveDesktop = desktop;
  if (desktop) {
    desktop->SetSystemKeys(keys);
    desktop->SetVisibility(Visibility::Visible);
  }
}

void UISystem::SetDesktopsMute(bool mute) {
  if (m_ControlManager) m_ControlManager->SetDesktopsMute(mute);
}

const std::string& UISystem::GetActiveDesktopName() const {
  static const std::string none;
  return none;
}

// Climbs to the topmost ancestor and compares it with the active desktop: from a button to its
// panel to the desktop gives true. The desktop itself belongs too, as it has no parent and is its
// own top. A null visual, or no active desktop, gives false.
bool UISystem::IsBelongActiveDesktop(const Visual* visual) const {
  if (!visual || !m_ActiveDesktop) return false;
  // Up the visual parents; a control not yet placed in the visual tree
  // climbs through its logic parent.
  for (;;) {
    const Visual* up = visual->GetVisualParent();
    // The logic parent is asked only when there is no visual parent, and only for a UIControl,
    // since a plain Visual has none.
    if (!up)
      if (visual->GetClassType()->IsKindOf(UIControl::GetStaticClassType()))
        up = static_cast<const UIControl*>(visual)->GetLogicParent();
    if (!up) break;
    visual = up;
  }
  return visual == m_ActiveDesktop.Get();
}

// --- Settings ---

void UISystem::SetRenderer(IRenderer* renderer) { GraphicsContext::SetRenderer(renderer); }

IRenderer* UISystem::GetRenderer() const { return GraphicsContext::GetRenderer(); }

const std::string& UISystem::GetWorkingPath() const { return GraphicsContext::GetWorkingPath(); }

void UISystem::SetWorkingPath(const std::string& path) { GraphicsContext::SetWorkingPath(path); }

// Zero, negative, infinite and not-a-number rates are ignored and the old rate stays, so a reader
// of the rate can divide by it.
void UISystem::SetAnimatedFPS(float fps) {
  if (std::isfinite(fps) && fps > 0.0f) m_AnimatedFPS = fps;
}

// --- Data exchange ---

bool UISystem::BindClient(DDXTYPE::TYPE type, void* address, size_t capacity, UIControl* control,
                          UIProperty* property) {
  // The manager is given the raw address, so the memory behind it, `capacity` bytes, must outlive
  // the binding; unbind before freeing it.
  return m_DDXManager->BindClient(control, type, address, property, capacity);
}

bool UISystem::BindClientByName(DDXTYPE::TYPE type, void* address, size_t capacity, UIControl* control,
                                const std::string& property) {
  // The null test has to come first because the property is looked up on the control. The other
  // methods that take a property by name guard their controls the same way.
  return control && BindClient(type, address, capacity, control, control->FindProperty(property));
}

void UISystem::UnBindClient(void* address, UIControl* control, UIProperty* property) {
  m_DDXManager->UnBindClient(address, control, property);
}

void UISystem::UnBindClientByName(void* address, UIControl* control, const std::string& property) {
  if (control) UnBindClient(address, control, control->FindProperty(property));
}

bool UISystem::Bind(DDXTYPE::TYPE type, const Script::ScriptObject& table, const std::string& field,
                    UIControl* control, const std::string& property) {
  return control && BindScriptByProperty(type, table, field, control, control->FindProperty(property));
}

bool UISystem::BindScriptByProperty(DDXTYPE::TYPE type, const Script::ScriptObject& table, const std::string& field,
                                    UIControl* control, UIProperty* property) {
  return m_DDXManager->BindScript(type, field, table, control, property);
}

void UISystem::UnBind(const Script::ScriptObject& table, const std::string& field, UIControl* control,
                      const std::string& property) {
  if (control) UnBindScriptByProperty(table, field, control, control->FindProperty(property));
}

void UISystem::UnBindScriptByProperty(const Script::ScriptObject& table, const std::string& field,
                                      UIControl* control, UIProperty* property) {
  m_DDXManager->UnBindScript(table, field, control, property);
}

bool UISystem::BindUIProperty(UIControl* source, UIProperty* sourceProperty, UIControl* target,
                              UIProperty* targetProperty) {
  return m_DDXManager->BindUIProperty(source, sourceProperty, target, targetProperty);
}

bool UISystem::BindUIPropertyByName(UIControl* source, const std::string& sourceProperty, UIControl* target,
                                    const std::string& targetProperty) {
  return source && target &&
         BindUIProperty(source, source->FindProperty(sourceProperty), target, target->FindProperty(targetProperty));
}

void UISystem::UnBindUIProperty(UIControl* source, UIProperty* sourceProperty, UIControl* target,
                                UIProperty* targetProperty) {
  m_DDXManager->UnBindUIProperty(source, sourceProperty, target, targetProperty);
}

void UISystem::UnBindUIPropertyByName(UIControl* source, const std::string& sourceProperty, UIControl* target,
                                      const std::string& targetProperty) {
  if (source && target)
    UnBindUIProperty(source, source->FindProperty(sourceProperty), target, target->FindProperty(targetProperty));
}

void UISystem::UnBindAll() { m_DDXManager->UnBindAll(); }

// --- Input ---

bool UISystem::HandleMessage(uint32_t message, uint32_t wParam, uint32_t lParam) {
  // The answer tells whether the message was used: false for one without a case here, otherwise
  // what the handler says, which is false when no desktop is active.
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
      // The scan code sits in bits 16 to 23 of lParam. For the right Ctrl, lParam 0x011D0001 gives
      // 0x1D = 29, and with the extended bit set the code becomes 157.
      uint32_t code = (lParam >> 16) & 0xFF;
      if (lParam & kExtendedKeyBit) code += kExtendedKeyOffset;
      return message == WM_KEYDOWN ? HandleKeyDown(code, wParam) : HandleKeyUp(code, wParam);
    }
    case WM_CHAR: {
      if (wParam >= 1 && wParam <= 127) return HandleKeyChar(char16_t(wParam));
      // A character beyond ASCII arrives as two messages, one byte each. The first is kept and
      // reported as used; the second completes the pair. The bytes 0xD6 and 0xD0 together give the
      // unit 0x4E2D.
      if (!m_PendingLeadByte) {
        m_PendingLeadByte = wParam;
        return true;
      }
      const char pair[2] = {char(m_PendingLeadByte & 0xFF), char(wParam & 0xFF)};
      // Cleared before the conversion, so that a pair that does not convert cannot leave its first
      // byte to join the next character.
      m_PendingLeadByte = 0;
      char16_t unit = kReplacementCharacter;
      size_t written = 0;
      // Exactly one unit must come out. The replacement is assigned again on failure because the
      // conversion may have written to `unit` before it gave up.
      if (Corvane::Converter::MultiByteToUcs2(Corvane::Converter::CP_GBK, pair, 2, &unit, 1, &written) != 1 ||
          written != 1)
        unit = kReplacementCharacter;
      return HandleKeyChar(unit);
    }
    case WM_MOUSEMOVE:
      // Each word a signed number: a pointer held past the window's left or
      // top edge is left of or above it, not 65536 less the distance.
      return HandleMouseMove(float(int16_t(lParam & 0xFFFF)), float(int16_t(lParam >> 16)));
    case WM_LBUTTONDOWN:
      return HandleMouseDown(Mouse::LeftButton);
    case WM_LBUTTONUP:
      return HandleMouseUp(Mouse::LeftButton);
    case WM_RBUTTONDOWN:
      return HandleMouseDown(Mouse::RightButton);
    case WM_RBUTTONUP:
      return HandleMouseUp(Mouse::RightButton);
    case WM_MBUTTONDOWN:
      return HandleMouseDown(Mouse::MiddleButton);
    case WM_MBUTTONUP:
      return HandleMouseUp(Mouse::MiddleButton);
    case WM_MOUSEWHEEL:
      // The high word is signed, so turning the wheel the other way gives a negative delta: 120
      // becomes about 1 and -240 about -2.
      return HandleMouseWheelChanged(float(int16_t(wParam >> 16)) * kWheelNotch);
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP: {
      // Left and right buttons have messages of their own, while both side buttons share one and
      // are told apart by this word. A value other than 1 or 2 is not handled.
      const uint32_t which = wParam >> 16;
      if (which != kXButton1 && which != kXButton2) return false;
      const int button = which == kXButton1 ? Mouse::X1Button : Mouse::X2Button;
      return message == WM_XBUTTONDOWN ? HandleMouseDown(button) : HandleMouseUp(button);
    }
    default:
      return false;
  }
}

bool UISystem::HandleMouseMove(float x, float y) {
  const Corvane::Vector2 point(x, y);
  // Windows also sends move messages when the pointer has not moved. They count as handled and the
  // desktop is not troubled with them.
  if (m_MouseCursor->GetAbsHotPoint() == point) return true;
  m_MouseCursor->SetAbsHotPointVector(point);
  // Held in a local reference, as in the other input methods: a handler may switch or destroy the
  // active desktop, which would free it in the middle of the call.
  const Corvane::RefPointer<Desktop> desktop = m_ActiveDesktop;
  return desktop && desktop->HandleMouseMove(x, y);
}

bool UISystem::HandleMouseDown(int button) {
  const Corvane::RefPointer<Desktop> desktop = m_ActiveDesktop;
  return desktop && desktop->HandleMouseDown(Mouse::MouseButton(button));
}

bool UISystem::HandleMouseUp(int button) {
  const Corvane::RefPointer<Desktop> desktop = m_ActiveDesktop;
  return desktop && desktop->HandleMouseUp(Mouse::MouseButton(button));
}

bool UISystem::HandleMouseWheelChanged(float delta) {
  const Corvane::RefPointer<Desktop> desktop = m_ActiveDesktop;
  return desktop && desktop->HandleMouseWheelChanged(delta);
}

bool UISystem::HandleKeyChar(char16_t unit) {
  const Corvane::RefPointer<Desktop> desktop = m_ActiveDesktop;
  return desktop && desktop->HandleKeyChar(unit);
}

bool UISystem::HandleKeyDown(uint32_t scanCode, uint32_t virtualKey) {
  const Corvane::RefPointer<Desktop> desktop = m_ActiveDesktop;
  return desktop && desktop->HandleKeyDown(scanCode, virtualKey);
}

bool UISystem::HandleKeyUp(uint32_t scanCode, uint32_t virtualKey) {
  const Corvane::RefPointer<Desktop> desktop = m_ActiveDesktop;
  return desktop && desktop->HandleKeyUp(scanCode, virtualKey);
}

// The touch methods go straight to the active desktop. They do not move m_MouseCursor, as
// HandleMouseMove does.
bool UISystem::TouchBegan(Touch* touch, TouchEvent* event) {
  const Corvane::RefPointer<Desktop> desktop = m_ActiveDesktop;
  return desktop && desktop->TouchBegan(touch, event);
}

bool UISystem::TouchMoved(Touch* touch, TouchEvent* event) {
  const Corvane::RefPointer<Desktop> desktop = m_ActiveDesktop;
  return desktop && desktop->TouchMoved(touch, event);
}

bool UISystem::TouchEnded(Touch* touch, TouchEvent* event) {
  const Corvane::RefPointer<Desktop> desktop = m_ActiveDesktop;
  return desktop && desktop->TouchEnded(touch, event);
}

bool UISystem::TouchCancelled(Touch* touch, TouchEvent* event) {
  const Corvane::RefPointer<Desktop> desktop = m_ActiveDesktop;
  return desktop && desktop->TouchCancelled(touch, event);
}

// The keys are kept by the desktop and not here, which is why SwitchToDesktopObject has to carry
// them over. Without an active desktop all of them read as up.
uint32_t UISystem::GetSystemKeys() const { return m_ActiveDesktop ? m_ActiveDesktop->GetSystemKeys() : 0; }
bool UISystem::GetCtrlDown() const { return GetSystemKeys() & Desktop::Control; }
bool UISystem::GetAltDown() const { return GetSystemKeys() & Desktop::Alt; }
bool UISystem::GetShiftDown() const { return GetSystemKeys() & Desktop::Shift; }
bool UISystem::GetLeftButtonDown() const { return GetSystemKeys() & Desktop::LeftMouse; }
bool UISystem::GetRightButtonDown() const { return GetSystemKeys() & Desktop::RightMouse; }
bool UISystem::GetMiddleButtonDown() const { return GetSystemKeys() & Desktop::MiddleMouse; }
// The keys as this frame should see them. A left button pressed and let go between two frames
// reads as up in GetLeftButtonDown but as down in GetFrameLeftButtonDown; Desktop::BeginInputFrame
// in PreUpdate begins each such frame.
uint32_t UISystem::GetFrameSystemKeys() const {
  return m_ActiveDesktop ? m_ActiveDesktop->GetFrameSystemKeys() : 0;
}
bool UISystem::GetFrameLeftButtonDown() const { return GetFrameSystemKeys() & Desktop::LeftMouse; }
bool UISystem::GetFrameRightButtonDown() const { return GetFrameSystemKeys() & Desktop::RightMouse; }
bool UISystem::GetFrameMiddleButtonDown() const { return GetFrameSystemKeys() & Desktop::MiddleMouse; }

UIControl* UISystem::PickControl(float x, float y) const {
  if (!m_ActiveDesktop) return nullptr;
  // An inner part that is no control picks as nothing.
  return UIControl::CastIfKindOf(m_ActiveDesktop->PickTopControl(Corvane::Vector2(x, y)));
}

// --- Editor functions ---

bool UISystem::AddImage(Corvane::IResource* image) {
  // A taken name gives false here, before AddResource could throw for it. An image with a free
  // name is kept by the group afterwards.
  if (!image || m_ImageGroup.GetResource(image->GetName())) return false;
  return m_ImageGroup.AddResource(image);
}

namespace {

// Looks the resource up by name first and returns what it took out, or null when the group has
// none of that name.
Corvane::IResource* RemoveFrom(Corvane::ResourceGroup& group, const std::string& name) {
  Corvane::IResource* resource = group.GetResource(name);
  if (resource) group.RemoveResouce(resource);
  return resource;
}

std::vector<std::string> NamesOf(const Corvane::ResourceGroup& group) {
  std::vector<std::string> names;
  names.reserve(size_t(group.GetResourceCount()));
  for (const auto& entry : group) names.push_back(entry.first);
  return names;
}

}  // namespace

Corvane::IResource* UISystem::RemoveImage(const std::string& name) { return RemoveFrom(m_ImageGroup, name); }

std::vector<std::string> UISystem::GetImageNames() const { return NamesOf(m_ImageGroup); }

bool UISystem::AddFont(Corvane::IResource* font) {
  Corvane::ResourceGroup* group = m_FontManager->GetFontGroup();
  // The same rule as in AddImage: false for null or a taken name, and no exception for either.
  if (!font || group->GetResource(font->GetName())) return false;
  return group->AddResource(font);
}

Corvane::IResource* UISystem::RemoveFont(const std::string& name) {
  return RemoveFrom(*m_FontManager->GetFontGroup(), name);
}

std::vector<std::string> UISystem::GetFontNames() const { return NamesOf(*m_FontManager->GetFontGroup()); }

std::vector<std::string> UISystem::GetResourceGroupNames() const {
  // Lists the manager's groups only. The built-in system group and the image group are members of
  // this class and do not appear.
  return m_ResourceGroupManager->GetResourceGroupNames();
}

std::vector<std::string> UISystem::GetResourceNames(const std::string& group) const {
  const Corvane::ResourceGroup* found = m_ResourceGroupManager->GetResourceGroup(group);
  return found ? NamesOf(*found) : std::vector<std::string>();
}

// True means the manager has taken the element over; on false it is still the caller's to free, as
// LoadSchemeDocument does with its copy. An element without a Type, or with an empty one, is
// refused.
bool UISystem::RegisterUserControl(TiXmlElement* element) {
  const char* type = element ? element->Attribute(kTypeAttribute) : nullptr;
  if (!type || !*type) return false;
  return m_ControlManager->RegisterUserControl(type, element);
}

TiXmlElement* UISystem::UnregisterUserControl(const std::string& type) {
  return m_ControlManager->UnregisterUserControl(type);
}

const TiXmlElement* UISystem::FindUserControl(const std::string& type) const {
  return m_ControlManager->FindUserControl(type);
}

std::vector<std::string> UISystem::GetUserControlTypes() const { return m_ControlManager->GetUserControlTypes(); }


// --- Storyboards and resource files -------------------------------------------------------

namespace {

const char* const kResourceRoot = "Resource";
const char* const kImagesElement = "Images";
const char* const kFontsElement = "Fonts";
const char* const kGroupElement = "Group";
const char* const kStylesElement = "Styles";
const char* const kImageElement = "Image";
const char* const kGrayImageElement = "GrayImage";
const char* const kNameAttribute = "Name";
const char* const kFileAttribute = "File";
const char* const kSourceImageAttribute = "SourceImage";
const char* const kAreaAttribute = "Area";
const char* const kEditorGroupAttribute = "EditorGroup";
const char* const kFlagAttribute = "Flag";
const char* const kUnknownResource = "an unknown kind of resource";
const char* const kStyleLoadFailed = "loading the resource file stopped at a Style";
const char* const kImageWithoutName = "Image has no attribute Name";
const char* const kImageWithoutFile = "Image has no attribute File";
const char* const kGrayImageWithoutName = "GrayImage has no attribute Name";
const char* const kGrayImageWithoutFile = "GrayImage has no attribute File";
const char* const kSchemeRoot = "UISystem";
const char* const kDesktopElement = "Desktop";
const char* const kMouseCursorElement = "MouseCursor";
const char* const kUserControlElement = "UserControl";
const char* const kUnknownSchemeChild = "a child element UISystem does not know";
const char* const kFreeTypeFontElement = "FreeTypeFont";
const char* const kArtFontElement = "ArtFont";
const char* const kStyleTakenBefore = ": the style '";
const char* const kStyleTakenAfter = "' is loaded already";
// An area only when the image is a part of its texture: an image never
// loaded still holds the empty area that stands for the whole texture.
template <typename T>
void WriteArea(const T& image, TiXmlElement* element) {
  if (image.GetFullImage() || image.GetArea() == Corvane::Rect(0.0f, 0.0f, 0.0f, 0.0f)) return;
  element->SetAttribute(kAreaAttribute, Converter::Rect2String(image.GetArea()));
}

// The element's attribute, or the failure's message printed and thrown.
const char* RequiredAttribute(const TiXmlElement* element, const char* attribute, const char* message) {
  const char* text = element->Attribute(attribute);
  if (!text) CORVANE_THROW(message);
  return text;
}

// Area, editor group and flag of an image read from a file.
template <typename T>
T* ReadFileImage(const TiXmlElement* element, const std::string& name, const std::string& path) {
  // Without an Area attribute the area stays four zeros, which stands for the whole texture.
  Corvane::Rect area(0.0f, 0.0f, 0.0f, 0.0f);
  if (const char* text = element->Attribute(kAreaAttribute)) area = Converter::String2FiniteRect(text);
  auto* image = new T(area, name, path);
  if (const char* text = element->Attribute(kEditorGroupAttribute)) image->SetEditorGroup(text);
  if (const char* text = element->Attribute(kFlagAttribute)) image->SetFlag(Converter::String2Int(text));
  return image;
}

// Writes the document, its texts made UTF-8 for its declaration, to a file
// beside `path` and renames it over `path`: false, and the old file
// untouched, when any step fails.
bool SaveDocumentBeside(TiXmlDocument& document, const std::string& path) {
  // The document is printed to memory first, so the file is touched only once its complete text
  // exists.
  PrepareUIDocumentForSave(&document);
  TiXmlPrinter printer;
  document.Accept(&printer);
  return Corvane::OperationSystem::ReplaceFile(path, {{printer.CStr(), printer.Size()}});
}

}  // namespace

bool UISystem::LoadResourceXML(const std::string& file, const std::string& groupName) {
  std::string text;
  if (!ReadUIFile(GetWorkingPath(), file, text, "resource file")) return false;
  const Corvane::WarningPlace place(file);
  TiXmlDocument document;
  const TiXmlElement* root = ParseUIDocument(document, text.c_str(), text.size(), file);
  if (!root) return false;
  // The path is brought to one form before it is remembered, so that different spellings of the
  // same path count as one file.
  std::string path = GetWorkingPath() + file;
  Corvane::OperationSystem::StandardizePath(path);
  // The path is noted only after the text has parsed but before its parts are made. A load that
  // throws halfway therefore counts as loaded, and a second try is refused while any named part of
  // it is still there.
  if (!m_LoadedResourceFiles.insert(path).second) RefuseLoadingAgain(root, groupName, file);
  return LoadResourceDocument(root, groupName);
}

namespace {

// The first child of `parent` of one of the element names whose "Name" is
// `taken` (in document order); null when none.
template <typename Taken>
const TiXmlElement* FirstTakenChild(const TiXmlElement* parent, std::initializer_list<const char*> names,
                                    Taken taken) {
  // Children without a Name are passed over, so the element returned is sure to have one.
  for (const TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Attribute(kNameAttribute);
    for (const char* element : names)
      if (name && child->ValueStr() == element && taken(name)) return child;
  }
  return nullptr;
}

}  // namespace

// Decides whether a file seen before may load again. It returns quietly when none of the names it
// would make is taken, and otherwise throws a message that names the first taken part and the
// calls that let go of what the file made.
void UISystem::RefuseLoadingAgain(const TiXmlElement* root, const std::string& groupName, const std::string& file) {
  // The first part the document makes whose name the first load took, and
  // what kinds of parts it makes.
  const TiXmlElement* taken = nullptr;
  std::string what;
  bool images = false;
  bool fonts = false;
  bool styles = false;
  bool groups = false;
  // The walk goes on after the first hit, because the advice at the end needs every kind of part
  // the file makes.
  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string& kind = child->ValueStr();
    const TiXmlElement* found = nullptr;
    std::string part;
    if (kind == kImagesElement) {
      images = true;
      found = FirstTakenChild(child, {kImageElement, kGrayImageElement},
                              [this](const char* name) { return m_ImageGroup.GetResource(name) != nullptr; });
      part = "image";
    } else if (kind == kFontsElement) {
      fonts = true;
      found = FirstTakenChild(child, {kFreeTypeFontElement, kArtFontElement},
                              [this](const char* name) { return m_FontManager && m_FontManager->GetFont(name); });
      part = "font";
    } else if (kind == kStylesElement) {
      styles = true;
      found = FirstTakenChild(child, {kStyleElement},
                              [this](const char* name) { return m_StyleManager && m_StyleManager->FindStyle(name); });
      part = "style";
    } else if (kind == kGroupElement) {
      const char* name = child->Attribute(kNameAttribute);
      // The same choice of groups as in LoadResourceDocument: a group that this load would skip
      // cannot stand in its way.
      if (!name || (!groupName.empty() && groupName != name)) continue;
      groups = true;
      const Corvane::ResourceGroup* group = GetResourceGroup(name);
      // Ends at the first taken name. When the group does not exist yet the loop does not run, as
      // none of its names can be taken.
      for (const TiXmlElement* e = child->FirstChildElement(); group && e && !found; e = e->NextSiblingElement()) {
        const char* partName = e->Attribute(kNameAttribute);
        if (partName && group->GetResource(partName)) found = e;
      }
      part = std::string("resource of the group ") + name;
    }
    if (found && !taken) {
      taken = found;
      // Attribute cannot be null here, since both ways of finding a part require it to have a
      // Name.
      what = part + " '" + found->Attribute(kNameAttribute) + "'";
    }
  }
  // Loaded before, and let go of since: it loads again.
  if (!taken) return;
  std::string remedy;
  // Joins the pieces of advice with a semicolon. For a file with images and fonts the text becomes
  // "UISystem:DestroyAllResourceAndResourceGroup() lets go of its images;
  // UISystem:DestroyAllFont() of its fonts".
  auto add = [&remedy](const std::string& text) { remedy += (remedy.empty() ? "" : "; ") + text; };
  if (images || groups)
    add(std::string("UISystem:DestroyAllResourceAndResourceGroup() lets go of its ") +
        (images && groups ? "images and groups" : images ? "images" : "groups"));
  if (fonts) add("UISystem:DestroyAllFont() of its fonts");
  if (styles) add("its styles go only with a reset of the game, AppFramework.Instance():Reset()");
  const XmlWarningPlace at(taken);
  CORVANE_THROW("the resource file '" + file + "' is already loaded: its " + what +
                " is there. A resource file loads once; to load it again, let go of what it made first: " + remedy);
}

// A text has no path to remember, so loading it twice is not caught beforehand; the first image or
// group resource whose name is taken throws instead.
bool UISystem::LoadResourceXMLFromMemory(const char* text, const std::string& groupName) {
  if (!text) return false;
  const Corvane::WarningPlace place(kResourceTextName);
  TiXmlDocument document;
  const TiXmlElement* root = ParseUIDocument(document, text, std::strlen(text), "text");
  if (!root) return false;
  return LoadResourceDocument(root, groupName);
}

bool UISystem::LoadSchemeXML(const std::string& file) {
  std::string text;
  if (!ReadUIFile(GetWorkingPath(), file, text, "scheme file")) return false;
  const Corvane::WarningPlace place(file);
  TiXmlDocument document;
  const TiXmlElement* root = ParseUIDocument(document, text.c_str(), text.size(), file);
  if (!root) return false;
  return LoadSchemeDocument(root, file);
}

bool UISystem::LoadSchemeXMLFromMemory(const char* text) {
  if (!text) return false;
  const Corvane::WarningPlace place(kSchemeTextName);
  TiXmlDocument document;
  const TiXmlElement* root = ParseUIDocument(document, text, std::strlen(text), kTextName);
  if (!root) return false;
  return LoadSchemeDocument(root, kSchemeTextName);
}

// Handles the children in document order, so a UserControl must stand before the desktops that use
// its type. An unknown element throws, and what was loaded before it stays.
bool UISystem::LoadSchemeDocument(const TiXmlElement* root, const std::string& origin) {
  // A handler that fails leaves the file loaded; its failure goes on at the
  // end.
  const Script::FailureHold failures;
  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string& kind = child->ValueStr();
    if (kind == kDesktopElement) {
      // Null when the desktop's own handlers destroyed it while it loaded; then there is nothing
      // to list.
      if (Desktop* desktop = LoadSchemeDesktop(child)) m_ControlManager->AddDesktop(desktop);
    } else if (kind == kMouseCursorElement) {
      if (m_MouseCursor) m_MouseCursor->LoadXML(child);
    } else if (kind == kUserControlElement) {
      const char* type = child->Attribute(kTypeAttribute);
      if (!type) continue;
      // A type taken already keeps its first template; the copy goes.
      std::unique_ptr<TiXmlElement> copy(CloneWithPlaces(*child));
      // The unique_ptr gives the copy up only when the manager took it; in the other case it is
      // freed at the end of the block.
      if (m_ControlManager->RegisterUserControl(type, copy.get(), origin)) copy.release();
    } else {
      const XmlWarningPlace at(child);
      CORVANE_THROW(UnknownElementText(kUnknownSchemeChild, child,
                                       {kDesktopElement, kMouseCursorElement, kUserControlElement}));
    }
  }
  // Only the first scheme chooses a desktop by itself. With one already active, loading another
  // scheme adds its desktops without switching.
  if (!m_ActiveDesktop && m_ControlManager->GetDesktopCount() > 0) SwitchToDesktop(0);
  return true;
}

Desktop* UISystem::LoadSchemeDesktop(const TiXmlElement* element) {
  UIControl* control = CreateControl(kDesktopElement);
  auto* desktop = dynamic_cast<Desktop*>(control);
  if (!desktop) {
    // Nobody holds what was made: it goes with this count.
    const Corvane::RefPointer<UIControl> dropped(control);
    CORVANE_THROW(kUnknownSchemeChild);
  }
  // Its handlers (bound in the file) may take the desktop and let it go
  // again: one they destroyed is not listed.
  return SurvivorOfMaking(desktop, [&] { desktop->LoadXML(element); });
}

// Makes the parts in document order; those made before a failure stay. `groupName` narrows the
// Group elements alone: images, fonts and styles are loaded whatever it says.
bool UISystem::LoadResourceDocument(const TiXmlElement* root, const std::string& groupName) {
  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string& kind = child->ValueStr();
    if (kind == kImagesElement) {
      LoadImages(child);
    } else if (kind == kFontsElement) {
      if (m_FontManager) m_FontManager->LoadFromXml(child);
      // Text needs a font: the file's fonts may be the first there are.
      ApplyDefaultFontRule();
    } else if (kind == kStylesElement) {
      const TiXmlNode* failed = nullptr;
      // `failed` comes back as the node the loading stopped at and is used to place and word the
      // message. It may be null, in which case the plain message is thrown.
      if (m_StyleManager && !m_StyleManager->LoadStyles(child, &failed)) {
        // An element of another name, or a Style whose name is taken.
        const XmlWarningPlace at(failed);
        const TiXmlElement* element = failed ? failed->ToElement() : nullptr;
        if (element && element->ValueStr() != kStyleElement)
          CORVANE_THROW(UnknownElementText(kStyleLoadFailed, element, {kStyleElement}));
        // A Style element is turned away for its name alone.
        const char* name = element ? element->Attribute(kNameAttribute) : nullptr;
        CORVANE_THROW(name ? std::string(kStyleLoadFailed) + kStyleTakenBefore + name + kStyleTakenAfter
                           : std::string(kStyleLoadFailed));
      }
    } else if (kind == kGroupElement) {
      WarnUnknownAttributes(child, {kNameAttribute});
      const char* name = child->Attribute(kNameAttribute);
      // A Group without a Name ends the load with false, and the elements after it are not read.
      if (!name) return false;
      if (!groupName.empty() && groupName != name) continue;
      // A group that exists is added to, so several files can fill the same one. The system group
      // can be reached by its name too.
      Corvane::ResourceGroup* group = GetResourceGroup(name);
      if (!group) group = m_ResourceGroupManager->CreateResourceGroup(name);
      for (const TiXmlElement* e = child->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // One place for each resource, so that a warning or failure points at the element it came
        // from.
        const XmlWarningPlace place(e);
        if (!UIResourceManager::LoadResource(e, group)) CORVANE_THROW(kUnknownResource);
      }
    } else {
      // Only warned of, and the rest of the file still loads, whereas an unknown element in a
      // scheme throws.
      WarnUnknownElement(child, "a resource file", {kImagesElement, kFontsElement, kStylesElement, kGroupElement});
    }
  }
  return true;
}

void UISystem::LoadImages(const TiXmlElement* images) {
  for (const TiXmlElement* element = images->FirstChildElement(); element; element = element->NextSiblingElement()) {
    const std::string& kind = element->ValueStr();
    Corvane::RefPointer<Image> image;
    if (kind == kImageElement || kind == kGrayImageElement) {
      // The list has a fixed length, so for a plain Image the last entry just repeats File.
      // SourceImage on an Image is then warned of as unknown, while on a GrayImage it is accepted.
      WarnUnknownAttributes(element, {kNameAttribute, kFileAttribute, kAreaAttribute, kEditorGroupAttribute,
                                      kFlagAttribute, kind == kGrayImageElement ? kSourceImageAttribute : kFileAttribute});
      WarnUnreadValue(element, kAreaAttribute, "Rect");
      WarnUnreadValue(element, kFlagAttribute, "Int");
    }
    const XmlWarningPlace place(element);
    if (kind == kImageElement) {
      const std::string name = RequiredAttribute(element, kNameAttribute, kImageWithoutName);
      std::string path = GetWorkingPath() + RequiredAttribute(element, kFileAttribute, kImageWithoutFile);
      Corvane::OperationSystem::StandardizePath(path);
      image = ReadFileImage<FileImage>(element, name, path);
    } else if (kind == kGrayImageElement) {
      const std::string name = RequiredAttribute(element, kNameAttribute, kGrayImageWithoutName);
      // SourceImage wins over File: the image is made from another one by name, File is not
      // required, and Area, EditorGroup and Flag are not read. Saving writes none of these for
      // such an image either.
      if (const char* source = element->Attribute(kSourceImageAttribute)) {
        image = new GrayImage(name, source);
      } else {
        std::string path = GetWorkingPath() + RequiredAttribute(element, kFileAttribute, kGrayImageWithoutFile);
        Corvane::OperationSystem::StandardizePath(path);
        image = ReadFileImage<GrayImage>(element, name, path);
      }
    } else {
      WarnUnknownElement(element, kImagesElement, {kImageElement, kGrayImageElement});
      // Skips the add below, since no image was made for an unknown element.
      continue;
    }
    // A taken name throws here; the image made goes with the hold.
    m_ImageGroup.AddResource(image.Get());
  }
}

// Undoes the prefixing done on loading, so that saved files stay valid when the working path
// changes. With the working path "data/ui/", the path "data/ui/img/a.png" becomes "img/a.png". A
// path that does not begin with it is returned whole.
std::string UISystem::RelativeToWorkingPath(const std::string& path) const {
  const std::string& working = GetWorkingPath();
  if (working.empty() || path.compare(0, working.size(), working) != 0) return path;
  return path.substr(working.size());
}

// System resources are written before the groups, the order in which loading will meet them. When
// either step fails the half-built document is dropped and the file at `path` is untouched.
// TinyXML's document owns the nodes linked to it, so none is deleted here.
bool UISystem::SaveResourceXML(const std::string& path) {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
  auto* root = new TiXmlElement(kResourceRoot);
  document.LinkEndChild(root);
  if (!SaveSystemResourceToNode(root) || !SaveResourceGroupToNode(root)) return false;
  return SaveDocumentBeside(document, path);
}

bool UISystem::SaveSchemeXML(const std::string& path) {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
  auto* root = new TiXmlElement(kSchemeRoot);
  document.LinkEndChild(root);
  if (!SaveSchemeToNode(root)) return false;
  return SaveDocumentBeside(document, path);
}

// Writes all user control templates, then either the one named desktop or every desktop. An
// unknown name is found out before anything is added to the parent.
bool UISystem::SaveSchemeToNode(TiXmlElement* parent, const std::string& desktopName) {
  if (!parent || !m_ControlManager) return false;
  Desktop* named = nullptr;
  if (!desktopName.empty()) {
    named = m_ControlManager->FindDesktop(desktopName);
    if (!named) return false;
  }
  // Templates come before the desktops because loading goes in document order and needs a type
  // registered before a desktop uses it. InsertEndChild adds a copy, so the manager keeps its own
  // element.
  for (const std::string& type : m_ControlManager->GetUserControlTypes())
    parent->InsertEndChild(*m_ControlManager->FindUserControl(type));
  if (named) {
    named->SaveXML(parent, true);
    return true;
  }
  // Held through the walk: reading a control may lay it out, and a handler
  // may drop desktops.
  std::vector<Corvane::RefPointer<Desktop>> desktops;
  for (int i = 0; i < m_ControlManager->GetDesktopCount(); ++i) desktops.emplace_back(m_ControlManager->GetDesktop(i));
  for (const Corvane::RefPointer<Desktop>& desktop : desktops) desktop->SaveXML(parent, true);
  return true;
}

// Appends Images, then the fonts, then the styles. The Images element is written even when it is
// empty. On false the parent may already hold some of these parts, so the caller should throw the
// document away, as SaveResourceXML does.
bool UISystem::SaveSystemResourceToNode(TiXmlElement* parent) {
  if (!parent) return false;
  auto* images = new TiXmlElement(kImagesElement);
  for (const auto& entry : m_ImageGroup) {
    Corvane::IResource* resource = entry.second;
    TiXmlElement* element = nullptr;
    // The kind of image decides the element's name. The cast to GrayImage is tried only when this
    // one fails.
    if (auto* file = dynamic_cast<FileImage*>(resource)) {
      element = new TiXmlElement(kImageElement);
      element->SetAttribute(kNameAttribute, file->GetName());
      element->SetAttribute(kFileAttribute, RelativeToWorkingPath(file->GetTextureFileName()));
      WriteArea(*file, element);
    } else if (auto* gray = dynamic_cast<GrayImage*>(resource)) {
      element = new TiXmlElement(kGrayImageElement);
      element->SetAttribute(kNameAttribute, gray->GetName());
      if (gray->IsUseSrcImageName()) {
        element->SetAttribute(kSourceImageAttribute, gray->GetSrcImageName());
        images->LinkEndChild(element);
        continue;
      }
      element->SetAttribute(kFileAttribute, RelativeToWorkingPath(gray->GetTextureFileName()));
      WriteArea(*gray, element);
    } else {
      // An image that is neither of the two kinds has no element to be written as and is left out;
      // saving goes on.
      continue;
    }
    // Only a FileImage or a GrayImage with a file gets this far, so the static_cast holds.
    auto* image = static_cast<Image*>(resource);
    if (!image->GetEditorGroup().empty()) element->SetAttribute(kEditorGroupAttribute, image->GetEditorGroup());
    // Zero is left out; the file then has no Flag attribute, and ReadFileImage does not set one.
    if (image->GetFlag() != 0) element->SetAttribute(kFlagAttribute, Converter::Int2String(image->GetFlag()));
    images->LinkEndChild(element);
  }
  parent->LinkEndChild(images);
  if (m_FontManager && !m_FontManager->SaveToXml(parent)) return false;
  return !m_StyleManager || m_StyleManager->SaveStyles(parent);
}

// An empty name saves every group of the manager; an unknown one gives false. The system group is
// not among the manager's own, so the named colours are not written.
bool UISystem::SaveResourceGroupToNode(TiXmlElement* parent, const std::string& groupName) {
  if (!parent || !m_ResourceGroupManager) return false;
  // Links the group's element only after all its resources are written. When one fails the element
  // is deleted with the children it has so far, so the parent does not receive half a group.
  const auto save = [parent](const Corvane::ResourceGroup& group) {
    auto* element = new TiXmlElement(kGroupElement);
    element->SetAttribute(kNameAttribute, group.GetName());
    for (const auto& entry : group) {
      if (!UIResourceManager::SaveResource(entry.second, element)) {
        delete element;
        return false;
      }
    }
    parent->LinkEndChild(element);
    return true;
  };
  if (!groupName.empty()) {
    const Corvane::ResourceGroup* group = m_ResourceGroupManager->GetResourceGroup(groupName);
    return group && save(*group);
  }
  // Stops at the first group that fails; the groups linked before it stay in the parent.
  for (const auto& entry : m_ResourceGroupManager->GetResourceGroups())
    if (!save(*entry.second)) return false;
  return true;
}

// The interface goes before the image manager because its destructor still releases fonts, brushes
// and images. Deleting null does nothing, so a manager that was not made needs no test.
void ShutdownGraphicsManagers() {
  // Each destructor withdraws its singleton.
  delete SceneManager::Instance();
  delete UISystem::Instance();
  delete ArmatureManager::Instance();
  delete ImageManager::Instance();
}

}  // namespace Glimmet
