// The script classes of fonts: IFont with its settings, metrics and text
// measuring, and ArtFont with its code points. Scripts get fonts from the
// engine; none is made from a script.
#include "GlimmetArtFont.h"
#include "GlimmetFont.h"
#include "RegisterFontBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

// Ascender minus descender: the binding's own accessor.
float LineHeight(const IFont& font) { return font.GetLineHeight(); }

}  // namespace

void RegisterIFont(lua_State* L) {
  using namespace Script;
  Class<IFont, Corvane::IResource>(L, "IFont")
      .Method("Recreate", &IFont::Recreate)
      .Method("ClearCodePoint", &IFont::ClearCodePoint)
      .Property("FontSize", &IFont::GetFontSize, &IFont::SetFontSize)
      .Property("Bold", &IFont::GetBold, &IFont::SetBold)
      .Property("BoldStrength", &IFont::GetBoldStrength, &IFont::SetBoldStrength)
      .Property("Italic", &IFont::GetItalic, &IFont::SetItalic)
      .Property("UnderLine", &IFont::GetUnderLine, &IFont::SetUnderLine)
      .Property("Stroke", &IFont::GetStroke, &IFont::SetStroke)
      .Property("StrokeColor", &IFont::GetStrokeColor, &IFont::SetStrokeColorValue)
      .Method("SetStrokeColor", &IFont::SetStrokeColor)
      .Property("StrokeStrength", &IFont::GetStrokeStrength, &IFont::SetStrokeStrength)
      .Property("Shadow", &IFont::GetShadow, &IFont::SetShadow)
      .Property("ShadowColor", &IFont::GetShadowColor, &IFont::SetShadowColorValue)
      .Method("SetShadowColor", &IFont::SetShadowColor)
      .Property("ShadowStrength", &IFont::GetShadowStrength, &IFont::SetShadowStrength)
      .Property("AntiAliased", &IFont::GetAntiAliased, &IFont::SetAntiAliased)
      .Method("GetLineHeight", &LineHeight)
      .Method("GetLineSpacing", &IFont::GetLineSpacing)
      .Method("GetFontHeight", &IFont::GetFontHeight)
      .Method("GetBaseline", &IFont::GetBaseline)
      .Method("IsCodepointAvailable", &IFont::IsCodepointAvailable)
      .Method<float (IFont::*)(const std::string&, float) const>("GetTextExtent", &IFont::GetTextExtent)
      .Method<float (IFont::*)(const Corvane::WString&, float) const>("GetTextExtent", &IFont::GetTextExtent)
      .Method("GetTextFromLength", &IFont::GetTextFromLength)
      .Method("GetTextOutOfLength", &IFont::GetTextOutOfLength)
      .Method("GetTabWidth", &IFont::GetTabWidth)
      .Method("GetTabPos", &IFont::GetTabPos)
      // Its results come back through references a script cannot pass: the
      // name stays registered and every call fails overload resolution.
      .Method("GetKerning", &IFont::GetKerning);
}

void RegisterArtFont(lua_State* L) {
  using namespace Script;
  Class<ArtFont, IFont>(L, "ArtFont")
      .Method("AddCodePoint", &ArtFont::AddCodePoint)
      .Method("RemoveAllCodePoint", &ArtFont::RemoveAllCodePoint);
}

}  // namespace Glimmet
