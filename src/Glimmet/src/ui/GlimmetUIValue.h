// The text forms of property values, one kind per value type, and the value
// operations a declared property (GlimmetUIProperty.h) gets from its kind
// with its class's getter and setter. Layout files, styles, storyboards, data
// exchange and scripts all see a property's value through its kind, so a
// row is declared in one line of its class's header:
//
//   static UIValueProperty<UIValue::Bool, &TextBox::GetCanEdit, &TextBox::SetCanEdit> CanEdit;
//
// A kind is a struct in UIValue with
//   static constexpr const char* kName;        its name, as the layout reference shows it
//   using Type = ...;                          what the getter gives and the setter takes
//   static std::string Write(const Type&);     the value's text (Get)
//   static Type Read(const std::string&);      the text's value (Set): total, unreadable text gives
//                                              the kind's fallback, never an error
// and, when storyboards can blend it,
//   static Type Blend(const Type& from, const Type& to, float t);
// and, when Read falls back for text that is not a whole value (a layout
// file's Size="wide"), what a value looks like, for the warning of one:
//   static bool Reads(const std::string&);     whether Read takes the text whole
//   static constexpr const char* kForm;        "W:<width> H:<height>"
// and, for a kind of numbers, the texts no row of it takes: a number that
// is none (NaN, an infinity, or one beyond float's range, which reads as
// one), in any of its parts. Set keeps the value, and the text is named
// with the form a value takes:
//   static bool Refuses(const std::string&);
//   static constexpr const char* kFiniteForm;  "W:<width> H:<height> of finite numbers"
// A row names its kind through UIValueProperty (its value steps to the
// target text at a key frame) or, when storyboards tween it,
// UITweenProperty. Adding a kind: declare it here, define it in
// GlimmetUIValue.cpp, and give it its cases in the kinds' table test
// (tests/Glimmet/UIValueTest.cpp).
//
// The operations, and the row's script attribute, are made where a declared
// property is defined: a class's source file, not the many files that
// include its header.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "CorvaneColor.h"
#include "CorvaneRect.h"
#include "CorvaneVector.h"
#include "GlimmetConverter.h"
#include "GlimmetUIEnums.h"
#include "GlimmetUIProperty.h"
#include "ScriptClass.h"

class TiXmlElement;

namespace Glimmet {

class Brush;
class IFont;
class Image;

namespace UIValue {

// "true" or "false"; exactly "true" or "True" reads true.
struct Bool {
  static constexpr const char* kName = "Bool";
  using Type = bool;
  static std::string Write(bool value);
  static bool Read(const std::string& text);
  static bool Reads(const std::string& text);  // "true", "True", "false", "False"
  static constexpr const char* kForm = "true or false";
};

// "%d" both ways; unreadable text is 0, "12.7" reads 12, "2.5e2" 250, and a
// number beyond 32 bits the nearest 32-bit one. Decimal only: "0x10" reads
// 0 and "1e" 1, and Reads names both. Blended as a real rounded half up.
struct Int {
  static constexpr const char* kName = "Int";
  using Type = int;
  static std::string Write(int value);
  static int Read(const std::string& text);
  static int Blend(int from, int to, float t);
  static bool Reads(const std::string& text);
  static constexpr const char* kForm = "a whole number";
  static bool Refuses(const std::string& text);  // "nan", "inf", "1e39"
  static constexpr const char* kFiniteForm = "a whole number";
};

// Written with two decimals ("5.00"), read with "%f"; unreadable text is 0.
// Blended as a real.
struct Real {
  static constexpr const char* kName = "Real";
  using Type = float;
  static std::string Write(float value);
  static float Read(const std::string& text);
  static float Blend(float from, float to, float t);
  static bool Reads(const std::string& text);
  static constexpr const char* kForm = "a number";
  static bool Refuses(const std::string& text);
  static constexpr const char* kFiniteForm = "a finite number";
};

// The text itself (UTF-8).
struct String {
  static constexpr const char* kName = "String";
  using Type = std::string;
  static std::string Write(const std::string& value) { return value; }
  static std::string Read(const std::string& text) { return text; }
};

// "X:%f Y:%f", components that cannot be read 0. Blended per component.
struct Vector2 {
  static constexpr const char* kName = "Vector2";
  using Type = Corvane::Vector2;
  static std::string Write(const Corvane::Vector2& value);
  static Corvane::Vector2 Read(const std::string& text);
  static Corvane::Vector2 Blend(const Corvane::Vector2& from, const Corvane::Vector2& to, float t);
  static bool Reads(const std::string& text);
  static constexpr const char* kForm = "X:<x> Y:<y>";
  static bool Refuses(const std::string& text);
  static constexpr const char* kFiniteForm = "X:<x> Y:<y> of finite numbers";
};

// "W:%f H:%f", components that cannot be read 0. Blended per component.
struct Size {
  static constexpr const char* kName = "Size";
  using Type = Corvane::Size;
  static std::string Write(const Corvane::Size& value);
  static Corvane::Size Read(const std::string& text);
  static Corvane::Size Blend(const Corvane::Size& from, const Corvane::Size& to, float t);
  static bool Reads(const std::string& text);
  static constexpr const char* kForm = "W:<width> H:<height>";
  static bool Refuses(const std::string& text);
  static constexpr const char* kFiniteForm = "W:<width> H:<height> of finite numbers";
};

// "L:%f T:%f R:%f B:%f", components that cannot be read 0. Blended per
// component.
struct Rect {
  static constexpr const char* kName = "Rect";
  using Type = Corvane::Rect;
  static std::string Write(const Corvane::Rect& value);
  static Corvane::Rect Read(const std::string& text);
  static Corvane::Rect Blend(const Corvane::Rect& from, const Corvane::Rect& to, float t);
  static bool Reads(const std::string& text);
  static constexpr const char* kForm = "L:<left> T:<top> R:<right> B:<bottom>";
  static bool Refuses(const std::string& text);
  static constexpr const char* kFiniteForm = "L:<left> T:<top> R:<right> B:<bottom> of finite numbers";
};

// Several values joined by ";", read item by item by the class's setter
// (a radar chart's lengths and tip colours): the text is kept as it is
// given, and Reads tells whether every item (empty ones dropped, as the
// setter drops them) is a whole value of the item's kind: finite numbers,
// or colours "0xAABBGGRR".
struct RealList {
  static constexpr const char* kName = "RealList";
  using Type = std::string;
  static std::string Write(const std::string& value) { return value; }
  static std::string Read(const std::string& text) { return text; }
  static bool Reads(const std::string& text);
  static constexpr const char* kForm = "finite numbers joined by \";\"";
};
struct ColorList {
  static constexpr const char* kName = "ColorList";
  using Type = std::string;
  static std::string Write(const std::string& value) { return value; }
  static std::string Read(const std::string& text) { return text; }
  static bool Reads(const std::string& text);
  static constexpr const char* kForm = "0xAABBGGRR colours joined by \";\"";
};

// Four corner colours: "0x%x" when the corners are equal, else
// "LT:0x%x LB:0x%x RT:0x%x RB:0x%x"; empty or unreadable text is white.
// Blended per corner and 8-bit channel, rounded half up.
struct QuadColor {
  static constexpr const char* kName = "QuadColor";
  using Type = Corvane::QuadColor;
  static std::string Write(const Corvane::QuadColor& value);
  static Corvane::QuadColor Read(const std::string& text);
  static Corvane::QuadColor Blend(const Corvane::QuadColor& from, const Corvane::QuadColor& to, float t);
  static bool Reads(const std::string& text);  // empty text is white
  static constexpr const char* kForm = "0xAABBGGRR, or LT:0x.. LB:0x.. RT:0x.. RB:0x..";
};

// One colour 0xAABBGGRR: "0x%x" both ways (the "0x" is required);
// unreadable text is 0. Blended per 8-bit channel as the corner colours.
struct Color {
  static constexpr const char* kName = "Color";
  using Type = Corvane::Color;
  static std::string Write(const Corvane::Color& value);
  static Corvane::Color Read(const std::string& text);
  static Corvane::Color Blend(const Corvane::Color& from, const Corvane::Color& to, float t);
  static bool Reads(const std::string& text);
  static constexpr const char* kForm = "0xAABBGGRR";
};

// QuadColor whose blend leaves every corner opaque: the vertex colours of
// a visual.
struct OpaqueQuadColor : QuadColor {
  static Corvane::QuadColor Blend(const Corvane::QuadColor& from, const Corvane::QuadColor& to, float t);
};

// "Visible", "Collapsed", "Hidden"; anything else reads Visible, and a value
// outside them writes empty text.
struct Visibility {
  static constexpr const char* kName = "Visibility";
  using Type = Glimmet::Visibility::TYPE;
  static std::string Write(int value);
  static Glimmet::Visibility::TYPE Read(const std::string& text);
  static bool Reads(const std::string& text) { return Write(Read(text)) == text; }
  static constexpr const char* kForm = "Visible, Collapsed or Hidden";
};

// A ControlLayout half: "Left", "Right", "Center", "Stretch" (reads Left
// otherwise) and "Top", "Bottom", "Center", "Stretch" (reads Top); a value
// outside them writes empty text.
struct HorizontalLayout {
  static constexpr const char* kName = "HorizontalLayout";
  using Type = int;
  static std::string Write(int value);
  static int Read(const std::string& text);
  static bool Reads(const std::string& text) { return Write(Read(text)) == text; }
  static constexpr const char* kForm = "Left, Right, Center or Stretch";
};
struct VerticalLayout {
  static constexpr const char* kName = "VerticalLayout";
  using Type = int;
  static std::string Write(int value);
  static int Read(const std::string& text);
  static bool Reads(const std::string& text) { return Write(Read(text)) == text; }
  static constexpr const char* kForm = "Top, Bottom, Center or Stretch";
};

// The named values of the controls' enumerations, each read by its whole
// name (case-sensitive) and written by name; text that names none reads the
// enumeration's fallback, and a value outside the names writes the
// fallback's name (ItemDirection: every other value is Auto). A name is
// what writes back as itself.
template <class Enum, Enum (*ReadName)(const std::string&), std::string (*WriteName)(int), const char* Form>
struct NamedValue {
  using Type = Enum;
  static std::string Write(int value) { return WriteName(value); }
  static Enum Read(const std::string& text) { return ReadName(text); }
  static bool Reads(const std::string& text) { return Write(Read(text)) == text; }
  static constexpr const char* kForm = Form;
};
inline constexpr char kAlignmentNames[] = "Left, Right, Center, Top, Bottom or None";
inline constexpr char kOrientationNames[] = "Vertical or Horizontal";
inline constexpr char kItemDirectionNames[] = "Up, Down or Auto";
inline constexpr char kMenuItemRoleNames[] = "TopLevelItem, TopLevelHeader, SubMenuItem or SubMenuHeader";
inline constexpr char kDockTypeNames[] = "Left, Right, Top, Bottom or None";
inline constexpr char kStepOrientationNames[] =
    "Left2Right, Right2Left, Top2Bottom, Bottom2Top, Clockwise or CounterClockwise";
inline constexpr char kTextAlignStyleNames[] =
    "TopLeft, TopCenter, TopRight, MiddleLeft, MiddleCenter, MiddleRight, BottomLeft, BottomCenter, BottomRight "
    "(or a Justified one)";
inline constexpr char kDDXTypeNames[] = "Int, UInt, Hex, Bool, String, Real or Size";
// "Left", "Right", "Center", "Top", "Bottom", "None"; fallback None.
struct Alignment : NamedValue<Glimmet::Alignment::TYPE, &Converter::String2Alignment, &Converter::Alignment2String,
                              kAlignmentNames> {
  static constexpr const char* kName = "Alignment";
};
// "Vertical", "Horizontal"; fallback Vertical.
struct Orientation : NamedValue<Glimmet::Orientation::TYPE, &Converter::String2Orientation,
                                &Converter::Orientation2String, kOrientationNames> {
  static constexpr const char* kName = "Orientation";
};
// "Up", "Down", every other text and value Auto.
struct ItemDirection : NamedValue<Glimmet::ItemDirection::TYPE, &Converter::String2ItemDirection,
                                  &Converter::ItemDirection2String, kItemDirectionNames> {
  static constexpr const char* kName = "ItemDirection";
};
// "TopLevelItem", "TopLevelHeader", "SubMenuItem", "SubMenuHeader";
// fallback TopLevelHeader.
struct MenuItemRole : NamedValue<Glimmet::MenuItemRole::TYPE, &Converter::String2MenuItemRole,
                                 &Converter::MenuItemRole2String, kMenuItemRoleNames> {
  static constexpr const char* kName = "MenuItemRole";
};
// "Left", "Right", "Top", "Bottom", "None"; fallback None.
struct DockType : NamedValue<Glimmet::DockType::TYPE, &Converter::String2DockType, &Converter::DockType2String,
                             kDockTypeNames> {
  static constexpr const char* kName = "DockType";
};
// "Left2Right" ... "CounterClockwise"; fallback Left2Right.
struct StepOrientation : NamedValue<Glimmet::StepOrientation::TYPE, &Converter::String2StepOrientation,
                                    &Converter::StepOrientation2String, kStepOrientationNames> {
  static constexpr const char* kName = "StepOrientation";
};
// "TopLeft" ... "BottomJustified"; empty text MiddleCenter, other text and
// values MiddleLeft.
struct TextAlignStyle : NamedValue<TextFormat::AlignStyle, &Converter::String2TextFormat,
                                   &Converter::TextFormat2String, kTextAlignStyleNames> {
  static constexpr const char* kName = "TextAlignStyle";
  static bool Reads(const std::string& text) { return text.empty() || NamedValue::Reads(text); }
};
// "Int", "Bool", "String", "Real", "Size" ("UInt" and "Hex" read Int);
// fallback Int.
struct DDXType
    : NamedValue<DDXTYPE::TYPE, &Converter::String2DDXType, &Converter::DDXType2String, kDDXTypeNames> {
  static constexpr const char* kName = "DDXType";
  static bool Reads(const std::string& text) { return text == "UInt" || text == "Hex" || NamedValue::Reads(text); }
};

// A font of the font manager by its name; empty text for none, and a name
// of no font reads none.
struct Font {
  static constexpr const char* kName = "Font";
  using Type = Glimmet::IFont*;
  static std::string Write(const Glimmet::IFont* value);
  static Glimmet::IFont* Read(const std::string& text);
};

// A brush by its resource reference "Group.Name" ("GlimmetSystem" is the
// user interface's system group); empty text for none, and text that names
// no brush reads none.
struct Brush {
  static constexpr const char* kName = "Brush";
  using Type = Glimmet::Brush*;
  static std::string Write(const Glimmet::Brush* value);
  static Glimmet::Brush* Read(const std::string& text);
};

// An image of the user interface's image group by its name; empty text for
// none, and a name of no image reads the empty image.
struct Image {
  static constexpr const char* kName = "Image";
  using Type = Glimmet::Image*;
  static std::string Write(const Glimmet::Image* value);
  static Glimmet::Image* Read(const std::string& text);
};

// Whether `text` is a whole value of the kind named ("Size", "Int",
// "Orientation", as files' loaders that are no property rows name their
// attributes' kinds), where Read would fall back for text that is not;
// `form` then tells the form a value takes ("W:<width> H:<height>"). True
// for a kind it does not know.
bool TextReads(const std::string& kind, const std::string& text, std::string* form = nullptr);

}  // namespace UIValue

// For loaders of files whose attributes are no property rows: warns, placed
// at the attribute, when the element has `attribute` and its text is not a
// whole value of `kind` (a catalogue type: "Rect", "Int"...): the loader
// reads it as the kind's fallback.
void WarnUnreadValue(const TiXmlElement* element, const char* attribute, const char* kind);

namespace UIValueDetail {

template <class C, class M>
C OwnerOf(M C::*);

// The value operations of a getter and a setter (null for a read-only row)
// of one class, through a kind, with its blend when `Tweened`. The class is the more derived one of the
// getter's and the setter's; a receiver of another class reads empty text
// and takes nothing.
template <auto Getter, auto Setter>
struct RowOwner {
  using GetterOwner = decltype(OwnerOf(Getter));
  static constexpr bool kReadOnly = std::is_same_v<decltype(Setter), std::nullptr_t>;
  template <bool, class = void>
  struct SetterOwnerOf {
    using type = GetterOwner;
  };
  template <class Unused>
  struct SetterOwnerOf<false, Unused> {
    using type = decltype(OwnerOf(Setter));
  };
  using SetterOwner = typename SetterOwnerOf<kReadOnly>::type;
  static_assert(std::is_base_of_v<GetterOwner, SetterOwner> || std::is_base_of_v<SetterOwner, GetterOwner>,
                "the getter and the setter of a row belong to one class");
  using Owner = std::conditional_t<std::is_base_of_v<GetterOwner, SetterOwner>, SetterOwner, GetterOwner>;
};

// Whether a kind refuses some texts (its numbers that are none).
template <class K, class = void>
struct Refusing : std::false_type {};
template <class K>
struct Refusing<K, std::void_t<decltype(&K::Refuses)>> : std::true_type {};

template <class Kind, auto Getter, auto Setter, bool Tweened>
struct Operations {
  using Owner = typename RowOwner<Getter, Setter>::Owner;
  static constexpr bool kReadOnly = RowOwner<Getter, Setter>::kReadOnly;

  static std::string Get(const UIPropertyReceiver& receiver) {
    const Owner* owner = dynamic_cast<const Owner*>(&receiver);
    if (!owner) return std::string();
    // A getter that rebuilds a cached form of its value is not const.
    if constexpr (std::is_invocable_v<decltype(Getter), const Owner&>)
      return Kind::Write((owner->*Getter)());
    else
      return Kind::Write((const_cast<Owner*>(owner)->*Getter)());
  }
  static void Set(UIPropertyReceiver& receiver, const std::string& text) {
    if constexpr (!kReadOnly) {
      // Whoever hands the text over (a file, a style, a storyboard, data
      // exchange), no number that is none reaches the setter.
      if constexpr (Refusing<Kind>::value)
        if (Kind::Refuses(text)) return;
      if (Owner* owner = dynamic_cast<Owner*>(&receiver)) (owner->*Setter)(Kind::Read(text));
    }
  }
  static std::string Interpolate(const std::string& from, const std::string& to, float t) {
    return Kind::Write(Kind::Blend(Kind::Read(from), Kind::Read(to), t));
  }
  template <class K, class = void>
  struct Checked : std::false_type {};
  template <class K>
  struct Checked<K, std::void_t<decltype(&K::Reads)>> : std::true_type {};

  static constexpr UIPropertyOps Make() {
    UIPropertyOps ops{&Get, nullptr, nullptr, Kind::kName};
    if constexpr (!kReadOnly) ops.set = &Set;
    if constexpr (Tweened) ops.interpolate = &Interpolate;
    if constexpr (Checked<Kind>::value) {
      ops.reads = &Kind::Reads;
      ops.form = Kind::kForm;
    }
    if constexpr (Refusing<Kind>::value) {
      ops.refuses = &Kind::Refuses;
      ops.finiteForm = Kind::kFiniteForm;
    }
    return ops;
  }
};

template <class Kind, auto Getter, auto Setter, bool Tweened>
inline constexpr UIPropertyOps kOperations = Operations<Kind, Getter, Setter, Tweened>::Make();

// Warns, at the script's line, that the script gave the attribute `name`
// of `owner` a number that is none (`given`, in the kind's text), not of
// the form `form`, and that it keeps `kept`.
void WarnScriptNumber(const UIPropertySet& owner, const char* name, const std::string& given, const char* form,
                      const std::string& kept);

template <class C, class R, class A>
A SetterArgument(R (C::*)(A));
inline bool IsFiniteValue(float value) { return std::isfinite(value); }
template <class V>
auto IsFiniteValue(const V& value) -> decltype(value.IsFinite()) {
  return value.IsFinite();
}

// Whether a row's setter takes a whole number (not a truth value).
template <auto Setter, bool kReadOnly>
constexpr bool TakesWholeNumber() {
  if constexpr (kReadOnly) {
    return false;
  } else {
    using Value = std::decay_t<decltype(SetterArgument(Setter))>;
    return std::is_integral_v<Value> && !std::is_same_v<Value, bool>;
  }
}

// The setter a script's assignment calls. A row of numbers takes a finite
// one only, as its texts: a NaN or an infinity (0/0, 1e39 narrowed to a
// float) is refused at the script's line and the value stays. A row of
// whole numbers takes one its type holds: a NaN, an infinity or a number
// beyond the type's range (3e12 for an int) is refused so too, where a
// cast would store 0 or a wrapped value. Other rows take the class's
// setter as it is.
// Whether a row keeps a text that its class reads (a list): a script's
// text that does not read is then named, as a layout's is.
template <class K, class = void>
struct ReadsText : std::false_type {};
template <class K>
struct ReadsText<K, std::void_t<decltype(&K::Reads)>> : std::is_same<typename K::Type, std::string> {};

// Warns, at the script's line, that the script gave the attribute `name`
// of `owner` the text `given`, not of the form `form`, and that it reads
// as `now`.
void WarnScriptText(const UIPropertySet& owner, const char* name, const std::string& given, const char* form,
                    const std::string& now);

template <class Kind, auto Getter, auto Setter>
struct ScriptSetter {
  using Owner = typename RowOwner<Getter, Setter>::Owner;
  static constexpr bool kWhole = TakesWholeNumber<Setter, RowOwner<Getter, Setter>::kReadOnly>();
  static constexpr bool kText = !RowOwner<Getter, Setter>::kReadOnly && ReadsText<Kind>::value;
  static constexpr bool kChecked = [] {
    if constexpr (RowOwner<Getter, Setter>::kReadOnly) {
      return false;
    } else if constexpr (kWhole) {
      return true;
    } else {
      return Refusing<Kind>::value;
    }
  }();
  // The attribute's name for the warning (every state registers the row
  // under the same one).
  static inline const char* ms_Name = "";

  template <class Value>
  static void Set(Owner& owner, Value value) {
    if (!IsFiniteValue(value)) {
      WarnScriptNumber(owner, ms_Name, Kind::Write(value), Kind::kFiniteForm,
                       Operations<Kind, Getter, Setter, false>::Get(owner));
      return;
    }
    (owner.*Setter)(value);
  }
  static void SetText(Owner& owner, const std::string& text) {
    // Held until what it reads as is said: the setter's handlers may let
    // the control go.
    const HandlerWalkScope<UIPropertySet> alive(owner);
    (owner.*Setter)(text);
    if (!Kind::Reads(text))
      WarnScriptText(owner, ms_Name, text, Kind::kForm, Operations<Kind, Getter, Setter, false>::Get(owner));
  }
  template <class Value>
  static void SetWhole(Owner& owner, Script::GivenNumber<Value> given) {
    // Cut toward zero, as a cast would: what must fit is the whole part.
    const double whole = std::trunc(double(given.value));
    if (!(whole >= double(std::numeric_limits<Value>::min()) && whole <= double(std::numeric_limits<Value>::max()))) {
      WarnScriptNumber(owner, ms_Name, Script::NumberText(given.value), "a whole number",
                       Operations<Kind, Getter, Setter, false>::Get(owner));
      return;
    }
    (owner.*Setter)(static_cast<Value>(whole));
  }
};

// The script attribute of a row: its getter and setter (none: read-only),
// called on the row's class.
template <class Kind, auto Getter, auto Setter>
void AddScriptAttribute(lua_State* L, Script::ClassRep* rep, const char* name) {
  using Owner = typename RowOwner<Getter, Setter>::Owner;
  using Checked = ScriptSetter<Kind, Getter, Setter>;
  Script::FunctionEntry* setter = nullptr;
  if constexpr (Checked::kText) {
    Checked::ms_Name = name;
    setter = Script::MakeEntry<Owner>(rep->state, &Checked::SetText);
  } else if constexpr (Checked::kWhole) {
    Checked::ms_Name = name;
    using Value = std::decay_t<decltype(SetterArgument(Setter))>;
    setter = Script::MakeEntry<Owner>(rep->state, &Checked::template SetWhole<Value>);
  } else if constexpr (Checked::kChecked) {
    Checked::ms_Name = name;
    setter = Script::MakeEntry<Owner>(rep->state, &Checked::template Set<decltype(SetterArgument(Setter))>);
  } else if constexpr (!RowOwner<Getter, Setter>::kReadOnly) {
    setter = Script::MakeEntry<Owner>(rep->state, Setter);
  }
  Script::AddProperty(L, rep, name, Script::MakeEntry<Owner>(rep->state, Getter), setter);
}

}  // namespace UIValueDetail

// The value operations of a row: Get writes what the getter gives in the
// kind's text form, Set reads the text by the kind's rule and hands it to
// the setter (nullptr: a read-only row, which takes nothing), and
// Interpolation steps to the target text at the key frame...
template <class Kind, auto Getter, auto Setter>
inline constexpr const UIPropertyOps& UIValueOps = UIValueDetail::kOperations<Kind, Getter, Setter, false>;
// ... or, for a row that storyboards tween, reads both texts, blends them by
// the kind's Blend at t and writes the result.
template <class Kind, auto Getter, auto Setter>
inline constexpr const UIPropertyOps& UITweenOps = UIValueDetail::kOperations<Kind, Getter, Setter, true>;

template <class Kind, auto Getter, auto Setter, bool Tweened>
void UIDeclaredProperty<Kind, Getter, Setter, Tweened>::AddScriptAttribute(lua_State* L, Script::ClassRep* rep,
                                                                           const char* name) {
  UIValueDetail::AddScriptAttribute<Kind, Getter, Setter>(L, rep, name);
}

// A declared property's handle gives its row the operations its type names.
template <class Kind, auto Getter, auto Setter, bool Tweened>
UIDeclaredProperty<Kind, Getter, Setter, Tweened>::UIDeclaredProperty(UIDeclaration& declaration, const char* name)
    : UIPropertyHandle(declaration, name, UIValueDetail::kOperations<Kind, Getter, Setter, Tweened>,
                       &UIValueDetail::AddScriptAttribute<Kind, Getter, Setter>) {}
template <class Kind, auto Getter, auto Setter, bool Tweened>
UIDeclaredProperty<Kind, Getter, Setter, Tweened>::UIDeclaredProperty(UIDeclaration& declaration, const char* name,
                                                                      const char* scriptName)
    : UIPropertyHandle(declaration, name, UIValueDetail::kOperations<Kind, Getter, Setter, Tweened>,
                       scriptName ? &UIValueDetail::AddScriptAttribute<Kind, Getter, Setter> : nullptr, scriptName) {}
template <class Kind, auto Getter, auto Setter, bool Tweened>
UIDeclaredProperty<Kind, Getter, Setter, Tweened>::UIDeclaredProperty(UIDeclaration& declaration, const char* name,
                                                                      const UIRowText& row)
    : UIDeclaredProperty(declaration, name) {
  Bring(Kind::kName, row);
}

}  // namespace Glimmet
