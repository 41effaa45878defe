// Values to their text forms and back, and byte strings (UTF-8, GBK, GB2312)
// to wide strings and back. Number texts are always read and written in the
// C locale, whatever the process locale is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CorvaneColor.h"
#include "CorvanePrerequisites.h"
#include "CorvaneRect.h"
#include "CorvaneVector.h"

namespace Corvane {

class Converter {
 public:
  // Code pages understood by the wide conversions; any other number is UTF-8.
  enum : int { CP_GBK = 936, CP_GB2312 = 20936, CP_UTF8 = 65001 };

  // Parsing never fails visibly: fields that cannot be read stay 0.
  static int String2Int(const std::string& text);
  static std::string Int2String(int value);
  static unsigned int String2UInt(const std::string& text);
  static std::string UInt2String(unsigned int value);
  static int64_t String2Int64(const std::string& text);
  static std::string Int642String(int64_t value);
  static uint64_t String2UInt64(const std::string& text);
  static std::string UInt642String(uint64_t value);
  static float String2Real(const std::string& text);
  static std::string Real2String(float value, int decimals);
  static double String2Double(const std::string& text);
  // Exactly "true" or "True" is true.
  static bool String2Bool(const std::string& text);
  static std::string Bool2String(bool value);
  // "0x%x": "0x1F" gives 31; "0X1F" or " 0x1F" give 0 (or the default).
  static int String2Hex(const std::string& text);
  static int String2Hex(const std::string& text, int defaultValue);
  static std::string Hex2String(int value);

  static Rect String2Rect(const std::string& text);
  static std::string Rect2String(const Rect& value);
  static Size String2Size(const std::string& text);
  static std::string Size2String(const Size& value);
  static Vector2 String2Vector2(const std::string& text);
  static std::string Vector22String(const Vector2& value);
  static Vector3 String2Vector3(const std::string& text);
  static std::string Vector32String(const Vector3& value);
  static Vector4 String2Vector4(const std::string& text);
  static std::string Vector42String(const Vector4& value);
  // Empty text: white corners. Text holding "LT:" anywhere is read from its
  // start as "LT:%x LB:%x RT:%x RB:%x": one colour per corner, corners not
  // read stay white. Anything else: "0x%x" on all four corners, white when
  // unreadable.
  static QuadColor String2QuadColor(const std::string& text);
  // "0x%x" when the four corners are equal, else "LT:0x%x LB:0x%x RT:0x%x RB:0x%x".
  static std::string QuadColor2String(const QuadColor& value);

  // Byte text in a code page to wide text and back. String2WString reads the
  // text up to its first zero byte; each byte that begins no sequence the
  // code page knows becomes U+FFFD, as ToUtf8 reads it, and what follows it
  // is kept. In WString2String a unit the code page cannot write ends the
  // result: what came before it is returned.
  static WString String2WString(const std::string& text, int codePage);
  static std::string WString2String(const WString& text, int codePage);

  // UTF-8 of a byte text in `codePage` (CP_UTF8 itself included), whatever
  // it holds: each byte that begins no sequence the code page knows (a lead
  // byte without its trail, a byte the page leaves unused, a malformed UTF-8
  // sequence) becomes U+FFFD, and `replaced` (when given) counts them.
  static std::string ToUtf8(const std::string& text, int codePage, size_t* replaced = nullptr);

  // Converts `sourceLength` bytes into at most `destCapacity` UTF-16 units.
  // Returns the units written, or -1 when the converter cannot be opened or
  // the input holds a sequence it cannot convert (units before it are still
  // written; the count of those is available through `written`).
  static int MultiByteToUcs2(int codePage, const char* source, size_t sourceLength, char16_t* dest,
                             size_t destCapacity, size_t* written = nullptr);
  // Converts `sourceLength` UTF-16 units into at most `destCapacity` bytes.
  static int Ucs2ToMultiByte(int codePage, size_t sourceLength, const char16_t* source, char* dest,
                             size_t destCapacity, size_t* written = nullptr);

  static const char* CodePageName(int codePage);

  // sscanf and snprintf in the C locale, for the fixed text forms of data
  // files that have no conversion above. Returns the fields read; the text.
  static int ScanFormat(const std::string& text, const char* format, ...) __attribute__((format(scanf, 2, 3)));
  static std::string PrintFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace Corvane
