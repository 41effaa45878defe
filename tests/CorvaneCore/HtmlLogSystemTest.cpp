/*
 * Checks how log lines are formatted as HTML list items and how they reach the file, both written
 * directly and through a thread pool. Messages turns a log file back into its message texts, so
 * the tests compare plain strings. Tests that want threaded writing create the pool before the
 * log, and the fixture deletes it after the test body has ended.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneHtmlLogSystem.h"
#include "CorvaneThreadPool.h"
#include "TestSupport.h"

using namespace Corvane;
using EngineTest::TempDir;

namespace {

// The messages of the list items in the file, in file order; checks that
// every item is followed by exactly one blank line.
std::vector<std::string> Messages(const std::string& file) {
  std::vector<std::string> messages;
  std::istringstream in(file);
  std::string line;
  bool expectBlank = false;
  while (std::getline(in, line)) {
    if (expectBlank) {
      EXPECT_EQ(line, "");
      expectBlank = false;
      continue;
    }
    // The message lies between the first tab, which follows the date and time, and the last
    // closing tag. An item lacking either is reported and skipped, with no blank line expected
    // after it.
    const size_t tab = line.find('\t');
    const size_t end = line.rfind("</font></li>");
    EXPECT_EQ(line.rfind("<li><font face=\"Arial\" size=\"2\" color=\"#", 0), 0u) << line;
    if (tab == std::string::npos || end == std::string::npos) {
      ADD_FAILURE() << line;
      continue;
    }
    messages.push_back(line.substr(tab + 1, end - tab - 1));
    expectBlank = true;
  }
  EXPECT_FALSE(expectBlank) << "last entry without its blank line";
  return messages;
}

class HtmlLogTest : public ::testing::Test {
 protected:
  // Runs after the test's local log is destroyed, so the pool outlives the log that uses it.
  // Deleting null does nothing when a test made no pool.
  void TearDown() override { delete ThreadPool::Instance(); }
  TempDir dir;
};

}  // namespace

TEST(HtmlLogFormat, EntryLayoutColourAndEscaping) {
  EXPECT_EQ(HtmlLogSystem::FormatEntry("a <b>x</b> & y", 0xFF0000FF, "2024-01-05", "07:08:09"),
            "<li><font face=\"Arial\" size=\"2\" color=\"#ff0000\">2024-01-05 07:08:09\t"
            "a &lt;b&gt;x&lt;/b&gt; &amp; y</font></li>\n");
  struct Case {
    uint32_t colour;
    const char* hex;
  } cases[] = {{0xFF000000, "000000"}, {0x00FF8001, "0180ff"}, {0x12345678, "785634"}};
  // Red is the lowest byte and the top byte is dropped: 0x12345678 gives 78, 56, 34.
  for (const Case& c : cases) {
    const std::string entry = HtmlLogSystem::FormatEntry("", c.colour, "d", "t");
    EXPECT_NE(entry.find(std::string("color=\"#") + c.hex + "\""), std::string::npos) << entry;
  }
}

TEST_F(HtmlLogTest, WithoutPoolLinesAreWrittenAtOnce) {
  HtmlLogSystem log;
  EXPECT_EQ(HtmlLogSystem::Instance(), &log);
  EXPECT_EQ(log.GetLevel(), 5);
  log.Write("before open", 0);  // dropped without a report
  dir.Write("log.html", "old content");
  ASSERT_TRUE(log.OpenInDirectory(dir.Path() + "/"));
  EXPECT_EQ(dir.Read("log.html"), "");  // truncated
  log.Write("first", 0xFF000000);
  log.Write("<script>alert(1)</script>", 0xFF0000FF);
  EXPECT_EQ(Messages(dir.Read("log.html")),
            (std::vector<std::string>{"first", "&lt;script&gt;alert(1)&lt;/script&gt;"}));
  // The directory "missing" was never created, so opening fails, and the write after it must still
  // be harmless.
  EXPECT_FALSE(log.Open(dir.File("missing/log.html")));
  log.Write("nowhere", 0);
}

TEST_F(HtmlLogTest, ThreadedThousandLinesKeepTheirOrderThroughDestruction) {
  new ThreadPool();
  // With a single worker the file order must equal the write order, which the comparison of whole
  // vectors at the end relies on.
  ThreadPool::Instance()->SetSingleThread();
  auto* log = new HtmlLogSystem();
  ASSERT_TRUE(log->Open(dir.File("log.html")));
  std::vector<std::string> expected;
  for (int i = 0; i < 1000; ++i) {
    expected.push_back("line " + std::to_string(i));
    log->Write(expected.back(), 0xFF000000);
  }
  delete log;  // right after writing: every queued line still lands
  EXPECT_EQ(HtmlLogSystem::Instance(), nullptr);
  EXPECT_EQ(Messages(dir.Read("log.html")), expected);
}

TEST_F(HtmlLogTest, ThreadedWritersOnSeveralThreadsLoseNothing) {
  new ThreadPool();  // several workers: each writer's lines still keep their order
  HtmlLogSystem log;
  ASSERT_TRUE(log.Open(dir.File("log.html")));
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&log, w] {
      for (int i = 0; i < 200; ++i) log.Write(std::to_string(w) + ":" + std::to_string(i), 0);
    });
  for (auto& writer : writers) writer.join();
  // The log is still alive here, so nothing has forced its queued lines out; the file is complete
  // only once the pool has finished.
  ThreadPool::Instance()->WaitAllFinished();
  const std::vector<std::string> messages = Messages(dir.Read("log.html"));
  ASSERT_EQ(messages.size(), 800u);
  // Holds the next number due from each writer. Lines of different writers may interleave freely,
  // but "2:17" must be the eighteenth line of writer 2.
  int next[4] = {0, 0, 0, 0};
  for (const std::string& message : messages) {
    const int w = message[0] - '0';
    // These bounds must hold before w is used as an index into next.
    ASSERT_GE(w, 0);
    ASSERT_LT(w, 4);
    EXPECT_EQ(message.substr(2), std::to_string(next[w]++));
  }
}

// A line belongs to the file that was open when it was written, even if the log has since moved on
// to another.
TEST_F(HtmlLogTest, ThreadedReopeningStartsAnEmptyFile) {
  new ThreadPool();
  ThreadPool::Instance()->SetSingleThread();
  HtmlLogSystem log;
  ASSERT_TRUE(log.Open(dir.File("a.html")));
  log.Write("to a", 0);
  ASSERT_TRUE(log.Open(dir.File("b.html")));  // lines written before go to a
  log.Write("to b", 0);
  ThreadPool::Instance()->WaitAllFinished();
  EXPECT_EQ(Messages(dir.Read("a.html")), std::vector<std::string>{"to a"});
  EXPECT_EQ(Messages(dir.Read("b.html")), std::vector<std::string>{"to b"});
}
