// Script classes of the core services: StringUtil, FileAttribute and
// OperationSystem, TimeSystem, MemoryManager and ThreadPool. Engine functions
// that answer through string or number references or take raw addresses
// keep their script names, but scripts cannot call them: their parameters
// match no script value. The 64-bit times answer numbers, as every 64-bit
// value does: a Lua number holds microseconds exactly for 285 years.
#include "CorvaneMemoryManager.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneStringUtil.h"
#include "CorvaneThreadPool.h"
#include "CorvaneTimeSystem.h"
#include "RegisterCoreBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

using namespace Corvane;
using Script::Class;
using Script::Unconvertible;

namespace {

using Address = Unconvertible<void*>;
using ConstAddress = Unconvertible<const void*>;

// The engine function takes raw pointers, so the wrapper declares them as Address and ConstAddress
// and unwraps them for the call. Its four arguments select the MemoryCPY overload that also
// receives the size of the destination.
int MemoryCopyBounded(Address to, size_t size, ConstAddress from, size_t count) {
  return OperationSystem::MemoryCPY(to.value, size, from.value, count);
}
// With three arguments the call resolves to the MemoryCPY overload without a destination size. As
// the two wrappers have different names, they can be registered under one script name without
// casts.
int MemoryCopy(Address to, ConstAddress from, size_t count) {
  return OperationSystem::MemoryCPY(to.value, from.value, count);
}
int MemoryMove(Address to, size_t size, ConstAddress from, size_t count) {
  return OperationSystem::MemoryMove(to.value, size, from.value, count);
}
void MemorySet(Address to, int value, size_t count) { OperationSystem::MemorySet(to.value, value, count); }

}  // namespace

// Everything here is static, so scripts call it on the class and need no object.
void RegisterStringUtil(lua_State* L) {
  // GetHashCode is bound in its const char* form, which receives no length: a Lua string with a
  // zero byte after "ab" is seen as "ab" only. The result is a signed int, so scripts should allow
  // for negative values.
  Class<StringUtil>(L, "StringUtil")
      .Static("Contains", &StringUtil::Contains)
      .Static("Split", &StringUtil::Split)
      .Static("ReplaceFirst", &StringUtil::ReplaceFirst)
      .Static("ReplaceLast", &StringUtil::ReplaceLast)
      .Static("ReplaceAll", &StringUtil::ReplaceAll)
      .Static("ToLower", &StringUtil::ToLower)
      .Static("ToUpper", &StringUtil::ToUpper)
      .Static("GetHashCode", static_cast<int (*)(const char*)>(&StringUtil::GetHashCode));
}

void RegisterOperationSystem(lua_State* L) {
  // The data members are bound read-only: a script can inspect an attribute object but not assign
  // to its fields. Drive, Path and File are offered as constants on the class, so that scripts can
  // use names where they would otherwise write numbers.
  Class<FileAttribute>(L, "FileAttribute")
      .Constructor<>()
      .Enum("Drive", FileAttribute::Drive)
      .Enum("Path", FileAttribute::Path)
      .Enum("File", FileAttribute::File)
      .ReadOnlyField("m_Type", &FileAttribute::m_Type)
      .ReadOnlyField("m_Size", &FileAttribute::m_Size)
      .ReadOnlyField("m_CanRead", &FileAttribute::m_CanRead)
      .ReadOnlyField("m_CanWrite", &FileAttribute::m_CanWrite)
      .ReadOnlyField("m_CreateTime", &FileAttribute::m_CreateTime)
      .ReadOnlyField("m_ModifyTime", &FileAttribute::m_ModifyTime)
      .ReadOnlyField("m_AccessTime", &FileAttribute::m_AccessTime);

  using OS = OperationSystem;
  // MemoryCPY, MemoryMove and MemorySet are bound to the wrappers above, the rest to the engine's
  // own functions. The casts on GetCRC32 and the atomic entries each choose one overload by its
  // exact parameter types.
  Class<OS>(L, "OperationSystem")
      .Static("GetSystemPath", &OS::GetSystemPath)
      .Static("GetWorkingPath", &OS::GetWorkingPath)
      .Static("GetExecutableDirectory", &OS::GetExecutableDirectory)
      .Static("Sleep", &OS::Sleep)
      .Static("IsPathExist", &OS::IsPathExist)
      .Static("CreatePath", &OS::CreatePath)
      .Static("RemovePath", &OS::RemovePath)
      .Static("IsRelativePath", &OS::IsRelativePath)
      .Static("StandardizePath", &OS::StandardizePath)
      .Static("ConvertToRelative", &OS::ConvertToRelative)
      .Static("GetFileName", &OS::GetFileName)
      .Static("GetFileWithoutExtensionName", &OS::GetFileWithoutExtensionName)
      .Static("GetFileExtensionName", &OS::GetFileExtensionName)
      .Static("FormatFileName", &OS::FormatFileName)
      .Static("CopyFile", &OS::CopyFile)
      .Static("DeleteFile", &OS::DeleteFile)
      .Static("FileLength", &OS::FileLength)
      .Static("GetFileAttribute", &OS::GetFileAttribute)
      .Static("MemoryCPY", &MemoryCopyBounded)
      .Static("MemoryCPY", &MemoryCopy)
      .Static("MemoryMove", &MemoryMove)
      .Static("MemorySet", &MemorySet)
      .Static("GetCRC32", static_cast<uint32_t (*)(uint32_t, uint8_t)>(&OS::GetCRC32))
      .Static("GetCRC32", static_cast<uint32_t (*)(uint32_t, uint16_t)>(&OS::GetCRC32))
      .Static("GetCRC32", static_cast<uint32_t (*)(uint32_t, uint32_t)>(&OS::GetCRC32))
      .Static("GetCRC32", static_cast<uint32_t (*)(uint32_t, const std::string&, int64_t)>(&OS::GetCRC32))
      .Static("AtomicIncrement", static_cast<int32_t (*)(int32_t*)>(&OS::AtomicIncrement))
      .Static("AtomicDecrement", static_cast<int32_t (*)(int32_t*)>(&OS::AtomicDecrement));
}

void RegisterTimeSystem(lua_State* L) {
  // The 285 years follow from 2^53, the limit up to which a double holds every whole number: 2^53
  // microseconds are about 9.007 * 10^9 seconds. GetSystemData and GetSystemTime are bound in the
  // overload that takes no argument and returns a string.
  Class<TimeSystem>(L, "TimeSystem")
      .Static("Reset", &TimeSystem::Reset)
      .Static("GetMilliseconds", &TimeSystem::GetMilliseconds)
      .Static("GetMicroseconds", &TimeSystem::GetMicroseconds)
      .Static("GetSystemData", static_cast<std::string (*)()>(&TimeSystem::GetSystemData))
      .Static("GetSystemTime", static_cast<std::string (*)()>(&TimeSystem::GetSystemTime));
}

void RegisterMemoryManager(lua_State* L) {
  // Both sizes are properties with a getter and no setter, so scripts read them without
  // parentheses and cannot change them. No constructor is registered; Instance is the entry that
  // leads to the manager.
  Class<MemoryManager>(L, "MemoryManager")
      .Static("Instance", &MemoryManager::Instance)
      .Property("CurMemorySize", &MemoryManager::GetCurMemorySize)
      .Property("MaxMemorySize", &MemoryManager::GetMaxMemorySize);
}

void RegisterThreadPool(lua_State* L) {
  // Only two queries are registered besides Instance. Scripts can ask about thread functions, but
  // nothing bound here lets them start one.
  Class<ThreadPool>(L, "ThreadPool")
      .Static("Instance", &ThreadPool::Instance)
      .Method("IsThreadFuncFinished", &ThreadPool::IsThreadFuncFinished)
      .Method("GetThreadFuncNum", &ThreadPool::GetThreadFuncNum);
}

}  // namespace Glimmet
