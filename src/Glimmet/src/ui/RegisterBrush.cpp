// Script classes of the brushes. None can be made from a script: scripts
// get brushes from resource groups and the user interface, and Draw,
// DrawClipped and AlphaHitTest stay the engine's.
#include "GlimmetBrush.h"
#include "GlimmetCenterStretchBrush.h"
#include "GlimmetImage.h"
#include "GlimmetNineGridTextureBrush.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

using Script::Class;

namespace {

// Scripts see the image as a constant one: it is read and handed back.
const Image* GetTextureBrushImage(const TextureBrush& brush) { return brush.GetImage(); }
void SetTextureBrushImage(TextureBrush& brush, const Image* image) { brush.SetImage(const_cast<Image*>(image)); }

}  // namespace

void RegisterBrush(lua_State* L) {
  Class<Brush, Corvane::IResource>(L, "Brush").DownCastFrom<const Corvane::IResource*>();
}

void RegisterTextureBrush(lua_State* L) {
  Class<TextureBrush, Brush>(L, "TextureBrush")
      .DownCastFrom<const Corvane::IResource*>()
      .Property("Image", &GetTextureBrushImage, &SetTextureBrushImage)
      .Method("SetImage", &TextureBrush::SetImageByName);
}

void RegisterNineGridTextureBrush(lua_State* L) {
  Class<NineGridTextureBrush, TextureBrush>(L, "NineGridTextureBrush")
      .DownCastFrom<const Corvane::IResource*>()
      .Property("Margin", &NineGridTextureBrush::GetMargin, &NineGridTextureBrush::SetMargin);
}

void RegisterCenterStretchBrush(lua_State* L) {
  Class<CenterStretchBrush, TextureBrush>(L, "CenterStretchBrush")
      .DownCastFrom<const Corvane::IResource*>()
      .Property("HeaderLength", &CenterStretchBrush::GetHeaderLength, &CenterStretchBrush::SetHeaderLength)
      .Property("TailerLength", &CenterStretchBrush::GetTailerLength, &CenterStretchBrush::SetTailerLength)
      .Property("StretchOrientation", &CenterStretchBrush::GetStretchOrientation,
                &CenterStretchBrush::SetStretchOrientation)
      .Property("Flip", &CenterStretchBrush::GetFlip, &CenterStretchBrush::SetFlip);
}

void RegisterClipTextureBrush(lua_State* L) {
  Class<ClipTextureBrush, TextureBrush>(L, "ClipTextureBrush")
      .DownCastFrom<const Corvane::IResource*>()
      .Property("StretchOrientation", &ClipTextureBrush::GetStretchOrientation,
                &ClipTextureBrush::SetStretchOrientation);
}

void RegisterSolidColorBrush(lua_State* L) {
  Class<SolidColorBrush, Brush>(L, "SolidColorBrush")
      .DownCastFrom<const Corvane::IResource*>()
      .Property("Color", &SolidColorBrush::GetColor, &SolidColorBrush::SetColor);
}

}  // namespace Glimmet
