// Converter with the text forms particular to the user interface: the names
// of its enumerations, quadrilateral points, and references to resources
// and images. The core's value forms (numbers, vectors, rectangles, colours,
// wide strings) are inherited, so one Converter serves the whole interface,
// as it serves scripts.
//
// Every reader is total: text that matches no name gives a fixed fallback,
// and names are compared exactly (case-sensitive, whole text, nothing
// trimmed). Every writer gives one of the names, or a fixed fallback for a
// value outside the enumeration.
#pragma once

#include <string>

#include "CorvaneConverter.h"
#include "GlimmetUIEnums.h"

namespace Corvane {
class IResource;
}

namespace Glimmet {

class Brush;
class Image;

class Converter : public Corvane::Converter {
 public:
  // "Visible", "Collapsed", "Hidden"; reads Visible, writes empty text
  // otherwise.
  static Visibility::TYPE String2Visibility(const std::string& text);
  static std::string Visibility2String(int value);
  // "Left", "Right", "Center", "Stretch"; reads Left, writes empty text
  // otherwise.
  static ControlLayout::Horizontal String2HorizontalLayout(const std::string& text);
  static std::string HorizontalLayout2String(int value);
  // "Top", "Bottom", "Center", "Stretch"; reads Top, writes empty text
  // otherwise.
  static ControlLayout::Vertical String2VerticalLayout(const std::string& text);
  static std::string VerticalLayout2String(int value);
  // "Left" ... "None"; None otherwise, both ways.
  static Alignment::TYPE String2Alignment(const std::string& text);
  static std::string Alignment2String(int value);
  // "Left" ... "None"; None otherwise, both ways.
  static DockType::TYPE String2DockType(const std::string& text);
  static std::string DockType2String(int value);
  // "Vertical", "Horizontal"; Vertical otherwise, both ways.
  static Orientation::TYPE String2Orientation(const std::string& text);
  static std::string Orientation2String(int value);
  // TopLevelHeader otherwise, both ways.
  static MenuItemRole::TYPE String2MenuItemRole(const std::string& text);
  static std::string MenuItemRole2String(int value);
  // "Up", "Down", "Auto"; Auto otherwise, both ways.
  static ItemDirection::TYPE String2ItemDirection(const std::string& text);
  static std::string ItemDirection2String(int value);
  // Left2Right otherwise, both ways.
  static StepOrientation::TYPE String2StepOrientation(const std::string& text);
  static std::string StepOrientation2String(int value);
  // Empty text reads MiddleCenter, any other unknown text MiddleLeft; an
  // unknown value writes "MiddleLeft".
  static TextFormat::AlignStyle String2TextFormat(const std::string& text);
  static std::string TextFormat2String(int value);
  // "Spline" for 1, "None" for anything else.
  static std::string InterpolationType2String(int value);
  // "Int", "UInt" and "Hex" read as DDX_INT, as does anything unknown;
  // DDX_CHAR, DDX_SHORT and unknown values write "Int".
  static DDXTYPE::TYPE String2DDXType(const std::string& text);
  static std::string DDXType2String(int value);

  // Readers of numbers in interface files: the core's readers, with every
  // field that reads as not a number or an infinity ("nan", "inf") taken as
  // unreadable, that is 0.
  static float String2FiniteReal(const std::string& text);
  static Corvane::Vector2 String2FiniteVector2(const std::string& text);
  static Corvane::Rect String2FiniteRect(const std::string& text);

  // "L:%f,%f T:%f,%f R:%f,%f B:%f,%f": eight values, four points.
  static std::string QuadPoints2String(const float points[8]);

  // A resource reference "Group.Name": the group before the first point, the
  // name after it (further points belong to the name). "GlimmetSystem" is
  // the user interface's system group. Null for text without a point, a
  // missing group or a missing resource.
  static Corvane::IResource* String2Resource(const std::string& text);
  // The same lookup, null unless the resource is a brush.
  static Brush* String2Brush(const std::string& text);
  // "Group.Name" of the brush (the name alone outside a group); empty text
  // for none.
  static std::string Brush2String(const Brush* brush);
  // The image of that exact name in the user interface's image group, else
  // the shared empty image: never null while the image manager exists. A
  // name of no image is warned of (UISystem::FindImage is the quiet probe).
  static Image* String2Image(const std::string& text);
  // The image's own name (no group); empty text for none.
  static std::string Image2String(const Image* image);
  // The resource's own name; empty text for none.
  static std::string ResourceName2String(const Corvane::IResource* resource);
};

}  // namespace Glimmet
