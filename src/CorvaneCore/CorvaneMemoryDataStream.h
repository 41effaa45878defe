// Streams over memory: fixed buffers (read and write in place), read-only
// buffers (package and zip entries) and growing write-only buffers (the
// package writer's directory tree). Owned buffers come from
// MemoryManager::Malloc and go back with MemoryManager::Free.
#pragma once

#include "CorvaneDataStream.h"

namespace Corvane {

// The target of a seek on a stream whose window is [0, size), as memory
// streams and the streams that read like them take it; false when it
// cannot be represented. The caller refuses a target outside its window.
bool MemorySeekTarget(int64_t position, int64_t size, int64_t offset, int origin, int64_t& target);

class MemoryDataStream : public IDataStream {
 public:
  // The bytes and their size (the written size for a growing stream). A
  // caller that clears the owns flag before Close keeps the buffer.
  virtual void GetBuffer(uint8_t*& buffer, int64_t& size) const = 0;

  void Flush() override {}
};

// Reads and writes inside a buffer of fixed size [0, size).
class FixedMemoryDataStream : public MemoryDataStream {
 public:
  // With `owns`, the buffer is freed in Close and in the destructor.
  FixedMemoryDataStream(void* buffer, int64_t size, bool owns);
  ~FixedMemoryDataStream() override;

  void Close() override;
  bool IsEOF() const override { return m_Position >= m_Size; }
  int64_t Read(void* buffer, int64_t count) override;
  bool ReadByte(uint8_t& byte) override;
  int64_t GetSize() const override { return m_Size; }
  bool Seek(int64_t offset, int origin) override;
  int64_t Tell() const override { return m_Position; }
  int64_t Write(const void* buffer, int64_t count) override;
  int WriteByte(uint8_t byte) override;
  void GetBuffer(uint8_t*& buffer, int64_t& size) const override;

  bool OwnsBuffer() const { return m_Owns; }
  void SetOwnsBuffer(bool owns) { m_Owns = owns; }

 protected:
  uint8_t* m_Buffer;
  int64_t m_Position = 0;
  int64_t m_Size;
  bool m_Owns;
};

// A fixed buffer that refuses every write.
class InputMemoryDataStream final : public FixedMemoryDataStream {
 public:
  InputMemoryDataStream(void* buffer, int64_t size, bool owns) : FixedMemoryDataStream(buffer, size, owns) {}

  int64_t Write(const void*, int64_t) override { return 0; }
  int WriteByte(uint8_t) override { return 0; }
};

// Write-only stream over a buffer that doubles its capacity until a write or
// a seek fits. Bytes never written (a seek past the end) read back as zero.
class OutputMemoryDataStream final : public MemoryDataStream {
 public:
  explicit OutputMemoryDataStream(int64_t capacity);
  ~OutputMemoryDataStream() override;

  // Frees the buffer; later writes are refused.
  void Close() override;
  bool IsEOF() const override { return Position() >= GetSize(); }
  int64_t Read(void*, int64_t) override { return 0; }
  bool ReadByte(uint8_t&) override { return false; }
  // The highest position ever written or sought.
  int64_t GetSize() const override { return m_Size > Position() ? m_Size : Position(); }
  bool Seek(int64_t offset, int origin) override;
  int64_t Tell() const override { return Position(); }
  int64_t Write(const void* buffer, int64_t count) override;
  // The package writer emits its tree byte by byte: keep this one store and
  // one compare while there is room.
  int WriteByte(uint8_t byte) override {
    if (m_Cursor < m_Limit) {
      *m_Cursor++ = byte;
      return 1;
    }
    return int(Write(&byte, 1));
  }
  void GetBuffer(uint8_t*& buffer, int64_t& size) const override;

  int64_t GetCapacity() const { return m_Limit - m_Buffer; }

 private:
  int64_t Position() const { return m_Cursor - m_Buffer; }
  bool Reserve(int64_t needed);

  uint8_t* m_Buffer = nullptr;
  uint8_t* m_Cursor = nullptr;
  uint8_t* m_Limit = nullptr;
  // Size as of the last seek or growth; writes since then only moved the
  // cursor, and GetSize folds that in.
  int64_t m_Size = 0;
};

}  // namespace Corvane
