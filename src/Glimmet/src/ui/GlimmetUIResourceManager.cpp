/*
 * Reads brushes and storyboards from XML elements into a resource group, and writes such resources
 * back as XML elements. Loading starts in LoadResource, which picks a loader by the element's tag;
 * a brush loader issues its warnings, fetches and converts the attributes, and passes the new
 * brush to Add. Saving starts in SaveResource, which picks a saver by the resource's runtime type;
 * brush savers start the element with Begin and finish with Append. Nothing is kept between calls.
 * An unknown tag or a missing required attribute leaves as an exception, while a null group or a
 * refused resource is answered with false.
 */
#include "GlimmetUIResourceManager.h"

#include <tinyxml.h>

#include <cstring>
#include <string>

#include "CorvaneException.h"
#include "CorvaneResourceGroup.h"
#include "GlimmetBrush.h"
#include "GlimmetCenterStretchBrush.h"
#include "GlimmetConverter.h"
#include "GlimmetNineGridTextureBrush.h"
#include "GlimmetStoryboard.h"
#include "GlimmetUIDocument.h"
#include "GlimmetUIValue.h"
#include "XmlWarnings.h"

namespace Glimmet {

namespace {

// Loading matches these tags and saving writes them, so changing one makes LoadResource throw on
// elements saved under the old tag.
const char* const kTextureBrush = "TextureBrush";
const char* const kSolidColorBrush = "SolidColorBrush";
const char* const kCenterStretchBrush = "CenterStretchBrush";
const char* const kNineGridTextureBrush = "NineGridTextureBrush";
const char* const kClipTextureBrush = "ClipTextureBrush";
const char* const kStoryboard = "Storyboard";

// Attribute names are shared by loaders and savers in the same way, which keeps a saved element
// readable.
const char* const kName = "Name";
const char* const kImage = "Image";
const char* const kColor = "Color";
const char* const kHeaderLength = "HeaderLength";
const char* const kTailerLength = "TailerLength";
const char* const kOrientation = "Orientation";
const char* const kFlip = "Flip";
const char* const kMargin = "Margin";
const char* const kBorder = "Border";
const char* const kStepOrientation = "StepOrientation";

const char* const kUnknownKind = "an unknown kind of brush";
const char* const kStoryboardWithoutName = "a Storyboard without Name";
// "<element> has no attribute <attribute>".
const char* const kMissingMiddle = " has no attribute ";
// Lengths are written with two decimals.
constexpr int kLengthDecimals = 2;

// The attribute's text, or the missing-attribute failure of that element.
const char* Required(const TiXmlElement* element, const char* kind, const char* attribute) {
  // Attribute gives null only for an absent attribute, so Image="" passes as empty text. An absent
  // Image on a TextureBrush throws "TextureBrush has no attribute Image". The returned text
  // belongs to the element.
  const char* text = element->Attribute(attribute);
  if (!text) CORVANE_THROW(std::string(kind) + kMissingMiddle + attribute);
  return text;
}

// Adds a new resource, freeing it when the group refuses it.
template <typename T>
bool Add(T* made, Corvane::ResourceGroup* group) {
  // The holder is made before the group is tested, so a null group frees the object too.
  const Corvane::RefPointer<T> resource(made);
  if (!group) return false;
  return group->AddResource(resource.Get());
}

// Appends the element; false when the parent refused it.
bool Append(TiXmlElement* element, TiXmlNode* parent) { return parent->LinkEndChild(element) != nullptr; }

// A new element of the kind with "Name" and, for texture brushes, "Image".
TiXmlElement* Begin(const char* kind, Corvane::IResource* resource) {
  // Nobody owns the new element until Append links it under the parent, so a caller has to finish
  // with Append.
  auto* element = new TiXmlElement(kind);
  element->SetAttribute(kName, resource->GetName());
  // The cast also succeeds for the brushes derived from TextureBrush, which is why their savers
  // don't write Image themselves.
  if (auto* brush = dynamic_cast<TextureBrush*>(resource)) element->SetAttribute(kImage, brush->GetImageName());
  return element;
}

}  // namespace

// The tag must match exactly, case included. A null element is answered with false, but an unknown
// tag throws.
bool UIResourceManager::LoadResource(const TiXmlElement* element, Corvane::ResourceGroup* group) {
  if (!element) return false;
  using Loader = bool (*)(const TiXmlElement*, Corvane::ResourceGroup*);
  // A new kind needs a row here, its name in the list of the exception below, and a branch in
  // SaveResource.
  static const struct {
    const char* kind;
    Loader load;
  } kLoaders[] = {
      {kTextureBrush, &LoadTextureBrush},         {kSolidColorBrush, &LoadSolidColorBrush},
      {kCenterStretchBrush, &LoadCenterStretchBrush}, {kClipTextureBrush, &LoadClipTextureBrush},
      {kNineGridTextureBrush, &LoadNineGridTextureBrush}, {kStoryboard, &LoadStoryboard},
  };
  const std::string& name = element->ValueStr();
  for (const auto& loader : kLoaders)
    if (name == loader.kind) return loader.load(element, group);
  const XmlWarningPlace at(element);
  CORVANE_THROW(UnknownElementText(kUnknownKind, element,
                                   {kTextureBrush, kSolidColorBrush, kCenterStretchBrush, kClipTextureBrush,
                                    kNineGridTextureBrush, kStoryboard}));
}

bool UIResourceManager::LoadTextureBrush(const TiXmlElement* element, Corvane::ResourceGroup* group) {
  // The warnings come before the required attributes are fetched: with Imag="x" in place of Image,
  // the unknown name is reported before the exception about the missing one. An attribute added to
  // a loader belongs in this list as well.
  WarnUnknownAttributes(element, {kName, kImage});
  const char* name = Required(element, kTextureBrush, kName);
  const char* image = Required(element, kTextureBrush, kImage);
  return Add(new TextureBrush(name, image), group);
}

bool UIResourceManager::LoadSolidColorBrush(const TiXmlElement* element, Corvane::ResourceGroup* group) {
  WarnUnknownAttributes(element, {kName, kColor});
  // This runs before Color is known to be present; Required settles that two lines below.
  WarnUnreadValue(element, kColor, "QuadColor");
  const char* name = Required(element, kSolidColorBrush, kName);
  const char* color = Required(element, kSolidColorBrush, kColor);
  return Add(new SolidColorBrush(name, Converter::String2QuadColor(color)), group);
}

// Name, Image and both lengths are required. Orientation and Flip may be left out and then stand
// at Horizontal and false.
bool UIResourceManager::LoadCenterStretchBrush(const TiXmlElement* element, Corvane::ResourceGroup* group) {
  WarnUnknownAttributes(element, {kName, kImage, kHeaderLength, kTailerLength, kOrientation, kFlip});
  WarnUnreadValue(element, kHeaderLength, "Real");
  WarnUnreadValue(element, kTailerLength, "Real");
  WarnUnreadValue(element, kOrientation, "Orientation");
  WarnUnreadValue(element, kFlip, "Bool");
  const char* name = Required(element, kCenterStretchBrush, kName);
  const char* image = Required(element, kCenterStretchBrush, kImage);
  const float header = Converter::String2FiniteReal(Required(element, kCenterStretchBrush, kHeaderLength));
  const float tailer = Converter::String2FiniteReal(Required(element, kCenterStretchBrush, kTailerLength));
  Orientation::TYPE orientation = Orientation::Horizontal;
  if (const char* text = element->Attribute(kOrientation)) orientation = Converter::String2Orientation(text);
  bool flip = false;
  if (const char* text = element->Attribute(kFlip)) flip = Converter::String2Bool(text);
  return Add(new CenterStretchBrush(name, image, header, tailer, orientation, flip), group);
}

bool UIResourceManager::LoadNineGridTextureBrush(const TiXmlElement* element, Corvane::ResourceGroup* group) {
  WarnUnknownAttributes(element, {kName, kImage, kMargin, kBorder});
  WarnUnreadValue(element, kMargin, "Rect");
  WarnUnreadValue(element, kBorder, "Rect");
  const char* name = Required(element, kNineGridTextureBrush, kName);
  const char* image = Required(element, kNineGridTextureBrush, kImage);
  const Corvane::Rect margin = Converter::String2FiniteRect(Required(element, kNineGridTextureBrush, kMargin));
  // Margin is required, but a missing Border means four zeros.
  Corvane::Rect border(0.0f, 0.0f, 0.0f, 0.0f);
  if (const char* text = element->Attribute(kBorder)) border = Converter::String2FiniteRect(text);
  return Add(new NineGridTextureBrush(name, image, margin, border), group);
}

bool UIResourceManager::LoadClipTextureBrush(const TiXmlElement* element, Corvane::ResourceGroup* group) {
  WarnUnknownAttributes(element, {kName, kImage, kStepOrientation});
  WarnUnreadValue(element, kStepOrientation, "StepOrientation");
  const char* name = Required(element, kClipTextureBrush, kName);
  const char* image = Required(element, kClipTextureBrush, kImage);
  // Without the attribute the brush steps Left2Right.
  StepOrientation::TYPE step = StepOrientation::Left2Right;
  if (const char* text = element->Attribute(kStepOrientation)) step = Converter::String2StepOrientation(text);
  return Add(new ClipTextureBrush(name, image, step), group);
}

bool UIResourceManager::LoadStoryboard(const TiXmlElement* element, Corvane::ResourceGroup* group) {
  const char* name = element->Attribute(kName);
  if (!name) CORVANE_THROW(kStoryboardWithoutName);
  // Filed only once its whole body was read.
  const Corvane::RefPointer<Storyboard> storyboard(new Storyboard(name));
  // If this throws, the group has not been touched and the local pointer lets go of the half-read
  // storyboard.
  storyboard->Load(element);
  // The group is tested only here, so a null one still has the body read, and its errors thrown,
  // before the answer is false.
  return group && group->AddResource(storyboard.Get());
}

// Answers false and writes nothing for a null argument or a kind not tested below, where
// LoadResource would throw for an unknown tag.
bool UIResourceManager::SaveResource(Corvane::IResource* resource, TiXmlNode* parent) {
  if (!resource || !parent) return false;
  // Derived kinds before the texture brush they derive from.
  if (resource->IsKindOf(SolidColorBrush::GetStaticType())) return SaveSolidColorBrush(resource, parent);
  if (resource->IsKindOf(CenterStretchBrush::GetStaticType())) return SaveCenterStretchBrush(resource, parent);
  if (resource->IsKindOf(ClipTextureBrush::GetStaticType())) return SaveClipTextureBrush(resource, parent);
  if (resource->IsKindOf(NineGridTextureBrush::GetStaticType())) return SaveNineGridTextureBrush(resource, parent);
  // IsKindOf also accepts derived types, so this test has to follow theirs: placed first, it would
  // save a ClipTextureBrush as a plain TextureBrush and lose its StepOrientation.
  if (resource->IsKindOf(TextureBrush::GetStaticType())) return SaveTextureBrush(resource, parent);
  if (resource->IsKindOf(Storyboard::GetStaticType())) {
    // Save reports no result, so a storyboard counts as written once the call returns.
    static_cast<Storyboard*>(resource)->Save(parent);
    return true;
  }
  return false;
}

bool UIResourceManager::SaveSolidColorBrush(Corvane::IResource* resource, TiXmlNode* parent) {
  // The unchecked cast relies on SaveResource having tested the type; the other brush savers
  // depend on it likewise.
  auto* brush = static_cast<SolidColorBrush*>(resource);
  TiXmlElement* element = Begin(kSolidColorBrush, resource);
  element->SetAttribute(kColor, Converter::QuadColor2String(brush->GetColor()));
  return Append(element, parent);
}

bool UIResourceManager::SaveTextureBrush(Corvane::IResource* resource, TiXmlNode* parent) {
  return Append(Begin(kTextureBrush, resource), parent);
}

bool UIResourceManager::SaveCenterStretchBrush(Corvane::IResource* resource, TiXmlNode* parent) {
  auto* brush = static_cast<CenterStretchBrush*>(resource);
  TiXmlElement* element = Begin(kCenterStretchBrush, resource);
  // Two decimals make saving lossy: a length of 3.14159 is written as 3.14 and loads as that.
  element->SetAttribute(kHeaderLength, Converter::Real2String(brush->GetHeaderLength(), kLengthDecimals));
  element->SetAttribute(kTailerLength, Converter::Real2String(brush->GetTailerLength(), kLengthDecimals));
  // Orientation and Flip are written even at their default values, so a saved element does not
  // depend on the loader's defaults.
  element->SetAttribute(kOrientation, Converter::Orientation2String(brush->GetStretchOrientation()));
  element->SetAttribute(kFlip, Converter::Bool2String(brush->GetFlip()));
  return Append(element, parent);
}

bool UIResourceManager::SaveNineGridTextureBrush(Corvane::IResource* resource, TiXmlNode* parent) {
  auto* brush = static_cast<NineGridTextureBrush*>(resource);
  TiXmlElement* element = Begin(kNineGridTextureBrush, resource);
  element->SetAttribute(kMargin, Converter::Rect2String(brush->GetMargin()));
  // A brush loaded without Border is saved with an explicit rectangle of zeros, which loads as the
  // same value.
  element->SetAttribute(kBorder, Converter::Rect2String(brush->GetBorder()));
  return Append(element, parent);
}

bool UIResourceManager::SaveClipTextureBrush(Corvane::IResource* resource, TiXmlNode* parent) {
  auto* brush = static_cast<ClipTextureBrush*>(resource);
  TiXmlElement* element = Begin(kClipTextureBrush, resource);
  // Despite the getter's name, the value is the step orientation, and it is written with the
  // converter that matches the one used in loading.
  element->SetAttribute(kStepOrientation, Converter::StepOrientation2String(brush->GetStretchOrientation()));
  return Append(element, parent);
}

}  // namespace Glimmet
