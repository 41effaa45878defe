/*
 * Owns the fonts of a user interface and what they share: a group of fonts by name, a default font
 * kept outside that group, font families by file name and glyph image sets by cell size. XML
 * definitions become fonts in the group, and the save methods write the group back in the same
 * form. Families are counted by their users and leave the table with the last count. Image sets go
 * in two steps: ResetFont clears the glyphs and retires the sets, and ReleaseRetiredPages deletes
 * them. The lock guards the live and retired image sets, not the fonts or families.
 */
#include "GlimmetFontManager.h"

#include <tinyxml.h>

#include <cstring>
#include <memory>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneWarning.h"
#include "GlimmetArtFont.h"
#include "GlimmetFreeTypeFont.h"
#include "XmlWarnings.h"

using Corvane::Converter;

namespace Glimmet {

namespace {

const char kFontsElement[] = "Fonts";
const char kFreeTypeFontElement[] = "FreeTypeFont";
// Matched only when loading; ArtFont::SaveToXml writes the element itself, so the name it uses has
// to agree with this one.
const char kArtFontElement[] = "ArtFont";
const char kNoFreeTypeName[] = "FreeTypeFont has no attribute Name";
const char kNoFreeTypeFile[] = "FreeTypeFont has no attribute File";
const char kNoArtFontName[] = "ArtFont has no attribute Name";
// What a font whose file does not load draws with.
const char kDefaultFaceStandsIn[] = "the default font's face stands in, at the font's own size and style";

// The attributes of a "FreeTypeFont" element, in the order they are written.
const char kName[] = "Name";
const char kFile[] = "File";
const char kSize[] = "Size";
const char kBold[] = "Bold";
const char kBoldStrength[] = "BoldStrength";
const char kItalic[] = "Italic";
const char kUnderLine[] = "UnderLine";
const char kRealStroke[] = "RealStroke";
const char kStroke[] = "Stroke";
const char kStrokeColor[] = "StrokeColor";
const char kStrokeStrength[] = "StrokeStrength";
const char kShadow[] = "Shadow";
const char kShadowColor[] = "ShadowColor";
const char kShadowStrength[] = "ShadowStrength";
const char kAntiAliased[] = "AntiAliased";

// Used when a definition has no StrokeColor or ShadowColor; the same value IFont's own colour
// fields start with.
const Corvane::QuadColor kBlack(Corvane::Color(0xFF000000u));

// The attribute's text, or `fallback` when the element lacks it.
std::string AttributeOr(const TiXmlElement* element, const char* name, const std::string& fallback) {
  // Null only when the attribute is absent. An attribute that is present but empty gives an empty
  // string, not the fallback.
  const char* value = element->Attribute(name);
  return value ? std::string(value) : fallback;
}

// ToElement gives null for comments and text, so such nodes match no name.
bool IsElement(const TiXmlNode* node, const char* name) {
  const TiXmlElement* element = node->ToElement();
  return element && std::strcmp(element->Value(), name) == 0;
}

}  // namespace

FontManager::FontManager() : m_FontGroup(FONT_GROUP_NAME) { CreateDefaultFont(); }

FontManager::~FontManager() {
  // Has to come before ReleaseRetiredPages: it moves the live image sets to the retired list, so
  // the next call deletes those too, after the glyphs that used their cells have been cleared.
  ResetFont();
  ReleaseRetiredPages();
  m_FontGroup.DestroyAllResource();
  // Controls may still hold it by count: the last of them deletes it.
  if (m_pDefaultFont) m_pDefaultFont->DecRefCount();
  m_pDefaultFont = nullptr;
  // Families go with their last font: one still listed serves a font that
  // a control holds by count, and goes when that font does.
  m_Families.clear();
}

void FontManager::CreateDefaultFont() {
  std::string path;
  Corvane::OperationSystem::GetSystemPath(path);
  path += DEFAULT_FONT_FILE;
  FreeTypeFont* font = nullptr;
  try {
    font = new FreeTypeFont(DEFAULT_FONT_NAME, DEFAULT_FONT_SIZE, true, FontStyle::NONE, path);
  } catch (const Corvane::Exception&) {
    // An unreadable system font leaves the default font without glyphs;
    // the user interface still starts.
    font = nullptr;
  }
  if (!font) {
    font = new FreeTypeFont(DEFAULT_FONT_NAME, DEFAULT_FONT_SIZE, true, FontStyle::NONE, std::string());
  }
  font->Load();
  // The manager's count, as a group holds its fonts.
  font->IncRefCount();
  // On a repeated call the previous font gives up the manager's count only once its replacement is
  // loaded, so an exception on the way leaves the old default in place.
  if (m_pDefaultFont) m_pDefaultFont->DecRefCount();
  m_pDefaultFont = font;
}

// Returns null when the name is taken by a resource of either font kind, where LoadFreeTypeFont
// lets AddResource throw. Load is not called here, so the caller can still change settings first.
FreeTypeFont* FontManager::CreateFreeTypeFont(const std::string& name, const std::string& fileName, int style,
                                              bool antiAliased, int size) {
  if (m_FontGroup.GetResource(name)) return nullptr;
  auto* font = new FreeTypeFont(name, size, antiAliased, style, fileName);
  m_FontGroup.AddResource(font);
  return font;
}

ArtFont* FontManager::CreateArtFont(const std::string& name) {
  if (m_FontGroup.GetResource(name)) return nullptr;
  auto* font = new ArtFont(name);
  m_FontGroup.AddResource(font);
  return font;
}

// The kind is checked before the cast, so a resource that is no font gives null just like an
// unknown name. No warning is written; GetFontNamed adds that.
IFont* FontManager::GetFont(const std::string& name) const {
  Corvane::IResource* resource = m_FontGroup.GetResource(name);
  return resource && resource->IsKindOf(IFont::GetStaticType()) ? static_cast<IFont*>(resource) : nullptr;
}

// Null means that the caller has to use the default font itself: the warning announces the
// substitution, but it is not made here. An empty name counts as no font asked for and stays
// silent.
IFont* FontManager::GetFontNamed(const std::string& name) const {
  if (name.empty()) return nullptr;
  if (IFont* font = GetFont(name)) return font;
  Corvane::NameWarning warning("font", name);
  // The group is walked for names to offer only when a warning is going to be written.
  if (warning.IsDue()) {
    for (const auto& entry : m_FontGroup) warning.Offer(entry.first);
    warning.Write("the default font stands in");
  }
  return nullptr;
}

// Gives the caller one count on the family, to be returned through ReleaseFontFamily; the table
// holds a plain pointer without a count of its own. Names are compared exactly, so two spellings
// of one path make two families. A null result with `found` true means the file was there but did
// not load as a font.
FreeTypeFontFamily* FontManager::GetFontFamily(const std::string& fileName, bool* found) {
  if (found) *found = true;
  const auto known = m_Families.find(fileName);
  if (known != m_Families.end()) {
    known->second->IncRefCount();
    return known->second;
  }
  auto* family = new FreeTypeFontFamily(fileName);
  // Counted before loading, so that on a failure or an exception a single DecRefCount disposes of
  // the family.
  family->IncRefCount();
  bool loaded = false;
  try {
    loaded = family->LoadFontFile();
  } catch (...) {
    family->DecRefCount();
    throw;
  }
  if (found) *found = family->WasFileFound();
  if (!loaded) {
    family->DecRefCount();
    return nullptr;
  }
  // Only a loaded family is listed, so a file that failed is tried again at the next request.
  m_Families.emplace(fileName, family);
  return family;
}

FreeTypeFontFamily* FontManager::StandInFamily(const std::string& fileName, bool found) {
  // The default font's own file: there is nothing to stand in, and its
  // absence is no mistake of a game.
  if (!m_pDefaultFont) return nullptr;
  FreeTypeFontFamily* standIn = m_pDefaultFont->GetFamily();
  const char* consequence =
      standIn ? kDefaultFaceStandsIn : "its text draws nothing (the default font's file did not load either)";
  if (found) {
    Corvane::Warnings::WriteOnce("font file '" + fileName + "' is no font FreeType reads; " + consequence);
  } else {
    Corvane::NameWarning warning("font file", fileName);
    if (warning.IsDue()) warning.Write(consequence);
  }
  // Counted for the caller, as GetFontFamily's result is. The family keeps its own file name, and
  // ReleaseFontFamily looks it up under that name, not under the one that failed.
  if (standIn) standIn->IncRefCount();
  return standIn;
}

void FontManager::ReleaseFontFamily(FreeTypeFontFamily* family) {
  if (!family) return;
  const auto found = m_Families.find(family->GetFileName());
  if (found == m_Families.end() || found->second != family) return;
  // The entry goes before the last count does, or the table would keep a pointer to a deleted
  // family. With two users the count is 2: the first release leaves the entry and drops it to 1,
  // the second sees 1, erases the entry and then drops it to 0.
  if (family->GetRefCount() <= 1) m_Families.erase(found);
  family->DecRefCount();
}

FreeTypeFontImageSet* FontManager::GetFontImageSet(int cellSize) {
  Corvane::ScopedLock lock(m_Lock);
  // A new cell size inserts a null slot, which is filled through this reference. The manager keeps
  // ownership of the set; callers must not delete it.
  FreeTypeFontImageSet*& set = m_ImageSets[cellSize];
  if (!set) set = new FreeTypeFontImageSet(cellSize);
  return set;
}

size_t FontManager::GetFontImageSetCount() const {
  Corvane::ScopedLock lock(m_Lock);
  return m_ImageSets.size();
}

void FontManager::ResetFont() {
  if (m_pDefaultFont) m_pDefaultFont->ClearCodePoint();
  for (auto& entry : m_FontGroup)
    if (entry.second->IsKindOf(IFont::GetStaticType())) static_cast<IFont*>(entry.second)->ClearCodePoint();
  // Before their pages go: fonts outside the group hold cells too.
  std::set<FreeTypeFont*> withCells;
  // Swapped into a local set, so the loop stays valid even if clearing a font changes the member.
  withCells.swap(m_FontsWithCells);
  for (FreeTypeFont* font : withCells) font->ClearCodePoint();
  // Taken only now, so the ClearCodePoint calls above run without the lock held.
  Corvane::ScopedLock lock(m_Lock);
  // Retired sets stay allocated until ReleaseRetiredPages. A request for the same cell size in the
  // meantime gets a new set, because the live table is emptied.
  for (auto& entry : m_ImageSets) m_RetiredSets.push_back(entry.second);
  m_ImageSets.clear();
}

void FontManager::ReleaseRetiredPages() {
  std::vector<FreeTypeFontImageSet*> retired;
  {
    Corvane::ScopedLock lock(m_Lock);
    // Only the swap needs the lock; the deletions run after it is released.
    retired.swap(m_RetiredSets);
  }
  for (FreeTypeFontImageSet* set : retired) delete set;
}

size_t FontManager::GetRetiredPageSetCount() const {
  Corvane::ScopedLock lock(m_Lock);
  return m_RetiredSets.size();
}

// A missing element means there are no fonts to load and counts as success. An exception from one
// definition ends the loop, and the fonts added before it stay in the group.
bool FontManager::LoadFromXml(const TiXmlElement* fonts) {
  if (!fonts) return true;
  for (const TiXmlNode* child = fonts->FirstChild(); child; child = child->NextSibling()) {
    const XmlWarningPlace place(child);
    if (IsElement(child, kFreeTypeFontElement))
      LoadFreeTypeFont(child->ToElement());
    else if (IsElement(child, kArtFontElement))
      LoadArtFont(child->ToElement());
    else if (child->ToElement())
      WarnUnknownElement(child->ToElement(), kFontsElement, {kFreeTypeFontElement, kArtFontElement});
  }
  return true;
}

// The default font is not in the group, so it is never written.
bool FontManager::SaveToXml(TiXmlNode* parent) const {
  if (!parent) return false;
  TiXmlElement fonts(kFontsElement);
  for (const auto& entry : m_FontGroup) {
    const Corvane::IResource* resource = entry.second;
    if (resource->IsKindOf(FreeTypeFont::GetStaticType()))
      SaveFreeTypeFont(static_cast<const FreeTypeFont*>(resource), &fonts);
    else if (resource->IsKindOf(ArtFont::GetStaticType()))
      static_cast<const ArtFont*>(resource)->SaveToXml(&fonts);
  }
  // TinyXML inserts a copy, so the local element may go out of scope afterwards.
  return parent->InsertEndChild(fonts) != nullptr;
}

bool FontManager::LoadFreeTypeFont(const TiXmlElement* element) {
  WarnUnknownAttributes(element, {kName, kFile, kSize, kBold, kBoldStrength, kItalic, kUnderLine, kRealStroke, kStroke,
                                  kStrokeColor, kStrokeStrength, kShadow, kShadowColor, kShadowStrength, kAntiAliased});
  const char* name = element->Attribute(kName);
  if (!name) CORVANE_THROW(kNoFreeTypeName);
  const char* file = element->Attribute(kFile);
  if (!file) CORVANE_THROW(kNoFreeTypeFile);
  // A file that does not load is named where the definition names it.
  const XmlWarningPlace filePlace(AttributePlace(element, kFile));
  std::string fileName = file;
  // Done before the font sees the name, because the family table matches file names exactly.
  Corvane::OperationSystem::StandardizePath(fileName);

  const int size = Converter::String2Int(AttributeOr(element, kSize, "16"));
  const bool bold = Converter::String2Bool(AttributeOr(element, kBold, "false"));
  const int boldStrength =
      Converter::String2Int(AttributeOr(element, kBoldStrength, std::to_string(IFont::DEFAULT_BOLD_STRENGTH)));
  const bool italic = Converter::String2Bool(AttributeOr(element, kItalic, "false"));
  const bool underLine = Converter::String2Bool(AttributeOr(element, kUnderLine, "false"));
  const bool realStroke = Converter::String2Bool(AttributeOr(element, kRealStroke, "false"));
  const bool stroke = Converter::String2Bool(AttributeOr(element, kStroke, "true"));
  const char* strokeColorText = element->Attribute(kStrokeColor);
  const Corvane::QuadColor strokeColor = strokeColorText ? Converter::String2QuadColor(strokeColorText) : kBlack;
  const int strokeStrength = Converter::String2Int(AttributeOr(element, kStrokeStrength, "1"));
  const bool shadow = Converter::String2Bool(AttributeOr(element, kShadow, "false"));
  const char* shadowColorText = element->Attribute(kShadowColor);
  const Corvane::QuadColor shadowColor = shadowColorText ? Converter::String2QuadColor(shadowColorText) : kBlack;
  const int shadowStrength = Converter::String2Int(AttributeOr(element, kShadowStrength, "1"));
  const bool antiAliased = Converter::String2Bool(AttributeOr(element, kAntiAliased, "true"));

  // The bits are distinct, so adding them equals combining them. Stroke is the only one on by
  // default: a definition with just Name and File gives 8, and with Bold and Shadow also true it
  // gives 1 + 8 + 16 = 25.
  const int style = (bold ? FontStyle::BOLD : 0) + (italic ? FontStyle::ITALIC : 0) +
                    (underLine ? FontStyle::UNDERLINE : 0) + (stroke ? FontStyle::STROKE : 0) +
                    (shadow ? FontStyle::SHADOW : 0);
  // Owned here until the group has accepted the font, so an exception from a setter, Load or
  // AddResource deletes it.
  std::unique_ptr<FreeTypeFont> font(new FreeTypeFont(name, size, antiAliased, style, fileName));
  font->SetBoldStrength(boldStrength);
  font->SetRealStroke(realStroke);
  font->SetStrokeColorValue(strokeColor);
  // The setter ignores values not above 0, so a StrokeStrength of 0 leaves the font's initial 1;
  // ShadowStrength behaves the same.
  font->SetStrokeStrength(strokeStrength);
  font->SetShadowColorValue(shadowColor);
  font->SetShadowStrength(shadowStrength);
  // Comes after the setters, so the font is loaded with its full definition in place.
  font->Load();
  // A name already taken throws here; the font is not kept.
  m_FontGroup.AddResource(font.get());
  font.release();
  return true;
}

// Writes every attribute, defaults included, so a saved definition does not depend on the defaults
// LoadFreeTypeFont fills in. An attribute added there has to be added here too, or it is lost on
// saving.
bool FontManager::SaveFreeTypeFont(const FreeTypeFont* font, TiXmlNode* parent) const {
  if (!font || !parent) return false;
  TiXmlElement element(kFreeTypeFontElement);
  element.SetAttribute(kName, font->GetName());
  // The file the definition named, also when the default face stands in.
  element.SetAttribute(kFile, font->GetFileName());
  element.SetAttribute(kSize, Converter::Int2String(font->GetFontSize()));
  element.SetAttribute(kBold, Converter::Bool2String(font->GetBold()));
  element.SetAttribute(kBoldStrength, Converter::Int2String(font->GetBoldStrength()));
  element.SetAttribute(kItalic, Converter::Bool2String(font->GetItalic()));
  element.SetAttribute(kUnderLine, Converter::Bool2String(font->GetUnderLine()));
  element.SetAttribute(kRealStroke, Converter::Bool2String(font->GetRealStroke()));
  element.SetAttribute(kStroke, Converter::Bool2String(font->GetStroke()));
  element.SetAttribute(kStrokeColor, Converter::QuadColor2String(font->GetStrokeColor()));
  element.SetAttribute(kStrokeStrength, Converter::Int2String(font->GetStrokeStrength()));
  element.SetAttribute(kShadow, Converter::Bool2String(font->GetShadow()));
  element.SetAttribute(kShadowColor, Converter::QuadColor2String(font->GetShadowColor()));
  element.SetAttribute(kShadowStrength, Converter::Int2String(font->GetShadowStrength()));
  element.SetAttribute(kAntiAliased, Converter::Bool2String(font->GetAntiAliased()));
  return parent->InsertEndChild(element) != nullptr;
}

bool FontManager::LoadArtFont(const TiXmlElement* element) {
  const char* name = element->Attribute(kName);
  if (!name) CORVANE_THROW(kNoArtFontName);
  std::unique_ptr<ArtFont> font(new ArtFont(name));
  // The definition is read into the font before Load, and the font joins the group only when both
  // have succeeded. A name already taken makes AddResource throw, and the pointer then deletes the
  // font.
  font->LoadFromXml(element);
  font->Load();
  m_FontGroup.AddResource(font.get());
  font.release();
  return true;
}

}  // namespace Glimmet
