// Sound effects and music. SoundManager keeps a cache of loaded sounds
// (SoundBuffer, one per file name, counted by the sources that hold it) and
// the list of sources (SoundSource, one channel each). Every source has a
// sound type, and each type a volume that scripts change for all its
// sources at once. The framework creates the manager, starts the sound
// system in its Init, updates it each frame and pauses it while the window
// is in the background.
//
// Threads: everything runs on the main thread except CreateBuffer, which the
// background preloader may call from a pool thread to fill the cache:
//
//   SoundManager::Instance()->CreateBuffer(file, stream);  // result unused
//
// The cache is locked and the file is decoded outside the lock, so the
// frame never waits for a decode. A buffer pointer a pool thread gets back
// must not be used there: the main thread may release it at any time.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "CorvaneMemoryObject.h"
#include "CorvaneMutex.h"
#include "CorvaneSingleton.h"
#include "CorvaneVector.h"
#include "PlatformSound.h"

namespace Corvane {

class SoundSourceType {
 public:
  // Scripts pass these numbers only (Count standing for no type); the fixed
  // type keeps any int from engine code a valid TYPE, and the manager treats
  // those outside 0 to 3 as no type.
  enum TYPE : int32_t { MainScene = 0, FightScene = 1, Fight = 2, UI = 3, Count = 4 };
  friend constexpr bool IsEnumValue(TYPE, long long v) { return v >= MainScene && v <= Count; }
};

class SoundBuffer : public MemoryObject {
 public:
  // Takes the sound; releases it when deleted.
  explicit SoundBuffer(Platform::Sound* sound) : m_Sound(sound) {}
  ~SoundBuffer() override;
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  Platform::Sound* GetSound() const { return m_Sound; }
  // The sources that hold the buffer.
  int32_t GetUseCount() const { return m_UseCount; }

 private:
  friend class SoundSource;
  Platform::Sound* m_Sound;
  int32_t m_UseCount = 0;
};

class SoundSource : public MemoryObject {
 public:
  enum State : int32_t { kPlaying = 0, kReady = 1, kFinished = 2 };

  SoundSource(SoundSourceType::TYPE type, bool is3D, bool autoRelease);
  // Stops the channel and gives the buffer back.
  ~SoundSource() override;
  SoundSource(const SoundSource&) = delete;
  SoundSource& operator=(const SoundSource&) = delete;

  SoundSourceType::TYPE GetType() const { return m_Type; }
  bool Is3DMode() const { return m_3D; }
  // Starts the buffer from its beginning (a channel already held is stopped
  // first) at the type's volume. False without a buffer or a channel.
  bool Play();
  void Stop();
  void SetPause(bool pause);
  // The buffer's loop mode, taken by the next Play.
  void SetLoop(bool loop);
  // The channel's volume (0 without one); setting it changes the channel
  // only, the next Play starts at the type's volume again.
  float GetVolume() const;
  void SetVolume(float volume);
  void SetPos(const Vector3& position);

  // Holds `buffer` (null lets go) and sets its 2D or 3D mode; ready to play.
  void SetBuffer(SoundBuffer* buffer);
  SoundBuffer* GetBuffer() const { return m_Buffer; }
  int32_t GetState() const { return m_State; }
  bool IsAutoRelease() const { return m_AutoRelease; }
  const Vector3& GetPos() const { return m_Position; }
  const Platform::Channel& GetChannel() const { return m_Channel; }

 private:
  friend class SoundManager;
  void DropChannel();

  SoundBuffer* m_Buffer = nullptr;
  Platform::Channel m_Channel;
  SoundSourceType::TYPE m_Type;
  int32_t m_State = kReady;
  bool m_3D;
  bool m_AutoRelease;
  Vector3 m_Position;
  bool m_Release = false;
};

class SoundManager : public Singleton<SoundManager>, public MemoryObject {
 public:
  static constexpr int kChannelCount = 32;
  // Attenuation of 3D sources: full volume within the near distance, no
  // further attenuation past the far one.
  static constexpr float kMinDistance = 0.5f;
  static constexpr float kMaxDistance = 500.0f;
  static constexpr float kDopplerScale = 1.0f;
  static constexpr float kDistanceFactor = 1.0f;
  static constexpr float kRolloffScale = 0.2f;

  SoundManager();
  // Clear, then the sound system.
  ~SoundManager() override;
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Starts the sound system on the audio device (or the loopback output).
  // False when there is no device: the game then runs silently and every
  // call stays safe.
  bool Init() { return Init(Platform::SoundSystem::Output::Device); }
  bool Init(Platform::SoundSystem::Output output);
  // Once a frame: lets the sound system work, marks the sources that ended
  // as finished and deletes those set for automatic release.
  void Update();
  // Stops and deletes every source and buffer.
  void Clear();
  // Deletes the cached buffers no source holds.
  void ReleaseUnusedSound();

  // The cached buffer of `file`, else a new one (decoded whole, or opened
  // as a stream); null, with a log line, when the file cannot be played.
  // Any thread (see the head of this file).
  SoundBuffer* CreateBuffer(const std::string& file, bool stream);
  // Deletes a cached buffer; the sources that hold it stop and let it go.
  void DestroyBuffer(SoundBuffer* buffer);

  SoundSource* CreateSource(SoundSourceType::TYPE type, bool is3D, bool autoRelease);
  // Only sources of this manager; a source of no one is left alone.
  void DestroySource(SoundSource* source);
  void DestroySource(SoundSourceType::TYPE type);

  // Loads (or reuses) the buffer and starts a 2D source, or a 3D one at
  // `position`. Null when the file cannot be played; the source is returned
  // even when no channel could start it.
  SoundSource* PlaySound(const std::string& file, SoundSourceType::TYPE type, bool loop, bool stream,
                         bool autoRelease);
  SoundSource* PlaySound(const std::string& file, SoundSourceType::TYPE type, const Vector3& position, bool loop,
                         bool stream, bool autoRelease);

  void PauseAll();
  void ContinueAll();
  // Pauses the playing sources and remembers them; resumes those only, so a
  // source the game paused itself stays paused.
  void onEnterBackground();
  void onEnterForeground();

  Vector3& GetListenerPos() { return m_ListenerPos; }
  void SetListenerPos(const Vector3& position);

  // The volume of a sound type (1 for a number that is no type); setting it
  // changes the playing sources of that type too.
  float GetVolume(SoundSourceType::TYPE type) const;
  void SetVolume(SoundSourceType::TYPE type, float volume);

  // Reads sound files through the engine's file system (packages, disk,
  // zip) when on, as plain files when off.
  void SetUsePackageFile(bool on);

  Platform::SoundSystem* GetSystem() const { return m_System.get(); }
  size_t GetSourceCount() const { return m_Sources.size(); }
  size_t GetBufferCount() const;
  // The cached buffer of `file`, or null.
  SoundBuffer* FindBuffer(const std::string& file) const;
  bool HasSource(const SoundSource* source) const;

 private:
  void DeleteSource(SoundSource* source);
  static bool IsType(int32_t type) { return type >= 0 && type < SoundSourceType::Count; }

  std::unique_ptr<Platform::SoundSystem> m_System;
  mutable Mutex m_BufferLock;  // the cache: the preloader fills it from a pool thread
  std::map<std::string, SoundBuffer*> m_Buffers;
  std::list<SoundSource*> m_Sources;
  std::list<SoundSource*> m_BackgroundList;
  float m_Volumes[SoundSourceType::Count];
  Vector3 m_ListenerPos;
  bool m_UsePackageFile = false;
};

}  // namespace Corvane
