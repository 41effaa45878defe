// The sound manager's frame update against bare OpenAL state queries of as
// many sources, a music file decoded through the engine's file callbacks
// out of a package against libsndfile reading the plain file, and a long
// song (WAV, OGG) started as a stream out of a package against the same
// song started from the game's folder.
// Sound goes to OpenAL Soft's loopback output: no sound card needed.
#include <AL/al.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

#include "CorvaneFileSystem.h"
#include "CorvaneSoundManager.h"
#include "SoundFiles.h"
#include "TestSupport.h"

using namespace Corvane;

namespace {

// The engine's file system with the package `name` made in `dir`, holding
// `bytes` at `entry`, loaded.
std::unique_ptr<FileSystem> PackageHolding(const EngineTest::TempDir& dir, const std::string& name,
                                           const std::string& entry, const std::string& bytes) {
  std::unique_ptr<FileSystem> files(new FileSystem());
  files->Create(dir.Path() + "/", name, FileVersion(1, 0, 0, 0));
  FILEHEADINFO info;
  info.m_OriginalSize = uint32_t(bytes.size());
  PathTreeNode* node = nullptr;
  files->AddFile(entry, info, bytes.data(), node);
  files->Save();
  files->Load(dir.Path() + "/", name, FileVersion::ms_InvalidFileVersion);
  return files;
}

// A started sound manager and a few sound files, on disk and in a package.
struct SoundBench {
  SoundBench() {
    EngineTest::Tone tone;
    tone.seconds = 2.0;
    EngineTest::WriteTone(dir.File("loop.wav"), tone);
    EngineTest::Tone music;
    music.format = EngineTest::SoundFormat::Ogg;
    music.channels = 2;
    music.seconds = 10.0;
    EngineTest::WriteTone(dir.File("music.ogg"), music);
    files = PackageHolding(dir, "bench", "music/theme.ogg", EngineTest::ReadFile(dir.File("music.ogg")));
    sound.reset(new SoundManager());
    sound->Init(Platform::SoundSystem::Output::Loopback);
  }
  ~SoundBench() {
    sound.reset();
    files.reset();
  }

  EngineTest::TempDir dir;
  std::unique_ptr<FileSystem> files;
  std::unique_ptr<SoundManager> sound;
};

constexpr int kSources = SoundManager::kChannelCount;

void BM_SoundManagerUpdate(benchmark::State& state) {
  SoundBench bench;
  for (int i = 0; i < kSources; ++i)
    bench.sound->PlaySound(bench.dir.File("loop.wav"), SoundSourceType::UI, true, false, false);
  for (auto _ : state) bench.sound->Update();
  if (bench.sound->GetSystem()->GetPlayingChannels() != kSources) state.SkipWithError("not every source played");
}
BENCHMARK(BM_SoundManagerUpdate);

void BM_SoundManagerUpdate_Baseline(benchmark::State& state) {
  SoundBench bench;
  ALuint sources[kSources];
  alGenSources(kSources, sources);
  for (auto _ : state) {
    for (ALuint source : sources) {
      ALint playing = 0;
      alGetSourcei(source, AL_SOURCE_STATE, &playing);
      benchmark::DoNotOptimize(playing);
    }
  }
  alDeleteSources(kSources, sources);
}
BENCHMARK(BM_SoundManagerUpdate_Baseline);

void BM_DecodePackagedOgg(benchmark::State& state) {
  SoundBench bench;
  bench.sound->SetUsePackageFile(true);
  for (auto _ : state) {
    SoundBuffer* buffer = bench.sound->CreateBuffer("music/theme.ogg", false);
    if (!buffer) state.SkipWithError("the package's music did not decode");
    bench.sound->DestroyBuffer(buffer);
  }
}
BENCHMARK(BM_DecodePackagedOgg)->Unit(benchmark::kMillisecond);

// What the engine's decode does, the plain way: the whole file as 16-bit
// samples.
void BM_DecodePackagedOgg_Baseline(benchmark::State& state) {
  SoundBench bench;
  const std::string path = bench.dir.File("music.ogg");
  for (auto _ : state) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<short> samples(size_t(info.frames * info.channels));
    if (sf_readf_short(file, samples.data(), info.frames) != info.frames) state.SkipWithError("short read");
    sf_close(file);
    benchmark::DoNotOptimize(samples.data());
  }
}
BENCHMARK(BM_DecodePackagedOgg_Baseline)->Unit(benchmark::kMillisecond);

// A 7 MB song (40 s of CD stereo) as a WAV file.
std::string WavSong() {
  EngineTest::Tone song;
  song.channels = 2;
  song.seconds = 40.0;
  return EngineTest::ToneBytes(song);
}

// A 2-minute OGG Vorbis song, a tone over noise that weighs what a song
// does (about 2 MB), encoded once per run.
const std::string& OggSong() {
  static const std::string bytes = [] {
    EngineTest::Tone song;
    song.format = EngineTest::SoundFormat::Ogg;
    song.channels = 2;
    song.seconds = 120.0;
    song.noise = 0.3;
    return EngineTest::ToneBytes(song);
  }();
  return bytes;
}

// A song in the game's folder and in a package, and a started sound
// manager.
struct SongBench {
  SongBench(const std::string& name, const std::string& bytes) : entry("music/" + name), path(dir.File(name)) {
    dir.Write(name, bytes);
    files = PackageHolding(dir, "songs", entry, bytes);
    sound.reset(new SoundManager());
    sound->Init(Platform::SoundSystem::Output::Loopback);
  }
  ~SongBench() {
    sound.reset();
    files.reset();
  }

  // What a song select screen does when a song is hovered: the song starts
  // as a stream (its first buffers queued); then it stops and goes.
  void StartAndDrop(benchmark::State& state, const std::string& file) {
    SoundSource* source = sound->PlaySound(file, SoundSourceType::MainScene, true, true, false);
    if (!source) return state.SkipWithError("the song did not start");
    sound->DestroySource(source);
    sound->ReleaseUnusedSound();
  }

  EngineTest::TempDir dir;
  std::string entry;
  std::string path;
  std::unique_ptr<FileSystem> files;
  std::unique_ptr<SoundManager> sound;
};

void BM_StreamStartFromPackage(benchmark::State& state) {
  SongBench bench("song.wav", WavSong());
  bench.sound->SetUsePackageFile(true);
  for (auto _ : state) bench.StartAndDrop(state, bench.entry);
}
BENCHMARK(BM_StreamStartFromPackage)->Unit(benchmark::kMicrosecond);

void BM_StreamStartFromPackage_Baseline(benchmark::State& state) {
  SongBench bench("song.wav", WavSong());
  for (auto _ : state) bench.StartAndDrop(state, bench.path);
}
BENCHMARK(BM_StreamStartFromPackage_Baseline)->Unit(benchmark::kMicrosecond);

// The decoder's opening reads of an OGG song (its last page, for the
// length) from a package entry inflated as it is read.
void BM_StreamStartOggFromPackage(benchmark::State& state) {
  SongBench bench("song.ogg", OggSong());
  bench.sound->SetUsePackageFile(true);
  for (auto _ : state) bench.StartAndDrop(state, bench.entry);
}
BENCHMARK(BM_StreamStartOggFromPackage)->Unit(benchmark::kMicrosecond);

void BM_StreamStartOggFromPackage_Baseline(benchmark::State& state) {
  SongBench bench("song.ogg", OggSong());
  for (auto _ : state) bench.StartAndDrop(state, bench.path);
}
BENCHMARK(BM_StreamStartOggFromPackage_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
