#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneCore.h"
#include "CorvaneException.h"
#include "CorvaneLog.h"

using namespace Corvane;

TEST(Exception, ReportTextByteForByte) {
  struct Case {
    int line;
    const char* file;
    std::string description;
    const char* expected;
  };
  const Case cases[] = {
      {12, "src/demo", "boom",
       "An exception has been thrown!\nFile: src/demo\nLine: 12\n---------------------\nDetails:\n"
       "---------------------\nDescription: boom"},
      {-1, "X", "neg",
       "An exception has been thrown!\nFile: X\nLine: -1\n---------------------\nDetails:\n"
       "---------------------\nDescription: neg"},
      {787, "CorvaneFileSystemImp", "",
       "An exception has been thrown!\nFile: CorvaneFileSystemImp\nLine: 787\n---------------------\n"
       "Details:\n---------------------\nDescription: "},
  };
  for (const Case& c : cases) {
    const Exception e(c.line, c.file, c.description);
    EXPECT_STREQ(e.what(), c.expected);
    const Exception copy = e;
    EXPECT_STREQ(copy.what(), c.expected);
    EXPECT_EQ(copy.GetDescription(), c.description);
  }
}

TEST(Exception, ThrowMacroNamesTheSourceFileAndPrintsTheDescription) {
  testing::internal::CaptureStderr();
  try {
    CORVANE_THROW_AT(946, std::string("Empty key"));
  } catch (const std::exception& e) {
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Empty key\n");
    EXPECT_NE(std::string(e.what()).find("File: ExceptionTest\nLine: 946\n"), std::string::npos);
    return;
  }
  FAIL();
}

TEST(Exception, SourceNameDropsFolderAndExtension) {
  static_assert(SourceName("a/b/CorvaneRijndael.cpp") == "CorvaneRijndael");
  static_assert(SourceName("C:\\x\\Win32App.cpp") == "Win32App");
  static_assert(SourceName("plain") == "plain");
}

TEST(Core, StartupTwiceAndShutdownLeaveNumbersInTheCLocale) {
  CoreStartup();
  CoreStartup();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
  EXPECT_STREQ(buffer, "1.5");
  CoreShutdown();
}

// Error lines go through the log front: to its sink while one is set, to
// standard error without; standard output, the game's, gets none of them.
TEST(LogFront, ErrorLinesReachTheSinkOrElseStandardError) {
  static std::vector<std::string> seen;
  seen.clear();
  LogFront::SetSink([](const std::string& line) { seen.push_back(line); });
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  PrintErrorLine("to the sink");
  LogFront::SetSink(nullptr);
  PrintErrorLine("to the console");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to the console\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(seen, std::vector<std::string>{"to the sink"});
}
