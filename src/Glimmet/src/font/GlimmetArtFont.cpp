#include "GlimmetArtFont.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneWarning.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "XmlWarnings.h"

using Corvane::Vector2;

namespace Glimmet {

CORVANE_IMPLEMENT_RESOURCE_TYPE(ArtFont, "ArtFont", IFont::GetStaticType());

namespace {

const char kCodeElement[] = "Code";
const char kArtFontElement[] = "ArtFont";
const char kNameAttribute[] = "Name";
const char kCodePointAttribute[] = "CodePoint";
const char kImageAttribute[] = "Image";
const char kBadChild[] = "a child element ArtFont does not know";
const char kNoCodePoint[] = "ArtFont.Code has no attribute CodePoint";
const char kNoImage[] = "ArtFont.Code has no attribute Image";

constexpr int kArtFontSize = 16;
// Pictures drawn into buffers are read at most this large: no art glyph is
// ever a page of its own.
constexpr int64_t kMaxArtGlyphPixels = 4096;

// The image of a code point; a name that names none is a mistake of the
// font's definition, named where it is made.
Image* FindArtImage(const std::string& name, const std::string& fontName) {
  if (Image* image = GraphicsContext::FindImage(name)) return image;
  if (!name.empty()) {
    Corvane::NameWarning warning("image", name, "for ArtFont '" + fontName + "'");
    if (warning.IsDue()) warning.Write("the empty image stands in");
  }
  ImageManager* images = ImageManager::Instance();
  return images ? images->GetEmptyImage() : nullptr;
}

}  // namespace

ArtFont::ArtFont(const std::string& name) : IFont(name, FontStyle::NONE, true, kArtFontSize) {
  m_bHasKerning = false;
}

ArtFont::~ArtFont() { RemoveAllCodePoint(); }

bool ArtFont::Load() {
  if (!IsLoaded()) SetLoaded(true);
  return true;
}

void ArtFont::UnLoad() {
  if (IsLoaded()) SetLoaded(false);
}

bool ArtFont::IsCodepointAvailable(unsigned codePoint) const { return m_CodePoints.count(codePoint) != 0; }

bool ArtFont::AddCodePoint(unsigned codePoint, const std::string& imageName) {
  if (m_CodePoints.count(codePoint)) return false;
  Image* image = FindArtImage(imageName, GetName());
  if (!image) return false;
  m_CodePoints.emplace(codePoint, imageName);
  // The glyph loads its image: a file image knows its size only then.
  auto* glyph = new FontGlyph(image, 0.0f, Vector2(0.0f, 0.0f));
  // The image is the user interface's: a script may destroy it in its group
  // while the font still draws it.
  glyph->HoldImage();
  glyph->SetAdvance(glyph->GetImageWidth());
  CacheGlyph(codePoint, glyph);
  if (glyph->GetImageHeight() > m_Height) m_Height = glyph->GetImageHeight();
  return true;
}

void ArtFont::RemoveAllCodePoint() {
  ResetGlyphCache();
  m_CodePoints.clear();
}

bool ArtFont::RenderGlyphToBuffer(unsigned codePoint, uint32_t* buffer, int bufferWidth, int bufferHeight, int pitch,
                                  int x, int y, uint32_t colour, bool, Vector2& size) {
  const FontGlyph* glyph = GetGlyph(codePoint);
  Image* image = glyph ? glyph->GetImage() : nullptr;
  if (!image || !buffer || pitch < bufferWidth) return false;
  const double imageWidth = std::ceil(double(image->GetWidth())), imageHeight = std::ceil(double(image->GetHeight()));
  if (!(imageWidth >= 0.0 && imageWidth <= kMaxArtGlyphPixels && imageHeight >= 0.0 &&
        imageHeight <= kMaxArtGlyphPixels))
    return false;
  const int64_t w = int64_t(imageWidth), h = int64_t(imageHeight);
  if (int64_t(x) + w >= bufferWidth || y >= bufferHeight || h > y || x < 0) return false;
  std::vector<uint32_t> pixels(size_t(w * h), 0u);
  if (!pixels.empty()) image->LoadToMemory(PF_A8R8G8B8, pixels.data(), unsigned(w), unsigned(h));
  // Rows y - h + 1 to y: inside the buffer by the checks above.
  const int64_t firstRow = int64_t(y) - h + 1;
  for (int64_t r = 0; r < h; ++r) {
    uint32_t* target = buffer + size_t(firstRow + r) * size_t(pitch) + size_t(x);
    const uint32_t* source = pixels.data() + size_t(r * w);
    for (int64_t c = 0; c < w; ++c)
      if (source[c] >> 24) target[c] = colour;
  }
  size = Vector2(image->GetWidth(), image->GetHeight());
  return true;
}

bool ArtFont::LoadFromXml(const TiXmlElement* element) {
  if (!element) return false;
  for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
    if (child->Type() == TiXmlNode::TINYXML_COMMENT) continue;
    const TiXmlElement* code = child->ToElement();
    // The failures of a child name where it stands.
    const XmlWarningPlace at(child);
    if (!code || std::strcmp(code->Value(), kCodeElement) != 0)
      CORVANE_THROW(UnknownElementText(kBadChild, child, {kCodeElement}));
    const char* codePoint = code->Attribute(kCodePointAttribute);
    if (!codePoint) CORVANE_THROW(kNoCodePoint);
    const char* imageName = code->Attribute(kImageAttribute);
    if (!imageName) CORVANE_THROW(kNoImage);
    // A duplicate code point keeps its first image.
    const XmlWarningPlace place(AttributePlace(code, kImageAttribute));
    AddCodePoint(unsigned(Corvane::Converter::String2Int(codePoint)), imageName);
  }
  return true;
}

bool ArtFont::SaveToXml(TiXmlNode* parent) const {
  if (!parent) return false;
  TiXmlElement element(kArtFontElement);
  element.SetAttribute(kNameAttribute, GetName());
  for (const auto& entry : m_CodePoints) {
    TiXmlElement code(kCodeElement);
    code.SetAttribute(kCodePointAttribute, Corvane::Converter::UInt2String(entry.first));
    code.SetAttribute(kImageAttribute, entry.second);
    if (!element.InsertEndChild(code)) return false;
  }
  return parent->InsertEndChild(element) != nullptr;
}

}  // namespace Glimmet
