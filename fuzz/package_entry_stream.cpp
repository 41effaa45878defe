// A package entry streamed as it is read (a song from a package): the
// stored bytes as they lie in the package file, deciphered and inflated a
// piece at a time. The first byte says whether the entry is enciphered (its
// low bit) and picks the recorded plain size among the bytes' own and
// others; the rest are the stored bytes. The stream is read in uneven
// steps with steps back; where a whole read of the same bytes succeeds, the
// stream must give the same bytes up to its size, and an open the stream
// refuses a whole read must refuse too.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CorvaneException.h"
#include "CorvanePackageFile.h"
#include "FuzzSupport.h"

namespace {

using namespace Corvane;

constexpr char kEntryPassword[] = "entry-key";
// The stored bytes start this far into the file, as an entry never starts
// at the file's first byte.
constexpr size_t kOffset = 64;

// The plain data the seeds store.
std::string SeedText(unsigned seed, size_t size) {
  std::string text;
  uint32_t x = seed;
  while (text.size() < size) {
    x = x * 1103515245u + 12345u;
    text += (x >> 28) < 4 ? char(x >> 16) : "stream of a song "[(x >> 20) % 17];
  }
  text.resize(size);
  return text;
}

FILEHEADINFO EntryInfo(bool enciphered, uint32_t plainSize) {
  FILEHEADINFO info;
  info.m_OriginalSize = plainSize;
  if (enciphered) {
    info.m_Flags = FILEHEADINFO::kEnciphered;
    info.m_PasswordLength = uint32_t(std::strlen(kEntryPassword));
    std::memcpy(info.m_Password, kEntryPassword, info.m_PasswordLength);
  }
  return info;
}

void WriteSeeds(const std::string& folder) {
  const size_t sizes[] = {1, 40, 70000, 200000};
  int n = 0;
  for (size_t size : sizes) {
    for (uint8_t enciphered = 0; enciphered < 2; ++enciphered) {
      const std::string text = SeedText(unsigned(size), size);
      MallocBuffer stored;
      if (!PackageFile::MakeStoredForm(EntryInfo(enciphered, uint32_t(size)), text.data(), text.size(), 8, stored))
        continue;
      FuzzSupport::Bytes seed{enciphered};
      seed.insert(seed.end(), stored.Data(), stored.Data() + stored.Size());
      FuzzSupport::WriteSeed(folder, "entry" + std::to_string(n++), seed);
    }
  }
}

}  // namespace

FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSupport::StartCore();
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const uint8_t* stored = data + 1;
  const size_t storedSize = size - 1;
  // The file: bytes before the entry, then its stored bytes.
  FuzzSupport::Bytes file(kOffset, 'x');
  file.insert(file.end(), stored, stored + storedSize);
  const std::string path = FuzzSupport::WriteInput("entry.bin", file.data(), file.size());

  FILEHEADINFO info = EntryInfo(control & 1, 0);
  info.m_Offset = uint32_t(kOffset);
  info.m_Size = uint32_t(storedSize);
  std::string whole;
  bool wholeRead = true;
  try {
    MallocBuffer plain = PackageFile::ReadEntryData(path, info);
    whole.assign(reinterpret_cast<const char*>(plain.Data()), plain.Size());
  } catch (const Exception&) {
    wholeRead = false;
  }
  // The recorded size: the bytes' own, or one the tree gives wrongly.
  const uint32_t sizes[] = {uint32_t(whole.size()), uint32_t(whole.size()) + 1, uint32_t(whole.size() / 2), 1,
                            0x7FFFFFFFu};
  info.m_OriginalSize = sizes[(control >> 1) % 5];

  RefPointer<IDataStream> stream;
  try {
    stream = PackageFile::OpenEntryStream(path, info);
  } catch (const Exception&) {
    if (wholeRead) {
      std::fprintf(stderr, "a streamed open refused bytes a whole read takes\n");
      std::abort();
    }
    return 0;
  }
  if (!stream || stream->GetSize() < 0) std::abort();
  const int64_t length = stream->GetSize();
  // Steps from the bytes after the control byte, wrapping.
  std::string streamed;
  std::string piece;
  for (size_t turn = 0; int64_t(streamed.size()) < length && turn < 64; ++turn) {
    const uint8_t step = stored[turn % std::max<size_t>(storedSize, 1)];
    if (step < 16 && !streamed.empty()) {
      const size_t back = streamed.size() * step / 16;
      piece.assign(streamed.size() - back, '\0');
      if (!stream->Seek(int64_t(back), IDataStream::kFromStart)) std::abort();
      if (stream->Read(piece.data(), int64_t(piece.size())) != int64_t(piece.size()) ||
          piece.compare(0, piece.size(), streamed, back, piece.size()) != 0) {
        std::fprintf(stderr, "reading back gave other bytes\n");
        std::abort();
      }
    }
    // What a read ahead will inflate is told without inflating.
    if (stream->GetSeekCost(std::min<int64_t>(length, int64_t(streamed.size()) * step)) < 0) std::abort();
    piece.assign(size_t(std::min<int64_t>(length - int64_t(streamed.size()), 1 + int64_t(step) * 1024)), '\0');
    if (stream->Read(piece.data(), int64_t(piece.size())) != int64_t(piece.size())) break;
    streamed += piece;
  }
  if (!wholeRead) return 0;
  if (streamed.size() > whole.size() || whole.compare(0, streamed.size(), streamed) != 0) {
    std::fprintf(stderr, "the stream gave other bytes than a whole read\n");
    std::abort();
  }
  return 0;
}
