// The named colours against the checked-in table of their names (in
// creation order) and values.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CorvaneResourceGroup.h"
#include "GlimmetBrush.h"
#include "GlimmetConverter.h"
#include "GlimmetNamedColors.h"
#include "GlimmetUISystem.h"

namespace {

using Glimmet::NamedColors;
using Glimmet::SolidColorBrush;

// One line of the table; its place in the file matters, since row i is compared with
// NamedColors::Name(i) and Brush(i).
struct Row {
  std::string name;
  uint32_t value;
};

// Reads pairs split by white space, the value in hexadecimal, until a read fails. A file that
// can't be opened therefore gives no rows, which the size check in the first test catches.
std::vector<Row> Table() {
  std::ifstream file(std::string(ENGINE_TEST_DATA_DIR) + "/named_colours.txt");
  std::vector<Row> rows;
  std::string name, value;
  while (file >> name >> value) rows.push_back(Row{name, uint32_t(std::stoul(value, nullptr, 16))});
  return rows;
}

// Null both when the lookup finds nothing and when what it finds is no SolidColorBrush, so callers
// check before they dereference.
SolidColorBrush* Named(const std::string& name) {
  return dynamic_cast<SolidColorBrush*>(Glimmet::Converter::String2Resource("GlimmetSystem." + name));
}

TEST(NamedColors, TheSystemGroupHoldsEveryNameOfTheTableWithItsValue) {
  const std::vector<Row> table = Table();
  // Fatal, because the loop below uses the table's indices on NamedColors.
  ASSERT_EQ(table.size(), NamedColors::kCount);
  Glimmet::UISystem ui;
  EXPECT_EQ(ui.GetSystemResourceGroup()->GetResourceCount(), int(NamedColors::kCount));
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(NamedColors::Name(i), table[i].name) << i;
    const SolidColorBrush* brush = Named(table[i].name);
    ASSERT_NE(brush, nullptr) << table[i].name;
    // The same object, not merely a brush of equal colour.
    EXPECT_EQ(brush, &NamedColors::Brush(i));
    EXPECT_TRUE(brush->GetColor() == Corvane::Color(table[i].value)) << table[i].name;
  }
  EXPECT_EQ(NamedColors::Name(0), std::string("SelectedBrush"));
  // Names are case-sensitive.
  EXPECT_EQ(Glimmet::Converter::String2Resource("GlimmetSystem.red"), nullptr);
  // Alpha is the top byte and red the lowest: read with red and blue swapped, 0xff0000ff would be
  // blue.
  EXPECT_TRUE(Named("Red")->GetColor() == Corvane::Color(0xff0000ffu));

  // A reset keeps them; the next user interface finds them again.
  ui.Reset();
  ASSERT_NE(Named("Transparent"), nullptr);
  EXPECT_TRUE(Named("Transparent")->GetColor() == Corvane::Color(0x00ffffffu));
}

TEST(NamedColors, StayFiledAcrossUserInterfaces) {
  { Glimmet::UISystem first; }
  // Built after the first is destroyed, so the lookup must survive a full teardown.
  Glimmet::UISystem second;
  ASSERT_NE(Named("DarkSeaGreen"), nullptr);
  EXPECT_TRUE(Named("DarkSeaGreen")->GetColor() == Corvane::Color(0xff8bbc8fu));
}

}  // namespace
