// Streams over a window [start, end) of a file: whole disk files, and the
// entries of a package file opened for writing.
#pragma once

#include <cstdio>

#include "CorvaneDataStream.h"

namespace Corvane {

// The window logic shared by the file kinds; the kinds supply the primitive
// access to the file. Positions are absolute file offsets.
class FileDataStream : public IDataStream {
 public:
  bool IsEOF() const override { return m_Current >= m_End; }
  int64_t Read(void* buffer, int64_t count) override;
  bool ReadByte(uint8_t& byte) override;
  int64_t GetSize() const override { return m_End - m_Start; }
  // The target is not checked against the window: a later read or write
  // outside it fails instead.
  bool Seek(int64_t offset, int origin) override;
  int64_t Tell() const override { return m_Current - m_Start; }
  int64_t Write(const void* buffer, int64_t count) override;
  int WriteByte(uint8_t byte) override;

  virtual int64_t ReadRaw(void* buffer, int64_t count) = 0;
  virtual bool SeekRaw(int64_t offset) = 0;
  virtual int64_t WriteRaw(const void* buffer, int64_t count) = 0;

 protected:
  FileDataStream(int64_t start, int64_t end) : m_Start(start), m_Current(start), m_End(end) {}
  // True when `count` bytes from the current offset lie inside the window.
  bool Fits(int64_t count) const { return count > 0 && m_Current >= m_Start && m_End - m_Current >= count; }
  void ClearWindow() { m_Start = m_Current = m_End = 0; }

  int64_t m_Start;
  int64_t m_Current;
  int64_t m_End;
};

// Reads and writes through a C runtime FILE. Owning streams close the file
// in Close and in their destructor; others leave it to its owner.
class CFileDataStream final : public FileDataStream {
 public:
  // Positions the file at `start`.
  CFileDataStream(int64_t start, FILE* file, int64_t end, bool owns);
  ~CFileDataStream() override;

  void Close() override;
  void Flush() override;

  int64_t ReadRaw(void* buffer, int64_t count) override;
  bool SeekRaw(int64_t offset) override;
  int64_t WriteRaw(const void* buffer, int64_t count) override;

  FILE* GetHandle() const { return m_File; }

 private:
  enum class LastAccess : uint8_t { None, Read, Write };
  // The C library needs a positioning call between a write and a read on
  // the same FILE.
  void SwitchTo(LastAccess access);

  FILE* m_File;
  bool m_Owns;
  LastAccess m_LastAccess = LastAccess::None;
};

// Write-only window of a package entry: the write pointer starts at the
// window start. Reads always give 0.
class OutputFileDataStream final : public FileDataStream {
 public:
  OutputFileDataStream(int64_t start, FILE* file, int64_t end, bool owns = true);
  ~OutputFileDataStream() override;

  void Close() override;
  void Flush() override;

  int64_t ReadRaw(void*, int64_t) override { return 0; }
  bool SeekRaw(int64_t offset) override;
  int64_t WriteRaw(const void* buffer, int64_t count) override;

  // False once a write, a positioning or the close has failed.
  bool IsGood() const { return m_Good; }

 private:
  FILE* m_File;
  bool m_Owns;
  bool m_Good = true;
};

}  // namespace Corvane
