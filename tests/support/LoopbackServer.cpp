/*
 * Plays the peer of a network client under test, over blocking IPv4 loopback sockets that poll
 * guards with a deadline. Construction binds and listens; Accept then fills m_Client, the one
 * connection that Write, Read and WaitForClose work on until CloseClient or the next Accept ends
 * it. Header and Frame only build bytes, which reach the client through Write. ClosedPort is the
 * counterpart that holds a port without listening.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace EngineTest {

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(uint16_t(port));
  return address;
}

// Binding to port 0 lets the kernel choose, so the real number has to be asked for afterwards; 0
// means the query failed.
int BoundPort(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Takes an absolute deadline, so a poll broken off by a signal resumes with only the time left. A
// deadline already reached gives false without polling, even if data waits. A hang-up also counts
// as readable, and the following recv reports it.
bool WaitReadable(int fd, int64_t deadline) {
  for (;;) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd waiting{fd, POLLIN, 0};
    const int ready = poll(&waiting, 1, int(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

LoopbackServer::LoopbackServer() {
  m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = Loopback(0);
  if (m_Listener < 0 || bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_Listener, 8) != 0)
    throw std::runtime_error("the loopback server cannot listen");
  m_Port = BoundPort(m_Listener);
}

LoopbackServer::~LoopbackServer() {
  CloseClient();
  if (m_Listener >= 0) close(m_Listener);
}

bool LoopbackServer::Accept(int timeoutMs) {
  // The previous client goes first, so it is gone even when no new one arrives in time.
  CloseClient();
  if (!WaitReadable(m_Listener, NowMs() + timeoutMs)) return false;
  m_Client = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
  return m_Client >= 0;
}

bool LoopbackServer::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // could end the test process.
    const ssize_t sent = send(m_Client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += size_t(sent);
  }
  return true;
}

std::string LoopbackServer::Read(size_t count, int timeoutMs) {
  std::string bytes;
  const int64_t deadline = NowMs() + timeoutMs;
  while (bytes.size() < count && WaitReadable(m_Client, deadline)) {
    char chunk[65536];
    // Asks for no more than is missing, so bytes beyond `count` stay in the socket for the next
    // Read.
    const size_t want = count - bytes.size() < sizeof chunk ? count - bytes.size() : sizeof chunk;
    const ssize_t got = recv(m_Client, chunk, want, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(chunk, size_t(got));
  }
  return bytes;
}

bool LoopbackServer::WaitForClose(int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  while (WaitReadable(m_Client, deadline)) {
    char chunk[65536];
    const ssize_t got = recv(m_Client, chunk, sizeof chunk, 0);
    if (got == 0) return true;
    // A reset counts as a close too.
    if (got < 0 && errno != EINTR) return errno == ECONNRESET;
  }
  return false;
}

void LoopbackServer::CloseClient() {
  if (m_Client >= 0) close(m_Client);
  // Forgetting the descriptor makes a second call harmless; its number may by then belong to
  // another open file.
  m_Client = -1;
}

ClosedPort::ClosedPort() {
  m_Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  if (m_Socket < 0 || bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("no loopback port to refuse connections");
  m_Port = BoundPort(m_Socket);
}

ClosedPort::~ClosedPort() {
  if (m_Socket >= 0) close(m_Socket);
}

std::string LoopbackServer::Header(uint32_t length, uint16_t id, uint16_t flags) {
  std::string header(8, '\0');
  // Lowest byte first: length 258 (0x0102) becomes 02 01 00 00.
  for (int i = 0; i < 4; ++i) header[i] = char(length >> (8 * i));
  header[4] = char(id);
  header[5] = char(id >> 8);
  header[6] = char(flags);
  header[7] = char(flags >> 8);
  return header;
}

std::string LoopbackServer::Frame(uint16_t id, uint16_t flags, const std::string& payload) {
  return Header(uint32_t(payload.size()), id, flags) + payload;
}

}  // namespace EngineTest
