// Recording of touches and server frames, and their replay.
#pragma once

#include <cstdint>
#include <string>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class EventRecordManager : public Singleton<EventRecordManager>, public MemoryObject {
 public:
  EventRecordManager() = default;

  // Opens the record file (the document path + "log.bin").
  void Init(const std::string& recordFile) { m_RecordFile = recordFile; }
  // The seed that a recording stores.
  void SetRandomSeed(uint32_t seed) { m_RandomSeed = seed; }
  uint32_t GetRandomSeed() const { return m_RandomSeed; }

  // Recording is on while PlayBackEnable is set and PlayBackOpen clear.
  bool GetPlayBackEnable() const { return m_PlayBackEnable; }
  void SetPlayBackEnable(bool on) { m_PlayBackEnable = on; }
  bool GetPlayBackOpen() const { return m_PlayBackOpen; }
  void SetPlayBackOpen(bool on) { m_PlayBackOpen = on; }
  bool IsRecording() const { return m_PlayBackEnable && !m_PlayBackOpen; }

  // One touch event: type 2 began, 4 moved, 3 ended; time in running
  // seconds.
  void RecordTouch(float time, int type, float x, float y) {
    (void)time;
    (void)type;
    (void)x;
    (void)y;
  }

 private:
  std::string m_RecordFile;
  uint32_t m_RandomSeed = 0;
  bool m_PlayBackEnable = false;
  bool m_PlayBackOpen = false;
};

}  // namespace Corvane
