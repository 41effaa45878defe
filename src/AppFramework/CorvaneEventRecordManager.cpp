/*
 * Records are packed into byte buffers by queued write objects, and a loaded file is parsed back
 * into a playback list that is handed out event by event. On the recording side the Record
 * functions fill a WriteObject, Post queues it, and one DrainWrites at a time works the queue;
 * m_WriteLock guards that queue and m_Writing. On the replay side readEventInfo waits for those
 * writes, ParseRecords checks the bytes, Replay gives each record its due time, and PlayNextEvent
 * and TakeConnectAnswer take records off m_PlayBack, which has no lock. WriteObject::Run and
 * ParseRecords must agree on the record layout, so change them together.
 */
#include "CorvaneEventRecordManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "CorvaneByteOrder.h"
#include "CorvaneLog.h"
#include "CorvaneMath.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneSocket.h"
#include "CorvaneThreadPool.h"

namespace Corvane {

namespace {

constexpr const char* kCannotOpenForWriting = "configure.bat can not be opened!";
constexpr const char* kCannotOpenForReading = "can not be opened!";
constexpr const char* kDamagedFile = "log.bin: %s; replay stops there";
constexpr const char* kTooLarge = "log.bin: the file is larger than 1 GiB; nothing is replayed";
constexpr const char* kNoSeed =
    "log.bin: the first record is not the random seed; the generator keeps its seed and the records' times count "
    "from the recording run's start";
constexpr const char* kFrameTooLarge = "log.bin: a recorded frame does not fit the replay buffer and is dropped";

// In these five formats the record number counts from 0 and the byte is where the record's header
// starts; the arguments must keep the order and types of the Format calls in ParseRecords.
constexpr const char* kShortHeader = "record %zu at byte %zu: the header is cut short";
constexpr const char* kShortData = "record %zu at byte %zu: the data is cut short";
constexpr const char* kBadTime = "record %zu at byte %zu: its time is not a finite number of seconds";
constexpr const char* kBadLength = "record %zu at byte %zu: length %d does not suit type %d";
constexpr const char* kBadFrame = "record %zu at byte %zu: the frame's header disagrees with the record's length";

// A replay loads the whole file; a larger one is refused rather than
// exhausting memory.
constexpr int64_t kMaxRecordFileSize = int64_t(1) << 30;

void Log(const std::string& text) { LogFront::Write(text); }

// The arguments go through C varargs, so pass c_str() and not a std::string. Text beyond 255
// characters is cut off.
template <typename... A>
std::string Format(const char* format, A... args) {
  char line[256];
  std::snprintf(line, sizeof line, format, args...);
  return line;
}

}  // namespace

// One queued file operation, run on the thread pool with copies of
// everything it writes, so the main thread goes on at once.
class EventRecordManager::WriteObject : public MemoryObject {
 public:
  enum Kind { kAppend, kTruncate };

  WriteObject(Kind kind, const std::string& path) : m_Kind(kind), m_RecordFile(path) {}

  void Run() {
    // Opening with "wb" already empties the file, so a kTruncate has nothing more to do than close
    // it again.
    FILE* file = OperationSystem::OpenPrivateFile(m_RecordFile, m_Kind == kTruncate ? "wb" : "ab");
    if (!file) {
      Log(kCannotOpenForWriting);
      return;
    }
    if (m_Kind == kAppend) {
      // The buffer starts at the 12 header bytes, with time at 0, length at 4 and type at 8, and
      // the data is added behind them: a 100-byte frame makes a 112-byte record.
      std::vector<uint8_t> bytes(EventRecord::kHeaderSize);
      StoreLEFloat(bytes.data(), m_Time);
      StoreLE32(bytes.data() + 4, uint32_t(m_Length));
      StoreLE32(bytes.data() + 8, uint32_t(m_Type));
      if (m_Type == EventRecord::kFrame) {
        // Relies on the order of the enum: types 5 to 7 carry one 4-byte value (16 bytes in all),
        // and what remains, the touches 2 to 4, carries two floats (20 bytes).
        bytes.insert(bytes.end(), m_Frame.begin(), m_Frame.end());
      } else if (m_Type >= EventRecord::kRandomSeed) {
        bytes.resize(bytes.size() + 4);
        StoreLE32(bytes.data() + EventRecord::kHeaderSize, m_Value);
      } else {
        bytes.resize(bytes.size() + 8);
        StoreLEFloat(bytes.data() + EventRecord::kHeaderSize, m_X);
        StoreLEFloat(bytes.data() + EventRecord::kHeaderSize + 4, m_Y);
      }
      std::fwrite(bytes.data(), 1, bytes.size(), file);
    }
    std::fclose(file);
  }

  Kind m_Kind;
  float m_Time = 0.0f;
  // Only RecordNetworkFrame replaces this default. Touches keep the 4 as well although their data
  // is 8 bytes, and ParseRecords insists on it.
  int32_t m_Length = EventRecord::kValueLength;
  int32_t m_Type = 0;
  std::vector<uint8_t> m_Frame;
  float m_X = 0.0f, m_Y = 0.0f;
  uint32_t m_Value = 0;  // types 5 to 7
  std::string m_RecordFile;
};

// A drain on the pool uses this object's queue, lock and condition variable, so they must outlive
// it.
EventRecordManager::~EventRecordManager() { WaitForWrites(); }

// --- recording -------------------------------------------------------------

void EventRecordManager::Post(WriteObject* write) {
  // Decided under the lock: only the Post that finds no drain under way starts one, which keeps
  // two tasks from writing to the file at once and mixing up the order.
  bool start;
  {
    ScopedLock lock(m_WriteLock);
    m_Writes.push_back(write);
    start = !m_Writing;
    m_Writing = true;
  }
  if (!start) return;
  if (ThreadPool* pool = ThreadPool::Instance()) {
    pool->AddTask(ThreadFunc(this, &EventRecordManager::DrainWrites));
  } else {
    // Without a pool the caller's own thread does the writing before Post returns.
    DrainWrites();
  }
}

void EventRecordManager::DrainWrites() {
  for (;;) {
    WriteObject* write;
    {
      ScopedLock lock(m_WriteLock);
      if (m_Writes.empty()) {
        // Cleared under the same lock that found the queue empty, so a Post either adds its write
        // before this check or sees false and starts a new drain; no write is left stranded.
        m_Writing = false;
        // Notified with the lock held: a waiter, which may be the destructor, cannot go on and
        // destroy the condition variable during the call.
        m_WritesDone.notify_all();
        return;
      }
      write = m_Writes.front();
      m_Writes.pop_front();
    }
    // Runs outside the lock, so a Post from the game's thread does not wait for the disk.
    write->Run();
    delete write;
  }
}

void EventRecordManager::WaitForWrites() {
  std::unique_lock<Mutex> lock(m_WriteLock);
  // Waits on m_Writing and not on an empty queue, because the last write has already left the
  // queue while it is still being written. Called from within a drain, this would never return.
  m_WritesDone.wait(lock, [this] { return !m_Writing; });
}

void EventRecordManager::RecordNetworkFrame(float time, const uint8_t* frame, size_t length) {
  // The same size limits ParseRecords applies; a frame outside them would end a later replay at
  // that record, so it is not recorded.
  if (!frame || length < FrameHeader::kSize || length > ys_socket_t::kMaxFrameSize) return;
  WriteObject* write = new WriteObject(WriteObject::kAppend, m_RecordFile);
  write->m_Time = time;
  write->m_Length = int32_t(length);
  write->m_Type = EventRecord::kFrame;
  write->m_Frame.assign(frame, frame + length);
  Post(write);
}

void EventRecordManager::RecordTouch(float time, int type, float x, float y) {
  if (type < EventRecord::kTouchBegan || type > EventRecord::kTouchMoved) return;
  WriteObject* write = new WriteObject(WriteObject::kAppend, m_RecordFile);
  write->m_Time = time;
  write->m_Type = type;
  write->m_X = x;
  write->m_Y = y;
  Post(write);
}

void EventRecordManager::PostValue(float time, int32_t type, uint32_t value) {
  WriteObject* write = new WriteObject(WriteObject::kAppend, m_RecordFile);
  write->m_Time = time;
  write->m_Type = type;
  write->m_Value = value;
  Post(write);
}

void EventRecordManager::RecordConnect(float time, bool connected) {
  PostValue(time, EventRecord::kConnected, connected ? 1u : 0u);
}

void EventRecordManager::RecordConnectionEnd(float time, int code) {
  // The cast keeps the bits and ParseRecords casts back, so a code of -1 is stored as 0xFFFFFFFF
  // and read as -1.
  PostValue(time, EventRecord::kConnectionEnded, uint32_t(code));
}

// The seed's record is also the recording's start: a replay times every
// record from it.
void EventRecordManager::SaveRandomSeedInfo() { PostValue(RunningTime(), EventRecord::kRandomSeed, m_RandomSeed); }

// Goes through the same queue as the records, so it must be posted before SaveRandomSeedInfo; the
// other way round it would wipe the seed record.
void EventRecordManager::CleanFile() { Post(new WriteObject(WriteObject::kTruncate, m_RecordFile)); }

// --- replay ----------------------------------------------------------------

bool EventRecordManager::ParseRecords(const uint8_t* data, size_t size, std::deque<EventRecord>& records,
                                      std::string& error) {
  size_t at = 0;
  for (size_t index = 0; at < size; ++index) {
    const size_t start = at;
    if (size - at < EventRecord::kHeaderSize) {
      error = Format(kShortHeader, index, start);
      return false;
    }
    EventRecord record;
    record.time = LoadLEFloat(data + at);
    record.length = int32_t(LoadLE32(data + at + 4));
    record.type = int32_t(LoadLE32(data + at + 8));
    // PlayNextEvent compares due times: an infinite one would hold up the records behind it for
    // good, and a NaN would count as due at once.
    if (!std::isfinite(record.time)) {
      error = Format(kBadTime, index, start);
      return false;
    }
    at += EventRecord::kHeaderSize;
    const size_t left = size - at;
    const uint8_t* body = data + at;
    switch (record.type) {
      case EventRecord::kFrame: {
        // A negative length fails the first test, so the cast in the second never turns one into a
        // huge size.
        if (record.length < int32_t(FrameHeader::kSize) || size_t(record.length) > ys_socket_t::kMaxFrameSize) {
          error = Format(kBadLength, index, start, record.length, record.type);
          return false;
        }
        const size_t length = size_t(record.length);
        if (left < length) {
          error = Format(kShortData, index, start);
          return false;
        }
        // The frame's first four bytes hold its length without the frame header. The sum is made
        // in 64 bits so that a value near the 32-bit limit cannot wrap round and match.
        if (uint64_t(LoadLE32(body)) + FrameHeader::kSize != length) {
          error = Format(kBadFrame, index, start);
          return false;
        }
        record.frame.assign(body, body + length);
        at += length;
        break;
      }
      case EventRecord::kTouchBegan:
      case EventRecord::kTouchEnded:
      case EventRecord::kTouchMoved:
      case EventRecord::kRandomSeed:
      case EventRecord::kConnectionEnded:
      case EventRecord::kConnected: {
        if (record.length != EventRecord::kValueLength) {
          error = Format(kBadLength, index, start, record.length, record.type);
          return false;
        }
        // The data size follows from the type, since the length field says 4 for touches and
        // single values alike.
        const bool touch = record.type <= EventRecord::kTouchMoved;
        const size_t need = touch ? 8 : 4;
        if (left < need) {
          error = Format(kShortData, index, start);
          return false;
        }
        if (record.type == EventRecord::kRandomSeed) {
          record.seed = LoadLE32(body);
        } else if (!touch) {
          record.code = int32_t(LoadLE32(body));
        } else {
          record.x = LoadLEFloat(body);
          record.y = LoadLEFloat(body + 4);
        }
        at += need;
        break;
      }
      // The continue belongs to the for loop: it passes over the push_back, yet index still counts
      // the record.
      default:
        // A kind this engine does not know: skipped after its header.
        continue;
    }
    records.push_back(std::move(record));
  }
  return true;
}

void EventRecordManager::readEventInfo() {
  // A recording made in this run is read whole.
  WaitForWrites();
  FILE* file = OperationSystem::OpenFile(m_RecordFile, "rb");
  if (!file) {
    Log(m_RecordFile + " " + kCannotOpenForReading);
    return;
  }
  const int64_t size = OperationSystem::GetFileSize(file);
  if (size > kMaxRecordFileSize) {
    std::fclose(file);
    Log(kTooLarge);
    return;
  }
  // A negative size is treated as an empty file. That parses without error and reaches Replay with
  // no records, where kNoSeed is logged.
  std::vector<uint8_t> data(size_t(size > 0 ? size : 0));
  // Parsing goes by the bytes actually read, so a short read shows up as a cut-short record.
  const size_t got = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), file);
  std::fclose(file);

  std::deque<EventRecord> records;
  std::string error;
  if (!ParseRecords(data.data(), got, records, error)) Log(Format(kDamagedFile, error.c_str()));
  Replay(std::move(records));
}

void EventRecordManager::Replay(std::deque<EventRecord> records) {
  // The replay's clock starts now, the recording's at its seed: a recording
  // begun at a match, or a replay whose start-up is slower, keeps every
  // record as far from its start as it was live. Files whose times count
  // from their run's start (all of them, so far) are read the same way.
  const double now = RunningTime();
  double start = 0.0;
  // Only a seed in first place counts; a later one stays in the list and comes out of
  // PlayNextEvent as kPlayedNothing.
  if (!records.empty() && records.front().type == EventRecord::kRandomSeed) {
    Math::Srand(records.front().seed);
    start = records.front().time;
    records.pop_front();
  } else {
    Log(kNoSeed);
  }
  for (EventRecord& record : records) {
    // With the seed at 12.0, a record at 15.5 and a replay started at 3.0, the record is due at
    // 6.5; without a seed it would be due at 18.5.
    record.due = now + (double(record.time) - start);
    m_PlayBack.push_back(std::move(record));
  }
}

float EventRecordManager::RunningTime() const { return m_TouchSink ? m_TouchSink->GetRunningTime() : 0.0f; }

EventRecordManager::Played EventRecordManager::PlayNextEvent(void* destination, size_t capacity, int& value) {
  const double now = double(RunningTime());
  // Only the front is looked at, so records come out in file order even if a later one has an
  // earlier due time.
  if (m_PlayBack.empty() || m_PlayBack.front().due > now) return kNothingDue;
  // A Connect answer waits for the replaying game's Connect, which comes a
  // frame or so off the live one's time, until what came after it live is
  // due: only then is it the live game's Connect that this game left out.
  if (m_PlayBack.front().type == EventRecord::kConnected) {
    // Looks past a run of Connect answers to the first other record. With an answer due at 10.0
    // and a frame at 10.4, nothing is given until 10.4, then the answer, then the frame. Answers
    // with nothing else behind them are left to TakeConnectAnswer.
    auto next = m_PlayBack.begin();
    while (next != m_PlayBack.end() && next->type == EventRecord::kConnected) ++next;
    if (next == m_PlayBack.end() || next->due > now) return kNothingDue;
  }
  // Taken off the list first: a touch's handlers may read the file again.
  EventRecord event = std::move(m_PlayBack.front());
  m_PlayBack.pop_front();
  TouchSink* sink = m_TouchSink;
  // The record holds no touch id, so each replayed touch is given as id 0.
  const int touch = 0;
  switch (event.type) {
    case EventRecord::kFrame: {
      const size_t size = event.frame.size();
      // Needs one byte more than the frame for the closing zero, which value does not count. The
      // event has left the list by now, so a frame that does not fit is not offered again.
      if (!destination || size + 1 > capacity) {
        Log(kFrameTooLarge);
        return kPlayedNothing;
      }
      uint8_t* out = static_cast<uint8_t*>(destination);
      std::memcpy(out, event.frame.data(), size);
      out[size] = 0;
      value = int(size);
      return kPlayedFrame;
    }
    case EventRecord::kTouchBegan:
      if (sink) sink->TouchBegan(event.x, event.y, touch);
      return kPlayedTouch;
    case EventRecord::kTouchEnded:
      if (sink) sink->TouchEnded(event.x, event.y, touch);
      return kPlayedTouch;
    case EventRecord::kTouchMoved:
      if (sink) sink->TouchMoved(event.x, event.y, touch);
      return kPlayedTouch;
    case EventRecord::kConnectionEnded:
      value = event.code;
      return kPlayedEnd;
    case EventRecord::kConnected:
      value = event.code != 0 ? 1 : 0;
      return kPlayedConnect;
    default:
      return kPlayedNothing;
  }
}

bool EventRecordManager::TakeConnectAnswer(bool& connected) {
  // Searches from the front, so the oldest answer is taken even from behind frames or touches that
  // are not due yet; those keep their places.
  for (auto at = m_PlayBack.begin(); at != m_PlayBack.end(); ++at) {
    if (at->type != EventRecord::kConnected) continue;
    connected = at->code != 0;
    m_PlayBack.erase(at);
    return true;
  }
  return false;
}

}  // namespace Corvane
