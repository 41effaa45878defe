// docs/LAYOUT_FILES.md against the running engine: its tables of every
// control's attributes are what the property catalogue and new controls give
// (GLIMMET_UPDATE_REFERENCE=1, as scripts/api-reference.sh sets it, writes
// them), its XML examples load without a line in the log and name only
// attributes their classes have, and its scripts run and print what their
// "--> text" lines say.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CorvaneCore.h"
#include "CorvaneLog.h"
#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetImageManager.h"
#include "GlimmetNamedColors.h"
#include "GlimmetUIControl.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "PngFiles.h"
#include "TestSupport.h"

namespace LayoutFilesDoc {

const std::string kPage = std::string(ENGINE_TEST_DATA_DIR) + "/../../../docs/LAYOUT_FILES.md";
// Generate writes both markers into its own output, newline included, so a rewritten page still
// has them and the next run finds the section again.
const char kBegin[] = "<!-- generated: attributes -->\n";
const char kEnd[] = "<!-- end of generated: attributes -->\n";
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The owners every control shares, shown once.
const std::set<std::string> kCommonOwners = {"Visual", "UIControl"};

// The class a row's owner text names: the catalogue writes two owners its
// own way.
std::string OwnerClass(const std::string& owner) {
  if (owner == "Combobox") return "ComboBox";
  if (owner == "Menu") return "MenuBase";
  return owner;
}

std::string Cell(const std::string& text) {
  // An empty value gets a word, since a pair of backquotes with nothing between them is no code
  // span.
  if (text.empty()) return "(none)";
  std::string out = "`";
  // A bare pipe would end the table cell even inside backquotes, so a|b is written as a\|b.
  for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out + "`";
}

// Attributes whose script member has another name (or is a method); the
// test fails when one of these is no member of a class that uses it.
const std::map<std::string, std::string> kScriptNames = {
    {"HLayout", "Horizontal"},
    {"VLayout", "Vertical"},
    {"Tooltip", "ToolTip"},
    {"TooltipText", "ToolTipText"},
    {"AutoNewline", "AutoNewLine"},
    {"LineGap", "TextLineGap"},
    {"ClickBringToFront", "IsClickBringToFront"},
    {"ShowTooltip", "IsShowTooltip"},
    {"PageBrushHLayout", "PageBrushHorizontal"},
    {"PageBrushVLayout", "PageBrushVertical"},
    {"Direction", "ItemDirection"},
    {"ActivePageIndex", "ActiveTabPageIndex"},
    {"KeyboardFocused", "IsKeyboardFocused"},
    {"MouseCaptured", "IsMouseCapture"},
};

// The names of the script members of a new control of the class, as the
// script sees it: "attribute:Name" and "method:Name".
std::set<std::string> ScriptMembers(lua_State* L, const std::string& type) {
  // The script holds the control for the look and lets it go after.
  const std::string text = ResultOf(L, "local control = UISystem.Instance():CreateControl('" + type + "')\n"
                                       "control:IncRefCount()\n"
                                       "local info = class_info(control)\n"
                                       "control:DecRefCount()\n"
                                       "local names = {}\n"
                                       "for _, n in ipairs(info.attributes) do names[#names + 1] = 'attribute:' .. n end\n"
                                       "for n in pairs(info.methods) do names[#names + 1] = 'method:' .. n end\n"
                                       "__result = table.concat(names, ' ')");
  // A failed script also comes back as text; without this check its message would be split up and
  // taken for member names.
  if (text.rfind("error:", 0) == 0) throw std::runtime_error(type + ": " + text);
  std::set<std::string> names;
  for (size_t at = 0; at < text.size();) {
    // The last name has no space after it, so the search result is capped at the text's length.
    // For "a b" the names are cut at 0 and 2, then the position becomes 4 and the loop ends. This
    // relies on names without spaces.
    const size_t space = std::min(text.find(' ', at), text.size());
    names.insert(text.substr(at, space - at));
    at = space + 1;
  }
  return names;
}

// How a script reaches the attribute: empty when by the same name.
std::string ScriptName(const std::string& attribute, const std::set<std::string>& members) {
  // An attribute of the same name wins, and a method of the same name does not count. After that
  // comes the hand-written name, first as an attribute and then as a method: Tooltip gives
  // ToolTip, with brackets added if it is a method. A listed name that the class lacks throws, so
  // the list cannot go stale unnoticed.
  if (members.count("attribute:" + attribute)) return "";
  const auto other = kScriptNames.find(attribute);
  if (other != kScriptNames.end()) {
    if (members.count("attribute:" + other->second)) return "`" + other->second + "`";
    if (members.count("method:" + other->second)) return "`" + other->second + "()`";
    throw std::runtime_error(attribute + ": no script member " + other->second);
  }
  return "only `SetPropertyValue`";
}

// What one table row shows. AttributesOf fills it from a new control and Row prints it; for the
// shared table Generate replaces the value by the commonest one.
struct Attribute {
  std::string name;
  std::string owner;  // the class the row belongs to
  std::string kind;
  std::string value;  // what a new control has
  bool settable = true;
  bool written = true;  // browsable: a save writes it
  bool blended = false;  // storyboards move it between key frames
  std::string script;   // its script member when named otherwise
};

// Every attribute a new control of the class has, by name.
std::vector<Attribute> AttributesOf(const Glimmet::UIControl& control, const std::set<std::string>& members) {
  std::vector<Attribute> out;
  for (const auto& [name, property] : control.GetPropertyTable()->Entries()) {
    Attribute attribute;
    attribute.name = name;
    // The owner is normalised here, before it is compared with the common owners, used as a key
    // for the notes or printed.
    attribute.owner = OwnerClass(property->GetOwner());
    attribute.kind = "?";
    attribute.value = property->Get(&control);
    // A property of another type keeps the defaults: kind "?", settable and not blended. A bound
    // property without operations, or without a set operation, counts as read-only.
    if (const auto* bound = dynamic_cast<const Glimmet::BoundUIProperty*>(property)) {
      const Glimmet::UIPropertyOps* ops = bound->GetOperations();
      if (ops && ops->kind) attribute.kind = ops->kind;
      attribute.settable = ops && ops->set;
      attribute.blended = ops && ops->interpolate;
    }
    attribute.written = property->GetBrowsable();
    attribute.script = ScriptName(name, members);
    out.push_back(attribute);
  }
  return out;
}

// What a writer trips on, by "Owner.Attribute", after the generated note.
const std::map<std::string, std::string> kAttributeNotes = {
    {"Desktop.ClickBringToFront",
     "a press brings the desktop's child that holds the pressed control over the children added after it: a panel "
     "that covers the window takes every press after its first ([Things to "
     "know](THINGS_TO_KNOW.md#a-press-brings-its-window-to-the-front))"},
    {"TabControl.ActivePageIndex", "no page shows until it is set"},
    {"UIControl.Focusable",
     "counts only while `UISystem.Focusable` is false: then only a press on a control with it true gives that control "
     "the keys ([Things to know](THINGS_TO_KNOW.md#a-press-gives-the-keys-to-the-control-it-lands-on))"},
};

const char kTableHead[] = "| Attribute | Kind | A new one has | From | In scripts | Note |\n|---|---|---|---|---|---|\n";

std::string Row(const Attribute& a) {
  std::string note;
  // The first match wins, so these notes exclude one another: a blended attribute that a save
  // never writes gets just the note about saving.
  if (!a.settable) note = "read-only: a file cannot set it";
  else if (!a.written) note = "never written by a save";
  else if (a.blended) note = "storyboards blend it";
  // The key is the class that owns the property, not the section being printed, so a note on a
  // UIControl attribute appears wherever that attribute has a row.
  const auto hand = kAttributeNotes.find(a.owner + "." + a.name);
  if (hand != kAttributeNotes.end()) note += (note.empty() ? "" : "; ") + hand->second;
  return "| `" + a.name + "` | " + a.kind + " | " + Cell(a.value) + " | " + a.owner + " | " + a.script + " | " + note +
         " |\n";
}

// The generated part of the page: the shared attributes, then one section
// per class made by name, then the named colours.
std::string Generate(Glimmet::UISystem& ui) {
  std::vector<std::string> types(std::begin(Glimmet::UIControlManager::kControlTypeNames),
                                 std::end(Glimmet::UIControlManager::kControlTypeNames));
  // Sorting keeps the page independent of the order in which the manager lists its classes.
  std::sort(types.begin(), types.end());
  std::map<std::string, std::vector<Attribute>> byType;
  std::map<std::string, std::vector<std::string>> parts, events;
  // The value most classes' new controls have, per shared attribute.
  std::map<std::string, std::map<std::string, int>> sharedValues;
  std::map<std::string, Attribute> shared;
  for (const std::string& type : types) {
    const Corvane::RefPointer<Glimmet::UIControl> control(ui.CreateControl(type));
    if (!control) throw std::runtime_error("no control of the class " + type);
    // ScriptMembers creates a second control of the class through the script, in the Lua state of
    // the same user interface, so class and script names are read from one system.
    byType[type] = AttributesOf(*control, ScriptMembers(ui.GetLuaState(), type));
    for (const Attribute& a : byType[type]) {
      if (!kCommonOwners.count(a.owner)) continue;
      // Values are counted over the classes, while emplace keeps the first class's record. Its
      // owner, kind and notes therefore stand for all classes; its value is replaced after the
      // loop.
      ++sharedValues[a.name][a.value];
      shared.emplace(a.name, a);
    }
    TiXmlDocument document;
    // The inner parts are read from a save of the new control, so the page lists the part elements
    // as a layout file would have them.
    control->SaveXML(&document, false);
    if (const TiXmlElement* inner = document.RootElement()->FirstChildElement("InnerControl"))
      for (const TiXmlElement* part = inner->FirstChildElement(); part; part = part->NextSiblingElement())
        parts[type].push_back("`<" + part->ValueStr() +
                              (part->Attribute("Name") ? std::string(" Name=\"") + part->Attribute("Name") + "\"" : "") +
                              ">`");
    // Event names carry their owner as a prefix, and those of the two common owners are left out
    // because the section on every control covers them.
    for (const auto& [name, event] : control->GetEventTable()->Entries())
      if (name.rfind("UIControl::", 0) != 0 && name.rfind("Visual::", 0) != 0) events[type].push_back("`" + name + "`");
  }
  for (auto& [name, attribute] : shared) {
    const auto& counts = sharedValues[name];
    // With counts of 3 for "0" and 5 for "1" the value is "1". On a tie max_element returns the
    // first, and the map is ordered by value, so the smaller text wins and the output stays the
    // same from run to run.
    attribute.value = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                        return a.second < b.second;
                      })->first;
  }

  std::string out = kBegin;
  out += "\n### Every control\n\nThe attributes of `Visual` and `UIControl`, which every control has, with the value "
         "most new controls have:\n\n";
  out += kTableHead;
  for (const auto& [name, attribute] : shared) out += Row(attribute);
  out += "\nEvery control also raises the events of `Visual` and `UIControl` (`control:GetEvents()` lists a "
         "control's events).\n";
  for (const std::string& type : types) {
    out += "\n### " + type + "\n\n";
    std::vector<Attribute> rows;
    // A shared attribute gets a second row under a class whose new controls differ from the common
    // value. The lookup in shared cannot add an entry, since it runs for common owners alone and
    // their attributes were all put there by the first loop.
    for (const Attribute& a : byType[type])
      if (!kCommonOwners.count(a.owner) || a.value != shared[a.name].value) rows.push_back(a);
    if (rows.empty()) {
      out += "Only the attributes of [every control](#every-control).\n";
    } else {
      out += std::string("The attributes of [every control](#every-control) and:\n\n") + kTableHead;
      for (const Attribute& a : rows) out += Row(a);
    }
    std::string more;
    if (!parts[type].empty()) {
      more += "\nInner parts, in its `InnerControl` element:";
      for (const std::string& part : parts[type]) more += " " + part;
      more += ".\n";
    }
    if (!events[type].empty()) {
      more += "\nEvents of its own:";
      for (const std::string& event : events[type]) more += " " + event;
      more += ".\n";
    }
    out += more;
  }
  out += "\n### Named colours\n\nThe solid colour brushes of the group `GlimmetSystem`, as `GlimmetSystem.<name>`:";
  std::vector<std::string> colours;
  for (size_t i = 0; i < Glimmet::NamedColors::kCount; ++i) colours.push_back(Glimmet::NamedColors::Name(i));
  // Sorted for the reader and so that reordering the colour table leaves the page unchanged.
  std::sort(colours.begin(), colours.end());
  for (size_t i = 0; i < colours.size(); ++i) out += std::string(i ? ", " : " ") + "`" + colours[i] + "`";
  out += ".\n\n";
  out += kEnd;
  return out;
}

// A user interface over a temp folder holding the files the examples name.
class LayoutFilesDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Corvane::CoreStartup();
    const std::vector<uint8_t> png = EngineTest::MakePNG(2, 2, 8, 2, std::vector<uint8_t>(2 * (1 + 2 * 3), 0x80));
    dir.Write("images/panel.png", std::string(png.begin(), png.end()));
    dir.Write("images/icons.png", std::string(png.begin(), png.end()));
    dir.Write("fonts/title.ttf", EngineTest::ReadFile(kDejaVu));
    ui = std::make_unique<Glimmet::UISystem>();
    ui->SetWorkingPath(dir.Path() + "/");
    // The list is static and outlives a test, so lines left by the one before are dropped. The
    // sink is set last, which keeps lines logged while the system starts out of the tests' count.
    s_Lines.clear();
    Corvane::LogFront::SetSink(&KeepLine);
  }
  void TearDown() override {
    // The sink goes first so that shutdown lines are not kept, and the user interface is destroyed
    // while the core is still up.
    Corvane::LogFront::SetSink(nullptr);
    ui.reset();
    Corvane::CoreShutdown();
  }
  // The sink is given as the address of a static function with no object to go with it, which is
  // why the lines are kept in a static member.
  static void KeepLine(const std::string& line) { s_Lines.push_back(line); }
  // Reading empties the list, so a caller sees just the lines logged since the last call and can
  // blame them on the example it has just loaded.
  static std::string Logged() {
    std::string text;
    for (const std::string& line : s_Lines) text += line + "\n";
    s_Lines.clear();
    return text;
  }

  static std::vector<std::string> s_Lines;
  EngineTest::TempDir dir;
  Glimmet::ImageManager images;
  // Held by pointer so that SetUp can make it after CoreStartup and TearDown can drop it before
  // CoreShutdown. A plain member would be constructed before the one and destroyed after the
  // other.
  std::unique_ptr<Glimmet::UISystem> ui;
};

std::vector<std::string> LayoutFilesDocTest::s_Lines;

TEST_F(LayoutFilesDocTest, ThePagesTablesAreWhatTheCatalogueAndNewControlsGive) {
  const std::string generated = Generate(*ui);
  std::string page = EngineTest::ReadFile(kPage);
  const size_t begin = page.find(kBegin), end = page.find(kEnd);
  ASSERT_TRUE(begin != std::string::npos && end != std::string::npos && begin < end)
      << kPage << " has no generated part between \"" << kBegin << "\" and \"" << kEnd << "\"";
  // Both markers are part of this text, as they are of the generated one, so the two can be
  // compared and replaced whole.
  const std::string current = page.substr(begin, end + std::strlen(kEnd) - begin);
  const char* update = std::getenv("GLIMMET_UPDATE_REFERENCE");
  // A variable that is unset, empty or "0" means compare; anything else rewrites the page.
  if (update && *update && std::string(update) != "0") {
    page.replace(begin, current.size(), generated);
    std::ofstream(kPage, std::ios::binary | std::ios::trunc) << page;
    // The skip leaves the test here, so a run that writes the page is reported as skipped and not
    // as a passed comparison. The stream above is a temporary, closed by the end of its statement.
    GTEST_SKIP() << "wrote " << kPage;
  }
  // Comparing inside EXPECT_TRUE keeps both long texts out of the failure output.
  EXPECT_TRUE(current == generated) << "docs/LAYOUT_FILES.md's tables are not what the catalogue gives now; run "
                                       "scripts/api-reference.sh and review the diff";
}

// Every attribute the page's section on values shows as `Name="..."` is
// one a class has.
TEST_F(LayoutFilesDocTest, EveryAttributeThePageShowsIsOneAClassHas) {
  // The names of all classes are pooled, because the prose does not say which class it means: a
  // name passes if one class has it.
  std::set<std::string> names;
  for (const char* type : Glimmet::UIControlManager::kControlTypeNames)
    if (const Glimmet::UIPropertyTable* table = Glimmet::UIControlManager::FindPropertyTable(type))
      for (const auto& entry : table->Entries()) names.insert(entry.first);
  const std::string page = EngineTest::ReadFile(kPage);
  const size_t values = page.find("\n## Values\n");
  ASSERT_NE(values, std::string::npos);
  // The search for the next heading starts one character on, or it would find this one again. If
  // no heading follows, the huge length makes substr take the rest of the page.
  const std::string prose = page.substr(values, page.find("\n## ", values + 1) - values);
  // The backquote must stand right before the name, so in a span such as `A="1" B="2"` A is
  // checked and B is not, and spans that open with an element are passed over.
  const std::regex shown("`([A-Za-z]+)=\"[^\"`]*\"");
  int seen = 0;
  for (auto it = std::sregex_iterator(prose.begin(), prose.end(), shown); it != std::sregex_iterator(); ++it, ++seen)
    EXPECT_TRUE(names.count((*it)[1].str())) << (*it)[0].str() << ": no class has the attribute " << (*it)[1].str();
  // A renamed form or a rewritten section would leave nothing to check and let the loop pass,
  // hence a minimum of 21 matches.
  EXPECT_GT(seen, 20);
}

// What a class's element may hold: its attributes by the class's table, a
// template's by UserControl's.
const Glimmet::UIPropertyTable* TableOf(const std::string& element) {
  const Glimmet::UIPropertyTable* table = Glimmet::UIControlManager::FindPropertyTable(element);
  return table ? table : Glimmet::UIControlManager::FindPropertyTable("UserControl");
}

void ExpectAttributesOf(const TiXmlElement& element, const Glimmet::UIPropertyTable* table, const std::string& where,
                        const std::set<std::string>& ignored = {}) {
  // The assertion returns from this function alone; the caller goes on with its next element.
  ASSERT_NE(table, nullptr) << where;
  for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
    EXPECT_TRUE(ignored.count(a->Name()) || table->Find(a->Name()))
        << where << ": <" << element.ValueStr() << "> has no attribute " << a->Name();
}

// Control elements below `element`: every attribute is one of its class.
void ExpectControls(const TiXmlElement& element, const std::string& where) {
  static const std::set<std::string> kNotControls = {"Events", "Propertys", "InnerControl", "Paragraph"};
  for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
    // A skipped element is skipped with all that is below it, since the recursion comes after this
    // line. Inner parts are therefore not checked here.
    if (kNotControls.count(child->ValueStr())) continue;
    ExpectAttributesOf(*child, TableOf(child->ValueStr()), where);
    ExpectControls(*child, where);
  }
}

// A style's targets and triggers, and a storyboard's key frames, name the
// attributes of their classes.
void ExpectStyle(const TiXmlElement& style, const std::string& where) {
  const std::string target = style.Attribute("TargetType") ? style.Attribute("TargetType") : "";
  for (const TiXmlElement* child = style.FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (child->ValueStr() == "Triggers") {
      // Triggers nest three deep: a trigger holds lists, a list holds items, and an item names its
      // attribute in Property. That attribute is looked up in the style's target class.
      for (const TiXmlElement* trigger = child->FirstChildElement(); trigger; trigger = trigger->NextSiblingElement())
        for (const TiXmlElement* list = trigger->FirstChildElement(); list; list = list->NextSiblingElement())
          for (const TiXmlElement* item = list->FirstChildElement(); item; item = item->NextSiblingElement())
            EXPECT_TRUE(TableOf(target)->Find(item->Attribute("Property"))) << where << ": " << target << " has no "
                                                                             << item->Attribute("Property");
      continue;
    }
    // The element This stands for the target class. With TargetType T its attributes are looked up
    // in T's table, while any other element is looked up under its own name.
    ExpectAttributesOf(*child, TableOf(child->ValueStr() == "This" ? target : child->ValueStr()), where);
  }
}

TEST_F(LayoutFilesDocTest, ThePagesExamplesLoadWithoutALineAndNameOnlyAttributesOfTheirClasses) {
  // Resources first: the layouts name their brushes, fonts and styles.
  std::vector<EngineTest::DocSnippet> examples;
  for (const EngineTest::DocSnippet& snippet : EngineTest::ReadDocSnippets(kPage))
    if (snippet.language == "xml") examples.push_back(snippet);
  ASSERT_GE(examples.size(), 4u);
  // Resources get 0, schemes 2 and whatever else there is, the style files, 1. A page showing a
  // scheme, a resource and a style is loaded as resource, style, scheme. The text must begin with
  // the bare tag to be recognised. The stable sort below keeps page order within a kind.
  const auto order = [](const EngineTest::DocSnippet& s) {
    return s.text.rfind("<Resource>", 0) == 0 ? 0 : s.text.rfind("<UISystem>", 0) == 0 ? 2 : 1;
  };
  std::stable_sort(examples.begin(), examples.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
  // The handlers are the page's scripts' (an event a file's value raises
  // runs its handler during the load): here each one is there and does
  // nothing.
  const std::regex subscriber(R"re(Subscriber="(\w+):(\w+)")re");
  // Subscriber="Shop:Buy" runs Shop = Shop or {} function Shop:Buy() end. The "or {}" keeps the
  // handlers that earlier matches put in the same table. All examples are covered before the first
  // one loads.
  for (const EngineTest::DocSnippet& example : examples)
    for (auto it = std::sregex_iterator(example.text.begin(), example.text.end(), subscriber);
         it != std::sregex_iterator(); ++it)
      ASSERT_EQ(RunChunk(ui->GetLuaState(), (*it)[1].str() + " = " + (*it)[1].str() + " or {} function " +
                                                (*it)[1].str() + ":" + (*it)[2].str() + "() end"),
                "");
  for (const EngineTest::DocSnippet& example : examples) {
    const std::string where = "LAYOUT_FILES.md line " + std::to_string(example.line);
    TiXmlDocument document;
    // The text is parsed here for the attribute checks and given to the engine separately below.
    // Stopping on a parse error also ensures that there is a root element to walk.
    document.Parse(example.text.c_str());
    ASSERT_FALSE(document.Error()) << where << ": " << document.ErrorDesc();
    const TiXmlElement* root = document.RootElement();
    bool loaded = false;
    if (order(example) == 0) {
      loaded = ui->LoadResourceXMLFromMemory(example.text.c_str());
      for (const TiXmlElement* part = root->FirstChildElement(); part; part = part->NextSiblingElement()) {
        for (const TiXmlElement* item = part->FirstChildElement(); item; item = item->NextSiblingElement()) {
          if (item->ValueStr() == "Style") ExpectStyle(*item, where);
          if (item->ValueStr() != "Storyboard") continue;
          // A storyboard's class is in TargetType, and the children of its frames name the
          // attributes to move in Name.
          for (const TiXmlElement* frame = item->FirstChildElement(); frame; frame = frame->NextSiblingElement())
            for (const TiXmlElement* p = frame->FirstChildElement(); p; p = p->NextSiblingElement())
              EXPECT_TRUE(TableOf(item->Attribute("TargetType"))->Find(p->Attribute("Name"))) << where;
        }
      }
    } else if (order(example) == 2) {
      loaded = ui->LoadSchemeXMLFromMemory(example.text.c_str());
      for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string kind = child->ValueStr();
        // MouseCursor is checked against the table of ImageElement. Type is let through on these
        // top-level elements, but not on the controls below them.
        ExpectAttributesOf(*child, TableOf(kind == "MouseCursor" ? "ImageElement" : kind), where, {"Type"});
        ExpectControls(*child, where);
      }
    } else {
      loaded = ui->LoadStyleXMLFromMemory(example.text.c_str());
      for (const TiXmlElement* style = root->FirstChildElement(); style; style = style->NextSiblingElement())
        ExpectStyle(*style, where);
    }
    EXPECT_TRUE(loaded) << where;
    // The log is emptied once per example, so a line is reported with the example that caused it.
    EXPECT_EQ(Logged(), "") << where;
  }
  // What the examples made, as they say.
  ASSERT_NE(ui->GetDesktop("Shop"), nullptr);
  // These names and values are the page's own, so a change to its shop example has to be repeated
  // here.
  Glimmet::UIControl* sword = ui->GetDesktop("Shop")->GetLogicChildRecursive("sword");
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(sword->GetPropertyValue("Background"), "Shop.Shade");
  EXPECT_EQ(sword->GetLogicChildRecursive("buy")->GetPropertyValue("NormalBrush"), "GlimmetSystem.SteelBlue");
  EXPECT_EQ(ui->GetDesktop("Shop")->GetLogicChildRecursive("title")->GetPropertyValue("Font"), "Title");
}

// A control of the class loaded from the text, saved again.
std::unique_ptr<TiXmlDocument> LoadedAndSaved(Glimmet::UISystem& ui, const std::string& type, const std::string& text) {
  TiXmlDocument layout;
  layout.Parse(text.c_str());
  const Corvane::RefPointer<Glimmet::UIControl> control(ui.CreateControl(type));
  // A text that fails to parse at its start leaves no root element, and throwing names the class
  // and text that gave nothing.
  if (!control || !layout.RootElement()) throw std::runtime_error("no " + type + " from " + text);
  control->LoadXML(layout.RootElement());
  // The document is returned whole because callers keep pointers to its elements, which die with
  // it.
  auto saved = std::make_unique<TiXmlDocument>();
  control->SaveXML(saved.get(), false);
  return saved;
}

// The attributes of an element, by name.
std::map<std::string, std::string> AttributesOf(const TiXmlElement& element) {
  std::map<std::string, std::string> out;
  for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) out[a->Name()] = a->Value();
  return out;
}

// The page's table of what a part loses when its element is there, against
// every part of every class made by name: an empty element of the part
// changes exactly the attributes its row lists, from the values listed.
TEST_F(LayoutFilesDocTest, APartNamedInInnerControlLosesExactlyWhatThePagesTableSays) {
  using Part = std::pair<std::string, std::string>;  // class, part element
  const std::string page = EngineTest::ReadFile(kPage);
  const size_t table = page.find("\nThe layout a part loses");
  ASSERT_NE(table, std::string::npos);
  std::map<Part, std::map<std::string, std::string>> listed;
  // The section runs from its opening sentence to the first blank line after the table begins;
  // searching from the first pipe skips blank lines between sentence and table.
  std::istringstream lines(page.substr(table, page.find("\n\n", page.find("\n|", table)) - table));
  // A row has classes, one part in backquotes, and values. The dashed line under the heads does
  // not fit and is passed over.
  const std::regex row(R"(^\| (.+) \| `(\w+)` \| (.+) \|$)"), name("`(\\w+)`"), attribute(R"re((\w+)="([^"]*)")re");
  for (std::string line; std::getline(lines, line);) {
    std::smatch cells;
    if (!std::regex_match(line, cells, row) || cells[2] == "Part") continue;
    // The iterators below point into these strings, so the cells are copied into named variables
    // that outlive them.
    const std::string classes = cells[1], values = cells[3];
    // A row is spread over its classes: A and B with part P and the values X="1" Y="2" give both
    // attributes to the pair A, P and again to B, P.
    for (auto c = std::sregex_iterator(classes.begin(), classes.end(), name); c != std::sregex_iterator(); ++c)
      for (auto a = std::sregex_iterator(values.begin(), values.end(), attribute); a != std::sregex_iterator(); ++a)
        listed[{(*c)[1].str(), cells[2].str()}][(*a)[1].str()] = (*a)[2].str();
  }
  ASSERT_FALSE(listed.empty());
  std::map<Part, std::map<std::string, std::string>> lost;
  for (const char* type : Glimmet::UIControlManager::kControlTypeNames) {
    // The baseline is the class loaded from an empty element, so its parts have the values they
    // get when a file says nothing about them.
    const auto plain = LoadedAndSaved(*ui, type, std::string("<") + type + "/>");
    const TiXmlElement* inner = plain->RootElement()->FirstChildElement("InnerControl");
    for (const TiXmlElement* part = inner ? inner->FirstChildElement() : nullptr; part; part = part->NextSiblingElement()) {
      std::string element = "<" + part->ValueStr();
      // The name is repeated so that the element means this very part and not another of the same
      // class.
      if (part->Attribute("Name")) element += std::string(" Name=\"") + part->Attribute("Name") + "\"";
      const auto named = LoadedAndSaved(*ui, type, std::string("<") + type + "><InnerControl>" + element + "/></InnerControl></" + type + ">");
      // The same part in the second save: the parts are saved in one order.
      const TiXmlElement* again = named->RootElement()->FirstChildElement("InnerControl")->FirstChildElement();
      // Both lists are walked in step, and the part at position k of the first save is compared
      // with position k of the second. Position is used because a part may have no Name.
      for (const TiXmlElement* p = inner->FirstChildElement(); p != part; p = p->NextSiblingElement())
        again = again->NextSiblingElement();
      const std::map<std::string, std::string> before = AttributesOf(*part), after = AttributesOf(*again);
      // An attribute counts as lost when it is gone or has another value, and is recorded with its
      // old one. Width 10 and Height 5 before, Width 10 after, records Height as 5. Attributes
      // that newly appear are not recorded.
      for (const auto& [key, value] : before)
        if (!after.count(key) || after.at(key) != value) lost[{type, part->ValueStr()}][key] = value;
    }
  }
  // Comparing whole maps works both ways: a loss the page omits fails, and so does a row that no
  // longer holds.
  EXPECT_EQ(lost, listed);
  EXPECT_EQ(Logged(), "");
}

TEST_F(LayoutFilesDocTest, ThePagesScriptsRunOverItsFilesAndPrintWhatTheySay) {
  // The examples are the files the scripts load: those that name their file
  // ("```xml ui/options.xml"), and the shop and its resources.
  const std::map<std::string, std::string> files = {{"<Resource>", "ui/resources.xml"}, {"<UISystem>", "ui/shop.xml"}};
  for (const EngineTest::DocSnippet& snippet : EngineTest::ReadDocSnippets(kPage)) {
    if (snippet.language != "xml") continue;
    // A snippet that names its file is written there. The others are wanted if they are resources
    // or mention ShopRow, and their opening tag, up to the first closing bracket, picks the file;
    // at() throws for a tag the map lacks.
    const bool wanted = snippet.text.find("ShopRow") != std::string::npos || snippet.text.rfind("<Resource>", 0) == 0;
    if (!snippet.info.empty()) dir.Write(snippet.info, snippet.text);
    else if (wanted) dir.Write(files.at(snippet.text.substr(0, snippet.text.find('>') + 1)), snippet.text);
  }
  // A line ending in "--> text" prints that text: print keeps its lines.
  lua_State* L = ui->GetLuaState();
  // The replacement joins its arguments with one space, so print('a', 1) is kept as "a 1".
  // Counting with select keeps nil arguments, and the extra parentheses cut select's result to a
  // single value.
  ASSERT_EQ(RunChunk(L, "printed = {}\n"
                        "function print(...)\n"
                        "  local parts = {}\n"
                        "  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end\n"
                        "  printed[#printed + 1] = table.concat(parts, ' ')\n"
                        "end"),
            "");
  int scripts = 0, said = 0;
  for (const EngineTest::DocSnippet& snippet : EngineTest::ReadDocSnippets(kPage)) {
    if (snippet.language != "lua") continue;
    ++scripts;
    const std::string where = "LAYOUT_FILES.md line " + std::to_string(snippet.line);
    // The list is emptied for each script, but the Lua state stays the same: a later script sees
    // what earlier ones defined and loaded, so their order on the page matters.
    EXPECT_EQ(RunChunk(L, "printed = {}\n" + snippet.text), "") << where;
    std::string wanted, got = ResultOf(L, "__result = table.concat(printed, '\\n')");
    std::istringstream lines(snippet.text);
    for (std::string line; std::getline(lines, line);) {
      const size_t arrow = line.find("--> ");
      if (arrow == std::string::npos) continue;
      // The text begins four characters on, after the arrow and its space, so print(x) --> 5
      // expects "5". Lines are collected in the order they are written and compared whole: a print
      // without an arrow fails, as does one that runs in another order or more than once.
      wanted += (wanted.empty() ? "" : "\n") + line.substr(arrow + 4);
      ++said;
    }
    EXPECT_EQ(got, wanted) << where;
  }
  // If the page had no scripts, or none with an arrow, the loop would check nothing and pass.
  EXPECT_GT(scripts, 0);
  EXPECT_GT(said, 0);
  // The scripts must also leave the shop filled in: this text is read from the row in the live
  // desktop after the last of them has run.
  const Glimmet::UIControl* sword = ui->GetDesktop("Shop")->GetLogicChildRecursive("sword");
  EXPECT_EQ(sword->GetLogicChildByName("name")->GetPropertyValue("Text"), "Sword: 120 gold");
}

}  // namespace LayoutFilesDoc
