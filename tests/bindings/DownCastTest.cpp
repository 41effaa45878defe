// Down-casts: a global function named like a class that gives an object back
// as that class when it is one, and nil otherwise, in each of the three
// argument forms (pointer, constant reference, constant pointer).
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "LuaTestSupport.h"
#include "ScriptClass.h"

namespace {

// Node; Leaf and Branch derived from it; Stray derived from it with no
// script class; Tagged with Node as its second base, so that a cast from a
// Node moves the pointer.
class Node : public Corvane::MemoryObject {
 public:
  int id = 0;
};
class Leaf : public Node {};
class Branch : public Node {};
class Stray : public Node {};
class Tag {
 public:
  virtual ~Tag() = default;
  int tag = 5;
};
class Tagged : public Tag, public Node {};

struct Family {
  Node node;
  std::unique_ptr<Leaf> leaf = std::make_unique<Leaf>();
  Branch branch;
  Stray stray;
  Tagged tagged;
};
Family* g_Family = nullptr;

Node* Get(const std::string& which) {
  Family& f = *g_Family;
  if (which == "node") return &f.node;
  if (which == "leaf") return f.leaf.get();
  if (which == "branch") return &f.branch;
  if (which == "stray") return &f.stray;
  if (which == "tagged") return &f.tagged;
  return nullptr;
}
const Node* ReadOnly(const std::string& which) { return Get(which); }
bool Same(const Node* a, const Node* b) { return a == b; }

template <typename From>
void RegisterFamily(lua_State* L) {
  using namespace Glimmet::Script;
  Class<Node>(L, "Node").Field("id", &Node::id);
  Class<Leaf, Node>(L, "Leaf").DownCastFrom<From>();
  Class<Branch, Node>(L, "Branch");
  Class<Tag>(L, "Tag").Field("tag", &Tag::tag);
  Class<Tagged, Tag, Node>(L, "Tagged").DownCastFrom<From>();
  Function(L, "Get", &Get);
  Function(L, "ReadOnly", &ReadOnly);
  Function(L, "Same", &Same);
  DownCast(L, "Leaf");
  DownCast(L, "Tagged");
  DownCast(L, "AlsoLeaf", "Leaf");
}

struct Form {
  const char* name;
  void (*registerFamily)(lua_State*);
  bool takesReadOnly;
};
const Form kForms[] = {
    {"pointer", &RegisterFamily<Node*>, false},
    {"constant reference", &RegisterFamily<const Node&>, true},
    {"constant pointer", &RegisterFamily<const Node*>, true},
};

void PrintTo(const Form& form, std::ostream* out) { *out << form.name; }

class DownCastTest : public ::testing::TestWithParam<Form> {
 protected:
  void SetUp() override {
    g_Family = &m_Family;
    L = luaL_newstate();
    luaL_openlibs(L);
    Glimmet::Script::Open(L);
    Glimmet::Script::BindClassInfo(L);
    GetParam().registerFamily(L);
  }
  void TearDown() override {
    lua_close(L);
    g_Family = nullptr;
  }
  std::string Eval(const std::string& expression) { return ResultOf(L, "__result = tostring(" + expression + ")"); }

  Family m_Family;
  lua_State* L = nullptr;
};

TEST_P(DownCastTest, GivesTheObjectItselfOnlyWhenItIsOfTheClass) {
  struct Case {
    const char* cast;
    const char* object;
    bool same;  // the object itself; nil otherwise
  };
  const Case cases[] = {
      {"Leaf", "leaf", true},     {"Leaf", "node", false},     {"Leaf", "branch", false},
      {"Leaf", "stray", false},   {"Leaf", "tagged", false},   {"Leaf", "nothing", false},
      {"Tagged", "tagged", true}, {"Tagged", "node", false},   {"Tagged", "leaf", false},
      {"AlsoLeaf", "leaf", true}, {"AlsoLeaf", "stray", false},
  };
  for (const Case& c : cases) {
    const std::string cast = std::string(c.cast) + "(Get('" + c.object + "'))";
    EXPECT_EQ(Eval(c.same ? "Same(" + cast + ", Get('" + c.object + "'))" : cast), c.same ? "true" : "nil")
        << cast;
  }
  // The second base's pointer is moved back to the whole object.
  EXPECT_EQ(Eval("Tagged(Get('tagged')).tag"), "5");
  // The classes stay registered behind the functions that took their names.
  EXPECT_EQ(Eval("type(Leaf) .. ' ' .. type(Branch) .. ' ' .. class_info(Get('leaf')).name"),
            "function userdata Leaf");
}

TEST_P(DownCastTest, NeverGainsWriteAccess) {
  if (!GetParam().takesReadOnly) {
    EXPECT_NE(RunChunk(L, "Leaf(ReadOnly('leaf'))").find("No matching overload found"), std::string::npos);
    return;
  }
  EXPECT_EQ(Eval("Leaf(ReadOnly('leaf')).id"), "0");
  EXPECT_NE(RunChunk(L, "Leaf(ReadOnly('leaf')).id = 3"), "");
  EXPECT_EQ(RunChunk(L, "Leaf(Get('leaf')).id = 4"), "");
  EXPECT_EQ(m_Family.leaf->id, 4);
}

// The ASan run checks that nothing reads the destroyed object.
TEST_P(DownCastTest, ADeadReferenceRaisesBeforeAnyCheck) {
  ASSERT_EQ(RunChunk(L, "held = Get('leaf')"), "");
  m_Family.leaf.reset();
  for (const char* cast : {"Leaf(held)", "Tagged(held)"})
    EXPECT_EQ(Eval(cast), "error: Trying to use a destroyed object of class 'Leaf'") << cast;
}

INSTANTIATE_TEST_SUITE_P(Forms, DownCastTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

TEST(DownCastRegistration, NamesARegisteredClassThatDeclaredItsCast) {
  lua_State* L = luaL_newstate();
  Glimmet::Script::Open(L);
  RegisterFamily<Node*>(L);
  EXPECT_THROW(Glimmet::Script::DownCast(L, "Branch"), std::logic_error);  // declared none
  EXPECT_THROW(Glimmet::Script::DownCast(L, "Missing"), std::logic_error);
  lua_close(L);
}

// The classes whose cast takes one form, in the order of their registration:
// a class of a cast from another form, or of none, is not among them.
TEST(DownCastRegistration, ListsTheClassesOfACastFromOneForm) {
  lua_State* L = luaL_newstate();
  Glimmet::Script::Open(L);
  RegisterFamily<Node*>(L);
  Glimmet::Script::Class<Stray, Node>(L, "Stray").DownCastFrom<const Node&>();
  EXPECT_EQ(Glimmet::Script::ClassesCastFrom(L, typeid(Node*)), (std::vector<std::string>{"Leaf", "Tagged"}));
  EXPECT_EQ(Glimmet::Script::ClassesCastFrom(L, typeid(const Node&)), (std::vector<std::string>{"Stray"}));
  EXPECT_TRUE(Glimmet::Script::ClassesCastFrom(L, typeid(const Node*)).empty());
  lua_close(L);
}

}  // namespace
