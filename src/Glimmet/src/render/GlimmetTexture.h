// The texture interface the renderer, images and scripts use. Every live
// texture sits on one process-wide list so that a lost device can rebuild
// them all.
#pragma once

#include <string>

#include "CorvaneMemoryObject.h"
#include "CorvaneVector.h"
#include "GlimmetPixelFormat.h"

namespace Glimmet {

class ITexture : public Corvane::RefObject {
 public:
  enum SamplerState { SS_MINFILTER = 0, SS_MAGFILTER = 1, SS_ADDRESSINGMODE_S = 2, SS_ADDRESSINGMODE_T = 3, SamplerState_Num = 4 };
  enum FilterType { FT_None = 0, FT_Point = 1, FT_Linear = 2, FT_Anisotropic = 3 };
  enum AddressingMode { AM_Wrap = 0, AM_Mirror = 1, AM_Clamp = 2, AM_Border = 3 };

  // Appends the texture at the tail of the global list.
  ITexture();
  ITexture(const ITexture&) = delete;
  ITexture& operator=(const ITexture&) = delete;
  // Unlinks it.
  ~ITexture() override;

  virtual void Create(unsigned width, unsigned height, PixelFormat format) = 0;
  virtual void LoadFromFile(const std::string& fileName) = 0;
  virtual bool SaveToFile(const std::string& fileName) = 0;
  virtual unsigned Width() const = 0;
  virtual unsigned Height() const = 0;
  virtual void Unload() = 0;
  // Rebuilds the texture in a new context (the old names are gone).
  virtual void Recreate() = 0;
  virtual void LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) = 0;
  virtual void LoadPartFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format, unsigned x,
                                  unsigned y) = 0;
  virtual void LoadPartToMemory(unsigned x, unsigned y, PixelFormat format, void* destination, unsigned width,
                                unsigned height) = 0;
  virtual bool AlphaHit(const Corvane::Vector2& origin, const Corvane::Vector2& point) { return AlphaHit(origin + point); }
  virtual bool AlphaHit(const Corvane::Vector2& texel) = 0;

  PixelFormat GetPixelFormat() const { return m_PixelFormat; }
  // Only SS_MINFILTER to SS_ADDRESSINGMODE_T are entries: another index
  // reads -1 and writes nothing.
  int GetSamplerState(int index) const;
  void SetSamplerState(int index, int value);

  // The global list from its head, for the device-reset walk (main thread,
  // while no other thread creates textures).
  static ITexture* GetFirstTexture();
  ITexture* GetNextTexture() const { return m_pNext; }

 protected:
  PixelFormat m_PixelFormat = PF_UNKNOWN;
  int m_SamplerStates[SamplerState_Num] = {FT_Linear, FT_Linear, AM_Clamp, AM_Clamp};

 private:
  ITexture* m_pPrev = nullptr;
  ITexture* m_pNext = nullptr;
};

}  // namespace Glimmet
