/*
 * Builds tiled map documents as text, from the inside out. Tile ids become bytes, which may be
 * compressed and are then written as base64, or the ids become one element each; the result is
 * wrapped in a layer. Layers and tilesets are strings that the caller joins and hands to TmxMap as
 * its children. The functions keep no state between calls, and only the compression step reports
 * failure, by throwing.
 */
#include "TileMapFiles.h"

#include <zlib.h>

#include <stdexcept>

namespace EngineTest {

namespace {

// Compresses in a single call; windowBits chooses the wrapper around the same deflate data.
std::string Deflate(const std::string& bytes, int windowBits) {
  z_stream z = {};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // deflateBound gives the worst-case size, so one Z_FINISH call has room to reach the end of the
  // stream. The string is cut to the real length afterwards.
  std::string out(deflateBound(&z, uLong(bytes.size())) + 32, '\0');
  // The cast is there for zlib's non-const input pointer; deflate only reads the input.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int code = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  // Frees zlib's state before the result is checked, so the throw below does not leak it.
  deflateEnd(&z);
  if (code != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

}  // namespace

std::string Base64Encode(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    // Three bytes fill 24 bits, read back as four 6-bit indexes. "Ma" gives 0x4D6100, so indexes
    // 19, 22 and 4, and "TWE=" with one pad. Going through uint8_t keeps bytes from 0x80 up from
    // being sign-extended over their neighbours.
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (n > 1) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (n > 2) v |= uint32_t(uint8_t(bytes[i + 2]));
    text += kAlphabet[(v >> 18) & 63];
    text += kAlphabet[(v >> 12) & 63];
    text += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    text += n > 2 ? kAlphabet[v & 63] : '=';
  }
  return text;
}

std::string ZlibCompress(const std::string& bytes) { return Deflate(bytes, MAX_WBITS); }

// Adding 16 to the window bits asks zlib for a gzip header and trailer instead of its own.
std::string GzipCompress(const std::string& bytes) { return Deflate(bytes, MAX_WBITS + 16); }

std::string TileBytes(const std::vector<uint32_t>& ids) {
  std::string bytes;
  bytes.reserve(ids.size() * 4);
  for (uint32_t id : ids)
    for (int shift = 0; shift < 32; shift += 8) bytes += char((id >> shift) & 0xFF);
  return bytes;
}

// The number of ids is not compared with width times height, and the name goes in unescaped, so
// both are up to the caller. Compression comes before base64, so a reader has to undo them in the
// opposite order.
std::string TmxLayer(const std::string& name, int width, int height, const std::vector<uint32_t>& ids,
                     LayerForm form) {
  std::string layer = "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" +
                      std::to_string(height) + "\">\n";
  switch (form) {
    case LayerForm::Base64:
      layer += "<data encoding=\"base64\">\n" + Base64Encode(TileBytes(ids)) + "\n</data>\n";
      break;
    case LayerForm::Zlib:
      layer += "<data encoding=\"base64\" compression=\"zlib\">\n" + Base64Encode(ZlibCompress(TileBytes(ids))) +
               "\n</data>\n";
      break;
    case LayerForm::Gzip:
      layer += "<data encoding=\"base64\" compression=\"gzip\">\n" + Base64Encode(GzipCompress(TileBytes(ids))) +
               "\n</data>\n";
      break;
    case LayerForm::Elements:
      layer += "<data>\n";
      // Ids are written in decimal, in the same order as in the binary forms.
      for (uint32_t id : ids) layer += "<tile gid=\"" + std::to_string(id) + "\"/>\n";
      layer += "</data>\n";
      break;
  }
  return layer + "</layer>\n";
}

std::string TmxTileset(int firstGid, int tileWidth, int tileHeight, const std::string& source, int imageWidth,
                       int imageHeight) {
  return "<tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"tiles\" tilewidth=\"" +
         std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\">\n<image source=\"" +
         source + "\" width=\"" + std::to_string(imageWidth) + "\" height=\"" + std::to_string(imageHeight) +
         "\"/>\n</tileset>\n";
}

// The children are inserted as they stand, so they must already be well-formed elements, such as
// the results of TmxTileset and TmxLayer joined together.
std::string TmxMap(int width, int height, int tileWidth, int tileHeight, const std::string& children) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"orthogonal\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\"" +
         std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\">\n" + children +
         "</map>\n";
}

}  // namespace EngineTest
