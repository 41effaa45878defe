/*
 * Checks the memory streams and the FILE streams against small buffers and temporary files whose
 * bytes equal their offsets, so a wrong position shows up as a wrong value. Each stream is a
 * window with a size and a current position, and reads, writes and seeks are judged against that
 * window. A transfer that does not fit returns 0 and moves nothing. The tests also pin down
 * ownership: an owning stream releases its buffer or handle when it is closed or destroyed, and a
 * borrowing one leaves it to the caller.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "CorvaneFileDataStream.h"
#include "CorvaneMemoryDataStream.h"
#include "CorvaneMemoryManager.h"
#include "TestSupport.h"

using namespace Corvane;

namespace {

// The buffer comes from MemoryManager because a stream that owns it gives it back there. No
// terminator is copied, so "payload" takes exactly 7 bytes and the caller has to pass the size
// along.
uint8_t* OwnedCopy(const std::string& bytes) {
  uint8_t* buffer = static_cast<uint8_t*>(MemoryManager::Malloc(bytes.size()));
  std::memcpy(buffer, bytes.data(), bytes.size());
  return buffer;
}

// Byte i holds i modulo 256, so in short buffers a value read back names its own offset. Longer
// ones wrap: byte 300 holds 44.
std::string Numbers(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = char(i);
  return bytes;
}

// F_GETFD fails on a closed descriptor. The number can be reused by the next open, so the answer
// only means something while no other file has been opened since.
bool DescriptorOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

}  // namespace

// Offsets from the end count backwards: on ten bytes, offset 4 from the end gives 10 - 4 = 6, and
// offset 11 would give -1 and is refused. Position 10, just past the last byte, is allowed. A
// refused seek leaves the position at 3. The unknown origin 9 is accepted and goes to 0, whatever
// the offset.
TEST(MemoryDataStream, SeekTargetsOnTenBytes) {
  struct Case {
    int64_t start;
    int64_t offset;
    int origin;
    bool accepted;
    int64_t position;
  };
  const Case cases[] = {
      {3, 0, IDataStream::kFromEnd, true, 10},      {3, 10, IDataStream::kFromEnd, true, 0},
      {3, 11, IDataStream::kFromEnd, false, 3},     {3, -1, IDataStream::kFromStart, false, 3},
      {3, 10, IDataStream::kFromStart, true, 10},   {3, 11, IDataStream::kFromStart, false, 3},
      {3, 4, IDataStream::kFromCurrent, true, 7},   {3, -4, IDataStream::kFromCurrent, false, 3},
      {3, 4, IDataStream::kFromEnd, true, 6},       {3, 7, 9, true, 0},
      {3, INT64_MIN, IDataStream::kFromEnd, false, 3},
  };
  std::string bytes = Numbers(10);
  for (const Case& c : cases) {
    FixedMemoryDataStream fixed(bytes.data(), 10, false);
    InputMemoryDataStream input(bytes.data(), 10, false);
    // Both streams borrow the same string, which must outlive them. The casts give the braced list
    // a single element type.
    for (MemoryDataStream* stream : {static_cast<MemoryDataStream*>(&fixed), static_cast<MemoryDataStream*>(&input)}) {
      ASSERT_TRUE(stream->Seek(c.start, IDataStream::kFromStart));
      EXPECT_EQ(stream->Seek(c.offset, c.origin), c.accepted) << c.offset << " from " << c.origin;
      EXPECT_EQ(stream->Tell(), c.position) << c.offset << " from " << c.origin;
      uint8_t byte = 0;
      // At position 10 there is no byte left to check.
      if (c.position < 10) {
        ASSERT_TRUE(stream->ReadByte(byte));
        EXPECT_EQ(byte, c.position);
      }
    }
  }
}

TEST(MemoryDataStream, ReadsAndWritesAreAllOrNothing) {
  std::string bytes = Numbers(10);
  FixedMemoryDataStream stream(bytes.data(), 10, false);
  char out[16] = {};
  EXPECT_EQ(stream.Read(out, 0), 0);
  EXPECT_EQ(stream.Read(out, -1), 0);
  EXPECT_EQ(stream.Read(out, 4), 4);
  EXPECT_EQ(stream.Read(out, 7), 0);  // one more than remains
  EXPECT_EQ(stream.Tell(), 4);
  EXPECT_FALSE(stream.IsEOF());
  EXPECT_EQ(stream.Read(out, 6), 6);
  // The second read took bytes 4 to 9, so its sixth byte is 9.
  EXPECT_EQ(out[5], 9);
  EXPECT_TRUE(stream.IsEOF());
  uint8_t byte = 0;
  EXPECT_FALSE(stream.ReadByte(byte));
  // Adding this count to the position would overflow a signed 64-bit value, so the refusal must
  // not depend on that sum.
  EXPECT_EQ(stream.Read(out, INT64_MAX), 0);

  // Two bytes remain from position 8: three are refused whole, two fill the buffer, and one more
  // finds no room. A fixed stream does not grow.
  ASSERT_TRUE(stream.Seek(8, IDataStream::kFromStart));
  EXPECT_EQ(stream.Write("abc", 3), 0);
  EXPECT_EQ(stream.Write("ab", 2), 2);
  EXPECT_EQ(stream.WriteByte('z'), 0);
  // The literal is split because "a" and "b" are hex digits and would be read as part of the \x07
  // escape.
  EXPECT_EQ(bytes.substr(7), std::string("\x07" "ab"));
  EXPECT_EQ(stream.GetSize(), 10);

  InputMemoryDataStream input(bytes.data(), 10, false);
  const std::string before = bytes;
  EXPECT_EQ(input.Write("xy", 2), 0);
  EXPECT_EQ(input.WriteByte('x'), 0);
  EXPECT_EQ(input.Tell(), 0);
  EXPECT_EQ(bytes, before);
}

TEST(MemoryDataStream, ClosedStreamsHaveAnEmptyWindow) {
  std::string bytes = Numbers(10);
  FixedMemoryDataStream fixed(OwnedCopy(bytes), 10, true);
  InputMemoryDataStream input(OwnedCopy(bytes), 10, true);
  OutputMemoryDataStream output(64);
  output.Write("abc", 3);
  for (MemoryDataStream* stream : {static_cast<MemoryDataStream*>(&fixed), static_cast<MemoryDataStream*>(&input),
                                   static_cast<MemoryDataStream*>(&output)}) {
    stream->Close();
    char out[4];
    uint8_t byte;
    EXPECT_EQ(stream->GetSize(), 0);
    EXPECT_TRUE(stream->IsEOF());
    EXPECT_EQ(stream->Read(out, 1), 0);
    EXPECT_FALSE(stream->ReadByte(byte));
    EXPECT_EQ(stream->Write("a", 1), 0);
    EXPECT_EQ(stream->WriteByte('a'), 0);
    // Even the output stream, which grows on such a seek while it is open, refuses here. Position
    // 0 is still valid, because it is the end of an empty window.
    EXPECT_FALSE(stream->Seek(1, IDataStream::kFromStart));
    EXPECT_TRUE(stream->Seek(0, IDataStream::kFromStart));
    EXPECT_EQ(stream->GetSize(), 0);
    // Values that are neither null nor zero show that GetBuffer sets both results itself on a
    // closed stream.
    uint8_t* buffer = reinterpret_cast<uint8_t*>(1);
    int64_t size = -1;
    stream->GetBuffer(buffer, size);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0);
    stream->Close();  // twice is harmless
  }
}

TEST(MemoryDataStream, OwnedBuffersOfAnySizeAreReleasedAndCanBeHandedOver) {
  // Large blocks come from the heap and show in the allocator's count.
  const size_t before = MemoryManager::Instance()->GetCurMemorySize();
  {
    RefPointer<IDataStream> big(new InputMemoryDataStream(MemoryManager::Malloc(200000), 200000, true));
    RefPointer<IDataStream> grown(new OutputMemoryDataStream(4096));
    grown->Seek(300000, IDataStream::kFromStart);
    // The two buffers hold at least 200000 + 300000 bytes; the bound of 400000 leaves slack for
    // other changes in the count.
    EXPECT_GT(MemoryManager::Instance()->GetCurMemorySize(), before + 400000);
  }
  // Pools may have gained a chunk for the stream objects themselves.
  EXPECT_LT(MemoryManager::Instance()->GetCurMemorySize(), before + 100000);
  // An empty entry still holds a one-byte block (the leak check of the
  // sanitizer run sees it if it stays).
  { InputMemoryDataStream empty(MemoryManager::Malloc(0), 0, true); }

  uint8_t* kept = nullptr;
  {
    FixedMemoryDataStream stream(OwnedCopy("payload"), 7, true);
    int64_t size = 0;
    // The pointer has to be fetched before Close, since a closed stream reports null. Giving up
    // ownership must also come before Close, or the buffer would be freed there. After that the
    // test has to free it.
    stream.GetBuffer(kept, size);
    EXPECT_EQ(size, 7);
    stream.SetOwnsBuffer(false);
    stream.Close();
  }
  EXPECT_EQ(std::string(reinterpret_cast<char*>(kept), 7), "payload");
  MemoryManager::Free(kept);
}

TEST(OutputMemoryDataStream, GrowsByDoublingAndZeroFillsGaps) {
  OutputMemoryDataStream stream(4096);
  const std::string data = Numbers(10000);
  EXPECT_EQ(stream.Write(data.data(), 10000), 10000);
  // 4096 doubles to 8192 and then to 16384, the first capacity that holds 10000 bytes.
  EXPECT_EQ(stream.GetCapacity(), 16384);
  uint8_t* buffer = nullptr;
  int64_t size = 0;
  stream.GetBuffer(buffer, size);
  EXPECT_EQ(size, 10000);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10000), data);

  // Overwrite inside, then append past the end with single bytes.
  ASSERT_TRUE(stream.Seek(2, IDataStream::kFromStart));
  EXPECT_EQ(stream.WriteByte('A'), 1);
  ASSERT_TRUE(stream.Seek(0, IDataStream::kFromEnd));
  for (int i = 0; i < 7000; ++i) ASSERT_EQ(stream.WriteByte(uint8_t(i)), 1);
  // The buffer is fetched again because growth from 16384 to 32768 may have moved it; the earlier
  // pointer must not be used after a write that grows. The size is 10000 + 7000, since the
  // overwrite at 2 added nothing.
  stream.GetBuffer(buffer, size);
  EXPECT_EQ(size, 17000);
  EXPECT_EQ(stream.GetCapacity(), 32768);
  EXPECT_EQ(buffer[2], 'A');
  EXPECT_EQ(buffer[16999], uint8_t(6999));
  uint8_t byte;
  char out[2];
  EXPECT_EQ(stream.Read(out, 1), 0);
  EXPECT_FALSE(stream.ReadByte(byte));

  // Doubling zero never gets anywhere, so an initial capacity of 0 needs a starting size of its
  // own. Seeking past the end enlarges the stream at once: the size is 100 before anything is
  // written, and the gap must read as zeros.
  OutputMemoryDataStream empty(0);
  EXPECT_TRUE(empty.Seek(100, IDataStream::kFromStart));
  EXPECT_EQ(empty.GetSize(), 100);
  EXPECT_TRUE(empty.IsEOF());
  EXPECT_EQ(empty.WriteByte('x'), 1);
  empty.GetBuffer(buffer, size);
  ASSERT_EQ(size, 101);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 100), std::string(100, '\0'));
  EXPECT_EQ(buffer[100], 'x');
}

TEST(OutputMemoryDataStream, SizesThatCannotBeReachedAreRefused) {
  OutputMemoryDataStream stream(16);
  stream.Write("abcd", 4);
  EXPECT_FALSE(stream.Seek(-1, IDataStream::kFromStart));
  // The size is out of reach here, and in the next two seeks 4 + INT64_MAX and 4 - INT64_MIN do
  // not even fit in 64 bits. None of them may change position, size or capacity.
  EXPECT_FALSE(stream.Seek(INT64_MAX, IDataStream::kFromStart));
  EXPECT_FALSE(stream.Seek(INT64_MAX, IDataStream::kFromCurrent));
  EXPECT_FALSE(stream.Seek(INT64_MIN, IDataStream::kFromEnd));
  // The source holds two bytes, so the count must be refused before anything is copied.
  EXPECT_EQ(stream.Write("x", INT64_MAX), 0);
  EXPECT_EQ(stream.Write("x", 0), 0);
  EXPECT_EQ(stream.Tell(), 4);
  EXPECT_EQ(stream.GetSize(), 4);
  EXPECT_EQ(stream.GetCapacity(), 16);
}

TEST(CFileDataStream, WindowOverAFile) {
  EngineTest::TempDir dir;
  dir.Write("f.bin", Numbers(200));
  FILE* file = std::fopen(dir.File("f.bin").c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  // Taken now, because the FILE pointer may not be used once the stream has closed it.
  const int fd = fileno(file);
  {
    // The window covers file offsets 100 up to but not including 150, and positions count from its
    // start: position 46 is file offset 146.
    RefPointer<IDataStream> stream(new CFileDataStream(100, file, 150, true));
    EXPECT_EQ(stream->Tell(), 0);
    EXPECT_EQ(stream->GetSize(), 50);
    char out[64] = {};
    EXPECT_EQ(stream->Read(out, 51), 0);
    EXPECT_EQ(stream->Read(out, 0), 0);
    EXPECT_EQ(stream->Read(out, 50), 50);
    EXPECT_EQ(uint8_t(out[0]), 100);
    EXPECT_EQ(uint8_t(out[49]), 149);
    EXPECT_TRUE(stream->IsEOF());
    uint8_t byte = 0;
    EXPECT_FALSE(stream->ReadByte(byte));

    // Origin 2 counts back from the end.
    ASSERT_TRUE(stream->Seek(4, IDataStream::kFromEnd));
    EXPECT_EQ(stream->Tell(), 46);
    ASSERT_TRUE(stream->ReadByte(byte));
    EXPECT_EQ(byte, 146);

    // Before the window nothing is read or written, past it either.
    ASSERT_TRUE(stream->Seek(-5, IDataStream::kFromStart));
    EXPECT_EQ(stream->Read(out, 1), 0);
    EXPECT_EQ(stream->Write("x", 1), 0);
    EXPECT_FALSE(stream->ReadByte(byte));
    EXPECT_FALSE(stream->IsEOF());
    ASSERT_TRUE(stream->Seek(60, IDataStream::kFromStart));
    EXPECT_TRUE(stream->IsEOF());
    EXPECT_EQ(stream->WriteByte('x'), 0);
    // From 60 this would be position -140, file offset -40, which cannot exist. Position -5 was
    // accepted above because it is file offset 95.
    EXPECT_FALSE(stream->Seek(-200, IDataStream::kFromCurrent));
    EXPECT_EQ(stream->Tell(), 60);

    // A write followed by a read with no seek between them.
    ASSERT_TRUE(stream->Seek(10, IDataStream::kFromStart));
    EXPECT_EQ(stream->Write("AB", 2), 2);
    EXPECT_EQ(stream->WriteByte('C'), 1);
    // C requires a flush or a reposition between writing and reading the same FILE, so the stream
    // has to do that itself when the direction changes.
    EXPECT_EQ(stream->Read(out, 2), 2);
    EXPECT_EQ(uint8_t(out[0]), 113);
    EXPECT_EQ(stream->Write("D", 1), 1);
    stream->Flush();
    EXPECT_TRUE(DescriptorOpen(fd));
  }
  // Released without Close: the owned handle is closed all the same.
  EXPECT_FALSE(DescriptorOpen(fd));
  const std::string after = dir.Read("f.bin");
  // File offsets 108 to 117: ABC lies at 110 to 112, the two bytes read at 113 and 114 are
  // unchanged, and D lies at 115. The literals are split where a letter would extend a hex escape.
  EXPECT_EQ(after.substr(108, 10), std::string("\x6c\x6d" "ABC\x71\x72" "D\x74\x75"));
  EXPECT_EQ(after.size(), 200u);
}

TEST(CFileDataStream, BorrowedHandleOutlivesTheStream) {
  EngineTest::TempDir dir;
  dir.Write("f.bin", Numbers(20));
  FILE* file = std::fopen(dir.File("f.bin").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  {
    CFileDataStream stream(5, file, 10, false);
    char out[5];
    EXPECT_EQ(stream.Read(out, 5), 5);
    stream.Close();
    EXPECT_EQ(stream.GetHandle(), nullptr);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_TRUE(stream.IsEOF());
    // A closed file stream refuses even position 0, which a closed memory stream accepts.
    EXPECT_FALSE(stream.Seek(0, IDataStream::kFromStart));
    EXPECT_EQ(stream.Read(out, 1), 0);
  }
  {
    CFileDataStream stream(0, file, 20, false);
  }
  EXPECT_TRUE(DescriptorOpen(fileno(file)));
  EXPECT_EQ(std::fgetc(file), 0);  // the second stream put the file at 0
  std::fclose(file);
}

TEST(OutputFileDataStream, WritesOnlyInsideItsWindow) {
  EngineTest::TempDir dir;
  dir.Write("p.bin", std::string(30, '.'));
  FILE* file = std::fopen(dir.File("p.bin").c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  {
    // The window is file offsets 10 to 19. This constructor takes no ownership flag; the stream
    // closes the file when it is released.
    RefPointer<IDataStream> stream(new OutputFileDataStream(10, file, 20));
    char out[4];
    uint8_t byte;
    EXPECT_EQ(stream->Read(out, 1), 0);
    EXPECT_FALSE(stream->ReadByte(byte));
    // Eleven bytes do not fit into ten and none are written. The next three writes, 5 + 1 + 4,
    // fill the window exactly.
    EXPECT_EQ(stream->Write("0123456789A", 11), 0);
    EXPECT_EQ(stream->Write("01234", 5), 5);
    EXPECT_EQ(stream->WriteByte('5'), 1);
    EXPECT_EQ(stream->Write("6789", 4), 4);
    EXPECT_EQ(stream->WriteByte('X'), 0);
    EXPECT_TRUE(stream->IsEOF());
    ASSERT_TRUE(stream->Seek(2, IDataStream::kFromEnd));
    EXPECT_EQ(stream->Write("xy", 2), 2);
    // The refused writes above do not count as failures of the file.
    EXPECT_TRUE(static_cast<OutputFileDataStream*>(stream.Get())->IsGood());
  }
  // Released without Close: the data reached the file.
  EXPECT_EQ(dir.Read("p.bin"), std::string(10, '.') + "01234567xy" + std::string(10, '.'));
}
