// IDataStream: the engine's one byte-stream abstraction. Every file the file
// system opens comes out as one; callers mostly use GetSize, Read and Close.
//
// Reads and writes are all-or-nothing: a request that does not fit inside the
// stream's window does nothing and returns 0. No operation throws; failures
// are a 0 count or a false result.
#pragma once

#include <cstdint>

#include "CorvaneMemoryObject.h"

namespace Corvane {

class IDataStream : public RefObject {
 public:
  // Seek origins. kFromEnd counts back from the end: Seek(4, kFromEnd) lands
  // four bytes before it. Any other origin value seeks to 0.
  static constexpr int kFromStart = 0;
  static constexpr int kFromCurrent = 1;
  static constexpr int kFromEnd = 2;

  ~IDataStream() override = default;

  // After Close the window is empty: reads and writes give 0, IsEOF is true,
  // GetSize is 0.
  virtual void Close() = 0;
  virtual void Flush() = 0;
  virtual bool IsEOF() const = 0;
  // `count` bytes or nothing; returns the bytes transferred.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual bool ReadByte(uint8_t& byte) = 0;
  virtual int64_t GetSize() const = 0;
  virtual bool Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() const = 0;
  // How many bytes the stream must go through before a read at `position`
  // gives its first byte: 0 for one that goes there directly (a file, a
  // memory block); an entry inflated as it is read pays for what lies
  // between where it stands (or its first byte) and the target. A reader
  // that may skip what it would look at (the far end of a song) asks first.
  virtual int64_t GetSeekCost(int64_t /*position*/) const { return 0; }
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // 1 when the byte was stored, else 0.
  virtual int WriteByte(uint8_t byte) = 0;
};

}  // namespace Corvane
