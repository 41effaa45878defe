// A user-interface control. For now it carries what the user-interface
// camera reads of its owner (the render size its layout gave it) and what
// the framework's keyboard-focus handlers read: the class flags and the
// logic parent.
#pragma once

#include <cstdint>

#include "CorvaneMemoryObject.h"
#include "CorvaneRect.h"

namespace Glimmet {

class UIControl : public Corvane::RefObject {
 public:
  UIControl() = default;
  UIControl(const UIControl&) = delete;
  UIControl& operator=(const UIControl&) = delete;
  ~UIControl() override = default;

  // Performs the pending layout so that the render size is current.
  virtual void ForceLayout() {}

  const Corvane::Size& GetRenderSize() const { return m_RenderSize; }

  // Bit of the class flags of controls that take keyboard input.
  static constexpr uint32_t kTakesKeyboardInput = 0x2000;
  uint32_t GetClassFlags() const { return m_ClassFlags; }

  // The control above this one in the logic tree (null at the top); it does
  // not hold a reference.
  UIControl* GetLogicParent() const { return m_LogicParent; }
  void SetLogicParent(UIControl* parent) { m_LogicParent = parent; }

 protected:
  // The layout's result.
  void SetRenderSize(const Corvane::Size& size) { m_RenderSize = size; }
  void SetClassFlags(uint32_t flags) { m_ClassFlags = flags; }

 private:
  Corvane::Size m_RenderSize;
  uint32_t m_ClassFlags = 0;
  UIControl* m_LogicParent = nullptr;
};

}  // namespace Glimmet
