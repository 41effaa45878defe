// Byte-string helpers: search, split, replace, ASCII case conversion, bounded
// formatting, the h*131 hash behind property and event ids, and the one
// UTF-8 walker of the engine.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CorvanePrerequisites.h"

namespace Corvane {

class StringUtil {
 public:
  using StringVector = std::vector<std::string>;

  static bool Contains(const std::string& text, const char* search);
  // Maximal runs of characters outside `delimiters`; no empty tokens.
  static StringVector Split(const std::string& text, const char* delimiters);

  static void ReplaceFirst(std::string& text, const char* search, const char* replacement);
  static void ReplaceLast(std::string& text, const char* search, const char* replacement);
  static void ReplaceAll(std::string& text, const char* search, const char* replacement);

  // ASCII letters only, whatever the locale: package paths are lower-cased
  // with this where they are stored and where they are looked up.
  static void ToLower(std::string& text);
  static void ToUpper(std::string& text);

  // h = h * 131 + c over the bytes up to the first zero, bytes signed,
  // 32-bit wrap-around, masked to 31 bits.
  static int GetHashCode(const char* text);
  static int GetHashCode(const std::string& text);
  // `length` bytes, none of them zero.
  static int GetHashCode(const char* text, size_t length);

  // Bounded printf into `buffer`: never writes past `size` bytes and always
  // terminates (when size > 0). Returns the characters written, or -1 when
  // the text did not fit (the buffer then holds the truncated text).
  static int Format(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
  static int FormatV(char* buffer, size_t size, const char* format, va_list args);
  // The whole formatted text, however long.
  static std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static std::string FormatV(const char* format, va_list args);

  // UTF-8. The bytes a character takes by its lead byte alone: 1 below 0x80
  // and for a stray continuation byte, else the lead's count of leading one
  // bits (2 to 8). Continuations are not checked: text widths count
  // characters this way.
  static size_t Utf8LeadLength(unsigned char lead);
  // Decodes the character at `i` of `text` (`size` bytes) and moves `i`
  // past it. A malformed sequence (a stray or missing continuation, an
  // overlong form, a surrogate, a value beyond U+10FFFF, a sequence cut by
  // the end) reads as U+FFFD and takes one byte. Never reads past `size`.
  static uint32_t DecodeUtf8(const char* text, size_t size, size_t& i);
  static uint32_t DecodeUtf8(const std::string& text, size_t& i) { return DecodeUtf8(text.data(), text.size(), i); }
  // The whole text as UTF-16 (characters beyond the BMP as surrogate
  // pairs), each malformed sequence as U+FFFD as DecodeUtf8 reads it.
  static WString Utf8ToUtf16(const char* text, size_t size);
  static WString Utf8ToUtf16(const std::string& text) { return Utf8ToUtf16(text.data(), text.size()); }
  // The same into `wide`, which it replaces: a caller that converts text
  // after text keeps one string's room.
  static void Utf8ToUtf16(const char* text, size_t size, WString& wide);
  // Appends the UTF-8 form of a code point (U+FFFD for one that has none).
  static void AppendUtf8(std::string& text, uint32_t codePoint);
  // The text with each malformed sequence, as DecodeUtf8 reads it, made
  // U+FFFD; `replaced` (when given) counts them. Valid text comes back as
  // it stands.
  static std::string RepairUtf8(const std::string& text, size_t* replaced = nullptr);
  // Whether the text holds no malformed sequence: RepairUtf8 would give it
  // back as it stands. Reads it without a copy.
  static bool IsValidUtf8(const std::string& text);

  // The bytes of the UTF-8 byte-order mark (EF BB BF) at the start of
  // `text`: 3, or 0 without one. Windows editors put it in front of what
  // they save; every reader of a game's text file (scripts, tables, layout
  // and data files) steps over it, so that a file reads the same with or
  // without it.
  static size_t ByteOrderMarkLength(const char* text, size_t size);
  static size_t ByteOrderMarkLength(const std::string& text) { return ByteOrderMarkLength(text.data(), text.size()); }
};

}  // namespace Corvane
