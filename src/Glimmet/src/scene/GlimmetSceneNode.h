// A node of the scene tree: name, visibility, a transform built from
// translation, rotation and scale, reference-counted children, and a world
// transform recomputed lazily through the bits of its flag word.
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

  struct SceneNodeData : public Corvane::MemoryObject {
    uint32_t flags = FLAG_VISIBLE | FLAG_LOCAL_DIRTY | FLAG_WORLD_DIRTY | FLAG_PARENT_MOVED | FLAG_WORLD_UPDATED;
    std::string name;
    Corvane::Vector3 translate{0.0f, 0.0f, 0.0f};
    Corvane::Radian rotateAngle{0.0f};
    Corvane::Vector3 rotateAxis{0.0f, 0.0f, 1.0f};
    Corvane::Vector3 scale{1.0f, 1.0f, 1.0f};
    int32_t tag = 0;
  };
  struct SceneNodeDataEx : public Corvane::MemoryObject {
    Corvane::Transform3 local;
    Corvane::Transform3 world;
    SceneNode* parent = nullptr;
    std::vector<Corvane::RefPointer<SceneNode>> children;
  };

  SceneNode();
  SceneNode(const SceneNode&) = delete;
  SceneNode& operator=(const SceneNode&) = delete;
  ~SceneNode() override;

  virtual const Corvane::ClassType* GetClassType() const { return &ms_ClassType; }
  virtual void Update(float seconds);
  virtual void LoadXML(TiXmlElement* element);
  virtual void LoadPropertiesXML(TiXmlElement* element);
  virtual void SaveXML(TiXmlNode* parent, bool recursive);
  virtual void SavePropertiesXML(TiXmlElement* element);
  virtual void Render();
  virtual void OnAnimationEnd() {}
  virtual void SetVisible(bool visible);
  virtual bool GetPick() const { return (m_pData->flags & FLAG_PICK) != 0; }
  virtual void SetPick(bool pick);
  virtual void UpdateLocalTransform();
  virtual void UpdateTransform();
  virtual void Draw() { m_pData->flags &= ~uint32_t(FLAG_WORLD_UPDATED); }

  const std::string& GetName() const { return m_pData->name; }
  void SetName(const std::string& name) { m_pData->name = name; }
  bool GetVisible() const { return (m_pData->flags & FLAG_VISIBLE) != 0; }
  const Corvane::Vector3& GetTranslate() const { return m_pData->translate; }
  void SetTranslate(const Corvane::Vector3& translate);
  void SetTranslate(float x, float y, float z) { SetTranslate(Corvane::Vector3(x, y, z)); }
  const Corvane::Vector3& GetScale() const { return m_pData->scale; }
  void SetScale(const Corvane::Vector3& scale);
  void SetScale(float x, float y, float z) { SetScale(Corvane::Vector3(x, y, z)); }
  void Rotation(Corvane::Radian& angle, Corvane::Vector3& axis) const;
  void SetRotation(const Corvane::Radian& angle, const Corvane::Vector3& axis);
  void SetRotation(const Corvane::Degree& angle, const Corvane::Vector3& axis);
  int32_t GetTag() const { return m_pData->tag; }
  uint32_t GetFlags() const { return m_pData->flags; }

  void AddChild(SceneNode* child);
  void RemoveChild(SceneNode* child);
  void RemoveAllChildren();
  SceneNode* GetParent() const { return m_pDataEx->parent; }
  size_t GetChildrenCount() const { return m_pDataEx->children.size(); }

  void InvalidateTransform();
  void InvalidateWorldTransform();
  const Corvane::Transform3& GetTransform();
  const Corvane::Transform3& GetAbsTransform();
  Corvane::Vector3 GetAbsTranslate();

 protected:
  // The flag word: subclasses keep their own bits above 0x40 here.
  uint32_t& Flags() { return m_pData->flags; }

 private:
  Corvane::AutoPointer<SceneNodeData> m_pData;
  Corvane::AutoPointer<SceneNodeDataEx> m_pDataEx;
};

}  // namespace Glimmet
