/*
 * Lua handlers record network events, and the pumps run the manager's Update by hand between looks
 * at the length of `calls`. SetUp comes first, since Connect uses the script global `net` made
 * there.
 */
#include "NetworkTestSupport.h"

#include <zlib.h>

#include <chrono>
#include <thread>

namespace NetworkTest {

void Fixture::SetUp() {
  FrameworkTest::Fixture::SetUp();
  MakeApp();
  ASSERT_EQ(Run(R"(
    function OnMsg(id, text) rec('msg', id, text) end
    function OnErr(code) rec('err', code) end
    net = NetworkManager.Instance()
    net:SetMsgHandler('OnMsg')
    net:SetErrorHandler('OnErr')
  )"),
            "");
}

void Fixture::Connect(EngineTest::LoopbackServer& server) {
  ASSERT_EQ(Eval("net:Connect('127.0.0.1', " + std::to_string(server.Port()) + ")"), "true");
  ASSERT_TRUE(server.Accept());
}

int Fixture::CallCount() { return std::stoi(Eval("#calls")); }

// `count` is the total length of `calls`, not a number of new ones: with 2 recorded, Pump(2)
// returns without an update. A timeout fails nothing here; the caller gets the shorter list.
std::string Fixture::Pump(int count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (CallCount() < count && std::chrono::steady_clock::now() < deadline) {
    Net()->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return Calls();
}

void Fixture::PumpIdle(int updates) {
  for (int i = 0; i < updates; ++i) {
    Net()->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::string RawDeflate(const std::string& bytes) {
  z_stream stream{};
  // Negative window bits leave out the zlib header and checksum.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // The 16 extra bytes give the sync flush's empty block room, as deflate is called just once.
  std::string out(deflateBound(&stream, uLong(bytes.size())) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = uInt(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_SYNC_FLUSH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace NetworkTest
