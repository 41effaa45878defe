// A button under input through the real desktop: which presses and
// releases make a click, a double click or nothing, with the desktop's
// click clock under the test's hand. A 100 x 40 button lies at (100, 100)
// on a 1024 x 768 desktop.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "GlimmetButton.h"
#include "GlimmetDesktop.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Glimmet::Button;
using Glimmet::Mouse;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;

// The click tracker's clock.
struct FakeClock {
  // Static because the tracker takes a plain function pointer, which carries no object. The value
  // therefore outlives each test, and SetUp has to reset it.
  static inline int64_t now = 0;
  static int64_t Read() { return now; }
};

class ButtonInput : public testing::Test {
 protected:
  void SetUp() override {
    FakeClock::now = 100000;
    Glimmet::MouseClickTrackerImpl::SetClock(&FakeClock::Read);
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_Button = static_cast<Button*>(m_UI.CreateControl("Button"));
    m_Button->SetSize(100, 40);
    m_Button->SetMargin(Corvane::Rect(100, 100, 0, 0));
    m_Desktop->AddChild(m_Button, true);
    m_Desktop->Update(0.0f);
    const Glimmet::UIEvent* events[] = {&Button::ClickEvent.Event(), &Button::DoubleClickEvent.Event(),
                                        &UIControl::MouseClickEvent.Event()};
    // Pairs by position: events[i] reports through m_Entries[i], so both lists must keep the same
    // order. The handlers hold addresses of the entries, which a fixed array never moves.
    for (size_t i = 0; i < m_Entries.size(); ++i)
      m_Button->SubscribeEvent(*events[i], {UIEventHandler(&m_Entries[i], &Entry::OnEvent)});
  }
  // The clock is set through a static call, so it would otherwise stay in place for later tests.
  void TearDown() override { Glimmet::MouseClickTrackerImpl::SetClock(nullptr); }

  struct Entry {
    // Shared by the three entries, so the log shows the order in which different events arrive.
    std::vector<std::string>* log;
    std::string name;
    void OnEvent(UIEventArgs*) { log->push_back(name); }
  };
  // Presses at (x, y), moves by (dx, dy) and releases; ms later the clock
  // has moved on.
  std::vector<std::string> Click(float x, float y, float dx, float dy, Mouse::MouseButton button = Mouse::LeftButton,
                                 int ms = 500) {
    m_Log.clear();
    m_Desktop->HandleMouseMove(x, y);
    m_Desktop->HandleMouseDown(button);
    m_Desktop->HandleMouseMove(x + dx, y + dy);
    m_Desktop->HandleMouseUp(button);
    // The clock stands still between press and release, so ms is exactly the gap between this
    // click and the next.
    FakeClock::now += ms;
    return m_Log;
  }

  // Declared first, hence destroyed last, after m_Desktop has let go of the desktop made from it.
  Glimmet::UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
  // Not an owner: it dangles once the desktop drops the last reference to the button.
  Button* m_Button = nullptr;
  std::vector<std::string> m_Log;
  std::array<Entry, 3> m_Entries{{{&m_Log, "Click"}, {&m_Log, "DoubleClick"}, {&m_Log, "MouseClick"}}};
};

using Events = std::vector<std::string>;

// With the press at x = 150, a release at 140 counts and one at 160 does not; y behaves alike.
// Each release point still lies on the button, so only the distance from the press decides.
TEST_F(ButtonInput, ALeftClickEndsInTheHalfOpenSquareAroundThePress) {
  struct Case {
    float dx, dy;
    Events events;
  } const cases[] = {
      {9, 0, {"MouseClick", "Click"}},
      {0, 9, {"MouseClick", "Click"}},
      {15, 0, {}},
      {-10, 0, {"MouseClick", "Click"}},
      {0, -10, {"MouseClick", "Click"}},
      {10, 0, {}},
      {0, 10, {}},
  };
  // The default 500 ms after each click keeps neighbouring cases from pairing into a double click.
  for (const Case& c : cases) EXPECT_EQ(Click(150, 120, c.dx, c.dy), c.events) << c.dx << ", " << c.dy;
  // The button's own square, where a click reaches it from elsewhere.
  m_Log.clear();
  // Exactly 10 right of the last press at (150, 120), so just outside the square: the direct call
  // below raises MouseClick without Click.
  m_Desktop->HandleMouseMove(160, 120);
  Glimmet::UIMouseButtonEventArgs args(m_Button);
  m_Button->OnMouseClick(args);
  EXPECT_EQ(m_Log, Events{"MouseClick"});
  EXPECT_EQ(m_Button->GetPressPoint(), Corvane::Vector2(150, 120));
  EXPECT_FALSE(m_Button->IsPressed());

  EXPECT_EQ(Click(150, 120, 0, 0, Mouse::RightButton), Events{"MouseClick"});
  m_Button->SetEnable(false, true);
  EXPECT_EQ(Click(150, 120, 0, 0), Events());
  // Only 100 ms pass before the next click, so a disabled button is also tried at double click
  // speed.
  EXPECT_EQ(Click(150, 120, 0, 0, Mouse::LeftButton, 100), Events());
  EXPECT_EQ(Click(150, 120, 0, 0), Events());
}

TEST_F(ButtonInput, TwoQuickClicksAreAClickAndADoubleClickAndAThirdStartsAnew) {
  // A gap of 330 ms still pairs with the next click, while 331 below no longer does.
  EXPECT_EQ(Click(150, 120, 0, 0, Mouse::LeftButton, 330), (Events{"MouseClick", "Click"}));
  EXPECT_EQ(Click(150, 120, 0, 0, Mouse::LeftButton, 100), Events{"DoubleClick"});
  // Comes just 100 ms after the second click, yet counts as a first one because the double click
  // used up the pair.
  EXPECT_EQ(Click(150, 120, 0, 0, Mouse::LeftButton, 331), (Events{"MouseClick", "Click"}));
  // Too slow for a double click.
  EXPECT_EQ(Click(150, 120, 0, 0), (Events{"MouseClick", "Click"}));
  EXPECT_EQ(Click(150, 120, 0, 0), (Events{"MouseClick", "Click"}));
}

TEST_F(ButtonInput, AClickHandlerMayDestroyTheButton) {
  struct Destroyer {
    Glimmet::Desktop* desktop;
    Button* button;
    int clicks = 0;
    void OnClick(UIEventArgs*) {
      ++clicks;
      // Runs while the button is still raising its own event, so the button must survive until
      // that call unwinds.
      desktop->RemoveChild(button);
    }
  } destroyer{m_Desktop.Get(), m_Button};
  m_Button->SubscribeEvent(Button::ClickEvent, {UIEventHandler(&destroyer, &Destroyer::OnClick)});
  // From here m_Button may dangle, so the checks ask only the destroyer and the desktop.
  Click(150, 120, 0, 0);
  EXPECT_EQ(destroyer.clicks, 1);
  EXPECT_EQ(m_Desktop->GetLogicChildrenCount(), 0);
}

}  // namespace
