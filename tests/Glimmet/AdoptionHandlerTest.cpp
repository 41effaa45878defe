// AddChild against the script handlers that run while it moves the child:
// those of the old parent the child leaves (a tab control that changes its
// page, a combo box or a tree view that moves its selection, the page
// hidden as it goes) for every class that adopts, and those of the parts
// the new parent sets as it takes the child (a tree's expanders, a tab's
// header, a menu item's role and item stack). The handlers move the child
// to a panel of another desktop, put the new parent under the child,
// destroy the child, the new parent (and fail), the old one or every
// control, or fail; the call is a script's (adding after or before the
// child's equals) or the engine's own, with no bound call around it.
// Afterwards every visual is listed by its visual parent alone and every
// control by its logic parent alone, no chain of parents runs in a loop,
// the adoption completes past a failing handler whose text reaches the
// caller, a child a handler placed stays there, and a child that left its
// old parent is not lost when the adoption is refused; nothing freed is
// read (the sanitizer run sees to that) and the next frames run.
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "GlimmetUIControl.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "RenderFakes.h"
#include "ScriptCall.h"
#include "ScriptCore.h"

namespace {

using Glimmet::UIControl;

// The identity of the engine object a script reference names (its
// lifetime watch), the same whatever class the reference has: scripts
// cannot compare references of two classes. Nil for anything else.
int Identity(lua_State* L) {
  const Glimmet::Script::ObjectHeader* header = Glimmet::Script::ToObject(L, 1);
  if (header && header->watch) lua_pushlightuserdata(L, header->watch);
  else lua_pushnil(L);
  return 1;
}

// Structure(roots): "" or what is wrong among the visuals above and below
// the roots (a loop of parents, a visual listed by two parents or by one it
// does not name, or not by the one it names), for both kinds of parent.
const char* const kStructure = R"(
  function Alive(x) return x ~= nil and pcall(function() return x.Name end) end
  local function Label(x)
    local ok, name = pcall(function() return x.Name end)
    return ok and name ~= '' and name or '?'
  end
  local function VisualParent(x) return x:GetVisualParent() end
  local function LogicParent(x) local ok, p = pcall(function() return x:GetLogicParent() end) return ok and p or nil end
  local function VisualChildren(x)
    local list = {}
    for i = 0, x:GetVisualChildrenCount() - 1 do list[#list + 1] = x:GetVisualChild(i) end
    return list
  end
  local function LogicChildren(x)
    local ok, n = pcall(function() return x:GetLogicChildrenCount() end)
    local list = {}
    if ok then for i = 0, n - 1 do list[#list + 1] = x:GetLogicChild(i) end end
    return list
  end
  -- A text when the chain of `up` from x runs on past any tree's depth.
  local function Runaway(x, up, what)
    for n = 1, 600 do
      x = up(x)
      if x == nil then return nil end
    end
    return 'a loop of ' .. what .. ' parents'
  end
  local kinds = {{'visual', VisualParent, VisualChildren}, {'logic', LogicParent, LogicChildren}}
  function Structure(roots)
    local all, seen = {}, {}
    local function Visit(x)
      if x == nil or seen[Identity(x)] then return end
      seen[Identity(x)] = true
      all[#all + 1] = x
      for _, kind in ipairs(kinds) do for _, c in ipairs(kind[3](x)) do Visit(c) end end
    end
    for _, r in pairs(roots) do
      if Alive(r) then
        for _, kind in ipairs(kinds) do
          local loop = Runaway(r, kind[2], kind[1])
          if loop then return Label(r) .. ': ' .. loop end
          local top = r
          while kind[2](top) do top = kind[2](top) end
          Visit(top)
        end
      end
    end
    for _, kind in ipairs(kinds) do
      local listers = {}
      for _, y in ipairs(all) do
        for _, c in ipairs(kind[3](y)) do
          local id = Identity(c)
          listers[id] = listers[id] or {}
          table.insert(listers[id], y)
        end
      end
      for _, x in ipairs(all) do
        local loop = Runaway(x, kind[2], kind[1])
        if loop then return Label(x) .. ': ' .. loop end
        local parent, by = kind[2](x), listers[Identity(x)] or {}
        if #by > 1 then return Label(x) .. ' is listed by ' .. #by .. ' ' .. kind[1] .. ' parents' end
        if parent and (#by == 0 or Identity(by[1]) ~= Identity(parent)) then
          return Label(x) .. ' is not listed by its ' .. kind[1] .. ' parent ' .. Label(parent)
        end
        if not parent and #by > 0 then
          return Label(x) .. ' is listed by a ' .. kind[1] .. ' parent it does not name'
        end
      end
    end
    return ''
  end
)";

// The script before each case's set-up: the handler, two desktops and q, a
// panel of the second. A case's set-up makes `parent` (the control that
// adopts, on d) and `child` (in `old`), and names `watched` with the
// `property` or `event` whose handler acts once armed.
const char* const kPrologue = R"(
  ui = UISystem.Instance()
  armed, fired = false, false
  function Frame() ui:PreUpdate(0.02); ui:Update(0.02); ui:Render() end
  function Handle()
    if not armed then return end
    armed = false
    fired = true
    if act == 'move' then q:AddChild(child)
    elseif act == 'under' then child:AddChild(parent)
    elseif act == 'fail' then error('the handler fails')
    elseif act == 'all' then ui:DestroyAllControl()
    elseif act ~= 'none' then
      ui:DestroyControl(({child = child, parent = parent, old = old, ['parent, fail'] = parent})[act])
    end
    collectgarbage(); collectgarbage()
    if act == 'parent, fail' then error('the handler fails') end
  end
  ui:DestroyAllControl()
  d = ui:CreateControl('Desktop'); d:SetSize(800, 600); ui:AddDesktop(d); ui:SwitchToDesktop(d)
  d2 = ui:CreateControl('Desktop'); d2:SetSize(800, 600); ui:AddDesktop(d2)
  q = ui:CreateControl('Panel'); q.Name = 'q'; q:SetSize(100, 100); d2:AddChild(q)
  brush = brush or ui:CreateSolidColorBrush('adoption', 'b', QuadColor())
  old, watched, property, event = nil, nil, nil, nil
)";

// After the set-up: names, the UIDs the engine's call finds them by, the
// handler and a frame.
const char* const kArming = R"(
  parent.Name = 'parent'; child.Name = 'child'; old.Name = 'old'
  parent.UID = 'adopting parent'; child.UID = 'adopted child'
  if event then watched:SubscribeScriptedEvent(event, 'Handle')
  else watched:SubscribeScriptedProperty(property, 'Handle') end
  Frame()
)";

// After the call (its outcome in ok and err): whether the handler ran, the
// call's outcome, what is wrong with the scene ("sound": nothing), after
// the call and after the game's next frames (the scripts' holds swept),
// whether the child, the new parent and the old one live, and the child's
// logic parent.
const char* const kReport = R"(
  armed = false
  collectgarbage(); collectgarbage()
  local problem = Structure({d, d2, q, old, parent, child})
  Frame(); Frame()
  if problem == '' then problem = Structure({d, d2, q, old, parent, child}) end
  local e = ui:CreateControl('Desktop'); e:SetSize(800, 600); ui:AddDesktop(e); ui:SwitchToDesktop(e)
  local l = ui:CreateControl('Label'); l:SetSize(10, 10); e:AddChild(l)
  Frame()
  local function live(x) return Alive(x) and 'live' or 'gone' end
  local home = 'none'
  if not Alive(child) then home = '-'
  elseif child:GetLogicParent() then home = child:GetLogicParent().Name end
  local failed = not ok and tostring(err):find('the handler fails', 1, true)
  local outcome = ok and 'ok' or failed and 'the handler fails' or tostring(err)
  __result = table.concat({tostring(fired), outcome, problem == '' and 'sound' or problem, 'child ' .. live(child),
                           'parent ' .. live(parent), 'old ' .. live(old), 'in ' .. home}, '; ')
)";

// Who adds the child: a script (after its equals, or before them), or the
// engine itself, with no bound call (and none of its holds) around it.
enum class Caller { Script, ScriptBefore, Engine };

const char* CallerName(Caller caller) {
  switch (caller) {
    case Caller::Script: return "a script";
    case Caller::ScriptBefore: return "a script, before its equals";
    case Caller::Engine: return "the engine";
  }
  return "?";
}

class AdoptionHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    ui.SetRenderer(&renderer);
    L = ui.GetLuaState();
    lua_register(L, "Identity", &Identity);
    ASSERT_EQ(RunChunk(L, kStructure), "");
  }
  void TearDown() override {
    ui.SetRenderer(nullptr);
    Glimmet::Script::SetErrorFunction(nullptr);
  }

  // Plays one case: its set-up, the act of its handler, the call; the
  // report (kReport).
  std::string Adopt(const std::string& setUp, const std::string& act, Caller caller) {
    const std::string start = "act = '" + act + "'\n" + kPrologue + setUp + "\n" + kArming;
    if (const std::string error = RunChunk(L, start); !error.empty()) return "error: " + error;
    if (caller == Caller::Engine) {
      EXPECT_EQ(RunChunk(L, "armed = true"), "");
      UIControl* parent = ui.FindControl("adopting parent");
      UIControl* child = ui.FindControl("adopted child");
      if (!parent || !child) return "error: no parent or child";
      std::string error;
      try {
        parent->AddChild(child, true);
      } catch (const std::exception& e) {
        error = e.what();
      }
      lua_pushboolean(L, error.empty());
      lua_setglobal(L, "ok");
      lua_pushstring(L, error.c_str());
      lua_setglobal(L, "err");
    } else {
      const std::string call = std::string("armed = true; ok, err = pcall(function() parent:AddChild(child, ") +
                               (caller == Caller::Script ? "true" : "false") + ") end)";
      if (const std::string error = RunChunk(L, call); !error.empty()) return "error: " + error;
    }
    return ResultOf(L, kReport);
  }

  Glimmet::UISystem ui;
  GlimmetTest::RecordingRenderer renderer;
  lua_State* L = nullptr;
};

// The cases where the child leaves an old parent whose handlers run as it
// goes, before the new parent takes it.
struct Leaving {
  const char* name;
  const char* setUp;
  bool page;  // the child is a tab page
};

const Leaving kLeaving[] = {
    {"a tab control whose active page leaves changes its page",
     "old = TabControl(ui:CreateControl('TabControl')); old:SetSize(300, 200); d:AddChild(old); "
     "for i = 1, 3 do local page = TabPage(ui:CreateControl('TabPage')); page:SetSize(300, 150); "
     "  page.TabItemText = 't' .. i; old:AddChild(page); if i == 1 then child = page end end; "
     "old.ActiveTabPageIndex = 0; watched = old; event = 'TabControl::TabPageChangedEvent'",
     true},
    {"a tab page hidden as it leaves its tab control",
     "old = TabControl(ui:CreateControl('TabControl')); old:SetSize(300, 200); d:AddChild(old); "
     "for i = 1, 3 do local page = TabPage(ui:CreateControl('TabPage')); page:SetSize(300, 150); "
     "  page.TabItemText = 't' .. i; old:AddChild(page); if i == 1 then child = page end end; "
     "old.ActiveTabPageIndex = 0; watched = child; property = 'Visibility'",
     true},
    {"a combo box whose selected item leaves drops its selection",
     "old = ComboBox(ui:CreateControl('ComboBox')); old:SetSize(200, 30); d:AddChild(old); "
     "for i = 1, 3 do local l = ui:CreateControl('Label'); l:SetSize(200, 20); l.Text = 'item ' .. i; "
     "  old:AddChild(l); if i == 2 then child = l end end; old.SelectedIndex = 1; "
     "watched = old; event = 'ComboBox::SelectedChangeEvent'",
     false},
    {"a tree view whose selected item leaves moves its selection",
     "old = TreeView(ui:CreateControl('TreeView')); old:SetSize(300, 200); d:AddChild(old); "
     "for i = 1, 3 do local it = TreeViewItem(ui:CreateControl('TreeViewItem')); it:SetSize(200, 24); "
     "  old:AddChild(it); if i == 1 then child = it end end; old.SelectedItem = child; "
     "watched = old; event = 'TreeView::SelectedChangEvent'",
     false},
};

// The classes that adopt those children (each with its own InsertChild
// and ChildHome, or UIControl's), each made on d.
struct Adopter {
  const char* type;
  bool pagesOnly;  // takes tab pages alone
};

const Adopter kAdopters[] = {
    {"Panel", false},     {"StackPanel", false},    {"ScrollablePanel", false}, {"TouchScrollPanel", false},
    {"TabPage", false},   {"ListView", false},      {"TreeView", false},        {"TreeViewItem", false},
    {"MenuItem", false},  {"Menu", false},          {"PopupMenu", false},       {"NormalTooltip", false},
    {"ComboBox", false},  {"Desktop", false},       {"TabControl", true},
};

// The cases where the new parent sets a part of the child, or of its own,
// as it takes the child from a panel (or a menu bar): the handler runs
// once the child left its old parent.
struct Taking {
  const char* name;
  const char* setUp;
};

const Taking kTaking[] = {
    {"a tree view sets the expanders of the branch it takes",
     "parent = ui:CreateControl('TreeView'); parent:SetSize(300, 300); d:AddChild(parent); parent.SpreadBrush = brush; "
     "old = ui:CreateControl('Panel'); d:AddChild(old); "
     "child = ui:CreateControl('TreeViewItem'); child:SetSize(200, 24); old:AddChild(child); "
     "for i = 1, 3 do local it = ui:CreateControl('TreeViewItem'); it:SetSize(200, 24); child:AddChild(it); "
     "  if i == 2 then watched = it:GetInnerCheckBox() end end; property = 'CheckedBrush'"},
    {"a tree view sizes the expander of the item it takes",
     "parent = TreeView(ui:CreateControl('TreeView')); parent:SetSize(300, 300); d:AddChild(parent); "
     "parent:SetCheckBoxSize(13, 13); old = ui:CreateControl('Panel'); d:AddChild(old); "
     "child = ui:CreateControl('TreeViewItem'); child:SetSize(200, 24); old:AddChild(child); "
     "watched = child:GetInnerCheckBox(); property = 'Size'"},
    {"a tree's item sets the expander of the item it takes",
     "local tree = ui:CreateControl('TreeView'); tree:SetSize(300, 300); d:AddChild(tree); tree.SpreadBrush = brush; "
     "parent = ui:CreateControl('TreeViewItem'); parent:SetSize(200, 24); tree:AddChild(parent); "
     "old = ui:CreateControl('Panel'); d:AddChild(old); "
     "child = ui:CreateControl('TreeViewItem'); child:SetSize(200, 24); old:AddChild(child); "
     "watched = child:GetInnerCheckBox(); property = 'CheckedBrush'"},
    {"a tree item shows its expander as it takes its first item",
     "parent = ui:CreateControl('TreeViewItem'); parent:SetSize(200, 24); d:AddChild(parent); "
     "old = ui:CreateControl('Panel'); d:AddChild(old); "
     "child = ui:CreateControl('TreeViewItem'); child:SetSize(200, 24); old:AddChild(child); "
     "watched = parent:GetInnerCheckBox(); property = 'Visibility'"},
    {"a tab control frees the header of the page it takes",
     "parent = ui:CreateControl('TabControl'); parent:SetSize(300, 200); d:AddChild(parent); "
     "old = ui:CreateControl('Panel'); d:AddChild(old); "
     "child = TabPage(ui:CreateControl('TabPage')); child:SetSize(300, 150); old:AddChild(child); "
     "child.TabItem.Checked = true; watched = child.TabItem; property = 'Checked'"},
    {"a menu item in a pop-up menu becomes a header as it takes an item",
     "local menu = ui:CreateControl('PopupMenu'); d:AddChild(menu); "
     "parent = ui:CreateControl('MenuItem'); parent:SetSize(100, 20); menu:AddChild(parent); "
     "old = ui:CreateControl('Panel'); d:AddChild(old); "
     "child = ui:CreateControl('MenuItem'); child:SetSize(100, 20); old:AddChild(child); "
     "watched = parent; property = 'Role'"},
    {"a menu item in a pop-up menu gives the item it takes from a menu bar its role",
     "local menu = ui:CreateControl('PopupMenu'); d:AddChild(menu); "
     "parent = ui:CreateControl('MenuItem'); parent:SetSize(100, 20); menu:AddChild(parent); "
     "old = ui:CreateControl('Menu'); d:AddChild(old); "
     "child = ui:CreateControl('MenuItem'); child:SetSize(100, 20); old:AddChild(child); "
     "watched = child; property = 'Role'"},
    {"a menu item widens its item stack for the item it takes",
     "parent = ui:CreateControl('MenuItem'); parent:SetSize(100, 20); d:AddChild(parent); "
     "old = ui:CreateControl('Panel'); d:AddChild(old); "
     "child = ui:CreateControl('MenuItem'); child:SetSize(400, 20); old:AddChild(child); "
     "watched = MenuItem(parent):GetInnerStackPanel(); property = 'Size'"},
    {"a pop-up menu gives the item it takes from a menu bar its role",
     "parent = ui:CreateControl('PopupMenu'); d:AddChild(parent); "
     "old = ui:CreateControl('Menu'); d:AddChild(old); "
     "child = ui:CreateControl('MenuItem'); child:SetSize(100, 20); old:AddChild(child); "
     "watched = child; property = 'Role'"},
    {"a menu bar gives the item it takes its role",
     "parent = ui:CreateControl('Menu'); parent:SetSize(300, 20); d:AddChild(parent); "
     "old = ui:CreateControl('Panel'); d:AddChild(old); "
     "child = ui:CreateControl('MenuItem'); child:SetSize(100, 20); old:AddChild(child); "
     "watched = child; property = 'Role'"},
};

const char* const kActs[] = {"none", "fail", "move", "under", "child", "parent", "parent, fail", "old", "all"};

// What each act leaves, besides a sound scene and a handler that ran:
// `leaving` tells that it ran while the child left its old parent, before
// the new one took it.
void ExpectOutcome(const std::string& act, bool leaving, const std::string& result) {
  auto expect = [&result](const std::string& part) {
    EXPECT_NE(result.find(part), std::string::npos) << "expected \"" << part << "\" in: " << result;
  };
  expect("; sound; ");
  EXPECT_EQ(result.substr(0, 5), "true;") << "the handler never ran: " << result;
  if (act == "none") {
    expect("true; ok; sound; child live; parent live; old live; in parent");
  } else if (act == "fail") {
    // The adoption completes; the failure reaches the caller.
    expect("true; the handler fails; sound; child live; parent live; old live; in parent");
  } else if (act == "move") {
    // The handler's placement stands.
    expect("true; ok; sound; child live; parent live; old live; in q");
  } else if (act == "under") {
    // The child took the parent (the adoption refused, the child kept for
    // the scripts) or stands in it: never both, and neither is lost.
    expect("true; ok; sound; child live; parent live; old live");
  } else if (act == "parent" || act == "parent, fail") {
    expect(act == "parent" ? "true; ok; sound; " : "true; the handler fails; sound; ");
    expect("parent gone");
    // A child that left its old parent for one that went is the scripts'
    // (one the parent took goes with it).
    if (leaving) expect("child live; parent gone; old live; in none");
  } else if (act == "old") {
    expect("true; ok; sound; child live; parent live; old gone; in parent");
  }
}

}  // namespace

TEST_F(AdoptionHandlerTest, TheOldParentsHandlersLeaveOneParentEachAndLoseNothing) {
  for (const Leaving& c : kLeaving) {
    for (const Adopter& a : kAdopters) {
      if (a.pagesOnly && !c.page) continue;
      const std::string parent =
          std::string("parent = ui:CreateControl('") + a.type + "'); parent:SetSize(300, 200); " +
          (std::string(a.type) == "Desktop" ? "ui:AddDesktop(parent)" : "d:AddChild(parent)");
      for (const char* act : kActs) {
        for (Caller caller : {Caller::Script, Caller::Engine}) {
          SCOPED_TRACE(std::string(c.name) + ", taken by a " + a.type + " (" + CallerName(caller) + "), " + act);
          ExpectOutcome(act, true, Adopt(parent + "\n" + c.setUp, act, caller));
        }
      }
    }
  }
}

TEST_F(AdoptionHandlerTest, TheNewParentsPartHandlersLeaveOneParentEachAndLoseNothing) {
  for (const Taking& c : kTaking) {
    for (const char* act : kActs) {
      for (Caller caller : {Caller::Script, Caller::ScriptBefore, Caller::Engine}) {
        SCOPED_TRACE(std::string(c.name) + " (" + CallerName(caller) + "), " + act);
        ExpectOutcome(act, false, Adopt(c.setUp, act, caller));
      }
    }
  }
}
