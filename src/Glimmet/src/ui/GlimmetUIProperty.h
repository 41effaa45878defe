// The property system's script-facing classes. Only what the script machine
// needs so far (the two argument types of scripted property handlers); the
// descriptors' operations and the property set's data join them with the UI
// core.
#pragma once

namespace Glimmet {

// What property descriptors receive: an empty polymorphic base.
class UIPropertyReceiver {
 public:
  virtual ~UIPropertyReceiver() = default;
};

class UIPropertySet : public UIPropertyReceiver {
 public:
  ~UIPropertySet() override = default;
};

// The static descriptor of one property of one class.
class UIProperty {
 public:
  virtual ~UIProperty() = default;
};

}  // namespace Glimmet
