/*
 * Turns the words of user interface text into enum values, numbers and resources, and back again.
 * Each enum has a table of name and value pairs that Read and Write search from either side, with
 * the fallback supplied by the calling converter. Numbers are parsed by converters defined
 * elsewhere and then stripped of NaN and infinity. Resource references are split into group and
 * name and looked up through UIServices, so they resolve only while that instance exists. Unknown
 * input leads to a fallback or null here, without a report to the caller.
 */
#include "GlimmetConverter.h"

#include <cmath>

#include "CorvaneResourceGroup.h"
#include "CorvaneWarning.h"
#include "GlimmetBrush.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetUIServices.h"

namespace Glimmet {

namespace {

// The group name that String2Resource sends to the system group instead of looking it up among the
// named groups.
const char* const kSystemGroupName = "GlimmetSystem";

// One row of a conversion table. Its text is the exact word in the user interface's files, so
// renaming one changes what is read and what is written.
struct Name {
  const char* text;
  int value;
};

// The match is exact and case matters: "left" does not find "Left" and gives the fallback. N comes
// from the array itself, so a new row is searched without a count to update.
template <size_t N>
int Read(const Name (&names)[N], const std::string& text, int fallback) {
  for (const Name& n : names)
    if (text == n.text) return n.value;
  return fallback;
}

// The first row with the value wins, so where two names share a value their order decides which
// one is written.
template <size_t N>
std::string Write(const Name (&names)[N], int value, const char* fallback) {
  for (const Name& n : names)
    if (n.value == value) return n.text;
  return fallback;
}

const Name kVisibility[] = {{"Visible", Visibility::Visible},
                            {"Collapsed", Visibility::Collapsed},
                            {"Hidden", Visibility::Hidden}};
// Horizontal and vertical layouts both know "Center" and "Stretch" but map them to values of
// different enums, hence a table for each axis.
const Name kHorizontal[] = {{"Left", ControlLayout::H_LEFT},
                            {"Right", ControlLayout::H_RIGHT},
                            {"Center", ControlLayout::H_CENTER},
                            {"Stretch", ControlLayout::H_STRETCH}};
const Name kVertical[] = {{"Top", ControlLayout::V_TOP},
                          {"Bottom", ControlLayout::V_BOTTOM},
                          {"Center", ControlLayout::V_CENTER},
                          {"Stretch", ControlLayout::V_STRETCH}};
// One table for both axes, unlike the layouts above: "Center" is a single value here, whichever
// axis the user of it has in mind.
const Name kAlignment[] = {{"Left", Alignment::Left},     {"Right", Alignment::Right},
                           {"Center", Alignment::Center}, {"Top", Alignment::Top},
                           {"Bottom", Alignment::Bottom}, {"None", Alignment::None}};
const Name kDockType[] = {{"Left", DockType::Left},
                          {"Right", DockType::Right},
                          {"Top", DockType::Top},
                          {"Bottom", DockType::Bottom},
                          {"None", DockType::None}};
const Name kOrientation[] = {{"Vertical", Orientation::Vertical}, {"Horizontal", Orientation::Horizontal}};
const Name kMenuItemRole[] = {{"TopLevelItem", MenuItemRole::TopLevelItem},
                              {"TopLevelHeader", MenuItemRole::TopLevelHeader},
                              {"SubMenuItem", MenuItemRole::SubMenuItem},
                              {"SubMenuHeader", MenuItemRole::SubMenuHeader}};
const Name kItemDirection[] = {{"Up", ItemDirection::Up}, {"Down", ItemDirection::Down}, {"Auto", ItemDirection::Auto}};
const Name kStepOrientation[] = {{"Left2Right", StepOrientation::Left2Right},
                                 {"Right2Left", StepOrientation::Right2Left},
                                 {"Top2Bottom", StepOrientation::Top2Bottom},
                                 {"Bottom2Top", StepOrientation::Bottom2Top},
                                 {"Clockwise", StepOrientation::Clockwise},
                                 {"CounterClockwise", StepOrientation::CounterClockwise}};
const Name kTextFormat[] = {{"TopLeft", TextFormat::TopLeft},
                            {"TopCenter", TextFormat::TopCenter},
                            {"TopRight", TextFormat::TopRight},
                            {"TopJustified", TextFormat::TopJustified},
                            {"MiddleLeft", TextFormat::MiddleLeft},
                            {"MiddleCenter", TextFormat::MiddleCenter},
                            {"MiddleRight", TextFormat::MiddleRight},
                            {"MiddleJustified", TextFormat::MiddleJustified},
                            {"BottomLeft", TextFormat::BottomLeft},
                            {"BottomCenter", TextFormat::BottomCenter},
                            {"BottomRight", TextFormat::BottomRight},
                            {"BottomJustified", TextFormat::BottomJustified}};
const Name kInterpolationType[] = {{"None", InterpolationType::None}, {"Spline", InterpolationType::Spline}};
// Reading knows three names for the integer type; writing gives one.
const Name kDDXTypeRead[] = {{"Int", DDXTYPE::DDX_INT},       {"UInt", DDXTYPE::DDX_INT},
                             {"Hex", DDXTYPE::DDX_INT},       {"Bool", DDXTYPE::DDX_BOOL},
                             {"String", DDXTYPE::DDX_STRING}, {"Real", DDXTYPE::DDX_FLOAT},
                             {"Size", DDXTYPE::DDX_SIZE}};
// One name for each value, so "UInt" and "Hex" do not survive a round trip: both are read as
// DDX_INT and written as "Int".
const Name kDDXTypeWrite[] = {{"Int", DDXTYPE::DDX_INT},
                              {"Bool", DDXTYPE::DDX_BOOL},
                              {"String", DDXTYPE::DDX_STRING},
                              {"Real", DDXTYPE::DDX_FLOAT},
                              {"Size", DDXTYPE::DDX_SIZE}};

}  // namespace

// The fallback is a visible control, so a misspelt word does not hide anything.
Visibility::TYPE Converter::String2Visibility(const std::string& text) {
  return Visibility::TYPE(Read(kVisibility, text, Visibility::Visible));
}
std::string Converter::Visibility2String(int value) { return Write(kVisibility, value, ""); }

ControlLayout::Horizontal Converter::String2HorizontalLayout(const std::string& text) {
  return ControlLayout::Horizontal(Read(kHorizontal, text, ControlLayout::H_LEFT));
}
std::string Converter::HorizontalLayout2String(int value) { return Write(kHorizontal, value, ""); }

ControlLayout::Vertical Converter::String2VerticalLayout(const std::string& text) {
  return ControlLayout::Vertical(Read(kVertical, text, ControlLayout::V_TOP));
}
std::string Converter::VerticalLayout2String(int value) { return Write(kVertical, value, ""); }

// An unknown word and an unknown value both end at None, so the two directions agree on the
// fallback; the dock type below does the same.
Alignment::TYPE Converter::String2Alignment(const std::string& text) {
  return Alignment::TYPE(Read(kAlignment, text, Alignment::None));
}
std::string Converter::Alignment2String(int value) { return Write(kAlignment, value, "None"); }

DockType::TYPE Converter::String2DockType(const std::string& text) {
  return DockType::TYPE(Read(kDockType, text, DockType::None));
}
std::string Converter::DockType2String(int value) { return Write(kDockType, value, "None"); }

// Only the exact word "Horizontal" gives the horizontal value; "horizontal" gives Vertical like
// any other unknown text.
Orientation::TYPE Converter::String2Orientation(const std::string& text) {
  return Orientation::TYPE(Read(kOrientation, text, Orientation::Vertical));
}
std::string Converter::Orientation2String(int value) { return Write(kOrientation, value, "Vertical"); }

// The fallback is TopLevelHeader, which is not the table's first row: the order of the rows has no
// say in it.
MenuItemRole::TYPE Converter::String2MenuItemRole(const std::string& text) {
  return MenuItemRole::TYPE(Read(kMenuItemRole, text, MenuItemRole::TopLevelHeader));
}
std::string Converter::MenuItemRole2String(int value) { return Write(kMenuItemRole, value, "TopLevelHeader"); }

// Text that is neither "Up" nor "Down" comes out as Auto, and a value outside the table is written
// as "Auto".
ItemDirection::TYPE Converter::String2ItemDirection(const std::string& text) {
  return ItemDirection::TYPE(Read(kItemDirection, text, ItemDirection::Auto));
}
std::string Converter::ItemDirection2String(int value) { return Write(kItemDirection, value, "Auto"); }

StepOrientation::TYPE Converter::String2StepOrientation(const std::string& text) {
  return StepOrientation::TYPE(Read(kStepOrientation, text, StepOrientation::Left2Right));
}
std::string Converter::StepOrientation2String(int value) { return Write(kStepOrientation, value, "Left2Right"); }

TextFormat::AlignStyle Converter::String2TextFormat(const std::string& text) {
  // Empty text and unknown text differ: the first is centred, the second falls to MiddleLeft in
  // the look-up below. Without this test, empty text would also give MiddleLeft.
  if (text.empty()) return TextFormat::MiddleCenter;
  return TextFormat::AlignStyle(Read(kTextFormat, text, TextFormat::MiddleLeft));
}
// An unknown value is written as "MiddleLeft", in step with the fallback for an unknown word and
// not with the one for empty text.
std::string Converter::TextFormat2String(int value) { return Write(kTextFormat, value, "MiddleLeft"); }

std::string Converter::InterpolationType2String(int value) { return Write(kInterpolationType, value, "None"); }

// Uses the longer table, so that all three integer names are found; an unknown name counts as an
// integer too.
DDXTYPE::TYPE Converter::String2DDXType(const std::string& text) {
  return DDXTYPE::TYPE(Read(kDDXTypeRead, text, DDXTYPE::DDX_INT));
}
std::string Converter::DDXType2String(int value) { return Write(kDDXTypeWrite, value, "Int"); }

// The eight floats are four pairs in the order L, T, R, B. The parameter is really a pointer, so
// the caller must supply all eight; the 8 is not checked. The points (0,0), (10,0), (10,5), (0,5)
// begin as "L:0.000000,0.000000 T:10.000000,0.000000". A comma parts the two numbers of a pair,
// which is why the decimal sign must stay a point in every locale.
std::string Converter::QuadPoints2String(const float p[8]) {
  // "%f" is six decimals; the core's writer keeps the C locale.
  std::string text = "L:" + Real2String(p[0], 6) + "," + Real2String(p[1], 6);
  text += " T:" + Real2String(p[2], 6) + "," + Real2String(p[3], 6);
  text += " R:" + Real2String(p[4], 6) + "," + Real2String(p[5], 6);
  text += " B:" + Real2String(p[6], 6) + "," + Real2String(p[7], 6);
  return text;
}

namespace {

// NaN and both infinities become 0; every other value passes unchanged, however large.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

// For values that go into arithmetic, where one NaN would spread to every result computed from it.
float Converter::String2FiniteReal(const std::string& text) { return Finite(String2Real(text)); }

// Each component is judged alone: a NaN x beside a y of 5 gives (0, 5), not (0, 0).
Corvane::Vector2 Converter::String2FiniteVector2(const std::string& text) {
  const Corvane::Vector2 v = String2Vector2(text);
  return Corvane::Vector2(Finite(v.x), Finite(v.y));
}

// The edges are judged one by one, so (10, 10, infinity, 50) becomes (10, 10, 0, 50) and the
// finite ones keep their values.
Corvane::Rect Converter::String2FiniteRect(const std::string& text) {
  const Corvane::Rect r = String2Rect(text);
  return Corvane::Rect(Finite(r.left), Finite(r.top), Finite(r.right), Finite(r.bottom));
}

Corvane::IResource* Converter::String2Resource(const std::string& text) {
  // The first point parts group from resource, so "Skin.Button.Up" is the resource "Button.Up" in
  // the group "Skin". A resource name may contain points, a group name may not. Text without a
  // point is no reference and gives null.
  const size_t point = text.find('.');
  if (point == std::string::npos) return nullptr;
  // The services may not exist, for instance before the user interface is set up; the reference
  // then resolves to null.
  UIServices* ui = UIServices::Instance();
  if (!ui) return nullptr;
  const std::string groupName = text.substr(0, point);
  const Corvane::ResourceGroup* group =
      groupName == kSystemGroupName ? ui->GetSystemResourceGroup() : ui->GetResourceGroup(groupName);
  // The pointer is passed on as the group gave it, and no reference is taken here: a caller that
  // keeps the resource has to take its own.
  return group ? group->GetResource(text.substr(point + 1)) : nullptr;
}

Brush* Converter::String2Brush(const std::string& text) {
  // A reference may name any resource: only a brush may be used as one.
  Corvane::IResource* resource = String2Resource(text);
  // The test of the type is what makes the static_cast valid. A reference that resolves to a
  // resource of another kind gives null, the same as one that is not found.
  return resource && resource->IsKindOf(Brush::GetStaticType()) ? static_cast<Brush*>(resource) : nullptr;
}

// Writes the brush's own ToString, not its bare name as the image and resource writers below do.
std::string Converter::Brush2String(const Brush* brush) { return brush ? brush->ToString() : std::string(); }

// The whole text is the image's name: it is not split at a point as a resource reference is.
Image* Converter::String2Image(const std::string& text) { return UIServices::ImageNamed(text); }

std::string Converter::Image2String(const Image* image) { return image ? image->GetName() : std::string(); }

// Only the name is written, without its group, so the result alone is not a reference that
// String2Resource can resolve by group.
std::string Converter::ResourceName2String(const Corvane::IResource* resource) {
  return resource ? resource->GetName() : std::string();
}

}  // namespace Glimmet
