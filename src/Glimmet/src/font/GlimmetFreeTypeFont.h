// FreeType fonts: the shared font file (one FreeType face per file, used by
// every font of that file under the family's lock), the glyph pages (one set
// of 1024 x 1024 pages per cell size, shared by all fonts) and FreeTypeFont,
// which renders glyphs with FreeType 2 (emboldened, sheared for italics,
// optionally with the outline rendered in) and writes them into page cells.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CorvaneMutex.h"
#include "CorvaneRect.h"
#include "GlimmetFont.h"

// FreeType's handles, declared as FreeType declares them, so that this
// header does not pull FreeType's headers into every user of fonts.
struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_SizeRec_;

namespace Glimmet {

class MemoryImage;
class MemoryImageSet;

// What serialises the use of one font file's face.
class FontFamily : public Corvane::RefObject {
 public:
  Corvane::Mutex& GetLock() { return m_Lock; }

 private:
  Corvane::Mutex m_Lock;
};

class FreeTypeFontFamily : public FontFamily {
 public:
  // Starts a FreeType library of its own; throws when FreeType cannot start.
  explicit FreeTypeFontFamily(const std::string& fileName);
  ~FreeTypeFontFamily() override;
  FreeTypeFontFamily(const FreeTypeFontFamily&) = delete;
  FreeTypeFontFamily& operator=(const FreeTypeFontFamily&) = delete;

  // Reads the file (an absolute name from the disk, any other name below
  // the user interface's working path through the file system) and opens
  // its first face with a Unicode character map. False when the file is
  // missing or FreeType does not take it; throws when an existing file
  // cannot be read or the face has no Unicode map.
  bool LoadFontFile();
  // Whether the last LoadFontFile found a file of that name (false: a load
  // failed because there is none).
  bool WasFileFound() const { return m_FileFound; }

  FT_LibraryRec_* GetLibrary() const { return m_Library; }
  // Null until a file is loaded.
  FT_FaceRec_* GetFace() const { return m_Face; }
  const std::string& GetFileName() const { return m_FileName; }

 private:
  bool ReadFromDisk(const std::string& path);
  bool ReadThroughFileSystem(const std::string& path);

  // A file on disk, which the face reads from as it needs (a font file is
  // megabytes, of which a game shows a few hundred glyphs).
  struct DiskStream;

  FT_LibraryRec_* m_Library = nullptr;
  FT_FaceRec_* m_Face = nullptr;
  std::string m_FileName;
  bool m_FileFound = false;
  // The face reads from one of these for its whole life: a file read through
  // the file system (a package's entry) is held whole.
  std::vector<uint8_t> m_FileData;
  std::unique_ptr<DiskStream> m_DiskStream;
};

// The glyph pages of one cell size. Page i is named "FontImageSet" + cell
// size + "Num" + i, its cells page name + "Index" + cell number; cell n sits
// at ((n mod c) x d, (n div c) x d) with c = 1024 / d cells a row.
class FreeTypeFontImageSet : public Corvane::MemoryObject {
 public:
  static constexpr int PAGE_SIZE = 1024;
  // Cells keep this margin around a glyph on every side.
  static constexpr int CELL_MARGIN = 2;

  // Makes the first page.
  explicit FreeTypeFontImageSet(int cellSize);
  ~FreeTypeFontImageSet() override;
  FreeTypeFontImageSet(const FreeTypeFontImageSet&) = delete;
  FreeTypeFontImageSet& operator=(const FreeTypeFontImageSet&) = delete;

  // A new page in front, loaded (its texture made through the renderer).
  void AddPage();
  // A loaded cell: one given back when there is one, else the next of the
  // newest page (a new page when it is full). Null when a cell of this size
  // does not fit on a page.
  MemoryImage* AllocGlyphImage();
  // Unloads and deletes every page.
  void Clear();

  int GetCellSize() const { return m_CellSize; }
  int GetPageCount() const { return m_PageCount; }
  // The newest page first.
  MemoryImageSet* GetPage(size_t index) const { return index < m_Pages.size() ? m_Pages[index] : nullptr; }
  int GetNextIndex() const { return m_NextIndex; }

  // The smallest power of two not below w + 4 and h + 4, and at least 32.
  static int GetCellSizeFor(int width, int height);
  static int GetCellsPerRow(int cellSize) { return cellSize > 0 ? PAGE_SIZE / cellSize : 0; }
  static Corvane::Rect GetCellRect(int cellSize, int index);
  static std::string GetPageName(int cellSize, int page);

 private:
  std::deque<MemoryImageSet*> m_Pages;
  int m_PageCount = 0;
  int m_NextIndex = -1;
  int m_CellSize;
  Corvane::Mutex m_Lock;
};

// The pixels of one glyph as the pages receive them: 32-bit colours, the
// bottom row first, with the bearings and the advance of the pen.
struct GlyphBitmap {
  int m_Width = 0;
  int m_Rows = 0;
  int m_Left = 0;
  int m_Top = 0;
  float m_Advance = 0.0f;
  std::vector<uint32_t> m_Pixels;
};

class FreeTypeFont : public IFont {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  // Takes a reference to the file's family from the font manager. A file
  // that does not load is named in a warning, and the default font's face
  // stands in (FontManager::StandInFamily); with none the font never loads
  // and has no glyphs.
  FreeTypeFont(const std::string& name, int size, bool antiAliased, int style, const std::string& fileName);
  ~FreeTypeFont() override;

  // Sizes the face for this font; false without a family or when the face
  // has no size near the font's.
  bool Load() override;
  void UnLoad() override;
  bool Recreate() override;
  // Also gives every cell back to its page.
  void ClearCodePoint() override;
  void GetKerning(unsigned previous, unsigned codePoint, float& x, float& y) const override;
  bool IsCodepointAvailable(unsigned codePoint) const override;
  bool RenderGlyphToBuffer(unsigned codePoint, uint32_t* buffer, int bufferWidth, int bufferHeight, int pitch,
                           int x, int y, uint32_t colour, bool solid, Corvane::Vector2& advance) override;
  FontGlyph* CreateGlyph(unsigned codePoint) override;

  // The glyph's pixels as CreateGlyph makes them, without a page: white
  // with coverage as alpha, or the real-stroke picture when that is on.
  bool RasterizeGlyph(unsigned codePoint, GlyphBitmap& bitmap);

  FreeTypeFontFamily* GetFamily() const { return m_pFamily; }
  // The file the font was made with, which a definition writes back: the
  // family's, unless the default font's face stands in for it.
  const std::string& GetFileName() const { return m_FileName; }
  size_t GetCellCount() const { return m_Cells.size(); }

 private:
  struct Cell {
    MemoryImage* m_pImage;
    int m_CellSize;
  };

  // Activates the size object, sets the character size and reads the
  // metrics. Under the family's lock.
  bool SizeFace();
  // Loads the glyph into the face's slot with this font's size and shear,
  // emboldened when bold. Under the family's lock.
  bool LoadSlot(unsigned codePoint, int32_t flags);
  // The plain glyph and the real-stroke glyph. Under the family's lock.
  bool RasterizePlain(unsigned codePoint, GlyphBitmap& bitmap);
  bool RasterizeRealStroke(unsigned codePoint, GlyphBitmap& bitmap);
  // A cell for the bitmap with the pixels written into its page.
  FontGlyph* StoreGlyph(const GlyphBitmap& bitmap);

  FreeTypeFontFamily* m_pFamily = nullptr;
  std::string m_FileName;
  FT_SizeRec_* m_Size = nullptr;
  // 16.16 fixed point: xx, xy, yx, yy.
  long m_Matrix[4] = {0x10000, 0, 0, 0x10000};
  std::vector<Cell> m_Cells;
  // Kerning asked for once per pair and size.
  mutable std::unordered_map<uint64_t, Corvane::Vector2> m_Kerning;
};

}  // namespace Glimmet
