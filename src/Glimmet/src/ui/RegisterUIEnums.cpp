// The enumeration classes: integer constants under the enumerations' names,
// so that scripts write Visibility.Hidden for 2. Their text forms in layout
// files are the converters' business, not these names.
#include <iterator>

#include "GlimmetFont.h"
#include "GlimmetParticleSystem.h"
#include "GlimmetPixelFormat.h"
#include "GlimmetUIEnums.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

// A pixel format as scripts name it, the value they have always read, and
// the engine's own format of that name.
#define GLIMMET_PIXEL_FORMAT(NAME, VALUE) \
  Script::Constant { #NAME, VALUE, NAME }

// The 42 formats, PF_COUNT and the seven names scripts also know (the BYTE_
// forms name the bytes in memory, the others the bits of a little-endian
// word: PF_BYTE_RGB is PF_B8G8R8).
constexpr Script::Constant kPixelFormats[] = {
    GLIMMET_PIXEL_FORMAT(PF_UNKNOWN, 0),
    GLIMMET_PIXEL_FORMAT(PF_L8, 1),
    GLIMMET_PIXEL_FORMAT(PF_BYTE_L, 1),
    GLIMMET_PIXEL_FORMAT(PF_L16, 2),
    GLIMMET_PIXEL_FORMAT(PF_SHORT_L, 2),
    GLIMMET_PIXEL_FORMAT(PF_A8, 3),
    GLIMMET_PIXEL_FORMAT(PF_BYTE_A, 3),
    GLIMMET_PIXEL_FORMAT(PF_A4L4, 4),
    GLIMMET_PIXEL_FORMAT(PF_BYTE_LA, 5),
    GLIMMET_PIXEL_FORMAT(PF_R5G6B5, 6),
    GLIMMET_PIXEL_FORMAT(PF_B5G6R5, 7),
    GLIMMET_PIXEL_FORMAT(PF_R3G3B2, 31),
    GLIMMET_PIXEL_FORMAT(PF_A4R4G4B4, 8),
    GLIMMET_PIXEL_FORMAT(PF_A1R5G5B5, 9),
    GLIMMET_PIXEL_FORMAT(PF_R8G8B8, 10),
    GLIMMET_PIXEL_FORMAT(PF_B8G8R8, 11),
    GLIMMET_PIXEL_FORMAT(PF_A8R8G8B8, 12),
    GLIMMET_PIXEL_FORMAT(PF_A8B8G8R8, 13),
    GLIMMET_PIXEL_FORMAT(PF_B8G8R8A8, 14),
    GLIMMET_PIXEL_FORMAT(PF_R8G8B8A8, 28),
    GLIMMET_PIXEL_FORMAT(PF_X8R8G8B8, 26),
    GLIMMET_PIXEL_FORMAT(PF_X8B8G8R8, 27),
    GLIMMET_PIXEL_FORMAT(PF_BYTE_RGB, 11),
    GLIMMET_PIXEL_FORMAT(PF_BYTE_BGR, 10),
    GLIMMET_PIXEL_FORMAT(PF_BYTE_BGRA, 12),
    GLIMMET_PIXEL_FORMAT(PF_BYTE_RGBA, 13),
    GLIMMET_PIXEL_FORMAT(PF_A2R10G10B10, 15),
    GLIMMET_PIXEL_FORMAT(PF_A2B10G10R10, 16),
    GLIMMET_PIXEL_FORMAT(PF_DXT1, 17),
    GLIMMET_PIXEL_FORMAT(PF_DXT2, 18),
    GLIMMET_PIXEL_FORMAT(PF_DXT3, 19),
    GLIMMET_PIXEL_FORMAT(PF_DXT4, 20),
    GLIMMET_PIXEL_FORMAT(PF_DXT5, 21),
    GLIMMET_PIXEL_FORMAT(PF_FLOAT16_R, 32),
    GLIMMET_PIXEL_FORMAT(PF_FLOAT16_RGB, 22),
    GLIMMET_PIXEL_FORMAT(PF_FLOAT16_RGBA, 23),
    GLIMMET_PIXEL_FORMAT(PF_FLOAT32_R, 33),
    GLIMMET_PIXEL_FORMAT(PF_FLOAT32_RGB, 24),
    GLIMMET_PIXEL_FORMAT(PF_FLOAT32_RGBA, 25),
    GLIMMET_PIXEL_FORMAT(PF_FLOAT16_GR, 35),
    GLIMMET_PIXEL_FORMAT(PF_FLOAT32_GR, 36),
    GLIMMET_PIXEL_FORMAT(PF_DEPTH, 29),
    GLIMMET_PIXEL_FORMAT(PF_SHORT_RGBA, 30),
    GLIMMET_PIXEL_FORMAT(PF_SHORT_GR, 34),
    GLIMMET_PIXEL_FORMAT(PF_SHORT_RGB, 37),
    GLIMMET_PIXEL_FORMAT(PF_PVRTC_RGB2, 38),
    GLIMMET_PIXEL_FORMAT(PF_PVRTC_RGBA2, 39),
    GLIMMET_PIXEL_FORMAT(PF_PVRTC_RGB4, 40),
    GLIMMET_PIXEL_FORMAT(PF_PVRTC_RGBA4, 41),
    GLIMMET_PIXEL_FORMAT(PF_COUNT, 42),
};
#undef GLIMMET_PIXEL_FORMAT
// Each row holds a value written by hand beside the engine's enumerator of the same name, and this
// compares the two while compiling; a negative result means that no row disagrees. For instance
// PF_BYTE_RGB is written as 11, so the build stops if the engine's PF_BYTE_RGB becomes another
// number, before scripts could read a changed value.
static_assert(Script::FirstDisagreement(kPixelFormats) < 0, "a pixel format differs from the engine's");
// With PF_COUNT at 42 the table must have 42 + 1 + 7 = 50 rows. The seven aliases are PF_BYTE_L,
// PF_SHORT_L, PF_BYTE_A and the four PF_BYTE_ names for RGB, BGR, BGRA and RGBA. A format added to
// the engine raises PF_COUNT, so it needs its own row here and a new number in the PF_COUNT row; a
// further alias needs the 7 raised.
static_assert(std::size(kPixelFormats) == PF_COUNT + 1 + 7, "every format, PF_COUNT and the seven aliases");

}  // namespace

// Apart from the pixel formats, the constants take their numbers straight from the engine's
// enumerators, so a renumbered enumeration reaches scripts without an edit here. None of these
// classes has a base or a constructor.
void RegisterUIEnums(lua_State* L) {
  using Script::Class;
  // Aliases arrive as plain equal integers: PixelFormat.PF_BYTE_BGRA and PixelFormat.PF_A8R8G8B8
  // both read 12, so a script cannot tell afterwards which name was used.
  Class<PixelFormat>(L, "PixelFormat").Constants(kPixelFormats);
  // In each Enum line the compiler checks the enumerator but not the string beside it. A
  // misspelled string would still build and leave scripts with a wrongly named constant, so keep
  // the two spellings equal.
  Class<DDXTYPE>(L, "DDXTYPE")
      .Enum("DDX_CHAR", DDXTYPE::DDX_CHAR)
      .Enum("DDX_SHORT", DDXTYPE::DDX_SHORT)
      .Enum("DDX_INT", DDXTYPE::DDX_INT)
      .Enum("DDX_BOOL", DDXTYPE::DDX_BOOL)
      .Enum("DDX_STRING", DDXTYPE::DDX_STRING)
      .Enum("DDX_FLOAT", DDXTYPE::DDX_FLOAT)
      .Enum("DDX_SIZE", DDXTYPE::DDX_SIZE);
  // These names are in capitals, unlike those of the other small enumerations, and Lua is
  // case-sensitive: FontStyle.NONE is a different name from the None of DockType or Alignment.
  Class<FontStyle>(L, "FontStyle")
      .Enum("NONE", FontStyle::NONE)
      .Enum("BOLD", FontStyle::BOLD)
      .Enum("ITALIC", FontStyle::ITALIC)
      .Enum("UNDERLINE", FontStyle::UNDERLINE)
      .Enum("STROKE", FontStyle::STROKE)
      .Enum("SHADOW", FontStyle::SHADOW);
  // The order of these lines does not set the numbers, which come from the enumerators. Reordering
  // them changes no value that scripts read.
  Class<Visibility>(L, "Visibility")
      .Enum("Visible", Visibility::Visible)
      .Enum("Collapsed", Visibility::Collapsed)
      .Enum("Hidden", Visibility::Hidden);
  // One class holds both axes, told apart by the H_ and V_ prefixes. UIControl's Horizontal and
  // Vertical properties exchange their values with scripts as these constants.
  Class<ControlLayout>(L, "ControlLayout")
      .Enum("H_LEFT", ControlLayout::H_LEFT)
      .Enum("H_RIGHT", ControlLayout::H_RIGHT)
      .Enum("H_CENTER", ControlLayout::H_CENTER)
      .Enum("H_STRETCH", ControlLayout::H_STRETCH)
      .Enum("V_TOP", ControlLayout::V_TOP)
      .Enum("V_BOTTOM", ControlLayout::V_BOTTOM)
      .Enum("V_CENTER", ControlLayout::V_CENTER)
      .Enum("V_STRETCH", ControlLayout::V_STRETCH);
  Class<Orientation>(L, "Orientation")
      .Enum("Vertical", Orientation::Vertical)
      .Enum("Horizontal", Orientation::Horizontal);
  // Left, Right, Top, Bottom and None also appear in DockType. The names do not clash because each
  // belongs to its own class, but their numbers need not match, so a constant of one should not
  // stand in for the other.
  Class<Alignment>(L, "Alignment")
      .Enum("Left", Alignment::Left)
      .Enum("Right", Alignment::Right)
      .Enum("Center", Alignment::Center)
      .Enum("Top", Alignment::Top)
      .Enum("Bottom", Alignment::Bottom)
      .Enum("None", Alignment::None);
  Class<DockType>(L, "DockType")
      .Enum("Left", DockType::Left)
      .Enum("Right", DockType::Right)
      .Enum("Top", DockType::Top)
      .Enum("Bottom", DockType::Bottom)
      .Enum("None", DockType::None);
  Class<MenuItemRole>(L, "MenuItemRole")
      .Enum("TopLevelItem", MenuItemRole::TopLevelItem)
      .Enum("TopLevelHeader", MenuItemRole::TopLevelHeader)
      .Enum("SubMenuItem", MenuItemRole::SubMenuItem)
      .Enum("SubMenuHeader", MenuItemRole::SubMenuHeader);
  Class<ItemDirection>(L, "ItemDirection")
      .Enum("Up", ItemDirection::Up)
      .Enum("Down", ItemDirection::Down)
      .Enum("Auto", ItemDirection::Auto);
  // Covers four straight directions and two turning ones in a single enumeration.
  Class<StepOrientation>(L, "StepOrientation")
      .Enum("Left2Right", StepOrientation::Left2Right)
      .Enum("Right2Left", StepOrientation::Right2Left)
      .Enum("Top2Bottom", StepOrientation::Top2Bottom)
      .Enum("Bottom2Top", StepOrientation::Bottom2Top)
      .Enum("Clockwise", StepOrientation::Clockwise)
      .Enum("CounterClockwise", StepOrientation::CounterClockwise);
  Class<InterpolationType>(L, "InterpolationType")
      .Enum("None", InterpolationType::None)
      .Enum("Spline", InterpolationType::Spline);
  Class<ParticlePosType>(L, "ParticlePosType")
      .Enum("World", ParticlePosType::World)
      .Enum("Relative", ParticlePosType::Relative)
      .Enum("Free", ParticlePosType::Free);
  // Every pairing of three vertical places (Top, Middle, Bottom) with four horizontal forms (Left,
  // Center, Right, Justified) has its own constant, 3 x 4 = 12 in all. A script therefore picks
  // one name and does not combine two.
  Class<TextFormat>(L, "TextFormat")
      .Enum("TopLeft", TextFormat::TopLeft)
      .Enum("TopCenter", TextFormat::TopCenter)
      .Enum("TopRight", TextFormat::TopRight)
      .Enum("TopJustified", TextFormat::TopJustified)
      .Enum("MiddleLeft", TextFormat::MiddleLeft)
      .Enum("MiddleCenter", TextFormat::MiddleCenter)
      .Enum("MiddleRight", TextFormat::MiddleRight)
      .Enum("MiddleJustified", TextFormat::MiddleJustified)
      .Enum("BottomLeft", TextFormat::BottomLeft)
      .Enum("BottomCenter", TextFormat::BottomCenter)
      .Enum("BottomRight", TextFormat::BottomRight)
      .Enum("BottomJustified", TextFormat::BottomJustified);
}

}  // namespace Glimmet
