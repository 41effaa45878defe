// Failures held while the engine's own work goes on: the work completes,
// the first failure goes on at the end of the outermost hold with its
// report, later ones are reported where they are caught, a call into a
// script holds its own, every bound call that can run handlers holds them
// whatever binds it, handlers that keep failing stop the work as before,
// a script's own calls inside another work's held failure complete while
// work restarted inside held failures stays bounded, and work of a bounded
// nesting completes inside another work's completion. The failures are
// real script errors of handler calls.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScriptCall.h"
#include "ScriptClass.h"
#include "ScriptErrorReport.h"
#include "ScriptFailureHold.h"
#include "ScriptTestSupport.h"

using Glimmet::Script::CallingStateScope;
using Glimmet::Script::FailureHold;

namespace {

// The message handler's formatter: the error as it was raised.
int AsRaised(lua_State*) { return 1; }

// Engine work that runs the handlers First and Second, each step in a hold
// of its own (as a radio group's walk sets each button): alone, a step's
// hold is outermost and throws its failure at its end, cutting the work.
void RunSteps(lua_State* L) {
  for (const char* handler : {"First", "Second"}) {
    FailureHold step;
    step.Run([&] {
      Glimmet::Script::HandlerCall call(L, handler);
      if (!call.Invoke()) throw std::runtime_error(call.Error());
    });
  }
}
struct Maker {};
// Bound in the forms the getter rule once let through: a function taking
// a const object and arguments, a static and a global taking plain values.
int MakeFor(const Maker&, lua_State* L, const std::string&) {
  RunSteps(L);
  return 1;
}
void WalkGroup(lua_State* L, int, bool) { RunSteps(L); }

class FailureHoldTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Glimmet::Script::SetErrorFunction(AsRaised);
    ASSERT_EQ(Run("function Fail(what) error(what, 0) end"), "");
  }
  void TearDown() override {
    Glimmet::Script::SetErrorFunction(nullptr);
    ScriptTest::TearDown();
  }
  // A handler's failure as the engine's work throws it.
  void Fail(const char* what) {
    Glimmet::Script::HandlerCall call(L, "Fail");
    call.Arg(what);
    if (!call.Invoke()) throw std::runtime_error(call.Error());
  }
  // What `work` throws ("" for nothing), with what it wrote meanwhile.
  template <typename F>
  std::string Thrown(F&& work, std::string* written) {
    testing::internal::CaptureStderr();
    std::string thrown;
    try {
      work();
    } catch (const std::exception& e) {
      thrown = e.what();
    }
    *written = testing::internal::GetCapturedStderr();
    return thrown;
  }

  std::vector<std::string> done;
};

}  // namespace

TEST_F(FailureHoldTest, TheWorkIsDoneAndItsFirstFailureGoesOnWithItsReport) {
  std::string written;
  const std::string thrown = Thrown(
      [&] {
        FailureHold outer;
        {
          FailureHold inner;  // hands what it is given to the outer hold
          inner.Run([&] { Fail("first"); });
          done.push_back("after the first");
        }
        done.push_back("after the inner hold");
        outer.Run([&] { Fail("second"); });
        done.push_back("after the second");
      },
      &written);
  EXPECT_EQ(thrown, "first");
  EXPECT_EQ(done, (std::vector<std::string>{"after the first", "after the inner hold", "after the second"}));
  // The second is reported where it was caught; the first keeps its report
  // for whoever ends it.
  EXPECT_NE(written.find("second"), std::string::npos) << written;
  EXPECT_EQ(written.find("first"), std::string::npos) << written;
  Glimmet::Script::ScriptFailure failure;
  EXPECT_TRUE(Glimmet::Script::FindFailure(thrown, failure));
  EXPECT_NE(failure.headline.find("first"), std::string::npos) << failure.headline;
}

TEST_F(FailureHoldTest, ACallIntoAScriptHoldsItsOwnWhateverTheWorkAroundItHolds) {
  using Glimmet::Script::CallingStateScope;
  std::string written;
  // Work of the engine inside a script's call: what it throws to the script.
  const auto workInTheCall = [&](const char* what) {
    try {
      FailureHold inTheCall;
      inTheCall.Run([&] { Fail(what); });
      done.push_back(std::string("done past ") + what);
    } catch (const std::runtime_error& e) {
      done.push_back(std::string("thrown: ") + e.what());
    }
  };
  EXPECT_EQ(Thrown(
                [&] {
                  FailureHold work;
                  {
                    const CallingStateScope call(L);
                    // Its failure is the script's, at the end of that work.
                    workInTheCall("in the call");
                  }
                  work.Run([&] { Fail("outside"); });
                  {
                    // A script's own call while the work around it holds a
                    // failure (a handler's pcall): the same.
                    const CallingStateScope call(L);
                    workInTheCall("nested");
                  }
                  done.push_back("the work goes on");
                },
                &written),
            "outside");
  EXPECT_EQ(done, (std::vector<std::string>{"done past in the call", "thrown: in the call", "done past nested",
                                            "thrown: nested", "the work goes on"}));
}

TEST_F(FailureHoldTest, HandlersThatKeepFailingStopTheWorkAndAnotherFailureRunningOutReportsTheHeldOne) {
  std::string written;
  int runs = 0;
  EXPECT_EQ(Thrown(
                [&] {
                  FailureHold work;
                  for (int i = 0; i < 100; ++i) {
                    work.Run([&] { Fail(i == 0 ? "the first" : "again"); });
                    ++runs;
                  }
                },
                &written),
            "the first");
  EXPECT_EQ(runs, FailureHold::kMaxHeldFailures);

  EXPECT_EQ(Thrown(
                [&] {
                  FailureHold work;
                  work.Run([&] { Fail("held"); });
                  throw std::logic_error("not a handler's");
                },
                &written),
            "not a handler's");
  EXPECT_NE(written.find("held"), std::string::npos) << written;
}

TEST_F(FailureHoldTest, CallsInsideAHeldFailureKeepFewFailuresInAllButBoundedWorkCompletes) {
  using Glimmet::Script::CallingStateScope;
  std::string written;
  // One work inside a script's call, failing once: whether it completed.
  const auto failingWork = [&](bool bounded) {
    try {
      if (bounded) {
        FailureHold own(FailureHold::kBounded);
        own.Run([&] { Fail("bounded"); });
        done.push_back("done");
      } else {
        FailureHold own;
        own.Run([&] { Fail("again"); });
        done.push_back("done");
      }
    } catch (const std::exception&) {
    }
  };
  int completed = 0, second = 0, bounded = 0;
  const std::string thrown = Thrown(
      [&] {
        FailureHold work;
        work.Run([&] { Fail("outside"); });
        {
          // Handlers that fail and start the same work again, inside the
          // held failure: past the bound the work stops at its failure.
          const CallingStateScope call(L);
          for (int i = 0; i < FailureHold::kMaxHeldFailures + 4; ++i) failingWork(false);
          completed = int(done.size());
          // Work of a bounded nesting completes all the same.
          failingWork(true);
          bounded = int(done.size()) - completed;
        }
        {
          // The next call starts afresh.
          const CallingStateScope call(L);
          failingWork(false);
          second = int(done.size()) - completed - bounded;
        }
      },
      &written);
  EXPECT_EQ(thrown, "outside");
  EXPECT_EQ(completed, FailureHold::kMaxHeldFailures);
  EXPECT_EQ(bounded, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(written.find("outside"), std::string::npos) << written;
}

TEST_F(FailureHoldTest, EveryCallThatCanRunHandlersHoldsThemWhateverBindsIt) {
  Glimmet::Script::Class<Maker>(L, "Maker").Constructor<>().Method("Make", &MakeFor).Static("Walk", &WalkGroup);
  Glimmet::Script::Function(L, "WalkAll", &WalkGroup);
  ASSERT_EQ(Run(R"(
    maker = Maker()
    function First() ran = ran .. 'first;' error('the first fails', 0) end
    function Second() ran = ran .. 'second;' end
  )"),
            "");
  for (const char* call : {"maker:Make('card')", "Maker.Walk(5, true)", "WalkAll(5, true)"}) {
    SCOPED_TRACE(call);
    ASSERT_EQ(Run(std::string("ran = ''; ok, err = pcall(function() return ") + call + " end)"), "");
    // The work completes past the failing handler, then the failure
    // reaches the script as the call's error.
    EXPECT_EQ(Eval("ran"), "first;second;");
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_NE(Eval("err").find("the first fails"), std::string::npos) << Eval("err");
  }
}

TEST_F(FailureHoldTest, AScriptsOwnCallsInsideAHeldFailureCompleteWhateverFailedBefore) {
  std::string written;
  int completed = 0;
  const int calls = 3 * FailureHold::kMaxHeldFailures;
  EXPECT_EQ(Thrown(
                [&] {
                  FailureHold work;
                  work.Run([&] { Fail("outside"); });
                  // A handler the work runs after its failure, whose
                  // script makes its own calls, each failing once (pcall).
                  const CallingStateScope handler(L);
                  for (int i = 0; i < calls; ++i) {
                    try {
                      const CallingStateScope call(L);
                      FailureHold callsWork(FailureHold::kScriptCall);
                      callsWork.Run([&] { Fail("inside"); });
                      ++completed;
                    } catch (const std::exception&) {
                    }
                  }
                },
                &written),
            "outside");
  EXPECT_EQ(completed, calls);
}

TEST_F(FailureHoldTest, WorkRestartedInsideHeldFailuresStaysBounded) {
  // A script's call whose work fails once, then runs handlers that each
  // make the same call again and fail with it: each call completes inside
  // the held failure of the one that started it. Unbounded, the calls
  // double at each level (2^13 - 1 of them).
  constexpr int kLevels = 12;
  int calls = 0;
  std::function<void(int)> call = [&](int level) {
    ++calls;
    const CallingStateScope script(L);
    FailureHold work(FailureHold::kScriptCall);
    work.Run([&] { Fail("again"); });
    for (int i = 0; i < 2 && level < kLevels; ++i)
      work.Run([&] {
        const CallingStateScope handler(L);
        call(level + 1);
      });
  };
  std::string written;
  EXPECT_EQ(Thrown([&] { call(0); }, &written), "again");
  EXPECT_LT(calls, 20 * FailureHold::kMaxHeldFailures) << calls;
}
