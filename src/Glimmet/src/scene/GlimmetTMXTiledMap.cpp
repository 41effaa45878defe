#include "GlimmetTMXTiledMap.h"

#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <unordered_map>

#include "CorvaneBase64.h"
#include "CorvaneByteOrder.h"
#include "CorvaneCompress.h"
#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneFileSystem.h"
#include "CorvaneMemoryManager.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetImage.h"
#include "XmlGuard.h"

using Corvane::Converter;
using Corvane::Vector2;
using Corvane::Vector3;

namespace Glimmet {

CORVANE_IMPLEMENT_CLASS_TYPE(TMXTiledMap, "TMXTiledMap", SceneNode::GetStaticClassType());

namespace {

// The report lines scripts and tests know these failures by.
constexpr int kTilesetFailedLine = 169;
constexpr int kLayerFailedLine = 177;
constexpr const char* kTilesetFailed = "a tileset does not load";
constexpr const char* kLayerFailed = "a layer does not load";
constexpr const char* kTooManyVertices = "the map has more tiles than its vertices can hold";

constexpr const char* kTilesetName = "tileset";
constexpr const char* kLayerName = "layer";
constexpr const char* kImageName = "image";
constexpr const char* kDataName = "data";
constexpr const char* kChunkName = "chunk";
constexpr const char* kOrientationNames[] = {"orthogonal", "isometric", "hexagonal"};
constexpr const char* kBase64Name = "base64";
constexpr const char* kZlibName = "zlib";
constexpr const char* kGzipName = "gzip";

// Gids below this find their vertex list through a table; larger ones
// through a hash map.
constexpr uint32_t kDenseGids = 1u << 16;

// A "%d" attribute: 0 when absent or unreadable.
int32_t IntAttribute(const TiXmlElement* element, const char* name) {
  const char* text = element->Attribute(name);
  return text ? Converter::String2Int(text) : 0;
}

std::string TextAttribute(const TiXmlElement* element, const char* name) {
  const char* text = element->Attribute(name);
  return text ? text : "";
}

// The first child element of that name, else the first child element: a
// comment or another element before the expected one is not taken for it.
const TiXmlElement* ExpectedChild(const TiXmlElement* element, const char* name) {
  const TiXmlElement* named = element->FirstChildElement(name);
  return named ? named : element->FirstChildElement();
}

// The whole of a texture file, named after it; an empty name gives the
// renderer's empty texture.
FileImage* NewFileImage(const std::string& fileName) { return new FileImage(Corvane::Rect(), fileName, fileName); }

// Deflate never shrinks data by more than about 1032 to 1: more ids than
// that cannot come out of the bytes at hand.
constexpr uint64_t kDeflateMaxRatio = 1032;

// Decodes base64 layer data, inflating it when compressed, into exactly
// `cells` ids. False, with the reason in `why`, when the text does not
// decode or inflate to that many; the ids are allocated only once the
// data can fill them.
bool DecodeLayerData(const char* text, int32_t compression, std::vector<uint32_t>& tiles, size_t cells,
                     std::string& why) {
  const size_t size = cells * 4;
  uint8_t* decoded = nullptr;
  const size_t length = Corvane::Base64Decode(std::strlen(text), text, decoded);
  const std::unique_ptr<uint8_t, void (*)(void*)> hold(decoded, &Corvane::MemoryManager::Free);
  const std::string ids = std::to_string(cells) + " ids";
  if (compression == TMXTiledMap::uncompress) {
    if (length < size) {
      why = "base64 data holds " + std::to_string(length / 4) + " of the layer's " + ids;
      return false;
    }
    tiles.resize(cells);
    for (size_t i = 0; i < cells; ++i) tiles[i] = Corvane::LoadLE32(decoded + i * 4);
    return true;
  }
  const bool gzip = compression == TMXTiledMap::gzip;
  const std::string stream = gzip ? "gzip" : "zlib";
  if (uint64_t(size) > uint64_t(length) * kDeflateMaxRatio) {
    why = stream + " data holds fewer than the layer's " + ids;
    return false;
  }
  tiles.resize(cells);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(tiles.data());
  Corvane::InflateStop stop;
  if (!Corvane::InflateToSize(decoded, length, gzip ? Corvane::InflateWrapper::Gzip : Corvane::InflateWrapper::Zlib,
                              bytes, size, &stop)) {
    tiles.clear();
    why = stop == Corvane::InflateStop::StreamEnded ? stream + " data holds fewer than the layer's " + ids
                                                     : stream + " stream damaged";
    return false;
  }
  // The ids are little-endian in the data, whatever this machine's order.
  for (size_t i = 0; i < cells; ++i) tiles[i] = Corvane::LoadLE32(bytes + i * 4);
  return true;
}

// Cells a layer element states; 0 for a size that is not read.
uint64_t StatedCells(const TiXmlElement* layer) {
  const int32_t width = IntAttribute(layer, "width"), height = IntAttribute(layer, "height");
  return width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) : 0;
}

}  // namespace

void TMXTiledMap::ImageRelease::operator()(Image* image) const {
  image->DecRefCount();
  image->UnLoad();
  delete image;
}

int64_t TMXTiledMap::TMXTileset::GetColumns() const {
  return tileWidth > 0 && imageWidth > 0 ? imageWidth / tileWidth : 0;
}

int64_t TMXTiledMap::TMXTileset::GetTileCount() const {
  const int64_t rows = tileHeight > 0 && imageHeight > 0 ? imageHeight / tileHeight : 0;
  return GetColumns() * rows;
}

TMXTiledMap::TMXTiledMap() = default;

TMXTiledMap::~TMXTiledMap() = default;

bool TMXTiledMap::LoadTMXFromFile(const std::string& path) {
  std::string text;
  Corvane::FileSystem* files = Corvane::FileSystem::Instance();
  if (!files || !files->ReadWholeFile(path, text, int64_t(kXmlDefaultMaxBytes))) return false;
  return LoadTMXFromMemory(text.c_str());
}

bool TMXTiledMap::LoadTMXFromMemory(const char* text) {
  if (!text) return false;
  TiXmlDocument document;
  if (ParseXml(document, text, std::strlen(text)) != XmlParseStatus::Parsed || document.Error()) return false;
  const TiXmlElement* map = document.FirstChildElement();
  if (!map) return false;

  // Everything is read aside first: a tileset or layer that fails leaves
  // the map as it was.
  int32_t orientation = m_Orientation;
  if (const char* name = map->Attribute("orientation")) {
    for (int32_t i = 0; i < 3; ++i)
      if (std::strcmp(name, kOrientationNames[i]) == 0) orientation = i;
  }
  const int32_t width = map->Attribute("width") ? IntAttribute(map, "width") : m_Width;
  const int32_t height = map->Attribute("height") ? IntAttribute(map, "height") : m_Height;
  const int32_t tileWidth = map->Attribute("tilewidth") ? IntAttribute(map, "tilewidth") : m_TileWidth;
  const int32_t tileHeight = map->Attribute("tileheight") ? IntAttribute(map, "tileheight") : m_TileHeight;

  // One budget for the tile ids of all the layers, those held included,
  // checked from the sizes the text states before anything is read: a few
  // kilobytes of text may state gigabytes of empty layers.
  uint64_t cells = 0;
  for (const TMXLayer& layer : m_Layers) cells += layer.tiles.size();
  for (const TiXmlElement* child = map->FirstChildElement(kLayerName); child && cells <= kMaxMapCells;
       child = child->NextSiblingElement(kLayerName)) {
    cells += StatedCells(child);
  }
  if (cells > kMaxMapCells) {
    CORVANE_THROW_AT(kLayerFailedLine, kLayerFailed + std::string(": the map's layers would hold more than the ") +
                                           std::to_string(kMaxMapCells) + " tile ids (" +
                                           std::to_string(kMaxMapBytes >> 20) + " MB) a map may hold");
  }

  std::vector<TMXTileset> tilesets;
  std::vector<TMXLayer> layers;
  for (const TiXmlElement* child = map->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (std::strcmp(child->Value(), kTilesetName) == 0) {
      TMXTileset tileset;
      if (!LoadTileset(child, tileset)) CORVANE_THROW_AT(kTilesetFailedLine, kTilesetFailed);
      tilesets.push_back(std::move(tileset));
    } else if (std::strcmp(child->Value(), kLayerName) == 0) {
      TMXLayer layer;
      std::string why;
      if (!LoadLayer(child, layer, &why)) {
        CORVANE_THROW_AT(kLayerFailedLine, kLayerFailed + std::string(": layer '") + layer.name + "': " + why);
      }
      layers.push_back(std::move(layer));
    }
  }

  const size_t oldTilesets = m_Tilesets.size(), oldLayers = m_Layers.size();
  for (auto& tileset : tilesets) m_Tilesets.push_back(std::move(tileset));
  for (auto& layer : layers) m_Layers.push_back(std::move(layer));
  const int32_t old[5] = {m_Orientation, m_Width, m_Height, m_TileWidth, m_TileHeight};
  m_Orientation = orientation;
  m_Width = width;
  m_Height = height;
  m_TileWidth = tileWidth;
  m_TileHeight = tileHeight;
  try {
    BuildVertexLists();
  } catch (...) {
    m_Tilesets.resize(oldTilesets);
    m_Layers.resize(oldLayers);
    m_Orientation = old[0];
    m_Width = old[1];
    m_Height = old[2];
    m_TileWidth = old[3];
    m_TileHeight = old[4];
    BuildVertexLists();
    throw;
  }
  return true;
}

bool TMXTiledMap::LoadTileset(const TiXmlElement* element, TMXTileset& tileset) {
  tileset.firstGid = IntAttribute(element, "firstgid");
  // An external tileset keeps only its first gid.
  if (!element->Attribute("source")) {
    tileset.name = TextAttribute(element, "name");
    tileset.tileWidth = IntAttribute(element, "tilewidth");
    tileset.tileHeight = IntAttribute(element, "tileheight");
    if (const TiXmlElement* image = ExpectedChild(element, kImageName)) {
      tileset.imageSource = TextAttribute(image, "source");
      tileset.imageWidth = IntAttribute(image, "width");
      tileset.imageHeight = IntAttribute(image, "height");
    }
  }
  // An empty or unreadable source still gives an image: the empty texture.
  Image* image = NewFileImage(tileset.imageSource);
  image->IncRefCount();
  tileset.image.reset(image);
  image->Load();
  return true;
}

bool TMXTiledMap::LoadLayer(const TiXmlElement* element, TMXLayer& layer, std::string* why) {
  std::string ignored;
  std::string& reason = why ? *why : ignored;
  layer.name = TextAttribute(element, "name");
  if (element->Attribute("visible")) layer.visible = IntAttribute(element, "visible") == 1;
  layer.width = IntAttribute(element, "width");
  layer.height = IntAttribute(element, "height");
  if (layer.width < 0 || layer.height < 0) {
    reason = "size " + std::to_string(layer.width) + " x " + std::to_string(layer.height) + " below 0";
    return false;
  }
  const uint64_t cells = uint64_t(layer.width) * uint64_t(layer.height);
  if (cells > kMaxMapCells) {
    reason = std::to_string(cells) + " cells, more than the " + std::to_string(kMaxMapCells) + " a map may hold";
    return false;
  }
  const TiXmlElement* data = ExpectedChild(element, kDataName);
  if (!data) {
    reason = "no data element";
    return false;
  }
  // An infinite map's layers give their cells in chunks placed anywhere.
  if (data->FirstChildElement(kChunkName)) {
    reason = "infinite maps not read";
    return false;
  }

  if (const char* encoding = data->Attribute("encoding")) {
    // Only base64 is read: another encoding (csv) decoded as base64 would
    // give wrong ids.
    if (std::strcmp(encoding, kBase64Name) != 0) {
      reason = "encoding '" + std::string(encoding) + "' not read";
      return false;
    }
    layer.encoding = base64;
    layer.compression = uncompress;
    if (const char* compression = data->Attribute("compression")) {
      if (std::strcmp(compression, kZlibName) == 0) {
        layer.compression = zlib;
      } else if (std::strcmp(compression, kGzipName) == 0) {
        layer.compression = gzip;
      } else {
        reason = "compression '" + std::string(compression) + "' not read";
        return false;
      }
    }
    const char* text = data->GetText();
    return DecodeLayerData(text ? text : "", layer.compression, layer.tiles, size_t(cells), reason);
  }

  // Tile elements the data does not give are empty cells.
  layer.tiles.assign(size_t(cells), 0u);
  size_t next = 0;
  for (const TiXmlElement* tile = data->FirstChildElement(); tile && next < cells;
       tile = tile->NextSiblingElement()) {
    // Ids are unsigned: the high bits some editors set survive as they are.
    const char* gid = tile->Attribute("gid");
    layer.tiles[next++] = gid ? uint32_t(Converter::String2Int64(gid)) : 0u;
  }
  return true;
}

const TMXTiledMap::TMXTileset* TMXTiledMap::FindTileset(uint32_t gid) const {
  for (const TMXTileset& tileset : m_Tilesets) {
    const int64_t first = tileset.firstGid;
    if (first <= int64_t(gid) && int64_t(gid) < first + tileset.GetTileCount()) return &tileset;
  }
  return nullptr;
}

void TMXTiledMap::BuildVertexLists() {
  m_VertexLists.clear();
  IRenderer* renderer = GraphicsContext::GetRenderer();
  if (!renderer) return;

  // Where each gid's list is: a table for small gids, a map for the rest.
  std::vector<int32_t> dense;
  std::unordered_map<uint32_t, int32_t> sparse;
  auto slotOf = [&](uint32_t gid) -> int32_t& {
    if (gid < kDenseGids) {
      if (dense.empty()) dense.assign(kDenseGids, -1);
      return dense[gid];
    }
    return sparse.emplace(gid, -1).first->second;
  };

  // Counted first, so that each list is allocated once and a map beyond
  // the vertex budget fails before anything is allocated.
  uint64_t vertices = 0;
  std::vector<size_t> counts;
  std::vector<const TMXTileset*> tilesetOf;
  for (size_t l = 0; l < m_Layers.size(); ++l) {
    const TMXLayer& layer = m_Layers[l];
    if (!layer.visible) continue;
    const size_t firstList = m_VertexLists.size();
    uint32_t lastGid = 0;
    int32_t lastSlot = -1;
    for (uint32_t gid : layer.tiles) {
      if (gid == 0) continue;
      if (gid != lastGid || lastSlot < 0) {
        int32_t& slot = slotOf(gid);
        if (slot < 0) {
          const TMXTileset* tileset = FindTileset(gid);
          if (!tileset) continue;  // an id outside every tileset is empty
          slot = int32_t(m_VertexLists.size());
          m_VertexLists.emplace_back();
          m_VertexLists.back().layer = l;
          m_VertexLists.back().gid = gid;
          counts.push_back(0);
          tilesetOf.push_back(tileset);
        }
        lastGid = gid;
        lastSlot = slot;
      }
      ++counts[size_t(lastSlot)];
      vertices += 6;
    }
    // Each layer has lists of its own.
    for (size_t i = firstList; i < m_VertexLists.size(); ++i) slotOf(m_VertexLists[i].gid) = -1;
  }
  if (vertices > kMaxVertices) {
    m_VertexLists.clear();
    CORVANE_THROW(kTooManyVertices);
  }

  const float tw = float(m_TileWidth), th = float(m_TileHeight);
  const float left = -float(double(m_Width) * m_TileWidth / 2.0);
  const float top = float(double(m_Height) * m_TileHeight / 2.0);
  const float z = GetTranslate().z;
  for (size_t i = 0; i < m_VertexLists.size(); ++i) {
    TileVertexList& list = m_VertexLists[i];
    list.vertices.reserve(counts[i] * 6);
    if (Image* image = tilesetOf[i]->image.get()) image->GetTexture(list.texture, list.origin.x, list.origin.y);
  }

  size_t list = 0;
  for (size_t l = 0; l < m_Layers.size(); ++l) {
    const TMXLayer& layer = m_Layers[l];
    if (!layer.visible) continue;
    const size_t firstList = list;
    while (list < m_VertexLists.size() && m_VertexLists[list].layer == l) {
      slotOf(m_VertexLists[list].gid) = int32_t(list);
      ++list;
    }
    const uint32_t color = uint32_t(layer.alpha) << 24 | 0x00FFFFFFu;
    const size_t columns = layer.width > 0 ? size_t(layer.width) : 1;
    for (size_t cell = 0; cell < layer.tiles.size(); ++cell) {
      const uint32_t gid = layer.tiles[cell];
      if (gid == 0) continue;
      const int32_t slot = slotOf(gid);
      if (slot < 0) continue;
      TileVertexList& target = m_VertexLists[size_t(slot)];
      const TMXTileset& tileset = *tilesetOf[size_t(slot)];
      const int64_t index = int64_t(gid) - tileset.firstGid;
      const int64_t tilesAcross = tileset.GetColumns();
      const float u0 = float(index % tilesAcross) * float(tileset.tileWidth);
      const float v0 = float(index / tilesAcross) * float(tileset.tileHeight);
      const float u1 = u0 + float(tileset.tileWidth), v1 = v0 + float(tileset.tileHeight);
      const float x0 = float(cell % columns) * tw + left, x1 = x0 + tw;
      const float y0 = top - float(cell / columns) * th, y1 = y0 - th;
      const Vector3 corners[4] = {{x0, y0, z}, {x0, y1, z}, {x1, y0, z}, {x1, y1, z}};
      const Vector2 uvs[4] = {{u0, v0}, {u0, v1}, {u1, v0}, {u1, v1}};
      // Left-top, right-bottom, left-bottom; right-top, right-bottom, left-top.
      static constexpr int kOrder[6] = {0, 3, 1, 2, 3, 0};
      for (int k : kOrder) {
        target.vertices.emplace_back();
        renderer->WriteVertex(&target.vertices.back(), corners[k], uvs[k], target.origin, color, target.texture);
      }
    }
    for (size_t i = firstList; i < list; ++i) slotOf(m_VertexLists[i].gid) = -1;
  }
}

}  // namespace Glimmet
