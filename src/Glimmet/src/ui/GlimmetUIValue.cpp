#include "GlimmetUIValue.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <tinyxml.h>

#include "CorvaneMath.h"
#include "CorvaneResourceGroup.h"
#include "CorvaneStringUtil.h"
#include "CorvaneWarning.h"
#include "GlimmetBrush.h"
#include "GlimmetConverter.h"
#include "GlimmetFont.h"
#include "GlimmetFontManager.h"
#include "GlimmetUIServices.h"
#include "XmlWarnings.h"

namespace Glimmet {
namespace UIValue {

namespace {

constexpr int kRealDecimals = 2;

// The integer part of the blend plus a half: rounded half up for t in 0..1;
// a t outside it ends at the channel's bounds instead of wrapping, and a t
// that is no number (a script's) gives 0.
int BlendChannel(int from, int to, float t) {
  const float value = float(to) * t + float(from) * (1.0f - t) + 0.5f;
  return !(value > 0.0f) ? 0 : value >= 255.0f ? 255 : int(value);
}

Corvane::Color BlendColour(Corvane::Color from, Corvane::Color to, float t, bool opaque) {
  return Corvane::Color(BlendChannel(from.GetR(), to.GetR(), t), BlendChannel(from.GetG(), to.GetG(), t),
                        BlendChannel(from.GetB(), to.GetB(), t),
                        opaque ? 0xFF : BlendChannel(from.GetA(), to.GetA(), t));
}

Corvane::QuadColor BlendCorners(const Corvane::QuadColor& a, const Corvane::QuadColor& b, float t, bool opaque) {
  return Corvane::QuadColor(BlendColour(a.LeftTop, b.LeftTop, t, opaque),
                            BlendColour(a.LeftBottom, b.LeftBottom, t, opaque),
                            BlendColour(a.RightTop, b.RightTop, t, opaque),
                            BlendColour(a.RightBottom, b.RightBottom, t, opaque));
}

// Blanks skipped as formatted scanning skips them.
const char* SkipBlanks(const std::string& text) {
  const char* p = text.c_str();
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the decimal number at p: a sign, digits with or without a
// fraction, and an exponent when digits follow its "e" ("1e3", "-2.5E+2",
// ".5e1"; "7e" ends before the "e"); p itself when it has no digits.
// `exponent` tells whether it took one.
const char* DecimalEnd(const char* p, bool& exponent) {
  exponent = false;
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  bool digits = false;
  for (; IsDigit(*q); ++q) digits = true;
  if (*q == '.')
    for (++q; IsDigit(*q); ++q) digits = true;
  if (!digits) return p;
  if (*q != 'e' && *q != 'E') return q;
  const char* e = q + 1;
  if (*e == '+' || *e == '-') ++e;
  if (!IsDigit(*e)) return q;
  while (IsDigit(*e)) ++e;
  exponent = true;
  return e;
}

}  // namespace

std::string Bool::Write(bool value) { return Converter::Bool2String(value); }
bool Bool::Read(const std::string& text) { return Converter::String2Bool(text); }

std::string Int::Write(int value) { return Converter::Int2String(value); }
int Int::Read(const std::string& text) {
  const char* number = SkipBlanks(text);
  // The digits before an exponent are not the number it writes: "1e3" is
  // read whole, then cut toward zero and held to the range as digits are.
  bool exponent = false;
  DecimalEnd(number, exponent);
  if (exponent) return Corvane::Math::ITrunc(Converter::String2Double(number));
  // strtoll saturates where "%d" would wrap a number beyond 32 bits.
  const long long value = std::strtoll(number, nullptr, 10);
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}
// A script may blend with any t: held to the int range, NaN as 0.
int Int::Blend(int from, int to, float t) {
  return Corvane::Math::ITrunc(double(from) * (1.0 - t) + double(to) * t + 0.5);
}

std::string Real::Write(float value) { return Converter::Real2String(value, kRealDecimals); }
float Real::Read(const std::string& text) { return Converter::String2Real(text); }
float Real::Blend(float from, float to, float t) { return (1.0f - t) * from + t * to; }

std::string Vector2::Write(const Corvane::Vector2& value) { return Converter::Vector22String(value); }
Corvane::Vector2 Vector2::Read(const std::string& text) { return Converter::String2Vector2(text); }
Corvane::Vector2 Vector2::Blend(const Corvane::Vector2& from, const Corvane::Vector2& to, float t) {
  return Corvane::Vector2(Real::Blend(from.x, to.x, t), Real::Blend(from.y, to.y, t));
}

std::string Size::Write(const Corvane::Size& value) { return Converter::Size2String(value); }
Corvane::Size Size::Read(const std::string& text) { return Converter::String2Size(text); }
Corvane::Size Size::Blend(const Corvane::Size& from, const Corvane::Size& to, float t) {
  return Corvane::Size(Real::Blend(from.width, to.width, t), Real::Blend(from.height, to.height, t));
}

std::string Rect::Write(const Corvane::Rect& value) { return Converter::Rect2String(value); }
Corvane::Rect Rect::Read(const std::string& text) { return Converter::String2Rect(text); }
Corvane::Rect Rect::Blend(const Corvane::Rect& from, const Corvane::Rect& to, float t) {
  return Corvane::Rect(Real::Blend(from.left, to.left, t), Real::Blend(from.top, to.top, t),
                       Real::Blend(from.right, to.right, t), Real::Blend(from.bottom, to.bottom, t));
}

std::string QuadColor::Write(const Corvane::QuadColor& value) { return Converter::QuadColor2String(value); }
Corvane::QuadColor QuadColor::Read(const std::string& text) { return Converter::String2QuadColor(text); }
Corvane::QuadColor QuadColor::Blend(const Corvane::QuadColor& from, const Corvane::QuadColor& to, float t) {
  return BlendCorners(from, to, t, false);
}

std::string Color::Write(const Corvane::Color& value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", unsigned(value.GetColor()));
  return text;
}
Corvane::Color Color::Read(const std::string& text) {
  const char* p = SkipBlanks(text);
  if (p[0] != '0' || p[1] != 'x') return Corvane::Color(0u);
  const unsigned long long value = std::strtoull(p + 2, nullptr, 16);
  return Corvane::Color(uint32_t(value > 0xFFFFFFFFull ? 0xFFFFFFFFull : value));
}
Corvane::Color Color::Blend(const Corvane::Color& from, const Corvane::Color& to, float t) {
  return BlendColour(from, to, t, false);
}

Corvane::QuadColor OpaqueQuadColor::Blend(const Corvane::QuadColor& from, const Corvane::QuadColor& to, float t) {
  return BlendCorners(from, to, t, true);
}

std::string Visibility::Write(int value) { return Converter::Visibility2String(value); }
Glimmet::Visibility::TYPE Visibility::Read(const std::string& text) { return Converter::String2Visibility(text); }

std::string HorizontalLayout::Write(int value) { return Converter::HorizontalLayout2String(value); }
int HorizontalLayout::Read(const std::string& text) { return Converter::String2HorizontalLayout(text); }

std::string VerticalLayout::Write(int value) { return Converter::VerticalLayout2String(value); }
int VerticalLayout::Read(const std::string& text) { return Converter::String2VerticalLayout(text); }

std::string Brush::Write(const Glimmet::Brush* value) { return Converter::Brush2String(value); }
Glimmet::Brush* Brush::Read(const std::string& text) {
  Glimmet::Brush* brush = Converter::String2Brush(text);
  if (brush || text.empty()) return brush;
  Corvane::NameWarning warning("brush", text);
  if (!warning.IsDue()) return nullptr;
  UIServices* ui = UIServices::Instance();
  const auto offerGroup = [&warning](const std::string& groupName, const Corvane::ResourceGroup& group) {
    for (const auto& entry : group)
      if (entry.second && entry.second->IsKindOf(Glimmet::Brush::GetStaticType()))
        warning.Offer(groupName + "." + entry.first);
  };
  if (ui) {
    offerGroup(ui->GetSystemResourceGroup()->GetName(), *ui->GetSystemResourceGroup());
    if (const Corvane::ResourceGroupManager* groups = ui->GetResourceGroupManager())
      for (const auto& group : groups->GetResourceGroups())
        if (group.second) offerGroup(group.first, *group.second);
  }
  warning.Write("the property gets no brush");
  return nullptr;
}

std::string Font::Write(const Glimmet::IFont* value) { return value ? value->GetName() : std::string(); }
Glimmet::IFont* Font::Read(const std::string& text) {
  FontManager* fonts = FontManager::Instance();
  return fonts ? fonts->GetFontNamed(text) : nullptr;
}

namespace {

// A whole text of `fields` numbers in the form ("W:%f H:%f"), blanks around
// them allowed and nothing else after them, in the C locale.
bool Numbers(const std::string& text, const char* format, int fields) {
  float values[4] = {};
  char rest = 0;
  const std::string whole = std::string(format) + " %c";
  switch (fields) {
    case 1:
      return Converter::ScanFormat(text, whole.c_str(), &values[0], &rest) == 1;
    case 2:
      return Converter::ScanFormat(text, whole.c_str(), &values[0], &values[1], &rest) == 2;
    default:
      return Converter::ScanFormat(text, whole.c_str(), &values[0], &values[1], &values[2], &values[3], &rest) == 4;
  }
}

// Whether reading the text's numbers as "%f" could give one that is none.
// Only a "nan" or an "inf", an exponent, or some thirty digits in a row can
// (float's largest has 39 decimal digits, 33 hex ones): the texts a game
// sets every frame pass on without being read twice more.
bool MayNotBeFinite(const std::string& text) {
  size_t run = 0;
  for (const char c : text) {
    switch (c) {
      case 'n': case 'N': case 'i': case 'I': case 'e': case 'E': case 'p': case 'P':
        return true;
      default:
        break;
    }
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    run = digit ? run + 1 : 0;
    if (run >= 30) return true;
  }
  return false;
}

// What separates the items of a list.
constexpr char kListSeparator[] = ";";

bool OneHex(const std::string& text) {
  unsigned value = 0;
  char rest = 0;
  return Converter::ScanFormat(text, " 0x%x %c", &value, &rest) == 1;
}

}  // namespace

bool Bool::Reads(const std::string& t) { return t == "true" || t == "True" || t == "false" || t == "False"; }

// Int reads no "nan" or "inf" (strtoll stops at the letter), and "1e39"
// past any float: the number the text gives is read as the other kinds read
// it.
bool Int::Refuses(const std::string& text) {
  float value = 0.0f;
  return MayNotBeFinite(text) && Converter::ScanFormat(text, "%f", &value) == 1 && !std::isfinite(value);
}
bool Real::Refuses(const std::string& text) { return MayNotBeFinite(text) && !std::isfinite(Read(text)); }
bool Vector2::Refuses(const std::string& text) { return MayNotBeFinite(text) && !Read(text).IsFinite(); }
bool Size::Refuses(const std::string& text) { return MayNotBeFinite(text) && !Read(text).IsFinite(); }
bool Rect::Refuses(const std::string& text) { return MayNotBeFinite(text) && !Read(text).IsFinite(); }
// What Read takes whole: decimal digits, with or without a fraction and an
// exponent, between blanks. Not "%f": it takes hex ("0x10") and a bare
// exponent ("1e"), which Read cuts short, and the text would be lost without
// a word.
bool Int::Reads(const std::string& text) {
  const char* number = SkipBlanks(text);
  bool exponent = false;
  const char* end = DecimalEnd(number, exponent);
  if (end == number) return false;
  while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  return *end == '\0';
}
bool Real::Reads(const std::string& text) { return Numbers(text, "%f", 1); }
bool Vector2::Reads(const std::string& text) { return Numbers(text, "X:%f Y:%f", 2); }
bool Size::Reads(const std::string& text) { return Numbers(text, "W:%f H:%f", 2); }
bool Rect::Reads(const std::string& text) { return Numbers(text, "L:%f T:%f R:%f B:%f", 4); }
bool Color::Reads(const std::string& text) { return OneHex(text); }
bool RealList::Reads(const std::string& text) {
  for (const std::string& item : Corvane::StringUtil::Split(text, kListSeparator))
    if (!Real::Reads(item) || Real::Refuses(item)) return false;
  return true;
}
bool ColorList::Reads(const std::string& text) {
  for (const std::string& item : Corvane::StringUtil::Split(text, kListSeparator))
    if (!Color::Reads(item)) return false;
  return true;
}
bool QuadColor::Reads(const std::string& text) {
  if (text.empty()) return true;
  if (text.compare(0, 3, "LT:") != 0) return OneHex(text);
  unsigned corners[4] = {};
  char rest = 0;
  return Converter::ScanFormat(text, "LT:%x LB:%x RT:%x RB:%x %c", &corners[0], &corners[1], &corners[2], &corners[3],
                               &rest) == 4;
}

namespace {

struct KindForm {
  const char* kind;
  bool (*reads)(const std::string& text);
  const char* form;
};

template <class Kind>
constexpr KindForm Form() {
  return {Kind::kName, &Kind::Reads, Kind::kForm};
}

const KindForm kKindForms[] = {
    Form<Bool>(),
    Form<Int>(),
    Form<Real>(),
    Form<Vector2>(),
    Form<Size>(),
    Form<Rect>(),
    Form<Color>(),
    Form<QuadColor>(),
    Form<Visibility>(),
    Form<Alignment>(),
    Form<Orientation>(),
    Form<StepOrientation>(),
};

}  // namespace

bool TextReads(const std::string& kind, const std::string& text, std::string* form) {
  for (const KindForm& known : kKindForms) {
    if (kind != known.kind) continue;
    if (known.reads(text)) return true;
    if (form) *form = known.form;
    return false;
  }
  return true;
}

std::string Image::Write(const Glimmet::Image* value) { return Converter::Image2String(value); }
Glimmet::Image* Image::Read(const std::string& text) { return Converter::String2Image(text); }

}  // namespace UIValue

void UIValueDetail::WarnScriptNumber(const UIPropertySet& owner, const char* name, const std::string& given,
                                     const char* form, const std::string& kept) {
  const char* type = owner.GetTypeNameForMessages();
  // 0/0 is a NaN with its sign bit set, which "%f" writes "-nan": a sign
  // no script wrote.
  std::string number = given;
  for (size_t at = number.find("-nan"); at != std::string::npos; at = number.find("-nan", at)) number.erase(at, 1);
  Corvane::Warnings::WriteOnce(std::string(name) + " " + number + (type ? std::string(" in ") + type : std::string()) +
                               " is not " + form + "; it stays " + kept);
}

void UIValueDetail::WarnScriptText(const UIPropertySet& owner, const char* name, const std::string& given,
                                   const char* form, const std::string& now) {
  owner.WarnText(name, given, form, "; it reads as ", now);
}

void WarnUnreadValue(const TiXmlElement* element, const char* attribute, const char* kind) {
  if (!element) return;
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    if (a->NameTStr() != attribute) continue;
    std::string form;
    if (UIValue::TextReads(kind, a->ValueStr(), &form)) return;
    const XmlWarningPlace place(a);
    Corvane::Warnings::WriteOnce(std::string(attribute) + "=\"" + a->ValueStr() + "\" in " + element->ValueStr() +
                                 " is not " + form);
    return;
  }
}

}  // namespace Glimmet
