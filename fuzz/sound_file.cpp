// Sound files as the engine decodes them: libsndfile reading through the
// file callbacks' stream functions over an engine memory stream, the whole
// file at once (a sound) and again from the start in blocks (a looping
// stream). A refusal is a false answer; nothing may crash or read outside
// the input.
#include <cstddef>
#include <cstdint>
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

const Platform::SoundFileCallbacks kCallbacks = {&Open, &Close, &Read, &Seek};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_Data = data;
  g_Size = size;
  Platform::SoundDecoder decoder;
  if (!decoder.Open("input", &kCallbacks)) return 0;
  std::vector<int16_t> samples;
  decoder.ReadAll(samples);
  if (decoder.Rewind()) {
    std::vector<int16_t> block(size_t(4096 * decoder.GetChannels()));
    while (decoder.Read(block.data(), 4096) > 0) {
    }
  }
  return 0;
}
