// UTF-8 of any bytes to UTF-16, the way tooltip, rich and control texts are
// read: converted afresh and into a string that held the last input, the
// two agree with each other and with DecodeUtf8 read code by code, and never
// give more units than the input has bytes. The converter the controls'
// setters use reads the same up to the first zero byte, and a GBK reading
// of the bytes gives no more units than they have bytes either.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CorvaneConverter.h"
#include "CorvaneStringUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Corvane::StringUtil;
  using Corvane::WString;
  const char* text = reinterpret_cast<const char*>(data);
  // Kept from input to input, as a caller that converts text after text
  // keeps it.
  static WString kept;
  StringUtil::Utf8ToUtf16(text, size, kept);
  const WString fresh = StringUtil::Utf8ToUtf16(text, size);
  WString expected;
  for (size_t i = 0; i < size;) {
    const uint32_t cp = StringUtil::DecodeUtf8(text, size, i);
    if (cp < 0x10000) {
      expected += char16_t(cp);
    } else {
      expected += char16_t(0xD800 + ((cp - 0x10000) >> 10));
      expected += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  if (kept != fresh || fresh != expected || fresh.size() > size) std::abort();
  using Corvane::Converter;
  const std::string bytes(text, size);
  const size_t end = size_t(std::find(text, text + size, '\0') - text);
  if (Converter::String2WString(bytes, Converter::CP_UTF8) != StringUtil::Utf8ToUtf16(text, end)) std::abort();
  if (Converter::String2WString(bytes, Converter::CP_GBK).size() > end) std::abort();
  return 0;
}
