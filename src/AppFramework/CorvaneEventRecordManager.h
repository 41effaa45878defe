// Recording of a run (server frames, touches, the random seed) to
// "log.bin", and its replay.
//
// With PlayBackEnable on and PlayBackOpen off the run is recorded: each event
// becomes one record appended to the file on the thread pool, in the order
// the events happened. With both on it is replayed: readEventInfo loads the
// file and seeds the engine's random generator with the recorded seed, and
// the replay socket feeds the recorded frames and touches back, each once
// the running time reaches the time it was recorded at.
//
// Record (little-endian, no file header): f32 time, i32 length, i32 type,
// then by type: 1 a whole frame of `length` bytes; 2 touch began, 3 touch
// ended, 4 touch moved: length 4, then x and y, 4 bytes each; 5 the random
// seed: length 4, u32. The file holds every frame in the clear, so it is
// created readable by its owner only.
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
  enum Type { kFrame = 1, kTouchBegan = 2, kTouchEnded = 3, kTouchMoved = 4, kRandomSeed = 5 };
  static constexpr size_t kHeaderSize = 12;
  static constexpr int32_t kValueLength = 4;  // the length field of types 2 to 5

  float time = 0.0f;
  int32_t length = 0;
  int32_t type = 0;
  std::vector<uint8_t> frame;  // type 1
  float x = 0.0f, y = 0.0f;    // types 2 to 4
  uint32_t seed = 0;           // type 5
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
  void SaveRandomSeedInfo();
  // Empties the file once the writes queued before it are done.
  void CleanFile();

  // Appends the file's records to the playback list. A file whose first
  // record is the seed seeds the random generator with it (that record is
  // not replayed). Reading stops at the first damaged record, with a log
  // line; the records before it are kept.
  void readEventInfo();
  // The replay socket's Receive: the first pending event once it is due.
  // A frame is copied to `destination` with a zero byte after it (true);
  // a touch is dispatched through the touch sink (false).
  bool PlayNextEvent(void* destination, size_t capacity, int& length);
  size_t GetPendingEventCount() const { return m_PlayBack.size(); }

  // Blocks until every write queued so far has reached the file.
  void WaitForWrites();

  // Appends the records of `data` to `records`. False at the first damaged
  // record (a short header or data, a length that does not suit its type,
  // a frame whose header disagrees with its length), with `error` saying
  // which; records of unknown types are skipped after their header.
  static bool ParseRecords(const uint8_t* data, size_t size, std::deque<EventRecord>& records, std::string& error);

 private:
  class WriteObject;
  // Queues one file operation; a single pool task works the queue, so the
  // file sees them in the order they were posted.
  void Post(WriteObject* write);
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
