/*
 * Maps stream calls onto a window of a C FILE. The base methods check a request against the
 * window, pass it to the raw call of the concrete kind and advance m_Current by what was
 * transferred. The raw calls move the FILE but not m_Current, so code calling them directly must
 * keep the two in step itself. Close drops the handle and empties the window, after which reads
 * and writes give 0 and seeks fail.
 */
#include "CorvaneFileDataStream.h"

#include <sys/types.h>

namespace Corvane {

namespace {

// Computes base plus or minus offset; false means the result overflowed 64 bits and the target
// must not be used.
bool SeekTarget(int64_t base, int64_t offset, bool subtract, int64_t& target) {
  return subtract ? !__builtin_sub_overflow(base, offset, &target) : !__builtin_add_overflow(base, offset, &target);
}

}  // namespace

int64_t FileDataStream::Read(void* buffer, int64_t count) {
  if (!Fits(count)) return 0;
  const int64_t done = ReadRaw(buffer, count);
  // Advances by what really arrived, so after a short read Tell still matches the bytes handed
  // out.
  m_Current += done;
  return done;
}

bool FileDataStream::ReadByte(uint8_t& byte) {
  if (!Fits(1)) return false;
  if (ReadRaw(&byte, 1) != 1) return false;
  ++m_Current;
  return true;
}

bool FileDataStream::Seek(int64_t offset, int origin) {
  int64_t target = 0;
  bool valid = true;
  switch (origin) {
    case kFromStart: valid = SeekTarget(m_Start, offset, false, target); break;
    case kFromCurrent: valid = SeekTarget(m_Current, offset, false, target); break;
    // With a window of 100 to 150, Seek(4, kFromEnd) gives the file offset 146, and Tell then
    // returns 46.
    case kFromEnd: valid = SeekTarget(m_End, offset, true, target); break;
    default: target = 0; break;
  }
  // m_Current changes after the raw seek has succeeded; a failed Seek leaves Tell as it was.
  if (!valid || !SeekRaw(target)) return false;
  m_Current = target;
  return true;
}

int64_t FileDataStream::Write(const void* buffer, int64_t count) {
  if (!Fits(count)) return 0;
  const int64_t done = WriteRaw(buffer, count);
  m_Current += done;
  return done;
}

int FileDataStream::WriteByte(uint8_t byte) {
  if (!Fits(1)) return 0;
  if (WriteRaw(&byte, 1) != 1) return 0;
  ++m_Current;
  return 1;
}

// ---------------------------------------------------------------------------

CFileDataStream::CFileDataStream(int64_t start, FILE* file, int64_t end, bool owns)
    : FileDataStream(start, end), m_File(file), m_Owns(owns) {
  if (m_File) fseeko(m_File, off_t(start), SEEK_SET);
}

CFileDataStream::~CFileDataStream() {
  if (m_Owns) Close();
}

void CFileDataStream::Close() {
  // A stream that does not own its handle forgets it too: the owner may close
  // the file at any time after this.
  if (m_File && m_Owns) fclose(m_File);
  // Forgetting the handle makes a second Close, such as the one from the destructor, harmless:
  // fclose is not called twice.
  m_File = nullptr;
  ClearWindow();
}

void CFileDataStream::Flush() {
  if (m_File) fflush(m_File);
}

void CFileDataStream::SwitchTo(LastAccess access) {
  // A seek by zero keeps the position but meets the C rule for changing between reading and
  // writing. Repeated accesses of one kind skip it.
  if (m_LastAccess != access && m_LastAccess != LastAccess::None) fseeko(m_File, 0, SEEK_CUR);
  m_LastAccess = access;
}

int64_t CFileDataStream::ReadRaw(void* buffer, int64_t count) {
  if (!m_File || count <= 0) return 0;
  SwitchTo(LastAccess::Read);
  return int64_t(fread(buffer, 1, size_t(count), m_File));
}

bool CFileDataStream::SeekRaw(int64_t offset) {
  if (!m_File || offset < 0) return false;
  // The seek below is itself the positioning call, so the next access may go either way without
  // another.
  m_LastAccess = LastAccess::None;
  return fseeko(m_File, off_t(offset), SEEK_SET) == 0;
}

int64_t CFileDataStream::WriteRaw(const void* buffer, int64_t count) {
  if (!m_File || count <= 0) return 0;
  SwitchTo(LastAccess::Write);
  return int64_t(fwrite(buffer, 1, size_t(count), m_File));
}

// ---------------------------------------------------------------------------

OutputFileDataStream::OutputFileDataStream(int64_t start, FILE* file, int64_t end, bool owns)
    : FileDataStream(start, end), m_File(file), m_Owns(owns) {
  // A missing file or a failed positioning makes IsGood false from the start.
  m_Good = m_File && fseeko(m_File, off_t(start), SEEK_SET) == 0;
}

OutputFileDataStream::~OutputFileDataStream() {
  // A borrowed handle is not even flushed here, because its owner may already have closed it.
  if (m_Owns) Close();
}

void OutputFileDataStream::Close() {
  if (m_File) {
    // Closing a FILE frees it, so only an owned one is closed; a borrowed one
    // is flushed and left to its owner.
    const int result = m_Owns ? fclose(m_File) : fflush(m_File);
    // Buffered bytes may reach the disk as late as this, so a full disk can first show up here.
    if (result != 0) m_Good = false;
  }
  m_File = nullptr;
  ClearWindow();
}

void OutputFileDataStream::Flush() {
  if (m_File && fflush(m_File) != 0) m_Good = false;
}

bool OutputFileDataStream::SeekRaw(int64_t offset) {
  if (!m_File || offset < 0) return false;
  if (fseeko(m_File, off_t(offset), SEEK_SET) != 0) {
    m_Good = false;
    return false;
  }
  return true;
}

int64_t OutputFileDataStream::WriteRaw(const void* buffer, int64_t count) {
  if (!m_File || count <= 0) return 0;
  const int64_t done = int64_t(fwrite(buffer, 1, size_t(count), m_File));
  // A short write clears the flag for good: no later success sets it again.
  if (done != count) m_Good = false;
  return done;
}

}  // namespace Corvane
