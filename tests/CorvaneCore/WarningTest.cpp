#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CorvaneGloss.h"
#include "CorvaneLog.h"
#include "CorvaneWarning.h"

using namespace Corvane;

namespace {

// The lines the log front gets while it lives; the place the script
// locator gives is `t_ScriptPlace`.
std::vector<std::string> g_Lines;
thread_local std::string t_ScriptPlace;

class WarningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Lines.clear();
    Warnings::Forget();
    LogFront::SetSink([](const std::string& line) { g_Lines.push_back(line); });
    Warnings::SetScriptLocator([] { return t_ScriptPlace; });
  }
  void TearDown() override {
    t_ScriptPlace.clear();
    Warnings::SetScriptLocator(nullptr);
    LogFront::SetSink(nullptr);
    Warnings::Forget();
  }
};

}  // namespace

TEST(NearName, OffersBackOnlyWhatIsACaseOrOneEditAway) {
  struct Case {
    const char* wanted;
    std::vector<const char*> known;
    const char* best;
  };
  const Case cases[] = {
      {"MenuIten", {"Menu", "MenuItem", "MenuBase"}, "MenuItem"},    // changed
      {"Txet", {"Text", "TextColor"}, "Text"},                       // neighbours swapped
      {"Sise", {"Size", "Skew"}, "Size"},
      {"Buton", {"Button"}, "Button"},                              // dropped
      {"Buttton", {"Button"}, "Button"},                            // added
      {"button", {"Buttons", "Button"}, "Button"},                  // the case beats an edit offered first
      {"menuiten", {"MenuItem"}, "MenuItem"},                       // case and one edit
      {"Lable", {"Label", "Table"}, "Label"},                       // the first of equals
      {"Wide", {"Width", "Hide2"}, ""},                             // two edits: nothing
      {"Text", {"Text"}, ""},                                       // the name itself is no suggestion
      {"", {"A"}, ""},
      {"X", {""}, ""},
      {"ab", {"ba"}, "ba"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    NearName near(c.wanted);
    for (const char* known : c.known) near.Offer(known);
    EXPECT_EQ(near.Best(), c.best);
  }
}

// A name that may be the game's own is offered back a known name only when
// it is plainly a slip of it: the case, or an edit of letters past the
// first one; a changed letter only in a long name, a short name only by
// its case.
TEST(NearName, ASlipIsOfferedBackAndAWordOfTheGamesOwnIsNot) {
  struct Case {
    const char* wanted;
    const char* known;
    bool offered;
  };
  const Case cases[] = {
      {"Txet", "Text", true},               // neighbours swapped
      {"visibility", "Visibility", true},   // the case
      {"name", "Name", true},
      {"tag", "Tag", true},                 // a short name by its case
      {"TextColour", "TextColor", true},    // a letter added
      {"Visibilty", "Visibility", true},    // a letter dropped
      {"Opacitu", "Opacity", true},         // a letter changed in a long name
      {"enabled", "Enable", true},
      {"next", "Text", false},              // the first letter changed
      {"order", "Border", false},           // the first letter dropped
      {"tick", "Pick", false},
      {"Test", "Text", false},              // a letter changed in a short name
      {"text2", "Text", false},             // a digit added
      {"Text_", "Text", false},
      {"ids", "ID", false},                 // a short name only by its case
      {"z", "x", false},
      {"itemId", "ItemNum", false},
      {"data", "Date", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wanted) + " / " + c.known);
    NearName near(c.wanted, NearName::Reach::kSlip);
    near.Offer(c.known);
    EXPECT_EQ(near.Best(), c.offered ? c.known : "");
  }
}

// One line per place, kind and name, placed at the innermost file being read
// (a row and column of it when one is given), else at the calling script's
// line, else nowhere.
TEST_F(WarningTest, NameWarningsArePlacedAndWrittenOnce) {
  auto warn = [](const char* kind, const char* name, std::vector<const char*> known, const char* scope = "",
                 const char* consequence = "") {
    NameWarning warning(kind, name, scope);
    if (!warning.IsDue()) return;
    for (const char* k : known) warning.Offer(k);
    warning.Write(consequence);
  };
  warn("control class", "MenuIten", {"MenuItem"});
  t_ScriptPlace = "main.lua:12";
  for (int frame = 0; frame < 3; ++frame) warn("property", "Txet", {"Text"}, "in Button");
  warn("property", "Txet", {"Text"}, "in Label");
  t_ScriptPlace = "main.lua:13";
  warn("property", "Txet", {"Text"}, "in Button");
  warn("image", "Hero", {}, "", "the empty image stands in");
  {
    const WarningPlace file("ui/shop.xml");
    warn("brush", "Skin.Pnael", {"Skin.Panel"});
    const WarningPlace spot(7, 5);
    warn("control class", "Lable", {"Label"});
    Warnings::WriteOnce("Button has no attribute 'Sise'");
    Warnings::WriteOnce("Button has no attribute 'Sise'");
  }
  EXPECT_EQ(g_Lines, (std::vector<std::string>{
                         "warning: no control class 'MenuIten' (did you mean 'MenuItem'?)",
                         "main.lua:12: warning: no property 'Txet' in Button (did you mean 'Text'?)",
                         "main.lua:12: warning: no property 'Txet' in Label (did you mean 'Text'?)",
                         "main.lua:13: warning: no property 'Txet' in Button (did you mean 'Text'?)",
                         "main.lua:13: warning: no image 'Hero'; the empty image stands in",
                         "ui/shop.xml: warning: no brush 'Skin.Pnael' (did you mean 'Skin.Panel'?)",
                         "ui/shop.xml:7:5: warning: no control class 'Lable' (did you mean 'Label'?)",
                         "ui/shop.xml:7:5: warning: Button has no attribute 'Sise'",
                     }));
  // Places belong to their thread.
  std::thread([&] { warn("sound file", "click.wav", {}); }).join();
  EXPECT_EQ(g_Lines.back(), "warning: no sound file 'click.wav'");
}

// Names that never repeat (made up in a loop) cannot grow the record of what
// was written without bound: past the cap one line says so, and nothing
// more is written.
TEST_F(WarningTest, AfterTheCapOneLineSaysTheRestIsLeftOut) {
  for (size_t i = 0; i < Warnings::kMaxKeys + 10; ++i) {
    NameWarning warning("image", "icon" + std::to_string(i));
    if (warning.IsDue()) warning.Write();
  }
  ASSERT_EQ(g_Lines.size(), Warnings::kMaxKeys + 1);
  EXPECT_EQ(g_Lines[Warnings::kMaxKeys - 1], "warning: no image 'icon4095'");
  EXPECT_EQ(g_Lines.back(), "warning: more than 4096 different warnings; further ones are left out");
  Warnings::Forget();
  NameWarning again("image", "icon0");
  EXPECT_TRUE(again.IsDue());
}

// The design's texts are Chinese: a line with one gets its English right
// after it, names and numbers in their places; a line with none, and a
// warning (English already), stay as they are.
TEST(Gloss, DesignTextsGetTheirEnglishBesideThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"读取/games/x/game.pkg文件随机数据时出错！",
       "读取/games/x/game.pkg文件随机数据时出错！ (cannot read the random data of /games/x/game.pkg)"},
      {"main.lua:2: 读取x.pkg文件随机数据时出错！, in Init",
       "main.lua:2: 读取x.pkg文件随机数据时出错！ (cannot read the random data of x.pkg), in Init"},
      {"Image节点没有Name属性", "Image节点没有Name属性 (Image has no attribute Name)"},
      {"Storyboard的KeyFrame节点没有KeyTime属性",
       "Storyboard的KeyFrame节点没有KeyTime属性 (a KeyFrame element of a Storyboard without KeyTime)"},
      {"Storyboard的KeyFrame节点没有KeySplineP2属性",
       "Storyboard的KeyFrame节点没有KeySplineP2属性 (a Spline KeyFrame without the attribute P2, which gives its "
       "second control point)"},
      {"GlimmetImages资源组内添加icon资源失败，可能是重名！",
       "GlimmetImages资源组内添加icon资源失败，可能是重名！ (the group GlimmetImages holds a resource named icon already)"},
      {"解码hero.png文件出错，原因:(holds ICO data)", "解码hero.png文件出错，原因:(holds ICO data) (cannot decode hero.png: (holds ICO data))"},
      {"控件树的层数超过了上限：512", "控件树的层数超过了上限：512 (the control tree would be deeper than 512 levels)"},
      {"two lines\nui/a.xml文件打开失败！", "two lines\nui/a.xml文件打开失败！ (cannot open ui/a.xml)"},
      {"main.lua:3: warning: no image file 'x.png'; the empty image stands in (创建纹理时x.png文件不存在！)",
       "main.lua:3: warning: no image file 'x.png'; the empty image stands in (创建纹理时x.png文件不存在！)"},
      {"plain English", "plain English"},
      {"未知的文字", "未知的文字"},
      // A line that carries its English already (a caught error raised
      // again, a report of one) gets it once.
      {"main.lua:5: ui/a.xml:2:3: 无法识别的UISystem子节点 (a child element UISystem does not know): 'Desktp'",
       "main.lua:5: ui/a.xml:2:3: 无法识别的UISystem子节点 (a child element UISystem does not know): 'Desktp'"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithEnglish(c.first), c.second);
  for (const auto& c : cases) EXPECT_EQ(WithEnglish(WithEnglish(c.first)), c.second);
}
