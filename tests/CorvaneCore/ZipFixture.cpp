/*
 * Makes a repeatable set of entries and writes such a list to disk in the order given, each entry
 * opened, filled and closed before the next.
 */
#include "ZipFixture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <random>

namespace EngineTest {

std::vector<ZipEntry> SampleZipEntries() {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of the deflated entry\n";
  std::string binary = kStoredMarker;
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(11);
  for (int i = 0; i < 1000; ++i) binary.push_back(char(random()));
  return {
      {"data/a.txt", text, true},
      {"data/stored.bin", binary, false},
      {"empty.txt", "", false},
      {"data/", "", false},
      {"long/" + std::string(300, 'n') + ".txt", "far", true},
  };
}

// A failed ASSERT returns from this function alone; the caller's test runs on.
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info = {};
    ASSERT_EQ(zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    entry.deflate ? Z_DEFLATED : 0, entry.deflate ? 6 : 0, 0),
              ZIP_OK);
    if (!entry.data.empty()) {
      ASSERT_EQ(zipWriteInFileInZip(zip, entry.data.data(), unsigned(entry.data.size())), ZIP_OK);
    }
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  // Closing writes the central directory, which readers need to find the entries.
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

}  // namespace EngineTest
