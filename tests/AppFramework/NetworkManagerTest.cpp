// The game-server connection against a real TCP server on 127.0.0.1: frames
// in, frames out (plain and enciphered), errors, and handlers that change
// the connection while frames are being handed out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneNetworkCipher.h"
#include "CorvaneSocket.h"
#include "CorvaneWarning.h"
#include "NetworkTestSupport.h"

using namespace Corvane;
using EngineTest::LoopbackServer;

namespace {

// --- an independent decoder of enciphered payloads --------------------------

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(bytes[at + i]);
  return v;
}

void PutLe32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char(v >> (8 * i));
}

void XteaDecipher(uint32_t& v0, uint32_t& v1, const uint32_t key[4]) {
  const uint32_t delta = 0x9E3779B9u;
  uint32_t sum = delta * 32;
  for (int i = 0; i < 32; ++i) {
    v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
    sum -= delta;
    v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
  }
}

// Undoes Ci = E(Pi ^ Ci-1) ^ Pi-1: P0 = D(C0), Pi = D(Ci ^ Pi-1) ^ Ci-1.
std::string Decipher(const std::string& cipher, const std::string& keyText) {
  uint32_t key[4];
  for (int i = 0; i < 4; ++i) key[i] = Le32(keyText, 4 * i);
  std::string plain(cipher.size(), '\0');
  uint32_t prevPlain[2] = {0, 0}, prevCipher[2] = {0, 0};
  for (size_t at = 0; at + 8 <= cipher.size(); at += 8) {
    const uint32_t c0 = Le32(cipher, at), c1 = Le32(cipher, at + 4);
    uint32_t v0 = c0, v1 = c1;
    if (at > 0) {
      v0 ^= prevPlain[0];
      v1 ^= prevPlain[1];
    }
    XteaDecipher(v0, v1, key);
    if (at > 0) {
      v0 ^= prevCipher[0];
      v1 ^= prevCipher[1];
    }
    PutLe32(plain, at, v0);
    PutLe32(plain, at + 4, v1);
    prevPlain[0] = v0;
    prevPlain[1] = v1;
    prevCipher[0] = c0;
    prevCipher[1] = c1;
  }
  return plain;
}

class NetworkManagerTest : public NetworkTest::Fixture {};

TEST_F(NetworkManagerTest, FramesReachTheHandlerWholeAndInOrder) {
  Connect(m_Server);
  // Two frames in one write.
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(1, 0, "first") + LoopbackServer::Frame(2, 0, "second")));
  EXPECT_EQ(Pump(2), "msg,1,first;msg,2,second");

  // One frame over two writes: nothing until its last byte came.
  const std::string split = LoopbackServer::Frame(65535, 0, "split across writes");
  ASSERT_TRUE(m_Server.Write(split.substr(0, 11)));
  PumpIdle();
  EXPECT_EQ(CallCount(), 2);
  ASSERT_TRUE(m_Server.Write(split.substr(11)));
  EXPECT_EQ(Pump(3), "msg,1,first;msg,2,second;msg,65535,split across writes");

  // An empty payload, a payload with a zero byte in it, a compressed one.
  ASSERT_EQ(Run("calls = {}"), "");
  const std::string big(100000, 'z');
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(3, 0, "") + LoopbackServer::Frame(4, 0, std::string("ab\0cd", 5)) +
                             LoopbackServer::Frame(5, FrameHeader::kCompressed, NetworkTest::RawDeflate("inflated")) +
                             LoopbackServer::Frame(6, FrameHeader::kCompressed, NetworkTest::RawDeflate(big))));
  EXPECT_EQ(Pump(4), "msg,3,;msg,4,ab;msg,5,inflated;msg,6," + big);
  EXPECT_TRUE(Net()->IsConnected());
  EXPECT_EQ(Eval("net:IsConnectSuccess()"), "true");
}

TEST_F(NetworkManagerTest, CompressedPayloadsThatDoNotInflateAreLoggedAndSkipped) {
  Connect(m_Server);
  const std::string bomb = NetworkTest::RawDeflate(std::string((16u << 20) + 1, '\0'));
  ASSERT_LT(bomb.size(), 65000u);
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(7, FrameHeader::kCompressed, "not deflate at all") +
                             LoopbackServer::Frame(8, FrameHeader::kCompressed, bomb) +
                             LoopbackServer::Frame(9, FrameHeader::kCompressed, std::string("\1\0\0\xFF\xFF", 5)) +
                             LoopbackServer::Frame(10, 0, "after")));
  EXPECT_EQ(Pump(1), "msg,10,after");
  ASSERT_EQ(m_App->m_Logs.size(), 3u);
  EXPECT_NE(m_App->m_Logs[0].find("message 7 dropped"), std::string::npos);
  EXPECT_NE(m_App->m_Logs[1].find("message 8 dropped"), std::string::npos);
  EXPECT_NE(m_App->m_Logs[2].find("message 9 dropped"), std::string::npos);
}

// A server compresses an empty text as the sync flush alone (the 5 bytes
// 00 00 00 ff ff), or sends no bytes at all: it inflates, to nothing, and the
// handler hears the empty text as it does for a plain frame of no bytes.
TEST_F(NetworkManagerTest, CompressedPayloadsThatInflateToNothingReachTheHandlerAsEmptyText) {
  Connect(m_Server);
  ASSERT_EQ(NetworkTest::RawDeflate(""), std::string("\0\0\0\xFF\xFF", 5));
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(7, FrameHeader::kCompressed, NetworkTest::RawDeflate("")) +
                             LoopbackServer::Frame(8, FrameHeader::kCompressed, NetworkTest::RawDeflate("after")) +
                             LoopbackServer::Frame(9, FrameHeader::kCompressed, "") +
                             LoopbackServer::Frame(10, 0, "")));
  EXPECT_EQ(Pump(4), "msg,7,;msg,8,after;msg,9,;msg,10,");
  EXPECT_TRUE(m_App->m_Logs.empty());
}

TEST_F(NetworkManagerTest, ScriptErrorsInHandlersAreLoggedAndTheFramesGoOn) {
  Connect(m_Server);
  ASSERT_EQ(Run("function Broken(id) if id == 1 then error('handler broke') end rec('msg', id) end\n"
                "net:SetMsgHandler('Broken')"),
            "");
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(1, 0, "x") + LoopbackServer::Frame(2, 0, "y")));
  EXPECT_EQ(Pump(1), "msg,2");
  ASSERT_EQ(m_App->m_Logs.size(), 1u);
  EXPECT_NE(m_App->m_Logs[0].find("handler broke"), std::string::npos);

  // A name that names nothing fails at every frame, each time logged.
  ASSERT_EQ(Run("net:SetMsgHandler('NoSuchFunction')"), "");
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(3, 0, "x") + LoopbackServer::Frame(4, 0, "y")));
  for (int i = 0; i < 200 && m_App->m_Logs.size() < 3; ++i) PumpIdle(1);
  EXPECT_EQ(m_App->m_Logs.size(), 3u);
}

TEST_F(NetworkManagerTest, EncipheredMessagesDecodeWithTheKeyFromTheSeed) {
  Connect(m_Server);
  struct Case {
    const char* seedText;
    int32_t seed;
    size_t plainLength;
    size_t expectedLength;
  };
  const Case cases[] = {
      {"12345", 12345, 5, 16},         // "hello" fills the first block with pad 3
      {" -7 apples", -7, 1, 16},       // pad 7: lead byte and 7 random bytes, then the byte and 7 zeros
      {"no number", 0, 8, 16},         // pad 0
      {"2147483647", 2147483647, 8176, 8184},  // the largest that fits the send queue
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seedText);
    ASSERT_EQ(Run(std::string("net:GenerateDeckey('") + c.seedText + "')"), "");
    std::string plain = c.plainLength == 5 ? "hello" : std::string();
    for (size_t i = plain.size(); i < c.plainLength; ++i) plain += char('a' + i % 26);
    ASSERT_EQ(Run("sent = net:SendMsg(300, '" + plain + "', true)"), "");
    EXPECT_EQ(Eval("sent"), "true");
    Net()->Update();  // flushes
    const std::string header = m_Server.Read(8);
    ASSERT_EQ(header.size(), 8u);
    EXPECT_EQ(Le32(header, 0), c.expectedLength);
    EXPECT_EQ(uint8_t(header[4]) | (uint8_t(header[5]) << 8), 300);
    EXPECT_EQ(uint8_t(header[6]) | (uint8_t(header[7]) << 8), FrameHeader::kEnciphered);
    const std::string cipher = m_Server.Read(c.expectedLength);
    ASSERT_EQ(cipher.size(), c.expectedLength);

    const std::string stream = Decipher(cipher, KeyGenerator::MakeKey(c.seed));
    const size_t pad = uint8_t(stream[0]) & 7;
    EXPECT_EQ(pad, (8 - c.plainLength % 8) % 8);
    EXPECT_EQ(stream.size(), c.plainLength + pad + 8);
    EXPECT_EQ(stream.substr(1 + pad, c.plainLength), plain);
    EXPECT_EQ(stream.substr(stream.size() - 7), std::string(7, '\0'));
  }

  // An empty enciphered message is a header alone.
  ASSERT_EQ(Eval("net:SendMsg(9, '', true)"), "true");
  Net()->Update();
  EXPECT_EQ(m_Server.Read(8), LoopbackServer::Header(0, 9, FrameHeader::kEnciphered));
}

TEST_F(NetworkManagerTest, FramesTooLargeForTheSendQueueCloseTheConnection) {
  struct Case {
    const char* send;
    const char* result;
  };
  const Case cases[] = {
      {"net:SendMsg(1, string.rep('a', 8184))", "true"},         // a frame of exactly 8,192 bytes
      {"net:SendMsg(1, string.rep('a', 8185))", "false"},        // one byte more
      {"net:SendMsg(1, string.rep('a', 8184), true)", "false"},  // enciphers to 8,192 bytes
      {"net:SendMsg(1, string.rep('a', 70000), true)", "false"}, // more than the cipher takes
      {"net:SendMsg(1, string.rep('a', 70000))", "false"},       // more than the message buffer
  };
  ASSERT_EQ(Run("net:GenerateDeckey('99')"), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.send);
    ASSERT_EQ(Run("calls = {}"), "");
    Connect(m_Server);
    EXPECT_EQ(Eval(c.send), c.result);
    if (std::string(c.result) == "true") {
      Net()->Update();
      EXPECT_EQ(m_Server.Read(8192).size(), 8192u);
      continue;
    }
    EXPECT_EQ(Pump(1), "err,10040");
    EXPECT_EQ(Eval("net:IsConnectSuccess()"), "false");
    EXPECT_TRUE(m_Server.WaitForClose());
  }
}

TEST_F(NetworkManagerTest, EncipheringWithoutAKeySendsNothing) {
  Connect(m_Server);
  EXPECT_EQ(Eval("net:SendMsg(5, 'secret', true)"), "false");
  ASSERT_EQ(m_App->m_Logs.size(), 1u);
  EXPECT_NE(m_App->m_Logs[0].find("message 5 not sent"), std::string::npos);
  EXPECT_EQ(Eval("net:SendMsg(6, 'plain')"), "true");
  Net()->Update();
  EXPECT_EQ(m_Server.Read(13), LoopbackServer::Frame(6, 0, "plain"));
}

// A message id goes out as its 16 bits, whichever way a script writes them
// (40000, or -1 for 65535); one they do not hold is cut to them as ever
// and named at the script's line, once.
TEST_F(NetworkManagerTest, AnIdGoesOutAsItsSixteenBitsAndOneTheyDoNotHoldIsNamed) {
  Connect(m_Server);
  Corvane::Warnings::Forget();
  m_App->m_Logs.clear();
  ASSERT_EQ(Run("for _, id in ipairs({40000, -1, 70000, 70000}) do net:SendMsg(id, 'x') end"), "");
  Net()->Update();
  EXPECT_EQ(m_Server.Read(36), LoopbackServer::Frame(40000, 0, "x") + LoopbackServer::Frame(65535, 0, "x") +
                                   LoopbackServer::Frame(4464, 0, "x") + LoopbackServer::Frame(4464, 0, "x"));
  ASSERT_EQ(m_App->m_Logs.size(), 1u);
  EXPECT_EQ(m_App->m_Logs[0],
            "test:1: warning: argument 2 of NetworkManager:SendMsg is 70000, outside the 16-bit range -32768..65535; "
            "it is taken as 4464");
}

TEST_F(NetworkManagerTest, AServerThatClosesGivesTheErrorHandlerOnceAfterItsLastFrames) {
  Connect(m_Server);
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(1, 0, "bye") + LoopbackServer::Frame(2, 0, "really")));
  m_Server.CloseClient();
  EXPECT_EQ(Pump(3), "msg,1,bye;msg,2,really;err,0");
  PumpIdle();
  EXPECT_EQ(CallCount(), 3);
  EXPECT_EQ(Eval("net:IsConnectSuccess()"), "false");
  EXPECT_FALSE(Net()->IsConnected());
  EXPECT_EQ(Eval("net:SendMsg(1, 'late')"), "false");
}

TEST_F(NetworkManagerTest, FramesLargerThanTheReceiveBufferAreAnError) {
  Connect(m_Server);
  // The largest frame that fits with its zero byte, then one byte more.
  const std::string largest(ys_socket_t::kMaxFrameSize - 8, 'L');
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(1, 0, largest)));
  ASSERT_EQ(Pump(1), "msg,1," + largest);
  ASSERT_EQ(Run("calls = {}"), "");
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Header(uint32_t(ys_socket_t::kMaxFrameSize - 7), 2, 0)));
  EXPECT_EQ(Pump(1), "err,10040");
  EXPECT_TRUE(m_Server.WaitForClose());
  ASSERT_EQ(Run("calls = {}"), "");
  // A length no buffer could hold.
  Connect(m_Server);
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Header(0xFFFFFFFFu, 3, 0)));
  EXPECT_EQ(Pump(1), "err,10040");
}

TEST_F(NetworkManagerTest, ConnectRefusesWhatIsNotADottedAddressAndReportsRefusal) {
  EngineTest::ClosedPort closed;
  const std::string port = std::to_string(m_Server.Port());
  for (const std::string& host : {std::string("localhost"), std::string("127.000.000.0001"), std::string("")}) {
    SCOPED_TRACE(host);
    EXPECT_EQ(Eval("net:Connect('" + host + "', " + port + ")"), "false");
  }
  EXPECT_EQ(Eval("net:Connect('127.0.0.1', " + std::to_string(closed.Port()) + ")"), "false");
  int code = 0;
  ASSERT_NE(Net()->GetSocket(), nullptr);
  EXPECT_TRUE(Net()->GetSocket()->IsError(code));
  EXPECT_EQ(code, SocketError::kConnectionRefused);
  EXPECT_EQ(Eval("net:IsConnectSuccess()"), "false");
  EXPECT_EQ(Eval("net:SendMsg(1, 'x')"), "false");
  PumpIdle(3);
  EXPECT_EQ(CallCount(), 0);
}

TEST_F(NetworkManagerTest, HandlersMayDisconnectOrReconnectWhileFramesAreHandedOut) {
  Connect(m_Server);
  ASSERT_EQ(Run("function Leave(id) rec('msg', id) net:Disconnet() end\n"
                "net:SetMsgHandler('Leave')"),
            "");
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(1, 0, "a") + LoopbackServer::Frame(2, 0, "b")));
  EXPECT_EQ(Pump(1), "msg,1");
  PumpIdle();
  EXPECT_EQ(CallCount(), 1);
  EXPECT_TRUE(m_Server.WaitForClose());

  // Reconnecting from the handler replaces the socket that is handing the
  // frames out: the old connection's remaining frames are dropped with it.
  LoopbackServer second;
  ASSERT_EQ(Run("calls = {}\n"
                "function Move(id) rec('msg', id) if id == 1 then net:Connect('127.0.0.1', " +
                std::to_string(second.Port()) + ") end end\n"
                "net:SetMsgHandler('Move')"),
            "");
  Connect(m_Server);
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(1, 0, "a") + LoopbackServer::Frame(2, 0, "b")));
  EXPECT_EQ(Pump(1), "msg,1");
  ASSERT_TRUE(second.Accept());
  ASSERT_TRUE(second.Write(LoopbackServer::Frame(3, 0, "c")));
  EXPECT_EQ(Pump(2), "msg,1;msg,3");
  EXPECT_EQ(Net()->GetPort(), second.Port());

  // An error handler that reconnects keeps its new connection.
  ASSERT_EQ(Run("calls = {}\n"
                "function Again(code) rec('err', code) net:Connect('127.0.0.1', " +
                std::to_string(m_Server.Port()) + ") end\n"
                "net:SetErrorHandler('Again')"),
            "");
  second.CloseClient();
  EXPECT_EQ(Pump(1), "err,0");
  ASSERT_TRUE(m_Server.Accept());
  EXPECT_TRUE(Net()->IsConnected());
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(4, 0, "d")));
  EXPECT_EQ(Pump(2), "err,0;msg,4");
}

TEST_F(NetworkManagerTest, ResetForgetsTheConnectionAndHandlersButKeepsTheKey) {
  Connect(m_Server);
  ASSERT_EQ(Run("net:GenerateDeckey('4242')"), "");
  Net()->Reset();
  EXPECT_EQ(Net()->GetSocket(), nullptr);
  EXPECT_EQ(Net()->GetMsgHandler(), "");
  EXPECT_TRUE(m_Server.WaitForClose());
  Connect(m_Server);
  ASSERT_EQ(Eval("net:SendMsg(1, 'kept', true)"), "true");
  Net()->Update();
  const std::string frame = m_Server.Read(8 + 16);
  ASSERT_EQ(frame.size(), 24u);
  const std::string stream = Decipher(frame.substr(8), KeyGenerator::MakeKey(4242));
  EXPECT_EQ(stream.substr(1 + (uint8_t(stream[0]) & 7), 4), "kept");
}

// --- the socket's send queue ------------------------------------------------

TEST(ClientSocket, TheSendQueueFlushesThenRefuses) {
  LoopbackServer server;
  ys_socket_t socket;
  ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(server.Accept());
  const std::vector<char> block(ys_socket_t::kSendBufferSize, 'q');

  // A full queue is pushed out to make room for the next frame.
  EXPECT_TRUE(socket.Send(block.data(), int(block.size())));
  EXPECT_TRUE(socket.Send("x", 1));
  EXPECT_EQ(socket.GetQueuedCount(), 1u);

  // A server that reads nothing: the system's buffers fill, then a flush
  // that would block keeps the bytes and still answers true.
  size_t sends = 0;
  while (socket.GetQueuedCount() < ys_socket_t::kSendBufferSize && sends++ < 100000) {
    ASSERT_TRUE(socket.Send(block.data(), int(ys_socket_t::kSendBufferSize - socket.GetQueuedCount())));
    ASSERT_TRUE(socket.Flush());
  }
  ASSERT_EQ(socket.GetQueuedCount(), ys_socket_t::kSendBufferSize);
  EXPECT_TRUE(socket.Flush());
  EXPECT_EQ(socket.GetQueuedCount(), ys_socket_t::kSendBufferSize);
  int code = 0;
  EXPECT_FALSE(socket.IsError(code));
  EXPECT_TRUE(socket.IsAlive());

  // No room even after a flush: the socket closes and refuses.
  EXPECT_FALSE(socket.Send("y", 1));
  EXPECT_FALSE(socket.IsAlive());
  EXPECT_TRUE(socket.IsError(code));
  EXPECT_EQ(code, 10055);
  EXPECT_FALSE(socket.Send("z", 1));
  EXPECT_FALSE(socket.Flush());
}

TEST(ClientSocket, ConnectTakesOnlyDottedAddressesOfAtMostFifteenCharacters) {
  LoopbackServer server;
  ys_socket_t socket;
  EXPECT_FALSE(socket.Connect(nullptr, server.Port()));
  EXPECT_FALSE(socket.Connect("localhost", server.Port()));
  EXPECT_FALSE(socket.Connect("127.0.0.1", 70000));
  EXPECT_FALSE(socket.Connect("0127.000.000.01", -1));
  EXPECT_EQ(socket.GetSocket(), -1);
  EXPECT_TRUE(socket.Connect("127.000.000.001", server.Port()));  // 15 characters
  EXPECT_NE(socket.GetSocket(), -1);
  socket.Close();
  EXPECT_FALSE(socket.IsAlive());
  EXPECT_TRUE(socket.Connect("127.0.0.1", server.Port()));  // a closed socket connects again
}

}  // namespace
