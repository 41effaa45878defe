// Static per-class type record of scene nodes, user-interface elements and
// resources: the type name doubles as XML element name and factory key.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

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

// The same two for a class whose type name is its own name and whose record's
// parent is its base's: the class body names the base once, beside its
// head (ClassTypeBase), and the record and the registrations that name the
// base take it from there.
#define CORVANE_DECLARE_DERIVED_CLASS_TYPE(base) \
  CORVANE_DECLARE_CLASS_TYPE()                   \
  using ClassTypeBase = base;
#define CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(cls)                                                   \
  static_assert(std::is_base_of_v<cls::ClassTypeBase, cls>, #cls "'s class type base is no base of it"); \
  CORVANE_IMPLEMENT_CLASS_TYPE(cls, #cls, cls::ClassTypeBase::GetStaticClassType())
