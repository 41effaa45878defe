#include "GlimmetTabControl.h"

#include <tinyxml.h>

#include <algorithm>

#include "GlimmetCheckBox.h"
#include "GlimmetControlManager.h"
#include "GlimmetScrollBar.h"
#include "GlimmetStackPanel.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(TabPage);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(TabControl);

UIDeclaration TabPage::ms_Declaration{"TabPage"};
decltype(TabPageProperty::TabItemText) TabPageProperty::TabItemText{TabPage::ms_Declaration, "TabItemText"};

UIDeclaration TabControl::ms_Declaration{"TabControl"};
UIEventHandle TabControl::TabPageChangedEvent{ms_Declaration, "TabControl::TabPageChangedEvent"};
// Scripts set the active page through ActiveTabPageIndex, which shows it at
// once (RegisterTabControl writes it); the row's setter only stores the
// index, which loading activates at its end.
decltype(TabControlProperty::ActivePageIndex) TabControlProperty::ActivePageIndex{
    TabControl::ms_Declaration, "ActivePageIndex", kNotScripted};

namespace {

// The header panel as a new StackPanel stands: what its element's
// attributes start from.
void ResetHeaderPanel(UIControl& control) {
  auto& panel = static_cast<StackPanel&>(control);
  panel.SetAlignment(Alignment::None);
  panel.SetOrientation(Orientation::Vertical);
  panel.SetAutoSize(false);
}

// A header no page of the control shows: free to be clicked again.
void Release(CheckBox& header) {
  header.SetEnable(true, true);
  header.SetChecked(false);
}

}  // namespace

// --- TabPage ----------------------------------------------------------------------------------------------

TabPage::TabPage() {
  m_TabItem = MakeInnerPart<CheckBox>(this, "CheckBox");
}

TabPage::~TabPage() = default;

const std::string& TabPage::GetTabItemText() const {
  static const std::string kNone;
  return m_TabItem ? m_TabItem->GetText() : kNone;
}

void TabPage::SetTabItemText(const std::string& utf8) {
  if (!m_TabItem || utf8 == m_TabItem->GetText()) return;
  const KeepAlive alive(*this);
  // The tab's Text handlers may free the page: it then tells nobody.
  m_TabItem->SetText(utf8);
  if (IsReleasedDuringWalk()) return;
  NotifyPropertyObservers(TabPageProperty::TabItemText);
}

void TabPage::LoadInnerControlsXML(const TiXmlElement* element) {
  LoadInnerParts(element, "TabPage",
                 {{"CheckBox", m_TabItem.Get(), nullptr},
                  {"VScrollBar", GetInnerVScrollBar(), nullptr},
                  {"HScrollBar", GetInnerHScrollBar(), nullptr}});
}

void TabPage::SaveInnerControlsXML(TiXmlElement* element) {
  SaveInnerParts(element, {m_TabItem.Get(), GetInnerVScrollBar(), GetInnerHScrollBar()});
}

void TabPage::CopyInnerControls(ScrollablePanel* other) {
  ScrollablePanel::CopyInnerControls(other);
  if (auto* page = dynamic_cast<TabPage*>(other)) CopyPropertiesTo(m_TabItem.Get(), page->m_TabItem.Get());
}

// --- TabControl: life -------------------------------------------------------------------------------------

TabControl::TabControl() {
  m_HeaderPanel = MakeInnerPart<StackPanel>(this, "StackPanel");
  if (!m_HeaderPanel) return;
  m_HeaderPanel->SetAlignment(Alignment::Top);
  m_HeaderPanel->SetOrientation(Orientation::Horizontal);
  m_HeaderPanel->SetAutoSize(true);
  InsertChildAt(this, m_HeaderPanel.Get(), true);
}

TabControl::~TabControl() {
  m_ActivePageIndex = -1;
  m_ActivePage.Reset();
  RemoveAllChildren();
  if (m_HeaderPanel && m_HeaderPanel->GetVisualParent() == this) RemoveChildAt(this, m_HeaderPanel.Get());
  m_Headers.clear();
}

// --- pages ----------------------------------------------------------------------------------------------------

TabPage* TabControl::PageOfHeader(const Visual* item) const {
  if (!item) return nullptr;
  for (auto it = GetLogicChildrenBegin(); it != GetLogicChildrenEnd(); ++it)
    if (auto* page = dynamic_cast<TabPage*>(it->Get()); page && page->GetTabItem() == item) return page;
  return nullptr;
}

void TabControl::InsertChild(Visual* child, bool front) {
  auto* page = dynamic_cast<TabPage*>(child);
  if (!page) return;
  const KeepAlive alive(*this);
  if (!LinkChild(this, this, page, front)) return;
  const RefPointer<TabPage> held(page);
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
  // The page and its header linked before any handler runs: one that
  // takes the page away again finds all of it to undo (DetachChild).
  const RefPointer<CheckBox> header(page->GetTabItem());
  if (header) {
    if (m_HeaderPanel) {
      InsertChildAt(m_HeaderPanel.Get(), header.Get(), true);
      m_HeadersChanged = true;
    }
    NoteKept(header.Get());
    m_Headers.push_back(header);
    header->SubscribeEvent(CheckBox::CheckChangedEvent, {UIEventHandler(this, &TabControl::OnTabItemCheckChanged)});
  }
  // A page inserted before the active one moves its index (a layout's
  // index, with no page active yet, stays for OnLoaded).
  if (m_ActivePage) StoreActiveIndex();
  // Released once subscribed: an unchecked header asks nothing of
  // OnTabItemCheckChanged. A handler that took the page away took its
  // header along.
  if (header && IsLogicChild(page)) Release(*header);
}

const Visual* TabControl::ChildHome(const Visual* child) const {
  return dynamic_cast<const TabPage*>(child) ? this : nullptr;
}

void TabControl::DetachChild(Visual* child) {
  auto* found = dynamic_cast<TabPage*>(child);
  if (!found || !IsLogicChild(found)) return;
  const KeepAlive alive(*this);
  const RefPointer<TabPage> page(found);
  if (const RefPointer<CheckBox> header = page->GetTabItem()) {
    header->UnsubscribeEvent({UIEventHandler(this, &TabControl::OnTabItemCheckChanged)}, CheckBox::CheckChangedEvent);
    if (m_HeaderPanel) {
      RemoveChildAt(m_HeaderPanel.Get(), header.Get());
      m_HeadersChanged = true;
    }
    m_Headers.erase(std::remove(m_Headers.begin(), m_Headers.end(), header), m_Headers.end());
  }
  // Out of both lists before a neighbour shows: handlers of that change may
  // remove pages again, and must never be offered this one.
  const int at = GetLogicChildIndex(page.Get());
  RemoveChildAt(this, page.Get());
  RemoveLogicChild(page.Get(), this);
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
  if (m_ActivePage == page) {
    const int count = GetLogicChildrenCount();
    UIControl* next = at < count ? GetLogicChild(at) : (at > 0 ? GetLogicChild(at - 1) : nullptr);
    SetActiveTabPage(dynamic_cast<TabPage*>(next));
  }
  StoreActiveIndex();
}

void TabControl::OnLogicChildMoved(UIControl*, int) {
  const KeepAlive alive(*this);
  if (m_ActivePage) StoreActiveIndex();
}

void TabControl::ArrangeChildren() {
  const KeepAlive alive(*this);
  UIControl::ArrangeChildren();
  // Headers that came or went since: the header panel stacks them again.
  if (!m_HeadersChanged || !m_HeaderPanel) return;
  m_HeadersChanged = false;
  const RefPointer<StackPanel> headers = m_HeaderPanel;
  headers->arrange();
}

void TabControl::RemoveAllChildren() {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  // The pages refilled from elsewhere: the game hears that none is active,
  // as when the last page leaves by itself.
  SetActiveTabPage(nullptr);
  if (IsReleasedDuringWalk()) return;
  UIControl::RemoveAllChildren();
}

// --- activation ---------------------------------------------------------------------------------------------

void TabControl::SetActiveTabPage(TabPage* page) {
  if (page == m_ActivePage.Get()) return;
  // Another control's page would be drawn here while that control owns it.
  if (page && !IsLogicChild(page)) return;
  const KeepAlive alive(*this);
  const RefPointer<TabPage> old = m_ActivePage;
  const RefPointer<TabPage> now(page);
  if (old) {
    if (const RefPointer<CheckBox> header = old->GetTabItem()) Release(*header);
    old->SetVisibility(Visibility::Hidden);
  }
  UITabControlPageChangeEventArgs args;
  args.m_pControl = this;
  args.m_pOldPage = old.Get();
  args.m_pNewPage = now.Get();
  m_ActivePage = now;
  if (now) {
    if (const RefPointer<CheckBox> header = now->GetTabItem()) {
      header->SetChecked(true);
      // Disabled so that a click cannot uncheck it, but not drawn grey.
      header->SetEnable(false, true);
      header->SetShaderType(0);
    }
    now->SetVisibility(Visibility::Visible);
  }
  // The pages' and tabs' handlers may have freed the control: no event.
  if (IsReleasedDuringWalk()) return;
  StoreActiveIndex();
  RaiseEvent(TabPageChangedEvent, &args);
}

void TabControl::SetActiveTabPageIndex(int index) {
  const bool inside = index >= 0 && index < GetLogicChildrenCount();
  SetActiveTabPage(inside ? dynamic_cast<TabPage*>(GetLogicChild(index)) : nullptr);
}

void TabControl::SetActivePageIndexValue(int index) {
  StoreProperty(m_ActivePageIndex, index, TabControlProperty::ActivePageIndex);
}

void TabControl::StoreActiveIndex() { SetActivePageIndexValue(GetLogicChildIndex(m_ActivePage.Get())); }

void TabControl::OnTabItemCheckChanged(UIEventArgs* args) {
  auto* control = dynamic_cast<UIControlEventArgs*>(args);
  auto* header = control ? dynamic_cast<CheckBox*>(control->m_pControl) : nullptr;
  if (!header || !header->GetChecked()) return;
  // The page whose header it is, wherever z-order or a front insertion
  // put that page among the others.
  SetActiveTabPage(PageOfHeader(header));
}

void TabControl::OnLoaded(UIVisualEventArgs& args) {
  const KeepAlive alive(*this);
  std::vector<RefPointer<UIControl>> pages(GetLogicChildrenBegin(), GetLogicChildrenEnd());
  for (const RefPointer<UIControl>& child : pages) {
    auto* page = dynamic_cast<TabPage*>(child.Get());
    if (!page || page == m_ActivePage.Get()) continue;
    page->SetVisibility(Visibility::Hidden);
    if (const RefPointer<CheckBox> header = page->GetTabItem()) Release(*header);
  }
  const int index = m_WrittenPages.TakeIndex(*this, m_ActivePageIndex);
  if (m_ActivePageIndex != -1) {
    const bool muted = IsEventMute();
    SetEventMuteFlag(true);
    SetActiveTabPageIndex(index);
    SetEventMuteFlag(muted);
  }
  UIControl::OnLoaded(args);
}

UIControl* TabControl::LoadChildControlXML(const TiXmlElement* element, int index) {
  return m_WrittenPages.Note(*this, UIControl::LoadChildControlXML(element, index));
}

void TabControl::CloneChildrenTo(Visual* to) {
  auto* clone = dynamic_cast<TabControl*>(to);
  if (!clone) return UIControl::CloneChildrenTo(to);
  const KeepAlive keepTo(*clone);
  clone->m_WrittenPages.NoteClones(*this, *clone);
}

void TabControl::FinishClone() {
  const KeepAlive alive(*this);
  UIControl::FinishClone();
  const int index = m_WrittenPages.TakeIndex(*this, m_ActivePageIndex);
  // A page a handler activated meanwhile is told by its own place already.
  if (!m_ActivePage) SetActivePageIndexValue(index);
}

// --- drawing and picking -----------------------------------------------------------------------------------

void TabControl::RenderClipped(float opacity, const Rect* clip) {
  RenderParts(opacity, clip, m_HeaderPanel.Get(), m_ActivePage.Get());
}

bool TabControl::ShowsChild(const Visual* child) const {
  return child && (child == m_HeaderPanel.Get() || child == m_ActivePage.Get());
}

Visual* TabControl::GetVisualChildAtPositionRecursive(const Vector2& point) {
  const Vector2 p = TransformPointToLocal(GetTransform(), point);
  if (!IsFiniteValue(p.x) || !IsFiniteValue(p.y)) return nullptr;
  const bool hit = HitTest(p);
  if (GetClip() && !hit) return nullptr;
  if (TabPage* page = m_ActivePage.Get(); page && page->IsVisible())
    if (Visual* found = page->GetVisualChildAtPositionRecursive(p)) return found;
  if (StackPanel* headers = m_HeaderPanel.Get(); headers && headers->IsVisible())
    if (Visual* found = headers->GetVisualChildAtPositionRecursive(p)) return found;
  return hit && GetPick() ? this : nullptr;
}

PickReach TabControl::ComputePickReach() { return Visual::ComputePickReach(); }

UIControl* TabControl::GetLogicChildAtPositionRecursive(const Vector2& point) {
  const Vector2 p = TransformPointToLocal(GetTransform(), point);
  if (!IsFiniteValue(p.x) || !IsFiniteValue(p.y)) return nullptr;
  const bool hit = HitTest(p);
  if (TabPage* page = m_ActivePage.Get(); page && page->IsVisible())
    if (UIControl* found = page->GetLogicChildAtPositionRecursive(p)) return found;
  return hit ? this : nullptr;
}

// --- inner parts in layout files ---------------------------------------------------------------------------

void TabControl::LoadInnerControlsXML(const TiXmlElement* element) {
  LoadInnerParts(element, "TabControl", {{"StackPanel", m_HeaderPanel.Get(), &ResetHeaderPanel}});
}

void TabControl::SaveInnerControlsXML(TiXmlElement* element) { SaveInnerParts(element, {m_HeaderPanel.Get()}); }

void TabControl::CopyInnerControls(TabControl* other) {
  if (other) CopyPropertiesTo(m_HeaderPanel.Get(), other->m_HeaderPanel.Get());
}

void TabControl::CopyExtrasTo(Visual* clone) {
  if (auto* other = dynamic_cast<TabControl*>(clone)) CopyInnerControls(other);
}

bool TabPage::Keeps(const Visual* visual) const {
  return IsOrKeeps(m_TabItem.Get(), visual) || ScrollablePanel::Keeps(visual);
}

bool TabControl::Keeps(const Visual* visual) const {
  if (!visual) return false;
  for (const RefPointer<CheckBox>& header : m_Headers)
    if (visual == header.Get()) return true;
  return visual == m_ActivePage.Get() || IsOrKeeps(m_HeaderPanel.Get(), visual);
}

}  // namespace Glimmet
