// Bounded random mutation of image files through every decoder. A crash or
// an out-of-bounds access (the sanitizer run watches) fails the test; a
// decode either throws the engine's exception or hands out exactly the
// bytes its description states, all of them writable.
#include <gtest/gtest.h>

#include <algorithm>

#include "CorvaneException.h"
#include "GlimmetDDSCodec.h"
#include "GlimmetFreeImageCodec.h"
#include "GlimmetPVRTCCodec.h"
#include "ImageFixtures.h"
#include "Mutator.h"

using namespace Glimmet;
using namespace GlimmetTest;

namespace {

// Decodes and checks the result; true when the bytes decoded.
bool DecodeChecked(const Codec& codec, const Bytes& file) {
  try {
    const Codec::DecodedData decoded = codec.Decode(FixedInput(file).Get());
    const ImageCodec::ImageData* data = ImageCodec::GetImageData(decoded);
    EXPECT_NE(data, nullptr);
    EXPECT_TRUE(decoded.Stream);
    if (!data || !decoded.Stream) return false;
    uint8_t* pixels = nullptr;
    int64_t size = 0;
    decoded.Stream->GetBuffer(pixels, size);
    EXPECT_EQ(size_t(size), data->Size);
    EXPECT_LE(data->Size, ImageCodec::MAX_DECODED_SIZE);
    if (size > 0) pixels[size - 1] ^= 1;
    return true;
  } catch (const Corvane::Exception&) {
    return false;
  }
}

Bytes Counting(size_t n) {
  Bytes bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 37 + 5);
  return bytes;
}

// Runs `rounds` mutations of each seed; returns how many still decoded.
int MutateAndDecode(const Codec& codec, const std::vector<Bytes>& seeds, int rounds, uint32_t seed) {
  EngineTest::Mutator mutate(seed);
  int decoded = 0;
  for (const Bytes& file : seeds) {
    EXPECT_TRUE(DecodeChecked(codec, file)) << "a seed must decode";
    for (int i = 0; i < rounds; ++i) {
      Bytes damaged = mutate.Mutate(file);
      // Most of the damage where the counts and sizes are.
      if (i % 2 && damaged.size() > 8) {
        damaged[mutate.Below(std::min<size_t>(damaged.size(), 128))] ^= uint8_t(1 + mutate.Below(255));
      }
      decoded += DecodeChecked(codec, damaged);
    }
  }
  return decoded;
}

}  // namespace

TEST(CodecMutation, DDSHeadersAndDataSurviveDamage) {
  std::vector<Bytes> seeds;
  DDSSpec chain;
  chain.width = 8, chain.height = 4, chain.caps1 |= 0x400000, chain.mipmapCount = 4;
  seeds.push_back(MakeDDS(chain, Counting(4 * (32 + 8 + 2 + 1))));
  DDSSpec cube;
  cube.caps2 = 0xFE00 | 0x200, cube.width = cube.height = 2;
  seeds.push_back(MakeDDS(cube, Counting(6 * 16)));
  DDSSpec volume;
  volume.caps2 = 0x200000, volume.depth = 2, volume.width = volume.height = 2;
  seeds.push_back(MakeDDS(volume, Counting(32)));
  DDSSpec padded;
  padded.flags |= 0x8, padded.pitch = 20, padded.width = 3, padded.height = 3;
  padded.bitCount = 24, padded.masks[3] = 0, padded.formatFlags = 0x40;
  seeds.push_back(MakeDDS(padded, Counting(60)));
  DDSSpec dxt1 = DXTSpec(7, 5, "DXT1");
  dxt1.caps1 |= 0x400000, dxt1.mipmapCount = 3;
  seeds.push_back(MakeDDS(dxt1, Counting(4 * 8 + 2 * 8 + 8)));
  seeds.push_back(MakeDDS(DXTSpec(8, 8, "DXT3"), Counting(64)));
  seeds.push_back(MakeDDS(DXTSpec(5, 9, "DXT5"), Counting(6 * 16)));
  DDSSpec floats;
  floats.formatFlags = 0x4, floats.fourCC = 113;
  seeds.push_back(MakeDDS(floats, Counting(128)));
  const DDSCodec dds;
  const int decompressed = MutateAndDecode(dds, seeds, 400, 2024);
  EXPECT_GT(decompressed, 300);  // the damage left many files readable
  // The same files with DXT data kept compressed.
  EngineTest::Mutator mutate(99);
  for (const Bytes& seed : seeds) {
    for (int i = 0; i < 150; ++i) {
      try {
        const Codec::DecodedData decoded = dds.Decode(FixedInput(mutate.Mutate(seed)).Get(), true);
        ASSERT_EQ(size_t(decoded.Stream->GetSize()), ImageCodec::GetImageData(decoded)->Size);
      } catch (const Corvane::Exception&) {
      }
    }
  }
}

TEST(CodecMutation, PVRAndCCZSurviveDamage) {
  PVRTCCodec::Startup();
  std::vector<Bytes> pvrSeeds;
  PVRSpec pvrtc;
  pvrtc.formatLow = 1, pvrtc.width = 16, pvrtc.height = 8, pvrtc.mipmapCount = 3, pvrtc.metadataSize = 12;
  pvrSeeds.push_back(MakePVR(pvrtc, Counting(32 * 3)));
  PVRSpec rgb;
  rgb.formatLow = 0x626772, rgb.formatHigh = 0x080808, rgb.width = 3, rgb.height = 2, rgb.faces = 2;
  pvrSeeds.push_back(MakePVR(rgb, Counting(36)));
  PVRSpec volume;
  volume.formatLow = 0x616C, volume.formatHigh = 0x0808, volume.depth = 3, volume.mipmapCount = 2;
  pvrSeeds.push_back(MakePVR(volume, Counting(4 * 4 * 3 * 2 + 8)));
  EXPECT_GT(MutateAndDecode(PVRTCCodec(), pvrSeeds, 500, 5), 200);

  // Damage to the container (its header and its zlib stream), then to the
  // PVR file inside an intact container.
  std::vector<Bytes> cczSeeds;
  for (const Bytes& pvr : pvrSeeds) cczSeeds.push_back(MakeCCZ(pvr));
  MutateAndDecode(PVRTCCCZCodec(), cczSeeds, 300, 6);
  EngineTest::Mutator mutate(8);
  int decoded = 0;
  for (const Bytes& pvr : pvrSeeds) {
    for (int i = 0; i < 120; ++i) decoded += DecodeChecked(PVRTCCCZCodec(), MakeCCZ(mutate.Mutate(pvr)));
  }
  EXPECT_GT(decoded, 50);
}

TEST(CodecMutation, LibraryFormatsSurviveDamage) {
  FreeImageCodec::Startup();
  const struct {
    const char* type;
    Bytes seed;
  } cases[] = {
      {"png", SaveWithLibrary("png", 5, 4, 4, Counting(80))},
      {"png", SaveWithLibrary("png", 3, 3, 1, Counting(9))},
      {"jpg", SaveWithLibrary("jpg", 9, 7, 3, Counting(189))},
      {"bmp", MakeBMP(3, 2, 4, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {{0x01, 0x20}, {0x33, 0x10}})},
      {"bmp", MakeBMP(5, 2, 24, {}, {Counting(15), Counting(15)})},
      {"bmp", MakeBMP(4, 2, 16, {}, {Counting(8), Counting(8)})},
  };
  int decoded = 0;
  for (const auto& c : cases) decoded += MutateAndDecode(*Codec::GetCodec(c.type), {c.seed}, 300, 11);
  EXPECT_GT(decoded, 100);
  FreeImageCodec::Shutdown();
}
