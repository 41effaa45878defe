// Routed-event arguments. Only what the script machine needs so far: the
// base class of every event's arguments with its handled flag; the event
// descriptors, event sets and argument subclasses join it with the UI core.
#pragma once

namespace Glimmet {

class UIEventArgs {
 public:
  UIEventArgs() = default;
  virtual ~UIEventArgs() = default;

  // A handler sets it to stop the routing.
  bool m_bHandled = false;
};

}  // namespace Glimmet
