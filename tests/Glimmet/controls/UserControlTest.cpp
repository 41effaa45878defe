// User controls made from a scheme's template: the using element gives
// attributes only, the saved element is named after the template, a clone
// is the template anew, a pick finds the user control as a whole, and one
// without a template name saves an element that loads back.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "GlimmetDesktop.h"
#include "GlimmetUISystem.h"
#include "GlimmetUserControl.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::UIControl;
using Glimmet::UISystem;
using Glimmet::UserControl;

// The template's margin (1, 2) differs from the using element's (40, 50), so a control's position
// tells which of the two it came from. The labels are each 20 high and stacked, filling the
// template's height of 40. The using element gives no Size, which the saving check below relies
// on.
const char kScheme[] = R"(<UISystem>
  <UserControl Type="Swatch" Size="W:60 H:40" Margin="L:1 T:2 R:0 B:0">
    <Label Name="top" Size="W:60 H:20"/>
    <Label Name="bottom" Size="W:60 H:20" Margin="L:0 T:20 R:0 B:0"/>
  </UserControl>
  <Desktop Name="main" Size="W:1024 H:768">
    <Swatch Name="used" Margin="L:40 T:50 R:0 B:0">
      <Label Name="ignored"/>
    </Swatch>
  </Desktop>
</UISystem>)";

TEST(UserControl, ATemplateUsedWithAPositionAndAChild) {
  UISystem ui;
  ASSERT_TRUE(ui.LoadSchemeXMLFromMemory(kScheme));
  Glimmet::Desktop* desktop = ui.GetActiveDesktop();
  ASSERT_NE(desktop, nullptr);
  auto* used = dynamic_cast<UserControl*>(desktop->GetLogicChildRecursive("used"));
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->GetType(), "Swatch");
  // Both children come from the template; had "ignored" been added, the count would be 3.
  ASSERT_EQ(used->GetLogicChildrenCount(), 2) << "the using element's child is ignored";
  EXPECT_EQ(used->GetLogicChild(1)->GetName(), "bottom");
  EXPECT_EQ(used->GetMargin(), Rect(40, 50, 0, 0));

  // The saved element belongs to `parent`, so `saved` is valid only while `parent` lives.
  TiXmlElement parent("Saved");
  used->SaveXML(&parent, true);
  const TiXmlElement* saved = parent.FirstChildElement();
  ASSERT_NE(saved, nullptr);
  EXPECT_STREQ(saved->Value(), "Swatch");
  // The labels are left out of the save: the template supplies them again on loading, and children
  // under a using element are dropped anyway.
  EXPECT_EQ(saved->FirstChildElement(), nullptr);
  EXPECT_NE(saved->Attribute("Margin"), nullptr);
  EXPECT_STREQ(saved->Attribute("Name"), "used");
  EXPECT_EQ(saved->Attribute("Size"), nullptr) << "an attribute the instance did not change is not written";

  RefPointer<UIControl> clone(static_cast<UIControl*>(used->Clone()));
  ASSERT_NE(clone.Get(), nullptr);
  EXPECT_EQ(static_cast<UserControl*>(clone.Get())->GetType(), "Swatch");
  EXPECT_EQ(clone->GetMargin(), Rect(1, 2, 0, 0)) << "the template's position, not the changed one";
  EXPECT_EQ(clone->GetLogicChildrenCount(), 2);

  desktop->Update(0.0f);
  // The control covers 40..100 across and 50..90 down. The point (45, 55) is 5 down, in the top
  // label, and (45, 75) is 25 down, in the bottom one; both must give the control, not the label.
  // (200, 200) lies outside.
  EXPECT_EQ(desktop->GetLogicChildAtPositionRecursive(Vector2(45, 55)), used) << "inside its top label";
  EXPECT_EQ(desktop->GetLogicChildAtPositionRecursive(Vector2(45, 75)), used) << "inside its bottom label";
  EXPECT_NE(desktop->GetLogicChildAtPositionRecursive(Vector2(200, 200)), used);
}

TEST(UserControl, WithoutATemplateNameItSavesAnElementThatLoadsBack) {
  UISystem ui;
  RefPointer<UserControl> bare(static_cast<UserControl*>(ui.CreateControl("UserControl")));
  bare->SetName("bare");
  TiXmlElement parent("Saved");
  bare->SaveXML(&parent, true);
  const TiXmlElement* saved = parent.FirstChildElement();
  ASSERT_NE(saved, nullptr);
  EXPECT_STREQ(saved->Value(), "UserControl");
  // Creating from the saved element's own name, not a literal, shows that the name written is one
  // CreateControl accepts.
  RefPointer<UIControl> again(ui.CreateControl(saved->Value()));
  ASSERT_NE(again.Get(), nullptr);
  again->LoadXML(saved);
  EXPECT_EQ(again->GetName(), "bare");
}

}  // namespace
