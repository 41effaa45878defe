#include <gtest/gtest.h>

#include <vector>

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

// The strict decoder: every malformed form reads as U+FFFD and takes one
// byte; nothing past the text is read (the ASan run checks the cut forms).
TEST(StringUtil, DecodeUtf8ReadsEachMalformedByteAsReplacement) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {"ascii", "Az", {'A', 'z'}},
      {"two, three and four bytes", "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x98\x80", {0xE9, 0x4F60, 0x1F600}},
      {"stray continuation", "\x80" "a", {0xFFFD, 'a'}},
      {"overlong", "\xC0\xAF", {0xFFFD, 0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"five-byte lead", "\xF8\x88", {0xFFFD, 0xFFFD}},
      {"cut by the end", "a\xE4\xBD", {'a', 0xFFFD, 0xFFFD}},
      {"missing continuation", "\xE4" "a", {0xFFFD, 'a'}},
  };
  for (const Case& c : cases) {
    // An exact-size copy, so a read past the end is a heap overflow.
    std::vector<char> exact(c.bytes.begin(), c.bytes.end());
    std::vector<uint32_t> got;
    for (size_t i = 0; i < exact.size();) got.push_back(StringUtil::DecodeUtf8(exact.data(), exact.size(), i));
    EXPECT_EQ(got, c.expected) << c.name;
  }
  // The lead-byte step of the text widths.
  EXPECT_EQ(StringUtil::Utf8LeadLength('a'), 1u);
  EXPECT_EQ(StringUtil::Utf8LeadLength(0x80), 1u);
  EXPECT_EQ(StringUtil::Utf8LeadLength(0xE4), 3u);
  EXPECT_EQ(StringUtil::Utf8LeadLength(0xFF), 8u);
}

// Repair keeps every well-formed sequence and writes U+FFFD for each byte the
// decoder reads as malformed, wherever the byte falls against the eight-byte
// steps over ASCII; the validity test agrees with it (valid text is what
// repair leaves as it stands).
TEST(StringUtil, RepairUtf8ReplacesEachMalformedByteAnywhere) {
  const std::string ascii = "0123456789abcdefg";  // two whole steps and one byte
  const std::string bad = "\xE4" "a";              // a lead cut by ASCII
  const std::string fffd = "\xEF\xBF\xBD";
  for (size_t at = 0; at <= ascii.size(); ++at) {
    const std::string text = ascii.substr(0, at) + bad + ascii.substr(at);
    size_t replaced = 0;
    EXPECT_EQ(StringUtil::RepairUtf8(text, &replaced), ascii.substr(0, at) + fffd + "a" + ascii.substr(at)) << at;
    EXPECT_EQ(replaced, 1u) << at;
    EXPECT_FALSE(StringUtil::IsValidUtf8(text)) << at;
    EXPECT_TRUE(StringUtil::IsValidUtf8(ascii.substr(0, at) + fffd + ascii.substr(at))) << at;
  }
  size_t replaced = 9;
  const std::string good = ascii + "\xC3\xA9\xE4\xBD\xA0" + fffd + ascii + "\xF0\x9F\x98\x80";
  EXPECT_EQ(StringUtil::RepairUtf8(good, &replaced), good);
  EXPECT_EQ(replaced, 0u);
  EXPECT_TRUE(StringUtil::IsValidUtf8(good));
  EXPECT_FALSE(StringUtil::IsValidUtf8(ascii + "\xC0\xAF" + ascii));
  EXPECT_FALSE(StringUtil::IsValidUtf8(ascii + "\xE4\xBD"));
  EXPECT_EQ(StringUtil::RepairUtf8(ascii + "\xC0\xAF" + ascii + "\xE4\xBD", &replaced),
            ascii + fffd + fffd + ascii + fffd + fffd);
  EXPECT_EQ(replaced, 4u);
  EXPECT_EQ(StringUtil::RepairUtf8(""), "");
  EXPECT_TRUE(StringUtil::IsValidUtf8(""));
}

// Each output unit written in place: a text of one kind of sequence only
// must come out at its own length (four bytes make a pair, a bad byte one
// replacement), ASCII and NUL among them unchanged.
TEST(StringUtil, Utf8ToUtf16GivesOneUnitPerCodeAndAPairAboveIt) {
  struct Case {
    std::string utf8;
    std::u16string expected;
  };
  const Case cases[] = {
      {"", u""},
      {"plain text", u"plain text"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9"},
      {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4e2d\u6587"},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", u"\U0001F600\U0001F600"},
      {"\xFF\xFE", u"\uFFFD\uFFFD"},
      {"ab\xE4\xB8", u"ab\uFFFD\uFFFD"},
      {"\xC3\xA9\xF0\x9F\x98\x80z", u"\u00e9\U0001F600z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringUtil::Utf8ToUtf16(c.utf8), c.expected) << c.utf8;
    // Into a string that held a longer text: the text replaces it whole.
    std::u16string into(40, u'#');
    StringUtil::Utf8ToUtf16(c.utf8.data(), c.utf8.size(), into);
    EXPECT_EQ(into, c.expected) << c.utf8;
  }
}

// ASCII before the first other byte is widened a word at a time: wherever a
// sequence (good, cut or bad) falls against the words, the text comes out
// as DecodeUtf8 reads it code by code.
TEST(StringUtil, Utf8ToUtf16ReadsEverySequenceWhereverItFallsAgainstTheWords) {
  const std::string sequences[] = {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xFF",
                                   "\xE4\xB8",  "\x80",         std::string(1, '\0')};
  for (const std::string& sequence : sequences) {
    for (size_t before = 0; before <= 17; ++before) {
      for (size_t after : {size_t(0), size_t(1), size_t(9)}) {
        const std::string utf8 = std::string(before, 'a') + sequence + std::string(after, 'z') + sequence;
        std::u16string expected;
        for (size_t i = 0; i < utf8.size();) {
          const uint32_t cp = StringUtil::DecodeUtf8(utf8, i);
          if (cp < 0x10000) {
            expected += char16_t(cp);
          } else {
            expected += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            expected += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
          }
        }
        EXPECT_EQ(StringUtil::Utf8ToUtf16(utf8), expected) << before << " " << after << " " << utf8;
        EXPECT_EQ(StringUtil::Utf8ToUtf16(utf8.data(), before), std::u16string(before, u'a'));
      }
    }
  }
}
