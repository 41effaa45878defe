// The seventeen properties of Visual as text: one class per property, each
// with its descriptor (the catalogue's row of owner "Visual"), Get (the
// value's text form), Set (parse, then the typed setter of Visual) and
// Interpolation (the text between two texts, for storyboard tweens).
// Layout files, styles, storyboards, data exchange and the scripts'
// Get/SetPropertyValue all go through them.
#pragma once

#include <string>

#include "GlimmetUIProperty.h"

namespace Glimmet {

class Visual;

struct UIVisualProperty {
  // Binds every descriptor of owner "Visual" to the classes below; the
  // control manager does it when it is made. Idempotent.
  static void BindOperations();

  // The interpolation most properties share: the target text, unchanged.
  static std::string StepInterpolation(const std::string& from, const std::string& to, float t);

#define GLIMMET_VISUAL_PROPERTY(Property)                                                      \
  struct Property {                                                                            \
    static BoundUIProperty& Descriptor();                                                      \
    static std::string Get(const Visual& visual);                                              \
    static void Set(Visual& visual, const std::string& text);                                  \
    static std::string Interpolation(const std::string& from, const std::string& to, float t); \
  };
  GLIMMET_VISUAL_PROPERTY(Name)
  GLIMMET_VISUAL_PROPERTY(Visibility)
  GLIMMET_VISUAL_PROPERTY(AlwaysOnTop)
  GLIMMET_VISUAL_PROPERTY(Pick)
  GLIMMET_VISUAL_PROPERTY(AlphaHit)
  GLIMMET_VISUAL_PROPERTY(Opacity)
  GLIMMET_VISUAL_PROPERTY(VertexColor)
  GLIMMET_VISUAL_PROPERTY(Translate)
  GLIMMET_VISUAL_PROPERTY(Scale)
  GLIMMET_VISUAL_PROPERTY(Skew)
  GLIMMET_VISUAL_PROPERTY(TransformPoint)
  GLIMMET_VISUAL_PROPERTY(Size)
  GLIMMET_VISUAL_PROPERTY(ZOrder)
  GLIMMET_VISUAL_PROPERTY(ShaderType)
  GLIMMET_VISUAL_PROPERTY(Storyboard)
  GLIMMET_VISUAL_PROPERTY(Tag)
  GLIMMET_VISUAL_PROPERTY(TagExt)
#undef GLIMMET_VISUAL_PROPERTY
};

}  // namespace Glimmet
