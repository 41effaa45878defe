/*
 * Turns characters into glyph images. A FreeTypeFontFamily opens one font file and holds its face
 * and lock; fonts that share the family each keep an FT_Size, a shear and metrics of their own.
 * CreateGlyph rasterizes a character under the family lock into a plain pixel buffer, then stores
 * it in a cell that a FreeTypeFontImageSet hands out and uploads it to the page's texture. Because
 * the face is shared, a font must activate its size and set its shear before it loads a glyph, and
 * must finish with the glyph slot before it lets the lock go. ClearCodePoint gives the cells back
 * for other glyphs, and RenderGlyphToBuffer draws into a caller's buffer without using pages.
 */
#include "GlimmetFreeTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_STROKER_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

#include "CorvaneException.h"
#include "CorvaneFileSystem.h"
#include "CorvaneOperationSystem.h"
#include "GlimmetFontManager.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetImage.h"
#include "GlimmetTexture.h"

using Corvane::Rect;
using Corvane::ScopedLock;
using Corvane::Vector2;

namespace Glimmet {

CORVANE_IMPLEMENT_RESOURCE_TYPE(FreeTypeFont, "FreeTypeFont", IFont::GetStaticType());

namespace {

// Parts of exception texts. The file texts are joined around the path: kReadPrefix goes before it,
// kNotAFile and kOpenFailed after it.
const char kLibraryFailed[] = "FreeType does not start";
const char kReadPrefix[] = "the font file ";
const char kNotAFile[] = " is no file";
const char kOpenFailed[] = " cannot be opened";
const char kNoUnicodeMap[] = "the font has no Unicode character map it can use";
const char kPixelMode[] = "a pixel mode of glyphs the engine does not take";

// A font file above this is no font anyone ships: one from a package (held
// whole) would only exhaust memory.
constexpr int64_t kMaxFontFileBytes = int64_t(256) << 20;
// The italic shear: x' = x + 0.6 y.
constexpr FT_Fixed kItalicShear = 0x9999;
// A glyph larger than this in either direction cannot have a cell on a page:
// it is refused before anything is rendered at that size.
constexpr FT_Pos kMaxGlyphPixels = FreeTypeFontImageSet::PAGE_SIZE - 2 * FreeTypeFontImageSet::CELL_MARGIN;
// The fill of glyphs kept on pages. A grey glyph is white in every pixel and differs only in
// alpha.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
float RoundHalfAway(double value) { return float(std::round(value)); }

// Decides whether LoadFontFile reads straight from disk or through the engine's file system.
// "/a.ttf" and "C:a.ttf" count as absolute; a name of one character, even "/", does not.
bool IsAbsoluteName(const std::string& name) {
  if (name.size() <= 1) return false;
  const char c = name[0];
  if (c == '/' || c == '\\') return true;
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && name[1] == ':';
}

// Whether an outline's extent, in whole pixels, fits on a page.
bool OutlineFits(const FT_Outline& outline) {
  // The control box encloses the control points, so it is quick to get and never smaller than the
  // outline. Its units are 1/64 pixel, and the 2 added leaves room for partly covered pixels at
  // both ends: xMin 10 and xMax 650 give 640 / 64 + 2 = 12.
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  const int64_t width = (int64_t(box.xMax) - box.xMin) / 64 + 2;
  const int64_t height = (int64_t(box.yMax) - box.yMin) / 64 + 2;
  return width <= kMaxGlyphPixels && height <= kMaxGlyphPixels;
}

// Whether a bitmap fits on a page and its rows can be read: a damaged font
// can leave a glyph with a size but no pixels, or rows shorter than its
// width.
bool BitmapFits(const FT_Bitmap& bitmap) {
  if (FT_Pos(bitmap.width) > kMaxGlyphPixels || FT_Pos(bitmap.rows) > kMaxGlyphPixels) return false;
  if (bitmap.width == 0 || bitmap.rows == 0) return true;
  if (!bitmap.buffer) return false;
  const int64_t pitch = bitmap.pitch < 0 ? -int64_t(bitmap.pitch) : int64_t(bitmap.pitch);
  // One-bit rows pack eight pixels to a byte, rounded up: 10 pixels need (10 + 7) / 8 = 2 bytes.
  const int64_t rowBytes = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (int64_t(bitmap.width) + 7) / 8
                                                                   : int64_t(bitmap.width);
  // Other pixel modes pass this test on purpose of order: CheckPixelMode meets them later and
  // throws, where a false would only say that there is no glyph.
  return bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY ? true
                                                                                            : pitch >= rowBytes;
}

// Row r (0 at the top) of a bitmap, whichever way its pitch runs.
const unsigned char* BitmapRow(const FT_Bitmap& bitmap, unsigned r) {
  const int pitch = bitmap.pitch;
  if (pitch >= 0) return bitmap.buffer + size_t(r) * size_t(pitch);
  // With a negative pitch the rows lie bottom first in memory, so of 5 rows the top one (r = 0) is
  // the fifth.
  return bitmap.buffer + size_t(bitmap.rows - 1 - r) * size_t(-pitch);
}

// The pixel of column x of a row: 0 for none, else the coverage (255 for a
// set bit of a one-bit bitmap). Throws on a pixel mode the pages cannot take.
void CheckPixelMode(const FT_Bitmap& bitmap) {
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    CORVANE_THROW(kPixelMode);
}

// The leftmost pixel of a one-bit row is the highest bit of its byte: x = 10 reads byte 1 with the
// mask 0x80 >> 2 = 0x20. Any mode but mono is read as one byte per pixel, so CheckPixelMode has to
// come first.
unsigned char Coverage(const FT_Bitmap& bitmap, const unsigned char* row, unsigned x) {
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x >> 3] & (0x80u >> (x & 7))) ? 255 : 0;
  return row[x];
}

// Copies a bitmap into a 32-bit buffer of its width, the bottom row first:
// one-bit pixels become the colour, grey ones the coverage as alpha over the
// colour's red, green and blue.
void CopyBitmapBottomUp(const FT_Bitmap& bitmap, uint32_t colour, std::vector<uint32_t>& pixels) {
  CheckPixelMode(bitmap);
  const unsigned width = bitmap.width, rows = bitmap.rows;
  // Cleared first because the one-bit branch writes set pixels only; the others stay fully
  // transparent.
  pixels.assign(size_t(width) * rows, 0u);
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  for (unsigned r = 0; r < rows; ++r) {
    // Row 0 of the target takes the last row of the source: of 3 rows, r = 0 reads row 2.
    const unsigned char* source = BitmapRow(bitmap, rows - 1 - r);
    uint32_t* target = pixels.data() + size_t(r) * width;
    for (unsigned x = 0; x < width; ++x) {
      const unsigned char c = Coverage(bitmap, source, x);
      if (mono) {
        if (c) target[x] = colour;
      } else {
        // The colour's own alpha is dropped in favour of the coverage: white at coverage 0x80
        // becomes 0x80FFFFFF, and at coverage 0 it is 0x00FFFFFF.
        target[x] = (uint32_t(c) << 24) | (colour & 0x00FFFFFFu);
      }
    }
  }
}

// Grows the slot's metrics by what emboldening added.
void GrowMetrics(FT_GlyphSlot slot, FT_Pos strength, bool bitmap) {
  // The slot's metrics are in 1/64 pixel like `strength`, but bitmap_top counts whole pixels,
  // hence the shift below: a strength of 96 raises it by 1.
  slot->advance.x += strength;
  slot->advance.y += strength;
  slot->metrics.width += strength;
  slot->metrics.height += strength;
  slot->metrics.horiBearingY += strength;
  slot->metrics.horiAdvance += strength;
  slot->metrics.vertBearingX -= strength / 2;
  slot->metrics.vertBearingY += strength;
  slot->metrics.vertAdvance += strength;
  if (bitmap) slot->bitmap_top += FT_Int(strength >> 6);
}

// Emboldens the loaded glyph by `strength` (1/64 pixel).
void Embolden(FT_Library library, FT_GlyphSlot slot, FT_Pos strength) {
  // The metrics grow only after FreeType reports success. A slot that is neither outline nor
  // bitmap is left as it was loaded.
  FT_Error error = 1;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    error = FT_Outline_Embolden(&slot->outline, strength);
    if (!error) GrowMetrics(slot, strength, false);
  } else if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
    error = FT_Bitmap_Embolden(library, &slot->bitmap, strength, strength);
    if (!error) GrowMetrics(slot, strength, true);
  }
}

// A glyph copy freed when it goes out of scope.
struct GlyphCopy {
  // Copying is deleted so that one object frees the glyph. FreeType's conversions replace this
  // pointer through its address, so the destructor frees whatever the last conversion left.
  FT_Glyph glyph = nullptr;
  GlyphCopy() = default;
  GlyphCopy(const GlyphCopy&) = delete;
  GlyphCopy& operator=(const GlyphCopy&) = delete;
  ~GlyphCopy() {
    if (glyph) FT_Done_Glyph(glyph);
  }
};

// The loaded glyph as a bitmap: from the slot when it holds one, else from
// a bitmap conversion of a copy of its outline. False when the glyph cannot
// be made or would not fit on a page.
bool SlotBitmap(FT_GlyphSlot slot, FT_Render_Mode mode, GlyphCopy& copy, const FT_Bitmap*& bitmap, int& left,
                int& top) {
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // The size is judged on the outline, before a bitmap of that size is allocated.
    if (!OutlineFits(slot->outline)) return false;
    if (FT_Get_Glyph(slot, &copy.glyph)) return false;
    // The last argument destroys the outline copy and puts the bitmap glyph in its place. `bitmap`
    // then points into `copy`, so the caller must keep `copy` alive for as long as it reads
    // pixels.
    if (FT_Glyph_To_Bitmap(&copy.glyph, mode, nullptr, 1)) return false;
    const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(copy.glyph);
    bitmap = &bitmapGlyph->bitmap;
    left = bitmapGlyph->left;
    top = bitmapGlyph->top;
  } else if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
    // These pixels belong to the face's slot and last until the next load on the shared face, so
    // the caller must still hold the family lock while it reads them.
    bitmap = &slot->bitmap;
    left = slot->bitmap_left;
    top = slot->bitmap_top;
  } else {
    return false;
  }
  return BitmapFits(*bitmap);
}

// A run of pixels of equal coverage in one row, from x to x + length - 1.
struct Span {
  int x, y, length;
  unsigned char coverage;
};

// FreeType's span callback. It may come more than once for a row, so spans are appended; `user` is
// the vector that RenderSpans passed in.
void CollectSpans(int y, int count, const FT_Span* spans, void* user) {
  auto* out = static_cast<std::vector<Span>*>(user);
  for (int i = 0; i < count; ++i)
    out->push_back(Span{spans[i].x, y, int(spans[i].len), spans[i].coverage});
}

// The anti-aliased coverage spans of an outline (y grows upward).
bool RenderSpans(FT_Library library, FT_Outline& outline, std::vector<Span>& spans) {
  if (!OutlineFits(outline)) return false;
  FT_Raster_Params params = {};
  // The direct flag makes the rasterizer hand its spans to the callback instead of writing a
  // bitmap, so no target bitmap is set.
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
  params.gray_spans = CollectSpans;
  params.user = &spans;
  return FT_Outline_Render(library, &outline, &params) == 0;
}

}  // namespace

// --- FreeTypeFontFamily ----------------------------------------------------

FreeTypeFontFamily::FreeTypeFontFamily(const std::string& fileName) : m_FileName(fileName) {
  // Each family starts a FreeType library of its own. When that fails the constructor throws, so
  // no family without a library comes into being.
  if (FT_Init_FreeType(&m_Library)) {
    m_Library = nullptr;
    CORVANE_THROW(kLibraryFailed);
  }
}

// The body runs before the members are destroyed, so the file bytes or the open stream that the
// face reads from are still there when the library closes it.
FreeTypeFontFamily::~FreeTypeFontFamily() {
  // The library takes its faces with it.
  if (m_Library) FT_Done_FreeType(m_Library);
}

// Keeps the file open for as long as the face lives, since FreeType reads from the stream on
// demand and not only while opening. The FILE closes with this object.
struct FreeTypeFontFamily::DiskStream {
  std::unique_ptr<FILE, int (*)(FILE*)> file{nullptr, std::fclose};
  FT_StreamRec stream = {};

  // FreeType's read: count 0 is a seek, answered 0 when it succeeds.
  static unsigned long Read(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    FILE* file = static_cast<FILE*>(stream->descriptor.pointer);
    if (offset > stream->size || fseeko(file, off_t(offset), SEEK_SET) != 0) return count == 0 ? 1 : 0;
    // Returns the number of bytes read; FreeType treats a count below the one it asked for as a
    // failed read.
    return count == 0 ? 0 : std::fread(buffer, 1, count, file);
  }
};

// Prepares a stream rather than reading the bytes. A missing file or one of a refused size gives
// false; a path that is no file, or a file that does not open, throws.
bool FreeTypeFontFamily::ReadFromDisk(const std::string& path) {
  Corvane::FileAttribute attribute;
  // A missing file is a font without a face of its own, not an error.
  if (!Corvane::OperationSystem::GetFileAttribute(path, attribute)) return false;
  // Set before the checks that follow, so a file that is there but gets refused still counts as
  // found.
  m_FileFound = true;
  if (attribute.m_Type != Corvane::FileAttribute::File) CORVANE_THROW(kReadPrefix + path + kNotAFile);
  auto disk = std::make_unique<DiskStream>();
  disk->file.reset(Corvane::OperationSystem::OpenFile(path, "rb"));
  if (!disk->file) CORVANE_THROW(path + kOpenFailed);
  const int64_t size = Corvane::OperationSystem::GetFileSize(disk->file.get());
  if (size < 2 || size > kMaxFontFileBytes) return false;
  disk->stream.size = static_cast<unsigned long>(size);
  disk->stream.descriptor.pointer = disk->file.get();
  disk->stream.read = &DiskStream::Read;
  // Handed over only when every check has passed, because LoadFontFile takes a set m_DiskStream as
  // the sign to open by stream. The move passes on the pointer and not the object, so addresses
  // inside it stay valid.
  m_DiskStream = std::move(disk);
  return true;
}

bool FreeTypeFontFamily::ReadThroughFileSystem(const std::string& path) {
  Corvane::FileSystem* fileSystem = Corvane::FileSystem::Instance();
  if (!fileSystem) return false;
  Corvane::FILEOPENINFO info = fileSystem->OpenFile(path, Corvane::READONLY);
  if (info.m_FileHandle == 0 || !info.m_DataStream) {
    // The info is closed on this path too, as a handle may have come without a data stream or the
    // other way round.
    fileSystem->CloseFile(info);
    return false;
  }
  m_FileFound = true;
  const int64_t size = info.m_DataStream->GetSize();
  bool read = size >= 0 && size <= kMaxFontFileBytes;
  if (read) {
    // One zero byte is kept after the data, and LoadFontFile takes it off again: 1000 bytes make a
    // vector of 1001 and FreeType is told 1000. An empty file makes a vector of 1, which
    // LoadFontFile does not open.
    m_FileData.assign(size_t(size) + 1, 0);
    info.m_DataStream->Seek(0, SEEK_SET);
    // What the stream cannot give stays zero; FreeType judges the bytes.
    info.m_DataStream->Read(m_FileData.data(), size);
  }
  fileSystem->CloseFile(info);
  return read;
}

// Opens the face once; later calls return at once. After a failure the buffers are empty again, so
// a new call starts afresh. The bytes or the stream must outlive the face, since FreeType goes on
// reading from them.
bool FreeTypeFontFamily::LoadFontFile() {
  if (m_Face) return true;
  m_FileFound = false;
  if (!m_Library) return false;
  bool read = false;
  if (IsAbsoluteName(m_FileName)) {
    read = ReadFromDisk(m_FileName);
  } else {
    // A relative name is taken from the working path.
    read = ReadThroughFileSystem(GraphicsContext::GetWorkingPath() + m_FileName);
  }
  FT_Open_Args args = {};
  if (m_DiskStream) {
    args.flags = FT_OPEN_STREAM;
    args.stream = &m_DiskStream->stream;
  } else if (read && m_FileData.size() >= 2) {
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = m_FileData.data();
    args.memory_size = FT_Long(m_FileData.size() - 1);
  }
  FT_Face face = nullptr;
  // Face index 0 picks the first face when the file is a collection. Flags of 0 mean that neither
  // source gave anything to open.
  if (!read || args.flags == 0 || FT_Open_Face(m_Library, &args, 0, &face)) {
    m_FileData.clear();
    m_DiskStream.reset();
    return false;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  // The selection's result is not looked at; the face's current map decides, and it is null when
  // FreeType has chosen none.
  if (!face->charmap) {
    // The face is closed before its data goes, because closing may still use the stream or the
    // bytes.
    FT_Done_Face(face);
    m_FileData.clear();
    m_DiskStream.reset();
    CORVANE_THROW(kNoUnicodeMap);
  }
  // Set last, so a non-null m_Face has a character map.
  m_Face = face;
  return true;
}

// --- FreeTypeFontImageSet --------------------------------------------------

FreeTypeFontImageSet::FreeTypeFontImageSet(int cellSize) : m_CellSize(cellSize) { AddPage(); }

FreeTypeFontImageSet::~FreeTypeFontImageSet() { Clear(); }

// The side of the square cell for a glyph: the larger dimension plus 4, raised to a power of two
// of at least 32. A 28 x 10 glyph needs 32 and gets 32; a 20 x 29 glyph needs 33 and gets 64.
// Doubling stops at 2^30, before int overflows, and StoreGlyph refuses a cell larger than a page.
int FreeTypeFontImageSet::GetCellSizeFor(int width, int height) {
  const int64_t needed = std::max<int64_t>(int64_t(width) + 4, int64_t(height) + 4);
  int64_t size = 32;
  while (size < needed && size <= INT_MAX / 2) size *= 2;
  return int(size);
}

// Cells are numbered along rows from the corner. With 8 cells of 64 pixels in a row, index 10 is
// column 2 of row 1: (128, 64) to (192, 128). A cell too large for a page, or a negative index,
// gives the zero rectangle.
Rect FreeTypeFontImageSet::GetCellRect(int cellSize, int index) {
  const int perRow = GetCellsPerRow(cellSize);
  if (perRow <= 0 || index < 0) return Rect::ZERO;
  const float x = float((index % perRow) * cellSize), y = float((index / perRow) * cellSize);
  return Rect(x, y, x + float(cellSize), y + float(cellSize));
}

// For cell size 32 the first page is "FontImageSet32Num0"; its cells add "Index" and their number
// to that.
std::string FreeTypeFontImageSet::GetPageName(int cellSize, int page) {
  return "FontImageSet" + std::to_string(cellSize) + "Num" + std::to_string(page);
}

// AllocGlyphImage calls this while it holds m_Lock, so the same thread must be able to take that
// lock twice.
void FreeTypeFontImageSet::AddPage() {
  ScopedLock lock(m_Lock);
  auto* page = new MemoryImageSet(GetPageName(m_CellSize, m_PageCount));
  // Without a renderer the page has no texture: its cells still measure.
  page->Load();
  // The newest page goes to the front: m_NextIndex counts the unused cells of the front page only,
  // which is why it restarts at 0 with each page.
  m_Pages.push_front(page);
  ++m_PageCount;
  m_NextIndex = 0;
}

// Cells given back, on whichever page, are used before fresh ones, so a new page is made only when
// no page has a free cell and the front page is used up.
MemoryImage* FreeTypeFontImageSet::AllocGlyphImage() {
  ScopedLock lock(m_Lock);
  const int perRow = GetCellsPerRow(m_CellSize);
  // A cell larger than a page would give no cell a row and no row a page.
  if (perRow <= 0) return nullptr;
  for (MemoryImageSet* page : m_Pages) {
    if (MemoryImage* cell = page->PopFreeCell()) {
      cell->Load();
      return cell;
    }
  }
  // A page holds perRow * perRow cells: with 8 in a row the indices run from 0 to 63, and 64 opens
  // a new page. The negative index that Clear leaves opens one too, before front() is called on an
  // empty list.
  if (m_NextIndex < 0 || m_NextIndex >= perRow * perRow) AddPage();
  MemoryImageSet* page = m_Pages.front();
  const int index = m_NextIndex++;
  auto* cell = new MemoryImage(GetCellRect(m_CellSize, index), page->GetName() + "Index" + std::to_string(index),
                               page);
  cell->Load();
  return cell;
}

void FreeTypeFontImageSet::Clear() {
  ScopedLock lock(m_Lock);
  for (MemoryImageSet* page : m_Pages) {
    page->UnLoad();
    delete page;
  }
  m_Pages.clear();
  // Marks that there is no page to take a cell from. m_PageCount is kept, so a page added
  // afterwards goes on with the numbering.
  m_NextIndex = -1;
}

// --- FreeTypeFont ----------------------------------------------------------

FreeTypeFont::FreeTypeFont(const std::string& name, int size, bool antiAliased, int style,
                           const std::string& fileName)
    : IFont(name, style, antiAliased, size), m_FileName(fileName) {
  FontManager* manager = FontManager::Instance();
  if (!manager) return;
  bool found = false;
  m_pFamily = manager->GetFontFamily(fileName, &found);
  if (!m_pFamily) m_pFamily = manager->StandInFamily(fileName, found);
}

FreeTypeFont::~FreeTypeFont() {
  // Done first so that the manager's ResetFont no longer reaches a font that is being destroyed.
  if (FontManager* manager = FontManager::Instance()) manager->ForgetFont(this);
  ClearCodePoint();
  if (m_pFamily) {
    if (m_Size) {
      // The size belongs to the family's face, so it goes before the reference does. The lock
      // lives in the family as well, and its scope closes before the release below, which may
      // delete the family.
      ScopedLock lock(m_pFamily->GetLock());
      FT_Done_Size(m_Size);
      m_Size = nullptr;
    }
    if (FontManager* manager = FontManager::Instance())
      manager->ReleaseFontFamily(m_pFamily);
    else
      m_pFamily->DecRefCount();
  }
}

// Gives this font its own FT_Size on the shared face, so fonts of different sizes can use one
// file. The loaded flag is set only after sizing succeeded; a failure frees the size again.
bool FreeTypeFont::Load() {
  if (IsLoaded()) return true;
  if (!m_pFamily || !m_pFamily->GetFace()) return false;
  ScopedLock lock(m_pFamily->GetLock());
  if (FT_New_Size(m_pFamily->GetFace(), &m_Size)) {
    m_Size = nullptr;
    return false;
  }
  // The identity matrix in 16.16 fixed point, where 0x10000 is 1.
  m_Matrix[0] = 0x10000;
  m_Matrix[1] = 0;
  m_Matrix[2] = 0;
  m_Matrix[3] = 0x10000;
  if (!SizeFace()) {
    FT_Done_Size(m_Size);
    m_Size = nullptr;
    return false;
  }
  SetLoaded(true);
  return true;
}

void FreeTypeFont::UnLoad() {
  if (!IsLoaded()) return;
  ClearCodePoint();
  if (m_Size) {
    ScopedLock lock(m_pFamily->GetLock());
    FT_Done_Size(m_Size);
    m_Size = nullptr;
  }
  SetLoaded(false);
}

bool FreeTypeFont::Recreate() {
  if (m_Glyphs.empty()) {
    // Nothing to make again, but a changed size or shear still reaches the
    // metrics and every glyph made from now on.
    if (!IsLoaded()) return true;
    ScopedLock lock(m_pFamily->GetLock());
    return SizeFace();
  }
  // Glyphs made at the old size or style are dropped and their cells given back; Load then sizes
  // the face anew, and glyphs come back as they are asked for.
  UnLoad();
  return Load();
}

// Applies the font size and italic shear and reads the metrics. The caller holds the family lock
// and has made m_Size.
bool FreeTypeFont::SizeFace() {
  FT_Face face = m_pFamily->GetFace();
  FT_Activate_Size(m_Size);
  // Cached kerning is in pixels of the old size.
  m_Kerning.clear();
  // In 1/64 point; at 72 dpi a point is a pixel, so size 16 is passed as 1024 and means 16 pixels.
  const FT_F26Dot6 size = FT_F26Dot6(m_FontSize) * 64;
  if (FT_Set_Char_Size(face, size, size, 72, 72)) {
    // A face of bitmap strikes only: the strike nearest the font size.
    if (face->num_fixed_sizes <= 0 || !face->available_sizes) return false;
    FT_Pos chosen = 0;
    double best = 100000.0;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
      // Strike sizes are in 1/64 pixel. For font size 15, strikes of 12 and 16 are 3 and 1 away,
      // so 16 is chosen; on a tie the earlier strike stays.
      const double distance = std::fabs(double(face->available_sizes[i].size) / 64.0 - m_FontSize);
      if (distance < best) {
        best = distance;
        chosen = face->available_sizes[i].size;
      }
    }
    // A width of 0 follows the height, and resolutions of 0 stand for 72 dpi.
    if (chosen <= 0 || FT_Set_Char_Size(face, 0, chosen, 0, 0)) return false;
  }
  if (GetItalic()) {
    m_Matrix[0] = 0x10000;
    // 0x9999 / 0x10000 is about 0.6, so a point 10 pixels above the baseline moves 6 to the right.
    // LoadSlot hands the matrix to the face.
    m_Matrix[1] = kItalicShear;
    m_Matrix[2] = 0;
    m_Matrix[3] = 0x10000;
  } else {
    m_Matrix[0] = 0x10000;
    m_Matrix[1] = 0;
    m_Matrix[2] = 0;
    m_Matrix[3] = 0x10000;
  }
  const FT_Size_Metrics& metrics = face->size->metrics;
  if (FT_IS_SCALABLE(face)) {
    // y_scale turns font units into 1/64 pixel in 16.16 fixed point; the two divisions leave
    // pixels per font unit. At 16 pixels and 2048 units per em that is 0.0078125, so an ascender
    // of 1900 becomes 14.84, kept unrounded.
    const double scale = double(metrics.y_scale) / 65536.0 / 64.0;
    m_Ascender = float(face->ascender * scale);
    m_Descender = float(face->descender * scale);
    m_Height = float(face->height * scale);
    // Fonts give the position as negative below the baseline. The sign is turned so that below is
    // positive: -200 units at the scale above become 1.56, rounded to 2.
    m_UnderlinePosition = RoundHalfAway(-face->underline_position * scale);
    m_UnderlineThickness = RoundHalfAway(face->underline_thickness * scale);
  } else {
    // A strike has no scalable design units, so its metrics come from the active size, in 1/64
    // pixel.
    m_Ascender = float(metrics.ascender) / 64.0f;
    m_Descender = float(metrics.descender) / 64.0f;
    m_Height = float(metrics.height) / 64.0f;
  }
  m_bHasKerning = FT_HAS_KERNING(face);
  return true;
}

void FreeTypeFont::ClearCodePoint() {
  // The glyphs give their cells' use back first, so that the cells unload.
  ResetGlyphCache();
  for (const Cell& cell : m_Cells) {
    // A cell goes back whole: its next glyph is placed from its corner.
    const Rect& placed = cell.m_pImage->GetCell();
    // Undoes what StoreGlyph did to the rectangle: it moved the corner in by the margin and cut
    // the cell to the glyph's size. The full side cannot be told from the cut rectangle, so it
    // comes from the Cell record.
    const float x = placed.left - FreeTypeFontImageSet::CELL_MARGIN;
    const float y = placed.top - FreeTypeFontImageSet::CELL_MARGIN;
    cell.m_pImage->SetCell(Rect(x, y, x + float(cell.m_CellSize), y + float(cell.m_CellSize)));
    cell.m_pImage->UnLoad();
    if (MemoryImageSet* page = cell.m_pImage->GetPage())
      page->PushFreeCell(cell.m_pImage);
    else
      delete cell.m_pImage;
  }
  m_Cells.clear();
}

// Gives the shift between two characters in pixels, zero when there is no previous character (0),
// no kerning in the face or no loaded size.
void FreeTypeFont::GetKerning(unsigned previous, unsigned codePoint, float& x, float& y) const {
  x = y = 0.0f;
  if (previous == 0 || !m_bHasKerning || !IsLoaded()) return;
  // The previous character fills the high 32 bits, so the order of the pair matters: A then V
  // gives 0x0000004100000056.
  const uint64_t key = (uint64_t(previous) << 32) | codePoint;
  const auto found = m_Kerning.find(key);
  if (found != m_Kerning.end()) {
    x = found->second.x;
    y = found->second.y;
    return;
  }
  // Stays zero if FreeType fails, and that zero is cached like any other result, so the pair is
  // not asked for again until SizeFace clears the cache.
  FT_Vector kerning = {0, 0};
  {
    ScopedLock lock(m_pFamily->GetLock());
    FT_Face face = m_pFamily->GetFace();
    FT_Activate_Size(m_Size);
    // Unfitted kerning is not rounded to whole pixels: -48 comes out as -0.75.
    FT_Get_Kerning(face, FT_Get_Char_Index(face, previous), FT_Get_Char_Index(face, codePoint), FT_KERNING_UNFITTED,
                   &kerning);
  }
  x = float(kerning.x) / 64.0f;
  y = float(kerning.y) / 64.0f;
  m_Kerning.emplace(key, Vector2(x, y));
}

bool FreeTypeFont::IsCodepointAvailable(unsigned codePoint) const {
  if (!m_pFamily || !m_pFamily->GetFace()) return false;
  ScopedLock lock(m_pFamily->GetLock());
  return FT_Get_Char_Index(m_pFamily->GetFace(), codePoint) != 0;
}

// Leaves the glyph in the face's one slot, where the next load by a font of this family overwrites
// it; the caller must hold the family lock until it has copied what it needs. A character the face
// lacks loads the missing glyph and still returns true.
bool FreeTypeFont::LoadSlot(unsigned codePoint, int32_t flags) {
  FT_Face face = m_pFamily->GetFace();
  // Another font of the family may have left its own size active.
  FT_Activate_Size(m_Size);
  // The face is shared: this font's shear goes in before every load.
  FT_Matrix matrix = {m_Matrix[0], m_Matrix[1], m_Matrix[2], m_Matrix[3]};
  FT_Set_Transform(face, &matrix, nullptr);
  if (FT_Load_Char(face, codePoint, flags)) return false;
  if (GetBold()) Embolden(m_pFamily->GetLibrary(), face->glyph, m_BoldStrength);
  return true;
}

bool FreeTypeFont::RasterizePlain(unsigned codePoint, GlyphBitmap& bitmap) {
  const bool shaped = GetBold() || GetItalic();
  // A bold or italic glyph is made from its outline, since FreeType's transform does not shear
  // embedded bitmaps.
  FT_Int32 flags = shaped ? (FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH) : FT_LOAD_DEFAULT;
  flags |= m_bAntiAliased ? FT_LOAD_FORCE_AUTOHINT : (FT_LOAD_TARGET_MONO | FT_LOAD_NO_AUTOHINT);
  // Rendering comes after the size check: a glyph too large for a page is
  // never rendered at that size.
  if (!LoadSlot(codePoint, flags)) return false;
  FT_GlyphSlot slot = m_pFamily->GetFace()->glyph;
  // Declared outside SlotBitmap because `source` may point into it until the pixels are copied.
  GlyphCopy copy;
  const FT_Bitmap* source = nullptr;
  int left = 0, top = 0;
  const FT_Render_Mode mode = m_bAntiAliased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
  if (!SlotBitmap(slot, mode, copy, source, left, top)) return false;
  CopyBitmapBottomUp(*source, kWhite, bitmap.m_Pixels);
  bitmap.m_Width = int(source->width);
  bitmap.m_Rows = int(source->rows);
  bitmap.m_Left = left;
  bitmap.m_Top = top;
  // The advance is in 1/64 pixel and is kept in whole pixels: 600 / 64 = 9.375 becomes 9.
  bitmap.m_Advance = RoundHalfAway(double(slot->advance.x) / 64.0);
  return true;
}

// Draws the glyph over a border grown outward from its outline. It renders both as spans, finds
// the box around them, paints the border and blends the fill on top. On false, RasterizeGlyph
// tries RasterizePlain instead.
bool FreeTypeFont::RasterizeRealStroke(unsigned codePoint, GlyphBitmap& bitmap) {
  FT_Library library = m_pFamily->GetLibrary();
  FT_Int32 flags = FT_LOAD_NO_BITMAP;
  if (GetBold() || GetItalic()) flags |= FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
  flags |= m_bAntiAliased ? FT_LOAD_FORCE_AUTOHINT : (FT_LOAD_TARGET_MONO | FT_LOAD_NO_AUTOHINT);
  if (!LoadSlot(codePoint, flags)) return false;
  FT_GlyphSlot slot = m_pFamily->GetFace()->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;

  // The bearings of the glyph without its outline.
  int left = 0, top = 0;
  {
    GlyphCopy copy;
    const FT_Bitmap* plain = nullptr;
    // This bitmap is made only for its bearings and is freed at the end of the block; the pixels
    // come from the spans.
    if (!SlotBitmap(slot, FT_RENDER_MODE_NORMAL, copy, plain, left, top)) return false;
  }
  std::vector<Span> fill, outline;
  if (!RenderSpans(library, slot->outline, fill)) return false;
  {
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library, &stroker)) return false;
    std::unique_ptr<FT_StrokerRec_, void (*)(FT_Stroker)> strokerOwner(stroker, FT_Stroker_Done);
    // The radius is in the outline's units of 1/64 pixel: a strength of 2 gives 128, a border 2
    // pixels wide.
    FT_Stroker_Set(stroker, FT_Fixed(m_StrokeStrength) * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    GlyphCopy border;
    if (FT_Get_Glyph(slot, &border.glyph)) return false;
    // The 0 asks for the outer border, and the 1 lets the result replace the copy in `border`,
    // which then frees it.
    if (FT_Glyph_StrokeBorder(&border.glyph, stroker, 0, 1)) return false;
    if (border.glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    if (!RenderSpans(library, reinterpret_cast<FT_OutlineGlyph>(border.glyph)->outline, outline)) return false;
  }
  // A blank such as a space has nothing to stroke; RasterizePlain then supplies its advance.
  if (fill.empty()) return false;

  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  for (const std::vector<Span>* spans : {&fill, &outline}) {
    for (const Span& s : *spans) {
      minX = std::min(minX, s.x);
      // The last pixel of a span is x + length - 1: x 3 and length 4 cover 3 to 6.
      maxX = std::max(maxX, s.x + s.length - 1);
      minY = std::min(minY, s.y);
      maxY = std::max(maxY, s.y);
    }
  }
  const int64_t width = int64_t(maxX) - minX + 1, height = int64_t(maxY) - minY + 1;
  // Checked before the buffer is allocated, as the stroke can push a glyph that fitted beyond the
  // limit.
  if (width <= 0 || height <= 0 || width > kMaxGlyphPixels || height > kMaxGlyphPixels) return false;

  const uint32_t outlineColour = m_StrokeColor.LeftTop.value;
  bitmap.m_Pixels.assign(size_t(width * height), 0u);
  uint32_t* pixels = bitmap.m_Pixels.data();
  for (const Span& s : outline) {
    // Span y grows upward and minY lands in row 0, so the bottom row comes first, the same order
    // as CopyBitmapBottomUp gives.
    uint32_t* row = pixels + size_t(s.y - minY) * size_t(width);
    // The border's coverage is not used: each pixel it touches takes the whole stroke colour with
    // its alpha.
    for (int x = s.x; x < s.x + s.length; ++x) row[x - minX] = outlineColour;
  }
  for (const Span& s : fill) {
    uint32_t* row = pixels + size_t(s.y - minY) * size_t(width);
    const float a = float(s.coverage) / 255.0f;
    for (int x = s.x; x < s.x + s.length; ++x) {
      uint32_t& p = row[x - minX];
      uint32_t channels[3];
      for (int c = 0; c < 3; ++c) {
        const float old = float((p >> (8 * c)) & 0xFF);
        const float fill = float((kWhite >> (8 * c)) & 0xFF);
        // Moves each channel from the stroke colour towards white by the coverage: an old value of
        // 55 at coverage 100 becomes 55 + 200 * 0.392 = 133.
        channels[c] = uint32_t(old + (fill - old) * a);
      }
      // Alphas add up to at most 255: a stroke alpha of 128 and coverage 100 give 228. Without the
      // limit the sum could spill out of its byte.
      const uint32_t alpha = std::min<uint32_t>(255u, (p >> 24) + s.coverage);
      p = channels[0] | (channels[1] << 8) | (channels[2] << 16) | (alpha << 24);
    }
  }
  bitmap.m_Width = int(width);
  bitmap.m_Rows = int(height);
  bitmap.m_Left = left;
  bitmap.m_Top = top;
  bitmap.m_Advance = RoundHalfAway(double(slot->advance.x) / 64.0);
  return true;
}

// The family lock covers the whole rasterizing, as the slot is read until the pixels are copied. A
// stroke attempt that failed halfway does no harm, since RasterizePlain sets every field that it
// had filled.
bool FreeTypeFont::RasterizeGlyph(unsigned codePoint, GlyphBitmap& bitmap) {
  if (!IsLoaded() || !m_pFamily) return false;
  ScopedLock lock(m_pFamily->GetLock());
  if (m_bRealStroke && RasterizeRealStroke(codePoint, bitmap)) return true;
  return RasterizePlain(codePoint, bitmap);
}

FontGlyph* FreeTypeFont::StoreGlyph(const GlyphBitmap& bitmap) {
  const int cellSize = FreeTypeFontImageSet::GetCellSizeFor(bitmap.m_Width, bitmap.m_Rows);
  FontManager* manager = FontManager::Instance();
  if (!manager || cellSize > FreeTypeFontImageSet::PAGE_SIZE) return nullptr;
  MemoryImage* cell = manager->GetFontImageSet(cellSize)->AllocGlyphImage();
  if (!cell) return nullptr;
  const Rect corner = cell->GetCell();
  const float x = corner.left + FreeTypeFontImageSet::CELL_MARGIN;
  const float y = corner.top + FreeTypeFontImageSet::CELL_MARGIN;
  // The image is narrowed to the glyph itself, inside the margin, so drawing it does not take in
  // the rest of the cell.
  cell->SetCell(Rect(x, y, x + float(bitmap.m_Width), y + float(bitmap.m_Rows)));
  // Records the cell with its full side, which ClearCodePoint needs to give it back whole.
  m_Cells.push_back(Cell{cell, cellSize});
  manager->NoteFontWithCells(this);
  // FreeType's top counts upward from the baseline while the glyph's offset counts downward, so a
  // top of 12 is stored as -12.
  auto* glyph = new FontGlyph(cell, bitmap.m_Advance, Vector2(float(bitmap.m_Left), -float(bitmap.m_Top)));
  // A blank glyph still gets a cell and an advance but has no pixels to upload. A page without a
  // texture likewise yields a glyph that measures.
  if (bitmap.m_Width > 0 && bitmap.m_Rows > 0) {
    if (ITexture* texture = cell->GetPage() ? cell->GetPage()->GetPageTexture() : nullptr)
      texture->LoadPartFromMemory(bitmap.m_Pixels.data(), unsigned(bitmap.m_Width), unsigned(bitmap.m_Rows),
                                  PF_A8B8G8R8, unsigned(x), unsigned(y));
  }
  return glyph;
}

// The family lock is released when RasterizeGlyph returns, so it is not held while StoreGlyph goes
// to the manager and the pages. Null means the glyph could not be made or stored.
FontGlyph* FreeTypeFont::CreateGlyph(unsigned codePoint) {
  GlyphBitmap bitmap;
  if (!RasterizeGlyph(codePoint, bitmap)) return nullptr;
  return StoreGlyph(bitmap);
}

// Draws one glyph into the caller's pixels, top row first. `pitch` counts pixels and not bytes, as
// it steps a uint32_t pointer. False means that nothing was drawn.
bool FreeTypeFont::RenderGlyphToBuffer(unsigned codePoint, uint32_t* buffer, int bufferWidth, int bufferHeight,
                                       int pitch, int x, int y, uint32_t colour, bool solid, Vector2& advance) {
  if (!buffer || !IsLoaded() || !m_pFamily || bufferWidth <= 0 || bufferHeight <= 0 || pitch < bufferWidth)
    return false;
  ScopedLock lock(m_pFamily->GetLock());
  const bool shaped = GetBold() || GetItalic();
  FT_Int32 flags = FT_LOAD_FORCE_AUTOHINT;
  if (shaped) flags |= FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
  else if (!m_bAntiAliased) flags |= FT_LOAD_TARGET_MONO;
  if (!LoadSlot(codePoint, flags)) return false;
  FT_GlyphSlot slot = m_pFamily->GetFace()->glyph;
  GlyphCopy copy;
  const FT_Bitmap* source = nullptr;
  int left = 0, top = 0;
  const FT_Render_Mode mode = m_bAntiAliased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
  if (!SlotBitmap(slot, mode, copy, source, left, top)) return false;
  // Set before the glyph is tested against the buffer, so a caller has the advance even when the
  // glyph does not fit. It is not rounded, unlike the one RasterizePlain keeps.
  advance = Vector2(float(slot->advance.x) / 64.0f, float(slot->advance.y) / 64.0f);
  CheckPixelMode(*source);

  const int64_t column = int64_t(x) + left;
  // y is the bottom of the text line: the baseline lies above it by the rounded difference of
  // height and ascender, and the glyph's top lies `top` rows above the baseline. For y 20, height
  // 18.6, ascender 14.8 and top 12 the first row is 20 - 4 - 12 = 4.
  const int64_t topRow = int64_t(y) - int64_t(RoundHalfAway(m_Height - m_Ascender)) - top;
  const int64_t width = source->width, rows = source->rows;
  // A glyph reaching left of the buffer (a negative bearing at x 0) is not
  // drawn: it would write before the buffer's rows.
  if (column < 0 || column + width >= bufferWidth || topRow < 0 || topRow + rows > bufferHeight) return false;
  const bool mono = source->pixel_mode == FT_PIXEL_MODE_MONO;
  for (int64_t r = 0; r < rows; ++r) {
    const unsigned char* row = BitmapRow(*source, unsigned(r));
    uint32_t* target = buffer + size_t(topRow + r) * size_t(pitch) + size_t(column);
    for (int64_t c = 0; c < width; ++c) {
      const unsigned char coverage = Coverage(*source, row, unsigned(c));
      // Pixels without coverage keep what the buffer held. Covered ones are replaced, not blended:
      // with the whole colour for one-bit or solid drawing, else with the coverage as alpha.
      if (!coverage) continue;
      if (mono || solid)
        target[c] = colour;
      else
        target[c] = (uint32_t(coverage) << 24) | (colour & 0x00FFFFFFu);
    }
  }
  return true;
}

}  // namespace Glimmet
