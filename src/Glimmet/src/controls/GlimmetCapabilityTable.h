// A radar chart of a character's abilities: axes spread evenly around the
// control's centre from StartAngle on, clockwise on screen, each with its
// length (in control units, not scaled to the control) and tip colour,
// joined into one filled polygon that shades from CenterColor at the hub to
// the tips. Lengths and colours are ";" lists; the chart is drawn only while
// both lists have the same count, at least three.
#pragma once

#include <string>
#include <vector>

#include "CorvaneAngle.h"
#include "CorvaneColor.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class CapabilityTable : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  CapabilityTable();
  ~CapabilityTable() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (CapabilityTableProperty); it raises no event
  // of its own.
  static UIDeclaration ms_Declaration;

  // The Background brush over the control.
  void BuildBackgroundLayer() override { DrawBackground(); }
  // The chart: one triangle from the hub to each pair of neighbouring tips.
  void BuildContentLayer() override;

  // --- properties ----------------------------------------------------------------------

  Corvane::Color GetCenterColor() const { return m_CenterColor; }
  void SetCenterColor(Corvane::Color colour);
  // The colours "0x%x", joined by ";"; an empty list is ";" (which reads
  // back as one), so that a saved layout keeps it empty.
  std::string GetColorList() const;
  // Items split at ";" (empty ones dropped); an item that is no "0x%x"
  // number is 0. The text the chart already reports changes nothing.
  void SetColorList(const std::string& list);
  // The lengths with two decimals, joined by ";"; ";" when empty.
  std::string GetRadiusList() const;
  // As SetColorList; an item that is no finite number is 0.
  void SetRadiusList(const std::string& list);
  const Corvane::Degree& GetStartAngle() const { return m_StartAngle; }
  // A change of 1e-6 or less is none; no finite number counts as 0.
  void SetStartAngle(const Corvane::Degree& angle);
  // StartAngle in degrees, as its row reads and writes it.
  float GetStartAngleValue() const { return m_StartAngle.Value(); }
  void SetStartAngleValue(float degrees) { SetStartAngle(Corvane::Degree(degrees)); }

  const std::vector<Corvane::Color>& GetColors() const { return m_Colors; }
  const std::vector<float>& GetRadii() const { return m_Radii; }

 private:
  Corvane::Color m_CenterColor{0xFFFFFFFFu};
  std::vector<Corvane::Color> m_Colors;
  std::vector<float> m_Radii;
  Corvane::Degree m_StartAngle{-90.0f};
};

// CapabilityTable's rows of the catalogue.
struct CapabilityTableProperty {
  static UITweenProperty<UIValue::Color, &CapabilityTable::GetCenterColor, &CapabilityTable::SetCenterColor>
      CenterColor;
  static UIValueProperty<UIValue::ColorList, &CapabilityTable::GetColorList, &CapabilityTable::SetColorList> ColorList;
  static UIValueProperty<UIValue::RealList, &CapabilityTable::GetRadiusList, &CapabilityTable::SetRadiusList>
      RadiusList;
  static UIValueProperty<UIValue::Real, &CapabilityTable::GetStartAngleValue, &CapabilityTable::SetStartAngleValue>
      StartAngle;
};

}  // namespace Glimmet
