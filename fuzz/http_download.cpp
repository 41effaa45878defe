// What the engine reads of an HTTP answer: the Content-Range value of a
// resumed download, and the body in chunks of any size through the write
// functions of a text request and of a download, which both keep every
// byte. URL escaping of the same bytes rides along.
//
// Input: the whole input is the header value and the text to escape; as a
// body it is cut into chunks whose sizes come from the input itself (each
// chunk's first byte gives the length of the next chunk).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CorvaneCurlManager.h"

using Corvane::CurlManager;
using Corvane::HttpRequest;

namespace {

// One scratch file per process, removed when it ends.
struct ScratchFile {
  std::string path = "/tmp/fuzz_http_download." + std::to_string(::getpid());
  ~ScratchFile() { std::remove(path.c_str()); }
};

const std::string& DownloadPath() {
  static const ScratchFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  int64_t first = 0;
  HttpRequest::ParseContentRangeStart(text, size, first);
  CurlManager::URLEscape(std::string(text, size));

  std::remove(DownloadPath().c_str());
  HttpRequest download;
  HttpRequest body;
  if (!download.SetupDownload("http://127.0.0.1:9/", DownloadPath(), nullptr, 0, nullptr)) return 0;
  size_t at = 0;
  while (at < size) {
    const size_t length = std::min<size_t>(data[at] % 16 + 1, size - at);
    // Each chunk in a buffer of its own size, so a read past it is seen.
    std::vector<char> chunk(text + at, text + at + length);
    HttpRequest::WriteFileChunk(chunk.data(), 1, chunk.size(), &download);
    HttpRequest::AppendBody(chunk.data(), 1, chunk.size(), &body);
    at += length;
  }
  if (body.m_Data != std::string(text, size)) std::abort();
  // Every chunk reaches the file whole, whatever its bytes (a page is a file
  // like any other); each was flushed as it came.
  std::string onDisk;
  if (FILE* file = std::fopen(DownloadPath().c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) onDisk.append(buffer, n);
    std::fclose(file);
  }
  if (onDisk != body.m_Data) std::abort();
  return 0;
}
