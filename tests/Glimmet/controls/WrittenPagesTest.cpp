// The active page of a ListView or a TabControl read from a layout whose
// pages AlwaysOnTop or a higher ZOrder places after the others: the written
// ActivePageIndex names the page at that place in the file, that page
// shows, the index read back is its place among the control's pages, and
// from the first save on each save and load gives the same text and page.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "GlimmetDesktop.h"
#include "GlimmetListView.h"
#include "GlimmetPanel.h"
#include "GlimmetTabControl.h"
#include "GlimmetUISystem.h"

namespace {

using Glimmet::ListView;
using Glimmet::TabControl;
using Glimmet::UIControl;

struct Kind {
  const char* control;
  const char* page;
};

class WrittenPages : public testing::Test {
 protected:
  // The control of the desktop "rt" loaded from `text`, after a frame.
  UIControl* Load(const std::string& text) {
    if (Glimmet::Desktop* old = m_UI.GetDesktop("rt")) m_UI.DestroyControl(old);
    EXPECT_TRUE(m_UI.LoadSchemeXMLFromMemory(text.c_str()));
    Glimmet::Desktop* desktop = m_UI.GetDesktop("rt");
    if (!desktop) return nullptr;
    desktop->Update(0.016f);
    return desktop->GetLogicChildRecursive("v");
  }
  std::string Save() {
    TiXmlElement root("UISystem");
    EXPECT_TRUE(m_UI.SaveSchemeToNode(&root, "rt"));
    std::string text;
    text << root;
    return text;
  }
  // The page shown, by name, and checks that the index read names it.
  static std::string Shown(UIControl* control) {
    if (auto* view = dynamic_cast<ListView*>(control)) {
      const int index = view->GetActivePageIndex();
      if (index < 0) return "-";
      UIControl* page = view->GetLogicChild(index);
      EXPECT_EQ(control->GetPropertyValue("ActivePageIndex"), std::to_string(index));
      const Glimmet::Panel* holder = view->GetHolder(ListView::CurrentHolder);
      EXPECT_TRUE(holder && holder->GetVisualChildrenCount() == 1 && holder->GetVisualChild(0) == page);
      return page->GetName();
    }
    auto* tabs = dynamic_cast<TabControl*>(control);
    if (!tabs || !tabs->GetActiveTabPage()) return "-";
    EXPECT_EQ(tabs->GetActiveTabPageIndex(), tabs->GetLogicChildIndex(tabs->GetActiveTabPage()));
    EXPECT_EQ(control->GetPropertyValue("ActivePageIndex"),
              std::to_string(tabs->GetLogicChildIndex(tabs->GetActiveTabPage())));
    return tabs->GetActiveTabPage()->GetName();
  }
  // The page a clone shows, by name. A ListView's as Shown; a TabControl
  // clone activates none, and shows the page its index names, drawn alone
  // as its copied visibility has it.
  static std::string ShownByClone(UIControl* control) {
    if (dynamic_cast<ListView*>(control)) return Shown(control);
    const UIControl* named = control->GetLogicChild(std::stoi(control->GetPropertyValue("ActivePageIndex")));
    for (int i = 0; i < control->GetLogicChildrenCount(); ++i)
      EXPECT_EQ(control->GetLogicChild(i)->IsVisible(), control->GetLogicChild(i) == named) << "page " << i;
    return named ? named->GetName() : "-";
  }
  static void Pick(UIControl* control, int index) {
    if (auto* view = dynamic_cast<ListView*>(control)) view->SetActivePageIndexImmediate(index);
    else static_cast<TabControl*>(control)->SetActiveTabPageIndex(index);
  }

  Glimmet::UISystem m_UI;
};

TEST_F(WrittenPages, TheWrittenIndexNamesThePageAtItsPlaceInTheFileThroughEverySaveAndLoad) {
  const Kind kinds[] = {{"ListView", "Panel"}, {"TabControl", "TabPage"}};
  // How a page marked "t" stands above the plain ones ("p").
  const char* const marks[] = {" AlwaysOnTop=\"true\"", " ZOrder=\"3\""};
  // Pages by kind in the file's order, and the index written.
  const struct {
    const char* pages;
    int index;
  } layouts[] = {{"ppp", 1}, {"tp", 0}, {"tp", 1}, {"ptp", 1}, {"ptp", 2}, {"tpp", 2},
                 {"ppt", 1}, {"tpt", 0}, {"tpt", 1}, {"tpt", 2}, {"ttp", 2}};
  for (const Kind& kind : kinds) {
    for (const char* mark : marks) {
      for (const auto& layout : layouts) {
        const std::string pages = layout.pages;
        SCOPED_TRACE(std::string(kind.control) + mark + " " + pages + " index " + std::to_string(layout.index));
        std::string text = std::string("<UISystem><Desktop Name=\"rt\"><") + kind.control + " Name=\"v\" Size=\"W:300 H:200\" " +
                           "ActivePageIndex=\"" + std::to_string(layout.index) + "\">";
        for (size_t i = 0; i < pages.size(); ++i)
          text += std::string("<") + kind.page + " Name=\"" + pages[i] + std::to_string(i + 1) + "\"" +
                  (pages[i] == 't' ? mark : "") + "/>";
        text += std::string("</") + kind.control + "></Desktop></UISystem>";
        const std::string written = pages.substr(size_t(layout.index), 1) + std::to_string(layout.index + 1);

        UIControl* control = Load(text);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(Shown(control), written);
        // Three rounds: the first save's text comes back every time.
        std::string first;
        for (int round = 1; round <= 3; ++round) {
          const std::string saved = Save();
          if (round == 1) first = saved;
          EXPECT_EQ(saved, first) << "round " << round;
          control = Load(saved);
          ASSERT_NE(control, nullptr);
          EXPECT_EQ(Shown(control), written) << "round " << round;
        }
        // A page a script picks is the one a save and load shows.
        Pick(control, 0);
        const std::string picked = Shown(control);
        control = Load(Save());
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(Shown(control), picked);
      }
    }
  }
}

// A page a script moves among the pages after the load, by ZOrder or
// AlwaysOnTop, up or down: a clone, and a clone of that clone, show the
// page the original shows, wherever the move files its copy.
TEST_F(WrittenPages, AClonedControlShowsThePageItsOriginalShowsWhereverItsPagesStand) {
  const Kind kinds[] = {{"ListView", "Panel"}, {"TabControl", "TabPage"}};
  const struct {
    const char* name;
    void (*move)(UIControl* pages[3], int moved);
  } moves[] = {
      {"ZOrder up", [](UIControl* pages[3], int moved) { pages[moved]->SetZOrder(9); }},
      {"ZOrder down", [](UIControl* pages[3], int moved) { pages[moved]->SetZOrder(-9); }},
      {"AlwaysOnTop up", [](UIControl* pages[3], int moved) { pages[moved]->SetAlwaysOnTop(true); }},
      {"AlwaysOnTop down",
       [](UIControl* pages[3], int moved) {
         for (int i = 0; i < 3; ++i)
           if (i != moved) pages[i]->SetAlwaysOnTop(true);
       }},
  };
  for (const Kind& kind : kinds) {
    for (const auto& move : moves) {
      for (int moved = 0; moved < 3; ++moved) {
        for (int index = 0; index < 3; ++index) {
          SCOPED_TRACE(std::string(kind.control) + " " + move.name + " p" + std::to_string(moved + 1) + " index " +
                       std::to_string(index));
          std::string text = std::string("<UISystem><Desktop Name=\"rt\"><") + kind.control +
                             " Name=\"v\" Size=\"W:300 H:200\" ActivePageIndex=\"" + std::to_string(index) + "\">";
          for (int i = 1; i <= 3; ++i) text += std::string("<") + kind.page + " Name=\"p" + std::to_string(i) + "\"/>";
          text += std::string("</") + kind.control + "></Desktop></UISystem>";
          UIControl* control = Load(text);
          ASSERT_NE(control, nullptr);
          Glimmet::Desktop* desktop = m_UI.GetDesktop("rt");
          UIControl* pages[3] = {control->GetLogicChildByName("p1"), control->GetLogicChildByName("p2"),
                                 control->GetLogicChildByName("p3")};
          ASSERT_TRUE(pages[0] && pages[1] && pages[2]);
          move.move(pages, moved);
          desktop->Update(0.016f);
          const std::string shown = Shown(control);
          EXPECT_EQ(shown, "p" + std::to_string(index + 1));
          UIControl* from = control;
          for (int generation = 1; generation <= 2; ++generation) {
            auto* clone = dynamic_cast<UIControl*>(from->Clone());
            ASSERT_NE(clone, nullptr);
            desktop->AddChild(clone, true);
            desktop->Update(0.016f);
            EXPECT_EQ(ShownByClone(clone), shown) << "generation " << generation;
            from = clone;
          }
        }
      }
    }
  }
}

}  // namespace
