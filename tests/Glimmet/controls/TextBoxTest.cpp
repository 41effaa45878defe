// TextBox: the caret geometry on real layouts, and editing through the real
// desktop's key and mouse routing (keys by virtual-key code, characters as
// the desktop hands them over, Shift by its set-1 scan code). The clipboard
// here is the test's own; the platform's is tested with a window in
// tests/GlimmetGLESRenderer/TextBoxPixelTest.cpp. A 200 x 30 box lies at
// (100, 100) on a 1024 x 768 desktop, in a 16-pixel sans font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "GlimmetDesktop.h"
#include "GlimmetTextBox.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::TextBlockLayout;
using Glimmet::TextBox;
using Glimmet::TextFormat;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UITextBoxCharArgs;

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kZenHei[] = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

constexpr uint32_t kShiftScan = 0x2A;
constexpr uint32_t kShiftKey = 16;

// A clipboard for the box: what was set, and whether setting works.
struct TestClipboard {
  static inline std::string text;
  static inline bool refuses = false;
  static bool Set(const std::string& utf8) {
    if (refuses) return false;
    text = utf8;
    return true;
  }
  static std::string Get() { return text; }
};

class TextBoxInput : public testing::Test {
 protected:
  void SetUp() override {
    TestClipboard::text.clear();
    TestClipboard::refuses = false;
    TextBox::SetClipboard(&TestClipboard::Set, &TestClipboard::Get);
    m_Font = m_UI.CreateFreeTypeFont("sans", kDejaVu, 0, true, 16);
    m_Font->Load();
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_UI.SetActiveDesktop(m_Desktop.Get());
    m_Box = static_cast<TextBox*>(m_UI.CreateControl("TextBox"));
    m_Box->SetFontObject(m_Font);
    m_Box->SetSize(200, 30);
    m_Box->SetMargin(Corvane::Rect(100, 100, 0, 0));
    m_Box->SetTextAlignStyle(TextFormat::TopLeft);
    m_Desktop->AddChild(m_Box, true);
    m_Desktop->Update(0.0f);
    m_Box->SubscribeEvent(TextBox::CharEvent, {UIEventHandler(this, &TextBoxInput::OnChar)});
  }
  void TearDown() override {
    TextBox::SetClipboard(nullptr, nullptr);
    m_UI.SetActiveDesktop(nullptr);

  }
  void OnChar(UIEventArgs* args) {
    auto* charArgs = static_cast<UITextBoxCharArgs*>(args);
    m_Chars.push_back(charArgs->m_Char);
    if (charArgs->m_Char == m_Veto) charArgs->m_Ignore = true;
  }
  void Focus() { m_Desktop->SetKeyFocusControl(m_Box); }
  void Type(const std::u16string& text) {
    for (char16_t c : text) m_Desktop->HandleKeyChar(c);
  }
  void Key(uint32_t key, bool shift = false) {
    if (shift) m_Desktop->HandleKeyDown(kShiftScan, kShiftKey);
    m_Desktop->HandleKeyDown(0, key);
    m_Desktop->HandleKeyUp(0, key);
    if (shift) m_Desktop->HandleKeyUp(kShiftScan, kShiftKey);
  }
  std::u16string Text() const { return m_Box->GetWideText(); }
  std::vector<int> Selection() const { return {m_Box->GetSelectionStart(), m_Box->GetSelectionEnd()}; }
  // The desktop point of the caret's place after `index` characters of
  // line `line` (the box's left edge, no scroll), halfway down the line.
  Vector2 PointAfter(int line, int count) const {
    const TextBlockLayout& layout = m_Box->GetTextLayout();
    const Glimmet::TextLine& l = layout.m_Lines.at(size_t(line));
    return Vector2(100.0f + l.m_TopLeft.x + TextBox::GetCaretX(line, count, layout),
                   100.0f + l.m_TopLeft.y + l.m_Height * 0.5f);
  }

  Glimmet::UISystem m_UI;
  Glimmet::IFont* m_Font = nullptr;
  RefPointer<Glimmet::Desktop> m_Desktop;
  TextBox* m_Box = nullptr;
  std::vector<std::string> m_Chars;
  std::string m_Veto;
};

// --- geometry --------------------------------------------------------------------------------------------------

TEST_F(TextBoxInput, CaretGeometryMapsPositionsLinesAndPoints) {
  Glimmet::LabelTextSettings settings;
  settings.m_AlignStyle = TextFormat::TopLeft;
  settings.m_LineGap = 4;
  const TextBlockLayout layout = m_Font->LayoutLabelText(settings, u"ab\ncd", Corvane::Rect(0, 0, 200, 100));
  ASSERT_EQ(layout.m_Lines.size(), 2u);
  struct Located {
    int position;
    float line, column;
  } const located[] = {{2, 0, 2}, {3, 1, 1}, {0, 0, 0}, {4, 1, 2}, {-1, 0, 0}, {5, 0, 0}};
  for (const Located& c : located) {
    const TextBox::CaretLocation at = TextBox::LocateCaret(c.position, layout);
    EXPECT_EQ(at.line, c.line) << c.position;
    EXPECT_EQ(at.column, c.column) << c.position;
  }
  EXPECT_EQ(TextBox::CaretIndexAtLine(layout, 1, 5), 4);
  EXPECT_EQ(TextBox::CaretIndexAtLine(layout, -1, 1), 0);
  EXPECT_EQ(TextBox::CaretIndexAtLine(layout, 2, 1), 0);
  EXPECT_EQ(TextBox::GetLineWidth(7, layout), 0.0f);
  EXPECT_EQ(TextBox::GetLineHeight(layout, 7), 0.0f);

  const Glimmet::TextLine& first = layout.m_Lines[0];
  const Glimmet::TextLine& second = layout.m_Lines[1];
  const float aMiddle = TextBox::GetCaretX(0, 1, layout) * 0.5f;
  ASSERT_GT(second.m_TopLeft.y, first.m_TopLeft.y + first.m_Height);  // there is a gap
  struct Hit {
    const char* where;
    Vector2 point;
    float line, column;
    int position;
  } const hits[] = {
      {"above the first line", {aMiddle - 1, -50}, 0, 0, 0},
      {"below the last line", {aMiddle - 1, 500}, 1, 0, 2},
      {"in the gap", {1000, first.m_TopLeft.y + first.m_Height + 1}, 0, 2, 2},
      {"a glyph's middle goes after it", {aMiddle, first.m_TopLeft.y + 1}, 0, 1, 1},
      {"just left of the middle", {aMiddle - 0.5f, first.m_TopLeft.y + 1}, 0, 0, 0},
  };
  for (const Hit& h : hits) {
    const TextBox::CaretHit hit = TextBox::CaretFromPoint(h.point, layout);
    EXPECT_EQ(hit.line, h.line) << h.where;
    EXPECT_EQ(hit.column, h.column) << h.where;
    EXPECT_EQ(hit.position, h.position) << h.where;
  }
  EXPECT_EQ(TextBox::CaretFromPoint(Vector2(5, 5), TextBlockLayout()).position, 0);
}

TEST(TextBoxGeometry, TheViewScrollsByAlignment) {
  struct Case {
    TextFormat::AlignStyle style;
    float x, lineWidth, offset, result;
    bool changed;
  } const cases[] = {
      {TextFormat::MiddleLeft, 150, 300, 0, 50, true},
      {TextFormat::MiddleLeft, 20, 300, 50, 0, true},  // back a whole box, not below 0
      {TextFormat::MiddleLeft, 60, 300, 50, 50, false},
      {TextFormat::MiddleRight, 20, 300, 50, 20, true},
      {TextFormat::TopRight, 180, 300, 50, 80, true},
      {TextFormat::MiddleCenter, 40, 80, 30, 0, false},  // narrower than the box
      {TextFormat::BottomCenter, 100, 300, 0, 300, true},
  };
  for (const Case& c : cases) {
    bool changed = !c.changed;
    EXPECT_EQ(TextBox::ScrollToCaretX(c.x, c.lineWidth, c.style, 100, c.offset, changed), c.result) << c.style;
    EXPECT_EQ(changed, c.changed) << c.style;
  }
  bool changed = false;
  try {
    TextBox::ScrollToCaretX(0, 0, TextFormat::MiddleJustified, 100, 0, changed);
    ADD_FAILURE() << "no exception";
  } catch (const Corvane::Exception& e) {
    EXPECT_EQ(e.GetDescription(), "a text alignment a text box does not take");
  }
}

TEST(TextBoxRows, ANewBoxReadsItsDefaultsAndTheRowsBlendAsTheirKinds) {
  Glimmet::UISystem ui;
  const RefPointer<TextBox> box(static_cast<TextBox*>(ui.CreateControl("TextBox")));
  struct Case {
    const char* row;
    const char* reads;
  } const defaults[] = {{"CanEdit", "true"},
                        {"MultiLineEdit", "false"},
                        {"SelectedColor", "0x7fff0000"},
                        {"CursorColor", "0xff0000ff"},
                        {"CursorWidth", "1"},
                        {"TextAlignStyle", "MiddleLeft"}};
  for (const Case& c : defaults) {
    EXPECT_EQ(box->GetPropertyValue(c.row), c.reads) << c.row;
    EXPECT_STREQ(box->FindProperty(c.row)->GetDefaultValue(), c.reads) << c.row;
  }
  EXPECT_TRUE(box->GetFocusable());
  EXPECT_EQ(box->FindProperty("CursorWidth")->Interpolation("1", "4", 0.5f), "3");
  EXPECT_EQ(box->FindProperty("CursorColor")->Interpolation("0xff000000", "0xff0000ff", 0.5f), "0xff000080");
  box->SetPropertyValue("MultiLineEdit", "True");
  EXPECT_TRUE(box->GetMultiLineEdit());
  box->SetPropertyValue("CursorWidth", "x");
  EXPECT_EQ(box->GetCursorWidth(), 0);
}

// --- keys and typing -------------------------------------------------------------------------------------------

TEST_F(TextBoxInput, TypingPutsCharactersAtTheCaretAndAHandlerMayVetoThem) {
  Focus();
  EXPECT_EQ(m_Box->GetCursorPos(), -1);
  m_Veto = "b";
  Type(u"ab");
  EXPECT_EQ(Text(), u"a");
  EXPECT_EQ(m_Chars, (std::vector<std::string>{"a", "b"}));
  m_Veto.clear();
  Type(u"b");
  EXPECT_EQ(Text(), u"ab");
  EXPECT_EQ(m_Box->GetCursorPos(), 2);
  // A backslash and an n stay what they are.
  Type(u"\\n");
  EXPECT_EQ(Text(), u"ab\\n");
  // Glyph-less characters (a control character) are not typed.
  Type(u"\x01");
  EXPECT_EQ(Text(), u"ab\\n");
  m_Box->SetCursorPos(1);
  Type(u"x");
  EXPECT_EQ(Text(), u"axb\\n");
  EXPECT_EQ(m_Box->GetCursorPos(), 2);
}

// Keys come as the shell hands them over: the key-down, then the character
// it types, then the key-up; a character may also come alone. Enter's
// key-down types the line feed and Tab's key-down the tab, so the character
// 13 or 9 that follows is no second one; no other control character is text
// either, DEL included, though the default font answers a (blank) glyph for
// every one. The line feed typed alone is.
TEST_F(TextBoxInput, OnlyTheLineFeedOfTheControlCharactersIsTyped) {
  Glimmet::IFont* zenhei = m_UI.CreateFreeTypeFont("zenhei", kZenHei, 0, true, 16);
  zenhei->Load();
  m_Box->SetFontObject(zenhei);
  for (const unsigned c : {13u, 27u, 127u}) ASSERT_TRUE(zenhei->IsCodepointAvailable(c)) << c;
  struct Press {
    uint32_t key;  // 0: the character comes alone
    char16_t typed;
  };
  struct Case {
    const char* what;
    std::vector<Press> presses;
    const char* veto;
    std::u16string text;
    std::vector<std::string> chars;  // CharEvent's m_Char, in order
  };
  const Case cases[] = {
      {"Enter", {{13, 13}}, "", u"ab\n", {"\n"}},
      {"Enter, vetoed as a one-line box does", {{13, 13}}, "\n", u"ab", {"\n"}},
      {"Enter twice", {{13, 13}, {13, 13}}, "", u"ab\n\n", {"\n", "\n"}},
      {"Tab", {{9, 9}}, "", u"ab\t", {}},
      {"Backspace", {{8, 8}}, "", u"a", {}},
      {"a line feed alone", {{0, 10}}, "", u"ab\n", {"\n"}},
      {"a return alone", {{0, 13}}, "", u"ab", {}},
      {"a tab alone", {{0, 9}}, "", u"ab", {}},
      {"an escape alone", {{0, 27}}, "", u"ab", {}},
      {"a backspace alone", {{0, 8}}, "", u"ab", {}},
      {"the other control characters", {{0, 0}, {0, 1}, {0, 11}, {0, 12}, {0, 31}}, "", u"ab", {}},
      {"a DEL alone", {{0, 127}}, "", u"ab", {}},
      {"a space", {{0, 32}}, "", u"ab ", {" "}},
  };
  Focus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_Box->SetText("ab");
    m_Box->SetCursorPos(2);
    m_Chars.clear();
    m_Veto = c.veto;
    for (const Press& p : c.presses) {
      if (p.key) m_Desktop->HandleKeyDown(0, p.key);
      m_Desktop->HandleKeyChar(p.typed);
      if (p.key) m_Desktop->HandleKeyUp(0, p.key);
    }
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(m_Box->GetCursorPos(), int(c.text.size()));
    EXPECT_EQ(m_Chars, c.chars);
  }
}

TEST_F(TextBoxInput, ShiftWithTheArrowsSelectsAndAPlainArrowLeavesTheSelection) {
  Focus();
  Type(u"abcd");
  struct Step {
    uint32_t key;
    bool shift;
    int caret;
    std::vector<int> selection;
  } const steps[] = {
      {37, true, 3, {3, 4}},   {37, true, 2, {2, 4}},   {39, true, 3, {3, 4}},  {37, false, 3, {-1, -1}},
      {36, true, 0, {0, 3}},   {35, false, 4, {-1, -1}}, {36, false, 0, {-1, -1}}, {39, false, 1, {-1, -1}},
      {35, true, 4, {1, 4}},   {39, false, 4, {-1, -1}}, {37, false, 3, {-1, -1}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    Key(steps[i].key, steps[i].shift);
    EXPECT_EQ(m_Box->GetCursorPos(), steps[i].caret) << "step " << i;
    EXPECT_EQ(Selection(), steps[i].selection) << "step " << i;
  }
  Key(36, true);
  EXPECT_EQ(m_Box->GetSelectedText(), "abc");
  // Backspace takes the selection only.
  Key(8);
  EXPECT_EQ(Text(), u"d");
  EXPECT_EQ(m_Box->GetCursorPos(), 0);
  Key(46);
  EXPECT_EQ(Text(), u"");
  EXPECT_EQ(m_Box->GetCursorPos(), -1);
}

TEST_F(TextBoxInput, UpAndDownKeepTheColumnAndIndicesStepOverLineFeeds) {
  m_Box->SetSize(200, 80);
  m_Desktop->Update(0.0f);
  Focus();
  m_Box->SetText("abcd\\nxy\\nuvw");
  ASSERT_EQ(Text(), u"abcd\nxy\nuvw");
  ASSERT_EQ(m_Box->GetTextLayout().m_Lines.size(), 3u);
  // The text's length, not the length before the escapes.
  EXPECT_EQ(m_Box->GetCursorPos(), 11);
  struct Step {
    uint32_t key;
    int caret;
  } const steps[] = {{38, 7}, {38, 2}, {38, 2}, {40, 7}, {36, 5}, {37, 4}, {39, 5}, {40, 8}, {35, 11}, {40, 11}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    Key(steps[i].key);
    EXPECT_EQ(m_Box->GetCursorPos(), steps[i].caret) << "step " << i;
  }
  // Typing after a line feed lands after it, and Backspace there takes the
  // line feed.
  m_Box->SetCursorPos(5);
  Type(u"Z");
  EXPECT_EQ(Text(), u"abcd\nZxy\nuvw");
  Key(8);
  Key(8);
  EXPECT_EQ(Text(), u"abcdxy\nuvw");
  EXPECT_EQ(m_Box->GetCursorPos(), 4);
  // A click on the last line's start is the index after the line feed.
  const Vector2 at = PointAfter(1, 0);
  m_Desktop->HandleMouseMove(at.x + 1, at.y);
  m_Desktop->HandleMouseDown(Glimmet::Mouse::LeftButton);
  m_Desktop->HandleMouseUp(Glimmet::Mouse::LeftButton);
  EXPECT_EQ(m_Box->GetCursorPos(), 7);
}

TEST_F(TextBoxInput, WrappedAndMaskedTextsPlaceTheCaretOnTheirOwnLines) {
  m_Box->SetSize(60, 120);
  m_Box->SetAutoNewLine(true);
  m_Desktop->Update(0.0f);
  Focus();
  m_Box->SetText("aaaaaaaaaaaaaaa");
  const std::vector<Glimmet::TextLine>& lines = m_Box->GetTextLayout().m_Lines;
  ASSERT_GE(lines.size(), 3u);
  const int first = int(lines[0].m_Glyphs.size());
  const int last = int(lines.back().m_Glyphs.size());
  Key(36);  // Home: the last line's start
  EXPECT_EQ(m_Box->GetCursorPos(), 15 - last);
  m_Box->SetCursorPos(1);
  Key(35);  // End of the first line: before its break
  EXPECT_EQ(m_Box->GetCursorPos(), first);
  Key(40);
  EXPECT_EQ(m_Box->GetCursorPos(), first + std::min(first, int(lines[1].m_Glyphs.size())));

  // A mask shows one character for each, line feeds included: one line.
  m_Box->SetAutoNewLine(false);
  m_Box->SetTextMask("*");
  m_Box->SetText("ab\ncd");
  ASSERT_EQ(m_Box->GetTextLayout().m_Lines.size(), 1u);
  Key(36);
  EXPECT_EQ(m_Box->GetCursorPos(), 0);
  Key(35);
  EXPECT_EQ(m_Box->GetCursorPos(), 5);
  Key(40);  // one line: nothing below
  EXPECT_EQ(m_Box->GetCursorPos(), 5);
}

TEST_F(TextBoxInput, CaretAndSelectionStayInTheText) {
  Focus();
  m_Box->SetText("abc");
  struct Case {
    int set, caret;
  } const cases[] = {{-5, 0}, {99, 3}, {2, 2}, {-1, 0}};
  for (const Case& c : cases) {
    m_Box->SetCursorPos(c.set);
    EXPECT_EQ(m_Box->GetCursorPos(), c.caret) << c.set;
  }
  m_Box->SetCursorPos(99);
  Key(8);
  EXPECT_EQ(Text(), u"ab");
  // A text set while a caret is out: clamped, selection gone.
  Key(36, true);
  EXPECT_EQ(m_Box->GetSelectedText(), "ab");
  m_Box->SetText("x");
  EXPECT_EQ(m_Box->GetCursorPos(), 0);
  EXPECT_FALSE(m_Box->HasSelection());
  EXPECT_EQ(m_Box->GetSelectedText(), "");
  m_Box->SetText("");
  m_Box->SetCursorPos(3);
  EXPECT_EQ(m_Box->GetCursorPos(), -1);
}

// An empty box has nothing to step over or select: whatever keys move
// the caret, with Shift or without, it keeps no caret and no selection
// (Shift+Right twice once left a selection from -1 to 0).
TEST_F(TextBoxInput, AnEmptyBoxKeepsNoCaretAndNoSelectionWhateverMovesIt) {
  Focus();
  const uint32_t keys[] = {39, 39, 37, 36, 35, 38, 40, 46, 8};
  for (const bool shift : {true, false}) {
    for (const uint32_t key : keys) {
      Key(key, shift);
      EXPECT_EQ(m_Box->GetCursorPos(), -1) << key << " " << shift;
      EXPECT_FALSE(m_Box->HasSelection()) << key << " " << shift;
      EXPECT_EQ(Selection(), (std::vector<int>{-1, -1})) << key << " " << shift;
    }
  }
  // Typed into after that, the box starts from its beginning.
  Type(u"ab");
  Key(37, true);
  EXPECT_EQ(m_Box->GetSelectedText(), "b");
}

TEST_F(TextBoxInput, CharactersBeyondTheBmpStayWholeAndBadUtf8BecomesReplacements) {
  Focus();
  TestClipboard::text = "x\xF0\x9F\x98\x80y";
  Type(u"\x16");
  ASSERT_EQ(Text(), u"x\U0001F600y");
  EXPECT_EQ(m_Box->GetCursorPos(), 4);
  Key(37);
  Key(37);
  EXPECT_EQ(m_Box->GetCursorPos(), 1);
  Key(39);
  EXPECT_EQ(m_Box->GetCursorPos(), 3);
  m_Box->SetCursorPos(2);  // between the halves: before the pair
  EXPECT_EQ(m_Box->GetCursorPos(), 1);
  Key(46);
  EXPECT_EQ(Text(), u"xy");
  m_Box->SetText("x\xF0\x9F\x98\x80y");
  m_Box->SetCursorPos(3);
  Key(8);
  EXPECT_EQ(Text(), u"xy");
  Key(36, true);
  EXPECT_EQ(m_Box->GetSelectedText(), "x");

  // Typed as two units, as the desktop hands them over: one character
  // (the font decides whether it shows); a lone low half is none.
  Key(35);
  Type(u"\U0001F600\xDC00");
  EXPECT_EQ(Text(), m_Font->IsCodepointAvailable(0x1F600) ? u"xy\U0001F600" : u"xy");

  m_Box->SetText("");
  TestClipboard::text = "a\xFF" "b";
  Type(u"\x16");
  EXPECT_EQ(Text(), u"a\uFFFDb");
  EXPECT_EQ(m_Chars.back(), "a\xEF\xBF\xBD" "b");
}

// --- clipboard -------------------------------------------------------------------------------------------------

TEST_F(TextBoxInput, CopyCutAndPasteGoThroughTheClipboard) {
  Focus();
  m_Box->SetText("hello");
  Key(36, true);  // all
  Type(u"\x03");
  EXPECT_EQ(TestClipboard::text, "hello");
  EXPECT_EQ(Text(), u"hello");
  // A clipboard that refuses the text: the cut keeps it.
  TestClipboard::refuses = true;
  Type(u"\x18");
  EXPECT_EQ(Text(), u"hello");
  TestClipboard::refuses = false;
  Key(35);
  Key(37, true);
  Key(37, true);
  Type(u"\x18");
  EXPECT_EQ(TestClipboard::text, "lo");
  EXPECT_EQ(Text(), u"hel");
  // A paste is one CharEvent, in place of a selection, vetoed whole.
  TestClipboard::text = "xyz";
  m_Chars.clear();
  Key(37, true);
  Type(u"\x16");
  EXPECT_EQ(Text(), u"hexyz");
  EXPECT_EQ(m_Box->GetCursorPos(), 5);
  m_Veto = "xyz";
  Type(u"\x16");
  EXPECT_EQ(Text(), u"hexyz");
  EXPECT_EQ(m_Chars, (std::vector<std::string>{"xyz", "xyz"}));
  // An empty clipboard inserts nothing and raises nothing.
  TestClipboard::text.clear();
  Type(u"\x16");
  EXPECT_EQ(m_Chars.size(), 2u);
}

// A masked box (a password) hands nothing to the clipboard, which keeps
// what it held: Ctrl+C copies nothing and Ctrl+X neither copies nor
// deletes. Pasting into it, and everything once the mask is gone, works
// as in any box.
TEST_F(TextBoxInput, AMaskedBoxCopiesAndCutsNothing) {
  Focus();
  m_Box->SetTextMask("*");
  m_Box->SetText("hunter2");
  TestClipboard::text = "held";
  Key(36, true);  // all
  ASSERT_EQ(m_Box->GetSelectedText(), "hunter2");
  for (const char16_t key : {u'\x03', u'\x18'}) {
    Type(std::u16string(1, key));
    EXPECT_EQ(TestClipboard::text, "held") << int(key);
    EXPECT_EQ(Text(), u"hunter2") << int(key);
  }
  Type(u"\x16");
  EXPECT_EQ(Text(), u"held");
  m_Box->SetTextMask("");
  TestClipboard::text = "other";
  Key(36, true);
  Type(u"\x18");
  EXPECT_EQ(TestClipboard::text, "held");
  EXPECT_EQ(Text(), u"");
}

TEST_F(TextBoxInput, AReadOnlyBoxRaisesKeyEventsButEditsNothing) {
  std::vector<std::string> raised;
  struct Recorder {
    std::vector<std::string>* raised;
    std::string name;
    void On(UIEventArgs*) { raised->push_back(name); }
  } down{&raised, "down"}, chars{&raised, "char"};
  m_Box->SubscribeEvent(Glimmet::UIControl::KeyDownEvent, {UIEventHandler(&down, &Recorder::On)});
  m_Box->SubscribeEvent(Glimmet::UIControl::KeyCharEvent, {UIEventHandler(&chars, &Recorder::On)});
  m_Box->SetCanEdit(false);
  m_Desktop->SetKeyFocusControl(m_Box);
  EXPECT_EQ(m_Desktop->GetKeyFocusControl(), nullptr);  // it never takes the focus
  m_Box->SetCanEdit(true);
  Focus();
  m_Box->SetText("ab");
  Key(36, true);
  m_Box->SetCanEdit(false);
  Type(u"x\x03");
  Key(8);
  Key(37);
  EXPECT_EQ(Text(), u"ab");
  EXPECT_EQ(TestClipboard::text, "");
  EXPECT_EQ(m_Box->GetCursorPos(), 0);
  EXPECT_EQ(raised, (std::vector<std::string>{"down", "down", "char", "char", "down", "down"}));
}

// --- mouse -----------------------------------------------------------------------------------------------------

TEST_F(TextBoxInput, ADragWhileCapturedSelects) {
  Focus();
  m_Box->SetText("abcdef");
  const Vector2 from = PointAfter(0, 1), to = PointAfter(0, 4);
  m_Desktop->HandleMouseMove(from.x + 0.5f, from.y);
  m_Desktop->HandleMouseDown(Glimmet::Mouse::LeftButton);
  EXPECT_EQ(m_Box->GetCursorPos(), 1);
  m_Desktop->HandleMouseMove(to.x + 0.5f, to.y);
  EXPECT_EQ(Selection(), (std::vector<int>{1, 4}));
  EXPECT_EQ(m_Box->GetCursorPos(), 4);
  m_Desktop->HandleMouseUp(Glimmet::Mouse::LeftButton);
  EXPECT_EQ(m_Box->GetSelectedText(), "bcd");
  // Without the capture a move does nothing; a press clears the selection.
  m_Desktop->HandleMouseMove(from.x + 0.5f, from.y);
  EXPECT_EQ(m_Box->GetSelectedText(), "bcd");
  m_Desktop->HandleMouseDown(Glimmet::Mouse::LeftButton);
  EXPECT_FALSE(m_Box->HasSelection());
  m_Desktop->HandleMouseUp(Glimmet::Mouse::LeftButton);
}

// --- faults the box must survive -------------------------------------------------------------------------------

TEST_F(TextBoxInput, AJustifiedBoxDropsTheInputButKeepsTextAndCaretInStep) {
  Focus();
  m_Box->SetText("ab");
  m_Box->SetTextAlignStyle(TextFormat::MiddleJustified);
  Type(u"c");  // no exception leaves the routing
  EXPECT_EQ(Text(), u"abc");
  EXPECT_EQ(m_Box->GetCursorPos(), 3);
  Key(37);
  Key(8);
  EXPECT_EQ(Text(), u"ac");
  EXPECT_EQ(m_Box->GetCursorPos(), 1);
  // Called directly (as scripts do), the error reaches the caller.
  EXPECT_THROW(m_Box->SetCursorPos(0), Corvane::Exception);
  EXPECT_EQ(m_Box->GetCursorPos(), 0);
}

TEST_F(TextBoxInput, HandlersMaySetTheTextOrReleaseTheBoxMidEdit) {
  Focus();
  struct Meddler {
    TextBox* box;
    Glimmet::Desktop* desktop;
    int mode = 0;
    void OnChar(UIEventArgs*) {
      if (mode == 1) box->SetText("0123456789");
      if (mode == 2) box->SetCursorPos(0);
      if (mode == 3) desktop->RemoveChild(box);
    }
    void OnChanged(UIEventArgs*) {
      if (mode == 4) box->SetCursorPos(0);
    }
  } meddler{m_Box, m_Desktop.Get()};
  m_Box->SubscribeEvent(TextBox::CharEvent, {UIEventHandler(&meddler, &Meddler::OnChar)});
  m_Box->SubscribeEvent(Glimmet::Label::TextChangedEvent, {UIEventHandler(&meddler, &Meddler::OnChanged)});
  Type(u"ab");
  meddler.mode = 1;
  Type(u"x");
  // The new text's caret (2, clamped) is where the character goes.
  EXPECT_EQ(Text(), u"01x23456789");
  EXPECT_EQ(m_Box->GetCursorPos(), 3);
  meddler.mode = 2;
  Type(u"y");
  EXPECT_EQ(Text(), u"y01x23456789");
  EXPECT_EQ(m_Box->GetCursorPos(), 1);
  meddler.mode = 4;
  Type(u"z");
  EXPECT_EQ(m_Box->GetCursorPos(), 2);
  meddler.mode = 3;
  Type(u"w");  // the box goes with the raise (ASan watches)
  EXPECT_EQ(m_Desktop->GetLogicChildrenCount(), 0);
  Type(u"v");
}

TEST(TextBoxTyping, AChineseFontTakesChineseCharacters) {
  Glimmet::UISystem ui;
  RefPointer<Glimmet::Desktop> desktop(static_cast<Glimmet::Desktop*>(ui.CreateControl("Desktop")));
  desktop->SetSize(400, 300);
  ui.SetActiveDesktop(desktop.Get());
  auto* box = static_cast<TextBox*>(ui.CreateControl("TextBox"));
  Glimmet::IFont* zenhei = ui.CreateFreeTypeFont("zenhei", kZenHei, 0, true, 16);
  zenhei->Load();
  box->SetFontObject(zenhei);
  box->SetSize(200, 30);
  desktop->AddChild(box, true);
  desktop->Update(0.0f);
  desktop->SetKeyFocusControl(box);
  for (char16_t c : std::u16string(u"你好")) desktop->HandleKeyChar(c);
  EXPECT_EQ(box->GetWideText(), u"你好");
  EXPECT_EQ(box->GetCursorPos(), 2);
  ui.SetActiveDesktop(nullptr);
}

}  // namespace
