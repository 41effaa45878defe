// CurlManager::Update with transfers that wait for an answer, against the
// bare libcurl calls a frame would make for them.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneCurlManager.h"

namespace {

constexpr int kIdleTransfers = 100;

// A server on 127.0.0.1 that takes connections into its backlog and never
// answers: every transfer stays open and idle.
class SilentServer {
 public:
  // On failure the constructor returns with m_Url still empty, and the benchmarks test for that
  // before they use the server.
  SilentServer() {
    m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one and getsockname reads it back for the URL.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The kernel completes connections for a listening socket by itself, so clients connect
    // although accept is never called. The backlog asked for is well above the 100 transfers.
    if (m_Fd < 0 || ::bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_Fd, 1024) != 0 || ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    m_Url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/idle";
  }
  ~SilentServer() {
    if (m_Fd >= 0) ::close(m_Fd);
  }
  const std::string& Url() const { return m_Url; }

 private:
  int m_Fd = -1;
  std::string m_Url;
};

// Returning the full size tells libcurl that all the data was taken; any smaller count would make
// it fail the transfer.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_CurlManagerUpdate(benchmark::State& state) {
  SilentServer server;
  if (server.Url().empty()) return state.SkipWithError("no listening socket");
  // Declared after the server and so destroyed before it: the listening socket is still open while
  // the manager goes.
  Corvane::CurlManager manager;
  for (int i = 0; i < kIdleTransfers; ++i)
    manager.SendHttpRequest(server.Url(), "", nullptr, 0, "", nullptr, 0);
  // At least 20 ms of untimed updates, so that connection set-up stays out of the measured loop.
  for (int i = 0; i < 20; ++i) {  // connected and sent
    manager.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto _ : state) manager.Update();
  // A transfer that finished or failed would leave fewer than 100 to update, and the measured time
  // would not be that of idle transfers.
  if (manager.GetRequestCount() != kIdleTransfers) state.SkipWithError("a transfer ended");
}
BENCHMARK(BM_CurlManagerUpdate);

void BM_CurlManagerUpdate_Baseline(benchmark::State& state) {
  SilentServer server;
  if (server.Url().empty()) return state.SkipWithError("no listening socket");
  curl_global_init(CURL_GLOBAL_ALL);
  CURLM* multi = curl_multi_init();
  std::vector<CURL*> easies;
  for (int i = 0; i < kIdleTransfers; ++i) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, server.Url().c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    // This limits the connection phase only. No limit is set on the whole transfer, so a connected
    // one can wait for its answer as long as the benchmark runs.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
    curl_multi_add_handle(multi, easy);
    // The multi handle does not own the easy handles, so they are kept here for the clean-up at
    // the end.
    easies.push_back(easy);
  }
  int running = 0;
  for (int i = 0; i < 20; ++i) {
    curl_multi_perform(multi, &running);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Counts the completion messages drained in the timed loop. One left over from the warm-up is
  // still queued and is counted in the first timed round.
  int ended = 0;
  for (auto _ : state) {
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) ended += message->msg == CURLMSG_DONE;
  }
  if (ended) state.SkipWithError("a transfer ended");
  // Each easy handle leaves the multi handle before it is freed, and the multi handle goes before
  // libcurl's global state.
  for (CURL* easy : easies) {
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
  }
  curl_multi_cleanup(multi);
  curl_global_cleanup();
}
BENCHMARK(BM_CurlManagerUpdate_Baseline);

}  // namespace
