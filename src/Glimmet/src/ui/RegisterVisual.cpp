// The script class of Visual: the members every element offers to scripts,
// in the order of its table. The child iterators are registered by name
// only: a call raises "Trying to use unregistered class", and scripts walk
// children by count and index.
#include "GlimmetStoryboardInstance.h"
#include "GlimmetUIControl.h"
#include "GlimmetVisual.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

using Script::Class;

namespace {

// A clone a script makes is the scripts' until something owns it.
Visual* CloneForScript(Visual& v) { return Visual::HoldForScripts(v.Clone()); }

// The started instance is an event set to scripts.
Script::HeldResult<UIEventSet> SetUIStoryBoard(Visual& v, const std::string& reference) {
  // Starts the storyboard through the same Visual::SetStoryboard call that the Storyboard
  // property's setter uses, but keeps what it returns. The template argument is spelled out so
  // that the script receives a UIEventSet, whatever type SetStoryboard itself returns; that type
  // has to stay convertible to what HeldResult takes. For a script, assigning a reference to
  // Storyboard and passing the same reference to SetUIStoryBoard therefore start the same thing,
  // and only the second hands back an object on which events can be reached. A change to how a
  // storyboard starts belongs in Visual::SetStoryboard, or the two routes drift apart.
  return Script::HeldResult<UIEventSet>(v.SetStoryboard(reference));
}
// The script form of the Storyboard row, an adapter kept beside its
// declared property: as a property's setter it gives nothing back.
void SetStoryboardForScripts(Visual& v, const std::string& reference) { v.SetStoryboard(reference); }

}  // namespace

// Builds the whole script class in one chained expression on the given Lua state. The four aliases
// serve the child iterator rows near the end: Begin, End, RBegin and REnd each exist in C++ as a
// const and a non-const overload under one name, so a bare member address would be ambiguous.
// Writing the full member pointer type as the template argument picks one overload, which makes
// eight rows for four names. GetVisualParent needs the same treatment for its two forms. Dropping
// the explicit type from one of these rows stops the file from compiling.
void RegisterVisual(lua_State* L) {
  using ChildIterator = Visual::ChildList::iterator;
  using ConstChildIterator = Visual::ChildList::const_iterator;
  using ReverseChildIterator = Visual::ChildList::reverse_iterator;
  using ConstReverseChildIterator = Visual::ChildList::const_reverse_iterator;
  // Several script names are registered twice on purpose, each time with another C++ function:
  // Render also takes RenderClipped, SetSkew and SetRotation also take their Radian forms,
  // AddChild also takes AddChildDefault, and GetVisualChild also looks up by name. Removing one
  // row of such a pair takes away one way of calling, not a duplicate. Properties come in two
  // forms: most pass a UIVisualProperty declaration, while Width, Height and Storyboard give their
  // name, getter and setter here. Clone must stay bound to CloneForScript, because binding
  // Visual::Clone directly would skip HoldForScripts.
  Class<Visual, UIPropertySet, UIEventSet>(L, "Visual")
      .DownCastFrom<UIControl*>()
      .CountedByScripts()  // a script gives back only the counts it took
      .Method("Update", &Visual::Update)
      .Method("Render", &Visual::Render)
      .Method("Render", &Visual::RenderClipped)
      .Method("Clone", &CloneForScript)
      .Property(UIVisualProperty::Name)
      .Method("IsVisible", &Visual::IsVisible)
      .Property(UIVisualProperty::Visibility)
      .MistakenName("Visible", "Visibility",
                    "Visible is a scene node's; a control takes Visibility.Visible, Visibility.Hidden or "
                    "Visibility.Collapsed")
      .Property(UIVisualProperty::AlwaysOnTop)
      .Property(UIVisualProperty::Pick)
      .Property(UIVisualProperty::AlphaHit)
      .Property(UIVisualProperty::Opacity)
      .Property(UIVisualProperty::VertexColor)
      .Method("SetVertexColor", &Visual::SetVertexColor)
      .Property(UIVisualProperty::Translate)
      .Method("GetTranslateX", &Visual::GetTranslateX)
      .Method("GetTranslateY", &Visual::GetTranslateY)
      .Method("SetTranslate", &Visual::SetTranslate)
      .Method("SetTranslateX", &Visual::SetTranslateX)
      .Method("SetTranslateY", &Visual::SetTranslateY)
      .Property(UIVisualProperty::Scale)
      .Method("GetScaleX", &Visual::GetScaleX)
      .Method("GetScaleY", &Visual::GetScaleY)
      .Method("SetScale", &Visual::SetScale)
      .Method("SetScaleX", &Visual::SetScaleX)
      .Method("SetScaleY", &Visual::SetScaleY)
      .Property(UIVisualProperty::Skew)
      .Method("SetSkew", &Visual::SetSkew)
      .Method("SetSkew", &Visual::SetSkewRadian)
      .Method("SetRotation", &Visual::SetRotation)
      .Method("SetRotation", &Visual::SetRotationRadian)
      .Property(UIVisualProperty::TransformPoint)
      .Method("SetTransformPoint", &Visual::SetTransformPoint)
      .Property("Width", &Visual::GetWidth, &Visual::SetWidth)
      .Property("Height", &Visual::GetHeight, &Visual::SetHeight)
      .Property(UIVisualProperty::Size)
      .Method("SetSize", &Visual::SetSize)
      .Property(UIVisualProperty::ZOrder)
      .Property(UIVisualProperty::ShaderType)
      .Property("Storyboard", &Visual::GetStoryboard, &SetStoryboardForScripts)
      .Method("SetUIStoryBoard", &SetUIStoryBoard)
      .Method("IsLoading", &Visual::IsLoading)
      .Property(UIVisualProperty::Tag)
      .Property(UIVisualProperty::TagExt)
      .Method<const Visual* (Visual::*)() const>("GetVisualParent", &Visual::GetVisualParent)
      .Method<Visual* (Visual::*)()>("GetVisualParent", &Visual::GetVisualParent)
      .Method("BringToFront", &Visual::BringToFront)
      .Method("BringToBack", &Visual::BringToBack)
      .Method("AddChild", &Visual::AddChild)
      .Method("AddChild", &Visual::AddChildDefault)
      .Method("RemoveChild", &Visual::RemoveChild)
      .Method("RemoveAllChildren", &Visual::RemoveAllChildren)
      .Method("IsVisualChild", &Visual::IsVisualChild)
      .Method("IsVisualChildRecursive", &Visual::IsVisualChildRecursive)
      .Method("GetVisualChildrenCount", &Visual::GetVisualChildrenCount)
      .Method("GetVisualChild", &Visual::GetVisualChild)
      .Method("GetVisualChild", &Visual::GetVisualChildByName)
      .Method("GetVisualChildRecursive", &Visual::GetVisualChildRecursive)
      .Method("GetVisualChildIndex", &Visual::GetVisualChildIndex)
      .Method<ConstChildIterator (Visual::*)() const>("GetVisualChildrenBegin", &Visual::GetVisualChildrenBegin)
      .Method<ConstChildIterator (Visual::*)() const>("GetVisualChildrenEnd", &Visual::GetVisualChildrenEnd)
      .Method<ChildIterator (Visual::*)()>("GetVisualChildrenBegin", &Visual::GetVisualChildrenBegin)
      .Method<ChildIterator (Visual::*)()>("GetVisualChildrenEnd", &Visual::GetVisualChildrenEnd)
      .Method<ConstReverseChildIterator (Visual::*)() const>("GetVisualChildrenRBegin",
                                                              &Visual::GetVisualChildrenRBegin)
      .Method<ConstReverseChildIterator (Visual::*)() const>("GetVisualChildrenREnd", &Visual::GetVisualChildrenREnd)
      .Method<ReverseChildIterator (Visual::*)()>("GetVisualChildrenRBegin", &Visual::GetVisualChildrenRBegin)
      .Method<ReverseChildIterator (Visual::*)()>("GetVisualChildrenREnd", &Visual::GetVisualChildrenREnd)
      .Method("HitTest", &Visual::HitTest)
      .Method("GetVisualChildAtPositionRecursive", &Visual::GetVisualChildAtPositionRecursive)
      .Method("GetTransform", &Visual::GetTransform)
      .Method("GetAbsTransform", &Visual::GetAbsTransform)
      .Method("GetAbsTranslate", &Visual::GetAbsTranslate);
}

}  // namespace Glimmet
