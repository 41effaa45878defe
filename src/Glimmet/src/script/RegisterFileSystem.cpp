// Script classes of the file system: FILEOPENINFO, FileVersion, PathTreeNode,
// FileSystem and WString. Nodes and the file system belong to the engine;
// scripts hold references to them. The entries that take a node pointer by
// reference (AddDirection, AddFile) are registered but accept no script call.
#include <list>
#include <vector>

#include "CorvaneFileSystem.h"
#include "CorvanePathTreeNode.h"
#include "CorvanePrerequisites.h"
#include "RegisterCoreBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

using namespace Corvane;
using Script::Class;

namespace {

// The engine's -1 of a disk file or zip entry reads as 4294967295, the way
// scripts have always seen it.
uint32_t FileHandleOf(const FILEOPENINFO& info) { return uint32_t(info.m_FileHandle); }

std::vector<PathTreeNode*> ChildrenOf(const PathTreeNode& node) {
  const std::list<PathTreeNode*> children = node.GetChildrenList();
  return std::vector<PathTreeNode*>(children.begin(), children.end());
}

}  // namespace

void RegisterFileSystem(lua_State* L) {
  Class<FILEOPENINFO>(L, "FILEOPENINFO").Property("m_FileHandle", &FileHandleOf);

  Class<FileVersion>(L, "FileVersion")
      .Constructor<>()
      .Field("m_BuildNumber", &FileVersion::m_BuildNumber)
      .Field("m_CompatibleVersion", &FileVersion::m_CompatibleVersion)
      .Field("m_MinorVersion", &FileVersion::m_MinorVersion)
      .Field("m_MajorVersion", &FileVersion::m_MajorVersion)
      .StaticValue("ms_InvalidFileVersion", FileVersion::ms_InvalidFileVersion);

  Class<PathTreeNode>(L, "PathTreeNode")
      .ReadOnlyField("m_Name", &PathTreeNode::m_Name)
      .ReadOnlyField("m_Type", &PathTreeNode::m_Type)
      .ReadOnlyField("m_pParent", &PathTreeNode::m_pParent)
      .ReadOnlyField("m_FileHeadInfo", &PathTreeNode::m_FileHeadInfo)
      .ReadOnlyField("m_Children", &PathTreeNode::m_Children)
      .Method("GetChildrenList", &ChildrenOf)
      .Enum("Root", PathTreeNode::Root)
      .Enum("Directory", PathTreeNode::Directory)
      .Enum("File", PathTreeNode::File);

  using FS = FileSystem;
  using AddEntry = bool (FS::*)(const std::string&, const FILEHEADINFO&, const void*, PathTreeNode*&);
  using AddSized = FILEOPENINFO (FS::*)(const std::string&, uint32_t, PathTreeNode*&);
  Class<FS>(L, "FileSystem")
      .Static("Instance", &FS::Instance)
      .Enum("READONLY", READONLY)
      .Enum("WRITEONLY", WRITEONLY)
      .Property("AutoReplace", &FS::IsAutoReplace, &FS::SetAutoReplace)
      .Property("AutoRecyclingSpace", &FS::IsAutoRecyclingSpace, &FS::SetAutoRecyclingSpace)
      .Property("CompressLevel", &FS::GetCompressLevel, &FS::SetCompressLevel)
      .Method("Create", &FS::Create)
      .Method("Load", &FS::Load)
      .Method("Unload", &FS::Unload)
      .Method("Save", &FS::Save)
      .Method("Merge", &FS::Merge)
      .Method("GetMaxFileVersion", static_cast<std::string (FS::*)(const std::string&, int)>(&FS::GetMaxFileVersion))
      .Method("GetMaxFileVersion", static_cast<std::string (FS::*)(const std::string&)>(&FS::GetMaxFileVersion))
      .Property("AppPath", &FS::GetAppPath, &FS::SetAppPath)
      .Method("SetPassward", static_cast<bool (FS::*)(const std::string&, int)>(&FS::SetPassward))
      .Method("CreateFileVersion", &FS::CreateFileVersion)
      .Method("DiscardOldFileVersion", &FS::DiscardOldFileVersion)
      .Method("GetFileVersionCount", &FS::GetFileVersionCount)
      .Method("GetFileVersion", &FS::GetFileVersion)
      .Method("GetCurFileVersion", &FS::GetCurFileVersion)
      .Method("SetCurFileVersion", &FS::SetCurFileVersion)
      .Method("IsFileVersionExist", &FS::IsFileVersionExist)
      .Method("GetPathTreeNode", &FS::GetPathTreeNode)
      .Method("AddDirection", &FS::AddDirection)
      .Method("IsFileExist", &FS::IsFileExist)
      .Method("OpenFile", static_cast<FILEOPENINFO (FS::*)(const std::string&, int)>(&FS::OpenFile))
      .Method("OpenFile", static_cast<FILEOPENINFO (FS::*)(PathTreeNode*, int)>(&FS::OpenFile))
      .Method("AddFile", static_cast<AddSized>(&FS::AddFile))
      .Method("AddFile", static_cast<AddEntry>(&FS::AddFile))
      .Method("DeleteFile", &FS::DeleteFile)
      .Method("ChangeFilePassward",
              static_cast<bool (FS::*)(const std::string&, const std::string&, int)>(&FS::ChangeFilePassward))
      .Method("GetRootNode", &FS::GetRootNode)
      // Without it a package entry a script opened stays open: Save and
      // Unload would refuse for the rest of the session.
      .Method("CloseFile", &FS::CloseFile);

  Class<WString>(L, "WString").Constructor<>().Constructor<const WString&>();
}

}  // namespace Glimmet
