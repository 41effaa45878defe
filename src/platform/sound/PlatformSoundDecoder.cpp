#include "PlatformSoundDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "CorvaneDataStream.h"
#include "CorvaneOperationSystem.h"

namespace Platform {

namespace {

const char* const kCannotOpen = "cannot be opened";
const char* const kNotSound = "is not a sound file that can be decoded";
const char* const kBadChannels = "has a channel count other than 1 or 2";
const char* const kBadFrequency = "has a sample rate out of range";
const char* const kTooLong = "is too long to decode whole (play it as a stream)";
const char* const kDecodeFailed = "failed to decode";

// Frames decoded per call while a whole sound is read.
constexpr int64_t kChunkFrames = 16384;

// std::lrint for a value inside the 16-bit range: the same instruction
// glibc's lrintf runs (the current rounding mode), without a library call
// per sample.
inline int16_t RoundSample(float v) {
#if defined(__SSE__)
  return int16_t(_mm_cvtss_si32(_mm_set_ss(v)));
#else
  return int16_t(std::lrint(v));
#endif
}

}  // namespace

int ReadDataStream(Corvane::IDataStream* stream, void* buffer, uint32_t size, uint32_t* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  if (!stream || !bytesRead || (!buffer && size > 0)) return kSoundFileBad;
  const int64_t left = stream->GetSize() - stream->Tell();
  const int64_t count = std::min<int64_t>(size, std::max<int64_t>(left, 0));
  if (count > 0) *bytesRead = static_cast<uint32_t>(stream->Read(buffer, count));
  return kSoundOk;
}

int SeekDataStream(Corvane::IDataStream* stream, int64_t position) {
  if (!stream || position < 0 || position > stream->GetSize()) return kSoundFileBad;
  return stream->Seek(position, Corvane::IDataStream::kFromStart) ? kSoundOk : kSoundFileBad;
}

int64_t SeekCostDataStream(Corvane::IDataStream* stream, int64_t position) {
  return stream ? stream->GetSeekCost(position) : 0;
}

// The file as libsndfile sees it through virtual I/O. The position is kept
// here and handed to the callbacks only when bytes are read, so libsndfile
// may seek anywhere (even past the end, where reads give nothing) without
// the callbacks seeing a position outside the file.
struct SoundDecoder::Impl {
  SNDFILE* file = nullptr;
  SoundFileCallbacks callbacks{};
  bool virtualFile = false;
  void* handle = nullptr;
  int64_t size = 0;
  int64_t position = 0;
  int64_t calleePosition = 0;
  // While the file opens: reads (and seeks from the end) that would cost
  // more than the decoder may spend are refused, and that is noted.
  bool boundOpeningReads = false;
  bool leftOut = false;
  // The frame count the file's header states (not trusted: only a size to
  // reserve for, within the caller's limit).
  int64_t statedFrames = 0;

  ~Impl() { Close(); }

  void Close() {
    if (file) sf_close(file);
    file = nullptr;
    if (virtualFile && handle && callbacks.close) callbacks.close(handle);
    handle = nullptr;
    virtualFile = false;
  }

  static Impl* Of(void* user) { return static_cast<Impl*>(user); }

  static sf_count_t Length(void* user) { return Of(user)->size; }

  // While the file opens: whether reading at `at` would make the file go
  // through more than the decoder may spend (noted when it would).
  bool LeftOut(int64_t at) {
    if (!boundOpeningReads || !callbacks.seekCost || callbacks.seekCost(handle, at) <= kMaxOpeningSeekCost)
      return false;
    leftOut = true;
    return true;
  }

  // libsndfile over the file from its first byte: its far end left out
  // first and, when the file does not open without it, paid for.
  SNDFILE* OpenVirtual(SF_INFO& info) {
    static SF_VIRTUAL_IO io = {&Impl::Length, &Impl::Seek, &Impl::Read, &Impl::Write, &Impl::Tell};
    position = 0;
    boundOpeningReads = true;
    leftOut = false;
    SNDFILE* opened = sf_open_virtual(&io, SFM_READ, &info, this);
    boundOpeningReads = false;
    if (!opened && leftOut) {
      // It needed what lay far in (an AIFF whose format follows its
      // samples).
      position = 0;
      info = SF_INFO{};
      opened = sf_open_virtual(&io, SFM_READ, &info, this);
    }
    return opened;
  }

  static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    Impl* self = Of(user);
    int64_t base = 0;
    if (whence == SEEK_CUR) {
      base = self->position;
    } else if (whence == SEEK_END) {
      base = self->size;
    } else if (whence != SEEK_SET) {
      return -1;
    }
    if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) ||
        (offset < 0 && base < std::numeric_limits<int64_t>::min() - offset))
      return -1;
    const int64_t target = base + offset;
    if (target < 0) return -1;
    // mpg123 looks for a tag in the last bytes after a seek from the end,
    // and stays there when that read gives nothing; refused the seek, it
    // reads the file as a stream from where it stands.
    if (whence == SEEK_END && self->LeftOut(target)) return -1;
    self->position = target;
    return target;
  }

  static sf_count_t Read(void* buffer, sf_count_t count, void* user) {
    Impl* self = Of(user);
    if (count <= 0 || self->position >= self->size || self->LeftOut(self->position)) return 0;
    if (self->calleePosition != self->position) {
      if (self->callbacks.seek(self->handle, self->position) != kSoundOk) return 0;
      self->calleePosition = self->position;
    }
    int64_t wanted = std::min<int64_t>(count, self->size - self->position);
    int64_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < wanted) {
      const uint32_t ask = static_cast<uint32_t>(std::min<int64_t>(wanted - done, 1 << 30));
      uint32_t got = 0;
      if (self->callbacks.read(self->handle, out + done, ask, &got) != kSoundOk) break;
      got = std::min(got, ask);  // never trust more than was asked for
      if (got == 0) break;
      done += got;
    }
    self->position += done;
    self->calleePosition = self->position;
    return done;
  }

  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

  static sf_count_t Tell(void* user) { return Of(user)->position; }
};

SoundDecoder::SoundDecoder() : m_Impl(new Impl()) {}

SoundDecoder::~SoundDecoder() = default;

bool SoundDecoder::IsOpen() const { return m_Impl->file != nullptr; }

void SoundDecoder::Close() {
  m_Impl->Close();
  m_Channels = 0;
  m_Frequency = 0;
}

bool SoundDecoder::Open(const std::string& name, const SoundFileCallbacks* callbacks) {
  Close();
  m_Error.clear();
  m_Missing = false;
  m_Name = name;
  auto fail = [&](const char* why) {
    m_Error = name + " " + why;
    Close();
    return false;
  };
  SF_INFO info{};
  Impl& impl = *m_Impl;
  if (callbacks) {
    if (!callbacks->open || !callbacks->close || !callbacks->read || !callbacks->seek) return fail(kCannotOpen);
    impl.callbacks = *callbacks;
    int64_t size = -1;
    void* handle = nullptr;
    if (callbacks->open(name.c_str(), &size, &handle) != kSoundOk) {
      m_Missing = true;
      return fail(kCannotOpen);
    }
    impl.virtualFile = true;
    impl.handle = handle;
    if (size < 0) return fail(kCannotOpen);
    impl.size = size;
    impl.calleePosition = 0;
    impl.file = impl.OpenVirtual(info);
  } else {
    // Game files were named on a file system that ignores case.
    std::string path;
    if (!Corvane::OperationSystem::ResolvePath(name, path)) {
      m_Missing = true;
      return fail(kCannotOpen);
    }
    impl.file = sf_open(path.c_str(), SFM_READ, &info);
  }
  if (!impl.file) return fail(kNotSound);
  if (info.channels < 1 || info.channels > kMaxChannels) return fail(kBadChannels);
  if (info.samplerate < kMinFrequency || info.samplerate > kMaxFrequency) return fail(kBadFrequency);
  m_Channels = info.channels;
  m_Frequency = info.samplerate;
  // A file whose length was left out states none (SF_COUNT_MAX).
  m_Impl->statedFrames = info.frames == SF_COUNT_MAX ? 0 : std::max<int64_t>(info.frames, 0);
  return true;
}

int64_t SoundDecoder::Read(int16_t* out, int64_t frames) {
  if (!m_Impl->file || !out || frames < 0) return -1;
  // Floats, which every format gives at the same scale (a float file read
  // as integers would not be scaled), made 16-bit here. Integer sources
  // come as sample / 2^(bits - 1), so scaling by 32768 gives a 16-bit
  // sample back exactly and rounds deeper ones to the nearest step; full
  // scale (+1.0, which 16 bits cannot hold) clamps to 32767.
  int64_t done = 0;
  float block[4096];
  const int64_t blockFrames = int64_t(sizeof(block) / sizeof(block[0])) / m_Channels;
  while (done < frames) {
    const sf_count_t want = std::min<int64_t>(blockFrames, frames - done);
    const sf_count_t got = sf_readf_float(m_Impl->file, block, want);
    if (got < 0) return done > 0 ? done : -1;
    const int64_t count = int64_t(got) * m_Channels;
    int16_t* to = out + done * m_Channels;
    for (int64_t i = 0; i < count; ++i) {
      const float v = block[i] * 32768.0f;
      to[i] = v >= 32767.0f ? int16_t(32767) : v <= -32768.0f ? int16_t(-32768) : RoundSample(v);
    }
    done += got;
    if (got < want) {
      // What came before damage still plays; the next call reports it.
      if (sf_error(m_Impl->file) != SF_ERR_NO_ERROR && done == 0) return -1;
      break;
    }
  }
  return done;
}

bool SoundDecoder::Rewind() {
  Impl& impl = *m_Impl;
  if (!impl.file) return false;
  if (sf_seek(impl.file, 0, SEEK_SET) == 0) return true;
  // One read as a stream (an MP3 whose end was left out) cannot seek: it
  // starts again by opening again.
  if (!impl.virtualFile) return false;
  sf_close(impl.file);
  SF_INFO info{};
  impl.file = impl.OpenVirtual(info);
  if (impl.file && info.channels == m_Channels && info.samplerate == m_Frequency) return true;
  Close();
  return false;
}

bool SoundDecoder::ReadAll(std::vector<int16_t>& samples, int64_t maxBytes) {
  samples.clear();
  if (!m_Impl->file) return false;
  const int64_t frameBytes = int64_t(m_Channels) * int64_t(sizeof(int16_t));
  const int64_t maxFrames = std::max<int64_t>(maxBytes, 0) / frameBytes;
  // Room for what the header states (and the one chunk past it that tells
  // the end) up front: the samples are then never moved while they grow.
  samples.reserve(size_t((std::min(m_Impl->statedFrames, maxFrames) + kChunkFrames) * m_Channels));
  int64_t frames = 0;
  for (;;) {
    // One chunk past the limit tells a file that ends exactly there from
    // one that goes on.
    const int64_t room = std::min<int64_t>(kChunkFrames, maxFrames + 1 - frames);
    samples.resize(size_t((frames + room) * m_Channels));
    const int64_t got = Read(samples.data() + frames * m_Channels, room);
    if (got < 0) {
      samples.clear();
      m_Error = m_Name + " " + kDecodeFailed;
      return false;
    }
    frames += got;
    if (frames > maxFrames) {
      samples.clear();
      samples.shrink_to_fit();
      m_Error = m_Name + " " + kTooLong;
      return false;
    }
    if (got < room) break;
  }
  samples.resize(size_t(frames * m_Channels));
  return true;
}

}  // namespace Platform
