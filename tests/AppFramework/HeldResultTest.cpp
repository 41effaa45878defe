// The framework's methods that hand an engine object back after scripts
// ran, with a script that lets that object go: the caller gets nil, never
// the freed object (the ASan run reads nothing freed and leaks nothing).
#include <gtest/gtest.h>

#include <string>

#include "CorvaneEffectScriptManager.h"
#include "FrameworkFixture.h"

namespace {

class HeldResultTest : public FrameworkTest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    MakeApp();
  }
};

// A new effect's "init" creates another effect after a reset, which takes
// the new effect's id; the new effect replaces it once its "init" is done,
// and the replaced one's "clean" runs then, while the creation is still to
// hand the new effect back.
TEST_F(HeldResultTest, ANewEffectThatTheCleanOfTheEffectItReplacedLetGoIsNil) {
  ASSERT_EQ(Run(R"(
    fx = EffectScriptManager.Instance()
    Inner = { info_pool = {} }
    function Inner.init(e) Inner.info_pool[e.ID] = {} end
    function Inner.clean(e) Act() end
    Outer = { info_pool = {} }
    function Outer.init(e)
      Outer.info_pool[e.ID] = {}
      fx:Reset()
      fx:CreateEffectScript('Inner')
    end
  )"),
            "");
  struct Case {
    const char* act;  // what the replaced effect's "clean" does
    const char* got;  // the new effect's name, or nil
    size_t effects;   // the manager's effects afterwards
  };
  const Case cases[] = {
      {"fx:DestroyAllEffectScript()", "nil", 0},
      {"fx:Reset()", "nil", 0},
      {"fx:DestroyEffectScript(1)", "Outer", 1},  // queued for the next update
      {"", "Outer", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.act ? c.act : "nothing");
    ASSERT_EQ(Run(std::string("function Act() ") + c.act + " end fx:Reset()"), "");
    ASSERT_EQ(Run("got = fx:CreateEffectScript('Outer') collectgarbage()"), "");
    EXPECT_EQ(Eval("got and got:Name() or 'nil'"), c.got);
    EXPECT_EQ(Corvane::EffectScriptManager::Instance()->GetEffectCount(), c.effects);
    ASSERT_EQ(Run("got = nil fx:Reset() collectgarbage()"), "");
  }
}

}  // namespace
