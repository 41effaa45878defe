#include "CorvaneAsyncLoadManager.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "CorvaneFileSystem.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneScriptCalls.h"
#include "CorvaneSoundManager.h"
#include "CorvaneWarning.h"
#include "GlimmetArmatureManager.h"
#include "GlimmetImageManager.h"

namespace Corvane {

namespace {

// "CopyAppFile of <source> to <destination>: <what>; Progress reads -1"
constexpr char kCopyFailedText[] = "CopyAppFile of ";
constexpr char kCopyTo[] = " to ";
constexpr char kCopyFailedEnd[] = "; Progress reads -1";
constexpr char kCopyNoSource[] = "there is no such file";
constexpr char kCopySourceOpenFailed[] = "the source does not open";
constexpr char kCopyReadFailed[] = "the source could not be read";
constexpr char kCopyWriteFailed[] = "the copy could not be written";
constexpr char kCopyOpenFailed[] = "the copy could not be created";
// The name a copy has until it is whole: the destination's and this.
constexpr char kPartialSuffix[] = ".part";
constexpr char kMergeFailedText[] = "MergeFileSystem: could not bring ";
constexpr char kMergeInto[] = " into ";

struct FileCloser {
  void operator()(FILE* file) const {
    if (file) std::fclose(file);
  }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

}  // namespace

// --- AsyncLoadManager -------------------------------------------------------

void AsyncLoadManager::PreLoadArmature(const std::string& folder) { PostTask(new ArmatureLoader(folder)); }

void AsyncLoadManager::PreLoadArmatureTextureFile(const std::string& name) {
  Glimmet::ArmatureManager* armatures = Glimmet::ArmatureManager::Instance();
  // Held while used: a preload on a pool worker may replace the record.
  const RefPointer<Glimmet::ArmatureData> data = armatures ? armatures->GetArmatureData(name) : nullptr;
  if (!data || !data->GetImageData()) {
    const std::vector<std::string> known = armatures ? armatures->GetArmatureNames() : std::vector<std::string>();
    LogLine(std::string(kNoArmatureHead) + name +
            (known.empty() ? std::string("; no armature is loaded") : "; the loaded files hold: " + FewNames(known)));
    return;
  }
  if (Glimmet::ImageManager* images = Glimmet::ImageManager::Instance())
    images->CreateImageFile(data->GetImageData()->GetTextureFile());
}

void AsyncLoadManager::PreLoadSound(const std::string& file, bool stream) {
  PostTask(new SoundLoader(file, stream));
}

// --- preloading tasks -------------------------------------------------------
// A task is gone when its run ends, however it ends (the pool logs what a
// task throws).

void ArmatureLoader::Run() {
  const std::unique_ptr<ArmatureLoader> self(this);
  // A folder that does not load leaves the caches without it.
  if (Glimmet::ArmatureManager* armatures = Glimmet::ArmatureManager::Instance()) armatures->LoadFile(m_Folder);
  if (Glimmet::ImageManager* images = Glimmet::ImageManager::Instance())
    images->CreateImageFile(Glimmet::ArmatureManager::GetTextureFilePath(m_Folder));
}

void SoundLoader::Run() {
  const std::unique_ptr<SoundLoader> self(this);
  if (SoundManager* sounds = SoundManager::Instance()) sounds->CreateBuffer(m_File, m_Stream);
}

// --- file copies ------------------------------------------------------------

void FileCopyer::Run() {
  const std::unique_ptr<FileCopyer> self(this);
  bool done;
  if (!OperationSystem::IsPathExist(m_Destination)) {
    // A copy that fails leaves no partial file behind.
    done = OperationSystem::CopyFile(m_Source, m_Destination);
  } else {
    FileSystem* files = FileSystem::Instance();
    done = files && files->Merge(m_Source, m_Destination);
  }
  if (done) {
    OperationSystem::DeleteFile(m_Source);
  } else {
    LogLine(kMergeFailedText + m_Source + kMergeInto + m_Destination);
  }
}

void FileWinCopyer::Fail(const std::string& partial, const std::string& what) {
  OperationSystem::DeleteFile(partial);
  const std::string text = kCopyFailedText + m_Source + kCopyTo + m_Destination + ": " + what + kCopyFailedEnd;
  if (Warnings::IsDue(m_Place + '\n' + text)) Warnings::WriteAt(m_Place, text);
  m_Progress(kCopyFailed);
}

void FileWinCopyer::Run() {
  const std::unique_ptr<FileWinCopyer> self(this);
  const std::string partial = m_Destination + kPartialSuffix;
  try {
    Copy(partial);
  } catch (const std::exception& e) {
    // Scripts wait for Progress: it must end whatever happened.
    Fail(partial, e.what());
  }
}

void FileWinCopyer::Copy(const std::string& partial) {
  // A source that is not there fails like a copy that cannot be made: a
  // game waiting for 100 would take the copy for made.
  FileHandle source(OperationSystem::OpenFile(m_Source, "rb"));
  if (!source) return Fail(partial, OperationSystem::IsPathExist(m_Source) ? kCopySourceOpenFailed : kCopyNoSource);
  // The copy is written beside the destination and takes its name when it
  // is whole: a failed copy leaves the old file, and a copy of a file onto
  // itself (the application and document folders are one on the desktop)
  // reads all of it before anything is replaced.
  FileHandle destination(OperationSystem::OpenFile(partial, "wb"));
  if (!destination) return Fail(partial, kCopyOpenFailed);
  const int64_t size = OperationSystem::GetFileSize(source.get());
  std::unique_ptr<char[]> buffer(new char[kChunkSize]);
  double copied = 0.0;
  while (!std::feof(source.get())) {
    const size_t read = std::fread(buffer.get(), 1, kChunkSize, source.get());
    if (std::ferror(source.get())) {
      destination.reset();
      return Fail(partial, kCopyReadFailed);
    }
    if (read == 0) continue;
    if (std::fwrite(buffer.get(), 1, read, destination.get()) != read) {
      destination.reset();
      return Fail(partial, kCopyWriteFailed);
    }
    copied += static_cast<double>(read);
    // 100 is told once the copy is whole and has its name: a game that
    // reads the copy when it sees 100 must find it there.
    if (size > 0) m_Progress(static_cast<int>(std::min(99.0, copied * 100.0 / static_cast<double>(size))));
  }
  // Buffered bytes reach the file only now: a full disk shows here.
  if (std::fclose(destination.release()) != 0) return Fail(partial, kCopyWriteFailed);
  source.reset();
  if (!OperationSystem::RenameFile(partial, m_Destination)) return Fail(partial, kCopyOpenFailed);
  m_Progress(100);
}

}  // namespace Corvane
