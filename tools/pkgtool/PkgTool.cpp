// pkgtool: makes and reads the engine's ".pkg" packages from the command
// line, through the engine's own file system.
//
//   pkgtool pack [--key KEY] FOLDER OUTPUT.pkg [VERSION]
//                                   every file below FOLDER, by its path
//                                   relative to FOLDER
//   pkgtool list PACKAGE.pkg        path and size of every entry
//
// KEY is the key the package's header and directory tree are enciphered
// with (default: the engine's own). A game loads the package without it:
// the key travels in the package, enciphered with the package's random
// key, so it makes a game's package bytes its own but keeps nobody who has
// the engine out. VERSION is major.minor.compatible.build (default
// 1.0.0.0). Files and
// folders whose names start with "." are left out. Paths inside a package
// are lower case, as the file system stores them. The package is written
// beside OUTPUT under a temporary name and renamed into place, so a reader
// never sees half a package.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "CorvaneFileSystem.h"
#include "CorvaneOperationSystem.h"
#include "CorvanePathTreeNode.h"

using namespace Corvane;

namespace {

const char* const kUsage =
    "usage: pkgtool pack [--key KEY] FOLDER OUTPUT.pkg [MAJOR.MINOR.COMPATIBLE.BUILD]\n"
    "       pkgtool list PACKAGE.pkg\n";

int Fail(const std::string& text) {
  std::fprintf(stderr, "pkgtool: %s\n", text.c_str());
  return 1;
}

bool ParseVersion(const std::string& text, FileVersion& version) {
  unsigned parts[4] = {};
  char tail = 0;
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4) return false;
  for (unsigned part : parts)
    if (part > 0xFFFF) return false;
  version = FileVersion(uint16_t(parts[0]), uint16_t(parts[1]), uint16_t(parts[2]), uint16_t(parts[3]));
  return true;
}

// Relative paths of the files below `folder` + `relative`, in listing order.
bool CollectFiles(const std::string& folder, const std::string& relative, std::vector<std::string>& files) {
  std::vector<OperationSystem::DirectoryEntry> entries;
  if (!OperationSystem::ListDirectory(folder + relative, entries)) return false;
  for (const OperationSystem::DirectoryEntry& entry : entries) {
    if (entry.m_Name.empty() || entry.m_Name[0] == '.') continue;
    const std::string path = relative + entry.m_Name;
    if (entry.m_IsDirectory) {
      if (!CollectFiles(folder, path + "/", files)) return false;
    } else {
      files.push_back(path);
    }
  }
  return true;
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  FILE* file = OperationSystem::OpenFile(path, "rb");
  if (!file) return false;
  const int64_t size = OperationSystem::GetFileSize(file);
  bool ok = size >= 0 && size <= 0x7FFFFFFF;
  if (ok) {
    bytes.resize(size_t(size));
    ok = size == 0 || std::fread(&bytes[0], 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  return ok;
}

// "dir/name.pkg" -> "dir/" and "name".
bool SplitPackagePath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.find_last_of('/');
  folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".pkg") != 0) return false;
  name.resize(name.size() - 4);
  return name.find('.') == std::string::npos;
}

int Pack(std::string folder, const std::string& output, const FileVersion& version, const std::string& key) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  std::string outFolder, name;
  if (!SplitPackagePath(output, outFolder, name)) return Fail(output + ": the output must be NAME.pkg, NAME without dots");
  std::vector<std::string> files;
  if (!CollectFiles(folder, "", files)) return Fail(folder + ": cannot list the folder");

  uint8_t random[4] = {};
  OperationSystem::GetRandomBytes(random, sizeof(random));
  char tag[16];
  std::snprintf(tag, sizeof(tag), "%02x%02x%02x%02x", random[0], random[1], random[2], random[3]);
  const std::string work = outFolder + ".pkgtool-" + tag + "/";
  if (!OperationSystem::RemovePath(work) || !OperationSystem::CreatePath(work)) return Fail(work + ": cannot create");
  bool ok = true;
  {
    FileSystem fileSystem;
    if (!fileSystem.Create(work, name, version)) {
      ok = false;
      Fail(work + name + ".pkg: cannot create the package");
    }
    for (size_t i = 0; ok && i < files.size(); ++i) {
      std::string bytes;
      if (!ReadWhole(folder + files[i], bytes)) {
        ok = false;
        Fail(folder + files[i] + ": cannot read");
        break;
      }
      FILEHEADINFO info;
      info.m_OriginalSize = uint32_t(bytes.size());
      PathTreeNode* node = nullptr;
      if (!fileSystem.AddFile(files[i], info, bytes.data(), node)) {
        ok = false;
        Fail(files[i] + ": cannot add to the package");
      }
    }
    if (ok && !key.empty() && !fileSystem.SetPassward(key, int(key.size())))
      ok = (Fail("the key is longer than a package holds"), false);
    if (ok && !fileSystem.Save()) ok = (Fail(name + ".pkg: cannot save"), false);
  }
  if (ok && std::rename((work + name + ".pkg").c_str(), output.c_str()) != 0) ok = (Fail(output + ": cannot write"), false);
  OperationSystem::RemovePath(work);
  if (ok) std::printf("pkgtool: %s: %zu files\n", output.c_str(), files.size());
  return ok ? 0 : 1;
}

void ListTree(PathTreeNode* node, const std::string& prefix) {
  for (PathTreeNode* child : node->GetChildrenList()) {
    const std::string path = prefix + child->m_Name;
    if (child->m_Type == PathTreeNode::File) {
      std::printf("%s\t%u\n", path.c_str(), child->m_FileHeadInfo.m_OriginalSize);
    } else {
      ListTree(child, path + "/");
    }
  }
}

int List(const std::string& package) {
  std::string folder, name;
  if (!SplitPackagePath(package, folder, name)) return Fail(package + ": not a NAME.pkg path");
  FileSystem fileSystem;
  if (!fileSystem.Load(folder, name, FileVersion::ms_InvalidFileVersion)) return Fail(package + ": cannot load");
  if (PathTreeNode* root = fileSystem.GetRootNode()) ListTree(root, "");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    std::string key;
    if (args.size() >= 3 && args[0] == "pack" && args[1] == "--key") {
      key = args[2];
      if (key.empty()) return Fail("--key takes a key of one character or more");
      args.erase(args.begin() + 1, args.begin() + 3);
    }
    if (args.size() >= 3 && args.size() <= 4 && args[0] == "pack") {
      FileVersion version(1, 0, 0, 0);
      if (args.size() == 4 && !ParseVersion(args[3], version)) return Fail(args[3] + ": not a version");
      return Pack(args[1], args[2], version, key);
    }
    if (args.size() == 2 && args[0] == "list") return List(args[1]);
  } catch (const Exception& e) {
    return Fail(e.what());
  }
  std::fputs(kUsage, stderr);
  return 2;
}
