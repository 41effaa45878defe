// A slot-machine reel: a ring of images moving past a window one item at a
// time. StartMove makes it speed up to MaxVelocity; StopMove(index) works
// out the deceleration that brings that item to rest in the middle of the
// window after the whole turns the reel would run anyway; once at rest the
// reel raises SelectedEvent at the start of the next frame.
//
// Acceleration and MaxVelocity are per 1000 units of the update's time
// argument (the reel's step is dt x 0.001): layouts are tuned to it. The
// reel holds one use of every item's image.
#pragma once

#include <string>
#include <vector>

#include "CorvaneRect.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class Image;

class ScrollLottery : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  // One place on the reel.
  struct Item {
    // The item's leading edge along the motion, in the control's pixels.
    float position = 0.0f;
    Corvane::RefPointer<Image> image;
    // How many items the reel held when this one was pushed.
    int index = 0;
  };

  ScrollLottery();
  ~ScrollLottery() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (ScrollLotteryProperty) and its event, bound
  // by the control manager. SelectedEvent carries
  // UIScrolledLotterySelectedEventArgs naming the reel and the index of
  // the item at rest.
  static UIDeclaration ms_Declaration;
  static UIEventHandle SelectedEvent;

  // --- Visual's and UIControl's operations ------------------------------------------

  // UIControl's update, then one step of the reel while it moves.
  void Update(float dt) override;
  // Raises SelectedEvent for the stop that ended last frame, unless the
  // reel was let go of meanwhile (only the queue still holds it).
  void HandlePostedEvent() override;
  void ForgetPostedEvent() override { m_SelectionQueued = false; }
  void BuildBackgroundLayer() override { DrawBackground(); }
  // At rest the first item, whole, centred; moving, every item in reel
  // order cut to the window, until the first that lies outside it.
  void BuildContentLayer() override;

  // --- items -----------------------------------------------------------------------

  // One use of the image is taken (and the image loaded); null adds
  // nothing.
  void PushImage(const Image* image);
  // The image UISystem::FindImage finds by that name, the empty image when
  // there is none.
  void PushImageEx(const std::string& name);
  // The last item, its image's use given back.
  void PopImage();
  void ClearImages();
  // The images' names joined with ";".
  std::string GetImageList() const;
  // Every item replaced by the images named in the ";"-separated list; the
  // list the reel already shows changes nothing.
  void SetImageList(const std::string& list);
  const std::vector<Item>& GetItems() const { return m_Items; }

  // --- motion ----------------------------------------------------------------------

  // From rest (velocity 0), the first item on the stop line and the others
  // behind it a pitch apart. Without items the reel stays idle.
  void StartMove();
  // Brings the item of that index (the first item when no item has it) to
  // rest on the stop line.
  void StopMove(int index);
  bool GetIsMoving() const { return m_IsMoving; }

  // --- properties ------------------------------------------------------------------
  // Values that are no finite number are refused: the stored one stays.

  float GetAcceleration() const { return m_Acceleration; }
  // A change of 1e-6 or less is no change.
  void SetAcceleration(float acceleration);
  float GetMaxVelocity() const { return m_MaxVelocity; }
  void SetMaxVelocity(float velocity);
  StepOrientation::TYPE GetMoveOrientation() const { return m_MoveOrientation; }
  // Only the first four orientations move the reel.
  void SetMoveOrientation(StepOrientation::TYPE orientation);
  const Corvane::Size& GetItemSize() const { return m_ItemSize; }
  void SetItemSize(const Corvane::Size& size);

  // The stop line and pitch of the current orientation and size.
  float GetStopLine() const;
  float GetPitch() const;
  float GetVelocity() const { return m_Velocity; }
  // The distance the last stop set out to cover.
  float GetStopDistance() const { return m_StopDistance; }

 private:
  bool IsHorizontal() const {
    return m_MoveOrientation == StepOrientation::Left2Right || m_MoveOrientation == StepOrientation::Right2Left;
  }
  // Left2Right and Top2Bottom: positions grow as the reel moves.
  bool MovesForward() const {
    return m_MoveOrientation == StepOrientation::Left2Right || m_MoveOrientation == StepOrientation::Top2Bottom;
  }
  // One step of t units of the reel's time.
  void Move(float t);
  // The item at `first` becomes the first, the ring's order kept.
  void RotateToFront(size_t first);
  // At rest: the selection filled from the first item and its event
  // queued for the next frame.
  void Rest();
  // The item's rectangle in the control at its position.
  Corvane::Rect ItemRect(const Item& item) const;

  std::vector<Item> m_Items;
  float m_Acceleration = 20.0f;
  float m_MaxVelocity = 50.0f;
  StepOrientation::TYPE m_MoveOrientation = StepOrientation::Bottom2Top;
  Corvane::Size m_ItemSize{30.0f, 20.0f};
  bool m_IsMoving = false;
  bool m_SelectionQueued = false;

  // Speeding up while positive; stopping otherwise.
  float m_CurrentAcceleration = 0.0f;
  // While stopping, the velocity the stop began with.
  float m_Velocity = 0.0f;
  float m_StopLine = 0.0f;
  float m_StopTimeLeft = 0.0f;
  float m_TimeSinceStop = 0.0f;
  float m_DistanceSinceStop = 0.0f;
  float m_StopDistance = 0.0f;

  UIScrolledLotterySelectedEventArgs m_Selection;
};

// ScrollLottery's rows of the catalogue.
struct ScrollLotteryProperty {
  static UIValueProperty<UIValue::String, &ScrollLottery::GetImageList, &ScrollLottery::SetImageList> ImageList;
  static UIValueProperty<UIValue::Real, &ScrollLottery::GetAcceleration, &ScrollLottery::SetAcceleration> Acceleration;
  static UIValueProperty<UIValue::Real, &ScrollLottery::GetMaxVelocity, &ScrollLottery::SetMaxVelocity> MaxVelocity;
  static UIValueProperty<UIValue::StepOrientation, &ScrollLottery::GetMoveOrientation,
                         &ScrollLottery::SetMoveOrientation>
      MoveOrientation;
  static UIValueProperty<UIValue::Size, &ScrollLottery::GetItemSize, &ScrollLottery::SetItemSize> ItemSize;
};

}  // namespace Glimmet
