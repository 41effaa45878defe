// A renderer for benchmarks that runs without a graphics
// library and still writes what it draws: what is measured is the engine's
// side of drawing, vertices included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GlimmetRenderer.h"
#include "GlimmetTexture.h"
#include "ListOnlyRenderer.h"

namespace EngineBench {

// A texture of a size and no pixels.
class SizeOnlyTexture : public Glimmet::ITexture {
 public:
  SizeOnlyTexture(unsigned width, unsigned height) : m_Width(width), m_Height(height) {}
  void Create(unsigned width, unsigned height, Glimmet::PixelFormat) override {
    m_Width = width;
    m_Height = height;
  }
  void LoadFromFile(const std::string&) override {}
  bool SaveToFile(const std::string&) override { return false; }
  unsigned Width() const override { return m_Width; }
  unsigned Height() const override { return m_Height; }
  void Unload() override {}
  void Recreate() override {}
  void LoadFromMemory(const void*, unsigned width, unsigned height, Glimmet::PixelFormat format) override {
    Create(width, height, format);
  }
  void LoadPartFromMemory(const void*, unsigned, unsigned, Glimmet::PixelFormat, unsigned, unsigned) override {}
  void LoadPartToMemory(unsigned, unsigned, Glimmet::PixelFormat, void*, unsigned, unsigned) override {}
  using ITexture::AlphaHit;
  bool AlphaHit(const Corvane::Vector2&) override { return false; }

 private:
  unsigned m_Width, m_Height;
};

// A renderer that hands out textures of one size for every file and writes
// each drawn item's vertices into its array, as a real renderer does before
// it calls the graphics library, which this one never does.
class VertexOnlyRenderer : public ListOnlyRenderer {
 public:
  VertexOnlyRenderer(unsigned textureWidth, unsigned textureHeight)
      : m_Vertices(VERTEX_ARRAY_SIZE), m_TextureWidth(textureWidth), m_TextureHeight(textureHeight) {}
  Glimmet::ITexture* NewTexture() override { return new SizeOnlyTexture(m_TextureWidth, m_TextureHeight); }
  bool LockVertexBuffer(Vertex*& vertices) override {
    vertices = m_Vertices.data();
    return true;
  }
  void WriteVertex(Vertex* vertex, const Corvane::Vector3& position, const Corvane::Vector2& texCoord,
                   const Corvane::Vector2& origin, uint32_t color, Glimmet::ITexture*) override {
    vertex->x = position.x;
    vertex->y = position.y;
    vertex->z = position.z;
    vertex->color = color;
    vertex->u = texCoord.x + origin.x;
    vertex->v = texCoord.y + origin.y;
  }

 private:
  std::vector<Vertex> m_Vertices;
  unsigned m_TextureWidth, m_TextureHeight;
};

}  // namespace EngineBench
