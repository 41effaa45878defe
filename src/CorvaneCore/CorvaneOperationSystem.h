// The engine's operating-system layer: well-known folders, directory trees,
// file copies and attributes, the engine's path rules ("/" separators,
// relative paths, file and extension names), bounded memory copies, atomic
// counters, sleeping and CRC-32. Every path function reports failure through
// its result (false, -1) and never throws.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Corvane {

class OperationSystem {
 public:
  struct FileAttribute {
    enum Type { Drive = 0, Path = 1, File = 2 };

    int32_t m_Type = 3;  // Drive, Path, File, or 3 for anything else
    int32_t m_Size = 0;
    bool m_CanRead = false;
    bool m_CanWrite = false;
    int64_t m_CreateTime = 0;  // seconds since 1970-01-01 UTC
    int64_t m_ModifyTime = 0;
    int64_t m_AccessTime = 0;
  };

  struct DirectoryEntry {
    std::string m_Name;
    bool m_IsDirectory = false;
  };

  // Folders; each ends with "/". GetSystemPath names the system fonts folder,
  // the one thing the engine looks for there.
  static bool GetSystemPath(std::string& path);
  static bool GetWorkingPath(std::string& path);
  static bool GetExecutableDirectory(std::string& path);

  // Creates every missing level of `path`; true when the whole path exists as
  // a directory afterwards. The integer is accepted and ignored.
  static bool CreatePath(const std::string& path, int unused = 0);
  // Removes a directory tree. Refuses "" and the root; symbolic links inside
  // the tree (or `path` itself being one) are unlinked, never followed. True
  // when the tree is gone (also when it never existed).
  static bool RemovePath(const std::string& path);
  static bool IsPathExist(const std::string& path);
  // Fails when the target exists.
  static bool CopyFile(const std::string& source, const std::string& target);
  static bool DeleteFile(const std::string& path);
  // Gives the file `source` the name `target` in one step, replacing a file
  // of that name.
  static bool RenameFile(const std::string& source, const std::string& target);
  // Writes the parts one after the other to a file beside `path` and renames
  // it over `path`: a save that cannot be written whole leaves the old file
  // as it was (and nothing beside it) and answers false.
  static bool ReplaceFile(const std::string& path, const std::vector<std::pair<const void*, size_t>>& parts);
  // Size in bytes; -1 when the file cannot be examined or is 2 GB or larger.
  static int32_t FileLength(const std::string& path);
  static bool GetFileAttribute(const std::string& path, FileAttribute& attribute);

  // Opens a C runtime file with an fopen mode; the handle is not inherited by
  // child processes. An "x" in the mode refuses an existing file. Null on
  // failure.
  static FILE* OpenFile(const std::string& path, const char* mode);
  // OpenFile for a file that holds what others must not read: a file that
  // "w" or "a" creates gets owner-only access (0600). Other modes are
  // refused.
  static FILE* OpenPrivateFile(const std::string& path, const char* mode);
  // Size of an open file in bytes (64-bit), -1 when it cannot be examined.
  static int64_t GetFileSize(FILE* file);
  // Pushes buffered writes to the kernel and waits until the device holds
  // them: what a package writes before its header must be on disk before the
  // header points at it.
  static bool SyncFile(FILE* file);
  // Bytes from the kernel's random source (never the game's seeded
  // generator). False when the source cannot be read.
  static bool GetRandomBytes(void* buffer, size_t length);

  // Game data comes from a case-insensitive file system: when `path` does not
  // exist as written, each missing component is matched against its folder
  // ignoring ASCII case. `resolved` is the spelling found on disk.
  static bool ResolvePath(const std::string& path, std::string& resolved);
  // The entries of a folder ("." and ".." left out), sorted by name ignoring
  // ASCII case so that load orders are the same on every machine.
  static bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

  // Bounded copies with the error codes of the C runtime's checked forms:
  // 0 on success, EINVAL for a null pointer, ERANGE when `count` exceeds
  // `destinationSize` (the copy functions then clear the destination).
  static int MemoryCPY(void* destination, size_t destinationSize, const void* source, size_t count);
  static int MemoryCPY(void* destination, const void* source, size_t count);
  static int MemoryMove(void* destination, size_t destinationSize, const void* source, size_t count);
  static void MemorySet(void* buffer, int value, size_t count);

  // Return the new value.
  static int32_t AtomicIncrement(int32_t* value);
  static int32_t AtomicDecrement(int32_t* value);
  static int32_t AtomicIncrement(std::atomic<int32_t>* value);
  static int32_t AtomicDecrement(std::atomic<int32_t>* value);

  static void Sleep(uint32_t milliseconds);

  static bool IsRelativePath(const std::string& path);
  // "\" becomes "/", repeated separators collapse (a leading "//" stays).
  // Returns whether the text changed.
  static bool StandardizePath(std::string& path);
  static bool ConvertToRelative(const std::string& path, const std::string& base, std::string& relative);
  static bool GetFileName(const std::string& path, std::string& name);
  static bool GetFileWithoutExtensionName(const std::string& path, std::string& name);
  static bool GetFileExtensionName(const std::string& path, std::string& extension);
  static void FormatFileName(std::string& path);

  // CRC-32 (zlib's) continued from `crc` (0 to start). Values are fed from
  // their least significant byte; a null buffer gives 0.
  static uint32_t GetCRC32(uint32_t crc, uint8_t value);
  static uint32_t GetCRC32(uint32_t crc, uint16_t value);
  static uint32_t GetCRC32(uint32_t crc, uint32_t value);
  static uint32_t GetCRC32(uint32_t crc, const void* buffer, size_t length);
  // The first `length` bytes of `data`, bounded by its size (a negative
  // length takes none): the form for lengths that come from scripts.
  static uint32_t GetCRC32(uint32_t crc, const std::string& data, int64_t length);
};

using FileAttribute = OperationSystem::FileAttribute;

}  // namespace Corvane
