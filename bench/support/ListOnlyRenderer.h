// A renderer for benchmarks that keeps the render list and draws nothing:
// what is measured is the work up to the queuing.
#pragma once

#include "CorvaneRect.h"
#include "GlimmetRenderer.h"

namespace EngineBench {

// Every override is a stub that needs no device; anything kept between calls lives in the base
// class. VertexOnlyRenderer derives from this and replaces just the texture, lock and
// vertex-writing stubs.
class ListOnlyRenderer : public Glimmet::IRenderer {
 public:
  void OnResetDevice() override {}
  void ApplyDefaultState() override {}
  void SetClearColor(float, float, float, float) override {}
  void ClearFrame() override {}
  void SetViewport(int, int, int, int) override {}
  // Both camera factories return null, so a benchmark on this renderer must not dereference their
  // result.
  Glimmet::ICamera* CreateCamera() override { return nullptr; }
  Glimmet::ICamera* CreateUICamera() override { return nullptr; }
  Corvane::Size GetMaxTextureSize() const override { return Corvane::Size(2048.0f, 2048.0f); }
  void WriteVertex(Vertex*, const Corvane::Vector3&, const Corvane::Vector2&, const Corvane::Vector2&, uint32_t,
                   Glimmet::ITexture*) override {}
  // The same value for every factor does no harm here, since SetBlendFunc ignores its arguments.
  int ConvertBlendFactor(int) const override { return -1; }
  void ResetSamplerState() override {}
  void ApplySamplerState(Glimmet::ITexture*) override {}
  void CreateShaders() override {}
  void DestroyShaders() override {}
  void EnableScissor(const Corvane::Rect&) override {}
  void DisableScissor() override {}
  void SetBlendFunc(int, int) override {}
  Glimmet::ITexture* NewTexture() override { return nullptr; }
  Glimmet::ITexture* NewRenderTexture() override { return nullptr; }
  Glimmet::ITexture* NewTextureRef(void*, unsigned, unsigned) override { return nullptr; }
  // False means no buffer: the reference is left unassigned, so a caller must not write through
  // it.
  bool LockVertexBuffer(Vertex*&) override { return false; }
  void UnlockVertexBuffer() override {}
  void DrawImmediate(int, Glimmet::ITexture*) override {}
  void FlushBatches() override {}
};

}  // namespace EngineBench
