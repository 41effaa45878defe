// Label and Button as files, styles and storyboards see them (their rows,
// by text), and the label's text, mask, font and pulse. The button's input
// is tested through the desktop in ButtonInputTest.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GlimmetBrush.h"
#include "GlimmetButton.h"
#include "GlimmetControlManager.h"
#include "GlimmetFontManager.h"
#include "GlimmetLabel.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Glimmet::Button;
using Glimmet::Label;
using Glimmet::UIControlEventArgs;
using Glimmet::UIEventArgs;
using Glimmet::UIProperty;
using Glimmet::UIPropertySet;

// Both font tests assert that this file loads, so on a machine without it they fail; they don't
// skip.
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One list takes both property notices and events, so a test can check their order as well as
// their number. Tests pass its address to the control as the receiver.
struct Log {
  std::vector<std::string> seen;
  void OnProperty(UIPropertySet*, UIProperty* property) { seen.push_back(property->GetName()); }
  // Both casts are unchecked: subscribe this only to events whose args are UIControlEventArgs and
  // whose control is a Label or derives from it. The text is read during the call, so an entry
  // proves that the new text was already stored when the event was raised.
  void OnEvent(UIEventArgs* args) {
    auto* control = static_cast<UIControlEventArgs*>(args);
    seen.push_back("event " + static_cast<Label*>(control->m_pControl)->GetText());
  }
};

// Asking for Label with type "Button" works because Button derives from Label. If the created
// control is not a Control, the cast gives null; that is recorded as a failure, but the test goes
// on with the null pointer.
template <class Control>
RefPointer<Control> Make(Glimmet::UISystem& ui, const char* type) {
  RefPointer<Control> control(dynamic_cast<Control*>(ui.CreateControl(type)));
  EXPECT_NE(control.Get(), nullptr) << type;
  return control;
}

// The code points of each laid-out line.
std::vector<std::u16string> Lines(const Label& label) {
  std::vector<std::u16string> lines;
  for (const Glimmet::TextLine& line : label.GetTextLayout().m_Lines) {
    std::u16string text;
    // These are the code points laid out, not the stored text, so a text mask shows up here while
    // GetText still gives the original.
    for (const Glimmet::GlyphEntry& glyph : line.m_Glyphs) text += glyph.m_CodePoint;
    lines.push_back(text);
  }
  return lines;
}

TEST(LabelRows, SettingEachRowToItsOwnTextTellsNobody) {
  Glimmet::UISystem ui;
  for (const char* type : {"Label", "Button"}) {
    const RefPointer<Label> control = Make<Label>(ui, type);
    control->SetRenderSize(Corvane::Size(100, 40));
    Log log;
    const char* owner = type;
    for (const auto& entry : control->GetPropertyTable()->Entries()) {
      // For a Label only its own rows are tried, for a Button its own and Label's; rows owned by
      // other base classes are skipped.
      if (std::string(entry.second->GetOwner()) != owner && std::string(entry.second->GetOwner()) != "Label")
        continue;
      // Observing starts before the write, so a setter that notifies without comparing values
      // would leave the row's name in the log.
      control->AddPropertyObserver(*entry.second, {UIPropertySet::Observer(&log, &Log::OnProperty)});
      const std::string text = control->GetPropertyValue(entry.first);
      control->SetPropertyValue(entry.first, text);
      EXPECT_EQ(control->GetPropertyValue(entry.first), text) << type << "." << entry.first;
    }
    EXPECT_EQ(log.seen, std::vector<std::string>()) << type;
  }
}

// Each case writes one text to a fresh control and reads it back in the row's normal form.
// Integers drop the fraction (12.7 gives 12) and stop at 2147483647, an empty alignment differs
// from an unknown one, colour corners not named become white, and a brush or font that can't be
// found reads as empty.
TEST(LabelRows, TextsReadByTheRowsKinds) {
  Glimmet::UISystem ui;
  struct Case {
    const char* type;
    const char* row;
    const char* text;
    const char* reads;
  } const cases[] = {
      {"Label", "AutoNewline", "True", "true"},
      {"Label", "AutoNewline", "TRUE", "false"},
      {"Label", "LineGap", "12.7", "12"},
      {"Label", "LineGap", "99999999999", "2147483647"},
      {"Label", "TextAlignStyle", "", "MiddleCenter"},
      {"Label", "TextAlignStyle", "x", "MiddleLeft"},
      {"Label", "TextColor", "LT:0xff0000ff", "LT:0xff0000ff LB:0xffffffff RT:0xffffffff RB:0xffffffff"},
      {"Label", "Text", "a\\nb", "a\nb"},
      {"Label", "Font", "no such font", ""},
      {"Button", "PressTextColor", "LT:0xff0000ff", "LT:0xff0000ff LB:0xffffffff RT:0xffffffff RB:0xffffffff"},
      {"Button", "NormalBrush", "GlimmetSystem.Red", "GlimmetSystem.Red"},
      {"Button", "CoverBrush", "GlimmetSystem", ""},
      {"Button", "PressBrush", "NoGroup.Red", ""},
      // A button is a label: its rows hold Label's too.
      {"Button", "TextMask", "*", "*"},
  };
  for (const Case& c : cases) {
    const RefPointer<Label> control = Make<Label>(ui, c.type);
    control->SetPropertyValue(c.row, c.text);
    EXPECT_EQ(control->GetPropertyValue(c.row), c.reads) << c.type << "." << c.row << " = " << c.text;
  }
  const RefPointer<Button> button = Make<Button>(ui, "Button");
  // Colours blend by channel: halfway from 00 to ff is 127.5, which comes out as 80 hex, or 128.
  for (const char* row : {"TextColor", "PressTextColor"})
    EXPECT_EQ(button->FindProperty(row)->Interpolation("0xff000000", "0xff0000ff", 0.5f), "0xff000080") << row;
  // LineGap does not blend: halfway from 0 to 8 it gives the end value 8, not 4.
  EXPECT_EQ(button->FindProperty("LineGap")->Interpolation("0", "8", 0.5f), "8");
}

TEST(LabelRows, AButtonsStateBrushesOutliveTheirGroup) {
  Glimmet::UISystem ui;
  ASSERT_NE(ui.CreateResourceGroup("Skin"), nullptr);
  ASSERT_NE(ui.CreateSolidColorBrush("Skin", "Face", Corvane::QuadColor(Corvane::Color(0xFF0000FFu))), nullptr);
  const RefPointer<Button> button = Make<Button>(ui, "Button");
  button->SetRenderSize(Corvane::Size(100, 40));
  // All four state rows name the same brush, so whichever one drawing or hit-testing picks has
  // lost its group.
  for (const char* row : {"NormalBrush", "CoverBrush", "PressBrush", "DisableBrush"})
    button->SetPropertyValue(row, "Skin.Face");
  ui.GetResourceGroup("Skin")->DestroyAllResource();
  // Still there to draw and to hit-test (ASan watches).
  EXPECT_NE(button->GetNormalBrush(), nullptr);
  button->Draw(1.0f, nullptr);
  EXPECT_TRUE(button->AlphaHitTest(Corvane::Vector2(50, 20)));
  EXPECT_NE(button->GetBackground(), nullptr);
}

TEST(LabelRows, AButtonsHitTestLeavesWhatItShowsAlone) {
  Glimmet::UISystem ui;
  ASSERT_NE(ui.CreateResourceGroup("Skin"), nullptr);
  const Corvane::QuadColor red(Corvane::Color(0xFF0000FFu));
  // Two brushes of the same colour give the same hit result, so only comparing pointers shows
  // which of them is in Background.
  Glimmet::Brush* face = ui.CreateSolidColorBrush("Skin", "Face", red);
  Glimmet::Brush* other = ui.CreateSolidColorBrush("Skin", "Other", red);
  ASSERT_TRUE(face && other);
  const RefPointer<Button> button = Make<Button>(ui, "Button");
  button->SetRenderSize(Corvane::Size(100, 40));
  button->SetNormalBrush(face);
  // Drawing is what copies the state's brush into Background; without this first draw there would
  // be nothing for the hit test to leave alone.
  button->Draw(1.0f, nullptr);
  ASSERT_EQ(button->GetBackground(), face);
  // A new state brush shows from the next redraw; hit-testing meanwhile
  // uses it but leaves Background as drawn.
  button->SetNormalBrush(other);
  EXPECT_TRUE(button->AlphaHitTest(Corvane::Vector2(50, 20)));
  EXPECT_EQ(button->GetBackground(), face);
  button->Draw(1.0f, nullptr);
  EXPECT_EQ(button->GetBackground(), other);
}

TEST(Label, EscapedLineFeedsAreStoredAsLineFeedsAndCompareAsPassedIn) {
  Glimmet::UISystem ui;
  const RefPointer<Label> label = Make<Label>(ui, "Label");
  label->SetRenderSize(Corvane::Size(200, 100));
  Log log;
  label->SubscribeEvent(Label::TextChangedEvent, {Glimmet::UIEventHandler(&log, &Log::OnEvent)});
  label->AddPropertyObserver(Glimmet::LabelProperty::Text, {UIPropertySet::Observer(&log, &Log::OnProperty)});

  // The C++ literal holds a backslash and an n, which SetText turns into one line feed, hence two
  // laid-out lines.
  label->SetText("a\\nb");
  EXPECT_EQ(label->GetText(), "a\nb");
  EXPECT_EQ(Lines(*label), (std::vector<std::u16string>{u"a", u"b"}));
  label->SetText("a\\nb");  // as passed in it differs from the stored form
  label->SetText("a\nb");   // the stored form itself
  // Three calls, two changes: the first two pass a backslash and an n, which never equals the
  // stored line feed, so both notify; the third equals it and is silent. For each change the
  // property observer runs before the event.
  EXPECT_EQ(log.seen, (std::vector<std::string>{"Text", "event a\nb", "Text", "event a\nb"}));

  log.seen.clear();
  // Only the mask's first character is used, once per code point: "abc" under "*#" is laid out as
  // "***".
  label->SetTextMask("*#");
  label->SetText("abc");
  EXPECT_EQ(Lines(*label), std::vector<std::u16string>{u"***"});
  EXPECT_EQ(label->GetText(), "abc");
  EXPECT_EQ(label->GetTextMask(), "*#");
  label->SetTextMask("");
  EXPECT_EQ(Lines(*label), std::vector<std::u16string>{u"abc"});
  // Setting and clearing the mask lays the text out again but is no change of Text, so only
  // SetText("abc") is logged.
  EXPECT_EQ(log.seen, (std::vector<std::string>{"Text", "event abc"}));
}

TEST(Label, AHandlerMayReleaseTheLabelOrSetItsTextAgain) {
  Glimmet::UISystem ui;
  struct Handler {
    RefPointer<Label> label;
    int calls = 0;
    void Release(UIEventArgs*) {
      ++calls;
      label.Reset();
    }
    void SetAgain(UIEventArgs*) {
      // The count stops the recursion: the inner SetText raises the event again, and that second
      // call sets nothing.
      if (++calls == 1) label->SetText("again");
    }
  };
  Handler releasing{Make<Label>(ui, "Label")};
  // The handler resets the only reference while SetText is running, so the call goes through a
  // plain pointer. After it the pointer dangles, and only the handler's count may be checked.
  Label* label = releasing.label.Get();
  label->SubscribeEvent(Label::TextChangedEvent, {Glimmet::UIEventHandler(&releasing, &Handler::Release)});
  label->SetText("gone");  // released by its handler mid-raise: ASan watches
  EXPECT_EQ(releasing.calls, 1);

  Handler reentering{Make<Label>(ui, "Label")};
  reentering.label->SubscribeEvent(Label::TextChangedEvent,
                                   {Glimmet::UIEventHandler(&reentering, &Handler::SetAgain)});
  reentering.label->SetText("first");
  // The outer SetText must not write "first" back once its handler has returned.
  EXPECT_EQ(reentering.label->GetText(), "again");
  EXPECT_EQ(reentering.calls, 2);
}

TEST(Label, ItsFontOutlivesTheFontGroupAndItsLayoutTheFontsGlyphs) {
  Glimmet::UISystem ui;
  Glimmet::IFont* sans = ui.CreateFreeTypeFont("sans", kDejaVu, 0, true, 16);
  ASSERT_NE(sans, nullptr);
  ASSERT_TRUE(sans->Load());
  const RefPointer<Label> label = Make<Label>(ui, "Label");
  label->SetRenderSize(Corvane::Size(200, 40));
  label->SetFont("sans");
  label->SetText("held");
  ASSERT_NE(label->GetFont(), nullptr);
  // The layout records the font it was made with, and its entries point at that font's glyphs,
  // which is why both must be checked when glyphs or fonts go away.
  ASSERT_EQ(label->GetTextLayout().m_pFont, label->GetFont());
  ASSERT_EQ(Lines(*label), std::vector<std::u16string>{u"held"});

  // The font manager drops every glyph (as a device reset does): the
  // layout is made again before it is drawn.
  const Glimmet::IFont* font = label->GetFont();
  Glimmet::FontManager::Instance()->ResetFont();
  label->Draw(1.0f, nullptr);
  ASSERT_EQ(Lines(*label), std::vector<std::u16string>{u"held"});
  // A layout kept from before the reset would hold the old glyph pointers; matching what the font
  // returns now shows it was rebuilt.
  for (const Glimmet::GlyphEntry& glyph : label->GetTextLayout().m_Lines[0].m_Glyphs)
    EXPECT_EQ(glyph.m_pGlyph, font->GetGlyph(glyph.m_CodePoint));

  // A script destroys every font: the label keeps its own, and draws
  // nothing it no longer has (ASan watches the glyphs).
  ui.DestroyAllFont();
  EXPECT_EQ(ui.FindFont("sans"), nullptr);
  EXPECT_EQ(label->GetPropertyValue("Font"), "sans");
  label->Draw(1.0f, nullptr);
  // An empty layout passes too; what this rules out is an entry pointing at a glyph the font no
  // longer gives out.
  for (const Glimmet::TextLine& line : label->GetTextLayout().m_Lines)
    for (const Glimmet::GlyphEntry& glyph : line.m_Glyphs) EXPECT_EQ(glyph.m_pGlyph, font->GetGlyph(glyph.m_CodePoint));
}

TEST(Label, ALabelMayOutliveTheUserInterfaceAndItsFonts) {
  RefPointer<Label> kept;
  {
    // The inner scope destroys the user interface while kept still holds the label, which in turn
    // holds its font.
    Glimmet::UISystem ui;
    Glimmet::IFont* sans = ui.CreateFreeTypeFont("sans", kDejaVu, 0, true, 16);
    ASSERT_NE(sans, nullptr);
    ASSERT_TRUE(sans->Load());
    kept = Make<Label>(ui, "Label");
    kept->SetRenderSize(Corvane::Size(100, 20));
    kept->SetFontObject(sans);
    kept->SetText("kept");
  }
  // Its font and the font's file go with it (ASan watches).
  EXPECT_EQ(kept->GetText(), "kept");
  kept.Reset();
}

TEST(Label, BombPulsesTheScaleAndComesBackToRestExactly) {
  Glimmet::UISystem ui;
  const RefPointer<Label> label = Make<Label>(ui, "Label");
  // The scale climbs for half the time and falls for the other half, so with factor 2 over one
  // second it peaks at 1.5, not 2.
  label->Bomb(2.0f, 1.0f);
  std::vector<float> scales;
  for (int step = 0; step < 6; ++step) {
    label->Update(0.25f);
    scales.push_back(label->GetScale().x);
  }
  // Quarter steps are exact in float, so plain equality works; the last two steps check that the
  // scale stays at rest.
  EXPECT_EQ(scales, (std::vector<float>{1.25f, 1.5f, 1.25f, 1.0f, 1.0f, 1.0f}));

  // Restarted halfway: the first rest scale stays.
  label->Bomb(2.0f, 1.0f);
  label->Update(0.5f);
  label->Bomb(3.0f, 1.0f);
  label->Update(0.5f);
  // Factor 3 after half a second gives 1 + 2 * 0.5 = 2. Had the restart taken the current 1.5 as
  // its rest scale, the result would be higher and the label would not return to 1.
  EXPECT_FLOAT_EQ(label->GetScale().x, 2.0f);
  label->Update(0.5f);
  EXPECT_EQ(label->GetScale().x, 1.0f);

  // No time to pulse in: back to rest at the next update.
  for (float time : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    label->Bomb(2.0f, time);
    // A zero step shows that ending such a pulse does not depend on elapsed time; NaN matters
    // because every ordered comparison with it is false.
    label->Update(0.0f);
    EXPECT_EQ(label->GetScale().x, 1.0f) << time;
    EXPECT_FALSE(label->HasFlag(Glimmet::Visual::FLAG_NEEDS_UPDATE)) << time;
  }
}

}  // namespace
