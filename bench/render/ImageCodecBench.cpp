// Pixel conversion and image decoding. The fast path of the commonest
// conversion against a plain copy of the same bytes and against the float
// unpack and pack of every pixel; the PNG codec against loading the same
// file with FreeImage directly.
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "CorvaneMemoryDataStream.h"
#include "GlimmetFreeImageCodec.h"
#include "GlimmetPixelFormat.h"

using namespace Glimmet;

namespace {

constexpr uint32_t kSide = 1024;

std::vector<uint8_t> Picture() {
  std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
  // The product is taken before the shift, and the cast keeps bits 24 to 31 of it: byte 1 becomes
  // 0x9E and byte 2 becomes 0x3C. The pattern depends on the index alone, so every benchmark here
  // converts or copies the same picture.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 2654435761u >> 24);
  return pixels;
}

// BM_PixelFastPath calls this function too, so a change here moves both sets of figures.
void BM_PixelSwizzle(benchmark::State& state) {
  const std::vector<uint8_t> source = Picture();
  std::vector<uint8_t> destination(source.size());
  for (auto _ : state) {
    // The box is given a mutable pointer, hence the cast, but the vector is const and must only be
    // read. Both formats take four bytes a pixel, which is why a destination of the source's size
    // is enough.
    PixelUtil::BulkPixelConversion(PixelBox(kSide, kSide, 1, PF_A8R8G8B8, const_cast<uint8_t*>(source.data())),
                                   PixelBox(kSide, kSide, 1, PF_A8B8G8R8, destination.data()));
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_PixelSwizzle)->Unit(benchmark::kMicrosecond);

// The copy leaves the channel order alone, so it shows what merely moving 4 MiB costs.
void BM_PixelSwizzle_Baseline(benchmark::State& state) {
  const std::vector<uint8_t> source = Picture();
  std::vector<uint8_t> destination(source.size());
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_PixelSwizzle_Baseline)->Unit(benchmark::kMicrosecond);

// The same conversion; its baseline takes every pixel through floats, as
// the conversion does for pairs without a fast path.
void BM_PixelFastPath(benchmark::State& state) { BM_PixelSwizzle(state); }
BENCHMARK(BM_PixelFastPath)->Unit(benchmark::kMicrosecond);

void BM_PixelFastPath_Baseline(benchmark::State& state) {
  const std::vector<uint8_t> source = Picture();
  std::vector<uint8_t> destination(source.size());
  for (auto _ : state) {
    // One pixel is four bytes, and the picture's size is a multiple of four, so the last step
    // still has a whole pixel in front of it.
    for (size_t i = 0; i < source.size(); i += 4) {
      float r, g, b, a;
      PixelUtil::UnpackColour(&r, &g, &b, &a, PF_A8R8G8B8, &source[i]);
      PixelUtil::PackColour(r, g, b, a, PF_A8B8G8R8, &destination[i]);
    }
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_PixelFastPath_Baseline)->Unit(benchmark::kMicrosecond);

// A 1024 x 1024 RGBA PNG with smooth gradients and some noise, as game art
// compresses.
std::vector<uint8_t> PngFile() {
  // Paired with the FreeImage_DeInitialise below. The library is released again on return, so each
  // caller starts it for itself afterwards.
  FreeImage_Initialise(FALSE);
  FIBITMAP* bitmap = FreeImage_Allocate(kSide, kSide, 32);
  for (uint32_t y = 0; y < kSide; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap, int(y));
    for (uint32_t x = 0; x < kSide; ++x) {
      line[x * 4 + FI_RGBA_RED] = BYTE(x / 4);
      line[x * 4 + FI_RGBA_GREEN] = BYTE(y / 4);
      // The largest product, 1023 * 1023, shifts down to 255, so the value fits a byte without
      // wrapping.
      line[x * 4 + FI_RGBA_BLUE] = BYTE((x * y) >> 12);
      // Alpha is 128 only where x and y agree in their low three bits, which is one pixel in
      // eight.
      line[x * 4 + FI_RGBA_ALPHA] = BYTE(((x ^ y) & 7) ? 255 : 128);
    }
  }
  FIMEMORY* memory = FreeImage_OpenMemory();
  FreeImage_SaveToMemory(FIF_PNG, bitmap, memory, 0);
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(memory, &data, &size);
  // The acquired pointer belongs to the memory stream, so the bytes are copied out before the
  // stream is closed.
  std::vector<uint8_t> file(data, data + size);
  FreeImage_CloseMemory(memory);
  FreeImage_Unload(bitmap);
  FreeImage_DeInitialise();
  return file;
}

void BM_FreeImageCodecDecode(benchmark::State& state) {
  const std::vector<uint8_t> file = PngFile();
  // Must follow PngFile(), which ends by shutting FreeImage down, and come before the codec is
  // looked up.
  FreeImageCodec::Startup();
  const Codec* png = Codec::GetCodec("png");
  for (auto _ : state) {
    // The stream and the decoded result are made and dropped within the round, so their release is
    // timed, as the baseline times its unload and close.
    Corvane::RefPointer<Corvane::IDataStream> stream(
        new Corvane::FixedMemoryDataStream(const_cast<uint8_t*>(file.data()), int64_t(file.size()), false));
    const Codec::DecodedData decoded = png->Decode(stream.Get());
    benchmark::DoNotOptimize(decoded.Stream.Get());
  }
  FreeImageCodec::Shutdown();
}
BENCHMARK(BM_FreeImageCodecDecode)->Unit(benchmark::kMillisecond);

void BM_FreeImageCodecDecode_Baseline(benchmark::State& state) {
  std::vector<uint8_t> file = PngFile();
  FreeImage_Initialise(FALSE);
  for (auto _ : state) {
    // FreeImage wraps the caller's buffer here instead of copying it, so the vector has to outlive
    // the memory handle.
    FIMEMORY* memory = FreeImage_OpenMemory(file.data(), DWORD(file.size()));
    FIBITMAP* bitmap = FreeImage_LoadFromMemory(FIF_PNG, memory, 0);
    benchmark::DoNotOptimize(FreeImage_GetBits(bitmap));
    FreeImage_Unload(bitmap);
    FreeImage_CloseMemory(memory);
  }
  FreeImage_DeInitialise();
}
BENCHMARK(BM_FreeImageCodecDecode_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
