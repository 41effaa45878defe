// The receive path of the game-server connection: bytes as a peer sends
// them, in segments of any size, go into the socket's receive buffer, whole
// frames are cut out and their payloads decoded (inflated when flagged) as
// the message handler would receive them. The frames cut must be exactly
// those a small reference reader finds in the bytes sent, and the stream
// must end where the reference ends it (a frame that can never fit).
//
// Input: segments, each a 16-bit little-endian length then that many bytes
// (a last segment may be shorter).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CorvaneNetworkManager.h"
#include "CorvaneSocket.h"

using namespace Corvane;

namespace {

// Frames are a 32-bit little-endian payload length, 4 more header bytes
// and the payload, one after another. One longer than the receive buffer
// or the message buffer (with its zero byte) ends the stream.
std::vector<std::string> ReferenceFrames(const std::string& sent, bool& ended) {
  std::vector<std::string> frames;
  ended = false;
  for (size_t at = 0; sent.size() - at >= 8;) {
    const uint64_t length = 8 + uint64_t(uint8_t(sent[at])) + (uint64_t(uint8_t(sent[at + 1])) << 8) +
                            (uint64_t(uint8_t(sent[at + 2])) << 16) + (uint64_t(uint8_t(sent[at + 3])) << 24);
    if (length > ys_socket_t::kReceiveBufferSize || length + 1 > NetworkManager::kMessageBufferSize) {
      ended = true;
      break;
    }
    if (sent.size() - at < length) break;
    frames.push_back(sent.substr(at, size_t(length)));
    at += size_t(length);
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint8_t* const destination = new uint8_t[NetworkManager::kMessageBufferSize];
  FrameBuffer buffer(ys_socket_t::kReceiveBufferSize);
  std::string sent;
  std::vector<std::string> cut;
  bool ended = false;
  size_t at = 0;
  while (at < size && !ended) {
    size_t segment = data[at++];
    if (at < size) segment |= size_t(data[at++]) << 8;
    if (segment > size - at) segment = size - at;
    const uint8_t* bytes = data + at;
    sent.append(reinterpret_cast<const char*>(bytes), segment);
    at += segment;
    // What does not fit waits for room, as the socket's next read would.
    while (segment > 0 && !ended) {
      const size_t taken = buffer.Append(bytes, segment);
      bytes += taken;
      segment -= taken;
      for (;;) {
        size_t length = 0;
        const FrameBuffer::Cut result = buffer.CutFrame(destination, NetworkManager::kMessageBufferSize, length);
        if (result == FrameBuffer::kTooLarge) {
          ended = true;  // the connection closes here
          break;
        }
        if (result == FrameBuffer::kNeedMore) break;
        if (length < FrameHeader::kSize || length >= NetworkManager::kMessageBufferSize || destination[length] != 0)
          std::abort();
        cut.emplace_back(reinterpret_cast<const char*>(destination), length);
        // A plain payload always reads; any text stops before a zero byte.
        std::string text;
        const bool read = NetworkManager::DecodePayload(destination, length, text);
        const bool compressed = FrameHeader::Read(destination).flags & FrameHeader::kCompressed;
        if ((!read && !compressed) || text.find('\0') != std::string::npos ||
            text.size() > NetworkManager::kMaxInflatedSize)
          std::abort();
      }
      // A full buffer always holds a whole frame or one that can never fit.
      if (taken == 0 && !ended) std::abort();
    }
  }
  bool referenceEnded = false;
  if (cut != ReferenceFrames(sent, referenceEnded) || ended != referenceEnded) std::abort();
  return 0;
}
