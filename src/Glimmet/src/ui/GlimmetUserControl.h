// A control made from a template: a scheme registers a "UserControl"
// element under a type name, and asking the control manager for that name
// gives a UserControl loaded with the template's attributes and children.
// An instance is loaded, saved, cloned and picked as a whole.
#pragma once

#include <string>

#include "GlimmetUIControl.h"

namespace Glimmet {

class UserControl : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  UserControl() = default;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // The template name; stored without notification.
  const std::string& GetType() const { return m_Type; }
  void SetType(const std::string& type) { m_Type = type; }

  // The element's attributes only: the children come from the template.
  void LoadXML(const TiXmlElement* element) override;
  // An element named after the template with the properties that differ
  // from the template's; it makes the control again through the template.
  // Without a template name the element is "UserControl", which loads back
  // (an element without a name would not).
  void SaveXML(TiXmlNode* parent, bool withChildren) override;
  // A fresh instance of the template (changes made since are not carried).
  Visual* Clone() override;
  // A user control with the template's attributes: saved, an instance
  // writes what differs from its template.
  Visual* MakeStartElement() const override;
  // The user control itself when the point hits it, never a child.
  UIControl* GetLogicChildAtPositionRecursive(const Corvane::Vector2& point) override;
  // The Background brush over the render rectangle.
  void BuildBackgroundLayer() override { DrawBackground(); }

 protected:
  // A template's "Type", which names it.
  bool IsAttributeOfElement(const std::string& name) const override { return name == "Type"; }

 private:
  std::string m_Type;
};

}  // namespace Glimmet
