// What the elements ask of the running user interface: the resource groups
// and images that names in files and scripts refer to, the storyboards'
// frame rate and whether a press gives keyboard focus (UIServices, answered
// by the interface system while it lives), and the styles a control wears
// (UIStyleApplier, answered by the style instance manager). The elements
// name these classes, never what answers them, so they stand below it. Each
// is a singleton of its own (the answerer names its own Instance with a
// using-declaration): without a running answerer (a test of elements
// alone) Instance() is null and each asker does without, as it would with
// an empty group.
#pragma once

#include <string>

#include "CorvaneSingleton.h"

namespace Corvane {
class ResourceGroup;
class ResourceGroupManager;
}  // namespace Corvane

namespace Glimmet {

class Image;
class StyleInstance;
class UIControl;

class UIServices : public Corvane::Singleton<UIServices> {
 public:
  // The group of that name, the built-in system group under its own name
  // when no group of the manager takes it; null for no such group.
  virtual Corvane::ResourceGroup* GetResourceGroup(const std::string& name) const = 0;
  virtual Corvane::ResourceGroup* GetSystemResourceGroup() = 0;
  // Null before the groups are made.
  virtual Corvane::ResourceGroupManager* GetResourceGroupManager() const = 0;
  // The image group's image of that name, or null.
  virtual Image* FindImage(const std::string& name) const = 0;
  virtual Corvane::ResourceGroup* GetImageGroup() = 0;
  virtual float GetAnimatedFPS() const = 0;
  // Whether a press on any control gives it the keyboard focus.
  virtual bool GetFocusable() const = 0;

  // The image a name in a file or a script gives: the running interface's
  // image of that name, else the empty image (an unknown name is warned of).
  static Image* ImageNamed(const std::string& name);

 protected:
  ~UIServices() = default;
};

class UIStyleApplier : public Corvane::Singleton<UIStyleApplier> {
 public:
  // The instance of the named style now applied to the control, or null.
  virtual StyleInstance* ApplyStyle(UIControl* control, const std::string& name) = 0;
  // Takes the instance off its control and deletes it; nothing for null.
  virtual void CancelStyle(StyleInstance* instance) = 0;

 protected:
  ~UIStyleApplier() = default;
};

}  // namespace Glimmet
