// The sockets behind the game-server connection: socket_t, the interface the
// network manager talks through; ys_socket_t, a non-blocking TCP client with
// a fixed send queue and a receive buffer that cuts whole frames out of the
// byte stream; gz_socket_t, the replay socket, which stands for the recorded
// connection while the network manager gives the recorded events back.
//
// A frame is an 8-byte little-endian header (payload length u32, message id
// u16, flags u16) followed by its payload. Errors are not reported as text:
// they close the socket, and the owner learns of them from IsAlive and
// IsError, whose codes keep their WinSock numbers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CorvaneMemoryObject.h"

namespace Corvane {

struct FrameHeader {
  static constexpr size_t kSize = 8;
  static constexpr uint16_t kCompressed = 0x8000;
  static constexpr uint16_t kEnciphered = 0x4000;

  uint32_t length = 0;  // payload bytes after the header
  uint16_t id = 0;
  uint16_t flags = 0;

  static FrameHeader Read(const uint8_t* bytes);
  void Write(uint8_t* bytes) const;
};

// The error numbers scripts see.
namespace SocketError {
constexpr int kNone = 0;  // also what a peer's orderly close leaves
constexpr int kWouldBlock = 10035;
constexpr int kMessageSize = 10040;
constexpr int kConnectionAborted = 10053;
constexpr int kConnectionReset = 10054;
constexpr int kTimedOut = 10060;
constexpr int kConnectionRefused = 10061;
}  // namespace SocketError

// The receive buffer: bytes come in at the end, whole frames leave from the
// front. Consumed bytes are reclaimed lazily, when space for more is asked
// for, so cutting many small frames moves little memory.
class FrameBuffer {
 public:
  enum Cut {
    kNeedMore,  // no whole frame buffered yet
    kFrame,     // one frame copied out
    kTooLarge,  // the next frame can never fit: the stream is unusable
  };

  explicit FrameBuffer(size_t capacity);
  ~FrameBuffer();
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  size_t GetCapacity() const { return m_Capacity; }
  size_t GetBuffered() const { return m_End - m_Begin; }
  void Clear() { m_Begin = m_End = 0; }

  // The free space after the buffered bytes (moved to the front first);
  // `room` is 0 when the buffer is full.
  uint8_t* GetSpace(size_t& room);
  void Commit(size_t count);
  // Copies up to `count` bytes in; returns how many fitted.
  size_t Append(const void* bytes, size_t count);

  // Moves the next whole frame to `destination` with a zero byte after it;
  // `length` is the frame's size, header included. A frame fits when it
  // fits this buffer and `capacity` holds it and its zero byte.
  Cut CutFrame(uint8_t* destination, size_t capacity, size_t& length);

 private:
  uint8_t* m_Data;
  size_t m_Capacity;
  size_t m_Begin = 0;
  size_t m_End = 0;
};

class socket_t : public MemoryObject {
 public:
  ~socket_t() override = default;

  virtual bool Connect(const char* host, int port) = 0;
  // Queues bytes for sending.
  virtual bool Send(const void* bytes, int count) = 0;
  // Pushes queued bytes to the network.
  virtual bool Flush() = 0;
  // Delivers one whole frame into `destination` (which holds `capacity`
  // bytes) followed by a zero byte; `length` is the frame's size.
  virtual bool Receive(void* destination, size_t capacity, int& length) = 0;
  virtual bool IsAlive() = 0;
  // True with the code when the last socket error is a real one; a call
  // that would have blocked is not.
  virtual bool IsError(int& code) = 0;
  virtual void Close() = 0;
  // The system's socket handle (-1 without one; 0 for the replay socket).
  virtual intptr_t GetSocket() = 0;
  // True for the replay socket: its events come from the event recorder.
  virtual bool IsReplay() const { return false; }
};

class ys_socket_t : public socket_t {
 public:
  static constexpr size_t kSendBufferSize = 8192;
  static constexpr size_t kReceiveBufferSize = 65536;
  // A received frame and the zero byte stored after it fill a destination
  // of kReceiveBufferSize bytes at most.
  static constexpr size_t kMaxFrameSize = kReceiveBufferSize - 1;
  static constexpr size_t kMaxHostLength = 15;
  static constexpr int kConnectTimeoutMs = 10000;

  ys_socket_t();
  ~ys_socket_t() override;

  // A dotted IPv4 address of at most 15 characters (no name look-up); waits
  // up to 10 seconds for the connection.
  bool Connect(const char* host, int port) override;
  // A frame is queued whole or not at all: when it does not fit even after
  // a flush, the socket closes (error 10040) and Send answers false.
  bool Send(const void* bytes, int count) override;
  // One send of the whole queue; a send that would block keeps the bytes
  // and answers true.
  bool Flush() override;
  // A frame longer than kMaxFrameSize (or than `capacity` can hold) closes
  // the socket with error 10040.
  bool Receive(void* destination, size_t capacity, int& length) override;
  bool IsAlive() override;
  bool IsError(int& code) override;
  void Close() override;
  intptr_t GetSocket() override { return m_Socket; }

  size_t GetQueuedCount() const { return m_SendCount; }
  size_t GetBufferedCount() const { return m_Receive.GetBuffered(); }

  // errno -> the WinSock number scripts know.
  static int ToWinSockError(int error);

 private:
  void ReadAvailable();
  // Records the error and closes.
  void Fail(int code);

  int m_Socket = -1;
  uint8_t* m_SendBuffer;
  size_t m_SendCount = 0;
  FrameBuffer m_Receive;
  int m_LastError = SocketError::kNone;
};

// Replay: no network. The network manager takes the recorded events from
// the event recorder itself; this socket only stands for the recorded
// connection, so that the game's own calls (IsConnectSuccess, SendMsg) are
// answered as they were live: alive from a connected Connect until the
// recorded end, a Connect that failed, or Close.
class gz_socket_t : public socket_t {
 public:
  explicit gz_socket_t(bool alive = true) : m_Alive(alive) {}
  bool Connect(const char*, int) override { return m_Alive; }
  // The frames go nowhere; one the live socket would refuse (larger than
  // its send queue) is refused too, and the recording holds the end that
  // followed it.
  bool Send(const void* bytes, int count) override {
    return m_Alive && bytes && count >= 1 && size_t(count) <= ys_socket_t::kSendBufferSize;
  }
  bool Flush() override { return true; }
  bool Receive(void*, size_t, int&) override { return false; }
  bool IsAlive() override { return m_Alive; }
  bool IsError(int&) override { return false; }
  void Close() override { m_Alive = false; }
  intptr_t GetSocket() override { return 0; }
  bool IsReplay() const override { return true; }
  // A recorded Connect answer or end.
  void SetAlive(bool alive) { m_Alive = alive; }

 private:
  bool m_Alive;
};

}  // namespace Corvane
