// The replay log reader: a "log.bin" read back into events, and the frames
// it holds decoded as the replay would hand them to the message handler.
// The events must be exactly those a small reference reader finds, and the
// reader must fail exactly where the reference does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "CorvaneEventRecordManager.h"
#include "CorvaneNetworkManager.h"
#include "CorvaneSocket.h"

using namespace Corvane;

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

float LeFloat(const uint8_t* p) {
  const uint32_t bits = Le32(p);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

// Each record: time (float), length and type (32-bit), little-endian, then
// by type: 1 a frame of `length` bytes (8 up to the largest frame, its own
// first field 8 less than `length`); 2 to 4 (touches) x and y as floats, 5
// (the seed) 4 bytes, both with `length` 4; any other type nothing. A
// record that does not fit the rule or the bytes ends the reading: false.
bool ReferenceRecords(const uint8_t* data, size_t size, std::vector<EventRecord>& records) {
  for (size_t at = 0; at < size;) {
    if (size - at < 12) return false;
    EventRecord record;
    record.time = LeFloat(data + at);
    record.length = int32_t(Le32(data + at + 4));
    record.type = int32_t(Le32(data + at + 8));
    at += 12;
    const uint8_t* body = data + at;
    const size_t left = size - at;
    if (record.type == 1) {
      if (record.length < 8 || uint64_t(record.length) > ys_socket_t::kMaxFrameSize) return false;
      if (left < size_t(record.length) || uint64_t(Le32(body)) + 8 != uint64_t(record.length)) return false;
      record.frame.assign(body, body + record.length);
      at += size_t(record.length);
    } else if (record.type >= 2 && record.type <= 5) {
      const size_t need = record.type == 5 ? 4 : 8;
      if (record.length != 4 || left < need) return false;
      if (record.type == 5) {
        record.seed = Le32(body);
      } else {
        record.x = LeFloat(body);
        record.y = LeFloat(body + 4);
      }
      at += need;
    } else {
      continue;
    }
    records.push_back(record);
  }
  return true;
}

bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::deque<EventRecord> records;
  std::string error;
  const bool whole = EventRecordManager::ParseRecords(data, size, records, error);
  std::vector<EventRecord> reference;
  if (whole != ReferenceRecords(data, size, reference) || records.size() != reference.size()) std::abort();
  if (!whole && error.empty()) std::abort();
  for (size_t i = 0; i < records.size(); ++i) {
    const EventRecord& a = records[i];
    const EventRecord& b = reference[i];
    if (!Same(a.time, b.time) || a.length != b.length || a.type != b.type || a.frame != b.frame ||
        !Same(a.x, b.x) || !Same(a.y, b.y) || a.seed != b.seed)
      std::abort();
    if (a.type != EventRecord::kFrame) continue;
    std::string text;
    NetworkManager::DecodePayload(a.frame.data(), a.frame.size(), text);
  }
  return 0;
}
