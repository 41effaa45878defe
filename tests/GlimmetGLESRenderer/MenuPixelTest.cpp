// Menus and a combo box drawn through the real renderer: a blue pop-up
// shown for a button near the bottom of the window lies above the button,
// a bar's open sub-menu shows under its header and goes with a leaf's
// click, a bar's later headers keep their panel's clip over an open
// sub-menu (inside two clipping panels, both), a bar moved to another
// desktop shows every header there, and a combo box's open list shows
// under the box, over the controls added after it.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "DesktopPixels.h"
#include "GlimmetButton.h"
#include "GlimmetComboBox.h"
#include "GlimmetMenu.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetStackPanel.h"

namespace GlimmetTest {
namespace {

using Glimmet::Mouse;

constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kLimePixel = {0, 255, 0};
constexpr Pixel kBluePixel = {0, 0, 255};

class MenuPixels : public DesktopPixels {
 protected:
  void SetUp() override {
    DesktopPixels::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_UI->SetActiveDesktop(m_DesktopControl.Get());
  }
  void TearDown() override {
    if (m_UI) m_UI->SetActiveDesktop(nullptr);
    DesktopPixels::TearDown();
  }
  void Click(float x, float y) {
    m_DesktopControl->HandleMouseMove(x, y);
    m_DesktopControl->HandleMouseDown(Mouse::LeftButton);
    m_DesktopControl->HandleMouseUp(Mouse::LeftButton);
    for (int i = 0; i < 3; ++i) m_DesktopControl->Update(0.0f);
  }
  // A red bar of four headers 60 wide, 65 apart from the parent's left
  // edge, each opening a lime sub-menu 100 wide on its right.
  Glimmet::Menu* RedRow(Glimmet::UIControl* parent) {
    auto* bar = static_cast<Glimmet::Menu*>(m_UI->CreateControl("Menu"));
    bar->SetSize(300, 30);
    for (int i = 0; i < 4; ++i) {
      auto* header = static_cast<Glimmet::MenuItem*>(m_UI->CreateControl("MenuItem"));
      header->SetSize(60, 30);
      for (const char* state : {"NormalBrush", "CoverBrush", "PressBrush"})
        header->SetPropertyValue(state, "GlimmetSystem.Red");
      bar->AddChild(header, true);
      auto* leaf = static_cast<Glimmet::MenuItem*>(m_UI->CreateControl("MenuItem"));
      leaf->SetSize(100, 30);
      leaf->SetPropertyValue("NormalBrush", "GlimmetSystem.Lime");
      header->AddChild(leaf, true);
    }
    parent->AddChild(bar, true);
    m_DesktopControl->Update(0.0f);
    return bar;
  }
};

TEST_F(MenuPixels, APopupForAButtonNearTheBottomShowsAboveIt) {
  auto* button = Add<Glimmet::Button>("Button", 100, float(kHeight) - 40, 80, 30);
  button->SetPropertyValue("NormalBrush", "GlimmetSystem.Red");
  auto* popup = Add<Glimmet::PopupMenu>("PopupMenu", 0, 0, 120, 0);
  popup->SetPropertyValue("Background", "GlimmetSystem.Blue");
  popup->SetVisibility(Glimmet::Visibility::Hidden);
  for (int i = 0; i < 2; ++i) {
    auto* item = static_cast<Glimmet::MenuItem*>(m_UI->CreateControl("MenuItem"));
    item->SetSize(120, 20);
    popup->AddChild(item, true);
  }
  // 50 high: from 55 to 5 pixels above the button.
  popup->Show(button);
  m_DesktopControl->Update(0.0f);
  Frame();
  const int buttonTop = kHeight - 40;
  EXPECT_TRUE(PixelNear(ReadPixel(110, buttonTop - 10), kBluePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(110, buttonTop - 54), kBluePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(110, buttonTop - 57), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(110, buttonTop + 10), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(110, buttonTop - 3), kClear));
}

TEST_F(MenuPixels, ABarsSubMenuShowsUnderItsHeaderUntilALeafIsChosen) {
  auto* bar = Add<Glimmet::Menu>("Menu", 0, 0, 300, 30);
  bar->SetPropertyValue("Background", "GlimmetSystem.Red");
  auto* header = static_cast<Glimmet::MenuItem*>(m_UI->CreateControl("MenuItem"));
  header->SetSize(80, 30);
  header->SetItemDirection(Glimmet::ItemDirection::Down);
  bar->AddChild(header, true);
  auto* leaf = static_cast<Glimmet::MenuItem*>(m_UI->CreateControl("MenuItem"));
  leaf->SetSize(100, 25);
  leaf->SetPropertyValue("NormalBrush", "GlimmetSystem.Lime");
  header->AddChild(leaf, true);
  m_DesktopControl->Update(0.0f);
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(50, 45), kClear));
  Click(40, 15);
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(50, 45), kLimePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(50, 15), kRedPixel));
  Click(50, 45);
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(50, 45), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(50, 15), kRedPixel));
}

// Two headers of a bar whose sub-menus open on their right: the first's
// lies under the second header, which shows over it and opens its own
// beside it; of the first sub-menu the strip left of the second header
// shows.
TEST_F(MenuPixels, ABarsNextHeaderShowsOverTheSubMenuOfTheOneBeforeIt) {
  auto* bar = Add<Glimmet::Menu>("Menu", 0, 0, 400, 30);
  bar->SetPropertyValue("Background", "GlimmetSystem.Red");
  const char* const colours[][2] = {{"GlimmetSystem.Red", "GlimmetSystem.Lime"},
                                    {"GlimmetSystem.Blue", "GlimmetSystem.Yellow"}};
  for (const auto& colour : colours) {
    auto* header = static_cast<Glimmet::MenuItem*>(m_UI->CreateControl("MenuItem"));
    header->SetSize(80, 30);
    for (const char* state : {"NormalBrush", "CoverBrush", "PressBrush"}) header->SetPropertyValue(state, colour[0]);
    bar->AddChild(header, true);
    auto* leaf = static_cast<Glimmet::MenuItem*>(m_UI->CreateControl("MenuItem"));
    leaf->SetSize(100, 25);
    leaf->SetPropertyValue("NormalBrush", colour[1]);
    header->AddChild(leaf, true);
  }
  m_DesktopControl->Update(0.0f);
  constexpr Pixel kYellowPixel = {255, 255, 0};
  // The first header's sub-menu from 81 to 181, the second header from 85
  // to 165 and its sub-menu from 166: each header clicked once.
  struct Step {
    float header;
    Pixel at175;
  } const steps[] = {{40, kLimePixel}, {125, kYellowPixel}};
  for (const Step& step : steps) {
    Click(step.header, 15);
    Frame();
    EXPECT_TRUE(PixelNear(ReadPixel(83, 12), kLimePixel)) << step.header;
    EXPECT_TRUE(PixelNear(ReadPixel(125, 15), kBluePixel)) << step.header;
    EXPECT_TRUE(PixelNear(ReadPixel(175, 12), step.at175)) << step.header;
  }
  EXPECT_TRUE(PixelNear(ReadPixel(250, 12), kYellowPixel));
}

// A bar in a clipping panel from 20 to 160 across with its first
// sub-menu open (from 81 to 181): the headers over the sub-menu show inside
// the panel only (H2 from 85, H3 from 150, H4 from 215); beyond the panel
// the sub-menu shows, which leaves the panel's clip, and nothing else.
TEST_F(MenuPixels, ABarInAClippingPanelDrawsNothingBeyondItButItsOpenSubMenu) {
  auto* panel = Add<Glimmet::UIControl>("Panel", 20, 20, 140, 30);
  panel->SetClip(true);
  Glimmet::Menu* bar = RedRow(panel);
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(155, 35), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(190, 35), kClear));
  Click(50, 35);
  ASSERT_TRUE(static_cast<Glimmet::MenuItem*>(bar->GetLogicChild(0))->GetInnerStackPanel()->IsVisible());
  Frame();
  const struct {
    int x;
    Pixel seen;
  } columns[] = {{50, kRedPixel}, {83, kLimePixel}, {115, kRedPixel}, {155, kRedPixel},
                 {170, kLimePixel}, {190, kClear}, {240, kClear}};
  for (const auto& column : columns) EXPECT_TRUE(PixelNear(ReadPixel(column.x, 35), column.seen)) << column.x;
}

// The same bar in a clipping panel as wide as the bar, inside a clipping
// panel from 20 to 160: the headers lifted over the open sub-menu keep
// both clips, as their hit tests do; the sub-menu leaves them.
TEST_F(MenuPixels, ABarInTwoClippingPanelsKeepsTheOuterClipToo) {
  auto* outer = Add<Glimmet::UIControl>("Panel", 20, 20, 140, 30);
  outer->SetClip(true);
  auto* inner = m_UI->CreateControl("Panel");
  inner->SetSize(300, 30);
  inner->SetClip(true);
  outer->AddChild(inner, true);
  Glimmet::Menu* bar = RedRow(inner);
  Click(50, 35);
  ASSERT_TRUE(static_cast<Glimmet::MenuItem*>(bar->GetLogicChild(0))->GetInnerStackPanel()->IsVisible());
  Frame();
  const struct {
    int x;
    Pixel seen;
  } columns[] = {{50, kRedPixel}, {115, kRedPixel}, {155, kRedPixel}, {170, kLimePixel}, {190, kClear}, {240, kClear}};
  for (const auto& column : columns) EXPECT_TRUE(PixelNear(ReadPixel(column.x, 35), column.seen)) << column.x;
  const Glimmet::UIControl* third = bar->GetLogicChild(2);
  const Glimmet::Visual* hit = m_DesktopControl->PickVisualControl(190, 35);
  EXPECT_FALSE(hit == third || third->IsVisualChildRecursive(hit));
}

// A bar moved to another desktop with its first sub-menu open shows every
// header there, and the sub-menu closed.
TEST_F(MenuPixels, ABarMovedToAnotherDesktopWithASubMenuOpenDrawsEveryHeader) {
  Glimmet::Menu* bar = RedRow(m_DesktopControl.Get());
  Click(30, 15);
  ASSERT_TRUE(static_cast<Glimmet::MenuItem*>(bar->GetLogicChild(0))->GetInnerStackPanel()->IsVisible());
  Frame();
  const Corvane::RefPointer<Glimmet::Desktop> next(static_cast<Glimmet::Desktop*>(m_UI->CreateControl("Desktop")));
  next->SetSize(float(kWidth), float(kHeight));
  const Corvane::RefPointer<Glimmet::Menu> keep(bar);
  m_DesktopControl->RemoveChild(bar);
  next->AddChild(bar, true);
  m_UI->SetActiveDesktop(next.Get());
  next->Update(0.0f);
  Frame(*next);
  for (const int x : {30, 95, 160, 225}) EXPECT_TRUE(PixelNear(ReadPixel(x, 15), kRedPixel)) << x;
  EXPECT_TRUE(PixelNear(ReadPixel(62, 15), kClear));
  m_UI->SetActiveDesktop(m_DesktopControl.Get());
}

TEST_F(MenuPixels, AComboBoxsOpenListShowsUnderTheBox) {
  auto* box = Add<Glimmet::ComboBox>("ComboBox", 50, 50, 200, 30);
  box->SetPropertyValue("Background", "GlimmetSystem.Red");
  box->GetInnerButton()->SetSize(30, 30);
  box->GetInnerScrollablePanel()->SetSize(200, 60);
  box->GetInnerScrollablePanel()->SetPropertyValue("Background", "GlimmetSystem.Lime");
  m_DesktopControl->Update(0.0f);
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(100, 60), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(100, 100), kClear));
  Click(235, 65);
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(100, 100), kLimePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(100, 139), kLimePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(100, 142), kClear));
}

// The list of a box added before a panel that covers where it opens: open,
// it is drawn over the panel, its items take the clicks there, and a press
// on the bare desktop closes it.
TEST_F(MenuPixels, AComboBoxsOpenListLiesOverLaterSiblingsTakesTheirClicksAndClosesOnTheBareDesktop) {
  auto* box = Add<Glimmet::ComboBox>("ComboBox", 50, 50, 200, 30);
  box->SetPropertyValue("Background", "GlimmetSystem.Red");
  box->GetInnerButton()->SetSize(30, 30);
  box->GetInnerScrollablePanel()->SetSize(200, 60);
  const char* const items[][2] = {{"GlimmetSystem.Lime", "lime"}, {"GlimmetSystem.Yellow", "yellow"}};
  for (const auto& named : items) {
    auto* item = static_cast<Glimmet::UIControl*>(m_UI->CreateControl("Label"));
    item->SetSize(200, 30);
    item->SetPropertyValue("Background", named[0]);
    item->SetPropertyValue("Text", named[1]);
    box->AddChild(item, true);
  }
  auto* cover = Add<Glimmet::UIControl>("Panel", 40, 85, 300, 200);
  cover->SetPropertyValue("Background", "GlimmetSystem.Blue");
  m_DesktopControl->Update(0.0f);
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(200, 95), kBluePixel));
  Click(235, 65);
  ASSERT_TRUE(box->IsDropDownOpen());
  Frame();
  // The items from 81 down, lime then yellow, over the blue panel (their
  // texts at their left ends).
  EXPECT_TRUE(PixelNear(ReadPixel(200, 95), kLimePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(200, 125), Pixel{255, 255, 0}));
  EXPECT_TRUE(PixelNear(ReadPixel(300, 95), kBluePixel));
  Click(200, 125);
  EXPECT_FALSE(box->IsDropDownOpen());
  EXPECT_EQ(box->GetSelectedIndex(), 1);
  EXPECT_EQ(box->GetText(), "yellow");
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(200, 95), kBluePixel));
  Click(235, 65);
  ASSERT_TRUE(box->IsDropDownOpen());
  Click(600, 400);
  EXPECT_FALSE(box->IsDropDownOpen());
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(200, 95), kBluePixel));
}

}  // namespace
}  // namespace GlimmetTest
