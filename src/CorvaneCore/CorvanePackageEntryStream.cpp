#include "CorvanePackageEntryStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CorvaneMemoryDataStream.h"
#include "CorvaneRijndael.h"

namespace Corvane {

namespace {

using Algorithm::Rijndael;

// Stored bytes read at a time: whole cipher blocks, so that each piece
// deciphers alone.
constexpr size_t kStoredPiece = 16 * 1024;
// Plain bytes inflated at a time. The piece inflated last stays, so that
// a reader stepping back a little (a decoder's header probe) costs nothing.
// Both are small: a song's first start needs only its headers and first
// buffers inflated, not a larger piece in fresh memory.
constexpr size_t kPlainPiece = 16 * 1024;
constexpr size_t kBlock = Rijndael::kBlockSize;
static_assert(kStoredPiece % kBlock == 0, "stored pieces are whole cipher blocks");

// The enciphered buffer's stated length before its blocks.
constexpr int64_t kLengthField = 4;

}  // namespace

struct PackageEntryStream::Inflater {
  z_stream z{};
  bool ready = false;
  Rijndael cipher;
  std::vector<uint8_t> stored;
  std::vector<uint8_t> plain;

  ~Inflater() {
    if (ready) inflateEnd(&z);
  }
};

PackageEntryStream::PackageEntryStream(FILE* file, const FILEHEADINFO& info)
    : m_Stored(int64_t(info.m_Offset), file, int64_t(info.m_Offset) + info.m_Size, true),
      m_Inflater(new Inflater()),
      m_Enciphered(info.IsEnciphered()),
      m_Size(info.m_OriginalSize) {
  Inflater& in = *m_Inflater;
  in.ready = inflateInit2(&in.z, -MAX_WBITS) == Z_OK;
  m_DeflatedLength = info.m_Size;
  if (m_Enciphered) {
    uint8_t head[kLengthField] = {};
    size_t length = 0;
    // The opener checked the stated length; a file changed since is damage.
    if (m_Stored.Read(head, kLengthField) == kLengthField && EncipheredBufferLength(head, info.m_Size, length))
      m_DeflatedLength = length;
    else
      m_DeflatedLength = 0;
    KeyBufferCipher(in.cipher, info.m_Password, info.KeyLength());
  }
  if (!in.ready) m_Ended = m_Damaged = true;
  Restart();
}

PackageEntryStream::~PackageEntryStream() = default;

void PackageEntryStream::Close() {
  m_Stored.Close();
  m_Inflater.reset();
  m_Size = 0;
  m_Position = 0;
  m_PieceBegin = 0;
  m_PieceLength = 0;
  m_Ended = true;
}

bool PackageEntryStream::Restart() {
  if (!m_Inflater || !m_Inflater->ready) return false;
  z_stream& z = m_Inflater->z;
  inflateReset(&z);
  z.next_in = nullptr;
  z.avail_in = 0;
  m_DeflatedFed = 0;
  m_PieceBegin = 0;
  m_PieceLength = 0;
  m_Ended = false;
  return m_Stored.Seek(m_Enciphered ? kLengthField : 0, kFromStart);
}

bool PackageEntryStream::FeedInput() {
  Inflater& in = *m_Inflater;
  const uint64_t left = m_DeflatedLength - m_DeflatedFed;
  if (left == 0) return false;
  const size_t wanted = size_t(std::min<uint64_t>(left, kStoredPiece));
  size_t read = wanted;
  if (m_Enciphered) {
    // Whole blocks, as far as the stored bytes go; a damaged file's last
    // short block is zero-padded as DecryptBuffer pads it.
    const int64_t storedLeft = m_Stored.GetSize() - m_Stored.Tell();
    read = size_t(std::min<int64_t>(int64_t((wanted + kBlock - 1) / kBlock * kBlock), storedLeft));
  }
  in.stored.assign((read + kBlock - 1) / kBlock * kBlock, 0);
  if (read == 0 || m_Stored.Read(in.stored.data(), int64_t(read)) != int64_t(read)) {
    m_Damaged = true;
    return false;
  }
  if (m_Enciphered) in.cipher.Decrypt(in.stored.data(), in.stored.data(), in.stored.size());
  in.z.next_in = in.stored.data();
  in.z.avail_in = uInt(wanted);
  m_DeflatedFed += wanted;
  return true;
}

bool PackageEntryStream::InflateNext() {
  if (m_Ended || !m_Inflater) return false;
  Inflater& in = *m_Inflater;
  z_stream& z = in.z;
  in.plain.resize(kPlainPiece);
  m_PieceBegin += m_PieceLength;
  m_PieceLength = 0;
  while (m_PieceLength == 0 && !m_Ended) {
    if (z.avail_in == 0) FeedInput();
    const bool hadInput = z.avail_in != 0;
    z.next_out = in.plain.data();
    z.avail_out = uInt(in.plain.size());
    const int code = inflate(&z, Z_SYNC_FLUSH);
    m_PieceLength = int64_t(in.plain.size() - z.avail_out);
    // Z_OK always made progress. No progress with no input left is the end
    // of the stored bytes (FeedInput has marked a file that gave out). The
    // stored form ends in a sync flush, never a final block: a stream end,
    // like any error, is damage, as a whole read refuses the entry for it.
    if (code == Z_OK) continue;
    if (code == Z_BUF_ERROR && !hadInput) {
      m_Ended = true;
    } else {
      m_Ended = m_Damaged = true;
    }
  }
  if (m_PieceBegin + m_PieceLength >= m_Size) {
    m_PieceLength = std::max<int64_t>(m_Size - m_PieceBegin, 0);
    m_Ended = true;
  }
  if (m_Ended && m_PieceBegin + m_PieceLength < m_Size) m_Damaged = true;
  return m_PieceLength > 0;
}

int64_t PackageEntryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || !buffer || !m_Inflater || count > m_Size - m_Position) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int64_t at = m_Position;
  const int64_t end = m_Position + count;
  while (at < end) {
    if (at >= m_PieceBegin && at < m_PieceBegin + m_PieceLength) {
      const int64_t n = std::min(end, m_PieceBegin + m_PieceLength) - at;
      std::memcpy(out + (at - m_Position), m_Inflater->plain.data() + (at - m_PieceBegin), size_t(n));
      at += n;
      continue;
    }
    if (at < m_PieceBegin && !Restart()) return 0;
    if (!InflateNext()) return 0;
  }
  m_Position = end;
  return count;
}

int64_t PackageEntryStream::GetSeekCost(int64_t position) const {
  const int64_t pieceEnd = m_PieceBegin + m_PieceLength;
  if (!m_Inflater || (position >= m_PieceBegin && position < pieceEnd)) return 0;
  // Behind the piece, inflating starts again from the first byte.
  return position < m_PieceBegin ? position : position - pieceEnd;
}

bool PackageEntryStream::Seek(int64_t offset, int origin) {
  int64_t target = 0;
  if (!MemorySeekTarget(m_Position, m_Size, offset, origin, target) || target < 0 || target > m_Size) return false;
  m_Position = target;
  return true;
}

}  // namespace Corvane
