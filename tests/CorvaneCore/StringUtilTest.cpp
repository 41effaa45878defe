#include <gtest/gtest.h>

#include "CorvaneStringUtil.h"

using namespace Corvane;
using V = std::vector<std::string>;

TEST(StringUtil, Split) {
  struct Case {
    std::string text;
    const char* delims;
    V expected;
  };
  const Case cases[] = {
      {"a,,b,", ",", {"a", "b"}},
      {"/a//b/", "/", {"a", "b"}},
      {",,,", ",", {}},
      {"", ",", {}},
      {"whole text", "", {"whole text"}},
      {"", "", {}},
      {"a b\tc", " \t", {"a", "b", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(StringUtil::Split(c.text, c.delims), c.expected) << c.text;
}

TEST(StringUtil, ContainsAndReplace) {
  EXPECT_TRUE(StringUtil::Contains("hello", ""));
  EXPECT_TRUE(StringUtil::Contains("hello", "ell"));
  EXPECT_FALSE(StringUtil::Contains("hello", "L"));

  struct Case {
    std::string text;
    const char* search;
    const char* with;
    std::string first, last, all;
  };
  const Case cases[] = {
      {"aaa", "a", "b", "baa", "aab", "bbb"},
      {"aaaa", "aa", "a", "aaa", "aaa", "aa"},  // non-overlapping, not rescanned
      {"abab", "ab", "abab", "ababab", "ababab", "abababab"},
      {"xyz", "", "q", "xyz", "xyz", "xyz"},  // empty search changes nothing
      {"xyz", "none", "q", "xyz", "xyz", "xyz"},
  };
  for (const Case& c : cases) {
    std::string f = c.text, l = c.text, a = c.text;
    StringUtil::ReplaceFirst(f, c.search, c.with);
    StringUtil::ReplaceLast(l, c.search, c.with);
    StringUtil::ReplaceAll(a, c.search, c.with);
    EXPECT_EQ(f, c.first);
    EXPECT_EQ(l, c.last);
    EXPECT_EQ(a, c.all);
  }
}

TEST(StringUtil, CaseConversionTouchesAsciiOnly) {
  std::string s = "UI\\A.PNG \xD6\xD0\xCE\xC4 \xC3\x84";
  StringUtil::ToLower(s);
  EXPECT_EQ(s, "ui\\a.png \xD6\xD0\xCE\xC4 \xC3\x84");
  StringUtil::ToUpper(s);
  EXPECT_EQ(s, "UI\\A.PNG \xD6\xD0\xCE\xC4 \xC3\x84");
}

TEST(StringUtil, HashCode) {
  EXPECT_EQ(StringUtil::GetHashCode(""), 0);
  EXPECT_EQ(StringUtil::GetHashCode("a"), 97);
  EXPECT_EQ(StringUtil::GetHashCode("ab"), 12805);
  EXPECT_EQ(StringUtil::GetHashCode("Button::NormalBrush"), StringUtil::GetHashCode(std::string("Button::NormalBrush")));

  // GBK bytes count as signed: the result differs from the unsigned hash.
  const char* gbk = "\xD6\xD0\xCE\xC4";  // two CJK characters
  uint32_t sh = 0, uh = 0;
  for (const char* p = gbk; *p; ++p) {
    sh = sh * 131u + uint32_t(int32_t(static_cast<signed char>(*p)));
    uh = uh * 131u + static_cast<unsigned char>(*p);
  }
  EXPECT_EQ(StringUtil::GetHashCode(gbk), int(sh & 0x7fffffff));
  EXPECT_NE(StringUtil::GetHashCode(gbk), int(uh & 0x7fffffff));
  // Stops at the first zero byte.
  EXPECT_EQ(StringUtil::GetHashCode(std::string("a\0b", 3)), 97);
}

TEST(StringUtil, FormatNeverOverflows) {
  char buffer[8];
  EXPECT_EQ(StringUtil::Format(buffer, sizeof buffer, "%d", 1234), 4);
  EXPECT_STREQ(buffer, "1234");
  EXPECT_EQ(StringUtil::Format(buffer, sizeof buffer, "%s", "far too long for it"), -1);
  EXPECT_STREQ(buffer, "far too");
  const std::string longText(5000, 'x');
  EXPECT_EQ(StringUtil::Format("[%s]", longText.c_str()).size(), 5002u);
}
