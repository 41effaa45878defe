// Whole-entry reads from one zip archive: the file system's last fallback
// when a path is neither in a package nor on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneDataStream.h"
#include "CorvaneMemoryObject.h"

namespace Corvane {

class ZipFilePrivate;

class ZipFile : public MemoryObject {
 public:
  // Opens the archive and indexes its entries by their exact names. An
  // archive that cannot be opened gives an empty index.
  explicit ZipFile(const std::string& path);
  ~ZipFile() override;
  ZipFile(const ZipFile&) = delete;
  ZipFile& operator=(const ZipFile&) = delete;

  // The whole uncompressed entry named exactly `name` (case and slashes as
  // stored) in a MemoryManager buffer the caller frees (1 byte for an empty
  // entry), with `size` its length. Null with size 0 when there is no such
  // entry or it cannot be read whole with a matching checksum.
  uint8_t* ReadEntry(const std::string& name, size_t& size);
  // The same entry as a stream that inflates as it is read, over a handle
  // of its own on the archive (this object may go first): a long file
  // starts at once. A stored entry reads straight from its bytes in the
  // archive. Its size is the one the directory declares; reads past what
  // the entry really gives fail, and its checksum is not checked.
  // Null when there is no such entry or the archive cannot hold it.
  RefPointer<IDataStream> OpenEntryStream(const std::string& name);

  bool IsOpen() const;
  // Names in byte-wise order.
  std::vector<std::string> GetEntryNames() const;

 private:
  ZipFilePrivate* m_Private;
};

}  // namespace Corvane
