// The framed TCP connection to the game server. Scripts open it, name the
// functions that receive frames and connection errors, send frames (plain or
// with an enciphered payload) and close it; once per frame Update pushes
// queued output and hands every whole received frame, inflated when the
// server compressed it, to the message handler. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneDelegate.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneNetworkCipher.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class socket_t;

class NetworkManager : public Singleton<NetworkManager>, public MemoryObject {
 public:
  // (frame bytes, frame length): the header, the payload and a zero byte
  // after it.
  using MessageDelegate = SingleDelegate<void(const uint8_t*, size_t)>;
  using ErrorDelegate = SingleDelegate<void(int)>;

  // Holds the frame being composed and, in turn, each received frame.
  static constexpr size_t kMessageBufferSize = 65536;
  // A compressed payload that would inflate beyond this is dropped.
  static constexpr size_t kMaxInflatedSize = size_t(16) << 20;

  NetworkManager();
  // Closes and deletes the socket.
  ~NetworkManager() override;
  NetworkManager(const NetworkManager&) = delete;
  NetworkManager& operator=(const NetworkManager&) = delete;

  // Starts afresh: the replay socket while the event recorder replays (it
  // answers what the live Connect answered), else a TCP connection to a
  // dotted IPv4 address (blocks up to 10 seconds).
  bool Connect(const std::string& ip, int port);
  // Closes the socket; the object stays until the next Connect or Reset.
  void Disconnet();
  bool IsConnectSuccess();
  // Queues one frame. With `cipher` the payload is enciphered under the key
  // of the last GenerateDeckey; without a key nothing is sent. A frame too
  // large for the socket's send queue closes the connection (error 10040)
  // and answers false.
  bool SendMsg(short id, const std::string& data);
  bool SendMsg(short id, const std::string& data, bool cipher);
  // Handler names: "Table:Function" or a global function's name.
  void SetMsgHandler(const std::string& name);
  void SetErrorHandler(const std::string& name);
  // The key from the server's seed (a decimal number at the start of the
  // text; anything else counts as 0).
  void GenerateDeckey(const std::string& seed);

  // Once per frame: live, the frames that came and the connection's end;
  // during a replay, every recorded event that is due.
  void Update();
  // Forgets the connection and the handlers; the key stays.
  void Reset();

  // The script side of the two delegates.
  void OnScriptMessage(const uint8_t* frame, size_t length);
  void OnScriptError(int code);

  // Engine code that consumes frames or errors itself.
  void SetMessageDelegate(const MessageDelegate& delegate) { m_MessageDelegate = delegate; }
  void SetErrorDelegate(const ErrorDelegate& delegate) { m_ErrorDelegate = delegate; }

  bool IsConnected() const { return m_Connected; }
  socket_t* GetSocket() const { return m_Socket; }
  const std::string& GetHost() const { return m_Host; }
  int GetPort() const { return m_Port; }
  const std::string& GetMsgHandler() const { return m_MsgHandler; }
  const std::string& GetErrorHandler() const { return m_ErrorHandler; }
  bool HasKey() const { return !m_KeyText.empty(); }

  // The payload text a handler receives: the bytes up to the first zero,
  // inflated first when the frame is flagged compressed (one that inflates
  // to nothing is the empty text). False for a frame shorter than its header
  // or a payload that does not inflate within kMaxInflatedSize.
  static bool DecodePayload(const uint8_t* frame, size_t length, std::string& text);

 private:
  // Closes the socket and deletes it, or keeps it until Update's walk ends
  // when Update is using it.
  void DropSocket();
  struct Walk;
  void EndUpdate();
  void UpdateReplay();

  std::string m_Host;
  int m_Port = 0;
  bool m_Connected = false;
  socket_t* m_Socket = nullptr;
  uint8_t* m_MessageBuffer;
  MessageDelegate m_MessageDelegate;
  ErrorDelegate m_ErrorDelegate;
  std::string m_MsgHandler;
  std::string m_ErrorHandler;
  std::string m_KeyText;
  TeaKey m_Key;

  int m_UpdateDepth = 0;
  std::vector<socket_t*> m_RetiredSockets;
};

}  // namespace Corvane
