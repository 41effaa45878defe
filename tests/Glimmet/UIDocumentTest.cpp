// The read and the parse that every interface file loader shares: files
// through the file system under the working path, and the refusals of what
// is too large, too deep, malformed or empty, each with its printed reason.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <string>

#include "CorvaneCore.h"
#include "GlimmetUIDocument.h"
#include "TestSupport.h"

using namespace Glimmet;

namespace {

class UIDocumentTest : public testing::Test {
 protected:
  void SetUp() override { Corvane::CoreStartup(); }
  void TearDown() override { Corvane::CoreShutdown(); }

  // The root's name, or "null: " and what was printed.
  static std::string Parse(const std::string& text) {
    TiXmlDocument document;
    testing::internal::CaptureStderr();
    const TiXmlElement* root = ParseUIDocument(document, text.c_str(), text.size(), "t.xml");
    const std::string printed = testing::internal::GetCapturedStderr();
    return root ? root->ValueStr() + printed : "null: " + printed;
  }

  EngineTest::TempDir m_Dir;
};

std::string Nested(size_t depth) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "<a>";
  for (size_t i = 0; i < depth; ++i) text += "</a>";
  return text;
}

}  // namespace

TEST_F(UIDocumentTest, FilesAreReadUnderTheWorkingPath) {
  m_Dir.Write("ui/Styles.xml", "<Root/>");
  std::string text;
  EXPECT_TRUE(ReadUIFile(m_Dir.Path() + "/ui/", "Styles.xml", text));
  EXPECT_EQ(text, "<Root/>");
  // Game data is authored case-insensitively; a missing file is quiet.
  EXPECT_TRUE(ReadUIFile(m_Dir.Path() + "/UI/", "styles.xml", text));
  EXPECT_FALSE(ReadUIFile(m_Dir.Path() + "/", "ui", text));  // a folder
  EXPECT_EQ(text, "");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadUIFile(m_Dir.Path() + "/ui/", "missing.xml", text));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(UIDocumentTest, AFileAboveTheCapIsRefusedUnread) {
  // Sparse: its length is what counts, and nothing of it is read.
  const std::string path = m_Dir.File("big.xml");
  m_Dir.Write("big.xml", "<a/>");
  std::filesystem::resize_file(path, uint64_t(kUIDocumentMaxBytes) + 1);
  std::string text;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadUIFile(m_Dir.Path() + "/", "big.xml", text));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            path + ": the file is larger than the most an interface file may be (33554432 bytes)\n");
  std::filesystem::resize_file(path, uint64_t(kUIDocumentMaxBytes));
  EXPECT_TRUE(ReadUIFile(m_Dir.Path() + "/", "big.xml", text));
  EXPECT_EQ(text.size(), size_t(kUIDocumentMaxBytes));
}

TEST_F(UIDocumentTest, TextsWithoutAWholeRootAreRefusedWithTheReason) {
  struct Case {
    std::string text;
    std::string result;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\"?><!-- c --><Styles><Style/></Styles>", "Styles"},
      {Nested(kUIDocumentMaxDepth), "a"},
      {Nested(kUIDocumentMaxDepth + 1), "null: t.xml: XML elements nested too deep: more than 256 levels\n"},
      {Nested(100000), "null: t.xml: XML elements nested too deep: more than 256 levels\n"},
      {"<a><b></a>", "null: t.xml: not a well-formed XML text: Error reading end tag. at row 1, column 7\n"},
      {"<!-- only -->", "null: t.xml: the XML text holds no element\n"},
      {"", "null: t.xml: not a well-formed XML text: Error document empty. at row 0, column 0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.result) << c.text.substr(0, 60);
}
