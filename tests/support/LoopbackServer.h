// A TCP server on 127.0.0.1 for the network tests: it listens on a free
// port, takes one client at a time and writes and reads raw bytes with
// time-outs, so a test plays the game server byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace EngineTest {

class LoopbackServer {
 public:
  // Listens on an ephemeral port (throws when it cannot).
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return m_Port; }
  // Takes the next waiting client; false when none came in time.
  bool Accept(int timeoutMs = 5000);
  bool HasClient() const { return m_Client >= 0; }
  // Writes every byte (blocking).
  bool Write(const std::string& bytes);
  // Reads until `count` bytes came, the client closed or the time is up.
  std::string Read(size_t count, int timeoutMs = 5000);
  // True when the client closes its side within the time (unread bytes are
  // discarded).
  bool WaitForClose(int timeoutMs = 5000);
  void CloseClient();

  // One frame: header (length, id, flags; little-endian) and payload.
  static std::string Frame(uint16_t id, uint16_t flags, const std::string& payload);
  // A header that announces `length` payload bytes.
  static std::string Header(uint32_t length, uint16_t id, uint16_t flags);

 private:
  int m_Listener = -1;
  int m_Client = -1;
  int m_Port = 0;
};

// A loopback port that is taken but not listening, so a connect to it is
// refused, for as long as the object lives.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  int Port() const { return m_Port; }

 private:
  int m_Socket = -1;
  int m_Port = 0;
};

}  // namespace EngineTest
