/*
 * Runs a cool-down as a clock that counts up and a cover drawn from it. StartCooling fixes the
 * sweep speed and zeroes the clock, Update advances it and marks the overlay dirty, and
 * BuildOverlayLayer turns elapsed time into the sweep's angle.
 */
#include "GlimmetCoolingButton.h"

#include "GlimmetBrush.h"
#include "GlimmetCoolingSweep.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUIValue.h"

namespace Glimmet {

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(CoolingButton);

UIDeclaration CoolingButton::ms_Declaration{"CoolingButton"};
decltype(CoolingButtonProperty::CoolingTime) CoolingButtonProperty::CoolingTime{
    CoolingButton::ms_Declaration, "CoolingTime"};
decltype(CoolingButtonProperty::CoolingBrush) CoolingButtonProperty::CoolingBrush{
    CoolingButton::ms_Declaration, "CoolingBrush"};

CoolingButton::CoolingButton() = default;

CoolingButton::~CoolingButton() = default;

void CoolingButton::SetCoolingBrush(const Brush* brush) {
  if (StoreHeldBrush(m_CoolingBrush, brush, CoolingButtonProperty::CoolingBrush) && IsinCooling())
    Flags() |= FLAG_OVERLAY_DIRTY;
}

void CoolingButton::SetCoolingTime(float seconds) {
  StoreProperty(m_CoolingTime, seconds, CoolingButtonProperty::CoolingTime);
}

void CoolingButton::StartCooling() {
  // With 5 seconds the speed is about 1.257 radians per second, so half the cover is gone after
  // 2.5 seconds.
  m_SweepSpeed = m_CoolingTime > 0.0f ? kCoolingTurn / m_CoolingTime : 0.0f;
  m_Elapsed = 0.0f;
  InvalidateUpdate(this);
}

void CoolingButton::Update(float dt) {
  const KeepAlive alive(*this);
  Label::Update(dt);
  // Tested before the time is added, so the frame that passes the end still dirties the overlay
  // and its rebuild removes the cover.
  if (!IsinCooling()) return;
  InvalidateUpdate(this);
  m_Elapsed += dt;
  Flags() |= FLAG_OVERLAY_DIRTY;
}

void CoolingButton::BuildOverlayLayer() {
  if (!IsinCooling() || !m_CoolingBrush) return;
  DrawCoolingCover(*m_CoolingBrush, GetRenderSize(), GetVertexColor(), m_Elapsed * m_SweepSpeed,
                   GetRenderCache()->GetElementList(RenderCache::Overlay));
}

}  // namespace Glimmet
