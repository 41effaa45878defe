// The receive path of the game-server connection: bytes as a peer sends
// them, in segments of any size, go into the socket's receive buffer, whole
// frames are cut out and their payloads decoded (inflated when flagged) as
// the message handler would receive them.
//
// Input: segments, each a 16-bit little-endian length then that many bytes
// (a last segment may be shorter).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CorvaneNetworkManager.h"
#include "CorvaneSocket.h"

using namespace Corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint8_t* const destination = new uint8_t[NetworkManager::kMessageBufferSize];
  FrameBuffer buffer(ys_socket_t::kReceiveBufferSize);
  size_t at = 0;
  while (at < size) {
    size_t segment = data[at++];
    if (at < size) segment |= size_t(data[at++]) << 8;
    if (segment > size - at) segment = size - at;
    const uint8_t* bytes = data + at;
    at += segment;
    // What does not fit waits for room, as the socket's next read would.
    while (segment > 0) {
      const size_t taken = buffer.Append(bytes, segment);
      bytes += taken;
      segment -= taken;
      for (;;) {
        size_t length = 0;
        const FrameBuffer::Cut cut = buffer.CutFrame(destination, NetworkManager::kMessageBufferSize, length);
        if (cut == FrameBuffer::kTooLarge) return 0;  // the connection closes here
        if (cut == FrameBuffer::kNeedMore) break;
        if (length < FrameHeader::kSize || length >= NetworkManager::kMessageBufferSize || destination[length] != 0)
          std::abort();
        std::string text;
        NetworkManager::DecodePayload(destination, length, text);
      }
      if (taken == 0) return 0;  // a full buffer without a whole frame cannot happen
    }
  }
  return 0;
}
