// The user interface's facade: its settings and resources as scripts reach
// them, its per-frame work lists, the window messages it translates, and
// saving raw pixels.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneResourceGroup.h"
#include "DesktopFixture.h"
#include "GlimmetBrush.h"
#include "GlimmetDesktop.h"
#include "GlimmetImageManager.h"
#include "GlimmetNamedColors.h"
#include "GlimmetUIControl.h"
#include "GlimmetTouch.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"

namespace {

using namespace Glimmet;
using Corvane::RefPointer;
using EngineTest::ReadFile;
using EngineTest::TempDir;

// Drives one user interface both ways: C++ calls it directly, and Lua chunks run in its own state
// and leave their answer in the global __result for the test to compare. Each TEST_F gets a fresh
// pair of managers, but the rows of a table inside one test share them, so a later row sees what
// an earlier one set, made or destroyed. Work put off until the frame, such as posted callbacks,
// auto-releases and the sweep of script-made controls, happens when a test calls PreUpdate. The
// message tests at the end use a subclass that records calls and needs no desktop.
class UISystemTest : public testing::Test {
 protected:
  // The state is asked for at each call and must not be cached in the fixture: Reset gives the
  // system a new one, and several tests run scripts on both sides of a Reset.
  std::string Result(const std::string& code) { return ResultOf(ui.GetLuaState(), code); }

  // Members are built in order and destroyed in reverse, so the image manager is there before the
  // system is built and until after its destructor has run.
  ImageManager images;
  UISystem ui;
};

// Goes through settings, resource groups, images, brushes and script execution from Lua. Each
// chunk is its own piece of code with its own local ui, but everything it creates stays in the
// shared system for the rows below.
TEST_F(UISystemTest, SettingsFromScripts) {
  struct Case {
    const char* code;
    const char* result;
  };
  // Row order matters. Zero, negative, infinite and NaN rates are refused and leave the 24 read by
  // the first row, so the row setting 30 has to come after them. The system group counts 175
  // before 'Mine' is added and 176 after, because the attempts to destroy or replace 'Red' change
  // nothing. The path 'a\\\\b' loses one layer of escapes in C++ and one in Lua, so the setter
  // gets a single backslash and turns it into a/b/.
  const Case cases[] = {
      {"local ui = UISystem.Instance(); __result = ui.AnimatedFPS", "24"},
      {"local ui = UISystem.Instance(); ui.AnimatedFPS = 0; ui.AnimatedFPS = -5; __result = ui.AnimatedFPS", "24"},
      {"local ui = UISystem.Instance(); ui.AnimatedFPS = math.huge; ui.AnimatedFPS = 0/0; __result = ui.AnimatedFPS",
       "24"},
      {"local ui = UISystem.Instance(); ui.AnimatedFPS = 30; __result = ui.AnimatedFPS", "30"},
      {"local ui = UISystem.Instance(); ui:SetWorkingPath('a\\\\b'); __result = ui:GetWorkingPath()", "a/b/"},
      {"local ui = UISystem.Instance(); ui:SetWorkingPath('c/'); __result = ui:GetWorkingPath()", "c/"},
      {"local ui = UISystem.Instance(); ui:SetWorkingPath(''); __result = '[' .. ui:GetWorkingPath() .. ']'", "[]"},
      {"local ui = UISystem.Instance()\n"
       "__result = ui:GetResourceGroup('GlimmetSystem').Name .. ' ' ..\n"
       "  ui:GetResourceGroup('GlimmetSystem'):GetResourceCount() .. ' ' ..\n"
       "  tostring(ui:GetResourceGroup('GlimmetImages'))",
       "GlimmetSystem 175 nil"},
      {"local ui = UISystem.Instance()\n"
       "local a = ui:CreateFileImage('', 'x.png')\n"
       "local b = ui:CreateFileImage('pic', 'x.png')\n"
       "local c = ui:CreateFileImage('pic', 'y.png')\n"
       "__result = tostring(a) .. ' ' .. b.Name .. ' ' .. tostring(c)",
       "nil pic nil"},
      {"local ui = UISystem.Instance()\n"
       "__result = tostring(ui:DestroyResource(ui:GetSystemResourceGroup():GetResource('Red'))) .. ' ' ..\n"
       "  tostring(ui:DestroyResource('GlimmetSystem', 'Red')) .. ' ' .. tostring(ui:DestroyResource(nil))",
       "false false false"},
      {"local ui = UISystem.Instance()\n"
       "local b = ui:CreateSolidColorBrush('New', 'b', QuadColor())\n"
       "__result = b.GroupName .. ' ' .. tostring(ui:DestroyResource('New', 'nothing')) .. ' ' ..\n"
       "  tostring(ui:DestroyResource('Missing', 'b')) .. ' ' .. tostring(ui:DestroyResource(b)) .. ' ' ..\n"
       "  ui:GetResourceGroup('New'):GetResourceCount()",
       "New false false true 0"},
      {"local ui = UISystem.Instance()\n"
       "local ok = pcall(function() ui:CreateSolidColorBrush('GlimmetSystem', 'Red', QuadColor()) end)\n"
       "ui:CreateSolidColorBrush('GlimmetSystem', 'Mine', QuadColor())\n"
       "__result = tostring(ok) .. ' ' .. ui:GetSystemResourceGroup():GetResourceCount()",
       "false 176"},
      // Run in the calling script's state: here a coroutine's.
      {"local ui = UISystem.Instance()\n"
       "local path = os.tmpname()\n"
       "local f = io.open(path, 'w'); f:write('fromFile = coroutine.running()'); f:close()\n"
       "local co = coroutine.create(function()\n"
       "  local a = ui:DoScriptString('fromText = coroutine.running()')\n"
       "  local b = ui:DoScriptFile(path)\n"
       "  return a, b, fromText == coroutine.running(), fromFile == coroutine.running()\n"
       "end)\n"
       "local _, a, b, c, d = coroutine.resume(co)\n"
       "os.remove(path)\n"
       "__result = tostring(a) .. ' ' .. tostring(b) .. ' ' .. tostring(c) .. ' ' .. tostring(d)",
       "true true true true"},
      {"local ui = UISystem.Instance()\n"
       "local ok = pcall(function() ui:CreateRefImage('r', 5, 1, 1) end)\n"
       "local r = ui:CreateRefImage('r', nil, 2, 3)\n"
       "local g = ui:CreateGrayImage('g', 'r')\n"
       "__result = tostring(ok) .. ' ' .. r.Name .. ' ' .. g.Name .. ' ' .. tostring(ui:CreateGrayImage('g', 'r'))",
       "false r g nil"},
      {"local ui = UISystem.Instance()\n"
       "__result = tostring(ui:RenameResrouceGroup('a', 'b')) .. ' ' .. tostring(ui.RenameResourceGroup)",
       "false nil"},
  };
  // The rows have no names, so a failure prints the chunk itself. EXPECT rather than ASSERT lets
  // the remaining rows run, though they may then fail as a consequence.
  for (const Case& c : cases) EXPECT_EQ(Result(c.code), c.result) << c.code;
}

TEST_F(UISystemTest, ResetKeepsNamedColoursAndRendererAndGivesANewState) {
  // The system's own address serves as a unique non-null value. Calling through it would be
  // undefined, so nothing between here and the clearing at the end may draw.
  auto* renderer = reinterpret_cast<IRenderer*>(&ui);  // only compared, never used
  ui.SetRenderer(renderer);
  // Leaves three kinds of traces before the Reset: a working path, a Lua global and, from C++
  // below, a resource group. Each is looked for again afterwards.
  ASSERT_EQ(Result("UISystem.Instance():SetWorkingPath('w'); marker = 1; __result = 'ok'"), "ok");
  ui.CreateResourceGroup("G");
  ui.Reset();
  EXPECT_EQ(ui.GetRenderer(), renderer);
  EXPECT_EQ(ui.GetWorkingPath(), "");
  EXPECT_EQ(ui.GetResourceGroup("G"), nullptr);
  // The group holds exactly the named colours again, neither doubled by a second filling nor lost
  // with the other groups.
  EXPECT_EQ(ui.GetSystemResourceGroup()->GetResourceCount(), int(NamedColors::kCount));
  // A nil marker shows that the Lua state is a new one rather than the old one emptied of
  // resources; reaching Red through UISystem.Instance() shows that the bindings were registered in
  // it again.
  EXPECT_EQ(Result("__result = tostring(marker) .. ' ' .. UISystem.Instance():GetSystemResourceGroup():GetResource("
                   "'Red').Name"),
            "nil Red");
  // The borrowed address is taken back before the fixture's destructor runs, so that no teardown
  // can meet a renderer that is not one.
  ui.SetRenderer(nullptr);
}

TEST_F(UISystemTest, FontsFollowTheDefaultFontRule) {
  ASSERT_NE(ui.GetDefaultFont(), nullptr);  // the font manager's own
  ui.DestroyAllFont();
  EXPECT_EQ(ui.GetDefaultFont(), nullptr);
  // With no default left, making any font also brings a default back. The font must be handed out
  // even though its file cannot be loaded; reading the file is not a condition for creating it.
  IFont* font = ui.CreateFreeTypeFont("f", "none.ttf", 0, true, 12);
  ASSERT_NE(font, nullptr);
  EXPECT_NE(ui.GetDefaultFont(), nullptr);
  // A taken name still gives a system without a default font one.
  ui.SetDefaultFont(nullptr);
  // The null result concerns only the name, which is taken. The missing default is still replaced
  // on this path, so a refused creation is not free of side effects.
  EXPECT_EQ(ui.CreateFreeTypeFont("f", "none.ttf", 0, true, 12), nullptr);
  EXPECT_NE(ui.GetDefaultFont(), nullptr);
  // Only f is listed: neither the refused duplicate nor the default font the system brought back
  // appears among the names.
  EXPECT_EQ(ui.GetFontNames(), std::vector<std::string>{"f"});
}

// However a script destroys the default font, text that names no font finds
// no default afterwards (never the freed font), the script is handed none,
// and the next font made lets the default font rule pick again, as after
// DestroyAllFont. Two of the roads never pass through the user interface.
TEST_F(UISystemTest, ADestroyedDefaultFontIsTheDefaultNoLongerWhicheverRoadDestroyedIt) {
  // Each road is a Lua fragment run with the globals ui and f in place, and must end with f
  // destroyed. The group roads first move f into a group of its own, so that it dies with or
  // through that group; the rename checks that the default is not tracked by the name it had when
  // it was set.
  const struct {
    const char* name;
    const char* code;  // destroys the font f
  } roads[] = {
      {"by the object", "ui:DestroyResource(f)"},
      {"its own group by name",
       "local g = ui:CreateResourceGroup('own'); g:AddResource(f); ui:DestroyResourceGroup('own')"},
      {"its own group as an object",
       "local g = ui:CreateResourceGroup('own'); g:AddResource(f); ui:DestroyResourceGroup(g)"},
      {"every group", "ui:CreateResourceGroup('own'):AddResource(f); ui:DestroyAllResourceAndResourceGroup()"},
      {"its group's own call", "local g = ui:CreateResourceGroup('own'); g:AddResource(f); g:DestroyResource(f)"},
      {"renamed first", "ui:RenameFont('f', 'renamed'); ui:DestroyResource(f)"},
      {"every font", "ui:DestroyAllFont()"},
  };
  // Each user is something that shows text without naming a font, and so has to fall back on the
  // default. The clone needs its source made in advance, while a default still exists; the others
  // are built only after f is gone.
  const struct {
    const char* name;
    const char* before;  // runs while the manager's font is the default
    const char* after;   // runs once f is destroyed
  } users[] = {
      {"a label made afterwards", "",
       "local l = ui:CreateControl('Label'); desktop:AddChild(l); l.Text = 'after'"},
      {"a label cloned afterwards",
       "source = ui:CreateControl('Label'); desktop:AddChild(source); source.Text = 'before'",
       "desktop:AddChild(source:Clone())"},
      {"a tooltip's text of no font", "",
       "local t = ui:CreateControl('NormalTooltip'); desktop:AddChild(t); t:AddText('after', QuadColor(), nil)"},
      {"a scrolling text", "", "local h = ui:CreateControl('HScrollText'); desktop:AddChild(h); h.Text = 'after'"},
      {"a rich text box laid out", "",
       "local r = ui:CreateControl('RichTextBox'); desktop:AddChild(r); r:AddText('after', QuadColor(), nil)"},
      {"a text box", "", "local b = ui:CreateControl('TextBox'); desktop:AddChild(b); b.Text = 'after'"},
  };
  // Every road is combined with every user: 7 roads times 6 users give 42 runs, each labelled with
  // both names by the trace.
  for (const auto& road : roads) {
    for (const auto& user : users) {
      SCOPED_TRACE(std::string(road.name) + ", " + user.name);
      // Each combination starts over with a new Lua state, no desktop and the default font in
      // order, so the globals ui, desktop, f and source cannot leak from the run before.
      ui.Reset();
      // The steps depend on their order. The first Update lays out what was made in advance,
      // before f becomes the default; the Update after the destruction makes the new text look for
      // its font, which is where a stale pointer would be followed. The default is read into gone
      // before 'next' is created, because that creation lets the rule pick again. The name read
      // last is the system's default font, not 'next'.
      EXPECT_EQ(Result(std::string(R"(
        ui = UISystem.Instance()
        desktop = ui:CreateControl('Desktop'); desktop:SetSize(400, 300); ui:AddDesktop(desktop)
        ui:SwitchToDesktop(desktop)
        )") + user.before + R"(
        desktop:Update(0)
        f = ui:CreateFreeTypeFont('f', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 0, true, 16)
        f:Load()
        ui:SetDefaultFont(f)
        )" + road.code + "\n" + user.after + R"(
        desktop:Update(0)
        local gone = tostring(ui:GetDefaultFont())
        ui:CreateFreeTypeFont('next', 'none.ttf', 0, true, 12)
        __result = gone .. ' ' .. ui:GetDefaultFont().Name
      )"),
                "nil GlimmetSystemDefaultFont");
    }
  }
}

// A control that counts its posted callbacks and its deletion; a callback
// may re-queue the control or another, or throw.
class Worker : public UIControl {
 public:
  // The counter belongs to the test and has to outlive the control, since the destructor writes to
  // it. Tests that do not count deletions leave it null.
  explicit Worker(int* deleted = nullptr) : m_Deleted(deleted) {}
  ~Worker() override {
    if (m_Deleted) ++*m_Deleted;
  }
  // The order is deliberate: the call is counted first, then the other control is queued, then the
  // exception leaves. A throwing call therefore still shows in calls.
  void HandlePostedEvent() override {
    ++calls;
    if (requeue) QueueDeferredCallback(UISystem::Instance(), requeue);
    if (fail) throw std::runtime_error("posted event failed");
  }

  int calls = 0;
  // Queued again on every call while set, and not owned here. A test that points it at the control
  // itself must clear it, or the queue never runs empty.
  UIControl* requeue = nullptr;
  bool fail = false;

 private:
  int* m_Deleted;
};

// Queueing is not merged by control: a queued twice is called twice, and each call queues b, so b
// is called twice as well. The pass goes on until the queue is empty, including what was added
// while it ran.
TEST_F(UISystemTest, DeferredCallbacksRunOncePerQueueingAndInTheSamePass) {
  RefPointer<Worker> a(new Worker), b(new Worker);
  ui.QueueDeferredCallback(a.Get());
  ui.QueueDeferredCallback(a.Get());
  a->requeue = b.Get();  // queued during the pass: called in it
  ui.PreUpdate(0.0f);
  EXPECT_EQ(a->calls, 2);
  EXPECT_EQ(b->calls, 2);
  EXPECT_EQ(ui.GetDeferredCallbackCount(), 0u);
}

// A callback leaves the queue before it can fail. After the exception only b remains, so the count
// is 1, and the next pass calls b alone: a stays at one call and is not retried.
TEST_F(UISystemTest, AThrowingCallbackLeavesTheUncalledQueued) {
  RefPointer<Worker> a(new Worker), b(new Worker);
  a->fail = true;
  ui.QueueDeferredCallback(a.Get());
  ui.QueueDeferredCallback(b.Get());
  EXPECT_THROW(ui.PreUpdate(0.0f), std::runtime_error);
  EXPECT_EQ(b->calls, 0);
  EXPECT_EQ(ui.GetDeferredCallbackCount(), 1u);
  ui.PreUpdate(0.0f);
  EXPECT_EQ(a->calls, 1);
  EXPECT_EQ(b->calls, 1);
}

TEST_F(UISystemTest, ACallbackRequeuingItselfIsCutAtTheBound) {
  RefPointer<Worker> a(new Worker);
  a->requeue = a.Get();
  ui.QueueDeferredCallback(a.Get());
  ui.PreUpdate(0.0f);
  // The bound counts calls within one pass. Each call adds one entry and uses up one, so exactly
  // one is left over when the pass stops, and it is kept for the next pass rather than dropped.
  EXPECT_EQ(size_t(a->calls), UISystem::kMaxDeferredCallbacksPerPass);
  EXPECT_EQ(ui.GetDeferredCallbackCount(), 1u);
  // With the requeueing switched off, the entry left over is called once more and adds nothing,
  // which empties the queue.
  a->requeue = nullptr;
  ui.PreUpdate(0.0f);
  EXPECT_EQ(ui.GetDeferredCallbackCount(), 0u);
}

// A parent that counts how often a child is taken out.
class Parent : public UIControl {
 public:
  // Counts the request and then does the real removal, so the child is detached as it would be
  // from an ordinary control.
  void RemoveChild(Visual* child) override {
    ++removals;
    UIControl::RemoveChild(child);
  }
  int removals = 0;
};

// The same child is listed twice, yet must be taken from its parent once and deleted once;
// handling the second entry like the first would touch a freed control. The deletion count of 2 is
// this child plus the lone one.
TEST_F(UISystemTest, AutoReleasedTwiceIsDetachedOnceAndDeleted) {
  int deleted = 0;
  RefPointer<Parent> parent(new Parent);
  Worker* child = new Worker(&deleted);
  parent->AddChild(child, false);
  ui.AddAutoReleaseControl(child);
  ui.AddAutoReleaseControl(child);
  auto* lone = new Worker(&deleted);  // no logic parent: only released
  ui.AddAutoReleaseControl(lone);
  // From here on child and lone are dangling pointers. What follows may read only the counters,
  // the parent and the system.
  ui.PreUpdate(0.0f);
  EXPECT_EQ(parent->removals, 1);
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(ui.GetAutoReleaseCount(), 0u);
}

// The controls are held by nothing but the list they are put on, so their destructors show
// directly whether it was released. The lists are filled again after Reset, which must leave the
// system usable, and Destroy then brings the count from 2 to 4.
TEST_F(UISystemTest, ResetAndDestroyReleaseBothWorkLists) {
  int deleted = 0;
  ui.AddAutoReleaseControl(new Worker(&deleted));
  ui.QueueDeferredCallback(new Worker(&deleted));
  ui.Reset();
  EXPECT_EQ(deleted, 2);
  ui.AddAutoReleaseControl(new Worker(&deleted));
  ui.QueueDeferredCallback(new Worker(&deleted));
  ui.Destroy();
  EXPECT_EQ(deleted, 4);
}

// A control a script makes is the scripts' until a parent owns it: it
// lives while a script reference reaches it (whatever kind of reference,
// and whatever its own steps count of it), and goes at the frame's sweep
// once the last one was collected. Placed, it is its parent's as any other
// control; destroyed by name, it goes at once.
TEST_F(UISystemTest, AControlAScriptMakesLivesWhileAScriptReachesIt) {
  struct Case {
    const char* what;
    const char* make;   // sets `kept`, or keeps nothing
    const char* after;  // run after a collection and a sweep
    const char* result;
  };
  // The make chunks store what they keep in the global kept; their locals, such as ui and b, end
  // with the chunk and are collected before the check. The 'dropped' row can hardly fail by its
  // result: its real check is the count of live visuals, which 50 abandoned buttons would raise.
  // In the failing-access rows, pcall turns the error of a dead reference into false.
  const Case cases[] = {
      {"kept, never placed", "kept = ui:CreateControl('Button') kept.Text = 'a'", "__result = kept.Text", "a"},
      {"kept through a cast only", "kept = Button(ui:CreateControl('Button')) kept.Text = 'b'",
       "__result = kept.Text", "b"},
      {"kept through an event's arguments only",
       "function Keep(args) kept = UIControlEventArgs(args).m_pControl end\n"
       "local b = ui:CreateControl('Label') b:SubscribeScriptedEvent('Label::TextChangedEvent', 'Keep')\n"
       "b.Text = 'c'",
       "__result = Label(kept).Text", "c"},
      {"a clone", "local b = ui:CreateControl('Label') b.Text = 'd' kept = b:Clone()", "__result = kept.Text", "d"},
      {"dropped", "for i = 1, 50 do ui:CreateControl('Button').Text = 'x' end", "__result = 'gone'", "gone"},
      {"its own steps hold and let go of it", "kept = ui:CreateControl('TouchScrollPanel') kept.CanVScroll = true kept.VScrollPos = 5",
       "__result = kept.Name .. 'alive'", "alive"},
      {"placed, then taken out: its parent's, as any control",
       "kept = ui:CreateControl('Button') local p = ui:CreateControl('Panel') p:AddChild(kept) p:RemoveChild(kept)",
       "__result = tostring(pcall(function() return kept.Text end))", "false"},
      {"destroyed by name", "kept = ui:CreateControl('Button') ui:DestroyControl(kept)",
       "__result = tostring(pcall(function() return kept.Text end))", "false"},
      {"every control destroyed", "kept = ui:CreateControl('Button') ui:DestroyAllControl()",
       "__result = tostring(pcall(function() return kept.Text end))", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before each row, so that visuals already alive do not matter and a leak in one row is
    // not charged to the next.
    const int live = Visual::GetTotalCount();
    ASSERT_EQ(Result(std::string("local ui = UISystem.Instance()\n") + c.make + "\n__result = ''"), "");
    // A full collection first removes the wrappers the chunk no longer reaches; only then can the
    // sweep in PreUpdate tell abandoned controls from kept ones. Without the collection a dropped
    // control would still look held.
    ASSERT_EQ(Result("collectgarbage('collect') __result = ''"), "");
    ui.PreUpdate(0.0f);
    EXPECT_EQ(Result(c.after), c.result);
    // The same two steps with the last reference cleared: now the control has to go, the number of
    // visuals returns to the starting value and no script hold remains recorded.
    ASSERT_EQ(Result("kept = nil collectgarbage('collect') __result = ''"), "");
    ui.PreUpdate(0.0f);
    EXPECT_EQ(Visual::GetTotalCount(), live);
    EXPECT_EQ(Visual::GetScriptHoldCount(), 0u);
  }
}

TEST_F(UISystemTest, TheActiveDesktopIsHeldWhileActive) {
  int deleted = 0;
  struct CountedDesktop : Desktop {
    int* deleted;
    // Counts through a pointer that the test sets right after construction, before anything can
    // release the desktop.
    ~CountedDesktop() override { ++*deleted; }
  };
  auto* desktop = new CountedDesktop;
  desktop->deleted = &deleted;
  {
    // Stands in for the script's reference. While the block lasts there are two holders; when it
    // ends, the system's hold is the only one keeping the desktop alive.
    RefPointer<Desktop> script(desktop);
    ui.SetActiveDesktop(desktop);
  }  // its other holder lets go
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(ui.GetActiveDesktop(), desktop);
  // Destroying the active desktop must also clear the active pointer. Letting go of the object
  // alone would leave GetActiveDesktop returning freed memory.
  ui.DestroyControl(desktop);
  EXPECT_EQ(ui.GetActiveDesktop(), nullptr);
  EXPECT_EQ(deleted, 1);
}

// Two desktops driven from a script; the first holds Shift down.
TEST_F(UISystemTest, DesktopsFromScripts) {
  ASSERT_EQ(Result("local ui = UISystem.Instance()\n"
                   "for _, name in ipairs({'first', 'second'}) do\n"
                   "  local d = ui:CreateControl('Desktop'); d.Name = name; ui:AddDesktop(d)\n"
                   "end\n"
                   "ui:SwitchToDesktop(0); __result = ui:GetActiveDesktop().Name"),
            "first");
  // Pressed while 'first' is active and never released, so the rows below can follow the Shift
  // state from one desktop to the next.
  ui.HandleKeyDown(42, 16);  // left Shift
  struct Case {
    const char* code;
    const char* result;
  };
  // The rows form one sequence. Unknown indexes and names leave 'first' active; the switch to
  // 'second' hides the old desktop (Visibility 2) and carries Shift over. Switching to the desktop
  // that is already active changes nothing, so a Visibility of 1 set by hand survives. Switching
  // to nil hides it and reports no keys at all. Once 'first' is destroyed the list closes up, and
  // index 0 means 'second'.
  const Case cases[] = {
      {"__result = ui:GetDesktopCount() .. ' ' .. ui:GetDesktop(1).Name .. ' ' .. tostring(ui:GetDesktop(2)) .. ' ' ..\n"
       "  tostring(ui:GetDesktop(-1)) .. ' ' .. ui:GetDesktop('second').Name .. ' ' .. tostring(ui:GetDesktop('x'))",
       "2 second nil nil second nil"},
      {"ui:SwitchToDesktop(2); ui:SwitchToDesktop(-1); ui:SwitchToDesktop('x')\n"
       "__result = ui:GetActiveDesktop().Name .. ' ' .. tostring(ui.ShiftDown) .. ' ' .. ui.SystemKeys",
       "first true 4"},
      // Shift follows the switch; the old desktop is hidden.
      {"ui:SwitchToDesktop('second')\n"
       "__result = ui:GetActiveDesktop().Name .. ' ' .. ui:GetDesktop(0).Visibility .. ' ' ..\n"
       "  ui:GetDesktop(1).Visibility .. ' ' .. tostring(ui.ShiftDown) .. ' ' .. tostring(ui.CtrlDown)",
       "second 2 0 true false"},
      {"local d = ui:GetActiveDesktop(); d.Visibility = 1; ui:SwitchToDesktop(1); ui:SwitchToDesktop(d)\n"
       "__result = d.Visibility",
       "1"},
      {"ui:SwitchToDesktop(nil)\n"
       "__result = tostring(ui:GetActiveDesktop()) .. ' ' .. ui:GetDesktop(1).Visibility .. ' ' ..\n"
       "  tostring(ui.ShiftDown) .. ' ' .. ui.SystemKeys .. ' ' .. tostring(ui:HitTest(1, 1)) .. ' ' ..\n"
       "  tostring(ui:PickControl(1, 1)) .. ' ' .. tostring(ui:TouchCancelled(nil, nil))",
       "nil 2 false 0 false nil false"},
      {"__result = tostring(pcall(function() ui.ShiftDown = true end))", "false"},
      {"ui.Focusable = false; __result = tostring(ui.Focusable)", "false"},
      // The active desktop dropped by its script: none active, the other
      // one stays listed, the script's reference is dead.
      {"ui:SwitchToDesktop(0)\n"
       "local d = ui:GetActiveDesktop(); ui:DestroyControl(d)\n"
       "__result = tostring(ui:GetActiveDesktop()) .. ' ' .. ui:GetDesktopCount() .. ' ' .. ui:GetDesktop(0).Name ..\n"
       "  ' ' .. tostring(pcall(function() return d.Name end))",
       "nil 1 second false"},
      {"ui:SwitchToDesktop(0); ui:DestroyAllControl()\n"
       "__result = tostring(ui:GetActiveDesktop()) .. ' ' .. ui:GetDesktopCount()",
       "nil 0"},
  };
  // The local ui of the setup chunk ended with that chunk, so each row gets its own declaration in
  // front.
  for (const Case& c : cases) EXPECT_EQ(Result(std::string("local ui = UISystem.Instance()\n") + c.code), c.result) << c.code;
}

// Covers a list of several desktops with one of them active: neither the list nor the active
// pointer may survive Reset or Destroy. The desktop added in between shows that the list works
// again after Reset.
TEST_F(UISystemTest, ResetAndDestroyDropEveryDesktop) {
  for (int i = 0; i < 2; ++i) ui.AddDesktop(static_cast<Desktop*>(ui.CreateControl("Desktop")));
  ui.SwitchToDesktop(1);
  ui.Reset();
  EXPECT_EQ(ui.GetDesktopCount(), 0);
  EXPECT_EQ(ui.GetActiveDesktop(), nullptr);
  ui.AddDesktop(static_cast<Desktop*>(ui.CreateControl("Desktop")));
  ui.SwitchToDesktop(0);
  ui.Destroy();
  EXPECT_EQ(ui.GetDesktopCount(), 0);
  EXPECT_EQ(ui.GetActiveDesktop(), nullptr);
}

// The entry points against a real desktop; the cursor starts at the origin.
// Each row's input, its result (-1: whatever the desktop says), then the
// control under the pointer and the key bits.
TEST(UISystemInput, EntryPointsReachTheActiveDesktop) {
  DesktopTest::DesktopFixture f;
  UISystem& ui = f.ui;
  ui.AddDesktop(f.desktop.Get());
  Touch touch;
  // The touch sits at the point the mouse moves to in the first two rows, so the touch rows can be
  // compared with the mouse move there.
  touch.SetTouchInfo(0, 150, 150);
  struct Case {
    const char* what;
    // Stored as a function and run only in the loop, not while the table is built. Each input
    // therefore meets the desktop as the row above left it: the cancel, for one, needs the right
    // button still pressed.
    std::function<bool()> input;
    int result;
    const char* over;
    uint32_t keys;
  };
  // The message rows pack their values as Windows does: 150 << 16 | 450 is x 450 in the low word
  // and y 150 in the high word, the point the row above moved to, so the repeated move stops. In
  // the Ctrl row, 29 << 16 puts the scan code where the key message carries it, and 17 is the key.
  const Case cases[] = {
      {"a move without a desktop", [&] { return ui.HandleMouseMove(150, 150); }, 0, "-", 0},
      {"a move onto the hot point stops",
       [&] {
         ui.SwitchToDesktop(0);
         return ui.HandleMouseMove(150, 150);
       },
       1, "-", 0},
      {"a touch there goes on", [&] { return ui.TouchBegan(&touch, nullptr); }, -1, "button", Desktop::LeftMouse},
      {"touch ended", [&] { return ui.TouchEnded(&touch, nullptr); }, -1, "button", 0},
      {"a move elsewhere", [&] { return ui.HandleMouseMove(450, 150); }, -1, "other", 0},
      {"the same point by message", [&] { return ui.HandleMessage(0x0200, 0, 150u << 16 | 450u); }, 1, "other", 0},
      {"right button by message", [&] { return ui.HandleMessage(0x0204, 0, 0); }, -1, "other", Desktop::RightMouse},
      {"a cancel while captured releases the right", [&] { return ui.TouchCancelled(&touch, nullptr); }, 1, "other",
       0},
      {"Ctrl down", [&] { return ui.HandleKeyDown(29, 17); }, -1, "other", Desktop::Control},
      {"Ctrl up by message", [&] { return ui.HandleMessage(0x0101, 17, 29u << 16); }, -1, "other", 0},
      {"the wheel", [&] { return ui.HandleMouseWheelChanged(-1.0f); }, -1, "other", 0},
  };
  for (const Case& c : cases) {
    const bool result = c.input();
    if (c.result >= 0) {
      EXPECT_EQ(result, bool(c.result)) << c.what;
    }
    // Asked of the fixture's desktop directly, not of the system, so it also answers in the first
    // row, where no desktop is active yet.
    EXPECT_EQ(DesktopTest::NameOf(f.desktop->GetHaveMouseControl()), c.over) << c.what;
    EXPECT_EQ(ui.GetSystemKeys(), c.keys) << c.what;
  }
  EXPECT_EQ(ui.PickControl(150, 150), f.button);
  EXPECT_TRUE(ui.HitTest(150, 150));
  // With no active desktop the entry points have nobody to pass input to and must answer false
  // instead of following a null pointer.
  ui.SwitchToDesktopObject(nullptr);
  EXPECT_FALSE(ui.HandleKeyChar(u'a'));
  EXPECT_FALSE(ui.HandleMouseDown(0));
  EXPECT_FALSE(ui.TouchBegan(&touch, nullptr));
}

// Records what the entry points are given.
class RecordingUI : public UISystem {
 public:
  // The overrides replace the desktop side completely, so the translation in HandleMessage is all
  // that is exercised. Values are logged as decimal text, which lets one string hold both the
  // entry point and its arguments.
  bool HandleKeyChar(char16_t unit) override { return Log("char " + std::to_string(int(unit))); }
  bool HandleKeyDown(uint32_t scan, uint32_t key) override {
    return Log("down " + std::to_string(scan) + " " + std::to_string(key));
  }
  bool HandleKeyUp(uint32_t scan, uint32_t key) override {
    return Log("up " + std::to_string(scan) + " " + std::to_string(key));
  }
  bool HandleMouseMove(float x, float y) override {
    return Log("move " + std::to_string(int(x)) + " " + std::to_string(int(y)));
  }
  bool HandleMouseDown(int button) override { return Log("press " + std::to_string(button)); }
  bool HandleMouseUp(int button) override { return Log("release " + std::to_string(button)); }
  bool HandleMouseWheelChanged(float delta) override { return Log("wheel " + std::to_string(delta)); }

  // Answers true so that an override can record its input and report it as handled in one
  // expression.
  bool Log(const std::string& line) {
    calls.push_back(line);
    return true;
  }
  std::vector<std::string> calls;
};

TEST(UISystemMessages, WindowMessagesReachTheEntryPoints) {
  ImageManager images;
  RecordingUI ui;
  struct Case {
    uint32_t message, wParam, lParam;
    bool result;
    const char* call;  // "" for none
  };
  // One system handles all rows, and a lead byte of a two-byte character is kept between messages,
  // so the 0x0102 rows must stay in order. Coordinates are signed 16-bit halves: 0xFFECFFD8 gives
  // x 0xFFD8 = -40 and y 0xFFEC = -20; read unsigned, they would land far to the right and below.
  // The wheel sends the signed high word divided by 120: 0xFF88 is -120, hence -1.
  const Case cases[] = {
      {0x0100, 0x41, 0x001E0001, true, "down 30 65"},
      {0x0101, 0x25, 0x014B0001, true, "up 203 37"},  // extended: 75 + 128
      {0x0102, 'a', 0, true, "char 97"},
      {0x0102, 0xC4, 0, true, ""},                   // first byte waits
      {0x0102, 'b', 0, true, "char 98"},             // ASCII passes, the byte still waits
      {0x0102, 0xE3, 0, true, "char 20320"},         // 0xC4 0xE3 is U+4F60
      {0x0102, 0x81, 0, true, ""},
      {0x0102, 0xFF, 0, true, "char 65533"},         // no such GBK pair
      {0x0102, 0, 0, true, ""},                      // leaves nothing pending
      {0x0102, 0xB0, 0, true, ""},
      {0x0102, 0xA1, 0, true, "char 21834"},         // 0xB0 0xA1 is U+554A
      {0x0200, 0, 0x00C80064, true, "move 100 200"},
      {0x0200, 0, 0xFFECFFD8, true, "move -40 -20"},  // left of and above the window
      {0x0201, 0, 0, true, "press 0"},
      {0x0202, 0, 0, true, "release 0"},
      {0x0204, 0, 0, true, "press 1"},
      {0x0205, 0, 0, true, "release 1"},
      {0x0207, 0, 0, true, "press 2"},
      {0x0208, 0, 0, true, "release 2"},
      {0x020B, 0x00010020, 0, true, "press 3"},   // the side buttons: which one in the high word
      {0x020C, 0x00010000, 0, true, "release 3"},
      {0x020B, 0x00020040, 0, true, "press 4"},
      {0x020C, 0x00020000, 0, true, "release 4"},
      {0x020B, 0x00030000, 0, false, ""},         // no such side button
      {0x020A, 0xFF880000, 0, true, "wheel -1.000000"},  // -120
      {0x020A, 0x00780000, 0, true, "wheel 1.000000"},
      {0x0203, 0, 0, false, ""},  // double clicks are not translated
      {0x0010, 0, 0, false, ""},
  };
  for (const Case& c : cases) {
    // Only the record is cleared, not the system, so a pending byte lives on into the next row.
    ui.calls.clear();
    EXPECT_EQ(ui.HandleMessage(c.message, c.wParam, c.lParam), c.result) << std::hex << c.message;
    // Comparing whole lists also catches a message that reaches two entry points, or one that
    // should have reached none.
    const std::vector<std::string> expected = *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
    EXPECT_EQ(ui.calls, expected) << std::hex << c.message << " " << c.wParam;
  }
}

TEST_F(UISystemTest, SaveImageReturnsWhatTheEncoderDid) {
  TempDir dir;
  // Four bytes per pixel and no padding between rows: 2 * 2 * 4 = 16 bytes, which is what the size
  // and format passed below promise the encoder.
  const uint8_t pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  EXPECT_TRUE(ui.SaveImage(pixels, 2, 2, PF_A8R8G8B8, dir.File("out.png")));
  EXPECT_FALSE(ReadFile(dir.File("out.png")).empty());
  // Three ways to fail, each reported by the return value and not by an exception: an extension no
  // encoder knows, no extension at all, and a folder that does not exist and is not created.
  EXPECT_FALSE(ui.SaveImage(pixels, 2, 2, PF_A8R8G8B8, dir.File("out.unknownext")));
  EXPECT_FALSE(ui.SaveImage(pixels, 2, 2, PF_A8R8G8B8, dir.File("noextension")));
  EXPECT_FALSE(ui.SaveImage(pixels, 2, 2, PF_A8R8G8B8, dir.File("missing/folder/out.png")));
  // A refused format must not leave a partly written file behind.
  EXPECT_FALSE(ReadFile(dir.File("out.unknownext")).size());
}

TEST_F(UISystemTest, EditorListsAndRemovals) {
  // Created in reverse order to show that the names come back sorted and not in order of creation;
  // the groups and the template types below use the same trick.
  ui.CreateRefImage("b", nullptr, 1, 1);
  ui.CreateRefImage("a", nullptr, 1, 1);
  EXPECT_EQ(ui.GetImageNames(), (std::vector<std::string>{"a", "b"}));
  // Removal takes the image out of the manager without destroying it, so the caller has it in hand
  // until AddImage gives it back. The second AddImage is refused because the image is already
  // there.
  Corvane::IResource* removed = ui.RemoveImage("a");
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(ui.RemoveImage("a"), nullptr);
  EXPECT_TRUE(ui.AddImage(removed));
  EXPECT_FALSE(ui.AddImage(removed));
  ui.CreateResourceGroup("z");
  ui.CreateResourceGroup("y");
  ui.CreateSolidColorBrush("y", "s", Corvane::QuadColor());
  EXPECT_EQ(ui.GetResourceGroupNames(), (std::vector<std::string>{"y", "z"}));
  EXPECT_EQ(ui.GetResourceNames("y"), std::vector<std::string>{"s"});
  // The system group is left out of both lists: it is not among the group names, and its resources
  // are not named although it holds the named colours.
  EXPECT_TRUE(ui.GetResourceNames("GlimmetSystem").empty());
  ui.DestroyAllResourceAndResourceGroup();
  EXPECT_TRUE(ui.GetImageNames().empty());
  EXPECT_TRUE(ui.GetResourceGroupNames().empty());

  // Templates: a Type is needed, the first of a type stays, the caller
  // keeps what was refused and gets back what it unregisters.
  TiXmlElement untyped("UserControl");
  EXPECT_FALSE(ui.RegisterUserControl(&untyped));
  untyped.SetAttribute("Type", "");
  EXPECT_FALSE(ui.RegisterUserControl(&untyped));
  EXPECT_FALSE(ui.RegisterUserControl(nullptr));
  // These two are made with new because an accepted template passes to the system. The refused
  // ones can live on the stack, since the system must neither keep nor delete them.
  auto* b = new TiXmlElement("UserControl");
  b->SetAttribute("Type", "B");
  auto* a = new TiXmlElement("UserControl");
  a->SetAttribute("Type", "A");
  ASSERT_TRUE(ui.RegisterUserControl(b));
  ASSERT_TRUE(ui.RegisterUserControl(a));
  TiXmlElement again("UserControl");
  again.SetAttribute("Type", "A");
  EXPECT_FALSE(ui.RegisterUserControl(&again));
  EXPECT_EQ(ui.FindUserControl("A"), a);
  EXPECT_EQ(ui.GetUserControlTypes(), (std::vector<std::string>{"A", "B"}));
  // Unregistering hands ownership back, so the unique_ptr deletes b at the end of the test. The
  // type is free afterwards: a second call finds nothing and returns null, while A stays
  // registered with the system.
  std::unique_ptr<TiXmlElement> back(ui.UnregisterUserControl("B"));
  EXPECT_EQ(back.get(), b);
  EXPECT_EQ(ui.UnregisterUserControl("B"), nullptr);
  EXPECT_EQ(ui.FindUserControl("B"), nullptr);
}

}  // namespace
