/*
 * Implements the engine's file, path, memory, atomic, sleep, random and CRC-32 services on Linux
 * system calls. Lookups such as FileLength, ListDirectory and the source of CopyFile go through
 * ResolvePath, which falls back to matching names without case; calls that open, delete or rename
 * take the path as spelled. Results are mostly built in a local and assigned to the output on
 * success, so a failed call leaves the caller's value alone. The CRC overloads all end in
 * CrcUpdate, which picks between carry-less multiplication and lookup tables.
 */
#include "CorvaneOperationSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "CorvaneByteOrder.h"
#include "CorvaneStringUtil.h"

namespace Corvane {

namespace {

const char kSystemFontsPath[] = "/usr/share/fonts/";

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// Case-insensitive order, ties broken by bytes so the order is total.
bool LessNoCase(const std::string& a, const std::string& b) {
  // Letters are compared in lower case, so "apple" sorts before "Banana" although 'B' is the
  // smaller byte. "File" and "file" tie in the loop and in length; the final byte comparison then
  // puts "File" first.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = (unsigned char)AsciiLower(a[i]);
    const unsigned char y = (unsigned char)AsciiLower(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow a symbolic link, so a link whose target is gone still counts as
  // existing.
  return ::lstat(path.c_str(), &st) == 0 || ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool TextAfterLast(const std::string& text, char separator, std::string& out) {
  const size_t at = text.rfind(separator);
  if (at == std::string::npos) return false;
  out = text.substr(at + 1);
  return true;
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The on-disk spelling of `path`, matching missing components without case.
std::string ResolveCase(const std::string& path, bool& found) {
  // A path that exists as spelled is returned unchanged. Otherwise it is rebuilt from the left:
  // with "/data/UI" on disk, "/Data/ui" finds no "/Data", lists "/" and takes "data", then lists
  // "/data/" and takes "UI". When a component has no match or its folder can't be opened, `found`
  // becomes false and the input comes back.
  found = true;
  if (path.empty()) {
    found = false;
    return path;
  }
  if (Exists(path)) return path;

  std::string standard = path;
  OperationSystem::StandardizePath(standard);
  const bool absolute = standard[0] == '/';
  const bool trailingSlash = standard.size() > 1 && standard.back() == '/';
  const StringUtil::StringVector parts = StringUtil::Split(standard, "/");
  std::string built = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string candidate = built + part;
    if (part != "." && part != ".." && !Exists(candidate)) {
      DIR* dir = ::opendir(built.empty() ? "." : built.c_str());
      if (!dir) {
        found = false;
        return path;
      }
      std::string best;
      bool any = false;
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!EqualNoCase(name, part)) continue;
        // readdir returns names in no fixed order, so the smallest by bytes wins: "README" is
        // chosen over "Readme".
        if (!any || name < best) best = name;  // several spellings: a fixed choice
        any = true;
      }
      ::closedir(dir);
      if (!any) {
        found = false;
        return path;
      }
      candidate = built + best;
    }
    built = candidate;
    if (i + 1 < parts.size()) built += '/';
  }
  if (trailingSlash) built += '/';
  return built;
}

// Removes `name` inside the folder `parent`: a folder with everything in it;
// anything else, symbolic links to folders included, is unlinked.
bool RemoveTreeAt(int parent, const char* name) {
  // O_NOFOLLOW keeps the removal from descending through a symbolic link into a folder elsewhere.
  // A file or link makes the open fail with ENOTDIR or ELOOP and is unlinked itself; a name that
  // is already gone counts as removed.
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOTDIR || errno == ELOOP) return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT;
    return errno == ENOENT;
  }
  // On success the stream owns `fd` and closedir closes it; only when fdopendir fails must it be
  // closed by hand.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  while (ok) {
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // has to be cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      ok = errno == 0;
      break;
    }
    if (IsDotOrDotDot(entry->d_name)) continue;
    struct stat st;
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = errno == ENOENT;
      continue;
    }
    if (S_ISDIR(st.st_mode))
      ok = RemoveTreeAt(fd, entry->d_name);
    else
      ok = ::unlinkat(fd, entry->d_name, 0) == 0 || errno == ENOENT;
  }
  ::closedir(dir);
  // The folder goes last, since AT_REMOVEDIR works on an empty one only. After a failure inside,
  // it is left in place with whatever remains.
  return ok && ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

bool WriteAll(int fd, const char* data, size_t size) {
  // write may accept fewer bytes than asked, so the loop advances by what was taken. A call
  // interrupted by a signal is repeated.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

// CRC-32 tables for slicing by 16 bytes: table[0] is the classic byte table,
// table[k][b] advances the CRC of byte b by k further zero bytes.
using CrcTables = std::array<std::array<uint32_t, 256>, 16>;

constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[0][i] = c;
  }
  // Each table is built from the one before by running its entry through one more zero byte, so
  // table k needs table k - 1 finished for the same byte.
  for (uint32_t i = 0; i < 256; ++i)
    for (size_t k = 1; k < 16; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr CrcTables kCrc = MakeCrcTables();

// Register form (not inverted), a table lookup per byte in 16-byte slices.
uint32_t CrcUpdateTable(uint32_t r, const unsigned char* p, size_t n) {
  while (n >= 16) {
    // The register is combined with the first four bytes only. The first byte of a slice has 15
    // more behind it and so uses table 15; the last has none and uses table 0.
    const uint32_t a = LoadLE32(p) ^ r;
    const uint32_t b = LoadLE32(p + 4);
    const uint32_t c = LoadLE32(p + 8);
    const uint32_t d = LoadLE32(p + 12);
    r = kCrc[15][a & 0xFF] ^ kCrc[14][(a >> 8) & 0xFF] ^ kCrc[13][(a >> 16) & 0xFF] ^ kCrc[12][a >> 24] ^
        kCrc[11][b & 0xFF] ^ kCrc[10][(b >> 8) & 0xFF] ^ kCrc[9][(b >> 16) & 0xFF] ^ kCrc[8][b >> 24] ^
        kCrc[7][c & 0xFF] ^ kCrc[6][(c >> 8) & 0xFF] ^ kCrc[5][(c >> 16) & 0xFF] ^ kCrc[4][c >> 24] ^
        kCrc[3][d & 0xFF] ^ kCrc[2][(d >> 8) & 0xFF] ^ kCrc[1][(d >> 16) & 0xFF] ^ kCrc[0][d >> 24];
    p += 16;
    n -= 16;
  }
  while (n--) r = kCrc[0][(r ^ *p++) & 0xFF] ^ (r >> 8);
  return r;
}

#if defined(__x86_64__)
// Carry-less multiplication folding (the reflected form of the method in
// Intel's white paper on CRC with PCLMULQDQ): four 128-bit lanes folded 64
// bytes at a time, then reduced to 32 bits with a Barrett step. The constants
// are x^k mod P for the folding distances, bit-reflected. `n` is a multiple
// of 16 and at least 64.
// One lane moved 128 bits further and the next 16 bytes added.
__attribute__((target("pclmul,sse4.1"), always_inline)) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  // Selector 0x00 multiplies the two low halves and 0x11 the two high halves. Each half has its
  // own constant because they lie 64 bits apart in the message.
  const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

__attribute__((target("pclmul,sse4.1"))) uint32_t CrcUpdateFolding(uint32_t r, const unsigned char* p, size_t n) {
  alignas(16) static const uint64_t k1k2[2] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const uint64_t k3k4[2] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const uint64_t k5k0[2] = {0x0163cd6124, 0x0000000000};
  alignas(16) static const uint64_t poly[2] = {0x01db710641, 0x01f7011641};

  __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x00));
  __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x10));
  __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x20));
  __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x30));
  // The incoming register joins the first four message bytes, just as in the table version, so the
  // two can continue each other's result.
  x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(int(r)));
  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
  p += 64;
  n -= 64;

  // The first 64 bytes are already in the lanes. For n = 160, 96 remain: one round here leaves 32,
  // which the single-lane loop below takes in two steps.
  while (n >= 64) {
    x1 = Fold(x1, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x00)));
    x2 = Fold(x2, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x10)));
    x3 = Fold(x3, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x20)));
    x4 = Fold(x4, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 0x30)));
    p += 64;
    n -= 64;
  }

  // Four lanes into one.
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
  // x1 holds the earliest bytes, so it is folded forward onto x2, x3 and x4 in message order;
  // another order would give a different checksum.
  x1 = Fold(x1, k, x2);
  x1 = Fold(x1, k, x3);
  x1 = Fold(x1, k, x4);
  while (n >= 16) {
    x1 = Fold(x1, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    p += 16;
    n -= 16;
  }

  // 128 bits to 64.
  const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
  x2 = _mm_clmulepi64_si128(x1, k, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, mask32);
  x1 = _mm_clmulepi64_si128(x1, k, 0x00);
  x1 = _mm_xor_si128(x1, x2);

  // Barrett reduction to 32 bits.
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
  x2 = _mm_and_si128(x1, mask32);
  x2 = _mm_clmulepi64_si128(x2, k, 0x10);
  x2 = _mm_and_si128(x2, mask32);
  x2 = _mm_clmulepi64_si128(x2, k, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return uint32_t(_mm_extract_epi32(x1, 1));
}

// Set during static initialisation. A checksum taken earlier by another static's constructor reads
// false and uses the tables, with the same result.
const bool g_HasFolding = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#endif

uint32_t CrcUpdate(uint32_t r, const unsigned char* p, size_t n) {
#if defined(__x86_64__)
  if (n >= 64 && g_HasFolding) {
    // Rounds down to a multiple of 16 as the folding requires: of 100 bytes, 96 are folded and the
    // last 4 go through the tables.
    const size_t whole = n & ~size_t(15);
    r = CrcUpdateFolding(r, p, whole);
    p += whole;
    n -= whole;
  }
#endif
  return CrcUpdateTable(r, p, n);
}

}  // namespace

bool OperationSystem::GetSystemPath(std::string& path) {
  path = kSystemFontsPath;
  return true;
}

bool OperationSystem::GetWorkingPath(std::string& path) {
  std::vector<char> buffer(256);
  // ERANGE means the buffer was too small, so it is doubled and the call repeated. Other errors,
  // or a buffer already above 1 MB, end the search with false.
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
  std::string result = buffer.data();
  // The root already ends with "/": another would make a leading "//".
  if (result.empty() || result.back() != '/') result += '/';
  StandardizePath(result);
  path = result;
  return true;
}

bool OperationSystem::GetExecutableDirectory(std::string& path) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return false;
    // readlink neither terminates the text nor reports truncation. A result that fills the buffer
    // exactly may have been cut, so only a shorter one is accepted.
    if (size_t(n) < buffer.size()) {
      buffer.resize(size_t(n));
      break;
    }
    if (buffer.size() > (1u << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
  std::string result(buffer.begin(), buffer.end());
  size_t cut = result.find_last_of('/');
  if (cut == std::string::npos) cut = result.find_last_of('\\');
  if (cut == std::string::npos) return false;
  // Keeps the separator: "/opt/app/run" becomes "/opt/app/".
  result.resize(cut + 1);
  StandardizePath(result);
  path = result;
  return true;
}

bool OperationSystem::CreatePath(const std::string& path, int) {
  std::string standard = path;
  StandardizePath(standard);
  if (standard.empty()) return false;
  // Splitting drops empty components; an absolute path keeps its root.
  std::string built = standard[0] == '/' ? "/" : "";
  // Creates the levels from the outermost in: "a/b/c" makes "a", "a/b" and "a/b/c". Failures of
  // single levels are ignored, so the IsDirectory check at the end decides the result. The second
  // parameter is not used.
  for (const std::string& part : StringUtil::Split(standard, "/")) {
    built += part;
    ::mkdir(built.c_str(), 0777);  // an existing level is not an error
    built += '/';
  }
  return IsDirectory(standard);
}

bool OperationSystem::RemovePath(const std::string& path) {
  std::string standard = path;
  StandardizePath(standard);
  while (standard.size() > 1 && standard.back() == '/') standard.pop_back();
  // Trailing slashes are gone by now, which matters for links: lstat on "link/" would follow the
  // link to its folder, while "link" describes the link itself.
  if (standard.empty() || standard == "/") return false;
  // "/..", "/./" and the like name the root too.
  if (char* real = ::realpath(standard.c_str(), nullptr)) {
    const bool root = std::strcmp(real, "/") == 0;
    std::free(real);
    if (root) return false;
  }
  struct stat st;
  // A path that does not exist counts as removed. A link is unlinked without touching its target,
  // and a path naming a regular file or another non-folder is refused.
  if (::lstat(standard.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISLNK(st.st_mode)) return ::unlink(standard.c_str()) == 0;
  if (!S_ISDIR(st.st_mode)) return false;
  return RemoveTreeAt(AT_FDCWD, standard.c_str());
}

bool OperationSystem::IsPathExist(const std::string& path) {
  std::string resolved;
  return ResolvePath(path, resolved);
}

bool OperationSystem::ResolvePath(const std::string& path, std::string& resolved) {
  bool found = false;
  std::string result = ResolveCase(path, found);
  if (!found) return false;
  resolved = std::move(result);
  return true;
}

bool OperationSystem::ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
  std::string folder;
  if (!ResolvePath(path, folder)) return false;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  const int fd = ::dirfd(dir);
  std::vector<DirectoryEntry> result;
  while (const dirent* entry = ::readdir(dir)) {
    if (IsDotOrDotDot(entry->d_name)) continue;
    DirectoryEntry item;
    item.m_Name = entry->d_name;
    struct stat st;
    // Flag 0 follows links, so a link to a folder is listed as a folder. A link with no target
    // fails the call and is listed as a non-folder.
    item.m_IsDirectory = ::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    result.push_back(std::move(item));
  }
  ::closedir(dir);
  std::sort(result.begin(), result.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return LessNoCase(a.m_Name, b.m_Name); });
  entries = std::move(result);
  return true;
}

bool OperationSystem::CopyFile(const std::string& source, const std::string& target) {
  std::string from;
  if (!ResolvePath(source, from) || target.empty()) return false;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  // Checking the opened descriptor rather than the path ensures that the file tested is the one
  // read. Folders, pipes and devices are refused.
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  // O_EXCL makes the copy fail if the target exists. The unlink after a failure therefore removes
  // a file this call created, never an earlier one. The permissions come from the source, less the
  // process's umask.
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  std::unique_ptr<char[]> buffer(new char[1 << 16]);
  for (;;) {
    const ssize_t n = ::read(in, buffer.get(), 1 << 16);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (!WriteAll(out, buffer.get(), size_t(n))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  // close can report a write error that was delayed until then, so its result counts too.
  if (::close(out) != 0) ok = false;
  // A half-written copy must not pass for the file.
  if (!ok) ::unlink(target.c_str());
  return ok;
}

bool OperationSystem::DeleteFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool OperationSystem::RenameFile(const std::string& source, const std::string& target) {
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool OperationSystem::ReplaceFile(const std::string& path, const std::vector<std::pair<const void*, size_t>>& parts) {
  // The new content is written in full to a neighbouring ".part" file and then renamed over
  // `path`. Being in the same folder, the rename swaps the name in one step, and a failed write
  // leaves the old file as it was.
  const std::string part = path + ".part";
  FILE* file = OpenFile(part, "wb");
  if (!file) return false;
  bool written = true;
  for (const auto& [bytes, size] : parts)
    written = written && (size == 0 || std::fwrite(bytes, 1, size, file) == size);
  // The calls stand to the left of && so that they run even after a failed write; fclose must
  // always run to release the stream. Buffered data may fail to reach the file only here, so both
  // results count.
  written = std::fflush(file) == 0 && written;
  written = std::fclose(file) == 0 && written;
  if (written && RenameFile(part, path)) return true;
  DeleteFile(part);
  return false;
}

int32_t OperationSystem::FileLength(const std::string& path) {
  std::string resolved;
  struct stat st;
  // -1 stands for a missing path, a failed stat and a size that does not fit in 32 bits, so a file
  // of 2 GB or more reports -1. GetFileSize has the 64-bit range.
  if (!ResolvePath(path, resolved) || ::stat(resolved.c_str(), &st) != 0) return -1;
  if (st.st_size < 0 || st.st_size > INT32_MAX) return -1;
  return int32_t(st.st_size);
}

bool OperationSystem::GetFileAttribute(const std::string& path, FileAttribute& attribute) {
  std::string resolved;
  if (!ResolvePath(path, resolved)) return false;
  struct statx sx;
  if (::statx(AT_FDCWD, resolved.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  if (sx.stx_size > uint64_t(INT32_MAX)) return false;
  FileAttribute result;
  const mode_t mode = sx.stx_mode;
  if (S_ISCHR(mode))
    result.m_Type = FileAttribute::Drive;
  else if (S_ISDIR(mode))
    result.m_Type = FileAttribute::Path;
  else if (S_ISREG(mode))
    result.m_Type = FileAttribute::File;
  else
    result.m_Type = 3;
  result.m_Size = int32_t(sx.stx_size);
  // These are the owner's permission bits from the mode, not a test of whether this process may
  // open the file.
  result.m_CanRead = (mode & S_IRUSR) != 0;
  result.m_CanWrite = (mode & S_IWUSR) != 0;
  // Not every file system records a birth time; the status change is the
  // closest it keeps.
  result.m_CreateTime = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec;
  result.m_ModifyTime = sx.stx_mtime.tv_sec;
  result.m_AccessTime = sx.stx_atime.tv_sec;
  attribute = result;
  return true;
}

FILE* OperationSystem::OpenFile(const std::string& path, const char* mode) {
  if (path.empty() || !mode) return nullptr;
  std::string flags(mode);
  // The glibc flag 'e' opens with close-on-exec, so a program started later does not inherit the
  // descriptor.
  flags += 'e';
  return ::fopen(path.c_str(), flags.c_str());
}

FILE* OperationSystem::OpenPrivateFile(const std::string& path, const char* mode) {
  if (path.empty() || !mode) return nullptr;
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  if (mode[0] == 'w') {
    flags |= O_TRUNC;
  } else if (mode[0] == 'a') {
    flags |= O_APPEND;
  } else {
    return nullptr;
  }
  // A file created here is readable and writable by its owner only, where fopen would also ask for
  // group and other access. Modes must begin with 'w' or 'a'; reading is refused above.
  const int fd = ::open(path.c_str(), flags, S_IRUSR | S_IWUSR);
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, mode);
  if (!file) ::close(fd);
  return file;
}

int64_t OperationSystem::GetFileSize(FILE* file) {
  struct stat st;
  // Asks the descriptor, so bytes still waiting in the stream's buffer are not counted until a
  // flush.
  if (!file || ::fstat(::fileno(file), &st) != 0) return -1;
  return int64_t(st.st_size);
}

bool OperationSystem::SyncFile(FILE* file) {
  // The flush has to come first: fsync covers only data the kernel already has, not what is still
  // in the stream's buffer.
  if (!file || ::fflush(file) != 0) return false;
  while (::fsync(::fileno(file)) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool OperationSystem::GetRandomBytes(void* buffer, size_t length) {
  uint8_t* next = static_cast<uint8_t*>(buffer);
  while (length > 0) {
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
    // runs until the buffer is full. After a failure the buffer may be partly filled.
    const ssize_t n = ::getrandom(next, length, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    next += n;
    length -= size_t(n);
  }
  return true;
}

int OperationSystem::MemoryCPY(void* destination, size_t destinationSize, const void* source, size_t count) {
  // A zero count succeeds before the pointers are looked at, so both may be null. On a null source
  // or a count beyond the destination's size, the whole destination is zeroed, so no stale content
  // remains to be mistaken for the copy.
  if (count == 0) return 0;
  if (!destination) return EINVAL;
  if (!source) {
    std::memset(destination, 0, destinationSize);
    return EINVAL;
  }
  if (count > destinationSize) {
    std::memset(destination, 0, destinationSize);
    return ERANGE;
  }
  std::memcpy(destination, source, count);
  return 0;
}

int OperationSystem::MemoryCPY(void* destination, const void* source, size_t count) {
  // Passes `count` as the destination's size, so the range check can't fail; the caller must
  // ensure the room. A null source still zeroes `count` bytes.
  return MemoryCPY(destination, count, source, count);
}

int OperationSystem::MemoryMove(void* destination, size_t destinationSize, const void* source, size_t count) {
  if (count == 0) return 0;
  // Unlike MemoryCPY, a refused move leaves the destination as it was.
  if (!destination || !source) return EINVAL;
  if (count > destinationSize) return ERANGE;
  std::memmove(destination, source, count);
  return 0;
}

void OperationSystem::MemorySet(void* buffer, int value, size_t count) {
  if (buffer && count) std::memset(buffer, value, count);
}

int32_t OperationSystem::AtomicIncrement(int32_t* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
int32_t OperationSystem::AtomicDecrement(int32_t* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
// fetch_add returns the value before the change; adding one gives the new value, as the plain
// integer overload returns.
int32_t OperationSystem::AtomicIncrement(std::atomic<int32_t>* value) { return value->fetch_add(1) + 1; }
int32_t OperationSystem::AtomicDecrement(std::atomic<int32_t>* value) { return value->fetch_sub(1) - 1; }

void OperationSystem::Sleep(uint32_t milliseconds) {
  // 1500 ms becomes 1 s and 500,000,000 ns; the nanosecond part must stay below one second. When a
  // signal interrupts the sleep, nanosleep stores the remaining time in `wait`, so the loop sleeps
  // only for the rest.
  timespec wait{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

bool OperationSystem::IsRelativePath(const std::string& path) {
  if (path.empty()) return true;
  // The root alone is absolute on this system.
  if (path[0] == '/' || path[0] == '\\') return false;
  if (path.size() < 2) return true;
  // Clearing bit 0x20 turns a lower-case ASCII letter into upper case, so "c:" and "C:" both count
  // as a drive.
  const char drive = char(path[0] & ~0x20);
  return !(path[1] == ':' && drive >= 'A' && drive <= 'Z');
}

bool OperationSystem::StandardizePath(std::string& path) {
  if (path.empty()) return false;
  bool changed = false;
  size_t write = 0;
  for (size_t read = 0; read < path.size(); ++read) {
    char c = path[read];
    if (c == '\\') {
      c = '/';
      changed = true;
    }
    // Compacts in place, `write` never passing `read`. The test read > 1 spares a leading pair of
    // slashes: "\\\\host\\\\a//b" becomes "//host/a/b", and "///a" becomes "//a". The return value
    // says whether the text changed, not whether the call succeeded.
    if (c == '/' && read > 1 && write > 0 && path[write - 1] == '/') {
      changed = true;
      continue;
    }
    path[write++] = c;
  }
  path.resize(write);
  return changed;
}

bool OperationSystem::ConvertToRelative(const std::string& path, const std::string& base, std::string& relative) {
  if (path.empty() || base.empty() || IsRelativePath(path) || IsRelativePath(base)) return false;
  // Different first characters, as in "C:/a" and "D:/b", mean there is no common start; the path
  // is then handed back unchanged and the call still succeeds.
  if (path[0] != base[0]) {
    relative = path;
    return true;
  }
  std::string from = path;
  std::string to = base;
  StandardizePath(from);
  StandardizePath(to);
  // Only a drive prefix ("C:") is skipped; a POSIX path keeps its first
  // component, which splitting at "/" leaves whole.
  auto skipDrive = [](std::string& text) {
    if (text.size() >= 2 && text[1] == ':') text.erase(0, 2);
  };
  skipDrive(from);
  skipDrive(to);
  const StringUtil::StringVector pathParts = StringUtil::Split(from, "/");
  const StringUtil::StringVector baseParts = StringUtil::Split(to, "/");
  size_t common = 0;
  while (common < pathParts.size() && common < baseParts.size() && pathParts[common] == baseParts[common]) ++common;
  std::string result;
  // One step up for each base component beyond the common ones, then down the rest of the path.
  // Path "/a/b/c.txt" with base "/a/d" shares "a", giving "/../b/c.txt" and, without its first
  // slash, "../b/c.txt". The base is taken as a folder, and equal paths give an empty result.
  for (size_t i = common; i < baseParts.size(); ++i) result += "/..";
  for (size_t i = common; i < pathParts.size(); ++i) {
    result += '/';
    result += pathParts[i];
  }
  if (!result.empty()) result.erase(0, 1);
  relative = result;
  return true;
}

bool OperationSystem::GetFileName(const std::string& path, std::string& name) {
  return TextAfterLast(path, '/', name);
}

bool OperationSystem::GetFileWithoutExtensionName(const std::string& path, std::string& name) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  const size_t slash = path.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  // A dot before the last slash belongs to a folder: "v1.2/readme" gives "readme" whole, while
  // "x/a.tar.gz" loses only the last extension and gives "a.tar". A path with no dot at all has
  // already returned false.
  if (slash != std::string::npos && dot < slash)
    name = path.substr(start);
  else
    name = path.substr(start, dot - start);
  return true;
}

bool OperationSystem::GetFileExtensionName(const std::string& path, std::string& extension) {
  return TextAfterLast(path, '.', extension);
}

void OperationSystem::FormatFileName(std::string& path) { StringUtil::ReplaceAll(path, "//", "/"); }

uint32_t OperationSystem::GetCRC32(uint32_t crc, uint8_t value) {
  // The register is inverted on the way in and out, so a returned value can be passed as `crc` for
  // the next piece: starting from 0, checksumming "ab" and then "cd" equals checksumming "abcd".
  return ~CrcUpdate(~crc, &value, 1);
}

uint32_t OperationSystem::GetCRC32(uint32_t crc, uint16_t value) {
  // The bytes are split off lowest first, so the result does not depend on the machine's byte
  // order.
  const unsigned char bytes[2] = {(unsigned char)(value & 0xFF), (unsigned char)(value >> 8)};
  return ~CrcUpdate(~crc, bytes, 2);
}

uint32_t OperationSystem::GetCRC32(uint32_t crc, uint32_t value) {
  const unsigned char bytes[4] = {(unsigned char)(value & 0xFF), (unsigned char)((value >> 8) & 0xFF),
                                  (unsigned char)((value >> 16) & 0xFF), (unsigned char)(value >> 24)};
  return ~CrcUpdate(~crc, bytes, 4);
}

uint32_t OperationSystem::GetCRC32(uint32_t crc, const void* buffer, size_t length) {
  // A null buffer gives 0 whatever `crc` was passed in.
  if (!buffer) return 0;
  return ~CrcUpdate(~crc, static_cast<const unsigned char*>(buffer), length);
}

uint32_t OperationSystem::GetCRC32(uint32_t crc, const std::string& data, int64_t length) {
  // A length past the end is cut to the data's size. Zero or a negative length reads nothing, and
  // the two inversions then return `crc` unchanged.
  const size_t count = length <= 0 ? 0 : std::min(data.size(), static_cast<size_t>(length));
  return ~CrcUpdate(~crc, reinterpret_cast<const unsigned char*>(data.data()), count);
}

}  // namespace Corvane
