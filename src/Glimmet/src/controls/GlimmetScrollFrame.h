// The frame of a scrolled control: a vertical and a horizontal scroll bar and
// a scrolled container, made through the control manager and kept in the
// host's drawing list only, never among its logic children, so scripts and
// layouts that add or remove children never see them. The host's logic
// children are drawn, laid out and picked inside the container (or inside a
// part the host puts there). The scrollable panel, the touch panel (and so
// the rich text box) and the tree view each keep one, and the frame does
// what they do alike: makes, places and takes down the parts, answers the
// host's Clip and passes its Pick on to the container, takes children in
// and out, loads, saves and copies the bars, turns the wheel into a bar's
// step and, for bars that scroll, moves the container to the bars' values
// over the content of the last placement. What differs (how a host measures
// its content, a touch panel's glide) stays with the host.
#pragma once

#include <initializer_list>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneRect.h"
#include "CorvaneVector.h"
#include "GlimmetUIControl.h"

class TiXmlElement;

namespace Glimmet {

class HScrollBar;
class ScrollBar;
class ScrolledContainer;
class VScrollBar;

// --- the inner parts of a control in layout files (the scrolled controls,
// the tabs, the combo box and the menus share them) ---------------------------

// A scroll bar's layout and visibility as a new one has them: what its
// element's attributes start from.
void ResetInnerBar(UIControl& bar);
// One part an "InnerControl" element may load: the child element's name,
// the part (skipped when null) and what to do to it before it loads (or
// nothing).
struct InnerPart {
  const char* element;
  UIControl* part;
  void (*reset)(UIControl& part);
};
// Loads each child element of an "InnerControl" element into the part of
// its name, comments skipped. An element without a name, or of a name no
// part has, prints and throws Exception naming `owner` (the class); the
// parts loaded before keep what they loaded.
void LoadInnerParts(const TiXmlElement* element, const char* owner, const std::vector<InnerPart>& parts);
// Appends an "InnerControl" element with each part, without subscribers and
// children.
void SaveInnerParts(TiXmlElement* element, const std::vector<UIControl*>& parts);

class ScrollFrame {
 public:
  // Bars that scroll (a scrollable panel's, a tree's): made before the
  // container and drawn on top of the content; a bar's value moves the
  // container. Bars that only show the position (a touch panel's): made
  // after the container, which takes no pointer; neither they nor their
  // parts take the pointer.
  enum class Bars { Scroll, ShowOnly };

  // A frame of `host`, which holds it: nothing is made yet.
  explicit ScrollFrame(UIControl& host);
  ~ScrollFrame();
  ScrollFrame(const ScrollFrame&) = delete;
  ScrollFrame& operator=(const ScrollFrame&) = delete;
  // Makes the parts through the control manager (a part it cannot make is
  // missing, and what needs it does nothing) and puts them in the host's
  // drawing list: hidden bars along the right and the bottom edge, the
  // container stretched over the host. The host's constructor calls it.
  void Assemble(Bars bars);
  // The bars scroll nothing any more and every part still in the host's
  // drawing list leaves it: the host's destructor calls it once its own
  // children are gone. A script may keep a part after the host is gone.
  void Dismantle();

  // Whether all three parts were made.
  bool HasParts() const { return m_VBar && m_HBar && m_Container; }
  ScrollBar* GetVBar() const { return m_VBar.Get(); }
  ScrollBar* GetHBar() const { return m_HBar.Get(); }
  ScrolledContainer* GetContainer() const { return m_Container.Get(); }
  VScrollBar* GetInnerVScrollBar() const;
  HScrollBar* GetInnerHScrollBar() const;

  // --- what the host's overrides hand on ------------------------------------------------

  // The container's Clip; the host's own without a container.
  bool GetClip() const;
  void SetClip(bool clip);
  // The container takes a Pick the host is about to change to.
  void PassOnPick(bool pick);
  // A logic child of the host, drawn and laid out in the container, which
  // arranges again; false, doing nothing, when there is no container (the
  // host takes the child itself). A null child is nothing to take, and a
  // child that is the container or holds it is refused: true, for both.
  bool InsertChild(Visual* child, bool front);
  bool DetachChild(Visual* child);
  // The bars and `more` parts, from an "InnerControl" element of the host
  // class `owner`, into one, and onto another frame's bars.
  void LoadInnerControls(const TiXmlElement* element, const char* owner, std::initializer_list<InnerPart> more = {});
  void SaveInnerControls(TiXmlElement* element, std::initializer_list<UIControl*> more = {});
  void CopyInnerControls(ScrollFrame& other);
  // Handled; the visible vertical bar (else the visible horizontal one)
  // scrolls the content SmallChange per unit of wheel change (a notch), up
  // for a positive one, whatever its Value stands for.
  void OnMouseWheel(UIMouseButtonEventArgs& args);

  // --- bars that scroll -------------------------------------------------------------------

  // The parts of a view of size `own` over `content`: the bars an axis
  // that may scroll needs (content larger than the view) shown and placed,
  // each in the room the other leaves, the others shelved; the container
  // in the room left, inset by `border`; the shown bars' ranges from the
  // content, their large step the container's size and their span what of
  // the content the container cannot show. Nothing without all three
  // parts.
  void Place(const Corvane::Rect& content, const Corvane::Size& own, bool canV, bool canH,
             const Corvane::Rect& border);
  // The container's offset the bars' values give over the content of the
  // last placement: the content's start plus each bar's share of its range
  // times what the view cannot show; an axis whose bar is hidden rests at 0,
  // an empty range keeps the axis where it is.
  void ScrollToBars();
  // The content of the last placement, in the container's coordinates.
  const Corvane::Rect& GetContentBounds() const { return m_ContentBounds; }
  // Whether `visual` is one of its parts (its host's Keeps).
  bool Keeps(const Visual* visual) const;

 private:
  void OnBarScrolled(UIEventArgs* args);
  // The container, stretched over the host, into its drawing list.
  void StretchContainer();

  UIControl& m_Host;
  Bars m_Bars = Bars::Scroll;
  // Held: a script may take a part out of the drawing list and keep it.
  Corvane::RefPointer<ScrollBar> m_VBar;
  Corvane::RefPointer<ScrollBar> m_HBar;
  Corvane::RefPointer<ScrolledContainer> m_Container;
  Corvane::Rect m_ContentBounds;
};

}  // namespace Glimmet
