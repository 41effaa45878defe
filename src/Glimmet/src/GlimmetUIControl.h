// A user-interface control. For now it carries what the user-interface
// camera reads of its owner: the render size its layout gave it.
#pragma once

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

 protected:
  // The layout's result.
  void SetRenderSize(const Corvane::Size& size) { m_RenderSize = size; }

 private:
  Corvane::Size m_RenderSize;
};

}  // namespace Glimmet
