#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CorvaneCore.h"
#include "CorvaneException.h"
#include "CorvaneLog.h"
#include "CorvaneWarning.h"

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

// Thrown while a file is read, the failure names where: on the line it
// prints, and in the line a reader (a script that catches it) is given,
// with the English of its design text. Outside a file, or thrown silently,
// it has no place; the report behind what() is unchanged.
TEST(Exception, AFailureInAFileBeingReadIsPlacedThere) {
  struct Case {
    const char* file;  // none: no file is read
    int row;
    const char* readable;
  };
  const Case cases[] = {
      {"ui/a.xml", 4, "ui/a.xml:4:7: 无法识别的UISystem子节点 (a child element UISystem does not know)"},
      {"ui/a.xml", 0, "ui/a.xml: 无法识别的UISystem子节点 (a child element UISystem does not know)"},
      {nullptr, 4, "无法识别的UISystem子节点 (a child element UISystem does not know)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readable);
    std::unique_ptr<WarningPlace> file(c.file ? new WarningPlace(c.file) : nullptr);
    const WarningPlace at(c.row, 7);
    testing::internal::CaptureStderr();
    try {
      CORVANE_THROW_AT(12, "无法识别的UISystem子节点");
    } catch (const Exception& e) {
      EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.readable) + "\n");
      EXPECT_EQ(e.ReadableLine(), c.readable);
      EXPECT_EQ(e.GetDescription(), "无法识别的UISystem子节点");
      EXPECT_NE(std::string(e.what()).find("Line: 12\n"), std::string::npos);
      continue;
    }
    ADD_FAILURE();
  }
  const WarningPlace file("ui/a.xml");
  try {
    CORVANE_THROW_SILENT_AT(12, "main.lua:3: boom");
  } catch (const Exception& e) {
    EXPECT_EQ(e.ReadableLine(), "main.lua:3: boom");
  }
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
