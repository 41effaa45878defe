/*
 * Turns a visual's state into text and back, and works out the text in between for tweens, by
 * pairing the Converter functions with the getters and setters of Visual. BindOperations has to
 * run before the catalogue rows can reach this code: it looks up the row of each property and
 * hands it a pointer to a static record of that property's get, set and interpolate functions.
 * Interpolation works on text alone and touches no Visual; its result has to go through Set to
 * take effect. The functions share no mutable state beyond the catalogue rows and the descriptor
 * references cached on first use.
 */
#include "GlimmetVisualProperty.h"

#include "GlimmetConverter.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetVisual.h"

namespace Glimmet {

namespace {

// The first half of the catalogue key; the second half is the property's class name, spelled
// exactly as in the macro lists below.
const char* const kOwner = "Visual";
// Shared by Opacity's Get and Interpolation, so a tweened text has the same precision as one read
// from a visual.
constexpr int kOpacityDecimals = 2;

BoundUIProperty& Find(const char* name) {
  // Every row of owner "Visual" is in the catalogue: a miss is a build fault.
  return *UIPropertyCatalogue::Find(kOwner, name);
}

Corvane::Vector2 Blend(const Corvane::Vector2& from, const Corvane::Vector2& to, float t) {
  // The weights add up to 1, so t = 0 gives from and t = 1 gives to. With x going from 10 to 30 at
  // t = 0.25 the result is 7.5 + 7.5 = 15. t is not clamped here: a value outside 0..1 runs past
  // the end points.
  return Corvane::Vector2((1.0f - t) * from.x + t * to.x, (1.0f - t) * from.y + t * to.y);
}

// Translate, Scale, Skew and TransformPoint: component-wise over
// "X:%f Y:%f", unread components 0.
std::string InterpolateVector(const std::string& from, const std::string& to, float t) {
  // Both texts are parsed again on each call, so nothing is kept between the steps of a tween.
  // From x 0, y 10 to x 100, y 20 at t = 0.5 the text holds x 50, y 15.
  return Converter::Vector22String(Blend(Converter::String2Vector2(from), Converter::String2Vector2(to), t));
}

// The integer part of the blend plus a half: rounded half up for t in 0..1.
int BlendChannel(int from, int to, float t) { return int(float(to) * t + float(from) * (1.0f - t) + 0.5f); }

// Red, green and blue blended; the alpha of the result is always opaque.
Corvane::Color BlendColour(Corvane::Color from, Corvane::Color to, float t) {
  // A channel going from 0 to 255 at t = 0.5 gives 127.5 + 0 + 0.5 = 128. The alphas of from and
  // to are not read, so the result has alpha 0xFF even at t = 0.
  return Corvane::Color(BlendChannel(from.GetR(), to.GetR(), t), BlendChannel(from.GetG(), to.GetG(), t),
                        BlendChannel(from.GetB(), to.GetB(), t), 0xFF);
}

// P must have static Get, Set and Interpolation members: their addresses are taken here, and those
// of Get and Set are template arguments, so each property gets wrapper functions of its own.
template <typename P>
UIPropertyOps OpsOf() {
  return UIPropertyOps{&CheckedPropertyGet<Visual, &P::Get>, &CheckedPropertySet<Visual, &P::Set>,
                       &P::Interpolation};
}

}  // namespace

// t is ignored, so the target text is returned from the first step of a tween, even at t = 0, and
// not just at its end.
std::string UIVisualProperty::StepInterpolation(const std::string&, const std::string& to, float) { return to; }

// Descriptors, and the properties whose tween is the step to the target.
#define GLIMMET_VISUAL_DESCRIPTOR(Property)                                                                    \
  BoundUIProperty& UIVisualProperty::Property::Descriptor() {                                                  \
    static BoundUIProperty& descriptor = Find(#Property);                                                      \
    return descriptor;                                                                                         \
  }
// For values with no useful midpoint, such as names, flags and integer codes. A property left out
// of the step list must define its own Interpolation, as Opacity, VertexColor, Size and the four
// vectors do below.
#define GLIMMET_VISUAL_STEP(Property)                                                                          \
  std::string UIVisualProperty::Property::Interpolation(const std::string& from, const std::string& to,         \
                                                        float t) {                                             \
    return StepInterpolation(from, to, t);                                                                     \
  }
// The macro argument becomes both the class name and, as a string, the catalogue key, so renaming
// a class also changes the row it looks for. The lookup runs once, on the first call of
// Descriptor; later calls return the cached reference.
GLIMMET_VISUAL_DESCRIPTOR(Name)
GLIMMET_VISUAL_DESCRIPTOR(Visibility)
GLIMMET_VISUAL_DESCRIPTOR(AlwaysOnTop)
GLIMMET_VISUAL_DESCRIPTOR(Pick)
GLIMMET_VISUAL_DESCRIPTOR(AlphaHit)
GLIMMET_VISUAL_DESCRIPTOR(Opacity)
GLIMMET_VISUAL_DESCRIPTOR(VertexColor)
GLIMMET_VISUAL_DESCRIPTOR(Translate)
GLIMMET_VISUAL_DESCRIPTOR(Scale)
GLIMMET_VISUAL_DESCRIPTOR(Skew)
GLIMMET_VISUAL_DESCRIPTOR(TransformPoint)
GLIMMET_VISUAL_DESCRIPTOR(Size)
GLIMMET_VISUAL_DESCRIPTOR(ZOrder)
GLIMMET_VISUAL_DESCRIPTOR(ShaderType)
GLIMMET_VISUAL_DESCRIPTOR(Storyboard)
GLIMMET_VISUAL_DESCRIPTOR(Tag)
GLIMMET_VISUAL_DESCRIPTOR(TagExt)
GLIMMET_VISUAL_STEP(Name)
GLIMMET_VISUAL_STEP(Visibility)
GLIMMET_VISUAL_STEP(AlwaysOnTop)
GLIMMET_VISUAL_STEP(Pick)
GLIMMET_VISUAL_STEP(AlphaHit)
GLIMMET_VISUAL_STEP(ZOrder)
GLIMMET_VISUAL_STEP(ShaderType)
GLIMMET_VISUAL_STEP(Storyboard)
GLIMMET_VISUAL_STEP(Tag)
GLIMMET_VISUAL_STEP(TagExt)
#undef GLIMMET_VISUAL_DESCRIPTOR
#undef GLIMMET_VISUAL_STEP

void UIVisualProperty::BindOperations() {
  // Static because the rows are given pointers into this array, which must stay valid after the
  // function returns. A repeated call passes the same addresses again.
  static const UIPropertyOps kOps[] = {
      OpsOf<Name>(),      OpsOf<Visibility>(), OpsOf<AlwaysOnTop>(),    OpsOf<Pick>(),   OpsOf<AlphaHit>(),
      OpsOf<Opacity>(),   OpsOf<VertexColor>(), OpsOf<Translate>(),     OpsOf<Scale>(),  OpsOf<Skew>(),
      OpsOf<TransformPoint>(), OpsOf<Size>(), OpsOf<ZOrder>(),          OpsOf<ShaderType>(), OpsOf<Storyboard>(),
      OpsOf<Tag>(),       OpsOf<TagExt>(),
  };
  // Paired with kOps by index, so both lists must keep the same order. Calling Descriptor here
  // also does the lookups not yet made, so the catalogue must be usable by now.
  BoundUIProperty* const descriptors[] = {
      &Name::Descriptor(),    &Visibility::Descriptor(), &AlwaysOnTop::Descriptor(), &Pick::Descriptor(),
      &AlphaHit::Descriptor(), &Opacity::Descriptor(),   &VertexColor::Descriptor(), &Translate::Descriptor(),
      &Scale::Descriptor(),   &Skew::Descriptor(),       &TransformPoint::Descriptor(), &Size::Descriptor(),
      &ZOrder::Descriptor(),  &ShaderType::Descriptor(), &Storyboard::Descriptor(),  &Tag::Descriptor(),
      &TagExt::Descriptor(),
  };
  // Compares the counts only. Two entries swapped in one list would still compile and bind a
  // property to the functions of another.
  static_assert(sizeof(kOps) / sizeof(kOps[0]) == sizeof(descriptors) / sizeof(descriptors[0]));
  for (size_t i = 0; i < sizeof(kOps) / sizeof(kOps[0]); ++i) descriptors[i]->BindOperations(&kOps[i]);
}

// --- Name, Visibility, the three flags ------------------------------------------

std::string UIVisualProperty::Name::Get(const Visual& v) { return v.GetName(); }
// The text is passed on as it is, with no parsing or trimming.
void UIVisualProperty::Name::Set(Visual& v, const std::string& text) { v.SetName(text); }

std::string UIVisualProperty::Visibility::Get(const Visual& v) { return Converter::Visibility2String(v.GetVisibility()); }
void UIVisualProperty::Visibility::Set(Visual& v, const std::string& text) {
  // The converter used here is the counterpart of the one in Get; a change to the text form has to
  // be made in both directions.
  v.SetVisibility(Converter::String2Visibility(text));
}

std::string UIVisualProperty::AlwaysOnTop::Get(const Visual& v) { return Converter::Bool2String(v.GetAlwaysOnTop()); }
void UIVisualProperty::AlwaysOnTop::Set(Visual& v, const std::string& text) {
  v.SetAlwaysOnTop(Converter::String2Bool(text));
}

std::string UIVisualProperty::Pick::Get(const Visual& v) { return Converter::Bool2String(v.GetPick()); }
void UIVisualProperty::Pick::Set(Visual& v, const std::string& text) { v.SetPick(Converter::String2Bool(text)); }

std::string UIVisualProperty::AlphaHit::Get(const Visual& v) { return Converter::Bool2String(v.GetAlphaHit()); }
void UIVisualProperty::AlphaHit::Set(Visual& v, const std::string& text) {
  v.SetAlphaHit(Converter::String2Bool(text));
}

// --- Opacity and VertexColor --------------------------------------------------------

std::string UIVisualProperty::Opacity::Get(const Visual& v) {
  // The text carries less than the stored float: an opacity of 0.333 reads as 0.33, so writing a
  // read text back can change the value slightly.
  return Converter::Real2String(v.GetOpacity(), kOpacityDecimals);
}
void UIVisualProperty::Opacity::Set(Visual& v, const std::string& text) { v.SetOpacity(Converter::String2Real(text)); }
std::string UIVisualProperty::Opacity::Interpolation(const std::string& from, const std::string& to, float t) {
  // From 0.2 to 0.8 at t = 0.25 this is 0.15 + 0.2 = 0.35. Steps that differ by less than the kept
  // decimals can yield the same text.
  const float value = (1.0f - t) * Converter::String2Real(from) + t * Converter::String2Real(to);
  return Converter::Real2String(value, kOpacityDecimals);
}

std::string UIVisualProperty::VertexColor::Get(const Visual& v) {
  return Converter::QuadColor2String(v.GetVertexColor());
}
void UIVisualProperty::VertexColor::Set(Visual& v, const std::string& text) {
  v.SetVertexQuadColor(Converter::String2QuadColor(text));
}
std::string UIVisualProperty::VertexColor::Interpolation(const std::string& from, const std::string& to, float t) {
  const Corvane::QuadColor a = Converter::String2QuadColor(from);
  const Corvane::QuadColor b = Converter::String2QuadColor(to);
  // Each corner is blended with the same corner of the other colour, so a gradient can turn into
  // another gradient. The arguments go left column first, then right, top before bottom; changing
  // the order would exchange corners.
  const Corvane::QuadColor blended(BlendColour(a.LeftTop, b.LeftTop, t), BlendColour(a.LeftBottom, b.LeftBottom, t),
                                   BlendColour(a.RightTop, b.RightTop, t),
                                   BlendColour(a.RightBottom, b.RightBottom, t));
  return Converter::QuadColor2String(blended);
}

// --- the placement vectors and the size -----------------------------------------------

std::string UIVisualProperty::Translate::Get(const Visual& v) { return Converter::Vector22String(v.GetTranslate()); }
void UIVisualProperty::Translate::Set(Visual& v, const std::string& text) {
  v.SetTranslateVector(Converter::String2Vector2(text));
}
std::string UIVisualProperty::Translate::Interpolation(const std::string& from, const std::string& to, float t) {
  return InterpolateVector(from, to, t);
}

std::string UIVisualProperty::Scale::Get(const Visual& v) { return Converter::Vector22String(v.GetScale()); }
void UIVisualProperty::Scale::Set(Visual& v, const std::string& text) {
  v.SetScaleVector(Converter::String2Vector2(text));
}
std::string UIVisualProperty::Scale::Interpolation(const std::string& from, const std::string& to, float t) {
  return InterpolateVector(from, to, t);
}

std::string UIVisualProperty::Skew::Get(const Visual& v) { return Converter::Vector22String(v.GetSkew()); }
void UIVisualProperty::Skew::Set(Visual& v, const std::string& text) {
  v.SetSkewVector(Converter::String2Vector2(text));
}
std::string UIVisualProperty::Skew::Interpolation(const std::string& from, const std::string& to, float t) {
  return InterpolateVector(from, to, t);
}

std::string UIVisualProperty::TransformPoint::Get(const Visual& v) {
  return Converter::Vector22String(v.GetTransformPoint());
}
void UIVisualProperty::TransformPoint::Set(Visual& v, const std::string& text) {
  // Takes both components from one text, so a caller that wants to change x alone must supply the
  // current y as well.
  v.SetTransformPointVector(Converter::String2Vector2(text));
}
std::string UIVisualProperty::TransformPoint::Interpolation(const std::string& from, const std::string& to,
                                                            float t) {
  return InterpolateVector(from, to, t);
}

std::string UIVisualProperty::Size::Get(const Visual& v) { return Converter::Size2String(v.GetSize()); }
void UIVisualProperty::Size::Set(Visual& v, const std::string& text) { v.SetSizeValue(Converter::String2Size(text)); }
std::string UIVisualProperty::Size::Interpolation(const std::string& from, const std::string& to, float t) {
  const Corvane::Size a = Converter::String2Size(from), b = Converter::String2Size(to);
  // Width travels as x and height as y so that Size can share Blend with the vectors. From 100 by
  // 40 to 200 by 80 at t = 0.25 the result is 125 by 50.
  const Corvane::Vector2 blended = Blend(Corvane::Vector2(a.width, a.height), Corvane::Vector2(b.width, b.height), t);
  return Converter::Size2String(Corvane::Size(blended.x, blended.y));
}

// --- the integers and the storyboard ------------------------------------------------------

std::string UIVisualProperty::ZOrder::Get(const Visual& v) { return Converter::Int2String(v.GetZOrder()); }
// An integer, but tweened by the step: going from 1 to 5 yields 5 at once, with no values between.
void UIVisualProperty::ZOrder::Set(Visual& v, const std::string& text) { v.SetZOrder(Converter::String2Int(text)); }

std::string UIVisualProperty::ShaderType::Get(const Visual& v) { return Converter::Int2String(v.GetShaderType()); }
void UIVisualProperty::ShaderType::Set(Visual& v, const std::string& text) {
  v.SetShaderType(Converter::String2Int(text));
}

std::string UIVisualProperty::Storyboard::Get(const Visual& v) { return v.GetStoryboard(); }
// Like Name, the text is handed over unparsed, and Get returns what the visual reports without
// conversion.
void UIVisualProperty::Storyboard::Set(Visual& v, const std::string& text) { v.SetStoryboard(text); }

std::string UIVisualProperty::Tag::Get(const Visual& v) { return Converter::Int2String(v.GetTag()); }
void UIVisualProperty::Tag::Set(Visual& v, const std::string& text) { v.SetTag(Converter::String2Int(text)); }

std::string UIVisualProperty::TagExt::Get(const Visual& v) { return Converter::Int2String(v.GetTagExt()); }
// Tag and TagExt are separate values of the visual; setting one here does not call the setter of
// the other.
void UIVisualProperty::TagExt::Set(Visual& v, const std::string& text) { v.SetTagExt(Converter::String2Int(text)); }

}  // namespace Glimmet
