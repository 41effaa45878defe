// A small HTTP/1.1 server on 127.0.0.1 for tests: it listens on a free port
// from construction to destruction, answers every request on a thread of its
// own through the test's handler, and records what it received. One request
// per connection ("Connection: close").
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace EngineTest {

struct HttpExchange {
  std::string method;
  std::string target;  // path and query as sent
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  // The header's value, or "" when it was not sent.
  std::string Header(const std::string& lowerCaseName) const;
};

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int delayMs = 0;        // wait before answering (ended early when the server stops)
  bool dropped = false;   // close the connection without an answer
  // Bytes of the body sent before the connection closes, its whole length
  // declared: fewer than the body's size is an answer cut short.
  size_t sentBytes = SIZE_MAX;
};

class HttpTestServer {
 public:
  using Handler = std::function<HttpReply(const HttpExchange&)>;

  explicit HttpTestServer(Handler handler);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int Port() const { return m_Port; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string Url(const std::string& path) const;
  // Every request received so far, in arrival order.
  std::vector<HttpExchange> Requests() const;

  // A file's answer: the whole `content` (200), or for "Range: bytes=n-"
  // the bytes from n on (206 with Content-Range), 416 past its end.
  static HttpReply ServeContent(const HttpExchange& request, const std::string& content);

  // A port on 127.0.0.1 where nothing listens (taken free and released).
  static int UnusedPort();

 private:
  void AcceptLoop();
  void Serve(int connection);
  bool WaitUnlessStopped(int ms);

  Handler m_Handler;
  int m_Listener = -1;
  int m_Port = 0;
  std::atomic<bool> m_Stop{false};
  mutable std::mutex m_Lock;
  std::condition_variable m_StopSignal;
  std::vector<HttpExchange> m_Requests;
  std::vector<std::thread> m_Workers;
  std::thread m_Acceptor;
};

}  // namespace EngineTest
