// One touch point as the framework hands it to render steps and the user
// interface: the slot the touch holds (0 to 5, -1 beyond six), where it is
// and where it was at its previous dispatch (at its press, where it went
// down). The framework builds a new one for every dispatch; receivers use
// it only for the duration of the call.
#pragma once

#include "CorvaneMemoryObject.h"
#include "CorvaneVector.h"

namespace Glimmet {

class Touch : public Corvane::MemoryObject {
 public:
  // A new touch stands at the origin until it is filled.
  Touch() = default;

  int GetID() const { return m_ID; }
  const Corvane::Vector2& LocationInView() const { return m_Point; }
  const Corvane::Vector2& PreviousLocationInView() const { return m_PrevPoint; }

  // The old location becomes the previous one.
  void SetTouchInfo(int id, float x, float y) {
    m_PrevPoint = m_Point;
    m_ID = id;
    m_Point = Corvane::Vector2(x, y);
  }

 private:
  int m_ID = 0;
  Corvane::Vector2 m_Point;
  Corvane::Vector2 m_PrevPoint;
};

// What accompanies a touch; the framework always passes none.
class TouchEvent : public Corvane::MemoryObject {};

}  // namespace Glimmet
