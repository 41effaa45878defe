// A package entry read as its reader goes: the stored bytes come from the
// package file a piece at a time, are deciphered block by block when the
// entry is enciphered (each 32-byte block of the cipher stands alone) and
// inflated by zlib's streaming inflate. A song from a package starts playing
// without its whole entry being read, deciphered and inflated first.
//
// The stream's size is the plain size the entry's header records. Stored
// bytes are outside input: where they run out, do not decipher or do not
// inflate before that size, reads past that point fail (0) like any read
// past a stream's end, and what came before them still reads. Bytes that
// inflate beyond the recorded size are not part of the entry.
//
// Seeking is free; the next read pays for it. Reading ahead inflates up to
// the target, reading back within the piece inflated last costs nothing,
// and reading further back starts inflating again from the entry's first
// byte (a looping song's restart). GetSeekCost tells a reader beforehand
// what a read at a position will inflate, so that a decoder's look at a
// long entry's far end can be left out instead of paid for.
#pragma once

#include <cstdio>
#include <memory>

#include "CorvaneDataStream.h"
#include "CorvaneFileDataStream.h"
#include "CorvanePackageFormat.h"

namespace Corvane {

class PackageEntryStream : public IDataStream {
 public:
  // Takes `file` over. The opener has checked that the entry's stored
  // bytes lie inside it and, for an enciphered entry, that the stored
  // length its first four bytes give fits its blocks
  // (PackageFile::OpenEntryStream).
  PackageEntryStream(FILE* file, const FILEHEADINFO& info);
  ~PackageEntryStream() override;
  PackageEntryStream(const PackageEntryStream&) = delete;
  PackageEntryStream& operator=(const PackageEntryStream&) = delete;

  void Close() override;
  void Flush() override {}
  bool IsEOF() const override { return m_Position >= m_Size; }
  int64_t Read(void* buffer, int64_t count) override;
  bool ReadByte(uint8_t& byte) override { return Read(&byte, 1) == 1; }
  int64_t GetSize() const override { return m_Size; }
  // As a memory stream: a target below 0 or past the end is refused.
  bool Seek(int64_t offset, int origin) override;
  int64_t Tell() const override { return m_Position; }
  int64_t GetSeekCost(int64_t position) const override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int WriteByte(uint8_t) override { return 0; }

  // Whether the stored bytes have been seen to stop giving data before the
  // recorded size (cut, damaged, or a stream of another format).
  bool IsDamaged() const { return m_Damaged; }

 private:
  struct Inflater;

  // Back to the entry's first stored byte, nothing inflated.
  bool Restart();
  // Hands inflate the next piece of the deflated bytes; false when none is
  // left or the file gives no more.
  bool FeedInput();
  // The next piece of plain bytes after the current one; false when the
  // entry gives no more.
  bool InflateNext();

  CFileDataStream m_Stored;
  std::unique_ptr<Inflater> m_Inflater;
  bool m_Enciphered;
  // Deflated bytes the stored ones hold, and how many went to inflate.
  uint64_t m_DeflatedLength = 0;
  uint64_t m_DeflatedFed = 0;
  int64_t m_Size;
  int64_t m_Position = 0;
  // The piece inflated last: plain offset and length.
  int64_t m_PieceBegin = 0;
  int64_t m_PieceLength = 0;
  // Inflate gives nothing more until a restart.
  bool m_Ended = false;
  bool m_Damaged = false;
};

}  // namespace Corvane
