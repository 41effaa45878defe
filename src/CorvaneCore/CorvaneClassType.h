// Static per-class type record of scene nodes, user-interface elements and
// resources: the type name doubles as XML element name and factory key.
#pragma once

#include <cstddef>
#include <cstring>

namespace Corvane {

struct ClassType {
  const char* m_TypeName;
  size_t m_ObjectSize;
  int m_Constant;  // always 1; kept because the record layout carries it
  const ClassType* m_Parent;

  constexpr ClassType(const char* typeName, size_t objectSize, const ClassType* parent)
      : m_TypeName(typeName), m_ObjectSize(objectSize), m_Constant(1), m_Parent(parent) {}

  const char* GetTypeName() const { return m_TypeName; }
  size_t GetObjectSize() const { return m_ObjectSize; }
  const ClassType* GetParent() const { return m_Parent; }

  // True when `type` is this record or one of its ancestors.
  bool IsKindOf(const ClassType* type) const {
    for (const ClassType* t = this; t; t = t->m_Parent)
      if (t == type) return true;
    return false;
  }
  bool IsKindOf(const char* typeName) const {
    for (const ClassType* t = this; t; t = t->m_Parent)
      if (std::strcmp(t->m_TypeName, typeName) == 0) return true;
    return false;
  }
};

}  // namespace Corvane

// Declares the static record and the virtual accessor inside a class body.
#define CORVANE_DECLARE_CLASS_TYPE()                 \
 public:                                             \
  static const ::Corvane::ClassType ms_ClassType;    \
  static const ::Corvane::ClassType* GetStaticClassType() { return &ms_ClassType; }

// Defines the record in the class's source file; `parent` is a ClassType
// pointer or nullptr at the root.
#define CORVANE_IMPLEMENT_CLASS_TYPE(cls, typeName, parent) \
  const ::Corvane::ClassType cls::ms_ClassType(typeName, sizeof(cls), parent)
