// The scene node of a tiled map read from TMX XML: the map's orientation and
// size, its tilesets (each with its image) and its tile layers (one global
// tile id per cell, given as base64 data, zlib- or gzip-compressed or plain,
// or as one element per tile). After every load it builds each visible
// layer's tile geometry through the renderer's vertex writer; it draws
// nothing itself, so a map in a scene changes no pixel.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GlimmetRenderer.h"
#include "GlimmetSceneNode.h"

class TiXmlElement;

namespace Glimmet {

class Image;
class ITexture;

class TMXTiledMap : public SceneNode {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  enum Orientation : int32_t { orthogonal = 0, isometric = 1, hexagonal = 2 };
  enum Compression : int32_t { uncompress = 0, zlib = 1, gzip = 2 };
  enum Encoding : int32_t { base64 = 0 };

  // Most tile data a map may hold, all its layers together (those held
  // from earlier loads included): ids of 4 bytes. A load past it is
  // refused whole before any layer is read.
  static constexpr uint64_t kMaxMapBytes = uint64_t(64) << 20;
  static constexpr uint64_t kMaxMapCells = kMaxMapBytes / 4;
  // Most vertices the geometry of one load may take (six per drawn cell):
  // a map beyond it fails to load instead of exhausting memory.
  static constexpr uint64_t kMaxVertices = uint64_t(6) << 22;

  // Lowers an owned image's use count, unloads and deletes it.
  struct ImageRelease {
    void operator()(Image* image) const;
  };
  using OwnedImage = std::unique_ptr<Image, ImageRelease>;

  struct TMXTileset {
    int32_t firstGid = 0;
    std::string name;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    std::string imageSource;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    OwnedImage image;

    // Tiles across the image and in all; 0 for sizes that hold none.
    int64_t GetColumns() const;
    int64_t GetTileCount() const;
  };

  struct TMXLayer {
    std::string name;
    bool visible = true;
    uint8_t alpha = 255;
    int32_t width = 0;
    int32_t height = 0;
    int32_t encoding = base64;
    int32_t compression = uncompress;
    // width x height global tile ids, row by row; 0 is an empty cell.
    std::vector<uint32_t> tiles;
  };

  // The cells of one layer that show one global tile id: six vertices per
  // cell (left-top, right-bottom, left-bottom, right-top, right-bottom,
  // left-top) over the tileset image's texture.
  struct TileVertexList {
    size_t layer = 0;
    uint32_t gid = 0;
    ITexture* texture = nullptr;
    // The tileset image's place in its texture.
    Corvane::Vector2 origin;
    std::vector<IRenderer::Vertex> vertices;
  };

  TMXTiledMap();
  ~TMXTiledMap() override;

  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }
  // A map draws nothing, and leaves its flag word alone.
  void Draw() override {}

  // False when the file cannot be read; otherwise LoadTMXFromMemory.
  bool LoadTMXFromFile(const std::string& path);
  // Appends the text's tilesets and layers to those held and overwrites the
  // map attributes it gives. False for a text that holds no element (or is
  // not well-formed XML); throws Corvane::Exception when a tileset or a
  // layer cannot be read (the map is then unchanged).
  bool LoadTMXFromMemory(const char* text);

  Orientation GetOrientation() const { return Orientation(m_Orientation); }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetTileWidth() const { return m_TileWidth; }
  int GetTileHeight() const { return m_TileHeight; }
  const std::vector<TMXTileset>& GetTilesets() const { return m_Tilesets; }
  const std::vector<TMXLayer>& GetLayers() const { return m_Layers; }
  const std::vector<TileVertexList>& GetVertexLists() const { return m_VertexLists; }

  // False when the element cannot be read into a record; a layer's reader
  // tells why in `why` (its encoding or compression, an infinite map's
  // chunks, damaged or short data).
  static bool LoadTileset(const TiXmlElement* element, TMXTileset& tileset);
  static bool LoadLayer(const TiXmlElement* element, TMXLayer& layer, std::string* why = nullptr);

 private:
  // The tileset that holds a global tile id, or null.
  const TMXTileset* FindTileset(uint32_t gid) const;
  // Rebuilds the vertex lists of every visible layer.
  void BuildVertexLists();

  int32_t m_Orientation = orthogonal;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_TileWidth = 0;
  int32_t m_TileHeight = 0;
  std::vector<TMXTileset> m_Tilesets;
  std::vector<TMXLayer> m_Layers;
  std::vector<TileVertexList> m_VertexLists;
};

}  // namespace Glimmet
