/*
 * Runs a reel of images through a window in one of four directions, gathers speed and comes to
 * rest with a chosen image in the middle. Images enter as objects or as a separated list of names;
 * StartMove places them one behind the other, and each Update moves them by Move, which sends an
 * item that has left the window to the back of the list. StopMove solves a deceleration that ends
 * on the chosen item, and Rest ends the run and queues the event that HandlePostedEvent raises
 * later. The front of the item list is the leading image throughout: wrapping, resting and drawing
 * all start from it.
 */
#include "GlimmetScrollLottery.h"

#include <algorithm>
#include <cmath>

#include "CorvaneMath.h"
#include "CorvaneStringUtil.h"
#include "GlimmetConverter.h"
#include "GlimmetImage.h"
#include "GlimmetOwnImage.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::Size;
using Corvane::Vector2;

namespace {

// The reel's time runs a thousand times slower than the update's argument.
constexpr float kTimeScale = 0.001f;
// A reel that comes to rest with its first item further than this from the
// stop line has just let the chosen item pass the wrap: that item is next.
constexpr float kRestSlack = 15.0f;
// While the deferred selection runs, the queue's entry and the running
// pass's hold are the reel's only holders once everyone else let go of it.
constexpr int32_t kHeldOnlyByTheQueue = 2;
// The list's separator, both ways.
const char kListSeparator[] = ";";

// The negated comparisons make a rectangle with a NaN edge empty too.
bool IsEmpty(const Rect& rect) { return !(rect.right > rect.left) || !(rect.bottom > rect.top); }

}  // namespace

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ScrollLottery);

// Defined ahead of the event and the properties: statics of one source file are initialized in
// order, and each of those takes this declaration.
UIDeclaration ScrollLottery::ms_Declaration{"ScrollLottery"};
UIEventHandle ScrollLottery::SelectedEvent{ms_Declaration, "ScrollLottery::SelectedEvent"};
decltype(ScrollLotteryProperty::ImageList) ScrollLotteryProperty::ImageList{ScrollLottery::ms_Declaration, "ImageList"};
decltype(ScrollLotteryProperty::Acceleration) ScrollLotteryProperty::Acceleration{
    ScrollLottery::ms_Declaration, "Acceleration"};
decltype(ScrollLotteryProperty::MaxVelocity) ScrollLotteryProperty::MaxVelocity{
    ScrollLottery::ms_Declaration, "MaxVelocity"};
decltype(ScrollLotteryProperty::MoveOrientation) ScrollLotteryProperty::MoveOrientation{
    ScrollLottery::ms_Declaration, "MoveOrientation"};
decltype(ScrollLotteryProperty::ItemSize) ScrollLotteryProperty::ItemSize{ScrollLottery::ms_Declaration, "ItemSize"};

ScrollLottery::ScrollLottery() = default;

// The items move to a local list first, so the reel is already empty while the uses are given
// back.
ScrollLottery::~ScrollLottery() {
  std::vector<Item> items;
  items.swap(m_Items);
  for (Item& item : items) GiveImageUse(*item.image);
}

// --- items -----------------------------------------------------------------------------------------------------

void ScrollLottery::PushImage(const Image* image) {
  if (!image) return;
  // Held by count and use, which a constant image still takes.
  Item item;
  item.image = const_cast<Image*>(image);
  // The place at the push is the item's lasting identity: the list is rotated as the reel runs,
  // and StopMove and the selection go by this number, not by the position in the list.
  item.index = int(m_Items.size());
  TakeImageUse(*item.image);
  m_Items.push_back(std::move(item));
  Flags() |= FLAG_CONTENT_DIRTY;
}

// A name that converts to null adds nothing, as PushImage ignores null.
void ScrollLottery::PushImageEx(const std::string& name) { PushImage(Converter::String2Image(name)); }

void ScrollLottery::PopImage() {
  if (m_Items.empty()) return;
  // Taken out of the list before the entry goes, so the image outlives pop_back and is still held
  // when its use is given back.
  const Corvane::RefPointer<Image> image = std::move(m_Items.back().image);
  m_Items.pop_back();
  GiveImageUse(*image);
  Flags() |= FLAG_CONTENT_DIRTY;
}

void ScrollLottery::ClearImages() {
  while (!m_Items.empty()) PopImage();
}

// The names in the reel's present order: after one wrap, a list set as a;b;c reads b;c;a.
std::string ScrollLottery::GetImageList() const {
  std::string list;
  for (const Item& item : m_Items) {
    if (&item != &m_Items.front()) list += kListSeparator;
    list += item.image->GetName();
  }
  return list;
}

void ScrollLottery::SetImageList(const std::string& list) {
  if (list == GetImageList()) return;
  const KeepAlive alive(*this);
  ClearImages();
  for (const std::string& name : Corvane::StringUtil::Split(list, kListSeparator)) PushImageEx(name);
}

// --- properties ------------------------------------------------------------------------------------------------

void ScrollLottery::SetAcceleration(float acceleration) {
  if (!std::isfinite(acceleration) || std::fabs(acceleration - m_Acceleration) <= Corvane::Math::INFINITESIMAL)
    return;
  m_Acceleration = acceleration;
  NotifyPropertyObservers(ScrollLotteryProperty::Acceleration);
}

void ScrollLottery::SetMaxVelocity(float velocity) {
  if (!std::isfinite(velocity) || std::fabs(velocity - m_MaxVelocity) <= Corvane::Math::INFINITESIMAL) return;
  m_MaxVelocity = velocity;
  NotifyPropertyObservers(ScrollLotteryProperty::MaxVelocity);
}

void ScrollLottery::SetMoveOrientation(StepOrientation::TYPE orientation) {
  StoreProperty(m_MoveOrientation, orientation, ScrollLotteryProperty::MoveOrientation);
}

void ScrollLottery::SetItemSize(const Size& size) {
  if (!std::isfinite(size.width) || !std::isfinite(size.height) || size == m_ItemSize) return;
  // Observers run inside the notification and may let go of the reel, whose flags are still
  // written afterwards.
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_ItemSize = size;
  NotifyPropertyObservers(ScrollLotteryProperty::ItemSize);
  Flags() |= FLAG_CONTENT_DIRTY;
}

// The distance between neighbours. With a window of 200 and an item of 100 it is 150: when one
// item is centred, the next has its leading edge exactly at the window's border.
float ScrollLottery::GetPitch() const {
  const Size& window = GetRenderSize();
  return IsHorizontal() ? (window.width + m_ItemSize.width) / 2.0f : (window.height + m_ItemSize.height) / 2.0f;
}

// Where an item's leading edge lies when the item is centred: its right or bottom edge moving
// forward, its left or top edge moving back. For a window of 200 and an item of 100 that is 150 or
// 50.
float ScrollLottery::GetStopLine() const {
  const Size& window = GetRenderSize();
  switch (m_MoveOrientation) {
    case StepOrientation::Left2Right: return (window.width + m_ItemSize.width) / 2.0f;
    case StepOrientation::Right2Left: return (window.width - m_ItemSize.width) / 2.0f;
    case StepOrientation::Top2Bottom: return (window.height + m_ItemSize.height) / 2.0f;
    case StepOrientation::Bottom2Top: return (window.height - m_ItemSize.height) / 2.0f;
    default: return 0.0f;
  }
}

// --- motion ----------------------------------------------------------------------------------------------------

void ScrollLottery::StartMove() {
  if (m_Items.empty()) {
    m_IsMoving = false;
    return;
  }
  m_IsMoving = true;
  InvalidateUpdate(this);
  m_CurrentAcceleration = m_Acceleration;
  m_Velocity = 0.0f;
  if (m_MoveOrientation > StepOrientation::Bottom2Top || m_MoveOrientation < StepOrientation::Left2Right) return;
  const float pitch = GetPitch();
  const float start = GetStopLine();
  // Followers lie against the direction of travel. Left to right with a pitch of 150, three items
  // start at 150, 0 and -150.
  const float direction = MovesForward() ? -1.0f : 1.0f;
  for (size_t i = 0; i < m_Items.size(); ++i) m_Items[i].position = start + direction * pitch * float(i);
  Flags() |= FLAG_CONTENT_DIRTY;
}

void ScrollLottery::StopMove(int index) {
  if (m_Items.empty()) return;
  m_CurrentAcceleration = -m_Acceleration;
  const float v = m_Velocity;
  // An index no item carries leaves the front item as the target.
  size_t target = 0;
  for (size_t i = 0; i < m_Items.size(); ++i)
    if (m_Items[i].index == index) {
      target = i;
      break;
    }
  m_StopLine = GetStopLine();
  const float position = m_Items[target].position;
  // The way the target still has to go, negative once it has passed the stop line.
  const float d = MovesForward() ? m_StopLine - position : position - m_StopLine;
  const float turn = GetPitch() * float(std::max<size_t>(m_Items.size(), 3));
  // A reel that does not move, or cannot travel a turn, rests where it is
  // with the chosen item first: a stop time of 0 / 0 would never end.
  m_StopDistance = 0.0f;
  if (!(v > 0.0f) || !(turn > 0.0f) || !std::isfinite(d)) {
    RotateToFront(target);
    Rest();
    return;
  }
  // The whole turns the reel would run anyway; none when it cannot slow
  // down by itself (an Acceleration of 0 gives an endless distance).
  const double natural = double(v) * v / (2.0 * m_Acceleration);
  // Example: speed 600, acceleration 100, four items at pitch 150. The reel would run 1800 by
  // itself, three turns of 600; a target 300 short of the line makes the distance 2100.
  double turns = m_Acceleration > 0.0f && std::isfinite(natural) ? std::trunc(natural / turn) : 0.0;
  double distance = d + turns * turn;
  // Just past the stop line and slow: more turns until there is a way to
  // go, or the deceleration has the wrong sign (or is 0 / 0).
  if (!(distance > 0.0)) distance += (std::floor(-distance / turn) + 1.0) * turn;
  // Constant deceleration from v to zero over the distance: r = v² / (2 * distance), lasting v /
  // r. For 600 and 2100 that is about 85.7 over 7 time units.
  const double r = double(v) * v / (2.0 * distance);
  const float stopTime = float(v / r);
  if (!(r > 0.0) || !std::isfinite(stopTime)) {
    RotateToFront(target);
    Rest();
    return;
  }
  m_CurrentAcceleration = float(-r);
  m_StopTimeLeft = stopTime;
  m_StopDistance = float(distance);
  m_TimeSinceStop = 0.0f;
  m_DistanceSinceStop = 0.0f;
  m_IsMoving = true;
  InvalidateUpdate(this);
}

void ScrollLottery::RotateToFront(size_t first) {
  std::rotate(m_Items.begin(), m_Items.begin() + std::ptrdiff_t(first), m_Items.end());
}

// Ends the run and records the front item as the selection, so callers must rotate the chosen item
// to the front first. The event is queued, not raised here, which keeps handlers out of StopMove
// and Move.
void ScrollLottery::Rest() {
  m_IsMoving = false;
  m_Selection.m_pControl = this;
  m_Selection.m_SelectedIndex = m_Items.empty() ? 0 : m_Items.front().index;
  m_Selection.m_bHandled = false;
  Flags() |= FLAG_CONTENT_DIRTY;
  // One event per rest: a second stop before the next frame reports the
  // later selection once.
  if (m_SelectionQueued) return;
  m_SelectionQueued = true;
  QueueDeferredCallback(UISystem::Instance(), this);
}

void ScrollLottery::Update(float dt) {
  // The base update and the move are followed by reads of members, so the reel must last through
  // both.
  const KeepAlive alive(*this);
  UIControl::Update(dt);
  if (!m_IsMoving) return;
  Move(dt * kTimeScale);
  if (m_IsMoving) InvalidateUpdate(this);
}

void ScrollLottery::Move(float t) {
  if (m_Items.empty()) {
    m_IsMoving = false;
    return;
  }
  Flags() |= FLAG_CONTENT_DIRTY;
  float step = 0.0f;
  if (m_CurrentAcceleration > 0.0f) {
    step = t * (m_Velocity + t * m_CurrentAcceleration / 2.0f);
    // The limit is tested before the gain is added, so the speed may end above it by less than one
    // gain: 95 plus 10 under a limit of 100 stays at 105.
    if (m_MaxVelocity > m_Velocity) m_Velocity += m_CurrentAcceleration * t;
  } else {
    m_StopTimeLeft -= t;
    if (m_StopTimeLeft < 0.0f) {
      // The item ahead of a centred one sits exactly at its wrap point, so rounding or the last
      // untaken step can leave it in front, a whole pitch from the line.
      if (std::fabs(m_Items.front().position - m_StopLine) > kRestSlack) RotateToFront(1 % m_Items.size());
      Rest();
      return;
    }
    const float since = m_TimeSinceStop + t;
    // Measured from the start of the stop, with m_Velocity left at its value there; the step is
    // the difference from the last total, so rounding does not pile up over the frames.
    const float covered = since * (since * m_CurrentAcceleration / 2.0f + m_Velocity);
    step = covered - m_DistanceSinceStop;
    m_DistanceSinceStop = covered;
    m_TimeSinceStop = since;
  }
  if (m_MoveOrientation > StepOrientation::Bottom2Top || m_MoveOrientation < StepOrientation::Left2Right) return;
  if (!MovesForward()) step = -step;
  for (Item& item : m_Items) item.position += step;

  // One item at most wraps a step.
  Item& first = m_Items.front();
  const Size& window = GetRenderSize();
  const float extent = IsHorizontal() ? m_ItemSize.width : m_ItemSize.height;
  const float span = IsHorizontal() ? window.width : window.height;
  const float pitch = GetPitch();
  const bool alone = m_Items.size() == 1;
  bool wraps = false;
  float wrapped = 0.0f;
  // The item wraps once its trailing edge has left the window. It goes one pitch behind the last
  // item, or, when alone, one unit outside the side it enters from.
  if (MovesForward() && first.position - extent >= span) {
    wraps = true;
    wrapped = alone ? -1.0f : m_Items.back().position - pitch;
  } else if (!MovesForward() && first.position + extent <= 0.0f) {
    wraps = true;
    wrapped = alone ? span + 1.0f : m_Items.back().position + pitch;
  }
  if (!wraps) return;
  // Written before the rotation, since the reference names the front slot and not the item.
  first.position = wrapped;
  RotateToFront(1 % m_Items.size());
}

void ScrollLottery::HandlePostedEvent() {
  // Cleared before the raise, so a handler that brings the reel to rest again can queue another
  // event.
  m_SelectionQueued = false;
  if (GetRefCount() <= kHeldOnlyByTheQueue) return;
  const KeepAlive alive(*this);
  RaiseEvent(SelectedEvent, &m_Selection);
}

// --- drawing ---------------------------------------------------------------------------------------------------

Rect ScrollLottery::ItemRect(const Item& item) const {
  const Size& window = GetRenderSize();
  const float w = m_ItemSize.width, h = m_ItemSize.height, a = item.position;
  switch (m_MoveOrientation) {
    case StepOrientation::Left2Right: return Rect(a - w, (window.height - h) / 2, a, (window.height + h) / 2);
    case StepOrientation::Right2Left: return Rect(a, (window.height - h) / 2, a + w, (window.height + h) / 2);
    case StepOrientation::Top2Bottom: return Rect((window.width - w) / 2, a - h, (window.width + w) / 2, a);
    case StepOrientation::Bottom2Top: return Rect((window.width - w) / 2, a, (window.width + w) / 2, a + h);
    default: return Rect::ZERO;
  }
}

void ScrollLottery::BuildContentLayer() {
  if (m_Items.empty()) return;
  RenderCache& cache = *GetRenderCache();
  const Size& window = GetRenderSize();
  const float w = m_ItemSize.width, h = m_ItemSize.height;
  const Corvane::QuadColor white;
  // At rest only the front item is drawn, centred whatever its position, which hides what the stop
  // fell short by.
  if (!m_IsMoving) {
    Image* image = m_Items.front().image.Get();
    const Size texels = image->GetSize();
    const Rect target((window.width - w) / 2, (window.height - h) / 2, (window.width + w) / 2,
                      (window.height + h) / 2);
    const Vector2 positions[4] = {{target.left, target.top}, {target.left, target.bottom},
                                  {target.right, target.top}, {target.right, target.bottom}};
    const Vector2 texCoords[4] = {{0, 0}, {0, texels.height}, {texels.width, 0}, {texels.width, texels.height}};
    cache.AddElement(RenderCache::Content, positions, texCoords, white, image, false);
    return;
  }
  const Rect window2(0.0f, 0.0f, window.width, window.height);
  for (const Item& item : m_Items) {
    const Rect whole = ItemRect(item);
    const Rect cut = Rect::Intersection(whole, window2);
    // Items trail each other in list order, so those after the first one outside the window lie
    // further out still.
    if (IsEmpty(cut)) break;
    const Size texels = item.image->GetSize();
    const float sx = w != 0.0f ? texels.width / w : 0.0f;
    const float sy = h != 0.0f ? texels.height / h : 0.0f;
    // The visible part in the image's own units: a 100 wide item cut by 40 at the left, from an
    // image 50 wide, starts at 20.
    const Rect source((cut.left - whole.left) * sx, (cut.top - whole.top) * sy, (cut.right - whole.left) * sx,
                      (cut.bottom - whole.top) * sy);
    const Vector2 positions[4] = {{cut.left, cut.top}, {cut.left, cut.bottom}, {cut.right, cut.top},
                                  {cut.right, cut.bottom}};
    const Vector2 texCoords[4] = {{source.left, source.top}, {source.left, source.bottom},
                                  {source.right, source.top}, {source.right, source.bottom}};
    cache.AddElement(RenderCache::Content, positions, texCoords, white, item.image.Get(), false);
  }
}

}  // namespace Glimmet
