/*
 * Binds the scene graph to Lua: SceneNode, the Scene and Sprite classes declared on top of it, and
 * the SceneManager that scripts start from. Scripts get the manager from Instance, ask it for
 * nodes by type name and link those with AddChild. Node creation passes through a helper that
 * keeps the new node counted and warns about unknown type names. The iterator conversions come
 * first because the SceneNode registration uses those types in its signatures. A separate last
 * function publishes the down casts by class name.
 */
#include "CorvaneWarning.h"
#include "GlimmetArmature.h"
#include "GlimmetCamera.h"
#include "GlimmetParticleSystem.h"
#include "GlimmetScene.h"
#include "GlimmetSceneManager.h"
#include "GlimmetSprite.h"
#include "GlimmetTMXTiledMap.h"
#include "RegisterSceneBindings.h"
#include "ScriptClass.h"
#include "UnregisteredIterator.h"

using Corvane::Degree;
using Corvane::QuadColor;
using Corvane::Radian;
using Corvane::Rect;
using Corvane::Vector2;
using Corvane::Vector3;

// The child iterators have no script class: the members that return them are
// registered with their signatures, and calling one raises the binding's
// unregistered-class error. They reach scripts only through this file.
namespace Glimmet {
namespace Script {

// A specialization has to be declared before the first use that would instantiate the general
// template, so these four stand ahead of RegisterSceneNode, and in namespace Script, where
// Conversion lives. Each iterator kind is a type of its own and needs its own entry; the shared
// behaviour comes from UnregisteredIteratorConversion, and only the name differs.
template <>
struct Conversion<SceneNode::ChildList::iterator> : UnregisteredIteratorConversion<SceneNode::ChildList::iterator> {
  // The label speaks of SceneNode, not of the ChildList type behind it.
  static const char* Name() { return "SceneNode::iterator"; }
};
template <>
struct Conversion<SceneNode::ChildList::const_iterator>
    : UnregisteredIteratorConversion<SceneNode::ChildList::const_iterator> {
  static const char* Name() { return "SceneNode::const_iterator"; }
};
template <>
struct Conversion<SceneNode::ChildList::reverse_iterator>
    : UnregisteredIteratorConversion<SceneNode::ChildList::reverse_iterator> {
  static const char* Name() { return "SceneNode::reverse_iterator"; }
};
template <>
struct Conversion<SceneNode::ChildList::const_reverse_iterator>
    : UnregisteredIteratorConversion<SceneNode::ChildList::const_reverse_iterator> {
  static const char* Name() { return "SceneNode::const_reverse_iterator"; }
};

}  // namespace Script

namespace {

// A node a script makes is the script's: its reference holds the one count,
// so a node never added is freed when the script drops it, and one added
// lives on in its parent. A misspelt type name is named at the script's
// line: the nil it gives fails only at the node's first use, far away.
Corvane::RefPointer<SceneNode> CreateNodeForScript(SceneManager& manager, const std::string& typeName) {
  // The raw pointer goes into a counted reference at once, so every path out of this function
  // leaves the node with an owner.
  Corvane::RefPointer<SceneNode> node(manager.CreateSceneNode(typeName));
  if (!node) {
    // The warning is prepared with the kind of name and the text the script gave. For a
    // misspelling such as "Sprit" the manager gives null, the known type names are offered beside
    // it, and the script still receives nil.
    Corvane::NameWarning warning("scene node type", typeName);
    // The list of type names is gathered only when the warning is due, so a script that repeats
    // the mistake does not pay for it when nothing would be written.
    if (warning.IsDue()) {
      for (const std::string& known : manager.GetNodeTypeNames()) warning.Offer(known);
      warning.Write("CreateSceneNode answers nil");
    }
  }
  // Reached for failure too: an empty reference is the nil that the warning speaks of.
  return node;
}

}  // namespace

// Overloaded members need a static_cast to name the signature meant. Translate and Scale are split
// by it: the property assigns a whole Vector3, while SetTranslate and SetScale take three floats.
// SetRotation takes its angle as Radian or Degree, so the unit travels with the type. GetParent
// and the iterator getters are bound in their const and non-const forms, and a new overload in
// SceneNode leaves these casts pointing where they did.
void RegisterSceneNode(lua_State* L) {
  using namespace Script;
  using Node = SceneNode;
  using ChildList = SceneNode::ChildList;
  // Scripts walk the children with GetChild(index): the iterators raise.
  Class<Node>(L, "SceneNode")
      .CountedByScripts()
      .Property("Name", &Node::GetName, &Node::SetName)
      .Property("Visible", &Node::GetVisible, &Node::SetVisible)
      .MistakenName("Visibility", "Visible", "Visibility is a control's; a scene node's Visible is true or false")
      .Property("Pick", &Node::GetPick, &Node::SetPick)
      .Property("Translate", &Node::GetTranslate, static_cast<void (Node::*)(const Vector3&)>(&Node::SetTranslate))
      .Method("SetTranslate", static_cast<void (Node::*)(float, float, float)>(&Node::SetTranslate))
      .Property("Scale", &Node::GetScale, static_cast<void (Node::*)(const Vector3&)>(&Node::SetScale))
      .Method("SetScale", static_cast<void (Node::*)(float, float, float)>(&Node::SetScale))
      .Method("Rotation", &Node::Rotation)
      .Method("SetRotation", static_cast<void (Node::*)(const Radian&, const Vector3&)>(&Node::SetRotation))
      .Method("SetRotation", static_cast<void (Node::*)(const Degree&, const Vector3&)>(&Node::SetRotation))
      .Method("GetParent", static_cast<const Node* (Node::*)() const>(&Node::GetParent))
      .Method("GetParent", static_cast<Node* (Node::*)()>(&Node::GetParent))
      .Method("AddChild", &Node::AddChild)
      .Method("RemoveChild", static_cast<void (Node::*)(Node*)>(&Node::RemoveChild))
      .Method("RemoveChild", static_cast<void (Node::*)(const std::string&)>(&Node::RemoveChild))
      .Method("RemoveAllChildren", &Node::RemoveAllChildren)
      .Method("IsChild", &Node::IsChild)
      .Method("IsChildRecursive", &Node::IsChildRecursive)
      .Method("GetChildrenCount", &Node::GetChildrenCount)
      .Method("GetChild", static_cast<Node* (Node::*)(int) const>(&Node::GetChild))
      .Method("GetChild", static_cast<Node* (Node::*)(const std::string&) const>(&Node::GetChild))
      .Method("GetChildRecursive", &Node::GetChildRecursive)
      .Method("GetChildIndex", &Node::GetChildIndex)
      .Method("GetChildrenBegin", static_cast<ChildList::const_iterator (Node::*)() const>(&Node::GetChildrenBegin))
      .Method("GetChildrenEnd", static_cast<ChildList::const_iterator (Node::*)() const>(&Node::GetChildrenEnd))
      .Method("GetChildrenBegin", static_cast<ChildList::iterator (Node::*)()>(&Node::GetChildrenBegin))
      .Method("GetChildrenEnd", static_cast<ChildList::iterator (Node::*)()>(&Node::GetChildrenEnd))
      .Method("GetChildrenRBegin",
              static_cast<ChildList::const_reverse_iterator (Node::*)() const>(&Node::GetChildrenRBegin))
      .Method("GetChildrenREnd", static_cast<ChildList::const_reverse_iterator (Node::*)() const>(&Node::GetChildrenREnd))
      .Method("GetChildrenRBegin", static_cast<ChildList::reverse_iterator (Node::*)()>(&Node::GetChildrenRBegin))
      .Method("GetChildrenREnd", static_cast<ChildList::reverse_iterator (Node::*)()>(&Node::GetChildrenREnd))
      .Method("GetAbsTranslate", &Node::GetAbsTranslate)
      .Method("GetTransform", &Node::GetTransform)
      .Method("GetAbsTransform", &Node::GetAbsTransform);
}

void RegisterScene(lua_State* L) {
  using namespace Script;
  // Camera is given a getter and no setter, so this binding offers scripts no way to put another
  // camera in the scene.
  Class<Scene, SceneNode>(L, "Scene").DownCastFrom<SceneNode*>().Property("Camera", &Scene::GetCamera);
}

void RegisterSprite(lua_State* L) {
  using namespace Script;
  // VertexColor as a property works with a QuadColor, one value for the whole quad's colors, while
  // the SetVertexColor method takes a single Color. SetBaseShape likewise accepts four separate
  // points or one Quad2D, and SetRotationZ an angle in either unit.
  Class<Sprite, SceneNode>(L, "Sprite")
      .DownCastFrom<SceneNode*>()
      .Property("ZOrder", &Sprite::GetZOrder, &Sprite::SetZOrder)
      .Property("Opacity", &Sprite::GetOpacity, &Sprite::SetOpacity)
      .Method("SetImage", static_cast<void (Sprite::*)(const std::string&)>(&Sprite::SetImage))
      .Method("SetImage", static_cast<void (Sprite::*)(const std::string&, const Rect&)>(&Sprite::SetImage))
      .Property("AutoSize", &Sprite::GetAutoSize, &Sprite::SetAutoSize)
      .Property("Size", &Sprite::GetSize, &Sprite::SetSize)
      .Property("Width", &Sprite::GetWidth, &Sprite::SetWidth)
      .Property("Height", &Sprite::GetHeight, &Sprite::SetHeight)
      .Method("SetRotationZ", static_cast<void (Sprite::*)(const Degree&)>(&Sprite::SetRotationZ))
      .Method("SetRotationZ", static_cast<void (Sprite::*)(const Radian&)>(&Sprite::SetRotationZ))
      .Property("TransformPoint", &Sprite::GetTransformPoint, &Sprite::SetTransformPoint)
      .Method("SetBaseShape", static_cast<void (Sprite::*)(const Vector2&, const Vector2&, const Vector2&,
                                                           const Vector2&)>(&Sprite::SetBaseShape))
      .Method("SetBaseShape", static_cast<void (Sprite::*)(const Quad2D&)>(&Sprite::SetBaseShape))
      .Property("VertexColor", &Sprite::GetVertexColor,
                static_cast<void (Sprite::*)(const QuadColor&)>(&Sprite::SetVertexColor))
      .Method("SetVertexColor", static_cast<void (Sprite::*)(Corvane::Color)>(&Sprite::SetVertexColor))
      .Property("ShaderType", &Sprite::GetShaderType, &Sprite::SetShaderType)
      .Method("SortChildren", &Sprite::SortChildren);
}

void RegisterSceneManager(lua_State* L) {
  using namespace Script;
  using Manager = SceneManager;
  // CreateSceneNode is bound to the helper above, whose first parameter is the manager, so scripts
  // call it like a member; binding the manager's own function would lose the counted reference and
  // the warning. ActiveScene assigns by Scene pointer, and since a Lua assignment yields no value,
  // the setter's bool is not seen there. The SetActiveScene method selects by name instead.
  Class<Manager>(L, "SceneManager")
      .Static("Instance", &Manager::Instance)
      .Method("Update", &Manager::Update)
      .Method("Render", &Manager::Render)
      .Method("CreateSceneNode", &CreateNodeForScript)
      .Method("AddScene", &Manager::AddScene)
      .Method("RemoveScene", static_cast<void (Manager::*)(Scene*)>(&Manager::RemoveScene))
      .Method("RemoveScene", static_cast<void (Manager::*)(const std::string&)>(&Manager::RemoveScene))
      .Method("RemoveAllScene", &Manager::RemoveAllScene)
      .Method("GetScene", &Manager::GetScene)
      .Property("ActiveScene", &Manager::GetActiveScene, static_cast<bool (Manager::*)(Scene*)>(&Manager::SetActiveScene))
      .Method("SetActiveScene", static_cast<bool (Manager::*)(const std::string&)>(&Manager::SetActiveScene))
      .Method("AddAutoReleaseNode", &Manager::AddAutoReleaseNode);
}

// The node classes' casts take their globals from here on (TMXTiledMap's
// constants are then out of the scripts' reach by that name).
void RegisterSceneDownCasts(lua_State* L) {
  using Script::DownCast;
  // These strings repeat the names given to Class at registration, as "Scene" does in
  // RegisterScene, so a class renamed there has to be renamed here as well.
  DownCast(L, "Scene");
  DownCast(L, "Sprite");
  DownCast(L, "Armature");
  DownCast(L, "ParticleSystem");
  DownCast(L, "TMXTiledMap");
}

}  // namespace Glimmet
