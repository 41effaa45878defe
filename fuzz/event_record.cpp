// The replay log reader: a "log.bin" read back into events, and the frames
// it holds decoded as the replay would hand them to the message handler.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

#include "CorvaneEventRecordManager.h"
#include "CorvaneNetworkManager.h"
#include "CorvaneSocket.h"

using namespace Corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::deque<EventRecord> records;
  std::string error;
  EventRecordManager::ParseRecords(data, size, records, error);
  for (const EventRecord& record : records) {
    if (record.type != EventRecord::kFrame) continue;
    if (record.frame.size() < FrameHeader::kSize || record.frame.size() > ys_socket_t::kMaxFrameSize) std::abort();
    std::string text;
    NetworkManager::DecodePayload(record.frame.data(), record.frame.size(), text);
  }
  return 0;
}
