// UIControl as scripts see it: layout driven by property texts, the
// alignment constants, a script handler that drops its own control, what
// has no script form, and the handlers of a pass or of a script's call
// that free what the pass or the call works on.
#include <gtest/gtest.h>

#include <string>

#include "ArmatureFixtures.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "RenderFakes.h"
#include "ScriptCall.h"
#include "TestControl.h"

namespace {

using Corvane::RefPointer;
using EngineTest::TestControl;

// Gives scripts a small tree to work on: a 100 by 40 parent holding a 10 by 10 child, reachable
// from Lua as the globals p and c. The tests' expected numbers follow from these sizes, so
// changing them here changes the texts expected below. The child is deliberately not kept as a
// member, because a test may destroy it from a script, and a raw pointer left in the fixture would
// then dangle.
class UIControlScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The setting takes no Lua state, so it is not tied to this fixture's ui. That is why TearDown
    // has to take it back rather than leave it to ui's destructor.
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    TestControl::Register(*Glimmet::UIControlManager::Instance());
    L = ui.GetLuaState();
    parent = TestControl::Make("parent", 100, 40);
    // Only the parent holds the child: a script that removes it destroys it.
    TestControl* child = TestControl::Make("child", 10, 10);
    // From here the parent's hold is the child's only one. The raw pointer is used once more, to
    // push the child to Lua, and must not be used after a script has run.
    parent->AddChildDefault(child);
    // Pushed as a UIControl pointer, not as a TestControl: scripts see the base class, and the
    // message for a destroyed object is expected to name 'UIControl'.
    Glimmet::Script::Push(L, static_cast<Glimmet::UIControl*>(parent.Get()));
    lua_setglobal(L, "p");
    Glimmet::Script::Push(L, static_cast<Glimmet::UIControl*>(child));
    // The global c does not keep the child alive. The layout handler test relies on this: the
    // child is freed while c still refers to it, and reading c then raises an error.
    lua_setglobal(L, "c");
  }
  // Runs before the members are destroyed, so the handler is cleared while ui and its Lua state
  // still exist.
  void TearDown() override { Glimmet::Script::SetErrorFunction(nullptr); }

  // A script hands its answer back in the global __result. When the script fails, the returned
  // text holds the error message instead, which is what the checks for refused calls search.
  std::string Result(const std::string& code) { return ResultOf(L, code); }

  Glimmet::UISystem ui;
  lua_State* L = nullptr;
  // Declared after ui and so destroyed before it: the control tree is let go while the UI system
  // still stands. Keep this order when adding members that hold controls.
  RefPointer<TestControl> parent;
};

TEST_F(UIControlScriptTest, AScriptLaysOutByPropertyTextAndReadsThePlace) {
  // Traced with the fixture's sizes: Center gives x = (100 - 10) / 2 = 45 and Bottom gives y = 40
  // - 10 = 30. After Horizontal becomes H_RIGHT, x = 100 - 10 = 90. The property text then reads
  // "Right", so the numeric attribute and the text property are two views of one value, and the
  // width stays 10 throughout.
  EXPECT_EQ(Result(R"(
    c:SetPropertyValue("HLayout", "Center")
    c:SetPropertyValue("VLayout", "Bottom")
    p:ForceLayout()
    local centred = c.LayoutPoint.x .. ',' .. c.LayoutPoint.y
    c.Horizontal = ControlLayout.H_RIGHT
    p:arrange()
    __result = centred .. ' ' .. c.LayoutPoint.x .. ' ' .. c:GetPropertyValue("HLayout") .. ' ' ..
               c.RenderSize.width .. ' ' .. tostring(c.Horizontal == ControlLayout.H_RIGHT)
  )"),
            "45,30 90 Right 10 true");
  // Three ways a script is turned down. RenderSize can be read, as above, but not assigned. The
  // method is bound as arrange, so the capitalised name fails. GetLogicChildrenBegin can be
  // reached, but the call fails on a class the binding layer does not know. Only a fragment of
  // each message is compared, so the text around it may vary.
  EXPECT_NE(Result("c.RenderSize = Size(1, 1)").find("read only"), std::string::npos);
  EXPECT_NE(Result("c:Arrange()").find("error"), std::string::npos);
  EXPECT_NE(Result("c:GetLogicChildrenBegin()").find("Trying to use unregistered class"), std::string::npos);
}

// The handler removes the control whose event is running, which drops the last reference to it.
// The event's raise has to survive that, and the script's remaining handle must report the loss as
// an ordinary Lua error that pcall can catch.
TEST_F(UIControlScriptTest, ALayoutHandlerMayRemoveItsOwnControl) {
  // Counted after SetUp, so the parent and child are both included and the drop at the end can
  // only come from the script.
  const int live = Glimmet::Visual::GetTotalCount();
  // The expected text reads in order: the handler ran once, the parent has 0 children left,
  // reading c.Name failed (false), and the message it failed with. Handlers has to be a global
  // table, since the subscription names its method by the text "Handlers:OnLayout".
  EXPECT_EQ(Result(R"(
    calls = 0
    Handlers = {}
    function Handlers:OnLayout(args)
      calls = calls + 1
      local control = args.m_pControl
      control:GetLogicParent():RemoveChild(control)
    end
    c:SubscribeScriptedEvent("UIControl::LayoutEvent", "Handlers:OnLayout")
    c:arrange()
    local ok, message = pcall(function() return c.Name end)
    __result = calls .. ' ' .. p:GetLogicChildrenCount() .. ' ' .. tostring(ok) .. ' ' .. message
  )"),
            "1 0 false Trying to use a destroyed object of class 'UIControl'");
  // One visual fewer shows that the child was freed and not just detached, even though the global
  // c still refers to it. The parent is still held by the fixture.
  EXPECT_EQ(Glimmet::Visual::GetTotalCount(), live - 1);
}

}  // namespace

// A pass that sets a property of a control (drawing sets a button's shader
// back and a radio button's background; a tree item's first measuring shows
// or hides its expander) tells that property's handlers, which may destroy
// the control, its parent, the desktop or every control. The pass ends with
// what went: nothing freed is read (the sanitizer run sees to that), the
// destroyed control reads as destroyed, and the next frame draws as usual.
class PassHandlerTest : public ::testing::Test {
 protected:
  // The renderer has to be set before a script runs, because the scripts' Frame function calls
  // ui:Render() as well as ui:Update().
  void SetUp() override {
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    ui.SetRenderer(&renderer);
    L = ui.GetLuaState();
  }
  void TearDown() override {
    // renderer is declared after ui and is therefore destroyed first. Detaching it here keeps ui
    // from holding a pointer to a dead renderer while its own destructor runs.
    ui.SetRenderer(nullptr);
    Glimmet::Script::SetErrorFunction(nullptr);
  }

  Glimmet::UISystem ui;
  GlimmetTest::RecordingRenderer renderer;
  lua_State* L = nullptr;
};

// Runs every case once for each way of destroying, all in one UI system and one Lua state. Globals
// survive from one script to the next, so each script starts with DestroyAllControl, assigns its
// globals afresh and creates the brush only if an earlier script has not.
TEST_F(PassHandlerTest, AHandlerThatDestroysWhatThePassSetsEndsThePassWithIt) {
  // Each case makes `control` inside `parent` (both on the desktop d) and
  // subscribes OnProp to its `property` on `watched`; `run` sets `armed`
  // and drives the pass that sets the property (a shader set by a script
  // goes back at the next rebuild of the background: a new width asks for
  // one).
  const struct {
    const char* name;
    // A class name for CreateControl. The tree item cases differ only here, so that the same
    // property change is reached through the layout code of different parents.
    const char* parent;
    // Runs when parent and brush exist but control is not yet in the tree, and must set the
    // globals control, watched and property. The size of 100 by 30 is assigned afterwards and
    // would overwrite one set here.
    const char* setUp;
    // Runs after the subscription and after target is chosen. Changes made before armed = true
    // reach the handler too, but it returns at once. In the shader cases this lets the script set
    // ShaderType to 1 unharmed, and only the reset during the last Frame() destroys anything.
    // Where the assignment itself fires the handler, as with the script's background, it is
    // wrapped in pcall because it may end in an error.
    const char* run;
  } cases[] = {
      {"button shader", "Panel",
       "control = ui:CreateControl('Button'); watched = control; property = 'ShaderType'",
       "Frame(); control.ShaderType = 1; control.Width = 120; armed = true; Frame()"},
      {"scale button shader", "Panel",
       "control = ui:CreateControl('ScaleButton'); watched = control; property = 'ShaderType'",
       "Frame(); control.ShaderType = 1; control.Width = 120; armed = true; Frame()"},
      {"cooling button shader", "Panel",
       "control = ui:CreateControl('CoolingButton'); watched = control; property = 'ShaderType'",
       "Frame(); control.ShaderType = 1; control.Width = 120; armed = true; Frame()"},
      {"menu item shader", "Panel",
       "control = ui:CreateControl('MenuItem'); watched = control; property = 'ShaderType'",
       "Frame(); control.ShaderType = 1; control.Width = 120; armed = true; Frame()"},
      {"disabled button's brush", "Panel",
       "control = ui:CreateControl('Button'); watched = control; property = 'ShaderType'",
       "Frame(); control.DisableBrush = brush; control.Enable = false; armed = true; Frame()"},
      {"radio button background", "Panel",
       "control = ui:CreateControl('RadioButton'); control.UnSelectedBrush = brush; watched = control; "
       "property = 'Background'",
       "armed = true; Frame()"},
      {"script's background", "Panel",
       "control = ui:CreateControl('Label'); watched = control; property = 'Background'",
       "armed = true; pcall(function() control.Background = brush end); Frame()"},
      {"tree item in a panel", "Panel",
       "control = ui:CreateControl('TreeViewItem'); watched = control:GetInnerCheckBox(); property = 'Visibility'",
       "armed = true; Frame()"},
      {"tree item in a stack", "StackPanel",
       "control = ui:CreateControl('TreeViewItem'); watched = control:GetInnerCheckBox(); property = 'Visibility'",
       "armed = true; Frame()"},
      {"tree item in a tree", "TreeView",
       "control = ui:CreateControl('TreeViewItem'); watched = control:GetInnerCheckBox(); property = 'Visibility'",
       "armed = true; Frame()"},
      {"tree item in a pop-up menu", "PopupMenu",
       "control = ui:CreateControl('TreeViewItem'); watched = control:GetInnerCheckBox(); property = 'Visibility'",
       "armed = true; Frame()"},
  };
  for (const auto& c : cases) {
    // "self" and "all" have no entry of their own when target is chosen, so target falls back to
    // control. For "all" the handler destroys everything, but the check afterwards still reads
    // control.
    for (const char* how : {"self", "parent", "desktop", "all"}) {
      SCOPED_TRACE(std::string(c.name) + ", destroying " + how);
      // The handler disarms itself before destroying, so property changes caused by the
      // destruction cannot enter it again. It collects twice because Lua frees an object with a
      // finalizer only in the cycle after the one that runs the finalizer. The pieces are raw
      // strings that end at the first closing bracket followed by a double quote, so that pair
      // must not appear inside the Lua text.
      const std::string script = std::string(R"(
        ui = UISystem.Instance()
        how = ')") + how + R"('
        armed = false
        function Frame() ui:Update(0.02); ui:Render() end
        function OnProp(owner, property)
          if not armed then return end
          armed = false
          if how == 'all' then ui:DestroyAllControl() else ui:DestroyControl(target) end
          collectgarbage(); collectgarbage()
        end
        ui:DestroyAllControl()
        d = ui:CreateControl('Desktop'); d:SetSize(800, 600); ui:AddDesktop(d); ui:SwitchToDesktop(d)
        parent = ui:CreateControl(')" + c.parent + R"('); parent.Width = 400; parent.Height = 300; d:AddChild(parent)
        brush = brush or ui:CreateSolidColorBrush('pass', 'b', QuadColor())
        )" + c.setUp + R"(
        control.Width = 100; control.Height = 30; parent:AddChild(control)
        -- A sibling on either side of the parent, drawn and laid out by the same passes.
        for i = 1, 2 do local l = ui:CreateControl('Label'); l.Width = 20; l.Height = 20; parent:AddChild(l) end
        watched:SubscribeScriptedProperty(property, 'OnProp')
        target = (how == 'parent' and parent) or (how == 'desktop' and d) or control
        )" + c.run + R"(
        Frame()
        local gone = not pcall(function() return target.Width end)
        -- The game goes on: a new desktop draws.
        local e = ui:CreateControl('Desktop'); e:SetSize(800, 600); ui:AddDesktop(e); ui:SwitchToDesktop(e)
        local l = ui:CreateControl('Label'); l.Width = 10; l.Height = 10; e:AddChild(l)
        Frame()
        __result = tostring(gone) .. ' ' .. tostring(armed)
      )";
      // The first word says that reading target fails, so it is gone. The second says armed was
      // reset, which only the handler does after the case arms it. If a pass stopped setting the
      // property, the result would end in "true" and the case would fail instead of passing
      // without testing anything.
      EXPECT_EQ(ResultOf(L, script), "true false");
    }
  }
}

// A script's call that sets a property with observers on another object (a
// part, a child, an item, an effect) or raises an event before it is done:
// the handlers may free what the call works on (the control it is called
// on, its argument, their parent, the desktop, every control) or change a
// list the call walks (siblings added or taken out). The call ends as a
// script error or as a no-op with what went: nothing freed is read (the
// sanitizer run sees to that), a destroyed control reads as destroyed, and
// the next frame draws as usual.
class CallHandlerTest : public GlimmetTest::ArmatureFolderFixtureOn<PassHandlerTest> {
 protected:
  void SetUp() override {
    // The base has to run first: it fills in L, which the next line uses, and sets the error
    // function and the renderer.
    ArmatureFolderFixtureOn::SetUp();
    // Writes the skeleton files and passes their folder to Lua as FOLDER, which the two armature
    // cases load 'hero' and 'fx' from. The long brackets keep backslashes in a path from being
    // read as escapes. RunChunk returns an empty text on success, and a fatal failure in SetUp
    // makes gtest skip the test body.
    ASSERT_EQ(RunChunk(L, "FOLDER = [[" + WriteFolder("hero", GlimmetTest::kHeroAndEffectSkeleton) + "]]"), "");
  }
};

namespace {

// The script around each case. A case's set-up makes `receiver` (the
// control the call is made on) inside `parent` on the desktop `d`, and
// names `watched` with the `property` or `event` whose handler runs inside
// the call, `arg` (the call's argument, if any), `list` (whose children the
// sibling handlers change) and `sibling` (the class they add).
const char* const kPrologue = R"(
  ui = UISystem.Instance()
  armed, fired = false, false
  function Frame() ui:Update(0.02); ui:Render() end
  function Handle()
    if not armed then return end
    armed = false
    fired = true
    if how == 'all' then
      ui:DestroyAllControl()
    elseif how == 'add' then
      for i = 1, 40 do list:AddChild(ui:CreateControl(sibling)) end
    elseif how == 'remove' then
      for i = 1, 100 do
        if list:GetLogicChildrenCount() == 0 then break end
        list:RemoveChild(list:GetLogicChild(0))
      end
    else
      ui:DestroyControl(target)
    end
    collectgarbage(); collectgarbage()
  end
  function OnProperty(owner, property) Handle() end
  function OnEvent(args) Handle() end
  ui:DestroyAllControl()
  d = ui:CreateControl('Desktop'); d:SetSize(800, 600); ui:AddDesktop(d); ui:SwitchToDesktop(d)
  parent = ui:CreateControl('Panel'); parent:SetSize(600, 400); d:AddChild(parent)
  brush = brush or ui:CreateSolidColorBrush('calls', 'b', QuadColor())
  arg, event, property, sibling = nil, nil, nil, 'Label'
)";

// Runs after the case's set-up and the definition of Call. If event is set it is subscribed,
// otherwise property is. The first Frame() settles the layout while the handler is still disarmed,
// so only Call can set it off, and it is disarmed again before the next frame. The result of pcall
// is dropped on purpose: a script error and a quiet no-op are both allowed endings. What counts is
// whether the handler fired and whether target can still be read.
const char* const kEpilogue = R"(
  if event then watched:SubscribeScriptedEvent(event, 'OnEvent') else watched:SubscribeScriptedProperty(property, 'OnProperty') end
  list = list or parent
  target = ({argument = arg or watched, parent = parent, desktop = d})[how] or receiver
  Frame()
  armed = true
  pcall(Call)
  armed = false
  collectgarbage(); collectgarbage()
  Frame()
  local destroyed = not pcall(function() return target.Width end)
  -- The game goes on: a new desktop draws.
  local e = ui:CreateControl('Desktop'); e:SetSize(800, 600); ui:AddDesktop(e); ui:SwitchToDesktop(e)
  local l = ui:CreateControl('Label'); l:SetSize(10, 10); e:AddChild(l)
  Frame()
  __result = tostring(fired) .. ' ' .. tostring(destroyed)
)";

}  // namespace

// Crosses each call with every way its handler can interfere: freeing one of the objects involved,
// freeing everything, or growing or emptying a child list while the call may be walking it. As in
// the pass test, all the scripts share one UI system and one Lua state.
TEST_F(CallHandlerTest, AHandlerThatFreesWhatTheCallWorksOnEndsTheCallWithIt) {
  const struct {
    const char* name;
    // Placed at the top level of the script, between kPrologue and Call. Its locals last for the
    // rest of the chunk, but the receiver, argument and watched object must be globals because the
    // epilogue reads them. The adjacent literals are joined with nothing between them, so each
    // piece has to end in a separator or a space.
    const char* setUp;
    // The body of the Lua function Call. Wrapping it in a function lets pcall guard plain
    // assignments such as receiver.SelectedIndex = 1, which are statements and could not be passed
    // to it directly.
    const char* call;
  } cases[] = {
      {"a tree adopts a branch whose expanders it sets",
       "receiver = ui:CreateControl('TreeView'); receiver:SetSize(300, 300); parent:AddChild(receiver); "
       "receiver.SpreadBrush = brush; local keep = ui:CreateControl('Panel'); parent:AddChild(keep); "
       "arg = ui:CreateControl('TreeViewItem'); arg:SetSize(200, 24); keep:AddChild(arg); "
       "for i = 1, 3 do local it = ui:CreateControl('TreeViewItem'); it:SetSize(200, 24); arg:AddChild(it); "
       "  if i == 1 then watched = it:GetInnerCheckBox() end end; "
       "property = 'CheckedBrush'; list = arg; sibling = 'TreeViewItem'",
       "receiver:AddChild(arg)"},
      {"a list view passes Pick to its page holders",
       "receiver = ui:CreateControl('ListView'); receiver:SetSize(200, 150); parent:AddChild(receiver); "
       "for i = 1, 3 do receiver:AddChild(ui:CreateControl('Label')) end; "
       "watched = receiver:GetVisualChild(0):GetVisualChild(0); property = 'Pick'; list = receiver",
       "receiver.Pick = false"},
      {"a tree view passes Pick to its item stack",
       "receiver = TreeView(ui:CreateControl('TreeView')); receiver:SetSize(200, 150); parent:AddChild(receiver); "
       "for i = 1, 3 do receiver:AddChild(ui:CreateControl('TreeViewItem')) end; "
       "watched = receiver:GetInnerStackPanel(); property = 'Pick'; list = receiver; sibling = 'TreeViewItem'",
       "receiver.Pick = false"},
      {"a scrollable panel passes Pick to its container",
       "receiver = ScrollablePanel(ui:CreateControl('ScrollablePanel')); receiver:SetSize(200, 150); "
       "parent:AddChild(receiver); for i = 1, 3 do receiver:AddChild(ui:CreateControl('Label')) end; "
       "watched = receiver:GetInnerScrolledContainter(); property = 'Pick'; list = receiver",
       "receiver.Pick = false"},
      {"a touch scroll panel passes Pick to its container",
       "receiver = TouchScrollPanel(ui:CreateControl('TouchScrollPanel')); receiver:SetSize(200, 150); "
       "parent:AddChild(receiver); for i = 1, 3 do receiver:AddChild(ui:CreateControl('Label')) end; "
       "receiver.Pick = false; watched = receiver:GetInnerScrolledContainter(); property = 'Pick'; list = receiver",
       "receiver.Pick = true"},
      {"an armature hangs an effect on a bone and scales it",
       "receiver = ArmatureUI(ui:CreateControl('ArmatureUI')); parent:AddChild(receiver); "
       "receiver:SetPath(FOLDER); receiver:LoadArmature('hero'); "
       "arg = ArmatureUI(ui:CreateControl('ArmatureUI')); arg:SetPath(FOLDER); arg:LoadArmature('fx'); "
       "watched = arg; property = 'Scale'",
       "receiver:AttachEffect('body', arg, true)"},
      {"an armature takes an effect off its bone and scales it back",
       "receiver = ArmatureUI(ui:CreateControl('ArmatureUI')); parent:AddChild(receiver); "
       "receiver:SetPath(FOLDER); receiver:LoadArmature('hero'); "
       "arg = ArmatureUI(ui:CreateControl('ArmatureUI')); arg:SetPath(FOLDER); arg:LoadArmature('fx'); "
       "receiver:AttachEffect('body', arg, true); "
       "for i = 1, 2 do local more = ArmatureUI(ui:CreateControl('ArmatureUI')); more:SetPath(FOLDER); "
       "  more:LoadArmature('fx'); receiver:AttachEffect('body', more, false) end; "
       "watched = arg; property = 'Scale'",
       "receiver:DetachEffect(arg)"},
      {"a combo box shows the text of the item it selects",
       "receiver = ComboBox(ui:CreateControl('ComboBox')); receiver:SetSize(200, 30); parent:AddChild(receiver); "
       "for i = 1, 3 do local l = ui:CreateControl('Label'); l:SetSize(200, 20); l.Text = 'item ' .. i; "
       "  receiver:AddChild(l); if i == 2 then arg = l end end; "
       "watched = receiver:GetInnerTextBox(); property = 'Text'; list = receiver",
       "receiver.SelectedIndex = 1"},
      {"a panel adopts a combo box's selected item",
       "receiver = ui:CreateControl('Panel'); receiver:SetSize(300, 200); parent:AddChild(receiver); "
       "local box = ComboBox(ui:CreateControl('ComboBox')); box:SetSize(200, 30); parent:AddChild(box); "
       "for i = 1, 3 do local l = ui:CreateControl('Label'); l:SetSize(200, 20); l.Text = 'item ' .. i; "
       "  box:AddChild(l); if i == 2 then arg = l end end; box.SelectedIndex = 1; "
       "watched = box; event = 'ComboBox::SelectedChangeEvent'; list = box",
       "receiver:AddChild(arg)"},
      {"a panel adopts a tab control's active page",
       "receiver = ui:CreateControl('Panel'); receiver:SetSize(300, 200); parent:AddChild(receiver); "
       "local tabs = TabControl(ui:CreateControl('TabControl')); tabs:SetSize(300, 200); parent:AddChild(tabs); "
       "for i = 1, 3 do local page = TabPage(ui:CreateControl('TabPage')); page:SetSize(300, 150); "
       "  page.TabItemText = 't' .. i; tabs:AddChild(page); if i == 1 then arg = page end end; "
       "tabs.ActiveTabPageIndex = 0; "
       "watched = tabs; event = 'TabControl::TabPageChangedEvent'; list = tabs; sibling = 'TabPage'",
       "receiver:AddChild(arg)"},
      {"a panel adopts a tree view's selected item",
       "receiver = ui:CreateControl('Panel'); receiver:SetSize(300, 200); parent:AddChild(receiver); "
       "local tree = TreeView(ui:CreateControl('TreeView')); tree:SetSize(300, 200); parent:AddChild(tree); "
       "for i = 1, 3 do local it = TreeViewItem(ui:CreateControl('TreeViewItem')); tree:AddChild(it); "
       "  if i == 1 then arg = it end end; tree.SelectedItem = arg; "
       "watched = tree; event = 'TreeView::SelectedChangEvent'; list = tree; sibling = 'TreeViewItem'",
       "receiver:AddChild(arg)"},
      {"a list view's turn places its page holders",
       "receiver = ListView(ui:CreateControl('ListView')); receiver:SetSize(200, 150); parent:AddChild(receiver); "
       "for i = 1, 3 do receiver:AddChild(ui:CreateControl('Label')) end; receiver.ScrollPageTime = 0.1; "
       "Frame(); receiver.ActivePageIndex = 1; "
       "watched = receiver:GetVisualChild(0):GetVisualChild(1); property = 'Translate'; list = receiver",
       "for i = 1, 4 do receiver:Update(0.5) end"},
      {"a list view passes its page brush margin to its indicators",
       "receiver = ListView(ui:CreateControl('ListView')); receiver:SetSize(200, 150); parent:AddChild(receiver); "
       "for i = 1, 3 do receiver:AddChild(ui:CreateControl('Label')) end; "
       "watched = receiver:GetVisualChild(1); property = 'Margin'; list = receiver",
       "receiver.PageBrushMargin = Rect(1, 2, 3, 4)"},
      {"a tooltip passes its line space to its content",
       "receiver = NormalTooltip(ui:CreateControl('NormalTooltip')); parent:AddChild(receiver); "
       "watched = receiver:GetVisualChild(0); property = 'Space'",
       "receiver.LineSpace = 7"},
      {"a tab page passes its caption to its tab",
       "local tabs = TabControl(ui:CreateControl('TabControl')); tabs:SetSize(300, 200); parent:AddChild(tabs); "
       "for i = 1, 3 do local page = TabPage(ui:CreateControl('TabPage')); page.TabItemText = 't' .. i; "
       "  tabs:AddChild(page); if i == 1 then receiver = page end end; "
       "watched = receiver.TabItem; property = 'Text'; list = tabs; sibling = 'TabPage'",
       "receiver.TabItemText = 'changed'"},
      {"a tab control hides the page it leaves",
       "receiver = TabControl(ui:CreateControl('TabControl')); receiver:SetSize(300, 200); parent:AddChild(receiver); "
       "for i = 1, 3 do local page = TabPage(ui:CreateControl('TabPage')); page.TabItemText = 't' .. i; "
       "  receiver:AddChild(page); if i == 1 then watched = page elseif i == 2 then arg = page end end; "
       "receiver.ActiveTabPageIndex = 0; property = 'Visibility'; list = receiver; sibling = 'TabPage'",
       "receiver.ActiveTabPageIndex = 1"},
      {"a radio button takes the selection from another",
       "arg = RadioButton(ui:CreateControl('RadioButton')); arg.GroupID = 7; parent:AddChild(arg); "
       "arg.Selected = true; receiver = RadioButton(ui:CreateControl('RadioButton')); receiver.GroupID = 7; "
       "parent:AddChild(receiver); watched = arg; property = 'Selected'",
       "receiver.Selected = true"},
      {"a scroll bar moves its thumb",
       "receiver = VScrollBar(ui:CreateControl('VScrollBar')); receiver:SetSize(20, 200); parent:AddChild(receiver); "
       "receiver:SetMaxMinimum(100, 0); Frame(); watched = receiver:GetInnerBar(); property = 'Translate'",
       "receiver.Value = 50"},
      {"a panel disables its children",
       "receiver = ui:CreateControl('Panel'); receiver:SetSize(300, 200); parent:AddChild(receiver); "
       "for i = 1, 3 do local l = ui:CreateControl('Label'); receiver:AddChild(l); if i == 1 then arg = l end end; "
       "watched = arg; property = 'Enable'; list = receiver",
       "receiver:SetEnable(false, true)"},
  };
  for (const auto& c : cases) {
    // "receiver", "all", "add" and "remove" all leave target at the receiver. "argument" picks
    // arg, or the watched object in cases that have no argument.
    for (const char* how : {"receiver", "argument", "parent", "desktop", "all", "add", "remove"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + how);
      // The global how comes first because the epilogue picks target by it and the handler
      // branches on it. The newlines keep the set-up, the function and the epilogue apart as
      // separate Lua statements.
      const std::string script = std::string("how = '") + how + "'\n" + kPrologue + c.setUp +
                                 "\nfunction Call() " + c.call + " end\n" + kEpilogue;
      const std::string result = ResultOf(L, script);
      // Destroyed in the handler, it reads as destroyed after the call. An
      // argument a call adopts anyway (the control it adds) lives on in its
      // new place.
      const bool destroys = std::string(how) != "add" && std::string(how) != "remove" &&
                            std::string(how) != "argument";
      // The first word tells that the handler fired and the second that target is gone. Otherwise
      // only the first four characters are compared: "true false" and "true true" both pass, while
      // a handler that never ran gives "fals" and fails.
      if (destroys) EXPECT_EQ(result, "true true");
      else EXPECT_EQ(result.substr(0, 4), "true");
    }
  }
}
