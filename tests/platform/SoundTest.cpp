// The sound layer: decoding sound files of every format through file
// callbacks over engine streams (with hostile files), and the sound system's
// channels and streams, heard through OpenAL Soft's loopback output.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CorvaneMemoryDataStream.h"
#include "CorvanePackageFile.h"
#include "PlatformSound.h"
#include "SoundFiles.h"
#include "TestSupport.h"

using namespace Platform;
using EngineTest::SoundFormat;
using EngineTest::Tone;

namespace {

// Files served from memory through the same stream read and seek the engine's
// file callbacks use. A trickle of 7 bytes per read stands for a source
// that delivers less than asked.
std::map<std::string, std::string> g_Files;
bool g_Trickle = false;
int g_OpenFiles = 0;

int MemoryOpen(const char* name, int64_t* size, void** handle) {
  auto found = g_Files.find(name);
  if (found == g_Files.end()) return kSoundFileNotFound;
  auto* stream = new Corvane::InputMemoryDataStream(found->second.data(), int64_t(found->second.size()), false);
  *size = stream->GetSize();
  *handle = stream;
  ++g_OpenFiles;
  return kSoundOk;
}
int MemoryClose(void* handle) {
  delete static_cast<Corvane::IDataStream*>(handle);
  --g_OpenFiles;
  return kSoundOk;
}
int MemoryRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead) {
  return ReadDataStream(static_cast<Corvane::IDataStream*>(handle), buffer, g_Trickle ? std::min(size, 7u) : size,
                        bytesRead);
}
int MemorySeek(void* handle, int64_t position) {
  return SeekDataStream(static_cast<Corvane::IDataStream*>(handle), position);
}
const SoundFileCallbacks kMemory = {&MemoryOpen, &MemoryClose, &MemoryRead, &MemorySeek, nullptr};

// A package entry as the sound manager reads it: stored as a package
// stores it, inflated as it is read, with the cost of a seek told. The
// furthest byte any read reached is noted.
std::string g_EntryPath;
Corvane::FILEHEADINFO g_EntryInfo;
int64_t g_Furthest = 0;

int EntryOpen(const char*, int64_t* size, void** handle) {
  Corvane::RefPointer<Corvane::IDataStream> stream = Corvane::PackageFile::OpenEntryStream(g_EntryPath, g_EntryInfo);
  stream->IncRefCount();
  *size = stream->GetSize();
  *handle = stream.Get();
  ++g_OpenFiles;
  return kSoundOk;
}
int EntryClose(void* handle) {
  static_cast<Corvane::IDataStream*>(handle)->DecRefCount();
  --g_OpenFiles;
  return kSoundOk;
}
int EntryRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead) {
  auto* stream = static_cast<Corvane::IDataStream*>(handle);
  const int code = ReadDataStream(stream, buffer, size, bytesRead);
  g_Furthest = std::max(g_Furthest, stream->Tell());
  return code;
}
int EntrySeek(void* handle, int64_t position) {
  return SeekDataStream(static_cast<Corvane::IDataStream*>(handle), position);
}
int64_t EntrySeekCost(void* handle, int64_t position) {
  return SeekCostDataStream(static_cast<Corvane::IDataStream*>(handle), position);
}
const SoundFileCallbacks kEntry = {&EntryOpen, &EntryClose, &EntryRead, &EntrySeek, &EntrySeekCost};

// Writes `bytes` in their stored form (deflated, enciphered when a password
// is given) into a file of their own, behind other bytes as in a package,
// for kEntry.
void StoreEntry(const EngineTest::TempDir& dir, const std::string& bytes, const std::string& password) {
  Corvane::FILEHEADINFO info;
  info.m_OriginalSize = uint32_t(bytes.size());
  if (!password.empty()) {
    info.m_Flags = Corvane::FILEHEADINFO::kEnciphered;
    info.m_PasswordLength = uint32_t(password.size());
    std::memcpy(info.m_Password, password.data(), password.size());
  }
  Corvane::MallocBuffer stored;
  ASSERT_TRUE(Corvane::PackageFile::MakeStoredForm(info, bytes.data(), bytes.size(), 8, stored));
  std::string file(64, 'x');
  file.append(reinterpret_cast<const char*>(stored.Data()), stored.Size());
  dir.Write("entry.pkg", file);
  info.m_Offset = 64;
  info.m_Size = uint32_t(stored.Size());
  g_EntryPath = dir.File("entry.pkg");
  g_EntryInfo = info;
}

void PutBE32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(v >> (24 - 8 * i));
}
void PutLE32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(v >> (8 * i));
}

// A WAV file with a chunk of tags after its samples.
std::string WithTrailingChunk(std::string wav) {
  const std::string tags = "INFOINAM\x08\0\0\0A title";
  wav += "LIST";
  wav.append(4, '\0');
  PutLE32(wav, wav.size() - 4, uint32_t(tags.size() + 1));
  wav += tags;
  wav += '\0';
  PutLE32(wav, 4, uint32_t(wav.size() - 8));
  return wav;
}

// An AIFF file whose format chunk comes after its samples (the chunks in
// any order are a valid file).
std::string WithFormatLast(const std::string& aiff) {
  std::string head = aiff.substr(0, 12), format, rest;
  for (size_t at = 12; at + 8 <= aiff.size();) {
    const uint32_t size = uint32_t(uint8_t(aiff[at + 4])) << 24 | uint32_t(uint8_t(aiff[at + 5])) << 16 |
                          uint32_t(uint8_t(aiff[at + 6])) << 8 | uint32_t(uint8_t(aiff[at + 7]));
    const std::string chunk = aiff.substr(at, 8 + size + (size & 1));
    (aiff.compare(at, 4, "COMM") == 0 ? format : rest) += chunk;
    at += chunk.size();
  }
  std::string out = head + rest + format;
  PutBE32(out, 4, uint32_t(out.size() - 8));
  return out;
}

class SoundDecoderTest : public ::testing::Test {
 protected:
  void TearDown() override {
    g_Files.clear();
    g_Trickle = false;
    EXPECT_EQ(g_OpenFiles, 0) << "a file was left open";
  }
  // Decodes a file served from memory; false with the decoder's error.
  bool Decode(const std::string& bytes, std::vector<int16_t>& samples, SoundDecoder& decoder) {
    g_Files["sound"] = bytes;
    return decoder.Open("sound", &kMemory) && decoder.ReadAll(samples);
  }
};

int16_t Peak(const std::vector<int16_t>& samples) {
  int16_t peak = 0;
  for (int16_t s : samples) peak = std::max<int16_t>(peak, int16_t(std::abs(int(s))));
  return peak;
}

TEST_F(SoundDecoderTest, DecodesEveryFormatThroughCallbacks) {
  struct Case {
    SoundFormat format;
    int channels;
  } cases[] = {{SoundFormat::Wav, 1},  {SoundFormat::Wav, 2}, {SoundFormat::WavFloat, 1}, {SoundFormat::Ogg, 1},
               {SoundFormat::Ogg, 2},  {SoundFormat::Flac, 2}, {SoundFormat::Mp3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.format) * 10 + c.channels);
    Tone tone;
    tone.format = c.format;
    tone.channels = c.channels;
    tone.frequency = 22050;
    const std::string bytes = EngineTest::ToneBytes(tone);
    ASSERT_FALSE(bytes.empty()) << "libsndfile cannot write this format";
    for (bool trickle : {false, true}) {
      g_Trickle = trickle;
      SoundDecoder decoder;
      std::vector<int16_t> samples;
      ASSERT_TRUE(Decode(bytes, samples, decoder)) << decoder.GetError();
      EXPECT_EQ(decoder.GetChannels(), c.channels);
      EXPECT_EQ(decoder.GetFrequency(), 22050);
      // Lossy codecs pad a little at either end.
      const double frames = double(samples.size()) / c.channels;
      EXPECT_NEAR(frames, 11025.0, 11025.0 * 0.1);
      EXPECT_NEAR(Peak(samples), 0.25 * 32767, 0.25 * 32767 * 0.1);
    }
  }
}

// 16-bit files give back exactly the samples they hold, whatever the
// container; deeper and float files round to the nearest 16-bit step, and
// full scale clamps.
TEST_F(SoundDecoderTest, SamplesComeBackExactlyOrToTheNearestStep) {
  using EngineTest::PcmContainer;
  const std::vector<int32_t> pcm16 = {32767, -32768, 16385, -1, 0, 16384, -16385};
  const std::vector<int32_t> pcm24 = {0x7FFFFF, -0x800000, 100 * 256 + 200, 100 * 256 + 50, -(100 * 256 + 200), 255};
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int16_t> expected;
  } cases[] = {
      {"wav 16", EngineTest::PcmBytes(PcmContainer::Wav, 16, pcm16), {32767, -32768, 16385, -1, 0, 16384, -16385}},
      {"aiff 16", EngineTest::PcmBytes(PcmContainer::Aiff, 16, pcm16), {32767, -32768, 16385, -1, 0, 16384, -16385}},
      {"flac 16", EngineTest::PcmBytes(PcmContainer::Flac, 16, pcm16), {32767, -32768, 16385, -1, 0, 16384, -16385}},
      {"wav 24", EngineTest::PcmBytes(PcmContainer::Wav, 24, pcm24), {32767, -32768, 101, 100, -101, 1}},
      {"wav float", EngineTest::FloatWavBytes({1.0f, -1.0f, 0.5f, 2.0f, -3.0f, 0.25f + 1.0f / 65536, 3e-5f}),
       {32767, -32768, 16384, 32767, -32768, 8192, 1}},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.what << ": libsndfile cannot write it";
    SoundDecoder decoder;
    std::vector<int16_t> samples;
    ASSERT_TRUE(Decode(c.bytes, samples, decoder)) << c.what << ": " << decoder.GetError();
    EXPECT_EQ(samples, c.expected) << c.what;
  }
}

TEST_F(SoundDecoderTest, PlainFilesOpenByPathIgnoringCase) {
  EngineTest::TempDir dir;
  ASSERT_TRUE(EngineTest::WriteTone(dir.File("a.wav"), Tone()));
  SoundDecoder decoder;
  std::vector<int16_t> samples;
  ASSERT_TRUE(decoder.Open(dir.File("A.WAV"), nullptr)) << decoder.GetError();  // whatever the case
  ASSERT_TRUE(decoder.ReadAll(samples));
  EXPECT_EQ(samples.size(), 22050u);
  EXPECT_FALSE(decoder.Open(dir.File("missing.wav"), nullptr));
  EXPECT_EQ(decoder.GetError(), dir.File("missing.wav") + " cannot be opened");
}

TEST_F(SoundDecoderTest, RefusesWhatItCannotPlay) {
  Tone three;
  three.channels = 3;
  Tone slow;
  slow.frequency = 500;
  const std::string wav = EngineTest::ToneBytes(Tone());
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty", "", "sound is not a sound file that can be decoded"},
      {"text", "this is not a sound file at all, only words", "sound is not a sound file that can be decoded"},
      {"header cut", wav.substr(0, 20), "sound is not a sound file that can be decoded"},
      {"three channels", EngineTest::ToneBytes(three), "sound has a channel count other than 1 or 2"},
      {"500 Hz", EngineTest::ToneBytes(slow), "sound has a sample rate out of range"},
  };
  for (const Case& c : cases) {
    SoundDecoder decoder;
    std::vector<int16_t> samples;
    EXPECT_FALSE(Decode(c.bytes, samples, decoder)) << c.what;
    EXPECT_EQ(decoder.GetError(), c.error) << c.what;
  }
  SoundDecoder decoder;
  EXPECT_FALSE(decoder.Open("not served", &kMemory));
  EXPECT_EQ(decoder.GetError(), "not served cannot be opened");
}

// Cut files and flipped bytes of every format: whatever the decoder makes
// of them, it ends cleanly and never reads past the bytes it was given
// (the memory stream refuses to).
TEST_F(SoundDecoderTest, CutAndDamagedFilesEndCleanly) {
  std::mt19937 random(7);
  for (SoundFormat format : {SoundFormat::Wav, SoundFormat::Ogg, SoundFormat::Flac, SoundFormat::Mp3}) {
    SCOPED_TRACE(int(format));
    Tone tone;
    tone.format = format;
    tone.seconds = 0.2;
    const std::string bytes = EngineTest::ToneBytes(tone);
    ASSERT_FALSE(bytes.empty());
    for (size_t cut : {size_t(4), size_t(44), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
      SoundDecoder decoder;
      std::vector<int16_t> samples;
      if (Decode(bytes.substr(0, cut), samples, decoder)) {
        EXPECT_LE(samples.size(), 8820u * 2);
      }
    }
    for (int round = 0; round < 150; ++round) {
      std::string damaged = bytes;
      for (int flips = 0; flips < 4; ++flips) damaged[random() % damaged.size()] = char(random());
      SoundDecoder decoder;
      std::vector<int16_t> samples;
      Decode(damaged, samples, decoder);
    }
  }
  // A wave file cut in its samples plays what is there.
  const std::string wav = EngineTest::ToneBytes(Tone());
  SoundDecoder decoder;
  std::vector<int16_t> samples;
  ASSERT_TRUE(Decode(wav.substr(0, 44 + 10000), samples, decoder)) << decoder.GetError();
  EXPECT_EQ(samples.size(), 5000u);
}

// A long file in a package entry opens having read only its start: a
// decoder's look at the far end (Ogg's last page, MP3's tag, a WAV's chunk
// after its samples) is left out rather than inflated for, and the file
// plays the samples it plays read whole, and again from the top. A file
// that cannot open without its far end (an AIFF whose format follows its
// samples) still opens.
TEST_F(SoundDecoderTest, AnEntryInflatedAsItIsReadOpensFromItsStart) {
  EngineTest::TempDir dir;
  Tone song;
  song.channels = 2;
  song.noise = 0.3;
  song.seconds = 36.0;
  song.format = SoundFormat::Ogg;
  const std::string ogg = EngineTest::ToneBytes(song);
  song.format = SoundFormat::Mp3;
  const std::string mp3 = EngineTest::ToneBytes(song);
  song.format = SoundFormat::Flac;
  song.seconds = 4.0;
  const std::string flac = EngineTest::ToneBytes(song);
  song.format = SoundFormat::Wav;
  song.seconds = 3.0;
  const std::string wav = WithTrailingChunk(EngineTest::ToneBytes(song));
  const std::string aiff = WithFormatLast(EngineTest::PcmBytes(EngineTest::PcmContainer::Aiff, 16, std::vector<int32_t>(400000, 1000)));
  struct Case {
    const char* what;
    const std::string& bytes;
    std::string password;
    bool needsFarEnd;
  } cases[] = {
      {"ogg", ogg, "", false},
      {"mp3, enciphered", mp3, "entry key", false},
      {"flac", flac, "", false},
      {"wav with tags after its samples", wav, "", false},
      {"aiff with its format after its samples", aiff, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.bytes.size(), 2 * size_t(SoundDecoder::kMaxOpeningSeekCost));
    StoreEntry(dir, c.bytes, c.password);
    g_Furthest = 0;
    SoundDecoder decoder;
    ASSERT_TRUE(decoder.Open("song", &kEntry)) << decoder.GetError();
    if (c.needsFarEnd)
      EXPECT_EQ(g_Furthest, int64_t(c.bytes.size()));
    else
      EXPECT_LT(g_Furthest, SoundDecoder::kMaxOpeningSeekCost);
    std::vector<int16_t> samples, whole;
    ASSERT_TRUE(decoder.ReadAll(samples)) << decoder.GetError();
    SoundDecoder plain;
    ASSERT_TRUE(Decode(c.bytes, whole, plain)) << plain.GetError();
    EXPECT_EQ(samples.size(), whole.size());
    EXPECT_TRUE(samples == whole);
    // Room for what came, not for the longest sound there may be.
    EXPECT_LE(samples.capacity(), 2 * samples.size() + 16384 * size_t(decoder.GetChannels()));
    ASSERT_TRUE(decoder.Rewind());
    std::vector<int16_t> again(4096 * size_t(decoder.GetChannels()));
    ASSERT_EQ(decoder.Read(again.data(), 4096), 4096);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), whole.begin()));
  }
}

TEST_F(SoundDecoderTest, RefusesToDecodeWholeWhatIsTooLong) {
  // A small file may decode to a lot (silence compresses to almost
  // nothing); the limit counts decoded bytes. Here 0.5 s of stereo at
  // 22050 Hz is 44100 bytes.
  Tone tone;
  tone.format = SoundFormat::Flac;
  tone.channels = 2;
  tone.frequency = 22050;
  tone.seconds = 0.5;
  const std::string bytes = EngineTest::ToneBytes(tone);
  for (int64_t limit : {int64_t(44100), int64_t(44099)}) {
    SoundDecoder decoder;
    std::vector<int16_t> samples;
    g_Files["sound"] = bytes;
    ASSERT_TRUE(decoder.Open("sound", &kMemory));
    if (limit == 44100) {
      EXPECT_TRUE(decoder.ReadAll(samples, limit)) << decoder.GetError();
      EXPECT_EQ(samples.size(), 22050u);
    } else {
      EXPECT_FALSE(decoder.ReadAll(samples, limit));
      EXPECT_EQ(decoder.GetError(), "sound is too long to decode whole (play it as a stream)");
      EXPECT_TRUE(samples.empty());
    }
  }
}

// --- the sound system through the loopback output ---------------------------

class SoundSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_System.Init(SoundSystem::kMaxChannels, SoundSystem::Output::Loopback)); }
  void TearDown() override {
    for (Sound* sound : m_Sounds) sound->Release();
  }
  Sound* Make(const Tone& tone, bool stream, const std::string& name = "tone.wav") {
    EXPECT_TRUE(EngineTest::WriteTone(m_Dir.File(name), tone));
    std::string error;
    Sound* sound = stream ? m_System.CreateStream(m_Dir.File(name), &error) : m_System.CreateSound(m_Dir.File(name), &error);
    EXPECT_NE(sound, nullptr) << error;
    if (sound) m_Sounds.push_back(sound);
    return sound;
  }
  // Renders `seconds` in steps of 0.1 s with an update after each; the RMS
  // of every step.
  std::vector<double> Play(double seconds) {
    std::vector<double> steps;
    const int step = SoundSystem::kLoopbackFrequency / 10;
    std::vector<float> out(size_t(step) * 2);
    for (int i = 0; i < int(seconds * 10 + 0.5); ++i) {
      m_System.RenderSamples(out.data(), step);
      m_System.Update();
      steps.push_back(EngineTest::Rms(out, -1));
    }
    return steps;
  }
  static int Loud(const std::vector<double>& steps) {
    return int(std::count_if(steps.begin(), steps.end(), [](double rms) { return rms > 0.05; }));
  }

  EngineTest::TempDir m_Dir;
  SoundSystem m_System;
  std::vector<Sound*> m_Sounds;
};

TEST_F(SoundSystemTest, AStreamPlaysItsWholeLengthAcrossRefillsThenEnds) {
  Tone tone;
  tone.seconds = 3.0;
  Sound* stream = Make(tone, true);
  Channel channel = m_System.PlaySound(stream, false);
  ASSERT_TRUE(channel.IsPlaying());
  const std::vector<double> steps = Play(3.5);
  EXPECT_EQ(Loud(steps), 30);
  EXPECT_FALSE(channel.IsPlaying());
  EXPECT_FALSE(channel.SetVolume(0.5f));  // the handle went stale
  EXPECT_EQ(m_System.GetPlayingChannels(), 0);
}

TEST_F(SoundSystemTest, ALoopingStreamGoesOnAndAStreamPlaysOnceAtATime) {
  Tone tone;
  tone.seconds = 0.7;
  Sound* stream = Make(tone, true);
  stream->SetLoop(true);
  Channel first = m_System.PlaySound(stream, false);
  EXPECT_EQ(Loud(Play(2.5)), 25);
  EXPECT_TRUE(first.IsPlaying());
  Channel second = m_System.PlaySound(stream, false);
  EXPECT_FALSE(first.IsPlaying());
  EXPECT_TRUE(second.IsPlaying());
  EXPECT_EQ(m_System.GetPlayingChannels(), 1);
}

TEST_F(SoundSystemTest, WhenEveryChannelPlaysTheOldestIsTaken) {
  Tone tone;
  Sound* sound = Make(tone, false);
  sound->SetLoop(true);
  std::vector<Channel> channels;
  for (int i = 0; i < SoundSystem::kMaxChannels; ++i) channels.push_back(m_System.PlaySound(sound, false));
  Channel extra = m_System.PlaySound(sound, false);
  EXPECT_TRUE(extra.IsPlaying());
  EXPECT_FALSE(channels[0].IsPlaying());
  for (int i = 1; i < SoundSystem::kMaxChannels; ++i) EXPECT_TRUE(channels[size_t(i)].IsPlaying()) << i;
  // Releasing the sound stops every channel that plays it.
  sound->Release();
  m_Sounds.clear();
  EXPECT_EQ(m_System.GetPlayingChannels(), 0);
}

TEST(SilentSoundSystem, ChecksFilesAndEndsSoundsAtOnceUnlessTheyLoop) {
  EngineTest::TempDir dir;
  SoundSystem system;
  EXPECT_FALSE(system.Init(SoundSystem::kMaxChannels, SoundSystem::Output::None));
  EXPECT_FALSE(system.RenderSamples(nullptr, 0));
  dir.Write("bad.wav", "RIFF, but nothing more");
  ASSERT_TRUE(EngineTest::WriteTone(dir.File("a.wav"), Tone()));
  std::string error;
  EXPECT_EQ(system.CreateSound(dir.File("bad.wav"), &error), nullptr);
  EXPECT_EQ(error, dir.File("bad.wav") + " is not a sound file that can be decoded");
  Sound* once = system.CreateSound(dir.File("a.wav"), &error);
  Sound* loop = system.CreateStream(dir.File("a.wav"), &error);
  ASSERT_TRUE(once && loop);
  loop->SetLoop(true);
  Channel a = system.PlaySound(once, false);
  Channel b = system.PlaySound(loop, false);
  Channel c = system.PlaySound(once, true);
  EXPECT_TRUE(a.SetVolume(0.3f) && a.Set3DAttributes(nullptr, nullptr));
  system.Update();
  EXPECT_FALSE(a.IsPlaying());
  EXPECT_TRUE(b.IsPlaying());
  EXPECT_TRUE(c.IsPlaying());  // paused
  EXPECT_TRUE(c.SetPaused(false));
  system.Update();
  EXPECT_FALSE(c.IsPlaying());
  once->Release();
  loop->Release();
}

}  // namespace
