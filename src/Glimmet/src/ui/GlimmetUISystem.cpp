#include "GlimmetUISystem.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

#include "CorvaneException.h"
#include "CorvaneOperationSystem.h"
#include "GlimmetBrush.h"
#include "GlimmetControlManager.h"
#include "GlimmetDDSCodec.h"
#include "GlimmetDesktop.h"
#include "GlimmetFontManager.h"
#include "GlimmetFreeImageCodec.h"
#include "GlimmetImage.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetNamedColors.h"
#include "GlimmetPVRTCCodec.h"
#include "GlimmetStoryboardInstance.h"
#include "GlimmetStyle.h"
#include "GlimmetStyleInstance.h"
#include "GlimmetStyleManager.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIDocument.h"
#include "GlimmetUIResourceManager.h"
#include "GlimmetConverter.h"

namespace Glimmet {

namespace {

const char* const kSystemGroupName = "GlimmetSystem";
const char* const kImageGroupName = "GlimmetImages";
const char kStyleElement[] = "Style";
const char kTextName[] = "text";

const char kNoStyleKeyword[] = "Style加载时期望的Style关键字没有出现！";

}  // namespace

UISystem::UISystem() : m_SystemGroup(kSystemGroupName), m_ImageGroup(kImageGroupName) {
  m_ResourceGroupManager.Reset(new Corvane::ResourceGroupManager);
  // The state first: when it cannot be made there is no half-built script
  // machine to withdraw.
  lua_State* state = Glimmet::CreateLuaState();
  m_ScriptVM.Reset(new LuaScriptVM(state));
  m_MouseCursor = new MouseCursor;
  m_ControlManager.Reset(new UIControlManager);
  m_StoryboardInstanceManager.Reset(new StoryboardInstanceManager);
  m_GlobalEventHandler.Reset(new GlobalEventHandler);
  RegisterNamedColorBrushes();
  // Every image is decoded through these from here on. The last three live
  // until the process ends; a second user interface adds nothing.
  FreeImageCodec::Startup();
  DDSCodec::Startup();
  PVRTCCodec::Startup();
  PVRTCCCZCodec::Startup();
  m_FontManager.Reset(new FontManager());
  m_StyleManager.Reset(new StyleManager);
  m_StyleInstanceManager.Reset(new StyleInstanceManager);
}

UISystem::~UISystem() {
  Destroy();
  // The cursor's image belongs to the groups emptied below: it lets go first.
  m_MouseCursor->SetImageObject(nullptr);
  m_StyleInstanceManager.Reset();
  m_StyleManager.Reset();
  // Art fonts hold images of the interface's groups: the fonts go first.
  m_FontManager.Reset();
  // The named colours live in static storage and keep a count of their own
  // for good (Brush::StaticLifetime): dropping the group's counts frees only
  // what was made at run time.
  m_SystemGroup.DestroyAllResource();
  FreeImageCodec::Shutdown();
  m_ImageGroup.DestroyAllResource();
  m_GlobalEventHandler.Reset();
  m_StoryboardInstanceManager.Reset();
  m_ControlManager.Reset();
  // Out of any tree a script put it in, so that it goes with this reference.
  if (Visual* parent = m_MouseCursor->GetVisualParent()) parent->RemoveChild(m_MouseCursor.Get());
  m_MouseCursor.Reset();
  m_ScriptVM.Reset();
  m_ResourceGroupManager.Reset();
}

void UISystem::ClearFonts() {
  if (m_FontManager) m_FontManager->GetFontGroup()->DestroyAllResource();
}

void UISystem::PreUpdate(float dt) {
  if (m_StoryboardInstanceManager) m_StoryboardInstanceManager->Update(dt);
}

void UISystem::Destroy() {
  if (m_GlobalEventHandler) m_GlobalEventHandler->Clear();
  if (m_StyleInstanceManager) m_StyleInstanceManager->Clear();
  if (m_StoryboardInstanceManager) m_StoryboardInstanceManager->Clear();
  ClearFonts();
  if (m_ResourceGroupManager) m_ResourceGroupManager->DestroyAllResourceGroup();
  m_ImageGroup.DestroyAllResource();
  if (m_StyleManager) m_StyleManager->GetStyleGroup().DestroyAllResource();
  if (m_ScriptVM) m_ScriptVM->SetLuaState(nullptr);
  m_WorkingPath.clear();
}

void UISystem::Reset() {
  if (m_GlobalEventHandler) m_GlobalEventHandler->Clear();
  if (m_StyleInstanceManager) m_StyleInstanceManager->Clear();
  ClearFonts();
  if (!m_ScriptVM) {
    m_ScriptVM.Reset(new LuaScriptVM(Glimmet::CreateLuaState()));
  } else {
    // Close the old state before the new one exists: values of the old state
    // must never reach the new one.
    m_ScriptVM->SetLuaState(nullptr);
    m_ScriptVM->SetLuaState(Glimmet::CreateLuaState());
  }
  if (m_StoryboardInstanceManager) m_StoryboardInstanceManager->Clear();
  if (m_ResourceGroupManager) m_ResourceGroupManager->DestroyAllResourceGroup();
  m_ImageGroup.DestroyAllResource();
  if (m_StyleManager) m_StyleManager->GetStyleGroup().DestroyAllResource();
  m_WorkingPath.clear();
}

lua_State* UISystem::CreateLuaState() { return Glimmet::CreateLuaState(); }

namespace {

lua_State* Checked(lua_State* state) {
  if (!state) CORVANE_THROW("UISystem: the Lua state is closed");
  return state;
}

}  // namespace

bool UISystem::DoScriptFile(const std::string& path) { return DoScriptFileInState(GetLuaState(), path); }

bool UISystem::DoScriptFileInState(lua_State* state, const std::string& path) {
  return LuaScriptVM::DoFile(Checked(state), path.c_str());
}

bool UISystem::DoScriptString(const std::string& text) { return DoScriptStringInState(GetLuaState(), text); }

bool UISystem::DoScriptStringInState(lua_State* state, const std::string& text) {
  return LuaScriptVM::DoString(Checked(state), text.c_str());
}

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

Corvane::ResourceGroup* UISystem::GetResourceGroup(const std::string& name) const {
  if (m_ResourceGroupManager)
    if (Corvane::ResourceGroup* group = m_ResourceGroupManager->GetResourceGroup(name)) return group;
  return name == kSystemGroupName ? const_cast<Corvane::ResourceGroup*>(&m_SystemGroup) : nullptr;
}

void UISystem::RegisterNamedColorBrushes() {
  for (size_t i = 0; i < NamedColors::kCount; ++i) m_SystemGroup.AddResource(&NamedColors::Brush(i));
}

UIControl* UISystem::CreateControl(const std::string& typeName) const {
  return m_ControlManager ? m_ControlManager->CreateControl(typeName) : nullptr;
}

UIControl* UISystem::FindControl(const std::string& uid) const {
  return m_ControlManager ? m_ControlManager->FindControl(uid) : nullptr;
}

Image* UISystem::FindImage(const std::string& name) const {
  return dynamic_cast<Image*>(m_ImageGroup.GetResource(name));
}

bool UISystem::AddImage(Corvane::IResource* image) {
  if (!image || m_ImageGroup.GetResource(image->GetName())) return false;
  return m_ImageGroup.AddResource(image);
}

RefImage* UISystem::CreateRefImage(const std::string& name, void* handle, unsigned width, unsigned height) {
  if (name.empty() || m_ImageGroup.GetResource(name)) return nullptr;
  auto* image = new RefImage(name, handle, width, height);
  m_ImageGroup.AddResource(image);
  return image;
}

void UISystem::SetWorkingPath(const std::string& path) {
  m_WorkingPath = path;
  if (m_WorkingPath.empty()) return;
  Corvane::OperationSystem::StandardizePath(m_WorkingPath);
  if (m_WorkingPath.back() != '/') m_WorkingPath += '/';
}

// --- styles ---------------------------------------------------------------------

bool UISystem::LoadStyleXML(const std::string& file) {
  std::string text;
  return ReadUIFile(m_WorkingPath, file, text) && LoadStyleDocument(text.c_str(), text.size(), m_WorkingPath + file);
}

bool UISystem::LoadStyleXMLFromMemory(const char* text) {
  return LoadStyleDocument(text, text ? std::strlen(text) : 0, kTextName);
}

bool UISystem::LoadStyleDocument(const char* text, size_t size, const std::string& what) {
  TiXmlDocument document;
  const TiXmlElement* root = ParseUIDocument(document, text, size, what);
  if (!root || !m_StyleManager) return false;
  for (const TiXmlNode* node = root->FirstChild(); node; node = node->NextSibling()) {
    const TiXmlElement* style = node->ToElement();
    if (!style || style->ValueStr() != kStyleElement) CORVANE_THROW(kNoStyleKeyword);
    m_StyleManager->LoadStyle(style);
  }
  return true;
}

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

bool UISystem::IsBelongActiveDesktop(const UIControl* control) const {
  if (!control || !m_ActiveDesktop) return false;
  while (control->GetLogicParent()) control = control->GetLogicParent();
  return control == m_ActiveDesktop;
}

void UISystem::HandleKeyChar(char16_t unit) { (void)unit; }

void UISystem::HandleKeyDown(uint32_t scanCode, uint32_t virtualKey) {
  (void)scanCode;
  (void)virtualKey;
}

void UISystem::HandleKeyUp(uint32_t scanCode, uint32_t virtualKey) {
  (void)scanCode;
  (void)virtualKey;
}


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
const char* const kUnknownResource = "无法识别的资源类型";
const char* const kStyleLoadFailed = "加载资源文件时失败，某Style出错";
const char* const kImageWithoutName = "Image节点没有Name属性";
const char* const kImageWithoutFile = "Image节点没有File属性";
const char* const kGrayImageWithoutName = "GrayImage节点没有Name属性";
const char* const kGrayImageWithoutFile = "GrayImage节点没有File属性";
// An area only when the image is a part of its texture: an image never
// loaded still holds the empty area that stands for the whole texture.
template <typename T>
void WriteArea(const T& image, TiXmlElement* element) {
  if (image.GetFullImage() || image.GetArea() == Corvane::Rect(0.0f, 0.0f, 0.0f, 0.0f)) return;
  element->SetAttribute(kAreaAttribute, Converter::Rect2String(image.GetArea()));
}

// Written beside the target and renamed over it.
const char* const kPartSuffix = ".part";

// The element's attribute, or the failure's message printed and thrown.
const char* RequiredAttribute(const TiXmlElement* element, const char* attribute, const char* message) {
  const char* text = element->Attribute(attribute);
  if (!text) CORVANE_THROW(message);
  return text;
}

// Area, editor group and flag of an image read from a file.
template <typename T>
T* ReadFileImage(const TiXmlElement* element, const std::string& name, const std::string& path) {
  Corvane::Rect area(0.0f, 0.0f, 0.0f, 0.0f);
  if (const char* text = element->Attribute(kAreaAttribute)) area = Converter::String2FiniteRect(text);
  auto* image = new T(area, name, path);
  if (const char* text = element->Attribute(kEditorGroupAttribute)) image->SetEditorGroup(text);
  if (const char* text = element->Attribute(kFlagAttribute)) image->SetFlag(Converter::String2Int(text));
  return image;
}

// Writes the document to a file beside `path` and renames it over `path`:
// false, and the old file untouched, when any step fails.
bool SaveDocumentBeside(TiXmlDocument& document, const std::string& path) {
  const std::string part = path + kPartSuffix;
  FILE* file = std::fopen(part.c_str(), "wb");
  if (!file) return false;
  bool ok = document.SaveFile(file);
  ok = std::fflush(file) == 0 && ok && !std::ferror(file);
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = Corvane::OperationSystem::RenameFile(part, path);
  if (!ok) Corvane::OperationSystem::DeleteFile(part);
  return ok;
}

}  // namespace

bool UISystem::LoadResourceXML(const std::string& file, const std::string& groupName) {
  std::string text;
  if (!ReadUIFile(m_WorkingPath, file, text)) return false;
  TiXmlDocument document;
  const TiXmlElement* root = ParseUIDocument(document, text.c_str(), text.size(), file);
  if (!root) return false;
  return LoadResourceDocument(root, groupName);
}

bool UISystem::LoadResourceXMLFromMemory(const char* text, const std::string& groupName) {
  if (!text) return false;
  TiXmlDocument document;
  const TiXmlElement* root = ParseUIDocument(document, text, std::strlen(text), "text");
  if (!root) return false;
  return LoadResourceDocument(root, groupName);
}

bool UISystem::LoadResourceDocument(const TiXmlElement* root, const std::string& groupName) {
  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string& kind = child->ValueStr();
    if (kind == kImagesElement) {
      LoadImages(child);
    } else if (kind == kFontsElement) {
      if (m_FontManager) m_FontManager->LoadFromXml(child);
    } else if (kind == kStylesElement) {
      if (m_StyleManager && !m_StyleManager->LoadStyles(child)) CORVANE_THROW(kStyleLoadFailed);
    } else if (kind == kGroupElement) {
      const char* name = child->Attribute(kNameAttribute);
      if (!name) return false;
      if (!groupName.empty() && groupName != name) continue;
      Corvane::ResourceGroup* group = GetResourceGroup(name);
      if (!group) group = m_ResourceGroupManager->CreateResourceGroup(name);
      for (const TiXmlElement* e = child->FirstChildElement(); e; e = e->NextSiblingElement())
        if (!UIResourceManager::LoadResource(e, group)) CORVANE_THROW(kUnknownResource);
    }
  }
  return true;
}

void UISystem::LoadImages(const TiXmlElement* images) {
  for (const TiXmlElement* element = images->FirstChildElement(); element; element = element->NextSiblingElement()) {
    const std::string& kind = element->ValueStr();
    Corvane::RefPointer<Image> image;
    if (kind == kImageElement) {
      const std::string name = RequiredAttribute(element, kNameAttribute, kImageWithoutName);
      std::string path = m_WorkingPath + RequiredAttribute(element, kFileAttribute, kImageWithoutFile);
      Corvane::OperationSystem::StandardizePath(path);
      image = ReadFileImage<FileImage>(element, name, path);
    } else if (kind == kGrayImageElement) {
      const std::string name = RequiredAttribute(element, kNameAttribute, kGrayImageWithoutName);
      if (const char* source = element->Attribute(kSourceImageAttribute)) {
        image = new GrayImage(name, source);
      } else {
        std::string path = m_WorkingPath + RequiredAttribute(element, kFileAttribute, kGrayImageWithoutFile);
        Corvane::OperationSystem::StandardizePath(path);
        image = ReadFileImage<GrayImage>(element, name, path);
      }
    } else {
      continue;
    }
    // A taken name throws here; the image made goes with the hold.
    m_ImageGroup.AddResource(image.Get());
  }
}

std::string UISystem::RelativeToWorkingPath(const std::string& path) const {
  if (m_WorkingPath.empty() || path.compare(0, m_WorkingPath.size(), m_WorkingPath) != 0) return path;
  return path.substr(m_WorkingPath.size());
}

bool UISystem::SaveResourceXML(const std::string& path) {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
  auto* root = new TiXmlElement(kResourceRoot);
  document.LinkEndChild(root);
  if (!SaveSystemResourceToNode(root) || !SaveResourceGroupToNode(root)) return false;
  return SaveDocumentBeside(document, path);
}

bool UISystem::SaveSystemResourceToNode(TiXmlElement* parent) {
  if (!parent) return false;
  auto* images = new TiXmlElement(kImagesElement);
  for (const auto& entry : m_ImageGroup) {
    Corvane::IResource* resource = entry.second;
    TiXmlElement* element = nullptr;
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
      continue;
    }
    auto* image = static_cast<Image*>(resource);
    if (!image->GetEditorGroup().empty()) element->SetAttribute(kEditorGroupAttribute, image->GetEditorGroup());
    if (image->GetFlag() != 0) element->SetAttribute(kFlagAttribute, Converter::Int2String(image->GetFlag()));
    images->LinkEndChild(element);
  }
  parent->LinkEndChild(images);
  if (m_FontManager && !m_FontManager->SaveToXml(parent)) return false;
  return !m_StyleManager || m_StyleManager->SaveStyles(parent);
}

bool UISystem::SaveResourceGroupToNode(TiXmlElement* parent, const std::string& groupName) {
  if (!parent || !m_ResourceGroupManager) return false;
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
  for (const auto& entry : m_ResourceGroupManager->GetResourceGroups())
    if (!save(*entry.second)) return false;
  return true;
}

}  // namespace Glimmet
