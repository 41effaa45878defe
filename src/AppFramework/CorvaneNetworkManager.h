// The framed TCP connection to the game server.
#pragma once

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class NetworkManager : public Singleton<NetworkManager>, public MemoryObject {
 public:
  NetworkManager() = default;

  // Sends what waits and hands received frames to the script handler.
  void Update() {}
  // Closes the connection and forgets the handlers.
  void Reset() {}
};

}  // namespace Corvane
