// Real OpenGL textures: uploads, read-backs, alpha tests, the memory report
// and the sampler checks at creation.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "GLFixture.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::Vector2;

namespace {

// Adds to the fixture the helpers the tests below share. The renderer's factories return raw
// ITexture pointers that the caller must free, so each test puts them in a unique_ptr; the cast to
// GLESTexture gives access to the OpenGL name.
class TextureTest : public GLFixture {
 protected:
  // A null result is recorded as a failure but still returned, because EXPECT does not end the
  // test.
  std::unique_ptr<GLESTexture> Make(unsigned width, unsigned height, PixelFormat format) {
    std::unique_ptr<GLESTexture> texture(static_cast<GLESTexture*>(m_Renderer->CreateTexture(width, height, format)));
    EXPECT_NE(texture, nullptr);
    return texture;
  }
  // The whole texture read back in its own format, rows in upload order
  // (bottom first).
  static std::vector<uint8_t> ReadAll(ITexture* texture, unsigned bytesPerPixel) {
    // The 0xEE filling keeps bytes that the read-back never wrote from passing as the zeros of a
    // blank texture.
    std::vector<uint8_t> pixels(size_t(texture->Width()) * texture->Height() * bytesPerPixel, 0xEE);
    texture->LoadPartToMemory(0, 0, texture->GetPixelFormat(), pixels.data(), texture->Width(), texture->Height());
    return pixels;
  }
  // The report decoded from GBK.
  std::string Report() const {
    // GBK goes through a wide string to UTF-8, so that the result can be compared with plain
    // literals.
    const std::string gbk = EngineTest::ReadFile(m_WorkDir.File("MemoryReport.txt"));
    return Corvane::Converter::WString2String(Corvane::Converter::String2WString(gbk, Corvane::Converter::CP_GBK),
                                              Corvane::Converter::CP_UTF8);
  }
};

struct FormatCase {
  PixelFormat format;
  unsigned bytes;
  unsigned width;  // of the block; 3 makes rows of no multiple of 4 bytes
};

TEST_F(TextureTest, PartUploadThenReadBackGivesTheSameBytes) {
  // Rows of 5, 6, 9 and 18 bytes occur here. Under OpenGL's default row alignment of 4, a 9-byte
  // row would be taken as 12 bytes and the rows after it would shift, so both transfer directions
  // have to handle tightly packed rows.
  const FormatCase cases[] = {{PF_L8, 1, 5},       {PF_L16, 2, 3},        {PF_R5G6B5, 2, 3},      {PF_B8G8R8, 3, 3},
                              {PF_A8B8G8R8, 4, 4}, {PF_SHORT_RGB, 6, 3}, {PF_SHORT_RGBA, 8, 3}};
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(int(c.format));
    auto texture = Make(8, 6, c.format);
    const unsigned height = 3;
    std::vector<uint8_t> block(size_t(c.width) * height * c.bytes);
    // 37 is odd, so the pattern repeats only after 256 bytes. The largest block has 3 * 3 * 8 =
    // 72, so all its bytes differ and swapped rows, texels or channels show up.
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 37 + 11);
    texture->LoadPartFromMemory(block.data(), c.width, height, c.format, 2, 1);
    std::vector<uint8_t> back(block.size(), 0);
    texture->LoadPartToMemory(2, 1, c.format, back.data(), c.width, height);
    EXPECT_EQ(back, block);

    // The rest of the texture stayed zero, and the block's first row lies
    // at upload row 6 - 1 - 3: (2, 1) counts from the top.
    const std::vector<uint8_t> all = ReadAll(texture.get(), c.bytes);
    const std::vector<uint8_t> zeros(c.bytes, 0);
    // Only the first texel in upload order, the bottom left corner, is checked for zero.
    EXPECT_TRUE(std::equal(zeros.begin(), zeros.end(), all.begin()));
    // Upload row 2 of 8 texels plus column 2 is texel 18, which for PF_SHORT_RGBA starts at byte
    // 144. Only the block's first texel is compared; it fixes the place, while the read-back above
    // has compared the contents.
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + c.bytes, all.begin() + (2 * 8 + 2) * c.bytes));
  }
}

// Formats OpenGL has no pixel type for are converted to 8 bits a channel
// as they are uploaded; those that hold no colours, and sizes beyond
// OpenGL's, are refused by name and leave the texture as it was.
TEST_F(TextureTest, FormatsWithoutAnUploadTypeBecomeEightBitsAndTheRestAreRefused) {
  const float half[4] = {1.0f, 0.5f, 0.0f, 0.25f};
  const struct {
    PixelFormat format;
    std::vector<uint8_t> pixel;  // red 255, green 128, blue 0, alpha 64 in that format
  } converted[] = {
      {PF_FLOAT32_RGBA, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(half),
                                             reinterpret_cast<const uint8_t*>(half) + 16)},
      {PF_FLOAT16_RGBA, {0x00, 0x3C, 0x00, 0x38, 0x00, 0x00, 0x00, 0x34}},
      {PF_A2B10G10R10, {0xFF, 0x03, 0x08, 0x00}},  // alpha 0 of 2 bits
  };
  for (const auto& c : converted) {
    SCOPED_TRACE(PixelUtil::GetFormatName(c.format));
    std::unique_ptr<GLESTexture> texture(static_cast<GLESTexture*>(m_Renderer->NewTexture()));
    texture->LoadFromMemory(c.pixel.data(), 1, 1, c.format);
    ASSERT_NE(texture->GetTextureName(), 0u);
    // The texture reports the format it was converted to, not the one passed in, so later
    // read-backs must ask for PF_A8B8G8R8.
    EXPECT_EQ(texture->GetPixelFormat(), PF_A8B8G8R8);
    uint8_t back[4] = {};
    texture->LoadPartToMemory(0, 0, PF_A8B8G8R8, back, 1, 1);
    EXPECT_EQ(back[0], 255);
    // A half has no exact 8-bit value: 0.5 * 255 = 127.5 may become 127 or 128.
    EXPECT_NEAR(back[1], 128, 1);
    EXPECT_EQ(back[2], 0);
    // Two bits of alpha can only stand for 0, 85, 170 or 255, so 64 cannot be expressed and that
    // case expects 0.
    EXPECT_NEAR(back[3], c.format == PF_A2B10G10R10 ? 0 : 64, 1);
  }

  // Sixteen bytes are far fewer than the large sizes below call for, so a refusal has to come
  // before any pixel is read.
  const uint8_t pixels[16] = {};
  // The large sizes overflow narrow arithmetic. 0x80000000 is negative as a 32-bit int, and times
  // 4 bytes it wraps to 0 in 32 bits; 40000 * 40000 * 4 = 6,400,000,000 wraps to 2,105,032,704,
  // which looks like a possible size.
  const struct {
    PixelFormat format;
    unsigned width, height;
    const char* named;
  } refused[] = {
      {PF_DEPTH, 1, 1, "PF_DEPTH"},
      {PF_UNKNOWN, 1, 1, "PF_UNKNOWN"},
      {PF_A8B8G8R8, 0x80000000u, 1, "2147483648 x 1"},
      {PF_PVRTC_RGB4, 0x80000000u, 0x80000000u, "2147483648 x 2147483648"},
      {PF_A8B8G8R8, 40000, 40000, "40000 x 40000"},  // 6.4 GB of pixels
  };
  std::unique_ptr<GLESTexture> texture(static_cast<GLESTexture*>(m_Renderer->NewTexture()));
  // This small upload is the state that every refusal must preserve. The same texture serves all
  // cases, so its name and format must survive each of them in turn.
  texture->LoadFromMemory(pixels, 1, 1, PF_L8);
  const unsigned name = texture->GetTextureName();
  for (const auto& c : refused) {
    SCOPED_TRACE(c.named);
    const std::string text =
        EngineTest::ThrownDescription([&] { texture->LoadFromMemory(pixels, c.width, c.height, c.format); });
    EXPECT_NE(text.find(c.named), std::string::npos) << text;
    EXPECT_EQ(texture->GetTextureName(), name);
    EXPECT_EQ(texture->GetPixelFormat(), PF_L8);
    // Width 1 singles out the cases refused for their format. CreateTexture throws for those, but
    // answers a size it cannot make with null.
    if (c.width == 1) {
      EXPECT_THROW(m_Renderer->CreateTexture(c.width, c.height, c.format), Corvane::Exception);
    } else {  // beyond the driver's largest texture
      EXPECT_EQ(m_Renderer->CreateTexture(c.width, c.height, c.format), nullptr);
    }
  }
}

TEST_F(TextureTest, BlocksNotWhollyInsideAreIgnored) {
  auto texture = Make(8, 8, PF_A8B8G8R8);
  // Larger than any block asked for below, and not zero, so that a stray write would show in the
  // final check.
  const std::vector<uint8_t> block(64 * 64 * 4, 0xAB);
  // The offsets are unsigned, so a negative one arrives as a huge number and a plain sum can wrap
  // back into range: UINT_MAX - 1 + 4 gives 2, which is below the width of 8. The bounds test must
  // therefore not rely on x + width alone.
  struct Block {
    const char* name;
    unsigned x, y, width, height;
  } blocks[] = {
      {"past the right edge", 5, 0, 4, 2},
      {"past the bottom edge", 0, 7, 2, 2},
      {"negative x", unsigned(-1), 0, 2, 2},
      {"negative y", 0, unsigned(-2), 2, 2},
      {"x + width wraps", UINT_MAX - 1, 0, 4, 2},
      {"y + height wraps", 0, UINT_MAX, 2, 2},
      {"empty", 1, 1, 0, 3},
  };
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.name);
    texture->LoadPartFromMemory(block.data(), b.width, b.height, PF_A8B8G8R8, b.x, b.y);
    std::vector<uint8_t> out(16, 0x5A);
    texture->LoadPartToMemory(b.x, b.y, PF_A8B8G8R8, out.data(), b.width, b.height);
    EXPECT_EQ(out, std::vector<uint8_t>(16, 0x5A));  // not read either
  }
  // One check after the loop is enough, since nothing clears the texture between blocks and a
  // stray write would remain.
  const std::vector<uint8_t> all = ReadAll(texture.get(), 4);
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](uint8_t v) { return v == 0; }));
}

TEST_F(TextureTest, AlphaHitTestsTheTexelCountedFromTheTop) {
  // 2 x 2, bottom row first: the bottom row opaque, the top row clear.
  const uint8_t pixels[] = {9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 0, 9, 9, 9, 0};
  std::unique_ptr<GLESTexture> texture(static_cast<GLESTexture*>(m_Renderer->NewTexture()));
  texture->LoadFromMemory(pixels, 2, 2, PF_A8B8G8R8);
  EXPECT_FALSE(texture->AlphaHit(Vector2(1.5f, 0.5f)));
  // Coordinates are cut down to whole texels: (0.2, 1.9) is texel (0, 1) in the opaque bottom row.
  // Rounding would give row 2, outside the texture.
  EXPECT_TRUE(texture->AlphaHit(Vector2(0.2f, 1.9f)));
  // The first point alone lies in the clear top row, so the hit depends on the second argument;
  // their sum (1, 1) is in the opaque row.
  EXPECT_TRUE(texture->AlphaHit(Vector2(1.0f, 0.0f), Vector2(0.0f, 1.0f)));
  // The far edges are exclusive: 2.0 is already outside a size of 2. The negative case needs a
  // test before truncation, since -0.5 cast to int is 0 and would hit an opaque texel.
  for (const Vector2& outside : {Vector2(-0.5f, 1.5f), Vector2(2.0f, 1.0f), Vector2(1.0f, 2.0f)})
    EXPECT_FALSE(texture->AlphaHit(outside));

  std::unique_ptr<ITexture> reference(m_Renderer->CreateRefTexture(nullptr, 2, 2));
  EXPECT_FALSE(reference->AlphaHit(Vector2(1.0f, 1.0f)));
}

TEST_F(TextureTest, CompressedTexturesRefuseReadBackAndAlphaHit) {
  auto texture = Make(8, 8, PF_DXT5);
  ASSERT_NE(texture->GetTextureName(), 0u);
  std::vector<uint8_t> out(8 * 8 * 4, 0x5A);
  // A read from a compressed texture is silently ignored, whereas the mismatched upload below
  // throws.
  texture->LoadPartToMemory(0, 0, PF_A8B8G8R8, out.data(), 8, 8);
  EXPECT_EQ(out, std::vector<uint8_t>(8 * 8 * 4, 0x5A));
  EXPECT_FALSE(texture->AlphaHit(Vector2(1.0f, 1.0f)));

  // DXT1 takes 8 bytes per 4 x 4 block, so 8 x 8 texels need 32 bytes and these 64 are ample.
  const std::vector<uint8_t> dxt1(8 * 8, 0);
  try {
    texture->LoadPartFromMemory(dxt1.data(), 8, 8, PF_DXT1, 0, 0);
    ADD_FAILURE() << "no exception";
  } catch (const Corvane::Exception& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("File: GlimmetGLESTexture\nLine: 304"), std::string::npos) << text;
    EXPECT_NE(text.find("the compressed formats differ"), std::string::npos) << text;
  }
}

TEST_F(TextureTest, MemoryReportListsAllocationsAndReleasesInGBK) {
  {
    auto texture = Make(256, 256, PF_A8B8G8R8);
    EXPECT_EQ(m_Renderer->GetCurDisplayMemorySize(), 256u * 1024);
    // A second upload frees the first texture before it takes another.
    const std::vector<uint8_t> pixels(256 * 256 * 4, 0);
    texture->LoadFromMemory(pixels.data(), 256, 256, PF_A8B8G8R8);
    EXPECT_EQ(m_Renderer->GetCurDisplayMemorySize(), 256u * 1024);
    texture->Unload();
    texture->Unload();  // nothing left to free
    EXPECT_EQ(m_Renderer->GetCurDisplayMemorySize(), 0u);
  }
  // The peak outlives the release. It would be 512 Kb if the second upload had taken its memory
  // before freeing the first.
  EXPECT_EQ(m_Renderer->GetMaxDisplayMemorySize(), 256u * 1024);
  const std::string gbk = EngineTest::ReadFile(m_WorkDir.File("MemoryReport.txt"));
  EXPECT_EQ(gbk.substr(0, 9), "file name");
  const std::string text = Report();
  const std::string allocated = "file name = " + std::string(65, ' ') +
                                ", video memory taken =        256Kb(    0Mb), video memory in use =        "
                                "256Kb(    0Mb).\n";
  const std::string released = "video memory freed =        256Kb(    0Mb), video memory in use =          "
                               "0Kb(    0Mb).\n";
  // The first pair is Make and the release inside LoadFromMemory, the second is the new upload and
  // the first Unload. The repeated Unload and the destructor must add no line.
  EXPECT_EQ(text, allocated + released + allocated + released);
}

TEST_F(TextureTest, UnsupportedSamplerStatesThrowWhenTheTextureIsMade) {
  struct Case {
    int state, value, line;
  } cases[] = {
      {ITexture::SS_MAGFILTER, ITexture::FT_Anisotropic, 452},
      {ITexture::SS_MINFILTER, ITexture::FT_Anisotropic, 473},
      {ITexture::SS_ADDRESSINGMODE_S, ITexture::AM_Border, 500},
      {ITexture::SS_ADDRESSINGMODE_T, ITexture::AM_Border, 527},
  };
  for (const Case& c : cases) {
    // A new texture for each case keeps an earlier unsupported state from throwing first.
    // SetSamplerState itself accepts the value; the exception comes from Create, and its line
    // number tells which of the four checks fired.
    std::unique_ptr<GLESTexture> texture(static_cast<GLESTexture*>(m_Renderer->NewTexture()));
    texture->SetSamplerState(c.state, c.value);
    try {
      texture->Create(4, 4, PF_A8B8G8R8);
      ADD_FAILURE() << "no exception for line " << c.line;
    } catch (const Corvane::Exception& e) {
      EXPECT_NE(std::string(e.what()).find("Line: " + std::to_string(c.line)), std::string::npos) << e.what();
    }
  }
}

TEST_F(TextureTest, RecreateGivesABlankTextureANewNameOfTheSameSize) {
  auto texture = Make(16, 8, PF_B8G8R8);
  const std::vector<uint8_t> block(16 * 8 * 3, 0x77);
  // Nonzero contents make the blank result after Recreate distinguishable from the old pixels.
  texture->LoadPartFromMemory(block.data(), 16, 8, PF_B8G8R8, 0, 0);
  texture->Recreate();  // the old name counts as gone with its context
  EXPECT_NE(texture->GetTextureName(), 0u);
  EXPECT_EQ(texture->Width(), 16u);
  EXPECT_EQ(texture->Height(), 8u);
  // One texture's worth, 384 bytes: the old one must be taken off the total, or it would read 768.
  EXPECT_EQ(m_Renderer->GetCurDisplayMemorySize(), 16u * 8 * 3);
  const std::vector<uint8_t> all = ReadAll(texture.get(), 3);
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](uint8_t v) { return v == 0; }));
}

TEST_F(TextureTest, FactoriesGiveTheBlankTextureAndNullForFilesThatFail) {
  std::unique_ptr<ITexture> empty(m_Renderer->GetEmptyTexture());
  ASSERT_NE(empty, nullptr);
  const std::vector<uint8_t> pixels = ReadAll(empty.get(), 4);
  // 64 bytes at 4 per texel make 16 texels, each compared below.
  ASSERT_EQ(pixels.size(), 64u);
  for (size_t i = 0; i < pixels.size(); i += 4)
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + i, pixels.begin() + i + 4), (std::vector<uint8_t>{0x80, 0, 0xFF, 0xFF}));

  // Walks the list that links the existing textures, so a texture object left behind by a failed
  // load would raise the count.
  auto countTextures = [] {
    int count = 0;
    for (ITexture* t = ITexture::GetFirstTexture(); t; t = t->GetNextTexture()) ++count;
    return count;
  };
  // Taken while the blank texture is alive, so it is included in both counts.
  const int before = countTextures();
  for (const char* name : {"missing.png", "no-extension", "unknown.xyz"})
    EXPECT_EQ(m_Renderer->CreateTexture(std::string(name)), nullptr) << name;
  EXPECT_EQ(countTextures(), before);
}

}  // namespace
