/*
 * Keeps a tree of reference-counted nodes and works out each node's local and world transform only
 * when it is needed. The transform setters store a value and raise dirty bits on the node and down
 * its subtree; UpdateTransform later climbs to the parent, rebuilds what is marked and clears the
 * bits. Both walks rest on one rule: a node whose world is current has ancestors that are current
 * too. Adding and removing children keeps the parent links, the child lists and those bits in
 * step.
 */
#include "GlimmetSceneNode.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>
#include <tinyxml.h>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "GlimmetSceneManager.h"

using Corvane::Converter;
using Corvane::RefPointer;
using Corvane::Transform3;
using Corvane::Vector3;

namespace Glimmet {

CORVANE_IMPLEMENT_CLASS_TYPE(SceneNode, "SceneNode", nullptr);

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// Update, Render, saving, the transform walks and destruction each go down
// (or up) the tree by recursion, a few frames per level. A tree no deeper
// than this stays far inside the main thread's stack, sanitizers included;
// no scene a game draws comes near it.
constexpr int kMaxTreeDepth = 512;

// The number of levels below `node` (0 for a leaf), walked without recursion.
int SubtreeHeight(const SceneNode* node) {
  int height = 0;
  std::vector<std::pair<const SceneNode*, int>> pending{{node, 0}};
  while (!pending.empty()) {
    // The pair is copied out first, because the emplace_back calls below may move the vector's
    // storage.
    const auto [current, level] = pending.back();
    pending.pop_back();
    height = std::max(height, level);
    for (int i = 0, n = current->GetChildrenCount(); i < n; ++i) pending.emplace_back(current->GetChild(i), level + 1);
  }
  return height;
}

int DepthOf(const SceneNode* node) {
  int depth = 0;
  for (const SceneNode* p = node->GetParent(); p; p = p->GetParent()) ++depth;
  return depth;
}

}  // namespace

SceneNode::SceneNode() = default;

// Children held by another reference outlive this node, so their parent links must be cleared or
// they would point at freed memory.
SceneNode::~SceneNode() { RemoveAllChildren(); }

void SceneNode::Update(float seconds) {
  UpdateLocalTransform();
  UpdateTransform();
  for (size_t i = 0; i < m_DataEx.children.size(); ++i) m_DataEx.children[i]->Update(seconds);
}

void SceneNode::LoadXML(TiXmlElement* element) {
  if (!element) return;
  LoadPropertiesXML(element);
  SceneManager* manager = SceneManager::Instance();
  if (!manager) return;
  // Only elements name node types: a text that happens to read "Sprite" is
  // no node.
  for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    RefPointer<SceneNode> node(manager->CreateSceneNode(child->Value()));
    if (!node) continue;
    AddChild(node.Get());
    node->LoadPropertiesXML(child);
  }
}

void SceneNode::LoadPropertiesXML(TiXmlElement* element) {
  if (!element) return;
  SceneNodeData& d = m_Data;
  if (const char* text = element->Attribute("Name")) d.name = text;
  if (const char* text = element->Attribute("Visible")) {
    if (Converter::String2Bool(text))
      d.flags |= FLAG_VISIBLE;
    else
      d.flags &= ~uint32_t(FLAG_VISIBLE);
  }
  if (const char* text = element->Attribute("Pick")) {
    if (Converter::String2Bool(text))
      d.flags |= FLAG_PICK;
    else
      d.flags &= ~uint32_t(FLAG_PICK);
  }
  if (const char* text = element->Attribute("Translate")) d.translate = Converter::String2Vector3(text);
  if (const char* text = element->Attribute("RotateAngle"))
    d.rotateAngle = Corvane::Radian(Converter::String2Real(text) * kDegreesToRadians);
  if (const char* text = element->Attribute("RotateAxis")) d.rotateAxis = Converter::String2Vector3(text);
  if (const char* text = element->Attribute("Scale")) d.scale = Converter::String2Vector3(text);
  if (const char* text = element->Attribute("Tag")) d.tag = Converter::String2Int(text);
}

void SceneNode::SaveXML(TiXmlNode* parent, bool recursive) {
  if (!parent) return;
  TiXmlElement element(GetClassType()->GetTypeName());
  SavePropertiesXML(&element);
  // The children go into the local element first: InsertEndChild appends a copy, which later
  // additions to the local would not reach.
  if (recursive)
    for (size_t i = 0; i < m_DataEx.children.size(); ++i) m_DataEx.children[i]->SaveXML(&element, true);
  parent->InsertEndChild(element);
}

void SceneNode::SavePropertiesXML(TiXmlElement* element) {
  if (!element) return;
  const SceneNodeData& d = m_Data;
  // LoadPropertiesXML leaves a field alone when its attribute is absent, so the defaults skipped
  // here must match those a new node starts with.
  if (!d.name.empty()) element->SetAttribute("Name", d.name);
  if (!(d.flags & FLAG_VISIBLE)) element->SetAttribute("Visible", "false");
  if (GetPick()) element->SetAttribute("Pick", "true");
  if (d.translate != Vector3(0.0f, 0.0f, 0.0f))
    element->SetAttribute("Translate", Converter::Vector32String(d.translate));
  if (d.rotateAngle.Value() != 0.0f)
    element->SetAttribute("RotateAngle", Converter::Real2String(d.rotateAngle.Value() * kRadiansToDegrees, 2));
  if (d.rotateAxis != Vector3(0.0f, 0.0f, 1.0f))
    element->SetAttribute("RotateAxis", Converter::Vector32String(d.rotateAxis));
  if (d.scale != Vector3(1.0f, 1.0f, 1.0f)) element->SetAttribute("Scale", Converter::Vector32String(d.scale));
  if (d.tag != 0) element->SetAttribute("Tag", Converter::Int2String(d.tag));
}

void SceneNode::Render() {
  if (m_Data.flags & FLAG_VISIBLE) Draw();
  for (size_t i = 0; i < m_DataEx.children.size(); ++i) m_DataEx.children[i]->Render();
}

void SceneNode::SetVisible(bool visible) {
  if (visible)
    m_Data.flags |= FLAG_VISIBLE;
  else
    m_Data.flags &= ~uint32_t(FLAG_VISIBLE);
}

void SceneNode::SetPick(bool pick) {
  if (pick)
    m_Data.flags |= FLAG_PICK;
  else
    m_Data.flags &= ~uint32_t(FLAG_PICK);
}

void SceneNode::SetTranslate(const Vector3& translate) {
  m_Data.translate = translate;
  InvalidateTransform();
}

void SceneNode::SetScale(const Vector3& scale) {
  m_Data.scale = scale;
  InvalidateTransform();
}

void SceneNode::Rotation(Corvane::Radian& angle, Vector3& axis) const {
  angle = m_Data.rotateAngle;
  axis = m_Data.rotateAxis;
}

void SceneNode::SetRotation(const Corvane::Radian& angle, const Vector3& axis) {
  m_Data.rotateAngle = angle;
  m_Data.rotateAxis = axis;
  InvalidateTransform();
}

void SceneNode::SetRotation(const Corvane::Degree& angle, const Vector3& axis) {
  SetRotation(Corvane::Radian(angle.Value() * kDegreesToRadians), axis);
}

void SceneNode::AddChild(SceneNode* child) {
  // The question is put to the child: if this node lies below it, linking the two would close a
  // loop that the parent walks never leave.
  if (!child || child == this || child->IsChildRecursive(this)) return;
  // Checked before anything changes, so a throw leaves the tree as it was. With this node at depth
  // 3 and a child with 2 levels below it, the deepest node would sit at 3 + 1 + 2 = 6; exactly 512
  // still passes.
  if (DepthOf(this) + 1 + SubtreeHeight(child) > kMaxTreeDepth)
    CORVANE_THROW("SceneNode::AddChild: '" + child->GetName() + "' under '" + GetName() +
                  "' would make the scene tree deeper than " + std::to_string(kMaxTreeDepth) + " levels");
  // The old parent may hold the last reference, and its RemoveChild would then delete the child
  // before it is added here.
  RefPointer<SceneNode> hold(child);
  if (SceneNode* old = child->GetParent()) old->RemoveChild(child);
  child->m_DataEx.parent = this;
  m_DataEx.children.push_back(hold);
  child->InvalidateWorldTransform();
}

void SceneNode::RemoveChild(SceneNode* child) {
  auto& children = m_DataEx.children;
  for (auto it = children.begin(); it != children.end(); ++it) {
    if (it->Get() != child) continue;
    child->m_DataEx.parent = nullptr;
    // Its world is its own transform now, not the one its parent gave it.
    child->InvalidateWorldTransform();
    // The reference moves to a local that dies at the return, so if the child is deleted, its
    // destructor runs when the list no longer has its entry.
    RefPointer<SceneNode> release = std::move(*it);
    children.erase(it);
    return;
  }
}

void SceneNode::RemoveChild(const std::string& name) {
  if (SceneNode* child = GetChild(name)) RemoveChild(child);
}

void SceneNode::RemoveAllChildren() {
  auto& children = m_DataEx.children;
  for (auto& child : children) {
    child->m_DataEx.parent = nullptr;
    child->InvalidateWorldTransform();
  }
  ChildList release;
  release.swap(children);
}

bool SceneNode::IsChild(const SceneNode* node) const { return node && node->m_DataEx.parent == this; }

bool SceneNode::IsChildRecursive(const SceneNode* node) const {
  if (!node) return false;
  for (const SceneNode* p = node->m_DataEx.parent; p; p = p->m_DataEx.parent)
    if (p == this) return true;
  return false;
}

SceneNode* SceneNode::GetChild(int index) const {
  const ChildList& children = m_DataEx.children;
  if (index < 0 || static_cast<size_t>(index) >= children.size()) return nullptr;
  return children[static_cast<size_t>(index)].Get();
}

SceneNode* SceneNode::GetChild(const std::string& name) const {
  for (const auto& child : m_DataEx.children)
    if (child->m_Data.name == name) return child.Get();
  return nullptr;
}

SceneNode* SceneNode::GetChildRecursive(const std::string& name) const {
  if (SceneNode* direct = GetChild(name)) return direct;
  // Each child's whole subtree is searched before the next child's, so a deep match under the
  // first child beats a shallower one under the second.
  for (const auto& child : m_DataEx.children)
    if (SceneNode* found = child->GetChildRecursive(name)) return found;
  return nullptr;
}

int SceneNode::GetChildIndex(SceneNode* child) const {
  if (!child) return -1;
  const ChildList& children = m_DataEx.children;
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i].Get() == child) return static_cast<int>(i);
  return -1;
}

void SceneNode::InvalidateTransform() {
  uint32_t& flags = m_Data.flags;
  // A bit still set means the children were marked when it was raised or when they were added, and
  // none has been refreshed since: refreshing a child clears this bit first.
  if (flags & FLAG_LOCAL_DIRTY) return;
  flags |= FLAG_LOCAL_DIRTY | FLAG_WORLD_DIRTY;
  for (auto& child : m_DataEx.children) {
    uint32_t& childFlags = child->m_Data.flags;
    if (childFlags & FLAG_PARENT_MOVED) continue;
    childFlags |= FLAG_PARENT_MOVED;
    for (auto& grandChild : child->m_DataEx.children) grandChild->InvalidateWorldTransform();
  }
}

void SceneNode::InvalidateWorldTransform() {
  // A marked node has a marked subtree, because UpdateTransform on a descendant clears its
  // ancestors' bits on the way. Repeated moves between reads therefore stop here.
  if (m_Data.flags & FLAG_PARENT_MOVED) return;
  m_Data.flags |= FLAG_PARENT_MOVED;
  for (auto& child : m_DataEx.children) child->InvalidateWorldTransform();
}

void SceneNode::UpdateLocalTransform() {
  SceneNodeData& d = m_Data;
  if (!(d.flags & FLAG_LOCAL_DIRTY)) return;
  Transform3 t;
  const float a = d.rotateAngle.Value();
  if (a != 0.0f) {
    // Axis-angle matrix for row vectors. For 90 degrees about (0, 0, 1), c = 0, s = 1 and k = 1,
    // so the first row is (0, 1, 0) and the point (1, 0, 0) goes to (0, 1, 0). A pure rotation
    // needs an axis of length 1: with (0, 0, 2) the last diagonal term becomes 0 + 1 * 4 = 4.
    const float c = std::cos(a), s = std::sin(a), k = 1.0f - c;
    const float x = d.rotateAxis.x, y = d.rotateAxis.y, z = d.rotateAxis.z;
    t = Transform3(c + k * x * x, k * x * y + s * z, k * x * z - s * y,  //
                   k * x * y - s * z, c + k * y * y, k * y * z + s * x,  //
                   k * x * z + s * y, k * y * z - s * x, c + k * z * z,  //
                   0.0f, 0.0f, 0.0f);
  }
  if (d.scale != Vector3(1.0f, 1.0f, 1.0f)) {
    const float scale[3] = {d.scale.x, d.scale.y, d.scale.z};
    // Scaling whole rows applies the scale before the rotation: (2, 1, 1) turns the first row of
    // that example into (0, 2, 0). The translation is set afterwards and stays unscaled.
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) t.r[row][col] *= scale[row];
  }
  t.SetTranslate(d.translate);
  m_DataEx.local = t;
  // A fresh local matrix leaves the world stale, so WORLD_DIRTY must outlast a call to
  // GetTransform. A new node's flags go from 0x3D to 0x39 here.
  d.flags = (d.flags & ~uint32_t(FLAG_LOCAL_DIRTY)) | FLAG_WORLD_DIRTY;
}

void SceneNode::UpdateTransform() {
  uint32_t& flags = m_Data.flags;
  if (!(flags & (FLAG_WORLD_DIRTY | FLAG_PARENT_MOVED))) return;
  if (SceneNode* parent = m_DataEx.parent) {
    // The parent must be current before its world is multiplied in. The climb ends at the root or
    // at the first node with no world bit set.
    parent->UpdateTransform();
    UpdateLocalTransform();
    m_DataEx.world = m_DataEx.local * parent->m_DataEx.world;
  } else {
    UpdateLocalTransform();
    m_DataEx.world = m_DataEx.local;
  }
  // Cleared last, because UpdateLocalTransform may raise WORLD_DIRTY on the way. WORLD_UPDATED
  // stays until a draw has used the new world: 0x39 becomes 0x21.
  flags = (flags & ~uint32_t(FLAG_WORLD_DIRTY | FLAG_PARENT_MOVED)) | FLAG_WORLD_UPDATED;
}

const Transform3& SceneNode::GetTransform() const {
  const_cast<SceneNode*>(this)->UpdateLocalTransform();
  return m_DataEx.local;
}

const Transform3& SceneNode::GetAbsTransform() const {
  // This may refresh ancestors as well. The reference returned points into the node, so a later
  // update changes what it shows.
  const_cast<SceneNode*>(this)->UpdateTransform();
  return m_DataEx.world;
}

Vector3 SceneNode::GetAbsTranslate() const { return GetAbsTransform().GetTranslate(); }

}  // namespace Glimmet
