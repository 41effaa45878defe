// Buffer sizes, single-pixel packing and unpacking, half floats and box
// conversion between the engine's pixel formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "GlimmetPixelFormat.h"
#include "TestSupport.h"

using namespace Glimmet;

TEST(PixelFormat, SizesOfLevelsAndChains) {
  struct Case {
    uint32_t width, height, depth;
    PixelFormat format;
    size_t bytes;
  } cases[] = {
      {5, 5, 1, PF_DXT1, 32},
      {5, 5, 1, PF_DXT5, 64},
      {4, 4, 1, PF_PVRTC_RGBA2, 32},
      {4, 4, 1, PF_PVRTC_RGB4, 32},
      {4, 4, 1, PF_PVRTC_RGB2, 32},
      {4, 4, 3, PF_PVRTC_RGB4, 32},
      {3, 5, 2, PF_B8G8R8, 90},
      {7, 1, 1, PF_FLOAT32_RGBA, 112},
      {1, 1, 1, PF_UNKNOWN, 0},
      // A size that does not fit in 64 bits saturates instead of wrapping.
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, PF_FLOAT32_RGBA, SIZE_MAX},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, PF_DXT5, SIZE_MAX},
      {0x80000000, 0x80000000, 1, PF_PVRTC_RGB4, SIZE_MAX},
      {0x80000000, 0x80000000, 1, PF_PVRTC_RGBA2, size_t(1) << 60},
      {0x80000000, 0x10, 1, PF_PVRTC_RGBA4, size_t(0x80000000) * 16 * 4 / 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PixelUtil::GetMemorySize(c.width, c.height, c.depth, c.format), c.bytes)
        << PixelUtil::GetFormatName(c.format) << " " << c.width << "x" << c.height;
  }
  EXPECT_EQ(PixelUtil::CalculateSize(2, 1, 4, 4, 1, PF_A8B8G8R8), 64u + 16u + 4u);
  EXPECT_EQ(PixelUtil::CalculateSize(1, 6, 2, 2, 1, PF_L8), 6u * (4 + 1));
  // Levels past 1 x 1 are 1 x 1: a huge count ends at once.
  EXPECT_EQ(PixelUtil::CalculateSize(0xFFFFFFFF, 1, 1, 1, 1, PF_L8), size_t(0x100000000));
  EXPECT_EQ(PixelUtil::GetMaxMipmapLevels(256, 1, 1), 9u);
  EXPECT_EQ(PixelUtil::GetMaxMipmapLevels(5, 3, 9), 4u);
  // Out-of-table values describe nothing rather than reading past the table.
  EXPECT_STREQ(PixelUtil::GetFormatName(PixelFormat(99)), "PF_UNKNOWN");
  EXPECT_STREQ(PixelUtil::GetFormatName(PixelFormat(-1)), "PF_UNKNOWN");
}

TEST(PixelFormat, PackAndUnpackSinglePixels) {
  uint8_t pixel[16] = {};
  PixelUtil::PackColour(0.5f, 1.0f, -0.1f, 1.0f, PF_A8B8G8R8, pixel);
  EXPECT_EQ(pixel[0], 128);
  EXPECT_EQ(pixel[1], 255);
  EXPECT_EQ(pixel[2], 0);
  EXPECT_EQ(pixel[3], 255);

  const uint8_t red565[2] = {0x00, 0xF8};
  float r, g, b, a;
  PixelUtil::UnpackColour(&r, &g, &b, &a, PF_R5G6B5, red565);
  EXPECT_EQ(r, 1.0f);
  EXPECT_EQ(g, 0.0f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(a, 1.0f);
  uint8_t r8, g8, b8, a8;
  PixelUtil::UnpackColour(&r8, &g8, &b8, &a8, PF_R5G6B5, red565);
  EXPECT_EQ((std::vector<int>{r8, g8, b8, a8}), (std::vector<int>{255, 0, 0, 255}));

  // Luminance stands for all three colours; a 4-bit channel widens by 256 / 15.
  const uint8_t a4l4 = 0x5A;
  PixelUtil::UnpackColour(&r8, &g8, &b8, &a8, PF_A4L4, &a4l4);
  EXPECT_EQ((std::vector<int>{r8, g8, b8, a8}), (std::vector<int>{170, 170, 170, 85}));

  // The non-integer layouts: green before red in the two-channel floats.
  PixelUtil::PackColour(0.25f, 0.75f, 0.0f, 1.0f, PF_FLOAT32_GR, pixel);
  float first, second;
  std::memcpy(&first, pixel, 4);
  std::memcpy(&second, pixel + 4, 4);
  EXPECT_EQ(first, 0.75f);
  EXPECT_EQ(second, 0.25f);
  PixelUtil::UnpackColour(&r, &g, &b, &a, PF_FLOAT32_GR, pixel);
  EXPECT_EQ((std::vector<float>{r, g, b, a}), (std::vector<float>{0.25f, 0.75f, 0.25f, 1.0f}));
  PixelUtil::PackColour(0.0f, 0.5f, 1.0f, 0.25f, PF_SHORT_RGBA, pixel);
  EXPECT_EQ((std::vector<int>{pixel[0] | pixel[1] << 8, pixel[2] | pixel[3] << 8, pixel[4] | pixel[5] << 8,
                              pixel[6] | pixel[7] << 8}),
            (std::vector<int>{0, 32768, 65535, 16384}));

  EXPECT_EQ(EngineTest::ThrownDescription([&] { PixelUtil::PackColour(1, 1, 1, 1, PF_DEPTH, pixel); }),
            "cannot pack pixels to PF_DEPTH");
  EXPECT_EQ(EngineTest::ThrownDescription([&] { PixelUtil::UnpackColour(&r, &g, &b, &a, PF_DXT1, pixel); }),
            "cannot unpack pixels of PF_DXT1");
}

TEST(PixelFormat, HalfFloatsTruncateAndKeepTheirKind) {
  struct Case {
    float value;
    uint16_t half;
  } cases[] = {
      {1.0f, 0x3C00},
      {-2.0f, 0xC000},
      {65504.0f, 0x7BFF},
      {65520.0f, 0x7BFF},         // would round up to infinity; truncation keeps the largest finite
      {1.000732421875f, 0x3C00},  // would round up to 0x3C01
      {1e6f, 0x7C00},             // too large: infinity
      {-INFINITY, 0xFC00},
      {5.9604645e-8f, 0x0001},  // the smallest subnormal
      {2.9802322e-8f, 0x0000},  // below it
      {6.097555e-5f, 0x03FF},   // the largest subnormal
  };
  for (const Case& c : cases) EXPECT_EQ(PixelUtil::FloatToHalf(c.value), c.half) << c.value;
  EXPECT_TRUE(std::isnan(PixelUtil::HalfToFloat(PixelUtil::FloatToHalf(NAN))));
  // Every half comes back through a float unchanged.
  for (uint32_t h = 0; h <= 0xFFFF; ++h) {
    const float value = PixelUtil::HalfToFloat(uint16_t(h));
    if (std::isnan(value)) {
      ASSERT_EQ(h & 0x7C00, 0x7C00u);
      continue;
    }
    ASSERT_EQ(PixelUtil::FloatToHalf(value), h) << std::hex << h;
  }
}

TEST(PixelFormat, ConversionOfKnownPixels) {
  const uint8_t argb[4] = {0x44, 0x33, 0x22, 0x11};
  uint8_t abgr[4] = {}, luminance = 0;
  PixelUtil::BulkPixelConversion(argb, PF_A8R8G8B8, abgr, PF_A8B8G8R8, 1);
  EXPECT_EQ(std::vector<uint8_t>(abgr, abgr + 4), (std::vector<uint8_t>{0x22, 0x33, 0x44, 0x11}));
  PixelUtil::BulkPixelConversion(argb, PF_A8R8G8B8, &luminance, PF_L8, 1);
  EXPECT_EQ(luminance, 0x22);

  // Compressed data converts only into itself, as a copy of its blocks.
  uint8_t blocks[8] = {1, 2, 3, 4, 5, 6, 7, 8}, copy[8] = {};
  PixelUtil::BulkPixelConversion(PixelBox(4, 4, 1, PF_DXT1, blocks), PixelBox(4, 4, 1, PF_DXT1, copy));
  EXPECT_EQ(std::memcmp(blocks, copy, 8), 0);
  EXPECT_EQ(EngineTest::ThrownDescription([&] {
              PixelUtil::BulkPixelConversion(PixelBox(4, 4, 1, PF_DXT1, blocks), PixelBox(4, 4, 1, PF_DXT5, copy));
            }),
            "the pixel formats do not match");

  // A box inside larger buffers: only its pixels change, with each side's
  // own pitch.
  std::vector<uint8_t> source(6 * 5 * 3), destination(8 * 5 * 4, 0xEE);
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i);
  PixelBox from(6, 5, 1, PF_R8G8B8, source.data());
  from.left = 1, from.top = 2, from.right = 4, from.bottom = 4;
  PixelBox to(8, 5, 1, PF_A8B8G8R8, destination.data());
  to.left = 2, to.top = 1, to.right = 5, to.bottom = 3;
  PixelUtil::BulkPixelConversion(from, to);
  for (uint32_t y = 0; y < 5; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      const uint8_t* d = &destination[(y * 8 + x) * 4];
      if (x < 2 || x >= 5 || y < 1 || y >= 3) {
        ASSERT_EQ(d[0], 0xEE) << x << "," << y;
        continue;
      }
      const uint8_t* s = &source[((y + 1) * 6 + (x - 1)) * 3];
      // PF_R8G8B8 lies in memory blue first; PF_A8B8G8R8 red first.
      ASSERT_EQ((std::vector<uint8_t>(d, d + 4)), (std::vector<uint8_t>{s[2], s[1], s[0], 0xFF}));
    }
  }
}

// Every pair with a fast path gives what unpacking to floats and packing
// again gives, over every value of each channel and in a box with pitches.
TEST(PixelFormat, FastPathsEqualTheGenericConversion) {
  const std::pair<PixelFormat, PixelFormat> pairs[] = {
      {PF_A8R8G8B8, PF_A8B8G8R8},
      {PF_A8B8G8R8, PF_A8R8G8B8},
      {PF_A8R8G8B8, PF_R8G8B8A8},
      {PF_A8B8G8R8, PF_B8G8R8A8},
      {PF_A8R8G8B8, PF_B8G8R8A8},
      {PF_B8G8R8A8, PF_A8R8G8B8},
      {PF_A8B8G8R8, PF_R8G8B8A8},
      {PF_R8G8B8A8, PF_A8B8G8R8},
      {PF_B8G8R8A8, PF_A8B8G8R8},
      {PF_R8G8B8A8, PF_A8R8G8B8},
      {PF_B8G8R8A8, PF_R8G8B8A8},
      {PF_R8G8B8A8, PF_B8G8R8A8},
      {PF_A8B8G8R8, PF_L8},
      {PF_A8R8G8B8, PF_L8},
      {PF_B8G8R8A8, PF_L8},
      {PF_L8, PF_A8R8G8B8},
      {PF_L8, PF_A8B8G8R8},
      {PF_L8, PF_B8G8R8A8},
      {PF_L8, PF_L16},
      {PF_L16, PF_L8},
      {PF_R8G8B8, PF_B8G8R8},
      {PF_B8G8R8, PF_R8G8B8},
      {PF_R8G8B8, PF_A8R8G8B8},
      {PF_B8G8R8, PF_A8B8G8R8},
      {PF_R8G8B8, PF_A8B8G8R8},
      {PF_B8G8R8, PF_A8R8G8B8},
      {PF_R8G8B8, PF_B8G8R8A8},
      {PF_B8G8R8, PF_B8G8R8A8},
      {PF_A8R8G8B8, PF_B8G8R8},
      {PF_A8R8G8B8, PF_R8G8B8},
      {PF_X8R8G8B8, PF_A8R8G8B8},
      {PF_X8B8G8R8, PF_A8B8G8R8},
      {PF_X8R8G8B8, PF_B8G8R8A8},
      {PF_X8B8G8R8, PF_R8G8B8A8},
      {PF_X8R8G8B8, PF_R8G8B8A8},
      {PF_X8B8G8R8, PF_B8G8R8A8},
      {PF_X8R8G8B8, PF_A8B8G8R8},
      {PF_X8B8G8R8, PF_A8R8G8B8},
      // Reached through relabelling the X formats.
      {PF_A8B8G8R8, PF_X8R8G8B8},
      {PF_X8R8G8B8, PF_R8G8B8},
      {PF_X8B8G8R8, PF_X8R8G8B8},
  };
  constexpr uint32_t kWidth = 37, kHeight = 29, kPitch = 41;  // 1073 pixels: every byte value of every channel
  std::mt19937 random(7);
  for (const auto& [from, to] : pairs) {
    const uint32_t inBytes = PixelUtil::GetNumElemBytes(from), outBytes = PixelUtil::GetNumElemBytes(to);
    std::vector<uint8_t> source(kPitch * kHeight * inBytes), fast(kPitch * kHeight * outBytes, 0xCD), expected(fast);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i < 256 * inBytes ? i / inBytes : random());
    PixelBox in(kWidth, kHeight, 1, from, source.data()), out(kWidth, kHeight, 1, to, fast.data());
    in.rowPitch = out.rowPitch = kPitch;
    in.slicePitch = out.slicePitch = size_t(kPitch) * kHeight;
    PixelUtil::BulkPixelConversion(in, out);
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        float r, g, b, a;
        PixelUtil::UnpackColour(&r, &g, &b, &a, from, &source[(y * kPitch + x) * inBytes]);
        // The X byte is alpha to whoever writes it.
        const PixelFormat written = to == PF_X8R8G8B8 ? PF_A8R8G8B8 : to == PF_X8B8G8R8 ? PF_A8B8G8R8 : to;
        if ((from == PF_X8R8G8B8 || from == PF_X8B8G8R8) && !PixelUtil::HasAlpha(written)) {
          a = source[(y * kPitch + x) * inBytes + 3] / 255.0f;
        }
        PixelUtil::PackColour(r, g, b, a, written, &expected[(y * kPitch + x) * outBytes]);
      }
    }
    EXPECT_EQ(fast, expected) << PixelUtil::GetFormatName(from) << " -> " << PixelUtil::GetFormatName(to);
  }
}

TEST(PixelFormat, GenericConversionRoundTripsWideFormats) {
  // 10-bit channels and floats go through floats: 8-bit values come back.
  const PixelFormat formats[] = {PF_A2R10G10B10, PF_FLOAT16_RGBA, PF_FLOAT32_RGBA, PF_SHORT_RGBA};
  uint8_t source[256 * 4];
  for (int i = 0; i < 256; ++i) {
    source[i * 4] = uint8_t(i);
    source[i * 4 + 1] = uint8_t(255 - i);
    source[i * 4 + 2] = uint8_t(i * 7);
    source[i * 4 + 3] = 255;
  }
  for (PixelFormat format : formats) {
    std::vector<uint8_t> wide(256 * PixelUtil::GetNumElemBytes(format));
    uint8_t back[256 * 4] = {};
    PixelUtil::BulkPixelConversion(source, PF_A8B8G8R8, wide.data(), format, 256);
    PixelUtil::BulkPixelConversion(wide.data(), format, back, PF_A8B8G8R8, 256);
    EXPECT_EQ(std::memcmp(source, back, sizeof back), 0) << PixelUtil::GetFormatName(format);
  }
}
