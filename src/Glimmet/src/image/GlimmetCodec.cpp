/*
 * Keeps the process-wide table of picture codecs and holds the helpers decoders share for input
 * and output. DecodeFile runs the concrete codec's Decode and, when that throws, asks the
 * registered codecs through DescribeBytes what the bytes are, to make a fuller message. On the way
 * in, CodecInput gives a decoder one flat range of bytes; on the way out, AllocateCodecBuffer and
 * MakeDecoded carry the pixels into the stream the caller receives. The registry's lock covers the
 * table alone: codecs are called, and the duplicate error is thrown, outside it.
 */
#include "GlimmetCodec.h"

#include <cstring>
#include <iterator>
#include <map>

#include "CorvaneException.h"
#include "CorvaneMemoryManager.h"
#include "CorvaneMutex.h"
#include "CorvaneNeverDestroyed.h"
#include "CorvaneStringUtil.h"

namespace Glimmet {

namespace {

constexpr char kAlreadyRegistered[] = ": a codec for it is registered already";
constexpr char kUnknownBytes[] = "no picture format the engine knows";
// Enough of a file's start for every codec's magic number and the headers
// described below.
constexpr size_t kMagicBytes = 64;
// BMP's compression field.
constexpr const char* kBmpCompressions[] = {"none", "RLE8", "RLE4", "bit fields", "JPEG", "PNG", "alpha bit fields"};

// Written while the user interface starts and stops; read by decoders on
// the pool threads too, hence the lock. Never destroyed: a background decode
// may still look a codec up while std::exit runs the statics' destructors.
struct Registry {
  Corvane::Mutex mutex;
  // Keys are stored just as GetType returns them, while GetCodec looks up a lower-cased text, so a
  // codec's type must be lower case to be found.
  std::map<std::string, Codec*> codecs;
};

Registry& GetRegistry() {
  static Corvane::NeverDestroyed<Registry> registry;
  return registry.Get();
}

}  // namespace

void Codec::RegisterCodec(Codec* codec) {
  Registry& registry = GetRegistry();
  const std::string type = codec->GetType();
  {
    Corvane::ScopedLock lock(registry.mutex);
    if (registry.codecs.emplace(type, codec).second) return;
  }
  CORVANE_THROW(type + kAlreadyRegistered);
}

void Codec::UnregisterCodec(Codec* codec) {
  Registry& registry = GetRegistry();
  Corvane::ScopedLock lock(registry.mutex);
  // Matches by pointer, not by type, so a codec whose registration was refused cannot remove the
  // one that holds its type. erase returns the next entry, which keeps the iterator valid.
  for (auto it = registry.codecs.begin(); it != registry.codecs.end();) {
    it = it->second == codec ? registry.codecs.erase(it) : std::next(it);
  }
}

Codec* Codec::GetCodec(const std::string& type) {
  std::string key = type;
  Corvane::StringUtil::ToLower(key);
  Registry& registry = GetRegistry();
  Corvane::ScopedLock lock(registry.mutex);
  const auto found = registry.codecs.find(key);
  // The caller uses the pointer after the lock is released, so a codec must stay alive for as long
  // as anyone may still be decoding with it.
  return found == registry.codecs.end() ? nullptr : found->second;
}

std::vector<std::string> Codec::GetCodecTypes() {
  Registry& registry = GetRegistry();
  Corvane::ScopedLock lock(registry.mutex);
  std::vector<std::string> types;
  for (const auto& entry : registry.codecs) types.push_back(entry.first);
  return types;
}

std::string Codec::DescribeBytes(const uint8_t* bytes, size_t size) {
  if (!bytes || size == 0) return kUnknownBytes;
  std::string format;
  for (const std::string& type : GetCodecTypes()) {
    const Codec* codec = GetCodec(type);
    try {
      if (codec) format = codec->MagicNumberToFileExt(bytes, size);
    } catch (const Corvane::Exception&) {
      // A detector that fails recognises nothing.
    }
    if (!format.empty()) break;
  }
  if (format.empty()) return kUnknownBytes;
  Corvane::StringUtil::ToUpper(format);
  std::string text = format + " data";
  // The headers of the formats whose variants the library may refuse.
  if (format == "BMP" && size >= 30) {
    // A BMP's info header starts at byte 14 with its own size. The 12-byte core form has 16-bit
    // sides, which puts the bit count at 24 instead of 28, and has no compression field.
    const uint32_t infoSize = LoadLE32(bytes + 14);
    const bool core = infoSize == 12;
    const uint32_t bits = core ? uint32_t(bytes[24] | bytes[25] << 8) : uint32_t(bytes[28] | bytes[29] << 8);
    text += ": " + std::to_string(bits) + " bits a pixel";
    if (!core && size >= 34) {
      const uint32_t compression = LoadLE32(bytes + 30);
      text += ", compression ";
      text += compression < std::size(kBmpCompressions) ? kBmpCompressions[compression] : std::to_string(compression);
    }
  } else if (format == "PNG" && size >= 26) {
    // The header fields follow 8 bytes of signature, 8 of chunk length and type and 8 of width and
    // height: depth at 24, colour type at 25.
    text += ": " + std::to_string(bytes[24]) + " bits a channel, colour type " + std::to_string(bytes[25]);
  }
  return text;
}

Codec::DecodedData Codec::DecodeFile(Corvane::IDataStream* input, const std::string& fileName) const {
  const int64_t start = input ? input->Tell() : 0;
  try {
    return Decode(input);
  } catch (const Corvane::Exception& e) {
    uint8_t magic[kMagicBytes] = {};
    int64_t got = 0;
    // Decode may have left the stream anywhere, so the bytes are read again from where it began.
    if (input && input->Seek(start, Corvane::IDataStream::kFromStart)) {
      // Engine streams read all or nothing: ask for no more than is left.
      const int64_t left = input->GetSize() - start;
      if (left > 0) got = input->Read(magic, left < int64_t(kMagicBytes) ? left : int64_t(kMagicBytes));
    }
    CORVANE_THROW(e.GetDescription() + " (" + fileName + " holds " +
                  DescribeBytes(magic, got > 0 ? size_t(got) : 0) + ")");
  }
}

void CodecBufferFree::operator()(uint8_t* buffer) const { Corvane::MemoryManager::Free(buffer); }

CodecBuffer AllocateCodecBuffer(size_t size) {
  CodecBuffer buffer(static_cast<uint8_t*>(Corvane::MemoryManager::Malloc(size)));
  if (buffer) std::memset(buffer.get(), 0, size);
  return buffer;
}

Codec::DecodedData ImageCodec::MakeDecoded(CodecBuffer buffer, size_t size, ImageData* data) {
  DecodedData decoded;
  decoded.Data = data;
  decoded.Stream = new Corvane::FixedMemoryDataStream(buffer.release(), int64_t(size), true);
  return decoded;
}

CodecInput::CodecInput(Corvane::IDataStream* stream) {
  if (!stream) return;
  const int64_t position = stream->Tell();
  const int64_t size = stream->GetSize();
  if (position < 0 || size < position) return;
  const int64_t remaining = size - position;
  if (auto* memory = dynamic_cast<Corvane::FixedMemoryDataStream*>(stream)) {
    uint8_t* buffer = nullptr;
    int64_t bufferSize = 0;
    memory->GetBuffer(buffer, bufferSize);
    if (bufferSize != size || !stream->Seek(0, Corvane::IDataStream::kFromEnd)) return;
    // Borrowed, not copied: the stream must outlive this object. With 100 bytes and position 20,
    // Data() is buffer + 20 and Size() is 80.
    m_Data = buffer + position;
    m_Size = size_t(remaining);
    m_Valid = true;
    return;
  }
  if (remaining == 0) {
    // Nothing left is still valid input: Size() is 0 and Data() stays null, so a decoder must test
    // the size before it reads.
    m_Valid = true;
    return;
  }
  m_Copy = static_cast<uint8_t*>(Corvane::MemoryManager::Malloc(size_t(remaining)));
  // A short read counts as a failure; the destructor still frees the copy.
  if (!m_Copy || stream->Read(m_Copy, remaining) != remaining) return;
  m_Data = m_Copy;
  m_Size = size_t(remaining);
  m_Valid = true;
}

CodecInput::~CodecInput() { Corvane::MemoryManager::Free(m_Copy); }

}  // namespace Glimmet
