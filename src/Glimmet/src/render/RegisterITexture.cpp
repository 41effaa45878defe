// The script class of a texture: its size and format, its pixels through
// files, its alpha test and its four sampler states, with the constants that
// name them. Scripts get textures from the renderer.
#include <stdexcept>
#include <string>

#include "CorvaneRect.h"
#include "GlimmetTexture.h"
#include "RegisterRenderBindings.h"
#include "RegisterTextureChecks.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

// A texture keeps exactly four sampler states: another index is the script's
// mistake, not a value to read or a write to drop. The index is taken as a
// plain number: the enumeration cannot hold every number a script passes.
int CheckedSamplerState(int state, const char* method) {
  if (state < ITexture::SS_MINFILTER || state >= ITexture::SamplerState_Num)
    throw std::out_of_range(std::string("ITexture:") + method + ": sampler state " + std::to_string(state) +
                            " is not one of ITexture.SS_MINFILTER to ITexture.SS_ADDRESSINGMODE_T (0 to 3)");
  return state;
}

unsigned long GetTextureSampler(const ITexture& texture, int state) {
  return static_cast<unsigned long>(texture.GetSamplerState(CheckedSamplerState(state, "GetSamplerState")));
}
void SetTextureSampler(ITexture& texture, int state, unsigned long value) {
  texture.SetSamplerState(CheckedSamplerState(state, "SetSamplerState"), static_cast<int>(value));
}

// A script can pass no address but nil: nothing is read or written then.
void TextureFromMemory(ITexture& texture, const void* data, unsigned width, unsigned height, PixelFormat format) {
  CheckScriptPixelFormat(format, "ITexture:LoadFromMemory");
  if (data) texture.LoadFromMemory(data, width, height, format);
}
void TexturePartFromMemory(ITexture& texture, const void* data, unsigned width, unsigned height, PixelFormat format,
                           unsigned x, unsigned y) {
  CheckScriptPixelFormat(format, "ITexture:LoadPartFromMemory");
  if (data) texture.LoadPartFromMemory(data, width, height, format, x, y);
}
void TexturePartToMemory(const ITexture& texture, unsigned x, unsigned y, PixelFormat format, void* destination,
                         unsigned width, unsigned height) {
  CheckScriptPixelFormat(format, "ITexture:LoadPartToMemory");
  if (destination) const_cast<ITexture&>(texture).LoadPartToMemory(x, y, format, destination, width, height);
}

// A texel outside the texture has no pixel: false, nothing read.
bool TextureAlphaHitTexel(const ITexture& texture, const Corvane::Vector2& texel) {
  if (!(texel.x >= 0.0f && texel.y >= 0.0f && double(texel.x) < double(texture.Width()) &&
        double(texel.y) < double(texture.Height())))
    return false;
  return const_cast<ITexture&>(texture).AlphaHit(texel);
}
bool TextureAlphaHitArea(const ITexture& texture, const Corvane::Rect& area, const Corvane::Vector2& point) {
  const Corvane::Vector2 texel(area.left + point.x * (area.right - area.left),
                               area.top + point.y * (area.bottom - area.top));
  return TextureAlphaHitTexel(texture, texel);
}

constexpr Script::Constant kTextureConstants[] = {
    {"SS_MINFILTER", 0, ITexture::SS_MINFILTER},
    {"SS_MAGFILTER", 1, ITexture::SS_MAGFILTER},
    {"SS_ADDRESSINGMODE_S", 2, ITexture::SS_ADDRESSINGMODE_S},
    {"SS_ADDRESSINGMODE_T", 3, ITexture::SS_ADDRESSINGMODE_T},
    {"SamplerState_Num", 4, ITexture::SamplerState_Num},
    {"FT_None", 0, ITexture::FT_None},
    {"FT_Point", 1, ITexture::FT_Point},
    {"FT_Linear", 2, ITexture::FT_Linear},
    {"FT_Anisotropic", 3, ITexture::FT_Anisotropic},
    {"AM_Wrap", 0, ITexture::AM_Wrap},
    {"AM_Mirror", 1, ITexture::AM_Mirror},
    {"AM_Clamp", 2, ITexture::AM_Clamp},
    {"AM_Border", 3, ITexture::AM_Border},
};
static_assert(Script::FirstDisagreement(kTextureConstants) < 0, "a texture constant differs from the engine's");

}  // namespace

void CheckScriptPixelFormat(PixelFormat format, const char* method) {
  if (format < PF_UNKNOWN || format >= PF_COUNT)
    throw std::out_of_range(std::string(method) + ": pixel format " + std::to_string(int(format)) +
                            " is not a PixelFormat constant");
}

void RegisterITexture(lua_State* L) {
  using namespace Script;
  Class<ITexture>(L, "ITexture")
      .Property("Width", &ITexture::Width)
      .Property("Height", &ITexture::Height)
      .Property("PixelFormat", &ITexture::GetPixelFormat)
      .Method("Recreate", &ITexture::Recreate)
      .Method("SaveToFile", &ITexture::SaveToFile)
      .Method("LoadFromFile", &ITexture::LoadFromFile)
      .Method("LoadFromMemory", &TextureFromMemory)
      .Method("LoadPartFromMemory", &TexturePartFromMemory)
      .Method("LoadPartToMemory", &TexturePartToMemory)
      .Method("AlphaHit", &TextureAlphaHitTexel)
      .Method("AlphaHit", &TextureAlphaHitArea)
      .Method("GetSamplerState", &GetTextureSampler)
      .Method("SetSamplerState", &SetTextureSampler)
      .Constants(kTextureConstants);
}

}  // namespace Glimmet
