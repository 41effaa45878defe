// Zip archives written with minizip for the reader tests.
#pragma once

#include <string>
#include <vector>

namespace EngineTest {

struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate;
};

// Starts the data of the stored entry of SampleZipEntries.
constexpr const char* kStoredMarker = "STORED-ENTRY";

// A deflated text, a stored binary entry, an empty file, a directory and a
// name longer than 256 bytes.
std::vector<ZipEntry> SampleZipEntries();
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

}  // namespace EngineTest
