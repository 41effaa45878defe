/*
 * Makes the tiled map class available to Lua as a kind of SceneNode, with its loaders as methods,
 * its measures as getter-only properties and its format constants beside them.
 */
#include "GlimmetTMXTiledMap.h"
#include "RegisterSceneBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

// Scripts see only the quoted names, so a C++ member can be renamed freely, while changing a
// string breaks scripts that use it.
void RegisterTMXTiledMap(lua_State* L) {
  using namespace Script;
  using Map = TMXTiledMap;
  // Three groups of constants in one scope: orientations, compressions and
  // the one encoding.
  Class<Map, SceneNode>(L, "TMXTiledMap")
      .DownCastFrom<SceneNode*>()
      .Enum("orthogonal", Map::orthogonal)
      .Enum("isometric", Map::isometric)
      .Enum("hexagonal", Map::hexagonal)
      .Enum("uncompress", Map::uncompress)
      .Enum("zlib", Map::zlib)
      .Enum("gzip", Map::gzip)
      .Enum("base64", Map::base64)
      .Method("LoadTMXFromFile", &Map::LoadTMXFromFile)
      .Method("LoadTMXFromMemory", &Map::LoadTMXFromMemory)
      .Property("Orientation", &Map::GetOrientation)
      .Property("Width", &Map::GetWidth)
      .Property("Height", &Map::GetHeight)
      .Property("TileWidth", &Map::GetTileWidth)
      .Property("TileHeight", &Map::GetTileHeight);
}

}  // namespace Glimmet
