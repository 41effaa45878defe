// Tiled maps: every form of layer data, the map's attributes and records,
// the refusals of bad layers (which leave the map as it was), the tile
// geometry built through the renderer's vertex writer, and a script that
// loads a map.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "GlimmetTMXTiledMap.h"
#include "LuaTestSupport.h"
#include "SceneFakes.h"
#include "TestSupport.h"
#include "TileMapFiles.h"

using namespace Glimmet;
using namespace EngineTest;
using Corvane::RefPointer;

namespace {

// Writes vertices wherever they are, with the texture coordinate in image
// pixels plus the origin.
class TileRenderer : public GlimmetTest::SceneRenderer {
 public:
  void WriteVertex(Vertex* vertex, const Corvane::Vector3& position, const Corvane::Vector2& texCoord,
                   const Corvane::Vector2& origin, uint32_t color, ITexture*) override {
    *vertex = Vertex{position.x, position.y, position.z, texCoord.x + origin.x, texCoord.y + origin.y, color};
    ++written;
  }
  size_t written = 0;
};

class TMXTest : public GlimmetTest::BasicSceneFixture<TileRenderer, true> {
 protected:
  void SetUp() override {
    BasicSceneFixture::SetUp();
    m_Map = new TMXTiledMap();
  }
  void TearDown() override {
    m_Map.Reset();
    BasicSceneFixture::TearDown();
  }

  // The report of the exception loading `text` throws; "" for none.
  std::string LoadFailure(const std::string& text) {
    try {
      m_Map->LoadTMXFromMemory(text.c_str());
    } catch (const Corvane::Exception& e) {
      return e.what();
    }
    return "";
  }

  RefPointer<TMXTiledMap> m_Map;
};

const std::string kTileset = TmxTileset(1, 16, 16, "", 64, 32);

std::vector<uint32_t> Tiles(const TMXTiledMap& map, size_t layer) { return map.GetLayers().at(layer).tiles; }

}  // namespace

TEST_F(TMXTest, EveryFormOfLayerDataGivesTheSameIds) {
  struct Case {
    LayerForm form;
    int32_t compression;
  };
  const Case cases[] = {{LayerForm::Base64, TMXTiledMap::uncompress},
                        {LayerForm::Zlib, TMXTiledMap::zlib},
                        {LayerForm::Gzip, TMXTiledMap::gzip},
                        {LayerForm::Elements, TMXTiledMap::uncompress}};
  // High bits are kept as they are.
  const std::vector<uint32_t> ids = {1, 0, 5, 0x80000002u, 7, 3};
  for (size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_TRUE(m_Map->LoadTMXFromMemory(TmxMap(3, 2, 16, 16, TmxLayer("l", 3, 2, ids, cases[i].form)).c_str()));
    EXPECT_EQ(Tiles(*m_Map, i), ids) << i;
    EXPECT_EQ(m_Map->GetLayers()[i].compression, cases[i].compression) << i;
  }
  // A layer of no cells needs no data.
  ASSERT_TRUE(m_Map->LoadTMXFromMemory(
      "<map><layer width=\"0\" height=\"7\"><data encoding=\"base64\" compression=\"zlib\"></data></layer></map>"));
  EXPECT_TRUE(Tiles(*m_Map, std::size(cases)).empty());
}

TEST_F(TMXTest, TileElementsFillTheCellsInOrder) {
  struct Case {
    const char* data;
    std::vector<uint32_t> tiles;
  };
  const Case cases[] = {
      {"<tile gid=\"1\"/><tile gid=\"0\"/><tile gid=\"5\"/>", {1, 0, 5}},
      // Missing gids and missing tiles are empty; tiles beyond the cells
      // and other nodes are not read.
      {"<tile/><!-- c -->text<tile gid=\"2\"/>", {0, 2, 0}},
      {"<tile gid=\"1\"/><tile gid=\"2\"/><tile gid=\"3\"/><tile gid=\"4\"/>", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    RefPointer<TMXTiledMap> map(new TMXTiledMap());
    const std::string layer = std::string("<layer width=\"3\" height=\"1\"><data>") + c.data + "</data></layer>";
    ASSERT_TRUE(map->LoadTMXFromMemory(TmxMap(3, 1, 8, 8, layer).c_str()));
    EXPECT_EQ(Tiles(*map, 0), c.tiles) << c.data;
  }
}

TEST_F(TMXTest, MapAttributesAndRecords) {
  const std::string map =
      "<map orientation=\"isometric\" width=\"40\" height=\"30\" tilewidth=\"32\" tileheight=\"16\">"
      "<!-- c --><tileset firstgid=\"1\" name=\"ground\" tilewidth=\"32\" tileheight=\"16\">"
      "<!-- c --><properties/><image source=\"\" width=\"128\" height=\"64\"/></tileset>"
      "<tileset firstgid=\"33\" source=\"outside.tsx\"/>"
      "<objectgroup/>"
      "<layer name=\"a\" width=\"1\" height=\"1\" visible=\"0\"><properties><property name=\"p\"/></properties>"
      "<data><tile gid=\"4\"/></data></layer>"
      "<layer name=\"b\" width=\"1\" height=\"1\" visible=\"true\"><data><tile gid=\"1\"/></data></layer>"
      "<layer name=\"c\" width=\"1\" height=\"1\" visible=\"1\"><data><tile gid=\"1\"/></data></layer>"
      "<layer name=\"d\" width=\"1\" height=\"1\"><data><tile gid=\"1\"/></data></layer></map>";
  ASSERT_TRUE(m_Map->LoadTMXFromMemory(map.c_str()));
  EXPECT_EQ(m_Map->GetWidth(), 40);
  EXPECT_EQ(m_Map->GetHeight(), 30);
  EXPECT_EQ(m_Map->GetTileWidth(), 32);
  EXPECT_EQ(m_Map->GetTileHeight(), 16);
  EXPECT_EQ(m_Map->GetOrientation(), TMXTiledMap::isometric);

  const auto& tilesets = m_Map->GetTilesets();
  ASSERT_EQ(tilesets.size(), 2u);
  EXPECT_EQ(tilesets[0].name, "ground");
  EXPECT_EQ(tilesets[0].imageWidth, 128);
  EXPECT_EQ(tilesets[0].imageHeight, 64);
  EXPECT_EQ(tilesets[0].GetTileCount(), 16);
  // An external tileset keeps only its first gid.
  EXPECT_EQ(tilesets[1].firstGid, 33);
  EXPECT_EQ(tilesets[1].name, "");
  EXPECT_EQ(tilesets[1].tileWidth, 0);
  EXPECT_EQ(tilesets[1].GetTileCount(), 0);

  // A leading "properties" element is not taken for the data.
  const auto& layers = m_Map->GetLayers();
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_EQ(layers[0].tiles, std::vector<uint32_t>{4});
  const bool visible[] = {false, false, true, true};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(layers[i].visible, visible[i]) << layers[i].name;
    EXPECT_EQ(layers[i].alpha, 255);
  }

  // Loading again appends, and overwrites only the attributes given; an
  // orientation the map does not know keeps the one it had.
  ASSERT_TRUE(m_Map->LoadTMXFromMemory(
      std::string(map).replace(map.find("isometric"), 9, "staggered").replace(map.find("width=\"40\""), 10, "")
          .c_str()));
  EXPECT_EQ(m_Map->GetTilesets().size(), 4u);
  EXPECT_EQ(m_Map->GetLayers().size(), 8u);
  EXPECT_EQ(m_Map->GetOrientation(), TMXTiledMap::isometric);
  EXPECT_EQ(m_Map->GetWidth(), 40);
}

// A refused layer keeps the report's text and names the layer and the
// cause; the map is left as it was.
TEST_F(TMXTest, BadLayersThrowTheirCauseAndLeaveTheMapAsItWas) {
  ASSERT_TRUE(m_Map->LoadTMXFromMemory(TmxMap(2, 1, 16, 16, kTileset + TmxLayer("l", 2, 1, {1, 2}, LayerForm::Zlib))
                                           .c_str()));
  const std::string ids = TileBytes({1, 2, 3, 4});
  const std::string zlib = ZlibCompress(ids);
  // A zlib header, then a block of the reserved type.
  const std::string damaged = zlib.substr(0, 2) + "\xFF\xFF\xFF\xFF";
  const std::string data = "<data encoding=\"base64\"";
  const auto layer = [](const std::string& size, const std::string& body) {
    return "<layer name=\"ground\" " + size + ">" + body + "</layer>";
  };
  const std::string square = "width=\"2\" height=\"2\"";
  struct Case {
    std::string layer;
    const char* cause;
  };
  const Case cases[] = {
      {layer("width=\"-2\" height=\"-2\"", data + ">" + Base64Encode(ids) + "</data>"), "size -2 x -2 below 0"},
      // Refused before anything is allocated or inflated.
      {layer("width=\"4097\" height=\"4096\"", data + " compression=\"zlib\">" + Base64Encode(zlib) + "</data>"),
       "the map's layers would hold more than the 16777216 tile ids (64 MB) a map may hold"},
      {layer(square, ""), "no data element"},
      {layer(square, "<data encoding=\"csv\">1,2,3,4</data>"), "encoding 'csv' not read"},
      // An infinite map's layer gives its cells in chunks.
      {layer(square, "<data encoding=\"base64\" compression=\"zlib\"><chunk x=\"0\" y=\"0\" width=\"2\" height=\"2\">" +
                         Base64Encode(zlib) + "</chunk></data>"),
       "infinite maps not read"},
      {layer(square, "<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"2\" height=\"2\">1,2,3,4</chunk></data>"),
       "infinite maps not read"},
      {layer(square, data + " compression=\"zstd\">" + Base64Encode(ids) + "</data>"), "compression 'zstd' not read"},
      {layer(square, data + ">!!!!</data>"), "base64 data holds 0 of the layer's 4 ids"},
      {layer(square, data + ">" + Base64Encode(ids.substr(0, 15)) + "</data>"),
       "base64 data holds 3 of the layer's 4 ids"},
      {layer(square, data + " compression=\"zlib\">" + Base64Encode(damaged) + "</data>"), "zlib stream damaged"},
      {layer(square, data + " compression=\"zlib\">" + Base64Encode(zlib.substr(0, zlib.size() / 2)) + "</data>"),
       "zlib stream damaged"},
      {layer(square, data + " compression=\"zlib\">" + Base64Encode(GzipCompress(ids)) + "</data>"),
       "zlib stream damaged"},
      {layer(square, data + " compression=\"gzip\">" + Base64Encode(zlib) + "</data>"), "gzip stream damaged"},
      {layer("width=\"3\" height=\"2\"", data + " compression=\"zlib\">" + Base64Encode(zlib) + "</data>"),
       "zlib data holds fewer than the layer's 6 ids"},
  };
  for (const Case& c : cases) {
    const std::string report = LoadFailure(TmxMap(9, 9, 8, 8, kTileset + c.layer));
    EXPECT_NE(report.find("File: GlimmetTMXTiledMap"), std::string::npos) << c.cause << ": " << report;
    EXPECT_NE(report.find("Line: 177"), std::string::npos) << c.cause << ": " << report;
    const bool mapWide = std::string(c.cause).rfind("the map's", 0) == 0;
    EXPECT_NE(report.find(std::string("a layer does not load: ") + (mapWide ? "" : "layer 'ground': ") + c.cause),
              std::string::npos)
        << report;
    EXPECT_EQ(m_Map->GetWidth(), 2) << c.cause;
    EXPECT_EQ(m_Map->GetTilesets().size(), 1u) << c.cause;
    ASSERT_EQ(m_Map->GetLayers().size(), 1u) << c.cause;
    EXPECT_EQ(m_Map->GetVertexLists().size(), 2u) << c.cause;
  }
  // The same layer as base64 and zlib, as map editors write it, loads.
  const std::string good = layer(square, data + " compression=\"zlib\">" + Base64Encode(zlib) + "</data>");
  ASSERT_TRUE(m_Map->LoadTMXFromMemory(TmxMap(9, 9, 8, 8, kTileset + good).c_str()));
  EXPECT_EQ(Tiles(*m_Map, 1), (std::vector<uint32_t>{1, 2, 3, 4}));
}

namespace {

// This process's resident memory: its high-water mark is reset when made
// (Linux lets a process reset its own), so Growth() is the peak since then
// above what was resident then.
class ResidentPeak {
 public:
  ResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    m_Start = Field("VmRSS:");
  }
  bool Available() const { return m_Start > 0 && Field("VmHWM:") > 0; }
  int64_t Growth() const { return Field("VmHWM:") - m_Start; }

 private:
  // A "kB" field of /proc/self/status, in bytes; 0 when missing.
  static int64_t Field(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind(name, 0) == 0) return std::stoll(line.substr(name.size())) * 1024;
    return 0;
  }
  int64_t m_Start = 0;
};

}  // namespace

// A map's tile ids share one budget, what it holds included: 2 KB of text
// stating forty empty layers of 4096 x 4096 (64 MB each) is refused whole
// before anything that size is allocated.
TEST_F(TMXTest, AllLayersOfAMapShareOneMemoryBudget) {
  const std::string forty =
      ReadFile(std::string(ENGINE_FUZZ_REGRESSIONS_DIR) + "/tmx/tmx-40-empty-layers-64MiB-each.tmx");
  ASSERT_LT(forty.size(), 4096u);
  ResidentPeak peak;
  ASSERT_TRUE(peak.Available());
  const std::string report = LoadFailure(forty);
  EXPECT_LT(peak.Growth(), int64_t(64) << 20);
  EXPECT_NE(report.find("Line: 177"), std::string::npos) << report;
  EXPECT_NE(report.find("a map may hold"), std::string::npos) << report;
  EXPECT_TRUE(m_Map->GetLayers().empty());
  EXPECT_EQ(m_Map->GetWidth(), 0);

  // Half the budget held; two more halves refused together; one fits.
  const std::string half = "<layer width=\"4096\" height=\"2048\"><data/></layer>";
  ASSERT_TRUE(m_Map->LoadTMXFromMemory(TmxMap(1, 1, 1, 1, half).c_str()));
  EXPECT_NE(LoadFailure(TmxMap(1, 1, 1, 1, half + half)).find("a map may hold"), std::string::npos);
  ASSERT_EQ(m_Map->GetLayers().size(), 1u);
  ASSERT_TRUE(m_Map->LoadTMXFromMemory(TmxMap(1, 1, 1, 1, half).c_str()));
  EXPECT_EQ(m_Map->GetLayers().size(), 2u);
  EXPECT_NE(LoadFailure(TmxMap(1, 1, 1, 1, "<layer width=\"1\" height=\"1\"><data/></layer>")).find("a map may hold"),
            std::string::npos);
}

// Compressed data too short for its layer is refused from its length,
// before the layer's ids are allocated.
TEST_F(TMXTest, DataThatCannotFillItsLayerIsRefusedBeforeItsIdsAreAllocated) {
  const std::string ids = ZlibCompress(TileBytes({1, 2, 3, 4}));
  ResidentPeak peak;
  const std::string layer =
      "<layer name=\"big\" width=\"4096\" height=\"4096\"><data encoding=\"base64\" compression=\"zlib\">" +
      Base64Encode(ids) + "</data></layer>";
  const std::string report = LoadFailure(TmxMap(1, 1, 1, 1, layer));
  EXPECT_NE(report.find("layer 'big': zlib data holds fewer than the layer's 16777216 ids"), std::string::npos)
      << report;
  if (peak.Available()) {
    EXPECT_LT(peak.Growth(), int64_t(32) << 20);
  }
}

TEST_F(TMXTest, CompressedDataStopsAtTheLayersSize) {
  // A million ids deflate to a few kilobytes; a 2 x 2 layer inflates
  // four of them and no more.
  const std::string bomb = ZlibCompress(TileBytes(std::vector<uint32_t>(size_t(1) << 20, 7)));
  ASSERT_LT(bomb.size(), 10000u);
  const std::string layer = "<layer width=\"2\" height=\"2\"><data encoding=\"base64\" compression=\"zlib\">" +
                            Base64Encode(bomb) + "</data></layer>";
  ASSERT_TRUE(m_Map->LoadTMXFromMemory(TmxMap(2, 2, 8, 8, layer).c_str()));
  EXPECT_EQ(Tiles(*m_Map, 0), std::vector<uint32_t>(4, 7));
}

TEST_F(TMXTest, TextsWithoutAMapGiveFalse) {
  for (const char* text : {"", "<!-- nothing -->", "just text", "<map width=\"3\"><layer>", static_cast<const char*>(nullptr)})
    EXPECT_FALSE(m_Map->LoadTMXFromMemory(text)) << (text ? text : "null");
  // Nesting deeper than any real map is refused before it is parsed.
  std::string deep = "<map width=\"3\">";
  for (int i = 0; i < 300; ++i) deep += "<layer>";
  EXPECT_FALSE(m_Map->LoadTMXFromMemory(deep.c_str()));
  EXPECT_EQ(m_Map->GetWidth(), 0);
  EXPECT_FALSE(m_Map->LoadTMXFromFile("missing.tmx"));
}

TEST_F(TMXTest, FilesAreReadThroughTheFileSystem) {
  TempDir dir;
  dir.Write("Maps/Level.tmx", TmxMap(40, 1, 8, 8, TmxLayer("l", 40, 1, std::vector<uint32_t>(40, 0), LayerForm::Gzip)));
  // The disk lookup ignores case, as game data was authored.
  ASSERT_TRUE(m_Map->LoadTMXFromFile(dir.File("maps/level.tmx")));
  EXPECT_EQ(m_Map->GetWidth(), 40);
  EXPECT_FALSE(m_Map->LoadTMXFromFile(dir.Path()));
}

TEST_F(TMXTest, EachVisibleLayerBuildsOneVertexListPerTileId) {
  // 64 x 32 pixels of 16 x 16 tiles: ids 1 to 8. Id 9 is in the second
  // tileset; 11 is in none, nor is 40 (which a count of pixels would take
  // for a tile of the first).
  const std::string tilesets = kTileset + TmxTileset(9, 8, 8, "", 16, 8);
  const std::string layers = TmxLayer("shown", 3, 2, {1, 6, 0, 9, 1, 40}, LayerForm::Base64) +
                             "<layer width=\"1\" height=\"1\" visible=\"0\"><data><tile gid=\"1\"/></data></layer>" +
                             TmxLayer("out", 1, 1, {11}, LayerForm::Elements);
  m_Map->SetTranslate(0.0f, 0.0f, 2.0f);
  ASSERT_TRUE(m_Map->LoadTMXFromMemory(TmxMap(3, 2, 16, 16, tilesets + layers).c_str()));

  const auto& lists = m_Map->GetVertexLists();
  ASSERT_EQ(lists.size(), 3u);
  const uint32_t gids[] = {1, 6, 9};
  const size_t cells[] = {2, 1, 1};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lists[i].gid, gids[i]);
    EXPECT_EQ(lists[i].layer, 0u);
    EXPECT_EQ(lists[i].vertices.size(), cells[i] * 6);
  }
  EXPECT_EQ(m_Renderer.written, 24u);

  // Id 6 is column 1, row 1 of its image; its cell is column 1, row 0 of a
  // map 48 wide and 32 high centred on the node.
  using V = IRenderer::Vertex;
  const V lt{-8, 16, 2, 16, 16, 0xFFFFFFFFu}, rb{8, 0, 2, 32, 32, 0xFFFFFFFFu};
  const V lb{-8, 0, 2, 16, 32, 0xFFFFFFFFu}, rt{8, 16, 2, 32, 16, 0xFFFFFFFFu};
  const V expected[6] = {lt, rb, lb, rt, rb, lt};
  for (int k = 0; k < 6; ++k) {
    const V& v = lists[1].vertices[k];
    EXPECT_EQ(std::vector<float>({v.x, v.y, v.z, v.u, v.v}),
              std::vector<float>({expected[k].x, expected[k].y, expected[k].z, expected[k].u, expected[k].v}))
        << k;
    EXPECT_EQ(v.color, expected[k].color);
  }
  // The second cell of id 1 is column 1, row 1.
  EXPECT_EQ(lists[0].vertices[6].x, -8.0f);
  EXPECT_EQ(lists[0].vertices[6].y, 0.0f);
}

TEST_F(TMXTest, AScriptLoadsAMap) {
  lua_State* L = m_Script->GetLuaState();
  lua_pushstring(L, TmxMap(40, 2, 8, 8, TmxLayer("l", 40, 2, std::vector<uint32_t>(80, 1), LayerForm::Zlib)).c_str());
  lua_setglobal(L, "text");
  EXPECT_EQ(ResultOf(L, R"(
    local map = TMXTiledMap(SceneManager.Instance():CreateSceneNode("TMXTiledMap"))
    assert(map:LoadTMXFromMemory(text))
    __result = map.Width .. " " .. map.Orientation)"),
            "40 0");
  // A bad layer is a script error carrying the engine's readable line.
  const std::string error = RunChunk(L, R"(
    local map = TMXTiledMap(SceneManager.Instance():CreateSceneNode("TMXTiledMap"))
    map:LoadTMXFromMemory("<map><layer width='1' height='1'><data encoding='csv'>1</data></layer></map>"))");
  EXPECT_NE(error.find("a layer does not load: layer '': encoding 'csv' not read"),
            std::string::npos)
      << error;
  EXPECT_EQ(error.find("Line: 177"), std::string::npos) << error;
}
