#include <gtest/gtest.h>

#include <clocale>
#include <iconv.h>

#include <thread>

#include "CorvaneConverter.h"

using namespace Corvane;

TEST(Converter, ParsesWithScanfRulesAndZeroDefaults) {
  EXPECT_EQ(Converter::String2Int("12abc"), 12);
  EXPECT_EQ(Converter::String2Int("abc"), 0);
  EXPECT_EQ(Converter::String2Int("  -7"), -7);
  EXPECT_EQ(Converter::String2Int(""), 0);
  EXPECT_EQ(Converter::String2UInt("-1"), 4294967295u);
  EXPECT_EQ(Converter::String2Int64("-9007199254740993"), -9007199254740993LL);
  EXPECT_EQ(Converter::String2UInt64("18446744073709551615"), 18446744073709551615ULL);
  EXPECT_FLOAT_EQ(Converter::String2Real("2.5x"), 2.5f);
  EXPECT_EQ(Converter::String2Real("x2.5"), 0.0f);
  EXPECT_DOUBLE_EQ(Converter::String2Double("0.1"), 0.1);

  EXPECT_EQ(Converter::String2Hex("0x1F"), 31);
  EXPECT_EQ(Converter::String2Hex("0X1F"), 0);
  EXPECT_EQ(Converter::String2Hex(" 0x1F"), 0);
  EXPECT_EQ(Converter::String2Hex("0xffffffff"), -1);
  EXPECT_EQ(Converter::String2Hex("junk", 0x12345678), 0x12345678);
  EXPECT_EQ(Converter::String2Hex("0xff", 7), 255);

  EXPECT_EQ(Converter::String2Vector2("X:3"), Vector2(3, 0));
  EXPECT_EQ(Converter::String2Vector2("X:1Y:2"), Vector2(1, 2));
  EXPECT_EQ(Converter::String2Vector2("garbage"), Vector2(0, 0));
  EXPECT_EQ(Converter::String2Rect("L:1 T:2"), Rect(1, 2, 0, 0));
  EXPECT_EQ(Converter::String2Size("W:3.5 H:4"), Size(3.5f, 4));
  EXPECT_EQ(Converter::String2Vector3("X:1 Y:2 Z:3"), Vector3(1, 2, 3));
  EXPECT_EQ(Converter::String2Vector4("X:1 Y:2 Z:3 W:4"), Vector4(1, 2, 3, 4));

  for (const char* t : {"true", "True"}) EXPECT_TRUE(Converter::String2Bool(t)) << t;
  for (const char* t : {"TRUE", "1", " true", "false", ""}) EXPECT_FALSE(Converter::String2Bool(t)) << t;
}

TEST(Converter, FormatsAndRoundTrips) {
  EXPECT_EQ(Converter::Int2String(-42), "-42");
  EXPECT_EQ(Converter::UInt2String(4294967295u), "4294967295");
  EXPECT_EQ(Converter::Int642String(-9007199254740993LL), "-9007199254740993");
  EXPECT_EQ(Converter::UInt642String(18446744073709551615ULL), "18446744073709551615");
  EXPECT_EQ(Converter::Hex2String(255), "0xff");
  EXPECT_EQ(Converter::Hex2String(-1), "0xffffffff");
  EXPECT_EQ(Converter::Real2String(3.14159f, 2), "3.14");
  EXPECT_EQ(Converter::Real2String(2.5f, 3), "2.500");
  EXPECT_EQ(Converter::Bool2String(true), "true");
  EXPECT_EQ(Converter::Bool2String(false), "false");
  EXPECT_EQ(Converter::Vector22String(Vector2(1.5f, -2)), "X:1.500000 Y:-2.000000");
  EXPECT_EQ(Converter::Size2String(Size(3, 4)), "W:3.000000 H:4.000000");
  EXPECT_EQ(Converter::Vector32String(Vector3(1, 2, 3)), "X:1.000000 Y:2.000000 Z:3.000000");
  EXPECT_EQ(Converter::Vector42String(Vector4(1, 2, 3, 4)), "X:1.000000 Y:2.000000 Z:3.000000 W:4.000000");

  const Rect r(0, 0, 100, 50);
  const std::string text = Converter::Rect2String(r);
  EXPECT_EQ(text, "L:0.000000 T:0.000000 R:100.000000 B:50.000000");
  EXPECT_EQ(Converter::String2Rect(text), r);

  // Values far beyond the old fixed buffers are written whole.
  EXPECT_EQ(Converter::Vector22String(Vector2(3.4e38f, 3.4e38f)).size(), 2 * 46u + 5u);
}

TEST(Converter, NumbersIgnoreTheProcessLocale) {
  const char* german = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
    if (std::setlocale(LC_NUMERIC, name)) {
      german = name;
      break;
    }
  if (!german) GTEST_SKIP() << "no locale with a decimal comma is installed";
  EXPECT_EQ(Converter::Real2String(2.5f, 1), "2.5");
  EXPECT_FLOAT_EQ(Converter::String2Real("2.5"), 2.5f);
  std::setlocale(LC_NUMERIC, "C");
}

namespace {

// The same conversion done with iconv directly, as the reference.
std::u16string IconvToWide(const std::string& bytes, const char* from) {
  iconv_t cd = iconv_open("UTF-16LE", from);
  std::u16string out(bytes.size() + 1, u'\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size(), outLeft = out.size() * 2;
  char* o = reinterpret_cast<char*>(out.data());
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft / 2);
  return out;
}

}  // namespace

TEST(Converter, WideConversionsAgreeWithIconv) {
  const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87 text \xE2\x82\xAC";  // 中文 text €
  const std::string gbk = "\xD6\xD0\xCE\xC4 text";                         // 中文 text

  const WString fromUtf8 = Converter::String2WString(utf8, 65001);
  EXPECT_EQ(fromUtf8, IconvToWide(utf8, "UTF-8"));
  EXPECT_EQ(fromUtf8, u"\u4E2D\u6587 text \u20AC");
  EXPECT_EQ(Converter::String2WString(utf8, 12345), fromUtf8);  // unknown pages read UTF-8
  EXPECT_EQ(Converter::WString2String(fromUtf8, 65001), utf8);

  const WString fromGbk = Converter::String2WString(gbk, 936);
  EXPECT_EQ(fromGbk, IconvToWide(gbk, "GBK"));
  EXPECT_EQ(fromGbk, u"\u4E2D\u6587 text");
  EXPECT_EQ(Converter::String2WString(gbk, 20936), fromGbk);
  EXPECT_EQ(Converter::WString2String(fromGbk, 936), gbk);
  // The same characters written out as UTF-8.
  EXPECT_EQ(Converter::WString2String(fromGbk, 65001), "\xE4\xB8\xAD\xE6\x96\x87 text");
}

// A byte that begins no sequence is U+FFFD and the text goes on after it: a
// name cut inside a character and given a suffix keeps the suffix.
TEST(Converter, BrokenInputKeepsWhatFollowsTheFault) {
  struct Case {
    std::string bytes;
    int codePage;
    WString expected;
  };
  const Case cases[] = {
      {"\xE4\xB8\xAD", 65001, u"\u4E2D"},                          // one CJK character
      {"a\xE4\xB8", 65001, u"a\uFFFD\uFFFD"},                      // truncated tail
      {"ab\xFF" "cd", 65001, u"ab\uFFFDcd"},                        // invalid byte
      {"ab\xE4\xB8\xAD\xE6\x96" "cd", 65001, u"ab\u4E2D\uFFFD\uFFFDcd"},  // cut inside the second character
      {"\xF0\x9F\x98\x80!", 65001, u"\U0001F600!"},                // beyond the BMP: a surrogate pair
      {"\xC0\xAF", 65001, u"\uFFFD\uFFFD"},                        // overlong form
      {"\xED\xA0\x80z", 12345, u"\uFFFD\uFFFD\uFFFDz"},           // a surrogate's code, any other page
      {"x\xD6", 936, u"x\uFFFD"},                                   // half a GBK character
      {"\xD6\xD0\xFF\xCE\xC4", 20936, u"\u4E2D\uFFFD\u6587"},     // a byte GB2312 leaves unused
      {std::string("a\0b", 3), 65001, u"a"},                         // stops at a zero byte
      {std::string("\xD6\xD0\0\xCE\xC4", 5), 936, u"\u4E2D"},
      {"", 65001, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Converter::String2WString(c.bytes, c.codePage), c.expected) << c.bytes;

  EXPECT_EQ(Converter::WString2String(u"ok\xD800" "after", 65001), "ok");  // lone surrogate
  EXPECT_EQ(Converter::WString2String(u"\u20AC", 936), "\x80");          // the euro sign exists in GBK
  EXPECT_EQ(Converter::WString2String(u"a\U0001F600", 936), "a");      // not in GBK
}

TEST(Converter, RawConversionsReportFailureAndKeepThePrefix) {
  char16_t out[8] = {};
  size_t written = 0;
  EXPECT_EQ(Converter::MultiByteToUcs2(65001, "abc", 3, out, 8, &written), 3);
  EXPECT_EQ(Converter::MultiByteToUcs2(65001, "ab\xFF", 3, out, 8, &written), -1);
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(out[1], u'b');
  // Too small an output is a failure, never a write past the end.
  char16_t tiny[2] = {u'#', u'#'};
  EXPECT_EQ(Converter::MultiByteToUcs2(65001, "abcdef", 6, tiny, 1, &written), -1);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(tiny[1], u'#');

  char bytes[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(Converter::Ucs2ToMultiByte(65001, 1, u"\u4E2D", bytes, 2, &written), -1);
  EXPECT_EQ(bytes[2], '#');
}

// An object that converts text while its thread ends (a texture reporting
// its memory at exit) may outlive the thread's converters: it gets a failed
// conversion, never a closed descriptor.
struct LateConverterUser {
  ~LateConverterUser() { result = Converter::String2WString("late", 65001); }
  static inline std::u16string result = u"unset";
};

TEST(ConverterTest, ConvertingAfterTheThreadsConvertersAreGoneFailsCleanly) {
  using LateUser = LateConverterUser;
  std::thread([] {
    thread_local LateUser user;  // made first, so it goes last
    (void)&user;
    EXPECT_EQ(Converter::String2WString("a", 65001), u"a");
  }).join();
  EXPECT_NE(LateUser::result, u"unset");
}

// Any byte text becomes UTF-8: what its code page reads, and U+FFFD for
// each byte that begins no sequence the page knows, counted.
TEST(Converter, AnyTextBecomesUtf8WithBadBytesReplaced) {
  const std::string replacement = "\xEF\xBF\xBD";
  const struct {
    const char* what;
    std::string text;
    int codePage;
    std::string utf8;
    size_t replaced;
  } cases[] = {
      {"GBK", "a\xCE\xD2\xB5\xC4", Converter::CP_GBK, "a\xE6\x88\x91\xE7\x9A\x84", 0},
      {"GBK with an unused byte", "\xCE\xD2\xFFz\xB5\xC4", Converter::CP_GBK,
       "\xE6\x88\x91" + replacement + "z\xE7\x9A\x84", 1},
      {"GBK cut after a lead byte", "\xCE\xD2\xB5", Converter::CP_GBK, "\xE6\x88\x91" + replacement, 1},
      {"UTF-8", "\xE6\x88\x91\xF0\x9F\x98\x80", Converter::CP_UTF8, "\xE6\x88\x91\xF0\x9F\x98\x80", 0},
      // A lead byte before a quote, a stray continuation, an overlong form,
      // a surrogate; U+FFFD written out stays as it is.
      {"malformed UTF-8", "\xC4\"\x80\xC0\xAF\xED\xA0\x80" + replacement, Converter::CP_UTF8,
       replacement + "\"" + replacement + replacement + replacement + replacement + replacement + replacement +
           replacement,
       7},
      {"empty", "", Converter::CP_GBK, "", 0},
  };
  for (const auto& c : cases) {
    size_t replaced = 99;
    EXPECT_EQ(Converter::ToUtf8(c.text, c.codePage, &replaced), c.utf8) << c.what;
    EXPECT_EQ(replaced, c.replaced) << c.what;
  }
}
