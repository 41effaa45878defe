// Styles as files give them: the "Styles" and "Style" elements with their
// refusals and messages, targets and triggers in document order, writing
// back in name and attribute order, and the user interface's style files
// and style group operations.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "CorvaneCore.h"
#include "CorvaneException.h"
#include "GlimmetStyle.h"
#include "GlimmetStyleManager.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"

using namespace Glimmet;

namespace {

// The source file and the description of the exception `action` throws,
// as "File: description"; "" when it throws none.
std::string Thrown(const std::function<void()>& action) {
  // Only Corvane::Exception is caught here. Any other type passes through and fails the test that
  // called, so it can't be mistaken for a refusal.
  try {
    action();
  } catch (const Corvane::Exception& e) {
    const std::string text = e.what();
    // The 6 is the length of "File: ", so the position lands on the file name, which runs to the
    // end of its line. The description runs to the end of the text instead. A file GlimmetStyle
    // and a description "a Setter without Value" come back as "GlimmetStyle: a Setter without
    // Value".
    const size_t file = text.find("File: ") + 6;
    const std::string description = "Description: ";
    return text.substr(file, text.find('\n', file) - file) + ": " +
           text.substr(text.find(description) + description.size());
  }
  return "";
}

// A parse error is reported with EXPECT, since ASSERT can't be used in a function that returns a
// value. The test then goes on with whatever was parsed.
TiXmlDocument Parsed(const std::string& text) {
  TiXmlDocument document;
  document.Parse(text.c_str());
  EXPECT_FALSE(document.Error()) << text;
  return document;
}

// googletest builds a new fixture for each test, so each starts with an empty manager. Within one
// test the styles add up from Load to Load, while m_Thrown and m_Printed hold only the last call's
// outcome.
class StyleManagerTest : public testing::Test {
 protected:
  // LoadStyles of the text's root, with what it printed kept aside.
  bool Load(const std::string& text) {
    // The document ends with this call, so what the tests read from the manager afterwards has
    // outlived the XML it came from.
    TiXmlDocument document = Parsed(text);
    // googletest allows one stderr capture at a time. Thrown swallows the engine's exception, so
    // the matching GetCapturedStderr below is still reached after a refusal that throws.
    testing::internal::CaptureStderr();
    // Stays false when LoadStyles throws. A false from Load therefore means either a plain refusal
    // or an exception, and m_Thrown tells which.
    bool result = false;
    m_Thrown = Thrown([&] { result = m_Styles.LoadStyles(document.RootElement()); });
    m_Printed = testing::internal::GetCapturedStderr();
    return result;
  }
  // Gives the names in the group's own iteration order; nothing is sorted here.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : m_Styles.GetStyleGroup()) names.push_back(entry.first);
    return names;
  }

  StyleManager m_Styles;
  std::string m_Thrown;
  std::string m_Printed;
};

// One style with the awkward cases together: a comment among the targets, a target after the
// triggers, conditions split in two around the setters, and a trigger without conditions. Opacity
// is written before Background so that reordering of attributes shows.
const char kTriggered[] =
    "<Style Name='s' TargetType='UIControl'>"
    "<This Opacity='0.5' Background='GlimmetSystem.Red'/>"
    "<!-- not a target -->"
    "<ImageElement Width='4'/>"
    "<Triggers>"
    "<Trigger>"
    "<Conditions><Condition Property='Visibility' Value='Hidden' SourceName='This'/></Conditions>"
    "<Setters><Setter Property='Opacity' Value='1' TargetName='child'/></Setters>"
    "<Conditions><Condition Property='Tag' Value='2' SourceName='child'/></Conditions>"
    "</Trigger>"
    "<Trigger><Setters><Setter Property='Tag' Value='7' TargetName='This'/></Setters></Trigger>"
    "</Triggers>"
    "<This Tag='3'/>"
    "</Style>";

}  // namespace

TEST_F(StyleManagerTest, StylesLoadInDocumentOrderUntilTheFirstRefusal) {
  // The second 'a' stops the load, so 'c' is never reached, while 'a' and 'b' from before it stay
  // in the group.
  EXPECT_FALSE(Load("<Styles><!-- c --><Style Name='a' TargetType='Label'/>"
                    "<Style Name='b' TargetType='Label'/><Style Name='a' TargetType='Button'/>"
                    "<Style Name='c' TargetType='Label'/></Styles>"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
  // Still "Label": the refused duplicate, a Button, did not replace the first 'a'.
  EXPECT_EQ(m_Styles.FindStyle("a")->GetTargetType(), "Label");
  // The loose text counts as a refusal just as a wrong element does: 'd' before it is kept and 'e'
  // after it is not read.
  EXPECT_FALSE(Load("<Styles><Style Name='d' TargetType='X'/>text<Style Name='e' TargetType='X'/></Styles>"));
  EXPECT_FALSE(Load("<Styles><Other/></Styles>"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_TRUE(Load("<Styles/>"));
  EXPECT_TRUE(Load("<Styles><Style Name='f' TargetType='X'/></Styles>"));
  // An empty m_Thrown speaks for the last Load only, the one that added 'f'.
  EXPECT_EQ(m_Thrown, "");
  EXPECT_EQ(m_Printed, "");

  // A missing attribute throws, where a duplicate name or a foreign node only gives false. In both
  // cases the styles read earlier stay, here 'g'.
  EXPECT_FALSE(Load("<Styles><Style Name='g' TargetType='X'/><Style TargetType='X'/></Styles>"));
  EXPECT_EQ(m_Thrown, "GlimmetStyleManager: a Style without Name");
  EXPECT_EQ(m_Printed, "a Style without Name\n");
  EXPECT_FALSE(Load("<Styles><Style Name='h'/></Styles>"));
  EXPECT_EQ(m_Thrown, "GlimmetStyleManager: a Style without TargetType");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "d", "f", "g"}));

  // Both attributes a style needs are present, so only the element's name "Styles" can be the
  // cause of the refusal.
  TiXmlDocument other = Parsed("<Styles Name='x' TargetType='y'/>");
  EXPECT_FALSE(m_Styles.LoadStyle(other.RootElement()));
  EXPECT_FALSE(m_Styles.LoadStyle(nullptr));
}

TEST_F(StyleManagerTest, TargetsAndTriggersKeepTheirDocumentOrder) {
  ASSERT_TRUE(Load(std::string("<Styles>") + kTriggered + "</Styles>"));
  const Style* style = m_Styles.FindStyle("s");
  ASSERT_NE(style, nullptr);
  EXPECT_TRUE(style->IsKindOf(Corvane::IResource::GetStaticType()));
  EXPECT_STREQ(style->GetType()->GetTypeName(), "Style");
  // The comment is no target; the two "This" elements stay apart. Where
  // they stood is not compared.
  const std::vector<StyleTarget> targets = {
      {"This", {{"Background", "GlimmetSystem.Red"}, {"Opacity", "0.5"}}, ""},
      {"ImageElement", {{"Width", "4"}}, ""},
      {"This", {{"Tag", "3"}}, ""},
  };
  // The attributes are expected in name order, Background before Opacity, though the text gives
  // them the other way round. The targets themselves keep document order, including the one after
  // "Triggers".
  EXPECT_EQ(style->GetTargets(), targets);
  const std::vector<StyleTrigger> triggers = {
      {{{"Visibility", "Hidden", "This"}, {"Tag", "2", "child"}}, {{"Opacity", "1", "child"}}},
      {{}, {{"Tag", "7", "This"}}},
  };
  // The two "Conditions" elements of the first trigger end up in one list, in document order, even
  // though "Setters" stands between them.
  EXPECT_EQ(style->GetTriggers(), triggers);
}

TEST_F(StyleManagerTest, MalformedTriggersThrowTheirMessageAndAddNothing) {
  // The head gives the style a good target before its triggers, so each failure comes when the
  // style is already partly read.
  const std::string head = "<Styles><Style Name='bad' TargetType='X'><This Opacity='1'/><Triggers>";
  const std::string tail = "</Triggers></Style></Styles>";
  struct Case {
    std::string triggers;
    std::string message;
    // The default lets the cases about missing attributes leave this out, as their messages name
    // no element.
    std::string named = {};  // what follows the message: the element it stopped at
  };
  // The first two cases put a good trigger before the bad one, so a refusal must drop what was
  // already read. A near miss such as 'Triger' gets a suggestion; 'Other' gets none.
  const Case cases[] = {
      {"<Trigger/><Other/>", "a child of Triggers that is no Trigger", ": 'Other'"},
      {"<Trigger/><Triger/>", "a child of Triggers that is no Trigger", ": 'Triger' (did you mean 'Trigger'?)"},
      {"<Trigger><Setter/></Trigger>", "a child element Trigger does not know", ": 'Setter' (did you mean 'Setters'?)"},
      {"<Trigger>text</Trigger>", "a child element Trigger does not know", ": 'text'"},
      {"<Trigger><Conditions><Setter/></Conditions></Trigger>", "a child element Conditions does not know", ": 'Setter'"},
      {"<Trigger><Conditions><Condition Value='1' SourceName='This'/></Conditions></Trigger>",
       "a Condition without Property"},
      {"<Trigger><Conditions><Condition Property='p' SourceName='This'/></Conditions></Trigger>",
       "a Condition without Value"},
      {"<Trigger><Conditions><Condition Property='p' Value='1'/></Conditions></Trigger>",
       "a Condition without SourceName"},
      {"<Trigger><Setters><Seter/></Setters></Trigger>", "a child element Setters does not know",
       ": 'Seter' (did you mean 'Setter'?)"},
      {"<Trigger><Setters><Setter Value='1' TargetName='This'/></Setters></Trigger>",
       "a Setter without Property"},
      {"<Trigger><Setters><Setter Property='p' TargetName='This'/></Setters></Trigger>",
       "a Setter without Value"},
      {"<Trigger><Setters><Setter Property='p' Value='1'/></Setters></Trigger>", "a Setter without TargetName"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(head + c.triggers + tail)) << c.triggers;
    EXPECT_EQ(m_Thrown, "GlimmetStyle: " + c.message + c.named) << c.triggers;
    // The line printed is the English thrown.
    EXPECT_EQ(m_Printed, c.message + c.named + "\n") << c.triggers;
    // All the cases share the name 'bad'. Had one stayed in the group, the next would meet a taken
    // name as well, and the load that must succeed at the end would be refused.
    EXPECT_EQ(m_Styles.FindStyle("bad"), nullptr);
  }
  // Comments between the triggers, their parts and their items are none.
  EXPECT_TRUE(Load(head + "<!-- c --><Trigger><!-- c --><Setters><!-- c --></Setters></Trigger>" + tail));
  EXPECT_EQ(m_Thrown, "");
}

TEST_F(StyleManagerTest, SavedStylesLoadBackEqualInNameAndAttributeOrder) {
  // The styles go in as z, s, m and the attributes of z as Z, A, M, so an output in load order
  // can't pass for one in name order.
  ASSERT_TRUE(Load(std::string("<Styles><Style Name='z' TargetType='Label'><This Z='1' A='2' M='3'/></Style>") +
                   kTriggered + "<Style Name='m' TargetType='Panel'/></Styles>"));
  TiXmlDocument saved;
  ASSERT_TRUE(m_Styles.SaveStyles(&saved));
  TiXmlPrinter printer;
  // Stream printing leaves out indentation and line breaks, so whole runs of elements can be
  // searched for as one string.
  printer.SetStreamPrinting();
  saved.Accept(&printer);
  const std::string text = printer.Str();
  // Everything before 's' must be the root and 'm', which was loaded last. The search below then
  // finds 'z' right before the closing tag.
  EXPECT_EQ(text.substr(0, text.find("<Style Name=\"s\"")),
            "<Styles><Style Name=\"m\" TargetType=\"Panel\" />");
  EXPECT_NE(text.find("<Style Name=\"z\" TargetType=\"Label\"><This A=\"2\" M=\"3\" Z=\"1\" /></Style></Styles>"),
            std::string::npos);
  // The second trigger has no conditions: no "Conditions" element.
  EXPECT_NE(text.find("<Trigger><Setters><Setter Property=\"Tag\" Value=\"7\" TargetName=\"This\" /></Setters>"),
            std::string::npos);

  // The old styles, held here, leave the group so that their names are free.
  std::vector<Corvane::RefPointer<Style>> before;
  // The references must be taken before the group is emptied: they keep the old styles alive for
  // the comparison below.
  for (const auto& entry : m_Styles.GetStyleGroup()) before.emplace_back(static_cast<Style*>(entry.second));
  m_Styles.GetStyleGroup().DestroyAllResource();
  ASSERT_TRUE(m_Styles.LoadStyles(saved.RootElement()));
  ASSERT_EQ(Names().size(), before.size());
  for (const auto& old : before) {
    const Style* loaded = m_Styles.FindStyle(old->GetName());
    ASSERT_NE(loaded, nullptr) << old->GetName();
    // A different object under the same name shows that the style was built anew from the saved
    // text and is not the old one found again.
    EXPECT_NE(loaded, old.Get());
    EXPECT_EQ(loaded->GetTargetType(), old->GetTargetType());
    EXPECT_EQ(loaded->GetTargets(), old->GetTargets());
    EXPECT_EQ(loaded->GetTriggers(), old->GetTriggers());
  }
  EXPECT_FALSE(m_Styles.SaveStyles(nullptr));
}

// --- the user interface's style files and group operations ----------------------

class UIStyleTest : public testing::Test {
 protected:
  void SetUp() override { Corvane::CoreStartup(); }
  void TearDown() override {
    // Done by hand because members are destroyed only after TearDown, and by then CoreShutdown
    // would already have run.
    m_UI.reset();
    Corvane::CoreShutdown();
  }

  // Created with the fixture, which is before SetUp calls CoreStartup.
  std::unique_ptr<UISystem> m_UI = std::make_unique<UISystem>();
  EngineTest::TempDir m_Dir;
};

TEST_F(UIStyleTest, StyleFilesHoldOnlyStyleElements) {
  m_Dir.Write("ui/styles.xml",
              "<?xml version='1.0'?><Root><Style Name='a' TargetType='X'/><Style Name='a' TargetType='Y'/>"
              "<Style Name='b' TargetType='X'/></Root>");
  m_UI->SetWorkingPath(m_Dir.Path() + "//ui");
  // The doubled slash is reduced to one and a closing slash is added, so a file name can be
  // appended directly.
  EXPECT_EQ(m_UI->GetWorkingPath(), m_Dir.Path() + "/ui/");
  // A name taken already is skipped, not a failure.
  EXPECT_TRUE(m_UI->LoadStyleXML("styles.xml"));
  // 'b' stands after the duplicate 'a' and is loaded all the same, unlike in
  // StyleManager::LoadStyles, which stops at a duplicate.
  EXPECT_EQ(m_UI->GetStyleNames(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(m_UI->FindStyle("a")->GetTargetType(), "X");
  EXPECT_FALSE(m_UI->LoadStyleXML("missing.xml"));

  testing::internal::CaptureStderr();
  // A comment between the styles is none.
  EXPECT_TRUE(m_UI->LoadStyleXMLFromMemory("<R><Style Name='c' TargetType='X'/><!-- c --><Style Name='d' "
                                           "TargetType='X'/></R>"));
  EXPECT_EQ(Thrown([&] { m_UI->LoadStyleXMLFromMemory("<R>text</R>"); }),
            "GlimmetUISystem: a style file holds something other than Style elements: 'text'");
  EXPECT_EQ(Thrown([&] { m_UI->LoadStyleXMLFromMemory("<R><Stlye Name='x' TargetType='X'/></R>"); }),
            "GlimmetUISystem: a style file holds something other than Style elements: 'Stlye' (did you mean 'Style'?)");
  // Text that does not parse, here with unclosed elements, gives false without throwing. An
  // exception would escape this line and fail the test.
  EXPECT_FALSE(m_UI->LoadStyleXMLFromMemory("<R><Style Name='e' TargetType='X'>"));
  EXPECT_FALSE(m_UI->LoadStyleXMLFromMemory(nullptr));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(m_UI->GetStyleNames(), (std::vector<std::string>{"a", "b", "c", "d"}));
  // The root may have any name, and one without children counts as loaded.
  EXPECT_TRUE(m_UI->LoadStyleXMLFromMemory("<Empty/>"));

  // A file nested 100,000 deep is refused before anything walks it.
  std::string deep = "<R><Style Name='deep' TargetType='X'><This/>";
  // None of these elements is closed, so the text is also malformed. The exact message expected
  // below shows that the depth limit of 256 is what refuses it.
  for (int i = 0; i < 100000; ++i) deep += "<Triggers>";
  m_Dir.Write("ui/deep.xml", deep);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(m_UI->LoadStyleXML("deep.xml"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            m_Dir.Path() + "/ui/deep.xml: XML elements nested too deep: more than 256 levels\n");
}

TEST_F(UIStyleTest, SingleStylesAndTheGroupOperations) {
  EXPECT_TRUE(m_UI->LoadStyleFromString("<!-- c --><Style Name='a' TargetType='X'><This Tag='1'/></Style>"));
  EXPECT_FALSE(m_UI->LoadStyleFromString("<Style Name='a' TargetType='Y'/>"));
  EXPECT_FALSE(m_UI->LoadStyleFromString("<Other Name='o' TargetType='Y'/>"));
  // The empty string makes the parser's complaint go to stderr; it is caught and dropped to keep
  // the test's output quiet.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(m_UI->LoadStyleFromString(""));
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(m_UI->LoadStyleFromNode(nullptr));

  Style* a = m_UI->FindStyle("a");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(m_UI->RenameStyle("a", "b"));
  // Fails because 'a' no longer exists after the first rename; 'c' is free.
  EXPECT_FALSE(m_UI->RenameStyle("a", "c"));
  // Renaming keeps the object and changes only the name it is found under, so pointers to the
  // style stay good.
  EXPECT_EQ(m_UI->FindStyle("b"), a);
  EXPECT_EQ(m_UI->FindStyle("a"), nullptr);

  // Taken out, the style is the caller's; only a style goes back in.
  Corvane::RefPointer<Corvane::IResource> removed(m_UI->RemoveStyle("b"));
  EXPECT_EQ(removed.Get(), a);
  EXPECT_EQ(m_UI->RemoveStyle("b"), nullptr);
  EXPECT_TRUE(m_UI->AddStyle(removed.Get()));
  // The style is back under 'b' after the line above, so adding it once more is refused.
  EXPECT_FALSE(m_UI->AddStyle(removed.Get()));
  EXPECT_FALSE(m_UI->AddStyle(nullptr));
  // A resource that exists but is no style, which tests the type check apart from the null check.
  EXPECT_FALSE(m_UI->AddStyle(m_UI->GetSystemResourceGroup()->GetResource(0)));
  // Gives up the test's own reference before the group destroys the style. The raw pointer `a`
  // must not be used from here on.
  removed.Reset();

  m_UI->DestroyStyle("b");
  EXPECT_EQ(m_UI->GetStyleNames(), std::vector<std::string>());
  testing::internal::CaptureStderr();
  // Destroying an unknown name throws, whereas RemoveStyle above answers it with null.
  EXPECT_NE(Thrown([&] { m_UI->DestroyStyle("b"); }), "");
  testing::internal::GetCapturedStderr();

  // A reset empties the group.
  ASSERT_TRUE(m_UI->LoadStyleFromString("<Style Name='r' TargetType='X'/>"));
  m_UI->Reset();
  EXPECT_EQ(m_UI->GetStyleNames(), std::vector<std::string>());
}

TEST_F(UIStyleTest, ScriptsLoadFindAndRenameStyles) {
  lua_State* L = m_UI->GetLuaState();
  // Each result goes through tostring because Lua can't join booleans or nil to a string. The
  // parts run from left to right, so FindStyle('a') is asked after the rename and gives nil.
  EXPECT_EQ(ResultOf(L, "local ui = UISystem.Instance()\n"
                        "local loaded = ui:LoadStyleXMLFromMemory(\"<R><Style Name='a' TargetType='X'/></R>\")\n"
                        "__result = tostring(loaded) .. ' ' .. tostring(ui:RenameStyle('a', 'b')) .. ' ' ..\n"
                        "  tostring(ui:FindStyle('a')) .. ' ' .. tostring(ui:LoadStyleXML('missing.xml'))"),
            "true true nil false");
  // A style has no script class.
  EXPECT_EQ(ResultOf(L, "UISystem.Instance():FindStyle('b')"), "error: std::runtime_error: 'Trying to use unregistered class'");
  // The style does exist under 'b', so the script's error came from handing it to Lua and not from
  // a failed lookup.
  EXPECT_NE(m_UI->FindStyle("b"), nullptr);
}
