// The sound manager heard through OpenAL Soft's loopback output: what it
// plays is rendered offline and measured (RMS, left against right,
// silence). No sound card is involved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneFileSystem.h"
#include "CorvanePathTreeNode.h"
#include "CorvaneSoundManager.h"
#include "FrameworkFixture.h"
#include "SoundFiles.h"
#include "TestSupport.h"

using namespace Corvane;
using EngineTest::Tone;

namespace {

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Sound.reset(new SoundManager());
    ASSERT_TRUE(m_Sound->Init(Platform::SoundSystem::Output::Loopback));
    Tone tone;
    ASSERT_TRUE(EngineTest::WriteTone(File("tone.wav"), tone));
    tone.seconds = 0.1;
    ASSERT_TRUE(EngineTest::WriteTone(File("short.wav"), tone));
  }

  std::string File(const std::string& name) const { return m_Dir.File(name); }

  // The next `seconds` of the mix, interleaved stereo.
  std::vector<float> Render(double seconds) {
    std::vector<float> out(size_t(seconds * Platform::SoundSystem::kLoopbackFrequency) * 2);
    m_Sound->GetSystem()->RenderSamples(out.data(), int(out.size() / 2));
    return out;
  }
  // RMS of the next 0.1 s, after 20 ms in which gain changes settle.
  double Level(int channel = -1) {
    Render(0.02);
    return EngineTest::Rms(Render(0.1), channel);
  }
  bool Paused(SoundSource* source) {
    bool paused = false;
    return source->GetChannel().GetPaused(&paused) && paused;
  }

  EngineTest::TempDir m_Dir;
  std::unique_ptr<SoundManager> m_Sound;
};

TEST_F(SoundManagerTest, SourcesOfOneFileShareABufferUntilTheLastGoes) {
  SoundSource* a = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::UI, false, false, false);
  SoundSource* b = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::Fight, true, false, false);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetBuffer(), b->GetBuffer());
  EXPECT_EQ(m_Sound->GetBufferCount(), 1u);
  EXPECT_EQ(a->GetBuffer()->GetUseCount(), 2);
  EXPECT_EQ(m_Sound->CreateBuffer(File("tone.wav"), true), a->GetBuffer());  // the stream flag is not compared
  m_Sound->ReleaseUnusedSound();
  EXPECT_EQ(m_Sound->GetBufferCount(), 1u);
  m_Sound->DestroySource(a);
  m_Sound->DestroySource(SoundSourceType::Fight);
  EXPECT_EQ(m_Sound->GetSourceCount(), 0u);
  EXPECT_EQ(m_Sound->FindBuffer(File("tone.wav"))->GetUseCount(), 0);
  m_Sound->ReleaseUnusedSound();
  EXPECT_EQ(m_Sound->GetBufferCount(), 0u);
}

TEST_F(SoundManagerTest, AFinishedAutoReleaseSourceGoesInTheNextUpdateOthersStayFinished) {
  SoundSource* kept = m_Sound->PlaySound(File("short.wav"), SoundSourceType::UI, false, false, false);
  m_Sound->PlaySound(File("short.wav"), SoundSourceType::UI, false, false, true);
  m_Sound->Update();
  EXPECT_EQ(m_Sound->GetSourceCount(), 2u);
  EXPECT_EQ(kept->GetState(), SoundSource::kPlaying);
  EXPECT_GT(EngineTest::Rms(Render(0.05), -1), 0.05);
  Render(0.1);
  EXPECT_EQ(EngineTest::Rms(Render(0.05), -1), 0.0);
  m_Sound->Update();
  EXPECT_EQ(m_Sound->GetSourceCount(), 1u);
  EXPECT_TRUE(m_Sound->HasSource(kept));
  EXPECT_EQ(kept->GetState(), SoundSource::kFinished);
  // Played again, the same source starts from the beginning.
  EXPECT_TRUE(kept->Play());
  EXPECT_GT(EngineTest::Rms(Render(0.05), -1), 0.05);
  kept->Stop();
  EXPECT_EQ(kept->GetState(), SoundSource::kReady);
  EXPECT_EQ(EngineTest::Rms(Render(0.05), -1), 0.0);
}

TEST_F(SoundManagerTest, ATypeVolumeScalesItsPlayingAndLaterSourcesOnly) {
  SoundSource* ui = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::UI, true, false, false);
  const double full = Level();
  ASSERT_GT(full, 0.05);
  m_Sound->SetVolume(SoundSourceType::UI, 0.5f);
  EXPECT_FLOAT_EQ(m_Sound->GetVolume(SoundSourceType::UI), 0.5f);
  EXPECT_FLOAT_EQ(ui->GetVolume(), 0.5f);
  EXPECT_NEAR(Level() / full, 0.5, 0.005);
  m_Sound->DestroySource(ui);
  SoundSource* later = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::UI, true, false, false);
  EXPECT_NEAR(Level() / full, 0.5, 0.005);
  m_Sound->DestroySource(later);
  m_Sound->PlaySound(File("tone.wav"), SoundSourceType::MainScene, true, false, false);
  EXPECT_NEAR(Level() / full, 1.0, 0.005);
  m_Sound->DestroySource(SoundSourceType::MainScene);
  // A source's own volume lasts until it plays again; playing again starts
  // over on one channel (the old one, left playing, would loop for ever).
  SoundSource* own = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::UI, true, false, false);
  own->SetVolume(0.25f);
  EXPECT_FLOAT_EQ(own->GetVolume(), 0.25f);
  own->Play();
  EXPECT_FLOAT_EQ(own->GetVolume(), 0.5f);
  EXPECT_EQ(m_Sound->GetSystem()->GetPlayingChannels(), 1);
  EXPECT_NEAR(Level() / full, 0.5, 0.005);
  // Numbers that are no type.
  m_Sound->SetVolume(SoundSourceType::TYPE(7), 0.1f);
  EXPECT_FLOAT_EQ(m_Sound->GetVolume(SoundSourceType::TYPE(7)), 1.0f);
  EXPECT_FLOAT_EQ(m_Sound->GetVolume(SoundSourceType::TYPE(-1)), 1.0f);
}

TEST_F(SoundManagerTest, TheBackgroundResumesOnlyWhatItPaused) {
  SoundSource* a = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::UI, true, false, false);
  SoundSource* b = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::UI, true, false, false);
  const double both = Level();
  m_Sound->PauseAll();
  EXPECT_EQ(Level(), 0.0);
  m_Sound->ContinueAll();
  EXPECT_NEAR(Level() / both, 1.0, 0.005);
  a->SetPause(true);
  const double one = Level();
  EXPECT_NEAR(one / both, 0.5, 0.005);
  m_Sound->onEnterBackground();
  EXPECT_EQ(Level(), 0.0);
  m_Sound->onEnterForeground();
  EXPECT_TRUE(Paused(a));
  EXPECT_FALSE(Paused(b));
  EXPECT_NEAR(Level() / one, 1.0, 0.005);
}

// The background list once kept the sources that Clear deleted: the next
// source, made in the same memory, was resumed against the script's will.
TEST_F(SoundManagerTest, ClearForgetsTheSourcesTheBackgroundPaused) {
  m_Sound->PlaySound(File("tone.wav"), SoundSourceType::UI, true, false, false);
  m_Sound->onEnterBackground();
  m_Sound->Clear();
  EXPECT_EQ(m_Sound->GetBufferCount(), 0u);
  SoundSource* next = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::UI, true, false, false);
  next->SetPause(true);
  m_Sound->onEnterForeground();
  EXPECT_TRUE(Paused(next));
  // A destroyed source leaves the list too.
  next->SetPause(false);
  m_Sound->onEnterBackground();
  m_Sound->DestroySource(next);
  SoundSource* other = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::UI, true, false, false);
  other->SetPause(true);
  m_Sound->onEnterForeground();
  EXPECT_TRUE(Paused(other));
}

// Destroying a buffer that sources hold once left them playing freed memory.
TEST_F(SoundManagerTest, DestroyingAHeldBufferStopsItsSources) {
  SoundSource* source = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::UI, true, false, false);
  ASSERT_GT(Level(), 0.05);
  m_Sound->DestroyBuffer(source->GetBuffer());
  EXPECT_EQ(m_Sound->GetBufferCount(), 0u);
  EXPECT_EQ(source->GetBuffer(), nullptr);
  EXPECT_EQ(source->GetState(), SoundSource::kReady);
  EXPECT_EQ(Level(), 0.0);
  EXPECT_FALSE(source->Play());
  m_Sound->DestroyBuffer(nullptr);
  source->SetLoop(true);
  source->SetPos(Vector3(1, 2, 3));
  m_Sound->Update();
}

TEST_F(SoundManagerTest, ThreeDSourcesFadeWithDistanceAndPanToTheirSide) {
  auto level = [&](const Vector3& at, int channel) {
    SoundSource* s = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::Fight, at, true, false, false);
    EXPECT_TRUE(s->Is3DMode());
    const double rms = Level(channel);
    m_Sound->DestroySource(s);
    return rms;
  };
  const double near = level(Vector3(0, 0, 2), -1);
  const double far = level(Vector3(0, 0, 40), -1);
  EXPECT_GT(near, 0.01);
  EXPECT_LT(far, near * 0.5);
  EXPECT_GT(level(Vector3(5, 0, 1), 1), 2 * level(Vector3(5, 0, 1), 0));
  EXPECT_GT(level(Vector3(-5, 0, 1), 0), 2 * level(Vector3(-5, 0, 1), 1));
  // Past the listener the same source is on the other side.
  m_Sound->SetListenerPos(Vector3(10, 0, 0));
  EXPECT_EQ(m_Sound->GetListenerPos().x, 10.0f);
  EXPECT_GT(level(Vector3(5, 0, 1), 0), 2 * level(Vector3(5, 0, 1), 1));
  // A moving source follows.
  SoundSource* moving = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::Fight, Vector3(15, 0, 1), true, false, false);
  moving->SetPos(Vector3(5, 0, 1));
  EXPECT_GT(Level(0), 2 * Level(1));
  // A 2D source stays at the listener wherever it is told to be.
  m_Sound->DestroySource(moving);
  SoundSource* flat = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::UI, true, false, false);
  EXPECT_FALSE(flat->Is3DMode());
  flat->SetPos(Vector3(-50, 0, 0));
  EXPECT_NEAR(Level(0) / Level(1), 1.0, 0.01);
}

TEST_F(SoundManagerTest, StreamsAndSoundsInAPackagePlayThroughTheFileSystem) {
  ASSERT_EQ(FileSystem::Instance(), nullptr);
  std::unique_ptr<FileSystem> files(new FileSystem());
  ASSERT_TRUE(files->Create(m_Dir.Path() + "/", "sounds", FileVersion(1, 0, 0, 0)));
  auto add = [&](const std::string& path, const std::string& bytes) {
    FILEHEADINFO info;
    info.m_OriginalSize = uint32_t(bytes.size());
    PathTreeNode* node = nullptr;
    ASSERT_TRUE(files->AddFile(path, info, bytes.data(), node));
  };
  Tone ogg;
  ogg.format = EngineTest::SoundFormat::Ogg;
  ogg.seconds = 2.0;
  const std::string oggBytes = EngineTest::ToneBytes(ogg);
  add("sfx/tone.ogg", oggBytes);
  add("sfx/cut.ogg", oggBytes.substr(0, 30));
  add("sfx/noise.wav", "RIFF....WAVEfmt but nothing a decoder can use");
  ASSERT_TRUE(files->Save());
  ASSERT_TRUE(files->Load(m_Dir.Path() + "/", "sounds", FileVersion::ms_InvalidFileVersion));

  // Off, files are read by path from the disk: the package is not seen.
  testing::internal::CaptureStderr();
  EXPECT_EQ(m_Sound->PlaySound("sfx/tone.ogg", SoundSourceType::UI, false, false, true), nullptr);
  m_Sound->SetUsePackageFile(true);
  SoundSource* whole = m_Sound->PlaySound("sfx/tone.ogg", SoundSourceType::UI, false, false, false);
  EXPECT_EQ(m_Sound->PlaySound("sfx/cut.ogg", SoundSourceType::UI, false, false, true), nullptr);
  EXPECT_EQ(m_Sound->PlaySound("sfx/noise.wav", SoundSourceType::UI, false, true, true), nullptr);
  EXPECT_EQ(m_Sound->PlaySound("sfx/none.wav", SoundSourceType::UI, false, true, true), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("sound: sfx/cut.ogg is not a sound file that can be decoded"), std::string::npos) << log;
  // A file that is nowhere is a name warned of, with where it was looked for.
  EXPECT_NE(log.find("warning: no sound file 'sfx/tone.ogg'; looked for on disk\n"), std::string::npos) << log;
  EXPECT_NE(log.find("warning: no sound file 'sfx/none.wav'; looked for in the packages, then on disk\n"),
            std::string::npos)
      << log;
  ASSERT_NE(whole, nullptr);
  EXPECT_GT(Level(), 0.05);
  m_Sound->DestroySource(whole);
  m_Sound->ReleaseUnusedSound();

  // A stream keeps its file open while it plays and lets it go with its
  // buffer.
  SoundSource* stream = m_Sound->PlaySound("sfx/tone.ogg", SoundSourceType::UI, false, true, true);
  ASSERT_NE(stream, nullptr);
  EXPECT_GT(Level(), 0.05);
  EXPECT_FALSE(files->Unload());
  m_Sound->Clear();
  EXPECT_TRUE(files->Unload());
}

// A stream from a package reads its entry as it plays, not whole before
// the first buffer: a song whose stored bytes are damaged behind its start
// plays that start (read whole, it would not even open), and a short one
// loops by reading its entry again from the top.
TEST_F(SoundManagerTest, AStreamFromAPackageReadsItsEntryAsItPlays) {
  std::unique_ptr<FileSystem> files(new FileSystem());
  ASSERT_TRUE(files->Create(m_Dir.Path() + "/", "songs", FileVersion(1, 0, 0, 0)));
  // Full-scale noise: deflate keeps it in stored blocks, so that a block
  // header read from the damage is one there is no type of.
  std::vector<int32_t> noise(48000);
  uint32_t x = 7;
  for (int32_t& sample : noise) {
    x = x * 1103515245u + 12345u;
    sample = int32_t(int16_t(x >> 16));
  }
  const std::string song = EngineTest::PcmBytes(EngineTest::PcmContainer::Wav, 16, noise);
  Tone beep;
  beep.seconds = 0.2;
  const std::string loop = EngineTest::ToneBytes(beep);
  for (const auto& [path, bytes] : {std::pair<std::string, std::string>{"music/song.wav", song}, {"sfx/loop.wav", loop}}) {
    FILEHEADINFO info;
    info.m_OriginalSize = uint32_t(bytes.size());
    PathTreeNode* node = nullptr;
    ASSERT_TRUE(files->AddFile(path, info, bytes.data(), node));
  }
  ASSERT_TRUE(files->Save());
  const FILEHEADINFO stored = files->GetPathTreeNode("music/song.wav")->m_FileHeadInfo;
  ASSERT_TRUE(files->Unload());
  std::string package = EngineTest::ReadFile(File("songs.pkg"));
  std::fill(package.begin() + long(stored.m_Offset + stored.m_Size / 2),
            package.begin() + long(stored.m_Offset + stored.m_Size), '\xFF');
  m_Dir.Write("songs.pkg", package);
  ASSERT_TRUE(files->Load(m_Dir.Path() + "/", "songs", FileVersion::ms_InvalidFileVersion));
  m_Sound->SetUsePackageFile(true);

  SoundSource* damaged = m_Sound->PlaySound("music/song.wav", SoundSourceType::MainScene, false, true, false);
  ASSERT_NE(damaged, nullptr);
  EXPECT_GT(Level(), 0.1);
  m_Sound->DestroySource(damaged);

  SoundSource* looping = m_Sound->PlaySound("sfx/loop.wav", SoundSourceType::UI, true, true, false);
  ASSERT_NE(looping, nullptr);
  for (int pass = 0; pass < 6; ++pass) {
    m_Sound->Update();
    EXPECT_GT(Level(), 0.05) << "pass " << pass;
  }
  m_Sound->Clear();
  EXPECT_TRUE(files->Unload());
}

TEST_F(SoundManagerTest, PreloadingOnAnotherThreadFillsTheSameCache) {
  std::vector<std::thread> threads;
  SoundBuffer* loaded[4] = {};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { loaded[i] = m_Sound->CreateBuffer(File("tone.wav"), false); });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(m_Sound->GetBufferCount(), 1u);
  for (SoundBuffer* b : loaded) EXPECT_EQ(b, m_Sound->FindBuffer(File("tone.wav")));
  SoundSource* source = m_Sound->PlaySound(File("tone.wav"), SoundSourceType::UI, false, false, true);
  EXPECT_EQ(source->GetBuffer(), loaded[0]);
}

TEST(SilentSoundManager, WithoutADeviceTheGameRunsOnSilently) {
  EngineTest::TempDir dir;
  ASSERT_TRUE(EngineTest::WriteTone(dir.File("a.wav"), Tone()));
  SoundManager sound;
  // Before the sound system starts nothing plays, and nothing breaks.
  testing::internal::CaptureStderr();
  EXPECT_EQ(sound.PlaySound(dir.File("a.wav"), SoundSourceType::UI, false, false, true), nullptr);
  sound.Update();
  sound.onEnterBackground();
  EXPECT_FALSE(sound.Init(Platform::SoundSystem::Output::None));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("sound: no audio device"), std::string::npos);
  SoundSource* once = sound.PlaySound(dir.File("a.wav"), SoundSourceType::UI, false, false, true);
  SoundSource* loop = sound.PlaySound(dir.File("a.wav"), SoundSourceType::UI, Vector3(1, 0, 0), true, true, false);
  ASSERT_TRUE(once && loop);
  SoundSource* bare = sound.CreateSource(SoundSourceType::Fight, true, false);
  EXPECT_FALSE(bare->Play());
  sound.SetVolume(SoundSourceType::UI, 0.5f);
  sound.SetListenerPos(Vector3(1, 1, 1));
  sound.onEnterBackground();
  sound.onEnterForeground();
  sound.Update();
  EXPECT_FALSE(sound.HasSource(once));
  EXPECT_EQ(loop->GetState(), SoundSource::kPlaying);
  EXPECT_FLOAT_EQ(loop->GetVolume(), 0.5f);
}

// --- the script API and the framework --------------------------------------

class SoundScriptTest : public FrameworkTest::Fixture {};

TEST_F(SoundScriptTest, ScriptsPlayAndDestroyByOverload) {
  MakeApp();
  EngineTest::TempDir dir;
  ASSERT_TRUE(EngineTest::WriteTone(dir.File("a.wav"), Tone()));
  ASSERT_TRUE(SoundManager::Instance()->Init(Platform::SoundSystem::Output::Loopback));
  ASSERT_EQ(Run("file = '" + dir.File("a.wav") + "'"), "");
  EXPECT_EQ(Eval("SoundSourceType.Count"), "4");
  EXPECT_EQ(Eval("SoundSourceType.UI"), "3");
  ASSERT_EQ(Run(R"(
    local sm = SoundManager.Instance()
    flat = sm:PlaySound(file, SoundSourceType.UI, false, false, false)
    spatial = sm:PlaySound(file, SoundSourceType.Fight, Vector3(1, 2, 3), true, false, false)
    rec(flat:Is3DMode(), spatial:Is3DMode(), spatial.Type, sm:PlaySound('missing.wav', 0, false, false, true))
    spatial.Volume = 0.25
    rec(spatial.Volume, sm:GetVolume(SoundSourceType.Fight))
    sm:SetListenerPos(Vector3(4, 5, 6))
    rec(sm:GetListenerPos().y)
    sm:DestroySource(SoundSourceType.Fight)
    sm:DestroySource(flat)
  )"), "");
  EXPECT_EQ(Calls(), "false,true,2,nil;0.25,1;5");
  EXPECT_EQ(SoundManager::Instance()->GetSourceCount(), 0u);
  EXPECT_NE(Run("flat_type = SoundManager.Instance():CreateSource(1, false, true).Type; "
                "SoundManager.Instance():CreateSource(1, false, true).Type = 2"), "");
  EXPECT_EQ(Eval("flat_type"), "1");
  // A source the update released is gone for the script too.
  ASSERT_EQ(Run("click = SoundManager.Instance():PlaySound(file, SoundSourceType.UI, false, false, true)"), "");
  SoundManager::Instance()->GetSystem()->RenderSamples(std::vector<float>(2 * 44100).data(), 44100);
  SoundManager::Instance()->Update();
  EXPECT_NE(Run("click:Stop()").find("Trying to use a destroyed object of class 'SoundSource'"), std::string::npos);
}

TEST_F(SoundScriptTest, TheFrameworkUpdatesSoundAndPausesItInTheBackground) {
  MakeAppWithWindow();
  if (IsSkipped()) return;
  SoundManager* sound = SoundManager::Instance();
  ASSERT_NE(sound->GetSystem(), nullptr);  // started by Init, with or without a device
  EngineTest::TempDir dir;
  ASSERT_TRUE(EngineTest::WriteTone(dir.File("a.wav"), Tone()));
  SoundSource* music = sound->PlaySound(dir.File("a.wav"), SoundSourceType::MainScene, true, true, false);
  ASSERT_NE(music, nullptr);
  m_App->OnEnterBackground();
  bool paused = false;
  EXPECT_TRUE(music->GetChannel().GetPaused(&paused) && paused);
  m_App->OnEnterForeground();
  EXPECT_TRUE(music->GetChannel().GetPaused(&paused) && !paused);
  sound->PlaySound(dir.File("a.wav"), SoundSourceType::UI, false, false, true);
  for (int i = 0; i < 3 && sound->GetSourceCount() > 1; ++i) {
    if (sound->GetSystem()->HasOutput()) usleep(300000);  // a real device plays in real time
    m_App->RunFrame();
  }
  EXPECT_EQ(sound->GetSourceCount(), 1u);
}

}  // namespace
