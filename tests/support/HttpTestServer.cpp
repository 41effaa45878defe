/*
 * Runs a small HTTP server on the loopback address for tests. One thread accepts connections and
 * gives each its own worker, which reads a single request, records it, asks the handler for a
 * reply, sends that and closes. The lock guards the recorded requests and the worker list, while
 * the stop flag is polled by every loop that waits on a socket and also cuts reply delays short.
 * The destructor therefore ends all threads without help from the clients.
 */
#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace EngineTest {

namespace {

const size_t kMaxHead = 64 * 1024;
const size_t kMaxBody = 16 * 1024 * 1024;
const int kPollMs = 20;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The carriage return is stripped only at the end. For a lone "\r", first is 0 and last is npos,
// so the length wraps to 0 and the result is empty.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that has gone
// into an error return; otherwise SIGPIPE could end the test process.
void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

std::string HttpExchange::Header(const std::string& lowerCaseName) const {
  auto it = headers.find(lowerCaseName);
  return it == headers.end() ? std::string() : it->second;
}

HttpTestServer::HttpTestServer(Handler handler) : m_Handler(std::move(handler)) {
  m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_Listener < 0) throw std::runtime_error("HttpTestServer: no socket");
  const int on = 1;
  ::setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below.
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(m_Listener, 128) != 0 ||
      ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(m_Listener);
    throw std::runtime_error("HttpTestServer: cannot listen on 127.0.0.1");
  }
  m_Port = ntohs(address.sin_port);
  // Started last, once the listener and port are set, because the thread uses the listener at
  // once.
  m_Acceptor = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
  {
    // Setting the flag under the lock keeps a worker in WaitUnlessStopped from missing the signal
    // between its check of the flag and its sleep.
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Stop = true;
  }
  m_StopSignal.notify_all();
  m_Acceptor.join();
  // No worker is added once the acceptor has ended.
  for (std::thread& worker : m_Workers) worker.join();
  ::close(m_Listener);
}

std::string HttpTestServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

std::vector<HttpExchange> HttpTestServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Requests;
}

void HttpTestServer::AcceptLoop() {
  while (!m_Stop) {
    pollfd waiting{m_Listener, POLLIN, 0};
    // The short timeout bounds how long a stop can go unnoticed.
    if (::poll(&waiting, 1, kPollMs) <= 0) continue;
    const int connection = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Workers.emplace_back([this, connection] { Serve(connection); });
  }
}

// True when the whole delay has passed, false as soon as the server stops.
bool HttpTestServer::WaitUnlessStopped(int ms) {
  std::unique_lock<std::mutex> lock(m_Lock);
  return !m_StopSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Stop.load(); });
}

void HttpTestServer::Serve(int connection) {
  // Reads until `wanted` bytes are in `data` (or the head's end when
  // wanted is 0); false when the peer or the server stops first.
  std::string data;
  auto readMore = [&]() {
    pollfd waiting{connection, POLLIN, 0};
    while (!m_Stop) {
      const int ready = ::poll(&waiting, 1, kPollMs);
      if (ready < 0) return false;
      if (ready == 0) continue;
      char buffer[16 * 1024];
      const ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
      if (n <= 0) return false;
      data.append(buffer, static_cast<size_t>(n));
      return true;
    }
    return false;
  };

  size_t headEnd = std::string::npos;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    // The size is checked before each read, so the data can pass the limit by up to one buffer.
    if (data.size() > kMaxHead || !readMore()) {
      ::close(connection);
      return;
    }
  }

  HttpExchange request;
  const std::string head = data.substr(0, headEnd);
  size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const size_t space1 = requestLine.find(' ');
  // A request line without two spaces leaves method and target empty, yet the request still
  // reaches the handler.
  const size_t space2 = requestLine.find(' ', space1 == std::string::npos ? 0 : space1 + 1);
  if (space1 != std::string::npos && space2 != std::string::npos) {
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
  }
  // The head was cut before its blank line, so the last header has no line end and stops the loop.
  // A repeated header keeps its last value.
  while (lineEnd != std::string::npos) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) request.headers[Lower(line.substr(0, colon))] = Trim(line.substr(colon + 1));
  }

  // A missing or non-numeric length parses as 0, meaning no body.
  const size_t bodyLength = std::strtoull(request.Header("content-length").c_str(), nullptr, 10);
  if (bodyLength > kMaxBody) {
    ::close(connection);
    return;
  }
  const size_t bodyStart = headEnd + 4;
  while (data.size() < bodyStart + bodyLength) {
    if (!readMore()) {
      ::close(connection);
      return;
    }
  }
  request.body = data.substr(bodyStart, bodyLength);
  {
    // Recorded before the handler runs, so a client that has its reply will find the request in
    // Requests(), even for dropped replies.
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Requests.push_back(request);
  }

  // Called on the worker's thread without the lock, so handlers of different connections can run
  // at the same time.
  const HttpReply reply = m_Handler(request);
  if (reply.delayMs > 0 && !WaitUnlessStopped(reply.delayMs)) {
    ::close(connection);
    return;
  }
  if (!reply.dropped) {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    for (const auto& header : reply.headers) out += header.first + ": " + header.second + "\r\n";
    // The length announces the full body even when sentBytes cuts it short, so the client sees a
    // transfer that breaks off.
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    out += reply.body.substr(0, reply.sentBytes);
    SendAll(connection, out);
    ::shutdown(connection, SHUT_WR);
  }
  ::close(connection);
}

HttpReply HttpTestServer::ServeContent(const HttpExchange& request, const std::string& content) {
  HttpReply reply;
  const std::string range = request.Header("range");
  const std::string prefix = "bytes=";
  // Only the open form "bytes=N-" is honoured; others, such as "bytes=0-99", get the whole
  // content. An absent header fails the prefix test first, so back() never sees an empty string.
  if (range.compare(0, prefix.size(), prefix) != 0 || range.back() != '-') {
    reply.body = content;
    return reply;
  }
  const size_t first = std::strtoull(range.c_str() + prefix.size(), nullptr, 10);
  const std::string total = std::to_string(content.size());
  // Also catches empty content, which keeps size() - 1 below from wrapping.
  if (first >= content.size()) {
    reply.status = 416;
    reply.headers.push_back({"Content-Range", "bytes */" + total});
    return reply;
  }
  // For 10 bytes of content and "bytes=4-", the header reads "bytes 4-9/10" and the body holds the
  // last 6 bytes.
  reply.status = 206;
  reply.headers.push_back(
      {"Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(content.size() - 1) + "/" + total});
  reply.body = content.substr(first);
  return reply;
}

// Binds without listening, reads the port the kernel chose and releases it, so nothing holds the
// port afterwards. Returns 0 on failure.
int HttpTestServer::UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

}  // namespace EngineTest
