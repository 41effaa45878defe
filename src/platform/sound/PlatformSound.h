// The sound system the framework's SoundManager plays through: a fixed set
// of channels (OpenAL sources) that play sounds decoded whole into one
// buffer, or streams decoded while they play into a few queued buffers, with
// pause, volume, loop and 3D attributes, one listener and optional file
// callbacks. OpenAL mixes, resamples and pans; nothing here mixes.
//
// Coordinates are the engine's: left-handed, x to the right, y up, z away
// from the viewer (the listener looks along +z by default).
//
// Without an audio device the system still runs, silently: sounds are
// checked (their headers are read) but not decoded, and a channel plays for
// no time at all unless it loops. Games run the same with or without sound.
//
// Threads: CreateSound and CreateStream may run on any thread (the
// background preloader uses them); everything else belongs to one thread,
// the one that runs the frame. Every sound must be released before the
// system is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneMutex.h"
#include "CorvaneVector.h"
#include "PlatformSoundDecoder.h"

namespace Platform {

class SoundSystem;

class Sound {
 public:
  bool IsStream() const { return m_Stream; }
  int GetChannels() const { return m_Channels; }
  int GetFrequency() const { return m_Frequency; }

  // Playing modes. Like a sound's default settings they apply to the
  // channels started after the change, not to those already playing.
  bool GetLoop() const { return m_Loop; }
  void SetLoop(bool loop) { m_Loop = loop; }
  bool Is3D() const { return m_3D; }
  void Set3D(bool on) { m_3D = on; }
  // Distances of the inverse-distance attenuation: full volume up to `min`,
  // no further attenuation past `max`.
  void Set3DMinMaxDistance(float min, float max);
  float GetMinDistance() const { return m_MinDistance; }
  float GetMaxDistance() const { return m_MaxDistance; }

  // Stops the channels playing it and frees it. The thread that made a
  // sound may also release it there as long as it was never played.
  void Release();

 private:
  friend class SoundSystem;
  friend struct std::default_delete<Sound>;
  Sound(SoundSystem* system, bool stream) : m_System(system), m_Stream(stream) {}
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  static constexpr int kStreamBuffers = 4;

  SoundSystem* m_System;
  bool m_Stream;
  bool m_Loop = false;
  bool m_3D = false;
  float m_MinDistance = 1.0f;
  float m_MaxDistance = 10000.0f;
  int m_Channels = 0;
  int m_Frequency = 0;
  bool m_Played = false;      // ever started on a channel
  unsigned int m_Buffer = 0;  // a whole sound's samples
  // A stream: its decoder, its queue of buffers and the one channel that
  // plays it (a stream has one read position, so it plays once at a time).
  std::unique_ptr<SoundDecoder> m_Decoder;
  unsigned int m_StreamBuffers[kStreamBuffers] = {};
  int m_Slot = -1;
};

// A handle to one playing channel. It goes stale when the channel ends, is
// stopped or is taken for another sound; every operation on a stale handle
// answers false and does nothing.
class Channel {
 public:
  Channel() = default;

  // A handle that was never given a channel.
  bool IsNull() const { return m_System == nullptr; }
  bool IsValid() const;
  // True while the channel plays or is paused.
  bool IsPlaying() const;
  bool Stop();
  bool SetPaused(bool paused);
  bool GetPaused(bool* paused) const;
  // 0 to 1; values outside are clamped.
  bool SetVolume(float volume);
  bool GetVolume(float* volume) const;
  // Position and velocity of a 3D channel (null leaves the value as it is).
  bool Set3DAttributes(const Corvane::Vector3* position, const Corvane::Vector3* velocity);

 private:
  friend class SoundSystem;
  Channel(SoundSystem* system, int index, uint32_t generation)
      : m_System(system), m_Index(index), m_Generation(generation) {}

  SoundSystem* m_System = nullptr;
  int m_Index = -1;
  uint32_t m_Generation = 0;
};

class SoundSystem {
 public:
  static constexpr int kMaxChannels = 32;

  // Device: the default audio output. Loopback: no output at all; the
  // caller pulls the mix with RenderSamples (offline rendering, tests).
  // None: silent, as when no device is there.
  enum class Output { Device, Loopback, None };
  static constexpr int kLoopbackFrequency = 44100;

  SoundSystem();
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // Makes `channels` channels (at most kMaxChannels) on the output. False
  // when the output cannot be opened: the system then runs silently.
  bool Init(int channels, Output output = Output::Device);
  bool IsInitialised() const { return m_Initialised; }
  bool HasOutput() const;

  // Doppler scale, units per metre and roll-off of every 3D channel.
  void Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
  // The listener's position, velocity and orientation (forward and up);
  // null keeps the value set before. The default listens from the origin
  // along +z with +y up.
  void Set3DListenerAttributes(const Corvane::Vector3* position, const Corvane::Vector3* velocity,
                               const Corvane::Vector3* forward, const Corvane::Vector3* up);

  // Files are read through `callbacks` (copied) from now on; null reads
  // plain files by path.
  void SetFileSystem(const SoundFileCallbacks* callbacks);

  // A sound decoded whole, or a stream opened for decoding while it plays.
  // Null with a reason in `error` when the file cannot be read or decoded;
  // `missing`, when given, tells whether it was not found at all.
  Sound* CreateSound(const std::string& name, std::string* error, bool* missing = nullptr);
  Sound* CreateStream(const std::string& name, std::string* error, bool* missing = nullptr);

  // Starts `sound` on a free channel (when none is free, on the one that
  // started longest ago), paused when asked. A stale handle on failure.
  Channel PlaySound(Sound* sound, bool paused);

  // Once a frame: refills the streams and retires the channels that ended.
  void Update();

  // Loopback output only: mixes the next `frames` frames of interleaved
  // stereo floats into `out`.
  bool RenderSamples(float* out, int frames);

  // Channels currently playing or paused.
  int GetPlayingChannels() const;

 private:
  friend class Sound;
  friend class Channel;
  struct Slot;
  struct Device;

  Sound* Create(const std::string& name, bool stream, std::string* error, bool* missing);
  void ReleaseSound(Sound* sound);
  Slot* Find(const Channel& channel) const;
  int ChooseSlot(Sound* sound) const;
  void StopSlot(int index);
  bool FillStreamBuffer(Slot& slot, unsigned int buffer);
  void StartStream(int index);
  void UpdateStream(int index);
  void ApplyListener();

  std::unique_ptr<Device> m_Device;
  std::vector<Slot> m_Slots;
  bool m_Initialised = false;
  float m_Rolloff = 1.0f;
  uint64_t m_PlayCounter = 0;
  Corvane::Vector3 m_ListenerPosition;
  Corvane::Vector3 m_ListenerVelocity;
  Corvane::Vector3 m_ListenerForward{0.0f, 0.0f, 1.0f};
  Corvane::Vector3 m_ListenerUp{0.0f, 1.0f, 0.0f};
  // Read by CreateSound on other threads.
  mutable Corvane::Mutex m_FileLock;
  bool m_UseFileCallbacks = false;
  SoundFileCallbacks m_FileCallbacks{};
  std::vector<int16_t> m_StreamScratch;
};

}  // namespace Platform
