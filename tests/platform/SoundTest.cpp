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
const SoundFileCallbacks kMemory = {&MemoryOpen, &MemoryClose, &MemoryRead, &MemorySeek};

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
