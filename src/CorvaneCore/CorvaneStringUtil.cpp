#include "CorvaneStringUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Corvane {

bool StringUtil::Contains(const std::string& text, const char* search) {
  if (!search || !*search) return true;
  return text.find(search) != std::string::npos;
}

StringUtil::StringVector StringUtil::Split(const std::string& text, const char* delimiters) {
  StringVector tokens;
  const char* delims = delimiters ? delimiters : "";
  const size_t delimCount = std::strlen(delims);
  size_t pos = 0;
  const size_t n = text.size();
  while (pos < n) {
    const size_t start = delimCount ? text.find_first_not_of(delims, pos, delimCount) : pos;
    if (start == std::string::npos) break;
    size_t end = delimCount ? text.find_first_of(delims, start, delimCount) : std::string::npos;
    if (end == std::string::npos) end = n;
    tokens.emplace_back(text, start, end - start);
    pos = end;
  }
  return tokens;
}

void StringUtil::ReplaceFirst(std::string& text, const char* search, const char* replacement) {
  if (!search || !*search) return;
  const size_t at = text.find(search);
  if (at != std::string::npos) text.replace(at, std::strlen(search), replacement ? replacement : "");
}

void StringUtil::ReplaceLast(std::string& text, const char* search, const char* replacement) {
  if (!search || !*search) return;
  const size_t at = text.rfind(search);
  if (at != std::string::npos) text.replace(at, std::strlen(search), replacement ? replacement : "");
}

void StringUtil::ReplaceAll(std::string& text, const char* search, const char* replacement) {
  if (!search || !*search) return;
  const size_t searchLength = std::strlen(search);
  const char* with = replacement ? replacement : "";
  const size_t withLength = std::strlen(with);
  std::string result;
  size_t pos = 0;
  for (size_t at = text.find(search, pos); at != std::string::npos; at = text.find(search, pos)) {
    result.append(text, pos, at - pos);
    result.append(with, withLength);
    pos = at + searchLength;
  }
  if (pos == 0) return;
  result.append(text, pos, std::string::npos);
  text.swap(result);
}

void StringUtil::ToLower(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

void StringUtil::ToUpper(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

size_t StringUtil::ByteOrderMarkLength(const char* text, size_t size) {
  return text && size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

namespace {
inline uint32_t SignedByte(char c) { return uint32_t(int32_t(static_cast<signed char>(c))); }
}  // namespace

int StringUtil::GetHashCode(const char* text, size_t length) {
  // h*131 + c is a serial chain; eight bytes are folded at once with the
  // powers of 131 so the multiplications run side by side. Same result.
  constexpr uint32_t P1 = 131u, P2 = P1 * P1, P3 = P2 * P1, P4 = P3 * P1, P5 = P4 * P1, P6 = P5 * P1,
                     P7 = P6 * P1, P8 = P7 * P1;
  uint32_t h = 0;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    const char* t = text + i;
    h = h * P8 + SignedByte(t[0]) * P7 + SignedByte(t[1]) * P6 + SignedByte(t[2]) * P5 + SignedByte(t[3]) * P4 +
        SignedByte(t[4]) * P3 + SignedByte(t[5]) * P2 + SignedByte(t[6]) * P1 + SignedByte(t[7]);
  }
  for (; i < length; ++i) h = h * P1 + SignedByte(text[i]);
  return int(h & 0x7fffffffu);
}

int StringUtil::GetHashCode(const char* text) { return text ? GetHashCode(text, std::strlen(text)) : 0; }

int StringUtil::GetHashCode(const std::string& text) {
  const void* zero = std::memchr(text.data(), 0, text.size());
  const size_t length = zero ? size_t(static_cast<const char*>(zero) - text.data()) : text.size();
  return GetHashCode(text.data(), length);
}

int StringUtil::FormatV(char* buffer, size_t size, const char* format, va_list args) {
  if (!buffer || size == 0) return -1;
  const int n = std::vsnprintf(buffer, size, format, args);
  if (n < 0 || size_t(n) >= size) return -1;
  return n;
}

int StringUtil::Format(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatV(buffer, size, format, args);
  va_end(args);
  return n;
}

std::string StringUtil::FormatV(const char* format, va_list args) {
  char small[256];
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(small, sizeof(small), format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (size_t(n) < sizeof(small)) return std::string(small, size_t(n));
  std::string text(size_t(n), '\0');
  std::vsnprintf(text.data(), size_t(n) + 1, format, args);
  return text;
}

std::string StringUtil::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  return text;
}

size_t StringUtil::Utf8LeadLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  size_t ones = 0;
  while (ones < 8 && (lead & (0x80u >> ones))) ++ones;
  return ones < 2 ? 1 : ones;
}

uint32_t StringUtil::DecodeUtf8(const char* text, size_t size, size_t& i) {
  const auto byte = [text](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  const size_t length = Utf8LeadLength(lead);
  if (length == 1) {
    ++i;
    return lead < 0x80 ? lead : 0xFFFDu;
  }
  static constexpr uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  bool ok = length <= 4 && length <= size - i;
  uint32_t cp = ok ? lead & (0x7Fu >> length) : 0;
  for (size_t k = 1; ok && k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) ok = false;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if (ok && (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
  if (!ok) {
    ++i;
    return 0xFFFDu;
  }
  i += length;
  return cp;
}

namespace {

// How many bytes from the start are ASCII, eight at a time: the texts read
// here are mostly ASCII.
size_t AsciiPrefix(const char* data, size_t size) {
  size_t i = 0;
  for (uint64_t word; size - i >= sizeof(word); i += sizeof(word)) {
    std::memcpy(&word, data + i, sizeof(word));
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  while (i < size && static_cast<unsigned char>(data[i]) < 0x80) ++i;
  return i;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "Utf8ToUtf16 lays units out low byte first");

// Four ASCII bytes as four UTF-16 units, low byte first: each byte spread
// to the low half of its unit.
uint64_t SpreadToUnits(uint64_t four) {
  four = (four | four << 16) & 0x0000FFFF0000FFFFull;
  return (four | four << 8) & 0x00FF00FF00FF00FFull;
}

// The units of text[i, size) written from `out` on, each malformed
// sequence as U+FFFD as DecodeUtf8 reads it; gives the end of what it
// wrote, never more units than bytes read (four bytes make a pair, a bad
// byte one unit).
char16_t* DecodeToUtf16(const char* text, size_t size, size_t i, char16_t* out) {
  while (i < size) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      *out++ = char16_t(lead);
      ++i;
      continue;
    }
    const uint32_t cp = StringUtil::DecodeUtf8(text, size, i);
    if (cp < 0x10000) {
      *out++ = char16_t(cp);
    } else {
      *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
      *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

}  // namespace

WString StringUtil::Utf8ToUtf16(const char* text, size_t size) {
  // ASCII, most of any text, is its own code: the stretch before the first
  // other byte is widened as it stands, and an ASCII text is done at that.
  const size_t ascii = AsciiPrefix(text, size);
  WString wide(text, text + ascii);
  if (ascii == size) return wide;
  wide.resize(size);
  wide.resize(size_t(DecodeToUtf16(text, size, ascii, wide.data() + ascii) - wide.data()));
  return wide;
}

void StringUtil::Utf8ToUtf16(const char* text, size_t size, WString& wide) {
  // The units are written into room for as many as the text has bytes,
  // which is then cut to what they took. Only room the string lacks is
  // cleared first.
  if (wide.size() < size) wide.resize(size);
  char16_t* out = wide.data();
  size_t i = 0;
  // ASCII is widened eight bytes at a time up to the first word that
  // holds another byte.
  for (uint64_t word; size - i >= sizeof(word); i += sizeof(word), out += sizeof(word)) {
    std::memcpy(&word, text + i, sizeof(word));
    if ((word & 0x8080808080808080ull) != 0) break;
    const uint64_t low = SpreadToUnits(word & 0xFFFFFFFFu), high = SpreadToUnits(word >> 32);
    std::memcpy(out, &low, sizeof(low));
    std::memcpy(out + 4, &high, sizeof(high));
  }
  wide.resize(size_t(DecodeToUtf16(text, size, i, out) - wide.data()));
}

void StringUtil::AppendUtf8(std::string& text, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    text.push_back(char(cp));
  } else if (cp < 0x800) {
    text.push_back(char(0xC0 | (cp >> 6)));
    text.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    text.push_back(char(0xE0 | (cp >> 12)));
    text.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    text.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    text.push_back(char(0xF0 | (cp >> 18)));
    text.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    text.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    text.push_back(char(0x80 | (cp & 0x3F)));
  }
}

namespace {

// Where the next malformed sequence (as DecodeUtf8 reads it: one byte) at or
// after `i` starts; `size` when there is none. Well-formed stretches are
// stepped over, ASCII a word at a time: the texts this reads are mostly
// ASCII and seldom malformed.
size_t NextMalformedUtf8(const char* data, size_t size, size_t i) {
  while ((i += AsciiPrefix(data + i, size - i)) < size) {
    const size_t start = i;
    if (StringUtil::DecodeUtf8(data, size, i) == 0xFFFDu && i - start == 1) return start;
  }
  return size;
}

}  // namespace

bool StringUtil::IsValidUtf8(const std::string& text) {
  return NextMalformedUtf8(text.data(), text.size(), 0) == text.size();
}

std::string StringUtil::RepairUtf8(const std::string& text, size_t* replaced) {
  if (replaced) *replaced = 0;
  std::string repaired;
  repaired.reserve(text.size());
  const char* data = text.data();
  const size_t size = text.size();
  // Well-formed stretches are copied whole when a malformed byte (or the
  // end) closes them; U+FFFD written out takes three bytes.
  size_t kept = 0;
  for (size_t i = NextMalformedUtf8(data, size, 0); i < size; i = NextMalformedUtf8(data, size, kept)) {
    repaired.append(data + kept, i - kept);
    AppendUtf8(repaired, 0xFFFDu);
    kept = i + 1;
    if (replaced) ++*replaced;
  }
  repaired.append(data + kept, size - kept);
  return repaired;
}

}  // namespace Corvane
