// Lists driven by any input and compared, step by step, with a plain model
// of what they must hold: the first byte picks a control, the rest are its
// operations (each a byte, most with an argument byte). Orders come from
// inserts, removals, z-orders, BringToFront, BringToBack and AlwaysOnTop;
// the model places children as the engine's rule does (AlwaysOnTop ones
// after the others, each group by z-order, a new child after its equals,
// a child brought back before them). The process aborts, naming the step,
// when the control and the model part:
//   combo box: the selection follows its item, whose text the box shows;
//   list view: once a turn ends, the active page is the model's, shown in
//     the middle holder with its indicator checked;
//   tree view: exactly the selected item is marked selected, anywhere;
//   pop-up menu: an item is a header exactly when it holds items;
//   text box: caret and selection stay inside the text, none in an empty
//     one;
//   pop-ups (a combo box and a bar of two headers on a desktop, clicked,
//     taken off the desktop and put back, drawn): a list or sub-menu shows
//     exactly when the desktop has it open; a press outside them closes
//     every one; one click on a header opens its sub-menu; a click on an
//     open list's item chooses it and one on the part of a sub-menu's item
//     that shows is the bar's click of that item.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "GlimmetButton.h"
#include "GlimmetCheckBox.h"
#include "GlimmetComboBox.h"
#include "GlimmetDesktop.h"
#include "CorvaneKeyCodes.h"
#include "GlimmetLabel.h"
#include "GlimmetListView.h"
#include "GlimmetMenu.h"
#include "GlimmetPanel.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetStackPanel.h"
#include "GlimmetTextBox.h"
#include "GlimmetTreeView.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::Vector2;

using Corvane::RefPointer;
using Corvane::Key;
using Glimmet::UIControl;

[[noreturn]] void Fail(size_t step, const char* format, ...) {
  std::fprintf(stderr, "step %zu: ", step);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_P(data), m_End(data + size) {}
  bool More() const { return m_P < m_End; }
  uint8_t Next() { return m_P < m_End ? *m_P++ : 0; }
  // A number in 0 .. count - 1 (0 for none).
  size_t Pick(size_t count) { return count ? Next() % count : (Next(), 0); }

 private:
  const uint8_t* m_P;
  const uint8_t* m_End;
};

// A child of a list as the model keeps it.
struct Entry {
  RefPointer<UIControl> control;
  int z = 0;
  bool onTop = false;
};

// Where the engine's rule puts a child among `list`.
size_t PlaceOf(const std::vector<Entry>& list, int z, bool onTop, bool front) {
  auto passes = [z, front](const Entry& e) { return front ? z >= e.z : z > e.z; };
  size_t at = 0;
  if (onTop) {
    while (at < list.size() && !list[at].onTop) ++at;
    while (at < list.size() && passes(list[at])) ++at;
  } else {
    while (at < list.size() && !list[at].onTop && passes(list[at])) ++at;
  }
  return at;
}

int IndexOf(const std::vector<Entry>& list, const UIControl* control) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].control.Get() == control) return int(i);
  return -1;
}

// The order operations every list shares, `op` 0 to 4; false for any
// other. `made` makes a new child for the list. The model's list follows.
template <class Make>
bool Reorder(unsigned op, Input& in, UIControl& parent, std::vector<Entry>& list, Make made) {
  if (op == 0) {  // a new child of z-order -1, 0 or 1
    Entry entry;
    entry.z = int(in.Next() % 3) - 1;
    entry.control = made();
    entry.control->SetZOrder(entry.z);
    list.insert(list.begin() + std::ptrdiff_t(PlaceOf(list, entry.z, false, true)), entry);
    parent.AddChild(entry.control.Get(), true);
    return true;
  }
  if (op > 4) return false;
  if (list.empty()) return in.Next(), true;
  const size_t i = in.Pick(list.size());
  Entry entry = list[i];
  if (op == 4) {  // a z-order changed: later inserts see it, the order does not
    list[i].z = int(in.Next() % 3) - 1;
    list[i].control->SetZOrder(list[i].z);
    return true;
  }
  // To the front of its equals, to their back, or always on top.
  if (op == 3) {
    if (entry.onTop) return true;
    entry.onTop = true;
  }
  list.erase(list.begin() + std::ptrdiff_t(i));
  list.insert(list.begin() + std::ptrdiff_t(PlaceOf(list, entry.z, entry.onTop, op != 2)), entry);
  if (op == 1) entry.control->BringToFront();
  else if (op == 2) entry.control->BringToBack();
  else entry.control->SetAlwaysOnTop(true);
  return true;
}

// Takes child `i` out of the list and of the parent.
void Remove(UIControl& parent, std::vector<Entry>& list, size_t i) {
  const RefPointer<UIControl> child = list[i].control;
  list.erase(list.begin() + std::ptrdiff_t(i));
  parent.RemoveChild(child.Get());
}

void CheckOrder(size_t step, const UIControl& parent, const std::vector<Entry>& list) {
  if (parent.GetLogicChildrenCount() != int(list.size()))
    Fail(step, "%d children, the model has %zu", parent.GetLogicChildrenCount(), list.size());
  for (size_t i = 0; i < list.size(); ++i)
    if (parent.GetLogicChild(int(i)) != list[i].control.Get()) Fail(step, "child %zu is not the model's", i);
}

// --- the combo box -----------------------------------------------------------------------------

void RunComboBox(Glimmet::UISystem& ui, Input& in) {
  const RefPointer<Glimmet::ComboBox> box(static_cast<Glimmet::ComboBox*>(ui.CreateControl("ComboBox")));
  std::vector<Entry> items;
  const UIControl* selected = nullptr;
  int made = 0;
  auto make = [&] {
    RefPointer<UIControl> item(ui.CreateControl("Label"));
    item->SetPropertyValue("Text", "item " + std::to_string(made++));
    return item;
  };
  for (size_t step = 0; in.More(); ++step) {
    const unsigned op = in.Next() % 7;
    if (op == 5 && !items.empty()) {
      // The selected item leaving leaves nothing selected.
      const size_t i = in.Pick(items.size());
      if (items[i].control.Get() == selected) selected = nullptr;
      Remove(*box, items, i);
    } else if (op == 6) {
      // A selection by index; one outside the items selects none, and the
      // index the box has already changes nothing.
      const int index = int(in.Next() % (items.size() + 2)) - 1;
      if (index != box->GetSelectedIndex())
        selected = index >= 0 && index < int(items.size()) ? items[size_t(index)].control.Get() : nullptr;
      box->SetSelectedIndex(index);
    } else {
      Reorder(op, in, *box, items, make);
    }
    CheckOrder(step, *box, items);
    if (box->GetSelectedItem() != selected) Fail(step, "another item is selected");
    if (!selected) continue;
    if (box->GetSelectedIndex() != IndexOf(items, selected))
      Fail(step, "selected index %d, the item stands at %d", box->GetSelectedIndex(), IndexOf(items, selected));
    if (box->GetText() != selected->GetPropertyValue("Text")) Fail(step, "the box shows another item's text");
  }
}

// --- the list view ----------------------------------------------------------------------------

void RunListView(Glimmet::UISystem& ui, Input& in) {
  const RefPointer<Glimmet::ListView> view(static_cast<Glimmet::ListView*>(ui.CreateControl("ListView")));
  view->SetSize(300.0f, 100.0f);
  view->Update(0.0f);
  std::vector<Entry> pages;
  const UIControl* active = nullptr;
  auto make = [&] { return RefPointer<UIControl>(ui.CreateControl("Panel")); };
  auto at = [&](int index) {
    return index >= 0 && index < int(pages.size()) ? pages[size_t(index)].control.Get() : nullptr;
  };
  for (size_t step = 0; in.More(); ++step) {
    const unsigned op = in.Next() % 10;
    const int count = int(pages.size());
    const int current = IndexOf(pages, active);
    if (op == 5 && count) {
      // The active page leaving hands on to the one before it (none for
      // the first page or the only one).
      const size_t i = in.Pick(pages.size());
      if (pages[i].control.Get() == active) active = i > 0 ? pages[i - 1].control.Get() : nullptr;
      Remove(*view, pages, i);
    } else if (op == 6 || op == 7) {
      const int index = int(in.Next() % (pages.size() + 2)) - 1;
      if (at(index)) active = at(index);
      if (op == 6) view->SetActivePageIndex(index);
      else view->SetActivePageIndexImmediate(index);
    } else if (op == 8) {
      if (count) active = at(current < 0 ? 0 : (current + 1) % count);
      view->TurnPageBack();
    } else if (op == 9) {
      if (count) active = at(current < 0 ? count - 1 : (current + count - 1) % count);
      view->TurnPageForward();
    } else {
      Reorder(op, in, *view, pages, make);
      // A view without an active page makes its first page active when a
      // page joins.
      if (op == 0 && !active) active = pages.front().control.Get();
    }
    // The turn to its end, and its change delivered.
    view->Update(0.0f);
    for (int i = 0; i < 200 && view->IsTurning(); ++i) view->Update(0.1f);
    ui.PreUpdate(0.0f);
    CheckOrder(step, *view, pages);
    const int index = IndexOf(pages, active);
    if (view->GetActivePageIndex() != index)
      Fail(step, "active page %d, the model's stands at %d", view->GetActivePageIndex(), index);
    const Glimmet::Panel* middle = view->GetHolder(Glimmet::ListView::CurrentHolder);
    const Glimmet::Visual* shown = middle && middle->GetVisualChildrenCount() ? middle->GetVisualChild(0) : nullptr;
    if (shown != active) Fail(step, "the view shows another page than its active one");
    const Glimmet::StackPanel* row = view->GetIndicatorRow();
    for (int i = 0; row && i < row->GetLogicChildrenCount(); ++i) {
      const auto* box = static_cast<const Glimmet::CheckBox*>(row->GetLogicChild(i));
      if (box->GetChecked() != (i == index)) Fail(step, "indicator %d is %s", i, box->GetChecked() ? "on" : "off");
    }
  }
}

// --- the tree view ----------------------------------------------------------------------------

void RunTreeView(Glimmet::UISystem& ui, Input& in) {
  const RefPointer<Glimmet::TreeView> tree(static_cast<Glimmet::TreeView*>(ui.CreateControl("TreeView")));
  std::vector<RefPointer<Glimmet::TreeViewItem>> items;  // every item ever made
  const Glimmet::TreeViewItem* selected = nullptr;
  auto inTree = [&](const Glimmet::TreeViewItem* item) { return item->GetOwnerTree() == tree.Get(); };
  auto pick = [&](bool treeOnly) -> Glimmet::TreeViewItem* {
    std::vector<Glimmet::TreeViewItem*> candidates;
    for (const auto& item : items)
      if (!treeOnly || inTree(item.Get())) candidates.push_back(item.Get());
    return candidates.empty() ? (in.Next(), nullptr) : candidates[in.Pick(candidates.size())];
  };
  for (size_t step = 0; in.More(); ++step) {
    switch (in.Next() % 6) {
      case 0:  // a new top-level item
        items.emplace_back(static_cast<Glimmet::TreeViewItem*>(ui.CreateControl("TreeViewItem")));
        tree->AddChild(items.back().Get(), true);
        break;
      case 1:  // a new item under an item of the tree
        if (Glimmet::TreeViewItem* parent = pick(true)) {
          items.emplace_back(static_cast<Glimmet::TreeViewItem*>(ui.CreateControl("TreeViewItem")));
          parent->AddChild(items.back().Get(), true);
        }
        break;
      case 2:  // an item taken out of whatever holds it
        if (Glimmet::TreeViewItem* item = pick(false)) {
          UIControl* parent = item->GetLogicParent();
          if (!parent) break;
          const bool held = selected && (selected == item || item->IsLogicChildRecursive(selected));
          if (held && parent == tree.Get()) {
            // The next top-level item takes the selection (the one before
            // for the last, none for the only one).
            const int at = tree->GetLogicChildIndex(item);
            const int count = tree->GetLogicChildrenCount();
            selected = at + 1 < count ? static_cast<Glimmet::TreeViewItem*>(tree->GetLogicChild(at + 1))
                       : at > 0       ? static_cast<Glimmet::TreeViewItem*>(tree->GetLogicChild(at - 1))
                                      : nullptr;
          } else if (held) {
            selected = nullptr;
          }
          parent->RemoveChild(item);
        }
        break;
      case 3:  // an item out of the tree put back at its top
        if (Glimmet::TreeViewItem* item = pick(false); item && !item->GetLogicParent())
          tree->AddChild(item, true);
        break;
      case 4:  // an item of the tree selected
        if (Glimmet::TreeViewItem* item = pick(true)) {
          selected = item;
          item->SetSelected(true);
        }
        break;
      default:
        selected = nullptr;
        tree->CancelSelectedItem();
        break;
    }
    if (tree->GetSelectedItem() != selected) Fail(step, "the tree selects another item");
    for (const auto& item : items)
      if (item->GetSelected() != (item.Get() == selected))
        Fail(step, "an item %s marked selected", item->GetSelected() ? "is" : "is not");
  }
}

// --- the pop-up menu --------------------------------------------------------------------------

void CheckRoles(size_t step, const UIControl& parent) {
  for (int i = 0; i < parent.GetLogicChildrenCount(); ++i) {
    const auto* item = dynamic_cast<const Glimmet::MenuItem*>(parent.GetLogicChild(i));
    if (!item) continue;
    const bool holds = item->GetLogicChildrenCount() > 0;
    if (item->IsHeader() != holds) Fail(step, "an item %s items is %s", holds ? "with" : "without", item->IsHeader() ? "a header" : "a leaf");
    CheckRoles(step, *item);
  }
}

void RunPopupMenu(Glimmet::UISystem& ui, Input& in) {
  const RefPointer<Glimmet::PopupMenu> menu(static_cast<Glimmet::PopupMenu*>(ui.CreateControl("PopupMenu")));
  std::vector<RefPointer<Glimmet::MenuItem>> items;
  auto pick = [&]() -> Glimmet::MenuItem* { return items.empty() ? (in.Next(), nullptr) : items[in.Pick(items.size())].Get(); };
  for (size_t step = 0; in.More(); ++step) {
    switch (in.Next() % 5) {
      case 0:  // a new item, not yet anywhere
        items.emplace_back(static_cast<Glimmet::MenuItem*>(ui.CreateControl("MenuItem")));
        break;
      case 1:  // an item put into the menu
        if (Glimmet::MenuItem* item = pick(); item && !item->IsLogicChildRecursive(menu.Get())) menu->AddChild(item, true);
        break;
      case 2:  // an item put under another one
        if (Glimmet::MenuItem* item = pick()) {
          Glimmet::MenuItem* parent = pick();
          if (parent && parent != item && !item->IsLogicChildRecursive(parent)) parent->AddChild(item, true);
        }
        break;
      case 3:  // an item taken out
        if (Glimmet::MenuItem* item = pick(); item && item->GetLogicParent())
          item->GetLogicParent()->RemoveChild(item);
        break;
      default: {  // the menu as a clone makes it
        const RefPointer<UIControl> clone(static_cast<UIControl*>(menu->Clone()));
        if (clone) CheckRoles(step, *clone);
        break;
      }
    }
    CheckRoles(step, *menu);
  }
}

// --- the text box ----------------------------------------------------------------------------

void RunTextBox(Glimmet::UISystem& ui, Input& in) {
  const RefPointer<Glimmet::Desktop> desktop(static_cast<Glimmet::Desktop*>(ui.CreateControl("Desktop")));
  const RefPointer<Glimmet::TextBox> box(static_cast<Glimmet::TextBox*>(ui.CreateControl("TextBox")));
  box->SetSize(200.0f, 30.0f);
  desktop->AddChild(box.Get(), true);
  desktop->Update(0.0f);
  ui.SetActiveDesktop(desktop.Get());
  desktop->SetKeyFocusControl(box.Get());
  // Keys as the desktop gets them: scan code and virtual-key code.
  const uint32_t keys[][2] = {{203, Key::VKEY_LEFT}, {205, Key::VKEY_RIGHT}, {199, Key::VKEY_HOME}, {207, Key::VKEY_END},
                              {200, Key::VKEY_UP},   {208, Key::VKEY_DOWN},  {211, Key::VKEY_DELETE}, {14, Key::VKEY_BACK}};
  const char* const texts[] = {"", "a", "ab", "line\nline", "\xF0\x9F\x98\x80x"};
  for (size_t step = 0; in.More(); ++step) {
    const unsigned op = in.Next() % 12;
    if (op < 8) {
      desktop->HandleKeyDown(keys[op][0], keys[op][1]);
      desktop->HandleKeyUp(keys[op][0], keys[op][1]);
    } else if (op == 8) {
      desktop->HandleKeyDown(42, Key::VKEY_SHIFT);
    } else if (op == 9) {
      desktop->HandleKeyUp(42, Key::VKEY_SHIFT);
    } else if (op == 10) {
      box->SetText(texts[in.Pick(sizeof(texts) / sizeof(texts[0]))]);
    } else {
      box->SetCursorPos(int(in.Next()) - 1);
    }
    const int length = int(box->GetWideText().size());
    const int caret = box->GetCursorPos();
    if (caret < -1 || caret > length) Fail(step, "caret %d in a text of %d", caret, length);
    if (length == 0 && (caret != -1 || box->HasSelection())) Fail(step, "a caret or selection in an empty text");
    if (box->HasSelection()) {
      const int start = box->GetSelectionStart(), end = box->GetSelectionEnd();
      if (start < 0 || end < start || end > length) Fail(step, "selection (%d, %d) in a text of %d", start, end, length);
    }
  }
  ui.SetActiveDesktop(nullptr);
}

// --- pop-ups -----------------------------------------------------------------------------------

// The click tracker's clock: a second apart, no two clicks make a double
// click.
int64_t g_ClickClock = 0;
int64_t ClickClock() { return g_ClickClock; }

// Whether the control shows on the desktop: it and every ancestor up to
// the desktop shown.
bool ShowsOn(const Glimmet::Visual* control, const Glimmet::Desktop* desktop) {
  if (!control->IsVisible()) return false;
  for (const Glimmet::Visual* v = control->GetVisualParent(); v; v = v->GetVisualParent()) {
    if (v == desktop) return true;
    if (!v->IsVisible()) return false;
  }
  return false;
}

// The bar's clicks by item.
struct MenuClicks {
  std::vector<const UIControl*> items;
  void OnClick(Glimmet::UIEventArgs* args) {
    items.push_back(static_cast<Glimmet::UIMenuItemClickEventArgs*>(args)->m_pMenuItem);
  }
};

void RunPopups(Glimmet::UISystem& ui, Input& in) {
  Glimmet::MouseClickTrackerImpl::SetClock(&ClickClock);
  const RefPointer<Glimmet::Desktop> desktop(static_cast<Glimmet::Desktop*>(ui.CreateControl("Desktop")));
  desktop->SetSize(1024.0f, 768.0f);
  ui.SetActiveDesktop(desktop.Get());
  auto make = [&](const char* type, float x, float y, float width, float height) {
    RefPointer<UIControl> control(ui.CreateControl(type));
    control->SetSize(width, height);
    control->SetMargin(Corvane::Rect(x, y, 0.0f, 0.0f));
    return control;
  };
  // A box whose list opens over the panel added after it.
  const RefPointer<Glimmet::ComboBox> box(static_cast<Glimmet::ComboBox*>(make("ComboBox", 100, 100, 200, 30).Get()));
  box->GetInnerButton()->SetSize(30.0f, 30.0f);
  box->GetInnerScrollablePanel()->SetSize(200.0f, 100.0f);
  for (int i = 0; i < 3; ++i) box->AddChild(make("Label", 0, 0, 200, 30).Get(), true);
  // A bar whose first header's sub-menu opens on its right, under the
  // second header.
  const RefPointer<Glimmet::Menu> bar(static_cast<Glimmet::Menu*>(make("Menu", 400, 0, 300, 30).Get()));
  RefPointer<Glimmet::MenuItem> headers[2];
  for (RefPointer<Glimmet::MenuItem>& header : headers) {
    header = RefPointer<Glimmet::MenuItem>(static_cast<Glimmet::MenuItem*>(make("MenuItem", 0, 0, 80, 30).Get()));
    bar->AddChild(header.Get(), true);
    header->AddChild(make("MenuItem", 0, 0, 100, 25).Get(), true);
  }
  MenuClicks clicks;
  bar->SubscribeEvent(Glimmet::MenuBase::ClickEvent, {Glimmet::UIEventHandler(&clicks, &MenuClicks::OnClick)});
  UIControl* const placed[] = {box.Get(), bar.Get()};
  for (UIControl* control : placed) desktop->AddChild(control, true);
  desktop->AddChild(make("Panel", 0, 131, 1024, 300).Get(), true);
  const UIControl* const popups[] = {box->GetInnerScrollablePanel(), headers[0]->GetInnerStackPanel(),
                                     headers[1]->GetInnerStackPanel()};
  auto settle = [&] {
    for (int i = 0; i < 3; ++i) desktop->Update(0.0f);
  };
  auto click = [&](const Vector2& at) {
    g_ClickClock += 1000;
    desktop->HandleMouseMove(at.x, at.y);
    desktop->HandleMouseDown(Glimmet::Mouse::LeftButton);
    desktop->HandleMouseUp(Glimmet::Mouse::LeftButton);
    settle();
  };
  // A desktop point of a control, from its left top.
  auto at = [](UIControl* control, float x, float y) {
    return control->GetAbsTransform().TransformPoint(Vector2(x, y));
  };
  auto shows = [&](const UIControl* control) { return ShowsOn(control, desktop.Get()); };
  settle();
  for (size_t step = 0; in.More(); ++step) {
    const unsigned op = in.Next() % 9;
    bool outside = false;
    if (op == 0) {  // the box's button
      click(at(box->GetInnerButton(), 15, 15));
    } else if (op == 1) {  // an item of the box's list
      const int i = int(in.Pick(3));
      const bool open = shows(popups[0]);
      click(at(box->GetLogicChild(i), 100, 15));
      if (open && (box->GetSelectedIndex() != i || shows(popups[0])))
        Fail(step, "a click on item %d of the open list chose %d, the list %s", i, box->GetSelectedIndex(),
             shows(popups[0]) ? "open" : "closed");
    } else if (op == 2) {  // a header
      const size_t h = in.Pick(2);
      click(at(headers[h].Get(), 40, 15));
      if (shows(bar.Get()) && !shows(popups[1 + h])) Fail(step, "one click on header %zu left its sub-menu closed", h);
    } else if (op == 3) {  // the left end of a header's item, which no later header covers
      const size_t h = in.Pick(2);
      const bool open = shows(popups[1 + h]);
      UIControl* item = headers[h]->GetLogicChild(0);
      clicks.items.clear();
      click(at(item, 2, 12));
      if (open && (clicks.items.size() != 1 || clicks.items[0] != item || shows(popups[1]) || shows(popups[2])))
        Fail(step, "a click on the item of sub-menu %zu was not the bar's click of it", h);
    } else if (op == 4) {  // the bare desktop
      click(Vector2(900, 700));
      outside = true;
    } else if (op == 5) {  // the panel added last, outside the box and the bar
      click(Vector2(700, 400));
      outside = true;
    } else if (op == 6) {  // a control taken off the desktop
      UIControl* control = placed[in.Pick(2)];
      if (control->GetVisualParent()) desktop->RemoveChild(control);
    } else if (op == 7) {  // and put back
      UIControl* control = placed[in.Pick(2)];
      if (!control->GetVisualParent()) desktop->AddChild(control, true);
      settle();
    } else {  // a frame drawn
      desktop->Render(1.0f);
    }
    for (const UIControl* popup : popups) {
      if (shows(popup) != desktop->IsPopupOpen(popup))
        Fail(step, "a pop-up %s, the desktop has it %s", shows(popup) ? "shows" : "is closed",
             desktop->IsPopupOpen(popup) ? "open" : "closed");
      if (outside && shows(popup)) Fail(step, "a press outside left a pop-up open");
    }
  }
  ui.SetActiveDesktop(nullptr);
  Glimmet::MouseClickTrackerImpl::SetClock(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Glimmet::UISystem& ui = FuzzSupport::SharedUISystem();
  Input in(data, size);
  switch (in.Next() % 6) {
    case 0: RunComboBox(ui, in); break;
    case 1: RunListView(ui, in); break;
    case 2: RunTreeView(ui, in); break;
    case 3: RunPopupMenu(ui, in); break;
    case 4: RunTextBox(ui, in); break;
    default: RunPopups(ui, in); break;
  }
  // What the controls queued for the next frame goes with them.
  ui.PreUpdate(0.0f);
  return 0;
}
