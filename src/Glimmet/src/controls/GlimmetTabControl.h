// Tabs: a TabControl shows one of its pages at a time. Each page is a
// TabPage, a ScrollablePanel that owns a CheckBox as its tab header
// (TabItem, its text the page's TabItemText). The control keeps the headers
// of its pages in an inner StackPanel along its top; a click on a header
// checks it, which activates its page: the active page is shown and its
// header checked and disabled (so that a click cannot uncheck it, yet not
// drawn grey), the page before is hidden and its header freed again, and
// TabPageChangedEvent tells the change. Only the header panel and the
// active page are drawn and picked; only TabPage children are taken.
//
// The active page is held; the pages and headers a change walks are held
// through it, so handlers of the page change and of the headers may remove
// pages or destroy the control. A page activated is always one of the
// control's own; the active page's index follows it through removals and
// insertions before it and through BringToFront and BringToBack.
#pragma once

#include "GlimmetScrollablePanel.h"
#include "GlimmetWrittenPages.h"

namespace Glimmet {

class CheckBox;
class StackPanel;

class TabPage : public ScrollablePanel {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(ScrollablePanel)

 public:
  TabPage();
  ~TabPage() override;
  // Its tab's header, and its scroll parts.
  bool Keeps(const Visual* visual) const override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its row of the catalogue (TabPageProperty), bound by the control
  // manager.
  static UIDeclaration ms_Declaration;

  // "CheckBox" (the header), "VScrollBar" and "HScrollBar" elements, each
  // loaded into its part as it stands. An element without a name or of any
  // other name prints and throws Exception.
  void LoadInnerControlsXML(const TiXmlElement* element) override;
  // An "InnerControl" element with the header and the two bars.
  void SaveInnerControlsXML(TiXmlElement* element) override;
  // The header's and the bars' property texts but UID onto the other
  // page's (when it is a page; else the bars only).
  void CopyInnerControls(ScrollablePanel* other) override;

  // The header's text.
  const std::string& GetTabItemText() const;
  // A text unlike the header's is set on it and told to the row's
  // observers.
  void SetTabItemText(const std::string& utf8);
  CheckBox* GetTabItem() const { return m_TabItem.Get(); }

 private:
  Corvane::RefPointer<CheckBox> m_TabItem;
};

struct TabPageProperty {
  static UIValueProperty<UIValue::String, &TabPage::GetTabItemText, &TabPage::SetTabItemText> TabItemText;
};

class TabControl : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  static constexpr uint64_t kClassFlags = 0;

  // No page; the header panel along the top, its headers side by side.
  TabControl();
  ~TabControl() override;
  // Its header row, the headers and the active page.
  bool Keeps(const Visual* visual) const override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its row of the catalogue (TabControlProperty) and TabPageChangedEvent,
  // which carries UITabControlPageChangeEventArgs (the control, the page
  // before and the page now; either may be none).
  static UIDeclaration ms_Declaration;
  static UIEventHandle TabPageChangedEvent;

  // --- Visual's and UIControl's operations --------------------------------------------

  // Its layers, then the header panel and the active page only.
  void RenderClipped(float opacity, const Corvane::Rect* clip) override;
  // The header panel and the active page.
  bool ShowsChild(const Visual* child) const override;
  // No page active (SetActiveTabPage(nullptr), told as any change), then
  // every page removed.
  void RemoveAllChildren() override;
  // The active page, then the header panel, then the control itself.
  Visual* GetVisualChildAtPositionRecursive(const Corvane::Vector2& point) override;
  // Anywhere: its pick is its own.
  PickReach ComputePickReach() override;
  UIControl* GetLogicChildAtPositionRecursive(const Corvane::Vector2& point) override;
  // A TabPage becomes a page (not activated, not hidden) and its header
  // joins the header panel; anything else is ignored.
  void InsertChild(Visual* child, bool front) override;
  const Visual* ChildHome(const Visual* child) const override;
  // A page leaves with its header; the page after it (or, for the last,
  // the one before) becomes active when it was.
  void DetachChild(Visual* child) override;
  void OnLogicChildMoved(UIControl* child, int from) override;
  // The pages but the active one hidden and their headers freed, then the
  // loaded ActivePageIndex activated without an event; then LoadedEvent.
  // The file's index counts the pages as it wrote them.
  void OnLoaded(UIVisualEventArgs& args) override;
  // UIControl's, each page it loads noted in the file's order.
  UIControl* LoadChildControlXML(const TiXmlElement* element, int index) override;
  // UIControl's, each copy noted in the original's order.
  void CloneChildrenTo(Visual* to) override;
  // The copied index, a place among the original's pages, names the copy
  // of that page.
  void FinishClone() override;
  // One "StackPanel" element, loaded into the header panel after its
  // values went back to the defaults. Any other name prints and throws.
  void LoadInnerControlsXML(const TiXmlElement* element) override;
  void SaveInnerControlsXML(TiXmlElement* element) override;
  void CopyExtrasTo(Visual* clone) override;
  void BuildBackgroundLayer() override { DrawBackground(); }
  // The pages and the header panel by their own margins and layouts; the
  // header panel stacks headers that came or went since.
  void ArrangeChildren() override;

  // --- TabControl's operations -----------------------------------------------------

  // The header panel's property texts but UID onto the other's.
  virtual void CopyInnerControls(TabControl* other);

  TabPage* GetActiveTabPage() const { return m_ActivePage.Get(); }
  // Shows `page` (or none) and tells the change. A page that is not one of
  // this control's is refused.
  void SetActiveTabPage(TabPage* page);
  int GetActiveTabPageIndex() const { return m_ActivePageIndex; }
  // The page at that place among the pages; any other index shows none.
  void SetActiveTabPageIndex(int index);
  // The row's setter: the index is stored (and told) only; loading
  // activates it at its end.
  void SetActivePageIndexValue(int index);
  StackPanel* GetInnerStackPanel() const { return m_HeaderPanel.Get(); }

 private:
  void OnTabItemCheckChanged(UIEventArgs* args);
  // The active page's place among the pages, told when it moved.
  void StoreActiveIndex();
  // This control's page whose header `item` is, or null.
  TabPage* PageOfHeader(const Visual* item) const;

  int m_ActivePageIndex = -1;
  WrittenPages m_WrittenPages;
  // The inserted pages' headers, in insertion order.
  std::vector<Corvane::RefPointer<CheckBox>> m_Headers;
  Corvane::RefPointer<StackPanel> m_HeaderPanel;
  Corvane::RefPointer<TabPage> m_ActivePage;
  bool m_HeadersChanged = false;
};

struct TabControlProperty {
  static UIValueProperty<UIValue::Int, &TabControl::GetActiveTabPageIndex, &TabControl::SetActivePageIndexValue>
      ActivePageIndex;
};

}  // namespace Glimmet
