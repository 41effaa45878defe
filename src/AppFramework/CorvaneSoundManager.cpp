/*
 * Plays sound files through buffers, which hold a decoded or streamed sound and are shared by file
 * name, and sources, each of which plays one buffer on a channel of the sound system. PlaySound
 * finds or loads the buffer, attaches a new source to it and starts it; Update, to be called
 * regularly, notices ended channels and deletes the sources due for release. The manager owns
 * buffers and sources alike. Sources count their use in the buffer, so a buffer must outlive the
 * sources attached to it. The buffer map is guarded by a lock, the source lists are not: sources
 * belong to one thread.
 */
#include "CorvaneSoundManager.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "CorvaneAppFramework.h"
#include "CorvaneException.h"
#include "CorvaneFileSystem.h"
#include "CorvaneLog.h"
#include "CorvaneWarning.h"

namespace Corvane {

namespace {

// Put before every line this code logs through LogLine, and so not part of the messages
// themselves.
const char* const kLogPrefix = "sound: ";
const char* const kNoDevice = "no audio device, the game runs silently";
const char* const kNotStarted = " cannot be played before the sound system starts";

void LogLine(const std::string& text) { LogFront::Write(kLogPrefix + text); }

// The file callbacks of the sound system: one PFile per open sound file,
// read through the engine's file system (packages, then the disk, then the
// zip archive).
int SoundFileOpen(const char* name, int64_t* size, void** handle) {
  // On success the handle owns the PFile until SoundFileClose deletes it; on failure it is deleted
  // here and the outputs stay untouched.
  if (!name || !size || !handle) return Platform::kSoundFileNotFound;
  PFile* file = new PFile();
  bool opened = false;
  // The sound system calls this as a plain callback, so the engine's exception is turned into a
  // not-found code here instead of passing through its code.
  try {
    opened = file->Open(name);
  } catch (const Exception&) {
    // An unreadable disk file: the file system has printed why.
  }
  if (!opened) {
    delete file;
    return Platform::kSoundFileNotFound;
  }
  *size = file->GetStream()->GetSize();
  *handle = file;
  return Platform::kSoundOk;
}

int SoundFileClose(void* handle) {
  delete static_cast<PFile*>(handle);
  return Platform::kSoundOk;
}

int SoundFileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead) {
  auto* file = static_cast<PFile*>(handle);
  // A null handle is passed on as a null stream, and the platform's helper decides the result.
  return Platform::ReadDataStream(file ? file->GetStream() : nullptr, buffer, size, bytesRead);
}

int SoundFileSeek(void* handle, int64_t position) {
  auto* file = static_cast<PFile*>(handle);
  return Platform::SeekDataStream(file ? file->GetStream() : nullptr, position);
}

int64_t SoundFileSeekCost(void* handle, int64_t position) {
  auto* file = static_cast<PFile*>(handle);
  return Platform::SeekCostDataStream(file ? file->GetStream() : nullptr, position);
}

// Has static lifetime because the sound system is given its address, not a copy made here.
const Platform::SoundFileCallbacks kFileCallbacks = {&SoundFileOpen, &SoundFileClose, &SoundFileRead, &SoundFileSeek,
                                                     &SoundFileSeekCost};

}  // namespace

// --- buffers and sources ---------------------------------------------------

SoundBuffer::~SoundBuffer() {
  // The buffer owns one reference to the sound and gives it back here; sources do not hold
  // references of their own.
  if (m_Sound) m_Sound->Release();
}

SoundSource::SoundSource(SoundSourceType::TYPE type, bool is3D, bool autoRelease)
    : m_Type(type), m_3D(is3D), m_AutoRelease(autoRelease) {}

SoundSource::~SoundSource() {
  // The channel stops first, while the sound it plays is still there; letting go of the buffer
  // then lowers its use count, which needs the buffer to be alive.
  m_Channel.Stop();
  SetBuffer(nullptr);
}

void SoundSource::SetBuffer(SoundBuffer* buffer) {
  // The old buffer is released before the new one is counted, so attaching the same buffer again
  // leaves its count unchanged. A channel already playing is not stopped here; DestroyBuffer calls
  // Stop first for that reason.
  if (m_Buffer) --m_Buffer->m_UseCount;
  m_Buffer = buffer;
  if (buffer) {
    ++buffer->m_UseCount;
    // The mode belongs to the shared sound: the source attached last sets it.
    if (Platform::Sound* sound = buffer->GetSound()) {
      sound->Set3D(m_3D);
      if (m_3D) sound->Set3DMinMaxDistance(SoundManager::kMinDistance, SoundManager::kMaxDistance);
    }
  }
  m_State = kReady;
}

void SoundSource::DropChannel() {
  m_Channel.Stop();
  // An empty channel marks the source as not playing, so Update no longer looks at it.
  m_Channel = Platform::Channel();
}

bool SoundSource::Play() {
  SoundManager* manager = SoundManager::Instance();
  Platform::SoundSystem* system = manager ? manager->GetSystem() : nullptr;
  if (!m_Buffer || !m_Buffer->GetSound() || !system) return false;
  // A channel still held would play on out of reach: a loop would never end.
  if (!m_Channel.IsNull()) {
    DropChannel();
    m_State = kReady;
  }
  // Started paused, so that volume and position are set before anything is heard; the SetPaused
  // call below lets it run.
  Platform::Channel channel = system->PlaySound(m_Buffer->GetSound(), true);
  if (channel.IsNull()) return false;
  m_Channel = channel;
  m_State = kPlaying;
  m_Channel.SetVolume(manager->GetVolume(m_Type));
  // Hands the position stored earlier to the new channel, since SetPos before Play had no channel
  // to act on.
  if (m_3D) SetPos(m_Position);
  m_Channel.SetPaused(false);
  return true;
}

void SoundSource::Stop() {
  if (m_Channel.IsNull()) return;
  DropChannel();
  // The state returns to kReady, not kFinished: Update does not count a stop by hand as an end, so
  // it does not trigger the automatic release.
  m_State = kReady;
}

void SoundSource::SetPause(bool pause) { m_Channel.SetPaused(pause); }

void SoundSource::SetLoop(bool loop) {
  // The loop mode sits in the shared sound, so this also concerns other sources that use the same
  // buffer.
  if (m_Buffer && m_Buffer->GetSound()) m_Buffer->GetSound()->SetLoop(loop);
}

float SoundSource::GetVolume() const {
  float volume = 0.0f;
  // A source whose channel cannot answer, such as one not yet played, reports 0.
  return m_Channel.GetVolume(&volume) ? volume : 0.0f;
}

// Changes the current channel only. The next Play starts again from the volume of the source's
// type.
void SoundSource::SetVolume(float volume) { m_Channel.SetVolume(volume); }

void SoundSource::SetPos(const Vector3& position) {
  m_Position = position;
  const Vector3 still;
  m_Channel.Set3DAttributes(&m_Position, &still);
}

// --- the manager -----------------------------------------------------------

SoundManager::SoundManager() { std::fill(std::begin(m_Volumes), std::end(m_Volumes), 1.0f); }

SoundManager::~SoundManager() {
  // Channels and sounds come from the sound system, so sources and buffers must be gone before it
  // is destroyed.
  Clear();
  m_System.reset();
}

bool SoundManager::Init(Platform::SoundSystem::Output output) {
  // A second call changes nothing, not even the output, and repeats whether there is a device.
  if (m_System) return m_System->HasOutput();
  m_System.reset(new Platform::SoundSystem());
  // The system is kept even when it fails to start, so later calls find one and the game can go on
  // silently. The listener position and the package setting may have been chosen before Init and
  // are applied now.
  const bool started = m_System->Init(kChannelCount, output);
  m_System->Set3DSettings(kDopplerScale, kDistanceFactor, kRolloffScale);
  m_System->Set3DListenerAttributes(&m_ListenerPos, nullptr, nullptr, nullptr);
  if (m_UsePackageFile) m_System->SetFileSystem(&kFileCallbacks);
  if (!started) LogLine(kNoDevice);
  return started;
}

void SoundManager::Update() {
  if (!m_System) return;
  m_System->Update();
  for (auto it = m_Sources.begin(); it != m_Sources.end();) {
    SoundSource* source = *it;
    // Only a source still marked kPlaying can finish, so the end of a channel is noticed once. A
    // source without automatic release stays in the list as kFinished and can be played again.
    if (!source->m_Channel.IsNull() && source->m_State == SoundSource::kPlaying && !source->m_Channel.IsPlaying()) {
      source->m_State = SoundSource::kFinished;
      if (source->m_AutoRelease) source->m_Release = true;
    }
    if (source->m_Release) {
      // Taken off the background list before the delete, or onEnterForeground would use a freed
      // source. Callers that keep a pointer to an automatically released source can check it with
      // HasSource.
      m_BackgroundList.remove(source);
      delete source;
      it = m_Sources.erase(it);
    } else {
      ++it;
    }
  }
}

void SoundManager::Clear() {
  std::list<SoundSource*> sources;
  // Sources go before buffers, because the destructor of a source still lowers the count in its
  // buffer.
  sources.swap(m_Sources);
  // The background list names sources deleted here: it goes with them.
  m_BackgroundList.clear();
  for (SoundSource* source : sources) delete source;
  std::map<std::string, SoundBuffer*> buffers;
  {
    ScopedLock lock(m_BufferLock);
    // The map is emptied under the lock and the buffers are deleted after it, so releasing sounds
    // does not hold up other threads.
    buffers.swap(m_Buffers);
  }
  for (auto& entry : buffers) delete entry.second;
}

void SoundManager::ReleaseUnusedSound() {
  std::vector<SoundBuffer*> unused;
  {
    ScopedLock lock(m_BufferLock);
    for (auto it = m_Buffers.begin(); it != m_Buffers.end();) {
      // A buffer made by CreateBuffer but not yet attached to a source also has a count of 0 and
      // is deleted, so a pointer to it must not be kept across this call.
      if (it->second->GetUseCount() == 0) {
        unused.push_back(it->second);
        it = m_Buffers.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (SoundBuffer* buffer : unused) delete buffer;
}

SoundBuffer* SoundManager::FindBuffer(const std::string& file) const {
  ScopedLock lock(m_BufferLock);
  auto found = m_Buffers.find(file);
  return found == m_Buffers.end() ? nullptr : found->second;
}

size_t SoundManager::GetBufferCount() const {
  ScopedLock lock(m_BufferLock);
  return m_Buffers.size();
}

SoundBuffer* SoundManager::CreateBuffer(const std::string& file, bool stream) {
  // The file name alone is the key: a cached buffer is returned whatever `stream` says, in the
  // form in which it was first loaded.
  if (SoundBuffer* cached = FindBuffer(file)) return cached;
  if (!m_System) {
    LogLine(file + kNotStarted);
    return nullptr;
  }
  // Decoding happens outside the lock: the main thread may play other
  // sounds meanwhile.
  std::string error;
  bool missing = false;
  Platform::Sound* sound =
      stream ? m_System->CreateStream(file, &error, &missing) : m_System->CreateSound(file, &error, &missing);
  if (!sound) {
    // A missing file goes through NameWarning, which decides whether a warning is due for that
    // name; other failures are logged each time.
    if (missing) {
      NameWarning warning("sound file", file);
      if (warning.IsDue()) warning.Write(m_UsePackageFile ? "looked for in the packages, then on disk" : "looked for on disk");
    } else {
      LogLine(error);
    }
    return nullptr;
  }
  ScopedLock lock(m_BufferLock);
  // The map is searched again because the lock was free during loading. If two threads load the
  // same file, the second finds the first one's buffer here, gives up its own sound and returns
  // the shared one.
  auto found = m_Buffers.find(file);
  if (found != m_Buffers.end()) {
    // Another thread loaded the same file meanwhile: keep the first.
    sound->Release();
    return found->second;
  }
  SoundBuffer* buffer = new SoundBuffer(sound);
  m_Buffers.emplace(file, buffer);
  return buffer;
}

void SoundManager::DestroyBuffer(SoundBuffer* buffer) {
  if (!buffer) return;
  {
    ScopedLock lock(m_BufferLock);
    // Searched by address without touching the buffer, so a pointer the manager does not know, or
    // no longer knows, is ignored. Once out of the map, it cannot be found by a new PlaySound.
    auto found = std::find_if(m_Buffers.begin(), m_Buffers.end(),
                              [buffer](const std::pair<const std::string, SoundBuffer*>& e) { return e.second == buffer; });
    if (found == m_Buffers.end()) return;
    m_Buffers.erase(found);
  }
  // Sources that still hold it would play freed memory: they stop and let
  // it go.
  for (SoundSource* source : m_Sources) {
    if (source->m_Buffer != buffer) continue;
    source->Stop();
    source->SetBuffer(nullptr);
  }
  delete buffer;
}

SoundSource* SoundManager::CreateSource(SoundSourceType::TYPE type, bool is3D, bool autoRelease) {
  SoundSource* source = new SoundSource(type, is3D, autoRelease);
  m_Sources.push_back(source);
  return source;
}

bool SoundManager::HasSource(const SoundSource* source) const {
  // Compares addresses only, so it may be asked about a source that has already been deleted.
  return std::find(m_Sources.begin(), m_Sources.end(), source) != m_Sources.end();
}

void SoundManager::DeleteSource(SoundSource* source) {
  // Needs a source of this manager; both forms of DestroySource make sure of that. Both lists
  // forget it before it is freed.
  m_BackgroundList.remove(source);
  m_Sources.remove(source);
  delete source;
}

void SoundManager::DestroySource(SoundSource* source) {
  if (source && HasSource(source)) DeleteSource(source);
}

void SoundManager::DestroySource(SoundSourceType::TYPE type) {
  // Collected first, since DeleteSource removes entries from m_Sources and would invalidate the
  // iterator of a loop running over it.
  std::vector<SoundSource*> doomed;
  for (SoundSource* source : m_Sources)
    if (source->GetType() == type) doomed.push_back(source);
  for (SoundSource* source : doomed) DeleteSource(source);
}

SoundSource* SoundManager::PlaySound(const std::string& file, SoundSourceType::TYPE type, bool loop, bool stream,
                                     bool autoRelease) {
  SoundBuffer* buffer = CreateBuffer(file, stream);
  // Null comes back only when there is no buffer; no source has been created by then, so nothing
  // is left to clean up.
  if (!buffer) return nullptr;
  SoundSource* source = CreateSource(type, false, autoRelease);
  source->SetBuffer(buffer);
  // Set on the shared sound before Play starts a channel from it; the last caller's choice of loop
  // holds for the buffer.
  buffer->GetSound()->SetLoop(loop);
  source->Play();
  return source;
}

SoundSource* SoundManager::PlaySound(const std::string& file, SoundSourceType::TYPE type, const Vector3& position,
                                     bool loop, bool stream, bool autoRelease) {
  SoundBuffer* buffer = CreateBuffer(file, stream);
  if (!buffer) return nullptr;
  SoundSource* source = CreateSource(type, true, autoRelease);
  source->SetBuffer(buffer);
  buffer->GetSound()->SetLoop(loop);
  // There is no channel yet, so this mainly stores the position, which Play then gives to the new
  // channel before it is heard.
  source->SetPos(position);
  source->Play();
  return source;
}

void SoundManager::PauseAll() {
  for (SoundSource* source : m_Sources) source->m_Channel.SetPaused(true);
}

void SoundManager::ContinueAll() {
  // Resumes every source with a channel, including those paused one by one through SetPause. The
  // background pair below restores only what it paused itself.
  for (SoundSource* source : m_Sources) source->m_Channel.SetPaused(false);
}

void SoundManager::onEnterBackground() {
  for (SoundSource* source : m_Sources) {
    bool paused = true;
    // Sources without a usable channel or already paused are left out, so returning to the
    // foreground does not start sounds the game had paused.
    if (!source->m_Channel.GetPaused(&paused) || paused) continue;
    if (std::find(m_BackgroundList.begin(), m_BackgroundList.end(), source) == m_BackgroundList.end())
      m_BackgroundList.push_back(source);
    source->m_Channel.SetPaused(true);
  }
}

void SoundManager::onEnterForeground() {
  // The pointers are valid because each path that deletes a source, in Update, DeleteSource and
  // Clear, also takes it off this list.
  for (SoundSource* source : m_BackgroundList) source->m_Channel.SetPaused(false);
  m_BackgroundList.clear();
}

void SoundManager::SetListenerPos(const Vector3& position) {
  // Kept even without a sound system, so that Init can apply it later.
  m_ListenerPos = position;
  if (m_System) m_System->Set3DListenerAttributes(&m_ListenerPos, nullptr, nullptr, nullptr);
}

float SoundManager::GetVolume(SoundSourceType::TYPE type) const { return IsType(type) ? m_Volumes[type] : 1.0f; }

void SoundManager::SetVolume(SoundSourceType::TYPE type, float volume) {
  // The type indexes m_Volumes, so an invalid one is dropped here, and GetVolume answers 1 for it.
  // The stored value serves later Play calls, the loop the channels already playing.
  if (!IsType(type)) return;
  m_Volumes[type] = volume;
  for (SoundSource* source : m_Sources)
    if (source->GetType() == type) source->m_Channel.SetVolume(volume);
}

void SoundManager::SetUsePackageFile(bool on) {
  m_UsePackageFile = on;
  // Before Init only the flag is kept, and Init installs the callbacks; afterwards the change
  // takes effect on the system at once, null removing them.
  if (m_System) m_System->SetFileSystem(on ? &kFileCallbacks : nullptr);
}

}  // namespace Corvane
