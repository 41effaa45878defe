// The descriptor catalogues against the tables checked in as
// data/property_catalogue.tsv and data/event_catalogue.tsv (every row and
// column, in creation order), their ids recomputed here, and the class
// tables the control manager builds from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GlimmetControlManager.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUIControl.h"
#include "GlimmetUISystem.h"
#include "TestSupport.h"

namespace {

using Glimmet::UIControlManager;
using Glimmet::UIEventCatalogue;
using Glimmet::UIPropertyCatalogue;

const std::string kDataDir = ENGINE_TEST_DATA_DIR;
// Stands in the property table for a null default, so that a null pointer and an empty string stay
// two different expectations.
const char* const kNull = "(null)";

// Reads one tab-separated file into rows of cells, skipping empty lines and lines that start with
// '#'. A file that cannot be opened gives no rows, which the callers' row-count assertions turn
// into a failure. Splitting with getline keeps empty cells between tabs but drops one after a
// final tab, so "a\t\tb" gives three cells and "a\tb\t" two.
std::vector<std::vector<std::string>> ReadTable(const std::string& name) {
  std::ifstream in(kDataDir + "/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream cellStream(line);
    std::string cell;
    while (std::getline(cellStream, cell, '\t')) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// The id rule, written out again: h = h * 131 + signed byte, modulo 2^32,
// low 31 bits.
uint32_t Id(const std::string& text) {
  // Unsigned arithmetic wraps modulo 2^32 by definition. For "AB": 65, then 65 * 131 + 66 = 8581.
  uint32_t h = 0;
  // The cast to signed char fixes the sign whatever plain char is on the platform: byte 0xE4 adds
  // -28, not 228. ASCII text gives the same result either way.
  for (char c : text) h = h * 131u + uint32_t(int32_t(static_cast<signed char>(c)));
  return h & 0x7fffffffu;
}

// Walks table and catalogue in step by index, so a row inserted, dropped or reordered on one side
// shows up as mismatches from that index on.
TEST(UICatalogue, PropertyRowsMatchTheTableInCreationOrder) {
  const auto rows = ReadTable("property_catalogue.tsv");
  // Pinning the number as well as comparing the two sizes keeps an empty or unread table from
  // passing, and the size check keeps At(i) within the catalogue.
  ASSERT_EQ(rows.size(), 214u);
  ASSERT_EQ(UIPropertyCatalogue::Count(), rows.size());
  std::set<uint32_t> ids;
  std::map<std::string, int> categories;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    // Stops before row[5] could be read from a short row. Owner, name, type, default, browsable
    // and category are the columns; the help text is not among them and is tested only for being
    // non-empty.
    ASSERT_EQ(row.size(), 6u) << "row " << i;
    const Glimmet::UIProperty& p = UIPropertyCatalogue::At(i);
    const std::string where = "row " + std::to_string(i) + " " + row[0] + "::" + row[1];
    EXPECT_STREQ(p.GetOwner(), row[0].c_str()) << where;
    EXPECT_STREQ(p.GetName(), row[1].c_str()) << where;
    EXPECT_STREQ(p.GetType(), row[2].c_str()) << where;
    // A default marked "(null)" must be a null pointer. In the other branch a null default is
    // replaced by that same marker, so it fails against the expected text with a readable message.
    if (row[3] == kNull) EXPECT_EQ(p.GetDefaultValue(), nullptr) << where;
    else EXPECT_STREQ(p.GetDefaultValue() ? p.GetDefaultValue() : kNull, row[3].c_str()) << where;
    EXPECT_EQ(p.GetBrowsable(), row[4] == "true") << where;
    EXPECT_STREQ(p.GetCategory(), row[5].c_str()) << where;
    EXPECT_STRNE(p.GetHelpInfo(), "") << where;
    // Owner and name are joined with "::" before hashing, so properties of the same name under two
    // owners get separate inputs.
    EXPECT_EQ(p.GetID(), Id(row[0] + "::" + row[1])) << where;
    ids.insert(p.GetID());
    ++categories[row[5]];
  }
  // The set drops duplicates, so equal sizes mean that no two rows share an id. The 31-bit hash
  // alone does not promise that.
  EXPECT_EQ(ids.size(), rows.size());
  // The six counts add up to the 214 rows: 188 + 9 + 6 + 5 + 4 + 2.
  EXPECT_EQ(categories, (std::map<std::string, int>{
                            {"行为", 188}, {"布局", 9}, {"外观", 6}, {"刷子", 5}, {"变换", 4}, {"拖放", 2}}));

  // Literal ids hold the rule itself in place: if Id() and the catalogue's hash were changed
  // together, the loop above would still agree but these numbers would not.
  EXPECT_EQ(UIPropertyCatalogue::Find("UIControl", "HLayout")->GetID(), 55480001u);
  EXPECT_EQ(UIPropertyCatalogue::Find("Combobox", "ItemDirection")->GetID(), 1671770915u);
  // The owner is matched case-sensitively. The rows say "Combobox" although the control type is
  // "ComboBox".
  EXPECT_EQ(UIPropertyCatalogue::Find("ComboBox", "ItemDirection"), nullptr);
  // Help texts that tell a row.
  const struct {
    const char* owner;
    const char* name;
    const char* help;
  } help[] = {{"UIControl", "UID", "唯一ID属性"},
              {"UIControl", "Margin", "Margin属性"},
              {"UIControl", "Tooltip", "自定义Tooltip属性"},
              {"Desktop", "ClickBringToFront", "是否点击置顶"},
              {"Desktop", "ShowTooltip", "是否显示Tooltip"},
              {"Visual", "VertexColor", "顶点色属性"},
              {"Combobox", "ItemDirection", "下拉菜单停靠位置属性"},
              {"ListView", "ActivePageIndex", "活动页面索引"},
              {"RadioButton", "GroupID", "组ID"},
              {"TreeView", "CheckBoxSize", "CheckBox的大小属性"}};
  for (const auto& h : help) EXPECT_STREQ(UIPropertyCatalogue::Find(h.owner, h.name)->GetHelpInfo(), h.help);
}

// Follows the same walk as the property test, but an event's name already holds its owner:
// GetName() returns "Owner::Name", where a property returns the bare name.
TEST(UICatalogue, EventRowsMatchTheTableInCreationOrder) {
  const auto rows = ReadTable("event_catalogue.tsv");
  ASSERT_EQ(rows.size(), 57u);
  ASSERT_EQ(UIEventCatalogue::Count(), rows.size());
  std::set<uint32_t> ids;
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 3u) << "row " << i;
    const Glimmet::UIEvent& e = UIEventCatalogue::At(i);
    const std::string qualified = rows[i][0] + "::" + rows[i][1];
    EXPECT_EQ(e.GetType(), rows[i][0]) << "row " << i;
    EXPECT_EQ(e.GetName(), qualified) << "row " << i;
    // Must come before the text comparison, because building a std::string from a null pointer is
    // undefined.
    ASSERT_NE(UIEventCatalogue::ArgumentsOf(e), nullptr) << qualified;
    EXPECT_EQ(UIEventCatalogue::ArgumentsOf(e), rows[i][2]) << qualified;
    EXPECT_EQ(e.GetID(), Id(qualified)) << qualified;
    // Compares addresses: lookup by name has to return the very object that At(i) returns, not an
    // equal copy.
    EXPECT_EQ(UIEventCatalogue::Find(qualified), &e);
    ids.insert(e.GetID());
  }
  EXPECT_EQ(ids.size(), rows.size());
  EXPECT_EQ(UIEventCatalogue::Find("Button::ClickEvent")->GetID(), 1624704228u);
  EXPECT_EQ(UIEventCatalogue::Find("ClickEvent"), nullptr);
}

// Gives each test a live manager, since the static lookups find tables only while one exists.
class UIClassTables : public ::testing::Test {
 protected:
  // The rows of one owner text, as the checked-in table lists them.
  static std::set<std::string> RowsOf(std::initializer_list<const char*> owners) {
    // A set, because a name that several owners in the chain declare has one entry in the class
    // table.
    std::set<std::string> names;
    for (const auto& row : ReadTable("property_catalogue.tsv"))
      for (const char* owner : owners)
        if (row[0] == owner) names.insert(row[1]);
    return names;
  }
  // A null table gives an empty set, so a missing table fails the comparison instead of crashing
  // it.
  static std::set<std::string> Names(const Glimmet::UIPropertyTable* table) {
    std::set<std::string> names;
    if (table)
      for (const auto& entry : table->Entries()) names.insert(entry.first);
    return names;
  }
  // Unlike the property overload this keeps the table's own order, so comparisons against it check
  // order too.
  static std::vector<std::string> Names(const Glimmet::UIEventTable* table) {
    std::vector<std::string> names;
    if (table)
      for (const auto& entry : table->Entries()) names.push_back(entry.first);
    return names;
  }

  UIControlManager manager;
};

TEST_F(UIClassTables, EveryControlTypeHasItsChainOfProperties) {
  const auto* button = UIControlManager::FindPropertyTable("Button");
  ASSERT_NE(button, nullptr);
  for (const char* name : {"NormalBrush", "Font", "Margin", "Opacity"}) EXPECT_NE(button->Find(name), nullptr) << name;
  // The whole set is compared, so a surplus property fails as surely as a missing one.
  EXPECT_EQ(Names(button), RowsOf({"Button", "Label", "UIControl", "Visual"}));
  // A class's own row shadows its base's of the same name.
  EXPECT_STREQ(button->Find("Font")->GetOwner(), "Label");
  EXPECT_STREQ(UIControlManager::FindPropertyTable("CheckBox")->Find("CoverBrush")->GetOwner(), "CheckBox");

  const auto* scrollText = UIControlManager::FindPropertyTable("HScrollText");
  EXPECT_EQ(scrollText->Find("Alignment"), nullptr);
  EXPECT_NE(scrollText->Find("ScrolledSpeed"), nullptr);
  // The type's name finds the table, while the row inside keeps its own owner spelling.
  EXPECT_STREQ(UIControlManager::FindPropertyTable("ComboBox")->Find("ItemDirection")->GetOwner(), "Combobox");
  EXPECT_EQ(Names(UIControlManager::FindPropertyTable("Menu")),
            RowsOf({"Menu", "UIControl", "Visual", "Container"}));
  EXPECT_EQ(Names(UIControlManager::FindPropertyTable("SimpleTooltip")),
            RowsOf({"SimpleTooltip", "NormalTooltip", "Tooltip", "Container", "UIControl", "Visual"}));
  EXPECT_EQ(Names(UIControlManager::FindPropertyTable("RichTextBox")),
            RowsOf({"RichTextBox", "TouchScrollPanel", "UIControl", "Visual"}));

  // Tables exist for the 51 type names only (and for what is asked later).
  for (const char* typeName : UIControlManager::kControlTypeNames)
    EXPECT_NE(UIControlManager::FindPropertyTable(typeName), nullptr) << typeName;
  for (const char* none : {"Visual", "UIControl", "MenuBase", "Container", "ScrollBar", "MouseCursor"})
    EXPECT_EQ(UIControlManager::FindPropertyTable(none), nullptr) << none;
  // No table holds MouseCursor's HotPoint.
  for (const char* typeName : UIControlManager::kControlTypeNames)
    EXPECT_EQ(UIControlManager::FindPropertyTable(typeName)->Find("HotPoint"), nullptr);

  // Running a chain again, or a base's into a derived table, adds nothing.
  auto* table = UIControlManager::GetPropertyTable("Button");
  // Taken before the two repeated registrations. Label is part of Button's chain, so its names are
  // all in the table already.
  const size_t size = table->Size();
  UIControlManager::RegisterProperties("Button");
  UIControlManager::RegisterProperties("Label", table);
  EXPECT_EQ(table->Size(), size);
}

TEST_F(UIClassTables, EveryControlTypeHasItsChainOfEvents) {
  Glimmet::UIEventSet set;
  set.SetEventTable(UIControlManager::FindEventTable("Button"));
  const std::vector<std::string> button = set.GetEvents();
  ASSERT_EQ(button.size(), 36u);
  EXPECT_TRUE(std::is_sorted(button.begin(), button.end()));
  for (const char* name : {"Button::ClickEvent", "Button::DoubleClickEvent", "Label::TextChangedEvent",
                           "UIControl::LayoutEvent", "Visual::LoadedEvent", "Visual::MovedEvent"})
    EXPECT_EQ(std::count(button.begin(), button.end(), name), 1) << name;

  for (const char* menu : {"Menu", "PopupMenu"}) {
    const auto* table = UIControlManager::FindEventTable(menu);
    // Event entries are keyed by qualified name, so two ClickEvents stand side by side; among
    // properties the derived row would shadow the base's.
    EXPECT_NE(table->Find("Button::ClickEvent"), nullptr) << menu;
    EXPECT_NE(table->Find("MenuBase::ClickEvent"), nullptr) << menu;
  }
  // A table supplied by the caller receives MenuBase's chain, which shows that the Button events
  // in the menus' tables come in through MenuBase.
  Glimmet::UIEventTable menuBase;
  UIControlManager::RegisterEvents("MenuBase", &menuBase);
  EXPECT_NE(menuBase.Find("Button::ClickEvent"), nullptr);

  // The item's own table lacks its selection event: the tree has it.
  EXPECT_EQ(UIControlManager::FindEventTable("TreeViewItem")->Find("TreeViewItem::SelectedChangEvent"), nullptr);
  EXPECT_NE(UIControlManager::FindEventTable("TreeView")->Find("TreeViewItem::SelectedChangEvent"), nullptr);
  EXPECT_NE(UIControlManager::FindEventTable("TreeView")->Find("TreeView::SelectedChangEvent"), nullptr);

  EXPECT_EQ(Names(UIControlManager::FindEventTable("StoryboardInstance")),
            (std::vector<std::string>{"StoryboardInstance::FinishedEvent", "StoryboardInstance::KeyFrameEvent"}));
  EXPECT_EQ(UIControlManager::FindEventTable("Desktop")->Size(), 36u);
  EXPECT_EQ(UIControlManager::FindEventTable("Panel")->Size(), 33u);
  EXPECT_EQ(UIControlManager::FindEventTable("Tooltip")->Size(), 34u);
  EXPECT_EQ(UIControlManager::FindEventTable("UIControl"), nullptr);
}

// Every class table as files, styles, storyboards and scripts find it: for
// each type name its properties (name, the row's owner, whether the row
// takes a value and blends, the text a new control reads) and its events,
// against data/class_tables.txt. To accept a change on purpose:
// GLIMMET_UPDATE_GOLDEN=1 build/bin/test_Glimmet --gtest_filter='UIClassTableList.*'
TEST(UIClassTableList, EveryTableAndANewControlsTextsMatchTheCheckedInList) {
  // Has to outlive the loop: no manager is declared here, and the controls are created through it.
  Glimmet::UISystem ui;
  std::ostringstream out;
  std::vector<std::string> types(std::begin(UIControlManager::kControlTypeNames),
                                 std::end(UIControlManager::kControlTypeNames));
  // Added by hand so that its event table is listed along with those of the control types.
  types.push_back("StoryboardInstance");
  for (const std::string& type : types) {
    out << type << "\n";
    // A fresh control for each type, so the texts written are the initial ones. Where the result
    // is null, the text is written as empty.
    const Corvane::RefPointer<Glimmet::UIControl> control(ui.CreateControl(type));
    if (const Glimmet::UIPropertyTable* properties = UIControlManager::FindPropertyTable(type)) {
      for (const auto& entry : properties->Entries()) {
        // The table's entries are base pointers, and the set and interpolate operations are
        // reached through the bound type. A row of another kind ends the test.
        const auto* row = dynamic_cast<const Glimmet::BoundUIProperty*>(entry.second);
        ASSERT_NE(row, nullptr) << type << "." << entry.first;
        const Glimmet::UIPropertyOps* ops = row->GetOperations();
        ASSERT_NE(ops, nullptr) << type << "." << entry.first;
        // A row with both operations prints " set tween" before the colon, one with neither goes
        // straight to the colon.
        out << "  property " << entry.first << " of " << row->GetOwner() << (ops->set ? " set" : "")
            << (ops->interpolate ? " tween" : "") << ": \"" << (control ? control->GetPropertyValue(entry.first) : "")
            << "\"\n";
      }
    }
    if (const Glimmet::UIEventTable* events = UIControlManager::FindEventTable(type))
      for (const auto& entry : events->Entries()) out << "  event " << entry.first << "\n";
  }
  const std::string path = kDataDir + "/class_tables.txt";
  const char* update = std::getenv("GLIMMET_UPDATE_GOLDEN");
  // An unset or empty variable means compare; other text, even "0", rewrites the file and returns
  // before the comparison. Binary mode keeps "\n" as it is on every platform.
  if (update && *update) {
    std::ofstream(path, std::ios::binary) << out.str();
    return;
  }
  EXPECT_EQ(out.str(), EngineTest::ReadFile(path))
      << "If the change is meant, regenerate with GLIMMET_UPDATE_GOLDEN=1 and review the file's diff.";
}

TEST(UIClassTablesLifetime, TablesGoWithTheManager) {
  {
    UIControlManager manager;
    // Shows that the table was there, so the null results after the scope come from the manager's
    // destruction.
    EXPECT_NE(UIControlManager::FindPropertyTable("Label"), nullptr);
  }
  EXPECT_EQ(UIControlManager::FindPropertyTable("Label"), nullptr);
  EXPECT_EQ(UIControlManager::FindEventTable("Label"), nullptr);
}

}  // namespace
