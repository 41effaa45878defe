// Recording of a run (server frames, the connection's opening and ends,
// touches, the random seed) to "log.bin", and its replay.
//
// With PlayBackEnable on and PlayBackOpen off the run is recorded: each event
// becomes one record appended to the file on the thread pool, in the order
// the events happened. With both on it is replayed: readEventInfo loads the
// file and seeds the engine's random generator with the recorded seed, and
// the network manager, once the game has connected to the replay, gives the
// recorded frames, Connect answers and connection ends back through the
// game's handlers and the touches through the touch sink, each as long after
// the replay's start (readEventInfo) as it came after the recording's start
// (the seed record) live.
//
// Record (little-endian, no file header): f32 time, i32 length, i32 type,
// then by type: 1 a whole frame of `length` bytes; 2 touch began, 3 touch
// ended, 4 touch moved: length 4, then x and y, 4 bytes each; 5 the random
// seed: length 4, u32; 6 the connection ended: length 4, i32 the code the
// error handler got; 7 a Connect's answer: length 4, u32 1 connected, 0 not.
// The time is the recording run's running time in seconds; a replay counts
// it from the seed record's time, so files of any start-up replay alike.
// The file holds every frame in the clear, so it is created readable by its
// owner only.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneMutex.h"
#include "CorvaneSingleton.h"

namespace Corvane {

struct EventRecord {
  enum Type {
    kFrame = 1,
    kTouchBegan = 2,
    kTouchEnded = 3,
    kTouchMoved = 4,
    kRandomSeed = 5,
    kConnectionEnded = 6,
    kConnected = 7,
  };
  static constexpr size_t kHeaderSize = 12;
  static constexpr int32_t kValueLength = 4;  // the length field of types 2 to 7

  float time = 0.0f;
  int32_t length = 0;
  int32_t type = 0;
  std::vector<uint8_t> frame;  // type 1
  float x = 0.0f, y = 0.0f;    // types 2 to 4
  uint32_t seed = 0;           // type 5
  int32_t code = 0;            // type 6: the error code; type 7: 1 connected, 0 not
  // When a replay gives the record back, on the replay's running time.
  double due = 0.0;
};

// Where a replay delivers its touches, and the clock it replays by: the
// framework's touch dispatch and running time. The recorder calls back
// through it and so includes nothing of the framework.
class TouchSink {
 public:
  virtual ~TouchSink() = default;
  virtual void TouchBegan(float x, float y, int id) = 0;
  virtual void TouchMoved(float x, float y, int id) = 0;
  virtual void TouchEnded(float x, float y, int id) = 0;
  // Seconds the game has run; records and replayed events are stamped by it.
  virtual float GetRunningTime() const = 0;
};

class EventRecordManager : public Singleton<EventRecordManager>, public MemoryObject {
 public:
  static constexpr const char* kFileName = "log.bin";

  EventRecordManager() = default;
  // Waits for the writes still queued.
  ~EventRecordManager() override;

  // The record file (the document path + "log.bin").
  void Init(const std::string& recordFile) { m_RecordFile = recordFile; }
  const std::string& GetRecordFile() const { return m_RecordFile; }
  // The framework's side of the replay; without one, records are stamped 0
  // and replayed touches go nowhere.
  void SetTouchSink(TouchSink* sink) { m_TouchSink = sink; }
  TouchSink* GetTouchSink() const { return m_TouchSink; }
  // The seed the framework gave the random generator at start-up.
  void SetRandomSeed(uint32_t seed) { m_RandomSeed = seed; }
  uint32_t GetRandomSeed() const { return m_RandomSeed; }

  // Recording is on while PlayBackEnable is set and PlayBackOpen clear.
  bool GetPlayBackEnable() const { return m_PlayBackEnable; }
  void SetPlayBackEnable(bool on) { m_PlayBackEnable = on; }
  bool GetPlayBackOpen() const { return m_PlayBackOpen; }
  void SetPlayBackOpen(bool on) { m_PlayBackOpen = on; }
  bool IsRecording() const { return m_PlayBackEnable && !m_PlayBackOpen; }

  // Records queue a copy of the event and return at once.
  void RecordNetworkFrame(float time, const uint8_t* frame, size_t length);
  // type: 2 began, 4 moved, 3 ended.
  void RecordTouch(float time, int type, float x, float y);
  // What the game's Connect answered.
  void RecordConnect(float time, bool connected);
  // The code the game's error handler got when the connection ended.
  void RecordConnectionEnd(float time, int code);
  void SaveRandomSeedInfo();
  // Empties the file once the writes queued before it are done.
  void CleanFile();

  // Appends the file's records to the playback list (see Replay). Reading
  // stops at the first damaged record, with a log line; the records before
  // it are kept.
  void readEventInfo();
  // Starts the replay of `records` now: a list whose first record is the
  // seed seeds the random generator with it (that record is not replayed)
  // and is the recording's start; each record is then due as long after
  // now as it came after that start. Without the seed the records' times
  // count from the recording run's start.
  void Replay(std::deque<EventRecord> records);

  // What PlayNextEvent gave back.
  enum Played {
    kNothingDue,     // nothing pending, or the first pending event is not due yet
    kPlayedFrame,    // a frame, copied to `destination` with a zero byte after it; `value` is its length
    kPlayedTouch,    // a touch, dispatched through the touch sink
    kPlayedEnd,      // the connection ended; `value` is the error handler's code
    kPlayedConnect,  // a Connect answer no Connect of the replay took by the time what followed it came due; `value` 1 connected, 0 not
    kPlayedNothing,  // a record with nothing to give (a later seed, a frame too large for `capacity`)
  };
  // The first pending event once it is due, taken off the list.
  Played PlayNextEvent(void* destination, size_t capacity, int& value);
  // The answer of the live session's next Connect, taken off the list,
  // whether or not its time has come: the replaying game's Connect gets it.
  // False when no Connect answer is pending.
  bool TakeConnectAnswer(bool& connected);
  size_t GetPendingEventCount() const { return m_PlayBack.size(); }

  // Blocks until every write queued so far has reached the file.
  void WaitForWrites();

  // Appends the records of `data` to `records`. False at the first damaged
  // record (a short header or data, a time that is not a finite number, a
  // length that does not suit its type, a frame whose header disagrees with
  // its length), with `error` saying which; records of unknown types are
  // skipped after their header.
  static bool ParseRecords(const uint8_t* data, size_t size, std::deque<EventRecord>& records, std::string& error);

 private:
  class WriteObject;
  // Queues one file operation; a single pool task works the queue, so the
  // file sees them in the order they were posted.
  void Post(WriteObject* write);
  // Queues a record of one 4-byte value (types 5 to 7).
  void PostValue(float time, int32_t type, uint32_t value);
  void DrainWrites();

  // The running time of the touch sink, 0 without one.
  float RunningTime() const;

  TouchSink* m_TouchSink = nullptr;
  uint32_t m_RandomSeed = 0;
  bool m_PlayBackEnable = false;
  bool m_PlayBackOpen = false;
  std::deque<EventRecord> m_PlayBack;
  std::string m_RecordFile;

  Mutex m_WriteLock;
  std::condition_variable_any m_WritesDone;
  std::deque<WriteObject*> m_Writes;
  bool m_Writing = false;
};

}  // namespace Corvane
