#include "GlimmetArmatureClock.h"

#include <cmath>

#include "GlimmetArmatureManager.h"

namespace Glimmet {

namespace {

// How far before a whole frame the clock counts it as reached.
constexpr double kFrameTolerance = 1e-3;

// drTW / dr; a movement whose own speed is not a positive number plays at 1.
float DefaultSpeed(const ArmatureMovementData& movement) {
  const float speed = float(movement.drTW) / float(movement.dr);
  return std::isfinite(speed) && speed > 0.0f ? speed : 1.0f;
}

}  // namespace

void ArmatureClock::Start(const ArmatureMovementData& movement, float speed) {
  Rewind();
  m_Duration = movement.dr;
  m_Speed = speed >= 0.0f ? speed : DefaultSpeed(movement);
  m_TweenInFrames = movement.to > 0 ? TruncateToInt32(float(movement.to) / m_Speed) : 0;
}

int64_t ArmatureClock::FrameAt(double clock) const {
  // Speed 0 holds the frame.
  if (m_Speed == 0.0f) return m_Frame;
  return TruncateToInt32(clock * double(ArmatureManager::ms_FPS) / double(m_Speed) + kFrameTolerance);
}

int64_t ArmatureClock::Advance(float seconds) {
  m_Clock += double(seconds);
  const int64_t frame = FrameAt(m_Clock);
  const int64_t passed = frame - m_Frame;
  m_Frame = frame;
  return passed;
}

bool ArmatureClock::JumpTarget(int frame, int64_t& target) const {
  if (m_Duration == 0) return false;
  target = (int64_t(frame) - 1) % m_Duration + 1;
  if (target < 0) target = 0;
  return target != m_Frame;
}

float ArmatureClock::SecondsTo(int64_t target, bool playing) const {
  float seconds = float(target - m_Frame) * m_Speed / ArmatureManager::ms_FPS;
  if (playing && m_Speed > 0.0f && std::isfinite(m_Speed))
    for (int step = 0; step < 8 && FrameAt(m_Clock + double(seconds)) < target; ++step)
      seconds = std::nextafter(seconds, INFINITY);
  return seconds;
}

}  // namespace Glimmet
