// The element controls and their row: what files, styles and storyboards
// see of them (their catalogue rows, by text), how a row measures and
// places its children (spacing, alignment, tab stops, hidden children), how
// a text element sizes itself, and how an image element takes its image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontFakes.h"
#include "GlimmetAddressData.h"
#include "GlimmetCombinedElement.h"
#include "GlimmetImageElement.h"
#include "GlimmetImageManager.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetTextElement.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::QuadColor;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;
using Glimmet::Alignment;
using Glimmet::CombinedElement;
using Glimmet::TabElement;
using Glimmet::TextElement;
using Glimmet::UIControl;
using Glimmet::UIProperty;
using Glimmet::UIPropertySet;
using Glimmet::Visibility;

struct Log {
  std::vector<std::string> seen;
  void OnProperty(UIPropertySet*, UIProperty* property) { seen.push_back(property->GetName()); }
};

class Elements : public ::testing::Test {
 protected:
  template <class Control>
  RefPointer<Control> Make(const char* type) {
    RefPointer<Control> control(dynamic_cast<Control*>(ui.CreateControl(type)));
    EXPECT_NE(control.Get(), nullptr) << type;
    return control;
  }
  RefPointer<CombinedElement> Row(float space) {
    RefPointer<CombinedElement> row = Make<CombinedElement>("CombinedElement");
    row->SetSpace(space);
    return row;
  }
  // A plain element of a given size, appended to the row.
  UIControl* Box(CombinedElement& row, float width, float height) {
    return row.AddBrush(nullptr, width, height).Get();
  }

  Glimmet::UISystem ui;
  RefPointer<GlimmetTest::FakeFont> font{new GlimmetTest::FakeFont()};
};

TEST_F(Elements, SettingEachRowToItsOwnTextTellsNobody) {
  for (const char* type : {"TextElement", "ImageElement", "CombinedElement", "MemoryAddressData",
                           "ScriptAddressData", "BrushElement", "TabElement"}) {
    const RefPointer<UIControl> control = Make<UIControl>(type);
    if (auto* text = dynamic_cast<TextElement*>(control.Get())) text->SetText("ab");
    Log log;
    for (const auto& entry : control->GetPropertyTable()->Entries()) {
      // The rows of the element classes; Visual's and UIControl's are tested
      // with them.
      const std::string owner = entry.second->GetOwner();
      if (owner == "Visual" || owner == "UIControl") continue;
      control->AddPropertyObserver(*entry.second, {UIPropertySet::Observer(&log, &Log::OnProperty)});
      const std::string text = control->GetPropertyValue(entry.first);
      control->SetPropertyValue(entry.first, text);
      EXPECT_EQ(control->GetPropertyValue(entry.first), text) << type << "." << entry.first;
    }
    EXPECT_EQ(log.seen, std::vector<std::string>()) << type;
  }
}

TEST_F(Elements, TextsReadByTheRowsKinds) {
  struct Case {
    const char* type;
    const char* row;
    const char* text;
    const char* reads;
  } const cases[] = {
      {"CombinedElement", "Alignment", "Center", "Center"},
      {"CombinedElement", "Alignment", "middle", "None"},
      {"CombinedElement", "Space", "5", "5.00"},
      {"CombinedElement", "Space", "nan", "0.00"},
      {"TextElement", "TextColor", "LT:0xff0000ff", "LT:0xff0000ff LB:0xffffffff RT:0xffffffff RB:0xffffffff"},
      {"TextElement", "Font", "no such font", ""},
      {"TextElement", "Text", "a\\nb", "a\\nb"},
      {"ImageElement", "AutoSize", "True", "true"},
      {"ImageElement", "AutoSize", "yes", "false"},
      {"MemoryAddressData", "DDXType", "Hex", "Int"},
      {"MemoryAddressData", "DDXType", "UInt", "Int"},
      {"MemoryAddressData", "DDXType", "Size", "Size"},
      {"ScriptAddressData", "DDXType", "Real", "Real"},
      {"ScriptAddressData", "Interval", "0.25", "0.25"},
      {"ScriptAddressData", "Pause", "True", "true"},
      // An element that shows a value is a text element: its rows hold
      // TextElement's too.
      {"MemoryAddressData", "TextColor", "0xff00ff00", "0xff00ff00"},
  };
  for (const Case& c : cases) {
    const RefPointer<UIControl> control = Make<UIControl>(c.type);
    control->SetPropertyValue(c.row, c.text);
    EXPECT_EQ(control->GetPropertyValue(c.row), c.reads) << c.type << "." << c.row << " = " << c.text;
  }
  const RefPointer<TextElement> text = Make<TextElement>("TextElement");
  EXPECT_EQ(text->FindProperty("TextColor")->Interpolation("0xff000000", "0xff0000ff", 0.5f), "0xff000080");
  // The small types have no text of their own: they write as Int.
  const RefPointer<Glimmet::MemoryAddressData> memory = Make<Glimmet::MemoryAddressData>("MemoryAddressData");
  for (Glimmet::DDXTYPE::TYPE type : {Glimmet::DDXTYPE::DDX_CHAR, Glimmet::DDXTYPE::DDX_SHORT}) {
    memory->SetDDXType(type);
    EXPECT_EQ(memory->GetPropertyValue("DDXType"), "Int");
  }
  memory->SetPropertyValue("DDXType", "Hex");
  EXPECT_EQ(memory->GetDDXType(), Glimmet::DDXTYPE::DDX_INT);
  // The cursor's hot point reads a missing component as 0.
  Glimmet::MouseCursor* cursor = Glimmet::MouseCursor::Instance();
  ASSERT_NE(cursor, nullptr);
  const UIProperty& hotPoint = Glimmet::UIMouseCursorProperty::HotPoint;
  hotPoint.Set(cursor, "X:3");
  EXPECT_EQ(cursor->GetHotPoint(), Vector2(3.0f, 0.0f));
  EXPECT_EQ(hotPoint.Interpolation("X:0 Y:10", "X:4 Y:20", 0.25f), "X:1.000000 Y:12.500000");
}

TEST_F(Elements, ARowPutsItsChildrenSpaceApartAndCountsSpaceAfterTheLast) {
  const RefPointer<CombinedElement> row = Row(5.0f);
  UIControl* first = Box(*row, 30.0f, 20.0f);
  UIControl* second = Box(*row, 40.0f, 20.0f);
  EXPECT_EQ(row->GetSize(), Size(80.0f, 20.0f));
  EXPECT_EQ(first->GetLayoutPoint(), Vector2(0.0f, 0.0f));
  EXPECT_EQ(second->GetLayoutPoint(), Vector2(35.0f, 0.0f));
  EXPECT_EQ(second->GetRenderSize(), Size(40.0f, 20.0f));
}

TEST_F(Elements, TheAlignmentPlacesEachChildInTheRowsHeight) {
  struct Case {
    Alignment::TYPE alignment;
    float tallY, smallY;
  } const cases[] = {
      {Alignment::Bottom, 0.0f, 8.0f}, {Alignment::Center, 0.0f, 4.0f}, {Alignment::Top, 0.0f, 0.0f},
      {Alignment::Left, 0.0f, 0.0f},   {Alignment::None, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const RefPointer<CombinedElement> row = Row(0.0f);
    UIControl* tall = Box(*row, 10.0f, 20.0f);
    UIControl* small = Box(*row, 10.0f, 12.0f);
    // An alignment waits for the row's next update.
    row->SetAlignment(c.alignment);
    row->Update(0.0f);
    EXPECT_EQ(row->GetSize().height, 20.0f);
    EXPECT_EQ(tall->GetLayoutPoint().y, c.tallY) << c.alignment;
    EXPECT_EQ(small->GetLayoutPoint().y, c.smallY) << c.alignment;
    // Only the three vertical alignments move a child along the row.
    const bool placed = c.alignment == Alignment::Bottom || c.alignment == Alignment::Center ||
                        c.alignment == Alignment::Top;
    EXPECT_EQ(small->GetLayoutPoint().x, placed ? 10.0f : 0.0f) << c.alignment;
  }
  // A Center half goes away from zero: (20 - 13) / 2 = 3.5 sits at 4.
  const RefPointer<CombinedElement> row = Row(0.0f);
  Box(*row, 10.0f, 20.0f);
  UIControl* odd = Box(*row, 10.0f, 13.0f);
  row->SetAlignment(Alignment::Center);
  row->Update(0.0f);
  EXPECT_EQ(odd->GetLayoutPoint().y, 4.0f);
}

TEST_F(Elements, LeadingTabsBecomeATabElementAndAdvanceToTheNextStops) {
  // The fake font's space advances 8: stops every 32 pixels.
  struct Case {
    float before;  // width of a box in front (Space 5 after it), 0 for none
    const char* text;
    float textX;
  } const cases[] = {
      {0.0f, "\tA", 32.0f},       // from 0 to the first stop
      {27.0f, "\tA", 64.0f},      // from 32: a stop is never the current position
      {5.0f, "\t\t\tA", 96.0f},   // from 10: 22 + 32 + 32
      {0.0f, "\t\tA\tB", 64.0f},  // tabs inside the text stay in it
  };
  for (const Case& c : cases) {
    const RefPointer<CombinedElement> row = Row(5.0f);
    if (c.before > 0.0f) Box(*row, c.before, 10.0f);
    TextElement* text = row->AddText(c.text, QuadColor(), font.Get()).Get();
    ASSERT_NE(text, nullptr) << c.text;
    EXPECT_EQ(text->GetLayoutPoint().x, c.textX) << c.text;
  }
  // "\t\tab": a tab element counting two and the text "ab".
  const RefPointer<CombinedElement> row = Row(0.0f);
  TextElement* ab = row->AddText("\t\tab", QuadColor(), font.Get()).Get();
  ASSERT_EQ(row->GetLogicChildrenCount(), 2);
  auto* tab = dynamic_cast<TabElement*>(row->GetLogicChild(0));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetTabCount(), 2);
  EXPECT_EQ(tab->GetFont(), font.Get());
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(ab->GetWideText(), u"ab");
  EXPECT_EQ(row->GetLogicChild(1), ab);
  // The tab is measured by its own size (10 x 0), not by its advance.
  EXPECT_EQ(row->GetSize(), Size(10.0f + 20.0f, 20.0f));
  // Tabs alone: only the tab element, and no text element to return.
  const RefPointer<CombinedElement> tabsOnly = Row(0.0f);
  EXPECT_EQ(tabsOnly->AddText("\t\t", QuadColor(), font.Get()).Get(), nullptr);
  ASSERT_EQ(tabsOnly->GetLogicChildrenCount(), 1);
  EXPECT_NE(dynamic_cast<TabElement*>(tabsOnly->GetLogicChild(0)), nullptr);
  // A letter, a tab and a letter: one text element that keeps the tab.
  const RefPointer<CombinedElement> inner = Row(0.0f);
  ASSERT_NE(inner->AddText("a\tb", QuadColor(), font.Get()).Get(), nullptr);
  ASSERT_EQ(inner->GetLogicChildrenCount(), 1);
  EXPECT_EQ(static_cast<TextElement*>(inner->GetLogicChild(0))->GetWideText(), u"a\tb");
}

TEST_F(Elements, ATabWithoutAFontOrWithoutStopsEndsItsSearch) {
  // Without a font a tab advances 40, whatever its count.
  const RefPointer<CombinedElement> plain = Row(0.0f);
  TextElement* afterPlain = plain->AddText("\t\t\tA", QuadColor(), nullptr).Get();
  ASSERT_NE(afterPlain, nullptr);
  EXPECT_EQ(afterPlain->GetLayoutPoint().x, 40.0f);
  // A row scaled to nothing has tab stops 0 apart: no stop lies ahead, and
  // the tab advances nothing.
  const RefPointer<CombinedElement> flat = Row(0.0f);
  flat->SetScaleX(0.0f);
  TextElement* afterFlat = flat->AddText("\t\tA", QuadColor(), font.Get()).Get();
  ASSERT_NE(afterFlat, nullptr);
  EXPECT_EQ(afterFlat->GetLayoutPoint().x, 0.0f);
  // A very long run of tabs is one step, not one per tab.
  const RefPointer<CombinedElement> wide = Row(0.0f);
  TextElement* afterWide = wide->AddText(std::string(100000, '\t') + "A", QuadColor(), font.Get()).Get();
  ASSERT_NE(afterWide, nullptr);
  EXPECT_EQ(afterWide->GetLayoutPoint().x, 32.0f * 100000);
}

TEST_F(Elements, AHiddenChildTakesNoRoomAndACollapsedOneDoes) {
  for (Visibility::TYPE middle : {Visibility::Hidden, Visibility::Collapsed}) {
    const RefPointer<CombinedElement> row = Row(0.0f);
    Box(*row, 10.0f, 10.0f);
    UIControl* hidden = Box(*row, 10.0f, 30.0f);
    UIControl* last = Box(*row, 10.0f, 10.0f);
    const Vector2 before = hidden->GetLayoutPoint();
    hidden->SetVisibility(middle);
    row->Update(0.0f);
    const bool counted = middle == Visibility::Collapsed;
    EXPECT_EQ(row->GetSize(), counted ? Size(30.0f, 30.0f) : Size(20.0f, 10.0f)) << middle;
    EXPECT_EQ(last->GetLayoutPoint().x, counted ? 20.0f : 10.0f) << middle;
    if (!counted) {
      EXPECT_EQ(hidden->GetLayoutPoint(), before);
    }
  }
}

TEST_F(Elements, TheAddsGrowTheRowStrictlyAndRefuseNothingToAdd) {
  const RefPointer<CombinedElement> row = Row(0.0f);
  EXPECT_EQ(row->AddImage(nullptr).Get(), nullptr);
  EXPECT_EQ(row->AddUIControl(nullptr), nullptr);
  EXPECT_EQ(row->GetLogicChildrenCount(), 0);
  // An existing control joins as it is; the row takes its height.
  const RefPointer<UIControl> panel = Make<UIControl>("Panel");
  panel->SetSize(15.0f, 25.0f);
  EXPECT_EQ(row->AddUIControl(panel.Get()), panel.Get());
  EXPECT_EQ(panel->GetLogicParent(), row.Get());
  EXPECT_EQ(row->GetSize(), Size(15.0f, 25.0f));
  // A brush element takes the brush and the size given.
  Glimmet::BrushElement* swatch = row->AddBrush(nullptr, 5.0f, 6.0f).Get();
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(swatch->GetSize(), Size(5.0f, 6.0f));
  EXPECT_EQ(row->GetSize(), Size(20.0f, 25.0f));
}

TEST_F(Elements, AHandlerMayEmptyAndDropTheRowWhileItIsArranged) {
  RefPointer<CombinedElement> row = Row(0.0f);
  UIControl* first = Box(*row, 10.0f, 10.0f);
  Box(*row, 20.0f, 10.0f);
  Box(*row, 30.0f, 10.0f);
  // A new size for the first child runs its handler mid-arrange: it takes
  // every child away and lets go of the row (ASan watches the rest of the
  // walk).
  struct Dropper {
    RefPointer<CombinedElement>* row;
    void OnEvent(Glimmet::UIEventArgs*) {
      (*row)->RemoveAllChildren();
      row->Reset();
    }
  } dropper{&row};
  first->SubscribeEvent(UIControl::RenderSizeChangedEvent, {Glimmet::UIEventHandler(&dropper, &Dropper::OnEvent)});
  first->SetSize(12.0f, 10.0f);
  CombinedElement* watched = row.Get();
  watched->ArrangeChildren();
  EXPECT_EQ(row.Get(), nullptr);
}

// An add places only the new child when the ones before it stand where
// arranging would leave them: rows grown add by add, with the changes a
// script or a handler may make between the adds, must be just what the
// whole arranging walk makes of them afterwards.
TEST_F(Elements, AddingToARowLeavesItAsArrangingItWhole) {
  enum Op { kBox, kTabText, kResize, kHide, kCollapse, kMove, kAlign, kSpace, kScale, kZOrder };
  struct Step {
    Op op;
    float a = 0.0f, b = 0.0f;
    int index = 0;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } const cases[] = {
      {"equal heights", {{kBox, 30, 20}, {kBox, 40, 20}, {kBox, 10, 20}}},
      {"a taller child lowers the ones before it", {{kBox, 10, 10}, {kBox, 10, 30}, {kBox, 10, 20}}},
      {"centred halves", {{kAlign, float(Alignment::Center)}, {kBox, 10, 20}, {kBox, 10, 13}, {kBox, 10, 7}}},
      {"top", {{kAlign, float(Alignment::Top)}, {kBox, 10, 20}, {kBox, 10, 5}}},
      {"left keeps every child at the start", {{kAlign, float(Alignment::Left)}, {kBox, 10, 20}, {kBox, 10, 5}}},
      {"an alignment not yet applied", {{kBox, 10, 20}, {kBox, 10, 5}, {kAlign, float(Alignment::Top)}, {kBox, 5, 5}}},
      {"a hidden child", {{kBox, 10, 20}, {kBox, 15, 30}, {kHide, 0, 0, 1}, {kBox, 10, 10}}},
      {"a collapsed child", {{kBox, 10, 20}, {kBox, 15, 30}, {kCollapse, 0, 0, 1}, {kBox, 10, 10}}},
      {"a child resized", {{kBox, 10, 20}, {kBox, 10, 20}, {kResize, 25, 20, 0}, {kBox, 10, 20}}},
      {"a child shrunk below the row", {{kBox, 10, 20}, {kBox, 10, 20}, {kResize, 10, 5, 1}, {kBox, 10, 10}}},
      {"a child moved by hand", {{kBox, 10, 20}, {kBox, 10, 20}, {kMove, 3, 4, 1}, {kBox, 10, 20}}},
      {"the space changed", {{kBox, 10, 20}, {kSpace, 7}, {kBox, 10, 20}, {kBox, 10, 20}}},
      {"tab stops", {{kBox, 27, 20}, {kTabText}, {kBox, 10, 20}}},
      {"tab stops of a row scaled meanwhile", {{kBox, 27, 20}, {kTabText}, {kScale, 2}, {kBox, 10, 20}}},
      {"a child ordered after the new ones", {{kBox, 10, 20}, {kZOrder, 0, 0, 0}, {kBox, 20, 20}, {kBox, 5, 20}}},
  };
  struct Placed {
    Vector2 point;
    Size renderSize, size;
    bool needsLayout;
  };
  auto places = [](const CombinedElement& row) {
    std::vector<Placed> out;
    for (int i = 0; i < row.GetLogicChildrenCount(); ++i) {
      const UIControl* child = row.GetLogicChild(i);
      out.push_back({child->GetLayoutPoint(), child->GetRenderSize(), child->GetSize(),
                     child->HasFlag(UIControl::FLAG_NEEDS_LAYOUT)});
    }
    return out;
  };
  for (const Case& c : cases) {
    const RefPointer<CombinedElement> row = Row(5.0f);
    for (const Step& step : c.steps) {
      UIControl* child = step.op >= kResize && step.op <= kMove ? row->GetLogicChild(step.index) : nullptr;
      switch (step.op) {
        case kBox: Box(*row, step.a, step.b); break;
        case kTabText: row->AddText("\tA", QuadColor(), font.Get()); break;
        case kResize: child->SetSize(step.a, step.b); break;
        case kHide: child->SetVisibility(Visibility::Hidden); break;
        case kCollapse: child->SetVisibility(Visibility::Collapsed); break;
        case kMove: child->SetLayoutPoint(Vector2(step.a, step.b)); break;
        case kAlign: row->SetAlignment(Alignment::TYPE(int(step.a))); break;
        case kSpace: row->SetSpace(step.a); break;
        case kScale: row->SetScaleX(step.a); break;
        case kZOrder: row->GetLogicChild(step.index)->SetZOrder(1); break;
      }
    }
    const Size grown = row->GetSize();
    const std::vector<Placed> added = places(*row);
    row->ArrangeChildren();
    const std::vector<Placed> whole = places(*row);
    EXPECT_EQ(grown, row->GetSize()) << c.what;
    ASSERT_EQ(added.size(), whole.size()) << c.what;
    for (size_t i = 0; i < added.size(); ++i) {
      EXPECT_EQ(added[i].point, whole[i].point) << c.what << ", child " << i;
      EXPECT_EQ(added[i].renderSize, whole[i].renderSize) << c.what << ", child " << i;
      EXPECT_EQ(added[i].size, whole[i].size) << c.what << ", child " << i;
      EXPECT_EQ(added[i].needsLayout, whole[i].needsLayout) << c.what << ", child " << i;
    }
  }
}

TEST_F(Elements, ATextElementTakesTheSizeOfItsLine) {
  const RefPointer<TextElement> text = Make<TextElement>("TextElement");
  text->SetFontObject(font.Get());
  text->SetText("abc");
  EXPECT_EQ(text->GetSize(), Size(30.0f, 20.0f));
  EXPECT_EQ(text->GetText(), "abc");
  // A new text in a row asks the row to place its children again.
  const RefPointer<CombinedElement> row = Row(0.0f);
  TextElement* first = row->AddText("ab", QuadColor(), font.Get()).Get();
  UIControl* after = Box(*row, 10.0f, 10.0f);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(after->GetLayoutPoint().x, 20.0f);
  first->SetText("abcd");
  row->Update(0.0f);
  EXPECT_EQ(after->GetLayoutPoint().x, 40.0f);
  EXPECT_EQ(row->GetSize().width, 50.0f);
}

TEST_F(Elements, AnImageElementTakesTheImagesSizeOnlyWithAutoSize) {
  Glimmet::ImageManager images;
  Glimmet::Image* empty = images.GetEmptyImage();
  ASSERT_NE(empty, nullptr);
  const RefPointer<Glimmet::ImageElement> image = Make<Glimmet::ImageElement>("ImageElement");
  image->SetSize(7.0f, 9.0f);
  image->SetImageObject(empty);
  const int uses = empty->GetRefCount();
  image->SetImageObject(nullptr);
  // With AutoSize a null image leaves the element 0 x 0.
  EXPECT_EQ(image->GetSize(), Size(0.0f, 0.0f));
  EXPECT_LT(empty->GetRefCount(), uses);
  image->SetAutoSize(false);
  image->SetSize(7.0f, 9.0f);
  image->SetImageObject(empty);
  EXPECT_EQ(image->GetSize(), Size(7.0f, 9.0f));
  // A name of no image gives the empty image.
  image->SetImageObject(nullptr);
  image->SetImage("no such image");
  EXPECT_EQ(image->GetImage(), empty);
}

}  // namespace
