// The one registry of fonts: the "Fonts" resource group with every named
// font, the default font, the shared font files (one family per file) and
// the glyph pages (one image set per cell size). It reads and writes font
// definitions: a "Fonts" element whose "FreeTypeFont" and "ArtFont"
// children define fonts. The user interface creates it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneMutex.h"
#include "CorvaneResourceGroup.h"
#include "CorvaneSingleton.h"

class TiXmlElement;
class TiXmlNode;

namespace Glimmet {

class ArtFont;
class FreeTypeFont;
class FreeTypeFontFamily;
class FreeTypeFontImageSet;
class IFont;

class FontManager : public Corvane::Singleton<FontManager>, public Corvane::MemoryObject {
 public:
  static constexpr const char* FONT_GROUP_NAME = "Fonts";
  static constexpr const char* DEFAULT_FONT_NAME = "GlimmetSystemDefaultFont";
  // Below the system fonts folder: Debian's WenQuanYi Zen Hei, which covers
  // Chinese and Latin text.
  static constexpr const char* DEFAULT_FONT_FILE = "truetype/wqy/wqy-zenhei.ttc";
  static constexpr int DEFAULT_FONT_SIZE = 16;

  // Publishes the manager and makes the default font.
  FontManager();
  ~FontManager() override;
  FontManager(const FontManager&) = delete;
  FontManager& operator=(const FontManager&) = delete;

  // The default font: 16 pixels, anti-aliased, from the system fonts
  // folder; without glyphs when its file cannot be read.
  void CreateDefaultFont();
  FreeTypeFont* GetDefaultFont() const { return m_pDefaultFont; }

  // A new, unloaded font filed in the group; null when the name is taken.
  FreeTypeFont* CreateFreeTypeFont(const std::string& name, const std::string& fileName, int style, bool antiAliased,
                                   int size);
  ArtFont* CreateArtFont(const std::string& name);
  // The font of that name in the group, or null: the quiet probe.
  IFont* GetFont(const std::string& name) const;
  // The font a game names for a control or a text: GetFont, with a warning
  // when no font has that (non-empty) name. Empty text is no font.
  IFont* GetFontNamed(const std::string& name) const;
  Corvane::ResourceGroup* GetFontGroup() { return &m_FontGroup; }

  // The family of a font file with one more reference, loaded on first
  // use; null, keeping nothing, when the file cannot be loaded. `found`,
  // when given, tells whether a file of that name is there.
  FreeTypeFontFamily* GetFontFamily(const std::string& fileName, bool* found = nullptr);
  // For a font whose file did not load (`found`: it is there but is no font
  // FreeType reads): a warning naming the file, placed where it is named,
  // and the default font's family with one more reference, so that the
  // font's text shows in the default face at its own size and style. Null
  // while the default font is being made, or when its file did not load
  // either.
  FreeTypeFontFamily* StandInFamily(const std::string& fileName, bool found);
  // Drops one reference; the last one deletes the family.
  void ReleaseFontFamily(FreeTypeFontFamily* family);
  size_t GetFontFamilyCount() const { return m_Families.size(); }

  // The glyph pages of a cell size, made with their first page on first use.
  FreeTypeFontImageSet* GetFontImageSet(int cellSize);
  size_t GetFontImageSetCount() const;
  // Drops every glyph of every font and retires every page: glyphs are made
  // again on next use, on pages numbered from 0 again.
  void ResetFont();
  // Deletes the pages ResetFont retired. Text queued before the reset (or
  // kept in a layer not yet rebuilt) still draws from them, so they go only
  // once the renderer has drawn its list: the user interface calls this
  // after each frame's Render, and the manager when it goes.
  void ReleaseRetiredPages();
  size_t GetRetiredPageSetCount() const;
  // A FreeType font that took a cell of these pages: ResetFont empties it
  // too, filed in the group or not (a control may hold a font the group
  // let go). A font going forgets itself.
  void NoteFontWithCells(FreeTypeFont* font) { m_FontsWithCells.insert(font); }
  void ForgetFont(FreeTypeFont* font) { m_FontsWithCells.erase(font); }

  // Font definitions. LoadFromXml reads the children of a "Fonts" element;
  // a bad definition throws, and the fonts read before it stay.
  bool LoadFromXml(const TiXmlElement* fonts);
  // A "Fonts" element with every font of the group in name order (not the
  // default font), appended to the parent.
  bool SaveToXml(TiXmlNode* parent) const;
  bool LoadFreeTypeFont(const TiXmlElement* element);
  bool SaveFreeTypeFont(const FreeTypeFont* font, TiXmlNode* parent) const;
  bool LoadArtFont(const TiXmlElement* element);

 private:
  Corvane::ResourceGroup m_FontGroup;
  FreeTypeFont* m_pDefaultFont = nullptr;
  std::map<std::string, FreeTypeFontFamily*> m_Families;
  std::map<int, FreeTypeFontImageSet*> m_ImageSets;
  std::vector<FreeTypeFontImageSet*> m_RetiredSets;
  std::set<FreeTypeFont*> m_FontsWithCells;
  mutable Corvane::Mutex m_Lock;
};

}  // namespace Glimmet
