/*
 * Keeps a constant table of names and packed colours and builds one brush per row from it. A row's
 * position is its index in every lookup, so name, value and brush of one index belong together.
 * The brushes are made together when one is first asked for, and their addresses then stay fixed
 * for the rest of the run. Recognising a named colour relies on that, since it compares addresses
 * and not colours.
 */
#include "GlimmetNamedColors.h"

#include <deque>

#include "GlimmetBrush.h"

namespace Glimmet {

namespace {

// One row of the table below. The table's length is fixed by kCount: a row too many does not
// compile, while a row too few leaves a last entry with a null name and the value 0. Adding or
// removing a colour therefore means changing kCount as well, and an inserted row shifts the index
// of each row after it.
struct NamedColor {
  const char* name;
  // Blue stands above green and red, the reverse of the usual web notation. CornflowerBlue,
  // 0xffed9564, is alpha 255, blue 237, green 149 and red 100. Transparent is white with alpha 0.
  uint32_t value;
};

// The CSS keywords have their sRGB values but for DarkSeaGreen, whose blue
// is 139; the system colours are those of the classic desktop scheme.
constexpr NamedColor kColors[NamedColors::kCount] = {
    {"SelectedBrush", 0xff8f0000u},
    {"ActiveBorder", 0xffc8d0d4u},
    {"ActiveCaption", 0xffe35400u},
    {"ActiveCaptionText", 0xffffffffu},
    {"AliceBlue", 0xfffff8f0u},
    {"AntiqueWhite", 0xffd7ebfau},
    {"AppWorkspace", 0xff808080u},
    {"Aqua", 0xffffff00u},
    {"Aquamarine", 0xffd4ff7fu},
    {"Azure", 0xfffffff0u},
    {"Beige", 0xffdcf5f5u},
    {"Bisque", 0xffc4e4ffu},
    {"Black", 0xff000000u},
    {"BlanchedAlmond", 0xffcdebffu},
    {"Blue", 0xffff0000u},
    {"BlueViolet", 0xffe22b8au},
    {"Brown", 0xff2a2aa5u},
    {"BurlyWood", 0xff87b8deu},
    {"ButtonFace", 0xffd8e9ecu},
    {"ButtonHighlight", 0xffffffffu},
    {"ButtonShadow", 0xff99a8acu},
    {"CadetBlue", 0xffa09e5fu},
    {"Chartreuse", 0xff00ff7fu},
    {"Chocolate", 0xff1e69d2u},
    {"Control", 0xffd8e9ecu},
    {"ControlDark", 0xff99a8acu},
    {"ControlDarkDark", 0xff646f71u},
    {"ControlLight", 0xffe2eff1u},
    {"ControlLightLight", 0xffffffffu},
    {"ControlText", 0xffffffffu},
    {"Coral", 0xff507fffu},
    {"CornflowerBlue", 0xffed9564u},
    {"Cornsilk", 0xffdcf8ffu},
    {"Crimson", 0xff3c14dcu},
    {"Cyan", 0xffffff00u},
    {"DarkBlue", 0xff8b0000u},
    {"DarkCyan", 0xff8b8b00u},
    {"DarkGoldenrod", 0xff0b86b8u},
    {"DarkGray", 0xffa9a9a9u},
    {"DarkGreen", 0xff006400u},
    {"DarkKhaki", 0xff6bb7bdu},
    {"DarkMagenta", 0xff8b008bu},
    {"DarkOliveGreen", 0xff2f6b55u},
    {"DarkOrange", 0xff008cffu},
    {"DarkOrchid", 0xffcc3299u},
    {"DarkRed", 0xff00008bu},
    {"DarkSalmon", 0xff7a96e9u},
    {"DarkSeaGreen", 0xff8bbc8fu},
    {"DarkSlateBlue", 0xff8b3d48u},
    {"DarkSlateGray", 0xff4f4f2fu},
    {"DarkTurquoise", 0xffd1ce00u},
    {"DarkViolet", 0xffd30094u},
    {"DeepPink", 0xff9314ffu},
    {"DeepSkyBlue", 0xffffbf00u},
    {"Desktop", 0xff000000u},
    {"DimGray", 0xff696969u},
    {"DodgerBlue", 0xffff901eu},
    {"Firebrick", 0xff2222b2u},
    {"FloralWhite", 0xfff0faffu},
    {"ForestGreen", 0xff228b22u},
    {"Fuchsia", 0xffff00ffu},
    {"Gainsboro", 0xffdcdcdcu},
    {"GhostWhite", 0xfffff8f8u},
    {"Gold", 0xff00d7ffu},
    {"Goldenrod", 0xff20a5dau},
    {"GradientActiveCaption", 0xffff953du},
    {"GradientInactiveCaption", 0xffebb99du},
    {"Gray", 0xff808080u},
    {"GrayText", 0xff99a8acu},
    {"Green", 0xff008000u},
    {"GreenYellow", 0xff2fffadu},
    {"Highlight", 0xffc56a31u},
    {"HighlightText", 0xffffffffu},
    {"Honeydew", 0xfff0fff0u},
    {"HotPink", 0xffb469ffu},
    {"HotTrack", 0xff800000u},
    {"InactiveBorder", 0xffc8d0d4u},
    {"InactiveCaption", 0xffdf967au},
    {"InactiveCaptionText", 0xfff8e4d8u},
    {"IndianRed", 0xff5c5ccdu},
    {"Indigo", 0xff82004bu},
    {"Info", 0xffe1ffffu},
    {"InfoText", 0xff000000u},
    {"Ivory", 0xfff0ffffu},
    {"Khaki", 0xff8ce6f0u},
    {"Lavender", 0xfffae6e6u},
    {"LavenderBlush", 0xfff5f0ffu},
    {"LawnGreen", 0xff00fc7cu},
    {"LemonChiffon", 0xffcdfaffu},
    {"LightBlue", 0xffe6d8adu},
    {"LightCoral", 0xff8080f0u},
    {"LightCyan", 0xffffffe0u},
    {"LightGoldenrodYellow", 0xffd2fafau},
    {"LightGray", 0xffd3d3d3u},
    {"LightGreen", 0xff90ee90u},
    {"LightPink", 0xffc1b6ffu},
    {"LightSalmon", 0xff7aa0ffu},
    {"LightSeaGreen", 0xffaab220u},
    {"LightSkyBlue", 0xffface87u},
    {"LightSlateGray", 0xff998877u},
    {"LightSteelBlue", 0xffdec4b0u},
    {"LightYellow", 0xffe0ffffu},
    {"Lime", 0xff00ff00u},
    {"LimeGreen", 0xff32cd32u},
    {"Linen", 0xffe6f0fau},
    {"Magenta", 0xffff00ffu},
    {"Maroon", 0xff000080u},
    {"MediumAquamarine", 0xffaacd66u},
    {"MediumBlue", 0xffcd0000u},
    {"MediumOrchid", 0xffd355bau},
    {"MediumPurple", 0xffdb7093u},
    {"MediumSeaGreen", 0xff71b33cu},
    {"MediumSlateBlue", 0xffee687bu},
    {"MediumSpringGreen", 0xff9afa00u},
    {"MediumTurquoise", 0xffccd148u},
    {"MediumVioletRed", 0xff8515c7u},
    {"Menu", 0xffffffffu},
    {"MenuBar", 0xffd8e9ecu},
    {"MenuHighlight", 0xffc56a31u},
    {"MenuText", 0xff000000u},
    {"MidnightBlue", 0xff701919u},
    {"MintCream", 0xfffafff5u},
    {"MistyRose", 0xffe1e4ffu},
    {"Moccasin", 0xffb5e4ffu},
    {"NavajoWhite", 0xffaddeffu},
    {"Navy", 0xff800000u},
    {"OldLace", 0xffe6f5fdu},
    {"Olive", 0xff008080u},
    {"OliveDrab", 0xff238e6bu},
    {"Orange", 0xff00a5ffu},
    {"OrangeRed", 0xff0045ffu},
    {"Orchid", 0xffd670dau},
    {"PaleGoldenrod", 0xffaae8eeu},
    {"PaleGreen", 0xff98fb98u},
    {"PaleTurquoise", 0xffeeeeafu},
    {"PaleVioletRed", 0xff9370dbu},
    {"PapayaWhip", 0xffd5efffu},
    {"PeachPuff", 0xffb9daffu},
    {"Peru", 0xff3f85cdu},
    {"Pink", 0xffcbc0ffu},
    {"Plum", 0xffdda0ddu},
    {"PowderBlue", 0xffe6e0b0u},
    {"Purple", 0xff800080u},
    {"Red", 0xff0000ffu},
    {"RosyBrown", 0xff8f8fbcu},
    {"RoyalBlue", 0xffe16941u},
    {"SaddleBrown", 0xff13458bu},
    {"Salmon", 0xff7280fau},
    {"SandyBrown", 0xff60a4f4u},
    {"ScrollBar", 0xffc8d0d4u},
    {"SeaGreen", 0xff578b2eu},
    {"SeaShell", 0xffeef5ffu},
    {"Sienna", 0xff2d52a0u},
    {"Silver", 0xffc0c0c0u},
    {"SkyBlue", 0xffebce87u},
    {"SlateBlue", 0xffcd5a6au},
    {"SlateGray", 0xff908070u},
    {"Snow", 0xfffafaffu},
    {"SpringGreen", 0xff7fff00u},
    {"SteelBlue", 0xffb48246u},
    {"Tan", 0xff8cb4d2u},
    {"Teal", 0xff808000u},
    {"Thistle", 0xffd8bfd8u},
    {"Tomato", 0xff4763ffu},
    {"Transparent", 0x00ffffffu},
    {"Turquoise", 0xffd0e040u},
    {"Violet", 0xffee82eeu},
    {"Wheat", 0xffb3def5u},
    {"White", 0xffffffffu},
    {"WhiteSmoke", 0xfff5f5f5u},
    {"Window", 0xffffffffu},
    {"WindowFrame", 0xff000000u},
    {"WindowText", 0xff000000u},
    {"Yellow", 0xff00ffffu},
    {"YellowGreen", 0xff32cd9au},
};

}  // namespace

// The index is not checked and must be below kCount. The text is a string literal, so the pointer
// stays valid for the whole run.
const char* NamedColors::Name(size_t index) { return kColors[index].name; }

// Reads the table alone and makes no brush; the same limit on the index holds.
uint32_t NamedColors::Value(size_t index) { return kColors[index].value; }

SolidColorBrush& NamedColors::Brush(size_t index) {
  // A local static is initialised once, on the first call, even if several threads arrive
  // together. Only the pointer is static: the container it points to is not destroyed at exit, so
  // the brushes outlast the destructors of other static objects.
  static std::deque<SolidColorBrush>* const brushes = [] {
    // A deque builds each brush in place and moves none when it grows at the end, so the
    // references handed out stay valid.
    auto* made = new std::deque<SolidColorBrush>;
    // Walks the table in row order, which makes a brush's place in the deque equal to its row.
    for (const NamedColor& color : kColors)
      made->emplace_back(color.name, Corvane::QuadColor(Corvane::Color(color.value)), SolidColorBrush::StaticLifetime());
    return made;
  }();
  return (*brushes)[index];
}

// Tests identity: a separate brush with the same colour is not a named one. Aqua and Cyan share a
// value but are two brushes, and each is recognised by its own address. The pointer has to be the
// address of the SolidColorBrush object itself, since a void pointer carries no type to adjust by.
// Null matches nothing.
bool NamedColors::IsNamedColor(const void* object) {
  // A linear search over the rows; the first call also builds the brushes if none was asked for
  // before.
  for (size_t i = 0; i < kCount; ++i)
    if (object == static_cast<const void*>(&Brush(i))) return true;
  return false;
}

}  // namespace Glimmet
