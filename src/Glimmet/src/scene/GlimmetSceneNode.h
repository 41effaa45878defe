// A node of the scene tree: name, visibility, a transform built from
// translation, rotation and scale, reference-counted children, and a world
// transform recomputed lazily through the bits of its flag word.
//
// Points are row vectors: a node's local transform is scale, then rotation
// about its axis, then translation, and its world transform is the local
// one times its parent's. A parent holds one reference to each child; the
// child's parent link holds none.
#pragma once

#include <string>
#include <vector>

#include "CorvaneAngle.h"
#include "CorvaneClassType.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneTransform.h"
#include "CorvaneVector.h"

class TiXmlElement;
class TiXmlNode;

namespace Glimmet {

class SceneNode : public Corvane::RefObject {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  // Bits of the flag word; from 0x80 upward they belong to subclasses.
  enum : uint32_t {
    FLAG_VISIBLE = 0x01,
    FLAG_PICK = 0x02,
    FLAG_LOCAL_DIRTY = 0x04,
    FLAG_WORLD_DIRTY = 0x08,
    FLAG_PARENT_MOVED = 0x10,
    FLAG_WORLD_UPDATED = 0x20,
  };

  using ChildList = std::vector<Corvane::RefPointer<SceneNode>>;

  // A node's own fields and its transform caches live inside the node, so
  // that turning one and walking the tree touch one block per node.
  struct SceneNodeData {
    // Mutable: the dirty bits are caches, set and cleared by const reads.
    mutable uint32_t flags = FLAG_VISIBLE | FLAG_LOCAL_DIRTY | FLAG_WORLD_DIRTY | FLAG_PARENT_MOVED | FLAG_WORLD_UPDATED;
    std::string name;
    Corvane::Vector3 translate{0.0f, 0.0f, 0.0f};
    Corvane::Radian rotateAngle{0.0f};
    // Used as stored: never normalised.
    Corvane::Vector3 rotateAxis{0.0f, 0.0f, 1.0f};
    Corvane::Vector3 scale{1.0f, 1.0f, 1.0f};
    // Read and written only by the XML.
    int32_t tag = 0;
  };
  struct SceneNodeDataEx {
    Corvane::Transform3 local;
    Corvane::Transform3 world;
    SceneNode* parent = nullptr;
    ChildList children;
  };

  SceneNode();
  SceneNode(const SceneNode&) = delete;
  SceneNode& operator=(const SceneNode&) = delete;
  ~SceneNode() override;

  virtual const Corvane::ClassType* GetClassType() const { return &ms_ClassType; }
  // Brings the transforms up to date, then updates the children in order.
  virtual void Update(float seconds);
  // Reads the element's attributes, then makes a node of each child element
  // named by a factory of the scene manager and gives it that element's
  // attributes (one level: the grandchildren are not read).
  virtual void LoadXML(TiXmlElement* element);
  // Only the attributes present change their fields.
  virtual void LoadPropertiesXML(TiXmlElement* element);
  // Appends an element named by the class type, with the values that differ
  // from their defaults, and the children's elements when recursive.
  virtual void SaveXML(TiXmlNode* parent, bool recursive);
  virtual void SavePropertiesXML(TiXmlElement* element);
  // Draws this node when visible, then renders every child whether or not.
  virtual void Render();
  virtual void OnAnimationEnd() {}
  virtual void SetVisible(bool visible);
  virtual bool GetPick() const { return (m_Data.flags & FLAG_PICK) != 0; }
  virtual void SetPick(bool pick);
  virtual void UpdateLocalTransform();
  virtual void UpdateTransform();
  // Drawing nodes replace it and clear FLAG_WORLD_UPDATED themselves.
  virtual void Draw() { m_Data.flags &= ~uint32_t(FLAG_WORLD_UPDATED); }

  const std::string& GetName() const { return m_Data.name; }
  void SetName(const std::string& name) { m_Data.name = name; }
  bool GetVisible() const { return (m_Data.flags & FLAG_VISIBLE) != 0; }
  const Corvane::Vector3& GetTranslate() const { return m_Data.translate; }
  void SetTranslate(const Corvane::Vector3& translate);
  void SetTranslate(float x, float y, float z) { SetTranslate(Corvane::Vector3(x, y, z)); }
  const Corvane::Vector3& GetScale() const { return m_Data.scale; }
  void SetScale(const Corvane::Vector3& scale);
  void SetScale(float x, float y, float z) { SetScale(Corvane::Vector3(x, y, z)); }
  // Writes the angle and the axis into the two objects given.
  void Rotation(Corvane::Radian& angle, Corvane::Vector3& axis) const;
  void SetRotation(const Corvane::Radian& angle, const Corvane::Vector3& axis);
  void SetRotation(const Corvane::Degree& angle, const Corvane::Vector3& axis);
  int32_t GetTag() const { return m_Data.tag; }
  uint32_t GetFlags() const { return m_Data.flags; }

  // Moves the child here, to the end of the children (from its old parent,
  // this one included). This node itself or one of its ancestors is refused:
  // the tree never becomes a cycle.
  void AddChild(SceneNode* child);
  // Erasing the entry releases the parent's reference, which may delete the
  // child. A node that is not a direct child changes nothing.
  void RemoveChild(SceneNode* child);
  // The first direct child whose name is exactly `name`.
  void RemoveChild(const std::string& name);
  void RemoveAllChildren();
  const SceneNode* GetParent() const { return m_DataEx.parent; }
  SceneNode* GetParent() { return m_DataEx.parent; }
  bool IsChild(const SceneNode* node) const;
  // Whether this node is on the node's parent chain.
  bool IsChildRecursive(const SceneNode* node) const;
  int GetChildrenCount() const { return static_cast<int>(m_DataEx.children.size()); }
  // Null when the index is negative or past the last child.
  SceneNode* GetChild(int index) const;
  SceneNode* GetChild(const std::string& name) const;
  // The direct children first, then each child's subtree in order.
  SceneNode* GetChildRecursive(const std::string& name) const;
  // -1 when the node is not a direct child (or null).
  int GetChildIndex(SceneNode* child) const;
  ChildList::const_iterator GetChildrenBegin() const { return m_DataEx.children.cbegin(); }
  ChildList::const_iterator GetChildrenEnd() const { return m_DataEx.children.cend(); }
  ChildList::iterator GetChildrenBegin() { return m_DataEx.children.begin(); }
  ChildList::iterator GetChildrenEnd() { return m_DataEx.children.end(); }
  ChildList::const_reverse_iterator GetChildrenRBegin() const { return m_DataEx.children.crbegin(); }
  ChildList::const_reverse_iterator GetChildrenREnd() const { return m_DataEx.children.crend(); }
  ChildList::reverse_iterator GetChildrenRBegin() { return m_DataEx.children.rbegin(); }
  ChildList::reverse_iterator GetChildrenREnd() { return m_DataEx.children.rend(); }

  // Marks the local transform and the subtree's world transforms; stops at
  // nodes already marked.
  void InvalidateTransform();
  void InvalidateWorldTransform();
  // These bring the transforms up to date first (the caches change, hence
  // the const members reach the virtual updates).
  const Corvane::Transform3& GetTransform() const;
  const Corvane::Transform3& GetAbsTransform() const;
  Corvane::Vector3 GetAbsTranslate() const;

 protected:
  // The flag word: subclasses keep their own bits from 0x80 upward here.
  uint32_t& Flags() const { return m_Data.flags; }
  // The children in order, for subclasses that reorder them.
  ChildList& Children() { return m_DataEx.children; }

 private:
  SceneNodeData m_Data;
  SceneNodeDataEx m_DataEx;
};

}  // namespace Glimmet
