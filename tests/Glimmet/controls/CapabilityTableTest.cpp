// The ability chart: its polygon on the defaults, the ";" lists as texts
// (empty items dropped, unreadable ones 0, a new count reallocated), when
// nothing is drawn, and which texts change nothing.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "CorvaneWarning.h"
#include "GlimmetCapabilityTable.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"

namespace {

using Corvane::Color;
using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::CapabilityTable;
using Glimmet::RenderCache;
using Glimmet::RenderElement;

// The content layer built afresh.
std::vector<RenderElement> Chart(CapabilityTable& chart) {
  RenderCache& cache = *chart.GetRenderCache();
  cache.ClearLayer(RenderCache::Content);
  chart.BuildContentLayer();
  const auto& list = cache.GetElementList(RenderCache::Content);
  return std::vector<RenderElement>(list.begin(), list.end());
}

// A triangle's points and colours in the order given (slots 0, 3, 1).
struct Corner {
  Vector2 at;
  uint32_t colour;
};
std::vector<Corner> Corners(const RenderElement& t) {
  return {{t.Positions[0], t.Colors.LeftTop.value},
          {t.Positions[3], t.Colors.RightBottom.value},
          {t.Positions[1], t.Colors.LeftBottom.value}};
}

class Chart200 : public testing::Test {
 protected:
  void SetUp() override {
    m_Chart = static_cast<CapabilityTable*>(m_UI.CreateControl("CapabilityTable"));
    m_Chart->SetSize(200, 200);
    m_Chart->Update(0.0f);
  }
  Glimmet::UISystem m_UI;
  RefPointer<CapabilityTable> m_Chart;
};

TEST_F(Chart200, TheDefaultsDrawATriangleFromAWhiteHubToBlackTips) {
  EXPECT_EQ(m_Chart->GetPropertyValue("ColorList"), "0xff000000;0xff000000;0xff000000");
  EXPECT_EQ(m_Chart->GetPropertyValue("RadiusList"), "100.00;100.00;100.00");
  EXPECT_EQ(m_Chart->GetPropertyValue("StartAngle"), "-90.00");
  EXPECT_EQ(m_Chart->GetPropertyValue("CenterColor"), "0xffffffff");
  const std::vector<RenderElement> chart = Chart(*m_Chart);
  ASSERT_EQ(chart.size(), 3u);
  const Vector2 hub(100, 100), tips[3] = {{100, 0}, {186.6025f, 150}, {13.3975f, 150}};
  // (hub, tip i + 1, tip i) for each neighbour pair, then (hub, last, first).
  const int pairs[3][2] = {{1, 0}, {2, 1}, {2, 0}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(chart[k].Kind, RenderElement::ColorTriangle);
    EXPECT_EQ(chart[k].Image, nullptr);
    const std::vector<Corner> c = Corners(chart[k]);
    EXPECT_EQ(c[0].at, hub) << k;
    EXPECT_EQ(c[0].colour, 0xffffffffu) << k;
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(c[j + 1].at.x, tips[pairs[k][j]].x, 1e-3f) << k << " " << j;
      EXPECT_NEAR(c[j + 1].at.y, tips[pairs[k][j]].y, 1e-3f) << k << " " << j;
      EXPECT_EQ(c[j + 1].colour, 0xff000000u) << k << " " << j;
    }
  }
  // The first axis from StartAngle, the tips' colours in axis order.
  m_Chart->SetStartAngle(Corvane::Degree(0));
  m_Chart->SetColorList("0xff0000ff;0xff00ff00;0xffff0000");
  const std::vector<Corner> first = Corners(Chart(*m_Chart)[0]);
  EXPECT_NEAR(first[2].at.x, 200, 1e-3f);
  EXPECT_NEAR(first[2].at.y, 100, 1e-3f);
  EXPECT_EQ(first[2].colour, 0xff0000ffu);
  EXPECT_EQ(first[1].colour, 0xff00ff00u);
}

TEST_F(Chart200, ListsReadAsTheirTextsSay) {
  struct Row {
    const char* name;
    const char* set;
    const char* read;
    size_t triangles;
  } const rows[] = {
      {"ColorList", "0xff0000ff;;0xff00ff00", "0xff0000ff;0xff00ff00", 0},  // two items: no chart
      {"ColorList", "0x1;red;0x2;0xzz", "0x1;0x0;0x2;0x0", 0},             // four colours, three radii
      {"RadiusList", "10;20.5;;30;40", "10.00;20.50;30.00;40.00", 4},
      {"RadiusList", "1;nan;inf;-inf", "1.00;0.00;0.00;0.00", 4},
      {"ColorList", ";;;", ";", 0},
      {"RadiusList", "5;6", "5.00;6.00", 0},
      {"ColorList", "0x1;0x2", "0x1;0x2", 0},  // equal counts below three
      {"CenterColor", "0xff00ff00", "0xff00ff00", 0},
      {"CenterColor", "green", "0x0", 0},
      {"StartAngle", "nan", "-90.00", 0},  // refused: the angle stays
  };
  for (const Row& row : rows) {
    m_Chart->SetPropertyValue(row.name, row.set);
    EXPECT_EQ(m_Chart->GetPropertyValue(row.name), row.read) << row.name << " = " << row.set;
    EXPECT_EQ(Chart(*m_Chart).size(), row.triangles) << row.name << " = " << row.set;
  }
  EXPECT_EQ(m_Chart->FindProperty("CenterColor")->Interpolation("0xff000000", "0xff0000ff", 0.5f), "0xff000080");
}

// A list whose text does not read is taken as it reads and named where it
// was given, as other property texts are: at a layout's row and column, or
// at the script's line whether the script sets the attribute or calls
// SetPropertyValue. A list that reads says nothing.
TEST(CapabilityTableLists, AListThatDoesNotReadIsNamedWhereItWasGiven) {
  Glimmet::UISystem ui;
  Corvane::Warnings::Forget();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(ui.LoadSchemeXMLFromMemory(
      "<UISystem>\n<Desktop Name=\"d\">\n  <CapabilityTable UID=\"chart\" RadiusList=\"0.8,0.5,0.9\"/>\n"
      "  <CapabilityTable UID=\"fine\" RadiusList=\"1;2;3\" ColorList=\"0x1;0x2;0x3\"/>\n</Desktop>\n</UISystem>"));
  const std::string loaded = testing::internal::GetCapturedStderr();
  EXPECT_EQ(loaded,
            "scheme text:3:32: warning: RadiusList=\"0.8,0.5,0.9\" in CapabilityTable is not finite numbers joined by "
            "\";\"; it reads as 0.80\n");
  struct Case {
    const char* code;
    const char* said;  // after the script's place
  };
  const Case cases[] = {
      {"chart.RadiusList = 'abc;;x'",
       ": warning: RadiusList=\"abc;;x\" in CapabilityTable is not finite numbers joined by \";\"; it reads as "
       "0.00;0.00\n"},
      {"chart:SetPropertyValue('RadiusList', '1;nan')",
       ": warning: RadiusList=\"1;nan\" in CapabilityTable is not finite numbers joined by \";\"; it reads as "
       "1.00;0.00\n"},
      {"chart.ColorList = 'red;green'",
       ": warning: ColorList=\"red;green\" in CapabilityTable is not 0xAABBGGRR colours joined by \";\"; it reads as "
       "0x0;0x0\n"},
      {"chart:SetPropertyValue('ColorList', '0xff0000ff,0xff00ff00')",
       ": warning: ColorList=\"0xff0000ff,0xff00ff00\" in CapabilityTable is not 0xAABBGGRR colours joined by \";\"; "
       "it reads as 0xff0000ff\n"},
      {"chart.RadiusList = '10;20.5;;30'", ""},
      {"chart.ColorList = '0xff0000ff;;0xff00ff00'", ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    ResultOf(ui.GetLuaState(), std::string("local chart = CapabilityTable(UISystem.Instance():FindControl('chart'))\n") +
                                   c.code + "\n__result = ''");
    const std::string said = testing::internal::GetCapturedStderr();
    if (!*c.said) {
      EXPECT_EQ(said, "") << c.code;
      continue;
    }
    // The script's own line.
    EXPECT_EQ(said, "test:2" + std::string(c.said)) << c.code;
  }
}

TEST_F(Chart200, ASavedLayoutLoadsBackAsItWas) {
  struct Case {
    const char* colours;
    const char* radii;
  } const cases[] = {
      {"0x1;0x2;0x3;0x4", "1;2;3;4"},
      {"", ""},  // empty lists stay empty: not the three default axes
      {";", "5"},
  };
  for (const Case& c : cases) {
    m_Chart->SetColorList(c.colours);
    m_Chart->SetRadiusList(c.radii);
    TiXmlElement saved("CapabilityTable");
    m_Chart->SavePropertiesXML(&saved);
    RefPointer<CapabilityTable> loaded(static_cast<CapabilityTable*>(m_UI.CreateControl("CapabilityTable")));
    loaded->LoadPropertiesXML(&saved);
    EXPECT_EQ(loaded->GetColorList(), m_Chart->GetColorList()) << c.colours;
    EXPECT_EQ(loaded->GetRadiusList(), m_Chart->GetRadiusList()) << c.radii;
    EXPECT_EQ(loaded->GetColors().size(), m_Chart->GetColors().size()) << c.colours;
  }
}

TEST_F(Chart200, TheTextAlreadyReportedChangesNothing) {
  struct Log {
    std::vector<std::string> seen;
    void OnProperty(Glimmet::UIPropertySet*, Glimmet::UIProperty* property) { seen.push_back(property->GetName()); }
  } log;
  for (const char* row : {"ColorList", "RadiusList", "StartAngle"})
    m_Chart->AddPropertyObserver(*m_Chart->FindProperty(row),
                                 {Glimmet::UIPropertySet::Observer(&log, &Log::OnProperty)});
  m_Chart->SetColorList(m_Chart->GetColorList());
  m_Chart->SetRadiusList("100.00;100.00;100.00");
  m_Chart->SetStartAngle(Corvane::Degree(-90.0000005f));
  EXPECT_TRUE(log.seen.empty());
  // Another spelling of the same values is another text: stored, told.
  m_Chart->SetRadiusList("100;100;100");
  m_Chart->SetColorList("0xFF000000;0xff000000;0xff000000");
  EXPECT_EQ(log.seen, (std::vector<std::string>{"RadiusList", "ColorList"}));
  EXPECT_EQ(m_Chart->GetColorList(), "0xff000000;0xff000000;0xff000000");
}

}  // namespace
