// Routed-event arguments. Only what the script machine needs so far: the
// base class of every event's arguments with its handled flag; the event
// descriptors, event sets and argument subclasses join it with the UI core.
#pragma once

namespace Glimmet {

class UIControl;

class UIEventArgs {
 public:
  UIEventArgs() = default;
  virtual ~UIEventArgs() = default;

  // A handler sets it to stop the routing.
  bool m_bHandled = false;
};

// The arguments of control events (keyboard focus among them).
class UIControlEventArgs : public UIEventArgs {
 public:
  UIControlEventArgs() = default;
  explicit UIControlEventArgs(UIControl* control) : m_pOriginalControl(control), m_pControl(control) {}

  // Where the event began, and whose handlers run now.
  UIControl* m_pOriginalControl = nullptr;
  UIControl* m_pControl = nullptr;
};

}  // namespace Glimmet
