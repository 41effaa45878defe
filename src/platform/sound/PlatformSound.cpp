#include "PlatformSound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>

namespace Platform {

namespace {

const char* const kNoBuffer = "could not get a sound buffer";

// Frames per queued stream buffer, and how many are queued: at 44.1 kHz
// about 1.5 s of sound stays ahead of the frame that refills it.
constexpr int64_t kStreamBufferFrames = 16384;

// Speed of sound in metres per second, scaled by the distance factor.
constexpr float kSpeedOfSound = 343.3f;

ALenum FormatOf(int channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card the libraries below OpenAL Soft say so at length
// (ten lines) before the engine's own line does: each is kept quiet through
// its own switch, OpenAL Soft's log level (unless the user set one) and
// ALSA's error handler. Before the first device opens, as OpenAL Soft reads
// its level once.
void QuietenLibraries() {
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  snd_lib_error_set_handler(&IgnoreAlsaError);
}

// The engine's left-handed coordinates in OpenAL's right-handed ones.
void ToAL(const Corvane::Vector3& v, ALfloat* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

}  // namespace

// One channel: its OpenAL source (0 when the system is silent) and what it
// plays. The generation grows whenever the slot starts a new sound, so that
// handles to what it played before go stale.
struct SoundSystem::Slot {
  ALuint source = 0;
  uint32_t generation = 0;
  Sound* sound = nullptr;
  bool active = false;
  bool paused = false;
  bool loop = false;
  bool is3D = false;
  bool streamEnded = false;
  float volume = 1.0f;
  uint64_t started = 0;
};

struct SoundSystem::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  bool spatialize = false;

  ~Device() {
    if (context) {
      if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  bool Open(Output output) {
    if (output == Output::None) return false;
    if (output == Output::Loopback) {
      auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
      render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
      if (!open || !render) return false;
      device = open(nullptr);
      if (!device) return false;
      // Plain stereo: no head-related filtering and no limiter, so that what
      // comes out is the sources' gains and pans alone.
      const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                   ALC_FREQUENCY, kLoopbackFrequency, ALC_HRTF_SOFT, ALC_FALSE,
                                   ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
      context = alcCreateContext(device, attributes);
    } else {
      QuietenLibraries();
      device = alcOpenDevice(nullptr);
      if (!device) return false;
      context = alcCreateContext(device, nullptr);
    }
    if (!context || !alcMakeContextCurrent(context)) return false;
    spatialize = alIsExtensionPresent("AL_SOFT_source_spatialize") == AL_TRUE;
    return true;
  }
};

// --- sounds ----------------------------------------------------------------

Sound::~Sound() {
  if (m_Buffer) alDeleteBuffers(1, &m_Buffer);
  if (m_StreamBuffers[0]) alDeleteBuffers(kStreamBuffers, m_StreamBuffers);
}

void Sound::Set3DMinMaxDistance(float min, float max) {
  m_MinDistance = min > 0.0f ? min : 0.0f;
  m_MaxDistance = max > m_MinDistance ? max : m_MinDistance;
}

void Sound::Release() { m_System->ReleaseSound(this); }

// --- channels --------------------------------------------------------------

bool Channel::IsValid() const { return m_System && m_System->Find(*this); }

bool Channel::IsPlaying() const { return IsValid(); }

bool Channel::Stop() {
  if (!IsValid()) return false;
  m_System->StopSlot(m_Index);
  return true;
}

bool Channel::SetPaused(bool paused) {
  SoundSystem::Slot* slot = m_System ? m_System->Find(*this) : nullptr;
  if (!slot) return false;
  if (slot->paused == paused) return true;
  slot->paused = paused;
  if (!slot->source) return true;
  ALint state = AL_STOPPED;
  alGetSourcei(slot->source, AL_SOURCE_STATE, &state);
  if (paused) {
    if (state == AL_PLAYING) alSourcePause(slot->source);
  } else if (state == AL_PAUSED || state == AL_INITIAL) {
    alSourcePlay(slot->source);
  }
  // A source that stopped meanwhile has ended: the next update retires it
  // (or goes on with a stream that ran dry).
  return true;
}

bool Channel::GetPaused(bool* paused) const {
  const SoundSystem::Slot* slot = m_System ? m_System->Find(*this) : nullptr;
  if (!slot || !paused) return false;
  *paused = slot->paused;
  return true;
}

bool Channel::SetVolume(float volume) {
  SoundSystem::Slot* slot = m_System ? m_System->Find(*this) : nullptr;
  if (!slot) return false;
  if (!(volume >= 0.0f)) volume = 0.0f;  // NaN too
  if (volume > 1.0f) volume = 1.0f;
  slot->volume = volume;
  if (slot->source) alSourcef(slot->source, AL_GAIN, volume);
  return true;
}

bool Channel::GetVolume(float* volume) const {
  const SoundSystem::Slot* slot = m_System ? m_System->Find(*this) : nullptr;
  if (!slot || !volume) return false;
  *volume = slot->volume;
  return true;
}

bool Channel::Set3DAttributes(const Corvane::Vector3* position, const Corvane::Vector3* velocity) {
  SoundSystem::Slot* slot = m_System ? m_System->Find(*this) : nullptr;
  if (!slot) return false;
  // A 2D channel plays at the listener whatever its position.
  if (!slot->source || !slot->is3D) return true;
  ALfloat v[3];
  if (position) {
    ToAL(*position, v);
    alSourcefv(slot->source, AL_POSITION, v);
  }
  if (velocity) {
    ToAL(*velocity, v);
    alSourcefv(slot->source, AL_VELOCITY, v);
  }
  return true;
}

// --- the system ------------------------------------------------------------

SoundSystem::SoundSystem() = default;

SoundSystem::~SoundSystem() {
  for (size_t i = 0; i < m_Slots.size(); ++i) {
    StopSlot(int(i));
    if (m_Slots[i].source) alDeleteSources(1, &m_Slots[i].source);
  }
  m_Device.reset();
}

bool SoundSystem::Init(int channels, Output output) {
  if (m_Initialised) return HasOutput();
  m_Initialised = true;
  m_Slots.assign(size_t(std::clamp(channels, 1, kMaxChannels)), Slot());
  m_Device.reset(new Device());
  if (!m_Device->Open(output)) {
    m_Device.reset();
    return false;
  }
  for (Slot& slot : m_Slots) {
    ALuint source = 0;
    alGenSources(1, &source);
    // A source the device refuses leaves that channel silent.
    if (source && alIsSource(source)) slot.source = source;
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  ApplyListener();
  return true;
}

bool SoundSystem::HasOutput() const { return m_Device != nullptr; }

void SoundSystem::Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) {
  m_Rolloff = rolloffScale > 0.0f ? rolloffScale : 0.0f;
  if (!m_Device) return;
  alDopplerFactor(dopplerScale > 0.0f ? dopplerScale : 0.0f);
  if (distanceFactor > 0.0f) alSpeedOfSound(kSpeedOfSound * distanceFactor);
}

void SoundSystem::Set3DListenerAttributes(const Corvane::Vector3* position, const Corvane::Vector3* velocity,
                                          const Corvane::Vector3* forward, const Corvane::Vector3* up) {
  if (position) m_ListenerPosition = *position;
  if (velocity) m_ListenerVelocity = *velocity;
  if (forward) m_ListenerForward = *forward;
  if (up) m_ListenerUp = *up;
  ApplyListener();
}

void SoundSystem::ApplyListener() {
  if (!m_Device) return;
  ALfloat v[3];
  ToAL(m_ListenerPosition, v);
  alListenerfv(AL_POSITION, v);
  ToAL(m_ListenerVelocity, v);
  alListenerfv(AL_VELOCITY, v);
  ALfloat orientation[6];
  ToAL(m_ListenerForward, orientation);
  ToAL(m_ListenerUp, orientation + 3);
  alListenerfv(AL_ORIENTATION, orientation);
}

void SoundSystem::SetFileSystem(const SoundFileCallbacks* callbacks) {
  Corvane::ScopedLock lock(m_FileLock);
  m_UseFileCallbacks = callbacks != nullptr;
  m_FileCallbacks = callbacks ? *callbacks : SoundFileCallbacks{};
}

Sound* SoundSystem::CreateSound(const std::string& name, std::string* error, bool* missing) {
  return Create(name, false, error, missing);
}

Sound* SoundSystem::CreateStream(const std::string& name, std::string* error, bool* missing) {
  return Create(name, true, error, missing);
}

Sound* SoundSystem::Create(const std::string& name, bool stream, std::string* error, bool* missing) {
  std::string ignored;
  if (!error) error = &ignored;
  if (missing) *missing = false;
  SoundFileCallbacks callbacks;
  bool useCallbacks;
  {
    Corvane::ScopedLock lock(m_FileLock);
    useCallbacks = m_UseFileCallbacks;
    callbacks = m_FileCallbacks;
  }
  std::unique_ptr<SoundDecoder> decoder(new SoundDecoder());
  if (!decoder->Open(name, useCallbacks ? &callbacks : nullptr)) {
    *error = decoder->GetError();
    if (missing) *missing = decoder->IsMissing();
    return nullptr;
  }
  std::unique_ptr<Sound> sound(new Sound(this, stream));
  sound->m_Channels = decoder->GetChannels();
  sound->m_Frequency = decoder->GetFrequency();
  if (stream) {
    sound->m_Decoder = std::move(decoder);
    return sound.release();
  }
  // Silent: the header was worth checking, the samples are not worth
  // decoding.
  if (!HasOutput()) return sound.release();
  std::vector<int16_t> samples;
  if (!decoder->ReadAll(samples)) {
    *error = decoder->GetError();
    return nullptr;
  }
  decoder.reset();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (!buffer || !alIsBuffer(buffer)) {
    *error = name + " " + kNoBuffer;
    return nullptr;
  }
  sound->m_Buffer = buffer;
  const auto bytes = static_cast<ALsizei>(samples.size() * sizeof(int16_t));
  alBufferData(buffer, FormatOf(sound->m_Channels), samples.data(), bytes, sound->m_Frequency);
  // Asking the buffer, not the shared error state, keeps this right when
  // several threads make sounds at once.
  ALint stored = -1;
  alGetBufferi(buffer, AL_SIZE, &stored);
  if (stored != bytes) {
    *error = name + " " + kNoBuffer;
    return nullptr;
  }
  return sound.release();
}

void SoundSystem::ReleaseSound(Sound* sound) {
  if (!sound) return;
  // A sound never played is on no channel: the thread that made it may drop
  // it without touching the channels.
  if (sound->m_Played) {
    for (size_t i = 0; i < m_Slots.size(); ++i)
      if (m_Slots[i].sound == sound) StopSlot(int(i));
  }
  delete sound;
}

SoundSystem::Slot* SoundSystem::Find(const Channel& channel) const {
  if (channel.m_System != this || channel.m_Index < 0 || size_t(channel.m_Index) >= m_Slots.size()) return nullptr;
  const Slot& slot = m_Slots[size_t(channel.m_Index)];
  if (!slot.active || slot.generation != channel.m_Generation) return nullptr;
  return const_cast<Slot*>(&slot);
}

int SoundSystem::ChooseSlot(Sound* sound) const {
  if (sound->m_Stream && sound->m_Slot >= 0) return sound->m_Slot;
  int oldest = -1;
  for (size_t i = 0; i < m_Slots.size(); ++i) {
    if (!m_Slots[i].active) return int(i);
    if (oldest < 0 || m_Slots[i].started < m_Slots[size_t(oldest)].started) oldest = int(i);
  }
  return oldest;
}

void SoundSystem::StopSlot(int index) {
  Slot& slot = m_Slots[size_t(index)];
  if (slot.source) {
    // Rewound, the source starts its next sound from the initial state (a
    // stopped one would not resume); without a buffer it holds nothing, not
    // even a stream's queue.
    alSourceStop(slot.source);
    alSourceRewind(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0);
  }
  if (slot.sound && slot.sound->m_Stream && slot.sound->m_Slot == index) slot.sound->m_Slot = -1;
  slot.sound = nullptr;
  slot.active = false;
  slot.paused = false;
}

Channel SoundSystem::PlaySound(Sound* sound, bool paused) {
  if (!m_Initialised || !sound || sound->m_System != this || m_Slots.empty()) return Channel();
  const int index = ChooseSlot(sound);
  StopSlot(index);
  Slot& slot = m_Slots[size_t(index)];
  ++slot.generation;
  slot.sound = sound;
  slot.active = true;
  slot.paused = paused;
  slot.loop = sound->m_Loop;
  slot.is3D = sound->m_3D;
  slot.streamEnded = false;
  slot.volume = 1.0f;
  slot.started = ++m_PlayCounter;
  sound->m_Played = true;
  if (sound->m_Stream) sound->m_Slot = index;
  if (const ALuint s = slot.source) {
    alSourcef(s, AL_GAIN, 1.0f);
    alSourcef(s, AL_PITCH, 1.0f);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(s, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    if (slot.is3D) {
      alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
      alSourcef(s, AL_REFERENCE_DISTANCE, sound->m_MinDistance);
      alSourcef(s, AL_MAX_DISTANCE, sound->m_MaxDistance);
      alSourcef(s, AL_ROLLOFF_FACTOR, m_Rolloff);
    } else {
      // At the listener, with no attenuation.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
    }
    // Stereo 3D sounds are placed and attenuated too, not only mono ones.
    if (m_Device->spatialize) alSourcei(s, AL_SOURCE_SPATIALIZE_SOFT, slot.is3D ? AL_TRUE : AL_FALSE);
    if (sound->m_Stream) {
      alSourcei(s, AL_LOOPING, AL_FALSE);  // the decoder loops
      StartStream(index);
    } else {
      alSourcei(s, AL_LOOPING, slot.loop ? AL_TRUE : AL_FALSE);
      alSourcei(s, AL_BUFFER, ALint(sound->m_Buffer));
    }
    if (!paused) alSourcePlay(s);
  }
  return Channel(this, index, slot.generation);
}

void SoundSystem::StartStream(int index) {
  Slot& slot = m_Slots[size_t(index)];
  Sound* sound = slot.sound;
  if (!sound->m_StreamBuffers[0]) {
    alGenBuffers(Sound::kStreamBuffers, sound->m_StreamBuffers);
    for (ALuint buffer : sound->m_StreamBuffers) {
      if (buffer && alIsBuffer(buffer)) continue;
      std::fill(std::begin(sound->m_StreamBuffers), std::end(sound->m_StreamBuffers), 0u);
      slot.streamEnded = true;
      return;
    }
  }
  if (!sound->m_Decoder->Rewind()) {
    slot.streamEnded = true;
    return;
  }
  for (ALuint buffer : sound->m_StreamBuffers) {
    if (!FillStreamBuffer(slot, buffer)) break;
    alSourceQueueBuffers(slot.source, 1, &buffer);
  }
}

bool SoundSystem::FillStreamBuffer(Slot& slot, unsigned int buffer) {
  Sound* sound = slot.sound;
  SoundDecoder& decoder = *sound->m_Decoder;
  const int channels = sound->m_Channels;
  m_StreamScratch.resize(size_t(kStreamBufferFrames * channels));
  int64_t frames = 0;
  bool justRewound = false;
  while (frames < kStreamBufferFrames && !slot.streamEnded) {
    const int64_t got = decoder.Read(m_StreamScratch.data() + frames * channels, kStreamBufferFrames - frames);
    if (got > 0) {
      frames += got;
      justRewound = false;
      continue;
    }
    // The end, or damage: a looping stream starts again, unless it has
    // nothing to give even from the start.
    if (got < 0 || !slot.loop || justRewound || !decoder.Rewind()) {
      slot.streamEnded = true;
      break;
    }
    justRewound = true;
  }
  if (frames == 0) return false;
  alBufferData(buffer, FormatOf(channels), m_StreamScratch.data(), ALsizei(frames * channels * sizeof(int16_t)),
               sound->m_Frequency);
  return true;
}

void SoundSystem::UpdateStream(int index) {
  Slot& slot = m_Slots[size_t(index)];
  ALint processed = 0;
  alGetSourcei(slot.source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0; --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(slot.source, 1, &buffer);
    if (buffer && FillStreamBuffer(slot, buffer)) alSourceQueueBuffers(slot.source, 1, &buffer);
  }
}

void SoundSystem::Update() {
  for (size_t i = 0; i < m_Slots.size(); ++i) {
    Slot& slot = m_Slots[i];
    if (!slot.active) continue;
    if (!slot.source) {
      // Silent: a sound ends as soon as it runs, unless it loops.
      if (!slot.paused && !slot.loop) StopSlot(int(i));
      continue;
    }
    const bool stream = slot.sound->m_Stream;
    if (stream) UpdateStream(int(i));
    if (slot.paused) continue;
    ALint state = AL_STOPPED;
    alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) continue;
    if (stream) {
      // A stream that ran dry before this refill goes on.
      ALint queued = 0;
      alGetSourcei(slot.source, AL_BUFFERS_QUEUED, &queued);
      if (queued > 0) {
        alSourcePlay(slot.source);
        continue;
      }
    }
    StopSlot(int(i));
  }
}

bool SoundSystem::RenderSamples(float* out, int frames) {
  if (!m_Device || !m_Device->render || !out || frames < 0) return false;
  m_Device->render(m_Device->device, out, frames);
  return true;
}

int SoundSystem::GetPlayingChannels() const {
  return int(std::count_if(m_Slots.begin(), m_Slots.end(), [](const Slot& s) { return s.active; }));
}

}  // namespace Platform
