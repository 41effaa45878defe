// Recording a session to "log.bin" and replaying it: frames, Connect answers
// and the connection's ends from a real server on 127.0.0.1, touches through
// the framework's dispatch, the random seed; then the record read back
// without a network.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "CorvaneAppFramework.h"
#include "CorvaneByteOrder.h"
#include "CorvaneEventRecordManager.h"
#include "CorvaneMath.h"
#include "CorvaneThreadPool.h"
#include "NetworkTestSupport.h"
#include "TestSupport.h"

using namespace Corvane;
using EngineTest::LoopbackServer;

namespace {

std::string Record(float time, int32_t length, int32_t type, const std::string& data) {
  std::string bytes(12, '\0');
  StoreLEFloat(reinterpret_cast<uint8_t*>(bytes.data()), time);
  StoreLE32(reinterpret_cast<uint8_t*>(bytes.data()) + 4, uint32_t(length));
  StoreLE32(reinterpret_cast<uint8_t*>(bytes.data()) + 8, uint32_t(type));
  return bytes + data;
}

std::string Le32(uint32_t value) {
  std::string bytes(4, '\0');
  StoreLE32(reinterpret_cast<uint8_t*>(bytes.data()), value);
  return bytes;
}

std::string SeedRecord(uint32_t seed, float time = 0) { return Record(time, 4, EventRecord::kRandomSeed, Le32(seed)); }

std::string TouchRecord(int type, float x, float y) {
  std::string xy(8, '\0');
  StoreLEFloat(reinterpret_cast<uint8_t*>(xy.data()), x);
  StoreLEFloat(reinterpret_cast<uint8_t*>(xy.data()) + 4, y);
  return Record(0, 4, type, xy);
}

std::string FrameRecord(float time, const std::string& frame) {
  return Record(time, int32_t(frame.size()), EventRecord::kFrame, frame);
}

class EventRecordTest : public NetworkTest::Fixture {
 protected:
  void SetUp() override {
    if (!ThreadPool::Instance()) m_Pool = new ThreadPool();
    NetworkTest::Fixture::SetUp();
    Recorder()->Init(m_Dir.File("log.bin"));
    // A step that reports the touches it is offered.
    ASSERT_EQ(Run(R"(
      function Report(kind) return function(v, touch)
        local at = touch:LocationInView()
        rec(kind, touch.ID, at.x, at.y)
        return true
      end end
      Began, Moved, Ended = Report('began'), Report('moved'), Report('ended')
      local step = AppFramework.Instance():CreateScriptRenderStep('touches')
      step:SetTouchBeganFunc(nil, 'Began')
      step:SetTouchMovedFunc(nil, 'Moved')
      step:SetTouchEndedFunc(nil, 'Ended')
      recorder = EventRecordManager.Instance()
    )"),
              "");
  }
  void TearDown() override {
    NetworkTest::Fixture::TearDown();
    delete m_Pool;
  }

  EventRecordManager* Recorder() { return EventRecordManager::Instance(); }
  std::string FileBytes() { return m_Dir.Read("log.bin"); }

  EngineTest::TempDir m_Dir;
  ThreadPool* m_Pool = nullptr;
};

TEST_F(EventRecordTest, ARecordedSessionReplaysWithoutTheNetwork) {
  // Record: the seed first, then two frames from the server and a touch.
  ASSERT_EQ(Run("recorder.PlayBackEnable = true\nrecorder:CleanFile()"), "");
  Math::Srand(777);
  Recorder()->SetRandomSeed(777);
  ASSERT_EQ(Run("recorder:SaveRandomSeedInfo()\n"
                "local rolls = {} for i = 1, 6 do rolls[i] = math.random(1000) end\n"
                "recorded = table.concat(rolls, ' ')"),
            "");
  Connect(m_Server);
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(1, 0, "one") + LoopbackServer::Frame(2, 0, "two")));
  ASSERT_EQ(Pump(2), "msg,1,one;msg,2,two");
  const int id = 9;
  const float x = 12.5f, y = 30.0f;
  m_App->DispatchTouchBegan(1, &id, &x, &y);
  m_App->DispatchTouchMoved(14.0f, 31.0f, id);
  m_App->DispatchTouchEnded(15.0f, 32.0f, id);
  ASSERT_EQ(Run("net:Disconnet()"), "");
  Recorder()->WaitForWrites();

  // Seed and Connect's answer 16 bytes each, frames 12 + 8 + 3 each,
  // touches 20 each.
  const std::string recording = FileBytes();
  EXPECT_EQ(recording.size(), 2 * 16u + 2 * 23u + 3 * 20u);
  struct stat info {};
  ASSERT_EQ(stat(m_Dir.File("log.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Replay: the seed repeats the random numbers, the frames and the touches
  // come back through the replay socket, one touch per update.
  ASSERT_EQ(Run("calls = {}\n"
                "recorder.PlayBackOpen = true\n"
                "recorder:readEventInfo()\n"
                "local rolls = {} for i = 1, 6 do rolls[i] = math.random(1000) end\n"
                "replayed = table.concat(rolls, ' ')"),
            "");
  EXPECT_EQ(Eval("replayed"), Eval("recorded"));
  EXPECT_EQ(Recorder()->GetPendingEventCount(), 6u);
  EXPECT_EQ(Eval("net:Connect('127.0.0.1', 1)"), "true");
  EXPECT_EQ(Pump(5), "msg,1,one;msg,2,two;began,0,12.5,30;moved,0,14,31;ended,0,15,32");
  EXPECT_EQ(Recorder()->GetPendingEventCount(), 0u);

  // Nothing replayed was recorded again.
  Recorder()->WaitForWrites();
  EXPECT_EQ(FileBytes(), recording);
}

// A record comes as long after the replay's start (readEventInfo) as it came
// after the recording's start (the seed) live, whenever either run began
// them: a recording begun at a match long after start-up, and one begun at
// start-up replayed by a run that is further on.
TEST_F(EventRecordTest, RecordedFramesComeAsLongAfterTheReplaysStartAsAfterTheRecordings) {
  const float now = m_App->GetRunningTime();
  for (const float start : {now + 100.0f, 0.0f}) {
    SCOPED_TRACE(start);
    ASSERT_EQ(Run("calls = {}"), "");
    m_Dir.Write("log.bin", SeedRecord(5, start) + FrameRecord(start + 0.25f, LoopbackServer::Frame(4, 0, "later")));
    ASSERT_EQ(Run("recorder.PlayBackEnable = true\nrecorder.PlayBackOpen = true\nrecorder:readEventInfo()"), "");
    const float replayed = m_App->GetRunningTime();
    ASSERT_EQ(Eval("net:Connect('127.0.0.1', 1)"), "true");
    Net()->Update();
    EXPECT_EQ(CallCount(), 0);
    EXPECT_EQ(Pump(1), "msg,4,later");
    const float after = m_App->GetRunningTime() - replayed;
    EXPECT_GE(after, 0.25f);
    EXPECT_LT(after, 1.0f);
  }
}

// What the live game's calls gave it, the replay gives back in the same
// order: the frames, the connection's end through the error handler, the
// frames of the connection opened again, and each Connect's answer (a
// refused one too), to a replaying game that connects again in its error
// handler as live and to one that does not. The game's own calls
// (IsConnectSuccess, SendMsg) answer as they did live.
TEST_F(EventRecordTest, AReplayGivesBackTheConnectionsEndsAndConnectAnswers) {
  EngineTest::ClosedPort refused;
  ASSERT_EQ(Run("function OnErr(code) rec('err', code) if Again then Again() end end\n"
                "function Answers() return tostring(net:IsConnectSuccess()) .. ' ' .. tostring(net:SendMsg(1, 'x')) "
                ".. ' ' .. tostring(net:SendMsg(1, string.rep('x', 9000))) end\n"
                "recorder.PlayBackEnable = true\nrecorder:CleanFile()\nrecorder:SaveRandomSeedInfo()"),
            "");
  Connect(m_Server);
  EXPECT_EQ(Eval("tostring(net:IsConnectSuccess())"), "true");
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(1, 0, "first")));
  m_Server.CloseClient();
  ASSERT_EQ(Run("Again = function() rec('again', net:Connect('127.0.0.1', " + std::to_string(m_Server.Port()) +
                ")) end"),
            "");
  ASSERT_EQ(Pump(3), "msg,1,first;err,0;again,true");
  ASSERT_TRUE(m_Server.Accept());
  ASSERT_TRUE(m_Server.Write(LoopbackServer::Frame(2, 0, "second")));
  ASSERT_EQ(Pump(4), "msg,1,first;err,0;again,true;msg,2,second");
  EXPECT_EQ(Eval("net:Connect('127.0.0.1', " + std::to_string(refused.Port()) + ")"), "false");
  const std::string live = Eval("Answers()");
  EXPECT_EQ(live, "false false false");
  Recorder()->WaitForWrites();

  struct Case {
    const char* what;
    const char* again;  // the replaying game's error handler's Connect
    int count;
    const char* calls;
  };
  const Case cases[] = {
      {"connects again", "function() rec('again', net:Connect('0.0.0.0', 0)) end", 4,
       "msg,1,first;err,0;again,true;msg,2,second"},
      {"does not connect again", "nil", 3, "msg,1,first;err,0;msg,2,second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run(std::string("calls = {}\nAgain = ") + c.again +
                  "\nrecorder.PlayBackOpen = true\nrecorder:readEventInfo()"),
              "");
    EXPECT_EQ(Eval("net:Connect('0.0.0.0', 0)"), "true");
    EXPECT_EQ(Eval("tostring(net:IsConnectSuccess())"), "true");
    EXPECT_EQ(Pump(c.count), c.calls);
    EXPECT_EQ(Eval("net:Connect('0.0.0.0', 0)"), "false");
    EXPECT_EQ(Eval("Answers()"), live);
    EXPECT_EQ(Recorder()->GetPendingEventCount(), 0u);
    Net()->Disconnet();
  }
}

TEST_F(EventRecordTest, CleanFileWaitsForTheWritesQueuedBeforeIt) {
  m_Dir.Write("log.bin", "old contents");
  ThreadPool::Instance()->SetSingleThread();
  static std::atomic<bool> release;
  release = false;
  // The only worker is busy, so every write below is still queued when
  // CleanFile is called.
  ThreadPool::Instance()->AddTask(ThreadFunc(+[] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }));
  for (int i = 0; i < 3; ++i) Recorder()->RecordTouch(1.0f, EventRecord::kTouchMoved, float(i), 0.0f);
  Recorder()->CleanFile();
  Recorder()->SetRandomSeed(31);
  Recorder()->SaveRandomSeedInfo();
  release = true;
  Recorder()->WaitForWrites();
  const std::string bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(bytes.substr(4), Le32(4) + Le32(EventRecord::kRandomSeed) + Le32(31));
}

// A recorder on its own replays touches into whatever sink it is given, on
// the sink's clock: the framework is one such sink, not a dependency.
TEST(EventRecordReplay, TouchesGoToTheTouchSinkWhenTheirTimeComes) {
  struct Sink : TouchSink {
    void TouchBegan(float x, float y, int id) override { seen += "began " + Point(x, y, id); }
    void TouchMoved(float x, float y, int id) override { seen += "moved " + Point(x, y, id); }
    void TouchEnded(float x, float y, int id) override { seen += "ended " + Point(x, y, id); }
    float GetRunningTime() const override { return now; }
    static std::string Point(float x, float y, int id) {
      return std::to_string(int(x)) + "," + std::to_string(int(y)) + "," + std::to_string(id) + ";";
    }
    std::string seen;
    float now = 0.0f;
  };
  EngineTest::TempDir dir;
  dir.Write("log.bin", Record(0.5f, 4, EventRecord::kTouchBegan, TouchRecord(0, 1, 2).substr(12)) +
                           Record(1.0f, 4, EventRecord::kTouchMoved, TouchRecord(0, 3, 4).substr(12)) +
                           Record(1.0f, 4, EventRecord::kTouchEnded, TouchRecord(0, 5, 6).substr(12)));
  EventRecordManager recorder;
  recorder.Init(dir.File("log.bin"));
  recorder.readEventInfo();
  ASSERT_EQ(recorder.GetPendingEventCount(), 3u);
  Sink sink;
  int length = 0;
  // No sink: its clock reads 0.
  EXPECT_EQ(recorder.PlayNextEvent(nullptr, 0, length), EventRecordManager::kNothingDue);
  recorder.SetTouchSink(&sink);
  EXPECT_EQ(recorder.GetPendingEventCount(), 3u);
  sink.now = 0.75f;
  EXPECT_EQ(recorder.PlayNextEvent(nullptr, 0, length), EventRecordManager::kPlayedTouch);
  EXPECT_EQ(recorder.PlayNextEvent(nullptr, 0, length), EventRecordManager::kNothingDue);
  EXPECT_EQ(sink.seen, "began 1,2,0;");
  EXPECT_EQ(recorder.GetPendingEventCount(), 2u);
  sink.now = 2.0f;
  while (recorder.GetPendingEventCount() > 0) recorder.PlayNextEvent(nullptr, 0, length);
  EXPECT_EQ(sink.seen, "began 1,2,0;moved 3,4,0;ended 5,6,0;");
}

TEST_F(EventRecordTest, ReadingStopsAtTheFirstDamagedRecord) {
  const std::string good = SeedRecord(1) + TouchRecord(EventRecord::kTouchBegan, 1, 2);
  struct Case {
    const char* what;
    std::string tail;
    size_t records;  // read before the damage, after the seed and the touch
    const char* error;
  };
  const std::string frame = LoopbackServer::Frame(3, 0, "abcde");
  const Case cases[] = {
      {"intact",
       FrameRecord(0, frame) + Record(0, 999, 42, "") + TouchRecord(EventRecord::kTouchEnded, 3, 4) +
           Record(0, 4, EventRecord::kConnectionEnded, Le32(10054)) + Record(0, 4, EventRecord::kConnected, Le32(1)),
       4, ""},
      {"end length", Record(0, 8, EventRecord::kConnectionEnded, Le32(0) + Le32(0)), 0, "does not suit type 6"},
      {"short connect", Record(0, 4, EventRecord::kConnected, "\x01"), 0, "data is cut short"},
      {"infinite time", Record(INFINITY, 4, EventRecord::kTouchMoved, std::string(8, '\0')), 0, "not a finite"},
      {"no number", Record(NAN, 0, 42, ""), 0, "not a finite"},
      {"short header", std::string(11, '\0'), 0, "header is cut short"},
      {"touch length", Record(0, 8, EventRecord::kTouchMoved, std::string(16, '\0')), 0, "does not suit type 4"},
      {"seed length", Record(0, 0, EventRecord::kRandomSeed, ""), 0, "does not suit type 5"},
      {"short touch", Record(0, 4, EventRecord::kTouchEnded, std::string(7, '\0')), 0, "data is cut short"},
      {"frame below a header", Record(0, 7, EventRecord::kFrame, std::string(7, '\0')), 0, "length 7"},
      {"negative frame", Record(0, -1, EventRecord::kFrame, frame), 0, "length -1"},
      {"frame above the buffer", Record(0, 70000, EventRecord::kFrame, std::string(70000, '\0')), 0, "length 70000"},
      {"short frame", Record(0, int32_t(frame.size()), EventRecord::kFrame, frame.substr(0, 9)), 0, "cut short"},
      {"frame header disagrees", Record(0, int32_t(frame.size()) + 1, EventRecord::kFrame, frame + "x"), 0,
       "disagrees"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A record cut short can only be the last one.
    const bool cut = std::string(c.error).find("cut short") != std::string::npos;
    const std::string bytes = good + c.tail + (cut ? "" : TouchRecord(EventRecord::kTouchMoved, 5, 6));
    std::deque<EventRecord> records;
    std::string error;
    const bool intact = EventRecordManager::ParseRecords(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                         bytes.size(), records, error);
    EXPECT_EQ(intact, std::string(c.error).empty());
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    ASSERT_EQ(records.size(), 2 + c.records + (intact ? 1 : 0));
    EXPECT_EQ(records[0].seed, 1u);
    EXPECT_EQ(records[1].x, 1.0f);
    if (intact) {
      EXPECT_EQ(records[4].code, 10054);
      EXPECT_EQ(records[5].type, EventRecord::kConnected);
      EXPECT_EQ(records[5].code, 1);
    }
  }

  // Through the file: the records before the damage are replayed and the
  // damage is logged.
  m_Dir.Write("log.bin", good + Record(0, 8, EventRecord::kTouchMoved, std::string(8, '\0')));
  ASSERT_EQ(Run("recorder:readEventInfo()"), "");
  EXPECT_EQ(Recorder()->GetPendingEventCount(), 1u);
  ASSERT_EQ(m_App->m_Logs.size(), 1u);
  EXPECT_NE(m_App->m_Logs[0].find("replay stops there"), std::string::npos);

  // A file that does not start with the seed seeds nothing and loses nothing.
  m_Dir.Write("log.bin", TouchRecord(EventRecord::kTouchBegan, 1, 2));
  Math::Srand(99);
  const int expected = Math::Rand();
  Math::Srand(99);
  ASSERT_EQ(Run("recorder:readEventInfo()"), "");
  EXPECT_EQ(Math::Rand(), expected);
  EXPECT_EQ(Recorder()->GetPendingEventCount(), 2u);
}

}  // namespace
