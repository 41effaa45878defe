// The codec registry, its set-up by the user interface, and the BMP, PNG
// and JPEG codecs over the FreeImage library: formats, channel order, row
// order, encoding and damaged files.
#include <FreeImage.h>
#include <gtest/gtest.h>
#include <zlib.h>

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
Bytes PngHeaderOnly(uint32_t width, uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto chunk = [&png](const char* type, const Bytes& body) {
    const uint32_t length = uint32_t(body.size());
    for (int i = 3; i >= 0; --i) png.push_back(uint8_t(length >> (8 * i)));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    const uint32_t crc = uint32_t(crc32(0, typed.data(), uInt(typed.size())));
    for (int i = 3; i >= 0; --i) png.push_back(uint8_t(crc >> (8 * i)));
  };
  Bytes header;
  for (uint32_t v : {width, height}) {
    for (int i = 3; i >= 0; --i) header.push_back(uint8_t(v >> (8 * i)));
  }
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  chunk("IHDR", header);
  const Bytes zeros(64, 0);
  uLongf packedSize = compressBound(uLong(zeros.size()));
  Bytes packed(packedSize);
  compress(packed.data(), &packedSize, zeros.data(), uLong(zeros.size()));
  packed.resize(packedSize);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return png;
}

}  // namespace

TEST(CodecRegistry, TypesAreUniqueAndFoundInAnyCase) {
  DDSCodec::Startup();
  Codec* first = Codec::GetCodec("dds");
  ASSERT_NE(first, nullptr);
  DDSCodec second;
  EXPECT_EQ(EngineTest::ThrownDescription([&] { Codec::RegisterCodec(&second); }), "dds 已经注册了编辑码器");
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

TEST_F(ImageCodecTest, MagicNumbersNameTheLibrarysFormat) {
  const Codec& png = CodecOf("png");
  const Bytes jpeg = SaveWithLibrary("jpg", 1, 1, 3, {1, 2, 3});
  EXPECT_EQ(png.MagicNumberToFileExt(jpeg.data(), jpeg.size()), "jpeg");
  const Bytes file = SaveWithLibrary("png", 1, 1, 3, {1, 2, 3});
  EXPECT_TRUE(png.MagicNumberMatch(file.data(), file.size()));
  EXPECT_EQ(png.MagicNumberToFileExt("not an image", 12), "");
  EXPECT_FALSE(png.MagicNumberMatch("", 0));
}
