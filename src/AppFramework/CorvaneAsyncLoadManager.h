// Preloading on the thread pool (armature folders with their atlas images,
// sounds) and the file copies behind AppFramework::CopyAppFile and
// AppFramework::MergeFileSystem. These are fire-and-forget tasks: each runs
// on a pool worker and deletes itself; after the framework's Init the pool
// has one worker, so they run one at a time in the order they were posted.
#pragma once

#include <string>

#include "CorvaneDelegate.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "CorvaneThreadPool.h"

namespace Corvane {

class AsyncLoadManager : public Singleton<AsyncLoadManager>, public MemoryObject {
 public:
  // The log line of PreLoadArmatureTextureFile for a name not loaded: the
  // name follows, then the armatures the loaded files hold.
  static constexpr const char* kNoArmatureHead = "no armature files found for ";

  AsyncLoadManager() = default;

  // Posts the load of an armature folder (the text ends with "/") and of its
  // atlas image.
  void PreLoadArmature(const std::string& folder);
  // On the main thread: the atlas image of a loaded armature, or a log line
  // when no armature of that name is loaded.
  void PreLoadArmatureTextureFile(const std::string& name);
  // Posts the creation of a sound buffer, kept in the sound manager's cache.
  void PreLoadSound(const std::string& file, bool stream);
};

// Posts a task as the pool's task (task, Run); without a pool it runs on
// the calling thread. Run deletes the task.
template <typename Task>
void PostTask(Task* task) {
  if (ThreadPool* pool = ThreadPool::Instance()) pool->AddTask(ThreadFunc(task, &Task::Run));
  else task->Run();
}

class ArmatureLoader : public MemoryObject {
 public:
  explicit ArmatureLoader(std::string folder) : m_Folder(std::move(folder)) {}
  void Run();

 private:
  std::string m_Folder;
};

class SoundLoader : public MemoryObject {
 public:
  SoundLoader(std::string file, bool stream) : m_File(std::move(file)), m_Stream(stream) {}
  void Run();

 private:
  std::string m_File;
  bool m_Stream;
};

// MergeFileSystem: a destination that does not exist becomes a copy of the
// source; an existing one is a package the source package is merged into.
// The source goes only when that worked; a failure keeps it, leaves no
// partial copy and is logged.
class FileCopyer : public MemoryObject {
 public:
  FileCopyer(std::string source, std::string destination)
      : m_Source(std::move(source)), m_Destination(std::move(destination)) {}
  void Run();

 private:
  std::string m_Source;
  std::string m_Destination;
};

// CopyAppFile: copies in chunks of 2 MiB and reports after each chunk the
// percent copied so far (99 at most), then 100 once the copy is whole. Every failure (a
// source that is not there or does not open or read, a copy that cannot be
// made or written) keeps the source and whatever the destination held,
// leaves no partial copy, reports kCopyFailed and writes a warning naming
// the files, placed at `place` (the script line that asked for the copy).
class FileWinCopyer : public MemoryObject {
 public:
  using ProgressSink = SingleDelegate<void(int)>;

  static constexpr size_t kChunkSize = 2 * 1024 * 1024;
  static constexpr int kCopyFailed = -1;

  FileWinCopyer(std::string source, std::string destination, const ProgressSink& progress,
                std::string place = std::string())
      : m_Source(std::move(source)),
        m_Destination(std::move(destination)),
        m_Progress(progress),
        m_Place(std::move(place)) {}
  void Run();

 private:
  void Copy(const std::string& partial);
  // Removes the partial copy, warns and reports the failure.
  void Fail(const std::string& partial, const std::string& what);

  std::string m_Source;
  std::string m_Destination;
  ProgressSink m_Progress;
  std::string m_Place;
};

}  // namespace Corvane
