// What the network and replay tests share: a framework fixture whose main
// state has a message and an error handler that record what reaches them,
// a loopback server playing the game server, and an update pump.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CorvaneNetworkManager.h"
#include "FrameworkFixture.h"
#include "LoopbackServer.h"

namespace NetworkTest {

class Fixture : public FrameworkTest::Fixture {
 protected:
  void SetUp() override;

  Corvane::NetworkManager* Net() const { return Corvane::NetworkManager::Instance(); }
  // Connects the manager (from a script) to `server` and accepts the client.
  void Connect(EngineTest::LoopbackServer& server);
  // Updates the manager until the scripts have recorded `count` calls or
  // three seconds passed; returns the calls.
  std::string Pump(int count);
  // Updates for a little while (for things that must not happen).
  void PumpIdle(int updates = 20);
  int CallCount();

  EngineTest::LoopbackServer m_Server;
};

// Raw deflate ended by a sync flush, the form servers send.
std::string RawDeflate(const std::string& bytes);

}  // namespace NetworkTest
