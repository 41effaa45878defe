// The replay log reader: a "log.bin" read back into events, and the frames
// it holds decoded as the replay would hand them to the message handler.
// The events must be exactly those a small reference reader finds, and the
// reader must fail exactly where the reference does. The events are then
// replayed on a clock far ahead, through a touch sink, Connect answers taken
// as a replaying game takes them: every one comes back once.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "CorvaneEventRecordManager.h"
#include "CorvaneLog.h"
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

// Each record: time (float, finite), length and type (32-bit),
// little-endian, then by type: 1 a frame of `length` bytes (8 up to the
// largest frame, its own first field 8 less than `length`); 2 to 4
// (touches) x and y as floats, 5 (the seed), 6 (an end's code) and 7 (a
// Connect's answer) 4 bytes, all with `length` 4; any other type nothing. A
// record that does not fit the rule or the bytes ends the reading: false.
bool ReferenceRecords(const uint8_t* data, size_t size, std::vector<EventRecord>& records) {
  for (size_t at = 0; at < size;) {
    if (size - at < 12) return false;
    EventRecord record;
    record.time = LeFloat(data + at);
    record.length = int32_t(Le32(data + at + 4));
    record.type = int32_t(Le32(data + at + 8));
    if (!std::isfinite(record.time)) return false;
    at += 12;
    const uint8_t* body = data + at;
    const size_t left = size - at;
    if (record.type == 1) {
      if (record.length < 8 || uint64_t(record.length) > ys_socket_t::kMaxFrameSize) return false;
      if (left < size_t(record.length) || uint64_t(Le32(body)) + 8 != uint64_t(record.length)) return false;
      record.frame.assign(body, body + record.length);
      at += size_t(record.length);
    } else if (record.type >= 2 && record.type <= 7) {
      const size_t need = record.type >= 5 ? 4 : 8;
      if (record.length != 4 || left < need) return false;
      if (record.type == 5) {
        record.seed = Le32(body);
      } else if (record.type > 5) {
        record.code = int32_t(Le32(body));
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

// A clock past every record's time (they are finite floats, below 2^128).
struct FarClock : TouchSink {
  void TouchBegan(float, float, int) override { ++touches; }
  void TouchMoved(float, float, int) override { ++touches; }
  void TouchEnded(float, float, int) override { ++touches; }
  float GetRunningTime() const override { return now; }
  float now = 0.0f;
  size_t touches = 0;
};

// Replays the records: those after a leading seed each come back once, as
// their kind says, a Connect answer taken at every second one (and those
// left at the end, which wait for a Connect).
void Replay(const std::deque<EventRecord>& records) {
  EventRecordManager recorder;
  FarClock clock;
  recorder.SetTouchSink(&clock);
  recorder.Replay(records);
  const bool seeded = !records.empty() && records.front().type == EventRecord::kRandomSeed;
  if (recorder.GetPendingEventCount() != records.size() - (seeded ? 1 : 0)) std::abort();
  clock.now = INFINITY;
  std::vector<uint8_t> buffer(NetworkManager::kMessageBufferSize);
  size_t played = 0, taken = 0, touches = 0;
  for (size_t turn = 0;; ++turn) {
    bool connected = false;
    if (turn % 2 == 1 && recorder.TakeConnectAnswer(connected)) {
      ++taken;
      continue;
    }
    int value = -1;
    const EventRecordManager::Played what = recorder.PlayNextEvent(buffer.data(), buffer.size(), value);
    if (what == EventRecordManager::kNothingDue) break;
    ++played;
    if (what == EventRecordManager::kPlayedTouch) ++touches;
    if (what == EventRecordManager::kPlayedFrame && (value < 8 || buffer[size_t(value)] != 0)) std::abort();
    if (what == EventRecordManager::kPlayedConnect && value != 0 && value != 1) std::abort();
  }
  // Answers with nothing after them wait for a Connect.
  for (bool connected = false; recorder.TakeConnectAnswer(connected);) ++taken;
  if (recorder.GetPendingEventCount() != 0 || played + taken != records.size() - (seeded ? 1 : 0) ||
      touches != clock.touches)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A replay without the seed says so on every input.
  static const bool quiet = (LogFront::SetSink([](const std::string&) {}), true);
  (void)quiet;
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
        !Same(a.x, b.x) || !Same(a.y, b.y) || a.seed != b.seed || a.code != b.code)
      std::abort();
    if (a.type != EventRecord::kFrame) continue;
    std::string text;
    NetworkManager::DecodePayload(a.frame.data(), a.frame.size(), text);
  }
  Replay(records);
  return 0;
}
