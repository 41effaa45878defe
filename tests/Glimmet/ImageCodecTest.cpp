// The codec registry, its set-up by the user interface, and the BMP, PNG
// and JPEG codecs over the FreeImage library: formats, channel order, row
// order, encoding and damaged files.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CorvaneException.h"
#include "GlimmetDDSCodec.h"
#include "GlimmetFreeImageCodec.h"
#include "GlimmetPVRTCCodec.h"
#include "GlimmetUISystem.h"
#include "ImageFixtures.h"
#include "TestSupport.h"

using namespace Glimmet;
using namespace GlimmetTest;

namespace {

class ImageCodecTest : public testing::Test {
 protected:
  void SetUp() override { FreeImageCodec::Startup(); }
  void TearDown() override { FreeImageCodec::Shutdown(); }

  static const Codec& CodecOf(const std::string& type) {
    const Codec* codec = Codec::GetCodec(type);
    EXPECT_NE(codec, nullptr) << type;
    static const DDSCodec none;
    return codec ? *codec : none;
  }

  static const ImageCodec::ImageData& Description(const Codec::DecodedData& decoded) {
    static const ImageCodec::ImageData empty;
    const ImageCodec::ImageData* data = ImageCodec::GetImageData(decoded);
    return data ? *data : empty;
  }

  static Corvane::RefPointer<Corvane::IDataStream> StreamOf(const Bytes& bytes) { return FixedInput(bytes); }

  static Corvane::RefPointer<ImageCodec::ImageData> Describe(uint32_t width, uint32_t height, PixelFormat format) {
    Corvane::RefPointer<ImageCodec::ImageData> data(new ImageCodec::ImageData());
    data->Width = width;
    data->Height = height;
    data->Format = format;
    data->Size = PixelUtil::GetMemorySize(width, height, format);
    return data;
  }

  static std::string EncodeError(const Codec& codec, const Bytes& pixels, const ImageCodec::ImageData* data) {
    return EngineTest::ThrownDescription([&] { codec.Encode(StreamOf(pixels).Get(), data); });
  }
};

// A PNG of the given size whose IHDR is valid and whose pixel data stops
// after a few bytes.
Bytes PngHeaderOnly(uint32_t width, uint32_t height) { return MakePNG(width, height, 8, 6, Bytes(64, 0)); }

}  // namespace

TEST(CodecRegistry, TypesAreUniqueAndFoundInAnyCase) {
  DDSCodec::Startup();
  Codec* first = Codec::GetCodec("dds");
  ASSERT_NE(first, nullptr);
  DDSCodec second;
  EXPECT_EQ(EngineTest::ThrownDescription([&] { Codec::RegisterCodec(&second); }), "dds: a codec for it is registered already");
  EXPECT_EQ(Codec::GetCodec("dds"), first);
  EXPECT_EQ(Codec::GetCodec("DdS"), first);
  EXPECT_EQ(Codec::GetCodec(""), nullptr);
  EXPECT_EQ(Codec::GetCodec("xyz"), nullptr);
  EXPECT_EQ(first->GetDataType(), "ImageCodec");
}

TEST(CodecRegistry, TheUserInterfaceSetsUpEveryCodecAndRemovesTheLibraryOnes) {
  FreeImageCodec::Shutdown();
  ASSERT_EQ(Codec::GetCodec("png"), nullptr);
  {
    UISystem ui;
    for (const char* type : {"bmp", "png", "jpg", "jpeg", "dds", "pvr", "ccz"}) {
      EXPECT_NE(Codec::GetCodec(type), nullptr) << type;
    }
    EXPECT_EQ(Codec::GetCodec("gif"), nullptr) << "only BMP, PNG and JPEG go through the library";
  }
  EXPECT_EQ(Codec::GetCodec("png"), nullptr);
  EXPECT_NE(Codec::GetCodec("dds"), nullptr);
}

// A background decode (a texture, an armature's atlas) may still run on
// the pool while AppFramework:Terminate's std::exit destroys the statics:
// the codecs it looks up stay registered, and a CCZ container with no PVR
// codec registered still has the PVR decoder it falls back on.
namespace {

struct ExitPictures {
  Bytes png = SaveWithLibrary("png", 1, 1, 3, {255, 0, 0});
  Bytes pixels = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  Bytes ccz;
};
ExitPictures* g_ExitPictures = nullptr;  // kept to the end, as the task runs to it

void RegisterTheCodecs() {
  FreeImageCodec::Startup();
  PVRTCCCZCodec::Startup();
  g_ExitPictures = new ExitPictures();
  PVRSpec spec;
  spec.formatLow = 0x6C;  // "l", 8 bits
  spec.formatHigh = 8;
  g_ExitPictures->ccz = MakeCCZ(MakePVR(spec, g_ExitPictures->pixels));
}

void DecodeThroughTheRegistry() {
  const Codec* png = Codec::GetCodec("png");
  const Codec* ccz = Codec::GetCodec("ccz");
  const bool whole = png && ccz && Pixels(png->Decode(FixedInput(g_ExitPictures->png).Get())) == Bytes{255, 0, 0} &&
                     Pixels(ccz->Decode(FixedInput(g_ExitPictures->ccz).Get())) == g_ExitPictures->pixels;
  if (whole) return;
  std::fputs("a decode on the pool lost its codec or its pixels\n", stderr);
  std::_Exit(4);
}

}  // namespace

TEST(CodecRegistry, ThreadedADecodeRunningThroughExitFindsItsCodecs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EngineTest::ExitWhileAPoolTaskRuns(&RegisterTheCodecs, &DecodeThroughTheRegistry),
              testing::ExitedWithCode(0), "");
}

TEST_F(ImageCodecTest, OneRedPixelDecodesRedFirstInEveryFormat) {
  const struct {
    const char* type;
    Bytes file;
    PixelFormat format;
    int tolerance;
  } cases[] = {
      {"png", SaveWithLibrary("png", 1, 1, 3, {255, 0, 0}), PF_B8G8R8, 0},
      {"bmp", MakeBMP(1, 1, 24, {}, {{0, 0, 255}}), PF_B8G8R8, 0},  // BMP stores blue first
      {"jpg", SaveWithLibrary("jpg", 1, 1, 3, {255, 0, 0}), PF_B8G8R8, 8},
      {"png", SaveWithLibrary("png", 1, 1, 4, {255, 0, 0, 128}), PF_A8B8G8R8, 0},
  };
  for (const auto& c : cases) {
    const Codec::DecodedData decoded = Decode(CodecOf(c.type), c.file);
    const ImageCodec::ImageData& data = Description(decoded);
    EXPECT_EQ(data.Format, c.format) << c.type;
    EXPECT_EQ(data.Width, 1u);
    EXPECT_EQ(data.Height, 1u);
    const Bytes pixels = Pixels(decoded);
    ASSERT_EQ(pixels.size(), PixelUtil::GetNumElemBytes(c.format)) << c.type;
    EXPECT_EQ(data.Size, pixels.size());
    EXPECT_GE(pixels[0], 255 - c.tolerance) << c.type;
    EXPECT_LE(pixels[1], c.tolerance) << c.type;
    EXPECT_LE(pixels[2], c.tolerance) << c.type;
    if (c.format == PF_A8B8G8R8) {
      EXPECT_EQ(pixels[3], 128);
    }
  }
}

TEST_F(ImageCodecTest, PaletteGreyAndPackedPicturesTakeTheirFormats) {
  const uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
  const struct {
    const char* what;
    const char* type;
    Bytes file;
    PixelFormat format;
    Bytes pixels;  // bottom row first
  } cases[] = {
      {"4-bit coloured palette",
       "bmp",
       MakeBMP(3, 2, 4, {red, green, blue, white}, {{0x01, 0x20}, {0x33, 0x10}}),
       PF_B8G8R8,
       {255, 255, 255, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}},
      {"1-bit black and white", "bmp", MakeBMP(3, 1, 1, {0x000000, white}, {{0xA0}}), PF_L8, {255, 0, 255}},
      {"8-bit grey", "png", SaveWithLibrary("png", 2, 1, 1, {17, 200}), PF_L8, {17, 200}},
      {"16-bit 5:6:5", "bmp", MakeBMP(2, 1, 16, {}, {{0x00, 0xF8, 0x1F, 0x00}}), PF_R5G6B5, {0x00, 0xF8, 0x1F, 0x00}},
  };
  for (const auto& c : cases) {
    const Codec::DecodedData decoded = Decode(CodecOf(c.type), c.file);
    EXPECT_EQ(Description(decoded).Format, c.format) << c.what;
    EXPECT_EQ(Pixels(decoded), c.pixels) << c.what;
  }
}

// A palette picture keeps the alpha its transparency table gives each
// entry; one without a table stays 24-bit.
TEST_F(ImageCodecTest, PalettePicturesKeepTheirTransparency) {
  // Entries red, green, blue, white; red is clear, green half, the others
  // have no table entry and are opaque.
  const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  const Bytes table = {0, 128};
  const Bytes rgb[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  const uint8_t alpha[4] = {0, 128, 255, 255};
  // Indices of a 4 x 4 picture, top row first.
  const uint8_t indices[4][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 0, 3, 3}, {1, 2, 1, 2}};
  const auto scanlines = [&](int bitDepth) {
    Bytes bytes;
    for (const auto& row : indices) {
      bytes.push_back(0);  // no filter
      if (bitDepth == 8) {
        bytes.insert(bytes.end(), row, row + 4);
      } else {  // 4 bits: two indices a byte, the first in the high half
        bytes.push_back(uint8_t(row[0] << 4 | row[1]));
        bytes.push_back(uint8_t(row[2] << 4 | row[3]));
      }
    }
    return bytes;
  };
  for (int bitDepth : {8, 4}) {
    for (bool transparent : {true, false}) {
      SCOPED_TRACE(std::to_string(bitDepth) + (transparent ? " bits with a table" : " bits without"));
      std::vector<PngChunk> chunks = {{"PLTE", palette}};
      if (transparent) chunks.push_back({"tRNS", table});
      const Codec::DecodedData decoded =
          Decode(CodecOf("png"), MakePNG(4, 4, uint8_t(bitDepth), 3, scanlines(bitDepth), chunks));
      const PixelFormat format = transparent ? PF_A8B8G8R8 : PF_B8G8R8;
      ASSERT_EQ(Description(decoded).Format, format);
      Bytes expected;  // bottom row first
      for (int y = 3; y >= 0; --y) {
        for (int x = 0; x < 4; ++x) {
          const uint8_t index = indices[y][x];
          expected.insert(expected.end(), rgb[index].begin(), rgb[index].end());
          if (transparent) expected.push_back(alpha[index]);
        }
      }
      EXPECT_EQ(Pixels(decoded), expected);
    }
  }
}

TEST_F(ImageCodecTest, RowsRunBottomFirstAndEncodingKeepsThePictureUpright) {
  // Top row red, green; then blue, white; bottom row black, yellow.
  const Bytes top = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 255, 0};
  const Codec& png = CodecOf("png");
  const Codec::DecodedData decoded = Decode(png, SaveWithLibrary("png", 2, 3, 3, top));
  const Bytes bottomFirst = {0, 0, 0, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
  ASSERT_EQ(Pixels(decoded), bottomFirst);

  decoded.Stream->Seek(0, Corvane::IDataStream::kFromStart);
  const Corvane::RefPointer<Corvane::IDataStream> file = png.Encode(decoded.Stream.Get(), decoded.Data.Get());
  ASSERT_TRUE(file);
  uint8_t* bytes = nullptr;
  int64_t size = 0;
  static_cast<Corvane::MemoryDataStream*>(file.Get())->GetBuffer(bytes, size);
  const Bytes encoded(bytes, bytes + size);
  EXPECT_EQ(Pixels(Decode(png, encoded)), bottomFirst);
  // The library itself sees red at the top left.
  FIMEMORY* memory = FreeImage_OpenMemory(bytes, DWORD(size));
  FIBITMAP* bitmap = FreeImage_LoadFromMemory(FIF_PNG, memory, 0);
  RGBQUAD colour = {};
  FreeImage_GetPixelColor(bitmap, 0, 2, &colour);
  EXPECT_EQ((std::vector<int>{colour.rgbRed, colour.rgbGreen, colour.rgbBlue}), (std::vector<int>{255, 0, 0}));
  FreeImage_Unload(bitmap);
  FreeImage_CloseMemory(memory);
}

TEST_F(ImageCodecTest, EncodingConvertsToWhatTheFileFormatTakes) {
  EngineTest::TempDir dir;
  const struct {
    const char* type;
    PixelFormat given;
    Bytes pixels;
    PixelFormat decodedAs;
    Bytes decoded;
  } cases[] = {
      {"png", PF_L8, {3, 250}, PF_L8, {3, 250}},
      {"png", PF_A8R8G8B8, {10, 20, 30, 40, 50, 60, 70, 80}, PF_A8B8G8R8, {30, 20, 10, 40, 70, 60, 50, 80}},
      {"bmp", PF_R5G6B5, {0x00, 0xF8, 0xE0, 0x07}, PF_B8G8R8, {255, 0, 0, 0, 255, 0}},
      // JPEG has no alpha: the 32-bit target falls back to 24 bits.
      {"jpg", PF_A8B8G8R8, {255, 255, 255, 255, 255, 255, 255, 255}, PF_B8G8R8, {255, 255, 255, 255, 255, 255}},
      // 16 bits a channel where the file holds 8 (a 48- or 64-bit BMP opens
      // nowhere): converted, never written as they stand.
      {"bmp",
       PF_SHORT_RGB,
       {0xFF, 0xFF, 0, 0, 0, 0x80, 0, 0x40, 0xFF, 0xFF, 0, 0},
       PF_B8G8R8,
       {255, 0, 128, 64, 255, 0}},
      {"bmp",
       PF_SHORT_RGBA,
       {0xFF, 0xFF, 0, 0, 0, 0x80, 0xFF, 0xFF, 0, 0x40, 0xFF, 0xFF, 0, 0, 0, 0x80},
       PF_A8B8G8R8,
       {255, 0, 128, 255, 64, 255, 0, 128}},
      {"bmp", PF_L16, {0, 0x80, 0xFF, 0xFF}, PF_L8, {128, 255}},
      {"jpg", PF_SHORT_RGBA, Bytes(16, 0xFF), PF_B8G8R8, Bytes(6, 255)},
      {"png", PF_SHORT_RGB, {0xFF, 0xFF, 0, 0, 0, 0x80, 0, 0x40, 0xFF, 0xFF, 0, 0}, PF_SHORT_RGB,
       {0xFF, 0xFF, 0, 0, 0, 0x80, 0, 0x40, 0xFF, 0xFF, 0, 0}},
  };
  for (const auto& c : cases) {
    const Codec& codec = CodecOf(c.type);
    const auto description = Describe(2, 1, c.given);
    const std::string path = dir.File(std::string("out.") + c.type);
    codec.EncodeToFile(StreamOf(c.pixels).Get(), path, description.Get());
    const std::string written = EngineTest::ReadFile(path);
    const Codec::DecodedData decoded = Decode(codec, Bytes(written.begin(), written.end()));
    EXPECT_EQ(Description(decoded).Format, c.decodedAs) << c.type;
    const Bytes pixels = Pixels(decoded);
    ASSERT_EQ(pixels.size(), c.decoded.size()) << c.type;
    for (size_t i = 0; i < pixels.size(); ++i) EXPECT_NEAR(pixels[i], c.decoded[i], 3) << c.type << " byte " << i;
  }
}

// 16-bit PNGs from outside decode, and saved as BMP come back as 8 bits a
// channel of the same picture: the saved file always loads.
TEST_F(ImageCodecTest, SixteenBitPicturesSavedAsBmpLoadAgain) {
  EngineTest::TempDir dir;
  for (const char* name :
       {"png-rgb16-encodes-to-unreadable-48bit-bmp.bin", "png-rgba16-encodes-to-unreadable-64bit-bmp.bin"}) {
    SCOPED_TRACE(name);
    // The harness's first byte picks the decoder (1: PNG) and the writer
    // (0: BMP).
    const std::string folder = std::string(ENGINE_FUZZ_REGRESSIONS_DIR) + "/image_freeimage/";
    const std::string input = EngineTest::ReadFile(folder + name);
    ASSERT_GT(input.size(), 1u);
    const Codec::DecodedData decoded = Decode(CodecOf("png"), Bytes(input.begin() + 1, input.end()));
    const ImageCodec::ImageData& data = Description(decoded);
    const bool alpha = data.Format == PF_SHORT_RGBA;
    ASSERT_TRUE(alpha || data.Format == PF_SHORT_RGB);
    const std::string path = dir.File("saved.bmp");
    decoded.Stream->Seek(0, Corvane::IDataStream::kFromStart);
    CodecOf("bmp").EncodeToFile(decoded.Stream.Get(), path, decoded.Data.Get());
    const std::string written = EngineTest::ReadFile(path);
    const Codec::DecodedData again = Decode(CodecOf("bmp"), Bytes(written.begin(), written.end()));
    EXPECT_EQ(Description(again).Width, data.Width);
    EXPECT_EQ(Description(again).Height, data.Height);
    const PixelFormat eight = alpha ? PF_A8B8G8R8 : PF_B8G8R8;
    ASSERT_EQ(Description(again).Format, eight);
    Bytes expected(PixelUtil::GetMemorySize(data.Width, data.Height, eight));
    PixelUtil::BulkPixelConversion(PixelBox(data.Width, data.Height, 1, data.Format, Pixels(decoded).data()),
                                   PixelBox(data.Width, data.Height, 1, eight, expected.data()));
    EXPECT_EQ(Pixels(again), expected);
  }
}

TEST_F(ImageCodecTest, EncodingRefusesWhatItCannotWrite) {
  const Codec& png = CodecOf("png");
  const auto dxt = Describe(4, 4, PF_DXT1);
  EXPECT_EQ(EncodeError(png, Bytes(8), dxt.Get()), "Invalid image format");
  const auto large = Describe(64, 64, PF_A8B8G8R8);
  EXPECT_EQ(EncodeError(png, Bytes(100), large.Get()), "Pixel data shorter than the image");
  EXPECT_EQ(EncodeError(png, Bytes(16), nullptr), "Invalid image format");
  EngineTest::TempDir dir;
  const auto image = Describe(1, 1, PF_B8G8R8);
  EXPECT_THROW(png.EncodeToFile(StreamOf({1, 2, 3}).Get(), dir.File("missing/folder/x.png"), image.Get()),
               Corvane::Exception);
}

TEST_F(ImageCodecTest, DamagedFilesThrowTheLibrarysMessageAfterItReturns) {
  const Bytes good = SaveWithLibrary("png", 4, 4, 3, Bytes(48, 90));
  const Bytes truncated(good.begin(), good.begin() + long(good.size() / 2));
  const std::string message = DecodeError(CodecOf("png"), truncated);
  EXPECT_EQ(message.rfind("FreeImage error: ", 0), 0u) << message;
  EXPECT_NE(message.find(" when loading format PNG"), std::string::npos) << message;

  EXPECT_EQ(DecodeError(CodecOf("png"), {}), "Error decoding image");
  EXPECT_NE(DecodeError(CodecOf("bmp"), Bytes(64, 'x')), "");
  EXPECT_NE(DecodeError(CodecOf("jpg"), good), "");
  // A header that claims far more than any picture the engine takes is
  // refused before the library allocates it.
  EXPECT_EQ(DecodeError(CodecOf("png"), PngHeaderOnly(60000, 60000)), "Error decoding image");
  // So is one whose side is longer than any texture's, however few its
  // bytes: a run-length BMP of 55 bytes stating one column of 33 million
  // rows.
  EXPECT_EQ(DecodeError(CodecOf("png"), PngHeaderOnly(1, 16385)), "Error decoding image");
  const Bytes tall = {0x42, 0x4D, 0x56, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x01, 0x00, 0x18, 0x00, 0x02, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x43, 0xFF, 0xF7, 0xFF, 0x00, 0x00, 0x9C, 0x3F, 0x66, 0x0B, 0xC4};
  EXPECT_EQ(DecodeError(CodecOf("bmp"), tall), "Error decoding image");
  // An uncompressed BMP must hold the rows it states.
  Bytes bmp = MakeBMP(2, 2, 24, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  EXPECT_EQ(DecodeError(CodecOf("bmp"), Bytes(bmp.begin(), bmp.end() - 1)), "Error decoding image");
  PutUInt32(bmp, 18, 8000);
  PutUInt32(bmp, 22, 8000);
  EXPECT_EQ(DecodeError(CodecOf("bmp"), bmp), "Error decoding image");
  // The next decode on this thread is not blamed for the last one's message.
  EXPECT_EQ(Description(Decode(CodecOf("png"), good)).Width, 4u);
}

// A file that does not decode is named with what its bytes are, the
// variant where the header tells it, whatever its extension claims.
TEST_F(ImageCodecTest, RefusedFilesNameTheFileAndTheFormatTheirBytesShow) {
  PVRTCCodec::Startup();
  DDSCodec::Startup();
  Bytes jpegBmp = MakeBMP(2, 2, 24, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  PutUInt32(jpegBmp, 30, 4);  // compression: JPEG, which the library does not read
  const Bytes png = SaveWithLibrary("png", 4, 4, 3, Bytes(48, 90));
  // An icon's header (reserved 0, type 1, one picture) and its first entry.
  const Bytes kIconHeader = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0};
  const struct {
    const char* file;
    const char* codec;
    Bytes bytes;
    const char* detail;
  } cases[] = {
      {"ui/icon.png", "png", kIconHeader, " (ui/icon.png holds ICO data)"},
      {"bg.bmp", "bmp", jpegBmp, " (bg.bmp holds BMP data: 24 bits a pixel, compression JPEG)"},
      {"cut.png", "png", Bytes(png.begin(), png.begin() + long(png.size() / 2)),
       " (cut.png holds PNG data: 8 bits a channel, colour type 2)"},
      {"map.png", "png", MakePVR(PVRSpec(), Bytes(32)), " (map.png holds PVR data)"},
      {"words.jpg", "jpg", Bytes{'h', 'e', 'l', 'l', 'o'}, " (words.jpg holds no picture format the engine knows)"},
      {"empty.png", "png", Bytes(), " (empty.png holds no picture format the engine knows)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string alone = DecodeError(CodecOf(c.codec), c.bytes);
    ASSERT_NE(alone, "");
    const std::string named =
        EngineTest::ThrownDescription([&] { CodecOf(c.codec).DecodeFile(FixedInput(c.bytes).Get(), c.file); });
    EXPECT_EQ(named, alone + c.detail);
  }
  // A file that decodes comes back as Decode gives it.
  const Codec::DecodedData decoded = CodecOf("png").DecodeFile(FixedInput(png).Get(), "good.png");
  EXPECT_EQ(Description(decoded).Width, 4u);
}

TEST_F(ImageCodecTest, MagicNumbersNameTheLibrarysFormat) {
  const Codec& png = CodecOf("png");
  const Bytes jpeg = SaveWithLibrary("jpg", 1, 1, 3, {1, 2, 3});
  EXPECT_EQ(png.MagicNumberToFileExt(jpeg.data(), jpeg.size()), "jpeg");
  const Bytes file = SaveWithLibrary("png", 1, 1, 3, {1, 2, 3});
  EXPECT_TRUE(png.MagicNumberMatch(file.data(), file.size()));
  EXPECT_EQ(png.MagicNumberToFileExt("not an image", 12), "");
  EXPECT_FALSE(png.MagicNumberMatch("", 0));
}
