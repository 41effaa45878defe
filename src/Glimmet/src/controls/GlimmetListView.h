// A paged view: every logic child is one page and one page shows at a time.
// The player turns pages by dragging sideways; scripts turn them with
// TurnPageBack (the next page), TurnPageForward (the one before) or
// SetActivePageIndex. The list wraps at both ends. A row of check boxes over
// the view, one per page, marks the active page.
//
// The view is three page holders side by side in a scrolled container
// (previous at -width, current at 0, next at +width, all moved together).
// A turn is a queue of steps, each sliding the holders by one page (or back
// to where they were) over its share of ScrollPageTime; when a step ends the
// holders rotate and the page after the new current one moves into the free
// holder. So a turn costs the same however many pages there are: only the
// three shown pages ever sit in the holders.
//
// The active page changes when the last step ends; PageChangeEvent follows
// at the start of the next frame (the UI system's deferred pass), not at
// all for a drag that snapped back to the same page. A view that only the
// deferred queue still holds raises nothing. A view without an active page
// (its active page was removed) has nothing to slide from: a page asked for
// shows at once, its change following at the next frame all the same.
//
// The active page is a page, not a place: pages inserted before it, and
// pages brought to the front or back, move its index with it (a turn in
// progress ends where it stands), and the view keeps showing it.
#pragma once

#include <deque>

#include "CorvaneRect.h"
#include "CorvaneVector.h"
#include "GlimmetUIControl.h"
#include "GlimmetWrittenPages.h"

namespace Glimmet {

class Brush;
class CheckBox;
class Panel;
class ScrolledContainer;
class StackPanel;

class ListView : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  enum : uint64_t {
    FLAG_DRAGGING = FLAG_CLASS_BIT26,
    FLAG_TURNING = FLAG_CLASS_BIT27,
    FLAG_SHOW_PAGE_BRUSH = FLAG_CLASS_BIT28,
  };
  static constexpr uint64_t kClassFlags = FLAG_DRAGGING | FLAG_TURNING | FLAG_SHOW_PAGE_BRUSH;
  static_assert(ClassBitsFree<UIControl>(kClassFlags), "ListView's bits are UIControl's");

  // The holders' order in GetHolder.
  enum Holder { PreviousHolder = 0, CurrentHolder = 1, NextHolder = 2 };

  // One slide of the holders: from start x to target x (the current
  // holder's translation) over `duration` seconds; then the holders rotate
  // by `direction` (+1 the next page, -1 the previous one, 0 none).
  struct Step {
    float duration = 0.0f;
    int direction = 0;
    float startX = 0.0f;
    float targetX = 0.0f;
  };

  // The parts made through the control manager; no pages, the indicator
  // row shown.
  ListView();
  // The pages go first, then the parts.
  ~ListView() override;
  // Its scroller, page holders and indicators.
  bool Keeps(const Visual* visual) const override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (ListViewProperty) and its event, bound by
  // the control manager. PageChangeEvent carries
  // UIListViewPageChangeEventArgs: the view and the old and new page
  // indices.
  static UIDeclaration ms_Declaration;
  static UIEventHandle PageChangeEvent;

  // --- Visual's and UIControl's operations --------------------------------------------

  // UIControl's update, then one frame of the running turn.
  void Update(float dt) override;
  // A change reaches the scroller and the holders too.
  void SetPick(bool pick) override;
  // Every page goes, the turn stops, no page is active.
  void RemoveAllChildren() override;
  // A page (logic child) with its indicator; the first page becomes active.
  void InsertChild(Visual* child, bool front) override;
  // A page leaves with its indicator and its holder; a turn in progress
  // ends where it stands, without an event. The active page leaving hands
  // on to the page before it (none for the first).
  void DetachChild(Visual* child) override;
  // The active page's index follows its page.
  void OnLogicChildMoved(UIControl* child, int from) override;
  // An active page set by the layout file turns to it without a slide,
  // then LoadedEvent. The file's index counts the pages as it wrote them.
  void OnLoaded(UIVisualEventArgs& args) override;
  // UIControl's, each page it loads noted in the file's order.
  UIControl* LoadChildControlXML(const TiXmlElement* element, int index) override;
  // UIControl's, each copy noted in the original's order.
  void CloneChildrenTo(Visual* to) override;
  // A clone turns to its original's page the same way, its pages in.
  void FinishClone() override;
  // The scroller's Clip.
  bool GetClip() const override;
  void SetClip(bool clip) override;
  // The rectangle and every child's reach, unclipped: the Clip it goes by
  // is its scroller's, whose changes are not its own.
  PickReach ComputePickReach() override;
  void OnMouseDown(UIMouseButtonEventArgs& args) override;
  void OnMouseUp(UIMouseButtonEventArgs& args) override;
  void OnMouseMove(UIMouseEventArgs& args) override;
  // The page change of the turn that ended last frame.
  void HandlePostedEvent() override;
  void ForgetPostedEvent() override { m_ChangeQueued = false; }
  // The scroller and the indicator row over the whole view; the shown
  // pages back in their holders.
  void ArrangeChildren() override;
  // Any part's request arranges them all.
  void ArrangeChild(UIControl* child) override;
  void BuildBackgroundLayer() override { DrawBackground(); }

  // --- pages --------------------------------------------------------------------------

  int GetPageCount() const { return GetLogicChildrenCount(); }
  int GetActivePageIndex() const { return m_ActivePageIndex; }
  // A slide to that page, the shorter way round the list; nothing for the
  // active page or one out of range. While the view loads (or a clone's
  // copy is made) it is only kept for OnLoaded (FinishClone).
  void SetActivePageIndex(int index);
  // That page at once (no slide), and its PageChangeEvent now.
  void SetActivePageIndexImmediate(int index);
  // The next page (wrapping); nothing while dragging or turning.
  void TurnPageBack();
  // The previous page (wrapping); nothing while dragging or turning.
  void TurnPageForward();
  // Ends a drag: a slide to the next or previous page when the holders went
  // past half the width or the last move flings them there, else back.
  void SnapToPage();
  // How far a fling of `v` pixels per move carries: 1 + v + ... + v^5.
  static float FlingDistance(float v);

  bool IsDragging() const { return HasFlag(FLAG_DRAGGING); }
  bool IsTurning() const { return HasFlag(FLAG_TURNING); }
  // The page in the current holder while a turn runs.
  int GetDisplayedPageIndex() const { return m_DisplayedPageIndex; }
  int GetPendingPageIndex() const { return m_PendingPageIndex; }
  const std::deque<Step>& GetSteps() const { return m_Steps; }
  Panel* GetHolder(Holder which) const { return m_Holders[which].Get(); }
  ScrolledContainer* GetScroller() const { return m_Scroller.Get(); }
  StackPanel* GetIndicatorRow() const { return m_Indicators.Get(); }

  // --- properties ----------------------------------------------------------------------

  const Brush* GetSelectedPageBrush() const { return m_SelectedPageBrush.Get(); }
  void SetSelectedPageBrush(const Brush* brush);
  const Brush* GetUnSelectedPageBrush() const { return m_UnSelectedPageBrush.Get(); }
  void SetUnSelectedPageBrush(const Brush* brush);
  bool GetShowPageBrush() const { return HasFlag(FLAG_SHOW_PAGE_BRUSH); }
  void SetShowPageBrush(bool show);
  const Corvane::Size& GetPageBrushSize() const { return m_PageBrushSize; }
  // Sizes that are no finite numbers are refused.
  void SetPageBrushSize(const Corvane::Size& size);
  const Corvane::Rect& GetPageBrushMargin() const { return m_PageBrushMargin; }
  void SetPageBrushMargin(const Corvane::Rect& margin);
  ControlLayout::Horizontal GetPageBrushHorizontal() const { return ControlLayout::Horizontal(m_PageBrushHorizontal); }
  void SetPageBrushHorizontal(ControlLayout::Horizontal layout) { SetPageBrushHLayout(layout); }
  ControlLayout::Vertical GetPageBrushVertical() const { return ControlLayout::Vertical(m_PageBrushVertical); }
  void SetPageBrushVertical(ControlLayout::Vertical layout) { SetPageBrushVLayout(layout); }
  // The same two as the layout files' texts give them.
  int GetPageBrushHLayout() const { return m_PageBrushHorizontal; }
  void SetPageBrushHLayout(int layout);
  int GetPageBrushVLayout() const { return m_PageBrushVertical; }
  void SetPageBrushVLayout(int layout);
  float GetScrollPageTime() const { return m_ScrollPageTime; }
  // Seconds a whole page takes to slide by; a value that is no finite
  // number is refused.
  void SetScrollPageTime(float seconds);

 private:
  // The page index kept while loading, shown at once with its event.
  void TurnToPendingPage();
  // Empties the holder, then puts that page in it (nothing for an index
  // out of range).
  void ShowPage(int index, Panel* holder);
  void EmptyHolder(Panel* holder);
  // The index one step along the wrapping list.
  int Wrapped(int index) const;
  float CurrentX() const;
  // The holders at x - w, x and x + w.
  void PlaceHolders(float x);
  // The state every turn starts from: no drag, turning, an update asked.
  void BeginTurn();
  // One step of the queue, begun from the current holder's place.
  void QueueStep(int direction, float duration, float targetX);
  // A finished step's rotation of the holders.
  void Rotate(int direction);
  // The queue has run out: the displayed page becomes the active one.
  void EndTurn();
  // Stops a turn or drag at once, the holders back in their rest places.
  void StopTurn();
  void CheckIndicator(int index, bool checked);
  Corvane::RefPointer<CheckBox> MakeIndicator() const;
  // The page change in the record, shown and raised; the indicators follow.
  void DeliverPageChange();
  // That page in the current holder, its neighbours beside it; every holder
  // empty for none.
  void ShowAround(int index);
  // The page at `index` becomes the active one; the change from the page
  // active before is raised at the next frame (one change for several
  // before it).
  void ChangeActivePageLater(int index);
  // Each index the view keeps of a page passed through `moved`, after the
  // pages' order changed; the turn in progress ends where it stands.
  template <class Move>
  void FollowPages(Move moved);
  // The check moves from the indicator at `from` to the one at `to`
  // (either may be -1, none).
  void MoveIndicator(int from, int to);

  Corvane::RefPointer<Brush> m_SelectedPageBrush;
  Corvane::RefPointer<Brush> m_UnSelectedPageBrush;
  Corvane::Size m_PageBrushSize{10.0f, 10.0f};
  Corvane::Rect m_PageBrushMargin;
  int m_PageBrushHorizontal = ControlLayout::H_CENTER;
  int m_PageBrushVertical = ControlLayout::V_BOTTOM;
  float m_ScrollPageTime = 0.5f;

  int m_ActivePageIndex = -1;
  // While the view loads, a place among the pages as the file writes them.
  int m_PendingPageIndex = -1;
  WrittenPages m_WrittenPages;
  int m_DisplayedPageIndex = -1;
  Corvane::Vector2 m_LastPointer;
  float m_LastMoveX = 0.0f;
  std::deque<Step> m_Steps;
  float m_StepElapsed = 0.0f;
  bool m_ChangeQueued = false;

  // Held: a script may take a part and keep it.
  Corvane::RefPointer<ScrolledContainer> m_Scroller;
  Corvane::RefPointer<Panel> m_Holders[3];
  Corvane::RefPointer<StackPanel> m_Indicators;

  UIListViewPageChangeEventArgs m_PageChange;
};

// ListView's rows of the catalogue.
struct ListViewProperty {
  static UIValueProperty<UIValue::Brush, &ListView::GetSelectedPageBrush, &ListView::SetSelectedPageBrush>
      SelectedPageBrush;
  static UIValueProperty<UIValue::Brush, &ListView::GetUnSelectedPageBrush, &ListView::SetUnSelectedPageBrush>
      UnSelectedPageBrush;
  static UIValueProperty<UIValue::Bool, &ListView::GetShowPageBrush, &ListView::SetShowPageBrush> ShowPageBrush;
  static UITweenProperty<UIValue::Size, &ListView::GetPageBrushSize, &ListView::SetPageBrushSize> PageBrushSize;
  static UITweenProperty<UIValue::Rect, &ListView::GetPageBrushMargin, &ListView::SetPageBrushMargin> PageBrushMargin;
  static UIValueProperty<UIValue::HorizontalLayout, &ListView::GetPageBrushHLayout, &ListView::SetPageBrushHLayout>
      PageBrushHorizontalLayout;
  static UIValueProperty<UIValue::VerticalLayout, &ListView::GetPageBrushVLayout, &ListView::SetPageBrushVLayout>
      PageBrushVerticalLayout;
  static UIValueProperty<UIValue::Int, &ListView::GetActivePageIndex, &ListView::SetActivePageIndex> ActivePageIndex;
  static UIValueProperty<UIValue::Real, &ListView::GetScrollPageTime, &ListView::SetScrollPageTime> ScrollPageTime;
};

}  // namespace Glimmet
