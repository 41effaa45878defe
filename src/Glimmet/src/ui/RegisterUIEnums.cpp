// The enumeration classes: integer constants under the enumerations' names,
// so that scripts write Visibility.Hidden for 2. Their text forms in layout
// files are the converters' business, not these names.
#include "GlimmetFont.h"
#include "GlimmetParticleSystem.h"
#include "GlimmetUIEnums.h"
#include "RegisterEngineBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

// PixelFormat joins this list, at its place, with the images.
void RegisterUIEnums(lua_State* L) {
  using Script::Class;
  Class<DDXTYPE>(L, "DDXTYPE")
      .Enum("DDX_CHAR", DDXTYPE::DDX_CHAR)
      .Enum("DDX_SHORT", DDXTYPE::DDX_SHORT)
      .Enum("DDX_INT", DDXTYPE::DDX_INT)
      .Enum("DDX_BOOL", DDXTYPE::DDX_BOOL)
      .Enum("DDX_STRING", DDXTYPE::DDX_STRING)
      .Enum("DDX_FLOAT", DDXTYPE::DDX_FLOAT)
      .Enum("DDX_SIZE", DDXTYPE::DDX_SIZE);
  Class<FontStyle>(L, "FontStyle")
      .Enum("NONE", FontStyle::NONE)
      .Enum("BOLD", FontStyle::BOLD)
      .Enum("ITALIC", FontStyle::ITALIC)
      .Enum("UNDERLINE", FontStyle::UNDERLINE)
      .Enum("STROKE", FontStyle::STROKE)
      .Enum("SHADOW", FontStyle::SHADOW);
  Class<Visibility>(L, "Visibility")
      .Enum("Visible", Visibility::Visible)
      .Enum("Collapsed", Visibility::Collapsed)
      .Enum("Hidden", Visibility::Hidden);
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
