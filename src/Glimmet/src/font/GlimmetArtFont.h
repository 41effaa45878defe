// Art fonts: text drawn from pictures. Each code point the font knows is
// mapped to a named image of the user interface (digits, signs and letters
// painted by an artist) and each glyph is that image at its own size, so the
// text operations of every font work on it unchanged.
#pragma once

#include <map>
#include <string>

#include "GlimmetFont.h"

class TiXmlElement;
class TiXmlNode;

namespace Glimmet {

class ArtFont : public IFont {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  explicit ArtFont(const std::string& name);
  ~ArtFont() override;

  bool Load() override;
  void UnLoad() override;
  // Art glyphs are not rendered: nothing to make again or to drop.
  bool Recreate() override { return true; }
  void ClearCodePoint() override {}
  bool IsCodepointAvailable(unsigned codePoint) const override;
  // Every pixel of the image with some alpha becomes the colour; the image's
  // bottom row lands on row y. `size` receives the image's size.
  bool RenderGlyphToBuffer(unsigned codePoint, uint32_t* buffer, int bufferWidth, int bufferHeight, int pitch,
                           int x, int y, uint32_t colour, bool solid, Corvane::Vector2& size) override;
  // Art glyphs are made only by AddCodePoint.
  FontGlyph* CreateGlyph(unsigned) override { return nullptr; }

  // Maps the code point to the image of that name in the user interface's
  // images, or to the image manager's empty image when there is none. False
  // when the code point is mapped already or there is no image at all. The
  // font grows to the image's height.
  bool AddCodePoint(unsigned codePoint, const std::string& imageName);
  // Forgets every code point; the height stays.
  void RemoveAllCodePoint();
  const std::map<unsigned, std::string>& GetCodePoints() const { return m_CodePoints; }

  // The "Code" children of an "ArtFont" element; throws on a child of
  // another name or a missing attribute (codes read before it stay).
  bool LoadFromXml(const TiXmlElement* element);
  // An "ArtFont" element with its codes in ascending order, appended to the
  // parent.
  bool SaveToXml(TiXmlNode* parent) const;

 private:
  std::map<unsigned, std::string> m_CodePoints;
};

}  // namespace Glimmet
