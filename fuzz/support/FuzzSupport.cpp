/*
 * Gives the fuzz harnesses one interface and renderer per process, a scratch folder, and checks
 * that abort when a promise of the engine is broken. CheckSaveLoadSave drives the shared interface
 * through Lua and compares two saved files. For packages, SealPackage turns plain bytes into an
 * enciphered file, PlainLayout takes such a file back to that plain form, and SamplePackage has
 * the engine write one. CheckPackage then loads, reads, saves and reloads a file. A refused load
 * ends that check quietly, while a failure on something the engine itself wrote aborts.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <lua.hpp>

#include "CorvaneCore.h"
#include "CorvaneException.h"
#include "CorvaneMemoryManager.h"
#include "CorvanePackageFile.h"
#include "CorvaneRijndael.h"
#include "GlimmetRenderer.h"
#include "GlimmetUISystem.h"

namespace FuzzSupport {

namespace fs = std::filesystem;
using namespace Corvane;

const char kPackagePassword[] = "fuzz-password";

namespace {

// The key's length is also written to the file, and PlainLayout goes by that stored length.
constexpr size_t kRandomKeyLength = 16;

class Folder {
 public:
  // In memory where the system has it: saving a package syncs the file,
  // which on a disk would dominate every run.
  Folder() {
    // A TMPDIR that is set and not empty wins, then a writable /dev/shm, then /tmp. The process id
    // in the name keeps harnesses running side by side out of each other's files.
    const char* base = std::getenv("TMPDIR");
    std::string root = base && *base ? base : "/tmp";
    if (!(base && *base) && ::access("/dev/shm", W_OK) == 0) root = "/dev/shm";
    m_Path = (fs::path(root) / ("engine-fuzz-" + std::to_string(::getpid()))).string();
    fs::create_directories(m_Path);
  }
  ~Folder() {
    // The error_code form reports a failed removal without throwing, since an exception leaving a
    // destructor would end the process.
    std::error_code ignored;
    fs::remove_all(m_Path, ignored);
  }
  std::string m_Path;
};

// Copies the engine's output buffer into Bytes and hands it back to MemoryManager, which must do
// the freeing. Failure gives empty bytes.
Bytes Sealed(const std::string& key, const void* data, size_t size) {
  uint8_t* out = nullptr;
  size_t length = 0;
  if (!EncryptBuffer(key.data(), key.size(), data, size, nullptr, out, length)) return {};
  Bytes sealed(out, out + length);
  MemoryManager::Free(out);
  return sealed;
}

// Success is told apart from the result, so an empty plain text is not taken for a failure. On
// failure, plain keeps what it held.
bool Opened(const std::string& key, const uint8_t* data, size_t size, Bytes& plain) {
  uint8_t* out = nullptr;
  size_t length = 0;
  if (!DecryptBuffer(key.data(), key.size(), data, size, nullptr, out, length)) return false;
  plain.assign(out, out + length);
  MemoryManager::Free(out);
  return true;
}

void AppendU32(Bytes& out, uint32_t value) {
  uint8_t bytes[4];
  StoreLE32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace

void StartCore() {
  // The static's initialiser runs once however often this is called, so the core is started, and
  // its shutdown registered, a single time from here.
  static const bool started = [] {
    CoreStartup();
    std::atexit(CoreShutdown);
    return true;
  }();
  (void)started;
}

Glimmet::UISystem& SharedUISystem() {
  // Started without the shutdown at exit: the interface is never destroyed,
  // so the core stays up under it.
  static Glimmet::UISystem* ui = [] {
    CoreStartup();
    return new Glimmet::UISystem;
  }();
  return *ui;
}


// The renderer is attached on the first call only; a harness that needs one must call this, as
// SharedUISystem alone does not set it.
Glimmet::IRenderer& SharedRenderer() {
  static Glimmet::IRenderer* renderer = [] {
    auto* made = new NullRenderer();
    SharedUISystem().SetRenderer(made);
    return made;
  }();
  return *renderer;
}

// Runs the chunk for one result and judges it by Lua's truth: nil and false are false, but 0 is
// true. A chunk that returns nothing yields nil, hence false, as does a chunk that fails to
// compile or raises an error.
bool ScriptAnswers(const std::string& chunk) {
  lua_State* L = SharedUISystem().GetLuaState();
  if (!L) std::abort();
  const int top = lua_gettop(L);
  bool answer = false;
  if (luaL_loadstring(L, chunk.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0) {
    answer = lua_toboolean(L, -1) != 0;
  } else {
    // An error value need not be a string, and lua_tostring then gives null, which must not reach
    // %s.
    std::fprintf(stderr, "%s\n", lua_tostring(L, -1) ? lua_tostring(L, -1) : "script error");
  }
  // Restoring the old top drops the result or the error, so repeated runs do not fill the shared
  // state's stack.
  lua_settop(L, top);
  return answer;
}

// The save and load arguments are names of UISystem methods, pasted into Lua source. The saves get
// a full path, while the load gets a bare file name, after the working path has been set to the
// work folder.
void CheckSaveLoadSave(const char* save, const char* load, void (*clear)(Glimmet::UISystem&)) {
  Glimmet::UISystem& ui = SharedUISystem();
  ui.SetWorkingPath(WorkFolder() + "/");
  const auto saveTo = [save](const char* file) {
    return "local ui = UISystem.Instance() return ui:" + std::string(save) + "(ui:GetWorkingPath() .. '" + file + "')";
  };
  if (!ScriptAnswers(saveTo("first.xml"))) std::abort();
  // Whatever clear leaves behind could appear in the second save and pass for something the load
  // restored.
  clear(ui);
  // A handler the file binds may fail (a subscriber naming no function):
  // the load goes on to its end all the same, and the call raises the
  // handler's error after it. The second save then tells whether all of
  // the file loaded.
  if (!ScriptAnswers("local ok, loaded = pcall(function() return UISystem.Instance():" + std::string(load) +
                     "('first.xml') end) return loaded or not ok"))
    std::abort();
  if (!ScriptAnswers(saveTo("second.xml"))) std::abort();
  // ReadFile gives empty bytes for a file it cannot open, so two absent files would compare equal;
  // the checks on both saves above come first for that reason.
  if (ReadFile(WorkFolder() + "/first.xml") != ReadFile(WorkFolder() + "/second.xml")) std::abort();
}

// The folder is made on the first call and removed when statics are destroyed at a normal exit. An
// abort skips that, so the folder and its files stay behind.
const std::string& WorkFolder() {
  static Folder folder;
  return folder.m_Path;
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = WorkFolder() + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();  // the harness cannot work without its folder
  if (size && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return path;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// When the variable names a folder, this does not return: the seeds are written and the process
// exits with 0. Call it before any work that a seed-writing run should not do.
void WriteSeedsIfAsked(SeedWriter writer) {
  const char* folder = std::getenv("FUZZ_WRITE_SEEDS");
  if (!folder || !*folder) return;
  fs::create_directories(folder);
  writer(folder);
  std::exit(0);
}

void WriteSeed(const std::string& folder, const std::string& name, const Bytes& bytes) {
  std::ofstream out(fs::path(folder) / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Input is a plain header, a four-byte little-endian tree length, the tree, then the data. Any
// input, even an empty one, yields a file, because missing header and length bytes count as zero.
Bytes SealPackage(const uint8_t* data, size_t size) {
  const auto take = [&](size_t at, size_t n) {
    Bytes part(n, 0);
    if (at < size && n) std::memcpy(part.data(), data + at, std::min(n, size - at));
    return part;
  };
  const Bytes plainHeader = take(0, PackageHeader::kByteSize);
  const Bytes lengthBytes = take(PackageHeader::kByteSize, 4);
  const size_t treeAt = PackageHeader::kByteSize + 4;
  const size_t left = size > treeAt ? size - treeAt : 0;
  // A length that claims 1000 bytes when 60 remain gives a tree of 60 and no data.
  const size_t treeLength = std::min<size_t>(LoadLE32(lengthBytes.data()), left);
  const Bytes plainTree = take(treeAt, treeLength);
  const size_t dataAt = treeAt + treeLength;

  const std::string password = kPackagePassword;
  std::string key;
  for (size_t i = 0; i < kRandomKeyLength; ++i) key.push_back(char(0x31 + i * 7));
  // The first kDataStart bytes are held back for the leading blocks, and the input's data follows
  // them.
  Bytes file(PackageFile::kDataStart, 0);
  if (dataAt < size) file.insert(file.end(), data + dataAt, data + size);

  const Bytes tree = Sealed(password, plainTree.data(), plainTree.size());
  PackageHeader header = PackageHeader::Read(plainHeader.data());
  // The offset may point anywhere in the file but not past its end, which bounds the growth. In a
  // file of 5000 bytes, an offset of 9000 becomes 5000, and a sealed tree of 80 bytes makes the
  // file 5080 long.
  if (header.m_TreeOffset > file.size()) header.m_TreeOffset = uint32_t(file.size());
  // The size from the input is replaced by the sealed tree's real one; otherwise the tree would
  // seldom open.
  header.m_TreeSize = uint32_t(tree.size());
  if (file.size() < header.m_TreeOffset + tree.size()) file.resize(header.m_TreeOffset + tree.size());
  std::copy(tree.begin(), tree.end(), file.begin() + header.m_TreeOffset);

  // The leading blocks last, so that a tree placed over them cannot hide
  // the header.
  Bytes lead;
  // Three blocks, each behind its length: the key in the clear, the password sealed with that key,
  // and the header sealed with the password.
  AppendU32(lead, uint32_t(key.size()));
  lead.insert(lead.end(), key.begin(), key.end());
  const Bytes sealedPassword = Sealed(key, password.data(), password.size());
  AppendU32(lead, uint32_t(sealedPassword.size()));
  lead.insert(lead.end(), sealedPassword.begin(), sealedPassword.end());
  uint8_t rawHeader[PackageHeader::kByteSize];
  header.Write(rawHeader);
  const Bytes sealedHeader = Sealed(password, rawHeader, sizeof(rawHeader));
  AppendU32(lead, uint32_t(sealedHeader.size()));
  lead.insert(lead.end(), sealedHeader.begin(), sealedHeader.end());
  // The copy needs the lead to fit in the file, which is sure to have only kDataStart bytes; keep
  // to that when lengthening the key or password.
  std::copy(lead.begin(), lead.end(), file.begin());
  return file;
}

// Walks the leading blocks by their stored lengths, stepping over the sealed password without
// opening it. Empty bytes mean that the file could not be taken apart.
Bytes PlainLayout(const Bytes& file) {
  const std::string password = kPackagePassword;
  // A read past the end gives UINT64_MAX, which fails the size check that follows. In a 10-byte
  // file, a read at 8 would need 12 bytes and so gives that value.
  const auto u32 = [&](size_t at) -> uint64_t { return at + 4 <= file.size() ? LoadLE32(file.data() + at) : UINT64_MAX; };
  const uint64_t keyLength = u32(0);
  if (keyLength > file.size()) return {};
  const uint64_t passwordAt = 4 + keyLength;
  const uint64_t passwordLength = u32(passwordAt);
  if (passwordLength > file.size()) return {};
  const uint64_t headerAt = passwordAt + 4 + passwordLength;
  const uint64_t headerLength = u32(headerAt);
  Bytes header, tree;
  // The length is tested alone first: adding UINT64_MAX to the offset would wrap to a small sum
  // and pass the second test.
  if (headerLength > file.size() || headerAt + 4 + headerLength > file.size() ||
      !Opened(password, file.data() + headerAt + 4, headerLength, header) || header.size() < PackageHeader::kByteSize)
    return {};
  const PackageHeader parsed = PackageHeader::Read(header.data());
  // Added in 64 bits, so a large offset and size cannot wrap round to a sum inside the file.
  if (uint64_t(parsed.m_TreeOffset) + parsed.m_TreeSize > file.size() ||
      !Opened(password, file.data() + parsed.m_TreeOffset, parsed.m_TreeSize, tree))
    return {};
  Bytes layout(header.begin(), header.begin() + PackageHeader::kByteSize);
  AppendU32(layout, uint32_t(tree.size()));
  layout.insert(layout.end(), tree.begin(), tree.end());
  // A sealed tree lying past kDataStart stays in the data; SealPackage later writes its own tree
  // at the header's offset, over it.
  if (file.size() > PackageFile::kDataStart) layout.insert(layout.end(), file.begin() + PackageFile::kDataStart, file.end());
  return layout;
}

Bytes SamplePackage(uint16_t major, unsigned seed) {
  const std::string path = WorkFolder() + "/sample-" + std::to_string(major) + "-" + std::to_string(seed) + ".pkg";
  {
    // The inner scope drops this reference to the package before the file is read back and
    // removed.
    RefPointer<PackageFile> package(new PackageFile(path));
    if (!package->SetPassword(kPackagePassword, std::strlen(kPackagePassword))) std::abort();
    const FileVersion first(major > 1 ? uint16_t(major - 1) : 1, 0, 0, 0);
    if (!package->CreateForVersion(first)) std::abort();
    PathTreeNode* root = package->GetCurRoot();
    PathTreeNode* folder = new PathTreeNode("dir", PathTreeNode::Directory, root, package.Get());
    root->m_Children.insert(folder);
    for (unsigned n = 0; n < 4; ++n) {
      std::string data;
      // Files n = 0 to 2 get 200, 350 and 500 bytes, and the last is emptied. Every seventh byte
      // varies widely among the letters a to e: with seed 0, byte 1 is 'b' and byte 7 is 217.
      for (unsigned i = 0; i < 200 + 150 * n; ++i) data.push_back(char(i % 7 == 0 ? i * 31 + seed : 'a' + (i + seed) % 5));
      if (n == 3) data.clear();
      PathTreeNode* parent = n % 2 ? folder : root;
      PathTreeNode* file = new PathTreeNode("f" + std::to_string(n), PathTreeNode::File, parent, package.Get());
      parent->m_Children.insert(file);
      file->m_FileHeadInfo.m_OriginalSize = uint32_t(data.size());
      // The flag and password go into the node before StoreEntry is handed it.
      if (n == 1) {
        file->m_FileHeadInfo.m_Flags = FILEHEADINFO::kEnciphered;
        file->m_FileHeadInfo.m_PasswordLength = 3;
        std::memcpy(file->m_FileHeadInfo.m_Password, "abc", 3);
      }
      if (!package->StoreEntry(file, data.data())) std::abort();
    }
    package->FreeEntry(root->FindChild("f0"));
    if (major > 1 && !package->CreateFileVersion(FileVersion(major, 0, 0, 0), first)) std::abort();
    if (!package->Save()) std::abort();
  }
  Bytes bytes = ReadFile(path);
  std::remove(path.c_str());
  return bytes;
}

namespace {

// Opens each file node that belongs to this package, in every version, in two ways. Exceptions are
// caught per attempt, so one damaged entry does not keep the rest from being read. The bytes are
// not compared with anything.
void ReadEveryEntry(PackageFile* package) {
  for (const auto& version : package->GetVersions()) {
    PathTreeNode::ForEachDescendant(version.second, [package](PathTreeNode* node) {
      if (node->GetPackageFile() != package || node->m_Type != PathTreeNode::File) return;
      try {
        RefPointer<IDataStream> stream = package->OpenEntry(node, READONLY);
        if (stream && stream->GetSize() > 0) {
          uint8_t last = 0;
          stream->Seek(stream->GetSize() - 1, IDataStream::kFromStart);
          stream->Read(&last, 1);
        }
      } catch (const Exception&) {
      }
      // And as a song reads it: streamed, its end first, then its start.
      try {
        RefPointer<IDataStream> stream = PackageFile::OpenEntryStream(package->GetLocalPath(), node->m_FileHeadInfo);
        uint8_t bytes[2] = {};
        if (stream && stream->GetSize() > 0 && stream->Seek(1, IDataStream::kFromEnd)) stream->Read(bytes, 1);
        // The read is capped at two bytes, the size of the buffer, and at the stream's own length.
        if (stream && stream->Seek(0, IDataStream::kFromStart)) stream->Read(bytes, std::min<int64_t>(2, stream->GetSize()));
      } catch (const Exception&) {
      }
    });
  }
}

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "package check: %s\n", what.c_str());
  std::abort();
}

}  // namespace

// The file at path must exist, and it is saved over in place, so its size is taken before anything
// else.
void CheckPackage(const std::string& path) {
  const uint64_t before = fs::file_size(path);
  RefPointer<PackageFile> package(new PackageFile(path));
  try {
    package->Load();
  } catch (const Exception&) {
    return;
  }
  ReadEveryEntry(package.Get());
  bool saved = false;
  try {
    saved = package->Save();
  } catch (const Exception& e) {
    Broken(std::string("a loaded package does not save: ") + e.what());
  }
  // Declining to save by a false answer is accepted; only an exception counts as broken.
  if (!saved) return;
  const PackageHeader& header = package->GetHeader();
  const uint64_t after = fs::file_size(path);
  // An unedited save may add at most a fresh tree and free list. With 5000 bytes before, a tree of
  // 300 and two free blocks, the limit is 5300 plus twice FreeBlock::kByteSize.
  const uint64_t allowed = before + header.m_TreeSize + uint64_t(header.m_FreeListCount) * FreeBlock::kByteSize;
  if (after > allowed)
    Broken("saving with no edits grew the file from " + std::to_string(before) + " to " + std::to_string(after) +
           " bytes");
  // A second object loads from disk, so what is checked is the saved file and not the first
  // object's state.
  RefPointer<PackageFile> again(new PackageFile(path));
  try {
    again->Load();
  } catch (const Exception& e) {
    Broken(std::string("a package the engine saved does not load: ") + e.what());
  }
  ReadEveryEntry(again.Get());
}

}  // namespace FuzzSupport
