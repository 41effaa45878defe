// A script's write of a name its object's class has no property of: kept
// as the script's own field, and named at the script's line when it is
// most likely a property meant (a slip of the spelling or the case, or a
// name of another family the class lists) or a method's name, once per
// class and name.
#include <string>
#include <utility>

#include "CorvaneWarning.h"
#include "ScriptClass.h"
#include "ScriptTestSupport.h"

namespace {

struct Element {
  int visibility = 0;
  std::string text;
  int GetVisibility() const { return visibility; }
  void SetVisibility(int value) { visibility = value; }
  std::string GetText() const { return text; }
  void SetText(const std::string& value) { text = value; }
  void Show() { visibility = 0; }
};

struct Caption : Element {
  int color = 0;
  int GetTextColor() const { return color; }
  void SetTextColor(int value) { color = value; }
};

struct Node {
  bool visible = true;
  bool GetVisible() const { return visible; }
  void SetVisible(bool value) { visible = value; }
};

constexpr char kKept[] = "; the value is kept as a field of the script's own, which ";

class FieldNameTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    using namespace Glimmet::Script;
    Class<Element>(L, "Element")
        .Constructor<>()
        .Property("Visibility", &Element::GetVisibility, &Element::SetVisibility)
        .MistakenName("Visible", "Visibility", "Visible is a node's; an element takes 0, 1 or 2")
        .Property("Text", &Element::GetText, &Element::SetText)
        .Method("Show", &Element::Show);
    Class<Caption, Element>(L, "Caption")
        .Constructor<>()
        .Property("TextColor", &Caption::GetTextColor, &Caption::SetTextColor);
    Class<Node>(L, "Node")
        .Constructor<>()
        .Property("Visible", &Node::GetVisible, &Node::SetVisible)
        .MistakenName("Visibility", "Visible", "Visibility is an element's; a node's Visible is true or false");
    ASSERT_EQ(Run("e = Element(); c = Caption(); n = Node()\n"
                  "class 'Sub' (Element)\n"
                  "function Sub:__init() Element.__init(self) end\n"
                  "s = Sub()"),
              "");
    Corvane::Warnings::Forget();
  }
  void TearDown() override {
    Corvane::Warnings::Forget();
    ScriptTest::TearDown();
  }
};

}  // namespace

// Each write is kept and reads back; the engine's property is untouched.
// A slip names the property meant, a name of another family the property
// of this one with its word on the form, a method's name the method;
// anything else is the game's own and is said nothing of.
TEST_F(FieldNameTest, ASlipIsNamedWhereItIsMadeAndTheGamesOwnNamesAreNot) {
  struct Case {
    const char* write;   // line 1 of game.lua
    const char* result;  // __result's expression (line 2)
    std::string said;    // standard error; empty: nothing
  };
  const Case cases[] = {
      {"e.Txet = 'hi'", "e.Txet .. '|' .. e.Text",
       std::string("game.lua:1: warning: no property 'Txet' in Element (did you mean 'Text'?)") + kKept +
           "Element does not read\n"},
      {"e.visibility = 2", "e.visibility .. '|' .. e.Visibility",
       std::string("game.lua:1: warning: no property 'visibility' in Element (did you mean 'Visibility'?)") + kKept +
           "Element does not read\n"},
      {"e.Visible = false", "tostring(e.Visible) .. '|' .. e.Visibility",
       std::string("game.lua:1: warning: no property 'Visible' in Element (did you mean 'Visibility'? Visible is "
                   "a node's; an element takes 0, 1 or 2)") +
           kKept + "Element does not read\n"},
      {"e.VISIBLE = false", "tostring(e.VISIBLE)",
       std::string("game.lua:1: warning: no property 'VISIBLE' in Element (did you mean 'Visibility'? Visible is "
                   "a node's; an element takes 0, 1 or 2)") +
           kKept + "Element does not read\n"},
      {"e.Visble = false", "tostring(e.Visble)",
       std::string("game.lua:1: warning: no property 'Visble' in Element (did you mean 'Visibility'? Visible is "
                   "a node's; an element takes 0, 1 or 2)") +
           kKept + "Element does not read\n"},
      // A derived class takes its bases' properties and mistaken names.
      {"c.Visible = false", "tostring(c.Visible)",
       std::string("game.lua:1: warning: no property 'Visible' in Caption (did you mean 'Visibility'? Visible is "
                   "a node's; an element takes 0, 1 or 2)") +
           kKept + "Caption does not read\n"},
      {"c.TextColour = 3", "c.TextColour .. '|' .. c.TextColor",
       std::string("game.lua:1: warning: no property 'TextColour' in Caption (did you mean 'TextColor'?)") + kKept +
           "Caption does not read\n"},
      {"n.Visibility = 2", "n.Visibility .. '|' .. tostring(n.Visible)",
       std::string("game.lua:1: warning: no property 'Visibility' in Node (did you mean 'Visible'? Visibility is "
                   "an element's; a node's Visible is true or false)") +
           kKept + "Node does not read\n"},
      {"n.Visble = false", "tostring(n.Visble) .. '|' .. tostring(n.Visible)",
       std::string("game.lua:1: warning: no property 'Visble' in Node (did you mean 'Visible'?)") + kKept +
           "Node does not read\n"},
      // Reads of a method's name find the method: the field is never read.
      {"e.Show = true", "type(e.Show)",
       std::string("game.lua:1: warning: 'Show' is a method of Element, not a property: the value is kept as a "
                   "field of the script's own, which Element does not read, and reading 'Show' gives the "
                   "method\n")},
      {"e.itemId = 7", "e.itemId", ""},
      {"e.isLocked = true", "tostring(e.isLocked)", ""},
      {"e.data = 'd'", "e.data", ""},
      {"e.next = 'n'", "e.next", ""},      // one letter from Text, but the first
      {"e.text2 = 't'", "e.text2", ""},    // a digit more
      {"e[1] = 'one'", "e[1]", ""},
      {"n.Visibilities = 1", "n.Visibilities", ""},
      // A script class's fields are its own design.
      {"s.Txet = 's'", "s.Txet .. '|' .. s.Text", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    Corvane::Warnings::Forget();
    const auto [result, said] = PlayGame(std::string(c.write) + "\n__result = " + c.result);
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(result.rfind("error:", 0), std::string::npos) << result;
  }
  EXPECT_EQ(Eval("e.Txet .. '|' .. e.Text .. '|' .. e.Visibility"), "hi||0");
  EXPECT_EQ(Eval("tostring(n.Visible)"), "true");
}

// A slip made in a loop, on other lines and on other objects of the class
// is named once; in another class once more.
TEST_F(FieldNameTest, ASlipIsNamedOncePerClassAndName) {
  const auto [result, said] = PlayGame(
      "for i = 1, 3 do e.Txet = i end\n"
      "local other = Element()\n"
      "other.Txet = 4\n"
      "c.Txet = 5\n"
      "c.Txet = 6\n"
      "__result = e.Txet .. other.Txet .. c.Txet");
  EXPECT_EQ(result, "346");
  EXPECT_EQ(said, std::string("game.lua:1: warning: no property 'Txet' in Element (did you mean 'Text'?)") + kKept +
                      "Element does not read\n" +
                      "game.lua:4: warning: no property 'Txet' in Caption (did you mean 'Text'?)" + kKept +
                      "Caption does not read\n");
}

// A game that makes field names without end (keys built from ids) does
// not make the layer keep every name it judged; a slip is still named
// once.
TEST_F(FieldNameTest, NamesWithoutEndAreNotKeptForGood) {
  const char* const fill =
      "local function fill(first, last) for i = first, last do Element()['k' .. i] = i end end\n"
      "fill(1, 5000)\n"
      "collectgarbage('collect')\n";
  ASSERT_EQ(Run(std::string(fill) + "before = collectgarbage('count')"), "");
  ASSERT_EQ(Run(std::string(fill) +
                "fill(5001, 60000)\n"
                "collectgarbage('collect')\n"
                "grown = collectgarbage('count') - before"),
            "");
  // 55,000 names kept would be some megabytes.
  EXPECT_LT(std::stod(Eval("grown")), 512.0);
  // Property writes among them still reach the engine.
  const auto [result, said] = PlayGame(
      "e.Txet = 1\n"
      "for i = 1, 5000 do e['j' .. i] = i; e.Text = 'text ' .. i end\n"
      "e.Txet = 2\n"
      "__result = e.Txet .. ' ' .. e.Text .. ' ' .. e.j4999");
  EXPECT_EQ(result, "2 text 5000 4999");
  EXPECT_EQ(said, std::string("game.lua:1: warning: no property 'Txet' in Element (did you mean 'Text'?)") + kKept +
                      "Element does not read\n");
}
