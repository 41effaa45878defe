-- FileSystem over the package the runner made in TEST_DIR (pack.pkg with
-- versions 1.0.0.0 and 2.0.0.0) and disk.txt beside it.

fs = FileSystem.Instance()
root = TEST_DIR .. "/"

function version(major)
  local v = FileVersion()
  v.m_MajorVersion, v.m_MinorVersion, v.m_CompatibleVersion, v.m_BuildNumber = major, 0, 0, 0
  return v
end

-- A package header held in memory: version 3.2.1.7 at byte 32.
header = string.rep("\0", 32) .. "\7\0\1\0\2\0\3\0" .. string.rep("\0", 64)

function names(nodes)
  local list = {}
  for i, node in ipairs(nodes) do list[i] = node.m_Name end
  return table.concat(list, ",")
end

expect {
  {"FileSystem()", err("no constructor in class 'FileSystem'")},
  {"FileSystem.READONLY", 0},
  {"FileSystem.WRITEONLY", 1},
  {"PathTreeNode.Root + PathTreeNode.Directory * 10 + PathTreeNode.File * 100", 210},
  {"fs:Load(root, 'pack', FileVersion.ms_InvalidFileVersion)", true},
  -- Loading again unloads first, which clears both switches.
  {"fs.AutoReplace = true; fs.AutoRecyclingSpace = true; return fs.AutoReplace and fs.AutoRecyclingSpace", true},
  {"fs:Load(root, 'pack', FileVersion.ms_InvalidFileVersion)", true},
  {"fs.AutoReplace", false},
  {"fs.AutoRecyclingSpace", false},
  {"fs.CompressLevel", 8},
  {"fs.CompressLevel = 0; return fs.CompressLevel", 1},
  {"fs.CompressLevel = 12; return fs.CompressLevel", 9},
  {"fs.AppPath = 'app.zip'; local p = fs.AppPath; fs.AppPath = ''; return p", "app.zip"},

  -- Versions: the newest is current; in-out FileVersion objects.
  {"local v = FileVersion(); return fs:GetCurFileVersion(v) and v", is("FileVersion", {m_MajorVersion = 2, m_BuildNumber = 0})},
  {"fs:GetFileVersionCount()", 2},
  {"local v = FileVersion(); return fs:GetFileVersion(0, v) and v.m_MajorVersion + 0", function(ok, v, m)
     if not ok or (v ~= 1 and v ~= 2) then return "got " .. tostring(v or m) end end},
  {"fs:GetFileVersion(5, FileVersion())", false},
  {"fs:GetFileVersion(0)", NO_MATCH},
  {"fs:IsFileVersionExist(version(1))", true},
  {"fs:IsFileVersionExist(version(7))", false},
  {"fs:IsFileExist('new.txt')", true},
  {"fs:SetCurFileVersion(version(1))", true},
  {"fs:IsFileExist('new.txt')", false},
  {"fs:SetCurFileVersion(version(9))", false},
  {"fs:SetCurFileVersion(version(2))", true},
  {"FileVersion() == FileVersion()", NO_OPERATOR},
  {"local v = FileVersion(); return v == v", true},
  {"FileVersion.ms_InvalidFileVersion", is("FileVersion", {m_BuildNumber = 65535, m_CompatibleVersion = 65535, m_MinorVersion = 0, m_MajorVersion = 0})},

  -- The tree: references to the engine's nodes.
  {"fs:GetRootNode().m_pParent", NIL},
  {"fs:GetRootNode().m_Type == PathTreeNode.Root", true},
  {"fs:GetRootNode() == fs:GetRootNode()", NO_OPERATOR},
  {"names(fs:GetRootNode():GetChildrenList())", "new.txt,ui"},
  {"names(fs:GetPathTreeNode('UI'):GetChildrenList())", "a.txt,b.txt"},
  {"fs:GetPathTreeNode('ui/a.txt'):GetChildrenList()", list {}},
  {"fs:GetPathTreeNode('ui/a.txt')", is("PathTreeNode", {m_Name = "a.txt", m_Type = PathTreeNode.File})},
  {"fs:GetPathTreeNode('ui/a.txt').m_pParent.m_Name", "ui"},
  {"fs:GetPathTreeNode('ui').m_Type", PathTreeNode.Directory},
  {"fs:GetPathTreeNode('ui/none.txt')", NIL},
  {"fs:GetPathTreeNode('ui').m_FileHeadInfo", UNREGISTERED},
  {"fs:GetPathTreeNode('ui').m_Children", UNREGISTERED},
  {"fs:GetPathTreeNode('ui').m_Name = 'x'", read_only("m_Name")},
  {"PathTreeNode()", err("no constructor in class 'PathTreeNode'")},

  -- Lookup order and opening: package, disk, nothing.
  {"fs:IsFileExist('ui/a.txt')", true},
  {"fs:IsFileExist(root .. 'disk.txt')", true},
  {"fs:IsFileExist('nothing.txt')", false},
  {"fs:OpenFile('missing.txt', FileSystem.READONLY).m_FileHandle", 0},
  {"fs:OpenFile(root .. 'disk.txt', FileSystem.READONLY).m_FileHandle", 4294967295},
  {"fs:OpenFile(root .. 'disk.txt', 5)", err("an unknown way of opening a file")},
  {"fs:OpenFile(nil, FileSystem.READONLY).m_FileHandle", 0},
  {"fs:OpenFile(fs:GetPathTreeNode('ui'), FileSystem.READONLY).m_FileHandle", 0},
  {"FILEOPENINFO()", err("no constructor in class 'FILEOPENINFO'")},
  -- A package entry a script opens stays open until the script closes it.
  {"opened = fs:OpenFile('ui/a.txt', FileSystem.READONLY); return opened.m_FileHandle > 0", true},
  {"opened.m_FileHandle = 3", read_only("m_FileHandle")},
  {"fs:Save()", false},
  {"fs:CloseFile(opened); return opened.m_FileHandle", 0},
  {"fs:Save()", true},
  {"local info = fs:OpenFile(fs:GetPathTreeNode('ui/b.txt'), FileSystem.READONLY); local h = info.m_FileHandle; fs:CloseFile(info); return h > 0", true},

  -- Version texts of package headers on disk and in memory.
  {"fs:GetMaxFileVersion(root .. 'pack.pkg')", matches("^%d+%.0%.0%.0$")},
  {"fs:GetMaxFileVersion('')", ""},
  {"fs:GetMaxFileVersion(root .. 'missing.pkg')", ""},
  -- A file that does not read as a package answers as a missing one.
  {"fs:GetMaxFileVersion(root .. 'disk.txt')", ""},
  {"fs:GetMaxFileVersion(header, 104)", "3.2.1.7"},
  {"fs:GetMaxFileVersion(header, 103)", ""},
  {"fs:GetMaxFileVersion(header:sub(1, 40), 100000)", ""},

  -- Editing.
  {"fs:ChangeFilePassward('ui/a.txt', '0123456789abcdefg', 17)", false},
  {"fs:ChangeFilePassward('ui/a.txt', 'key', 3)", true},
  {"fs:ChangeFilePassward('ui/a.txt', 'key', 300)", true},
  {"fs:DeleteFile('ui/b.txt')", true},
  {"fs:IsFileExist('ui/b.txt')", false},
  {"fs:Merge(root .. 'missing.pkg', root .. 'pack.pkg')", false},
  -- Node pointers by reference accept no script value.
  {"fs:AddDirection('dir', nil)", no_match("bool AddDirection(FileSystem&, std::string, Corvane::PathTreeNode*&)")},
  {"fs:AddFile('x.txt', 5, nil)", NO_MATCH},
  {"fs:AddFile('x.txt', {}, 'data', nil)", NO_MATCH},
  {"fs:Unload()", true},
  {"fs:GetRootNode()", NIL},

  -- A new package, versions and saving.
  {"fs:Create(root, 'fresh', version(1))", true},
  {"fs:GetRootNode() ~= nil and fs:GetFileVersionCount()", 1},
  {"fs:CreateFileVersion(version(3), version(1))", true},
  {"fs:GetFileVersionCount()", 2},
  {"fs:DiscardOldFileVersion(); return fs:GetFileVersionCount()", 1},
  {"fs:SetPassward('secret', 600)", true},
  {"fs:Save() and fs:Unload()", true},
  {"OperationSystem.IsPathExist(root .. 'fresh.pkg')", true},

  {"WString()", is("WString")},
  {"WString(WString())", is("WString")},
  {"WString('text')", NO_MATCH},
}

-- A version kept by the script is its own copy; the static value can be
-- changed in this state, and a Load with it then asks for that version.
local kept = FileVersion()
fs:Load(root, "pack", FileVersion.ms_InvalidFileVersion)
fs:GetCurFileVersion(kept)
fs:Unload()
check("a kept version after Unload", kept.m_MajorVersion, 2)
FileVersion.ms_InvalidFileVersion.m_BuildNumber = 1
check("the changed static value", FileVersion.ms_InvalidFileVersion.m_BuildNumber, 1)
check("Load asks for the changed version", fs:Load(root, "pack", FileVersion.ms_InvalidFileVersion), false)
fs:Unload()
