// Menus through the real desktop: roles by placement, a bar's header
// opening its sub-menu and a leaf's click becoming the menu's ClickEvent
// and a close, the bar's rows and the pop-up's column, where a pop-up and a
// sub-menu open against the desktop's edges, the sub-item stack's width,
// the inner stack in layout files, and handlers that destroy the menu. The
// desktop is 1024 x 768.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "CorvaneException.h"
#include "GlimmetComboBox.h"
#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetMenu.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetStackPanel.h"
#include "GlimmetUISystem.h"
#include "TestSupport.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;
using Glimmet::DockType;
using Glimmet::ItemDirection;
using Glimmet::Menu;
using Glimmet::MenuBase;
using Glimmet::MenuItem;
using Glimmet::MenuItemRole;
using Glimmet::Mouse;
using Glimmet::PopupMenu;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UIMenuItemClickEventArgs;

// The window messages of the left button (the MK_ bit of the held button
// in the press).
constexpr uint32_t kMouseMove = 0x0200, kLeftButtonDown = 0x0201, kLeftButtonUp = 0x0202;
constexpr uint32_t kLeftButtonHeld = 1;

struct FakeClock {
  static inline int64_t now = 0;
  static int64_t Read() { return now; }
};

// Each menu click as "menu:item" by name ("-" for no item).
struct ClickLog {
  std::vector<std::string> seen;
  void OnClick(UIEventArgs* args) {
    auto* click = static_cast<UIMenuItemClickEventArgs*>(args);
    seen.push_back(click->m_pMenu->GetName() + ":" + (click->m_pMenuItem ? click->m_pMenuItem->GetName() : "-"));
  }
};

class Menus : public testing::Test {
 protected:
  void SetUp() override {
    FakeClock::now = 100000;
    Glimmet::MouseClickTrackerImpl::SetClock(&FakeClock::Read);
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_UI.SetActiveDesktop(m_Desktop.Get());
  }
  void TearDown() override {
    m_UI.SetActiveDesktop(nullptr);
    Glimmet::MouseClickTrackerImpl::SetClock(nullptr);
  }

  template <class Control = UIControl>
  Control* Make(const char* type, const char* name, float width, float height) {
    auto* control = static_cast<Control*>(m_UI.CreateControl(type));
    control->SetName(name);
    control->SetSize(width, height);
    return control;
  }
  MenuItem* Item(const char* name, float width = 100, float height = 25) {
    return Make<MenuItem>("MenuItem", name, width, height);
  }
  // A bar along the top: "File" (opening down) with "Open" and "Save",
  // and "Edit" with "Undo".
  Menu* MakeBar() {
    auto* bar = Make<Menu>("Menu", "bar", 400, 30);
    MenuItem* file = Item("File", 80, 30);
    file->SetItemDirection(ItemDirection::Down);
    bar->AddChild(file, true);
    file->AddChild(Item("Open"), true);
    file->AddChild(Item("Save"), true);
    MenuItem* edit = Item("Edit", 80, 30);
    bar->AddChild(edit, true);
    edit->AddChild(Item("Undo"), true);
    m_Desktop->AddChild(bar, true);
    Settle();
    return bar;
  }
  // A bar of four headers 60 wide, 65 apart, under `parent`; each opens a
  // sub-menu of one item 100 wide on its right.
  Menu* MakeRow(UIControl* parent) {
    auto* bar = Make<Menu>("Menu", "row", 300, 20);
    for (const char* name : {"H1", "H2", "H3", "H4"}) {
      MenuItem* header = Item(name, 60, 20);
      bar->AddChild(header, true);
      header->AddChild(Item("Sub", 100, 20), true);
    }
    parent->AddChild(bar, true);
    Settle(Glimmet::Desktop::Of(parent));
    return bar;
  }
  static MenuItem* Header(Menu* bar, int i) { return static_cast<MenuItem*>(bar->GetLogicChild(i)); }
  // A panel to press outside the menus: a press on the bare desktop moves
  // no focus.
  void AddGround() {
    UIControl* ground = Make("Panel", "ground", 400, 200);
    ground->SetMargin(Rect(500, 400, 0, 0));
    m_Desktop->AddChild(ground, true);
    Settle();
  }
  void Settle(Glimmet::Desktop* desktop = nullptr) {
    for (int i = 0; i < 3; ++i) (desktop ? desktop : m_Desktop.Get())->Update(0.0f);
  }
  void Click(const Vector2& at, Mouse::MouseButton button = Mouse::LeftButton, Glimmet::Desktop* desktop = nullptr) {
    Glimmet::Desktop& on = desktop ? *desktop : *m_Desktop;
    on.HandleMouseMove(at.x, at.y);
    on.HandleMouseDown(button);
    on.HandleMouseUp(button);
    FakeClock::now += 500;
    Settle(&on);
  }
  // A left click as the shell hands it on: the window messages of the
  // move, the press and the release, at a desktop point.
  void UserClick(const Vector2& at) {
    const uint32_t place = uint32_t(at.y) << 16 | uint32_t(at.x);
    m_UI.HandleMessage(kMouseMove, 0, place);
    m_UI.HandleMessage(kLeftButtonDown, kLeftButtonHeld, place);
    m_UI.HandleMessage(kLeftButtonUp, 0, place);
    FakeClock::now += 500;
    Settle();
  }
  // A frame of the desktop drawn.
  void Frame() { m_Desktop->Render(1.0f); }
  static Vector2 Centre(UIControl* control) {
    const Size& size = control->GetRenderSize();
    return control->GetAbsTransform().TransformPoint(Vector2(size.width / 2, size.height / 2));
  }
  static bool Open(MenuItem* item) { return item->GetInnerStackPanel()->IsVisible(); }

  Glimmet::UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
};

TEST_F(Menus, RolesFollowWhereAnItemIsPut) {
  Menu* bar = MakeBar();
  auto* file = static_cast<MenuItem*>(bar->GetLogicChildByName("File"));
  auto* open = static_cast<MenuItem*>(file->GetLogicChildByName("Open"));
  EXPECT_EQ(file->GetRole(), MenuItemRole::TopLevelHeader);
  EXPECT_EQ(open->GetRole(), MenuItemRole::TopLevelItem);
  // A top header stays one without items.
  file->RemoveAllChildren();
  EXPECT_EQ(file->GetRole(), MenuItemRole::TopLevelHeader);

  auto* popup = Make<PopupMenu>("PopupMenu", "popup", 120, 0);
  m_Desktop->AddChild(popup, true);
  MenuItem* copy = Item("Copy");
  popup->AddChild(copy, true);
  EXPECT_EQ(copy->GetRole(), MenuItemRole::SubMenuItem);
  MenuItem* plain = Item("Plain");
  copy->AddChild(plain, true);
  EXPECT_EQ(copy->GetRole(), MenuItemRole::SubMenuHeader);
  EXPECT_EQ(plain->GetRole(), MenuItemRole::SubMenuItem);
  // The items are logic children of the item and shown in its stack only.
  EXPECT_EQ(copy->GetLogicChildrenCount(), 1);
  EXPECT_EQ(plain->GetVisualParent(), copy->GetInnerStackPanel());
  copy->RemoveChild(plain);
  EXPECT_EQ(copy->GetRole(), MenuItemRole::SubMenuItem);
  EXPECT_EQ(copy->GetInnerStackPanel()->GetVisualChildrenCount(), 0);
}

// An item given its items before it joins a pop-up menu (or another item,
// or by a clone of the menu) joins as a header, and its sub-menu opens.
TEST_F(Menus, AnItemThatHoldsItemsJoinsAsAHeaderWhereverItIsPut) {
  auto* popup = Make<PopupMenu>("PopupMenu", "popup", 120, 0);
  m_Desktop->AddChild(popup, true);
  MenuItem* edit = Item("Edit");
  MenuItem* undo = Item("Undo");
  edit->AddChild(undo, true);
  MenuItem* more = Item("More");
  more->AddChild(Item("Redo"), true);
  undo->AddChild(more, true);
  popup->AddChild(edit, true);
  EXPECT_EQ(edit->GetRole(), MenuItemRole::SubMenuHeader);
  EXPECT_EQ(undo->GetRole(), MenuItemRole::SubMenuHeader);
  EXPECT_EQ(more->GetRole(), MenuItemRole::SubMenuHeader);
  EXPECT_EQ(static_cast<MenuItem*>(more->GetLogicChild(0))->GetRole(), MenuItemRole::SubMenuItem);
  const RefPointer<PopupMenu> clone(static_cast<PopupMenu*>(popup->Clone()));
  ASSERT_TRUE(clone);
  EXPECT_EQ(static_cast<MenuItem*>(clone->GetLogicChild(0))->GetRole(), MenuItemRole::SubMenuHeader);

  UIControl* target = Make("Panel", "target", 50, 20);
  target->SetMargin(Rect(100, 100, 0, 0));
  m_Desktop->AddChild(target, true);
  Settle();
  popup->Show(target);
  Settle();
  Click(Centre(edit));
  EXPECT_TRUE(Open(edit));
}

TEST_F(Menus, ALeafClickIsTheMenusClickAndClosesTheSubMenusButNotTheBar) {
  Menu* bar = MakeBar();
  ClickLog log;
  bar->SubscribeEvent(MenuBase::ClickEvent, {UIEventHandler(&log, &ClickLog::OnClick)});
  auto* file = static_cast<MenuItem*>(bar->GetLogicChildByName("File"));
  auto* edit = static_cast<MenuItem*>(bar->GetLogicChildByName("Edit"));
  auto* open = static_cast<MenuItem*>(file->GetLogicChildByName("Open"));
  struct Counter {
    int count = 0;
    void OnEvent(UIEventArgs*) { ++count; }
  } leafClicks;
  open->SubscribeEvent(Glimmet::Button::ClickEvent, {UIEventHandler(&leafClicks, &Counter::OnEvent)});

  EXPECT_FALSE(Open(file));
  Click(Centre(file), Mouse::RightButton);
  EXPECT_FALSE(Open(file));
  Click(Centre(file));
  ASSERT_TRUE(Open(file));
  // Down: one pixel under the item.
  EXPECT_EQ(file->GetInnerStackPanel()->GetAbsTranslate(), Vector2(0, 31));
  // Opening a header leaves its sibling's sub-menu as it is.
  Click(Centre(edit));
  EXPECT_TRUE(Open(file));
  EXPECT_TRUE(Open(edit));

  // A press on a disabled item takes the focus off the bar, which closes
  // the sub-menus.
  open->SetEnable(false, true);
  Click(Centre(open));
  EXPECT_EQ(log.seen.size(), 0u);
  EXPECT_FALSE(Open(file));
  open->SetEnable(true, true);
  Click(Centre(file));
  Click(Centre(edit));
  Click(Centre(open));
  EXPECT_EQ(log.seen, std::vector<std::string>{"bar:Open"});
  EXPECT_EQ(leafClicks.count, 1);
  EXPECT_FALSE(Open(file));
  EXPECT_FALSE(Open(edit));
  EXPECT_TRUE(bar->IsVisible());

  // A click routed up from a control that is no MenuItem names no item.
  auto* plain = static_cast<Glimmet::Button*>(m_UI.CreateControl("Button"));
  bar->AddChild(plain, true);
  Glimmet::UIControlEventArgs routed(plain);
  UIControl::RaiseRoutedEvent(plain, Glimmet::Button::ClickEvent, &routed);
  EXPECT_EQ(log.seen.back(), "bar:-");

  // The focus leaving the bar closes what is open.
  AddGround();
  Click(Centre(file));
  ASSERT_TRUE(Open(file));
  Click(Vector2(700, 500));
  EXPECT_FALSE(Open(file));
}

// Inside its bar an open sub-menu keeps the tree's order: one opening on
// its header's right lies under the next header. One click on that header
// opens its own sub-menu (the first stays open), and of the first sub-menu
// only the part that shows takes clicks.
TEST_F(Menus, OneClickOnTheNextHeaderOpensItsSubMenuWhereverTheFirstOneOpened) {
  for (const ItemDirection::TYPE direction : {ItemDirection::Auto, ItemDirection::Down}) {
    RefPointer<Menu> bar(Make<Menu>("Menu", "bar", 400, 30));
    MenuItem* first = Item("First", 80, 30);
    MenuItem* second = Item("Second", 80, 30);
    for (MenuItem* header : {first, second}) {
      header->SetItemDirection(direction);
      bar->AddChild(header, true);
    }
    MenuItem* one = Item("One");
    first->AddChild(one, true);
    second->AddChild(Item("Two"), true);
    m_Desktop->AddChild(bar.Get(), true);
    Settle();
    ClickLog log;
    bar->SubscribeEvent(MenuBase::ClickEvent, {UIEventHandler(&log, &ClickLog::OnClick)});

    UserClick(Centre(first));
    ASSERT_TRUE(Open(first)) << direction;
    UserClick(Centre(second));
    EXPECT_TRUE(Open(second)) << direction;
    EXPECT_TRUE(Open(first)) << direction;
    EXPECT_TRUE(m_Desktop->IsPopupOpen(second->GetInnerStackPanel())) << direction;
    EXPECT_EQ(log.seen, std::vector<std::string>{}) << direction;
    Frame();
    EXPECT_EQ(m_Desktop->PickVisualControl(Centre(second).x, Centre(second).y), second) << direction;
    // Left of the second header, One shows.
    UserClick(Vector2(83, Centre(one).y));
    EXPECT_EQ(log.seen, std::vector<std::string>{"bar:One"}) << direction;
    EXPECT_FALSE(Open(first)) << direction;
    EXPECT_FALSE(Open(second)) << direction;
    m_Desktop->RemoveChild(bar.Get());
  }
}

// Open sub-menus and pop-up menus are their desktop's pop-ups: hit before
// the controls added after their menus, and closed by a press on the bare
// desktop as by one on a control outside them.
TEST_F(Menus, OpenMenusTakeThePressesOverLaterSiblingsAndAPressOnTheBareDesktopClosesThem) {
  Menu* bar = MakeBar();
  ClickLog log;
  bar->SubscribeEvent(MenuBase::ClickEvent, {UIEventHandler(&log, &ClickLog::OnClick)});
  auto* file = static_cast<MenuItem*>(bar->GetLogicChildByName("File"));
  auto* open = static_cast<MenuItem*>(file->GetLogicChildByName("Open"));
  // Over where File's sub-menu opens.
  UIControl* cover = Make("Panel", "cover", 300, 200);
  cover->SetMargin(Rect(0, 20, 0, 0));
  m_Desktop->AddChild(cover, true);
  Settle();
  Click(Centre(file));
  ASSERT_TRUE(Open(file));
  EXPECT_EQ(m_Desktop->PickVisualControl(Centre(open).x, Centre(open).y), open);
  Click(Centre(open));
  EXPECT_EQ(log.seen, std::vector<std::string>{"bar:Open"});
  EXPECT_FALSE(Open(file));
  Click(Centre(file));
  ASSERT_TRUE(Open(file));
  Click(Vector2(900, 700));
  EXPECT_FALSE(Open(file));
  EXPECT_TRUE(bar->IsVisible());

  auto* popup = Make<PopupMenu>("PopupMenu", "popup", 100, 0);
  m_Desktop->AddChild(popup, true);
  popup->AddChild(Item("Cut", 100, 25), true);
  popup->SubscribeEvent(MenuBase::ClickEvent, {UIEventHandler(&log, &ClickLog::OnClick)});
  UIControl* below = Make("Panel", "below", 300, 300);
  below->SetMargin(Rect(300, 300, 0, 0));
  m_Desktop->AddChild(below, true);
  Settle();
  for (const bool onItem : {true, false}) {
    // Shown, then moved over `below`, which was added after it.
    popup->Show(cover);
    popup->SetTranslateVector(Vector2(320, 320));
    Settle();
    ASSERT_TRUE(popup->IsVisible());
    UIControl* cut = popup->GetLogicChild(0);
    Click(onItem ? Centre(cut) : Vector2(900, 100));
    EXPECT_FALSE(popup->IsVisible()) << onItem;
  }
  EXPECT_EQ(log.seen.back(), "popup:Cut");
}

// A bar with a sub-menu open, or a pop-up menu shown, taken off the desktop
// and put back. Once a frame was drawn without it, the menu is closed; put
// back before that, it is still the desktop's pop-up, which a press on the
// bare desktop closes.
TEST_F(Menus, AnOpenMenuWhoseControlLeavesTheDesktopForAFrameCloses) {
  Menu* bar = MakeBar();
  auto* file = static_cast<MenuItem*>(bar->GetLogicChildByName("File"));
  auto* popup = Make<PopupMenu>("PopupMenu", "popup", 100, 0);
  popup->SetVisibility(Glimmet::Visibility::Hidden);
  popup->AddChild(Item("Cut", 100, 25), true);
  m_Desktop->AddChild(popup, true);
  UIControl* target = Make("Panel", "target", 50, 20);
  target->SetMargin(Rect(300, 300, 0, 0));
  m_Desktop->AddChild(target, true);
  Settle();
  for (const bool frame : {false, true}) {
    for (UIControl* moved : {static_cast<UIControl*>(bar), static_cast<UIControl*>(popup)}) {
      UIControl* shown = moved == bar ? static_cast<UIControl*>(file->GetInnerStackPanel()) : popup;
      if (moved == bar) UserClick(Centre(file));
      else popup->Show(target);
      Settle();
      ASSERT_TRUE(m_Desktop->IsPopupOpen(shown)) << moved->GetName();
      const RefPointer<UIControl> keep(moved);
      m_Desktop->RemoveChild(moved);
      if (frame) Frame();
      m_Desktop->AddChild(moved, true);
      Settle();
      EXPECT_EQ(shown->IsVisible(), !frame) << moved->GetName() << frame;
      EXPECT_EQ(m_Desktop->IsPopupOpen(shown), !frame) << moved->GetName() << frame;
      UserClick(Vector2(900, 700));
      EXPECT_FALSE(shown->IsVisible()) << moved->GetName() << frame;
    }
  }
}

// A bar in a clipping panel with its first sub-menu open on its header's
// right: the later headers lie over that sub-menu inside the panel, but
// what the panel clips away of them takes no press; of the sub-menu, which
// leaves the panel's clip, the part beyond the panel does.
TEST_F(Menus, ABarsLaterHeadersKeepTheirPanelsClipWhileASubMenuIsOpen) {
  UIControl* panel = Make("Panel", "panel", 140, 20);
  panel->SetClip(true);
  panel->SetMargin(Rect(20, 20, 0, 0));
  m_Desktop->AddChild(panel, true);
  Menu* bar = MakeRow(panel);
  // The headers from 20, 85, 150 and 215 across, the panel to 160.
  ASSERT_EQ(Header(bar, 3)->GetAbsTranslate(), Vector2(215, 20));
  Click(Centre(Header(bar, 0)));
  ASSERT_TRUE(Open(Header(bar, 0)));
  // The sub-menu from 81 to 181.
  const UIControl* sub = Header(bar, 0)->GetLogicChild(0);
  const struct {
    float x;
    const Glimmet::Visual* hit;
  } cases[] = {
      {100, Header(bar, 1)},    // the next header, over the sub-menu
      {155, Header(bar, 2)},    // what the panel shows of H3
      {170, sub},               // H3 clipped away: the sub-menu under it
      {200, m_Desktop.Get()},   // H3 beyond the panel and the sub-menu
      {240, m_Desktop.Get()},   // H4
  };
  for (const auto& c : cases) {
    const Glimmet::Visual* hit = m_Desktop->PickVisualControl(c.x, 30);
    EXPECT_TRUE(hit == c.hit || (c.hit != m_Desktop.Get() && c.hit->IsVisualChildRecursive(hit))) << c.x;
  }
  // A press where H4 lies beyond the panel is one on the bare desktop.
  Click(Vector2(240, 30));
  EXPECT_FALSE(Open(Header(bar, 3)));
  EXPECT_FALSE(Open(Header(bar, 0)));
}

// A bar moved to another desktop with a sub-menu open: that desktop's
// first frame closes the sub-menu, as a frame of the desktop it left
// would, and leaves no header marked as the old desktop's to draw. There
// the bar's headers open their sub-menus again.
TEST_F(Menus, ABarMovedToAnotherDesktopWithASubMenuOpenKeepsNothingOfTheOldOne) {
  const RefPointer<Menu> bar(MakeRow(m_Desktop.Get()));
  Click(Centre(Header(bar.Get(), 0)));
  ASSERT_TRUE(Open(Header(bar.Get(), 0)));
  ASSERT_TRUE(Header(bar.Get(), 1)->IsLifted());
  const RefPointer<Glimmet::Desktop> next(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
  next->SetSize(1024, 768);
  m_Desktop->RemoveChild(bar.Get());
  next->AddChild(bar.Get(), true);
  m_UI.SetActiveDesktop(next.Get());
  Settle(next.Get());
  next->Render(1.0f);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Header(bar.Get(), i)->IsLifted()) << i;
  EXPECT_FALSE(Open(Header(bar.Get(), 0)));
  EXPECT_FALSE(m_Desktop->IsPopupOpen(Header(bar.Get(), 0)->GetInnerStackPanel()));
  Click(Centre(Header(bar.Get(), 2)), Mouse::LeftButton, next.Get());
  EXPECT_TRUE(next->IsPopupOpen(Header(bar.Get(), 2)->GetInnerStackPanel()));
  EXPECT_TRUE(Header(bar.Get(), 3)->IsLifted());
  Click(Vector2(900, 700), Mouse::LeftButton, next.Get());
  EXPECT_FALSE(Open(Header(bar.Get(), 2)));
}

// A bar taken to another desktop with a sub-menu open, opened there and
// brought back before either desktop drew a frame: its first desktop has
// the sub-menu open again, and the frame there, which closes it on the
// desktop it left, leaves the marks the first desktop gave its pop-up and
// later headers, so that they draw above the rest and outside the clips.
TEST_F(Menus, ABarBroughtBackBeforeAFrameKeepsItsDesktopsMarks) {
  const RefPointer<Menu> bar(MakeRow(m_Desktop.Get()));
  MenuItem* first = Header(bar.Get(), 0);
  UIControl* sub = first->GetInnerStackPanel();
  Click(Centre(first));
  ASSERT_TRUE(m_Desktop->IsPopupOpen(sub));
  const RefPointer<Glimmet::Desktop> next(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
  next->SetSize(1024, 768);
  m_Desktop->RemoveChild(bar.Get());
  next->AddChild(bar.Get(), true);
  Settle(next.Get());
  Click(Centre(first), Mouse::LeftButton, next.Get());
  ASSERT_TRUE(next->IsPopupOpen(sub));
  next->RemoveChild(bar.Get());
  m_Desktop->AddChild(bar.Get(), true);
  Settle();
  Frame();
  EXPECT_TRUE(m_Desktop->IsPopupOpen(sub));
  EXPECT_FALSE(next->IsPopupOpen(sub));
  EXPECT_TRUE(sub->IsLifted());
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(Header(bar.Get(), i)->IsLifted()) << i;
  Click(Vector2(900, 700));
  EXPECT_FALSE(Open(first));
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(Header(bar.Get(), i)->IsLifted()) << i;
}

// A desktop destroyed with a pop-up open (a sub-menu, a combo box's list,
// a pop-up menu) closes it, as taking its control off the desktop does:
// put on the next desktop, it does not show there unknown to it. Both for
// a desktop of the interface's list and for one only its holder knew.
TEST_F(Menus, ADesktopDestroyedWithAPopupOpenClosesIt) {
  enum Kind { kSubMenu, kList, kPopupMenu };
  for (const Kind kind : {kSubMenu, kList, kPopupMenu}) {
    for (const bool listed : {true, false}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << (listed ? ", listed" : ", unlisted"));
      RefPointer<Glimmet::Desktop> old(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
      old->SetSize(1024, 768);
      if (listed) m_UI.AddDesktop(old.Get());
      m_UI.SetActiveDesktop(old.Get());
      RefPointer<UIControl> control;
      UIControl* shown = nullptr;
      if (kind == kSubMenu) {
        Menu* bar = MakeRow(old.Get());
        control = bar;
        Click(Centre(Header(bar, 0)), Mouse::LeftButton, old.Get());
        shown = Header(bar, 0)->GetInnerStackPanel();
      } else if (kind == kList) {
        auto* box = Make<Glimmet::ComboBox>("ComboBox", "box", 200, 30);
        control = box;
        box->GetInnerButton()->SetSize(30, 30);
        box->GetInnerScrollablePanel()->SetSize(200, 60);
        box->AddChild(Make("Label", "item", 200, 30), true);
        old->AddChild(box, true);
        Settle(old.Get());
        Click(Centre(box->GetInnerButton()), Mouse::LeftButton, old.Get());
        shown = box->GetInnerScrollablePanel();
      } else {
        auto* popup = Make<PopupMenu>("PopupMenu", "popup", 100, 0);
        control = popup;
        popup->AddChild(Item("Cut", 100, 25), true);
        old->AddChild(popup, true);
        UIControl* target = Make("Panel", "target", 50, 20);
        old->AddChild(target, true);
        Settle(old.Get());
        popup->Show(target);
        shown = popup;
      }
      ASSERT_TRUE(old->IsPopupOpen(shown));
      m_UI.SetActiveDesktop(m_Desktop.Get());
      const Glimmet::WatchedPointer<Glimmet::Desktop> gone(old.Get());
      if (listed) m_UI.DestroyControl(old.Get());
      old.Reset();
      ASSERT_EQ(gone.Get(), nullptr);
      EXPECT_FALSE(shown->IsVisible());
      if (UIControl* parent = control->GetLogicParent()) parent->RemoveChild(control.Get());
      m_Desktop->AddChild(control.Get(), true);
      Settle();
      Frame();
      EXPECT_FALSE(shown->IsVisible());
      if (kind == kSubMenu) {
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(Header(static_cast<Menu*>(control.Get()), i)->IsLifted()) << i;
      }
      m_Desktop->RemoveChild(control.Get());
    }
  }
}

// A header holding the focus taken out of its bar takes the focus off the
// bar: when the focus next moves (a pop-up menu shown) or at the next
// frame, the header and the bar lose it, and the bar closes its sub-menus.
// A panel holding the focus made modal, so moved within the desktop, keeps
// it.
TEST_F(Menus, AFocusedHeaderTakenOutOfItsBarTakesTheFocusOffTheBar) {
  struct Counter {
    int count = 0;
    void OnEvent(UIEventArgs*) { ++count; }
  };
  auto* popup = Make<PopupMenu>("PopupMenu", "popup", 100, 0);
  popup->SetVisibility(Glimmet::Visibility::Hidden);
  popup->AddChild(Item("Cut", 100, 25), true);
  m_Desktop->AddChild(popup, true);
  UIControl* target = Make("Panel", "target", 50, 20);
  target->SetMargin(Rect(300, 300, 0, 0));
  m_Desktop->AddChild(target, true);
  for (const bool frame : {false, true}) {
    const RefPointer<Menu> bar(MakeRow(m_Desktop.Get()));
    const RefPointer<MenuItem> third(Header(bar.Get(), 2));
    Counter lost;
    third->SubscribeEvent(UIControl::LostFocusEvent, {UIEventHandler(&lost, &Counter::OnEvent)});
    for (int i = 0; i < 3; ++i) Click(Centre(Header(bar.Get(), i)));
    ASSERT_TRUE(Open(Header(bar.Get(), 0)) && Open(Header(bar.Get(), 1))) << frame;
    ASSERT_EQ(m_Desktop->GetFocusControl(), third.Get()) << frame;
    bar->RemoveChild(third.Get());
    if (frame) Frame();
    else popup->Show(target);
    EXPECT_FALSE(Open(Header(bar.Get(), 0))) << frame;
    EXPECT_FALSE(Open(Header(bar.Get(), 1))) << frame;
    EXPECT_EQ(lost.count, 1) << frame;
    EXPECT_EQ(m_Desktop->GetFocusControl(), frame ? nullptr : popup) << frame;
    m_Desktop->RemoveChild(bar.Get());
  }

  UIControl* window = Make("Panel", "window", 200, 100);
  window->SetMargin(Rect(500, 100, 0, 0));
  m_Desktop->AddChild(window, true);
  UIControl* button = Make("Button", "button", 50, 20);
  window->AddChild(button, true);
  Settle();
  Counter lost;
  button->SubscribeEvent(UIControl::LostFocusEvent, {UIEventHandler(&lost, &Counter::OnEvent)});
  Click(Centre(button));
  ASSERT_EQ(m_Desktop->GetFocusControl(), button);
  m_Desktop->DoModal(window);
  Settle();
  Frame();
  EXPECT_EQ(m_Desktop->GetFocusControl(), button);
  EXPECT_EQ(lost.count, 0);
  m_Desktop->UndoModal();
}

TEST_F(Menus, ABarLaysItsItemsOutInRowsAndAPopupInAColumn) {
  struct Case {
    float barWidth;
    std::vector<float> widths;  // 0: a hidden item of width 30
    std::vector<Vector2> places;
  } const rows[] = {
      {100, {60, 60, 30}, {{0, 0}, {0, 35}, {65, 35}}},
      // Narrower than its first item: that item starts one VSpace down.
      {50, {60, 40}, {{0, 5}, {0, 40}}},
      {400, {60, 0, 60}, {{0, 0}, {0, 0}, {65, 0}}},
  };
  for (const Case& c : rows) {
    RefPointer<Menu> bar(Make<Menu>("Menu", "bar", c.barWidth, 30));
    std::vector<UIControl*> items;
    for (float w : c.widths) {
      UIControl* item = Make("Panel", "item", w ? w : 30, 30);
      if (!w) item->SetVisibility(Glimmet::Visibility::Hidden);
      bar->AddChild(item, true);
      items.push_back(item);
    }
    bar->ForceLayout();
    for (size_t i = 0; i < items.size(); ++i) {
      if (!c.widths[i]) continue;
      EXPECT_EQ(items[i]->GetLayoutPoint(), c.places[i]) << c.barWidth << " #" << i;
    }
  }

  auto* popup = Make<PopupMenu>("PopupMenu", "popup", 120, 10);
  m_Desktop->AddChild(popup, true);
  UIControl* wide = Make("Panel", "wide", 50, 20);
  wide->SetHorizontal(Glimmet::ControlLayout::H_STRETCH);
  UIControl* hidden = Make("Panel", "hidden", 50, 40);
  hidden->SetVisibility(Glimmet::Visibility::Hidden);
  UIControl* right = Make("Panel", "right", 50, 30);
  right->SetHorizontal(Glimmet::ControlLayout::H_RIGHT);
  for (UIControl* item : {wide, hidden, right}) popup->AddChild(item, true);
  popup->SetVSpace(4);
  Settle();
  EXPECT_EQ(wide->GetLayoutPoint(), Vector2(0, 0));
  EXPECT_EQ(wide->GetRenderSize(), Size(120, 20));
  EXPECT_EQ(right->GetLayoutPoint(), Vector2(70, 24));
  // The column's height, one VSpace after the last item included.
  EXPECT_FLOAT_EQ(popup->GetRenderSize().height, 58);
}

TEST_F(Menus, APopupOpensBesideItsTargetAndTurnsAtTheDesktopsEdges) {
  auto* popup = Make<PopupMenu>("PopupMenu", "popup", 100, 0);
  m_Desktop->AddChild(popup, true);
  for (const char* name : {"Cut", "Copy"}) popup->AddChild(Item(name, 100, 25), true);  // 60 high
  UIControl* target = Make("Panel", "target", 50, 20);
  m_Desktop->AddChild(target, true);
  struct Case {
    DockType::TYPE dock;
    Vector2 target;
    Vector2 menu;
  } const cases[] = {
      {DockType::Bottom, {100, 100}, {100, 125}},
      {DockType::Bottom, {100, 740}, {100, 675}},
      {DockType::Top, {100, 100}, {100, 35}},
      {DockType::Top, {100, 10}, {100, 35}},
      {DockType::Left, {300, 100}, {195, 100}},
      {DockType::Left, {0, 100}, {55, 100}},
      {DockType::Right, {100, 100}, {155, 100}},
      {DockType::Right, {950, 100}, {845, 100}},
      {DockType::None, {300, 300}, {300, 300}},
      // Off both edges at once: each axis turns.
      {DockType::Bottom, {1000, 750}, {895, 685}},
  };
  for (const Case& c : cases) {
    popup->SetVisibility(Glimmet::Visibility::Hidden);
    popup->SetDockType(c.dock);
    target->SetMargin(Rect(c.target.x, c.target.y, 0, 0));
    Settle();
    popup->Show(target);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_EQ(popup->GetTranslate(), c.menu) << c.dock << " at " << c.target.x << ", " << c.target.y;
    EXPECT_EQ(m_Desktop->GetFocusControl(), popup);
  }
  // Beside a target with room on neither side, the menu stays on the
  // desktop.
  popup->SetDockType(DockType::Bottom);
  target->SetSize(50, 740);
  target->SetMargin(Rect(100, 10, 0, 0));
  Settle();
  popup->Show(target);
  EXPECT_EQ(popup->GetTranslate(), Vector2(100, 0));
  target->SetSize(50, 20);
  target->SetMargin(Rect(cases[std::size(cases) - 1].target.x, cases[std::size(cases) - 1].target.y, 0, 0));
  Settle();
  popup->Show(target);
  // Without a target nothing changes.
  popup->SetVisibility(Glimmet::Visibility::Hidden);
  popup->Show(nullptr);
  EXPECT_FALSE(popup->IsVisible());
  EXPECT_EQ(popup->GetTranslate(), cases[std::size(cases) - 1].menu);
  // Without an active desktop it shows on its side, turned nowhere, and
  // takes no focus.
  m_UI.SetActiveDesktop(nullptr);
  popup->SetDockType(DockType::Bottom);
  target->SetMargin(Rect(100, 740, 0, 0));
  Settle();
  popup->Show(target);
  EXPECT_EQ(popup->GetTranslate(), Vector2(100, 765));
  m_UI.SetActiveDesktop(m_Desktop.Get());
  // Shown, it hides when the focus goes elsewhere.
  AddGround();
  popup->Show(target);
  Click(Vector2(500, 400));
  EXPECT_FALSE(popup->IsVisible());
}

TEST_F(Menus, ASubMenuOpensOnItsDirectionsSideAndTurnsAtTheEdges) {
  auto* popup = Make<PopupMenu>("PopupMenu", "popup", 100, 0);
  popup->SetDockType(DockType::None);
  m_Desktop->AddChild(popup, true);
  MenuItem* header = Item("More", 100, 25);
  popup->AddChild(header, true);
  for (const char* name : {"A", "B", "C"}) header->AddChild(Item(name, 80, 30), true);  // stack 80 x 100
  UIControl* target = Make("Panel", "target", 10, 10);
  m_Desktop->AddChild(target, true);
  struct Case {
    ItemDirection::TYPE direction;
    Vector2 at;
    Vector2 stack;  // relative to the item
  } const cases[] = {
      {ItemDirection::Auto, {100, 100}, {101, 0}},
      {ItemDirection::Auto, {900, 100}, {-81, 0}},
      {ItemDirection::Auto, {100, 700}, {101, -101}},
      {ItemDirection::Down, {100, 100}, {0, 26}},
      {ItemDirection::Up, {100, 100}, {0, -101}},
  };
  for (const Case& c : cases) {
    header->SetItemDirection(c.direction);
    target->SetMargin(Rect(c.at.x, c.at.y, 0, 0));
    Settle();
    popup->Show(target);
    Click(Centre(header));
    ASSERT_TRUE(Open(header)) << c.direction;
    EXPECT_EQ(header->GetInnerStackPanel()->GetTranslate(), c.stack) << c.direction << " at " << c.at.x;
    header->CloseSubMenu();
  }
}

TEST_F(Menus, TheSubItemStackIsAsWideAsItsWidestItemWithinItsBorder) {
  MenuItem* item = Item("More");
  Glimmet::StackPanel* stack = item->GetInnerStackPanel();
  stack->SetBorder(Rect(3, 0, 4, 0));
  stack->SetSize(20, 0);
  item->AddChild(Item("a", 60), true);
  EXPECT_FLOAT_EQ(stack->GetSize().width, 67);
  item->AddChild(Item("b", 90), true);
  EXPECT_FLOAT_EQ(stack->GetSize().width, 97);
  // Wider already than the items need: kept.
  stack->SetSize(150, 0);
  item->RemoveChild(item->GetLogicChildByName("b"));
  EXPECT_FLOAT_EQ(stack->GetSize().width, 150);
  RefPointer<MenuItem> held(item);
}

TEST_F(Menus, AnItemsInnerControlHoldsOnlyItsStack) {
  TiXmlDocument document;
  document.Parse(R"(<MenuItem Text="More" Role="SubMenuHeader" Direction="Up">
      <InnerControl><StackPanel Space="7.00"/></InnerControl>
    </MenuItem>)");
  ASSERT_FALSE(document.Error());
  RefPointer<MenuItem> item(static_cast<MenuItem*>(m_UI.CreateControl("MenuItem")));
  item->LoadXML(document.RootElement());
  EXPECT_EQ(item->GetRole(), MenuItemRole::SubMenuHeader);
  EXPECT_EQ(item->GetItemDirection(), ItemDirection::Up);
  EXPECT_FLOAT_EQ(item->GetInnerStackPanel()->GetSpace(), 7.0f);
  TiXmlElement saved("Saved");
  item->SaveXML(&saved, true);
  const TiXmlElement* inner = saved.FirstChildElement()->FirstChildElement("InnerControl");
  ASSERT_NE(inner, nullptr);
  EXPECT_STREQ(inner->FirstChildElement()->Value(), "StackPanel");
  RefPointer<MenuItem> clone(static_cast<MenuItem*>(item->Clone()));
  EXPECT_FLOAT_EQ(clone->GetInnerStackPanel()->GetSpace(), 7.0f);

  // A stack narrower than the items loaded before it: kept as wide as they
  // are, so that what is saved loads back the same.
  TiXmlDocument narrow;
  narrow.Parse(R"(<MenuItem><MenuItem Size="W:90 H:20"/><InnerControl><StackPanel Size="W:10 H:0"/></InnerControl>
    </MenuItem>)");
  RefPointer<MenuItem> wide(static_cast<MenuItem*>(m_UI.CreateControl("MenuItem")));
  wide->LoadXML(narrow.RootElement());
  EXPECT_FLOAT_EQ(wide->GetInnerStackPanel()->GetSize().width, 90);
  TiXmlDocument first, second;
  wide->SaveXML(&first, true);
  RefPointer<MenuItem> again(static_cast<MenuItem*>(m_UI.CreateControl("MenuItem")));
  again->LoadXML(first.RootElement());
  again->SaveXML(&second, true);
  TiXmlPrinter firstText, secondText;
  first.Accept(&firstText);
  second.Accept(&secondText);
  EXPECT_EQ(std::string(firstText.CStr()), std::string(secondText.CStr()));

  // Items that take their sizes after they joined (a layout's children):
  // the stack is sized from their sizes once loaded. Saved and loaded
  // again, the scheme saves the same.
  EngineTest::TempDir dir;
  const std::string scheme = EngineTest::ReadFile(std::string(ENGINE_FUZZ_REGRESSIONS_DIR) +
                                                  "/ui_scheme_xml/scheme-menu-stack-width-grows.xml");
  ASSERT_FALSE(scheme.empty());
  ASSERT_TRUE(m_UI.LoadSchemeXMLFromMemory(scheme.c_str()));
  ASSERT_TRUE(m_UI.SaveSchemeXML(dir.Path() + "/first.xml"));
  m_UI.SetActiveDesktop(nullptr);
  Glimmet::UIControlManager::Instance()->DestroyAllDesktops();
  ASSERT_TRUE(m_UI.LoadSchemeXMLFromMemory(EngineTest::ReadFile(dir.Path() + "/first.xml").c_str()));
  ASSERT_TRUE(m_UI.SaveSchemeXML(dir.Path() + "/second.xml"));
  EXPECT_EQ(EngineTest::ReadFile(dir.Path() + "/second.xml"), EngineTest::ReadFile(dir.Path() + "/first.xml"));
  m_UI.SetActiveDesktop(m_Desktop.Get());

  for (const char* name : {"Button", ""}) {
    TiXmlElement bad("InnerControl");
    bad.InsertEndChild(TiXmlElement(name));
    try {
      item->LoadInnerControlsXML(&bad);
      ADD_FAILURE() << "no exception for '" << name << "'";
    } catch (const Corvane::Exception& e) {
      EXPECT_NE(std::string(e.what()).find("an InnerControl child that is no StackPanel"), std::string::npos);
    }
  }
}

TEST_F(Menus, AnItemGoingTellsNobodyOfItsRole) {
  struct Observer {
    int told = 0;
    void OnProperty(Glimmet::UIPropertySet*, Glimmet::UIProperty*) { ++told; }
  } observer;
  RefPointer<MenuItem> header(Item("More"));
  RefPointer<MenuItem> kept(Item("Kept"));
  header->AddChild(kept.Get(), true);
  header->AddPropertyObserver(Glimmet::MenuItemProperty::Role,
                              {Glimmet::UIPropertySet::Observer(&observer, &Observer::OnProperty)});
  header.Reset();
  EXPECT_EQ(observer.told, 0);
  // The item it held is free again.
  EXPECT_EQ(kept->GetLogicParent(), nullptr);
  EXPECT_EQ(kept->GetVisualParent(), nullptr);
}

TEST_F(Menus, AClickHandlerMayDestroyThePopupAndItsItem) {
  auto* popup = Make<PopupMenu>("PopupMenu", "popup", 100, 0);
  m_Desktop->AddChild(popup, true);
  MenuItem* quit = Item("Quit");
  popup->AddChild(quit, true);
  UIControl* target = Make("Panel", "target", 50, 20);
  m_Desktop->AddChild(target, true);
  Settle();
  struct Destroyer {
    Glimmet::Desktop* desktop;
    PopupMenu* popup;
    int clicks = 0;
    void OnClick(UIEventArgs*) {
      ++clicks;
      popup->RemoveAllChildren();
      desktop->RemoveChild(popup);
    }
  } destroyer{m_Desktop.Get(), popup};
  popup->SubscribeEvent(MenuBase::ClickEvent, {UIEventHandler(&destroyer, &Destroyer::OnClick)});
  popup->Show(target);
  Settle();
  Click(Centre(quit));
  EXPECT_EQ(destroyer.clicks, 1);
  EXPECT_EQ(m_Desktop->GetLogicChildrenCount(), 1);
}

}  // namespace
