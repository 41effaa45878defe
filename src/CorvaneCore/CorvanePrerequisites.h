// Common definitions every Corvane header relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Corvane {

// Wide strings are UCS-2/UTF-16 code units, never wchar_t (4 bytes on Linux).
using WString = std::u16string;

class Allocator;
class FixedAllocator;
class GCAllocator;
class MemoryManager;
class MemoryObject;
class RefObject;
class Exception;

// The bare name of a source file ("src/CorvaneCore/CorvaneRijndael.cpp" gives
// "CorvaneRijndael"): engine exceptions report where they were thrown by that
// name, independent of where the tree was checked out.
constexpr std::string_view SourceName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const size_t dot = path.find_last_of('.');
  if (dot != std::string_view::npos) path = path.substr(0, dot);
  return path;
}

}  // namespace Corvane

#define CORVANE_SOURCE_NAME (::Corvane::SourceName(__FILE__))
