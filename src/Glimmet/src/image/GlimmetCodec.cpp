#include "GlimmetCodec.h"

#include <cstring>
#include <map>

#include "CorvaneException.h"
#include "CorvaneMemoryManager.h"
#include "CorvaneMutex.h"
#include "CorvaneStringUtil.h"

namespace Glimmet {

namespace {

constexpr char kAlreadyRegistered[] = " 已经注册了编辑码器";

// Written while the user interface starts and stops; read by decoders on
// the pool threads too, hence the lock.
struct Registry {
  Corvane::Mutex mutex;
  std::map<std::string, Codec*> codecs;
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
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
  return found == registry.codecs.end() ? nullptr : found->second;
}

std::vector<std::string> Codec::GetCodecTypes() {
  Registry& registry = GetRegistry();
  Corvane::ScopedLock lock(registry.mutex);
  std::vector<std::string> types;
  for (const auto& entry : registry.codecs) types.push_back(entry.first);
  return types;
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
    m_Data = buffer + position;
    m_Size = size_t(remaining);
    m_Valid = true;
    return;
  }
  if (remaining == 0) {
    m_Valid = true;
    return;
  }
  m_Copy = static_cast<uint8_t*>(Corvane::MemoryManager::Malloc(size_t(remaining)));
  if (!m_Copy || stream->Read(m_Copy, remaining) != remaining) return;
  m_Data = m_Copy;
  m_Size = size_t(remaining);
  m_Valid = true;
}

CodecInput::~CodecInput() { Corvane::MemoryManager::Free(m_Copy); }

}  // namespace Glimmet
