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
//   pop-ups (a combo box and a bar of two headers in a panel that clips
//     or not, inside a narrower panel that clips or not, on two desktops:
//     clicked, taken off a desktop and put back, moved to the other
//     desktop, drawn, the second desktop destroyed): a list or sub-menu
//     shows on a desktop exactly when that desktop has it open (but
//     between a move to the other desktop and the next frame); a press
//     outside them closes every one, and a destroyed desktop those it
//     had; one click on a header opens its sub-menu; a click on an open
//     list's item chooses it and one on the part of a sub-menu's item
//     that shows is the bar's click of that item; along the bar's row a
//     frame shows what the model says (a header within both panels'
//     clips, over the sub-menu before it; a sub-menu beyond them too),
//     and a press at a point hits what the frame shows there.
#include <algorithm>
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
#include "GlimmetGraphicsContext.h"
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

// A renderer with no graphics library that keeps what a frame queues: each
// drawable's box and colour with the clip in force, so that the run sees
// what shows at a point as the player would.
class FrameRecorder : public FuzzSupport::NullRenderer {
 public:
  void SetClipArea(const Corvane::Rect& rect) override {
    m_Clips.push_back(rect);
    IRenderer::SetClipArea(rect);
  }
  void PopClipArea() override {
    if (!m_Clips.empty()) m_Clips.pop_back();
    IRenderer::PopClipArea();
  }
  void AddRenderItem(Glimmet::RenderItem* item) override {
    Keep(item, 1);
    IRenderer::AddRenderItem(item);
  }
  void AddRenderItems(Glimmet::RenderItem* items, size_t count) override {
    Keep(items, count);
    IRenderer::AddRenderItems(items, count);
  }

  // A frame of the desktop, queued and kept.
  void Draw(Glimmet::Desktop& desktop) {
    m_Drawn.clear();
    m_Clips.clear();
    ClearRenderList();
    SetQueuingFlag(true);
    desktop.RenderClipped(1.0f, nullptr);
    ClearRenderList();
  }
  // The colour (0xBBGGRR) the last drawable over the point gave it, inside
  // the clip it was drawn in; kNothing where nothing was drawn.
  static constexpr uint32_t kNothing = 0xFFFFFFFFu;
  uint32_t SeenAt(const Vector2& p) const {
    for (size_t i = m_Drawn.size(); i-- > 0;) {
      const Drawn& d = m_Drawn[i];
      if (Inside(d.box, p) && (!d.clipped || Inside(d.clip, p))) return d.colour;
    }
    return kNothing;
  }

 private:
  struct Drawn {
    Corvane::Rect box;
    uint32_t colour;
    bool clipped;
    Corvane::Rect clip;
  };
  static bool Inside(const Corvane::Rect& r, const Vector2& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
  }
  void Keep(const Glimmet::RenderItem* items, size_t count) {
    for (size_t i = 0; items && i < count; ++i) {
      const Glimmet::RenderItem& item = items[i];
      if (item.IsSpecial()) continue;
      const Corvane::Vector3* c = item.Quad.Corners;
      Corvane::Rect box(c[0].x, c[0].y, c[0].x, c[0].y);
      for (int k = 1; k < 4; ++k) {
        box.left = std::min(box.left, c[k].x);
        box.top = std::min(box.top, c[k].y);
        box.right = std::max(box.right, c[k].x);
        box.bottom = std::max(box.bottom, c[k].y);
      }
      m_Drawn.push_back({box, item.Colors[0] & 0xFFFFFFu, !m_Clips.empty(), m_Clips.empty() ? Corvane::Rect() : m_Clips.back()});
    }
  }

  std::vector<Corvane::Rect> m_Clips;
  std::vector<Drawn> m_Drawn;
};

void RunPopups(Glimmet::UISystem& ui, Input& in) {
  Glimmet::MouseClickTrackerImpl::SetClock(&ClickClock);
  FrameRecorder recorder;
  Glimmet::IRenderer* const renderer = Glimmet::GraphicsContext::GetRenderer();
  Glimmet::GraphicsContext::SetRenderer(&recorder);
  auto makeDesktop = [&] {
    RefPointer<Glimmet::Desktop> made(static_cast<Glimmet::Desktop*>(ui.CreateControl("Desktop")));
    made->SetSize(1024.0f, 768.0f);
    return made;
  };
  // Two desktops; the second is the interface's, so that destroying it
  // goes as a script's DestroyControl goes.
  RefPointer<Glimmet::Desktop> desktops[2] = {makeDesktop(), makeDesktop()};
  ui.AddDesktop(desktops[1].Get());
  Glimmet::Desktop* active = desktops[0].Get();
  ui.SetActiveDesktop(active);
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
  // A bar in a panel from 400 to 520 across, which clips or not, inside a
  // panel from 400 to 500, which clips or not: the first header from 400
  // to 480, the second from 485 to 565; the first's sub-menu opens on its
  // right (481 to 581), under the second header, the second's from 566 to
  // 666. Each header and item has a colour of its own.
  const RefPointer<UIControl> outer(make("Panel", 400, 0, 100, 30));
  const RefPointer<UIControl> holder(make("Panel", 0, 0, 120, 30));
  const RefPointer<Glimmet::Menu> bar(static_cast<Glimmet::Menu*>(make("Menu", 0, 0, 300, 30).Get()));
  outer->AddChild(holder.Get(), true);
  holder->AddChild(bar.Get(), true);
  const char* const brushes[2][2] = {{"GlimmetSystem.Red", "GlimmetSystem.Lime"},
                                     {"GlimmetSystem.Blue", "GlimmetSystem.Yellow"}};
  // Their colours as the renderer gets them (0xBBGGRR).
  const uint32_t colours[2][2] = {{0x0000FF, 0x00FF00}, {0xFF0000, 0x00FFFF}};
  RefPointer<Glimmet::MenuItem> headers[2];
  for (int h = 0; h < 2; ++h) {
    headers[h] = RefPointer<Glimmet::MenuItem>(static_cast<Glimmet::MenuItem*>(make("MenuItem", 0, 0, 80, 30).Get()));
    bar->AddChild(headers[h].Get(), true);
    const RefPointer<UIControl> item = make("MenuItem", 0, 0, 100, 25);
    headers[h]->AddChild(item.Get(), true);
    for (const char* state : {"NormalBrush", "CoverBrush", "PressBrush"}) {
      headers[h]->SetPropertyValue(state, brushes[h][0]);
      item->SetPropertyValue(state, brushes[h][1]);
    }
  }
  MenuClicks clicks;
  bar->SubscribeEvent(Glimmet::MenuBase::ClickEvent, {Glimmet::UIEventHandler(&clicks, &MenuClicks::OnClick)});
  // The box and the bar's outer panel, each with the desktop it belongs on, and
  // whether it changed desktops since the last frame: until a frame, a
  // list or sub-menu it took along is still the old desktop's, which no
  // desktop draws.
  UIControl* const placed[] = {box.Get(), outer.Get()};
  int home[2] = {0, 0};
  bool moved[2] = {false, false};
  for (UIControl* control : placed) desktops[0]->AddChild(control, true);
  for (const RefPointer<Glimmet::Desktop>& desktop : desktops)
    desktop->AddChild(make("Panel", 0, 131, 1024, 300).Get(), true);
  const UIControl* const popups[] = {box->GetInnerScrollablePanel(), headers[0]->GetInnerStackPanel(),
                                     headers[1]->GetInnerStackPanel()};
  const int ownerOf[] = {0, 1, 1};
  auto settle = [&] {
    for (const RefPointer<Glimmet::Desktop>& desktop : desktops)
      for (int i = 0; i < 3; ++i) desktop->Update(0.0f);
  };
  auto click = [&](const Vector2& at) {
    g_ClickClock += 1000;
    active->HandleMouseMove(at.x, at.y);
    active->HandleMouseDown(Glimmet::Mouse::LeftButton);
    active->HandleMouseUp(Glimmet::Mouse::LeftButton);
    settle();
  };
  // A desktop point of a control, from its left top.
  auto at = [](UIControl* control, float x, float y) {
    return control->GetAbsTransform().TransformPoint(Vector2(x, y));
  };
  auto shows = [&](const UIControl* control) { return ShowsOn(control, active); };
  auto desktopOf = [&](const UIControl* control) -> Glimmet::Desktop* {
    for (const RefPointer<Glimmet::Desktop>& desktop : desktops)
      if (ShowsOn(control, desktop.Get())) return desktop.Get();
    return nullptr;
  };
  // Along the bar's row: what the frame shows at each point, what a press
  // there hits, and what the model says shows there.
  auto checkRow = [&](size_t step) {
    const bool onActive = shows(bar.Get());
    // Where the clips of the panels end on the right: a header shows left
    // of both.
    const float clipRight = std::min(holder->GetClip() ? 520.0f : 1e9f, outer->GetClip() ? 500.0f : 1e9f);
    const bool open[2] = {shows(popups[1]), shows(popups[2])};
    for (float x = 396.0f; x < 700.0f; x += 2.0f) {
      const Vector2 p(x, 12.0f);
      // Bottom to top: the first header, its sub-menu, the second header,
      // its sub-menu. A header keeps the panels' clips; a sub-menu leaves them.
      uint32_t expected = FrameRecorder::kNothing;
      if (onActive) {
        if (x >= 400 && x < std::min(480.0f, clipRight)) expected = colours[0][0];
        if (open[0] && x >= 481 && x < 581) expected = colours[0][1];
        if (x >= 485 && x < std::min(565.0f, clipRight)) expected = colours[1][0];
        if (open[1] && x >= 566 && x < 666) expected = colours[1][1];
      }
      uint32_t seen = recorder.SeenAt(p);
      bool ours = false;
      for (const auto& pair : colours) ours = ours || seen == pair[0] || seen == pair[1];
      if (!ours) seen = FrameRecorder::kNothing;
      if (seen != expected) Fail(step, "at %.0f the frame shows %06x, the model %06x", x, seen, expected);
      // What a press there reaches is what shows.
      uint32_t hit = FrameRecorder::kNothing;
      for (const Glimmet::Visual* v = active->PickVisualControl(p.x, p.y); v; v = v->GetVisualParent())
        for (int h = 0; h < 2; ++h) {
          if (v == headers[h].Get() && hit == FrameRecorder::kNothing) hit = colours[h][0];
          if (v == headers[h]->GetLogicChild(0) && hit == FrameRecorder::kNothing) hit = colours[h][1];
        }
      if (hit != seen) Fail(step, "at %.0f a press hits %06x, the frame shows %06x", x, hit, seen);
    }
  };
  settle();
  for (size_t step = 0; in.More(); ++step) {
    const unsigned op = in.Next() % 14;
    bool outside = false, frame = false;
    if (op == 0) {  // the box's button
      click(at(box->GetInnerButton(), 15, 15));
    } else if (op == 1) {  // an item of the box's list
      const int i = int(in.Pick(3));
      const bool open = shows(popups[0]) && active->IsPopupOpen(popups[0]);
      click(at(box->GetLogicChild(i), 100, 15));
      if (open && (box->GetSelectedIndex() != i || shows(popups[0])))
        Fail(step, "a click on item %d of the open list chose %d, the list %s", i, box->GetSelectedIndex(),
             shows(popups[0]) ? "open" : "closed");
    } else if (op == 2) {  // a header, where both panels show it
      const size_t h = in.Pick(2);
      click(at(headers[h].Get(), 5, 15));
      if (shows(bar.Get()) && !shows(popups[1 + h])) Fail(step, "one click on header %zu left its sub-menu closed", h);
    } else if (op == 3) {  // the left end of a header's item, which no later header covers
      const size_t h = in.Pick(2);
      const bool open = shows(popups[1 + h]) && active->IsPopupOpen(popups[1 + h]);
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
    } else if (op == 6) {  // a control taken off its desktop
      UIControl* control = placed[in.Pick(2)];
      if (UIControl* parent = control->GetLogicParent()) parent->RemoveChild(control);
    } else if (op == 7) {  // and put back
      const size_t i = in.Pick(2);
      if (!placed[i]->GetVisualParent()) desktops[home[i]]->AddChild(placed[i], true);
      settle();
    } else if (op == 8) {  // a frame of the active desktop drawn
      recorder.Draw(*active);
      for (bool& was : moved) was = false;
      frame = true;
    } else if (op == 9) {  // the bar's panel clips, or stops
      holder->SetClip(!holder->GetClip());
    } else if (op == 10) {  // a control moved to the other desktop
      const size_t i = in.Pick(2);
      if (UIControl* parent = placed[i]->GetLogicParent()) parent->RemoveChild(placed[i]);
      home[i] = 1 - home[i];
      desktops[home[i]]->AddChild(placed[i], true);
      moved[i] = true;
      settle();
    } else if (op == 11) {  // the other desktop made the active one
      active = desktops[active == desktops[0].Get() ? 1 : 0].Get();
      ui.SetActiveDesktop(active);
    } else if (op == 13) {  // the outer panel clips, or stops
      outer->SetClip(!outer->GetClip());
    } else {  // the second desktop destroyed: what it held goes to the first, and a new second one is made
      const RefPointer<Glimmet::Desktop> old = desktops[1];
      ui.DestroyControl(old.Get());
      // It closes what it had open; a list or sub-menu a control brought
      // along since the last frame is still the first desktop's.
      bool held[2];
      for (size_t i = 0; i < 2; ++i) {
        held[i] = home[i] == 1 && !moved[i];
        if (home[i] != 1) continue;
        if (UIControl* parent = placed[i]->GetLogicParent()) parent->RemoveChild(placed[i]);
        home[i] = 0;
        desktops[0]->AddChild(placed[i], true);
        moved[i] = false;
      }
      for (size_t k = 0; k < 3; ++k)
        if (held[ownerOf[k]] && popups[k]->IsVisible())
          Fail(step, "pop-up %zu of a control on the destroyed desktop is still open", k);
      desktops[1] = makeDesktop();
      ui.AddDesktop(desktops[1].Get());
      desktops[1]->AddChild(make("Panel", 0, 131, 1024, 300).Get(), true);
      if (active == old.Get()) active = desktops[0].Get();
      ui.SetActiveDesktop(active);
      settle();
    }
    // A list or sub-menu shows on a desktop exactly when that desktop has
    // it open, but one whose control changed desktops since the last frame
    // (no desktop has it then); a press outside closes every one the
    // pressed desktop has.
    for (size_t k = 0; k < 3; ++k) {
      Glimmet::Desktop* on = desktopOf(popups[k]);
      const bool limbo = moved[ownerOf[k]] && !frame;
      if (on && !on->IsPopupOpen(popups[k]) && !limbo)
        Fail(step, "pop-up %zu shows, its desktop has it closed", k);
      for (const RefPointer<Glimmet::Desktop>& desktop : desktops)
        if (desktop->IsPopupOpen(popups[k]) && desktop.Get() != on)
          Fail(step, "pop-up %zu is open on a desktop it does not show on", k);
      if (outside && on == active && !limbo) Fail(step, "a press outside left pop-up %zu open", k);
    }
    if (frame) checkRow(step);
  }
  ui.SetActiveDesktop(nullptr);
  for (const RefPointer<Glimmet::Desktop>& desktop : desktops) ui.DestroyControl(desktop.Get());
  Glimmet::GraphicsContext::SetRenderer(renderer);
  Glimmet::MouseClickTrackerImpl::SetClock(nullptr);
}

// Seeds of the pop-up run (first byte 5), each a short play of its steps:
// a header opened and drawn in the clipping panel, the bar moved to the
// other desktop with a sub-menu open and drawn there, the other desktop
// destroyed under an open sub-menu, the box and the bar taken around both
// desktops, and the headers drawn with each panel clipping, then both.
void WriteSeeds(const std::string& folder) {
  const struct {
    const char* name;
    FuzzSupport::Bytes bytes;
  } seeds[] = {
      {"popups-clipped-bar", {5, 9, 2, 0, 8, 2, 1, 8, 3, 0, 8, 9, 8, 2, 0, 8, 4, 8}},
      {"popups-bar-to-the-other-desktop", {5, 2, 0, 10, 1, 8, 11, 8, 2, 1, 8, 10, 1, 11, 8, 4, 8}},
      {"popups-other-desktop-destroyed", {5, 10, 1, 8, 11, 2, 0, 0, 12, 8, 2, 1, 8}},
      {"popups-around-both-desktops", {5, 0, 10, 0, 11, 0, 8, 1, 2, 9, 2, 0, 10, 1, 8, 6, 1, 8, 7, 1, 11, 8, 12, 8}},
      {"popups-nested-clips", {5, 13, 8, 2, 1, 8, 9, 8, 13, 8, 2, 0, 8, 4, 8, 10, 1, 11, 13, 8}},
  };
  for (const auto& seed : seeds) FuzzSupport::WriteSeed(folder, seed.name, seed.bytes);
}

}  // namespace

FUZZ_SEEDS(WriteSeeds)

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
