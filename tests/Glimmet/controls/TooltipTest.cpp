// The tooltip family on a real desktop with an art font whose glyphs are
// 10 wide: the display cycle a hover starts (wait, fade in, stay, fade
// out), rows broken below MaxWidth and the width the row methods leave,
// the simple tooltip's text, docking beside the target and the
// container's side-by-side placement, and handlers that destroy what the
// tooltip is showing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GlimmetArtFont.h"
#include "GlimmetBrush.h"
#include "GlimmetCombinedElement.h"
#include "GlimmetComboBox.h"
#include "GlimmetDesktop.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetMenu.h"
#include "GlimmetStackPanel.h"
#include "GlimmetTextElement.h"
#include "GlimmetTooltip.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;
using Glimmet::CombinedElement;
using Glimmet::DockType;
using Glimmet::NormalTooltip;
using Glimmet::NormalTooltipContainer;
using Glimmet::SimpleTooltip;
using Glimmet::Tooltip;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::Visibility;

const QuadColor kWhite(Corvane::Color(0xffffffffu));

class Tooltips : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.GetImageGroup()->AddResource(new Glimmet::FileImage(Rect(0, 0, 10, 14), "glyph", ""));
    font = ui.CreateArtFont("tip10");
    ASSERT_NE(font, nullptr);
    for (unsigned c = 'a'; c <= 'z'; ++c) font->AddCodePoint(c, "glyph");
    ui.SetDefaultFont(font);
    desktop = Make<Glimmet::Desktop>("Desktop");
    desktop->SetSize(1024, 768);
    ui.SetActiveDesktop(desktop.Get());
    desktop->SetIsShowTooltip(true);
  }
  void TearDown() override {
    ui.SetActiveDesktop(nullptr);
    desktop.Reset();
  }
  template <class Control>
  RefPointer<Control> Make(const char* type) {
    RefPointer<Control> control(dynamic_cast<Control*>(ui.CreateControl(type)));
    EXPECT_NE(control.Get(), nullptr) << type;
    return control;
  }
  // A control on the desktop at (x, y), laid out.
  RefPointer<UIControl> Target(float x, float y, float w, float h) {
    RefPointer<UIControl> target = Make<UIControl>("Panel");
    target->SetSize(w, h);
    target->SetMargin(Rect(x, y, 0, 0));
    desktop->AddChild(target.Get(), true);
    desktop->Update(0.0f);
    return target;
  }
  Glimmet::Brush* Red() { return dynamic_cast<Glimmet::Brush*>(ui.GetSystemResourceGroup()->GetResource("Red")); }
  static std::vector<size_t> RowLengths(const NormalTooltip& tip) {
    std::vector<size_t> lengths;
    Glimmet::StackPanel* rows = tip.GetContentPanel();
    for (int i = 0; i < rows->GetVisualChildrenCount(); ++i) {
      auto* row = dynamic_cast<CombinedElement*>(rows->GetVisualChild(i));
      size_t n = 0;
      for (int j = 0; row && j < row->GetVisualChildrenCount(); ++j)
        if (auto* text = dynamic_cast<Glimmet::TextElement*>(row->GetVisualChild(j))) n += text->GetText().size();
      lengths.push_back(n);
    }
    return lengths;
  }

  // Every field of a control a filling leaves (class, flags, sizes, place,
  // children), and of a text element its text and line too.
  static void Describe(std::ostream& out, const UIControl& c) {
    out << c.GetClassType()->GetTypeName() << " flags " << std::hex << c.GetFlags() << std::dec << " size "
        << c.GetSize().width << "x" << c.GetSize().height << " render " << c.GetRenderSize().width << "x"
        << c.GetRenderSize().height << " at " << c.GetLayoutPoint().x << "," << c.GetLayoutPoint().y << " logic "
        << c.GetLogicChildrenCount() << " visual " << c.GetVisualChildrenCount() << "\n";
    const auto* text = dynamic_cast<const Glimmet::TextElement*>(&c);
    if (!text) return;
    const Glimmet::TextLineLayout& line = text->GetTextLayout();
    out << "  text ";
    for (char16_t unit : text->GetWideText()) out << char(unit);
    out << " line " << line.m_Width << "x" << line.m_Height << " origin " << line.m_Origin.x << ","
        << line.m_Origin.y << " glyphs";
    for (const Glimmet::GlyphEntry& glyph : line.m_Glyphs)
      out << " " << char(glyph.m_CodePoint) << (glyph.m_pGlyph ? "" : "?");
    out << "\n";
  }

  Glimmet::ImageManager images;
  Glimmet::UISystem ui;
  Glimmet::ArtFont* font = nullptr;
  RefPointer<Glimmet::Desktop> desktop;
};

TEST_F(Tooltips, AHoverWaitsFadesInStaysFadesOutAndStaysVisibleAtNothing) {
  const RefPointer<UIControl> target = Target(100, 100, 50, 20);
  target->SetToolTipText("hello");
  SimpleTooltip* tip = desktop->GetSimpleTooltip();
  ASSERT_NE(tip, nullptr);
  EXPECT_FLOAT_EQ(tip->GetHoverTime(), 1.0f);
  EXPECT_FLOAT_EQ(tip->GetDisplayTime(), 10.0f);
  EXPECT_FLOAT_EQ(tip->GetFadeTime(), 1.0f);
  EXPECT_EQ(tip->GetDockType(), DockType::Bottom);
  desktop->HandleMouseMove(110, 110);  // shown at time 0
  EXPECT_EQ(tip->GetTargetControl(), target.Get());
  struct Moment {
    float at, opacity;
    Tooltip::TooltipState state;
  };
  const Moment moments[] = {
      {0.5f, 0.0f, Tooltip::Waiting},   {1.0f, 0.0f, Tooltip::FadingIn}, {1.25f, 0.25f, Tooltip::FadingIn},
      {1.5f, 0.5f, Tooltip::FadingIn},  {2.0f, 1.0f, Tooltip::Shown},    {12.0f, 1.0f, Tooltip::FadingOut},
      {12.5f, 0.5f, Tooltip::FadingOut}, {13.0f, 0.0f, Tooltip::Hidden},  {20.0f, 0.0f, Tooltip::Hidden},
  };
  float now = 0.0f;
  for (const Moment& m : moments) {
    while (now < m.at) {
      desktop->Update(0.25f);
      now += 0.25f;
    }
    EXPECT_FLOAT_EQ(tip->GetOpacity(), m.opacity) << "at " << m.at;
    EXPECT_EQ(tip->GetState(), m.state) << "at " << m.at;
    EXPECT_EQ(tip->GetVisibility(), Visibility::Visible) << "at " << m.at;
  }
  // Docked under the target, 5 apart; leaving hides it and drops the target.
  EXPECT_EQ(tip->GetTranslate(), Vector2(100, 125));
  desktop->HandleMouseMove(500, 500);
  EXPECT_EQ(tip->GetVisibility(), Visibility::Hidden);

  // With no fade time a fade ends at its first update.
  tip->SetFadeTime(0.0f);
  tip->SetHoverTime(0.0f);
  desktop->HandleMouseMove(110, 110);
  desktop->Update(0.1f);
  desktop->Update(0.1f);
  EXPECT_EQ(tip->GetState(), Tooltip::Shown);
  EXPECT_FLOAT_EQ(tip->GetOpacity(), 1.0f);
}

TEST_F(Tooltips, TextBreaksIntoRowsBelowMaxWidthAndAppendFillsTheLastRowFirst) {
  const RefPointer<NormalTooltip> tip = Make<NormalTooltip>("NormalTooltip");
  tip->SetBorder(Rect(3, 2, 4, 1));
  tip->AddText(std::string(50, 'x'), kWhite, nullptr);
  // A row of 20 glyphs would reach 200, which is not below MaxWidth.
  EXPECT_EQ(RowLengths(*tip), (std::vector<size_t>{19, 19, 12}));
  EXPECT_FLOAT_EQ(tip->GetWidth(), 190.0f + 7.0f);
  // Laid out: three rows of 14, two gaps of 5 and the borders.
  tip->ForceLayout();
  EXPECT_FLOAT_EQ(tip->GetHeight(), 3 * 14.0f + 2 * 5.0f + 3.0f);

  // 80 left in the last row: 7 more glyphs stay below it, the rest starts a row.
  tip->AppendText(std::string(10, 'y'), kWhite, font);
  EXPECT_EQ(RowLengths(*tip), (std::vector<size_t>{19, 19, 19, 3}));
  // Empty text makes nothing; a width narrower than one glyph stops at once.
  tip->AddText("", kWhite, nullptr);
  tip->SetMaxWidth(5.0f);
  tip->AddText("abc", kWhite, nullptr);
  EXPECT_EQ(tip->GetContentPanel()->GetVisualChildrenCount(), 4);
  EXPECT_FLOAT_EQ(tip->GetWidth(), 197.0f);

  tip->Clear();
  EXPECT_EQ(tip->GetLogicChildrenCount(), 0);
  EXPECT_FLOAT_EQ(tip->GetWidth(), 7.0f);
}

// Image, brush and control rows keep the widest row's width, within
// MaxWidth, where they used to narrow the tooltip to the new row alone.
TEST_F(Tooltips, ItemRowsKeepTheWidestRowWithinMaxWidth) {
  RefPointer<Glimmet::Image> picture(new Glimmet::FileImage(Rect(0, 0, 40, 30), "picture", ""));
  struct Case {
    const char* what;
    float itemWidth, width;
  };
  for (const Case& c : {Case{"image", 40, 150}, Case{"brush", 60, 150}, Case{"control", 70, 150},
                        Case{"wide brush", 300, 200}}) {
    const RefPointer<NormalTooltip> tip = Make<NormalTooltip>("NormalTooltip");
    tip->AddText(std::string(15, 'x'), kWhite, nullptr);
    const std::string what = c.what;
    if (what == "image") tip->AddImage(picture.Get());
    if (what == "brush" || what == "wide brush") tip->AddBrush(Red(), c.itemWidth, 10);
    if (what == "control") {
      const RefPointer<UIControl> box = Make<UIControl>("Panel");
      box->SetSize(c.itemWidth, 10);
      tip->AddUIControl(box.Get());
    }
    EXPECT_EQ(tip->GetContentPanel()->GetVisualChildrenCount(), 2) << c.what;
    EXPECT_FLOAT_EQ(tip->GetWidth(), c.width) << c.what;
  }
}

TEST_F(Tooltips, AppendJoinsTheLastRowWhenTheItemFitsAndStartsARowOtherwise) {
  const RefPointer<NormalTooltip> tip = Make<NormalTooltip>("NormalTooltip");
  Glimmet::Brush* red = Red();
  tip->AddText(std::string(15, 'x'), kWhite, nullptr);  // 150 wide: 50 left
  tip->AppendBrush(red, 50, 10);                       // exactly the room left
  EXPECT_EQ(tip->GetContentPanel()->GetVisualChildrenCount(), 1);
  EXPECT_FLOAT_EQ(tip->GetWidth(), 200.0f);
  tip->AppendBrush(red, 1, 10);
  EXPECT_EQ(tip->GetContentPanel()->GetVisualChildrenCount(), 2);
  // Null items do nothing; appending to no rows adds one.
  tip->AppendImage(nullptr);
  tip->AddUIControl(nullptr);
  tip->AddBrush(nullptr, 5, 5);
  EXPECT_EQ(tip->GetContentPanel()->GetVisualChildrenCount(), 2);
  const RefPointer<NormalTooltip> empty = Make<NormalTooltip>("NormalTooltip");
  empty->AppendText("ab", kWhite, nullptr);
  EXPECT_EQ(RowLengths(*empty), (std::vector<size_t>{2}));

  // A control added as it is is no row to append to: the next item starts one.
  const RefPointer<UIControl> plain = Make<UIControl>("Panel");
  tip->AddChild(plain.Get(), true);
  tip->AppendBrush(red, 1, 10);
  tip->AppendText("ab", kWhite, nullptr);
  tip->AppendUIControl(Make<UIControl>("Panel").Get());
  Glimmet::StackPanel* rows = tip->GetContentPanel();
  ASSERT_EQ(rows->GetVisualChildrenCount(), 4);
  EXPECT_EQ(rows->GetVisualChild(2), plain.Get());
  EXPECT_EQ(rows->GetVisualChild(3)->GetVisualChildrenCount(), 3);
  // A space line is an empty row of its height.
  tip->AddNewSpaceLine(12);
  tip->ForceLayout();
  EXPECT_FLOAT_EQ(static_cast<UIControl*>(rows->GetVisualChild(4))->GetHeight(), 12.0f);
}

struct FillLog {
  std::vector<std::string> seen;
  RefPointer<UIControl> dropOnFill;
  void OnFill(UIEventArgs* args) {
    auto* tip = dynamic_cast<NormalTooltip*>(static_cast<Glimmet::UIControlEventArgs*>(args)->m_pControl);
    seen.push_back(tip ? tip->GetTarget()->GetName() : "?");
    if (dropOnFill) {
      // The handler takes the tooltip and its target away mid-raise.
      if (UIControl* parent = UIControl::CastIfKindOf(dropOnFill->GetVisualParent())) parent->RemoveChild(dropOnFill.Get());
      dropOnFill.Reset();
    }
  }
};

TEST_F(Tooltips, ASimpleTooltipShowsTheTargetsTextAndHidesWithoutOne) {
  SimpleTooltip* tip = desktop->GetSimpleTooltip();
  FillLog log;
  tip->SubscribeEvent(Tooltip::FillDataEvent, {UIEventHandler(&log, &FillLog::OnFill)});
  const RefPointer<UIControl> quiet = Target(100, 100, 50, 20);
  quiet->SetName("quiet");
  const RefPointer<UIControl> talker = Target(300, 100, 50, 20);
  talker->SetName("talker");
  talker->SetToolTipText("save the game");

  desktop->HandleMouseMove(110, 110);
  EXPECT_EQ(tip->GetVisibility(), Visibility::Hidden);
  EXPECT_TRUE(log.seen.empty());
  desktop->HandleMouseMove(310, 110);
  EXPECT_EQ(tip->GetVisibility(), Visibility::Visible);
  EXPECT_EQ(log.seen, std::vector<std::string>{"talker"});
  EXPECT_EQ(RowLengths(*tip), std::vector<size_t>{13});
  EXPECT_FLOAT_EQ(tip->GetWidth(), 130.0f - 20.0f);  // two spaces of the art font have no glyph
  EXPECT_EQ(tip->GetTextColor(), kWhite);
  EXPECT_EQ(tip->GetPropertyValue("TextColor"), "0xffffffff");

  // Shown again, the rows are the new text's only.
  desktop->HandleMouseMove(110, 110);
  talker->SetToolTipText("quit");
  desktop->HandleMouseMove(310, 110);
  EXPECT_EQ(RowLengths(*tip), std::vector<size_t>{4});

  // A handler that removes the target while it is being described.
  desktop->HandleMouseMove(110, 110);
  log.dropOnFill = talker;
  desktop->HandleMouseMove(310, 110);
  desktop->Update(0.5f);
  EXPECT_EQ(talker->GetVisualParent(), nullptr);
  EXPECT_EQ(log.seen.size(), 3u);
  tip->UnsubscribeEvent({UIEventHandler(&log, &FillLog::OnFill)}, Tooltip::FillDataEvent);
}

// The tooltip events a control gets, as "open name" and "close name".
struct TooltipEvents {
  std::vector<std::string> seen;
  void OnOpening(UIEventArgs* args) { Note("open", args); }
  void OnClosing(UIEventArgs* args) { Note("close", args); }
  void Note(const char* what, UIEventArgs* args) {
    const UIControl* control = static_cast<Glimmet::UITooltipEventArgs*>(args)->m_pControl;
    seen.push_back(std::string(what) + " " + (control ? control->GetName() : "?"));
  }
  void Watch(UIControl& control) {
    control.SubscribeEvent(UIControl::ToolTipOpeningEvent, {UIEventHandler(this, &TooltipEvents::OnOpening)});
    control.SubscribeEvent(UIControl::ToolTipClosingEvent, {UIEventHandler(this, &TooltipEvents::OnClosing)});
  }
};

// A control's inner parts (a combo box's text box and button) show the
// control's own tooltip, which stays open while the pointer moves from one
// part to another.
TEST_F(Tooltips, AnInnerPartShowsItsOwnersTooltipWhichStaysOpenFromPartToPart) {
  SimpleTooltip* tip = desktop->GetSimpleTooltip();
  const RefPointer<Glimmet::ComboBox> box = Make<Glimmet::ComboBox>("ComboBox");
  box->SetName("box");
  box->SetSize(200, 30);
  box->SetMargin(Rect(100, 100, 0, 0));
  box->GetInnerButton()->SetSize(30, 30);
  box->SetToolTipText("pick a sound");
  desktop->AddChild(box.Get(), true);
  desktop->Update(0.0f);
  TooltipEvents events;
  events.Watch(*box);
  desktop->HandleMouseMove(150, 115);  // the text box
  ASSERT_NE(desktop->GetHaveMouseControl(), box.Get());
  EXPECT_EQ(tip->GetVisibility(), Visibility::Visible);
  EXPECT_EQ(tip->GetTargetControl(), box.Get());
  EXPECT_EQ(RowLengths(*tip), std::vector<size_t>{12});
  desktop->HandleMouseMove(285, 115);  // the button
  EXPECT_EQ(desktop->GetHaveMouseControl(), box->GetInnerButton());
  EXPECT_EQ(desktop->GetTooltipOwner(), box.Get());
  desktop->HandleMouseMove(600, 600);
  EXPECT_EQ(events.seen, (std::vector<std::string>{"open box", "close box"}));
}

// A bar's header explains itself under the pointer until a click opens its
// menu, which the tooltip would cover: it closes, and stays closed over
// the header while the menu is open.
TEST_F(Tooltips, AMenuHeadersTooltipClosesWhenItsMenuOpensAndStaysClosedWhileItIs) {
  SimpleTooltip* tip = desktop->GetSimpleTooltip();
  const RefPointer<Glimmet::Menu> bar = Make<Glimmet::Menu>("Menu");
  bar->SetSize(300, 30);
  desktop->AddChild(bar.Get(), true);
  auto* header = static_cast<Glimmet::MenuItem*>(ui.CreateControl("MenuItem"));
  header->SetName("header");
  header->SetSize(80, 30);
  header->SetItemDirection(Glimmet::ItemDirection::Down);
  header->SetToolTipText("colours");
  bar->AddChild(header, true);
  auto* red = static_cast<Glimmet::MenuItem*>(ui.CreateControl("MenuItem"));
  red->SetName("red");
  red->SetSize(100, 25);
  header->AddChild(red, true);
  desktop->Update(0.0f);
  TooltipEvents events;
  events.Watch(*header);
  desktop->HandleMouseMove(40, 15);
  ASSERT_EQ(tip->GetVisibility(), Visibility::Visible);
  desktop->HandleMouseDown(Glimmet::Mouse::LeftButton);
  desktop->HandleMouseUp(Glimmet::Mouse::LeftButton);
  ASSERT_TRUE(header->GetInnerStackPanel()->IsVisible());
  EXPECT_EQ(tip->GetVisibility(), Visibility::Hidden);
  // Onto the menu's item and back: the header keeps its tooltip closed.
  desktop->HandleMouseMove(40, 45);
  EXPECT_EQ(desktop->GetHaveMouseControl(), red);
  desktop->HandleMouseMove(40, 15);
  EXPECT_EQ(tip->GetVisibility(), Visibility::Hidden);
  EXPECT_EQ(events.seen, (std::vector<std::string>{"open header", "close header"}));
  // Closed by a press elsewhere, the menu lets the tooltip show again.
  desktop->HandleMouseMove(600, 600);
  desktop->HandleMouseDown(Glimmet::Mouse::LeftButton);
  desktop->HandleMouseUp(Glimmet::Mouse::LeftButton);
  EXPECT_FALSE(header->GetInnerStackPanel()->IsVisible());
  desktop->HandleMouseMove(40, 15);
  EXPECT_EQ(tip->GetVisibility(), Visibility::Visible);
}

// Controls moving under a pointer that stays (rows scrolling or gliding)
// take the hover and the tooltip at the next frame: the tooltip follows
// the row that lies under the pointer now, or closes over nothing.
TEST_F(Tooltips, RowsMovingUnderAStillPointerTakeTheTooltipAtTheNextFrame) {
  SimpleTooltip* tip = desktop->GetSimpleTooltip();
  const RefPointer<UIControl> first = Target(100, 100, 200, 20);
  first->SetName("first");
  first->SetToolTipText("first row");
  const RefPointer<UIControl> second = Target(100, 120, 200, 20);
  second->SetName("second");
  second->SetToolTipText("second row");
  desktop->HandleMouseMove(150, 110);
  ASSERT_EQ(tip->GetTargetControl(), first.Get());
  // The rows scroll up by one.
  first->SetMargin(Rect(100, 80, 0, 0));
  second->SetMargin(Rect(100, 100, 0, 0));
  ui.Update(0.0f);
  EXPECT_EQ(desktop->GetHaveMouseControl(), second.Get());
  EXPECT_EQ(tip->GetTargetControl(), second.Get());
  EXPECT_EQ(RowLengths(*tip), std::vector<size_t>{10});
  // And away: nothing with a text under the pointer.
  second->SetMargin(Rect(100, 300, 0, 0));
  ui.Update(0.0f);
  EXPECT_EQ(tip->GetVisibility(), Visibility::Hidden);
  EXPECT_NE(tip->GetTargetControl(), second.Get());
}

// A shown tooltip lying over another control leaves it the pointer: the
// control under it gets the hover, not one of the tooltip's rows (which
// would close the tooltip under the pointer and open none).
TEST_F(Tooltips, AShownTooltipLeavesThePointerToWhatLiesUnderIt) {
  SimpleTooltip* tip = desktop->GetSimpleTooltip();
  const RefPointer<UIControl> talker = Target(300, 100, 50, 20);
  talker->SetToolTipText("save the game");
  const RefPointer<UIControl> below = Target(280, 110, 300, 100);
  below->SetName("below");
  talker->BringToFront();
  desktop->HandleMouseMove(310, 110);
  desktop->Update(0.0f);
  ASSERT_EQ(tip->GetVisibility(), Visibility::Visible);
  const Rect shown(tip->GetTranslate().x, tip->GetTranslate().y, tip->GetTranslate().x + tip->GetWidth(),
                   tip->GetTranslate().y + tip->GetHeight());
  ASSERT_GE(shown.top, 120.0f);  // docked below the talker, over `below`
  // Picked when a script asks for it.
  tip->SetPick(true);
  EXPECT_NE(desktop->PickVisualControl(shown.left + 5, shown.top + 5), below.Get());
  tip->SetPick(false);
  EXPECT_EQ(desktop->PickVisualControl(shown.left + 5, shown.top + 5), below.Get());
  desktop->HandleMouseMove(shown.left + 5, shown.top + 5);
  EXPECT_EQ(desktop->GetHaveMouseControl(), below.Get());
}

// The default tooltip takes its rows back for the next hover's text: each
// showing must look as a tooltip filled once with that text, row for row
// (texts, sizes, places), whatever rows the texts before it left.
TEST_F(Tooltips, EachHoverShowsItsTextLaidOutAsAFirstFillingWould) {
  SimpleTooltip* tip = desktop->GetSimpleTooltip();
  const std::vector<std::string> texts = {
      "abcdefghij", std::string(50, 'k'), "xyz", "\tlead", std::string(30, 'm'), "abcdefghij", "q"};
  std::vector<RefPointer<UIControl>> targets;
  for (size_t i = 0; i < texts.size(); ++i) {
    targets.push_back(Target(float(i) * 100.0f, 300.0f, 50.0f, 20.0f));
    targets.back()->SetToolTipText(texts[i]);
  }
  struct Row {
    std::string text;
    Size size, renderSize, elementSize;
    Vector2 at;
    bool operator==(const Row& o) const {
      return text == o.text && size == o.size && renderSize == o.renderSize && elementSize == o.elementSize &&
             at == o.at;
    }
  };
  auto rowsOf = [](const NormalTooltip& tooltip) {
    std::vector<Row> rows;
    Glimmet::StackPanel* panel = tooltip.GetContentPanel();
    for (int i = 0; i < panel->GetVisualChildrenCount(); ++i) {
      auto* row = dynamic_cast<CombinedElement*>(panel->GetVisualChild(i));
      if (!row) continue;
      Row seen{"", row->GetSize(), row->GetRenderSize(), Size(), row->GetLayoutPoint()};
      for (int j = 0; j < row->GetVisualChildrenCount(); ++j) {
        auto* element = dynamic_cast<UIControl*>(row->GetVisualChild(j));
        if (auto* text = dynamic_cast<Glimmet::TextElement*>(element)) seen.text += text->GetText();
        if (element) seen.elementSize = element->GetRenderSize();
      }
      rows.push_back(seen);
    }
    return rows;
  };
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE("round " + std::to_string(round) + ", text " + std::to_string(i));
      desktop->HandleMouseMove(float(i) * 100.0f + 10.0f, 310.0f);
      desktop->Update(0.0f);
      ASSERT_EQ(tip->GetTargetControl(), targets[i].Get());
      const RefPointer<SimpleTooltip> first = Make<SimpleTooltip>("SimpleTooltip");
      desktop->AddChild(first.Get(), true);
      first->SetTargetControl(targets[i].Get());
      first->Show(true);
      desktop->Update(0.0f);
      EXPECT_TRUE(rowsOf(*tip) == rowsOf(*first));
      EXPECT_EQ(rowsOf(*tip).size(), rowsOf(*first).size());
      EXPECT_EQ(tip->GetSize(), first->GetSize());
      EXPECT_EQ(tip->GetTranslate(), first->GetTranslate());
      desktop->RemoveChild(first.Get());
    }
  }
}

// What one tooltip shows after Clear and AddText and what another shows
// after ReplaceWithText, which fills rows where they stand when nothing
// can tell, taken apart field by field: the tooltip, its stack, its parent
// and every row and element, marks included, after the filling, after a
// layout and after an update; and what an observer of each one's Size saw
// meanwhile. The steps change the text, the rows it makes, the width and
// alignment, and what holds or sits among the rows.
TEST_F(Tooltips, TextReplacedWhereTheRowsStandLeavesWhatClearingAndAddingLeave) {
  struct Side {
    RefPointer<UIControl> parent;
    RefPointer<NormalTooltip> tip;
    RefPointer<UIControl> heldRow;
    std::vector<std::string> sizesSeen;
    void OnProperty(Glimmet::UIPropertySet*, Glimmet::UIProperty*) {
      sizesSeen.push_back(std::to_string(tip->GetLogicChildrenCount()) + " rows at " +
                          std::to_string(tip->GetWidth()));
    }
  };
  Side sides[2];
  for (Side& side : sides) {
    side.parent = Make<UIControl>("Panel");
    side.tip = Make<NormalTooltip>("NormalTooltip");
    side.tip->SetBorder(Rect(3, 2, 4, 1));
    side.parent->AddChild(side.tip.Get(), true);
  }
  auto fill = [](Side& side, int which, const std::string& text) {
    if (which == 0) {
      side.tip->Clear();
      side.tip->AddText(text, kWhite, nullptr);
    } else {
      side.tip->ReplaceWithText(text, kWhite, nullptr);
    }
  };
  auto snapshot = [](const Side& side) {
    std::ostringstream out;
    auto control = [&out](const UIControl& c) { Describe(out, c); };
    out << "parent flags " << std::hex << side.parent->GetFlags() << std::dec << "\n";
    control(*side.tip);
    const Glimmet::StackPanel* content = side.tip->GetContentPanel();
    control(*content);
    for (int i = 0; i < content->GetVisualChildrenCount(); ++i) {
      auto* row = UIControl::CastIfKindOf(content->GetVisualChild(i));
      if (!row) continue;
      out << "row " << i << (row->GetLogicParent() == side.tip.Get() ? " ours " : " other ")
          << (side.tip->GetLogicChild(i) == row ? "in order " : "out of order ");
      control(*row);
      for (int j = 0; j < row->GetVisualChildrenCount(); ++j)
        if (auto* element = UIControl::CastIfKindOf(row->GetVisualChild(j))) control(*element);
    }
    return out.str();
  };

  struct Step {
    const char* what;
    std::string text;
    std::function<void(Side&)> before;
  };
  auto observe = [](Side& side) {
    side.tip->AddPropertyObserver(Glimmet::UIVisualProperty::Size,
                                  {Glimmet::UIPropertySet::Observer(&side, &Side::OnProperty)});
  };
  auto unobserve = [](Side& side) {
    side.tip->RemovePropertyObserver(Glimmet::UIVisualProperty::Size,
                                     {Glimmet::UIPropertySet::Observer(&side, &Side::OnProperty)});
  };
  const std::vector<Step> steps = {
      {"first text, two rows", std::string(25, 'm'), nullptr},
      {"three rows", std::string(40, 'k'), nullptr},
      {"one row", "hello", nullptr},
      {"the same row again", "hello", nullptr},
      {"two rows", std::string(19, 'a') + "bcd", nullptr},
      {"glyphs the font lacks", "ab cd ef", nullptr},
      {"a tab", "\tlead" + std::string(30, 'z'), nullptr},
      {"after a tab", std::string(30, 'y'), nullptr},
      {"another alignment", std::string(30, 'x'), [](Side& s) { s.tip->SetAlignment(Glimmet::Alignment::Center); }},
      {"nothing fits", "abc", [](Side& s) { s.tip->SetMaxWidth(5.0f); }},
      {"rows again", std::string(45, 'q'), [](Side& s) { s.tip->SetMaxWidth(150.0f); }},
      {"a row held", "held", [](Side& s) { s.heldRow = s.tip->GetLogicChild(1); }},
      {"the held row let go", std::string(30, 'h'), [](Side& s) { s.heldRow.Reset(); }},
      {"an item among the rows", std::string(30, 'i'), [](Side& s) { s.tip->AddBrush(nullptr, 30, 9); }},
      {"text rows only again", std::string(30, 'j'), nullptr},
      {"its Size observed", std::string(12, 'o'), [&observe](Side& s) { observe(s); }},
      {"observed, more rows", std::string(33, 'p'), nullptr},
      {"no longer observed", std::string(3, 'r'), [&unobserve](Side& s) { unobserve(s); }},
      {"an empty text", "", nullptr},
      {"after the empty text", std::string(22, 's'), nullptr},
      {"a control added as it is", std::string(22, 't'), [this](Side& s) {
         s.tip->AddChild(Make<UIControl>("Panel").Get(), true);
       }},
      {"text rows only at last", std::string(50, 'u'), nullptr},
      {"a row put in front", std::string(50, 'v'), [](Side& s) { s.tip->GetLogicChild(1)->SetZOrder(2); }},
      {"rows put in front alike", std::string(50, 'w'), [](Side& s) {
         for (int i = 0; i < s.tip->GetLogicChildrenCount(); ++i) s.tip->GetLogicChild(i)->SetZOrder(2);
       }},
      {"a row always on top", std::string(50, 'x'), [](Side& s) { s.tip->GetLogicChild(0)->SetAlwaysOnTop(true); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    for (int which = 0; which < 2; ++which) {
      if (step.before) step.before(sides[which]);
      fill(sides[which], which, step.text);
    }
    EXPECT_EQ(snapshot(sides[0]), snapshot(sides[1]));
    for (Side& side : sides) side.tip->ForceLayout();
    EXPECT_EQ(snapshot(sides[0]), snapshot(sides[1]));
    for (Side& side : sides) side.parent->Update(0.0f);
    EXPECT_EQ(snapshot(sides[0]), snapshot(sides[1]));
    EXPECT_EQ(sides[0].sizesSeen, sides[1].sizesSeen);
  }
  EXPECT_FALSE(sides[1].sizesSeen.empty());
}

// A text row filled again places its one element itself when nobody hears
// of the row's Size; with an observer of it, the row grows as a first add
// grows it (to the element's height, then its extent) and is arranged
// whole. Taken apart field by field, both leave the same, for each
// alignment and space, an element hidden or moved by hand, a line laid
// out beforehand or not, and the same text again; the observer saw the
// add's steps.
TEST_F(Tooltips, ARowFilledAgainStandsAsArrangingItWholeLeavesIt) {
  struct Case {
    const char* what;
    Glimmet::Alignment::TYPE alignment;
    float space;
    std::u16string text;
    bool laidOut;
    std::function<void(UIControl&)> before;  // given the element
  };
  const Case cases[] = {
      {"bottom", Glimmet::Alignment::Bottom, 0.0f, u"second text", true, nullptr},
      {"centred with a space", Glimmet::Alignment::Center, 3.0f, u"a longer second text", true, nullptr},
      {"top", Glimmet::Alignment::Top, 0.0f, u"ab", true, nullptr},
      {"left with a space", Glimmet::Alignment::Left, 2.5f, u"abc", true, nullptr},
      {"no line laid out beforehand", Glimmet::Alignment::Bottom, 0.0f, u"second", false, nullptr},
      {"the same text again", Glimmet::Alignment::Center, 0.0f, u"first", true, nullptr},
      {"glyphs the font lacks", Glimmet::Alignment::Bottom, 0.0f, u"a b", true, nullptr},
      {"the element hidden", Glimmet::Alignment::Center, 1.0f, u"second", true,
       [](UIControl& e) { e.SetVisibility(Visibility::Hidden); }},
      {"the element moved by hand", Glimmet::Alignment::Bottom, 0.0f, u"second", true,
       [](UIControl& e) { e.SetLayoutPoint(Vector2(7.0f, 3.0f)); }},
  };
  struct Seen {
    std::vector<Size> sizes;
    void OnProperty(Glimmet::UIPropertySet* set, Glimmet::UIProperty*) {
      sizes.push_back(static_cast<UIControl*>(set)->GetSize());
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string fields[2];
    Seen seen;
    for (int observed = 0; observed < 2; ++observed) {
      const RefPointer<CombinedElement> row = Make<CombinedElement>("CombinedElement");
      row->SetAlignment(c.alignment);
      row->SetSpace(c.space);
      row->AddTextElements(u"first", kWhite, font);
      row->MarkOwnTextRow();
      if (c.before) c.before(*row->GetLogicChild(0));
      if (observed)
        row->AddPropertyObserver(Glimmet::UIVisualProperty::Size, {Glimmet::UIPropertySet::Observer(&seen, &Seen::OnProperty)});
      Glimmet::TextLineLayout line;
      size_t count = 0;
      ASSERT_TRUE(font->LayoutTextFromLength(c.text, 0, 1000.0f, count, line));
      ASSERT_EQ(count, c.text.size());
      ASSERT_NE(row->RefillText(c.text, kWhite, font, c.laidOut ? &line : nullptr, font->GetGlyphGeneration()),
                nullptr);
      std::ostringstream out;
      Describe(out, *row);
      Describe(out, *row->GetLogicChild(0));
      fields[observed] = out.str();
    }
    EXPECT_EQ(fields[0], fields[1]);
    EXPECT_FALSE(seen.sizes.empty());
  }
}

// Handlers the refilling of a tooltip's rows raises may fill the same
// tooltip again or take it away: the rows go on from the text they were
// given, and each row shows a piece of one text or the other, whole.
TEST_F(Tooltips, AHandlerMayFillTheTooltipAgainOrTakeItAwayWhileItsRowsAreRefilled) {
  struct Case {
    const char* what;
    std::string inner;  // the text the handler fills the tooltip with; none: it takes the tooltip away
  };
  const std::string outer = std::string(25, 'a') + std::string(25, 'b');
  const Case cases[] = {
      {"filled again with a longer text", std::string(60, 'x')},
      {"filled again with a shorter text", "yyy"},
      {"taken away", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RefPointer<UIControl> parent = Make<UIControl>("Panel");
    RefPointer<NormalTooltip> tip = Make<NormalTooltip>("NormalTooltip");
    parent->AddChild(tip.Get(), true);
    tip->ReplaceWithText(std::string(30, 'z'), kWhite, nullptr);
    ASSERT_EQ(RowLengths(*tip), (std::vector<size_t>{19, 11}));
    struct Handler {
      NormalTooltip* tip;
      RefPointer<NormalTooltip>* held;
      std::string inner;
      int raised = 0;
      void Run(UIEventArgs*) {
        if (raised++ != 0) return;
        if (!inner.empty()) return tip->ReplaceWithText(inner, kWhite, nullptr);
        tip->GetLogicParent()->RemoveChild(tip);
        held->Reset();
      }
    } handler{tip.Get(), &tip, c.inner};
    ui.SubscribeGlobalEvent(UIControl::RenderSizeChangedEvent.GetName(), {UIEventHandler(&handler, &Handler::Run)});
    tip->ReplaceWithText(outer, kWhite, nullptr);
    ui.UnSubscribeGlobalEvent(UIControl::RenderSizeChangedEvent.GetName());
    EXPECT_GT(handler.raised, 0);
    if (c.inner.empty()) {
      EXPECT_FALSE(tip);
      continue;
    }
    ASSERT_TRUE(tip);
    Glimmet::StackPanel* rows = tip->GetContentPanel();
    for (int i = 0; i < rows->GetVisualChildrenCount(); ++i) {
      auto* row = dynamic_cast<CombinedElement*>(rows->GetVisualChild(i));
      ASSERT_NE(row, nullptr);
      std::string shown;
      for (int j = 0; j < row->GetVisualChildrenCount(); ++j)
        if (auto* text = dynamic_cast<Glimmet::TextElement*>(row->GetVisualChild(j))) shown += text->GetText();
      EXPECT_TRUE(!shown.empty() && (outer.find(shown) != std::string::npos || c.inner.find(shown) != std::string::npos))
          << shown;
    }
    // Filled once more, it shows that text alone.
    tip->ReplaceWithText("hello", kWhite, nullptr);
    EXPECT_EQ(RowLengths(*tip), std::vector<size_t>{5});
  }
}

// A simple tooltip shows what ReplaceWithText of its target's text in
// UTF-8 shows, whatever the text: plain ones and ones with a tab, a NUL,
// a character beyond ASCII or half a surrogate pair, at every place of
// texts of a few lengths, and a tab where a row breaks. The rows (whether
// each is one the tooltip had), their elements and the width are taken
// apart field by field after both are laid out.
TEST_F(Tooltips, ASimpleTooltipShowsWhatItsTargetsTextInUtf8Shows) {
  std::vector<std::u16string> texts = {u"a", u"abc", u"abcd", u"abcdefghi", u"the quick brown fox jumps over it"};
  // A tab where a row breaks starts a row of its own.
  for (size_t before : {8, 19, 20, 21}) texts.push_back(std::u16string(before, u'k') + u"\tkkkkkkkkkk");
  for (size_t length : {1, 4, 7, 9, 12, 15})
    for (size_t at = 0; at < length; ++at)
      for (char16_t odd : {u'\t', u'\0', u'\x7f', u'\x80', u'\xe9', u'\xd800', u'\xdc00', u'\xffff'}) {
        std::u16string text(length, u'k');
        text[at] = odd;
        texts.push_back(text);
      }
  // Rows the tooltip had before the filling are told from new ones.
  using Rows = std::vector<const UIControl*>;
  auto rowsNow = [](const NormalTooltip& tip) {
    Rows rows;
    for (int i = 0; i < tip.GetLogicChildrenCount(); ++i) rows.push_back(tip.GetLogicChild(i));
    return rows;
  };
  auto rowsOf = [](const NormalTooltip& tip, const Rows& before) {
    std::ostringstream out;
    out << "width " << tip.GetWidth() << " height " << tip.GetHeight() << "\n";
    const Glimmet::StackPanel* content = tip.GetContentPanel();
    for (int i = 0; i < content->GetVisualChildrenCount(); ++i) {
      auto* row = UIControl::CastIfKindOf(content->GetVisualChild(i));
      if (!row) continue;
      out << (tip.GetLogicChild(i) == row ? "in order " : "out of order ")
          << (std::find(before.begin(), before.end(), row) != before.end() ? "kept " : "new ");
      Describe(out, *row);
      for (int j = 0; j < row->GetVisualChildrenCount(); ++j)
        if (auto* element = UIControl::CastIfKindOf(row->GetVisualChild(j))) Describe(out, *element);
    }
    return out.str();
  };
  const RefPointer<UIControl> target = Target(100.0f, 300.0f, 50.0f, 20.0f);
  const RefPointer<SimpleTooltip> simple = Make<SimpleTooltip>("SimpleTooltip");
  const RefPointer<NormalTooltip> normal = Make<NormalTooltip>("NormalTooltip");
  desktop->AddChild(simple.Get(), true);
  desktop->AddChild(normal.Get(), true);
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE("text " + std::to_string(i));
    target->SetWideToolTipText(texts[i]);
    const Rows simpleRows = rowsNow(*simple), normalRows = rowsNow(*normal);
    simple->SetTargetControl(target.Get());
    simple->Show(true);
    const std::string utf8 = target->GetToolTipText();
    if (utf8.empty()) {
      EXPECT_EQ(simple->GetVisibility(), Visibility::Hidden);
      continue;
    }
    normal->ReplaceWithText(utf8, simple->GetTextColor(), simple->GetFont());
    normal->ForceLayout();
    EXPECT_EQ(rowsOf(*simple, simpleRows), rowsOf(*normal, normalRows));
  }
}

TEST_F(Tooltips, DockingTurnsToTheOtherSideWhereTheScreenEnds) {
  const RefPointer<NormalTooltip> tip = Make<NormalTooltip>("NormalTooltip");
  tip->SetUID("tip");
  tip->AddBrush(Red(), 100, 40);
  struct Case {
    const char* what;
    DockType::TYPE dock;
    Rect target;  // left, top, width, height
    Vector2 at;
  };
  const Case cases[] = {
      {"bottom", DockType::Bottom, Rect(100, 100, 50, 20), Vector2(100, 125)},
      {"bottom near the bottom edge: above", DockType::Bottom, Rect(100, 720, 50, 20), Vector2(100, 675)},
      {"bottom near the right edge: to the left", DockType::Bottom, Rect(950, 100, 50, 20), Vector2(845, 125)},
      {"left at the left edge: right of it", DockType::Left, Rect(0, 100, 50, 20), Vector2(55, 100)},
      {"right", DockType::Right, Rect(100, 100, 50, 20), Vector2(155, 100)},
      {"top", DockType::Top, Rect(100, 100, 50, 20), Vector2(100, 55)},
      {"top at the top edge: below", DockType::Top, Rect(100, 10, 50, 20), Vector2(100, 35)},
      {"none", DockType::None, Rect(100, 100, 50, 20), Vector2(100, 100)},
  };
  for (const Case& c : cases) {
    const RefPointer<UIControl> target = Target(c.target.left, c.target.top, c.target.right, c.target.bottom);
    target->SetToolTip("tip");
    tip->SetDockType(c.dock);
    desktop->HandleMouseMove(c.target.left + 1, c.target.top + 1);
    EXPECT_EQ(tip->GetTranslate(), c.at) << c.what;
    desktop->HandleMouseMove(500, 300);
    desktop->RemoveChild(target.Get());
  }
  // Without a target Show does nothing.
  tip->SetTargetControl(nullptr);
  tip->Show(false);
  tip->Show(true);
  EXPECT_EQ(tip->GetVisibility(), Visibility::Hidden);
  EXPECT_EQ(tip->GetState(), Tooltip::Hidden);
}

TEST_F(Tooltips, AContainerSetsItsTooltipsSideBySideOnTheRoomierSide) {
  const RefPointer<NormalTooltipContainer> box = Make<NormalTooltipContainer>("NormalTooltipContainer");
  box->SetUID("compare");
  RefPointer<NormalTooltip> first = Make<NormalTooltip>("NormalTooltip");
  RefPointer<NormalTooltip> second = Make<SimpleTooltip>("SimpleTooltip");
  first->AddBrush(Red(), 100, 60);
  second->AddBrush(Red(), 80, 30);
  // Tooltips start hidden, and hidden ones take no place.
  first->SetVisibility(Visibility::Visible);
  second->SetVisibility(Visibility::Visible);
  box->AddChild(first.Get(), true);
  box->AddChild(second.Get(), true);
  box->AddChild(Make<UIControl>("Panel").Get(), true);  // no tooltip: ignored
  EXPECT_EQ(box->GetLogicChildrenCount(), 2);
  struct Case {
    const char* what;
    Rect target;
    Vector2 at;
    float first, second;
  };
  const Case cases[] = {
      {"left half, top half: right of it, tops lined up", Rect(100, 100, 50, 20), Vector2(155, 100), 0, 105},
      {"right half, bottom half: left of it, ending at its top", Rect(800, 600, 50, 20), Vector2(615, 540), 75,
       -10},
  };
  for (const Case& c : cases) {
    const RefPointer<UIControl> target = Target(c.target.left, c.target.top, c.target.right, c.target.bottom);
    target->SetToolTip("compare");
    desktop->HandleMouseMove(c.target.left + 1, c.target.top + 1);
    EXPECT_EQ(box->GetTranslate(), c.at) << c.what;
    EXPECT_FLOAT_EQ(first->GetTranslateX(), c.first) << c.what;
    EXPECT_FLOAT_EQ(second->GetTranslateX(), c.second) << c.what;
    desktop->HandleMouseMove(500, 300);
    desktop->RemoveChild(target.Get());
  }
}

// A target larger than what shows of it (a map in a clipped view, a
// column taller than the screen): its tooltip docks to the part the player
// sees and opens on the screen, where it once docked to the whole box and
// turned each axis once without looking again (off the screen).
TEST_F(Tooltips, ATooltipOpensBesideWhatShowsOfItsTargetAndOnTheScreen) {
  const RefPointer<NormalTooltip> tip = Make<NormalTooltip>("NormalTooltip");
  tip->SetUID("tip");
  tip->AddBrush(Red(), 100, 40);
  const RefPointer<NormalTooltipContainer> box = Make<NormalTooltipContainer>("NormalTooltipContainer");
  box->SetUID("compare");
  RefPointer<NormalTooltip> first = Make<NormalTooltip>("NormalTooltip");
  first->AddBrush(Red(), 100, 60);
  first->SetVisibility(Visibility::Visible);
  box->AddChild(first.Get(), true);
  // The view at (100, 100), 300 x 200; the map in it from (-100, 0) to
  // (1900, 1500) on the desktop.
  const RefPointer<UIControl> view = Target(100, 100, 300, 200);
  const RefPointer<UIControl> map = Make<UIControl>("Panel");
  map->SetSize(2000, 1500);
  map->SetMargin(Rect(-200, -100, 0, 0));
  view->AddChild(map.Get(), true);
  struct Case {
    const char* what;
    bool clip;
    const char* tooltip;
    Vector2 at;
  };
  const Case cases[] = {
      {"under the view", true, "tip", Vector2(100, 305)},
      {"a container beside the view", true, "compare", Vector2(405, 100)},
      // Unclipped, the map shows over the whole screen: no side has room,
      // and the tooltip stays inside it.
      {"inside the screen", false, "tip", Vector2(0, 0)},
      {"a container inside the screen", false, "compare", Vector2(924, 0)},
  };
  for (const Case& c : cases) {
    view->SetClip(c.clip);
    map->SetToolTip(c.tooltip);
    desktop->Update(0.0f);
    desktop->HandleMouseMove(250, 200);
    const UIControl* shown = std::string(c.tooltip) == "tip" ? static_cast<UIControl*>(tip.Get()) : box.Get();
    EXPECT_TRUE(shown->IsVisible()) << c.what;
    EXPECT_EQ(shown->GetTranslate(), c.at) << c.what;
    // Off the map (clipped again: unclipped, it lies everywhere).
    view->SetClip(true);
    desktop->Update(0.0f);
    desktop->HandleMouseMove(1000, 750);
  }
  // A column taller than the screen: below it there is no room, nor above.
  const RefPointer<UIControl> column = Target(600, 4, 50, 760);
  column->SetToolTip("tip");
  desktop->HandleMouseMove(610, 400);
  EXPECT_EQ(tip->GetTranslate(), Vector2(600, 0));
}

TEST_F(Tooltips, RowsOfALayoutAndItsPropertiesReadBackAsWritten) {
  const RefPointer<NormalTooltip> tip = Make<NormalTooltip>("NormalTooltip");
  const struct {
    const char* name;
    const char* value;
  } rows[] = {{"HoverTime", "0.50"},  {"DisplayTime", "3.00"}, {"FadeTime", "0.25"}, {"DockType", "Right"},
              {"Border", "L:1.000000 T:2.000000 R:3.000000 B:4.000000"},       {"LineSpace", "2.00"},
              {"MaxWidth", "120.00"}, {"Alignment", "Center"}};
  for (const auto& row : rows) {
    tip->SetPropertyValue(row.name, row.value);
    EXPECT_EQ(tip->GetPropertyValue(row.name), row.value) << row.name;
  }
  EXPECT_EQ(tip->GetContentPanel()->GetSpace(), 2.0f);
  EXPECT_EQ(tip->GetContentPanel()->GetBorder(), Rect(1, 2, 3, 4));
  // A new row takes the tooltip's alignment.
  tip->AddText("ab", kWhite, nullptr);
  EXPECT_EQ(static_cast<CombinedElement*>(tip->GetLogicChild(0))->GetAlignment(), Glimmet::Alignment::Center);
}

}  // namespace
