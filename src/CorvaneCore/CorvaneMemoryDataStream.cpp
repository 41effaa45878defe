/*
 * Implements byte streams over memory blocks, sharing one seek calculation. Fixed streams move a
 * position inside a window that never grows, and a transfer that does not fit is refused whole.
 * The growing stream keeps start, cursor and limit pointers; Write and Seek go through Reserve,
 * which may move the block, before they touch memory. After Close the pointers are null and the
 * sizes zero, so the destructor can call it again.
 */
#include "CorvaneMemoryDataStream.h"

#include <cstring>

#include "CorvaneMemoryManager.h"

namespace Corvane {

// An offset from the end is subtracted, so size 100 and offset 10 give 90. An unknown origin
// succeeds with target 0, which rewinds the stream.
bool MemorySeekTarget(int64_t position, int64_t size, int64_t offset, int origin, int64_t& target) {
  switch (origin) {
    case IDataStream::kFromStart: target = offset; return true;
    case IDataStream::kFromCurrent: return !__builtin_add_overflow(position, offset, &target);
    case IDataStream::kFromEnd: return !__builtin_sub_overflow(size, offset, &target);
    default: target = 0; return true;
  }
}

// A null buffer or a negative size becomes an empty window, so the bounds tests alone keep reads
// and writes off the pointer.
FixedMemoryDataStream::FixedMemoryDataStream(void* buffer, int64_t size, bool owns)
    : m_Buffer(static_cast<uint8_t*>(buffer)), m_Size(buffer && size > 0 ? size : 0), m_Owns(owns) {}

FixedMemoryDataStream::~FixedMemoryDataStream() { Close(); }

void FixedMemoryDataStream::Close() {
  // An owned buffer goes whatever its size: an empty entry still holds a
  // one-byte block.
  if (m_Buffer && m_Owns) MemoryManager::Free(m_Buffer);
  m_Buffer = nullptr;
  m_Position = 0;
  m_Size = 0;
}

int64_t FixedMemoryDataStream::Read(void* buffer, int64_t count) {
  // All or nothing: with 2 bytes left, a request for 4 returns 0 and leaves the position alone.
  // Subtracting avoids the overflow that position + count could cause.
  if (count <= 0 || m_Size - m_Position < count) return 0;
  std::memcpy(buffer, m_Buffer + m_Position, size_t(count));
  m_Position += count;
  return count;
}

bool FixedMemoryDataStream::ReadByte(uint8_t& byte) {
  if (m_Position >= m_Size) return false;
  byte = m_Buffer[m_Position++];
  return true;
}

bool FixedMemoryDataStream::Seek(int64_t offset, int origin) {
  int64_t target = 0;
  if (!MemorySeekTarget(m_Position, m_Size, offset, origin, target)) return false;
  if (target < 0 || target > m_Size) return false;
  m_Position = target;
  return true;
}

int64_t FixedMemoryDataStream::Write(const void* buffer, int64_t count) {
  if (count <= 0 || m_Size - m_Position < count) return 0;
  std::memcpy(m_Buffer + m_Position, buffer, size_t(count));
  m_Position += count;
  return count;
}

int FixedMemoryDataStream::WriteByte(uint8_t byte) {
  if (m_Position >= m_Size) return 0;
  m_Buffer[m_Position++] = byte;
  return 1;
}

void FixedMemoryDataStream::GetBuffer(uint8_t*& buffer, int64_t& size) const {
  buffer = m_Buffer;
  size = m_Size;
}

// ---------------------------------------------------------------------------

OutputMemoryDataStream::OutputMemoryDataStream(int64_t capacity) {
  if (capacity < 0) capacity = 0;
  // Malloc turns a size of 0 into 1, so an open stream of capacity 0 still has the non-null buffer
  // that Reserve requires.
  m_Buffer = static_cast<uint8_t*>(MemoryManager::Malloc(size_t(capacity)));
  if (m_Buffer) {
    m_Cursor = m_Buffer;
    m_Limit = m_Buffer + capacity;
  }
}

OutputMemoryDataStream::~OutputMemoryDataStream() { Close(); }

void OutputMemoryDataStream::Close() {
  MemoryManager::Free(m_Buffer);
  m_Buffer = m_Cursor = m_Limit = nullptr;
  m_Size = 0;
}

bool OutputMemoryDataStream::Reserve(int64_t needed) {
  const int64_t current = GetCapacity();
  if (needed <= current) return true;
  // A closed stream has no buffer to grow.
  if (!m_Buffer) return false;
  // Doubling needs a nonzero start. Capacity 16 with 50 needed goes to 32, then 64.
  int64_t capacity = current > 0 ? current : 1;
  while (capacity < needed) {
    if (capacity > INT64_MAX / 2) return false;
    capacity *= 2;
  }
  if (uint64_t(capacity) > SIZE_MAX) return false;
  uint8_t* grown = static_cast<uint8_t*>(MemoryManager::Realloc(m_Buffer, size_t(capacity)));
  if (!grown) return false;
  // The cursor's offset is taken from the old start, so this must precede the assignment to
  // m_Buffer.
  m_Cursor = grown + (m_Cursor - m_Buffer);
  m_Buffer = grown;
  m_Limit = grown + capacity;
  return true;
}

bool OutputMemoryDataStream::Seek(int64_t offset, int origin) {
  // Record the written size before the cursor moves: after 10 bytes, a seek to 4 would otherwise
  // shrink the stream to 4.
  m_Size = GetSize();
  int64_t target = 0;
  if (!MemorySeekTarget(Position(), m_Size, offset, origin, target)) return false;
  if (target < 0 || !Reserve(target)) return false;
  m_Cursor = m_Buffer + target;
  if (target > m_Size) {
    // The gap was never written: make it zeros rather than old heap bytes.
    std::memset(m_Buffer + m_Size, 0, size_t(target - m_Size));
    m_Size = target;
  }
  return true;
}

int64_t OutputMemoryDataStream::Write(const void* buffer, int64_t count) {
  int64_t end = 0;
  if (count < 1 || !m_Buffer || __builtin_add_overflow(Position(), count, &end) || !Reserve(end)) return 0;
  std::memcpy(m_Cursor, buffer, size_t(count));
  m_Cursor += count;
  return count;
}

// The pointer holds only until a write or seek grows the buffer, or Close frees it.
void OutputMemoryDataStream::GetBuffer(uint8_t*& buffer, int64_t& size) const {
  buffer = m_Buffer;
  size = GetSize();
}

}  // namespace Corvane
