-- StringUtil, FileAttribute and OperationSystem on files in the test's temp
-- folder, TimeSystem and MemoryManager; the entries scripts cannot call.

local dir = TEST_DIR
local function write(name, bytes)
  local file = assert(io.open(dir .. "/" .. name, "wb"))
  file:write(bytes)
  file:close()
end
WRITTEN_AT = os.time()
write("data.bin", "0123456789")

expect {
  {"StringUtil.Contains('hello', 'ell')", true},
  {"StringUtil.Contains('hello', 'elk')", false},
  {"StringUtil.Split('a,,b', ',')", list {"a", "b"}},
  {"StringUtil.Split('', ',')", list {}},
  {"StringUtil.Split(' x y;z ', ' ;')", list {"x", "y", "z"}},
  {"StringUtil.GetHashCode('')", 0},
  {"StringUtil.GetHashCode('ab')", 97 * 131 + 98},
  {"StringUtil.GetHashCode('ab\\0cd')", 97 * 131 + 98},
  {"StringUtil.GetHashCode(string.rep('\\255', 100)) <= 2147483647", true},
  {"StringUtil.GetHashCode(string.rep('z', 100)) >= 0", true},
  {"StringUtil.ReplaceAll('abc', 'b', 'x')", no_match("void ReplaceAll(std::string&, char const*, char const*)")},
  {"StringUtil.ReplaceFirst('abc', 'b', 'x')", NO_MATCH},
  {"StringUtil.ReplaceLast('abc', 'b', 'x')", NO_MATCH},
  {"StringUtil.ToLower('ABC')", no_match("void ToLower(std::string&)")},
  {"StringUtil.ToUpper('abc')", NO_MATCH},
  {"StringUtil()", err("no constructor in class 'StringUtil'")},

  {"FileAttribute.Drive", 0},
  {"FileAttribute.Path", 1},
  {"FileAttribute.File", 2},
  {"local a = FileAttribute(); return OperationSystem.GetFileAttribute(TEST_DIR .. '/data.bin', a) and a",
   is("FileAttribute", {m_Type = 2, m_Size = 10, m_CanRead = true, m_CanWrite = true})},
  {"local a = FileAttribute(); OperationSystem.GetFileAttribute(TEST_DIR, a); return a.m_Type", 1},
  {"local a = FileAttribute(); return OperationSystem.GetFileAttribute(TEST_DIR .. '/none', a)", false},
  -- The times are seconds since 1970 (the file system's clock runs a tick
  -- behind the system's at most).
  {"local a = FileAttribute(); OperationSystem.GetFileAttribute(TEST_DIR .. '/data.bin', a) "
   .. "return a.m_ModifyTime >= WRITTEN_AT - 1 and a.m_ModifyTime <= os.time() + 1 "
   .. "and a.m_CreateTime <= a.m_ModifyTime + 1 and a.m_AccessTime >= WRITTEN_AT - 1", true},
  {"FileAttribute().m_CreateTime", 0},
  {"FileAttribute().m_ModifyTime = 5", read_only("m_ModifyTime")},
  {"FileAttribute().m_Size = 5", read_only("m_Size")},
  {"FileAttribute().m_Type = 5", read_only("m_Type")},
  {"OperationSystem.GetFileAttribute(TEST_DIR, {})", NO_MATCH},

  {"OperationSystem.IsPathExist(TEST_DIR)", true},
  {"OperationSystem.IsPathExist(TEST_DIR .. '/a')", false},
  {"OperationSystem.CreatePath(TEST_DIR .. '/a/b/c')",
   no_match("bool CreatePath(std::string, int)")},
  {"OperationSystem.CreatePath(TEST_DIR .. '/a/b/c', 0)", true},
  {"OperationSystem.IsPathExist(TEST_DIR .. '/a/b/c')", true},
  {"OperationSystem.RemovePath(TEST_DIR .. '/a')", true},
  {"OperationSystem.IsPathExist(TEST_DIR .. '/a')", false},
  {"OperationSystem.IsRelativePath('a/b')", true},
  {"OperationSystem.IsRelativePath('/a/b')", false},
  {"OperationSystem.FileLength(TEST_DIR .. '/data.bin')", 10},
  {"OperationSystem.FileLength(TEST_DIR .. '/missing.bin')", -1},
  {"OperationSystem.CopyFile(TEST_DIR .. '/data.bin', TEST_DIR .. '/copy.bin')", true},
  {"OperationSystem.CopyFile(TEST_DIR .. '/data.bin', TEST_DIR .. '/copy.bin')", false},
  {"OperationSystem.FileLength(TEST_DIR .. '/copy.bin')", 10},
  {"OperationSystem.DeleteFile(TEST_DIR .. '/copy.bin')", true},
  {"OperationSystem.DeleteFile(TEST_DIR .. '/copy.bin')", false},
  {"OperationSystem.Sleep(1)", NIL},
  {"OperationSystem.Sleep('1')", no_match("void Sleep(unsigned int)")},
  {"OperationSystem.GetCRC32(0, '123456789', 9)", 0xCBF43926},
  {"OperationSystem.GetCRC32(0, '123456789xyz', 9)", 0xCBF43926},
  {"OperationSystem.GetCRC32(0, '123456789', 1000)", 0xCBF43926},
  {"OperationSystem.GetCRC32(7, '123456789', -1)", 7},
  {"OperationSystem.GetCRC32(OperationSystem.GetCRC32(0, '12345', 5), '6789', 4)", 0xCBF43926},
  -- The three one-value forms all take a number: a call cannot choose.
  {"OperationSystem.GetCRC32(0, 65)", err_start("Ambiguous, candidates:\n")},

  -- Out-parameters of strings, counters and raw addresses.
  {"OperationSystem.GetFileName('a/b.txt', '')", no_match("bool GetFileName(std::string, std::string&)")},
  {"OperationSystem.GetFileWithoutExtensionName('a/b.txt', '')", NO_MATCH},
  {"OperationSystem.GetFileExtensionName('a/b.txt', '')", NO_MATCH},
  {"OperationSystem.GetSystemPath('')", NO_MATCH},
  {"OperationSystem.GetWorkingPath('')", NO_MATCH},
  {"OperationSystem.GetExecutableDirectory('')", NO_MATCH},
  {"OperationSystem.StandardizePath('a\\\\b')", NO_MATCH},
  {"OperationSystem.ConvertToRelative('/a/b', '/a', '')", NO_MATCH},
  {"OperationSystem.FormatFileName('a//b')", NO_MATCH},
  {"OperationSystem.AtomicIncrement(1)", no_match("int AtomicIncrement(int*)")},
  {"OperationSystem.AtomicDecrement(1)", NO_MATCH},
  {"OperationSystem.MemoryCPY(nil, 0, nil, 0)",
   no_match("int MemoryCPY(void*, uint64, void const*, uint64)", "int MemoryCPY(void*, void const*, uint64)")},
  {"OperationSystem.MemoryCPY(nil, nil, 0)", NO_MATCH},
  {"OperationSystem.MemoryMove(nil, 0, nil, 0)", NO_MATCH},
  {"OperationSystem.MemorySet(nil, 0, 0)", no_match("void MemorySet(void*, int, uint64)")},

  -- Whole numbers of one clock, read in turn.
  {"local ms, us, later = TimeSystem.GetMilliseconds(), TimeSystem.GetMicroseconds(), TimeSystem.GetMilliseconds() "
   .. "return ms * 1000 <= us and us < (later + 1) * 1000 and us % 1 == 0 and ms % 1 == 0", true},
  {"TimeSystem.GetSystemData()", matches("^%d%d%d%d%-%d%d%-%d%d$")},
  {"TimeSystem.GetSystemTime()", matches("^%d%d:%d%d:%d%d$")},

  {"MemoryManager.Instance().MaxMemorySize >= MemoryManager.Instance().CurMemorySize", true},
  {"MemoryManager.Instance().CurMemorySize >= 0", true},
  {"MemoryManager.Instance().CurMemorySize = 0", read_only("CurMemorySize")},
  {"MemoryManager.Instance().MaxMemorySize = 0", read_only("MaxMemorySize")},
  {"MemoryManager()", err("no constructor in class 'MemoryManager'")},
  {"MemoryManager.Instance() == MemoryManager.Instance()", NO_OPERATOR},
}
