// Container, Panel, StackPanel and WrapPanel: the placements of the
// checked-in layout table (data/panel_layouts.xml), the setter rule, the
// stack's refused orientation, values that are no number, a handler that
// drops a child mid-arrange, and dragging through the real desktop.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "GlimmetDesktop.h"
#include "GlimmetPanel.h"
#include "GlimmetStackPanel.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;
using Glimmet::Panel;
using Glimmet::StackPanel;
using Glimmet::UIControl;
using Glimmet::UISystem;
using Glimmet::WrapPanel;

// Writes x, y, width and height with %g, so 12.50 comes out as "12.5" and 10 as "10". The table's
// entries are compared with this text and have to be written in the same form.
std::string Placement(const UIControl& c) {
  char text[96];
  std::snprintf(text, sizeof text, "%g %g %g %g", c.GetLayoutPoint().x, c.GetLayoutPoint().y, c.GetRenderSize().width,
                c.GetRenderSize().height);
  return text;
}

// Cuts at ';' and strips leading blanks alone: "0 0 10 10; -" gives "0 0 10 10" and "-", while a
// blank before a ';' stays in its part and would spoil the comparison. An empty text gives no
// parts, which matches a panel without children.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ';');) {
    const size_t from = part.find_first_not_of(' ');
    // A part of nothing but blanks has no first character to cut at, and substr(npos) would throw.
    parts.push_back(from == std::string::npos ? "" : part.substr(from));
  }
  return parts;
}

TEST(PanelLayoutTable, EveryCasePlacesItsChildrenAsCheckedIn) {
  TiXmlDocument document;
  ASSERT_TRUE(document.LoadFile(std::string(ENGINE_TEST_DATA_DIR) + "/panel_layouts.xml"));
  UISystem ui;
  // Counted so that a table without a single Case fails at the end instead of passing with nothing
  // checked.
  int cases = 0;
  for (const TiXmlElement* c = document.RootElement()->FirstChildElement("Case"); c;
       c = c->NextSiblingElement("Case")) {
    ++cases;
    const std::string name = c->Attribute("Name");
    const TiXmlElement* layout = c->FirstChildElement();
    RefPointer<UIControl> root(ui.CreateControl("Panel"));
    root->SetSize(1000, 1000);
    // The element's name is the control type to create; LoadXML then reads that same element.
    UIControl* panel = ui.CreateControl(layout->Value());
    ASSERT_NE(panel, nullptr) << name;
    panel->LoadXML(layout);
    root->AddChild(panel, true);
    for (int frame = 0; frame < 4; ++frame) root->Update(0.0f);

    const std::vector<std::string> expected = SplitList(c->Attribute("Children"));
    // Fatal, because the loop below indexes the expected list by child number. A child marked "-"
    // is counted here, though its placement is not compared.
    ASSERT_EQ(int(expected.size()), panel->GetLogicChildrenCount()) << name;
    for (int i = 0; i < panel->GetLogicChildrenCount(); ++i)
      if (expected[size_t(i)] != "-") {
        EXPECT_EQ(Placement(*panel->GetLogicChild(i)), expected[size_t(i)]) << name << ", child " << i;
      }
    char size[64];
    std::snprintf(size, sizeof size, "%g %g", panel->GetRenderSize().width, panel->GetRenderSize().height);
    EXPECT_EQ(size, std::string(c->Attribute("Panel"))) << name;
  }
  EXPECT_GT(cases, 0);
}

struct Seen {
  std::vector<std::string> names;
  void OnProperty(Glimmet::UIPropertySet*, Glimmet::UIProperty* property) { names.push_back(property->GetName()); }
};

// Each row set to its own text changes nothing and asks for no arrange;
// another text notifies once and asks for one.
TEST(PanelRows, AnUnchangedValueTellsNobodyAndAsksForNoArrange) {
  UISystem ui;
  struct Row {
    const char* type;
    const char* name;
    // Has to differ from the value a new control has, or no notification would come. It is also
    // compared with the getter's text, so it is spelled as the getter writes it: "7.00", not "7".
    const char* other;
  } const rows[] = {
      {"Panel", "CanMove", "true"},
      {"StackPanel", "Border", "L:1.000000 T:0.000000 R:0.000000 B:0.000000"},
      {"StackPanel", "Orientation", "Horizontal"},
      {"StackPanel", "Space", "7.00"},
      {"StackPanel", "Alignment", "Center"},
      {"StackPanel", "AutoSize", "true"},
      {"WrapPanel", "Border", "L:0.000000 T:2.000000 R:0.000000 B:0.000000"},
      {"WrapPanel", "Orientation", "Horizontal"},
      {"WrapPanel", "VSpace", "1.00"},
      {"WrapPanel", "HSpace", "2.00"},
      {"WrapPanel", "Alignment", "Bottom"},
      {"WrapPanel", "AutoSize", "true"},
  };
  for (const Row& row : rows) {
    RefPointer<UIControl> panel(ui.CreateControl(row.type));
    panel->SetSize(50, 50);
    panel->Update(0.0f);
    // The flag has to be down before the setter runs, or the checks below could not tell the
    // setter's request from one left over from SetSize.
    ASSERT_FALSE(panel->HasFlag(UIControl::FLAG_CHILDREN_CHANGED)) << row.type;
    Seen seen;
    panel->AddPropertyObserver(*panel->FindProperty(row.name), {Glimmet::UIPropertySet::Observer(&seen, &Seen::OnProperty)});
    // The value goes out as text and comes back in, so the text has to parse to the very value it
    // was written from.
    panel->SetPropertyValue(row.name, panel->GetPropertyValue(row.name));
    EXPECT_TRUE(seen.names.empty()) << row.type << "." << row.name;
    EXPECT_FALSE(panel->HasFlag(UIControl::FLAG_CHILDREN_CHANGED)) << row.type << "." << row.name;
    panel->SetPropertyValue(row.name, row.other);
    EXPECT_EQ(panel->GetPropertyValue(row.name), row.other);
    // A list of exactly one name fails on a second notification as well as on none.
    EXPECT_EQ(seen.names, std::vector<std::string>{row.name}) << row.type;
    // For CanMove the test asks nothing of the arrange flag, only the notification.
    if (std::string(row.name) != "CanMove") {
      EXPECT_TRUE(panel->HasFlag(UIControl::FLAG_CHILDREN_CHANGED)) << row.name;
    }
  }
}

TEST(StackPanel, AnOrientationOutsideTheTwoIsRefusedAndStoresNothing) {
  UISystem ui;
  RefPointer<StackPanel> stack(static_cast<StackPanel*>(ui.CreateControl("StackPanel")));
  // Set to a known value first, so the check after the throw shows that this value survived.
  stack->SetOrientation(Glimmet::Orientation::Horizontal);
  try {
    stack->SetOrientation(static_cast<Glimmet::Orientation::TYPE>(7));
    FAIL() << "no throw";
  } catch (const Corvane::Exception& e) {
    EXPECT_EQ(e.GetDescription(), "a StackPanel orientation out of range");
  }
  EXPECT_EQ(stack->GetOrientation(), Glimmet::Orientation::Horizontal);
  RefPointer<UIControl> child(ui.CreateControl("Panel"));
  stack->AddChild(child.Get(), true);
  // The arrange runs with the orientation that was kept, now with a child to place.
  EXPECT_NO_THROW(stack->Update(0.0f));
}

TEST(StackPanel, ValuesThatAreNoNumberAreRefused) {
  UISystem ui;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  RefPointer<StackPanel> stack(static_cast<StackPanel*>(ui.CreateControl("StackPanel")));
  RefPointer<WrapPanel> wrap(static_cast<WrapPanel*>(ui.CreateControl("WrapPanel")));
  stack->SetSpace(nan);
  stack->SetBorder(Rect(0, inf, 0, 0));
  stack->SetPropertyValue("Space", "inf");
  wrap->SetHSpace(-inf);
  wrap->SetVSpace(nan);
  wrap->SetPropertyValue("Border", "L:nan T:0 R:0 B:0");
  // Nothing above was stored, so both panels still have the values they were created with: a space
  // of 5 and an empty border.
  EXPECT_EQ(stack->GetSpace(), 5.0f);
  EXPECT_EQ(stack->GetBorder(), Rect());
  EXPECT_EQ(wrap->GetHSpace(), 5.0f);
  EXPECT_EQ(wrap->GetVSpace(), 5.0f);
  EXPECT_EQ(wrap->GetBorder(), Rect());
  // A size that is no number is refused as every such value is: the child
  // keeps the size it had, and the stack places by that.
  stack->SetSize(100, 100);
  RefPointer<UIControl> odd(ui.CreateControl("Panel"));
  RefPointer<UIControl> next(ui.CreateControl("Panel"));
  odd->SetSize(10, 20);
  odd->SetSize(10, nan);
  // Refused as a whole: were only the width turned down, the height would now be 10 and the size
  // check below would fail.
  odd->SetSize(inf, 10);
  next->SetSize(10, 10);
  stack->AddChild(odd.Get(), true);
  stack->AddChild(next.Get(), true);
  stack->Update(0.0f);
  EXPECT_EQ(odd->GetSize(), Size(10, 20));
  // The first child's height of 20 plus the space of 5 gives y = 25.
  EXPECT_EQ(next->GetLayoutPoint(), Vector2(0, 25));
}

// A child told of its new size may drop itself and a sibling: the arrange
// goes on over what it holds, and places nothing that left.
TEST(StackPanel, ASizeHandlerMayDropChildrenMidArrange) {
  UISystem ui;
  RefPointer<StackPanel> stack(static_cast<StackPanel*>(ui.CreateControl("StackPanel")));
  stack->SetSize(100, 100);
  std::vector<UIControl*> children;
  for (int i = 0; i < 3; ++i) {
    UIControl* child = ui.CreateControl("Panel");
    child->SetSize(10, 10);
    stack->AddChild(child, true);
    children.push_back(child);
  }
  // Drops the later sibling first and then the child whose event is being handled. The pointers
  // are plain; the stack is what holds the children.
  struct Dropper {
    StackPanel* stack;
    UIControl* first;
    UIControl* last;
    void OnEvent(Glimmet::UIEventArgs*) {
      stack->RemoveChild(last);
      stack->RemoveChild(first);
    }
  } dropper{stack.Get(), children[0], children[2]};
  children[0]->SubscribeEvent(UIControl::RenderSizeChangedEvent, {Glimmet::UIEventHandler(&dropper, &Dropper::OnEvent)});
  stack->Update(0.0f);
  ASSERT_EQ(stack->GetLogicChildrenCount(), 1);
  // The first child's height of 10 plus the space of 5: its slot still counts in the arrange
  // during which it left.
  EXPECT_EQ(stack->GetLogicChild(0)->GetLayoutPoint(), Vector2(0, 15));
}

// A movable panel at (10, 20) on the desktop, 100 x 50, with a 20 x 20
// child at its corner.
class PanelDrag : public testing::Test {
 protected:
  void SetUp() override {
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_UI.SetActiveDesktop(m_Desktop.Get());
    m_Panel = static_cast<Panel*>(m_UI.CreateControl("Panel"));
    m_Panel->SetSize(100, 50);
    m_Panel->SetMargin(Rect(10, 20, 0, 0));
    m_Desktop->AddChild(m_Panel, true);
    m_Child = m_UI.CreateControl("Panel");
    m_Child->SetSize(20, 20);
    m_Panel->AddChild(m_Child, true);
    // The margins become positions in this update, which the mouse events of the tests rely on.
    m_Desktop->Update(0.0f);
  }
  // The press carries no position, so the cursor is moved to (x, y) beforehand. The last move
  // comes after the release and must not drag any further: from (60, 40) by (10, 3) the panel ends
  // at (20, 6), not (30, 9).
  void Drag(float x, float y, float dx, float dy) {
    m_Desktop->HandleMouseMove(x, y);
    m_Desktop->HandleMouseDown(Glimmet::Mouse::LeftButton);
    m_Desktop->HandleMouseMove(x + dx, y + dy);
    m_Desktop->HandleMouseMove(x + 2 * dx, y + 2 * dy);
    m_Desktop->HandleMouseUp(Glimmet::Mouse::LeftButton);
    m_Desktop->HandleMouseMove(x + 3 * dx, y + 3 * dy);
  }

  UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
  // Borrowed: the desktop holds the panel and the panel holds the child.
  Panel* m_Panel = nullptr;
  UIControl* m_Child = nullptr;
};

TEST_F(PanelDrag, OnlyAPressOnTheMovablePanelItselfDragsIt) {
  struct Case {
    bool canMove;
    float x, y;
    Vector2 moved;
  } const cases[] = {
      {true, 60, 40, Vector2(20, 6)},   // the grabbed point follows the cursor, released at the second move
      {false, 60, 40, Vector2(0, 0)},   // not movable
      {true, 15, 25, Vector2(0, 0)},    // pressed on the child
  };
  int moves = 0;
  struct Count {
    int* moves;
    void OnEvent(Glimmet::UIEventArgs*) { ++*moves; }
  } count{&moves};
  m_Panel->SubscribeEvent(UIControl::MouseMoveEvent, {Glimmet::UIEventHandler(&count, &Count::OnEvent)});
  for (const Case& c : cases) {
    // The cases share one panel, so the last drag is undone and laid out again; otherwise the next
    // press would land on a different spot of it.
    m_Panel->SetTranslate(0, 0);
    m_Desktop->Update(0.0f);
    m_Panel->SetCanMove(c.canMove);
    moves = 0;
    Drag(c.x, c.y, 10, 3);
    EXPECT_EQ(m_Panel->GetTranslate(), c.moved) << c.canMove << " " << c.x;
    EXPECT_FALSE(m_Panel->GetFocusable());
    // The two presses at x = 60 land on the panel itself, clear of the child, which covers 10 to
    // 30.
    if (c.x == 60) {
      EXPECT_GE(moves, 3) << "a drag step still raises MouseMoveEvent";
    }
    // The press relative to the panel's corner at (10, 20): (60, 40) gives (50, 20) and (15, 25)
    // gives (5, 5).
    const Vector2 origin = m_Panel->GetDragOrigin();
    EXPECT_EQ(origin, Vector2(c.x - 10, c.y - 20)) << "the origin is kept wherever the press went";
  }
}

}  // namespace
