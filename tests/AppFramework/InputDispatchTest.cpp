#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>

#include "FrameworkFixture.h"
#include "GlimmetDesktop.h"
#include "GlimmetTouch.h"

using namespace Corvane;

namespace {

class InputTest : public FrameworkTest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    MakeApp(true);
    AddReportingStep();
  }

  void AddReportingStep() {
    // One step that reports every touch it is offered.
    ASSERT_EQ(Run(R"(
      function Report(kind) return function(v, touch, event)
        local at = touch:LocationInView()
        rec(kind, touch.ID, at.x, at.y, event)
        return false
      end end
      Began, Moved, Ended = Report('began'), Report('moved'), Report('ended')
      local step = AppFramework.Instance():CreateScriptRenderStep('input')
      step:SetTouchBeganFunc(nil, 'Began')
      step:SetTouchMovedFunc(nil, 'Moved')
      step:SetTouchEndedFunc(nil, 'Ended')
    )"), "");
  }

  void Began(int id, float x, float y) { m_App->DispatchTouchBegan(1, &id, &x, &y); }
  void Clear() { ASSERT_EQ(Run("calls = {}"), ""); }
};

TEST_F(InputTest, TouchesCarryTheirSlotAndLocation) {
  Began(40, 100, 200);
  m_App->DispatchTouchMoved(110, 210, 40);
  m_App->DispatchTouchEnded(120, 220, 40);
  EXPECT_EQ(Calls(), "began,0,100,200,nil;moved,0,110,210,nil;ended,0,120,220,nil");
}

TEST_F(InputTest, SlotsAreTheLowestFreeOnesAndMinusOneBeyondSix) {
  const int ids[7] = {10, 11, 12, 13, 14, 15, 16};
  const float xs[7] = {0, 1, 2, 3, 4, 5, 6};
  const float ys[7] = {0};
  m_App->DispatchTouchBegan(7, ids, xs, ys);
  EXPECT_EQ(Calls(), "began,0,0,0,nil;began,1,1,0,nil;began,2,2,0,nil;began,3,3,0,nil;"
                     "began,4,4,0,nil;began,5,5,0,nil;began,-1,6,0,nil");
  Clear();
  // The seventh ends without freeing anything; the first frees slot 0,
  // which the next touch takes.
  m_App->DispatchTouchEnded(6, 0, 16);
  m_App->DispatchTouchEnded(0, 0, 10);
  Began(20, 9, 9);
  EXPECT_EQ(Calls(), "ended,-1,6,0,nil;ended,0,0,0,nil;began,0,9,9,nil");
  for (int id : {11, 12, 13, 14, 15, 20}) m_App->DispatchTouchEnded(0, 0, id);
}

TEST_F(InputTest, TouchesNotDownOrAlreadyDownAreNotDispatched) {
  Began(5, 1, 1);
  Clear();
  Began(5, 2, 2);                       // already down: keeps its slot, not offered
  m_App->DispatchTouchMoved(3, 3, 6);   // never went down
  m_App->DispatchTouchEnded(3, 3, 6);
  EXPECT_EQ(Calls(), "");
  m_App->DispatchTouchEnded(4, 4, 5);
  m_App->DispatchTouchEnded(4, 4, 5);
  EXPECT_EQ(Calls(), "ended,0,4,4,nil");
}

TEST_F(InputTest, ScriptsGetTheirOwnCopyOfATouch) {
  ASSERT_EQ(Run(R"(
    function Keep(v, touch) kept = touch return false end
    local step = AppFramework.Instance():CreateScriptRenderStep('keeper')
    step:SetTouchBeganFunc(nil, 'Keep')
  )"), "");
  Began(1, 30, 40);
  m_App->DispatchTouchEnded(50, 60, 1);
  // Read after the dispatch that handed it over has ended.
  EXPECT_EQ(Eval("kept.ID .. ' ' .. kept:LocationInView().x .. ' ' .. kept:PreviousLocationInView().y"), "0 30 40");
}

// A touch's previous location is where the same touch was at its previous
// dispatch: its press's point at the press itself, then each move's, so a
// map panned by the difference in the moved handler follows the finger.
// Two fingers keep their own, and a touch that goes down again starts anew.
TEST_F(InputTest, ATouchsPreviousLocationIsWhereItWasAtItsPreviousDispatch) {
  ASSERT_EQ(Run(R"(
    function Trail(kind) return function(v, touch)
      local p, q = touch:LocationInView(), touch:PreviousLocationInView()
      rec(kind, touch.ID, p.x, p.y, q.x, q.y)
      return true
    end end
    local step = AppFramework.Instance():CreateScriptRenderStep('trail')
    step:SetTouchBeganFunc(nil, 'TrailBegan')
    step:SetTouchMovedFunc(nil, 'TrailMoved')
    step:SetTouchEndedFunc(nil, 'TrailEnded')
    TrailBegan, TrailMoved, TrailEnded = Trail('began'), Trail('moved'), Trail('ended')
  )"), "");
  Began(7, 300, 200);
  m_App->DispatchTouchMoved(310, 205, 7);
  Began(8, 50, 60);  // a second finger between the first one's moves
  m_App->DispatchTouchMoved(55, 66, 8);
  m_App->DispatchTouchMoved(330, 215, 7);
  m_App->DispatchTouchMoved(9, 9, 99);  // no such touch: nothing, and nothing kept
  m_App->DispatchTouchEnded(331, 216, 7);
  m_App->DispatchTouchEnded(56, 67, 8);
  Began(7, 500, 400);  // down again: nothing of its last trail
  m_App->DispatchTouchEnded(501, 401, 7);
  EXPECT_EQ(Calls(),
            "began,0,300,200,300,200;moved,0,310,205,300,200;"
            "began,1,50,60,50,60;moved,1,55,66,50,60;"
            "moved,0,330,215,310,205;ended,0,331,216,330,215;ended,1,56,67,55,66;"
            "began,0,500,400,500,400;ended,0,501,401,500,400");
}

TEST_F(InputTest, SetTouchInfoKeepsThePreviousLocation) {
  Glimmet::Touch touch;
  touch.SetTouchInfo(3, 10, 20);
  touch.SetTouchInfo(3, 15, 25);
  EXPECT_EQ(touch.GetID(), 3);
  EXPECT_EQ(touch.LocationInView().x, 15);
  EXPECT_EQ(touch.LocationInView().y, 25);
  EXPECT_EQ(touch.PreviousLocationInView().x, 10);
  EXPECT_EQ(touch.PreviousLocationInView().y, 20);
}

TEST_F(InputTest, TypedTextReachesTheUserInterfaceAsUtf16Units) {
  struct Case {
    std::string text;
    int length;
    std::u16string units;
  };
  const Case cases[] = {
      {"a", 1, u"a"},
      {"abc", 2, u"ab"},                               // only the given length
      {std::string("ab\0cd", 5), 5, u"ab"},            // a zero byte ends the text
      {"\xE4\xB8\xAD\xE6\x96\x87", 6, u"\u4E2D\u6587"},  // CJK
      {"\xF0\x9F\x98\x80", 4, u"\xD83D\xDE00"},       // beyond the BMP: a surrogate pair
      {"ok\xFF" "ab", 5, u"ok\uFFFDab"},              // a broken byte is U+FFFD, as in a paste
      {"x", 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_UI->m_Chars.clear();
    m_App->DispatchInsertText(c.text.data(), c.length);
    EXPECT_EQ(m_UI->m_Chars, c.units);
  }
  m_App->DispatchInsertText(nullptr, 3);
  ASSERT_EQ(Run("AppFramework.Instance():DispatchInsertText('hey', 2)"), "");
  EXPECT_EQ(m_UI->m_Chars, u"he");
}

TEST_F(InputTest, DeleteBackwardIsAPressAndReleaseOfBackspace) {
  ASSERT_EQ(Run("AppFramework.Instance():DispatchDeleteBackward()"), "");
  ASSERT_EQ(m_UI->m_Keys.size(), 2u);
  EXPECT_TRUE(m_UI->m_Keys[0].down);
  EXPECT_FALSE(m_UI->m_Keys[1].down);
  for (const auto& key : m_UI->m_Keys) {
    EXPECT_EQ(key.scan, 0xCCCCCCCCu);
    EXPECT_EQ(key.key, 8u);
  }
}

class FocusTest : public FrameworkTest::Fixture {};

class KeyboardControl : public Glimmet::UIControl {
 public:
  explicit KeyboardControl(bool takesKeys) {
    if (takesKeys) SetFocusable(true);
  }
};

TEST_F(FocusTest, FocusOnKeyboardControlsOfTheShownDesktopTogglesTheKeyboard) {
  // Init subscribes the focus handlers.
  MakeAppWithWindow(true);
  if (IsSkipped()) return;
  Corvane::RefPointer<Glimmet::Desktop> desktop(new Glimmet::Desktop());
  Corvane::RefPointer<Glimmet::UIControl> field(new KeyboardControl(true));
  Corvane::RefPointer<Glimmet::UIControl> label(new KeyboardControl(false));
  Corvane::RefPointer<Glimmet::UIControl> elsewhere(new KeyboardControl(true));
  desktop->AddChild(field.Get(), true);
  desktop->AddChild(label.Get(), true);
  m_UI->SetActiveDesktop(desktop.Get());

  desktop->SetKeyFocusControl(label.Get());      // takes no keys
  desktop->SetKeyFocusControl(elsewhere.Get());  // not on the desktop shown
  EXPECT_TRUE(m_App->m_Keyboard.empty());
  desktop->SetKeyFocusControl(field.Get());
  EXPECT_EQ(m_App->m_Keyboard, std::vector<bool>({true}));

  // Esc: the focus goes away, and the keyboard with it.
  m_App->StopInput();
  EXPECT_EQ(desktop->GetKeyFocusControl(), nullptr);
  EXPECT_EQ(m_App->m_Keyboard, std::vector<bool>({true, false}));
  m_UI->SetActiveDesktop(nullptr);
  m_App->StopInput();
}

TEST_F(InputTest, BackAndMenuCallTheirGlobalsAndLogTheirErrors) {
  ASSERT_EQ(Run(R"(
    function OnBackClicked() rec('back') end
    function OnMenuClicked() error('menu is broken') end
  )"), "");
  m_App->OnBackClicked();
  m_App->OnMenuClicked();
  m_App->OnBackClicked();
  EXPECT_EQ(Calls(), "back;back");
  ASSERT_EQ(m_App->m_Logs.size(), 1u);
  EXPECT_NE(m_App->m_Logs[0].find("menu is broken"), std::string::npos);
  // A non-text error value gives no line.
  ASSERT_EQ(Run("function OnMenuClicked() error({}) end"), "");
  m_App->OnMenuClicked();
  EXPECT_EQ(m_App->m_Logs.size(), 2u);
}

TEST_F(InputTest, Utf8WidthsCountWideCharactersAtTheirWidth) {
  const std::string mixed = "ab\xE4\xB8\xAD" "c\xE6\x96\x87";  // 3 ASCII, 2 CJK
  EXPECT_EQ(m_App->GetStringLengthOfUtf8(mixed, 2.0f), 7);
  EXPECT_EQ(m_App->GetStringLengthOfUtf8(mixed, 1.5f), 6);
  EXPECT_EQ(m_App->GetStringLengthOfUtf8("", 2.0f), 0);
  // A stray continuation byte counts 1; a lead byte cut off at the end
  // counts as a wide character and reads nothing past the text.
  EXPECT_EQ(m_App->GetStringLengthOfUtf8("a\x80", 2.0f), 2);
  EXPECT_EQ(m_App->GetStringLengthOfUtf8("a\xE4", 2.0f), 3);
  EXPECT_EQ(m_App->GetStringLengthOfUtf8("\xFF", 2.0f), 2);
  // The script's width is any number: the sum is held to the int range,
  // one that is no number is 0.
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float wide;
    int length;
  } widths[] = {{inf, INT_MAX}, {-inf, INT_MIN}, {std::numeric_limits<float>::quiet_NaN(), 0}, {3e9f, INT_MAX},
                {-3e9f, INT_MIN}};
  for (const auto& w : widths) EXPECT_EQ(m_App->GetStringLengthOfUtf8(mixed, w.wide), w.length) << w.wide;

  EXPECT_EQ(m_App->SubStringLengthOfUtf8("abcdef", 3, 2.0f), "ab");
  EXPECT_EQ(m_App->SubStringLengthOfUtf8("abcdef", 10, 2.0f), "");
  EXPECT_EQ(m_App->SubStringLengthOfUtf8(mixed, 4, 2.0f), "ab");
  EXPECT_EQ(m_App->SubStringLengthOfUtf8(mixed, 5, 2.0f), "ab\xE4\xB8\xAD");
  EXPECT_EQ(m_App->SubStringLengthOfUtf8("a\xE4", 2, 2.0f), "a");
  EXPECT_EQ(Eval("AppFramework.Instance():SubStringLengthOfUtf8('abcdef', 3, 1)"), "ab");
  EXPECT_EQ(Eval("AppFramework.Instance():GetStringLengthOfUtf8('abc', 1)"), "3");
}

}  // namespace
