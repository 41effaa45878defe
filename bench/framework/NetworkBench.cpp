// The game-server connection: a million 64-byte frames over loopback through
// NetworkManager::Update against a bare recv loop cutting the same frames,
// and the payload cipher against plain ECB of the same block function.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneByteOrder.h"
#include "CorvaneNetworkCipher.h"
#include "CorvaneNetworkManager.h"

using namespace Corvane;

namespace {

constexpr size_t kFrameSize = 64;
// Not a multiple of kFramesPerWrite: a round is 976 full chunks and a last one of 576 frames.
constexpr size_t kFrames = 1000000;
constexpr size_t kFramesPerWrite = 1024;

// A listening socket on 127.0.0.1 and the server side of one connection,
// which writes kFrames frames per round from its own thread.
class FrameServer {
 public:
  FrameServer() {
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_Listener, 4);
    socklen_t size = sizeof address;
    getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_Port = ntohs(address.sin_port);
    // One chunk is built up front and sent again and again, so the writer thread spends its time
    // on sending and not on making frames.
    m_Chunk.resize(kFrameSize * kFramesPerWrite);
    for (size_t i = 0; i < kFramesPerWrite; ++i) {
      uint8_t* frame = m_Chunk.data() + i * kFrameSize;
      // The length field counts the payload without the 8-byte header, here 56. A reader adds the
      // 8 back to find the next frame.
      StoreLE32(frame, uint32_t(kFrameSize - 8));
      StoreLE16(frame + 4, uint16_t(i));
      StoreLE16(frame + 6, 0);
      std::memset(frame + 8, 'a' + int(i % 26), kFrameSize - 8);
    }
  }
  ~FrameServer() {
    if (m_Client >= 0) close(m_Client);
    close(m_Listener);
  }
  int Port() const { return m_Port; }
  // Called after the client's connect has succeeded, so a connection is already waiting. It must
  // come before SendRound, which writes to m_Client.
  void Accept() { m_Client = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC); }

  // A round is 64 MB, more than the socket buffers can be expected to hold, so sending blocks
  // until the other side reads; hence the separate thread. It uses this object, so the caller must
  // join it before the server is destroyed.
  std::thread SendRound() {
    return std::thread([this] {
      for (size_t sent = 0; sent < kFrames; sent += kFramesPerWrite) {
        const size_t frames = kFrames - sent < kFramesPerWrite ? kFrames - sent : kFramesPerWrite;
        size_t done = 0;
        // send may take only part of the chunk. The next call goes on at done, so that no frame is
        // cut or repeated.
        while (done < frames * kFrameSize) {
          // With MSG_NOSIGNAL a closed peer shows up as an error return, which ends the round,
          // instead of a SIGPIPE that would end the process.
          const ssize_t n = send(m_Client, m_Chunk.data() + done, frames * kFrameSize - done, MSG_NOSIGNAL);
          if (n <= 0) return;
          done += size_t(n);
        }
      }
    });
  }

 private:
  int m_Listener;
  int m_Client = -1;
  int m_Port = 0;
  std::vector<uint8_t> m_Chunk;
};

struct FrameCounter {
  void OnFrame(const uint8_t* frame, size_t length) {
    ++count;
    // Adds the first payload byte too, so that the frame's memory is really read. The sum is no
    // plain byte total: a 64-byte frame of 'a' adds 64 + 97 = 161.
    bytes += length + frame[8];
  }
  size_t count = 0;
  size_t bytes = 0;
};

void BM_NetworkUpdate(benchmark::State& state) {
  FrameServer server;
  NetworkManager manager;
  if (!manager.Connect("127.0.0.1", server.Port())) {
    state.SkipWithError("no loopback connection");
    return;
  }
  server.Accept();
  FrameCounter counter;
  manager.SetMessageDelegate(NetworkManager::MessageDelegate(&counter, &FrameCounter::OnFrame));
  for (auto _ : state) {
    // Only count starts again each round, as it ends the receive loop; bytes runs on over all
    // rounds.
    counter.count = 0;
    std::thread writer = server.SendRound();
    while (counter.count < kFrames) manager.Update();
    // Joined before the next round starts, or two threads could write to the same socket and mix
    // their frames.
    writer.join();
  }
  benchmark::DoNotOptimize(counter.bytes);
  state.SetItemsProcessed(int64_t(state.iterations() * kFrames));
}
// Real time, because the work is shared with the writer thread and the CPU time of this thread
// alone would not show the whole round.
BENCHMARK(BM_NetworkUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();

// The obvious client: a non-blocking socket, one recv into a 64 KiB buffer,
// every whole frame copied out to a handler, the rest moved to the front.
void BM_NetworkUpdate_Baseline(benchmark::State& state) {
  FrameServer server;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(uint16_t(server.Port()));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    state.SkipWithError("no loopback connection");
    return;
  }
  // Made non-blocking only after connect, so that connect waits and its result is final.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  server.Accept();
  std::vector<uint8_t> buffer(65536), frame(65536);
  size_t filled = 0;
  FrameCounter counter;
  for (auto _ : state) {
    counter.count = 0;
    std::thread writer = server.SendRound();
    while (counter.count < kFrames) {
      const ssize_t got = recv(fd, buffer.data() + filled, buffer.size() - filled, 0);
      // With nothing to read, recv returns -1 and the loop polls again at once.
      if (got <= 0) continue;
      filled += size_t(got);
      size_t at = 0;
      while (filled - at >= 8) {
        const size_t length = 8 + LoadLE32(buffer.data() + at);
        // The frame's tail has not arrived yet, so its beginning stays in the buffer for the next
        // recv.
        if (filled - at < length) break;
        std::memcpy(frame.data(), buffer.data() + at, length);
        // Ends the copy with a zero just past the frame, at index 64 here, so length must stay
        // below the size of the frame buffer.
        frame[length] = 0;
        counter.OnFrame(frame.data(), length);
        at += length;
      }
      // Moves the cut-off rest to the front: of 100 bytes, one frame of 64 is handled and 36 are
      // moved. Without this the free space after filled would run out.
      std::memmove(buffer.data(), buffer.data() + at, filled - at);
      filled -= at;
    }
    writer.join();
  }
  close(fd);
  benchmark::DoNotOptimize(counter.bytes);
  state.SetItemsProcessed(int64_t(state.iterations() * kFrames));
}
BENCHMARK(BM_NetworkUpdate_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr size_t kPlainLength = 8184;  // enciphers to 8 KiB

void BM_EncipherPayload(benchmark::State& state) {
  const TeaKey key = TeaKey::FromText("0123456789abcdef");
  std::vector<uint8_t> plain(kPlainLength, 'p'), out(kMaxEncipheredLength);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EncipherPayload(plain.data(), plain.size(), out.data(), out.size(), key));
    benchmark::ClobberMemory();
  }
  // Counts the enciphered length, not the plain one, as the baseline does, so the two rates can be
  // compared.
  state.SetBytesProcessed(int64_t(state.iterations() * kMaxEncipheredLength));
}
BENCHMARK(BM_EncipherPayload);

void BM_EncipherPayload_Baseline(benchmark::State& state) {
  const TeaKey key = TeaKey::FromText("0123456789abcdef");
  std::vector<uint8_t> plain(kMaxEncipheredLength, 'p'), out(kMaxEncipheredLength);
  for (auto _ : state) {
    // The block function works in place, so the plain text is copied in afresh each round; the
    // copy is part of the measured time.
    std::memcpy(out.data(), plain.data(), out.size());
    // Each block is enciphered on its own with nothing carried over from the one before, which is
    // what makes this ECB.
    for (size_t at = 0; at < out.size(); at += kTeaBlockSize) TeaEncipherBlock(out.data() + at, key);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kMaxEncipheredLength));
}
BENCHMARK(BM_EncipherPayload_Baseline);

}  // namespace
