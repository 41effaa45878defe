// DDS (with software DXT decompression and uncompressed writing), PVR
// version 3 and CCZ containers, from files built field by field.
#include <gtest/gtest.h>

#include "CorvaneException.h"
#include "GlimmetDDSCodec.h"
#include "GlimmetPVRTCCodec.h"
#include "GraphicsContextScope.h"
#include "ImageFixtures.h"
#include "RenderFakes.h"
#include "TestSupport.h"

using namespace Glimmet;
using namespace GlimmetTest;

namespace {

// When the decoded result carries no image description, a shared default one is returned, so a
// test fails on a field's value instead of dereferencing null. The result is a reference, so
// callers read it while the decoded data is still alive.
const ImageCodec::ImageData& Description(const Codec::DecodedData& decoded) {
  static const ImageCodec::ImageData empty;
  const ImageCodec::ImageData* data = ImageCodec::GetImageData(decoded);
  return data ? *data : empty;
}

// A DXT colour block: two 5:6:5 colours and a row of four 2-bit indices per
// byte, least significant first.
Bytes ColourBlock(uint16_t c0, uint16_t c1, const uint8_t rows[4]) {
  // The 16-bit colours go low byte first: 0xF800 becomes 0x00, 0xF8.
  return {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8), rows[0], rows[1], rows[2], rows[3]};
}

// As plain numbers 0xF800 is greater than 0x001F, and DXT1 picks its mode by that comparison.
// Putting red first gives the opaque mode, and swapping the two gives the mode with a transparent
// fourth entry.
constexpr uint16_t kRed565 = 0xF800, kBlue565 = 0x001F;
// Row y holds indices 0, 1, 2, 3 from left to right.
constexpr uint8_t kEachIndex[4] = {0xE4, 0xE4, 0xE4, 0xE4};

// A renderer that reports DXT support, so that a decode which consults the renderer can leave the
// blocks compressed.
class DXTRenderer : public RecordingRenderer {
 public:
  DXTRenderer() { m_Capabilities.set(CAP_DXT); }
};

}  // namespace

// Both DXT1 modes are driven with the same index rows, and only the order of the two end colours
// changes. The output format follows from the block's content: three bytes a pixel when nothing is
// transparent, four otherwise.
TEST(DDSCodec, DXT1BlocksDecompressToHandComputedPixels) {
  const DDSCodec dds;
  // c0 > c1: four opaque colours, so no alpha is kept.
  {
    // 0xE4 is binary 11 10 01 00, and the lowest pair belongs to the leftmost pixel, so each row
    // shows palette entries 0, 1, 2, 3 in turn.
    const Codec::DecodedData decoded =
        dds.Decode(FixedInput(MakeDDS(DXTSpec(4, 4, "DXT1"), ColourBlock(kRed565, kBlue565, kEachIndex))).Get(), false);
    EXPECT_EQ(Description(decoded).Format, PF_B8G8R8);
    const Bytes pixels = Pixels(decoded);
    ASSERT_EQ(pixels.size(), 4u * 4 * 3);
    // red, blue, (2 red + blue) / 3, (red + 2 blue) / 3: 0.6666667 x 256 = 170.7.
    const Bytes row = {255, 0, 0, 0, 0, 255, 170, 0, 85, 85, 0, 170};
    // A row is 4 pixels of 3 bytes, hence the step of 12. All four rows use the same index byte
    // and must come out alike.
    for (int y = 0; y < 4; ++y) EXPECT_EQ(Bytes(pixels.begin() + y * 12, pixels.begin() + y * 12 + 12), row) << y;
  }
  // c0 <= c1: the third colour is the mean and the fourth transparent black.
  {
    const Codec::DecodedData decoded =
        dds.Decode(FixedInput(MakeDDS(DXTSpec(4, 4, "DXT1"), ColourBlock(kBlue565, kRed565, kEachIndex))).Get(), false);
    EXPECT_EQ(Description(decoded).Format, PF_A8B8G8R8);
    const Bytes pixels = Pixels(decoded);
    ASSERT_EQ(pixels.size(), 4u * 4 * 4);
    // Only the first row is compared, 4 pixels of 4 bytes. The mean of 0 and 255 comes out as 128
    // because fractions are scaled by 256: 0.5 x 256.
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 16),
              (Bytes{0, 0, 255, 255, 255, 0, 0, 255, 128, 0, 128, 255, 0, 0, 0, 0}));
  }
}

// A DXT5 block is 16 bytes: two alpha endpoints, 48 bits of 3-bit alpha indices, then an ordinary
// colour block. The test assembles these by hand and reuses the same indices with the endpoints
// swapped, since their order selects eight or six interpolated steps.
TEST(DDSCodec, DXT5AlphaInterpolatesBetweenItsEndpoints) {
  const DDSCodec dds;
  // Alpha 255 and 0 with indices 0 to 7 in the first row and a half, then
  // index 1; the colour block is all red.
  Bytes block = {255, 0};
  // Sixteen indices of 3 bits reach up to bit 47, so both the sum and each shifted value must be
  // 64 bits wide; the last shift is 45.
  uint64_t indices = 0;
  for (int i = 0; i < 8; ++i) indices |= uint64_t(i) << (3 * i);
  for (int i = 8; i < 16; ++i) indices |= uint64_t(1) << (3 * i);
  // The 48 bits are stored as six bytes, lowest first, which puts pixel 0 in the low bits of the
  // first byte.
  for (int i = 0; i < 6; ++i) block.push_back(uint8_t(indices >> (8 * i)));
  const uint8_t zero[4] = {0, 0, 0, 0};
  const Bytes colour = ColourBlock(kRed565, kRed565, zero);
  block.insert(block.end(), colour.begin(), colour.end());

  const Codec::DecodedData decoded = dds.Decode(FixedInput(MakeDDS(DXTSpec(4, 4, "DXT5"), block)).Get(), false);
  EXPECT_EQ(Description(decoded).Format, PF_A8B8G8R8);
  const Bytes pixels = Pixels(decoded);
  ASSERT_EQ(pixels.size(), 64u);
  // 255, 0, then 6/7 ... 1/7 of 255 as 8-bit fixed point: trunc(k / 7 x 256).
  const int alphas[16] = {255, 0, 219, 182, 146, 109, 73, 36, 0, 0, 0, 0, 0, 0, 0, 0};
  // Index 2 stands for 6/7, and 6/7 x 256 = 219.4 gives 219; index 7 stands for 1/7, 36.6, and
  // gives 36. Pixels 8 to 15 all use index 1, the second endpoint, which is 0.
  for (int i = 0; i < 16; ++i) {
    // Red must stay 255 even where alpha is 0: the colour is not multiplied by alpha.
    EXPECT_EQ(pixels[size_t(i) * 4], 255) << i;
    EXPECT_EQ(pixels[size_t(i) * 4 + 3], alphas[i]) << i;
  }
  // a0 <= a1: four steps, then 0 and 1.
  block[0] = 0;
  block[1] = 255;
  const Bytes second = Pixels(dds.Decode(FixedInput(MakeDDS(DXTSpec(4, 4, "DXT5"), block)).Get(), false));
  // With the endpoints now 0 and 255, indices 2 to 5 are fifths of the way up: 1/5 x 256 = 51.2
  // gives 51 and 4/5 x 256 = 204.8 gives 204. Indices 6 and 7 are the fixed values 0 and 255. The
  // index bytes in the block are unchanged.
  const int fewer[8] = {0, 255, 51, 102, 153, 204, 0, 255};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(second[size_t(i) * 4 + 3], fewer[i]) << i;
}

// Blocks always cover 4 x 4 pixels, but a level's sides need not be multiples of 4. The decoder
// has to consume whole blocks while writing tightly packed levels, or pixels would spill into the
// next row or the next level.
TEST(DDSCodec, EdgeBlocksWriteOnlyPixelsInsideTheLevel) {
  const DDSCodec dds;
  const uint8_t allZero[4] = {0, 0, 0, 0};
  // 2 x 2: one block, its top-left quarter.
  const Bytes small =
      Pixels(dds.Decode(FixedInput(MakeDDS(DXTSpec(2, 2, "DXT1"), ColourBlock(kRed565, 0, allZero))).Get(), false));
  // Two rows of 2 pixels at 3 bytes each make 12 bytes, with no gap left for the block's other 12
  // pixels.
  EXPECT_EQ(small, (Bytes{255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}));
  // 6 x 5 with two levels: the right and bottom blocks hang over.
  DDSSpec spec = DXTSpec(6, 5, "DXT3");
  // This bit marks the file as having mipmaps. The count of 2 includes the top level, so the
  // levels are 6 x 5 and 3 x 2.
  spec.caps1 |= 0x400000;
  spec.mipmapCount = 2;
  Bytes data;
  // The 6 x 5 level takes 2 x 2 blocks and the 3 x 2 level takes one.
  for (int b = 0; b < 4 + 1; ++b) {
    // A DXT3 block starts with 8 bytes of explicit alpha, 4 bits a pixel, so all ones is fully
    // opaque. The colour block follows it.
    const Bytes alpha(8, 0xFF), colour = ColourBlock(kBlue565, 0, allZero);
    data.insert(data.end(), alpha.begin(), alpha.end());
    data.insert(data.end(), colour.begin(), colour.end());
  }
  const Codec::DecodedData decoded = dds.Decode(FixedInput(MakeDDS(spec, data)).Get(), false);
  const Bytes pixels = Pixels(decoded);
  // 30 + 6 pixels of 4 bytes make 144 bytes. Levels rounded up to whole blocks would take 320.
  ASSERT_EQ(pixels.size(), (6u * 5 + 3 * 2) * 4);
  for (size_t i = 0; i < pixels.size(); i += 4)
    ASSERT_EQ(Bytes(pixels.begin() + long(i), pixels.begin() + long(i) + 4), (Bytes{0, 0, 255, 255})) << i;
}

// Here Decode is called without its second argument, and the renderer's capabilities decide the
// outcome. The same file is decoded under two renderers to show that the choice is made at each
// call.
TEST(DDSCodec, DXTStaysCompressedWhenTheRendererTakesIt) {
  const Bytes file = MakeDDS(DXTSpec(4, 4, "DXT1"), ColourBlock(kRed565, kBlue565, kEachIndex));
  DXTRenderer renderer;
  GlimmetTest::GraphicsContextScope context(&renderer);
  const Codec::DecodedData decoded = DDSCodec().Decode(FixedInput(file).Get());
  EXPECT_EQ(Description(decoded).Format, PF_DXT1);
  EXPECT_EQ(Description(decoded).Flags, uint32_t(ImageCodec::IF_COMPRESSED));
  // The block data starts after 128 bytes, the 4-byte magic and the 124-byte header, and must be
  // passed through untouched.
  EXPECT_EQ(Pixels(decoded), Bytes(file.begin() + 128, file.end()));
  RecordingRenderer plain;
  GraphicsContext::SetRenderer(&plain);
  EXPECT_EQ(Description(DDSCodec().Decode(FixedInput(file).Get())).Format, PF_B8G8R8);
}

// Each image is written to a file, read back and compared in description and in bytes. The last
// case keeps its 3D flag although it has a single slice, so the flag has to survive by itself and
// cannot be derived from the depth.
TEST(DDSCodec, UncompressedFilesRoundTripAndKeepTheirRowOrder) {
  EngineTest::TempDir dir;
  const DDSCodec dds;
  const struct {
    PixelFormat format;
    uint32_t width, height, depth;
    uint32_t flags;
  } cases[] = {
      {PF_A8R8G8B8, 4, 2, 1, 0},
      {PF_R8G8B8, 2, 3, 1, 0},
      {PF_X8R8G8B8, 1, 1, 1, 0},
      {PF_FLOAT32_R, 4, 1, 1, 0},
      {PF_A8R8G8B8, 2, 2, 2, ImageCodec::IF_3D_TEXTURE},
      {PF_A8R8G8B8, 1, 1, 1, ImageCodec::IF_3D_TEXTURE},
  };
  for (const auto& c : cases) {
    Corvane::RefPointer<ImageCodec::ImageData> description(new ImageCodec::ImageData());
    description->Width = c.width;
    description->Height = c.height;
    description->Depth = c.depth;
    description->Flags = c.flags;
    description->Format = c.format;
    description->Size = PixelUtil::GetMemorySize(c.width, c.height, c.depth, c.format);
    Bytes pixels(description->Size);
    // 13 is odd, so the values do not repeat within 256 bytes, and the largest image here has 32.
    // A swapped row, slice or channel therefore changes the result.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 13 + 1);
    const std::string path = dir.File("out.dds");
    dds.EncodeToFile(FixedInput(pixels).Get(), path, description.Get());
    const std::string file = EngineTest::ReadFile(path);
    const Codec::DecodedData decoded = dds.Decode(FixedInput(Bytes(file.begin(), file.end())).Get(), false);
    const ImageCodec::ImageData& back = Description(decoded);
    EXPECT_EQ(back.Format, c.format) << PixelUtil::GetFormatName(c.format);
    // MipmapCount counts the levels below the top one, so an image without mipmaps reads back as
    // 0.
    EXPECT_EQ((std::vector<uint32_t>{back.Width, back.Height, back.Depth, back.Flags, back.MipmapCount}),
              (std::vector<uint32_t>{c.width, c.height, c.depth, c.flags, 0}));
    EXPECT_EQ(Pixels(decoded), pixels) << PixelUtil::GetFormatName(c.format);
  }
}

TEST(DDSCodec, RowsSkipThePaddingAPitchDeclares) {
  DDSSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.flags |= 0x8;
  spec.pitch = 12;  // 8 bytes of pixels and 4 of padding per row
  // The last row ends without its padding: 12 + 8 = 20 bytes. The reader must skip padding between
  // rows without demanding it after the final one.
  const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(Pixels(DDSCodec().Decode(FixedInput(MakeDDS(spec, data)).Get(), false)),
            (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

// The last case is also neither a power of two nor square and asks for mipmaps, yet only the pixel
// format is reported: an unsupported format hides the other reasons.
TEST(DDSCodec, EncodingRefusesWithEveryReason) {
  EngineTest::TempDir dir;
  const struct {
    PixelFormat format;
    uint32_t width, height, depth, mipmaps;
    const char* reasons;
  } cases[] = {
      {PF_A8B8G8R8, 4, 4, 1, 0, " unsupported pixel format"},
      {PF_R8G8B8, 100, 100, 1, 0, " non power two textures"},
      {PF_R8G8B8, 4, 2, 2, 1, " mipmaps non square textures"},
      {PF_DXT1, 3, 4, 1, 1, " unsupported pixel format"},
  };
  for (const auto& c : cases) {
    Corvane::RefPointer<ImageCodec::ImageData> description(new ImageCodec::ImageData());
    description->Width = c.width;
    description->Height = c.height;
    description->Depth = c.depth;
    description->MipmapCount = c.mipmaps;
    description->Format = c.format;
    EXPECT_EQ(EngineTest::ThrownDescription([&] {
                // The 16 bytes of pixels are fewer than these images need, so the expected text
                // also shows that the description is judged before the data size.
                DDSCodec().EncodeToFile(FixedInput(Bytes(16)).Get(), dir.File("x.dds"), description.Get());
              }),
              std::string("DDS encoding for") + c.reasons + " not supported");
  }
  EXPECT_THROW(DDSCodec().Encode(FixedInput(Bytes(16)).Get(), nullptr), Corvane::Exception);
}

TEST(DDSCodec, DamagedHeadersThrowTheirTexts) {
  // Every case starts from a valid header and changes one thing. The unchanged image needs exactly
  // 64 bytes, which is why 63 is the case of data cut short.
  const auto with = [](void (*change)(DDSSpec&), size_t dataBytes = 64) {
    DDSSpec spec;
    change(spec);
    return MakeDDS(spec, Bytes(dataBytes, 7));
  };
  // Cases that aim at one field get enough data to rule out a plain shortage: a 4 x 4 image with
  // all three levels takes 64 + 16 + 4 = 84 bytes, and the file with a count of 4 has 100. The
  // huge sides and depth would overflow a 32-bit size, so a wrapped product must not pass for a
  // small image.
  const struct {
    const char* what;
    Bytes file;
    const char* text;
  } cases[] = {
      {"wrong magic", Bytes{'D', 'D', 'X', ' '}, "This is not a DDS file!"},
      {"three bytes", Bytes{'D', 'D', 'S'}, "This is not a DDS file!"},
      {"header cut short", Bytes{'D', 'D', 'S', ' ', 124, 0, 0, 0}, "DDS header size mismatch!"},
      {"header size", with([](DDSSpec& s) { s.headerSize = 120; }), "DDS header size mismatch!"},
      {"pixel-format size", with([](DDSSpec& s) { s.formatSize = 24; }), "DDS header size mismatch!"},
      {"unknown FourCC", with([](DDSSpec& s) { s = DXTSpec(4, 4, "ATI2"); }),
       "Unsupported FourCC format found in DDS file"},
      {"unknown masks", with([](DDSSpec& s) { s.masks[0] = 0x1234; }), "Cannot determine pixel format"},
      {"data cut short", with([](DDSSpec&) {}, 63), "DDS header size mismatch!"},
      {"zero width", with([](DDSSpec& s) { s.width = 0; }), "DDS header size mismatch!"},
      {"mip count beyond 1 x 1", with([](DDSSpec& s) { s.caps1 |= 0x400000, s.mipmapCount = 4; }, 100),
       "DDS header size mismatch!"},
      {"16-bit mip count", with([](DDSSpec& s) { s.caps1 |= 0x400000, s.mipmapCount = 0x10000; }),
       "DDS header size mismatch!"},
      {"huge sides", with([](DDSSpec& s) { s.width = s.height = 0xFFFFFFFF; }), "DDS header size mismatch!"},
      {"cube faces missing", with([](DDSSpec& s) { s.caps2 = 0x200; }, 64 * 5), "DDS header size mismatch!"},
      {"volume of no slices", with([](DDSSpec& s) { s.caps2 = 0x200000, s.depth = 0; }), "DDS header size mismatch!"},
      {"huge volume", with([](DDSSpec& s) { s.caps2 = 0x200000, s.depth = 0x7FFFFFFF; }), "DDS header size mismatch!"},
      {"DXT blocks missing", MakeDDS(DXTSpec(8, 8, "DXT5"), Bytes(63)), "DDS header size mismatch!"},
  };
  // DecodeError gives the text of the exception, or an empty string when decoding succeeds.
  for (const auto& c : cases) EXPECT_EQ(DecodeError(DDSCodec(), c.file), c.text) << c.what;
  // A mip count of 0 with the mipmap flag means the top level only.
  EXPECT_EQ(DecodeError(DDSCodec(), with([](DDSSpec& s) { s.caps1 |= 0x400000, s.mipmapCount = 0; })), "");
  // The magic is four bytes including the space: what follows it is ignored, and three bytes are
  // too few to match.
  EXPECT_EQ(DDSCodec().MagicNumberToFileExt("DDS xyz", 7), "dds");
  EXPECT_EQ(DDSCodec().MagicNumberToFileExt("DDS", 3), "");
}

TEST(PVRTCCodec, LevelsAreReadInFileOrder) {
  // PVRTC 4 bits per pixel, 4 x 4, two levels: 32 bytes each (2 x 2 blocks).
  PVRSpec spec;
  spec.formatLow = 2;
  spec.mipmapCount = 2;
  // Metadata sits between the 52-byte header and the pixels, so the reader has to add its stated
  // size to find the first level.
  spec.metadataSize = 5;
  // At 4 bits a pixel a 4 x 4 level would need just 8 bytes, but PVRTC stores at least 2 x 2
  // blocks of 8 bytes. Both levels therefore take 32.
  Bytes data(64);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
  const Codec::DecodedData decoded = PVRTCCodec().Decode(FixedInput(MakePVR(spec, data)).Get());
  const ImageCodec::ImageData& d = Description(decoded);
  EXPECT_EQ(d.Format, PF_PVRTC_RGB4);
  EXPECT_EQ(d.Flags, uint32_t(ImageCodec::IF_COMPRESSED));
  // The file states two levels in all, which is one below the top.
  EXPECT_EQ(d.MipmapCount, 1u);
  EXPECT_EQ(Pixels(decoded), data);

  // Plain formats by their channel letters; a cut lower level reads as zeros.
  PVRSpec rgba;
  // Read low byte first, 0x72 0x67 0x62 0x61 are the letters r, g, b, a. The high word gives the
  // bits of each channel in the same order.
  rgba.formatLow = 0x61626772;  // "rgba"
  rgba.formatHigh = 0x08080808;
  rgba.width = rgba.height = 2;
  rgba.mipmapCount = 2;
  // The 2 x 2 top level takes 16 bytes and the 1 x 1 level needs 4, of which only 2 are present;
  // the other two are expected as zeros. A cut top level is an error instead.
  const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  const Codec::DecodedData plain = PVRTCCodec().Decode(FixedInput(MakePVR(rgba, pixels)).Get());
  EXPECT_EQ(Description(plain).Format, PF_A8B8G8R8);
  EXPECT_EQ(Pixels(plain), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0}));
}

TEST(PVRTCCodec, DamagedHeadersThrowTheirTexts) {
  const auto with = [](void (*change)(PVRSpec&), size_t dataBytes = 32) {
    PVRSpec spec;
    spec.formatLow = 3;
    change(spec);
    return MakePVR(spec, Bytes(dataBytes, 1));
  };
  const Bytes full = with([](PVRSpec&) {});
  // A plain format is recognised by letters and channel widths together, so rgba with 5 bits each
  // is refused. Six faces of 32 bytes need 192, and five are supplied.
  const struct {
    const char* what;
    Bytes file;
    const char* text;
  } cases[] = {
      {"51 bytes", Bytes(full.begin(), full.begin() + 51), "PVR file error!"},
      {"version", with([](PVRSpec& s) { s.version = 0x50565203; }), "This is not a PVR file!"},
      {"format (4, 0)", with([](PVRSpec& s) { s.formatLow = 4; }), "unknow PVR format!"},
      {"rgba of 5 5 5 5", with([](PVRSpec& s) { s.formatLow = 0x61626772, s.formatHigh = 0x05050505; }),
       "unknow PVR format!"},
      {"top level cut short", with([](PVRSpec&) {}, 31), "PVR file error!"},
      {"no faces", with([](PVRSpec& s) { s.faces = 0; }), "PVR file error!"},
      {"faces missing", with([](PVRSpec& s) { s.faces = 6; }, 32 * 5), "PVR file error!"},
      {"no levels", with([](PVRSpec& s) { s.mipmapCount = 0; }), "PVR file error!"},
      {"levels beyond 1 x 1", with([](PVRSpec& s) { s.mipmapCount = 4; }), "PVR file error!"},
      {"no data", with([](PVRSpec&) {}, 0), "PVR file error!"},
      {"huge sides", with([](PVRSpec& s) { s.width = s.height = 0xFFFFFFFF; }), "PVR file error!"},
      {"huge depth", with([](PVRSpec& s) { s.formatLow = 0x6C, s.formatHigh = 8, s.depth = 0x7FFFFFFF; }, 16),
       "PVR file error!"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeError(PVRTCCodec(), c.file), c.text) << c.what;
  // 52 bytes stating PVRTC 4 bits a pixel, 2^31 x 2^31: the size saturates
  // and the small file cannot hold it.
  const std::string huge = EngineTest::ReadFile(std::string(ENGINE_FUZZ_REGRESSIONS_DIR) +
                                                "/image_pvr/pvr-pvrtc4-2g-by-2g-size0.bin");
  // The size check matters because an empty or shorter file would give the same error text, and
  // the next check would pass without reaching the size calculation.
  ASSERT_EQ(huge.size(), 52u);
  EXPECT_EQ(DecodeError(PVRTCCodec(), Bytes(huge.begin(), huge.end())), "PVR file error!");
  Bytes metadataPastEnd = with([](PVRSpec&) {});
  // Offset 48 holds the metadata size. Added to the 52-byte header in 32 bits, 0xFFFFFFF0 would
  // wrap to 36, a place inside the file, so the sum must not be allowed to wrap.
  PutUInt32(metadataPastEnd, 48, 0xFFFFFFF0);
  EXPECT_EQ(DecodeError(PVRTCCodec(), metadataPastEnd), "PVR file error!");
  EXPECT_EQ(PVRTCCodec().MagicNumberToFileExt(full.data(), 4), "pvr");
  EXPECT_THROW(PVRTCCodec().Encode(FixedInput(full).Get(), nullptr), Corvane::Exception);
}

TEST(PVRTCCCZCodec, ContainersInflateIntoPVRFiles) {
  // The PVR codec is started first because the inflated bytes are handed on to the PVR reader,
  // whose error texts also appear in the cases below.
  PVRTCCodec::Startup();
  PVRSpec spec;
  spec.formatLow = 0x6C;  // "l"
  spec.formatHigh = 8;
  const Bytes pixels = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  const Bytes pvr = MakePVR(spec, pixels);
  const Codec::DecodedData decoded = PVRTCCCZCodec().Decode(FixedInput(MakeCCZ(pvr)).Get());
  EXPECT_EQ(Description(decoded).Format, PF_L8);
  EXPECT_EQ(Pixels(decoded), pixels);
  // A stated length above the truth is tolerated: the inflated length counts.
  EXPECT_EQ(Pixels(PVRTCCCZCodec().Decode(FixedInput(MakeCCZ(pvr, 0, 2, uint32_t(pvr.size() + 9))).Get())), pixels);

  // After the content, MakeCCZ takes the compression method, the version and the stated inflated
  // length. Method 0 with version 2 is the accepted pair.
  const Bytes good = MakeCCZ(pvr);
  // A file wrong in both version and method reports the version, which fixes the order of the
  // checks. The stated length may be a little too large, but one too small for the content or as
  // large as 0xFFFFFFFF fails. Dropping the last 6 bytes leaves a stream that never reaches its
  // end.
  const struct {
    const char* what;
    Bytes file;
    const char* text;
  } cases[] = {
      {"empty", Bytes{}, "CCZ compressed file"},
      {"three bytes", Bytes{'C', 'C', 'Z'}, "Invalid CCZ file"},
      {"magic", Bytes{'C', 'C', 'X', '!', 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 9, 1}, "Invalid CCZ file"},
      {"version 3 and a wrong method", MakeCCZ(pvr, 1, 3), "Unsupported CCZ header format"},
      {"method", MakeCCZ(pvr, 1, 2), "CCZ Unsupported compression method"},
      {"oversized length", MakeCCZ(pvr, 0, 2, 0xFFFFFFFF), "CCZ: Failed to uncompress data"},
      {"length too small", MakeCCZ(pvr, 0, 2, 10), "CCZ: Failed to uncompress data"},
      {"damaged stream", Bytes(good.begin(), good.end() - 6), "CCZ: Failed to uncompress data"},
      {"not a PVR inside", MakeCCZ(Bytes(60, 1)), "This is not a PVR file!"},
      // It inflates, to nothing: the PVR reader, not the inflate, refuses it.
      {"nothing inside", MakeCCZ(Bytes{}), "PVR file error!"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeError(PVRTCCCZCodec(), c.file), c.text) << c.what;
  EXPECT_EQ(PVRTCCCZCodec().MagicNumberToFileExt("CCZ!", 4), "ccz");
  EXPECT_THROW(PVRTCCCZCodec().EncodeToFile(FixedInput(good).Get(), "x.ccz", nullptr), Corvane::Exception);
}
