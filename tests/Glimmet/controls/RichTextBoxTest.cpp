// The rich-text box through the real desktop: what tag text, script adds and
// layout paragraphs become (rows by their content), wrapping by characters,
// where rows go, the two trims (negative limits included), the bar and the
// scroll position, the wheel, the pages, removal, and the errors of layout
// files and tag text. The fake font's letters are 10 wide and 20 high; a
// 100 x 50 box lies at (0, 0) on a 400 x 300 desktop.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <functional>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "CorvaneWarning.h"
#include "FontFakes.h"
#include "GlimmetCombinedElement.h"
#include "GlimmetConverter.h"
#include "GlimmetDesktop.h"
#include "GlimmetFontManager.h"
#include "GlimmetFreeTypeFont.h"
#include "GlimmetImageElement.h"
#include "GlimmetRichTextBox.h"
#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetTextElement.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::Color;
using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Glimmet::CombinedElement;
using Glimmet::RichTextBox;
using Glimmet::ScrollBar;
using Glimmet::UIControl;
using Glimmet::UIControlEventArgs;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;

// 0xAABBGGRR: opaque blue.
constexpr uint32_t kBlue = 0xFFFF0000u;

class RichText : public testing::Test {
 protected:
  void SetUp() override {
    m_UI.SetDefaultFont(m_Font.Get());
    ASSERT_NE(m_UI.CreateSolidColorBrush("Skin", "Face", QuadColor(Color(0xFF0000FFu))), nullptr);
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(400, 300);
    m_UI.SetActiveDesktop(m_Desktop.Get());
    m_Box = static_cast<RichTextBox*>(m_UI.CreateControl("RichTextBox"));
    ASSERT_NE(m_Box, nullptr);
    m_Box->SetSize(100, 50);
    m_Desktop->AddChild(m_Box, true);
    Frame();
  }
  void TearDown() override { m_UI.SetDefaultFont(nullptr); }
  void Frame() { m_Desktop->Update(0.0625f); }
  ScrollBar* Bar() const { return m_Box->GetInnerVScrollBar(); }
  CombinedElement* Row(int i) const { return static_cast<CombinedElement*>(m_Box->GetLogicChild(i)); }
  float Offset() const { return m_Box->GetInnerScrolledContainter()->GetContentOffsetPT().y; }

  // Each row's children after an update: a text by its text, anything else
  // by its size in brackets; rows apart by " / ".
  std::string Rows() {
    Frame();
    std::string out;
    for (int i = 0; i < m_Box->GetLogicChildrenCount(); ++i) {
      if (i) out += " / ";
      const CombinedElement* row = Row(i);
      for (int k = 0; k < row->GetLogicChildrenCount(); ++k) {
        UIControl* child = row->GetLogicChild(k);
        if (k) out += ",";
        if (auto* text = dynamic_cast<Glimmet::TextElement*>(child)) {
          out += text->GetText();
        } else {
          const Size& s = child->GetSize();
          out += "[" + std::to_string(int(s.width)) + "x" + std::to_string(int(s.height)) + "]";
        }
      }
    }
    return out;
  }
  // Each row's layout point and render height after an update.
  std::vector<Rect> Places() {
    Frame();
    std::vector<Rect> out;
    for (int i = 0; i < m_Box->GetLogicChildrenCount(); ++i) {
      const UIControl* row = Row(i);
      out.emplace_back(row->GetLayoutPoint().x, row->GetLayoutPoint().y, 0.0f, row->GetRenderSize().height);
    }
    return out;
  }
  void Lines(int n, float height) {
    for (int i = 0; i < n; ++i) m_Box->AddNewLine(height);
  }

  Glimmet::UISystem m_UI;
  RefPointer<GlimmetTest::FakeFont> m_Font{new GlimmetTest::FakeFont()};
  RefPointer<Glimmet::Desktop> m_Desktop;
  RichTextBox* m_Box = nullptr;
};

TEST_F(RichText, TagTextBecomesRows) {
  struct Case {
    const char* tags;
    bool result;
    const char* rows;
  } const cases[] = {
      {"<r>ab<br value='20'/>cd</r>", true, "ab / [0x20],cd"},
      // A brush with only a width is 32 high; one the group lacks adds nothing.
      {"<r><brush value='Skin.Face' width='10'/><brush value='Skin.Face' width='10' height='5'/></r>", true,
       "[10x32],[10x5]"},
      {"<r><brush value='Skin.None'/>x</r>", true, "x"},
      {"<r><text value='ab'>c</text><unknown>gone<br/></unknown>d</r>", true, "ab,c,d"},
      // Colours and fonts nest; without value they read as empty.
      {"<r><color value='0xffff0000'><font>a<color>b</color></font></color></r>", true, "a,b"},
      // Without a value "br" is the top font's line.
      {"<r><br/></r>", true, "[0x20]"},
      {"<!-- only a comment -->", true, ""},
      {"", true, ""},
      // An image without value stops the parse; what came before stays.
      {"<r>a<image/>b</r>", false, "a"},
      {"<r>a</r", false, ""},
      {"<r><b></r>", false, ""},
  };
  for (const Case& c : cases) {
    m_Box->Clear();
    EXPECT_EQ(m_Box->Parser(c.tags), c.result) << c.tags;
    EXPECT_EQ(Rows(), c.rows) << c.tags;
  }
}

// White space stays at a tag's edge, and a space alone between two tags
// stays, each run of it one space; a character reference to U+0000 names
// no character (TinyXML reads that text: the reader declines references).
TEST_F(RichText, TagTextKeepsTheSpaceAtItsTagsAndNoNullCharacter) {
  struct Case {
    const char* tags;
    const char* rows;
  } const cases[] = {
      {"<r><color value='0xff0000ff'>Hi</color> there</r>", "Hi, there"},
      {"<r><color>a</color> <color>b</color></r>", "a, ,b"},
      {"<r> a \n\t b\r\n</r>", " a b "},
      {"<r>a&#0;b</r>", "ab"},
      {"<r>&#0;<br value='5'/></r>", "[0x5]"},
  };
  for (const Case& c : cases) {
    m_Box->Clear();
    EXPECT_TRUE(m_Box->Parser(c.tags)) << c.tags;
    EXPECT_EQ(Rows(), c.rows) << c.tags;
  }
}

TEST_F(RichText, NestingTooDeepIsRefusedWithoutRecursion) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<f>";
  deep += "x";
  for (int i = 0; i < 100000; ++i) deep += "</f>";
  EXPECT_FALSE(m_Box->Parser(deep));
  EXPECT_EQ(Rows(), "");
}

TEST_F(RichText, TheColourAndFontOfATagRun) {
  ASSERT_TRUE(m_Box->Parser("<r><color value='0xffff0000'>a</color>b<color value='LT:0x1 LB:0x2 RT:0x3 RB:0x4'>c</color></r>"));
  ASSERT_EQ(Rows(), "a,b,c");
  auto colour = [&](int k) { return static_cast<Glimmet::TextElement*>(Row(0)->GetLogicChild(k))->GetTextColor(); };
  EXPECT_EQ(colour(0), QuadColor(Color(kBlue)));
  EXPECT_EQ(colour(1), QuadColor());
  EXPECT_EQ(colour(2), QuadColor(Color(1u), Color(2u), Color(3u), Color(4u)));

  // A font the tag names that is no font is named, as a paragraph's is; the
  // run keeps the box's font.
  m_Box->Clear();
  Corvane::Warnings::Forget();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(m_Box->Parser("<r><font value='Titel'>d</font></r>"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: no font 'Titel'; the default font stands in\n");
  ASSERT_EQ(Rows(), "d");
  EXPECT_EQ(static_cast<Glimmet::TextElement*>(Row(0)->GetLogicChild(0))->GetFont(), nullptr);
}

TEST_F(RichText, AnImageTagUsesTheNamedImageOrAFileBelowTheWorkingPath) {
  const std::string groupImage = "tag_icon";
  ASSERT_NE(m_UI.CreateFileImage(groupImage, "no_such_icon.png"), nullptr);
  EXPECT_TRUE(m_Box->Parser("<r><image value='tag_icon'/><image value='missing/face.png'/></r>"));
  EXPECT_EQ(m_Box->GetLaidOutCount() + m_Box->GetPendingCount(), 2u);
  // A missing file is an image all the same (an empty one).
  EXPECT_NE(m_UI.FindImage("missing/face.png"), nullptr);
  // Names that leave the working path read no file and make no image.
  m_Box->Clear();
  for (const char* name : {"../secret.png", "a/../../b.png", "/etc/passwd", "..\\x.png"}) {
    EXPECT_TRUE(m_Box->Parser(std::string("<r><image value='") + name + "'/></r>")) << name;
    EXPECT_EQ(m_UI.FindImage(name), nullptr) << name;
  }
  EXPECT_EQ(m_Box->GetPendingCount() + m_Box->GetLaidOutCount(), 0u);
}

TEST_F(RichText, TextWrapsByCharactersIntoNewAndContinuingRows) {
  // 100 wide: a row takes nine letters (90), the tenth would reach 100.
  m_Box->AddText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", QuadColor(), nullptr);
  EXPECT_EQ(Rows(), "ABCDEFGHI / JKLMNOPQR / STUVWXYZ");
  // The last row has 20 left: one more letter, the rest in a new row.
  m_Box->AppendText("abc", QuadColor(), nullptr);
  EXPECT_EQ(Rows(), "ABCDEFGHI / JKLMNOPQR / STUVWXYZ,a / bc");
  // An item continues the last row only when it fits there whole.
  m_Box->AppendBrushEx(nullptr, Size(10, 10));  // a null brush adds nothing
  m_Box->AppendBrush(Glimmet::Converter::String2Brush("Skin.Face"), 80, 10);
  m_Box->AppendBrush(Glimmet::Converter::String2Brush("Skin.Face"), 81, 10);
  m_Box->AddText("", QuadColor(), nullptr);
  EXPECT_EQ(Rows(), "ABCDEFGHI / JKLMNOPQR / STUVWXYZ,a / bc,[80x10] / [81x10]");
  // A box narrower than a letter shows nothing of a text.
  m_Box->Clear();
  m_Box->SetSize(5, 50);
  m_Box->AddText("ABC", QuadColor(), nullptr);
  m_Box->AddNewLine(7);
  EXPECT_EQ(Rows(), "[0x7]");
}

// Each piece of a text is cut where the font's count of what fits cuts it
// (from the room the row has left) and its element holds the line the font
// lays that piece out into alone: glyph by glyph, kerning, characters the
// font has no glyph for, tabs before and past a cut, in the fake font and
// in the real default font.
TEST_F(RichText, EveryPieceIsCutAndLaidOutAsTheFontCutsAndLaysItOutAlone) {
  using Corvane::WString;
  struct Case {
    const char16_t* first;  // added, then `text` appended to its last row
    const char16_t* text;
    float width;
  } const cases[] = {
      {u"AB", u"AVAVAVAVAVAVAVAVAV", 100},     {u"", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 100},
      {u"ABCDEFG", u"A\u4E2DV\u4E2D\u4E2DAVxyzAVAVAV", 100}, {u"AB CD", u"EF GH  IJ KL MN OP", 77},
      {u"", u"ABCDEFGHI\tJKL\tMNOPQRSTUVWXYZ", 100},          {u"AB", u"C\tDEFGHIJKLMNOPQRS\tT", 100},
      {u"A", u"\t\tBCDEFGHIJKLMNOPQRSTUVW", 100},             {u"ABCDEFGHI", u"J", 100},
      {u"", u"The quick brown fox jumps over the lazy dog again and again", 300},
      {u"", u"AVAWAY To, Ty. Wa Yo LT ff fi", 41},
  };
  Glimmet::IFont* const fonts[] = {m_Font.Get(), Glimmet::FontManager::Instance()->GetDefaultFont()};
  for (Glimmet::IFont* font : fonts) {
    ASSERT_NE(font, nullptr);
    for (const Case& c : cases) {
      const WString first(c.first), text(c.text);
      SCOPED_TRACE(std::string(text.begin(), text.end()) + " at " + std::to_string(c.width));
      m_Box->Clear();
      m_Box->SetSize(c.width, 50);
      m_Box->SetLogicMaxLine(1000);
      m_Box->SetVisualMaxLine(1000);
      if (!first.empty()) m_Box->AddLogicText(first, QuadColor(), font);
      m_Box->AppendLogicText(text, QuadColor(), font);
      Frame();
      const float usable = m_Box->GetInnerScrolledContainter()->GetRenderSize().width;
      // Walks the rows piece by piece: `first`'s pieces, then `text`'s.
      const WString* whole = first.empty() ? &text : &first;
      size_t from = 0;
      for (int i = 0; i < m_Box->GetLogicChildrenCount(); ++i) {
        const CombinedElement* row = Row(i);
        // The row's width before the piece: the room it was cut from is the rest.
        float used = 0.0f, before = 0.0f;
        WString piece;
        for (int k = 0; k < row->GetLogicChildrenCount(); ++k) {
          const UIControl* child = row->GetLogicChild(k);
          if (piece.empty()) before = used;
          used += child->GetSize().width + row->GetSpace();
          if (auto* tab = dynamic_cast<const Glimmet::TabElement*>(child)) {
            piece.append(size_t(tab->GetTabCount()), u'\t');
            continue;
          }
          auto* element = dynamic_cast<const Glimmet::TextElement*>(child);
          ASSERT_NE(element, nullptr);
          piece += element->GetWideText();
          if (whole == &first && from == first.size()) {
            whole = &text;
            from = 0;
          }
          EXPECT_EQ(piece.size(), font->CountTextFromLength(*whole, from, usable - before, 1.0f)) << i << "," << k;
          EXPECT_EQ(piece, whole->substr(from, piece.size())) << i << "," << k;
          const Glimmet::TextLineLayout alone = font->LayoutText(element->GetWideText());
          SCOPED_TRACE(std::to_string(i) + "," + std::to_string(k));
          GlimmetTest::ExpectSameLine(element->GetTextLayout(), alone);
          EXPECT_EQ(element->GetSize(), Size(alone.m_Width, alone.m_Height));
          from += piece.size();
          piece.clear();
        }
      }
      EXPECT_EQ(whole, &text);
      EXPECT_EQ(from, text.size());
    }
  }
}

TEST_F(RichText, RowsStackFromTheBorderWithLineSpaceRoundedHalvesAway) {
  m_Box->SetBorder(Rect(3, 4, 0, 0));
  m_Box->SetLineSpace(2.5f);
  Lines(2, 20);
  EXPECT_EQ(Places(), (std::vector<Rect>{{3, 4, 0, 20}, {3, 27, 0, 20}}));  // 4 + 22.5 -> 27
  // New rows go below the old ones, which stay.
  Lines(1, 10);
  EXPECT_EQ(Places().back(), Rect(3, 50, 0, 10));  // 20 + 27 + 2.5 -> 50
  EXPECT_EQ(m_Box->GetContentBottom(), 63.0f);      // 50 + 12.5 -> 63
  // The container's own layout leaves them where they are.
  m_Box->SetVScrollPos(5.0f);
  EXPECT_EQ(Places().back(), Rect(3, 50, 0, 10));
}

TEST_F(RichText, TheTrimsKeepTheNewestAndCountANegativeLimitAsNone) {
  // Five rows, three kept: moved up to Border.top.
  m_Box->SetBorder(Rect(0, 6, 0, 0));
  m_Box->SetVisualMaxLine(3);
  for (const char* t : {"A", "B", "C", "D", "E"}) m_Box->AddText(t, QuadColor(), nullptr);
  EXPECT_EQ(Rows(), "C / D / E");
  EXPECT_EQ(Places().front().top, 6.0f);

  // A long text keeps its last rows, cut where they would have been cut had
  // every row before them been made (nine letters a row, 100 wide).
  struct Long {
    int visual;
    const char* first;  // added before the long text, which continues it
    const char* rows;
  } const longTexts[] = {
      {2, nullptr, "JKLMNOPQR / STUVWXYZ"},
      {3, nullptr, "ABCDEFGHI / JKLMNOPQR / STUVWXYZ"},
      // The row the text continues was measured before its text was laid
      // out: it takes nine letters more.
      {1, "0123", "STUVWXYZ"},
      {2, "0123", "JKLMNOPQR / STUVWXYZ"},
      {5, "0123", "0123,ABCDEFGHI / JKLMNOPQR / STUVWXYZ"},
  };
  for (const Long& c : longTexts) {
    m_Box->Clear();
    m_Box->SetVisualMaxLine(c.visual);
    if (c.first) m_Box->AddText(c.first, QuadColor(), nullptr);
    if (c.first) m_Box->AppendText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", QuadColor(), nullptr);
    else m_Box->AddText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", QuadColor(), nullptr);
    EXPECT_EQ(Rows(), c.rows) << c.visual << " " << (c.first ? c.first : "");
  }

  // Two logic elements kept: the oldest goes at the next arrange, its row
  // stays until the box is resized.
  m_Box->Clear();
  m_Box->SetVisualMaxLine(30);
  m_Box->SetLogicMaxLine(2);
  for (const char* t : {"A", "B"}) m_Box->AddText(t, QuadColor(), nullptr);
  Frame();
  m_Box->AddText("C", QuadColor(), nullptr);
  EXPECT_EQ(Rows(), "A / B / C");
  m_Box->SetSize(90, 50);
  EXPECT_EQ(Rows(), "B / C");

  struct Case {
    int logic, visual;
    const char* rows;
  } const cases[] = {{-1, 30, ""}, {30, -1, ""}, {-2147483647 - 1, 30, ""}, {0, 30, ""}};
  for (const Case& c : cases) {
    m_Box->Clear();
    m_Box->SetLogicMaxLine(c.logic);
    m_Box->SetVisualMaxLine(c.visual);
    for (const char* t : {"A", "B"}) m_Box->AddText(t, QuadColor(), nullptr);
    Frame();
    m_Box->SetSize(m_Box->GetSize().width + 1, 50);  // a rebuild from what is kept
    EXPECT_EQ(Rows(), c.rows) << c.logic << " " << c.visual;
    EXPECT_EQ(m_Box->GetLogicMaxLine(), c.logic);
  }
}

TEST_F(RichText, TheBarFollowsTheRowsAndScrollsTheContent) {
  m_Box->SetAutoScrollEnd(false);
  Lines(1, 40);
  Frame();
  EXPECT_EQ(Bar()->GetVisibility(), Glimmet::Visibility::Hidden);  // 45 fits in 50
  Lines(2, 40);
  Frame();
  // Rows 45 apart: 135 high, 85 beyond the view.
  EXPECT_EQ(Bar()->GetVisibility(), Glimmet::Visibility::Visible);
  EXPECT_EQ(Bar()->GetMaximum(), 85.0f);
  EXPECT_EQ(Bar()->GetMinimum(), 0.0f);
  EXPECT_FLOAT_EQ(Bar()->GetLargeChange(), 50.0f / 135.0f * 50.0f);
  EXPECT_EQ(Bar()->GetSmallChange(), 45.0f);
  EXPECT_EQ(Offset(), 0.0f);

  struct Step {
    const char* name;
    float value;
  } const steps[] = {
      {"PageEnd", 85}, {"PageUp", 35}, {"PageUp", 0}, {"PageDown", 50}, {"PageDown", 85}, {"PageBegin", 0},
  };
  for (const Step& s : steps) {
    const std::string name = s.name;
    if (name == "PageEnd") m_Box->PageEnd();
    else if (name == "PageUp") m_Box->PageUp();
    else if (name == "PageDown") m_Box->PageDown();
    else m_Box->PageBegin();
    EXPECT_EQ(Bar()->GetValue(), s.value) << s.name;
    EXPECT_EQ(Offset(), s.value) << s.name;
  }
  // AutoScrollEnd shows the last row at every arrange.
  m_Box->SetAutoScrollEnd(true);
  Lines(1, 40);
  Frame();
  EXPECT_EQ(Bar()->GetValue(), 130.0f);
  EXPECT_EQ(Offset(), 130.0f);
  m_Box->Clear();
  Frame();
  EXPECT_EQ(Bar()->GetValue(), 0.0f);
  EXPECT_EQ(Offset(), 0.0f);
  EXPECT_EQ(m_Box->GetLogicChildrenCount(), 0);
}

TEST_F(RichText, AWheelNotchMovesTheVisibleBarBySmallChange) {
  m_Box->SetAutoScrollEnd(false);
  Lines(4, 40);
  Frame();
  m_Desktop->HandleMouseMove(50, 25);
  EXPECT_TRUE(m_Desktop->HandleMouseWheelChanged(-1.0f));
  EXPECT_EQ(Bar()->GetValue(), 45.0f);
  EXPECT_EQ(Offset(), 45.0f);
  m_Desktop->HandleMouseWheelChanged(1.0f);
  EXPECT_EQ(Bar()->GetValue(), 0.0f);
  // Content that fits: handled, nothing moves.
  m_Box->Clear();
  Lines(1, 10);
  Frame();
  EXPECT_TRUE(m_Desktop->HandleMouseWheelChanged(-1.0f));
  EXPECT_EQ(Bar()->GetValue(), 0.0f);
}

TEST_F(RichText, RemovingTheLastElementTakesPendingFirstThenRebuilds) {
  m_Box->AddText("A", QuadColor(), nullptr);
  m_Box->AppendText("B", QuadColor(), nullptr);
  Frame();
  m_Box->AddText("C", QuadColor(), nullptr);
  m_Box->RemoveLastLogicChild();  // C, never shown
  EXPECT_EQ(Rows(), "A,B");
  m_Box->RemoveLastLogicChild();  // B: the rows are built again
  EXPECT_EQ(Rows(), "A");
  m_Box->RemoveLastLogicChild();
  m_Box->RemoveLastLogicChild();  // nothing left: nothing happens
  EXPECT_EQ(Rows(), "");
}

TEST_F(RichText, OnlyRowsBecomeChildrenAndControlsRideInRows) {
  RefPointer<UIControl> label(m_UI.CreateControl("Label"));
  m_Box->AddChild(label.Get(), true);
  EXPECT_EQ(m_Box->GetLogicChildrenCount(), 0);
  // An embedded control leaves its parent and is held by its element.
  RefPointer<UIControl> holder(m_UI.CreateControl("Panel"));
  RefPointer<UIControl> button(m_UI.CreateControl("Button"));
  button->SetSize(30, 12);
  holder->AddChild(button.Get(), true);
  m_Box->AddUIControl(button.Get());
  EXPECT_EQ(button->GetLogicParent(), nullptr);
  m_Box->AddUIControl(nullptr);
  m_Box->AddImage(nullptr);
  EXPECT_EQ(Rows(), "[30x12]");
  EXPECT_EQ(button->GetLogicParent(), Row(0));
  // A rebuild moves it into the new row.
  m_Box->SetSize(120, 50);
  EXPECT_EQ(Rows(), "[30x12]");
  EXPECT_EQ(button->GetLogicParent(), Row(0));
}

// A backlog that adds each line as text appended to the last row, then a
// line break, one line per frame, stacks its rows as the same lines added
// in one frame do: the row the text grew is placed again, and the rows
// after it start below its new height.
TEST_F(RichText, RowsGrownByAppendedTextMakeRoomWhateverFramesTheLinesComeIn) {
  const char* const lines[] = {"Mei", "Ken", "Mei", "Ken"};
  const std::vector<Rect> stacked = {{0, 0, 0, 20}, {0, 25, 0, 20}, {0, 50, 0, 20}, {0, 75, 0, 20}, {0, 100, 0, 4}};
  for (const bool byFrame : {true, false}) {
    SCOPED_TRACE(byFrame ? "a line a frame" : "all in one frame");
    m_Box->Clear();
    Frame();
    for (const char* line : lines) {
      m_Box->AppendText(line, QuadColor(), nullptr);
      m_Box->AddNewLine(4);
      if (byFrame) Frame();
    }
    EXPECT_EQ(Places(), stacked);
    EXPECT_EQ(m_Box->GetContentBottom(), 109.0f);
  }
}

// Where each row of the box shows, from the box's top (its place less the
// scroll position and the content shift), and what it shows.
std::vector<std::pair<float, std::string>> Shown(RichTextBox& box) {
  std::vector<std::pair<float, std::string>> out;
  const Glimmet::ScrolledContainer* container = box.GetInnerScrolledContainter();
  for (int i = 0; i < box.GetLogicChildrenCount(); ++i) {
    const UIControl* row = box.GetLogicChild(i);
    auto* text = dynamic_cast<Glimmet::TextElement*>(row->GetLogicChild(0));
    out.emplace_back(row->GetLayoutPoint().y - box.GetContentShift() - container->GetContentOffsetPT().y,
                     text ? text->GetText() : "");
  }
  return out;
}

// A full log that takes a line drops its oldest row and keeps the others
// where they stand: the content's start moves down instead, and the view
// shows every row where a log given the same lines at once shows it. Once
// the start moved further than the content is tall, the rows are placed
// from the top again.
TEST_F(RichText, AFullLogTakesALineWithoutMovingTheRowsItKeeps) {
  m_Box->SetVisualMaxLine(5);
  m_Box->SetLogicMaxLine(5);
  const RefPointer<RichTextBox> fresh(static_cast<RichTextBox*>(m_UI.CreateControl("RichTextBox")));
  fresh->SetSize(100, 50);
  fresh->SetMargin(Rect(200, 0, 0, 0));
  m_Desktop->AddChild(fresh.Get(), true);
  for (int i = 0; i < 5; ++i) m_Box->AddText("L" + std::to_string(i), QuadColor(), nullptr);
  Frame();
  for (int n = 5; n < 16; ++n) {
    SCOPED_TRACE(n);
    std::vector<float> before;
    for (int i = 1; i < 5; ++i) before.push_back(Row(i)->GetLayoutPoint().y);
    const float shift = m_Box->GetContentShift();
    m_Box->AddText("L" + std::to_string(n), QuadColor(), nullptr);
    Frame();
    ASSERT_EQ(m_Box->GetLogicChildrenCount(), 5);
    if (m_Box->GetContentShift() > 0.0f) {
      // Not one of the rows kept moved.
      EXPECT_EQ(m_Box->GetContentShift(), shift + 25.0f);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(Row(i)->GetLayoutPoint().y, before[size_t(i)]) << i;
    } else {
      // Placed from the top again once the start moved past the content's
      // 125 pixels: every 6 lines here.
      EXPECT_EQ(shift, 125.0f);
      EXPECT_EQ(Row(0)->GetLayoutPoint().y, 0.0f);
    }
    fresh->Clear();
    for (int i = n - 4; i <= n; ++i) fresh->AddText("L" + std::to_string(i), QuadColor(), nullptr);
    Frame();
    EXPECT_EQ(Shown(*m_Box), Shown(*fresh));
    EXPECT_EQ(m_Box->GetContentBottom(), 125.0f);
    EXPECT_EQ(Bar()->GetMaximum(), 75.0f);
    EXPECT_EQ(Bar()->GetValue(), 75.0f);
    EXPECT_EQ(Offset(), 75.0f);
  }
}

// A clipping log keeps in its container only the rows near its view (the
// others stay its rows, logic children of the box, and come back when the
// view comes near them); a row that holds a control, the keys or the
// pointer, and every row while a press is under way, stays; a log that
// does not clip shows, and keeps, all its rows.
TEST_F(RichText, RowsAwayFromAClippingViewLeaveTheContainerAndComeBack) {
  m_Box->SetVisualMaxLine(100);
  m_Box->SetClip(true);
  for (int i = 0; i < 40; ++i) m_Box->AddText("L" + std::to_string(i), QuadColor(), nullptr);
  Frame();
  auto inContainer = [this] {
    std::string out;
    for (int i = 0; i < m_Box->GetLogicChildrenCount(); ++i) out += m_Box->IsRowInContainer(Row(i)) ? "#" : ".";
    return out;
  };
  // The view shows rows 38 and 39 (at 950 to 1000, a margin of 6.25 more
  // each way): rows 37 to 39.
  ASSERT_EQ(Offset(), 950.0f);
  EXPECT_EQ(inContainer(), std::string(37, '.') + "###");
  EXPECT_EQ(m_Box->GetLogicChildrenCount(), 40);
  m_Box->PageBegin();
  EXPECT_EQ(inContainer(), "###" + std::string(37, '.'));
  m_Box->SetVScrollPos(500.0f);
  EXPECT_EQ(inContainer(), std::string(19, '.') + "####" + std::string(17, '.'));

  // A log that does not clip keeps them all.
  m_Box->SetClip(false);
  m_Box->Render(1.0f);
  EXPECT_EQ(inContainer(), std::string(40, '#'));
  m_Box->SetClip(true);
  m_Box->Render(1.0f);
  EXPECT_EQ(inContainer(), std::string(19, '.') + "####" + std::string(17, '.'));

  // A row whose element has the keys stays, and so does a row holding a
  // control.
  m_Box->PageBegin();
  UIControl* text = Row(1)->GetLogicChild(0);
  m_Desktop->SetKeyFocusControl(text);
  ASSERT_EQ(m_Desktop->GetKeyFocusControl(), text);
  RefPointer<UIControl> button(m_UI.CreateControl("Button"));
  button->SetSize(30, 12);
  m_Box->AddUIControl(button.Get());
  Frame();
  EXPECT_EQ(inContainer(), ".#" + std::string(36, '.') + "###");
  m_Desktop->SetKeyFocusControl(nullptr);
  m_Box->PageBegin();
  EXPECT_EQ(inContainer(), "###" + std::string(37, '.') + "#");
  EXPECT_TRUE(m_Box->IsRowInContainer(button->GetLogicParent()));

  // While a press is under way no row leaves: a drag carries them.
  m_Desktop->HandleMouseMove(50, 25);
  m_Desktop->HandleMouseDown(Glimmet::Mouse::LeftButton);
  m_Box->PageEnd();
  EXPECT_EQ(inContainer(), "###" + std::string(35, '.') + "###");
  m_Desktop->HandleMouseUp(Glimmet::Mouse::LeftButton);
  m_Box->Render(1.0f);
  EXPECT_EQ(inContainer(), std::string(38, '.') + "###");
  EXPECT_EQ(m_Box->GetLogicChildrenCount(), 41);
}

// --- layout files ------------------------------------------------------------------------------------------

RefPointer<RichTextBox> Loaded(Glimmet::UISystem& ui, const std::string& xml) {
  TiXmlDocument document;
  document.Parse(xml.c_str());
  EXPECT_FALSE(document.Error()) << xml;
  RefPointer<RichTextBox> box(static_cast<RichTextBox*>(ui.CreateControl("RichTextBox")));
  box->LoadXML(document.RootElement());
  return box;
}

TEST_F(RichText, ParagraphsBecomeLogicElementsAndBadOnesThrowTheirText) {
  const RefPointer<RichTextBox> box = Loaded(m_UI, R"(
      <RichTextBox LineSpace="2.50" VisualMaxLine="7">
        <!-- a comment is nothing -->
        <Paragraph>
          <Text Text="ab" Color="0xffff0000" Font="no such font"/>
          <Brush Brush="Skin.Face" Size="W:10 H:5"/>
          <Brush Brush="Skin.None" Size="W:4 H:2"/>
        </Paragraph>
        <Paragraph>
          <Image Image="no such image"/>
          <NoSuchControl/>
          <Label Size="W:30 H:12"/>
        </Paragraph>
      </RichTextBox>)");
  EXPECT_EQ(box->GetLineSpace(), 2.5f);
  EXPECT_EQ(box->GetVisualMaxLine(), 7);
  // The unknown control type is skipped.
  ASSERT_EQ(box->GetPendingCount(), 5u);

  struct Case {
    const char* xml;
    const char* error;
  } const cases[] = {
      {"<RichTextBox><Paragraph><Image/></Paragraph></RichTextBox>", "an Image of a RichTextBox paragraph without Image"},
      {"<RichTextBox><Paragraph><Brush Size='W:1 H:1'/></Paragraph></RichTextBox>",
       "a Brush of a RichTextBox paragraph without Brush"},
      {"<RichTextBox><Paragraph><Brush Brush='Skin.Face'/></Paragraph></RichTextBox>",
       "a Brush of a RichTextBox paragraph without Size"},
      {"<RichTextBox><Label/></RichTextBox>", "a child element RichTextBox does not know: 'Label'"},
      {"<RichTextBox><Paragrah/></RichTextBox>", "a child element RichTextBox does not know: 'Paragrah' (did you mean 'Paragraph'?)"},
  };
  for (const Case& c : cases) {
    try {
      Loaded(m_UI, c.xml);
      ADD_FAILURE() << c.xml << " loaded";
    } catch (const Corvane::Exception& e) {
      EXPECT_EQ(e.GetDescription(), c.error);
    }
  }
}

TEST_F(RichText, AParagraphLaysOutAsOneRowAndASavedBoxLoadsAgain) {
  m_Desktop->RemoveChild(m_Box);
  const RefPointer<RichTextBox> box = Loaded(m_UI, R"(
      <RichTextBox Size="W:100 H:50">
        <Paragraph><Text Text="ab"/><Brush Brush="Skin.Face" Size="W:10 H:5"/><Text Text="cd"/></Paragraph>
        <Paragraph><Text Text="e"/></Paragraph>
      </RichTextBox>)");
  m_Box = box.Get();
  m_Desktop->AddChild(m_Box, true);
  EXPECT_EQ(Rows(), "ab,[10x5],cd / e");
  // Rows are made from content: saved, the box holds none.
  TiXmlDocument document;
  box->SaveXML(&document, true);
  TiXmlPrinter printer;
  document.Accept(&printer);
  EXPECT_EQ(std::string(printer.CStr()).find("CombinedElement"), std::string::npos) << printer.CStr();
  const RefPointer<RichTextBox> again = Loaded(m_UI, printer.CStr());
  EXPECT_EQ(again->GetPendingCount(), 0u);
}

// A global handler of every render size set: it meddles once, with the
// first row of the box whose size the box's layout sets.
struct RowMeddler {
  RichTextBox* box = nullptr;
  std::function<void(UIControl& row)> meddle;
  bool done = false;
  void OnResized(UIEventArgs* args) {
    UIControl* control = static_cast<UIControlEventArgs*>(args)->m_pControl;
    if (done || !control || control->GetLogicParent() != box) return;
    done = true;
    meddle(*control);
  }
};

// The box's layout runs handlers (each row it places is resized), and a
// handler may lay the box out again or take rows away: the layout under way
// keeps what it is placing, and a layout asked for from inside it waits for
// the next update instead of rebuilding the rows under it.
TEST_F(RichText, HandlersOfTheRowsItPlacesNeitherReenterTheLayoutNorPullARowFromUnderIt) {
  struct Case {
    const char* name;
    std::function<void(RichTextBox& box, UIControl& row)> meddle;
    bool stillARow;    // the row meddled with is still the box's after the handler
    const char* rows;  // after the next update
  };
  const Case cases[] = {
      // The box's size changes (every row is built again at its next
      // layout), then its container asks it for a layout.
      {"lays the box out again",
       [](RichTextBox& box, UIControl&) {
         box.SetSize(110, 50);
         box.ForceLayout();
         box.GetInnerScrolledContainter()->ForceLayout();
       },
       true, "A / B / C"},
      {"clears the box", [](RichTextBox& box, UIControl&) { box.Clear(); }, false, ""},
      {"takes the row away", [](RichTextBox& box, UIControl& row) { box.RemoveChild(&row); }, false, "B / C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Box->Clear();
    m_Box->SetSize(100, 50);
    Frame();
    RowMeddler meddler;
    meddler.box = m_Box;
    bool stillARow = false;
    // The row lives until its raise ends, whoever lets go of it.
    meddler.meddle = [&](UIControl& row) {
      c.meddle(*m_Box, row);
      stillARow = row.GetLogicParent() == m_Box;
    };
    const UIEventHandler handler(&meddler, &RowMeddler::OnResized);
    m_UI.SubscribeGlobalEvent("UIControl::RenderSizeChangedEvent", handler);
    for (const char* t : {"A", "B", "C"}) m_Box->AddText(t, QuadColor(), nullptr);
    Frame();
    m_UI.UnSubscribeGlobalEventHandler("UIControl::RenderSizeChangedEvent", {handler});
    EXPECT_TRUE(meddler.done);
    EXPECT_EQ(stillARow, c.stillARow);
    EXPECT_EQ(Rows(), c.rows);
    // The rows stack from the top, each where the last one ends.
    const std::vector<Rect> places = Places();
    for (size_t i = 0; i < places.size(); ++i)
      EXPECT_EQ(places[i].top, i == 0 ? 0.0f : places[i - 1].top + places[i - 1].bottom + 5.0f) << i;
  }
}

// A full log asks ahead for the memory of the rows a line will push out,
// step by step while it lays the line out; a handler that runs in between
// (an element of the new row resized) may take rows away or clear the box:
// each step looks at the rows that are the box's then, and the log keeps
// what it keeps without them.
TEST_F(RichText, AFullLogsHandlersMayTakeTheRowsItWillDropAway) {
  struct Case {
    const char* name;
    std::function<void(RichTextBox& box)> meddle;
    const char* rows;  // after the next update
  };
  const Case cases[] = {
      {"takes the oldest row away", [](RichTextBox& box) { box.RemoveChild(box.GetLogicChild(0)); }, "B / C / D,E"},
      {"takes every old row away",
       [](RichTextBox& box) {
         while (box.GetLogicChildrenCount() > 1) box.RemoveChild(box.GetLogicChild(0));
       },
       "D,E"},
      {"clears the box", [](RichTextBox& box) { box.Clear(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Box->Clear();
    m_Box->SetVisualMaxLine(3);
    for (const char* t : {"A", "B", "C"}) m_Box->AddText(t, QuadColor(), nullptr);
    Frame();
    ASSERT_EQ(Rows(), "A / B / C");
    struct Meddler {
      RichTextBox* box;
      const Case* c;
      bool done = false;
      void OnResized(UIEventArgs* args) {
        UIControl* control = static_cast<UIControlEventArgs*>(args)->m_pControl;
        if (done || !control || !dynamic_cast<Glimmet::TextElement*>(control)) return;
        done = true;
        c->meddle(*box);
      }
    } meddler{m_Box, &c};
    const UIEventHandler handler(&meddler, &Meddler::OnResized);
    m_UI.SubscribeGlobalEvent("UIControl::RenderSizeChangedEvent", handler);
    m_Box->AddText("D", QuadColor(), nullptr);
    m_Box->AppendText("E", QuadColor(), nullptr);
    Frame();
    m_UI.UnSubscribeGlobalEventHandler("UIControl::RenderSizeChangedEvent", {handler});
    EXPECT_TRUE(meddler.done);
    EXPECT_EQ(Rows(), c.rows);
  }
}

}  // namespace
