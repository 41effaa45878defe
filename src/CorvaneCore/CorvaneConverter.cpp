#include "CorvaneConverter.h"

#include "CorvaneStringUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <locale.h>

namespace Corvane {

namespace {

// Switches the calling thread to the C locale for one scanf/printf call, so
// that "%f" reads and writes a point whatever the process locale says.
class CLocaleScope {
 public:
  CLocaleScope() : m_Previous(uselocale(CLocale())) {}
  ~CLocaleScope() { uselocale(m_Previous); }

 private:
  static locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
  }
  locale_t m_Previous;
};

template <typename... T>
int Scan(const std::string& text, const char* format, T*... fields) {
  CLocaleScope scope;
  return std::sscanf(text.c_str(), format, fields...);
}

template <typename... T>
std::string Print(const char* format, T... values) {
  CLocaleScope scope;
  char buffer[128];
  const int n = std::snprintf(buffer, sizeof(buffer), format, values...);
  if (n < 0) return std::string();
  if (size_t(n) < sizeof(buffer)) return std::string(buffer, size_t(n));
  // Longer than the engine's fixed buffers ever held: give the whole text.
  std::string text(size_t(n), '\0');
  std::snprintf(text.data(), size_t(n) + 1, format, values...);
  return text;
}

// One iconv descriptor per thread, code page and direction, opened on first
// use: opening a converter costs far more than converting a UI string.
class IconvCache {
 public:
  static iconv_t Get(int codePage, bool toWide) {
    // Objects destroyed at exit (a texture reporting its memory) may convert
    // after this thread's cache is gone: they get no converter, not a
    // closed one.
    if (t_CacheGone) return kInvalid;
    thread_local IconvCache cache;
    Entry* slot = nullptr;
    for (Entry& e : cache.m_Entries) {
      if (e.cd != kInvalid && e.codePage == codePage && e.toWide == toWide) {
        iconv(e.cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
        return e.cd;
      }
      if (!slot && e.cd == kInvalid) slot = &e;
    }
    const char* name = Converter::CodePageName(codePage);
    iconv_t cd = toWide ? iconv_open("UTF-16LE", name) : iconv_open(name, "UTF-16LE");
    if (cd == kInvalid) return kInvalid;
    if (!slot) {
      slot = &cache.m_Entries[cache.m_Next++ % kSlots];
      iconv_close(slot->cd);
    }
    *slot = Entry{codePage, toWide, cd};
    return cd;
  }

  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

 private:
  struct Entry {
    int codePage = 0;
    bool toWide = false;
    iconv_t cd = kInvalid;
  };
  static constexpr size_t kSlots = 8;

  ~IconvCache() {
    t_CacheGone = true;
    for (Entry& e : m_Entries)
      if (e.cd != kInvalid) iconv_close(e.cd);
  }

  // Trivially destructible, so still readable while the thread ends.
  static inline thread_local bool t_CacheGone = false;

  Entry m_Entries[kSlots];
  size_t m_Next = 0;
};

// Runs iconv over the whole input; returns false on a conversion failure.
// `produced` receives the output bytes written either way.
bool RunIconv(iconv_t cd, const char* in, size_t inBytes, char* out, size_t outBytes, size_t& produced) {
  char* inPtr = const_cast<char*>(in);
  char* outPtr = out;
  size_t inLeft = inBytes, outLeft = outBytes;
  const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  produced = outBytes - outLeft;
  return r != size_t(-1) && inLeft == 0;
}

}  // namespace

const char* Converter::CodePageName(int codePage) {
  switch (codePage) {
    case CP_GBK: return "GBK";
    case CP_GB2312: return "GB2312";
    default: return "UTF-8";
  }
}

int Converter::String2Int(const std::string& text) {
  int v = 0;
  Scan(text, "%d", &v);
  return v;
}
std::string Converter::Int2String(int value) { return Print("%d", value); }

unsigned int Converter::String2UInt(const std::string& text) {
  unsigned int v = 0;
  Scan(text, "%u", &v);
  return v;
}
std::string Converter::UInt2String(unsigned int value) { return Print("%u", value); }

int64_t Converter::String2Int64(const std::string& text) {
  long long v = 0;
  Scan(text, "%lld", &v);
  return v;
}
std::string Converter::Int642String(int64_t value) { return Print("%lld", static_cast<long long>(value)); }

uint64_t Converter::String2UInt64(const std::string& text) {
  unsigned long long v = 0;
  Scan(text, "%llu", &v);
  return v;
}
std::string Converter::UInt642String(uint64_t value) {
  return Print("%llu", static_cast<unsigned long long>(value));
}

float Converter::String2Real(const std::string& text) {
  float v = 0.0f;
  Scan(text, "%f", &v);
  return v;
}
std::string Converter::Real2String(float value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 64) decimals = 64;
  return Print("%.*f", decimals, double(value));
}

double Converter::String2Double(const std::string& text) {
  double v = 0.0;
  Scan(text, "%lf", &v);
  return v;
}

bool Converter::String2Bool(const std::string& text) { return text == "true" || text == "True"; }
std::string Converter::Bool2String(bool value) { return value ? "true" : "false"; }

int Converter::String2Hex(const std::string& text) { return String2Hex(text, 0); }
int Converter::String2Hex(const std::string& text, int defaultValue) {
  unsigned int v = 0;
  return Scan(text, "0x%x", &v) == 1 ? int(v) : defaultValue;
}
std::string Converter::Hex2String(int value) { return Print("0x%x", static_cast<unsigned int>(value)); }

Rect Converter::String2Rect(const std::string& text) {
  Rect r;
  Scan(text, "L:%f T:%f R:%f B:%f", &r.left, &r.top, &r.right, &r.bottom);
  return r;
}
std::string Converter::Rect2String(const Rect& r) {
  return Print("L:%f T:%f R:%f B:%f", double(r.left), double(r.top), double(r.right), double(r.bottom));
}

Size Converter::String2Size(const std::string& text) {
  Size s;
  Scan(text, "W:%f H:%f", &s.width, &s.height);
  return s;
}
std::string Converter::Size2String(const Size& s) { return Print("W:%f H:%f", double(s.width), double(s.height)); }

Vector2 Converter::String2Vector2(const std::string& text) {
  Vector2 v;
  Scan(text, "X:%f Y:%f", &v.x, &v.y);
  return v;
}
std::string Converter::Vector22String(const Vector2& v) { return Print("X:%f Y:%f", double(v.x), double(v.y)); }

Vector3 Converter::String2Vector3(const std::string& text) {
  Vector3 v;
  Scan(text, "X:%f Y:%f Z:%f", &v.x, &v.y, &v.z);
  return v;
}
std::string Converter::Vector32String(const Vector3& v) {
  return Print("X:%f Y:%f Z:%f", double(v.x), double(v.y), double(v.z));
}

Vector4 Converter::String2Vector4(const std::string& text) {
  Vector4 v;
  Scan(text, "X:%f Y:%f Z:%f W:%f", &v.x, &v.y, &v.z, &v.w);
  return v;
}
std::string Converter::Vector42String(const Vector4& v) {
  return Print("X:%f Y:%f Z:%f W:%f", double(v.x), double(v.y), double(v.z), double(v.w));
}

QuadColor Converter::String2QuadColor(const std::string& text) {
  if (text.empty()) return QuadColor();
  // A corner form anywhere makes the text a corner form, read from its start.
  if (text.find("LT:") != std::string::npos) {
    unsigned int c[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    Scan(text, "LT:%x LB:%x RT:%x RB:%x", &c[0], &c[1], &c[2], &c[3]);
    return QuadColor(Color(c[0]), Color(c[1]), Color(c[2]), Color(c[3]));
  }
  return QuadColor(Color(uint32_t(String2Hex(text, int(0xFFFFFFFFu)))));
}

std::string Converter::QuadColor2String(const QuadColor& q) {
  if (q.IsSolidColor()) return Hex2String(int(q.LeftTop.value));
  return Print("LT:0x%x LB:0x%x RT:0x%x RB:0x%x", q.LeftTop.value, q.LeftBottom.value, q.RightTop.value,
               q.RightBottom.value);
}

int Converter::MultiByteToUcs2(int codePage, const char* source, size_t sourceLength, char16_t* dest,
                               size_t destCapacity, size_t* written) {
  if (written) *written = 0;
  iconv_t cd = IconvCache::Get(codePage, true);
  if (cd == IconvCache::kInvalid) return -1;
  size_t produced = 0;
  const bool ok = RunIconv(cd, source, sourceLength, reinterpret_cast<char*>(dest),
                           destCapacity * sizeof(char16_t), produced);
  const size_t units = produced / sizeof(char16_t);
  if (written) *written = units;
  return ok ? int(units) : -1;
}

int Converter::Ucs2ToMultiByte(int codePage, size_t sourceLength, const char16_t* source, char* dest,
                               size_t destCapacity, size_t* written) {
  if (written) *written = 0;
  iconv_t cd = IconvCache::Get(codePage, false);
  if (cd == IconvCache::kInvalid) return -1;
  size_t produced = 0;
  const bool ok = RunIconv(cd, reinterpret_cast<const char*>(source), sourceLength * sizeof(char16_t), dest,
                           destCapacity, produced);
  if (written) *written = produced;
  return ok ? int(produced) : -1;
}

std::string Converter::ToUtf8(const std::string& text, int codePage, size_t* replaced) {
  if (codePage == CP_UTF8) return StringUtil::RepairUtf8(text, replaced);
  if (replaced) *replaced = 0;
  std::string result;
  result.reserve(text.size() * 3 / 2);
  WString units(text.size(), u'\0');
  for (size_t i = 0; i < text.size();) {
    size_t written = 0;
    const bool whole =
        MultiByteToUcs2(codePage, text.data() + i, text.size() - i, units.data(), units.size(), &written) >= 0;
    // The double-byte pages here take one byte for ASCII and two for
    // everything else: what was read is what the units say.
    for (size_t k = 0; k < written; ++k) {
      i += units[k] < 0x80 ? 1 : 2;
      // Pairs of surrogates do not occur in these pages.
      StringUtil::AppendUtf8(result, units[k]);
    }
    if (whole) break;
    StringUtil::AppendUtf8(result, 0xFFFD);
    if (replaced) ++*replaced;
    ++i;
  }
  return result;
}

WString Converter::String2WString(const std::string& text, int codePage) {
  // The text ends at its first zero byte, as the C strings it once was did.
  const size_t n = std::min(text.find('\0'), text.size());
  // A byte that begins no sequence becomes U+FFFD and the rest is read on:
  // a name cut inside a character keeps what follows the cut.
  if (codePage != CP_GBK && codePage != CP_GB2312) return StringUtil::Utf8ToUtf16(text.data(), n);
  return StringUtil::Utf8ToUtf16(ToUtf8(text.substr(0, n), codePage));
}

std::string Converter::WString2String(const WString& text, int codePage) {
  if (text.empty()) return std::string();
  std::string result(text.size() * 4, '\0');  // UTF-8 needs at most 3 bytes a unit, 4 a pair
  size_t bytes = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] < 0x80 && text[i] != u'\0') {
    result[i] = char(text[i]);
    ++i;
  }
  bytes = i;
  if (i < n && text[i] != u'\0') {
    size_t more = 0;
    Ucs2ToMultiByte(codePage, n - i, text.data() + i, result.data() + i, result.size() - i, &more);
    bytes += more;
  }
  result.resize(bytes);
  const size_t zero = result.find('\0');
  if (zero != std::string::npos) result.resize(zero);
  return result;
}

int Converter::ScanFormat(const std::string& text, const char* format, ...) {
  CLocaleScope scope;
  va_list args;
  va_start(args, format);
  const int n = std::vsscanf(text.c_str(), format, args);
  va_end(args);
  return n;
}

std::string Converter::PrintFormat(const char* format, ...) {
  CLocaleScope scope;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  char buffer[256];
  const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  std::string text;
  if (n >= 0 && size_t(n) < sizeof(buffer)) {
    text.assign(buffer, size_t(n));
  } else if (n >= 0) {
    text.assign(size_t(n), '\0');
    std::vsnprintf(text.data(), size_t(n) + 1, format, again);
  }
  va_end(again);
  return text;
}

}  // namespace Corvane
