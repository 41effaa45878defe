/*
 * Runs a TCP client on a non-blocking socket, with a fixed queue for outgoing bytes and a buffer
 * from which incoming bytes leave as whole frames. Send only fills the queue and Flush hands it to
 * the system; Receive first cuts a frame from what is buffered and reads the network when that
 * does not suffice. Failures of an open socket go through Fail, which records a WinSock number and
 * closes, so a negative m_Socket is the one sign of a dead connection that the methods test.
 * Connect is the call that may wait; the others return at once. Nothing here takes a lock.
 */
#include "CorvaneSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CorvaneByteOrder.h"
#include "CorvaneMemoryManager.h"
#include "CorvaneTimeSystem.h"

namespace Corvane {

namespace {

// WinSock numbers of the errors a socket call can end with, beyond the ones
// the header names for scripts.
constexpr int kWsaInterrupted = 10004;
constexpr int kWsaBadHandle = 10009;
constexpr int kWsaAccess = 10013;
constexpr int kWsaFault = 10014;
constexpr int kWsaInvalid = 10022;
constexpr int kWsaTooManyFiles = 10024;
constexpr int kWsaInProgress = 10036;
constexpr int kWsaAlready = 10037;
constexpr int kWsaNotSocket = 10038;
constexpr int kWsaAddressInUse = 10048;
constexpr int kWsaAddressNotAvailable = 10049;
constexpr int kWsaNetworkDown = 10050;
constexpr int kWsaNetworkUnreachable = 10051;
constexpr int kWsaNetworkReset = 10052;
constexpr int kWsaNoBufferSpace = 10055;
constexpr int kWsaNotConnected = 10057;
constexpr int kWsaShutDown = 10058;
constexpr int kWsaHostDown = 10064;
constexpr int kWsaHostUnreachable = 10065;

// POSIX lets the two values differ, so both are tested even where the platform makes them equal.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

// --- frame header ----------------------------------------------------------

FrameHeader FrameHeader::Read(const uint8_t* bytes) {
  // At least 8 readable bytes are needed. The bytes 05 00 00 00 02 01 00 80 give length 5, id
  // 0x0102 and flags 0x8000, which is kCompressed.
  FrameHeader header;
  header.length = LoadLE32(bytes);
  header.id = LoadLE16(bytes + 4);
  header.flags = LoadLE16(bytes + 6);
  return header;
}

void FrameHeader::Write(uint8_t* bytes) const {
  StoreLE32(bytes, length);
  StoreLE16(bytes + 4, id);
  StoreLE16(bytes + 6, flags);
}

// --- receive buffer --------------------------------------------------------

FrameBuffer::FrameBuffer(size_t capacity)
    : m_Data(static_cast<uint8_t*>(MemoryManager::Malloc(capacity))), m_Capacity(m_Data ? capacity : 0) {}

FrameBuffer::~FrameBuffer() { MemoryManager::Free(m_Data); }

uint8_t* FrameBuffer::GetSpace(size_t& room) {
  // Moving the kept bytes to the front turns consumed space into room. With m_Begin 100 and m_End
  // 150 in a buffer of 65536, 50 bytes move and room becomes 65486. The ranges may overlap, hence
  // memmove. A buffer whose allocation failed has capacity 0 and so reports no room.
  if (m_Begin > 0) {
    std::memmove(m_Data, m_Data + m_Begin, m_End - m_Begin);
    m_End -= m_Begin;
    m_Begin = 0;
  }
  room = m_Capacity - m_End;
  return m_Data + m_End;
}

// Counts bytes the caller has already written at the pointer from GetSpace. The count is capped at
// the free space, which keeps m_End within m_Capacity.
void FrameBuffer::Commit(size_t count) { m_End += count <= m_Capacity - m_End ? count : m_Capacity - m_End; }

size_t FrameBuffer::Append(const void* bytes, size_t count) {
  size_t room = 0;
  uint8_t* space = GetSpace(room);
  const size_t taken = count < room ? count : room;
  if (taken) std::memcpy(space, bytes, taken);
  m_End += taken;
  return taken;
}

FrameBuffer::Cut FrameBuffer::CutFrame(uint8_t* destination, size_t capacity, size_t& length) {
  const size_t buffered = m_End - m_Begin;
  if (buffered < FrameHeader::kSize) return kNeedMore;
  // Summed in 64 bits: a length field of 0xFFFFFFFF plus the header would wrap to 7 in 32 bits and
  // pass for a tiny frame.
  const uint64_t frame = uint64_t(FrameHeader::kSize) + LoadLE32(m_Data + m_Begin);
  // Tested before waiting for more bytes, since a frame that can never fit would otherwise be
  // waited for without end. The extra byte is the closing zero: a destination of 65536 bytes takes
  // a frame of 65535 at most, a payload of 65527.
  if (frame > m_Capacity || frame + 1 > capacity || !destination) return kTooLarge;
  if (buffered < frame) return kNeedMore;
  std::memcpy(destination, m_Data + m_Begin, size_t(frame));
  destination[frame] = 0;
  m_Begin += size_t(frame);
  // An emptied buffer starts again at the front, which spares the next GetSpace its move.
  if (m_Begin == m_End) m_Begin = m_End = 0;
  length = size_t(frame);
  return kFrame;
}

// --- TCP client ------------------------------------------------------------

ys_socket_t::ys_socket_t()
    : m_SendBuffer(static_cast<uint8_t*>(MemoryManager::Malloc(kSendBufferSize))), m_Receive(kReceiveBufferSize) {}

ys_socket_t::~ys_socket_t() {
  Close();
  MemoryManager::Free(m_SendBuffer);
}

int ys_socket_t::ToWinSockError(int error) {
  switch (error) {
    case 0: return SocketError::kNone;
    case EINTR: return kWsaInterrupted;
    case EBADF: return kWsaBadHandle;
    case EACCES: return kWsaAccess;
    case EFAULT: return kWsaFault;
    case EINVAL: return kWsaInvalid;
    case EMFILE:
    case ENFILE: return kWsaTooManyFiles;
    // EWOULDBLOCK has the same value on Linux, where a case of its own would not compile.
    case EAGAIN: return SocketError::kWouldBlock;
    case EINPROGRESS: return kWsaInProgress;
    case EALREADY: return kWsaAlready;
    case ENOTSOCK: return kWsaNotSocket;
    case EMSGSIZE: return SocketError::kMessageSize;
    case EADDRINUSE: return kWsaAddressInUse;
    case EADDRNOTAVAIL: return kWsaAddressNotAvailable;
    case ENETDOWN: return kWsaNetworkDown;
    case ENETUNREACH: return kWsaNetworkUnreachable;
    case ENETRESET: return kWsaNetworkReset;
    case ECONNABORTED: return SocketError::kConnectionAborted;
    case ECONNRESET:
    // A send on a connection the peer has dropped gives EPIPE; scripts see it as a reset.
    case EPIPE: return SocketError::kConnectionReset;
    case ENOBUFS: return kWsaNoBufferSpace;
    case ENOTCONN: return kWsaNotConnected;
    case ESHUTDOWN: return kWsaShutDown;
    case ETIMEDOUT: return SocketError::kTimedOut;
    case ECONNREFUSED: return SocketError::kConnectionRefused;
    case EHOSTDOWN: return kWsaHostDown;
    case EHOSTUNREACH: return kWsaHostUnreachable;
    // Anything else keeps its own (small) number, which no WinSock code
    // shares.
    default: return error;
  }
}

// Close leaves m_LastError alone, so the code can still be asked for through IsError once the
// socket is gone.
void ys_socket_t::Fail(int code) {
  m_LastError = code;
  Close();
}

bool ys_socket_t::Connect(const char* host, int port) {
  // The length is measured up to one character past the limit, so an overlong text is refused
  // without being read to its end. A refusal here, or for the port or address below, leaves an
  // existing connection open and the last error unchanged.
  if (!host || strnlen(host, kMaxHostLength + 1) > kMaxHostLength) return false;
  // A port outside 16 bits would be cut to another one.
  if (port < 0 || port > 0xFFFF) return false;
  in_addr address{};
  if (inet_aton(host, &address) == 0) return false;
  if (m_Socket >= 0) Close();

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    m_LastError = ToWinSockError(errno);
    return false;
  }
  m_Socket = fd;
  const int on = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) {
    Fail(ToWinSockError(errno));
    return false;
  }
  m_SendCount = 0;
  m_Receive.Clear();

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(port));
  to.sin_addr = address;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
    m_LastError = SocketError::kNone;
    return true;
  }
  // An interrupted connect goes on in the background like one in progress.
  if (errno != EINPROGRESS && errno != EINTR) {
    Fail(ToWinSockError(errno));
    return false;
  }

  // The time left is worked out anew in each round, so signals that interrupt poll cannot stretch
  // the wait beyond kConnectTimeoutMs. The calling thread is held meanwhile.
  const int64_t deadline = TimeSystem::GetMilliseconds() + kConnectTimeoutMs;
  for (;;) {
    const int64_t left = deadline - TimeSystem::GetMilliseconds();
    if (left <= 0) {
      Fail(SocketError::kTimedOut);
      return false;
    }
    pollfd waiting{fd, POLLOUT, 0};
    const int ready = ::poll(&waiting, 1, int(left));
    if (ready > 0) break;
    if (ready < 0 && errno != EINTR) {
      Fail(ToWinSockError(errno));
      return false;
    }
  }
  // A socket becomes ready when its connect fails as well as when it succeeds; SO_ERROR tells
  // which.
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  if (error != 0) {
    Fail(ToWinSockError(error));
    return false;
  }
  m_LastError = SocketError::kNone;
  return true;
}

bool ys_socket_t::Send(const void* bytes, int count) {
  if (!bytes || count < 1 || m_Socket < 0 || !m_SendBuffer) return false;
  const size_t size = size_t(count);
  // Flushes only when the queue lacks room. With 8000 bytes queued and 500 to add, 8500 exceeds
  // 8192; if the flush gets rid of 200, 8300 is still too many and the socket fails with
  // kWsaNoBufferSpace. Flush may itself close the socket, hence the second test of m_Socket.
  if (m_SendCount + size > kSendBufferSize) {
    Flush();
    if (m_Socket < 0) return false;
    if (m_SendCount + size > kSendBufferSize) {
      // A frame larger than the queue can ever hold, or a queue the network
      // does not take fast enough.
      Fail(size > kSendBufferSize ? SocketError::kMessageSize : kWsaNoBufferSpace);
      return false;
    }
  }
  std::memcpy(m_SendBuffer + m_SendCount, bytes, size);
  m_SendCount += size;
  return true;
}

// False with an empty queue does not mean an error: the socket stays open. True does not mean that
// the queue is empty either, as the system may take a part of it or nothing.
bool ys_socket_t::Flush() {
  if (m_Socket < 0 || m_SendCount == 0) return false;
  ssize_t sent;
  do {
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
    // by default ends the process.
    sent = ::send(m_Socket, m_SendBuffer, m_SendCount, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent > 0) {
    m_SendCount -= size_t(sent);
    // After a partial send the rest moves to the front: of 1000 bytes with 300 taken, 700 stay and
    // go first next time.
    std::memmove(m_SendBuffer, m_SendBuffer + sent, m_SendCount);
    return true;
  }
  if (sent < 0 && WouldBlock(errno)) {
    m_LastError = SocketError::kWouldBlock;
    return true;
  }
  Fail(sent < 0 ? ToWinSockError(errno) : SocketError::kConnectionAborted);
  return false;
}

void ys_socket_t::ReadAvailable() {
  if (m_Socket < 0) return;
  size_t room = 0;
  uint8_t* space = m_Receive.GetSpace(room);
  // With no room, recv would be asked for 0 bytes and its answer of 0 would be taken for the
  // server's close.
  if (room == 0) return;
  ssize_t got;
  do {
    got = ::recv(m_Socket, space, room, 0);
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    m_Receive.Commit(size_t(got));
  } else if (got == 0) {
    Fail(SocketError::kNone);  // the server closed the connection
  } else if (WouldBlock(errno)) {
    m_LastError = SocketError::kWouldBlock;
  } else {
    Fail(ToWinSockError(errno));
  }
}

bool ys_socket_t::Receive(void* destination, size_t capacity, int& length) {
  if (!destination || m_Socket < 0) return false;
  uint8_t* out = static_cast<uint8_t*>(destination);
  size_t frame = 0;
  // Frames already buffered go out before the network is asked for more, so
  // the frames a server sent just before closing are all delivered.
  FrameBuffer::Cut cut = m_Receive.CutFrame(out, capacity, frame);
  if (cut == FrameBuffer::kNeedMore) {
    ReadAvailable();
    // ReadAvailable may have closed the socket, which also empties the receive buffer.
    if (m_Socket < 0) return false;
    cut = m_Receive.CutFrame(out, capacity, frame);
  }
  if (cut == FrameBuffer::kTooLarge) {
    Fail(SocketError::kMessageSize);
    return false;
  }
  if (cut != FrameBuffer::kFrame) return false;
  length = int(frame);
  return true;
}

bool ys_socket_t::IsAlive() {
  if (m_Socket < 0) return false;
  uint8_t byte;
  ssize_t got;
  do {
    // Peeking leaves the byte in the system's queue for Receive, so the test takes nothing from
    // the stream. An answer of 0 is the peer's orderly close.
    got = ::recv(m_Socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got > 0) return true;
  if (got < 0 && WouldBlock(errno)) {
    m_LastError = SocketError::kWouldBlock;
    return true;
  }
  Fail(got == 0 ? SocketError::kNone : ToWinSockError(errno));
  return false;
}

bool ys_socket_t::IsError(int& code) {
  // Any other code is answered with true, kNone included; callers tell an orderly close by a code
  // of 0.
  if (m_LastError == SocketError::kWouldBlock) return false;
  code = m_LastError;
  return true;
}

// May be called repeatedly. Bytes still in the send queue and frames not yet cut are dropped; only
// what the system has already taken is still sent.
void ys_socket_t::Close() {
  // No lingering: close returns at once and the system sends what is left.
  if (m_Socket >= 0) ::close(m_Socket);
  m_Socket = -1;
  m_SendCount = 0;
  m_Receive.Clear();
}

}  // namespace Corvane
