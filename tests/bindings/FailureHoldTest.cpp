// Failures held while the engine's own work goes on: the work completes,
// the first failure goes on at the end of the outermost hold with its
// report, later ones are reported where they are caught, a call into a
// script holds its own, handlers that keep failing stop the work as
// before, and work of a bounded nesting completes inside another work's
// completion. The failures are real script errors of handler calls.
#include <stdexcept>
#include <string>
#include <vector>

#include "ScriptCall.h"
#include "ScriptErrorReport.h"
#include "ScriptFailureHold.h"
#include "ScriptTestSupport.h"

using Glimmet::Script::FailureHold;

namespace {

// The message handler's formatter: the error as it was raised.
int AsRaised(lua_State*) { return 1; }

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

TEST_F(FailureHoldTest, ACallIntoAScriptHoldsItsOwnAndWorkInsideAnothersCompletionStopsAsBefore) {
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
                  const Glimmet::Script::CallingStateScope call(L);
                  // Its failure is the script's, at the end of that work.
                  workInTheCall("in the call");
                  // While the work outside holds a failure, work inside a
                  // script's call stops at its own, as before.
                  work.Run([&] { Fail("outside"); });
                  workInTheCall("nested");
                },
                &written),
            "outside");
  EXPECT_EQ(done, (std::vector<std::string>{"done past in the call", "thrown: in the call", "thrown: nested"}));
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

TEST_F(FailureHoldTest, BoundedWorkCompletesInsideAnothersCompletionAndHandsItsFirstOnAtItsEnd) {
  using Glimmet::Script::CallingStateScope;
  std::string written;
  // Bounded work with a plain hold inside it; what it throws is caught
  // where the test says.
  const auto bounded = [&](const std::string& what) {
    FailureHold own(FailureHold::kBounded);
    {
      FailureHold inner;  // nests in the bounded hold
      inner.Run([&] { Fail((what + " first").c_str()); });
    }
    own.Run([&] { Fail((what + " second").c_str()); });
    done.push_back("done past " + what);
  };
  const auto caught = [&](auto&& work) {
    try {
      work();
    } catch (const std::exception& e) {
      done.push_back(std::string("thrown: ") + e.what());
    }
  };
  const std::string thrown = Thrown(
      [&] {
        FailureHold work;
        work.Run([&] { Fail("outside"); });
        // Inside the holding work itself it nests: its failures are the
        // work's later ones.
        bounded("nested");
        {
          const CallingStateScope call(L);
          // Inside a script's call while the work outside holds a
          // failure: it completes, and its first goes on at its end.
          caught([&] { bounded("apart"); });
          // The outer state is back: plain work there stops as before.
          caught([&] {
            FailureHold plain;
            plain.Run([&] { Fail("plain"); });
            done.push_back("done past plain");
          });
          // Another failure running out through it: its first is reported.
          caught([&] {
            FailureHold own(FailureHold::kBounded);
            own.Run([&] { Fail("dropped"); });
            throw std::logic_error("not a handler's");
          });
        }
        // A chain of two: the bounded work's first reaches the holding
        // work, which keeps it as a later one.
        work.Run([&] {
          const CallingStateScope call(L);
          bounded("chain");
        });
      },
      &written);
  EXPECT_EQ(thrown, "outside");
  EXPECT_EQ(done, (std::vector<std::string>{"done past nested", "done past apart", "thrown: apart first",
                                            "thrown: plain", "thrown: not a handler's", "done past chain"}));
  for (const char* reported :
       {"nested first", "nested second", "apart second", "dropped", "chain first", "chain second"})
    EXPECT_NE(written.find(reported), std::string::npos) << reported << " in " << written;
  for (const char* onward : {"outside", "apart first", "plain"})
    EXPECT_EQ(written.find(onward), std::string::npos) << onward << " in " << written;
  Glimmet::Script::ScriptFailure failure;
  EXPECT_TRUE(Glimmet::Script::FindFailure(thrown, failure));
  EXPECT_NE(failure.headline.find("outside"), std::string::npos) << failure.headline;
}
