/*
 * Keeps tip colours and axis lengths in two parallel vectors, fed from semicolon-separated text,
 * and turns them into a fan of shaded triangles around the centre. A changed property marks the
 * content layer dirty, and the geometry is computed afresh when that layer is built. The two lists
 * are set separately, so their counts may differ for a while, and nothing is drawn until they
 * agree. The getters rebuild the text from the vectors, and the list setters compare against it to
 * recognise an unchanged value.
 */
#include "GlimmetCapabilityTable.h"

#include <cmath>

#include "CorvaneStringUtil.h"
#include "GlimmetConverter.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::Color;
using Corvane::Vector2;

namespace {

const char kListSeparator[] = ";";
// An empty list as text: a saver leaves an empty text out, and loading the
// layout again would bring the three default axes back.
const char kEmptyList[] = ";";
// A tip's colour before its item is read.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr size_t kDefaultAxes = 3;
constexpr float kDefaultRadius = 100.0f;
// Fewer axes make no polygon.
constexpr size_t kFewestAxes = 3;
constexpr int kRadiusDecimals = 2;

// Appends the untextured triangle p0, p1, p2 shading between c0, c1, c2.
void AddColorTriangle(RenderElementList& list, const Vector2 (&points)[3], const Color (&colours)[3]) {
  RenderElement& element = list.Append(RenderElement::ColorTriangle, nullptr);
  // An element has four corner slots and a triangle fills three of them. One slot number indexes
  // both position and colour, so this order has to match that of Positions.
  Color* slots[4] = {&element.Colors.LeftTop, &element.Colors.LeftBottom, &element.Colors.RightTop,
                     &element.Colors.RightBottom};
  for (int i = 0; i < 3; ++i) {
    const int slot = RenderElement::kTriangleSlots[i];
    element.Positions[slot] = points[i];
    *slots[slot] = colours[i];
  }
}

}  // namespace

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(CapabilityTable);

UIDeclaration CapabilityTable::ms_Declaration{"CapabilityTable"};
decltype(CapabilityTableProperty::CenterColor) CapabilityTableProperty::CenterColor{
    CapabilityTable::ms_Declaration, "CenterColor"};
decltype(CapabilityTableProperty::ColorList) CapabilityTableProperty::ColorList{
    CapabilityTable::ms_Declaration, "ColorList"};
decltype(CapabilityTableProperty::RadiusList) CapabilityTableProperty::RadiusList{
    CapabilityTable::ms_Declaration, "RadiusList"};
// Scripts read and write the first axis as a Degree, the row as a number of
// degrees: RegisterCapabilityTable writes the script form.
decltype(CapabilityTableProperty::StartAngle) CapabilityTableProperty::StartAngle{
    CapabilityTable::ms_Declaration, "StartAngle", kNotScripted};

CapabilityTable::CapabilityTable()
    : m_Colors(kDefaultAxes, Color(kOpaqueBlack)), m_Radii(kDefaultAxes, kDefaultRadius) {}

CapabilityTable::~CapabilityTable() = default;

void CapabilityTable::SetCenterColor(Color colour) {
  StoreProperty(m_CenterColor, colour, CapabilityTableProperty::CenterColor, FLAG_CONTENT_DIRTY);
}

std::string CapabilityTable::GetColorList() const {
  if (m_Colors.empty()) return kEmptyList;
  std::string list;
  for (size_t i = 0; i < m_Colors.size(); ++i) {
    if (i) list += kListSeparator;
    list += UIValue::Color::Write(m_Colors[i]);
  }
  return list;
}

void CapabilityTable::SetColorList(const std::string& list) {
  if (list == GetColorList()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  const auto items = Corvane::StringUtil::Split(list, kListSeparator);
  // The fill only sets the count, since the loop overwrites each entry. Going from three colours
  // to five leaves three radii, and the chart stays blank until RadiusList has five as well.
  if (items.size() != m_Colors.size()) m_Colors.assign(items.size(), Color(kOpaqueBlack));
  for (size_t i = 0; i < items.size(); ++i) m_Colors[i] = UIValue::Color::Read(items[i]);
  NotifyPropertyObservers(CapabilityTableProperty::ColorList);
  Flags() |= FLAG_CONTENT_DIRTY;
}

std::string CapabilityTable::GetRadiusList() const {
  if (m_Radii.empty()) return kEmptyList;
  std::string list;
  for (size_t i = 0; i < m_Radii.size(); ++i) {
    if (i) list += kListSeparator;
    list += Converter::Real2String(m_Radii[i], kRadiusDecimals);
  }
  return list;
}

void CapabilityTable::SetRadiusList(const std::string& list) {
  // The comparison is on text rounded to two decimals: with 50.004 stored, giving back the
  // reported 50.00 is no change and the finer value stays.
  if (list == GetRadiusList()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  const auto items = Corvane::StringUtil::Split(list, kListSeparator);
  if (items.size() != m_Radii.size()) m_Radii.assign(items.size(), 0.0f);
  for (size_t i = 0; i < items.size(); ++i) m_Radii[i] = Converter::String2FiniteReal(items[i]);
  NotifyPropertyObservers(CapabilityTableProperty::RadiusList);
  Flags() |= FLAG_CONTENT_DIRTY;
}

void CapabilityTable::SetStartAngle(const Corvane::Degree& given) {
  // Replaced before the comparison, because a NaN equals nothing, itself included, and would pass
  // through sine and cosine into every tip.
  const Corvane::Degree angle(std::isfinite(given.Value()) ? given.Value() : 0.0f);
  if (angle == m_StartAngle) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_StartAngle = angle;
  NotifyPropertyObservers(CapabilityTableProperty::StartAngle);
  Flags() |= FLAG_CONTENT_DIRTY;
}

void CapabilityTable::BuildContentLayer() {
  const size_t n = m_Radii.size();
  if (n != m_Colors.size() || n < kFewestAxes) return;
  const Corvane::Size& size = GetRenderSize();
  const Vector2 centre(size.width * 0.5f, size.height * 0.5f);
  const float step = 360.0f / float(n);
  std::vector<Vector2> tips(n);
  for (size_t i = 0; i < n; ++i) {
    // With three axes from -90 the angles are -90, 30 and 150 degrees. As y grows downwards, a
    // length of 100 puts the tips at (0, -100), (86.6, 50) and (-86.6, 50) from the centre.
    const float theta = (m_StartAngle + float(i) * step).ToRadian().Value();
    tips[i] = Vector2(m_Radii[i] * std::cos(theta) + centre.x, m_Radii[i] * std::sin(theta) + centre.y);
  }
  RenderElementList& list = GetRenderCache()->GetElementList(RenderCache::Content);
  // Room for n triangles beyond what the list already holds: n - 1 from the loop and one joining
  // the last tip to the first.
  list.reserve(list.size() + n);
  for (size_t i = 0; i + 1 < n; ++i)
    AddColorTriangle(list, {centre, tips[i + 1], tips[i]}, {m_CenterColor, m_Colors[i + 1], m_Colors[i]});
  AddColorTriangle(list, {centre, tips[n - 1], tips[0]}, {m_CenterColor, m_Colors[n - 1], m_Colors[0]});
}

}  // namespace Glimmet
