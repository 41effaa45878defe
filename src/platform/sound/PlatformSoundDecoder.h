// Sound file decoding for the sound layer: libsndfile (WAV, OGG, FLAC, MP3)
// reading either a plain file by its path or, through virtual I/O, whatever
// a set of file callbacks gives (the engine's file system, a memory stream).
//
// Sound files are outside input. A file that cannot be opened, is not a
// sound, has a shape the mixer cannot play or decodes to more than the
// limit below is refused with an error text; nothing here crashes or reads
// past the bytes the callbacks hand over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvane {
class IDataStream;
}

namespace Platform {

// Answers of the file callbacks.
constexpr int kSoundOk = 0;
constexpr int kSoundFileNotFound = 23;
constexpr int kSoundFileBad = 19;

// How the sound layer reads a file when the game keeps its files in its own
// file system. `open` gives the file's size and a handle the others take;
// `read` may deliver fewer bytes than asked; `seek` is from the start.
// `seekCost`, which may be null (every position as near as any), tells how
// many bytes the file must go through before a read at `position` gives
// its first one (a package entry inflated as it is read).
struct SoundFileCallbacks {
  int (*open)(const char* name, int64_t* size, void** handle);
  int (*close)(void* handle);
  int (*read)(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead);
  int (*seek)(void* handle, int64_t position);
  int64_t (*seekCost)(void* handle, int64_t position);
};

// Read, seek and seek cost of such callbacks over an engine stream. Engine
// streams read all or nothing, so a read near the end asks only for what is
// left.
int ReadDataStream(Corvane::IDataStream* stream, void* buffer, uint32_t size, uint32_t* bytesRead);
int SeekDataStream(Corvane::IDataStream* stream, int64_t position);
int64_t SeekCostDataStream(Corvane::IDataStream* stream, int64_t position);

class SoundDecoder {
 public:
  // What the mixer plays: mono or stereo, 16-bit, at a sane rate.
  static constexpr int kMaxChannels = 2;
  static constexpr int kMinFrequency = 1000;
  static constexpr int kMaxFrequency = 384000;
  // A sound decoded whole may take at most this many bytes of samples
  // (about twelve minutes of CD stereo); longer ones are played as streams.
  static constexpr int64_t kMaxWholeBytes = int64_t(128) << 20;

  SoundDecoder();
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  // What the decoder may make a file go through for one read while it
  // opens. Decoders look at a file's far end as they open it (Ogg for its
  // last page and so its length, MP3 for a tag, WAV and AIFF for chunks
  // after the samples), which none of them needs to play; an entry that
  // must inflate all the way there to answer would make the start of a
  // long song wait for all of it. Such a read is answered as the end of the
  // file (a seek from the end to there is refused), and a file that does
  // not open without them is opened again with every byte. A file opened
  // so that cannot seek back to its start opens again to loop.
  static constexpr int64_t kMaxOpeningSeekCost = 256 * 1024;

  // Opens `name` through `callbacks`, or as a plain file when they are null.
  // False leaves the reason in GetError.
  bool Open(const std::string& name, const SoundFileCallbacks* callbacks);
  void Close();
  bool IsOpen() const;

  const std::string& GetError() const { return m_Error; }
  // Whether the last Open failed because the file was not found.
  bool IsMissing() const { return m_Missing; }
  int GetChannels() const { return m_Channels; }
  int GetFrequency() const { return m_Frequency; }

  // Up to `frames` frames of interleaved 16-bit samples into `out` (room
  // for frames x channels). 0 at the end, -1 on a decoding error.
  int64_t Read(int16_t* out, int64_t frames);
  // Back to the first frame.
  bool Rewind();
  // The rest of the file into `samples`; false (with an error) when it
  // fails or passes `maxBytes` of samples.
  bool ReadAll(std::vector<int16_t>& samples, int64_t maxBytes = kMaxWholeBytes);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_Impl;
  std::string m_Name;
  std::string m_Error;
  bool m_Missing = false;
  int m_Channels = 0;
  int m_Frequency = 0;
};

}  // namespace Platform
