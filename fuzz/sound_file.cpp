// Sound files as the engine decodes them: libsndfile reading through the
// file callbacks' stream functions over an engine memory stream, the whole
// file at once (a sound) and, through a second decoder, from the start in
// blocks of varying size (a stream): when the whole read succeeds, the
// blocks must give exactly its samples. Rewinding and reading again (a
// looping stream) must end cleanly. A third decoder opens the file as one
// from a package entry, whose reads past its first bytes cost more than an
// opening decoder may spend: its far end left out, or opened again whole,
// it is read to its end and looped. A refusal is a false answer; nothing
// may crash or read outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CorvaneMemoryDataStream.h"
#include "PlatformSoundDecoder.h"

namespace {

const uint8_t* g_Data = nullptr;
size_t g_Size = 0;

int Open(const char*, int64_t* size, void** handle) {
  auto* stream = new Corvane::InputMemoryDataStream(const_cast<uint8_t*>(g_Data), int64_t(g_Size), false);
  stream->IncRefCount();
  *size = stream->GetSize();
  *handle = stream;
  return Platform::kSoundOk;
}

int Close(void* handle) {
  static_cast<Corvane::IDataStream*>(handle)->DecRefCount();
  return Platform::kSoundOk;
}

int Read(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead) {
  return Platform::ReadDataStream(static_cast<Corvane::IDataStream*>(handle), buffer, size, bytesRead);
}

int Seek(void* handle, int64_t position) {
  return Platform::SeekDataStream(static_cast<Corvane::IDataStream*>(handle), position);
}

// Every byte past the first few kilobytes is far.
int64_t FarSeekCost(void*, int64_t position) {
  return position > 4096 ? Platform::SoundDecoder::kMaxOpeningSeekCost + 1 : 0;
}

const Platform::SoundFileCallbacks kCallbacks = {&Open, &Close, &Read, &Seek, nullptr};
const Platform::SoundFileCallbacks kFarCallbacks = {&Open, &Close, &Read, &Seek, &FarSeekCost};

void ReadToTheEndAndLoop(Platform::SoundDecoder& decoder) {
  std::vector<int16_t> block(size_t(4096 * decoder.GetChannels()));
  while (decoder.Read(block.data(), 4096) > 0) {
  }
  if (decoder.Rewind()) decoder.Read(block.data(), 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_Data = data;
  g_Size = size;
  {
    Platform::SoundDecoder far;
    if (far.Open("input", &kFarCallbacks)) ReadToTheEndAndLoop(far);
  }
  Platform::SoundDecoder whole;
  if (!whole.Open("input", &kCallbacks)) return 0;
  std::vector<int16_t> samples;
  const bool read = whole.ReadAll(samples);
  if (whole.Rewind()) {
    std::vector<int16_t> block(size_t(4096 * whole.GetChannels()));
    while (whole.Read(block.data(), 4096) > 0) {
    }
  }
  if (!read) return 0;

  // The same file again, in blocks of 1 to 4096 frames chosen by its bytes.
  Platform::SoundDecoder blocks;
  if (!blocks.Open("input", &kCallbacks) || blocks.GetChannels() != whole.GetChannels() ||
      blocks.GetFrequency() != whole.GetFrequency())
    std::abort();
  const size_t channels = size_t(blocks.GetChannels());
  std::vector<int16_t> streamed;
  std::vector<int16_t> block(4096 * channels);
  for (size_t turn = 0;; ++turn) {
    const int64_t frames = 1 + (size ? data[turn % size] : 0) * 16;
    const int64_t got = blocks.Read(block.data(), frames);
    // Damage ends a stream where it ends the whole read: after the samples
    // before it.
    if (got <= 0) break;
    streamed.insert(streamed.end(), block.begin(), block.begin() + got * int64_t(channels));
    if (streamed.size() > samples.size()) std::abort();
  }
  if (streamed != samples) std::abort();
  return 0;
}
