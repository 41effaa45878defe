// The frame clock of a playing armature movement, for every kind of
// armature: seconds become whole frames at ArmatureManager::ms_FPS divided
// by a speed factor, and a movement ends after its duration plus its
// tween-in frames.
//
// The clock sums its steps in double precision and a frame counts as
// reached a thousandth of a frame early: steps of a frame's length in
// single precision (0.04 s is a little less than 0.04) would otherwise
// reach each frame one step late.
#pragma once

#include <cstdint>

#include "GlimmetArmatureData.h"

namespace Glimmet {

class ArmatureClock {
 public:
  // Clock and frame 0. A negative speed takes the movement's own, drTW / dr
  // (1 when that is no positive number); speed 0 holds the frame. The
  // tween-in lasts int(to / speed) frames when `to` is positive.
  void Start(const ArmatureMovementData& movement, float speed);
  // Clock and frame 0 again; the tween-in is kept.
  void Rewind() {
    m_Clock = 0.0;
    m_Frame = 0;
  }
  // Runs the clock on; the whole frames it passed (0 while it stays inside
  // the current frame).
  int64_t Advance(float seconds);
  bool IsAtEnd() const { return m_Frame >= int64_t(m_Duration) + m_TweenInFrames; }
  // The end of a movement has no tween-in left for a replay.
  void DropTweenIn() { m_TweenInFrames = 0; }

  // Where a jump to `frame` lands: frames count 1 to the duration, later
  // ones wrap, 0 and negative frames give 0. False when there is nowhere to
  // go: a movement of duration 0, or the frame the clock stands at.
  bool JumpTarget(int frame, int64_t& target) const;
  // The seconds that take a playing clock from its frame to `target` (a
  // later frame): a sum that rounds just below the target moves up by the
  // smallest steps that reach it.
  float SecondsTo(int64_t target, bool playing) const;

  float GetClock() const { return float(m_Clock); }
  float GetSpeed() const { return m_Speed; }
  int64_t GetFrame() const { return m_Frame; }
  int32_t GetTweenInFrames() const { return m_TweenInFrames; }
  int32_t GetDuration() const { return m_Duration; }

 private:
  // The whole frame the clock stands at, at the current speed.
  int64_t FrameAt(double clock) const;

  double m_Clock = 0.0;
  float m_Speed = 1.0f;
  int64_t m_Frame = 0;
  int32_t m_TweenInFrames = 0;
  int32_t m_Duration = 0;
};

}  // namespace Glimmet
