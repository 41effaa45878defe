#include "CorvaneNetworkManager.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "CorvaneAppFramework.h"
#include "CorvaneCompress.h"
#include "CorvaneEventRecordManager.h"
#include "CorvaneLog.h"
#include "CorvaneMemoryManager.h"
#include "CorvaneScriptCalls.h"
#include "CorvaneSocket.h"
#include "ScriptCall.h"

namespace Corvane {

namespace {

constexpr const char* kInflateFailed =
    "NetworkManager: message %u dropped, its compressed payload does not inflate (or exceeds 16 MiB)";
constexpr const char* kNoKey = "NetworkManager: enciphered message %u not sent, GenerateDeckey has not made a key yet";

void Log(const char* text) { LogFront::Write(text); }

float RunningTime() {
  AppFramework* app = AppFramework::Instance();
  return app ? app->GetRunningTime() : 0.0f;
}

// The signed decimal number at the start of the text (leading blanks and a
// sign allowed), cut to 32 bits; 0 when the text does not start with one.
int32_t ParseSeed(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  uint64_t value = 0;
  const char* first = text.data() + at;
  const char* last = text.data() + text.size();
  const auto parsed = std::from_chars(first, last, value);
  if (parsed.ptr == first) return 0;
  if (parsed.ec == std::errc::result_out_of_range) value = UINT64_MAX;
  return int32_t(uint32_t(negative ? 0 - value : value));
}

}  // namespace

NetworkManager::NetworkManager()
    : m_MessageBuffer(static_cast<uint8_t*>(MemoryManager::Malloc(kMessageBufferSize))) {}

NetworkManager::~NetworkManager() {
  DropSocket();
  for (socket_t* socket : m_RetiredSockets) delete socket;
  MemoryManager::Free(m_MessageBuffer);
}

void NetworkManager::DropSocket() {
  if (!m_Socket) return;
  m_Socket->Close();
  // Update may be inside this socket (a handler called Connect or Reset).
  if (m_UpdateDepth > 0) {
    m_RetiredSockets.push_back(m_Socket);
  } else {
    delete m_Socket;
  }
  m_Socket = nullptr;
}

bool NetworkManager::Connect(const std::string& ip, int port) {
  m_Host = ip;
  m_Port = port;
  DropSocket();
  EventRecordManager* recorder = EventRecordManager::Instance();
  if (recorder && recorder->GetPlayBackEnable() && recorder->GetPlayBackOpen()) {
    // The answer the live game got; a recording that holds none (made
    // before Connects were recorded) connects.
    bool connected = true;
    recorder->TakeConnectAnswer(connected);
    m_Socket = new gz_socket_t(connected);
    m_Connected = connected;
    return m_Connected;
  }
  m_Socket = new ys_socket_t();
  m_Connected = m_Socket->Connect(ip.c_str(), port);
  if (recorder && recorder->IsRecording()) recorder->RecordConnect(RunningTime(), m_Connected);
  return m_Connected;
}

void NetworkManager::Disconnet() {
  if (m_Socket) m_Socket->Close();
  m_Connected = false;
}

bool NetworkManager::IsConnectSuccess() { return m_Socket && m_Socket->IsAlive(); }

bool NetworkManager::SendMsg(short id, const std::string& data) { return SendMsg(id, data, false); }

bool NetworkManager::SendMsg(short id, const std::string& data, bool cipher) {
  if (!m_Socket || !m_MessageBuffer) return false;
  FrameHeader header;
  header.id = uint16_t(id);
  if (cipher && !HasKey()) {
    char line[160];
    std::snprintf(line, sizeof line, kNoKey, unsigned(header.id));
    Log(line);
    return false;
  }
  const size_t plainLength = data.size();
  const size_t payloadLength = cipher ? EncipheredLength(plainLength) : plainLength;
  if (FrameHeader::kSize + payloadLength > ys_socket_t::kSendBufferSize) {
    // Never composed: the socket refuses it as it refuses every frame larger
    // than its send queue, closing the connection. The count is all it
    // looks at.
    return m_Socket->Send(m_MessageBuffer, int(ys_socket_t::kSendBufferSize + 1));
  }
  uint8_t* payload = m_MessageBuffer + FrameHeader::kSize;
  if (cipher) {
    header.flags = FrameHeader::kEnciphered;
    if (plainLength > 0)
      EncipherPayload(data.data(), plainLength, payload, kMessageBufferSize - FrameHeader::kSize, m_Key);
  } else if (plainLength > 0) {
    std::memcpy(payload, data.data(), plainLength);
  }
  header.length = uint32_t(payloadLength);
  header.Write(m_MessageBuffer);
  return m_Socket->Send(m_MessageBuffer, int(FrameHeader::kSize + payloadLength));
}

void NetworkManager::SetMsgHandler(const std::string& name) {
  m_MsgHandler = name;
  m_MessageDelegate = MessageDelegate(this, &NetworkManager::OnScriptMessage);
}

void NetworkManager::SetErrorHandler(const std::string& name) {
  m_ErrorHandler = name;
  m_ErrorDelegate = ErrorDelegate(this, &NetworkManager::OnScriptError);
}

void NetworkManager::GenerateDeckey(const std::string& seed) {
  m_KeyText = KeyGenerator::MakeKey(ParseSeed(seed));
  m_Key = TeaKey::FromText(m_KeyText);
}

void NetworkManager::EndUpdate() {
  if (--m_UpdateDepth > 0) return;
  std::vector<socket_t*> retired;
  retired.swap(m_RetiredSockets);
  for (socket_t* socket : retired) delete socket;
}

// Handlers run inside this walk and may connect, disconnect or send: the
// socket in use outlives the walk, and the walk ends once it is no longer the
// connection.
struct NetworkManager::Walk {
  explicit Walk(NetworkManager* manager) : m_Manager(manager) { ++m_Manager->m_UpdateDepth; }
  ~Walk() { m_Manager->EndUpdate(); }
  NetworkManager* m_Manager;
};

void NetworkManager::Update() {
  if (!m_Socket) return;
  if (m_Socket->IsReplay()) {
    UpdateReplay();
    return;
  }
  if (!m_Connected) return;
  Walk walk(this);

  socket_t* socket = m_Socket;
  EventRecordManager* recorder = EventRecordManager::Instance();
  if (!socket->IsAlive()) {
    int code = 0;
    const bool report = socket->IsError(code);
    // Before the handler: a handler that connects again keeps its
    // connection.
    m_Connected = false;
    if (!report) return;
    // Before the handler too: the Connect it may call comes after the end.
    if (recorder && recorder->IsRecording()) recorder->RecordConnectionEnd(RunningTime(), code);
    m_ErrorDelegate(code);
    return;
  }
  socket->Flush();
  int length = 0;
  while (m_Connected && m_Socket == socket &&
         socket->Receive(m_MessageBuffer, m_MessageBuffer ? kMessageBufferSize : 0, length)) {
    if (recorder && recorder->IsRecording())
      recorder->RecordNetworkFrame(RunningTime(), m_MessageBuffer, size_t(length));
    m_MessageDelegate(m_MessageBuffer, size_t(length));
  }
}

void NetworkManager::UpdateReplay() {
  EventRecordManager* recorder = EventRecordManager::Instance();
  if (!recorder) return;
  Walk walk(this);
  // The replay goes on whether or not the replaying game connects again
  // after an end, or disconnects: what came live after it (frames of the
  // connection the live game opened again, touches) comes all the same.
  // Every event that is due comes in this update, as it came in one live.
  socket_t* socket = m_Socket;
  while (m_Socket == socket) {
    int value = 0;
    switch (recorder->PlayNextEvent(m_MessageBuffer, m_MessageBuffer ? kMessageBufferSize : 0, value)) {
      case EventRecordManager::kNothingDue:
        return;
      case EventRecordManager::kPlayedFrame:
        m_MessageDelegate(m_MessageBuffer, size_t(value));
        break;
      case EventRecordManager::kPlayedEnd:
        static_cast<gz_socket_t*>(socket)->SetAlive(false);
        m_Connected = false;
        m_ErrorDelegate(value);
        break;
      case EventRecordManager::kPlayedConnect:
        // The live game connected again where this one did not call Connect.
        static_cast<gz_socket_t*>(socket)->SetAlive(value != 0);
        m_Connected = value != 0;
        break;
      default:
        break;
    }
  }
}

void NetworkManager::Reset() {
  m_Host.clear();
  m_Port = 0;
  m_Connected = false;
  m_MsgHandler.clear();
  m_ErrorHandler.clear();
  m_MessageDelegate.Clear();
  m_ErrorDelegate.Clear();
  DropSocket();
}

bool NetworkManager::DecodePayload(const uint8_t* frame, size_t length, std::string& text) {
  if (!frame || length < FrameHeader::kSize) return false;
  const FrameHeader header = FrameHeader::Read(frame);
  const uint8_t* payload = frame + FrameHeader::kSize;
  const size_t size = length - FrameHeader::kSize;
  if (header.flags & FrameHeader::kCompressed) {
    // A payload that inflates to nothing (the sync flush alone, or no bytes
    // at all) is the empty text, as a plain frame of no bytes is.
    uint8_t* inflated = nullptr;
    size_t got = 0, capacity = 0;
    if (!UncompressBuffer(payload, size, inflated, got, capacity, kMaxInflatedSize)) return false;
    text.assign(reinterpret_cast<const char*>(inflated), strnlen(reinterpret_cast<const char*>(inflated), got));
    MemoryManager::Free(inflated);
    return true;
  }
  text.assign(reinterpret_cast<const char*>(payload), strnlen(reinterpret_cast<const char*>(payload), size));
  return true;
}

void NetworkManager::OnScriptMessage(const uint8_t* frame, size_t length) {
  lua_State* L = MainLuaState();
  if (!L || !frame || length < FrameHeader::kSize) return;
  const FrameHeader header = FrameHeader::Read(frame);
  std::string text;
  if (!DecodePayload(frame, length, text)) {
    char line[160];
    std::snprintf(line, sizeof line, kInflateFailed, unsigned(header.id));
    Log(line);
    return;
  }
  const std::string handler = m_MsgHandler;
  Glimmet::Script::HandlerCall call(L, handler);
  if (!call.HasTarget()) return;
  call.Arg(unsigned(header.id)).Arg(text);
  if (!call.Invoke()) LogScriptError(call.Error(), "in the network message handler '" + handler + "'");
}

void NetworkManager::OnScriptError(int code) {
  lua_State* L = MainLuaState();
  if (!L) return;
  const std::string handler = m_ErrorHandler;
  Glimmet::Script::HandlerCall call(L, handler);
  if (!call.HasTarget()) return;
  call.Arg(code);
  if (!call.Invoke()) LogScriptError(call.Error(), "in the network error handler '" + handler + "'");
}

}  // namespace Corvane
