// Data exchange between control properties and client variables, script
// table fields and other controls' properties, through the user interface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GlimmetControlManager.h"
#include "GlimmetDDXManager.h"
#include "GlimmetImageManager.h"
#include "GlimmetUIControl.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptObject.h"

namespace {

using namespace Glimmet;
using Corvane::RefPointer;

class DataExchangeTest : public testing::Test {
 protected:
  RefPointer<UIControl> NewControl() {
    // The bare control class has no factory: its table is filled here.
    UIControlManager::RegisterProperties("UIControl");
    RefPointer<UIControl> control(new UIControl);
    control->AttachClassTables();
    return control;
  }
  UIProperty* P(const RefPointer<UIControl>& control, const char* name) { return control->FindProperty(name); }

  // A table global of the main state, held as a script value.
  Script::ScriptObject Table(const char* name) {
    lua_State* L = ui.GetLuaState();
    EXPECT_EQ(RunChunk(L, std::string(name) + " = {}"), "");
    lua_getglobal(L, name);
    Script::ScriptObject table(L, -1);
    lua_pop(L, 1);
    return table;
  }

  ImageManager images;
  UISystem ui;
  RefPointer<UIControl> a = NewControl();
  RefPointer<UIControl> b = NewControl();
};

TEST_F(DataExchangeTest, TypeCheckAndIdentity) {
  int32_t i = 0;
  uint8_t flag = 0;
  char text[8] = {};
  struct Case {
    DDXTYPE::TYPE type;
    void* address;
    size_t capacity;
    const char* property;
    bool bound;
  };
  const Case cases[] = {
      {DDXTYPE::DDX_INT, &i, sizeof(i), "Pick", false},  // "Bool" takes only DDX_BOOL
      {DDXTYPE::DDX_BOOL, &flag, 1, "Pick", true},
      {DDXTYPE::DDX_BOOL, &flag, 1, "Pick", false},  // the same binding again
      {DDXTYPE::DDX_INT, &i, sizeof(i), "Tag", true},
      {DDXTYPE::DDX_INT, &i, 2, "TagExt", false},  // too small for the type
      {DDXTYPE::DDX_SHORT, text, 2, "Name", true},  // "String" takes every type
      {DDXTYPE::DDX_STRING, text, sizeof(text), "Name", false},  // same address, control, property
      {DDXTYPE::DDX_CHAR, text, 1, "Tag", false},
      {DDXTYPE::DDX_STRING, text, sizeof(text), "NoSuchProperty", false},
      {DDXTYPE::DDX_STRING, nullptr, 8, "Name", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui.BindClientByName(c.type, c.address, c.capacity, a.Get(), c.property), c.bound)
        << c.property << " " << c.type;
  EXPECT_FALSE(ui.BindClientByName(DDXTYPE::DDX_INT, &i, sizeof(i), nullptr, "Tag"));
  EXPECT_FALSE(ui.BindUIProperty(a.Get(), P(a, "Name"), a.Get(), P(a, "Name")));
  EXPECT_FALSE(ui.BindUIPropertyByName(a.Get(), "Name", b.Get(), "Tag"));  // String and Int
}

TEST_F(DataExchangeTest, ClientValuesGoOutAtOnceAndComeInOnUpdate) {
  float opacity = 0.0f;
  char name[4] = {'x', 'x', 'x', 'x'};
  int32_t tag = 7;
  ASSERT_TRUE(ui.BindClientByName(DDXTYPE::DDX_FLOAT, &opacity, sizeof(opacity), a.Get(), "Opacity"));
  ASSERT_TRUE(ui.BindClientByName(DDXTYPE::DDX_STRING, name, sizeof(name), a.Get(), "Name"));
  ASSERT_TRUE(ui.BindClientByName(DDXTYPE::DDX_INT, &tag, sizeof(tag), a.Get(), "Tag"));
  // Nothing is copied by binding.
  EXPECT_EQ(a->GetPropertyValue("Tag"), "0");
  EXPECT_EQ(opacity, 0.0f);

  a->SetPropertyValue("Name", "abcdef");  // cut to the buffer
  EXPECT_STREQ(name, "abc");
  a->SetPropertyValue("Opacity", "0.5");
  EXPECT_EQ(opacity, 0.5f);

  opacity = 0.25f;
  ui.UpdateDataBind();
  EXPECT_EQ(a->GetPropertyValue("Opacity"), "0.25");
  EXPECT_EQ(a->GetPropertyValue("Tag"), "7");
  opacity = 1.5f;  // the property keeps 1.00; the client's value stays its own
  ui.UpdateDataBind();
  EXPECT_EQ(a->GetPropertyValue("Opacity"), "1.00");
  EXPECT_EQ(opacity, 1.5f);
}

// Showing a value never changes it: a property set from a client variable
// or a script field holds it in its own form (two decimals, clamped,
// repaired text), which does not go back over the value it came from. A
// change of the property by anyone else still goes out, to every binding.
TEST_F(DataExchangeTest, AnUpdateNeverWritesBackTheValueItShows) {
  UIControlManager::Instance()->RegisterFactory("UIControl", []() -> UIControl* { return new UIControl; });
  lua_State* L = ui.GetLuaState();
  const struct {
    const char* what;
    const char* bind;   // makes `c` and binds `t.v`
    const char* value;  // t.v
    const char* shown;  // the property's text after one update
  } cases[] = {
      {"a float with more decimals", "c = ui:CreateControl('Label') p = 'Opacity' "
                                     "ok = ui:Bind(DDXTYPE.DDX_FLOAT, t, 'v', c, p)",
       "0.125", "0.12"},
      {"a float the property clamps", "c = ui:CreateControl('Label') p = 'Opacity' "
                                      "ok = ui:Bind(DDXTYPE.DDX_FLOAT, t, 'v', c, p)",
       "2.5", "1.00"},
      {"an int the property clamps", "c = ui:CreateControl('ProgressBar') c.MaxValue = 100 p = 'CurValue' "
                                     "ok = ui:Bind(DDXTYPE.DDX_INT, t, 'v', c, p)",
       "150", "100"},
      {"a text with a bad byte", "c = ui:CreateControl('Label') p = 'Text' "
                                 "ok = ui:Bind(DDXTYPE.DDX_STRING, t, 'v', c, p)",
       "'ab\\228\\184cd'", "ab\xEF\xBF\xBD\xEF\xBF\xBD" "cd"},
      {"a flag shown as text", "c = ui:CreateControl('Label') p = 'Text' "
                               "ok = ui:Bind(DDXTYPE.DDX_BOOL, t, 'v', c, p)",
       "false", "false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui.UnBindAll();
    ASSERT_EQ(RunChunk(L, std::string("ui = UISystem.Instance() t = {v = ") + c.value + "} " + c.bind), "");
    ASSERT_EQ(ResultOf(L, "__result = tostring(ok)"), "true");
    const std::string before = ResultOf(L, "__result = string.format('%q', tostring(t.v))");
    ui.UpdateDataBind();
    ui.UpdateDataBind();
    EXPECT_EQ(ResultOf(L, "__result = c:GetPropertyValue(p)"), c.shown);
    EXPECT_EQ(ResultOf(L, "__result = string.format('%q', tostring(t.v))"), before);
  }
  // What is shown reaches the property's other bindings, and a change by
  // anyone else (here through the other control) still goes out.
  ASSERT_EQ(RunChunk(L, "ui:UnBindAll() t = {v = 0.125}\n"
                        "c, d = ui:CreateControl('Label'), ui:CreateControl('Label')\n"
                        "ui:Bind(DDXTYPE.DDX_FLOAT, t, 'v', c, 'Opacity')\n"
                        "ui:Bind(c, 'Opacity', d, 'Opacity')\n"
                        "ui:UpdateDataBind()"),
            "");
  EXPECT_EQ(ResultOf(L, "__result = string.format('%g %s', t.v, d:GetPropertyValue('Opacity'))"), "0.125 0.12");
  ASSERT_EQ(RunChunk(L, "d.Opacity = 0.25"), "");
  EXPECT_EQ(ResultOf(L, "__result = string.format('%g', t.v)"), "0.25");
}

TEST_F(DataExchangeTest, ACharBindingIsSkipped) {
  int8_t c = 5;
  int32_t tag = 9;
  ASSERT_TRUE(ui.BindClientByName(DDXTYPE::DDX_CHAR, &c, 1, a.Get(), "Name"));
  ASSERT_TRUE(ui.BindClientByName(DDXTYPE::DDX_INT, &tag, sizeof(tag), a.Get(), "Tag"));
  ui.UpdateDataBind();
  EXPECT_EQ(a->GetPropertyValue("Name"), "");
  EXPECT_EQ(a->GetPropertyValue("Tag"), "9");
  a->SetPropertyValue("Name", "300");  // outward it stores the low byte
  EXPECT_EQ(c, int8_t(300));
}

TEST_F(DataExchangeTest, TwoWayBindingsAreOnePairWhicheverOrder) {
  ASSERT_TRUE(ui.BindUIPropertyByName(b.Get(), "Tag", a.Get(), "Tag"));
  EXPECT_FALSE(ui.BindUIPropertyByName(a.Get(), "Tag", b.Get(), "Tag"));
  a->SetPropertyValue("Tag", "3");
  EXPECT_EQ(b->GetPropertyValue("Tag"), "3");
  b->SetPropertyValue("Tag", "4");
  EXPECT_EQ(a->GetPropertyValue("Tag"), "4");
  ui.UnBindUIPropertyByName(a.Get(), "Tag", b.Get(), "Tag");
  EXPECT_EQ(ui.GetDDXManager()->GetBindingCount(), 0u);
  a->SetPropertyValue("Tag", "5");
  b->SetPropertyValue("Tag", "6");
  EXPECT_EQ(a->GetPropertyValue("Tag"), "5");
}

TEST_F(DataExchangeTest, PropertiesThatAlwaysNotifyDoNotCopyBack) {
  int notified = 0;
  struct Counter {
    int* count;
    void OnChange(UIPropertySet*, UIProperty*) { ++*count; }
  } counter{&notified};
  a->AddPropertyObserver(*P(a, "Storyboard"), {UIPropertySet::Observer(&counter, &Counter::OnChange)});
  ASSERT_TRUE(ui.BindUIPropertyByName(a.Get(), "Storyboard", b.Get(), "Storyboard"));
  a->SetPropertyValue("Storyboard", "G.none");
  EXPECT_EQ(b->GetPropertyValue("Storyboard"), "G.none");
  EXPECT_EQ(notified, 1);
}

TEST_F(DataExchangeTest, ScriptFieldsFollowTheirProperties) {
  Script::ScriptObject table = Table("t");
  lua_State* L = ui.GetLuaState();
  ASSERT_TRUE(ui.Bind(DDXTYPE::DDX_INT, table, "tag", a.Get(), "Tag"));
  ASSERT_TRUE(ui.Bind(DDXTYPE::DDX_BOOL, table, "pick", a.Get(), "Pick"));
  ASSERT_TRUE(ui.Bind(DDXTYPE::DDX_SIZE, table, "size", a.Get(), "Size"));
  EXPECT_FALSE(ui.Bind(DDXTYPE::DDX_INT, table, "", a.Get(), "Tag"));
  EXPECT_FALSE(ui.Bind(DDXTYPE::DDX_INT, table, "tag", a.Get(), "Tag"));
  a->SetPropertyValue("Tag", "12");
  a->SetPropertyValue("Pick", "false");
  a->SetPropertyValue("Size", "W:3 H:4");
  EXPECT_EQ(ResultOf(L, "__result = t.tag .. ' ' .. tostring(t.pick) .. ' ' .. t.size.width"), "12 false 3");

  ASSERT_EQ(RunChunk(L, "t.tag = 40; t.pick = true; t.size = Size(5, 6)"), "");
  ui.UpdateDataBind();
  EXPECT_EQ(a->GetPropertyValue("Tag"), "40");
  EXPECT_EQ(a->GetPropertyValue("Pick"), "true");

  ASSERT_EQ(RunChunk(L, "t.tag = nil"), "");
  EXPECT_THROW(ui.UpdateDataBind(), Script::CastError);
  ui.UnBind(table, "tag", a.Get(), "Tag");
  EXPECT_NO_THROW(ui.UpdateDataBind());
}

TEST_F(DataExchangeTest, BindingsOfADestroyedControlAreDropped) {
  int32_t tag = 1;
  ASSERT_TRUE(ui.BindClientByName(DDXTYPE::DDX_INT, &tag, sizeof(tag), a.Get(), "Tag"));
  ASSERT_TRUE(ui.BindUIPropertyByName(a.Get(), "Name", b.Get(), "Name"));
  a.Reset();
  b->SetPropertyValue("Name", "after");  // the other side is gone: nothing written
  ui.UpdateDataBind();
  EXPECT_EQ(ui.GetDDXManager()->GetBindingCount(), 0u);
  EXPECT_EQ(tag, 1);
}

TEST_F(DataExchangeTest, UnBindAllWritesNowhere) {
  int32_t tag = 1;
  ASSERT_TRUE(ui.BindClientByName(DDXTYPE::DDX_INT, &tag, sizeof(tag), a.Get(), "Tag"));
  ui.UnBindAll();
  a->SetPropertyValue("Tag", "8");
  EXPECT_EQ(tag, 1);
}

TEST_F(DataExchangeTest, AScriptFieldFollowsItsPropertyAndNilRaises) {
  UIControlManager::Instance()->RegisterFactory("UIControl", []() -> UIControl* { return new UIControl; });
  EXPECT_EQ(ResultOf(ui.GetLuaState(),
                     "local ui = UISystem.Instance()\n"
                     "local c = ui:CreateControl('UIControl')\n"
                     "local t = {}\n"
                     "local bound = ui:Bind(DDXTYPE.DDX_INT, t, 'tag', c, 'Tag')\n"
                     "c:SetPropertyValue('Tag', '5')\n"
                     "local out = t.tag\n"
                     "t.tag = nil\n"
                     "local ok = pcall(function() ui:UpdateDataBind() end)\n"
                     "ui:DestroyControl(c)\n"
                     "__result = tostring(bound) .. ' ' .. out .. ' ' .. tostring(ok)"),
            "true 5 false");
  EXPECT_EQ(ui.GetDDXManager()->GetBindingCount(), 1u);
  ui.UpdateDataBind();  // the control is gone: its binding goes
  EXPECT_EQ(ui.GetDDXManager()->GetBindingCount(), 0u);
}

// The target's handler drops the two-way binding while it copies into the
// target: the copy lands, the binding is gone, and a handler's failure
// reaches the script that set the source.
TEST_F(DataExchangeTest, ABindingDroppedByTheTargetsHandlerWhileItCopies) {
  UIControlManager::Instance()->RegisterFactory("UIControl", []() -> UIControl* { return new UIControl; });
  struct Case {
    const char* name;
    const char* handler;  // the body of b's Name handler
    bool fails;
    const char* sourceAfter;  // a.Name once b is set again, "gone" for a destroyed a
  };
  const Case cases[] = {
      {"unbind", "ui:UnBind(a, 'Name', b, 'Name')", false, "copied"},
      {"unbind all", "ui:UnBindAll()", false, "copied"},
      {"bind after destroying the source", "ui:DestroyControl(a) ui:Bind(c, 'Name', d, 'Name')", false, "gone"},
      {"unbind after destroying the source", "ui:DestroyControl(a) ui:UnBind(c, 'Name', d, 'Name')", false,
       "gone"},
      {"unbind, then the handler fails", "ui:UnBind(a, 'Name', b, 'Name') error('handler failed')", true, "copied"},
  };
  lua_State* L = ui.GetLuaState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.UnBindAll();
    ASSERT_EQ(RunChunk(L, std::string("local ui = UISystem.Instance()\n"
                                      "a, b = ui:CreateControl('UIControl'), ui:CreateControl('UIControl')\n"
                                      "c, d = ui:CreateControl('UIControl'), ui:CreateControl('UIControl')\n"
                                      "function OnTargetName()\n"
                                      "  OnTargetName = function() end\n") +
                          c.handler + "\nend\n"
                                      "b:SubscribeScriptedProperty('Name', 'OnTargetName')\n"
                                      "bound = ui:Bind(a, 'Name', b, 'Name')"),
              "");
    const std::string error = RunChunk(L, "a.Name = 'copied'");
    EXPECT_EQ(error.find("handler failed") != std::string::npos, c.fails) << error;
    EXPECT_EQ(ResultOf(L, "__result = tostring(bound) .. ' ' .. b.Name"), "true copied");
    // The pair copies no more; the controls bound inside the handler are
    // the only binding left.
    EXPECT_EQ(RunChunk(L, "b.Name = 'back'"), "");
    EXPECT_EQ(ResultOf(L, "local ok, name = pcall(function() return a.Name end) __result = ok and name or 'gone'"),
              c.sourceAfter);
    ui.UpdateDataBind();
    const size_t left = std::string(c.handler).find("ui:Bind(c") != std::string::npos ? 1u : 0u;
    EXPECT_EQ(ui.GetDDXManager()->GetBindingCount(), left);
  }
}

}  // namespace
