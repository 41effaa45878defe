/*
 * Checks four small core helpers, one test each: a base class that publishes its single live
 * instance, a callable bound to an object or a free function, a static type record linked to its
 * parent, and a lock. The types in the unnamed namespace are the subjects the helpers are applied
 * to. Several expected values build on earlier calls in the same test, so the order of those calls
 * matters.
 */
#include <gtest/gtest.h>

#include <thread>

#include "CorvaneClassType.h"
#include "CorvaneDelegate.h"
#include "CorvaneMutex.h"
#include "CorvaneSingleton.h"

using namespace Corvane;

namespace {

class Manager : public Singleton<Manager> {
 public:
  int value = 5;
};

struct Listener {
  int total = 0;
  int Add(int v) { return total += v; }
  int Peek(int v) const { return total + v; }
};

struct Base2 {
  virtual ~Base2() = default;
  int b = 100;
};
// Two non-empty bases cannot share one address, so Both gives 0 + 100 + 1 = 101 only if the
// delegate passes on a pointer to the whole object.
struct Multi : Listener, Base2 {
  int Both(int v) { return total + b + v; }
};

int Twice(int v) { return v * 2; }

struct Node {
  CORVANE_DECLARE_CLASS_TYPE()
};
struct Sprite : Node {
  CORVANE_DECLARE_CLASS_TYPE()
  float extra[3];
};
CORVANE_IMPLEMENT_CLASS_TYPE(Node, "SceneNode", nullptr);
CORVANE_IMPLEMENT_CLASS_TYPE(Sprite, "Sprite", &Node::ms_ClassType);

}  // namespace

TEST(Singleton, PublishesAndWithdrawsTheInstance) {
  EXPECT_EQ(Manager::Instance(), nullptr);
  {
    Manager m;
    EXPECT_EQ(Manager::Instance(), &m);
    EXPECT_EQ(Manager::Instance()->value, 5);
  }
  EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST(SingleDelegate, CallsMembersPlainFunctionsAndNothing) {
  Listener l;
  SingleDelegate<int(int)> member(&l, &Listener::Add);
  EXPECT_EQ(member(3), 3);
  // The running total shows that the delegate works on l itself: 3, then 3 + 4 = 7.
  EXPECT_EQ(member(4), 7);
  EXPECT_EQ(member.GetObject(), &l);

  SingleDelegate<int(int)> constMember(static_cast<const Listener*>(&l), &Listener::Peek);
  EXPECT_EQ(constMember(1), 8);

  SingleDelegate<int(int)> plain(&Twice);
  EXPECT_EQ(plain(21), 42);
  EXPECT_EQ(plain.GetObject(), nullptr);

  Multi m;
  SingleDelegate<int(int)> multi(&m, &Multi::Both);
  EXPECT_EQ(multi(1), 101);

  SingleDelegate<int(int)> empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty(5), 0);
  SingleDelegate<void()> emptyVoid;
  emptyVoid();

  EXPECT_TRUE(member == SingleDelegate<int(int)>(&l, &Listener::Add));
  EXPECT_FALSE(member == plain);
  SingleDelegate<int(int)> copy = member;
  copy.Clear();
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_FALSE(member.IsEmpty());
}

TEST(ClassType, RecordsNameSizeAndParent) {
  EXPECT_STREQ(Sprite::ms_ClassType.GetTypeName(), "Sprite");
  EXPECT_EQ(Sprite::ms_ClassType.GetObjectSize(), sizeof(Sprite));
  EXPECT_EQ(Sprite::ms_ClassType.m_Constant, 1);
  EXPECT_EQ(Sprite::ms_ClassType.GetParent(), &Node::ms_ClassType);
  EXPECT_EQ(Node::ms_ClassType.GetParent(), nullptr);
  EXPECT_TRUE(Sprite::ms_ClassType.IsKindOf(&Node::ms_ClassType));
  // The lookup by string uses the name given to the implement macro, not the C++ name Node.
  EXPECT_TRUE(Sprite::ms_ClassType.IsKindOf("SceneNode"));
  EXPECT_FALSE(Node::ms_ClassType.IsKindOf(&Sprite::ms_ClassType));
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads) {
  Mutex mutex;
  int counter = 0;
  {
    ScopedLock outer(mutex);
    ScopedLock inner(mutex);  // re-entering on one thread is allowed
    ++counter;
  }
  std::thread a([&] {
    for (int i = 0; i < 10000; ++i) {
      ScopedLock lock(mutex);
      ++counter;
    }
  });
  // Runs alongside thread a on a plain int, so unlocked increments could be lost. The total is 1 +
  // 10000 + 10000 = 20001.
  for (int i = 0; i < 10000; ++i) {
    ScopedLock lock(mutex);
    ++counter;
  }
  a.join();
  EXPECT_EQ(counter, 20001);
}
