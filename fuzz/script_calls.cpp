// Game scripts are outside input: every input is a run of calls a script
// could make, drawn from the whole script API of a main state (the engine's
// registrations and the framework's, the same classes, members, attributes,
// statics and constructors the checked-in list of the API is made from).
// Each call takes well-typed arguments (objects of the classes its
// signature names, numbers, strings) or hostile ones (nil, objects of
// other classes or destroyed ones, NaN, infinities, huge integers, long and
// invalid strings, tables, coroutines), runs inside pcall, and keeps the
// objects it returns for later calls; collections and frames run between
// calls. A script error is the clean refusal; a crash, a sanitizer report,
// a leak or a hang is a finding.
//
// What found the faults of the controls is played on purpose: texts are
// often names the engine knows (control types, events, properties, brushes,
// and the harness's own handlers), so calls make controls, subscribe
// handlers and set properties by name; the handlers, run by whatever raised
// them, destroy what raised it, drop it from its parent, destroy every
// control, keep what they were given, fail, or make a call of their own;
// numbers for sizes are often NaN, infinite or huge; texts are sometimes
// long. An object argument is any pooled object of that class or of one
// derived from it, so controls meet the calls that take a base; and an
// eighth of the moves are the controls' own (make one by name, place it,
// subscribe a handler, activate a desktop, run the interface's frame, set a
// property by name, press and move over the desktop, clone one, save the
// scheme and load it back, put a control, its parent or the desktop into
// its own parts or its children's, take a part out).
//
// Members that legitimately end or block the process are left out by name,
// each with its reason (kLeftOut below). With CHAOS_PLANTED_FAULT set, the
// API gains a test-only class whose member reads outside its array: the
// harness must find it within its bounded run (scripts/fuzz.sh --planted).
#include <lua.hpp>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CorvaneAppFramework.h"
#include "FuzzSupport.h"
#include "GlimmetControlManager.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUISystem.h"
#include "ScriptClass.h"
#include "ScriptInternal.h"

namespace {

// The application object of the harness: what would reach the platform
// (ending the process, opening a browser) does nothing.
class ChaosApp : public Corvane::AppFramework {
 public:
  void Terminate() override {}
  std::string GetAppPath() override { return FuzzSupport::WorkFolder() + "/"; }
  std::string GetDocumentPath() override { return FuzzSupport::WorkFolder() + "/"; }
  std::string GetCachePath() override { return FuzzSupport::WorkFolder() + "/"; }
  std::string GetVMVersion() override { return "1.0.0.0"; }
  void SetLimitsFPS(float) override {}
  bool LoadMainScript() override { return true; }
  void OpenUrl(const std::string&) override {}
  void Vibrate() override {}
  int GetShout(int value) override { return value; }
  void ScheduleLocalNotification(const std::string&) override {}
  void CancelAllLocalNotifications() override {}
  void SetKeyboardVisible(bool) override {}
  void Log(const char*) override {}
};

Corvane::AppFramework* MakeChaosApp() { return new ChaosApp(); }

// Members left out, "Class.member" (or "Class" for a whole class), with the
// reason each may not run inside a fuzzing process.
const char* const kLeftOut[][2] = {
    {"AppFramework.Reset", "closes the script state the harness runs in, at the next frame"},
    {"AppFramework.Terminate", "ends the client"},
    {"AppFramework.OpenUrl", "opens a browser"},
    {"UISystem.Destroy", "destroys the interface that owns the running state"},
    {"OperationSystem.Sleep", "blocks the process for as long as the script asks"},
    {"NetworkManager.Connect", "resolves real network names and connects to them"},
    {"CurlManager", "sends real HTTP requests"},
};

// Reads out of bounds when asked: the fault the harness must find.
struct PlantedFault {
  int values[4] = {1, 2, 3, 4};
  int Peek(int index) const { return values[index]; }
};

int ClassObject(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  Glimmet::Script::StateData* state = Glimmet::Script::GetStateData(L);
  for (const auto& rep : state->classes) {
    if (rep->name != name) continue;
    lua_rawgeti(L, LUA_REGISTRYINDEX, rep->classObjectRef);
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

// member(class object, name): the class's method of that name, its own or
// the nearest base's, without the tables class_info builds.
int Member(lua_State* L) {
  const Glimmet::Script::ObjectHeader* header = Glimmet::Script::ToObject(L, 1);
  const char* name = luaL_checkstring(L, 2);
  std::vector<const Glimmet::Script::ClassRep*> pending;
  if (header && header->cls) pending.push_back(header->cls);
  for (size_t next = 0; next < pending.size(); ++next) {
    Glimmet::Script::PushMembers(L, pending[next]);
    lua_getfield(L, -1, name);
    if (lua_isfunction(L, -1)) return 1;
    lua_pop(L, 2);
    for (const auto& base : pending[next]->bases)
      if (base.rep) pending.push_back(base.rep);
  }
  lua_pushnil(L);
  return 1;
}

int RunFrame(lua_State*) {
  Corvane::AppFramework::Instance()->RunFrame();
  return 0;
}

// The driver: builds the catalogue once, then plays each input's bytes.
const char* const kDriver = R"lua(
local leftOut, classObject, member, runFrame, saved, names = ...
-- Every name the texts draw from.
local vocabulary = {}
for _, list in ipairs({names.controls, names.events, names.properties, names.brushes}) do
  for _, name in ipairs(list) do vocabulary[#vocabulary + 1] = name end
end
local entries, classes, constructible = {}, {}, {}

local probe = coroutine.create(function() end)
-- The candidate signatures of a bound function: the parameter types of each.
local function signatures(f)
  local ok, message = pcall(f, probe)
  local head = "No matching overload found, candidates:\n"
  if ok or type(message) ~= "string" or message:sub(1, #head) ~= head then return {} end
  local list = {}
  for line in (message:sub(#head + 1) .. "\n"):gmatch("(.-)\n") do
    -- After the signatures, what did not fit, in a script's terms.
    if line:find("^argument ") or line:find("^candidate %d") then break end
    local inside = line:match("%((.*)%)$")
    local params = {}
    if inside and inside ~= "" then
      local depth, current = 0, ""
      for ch in inside:gmatch(".") do
        if ch == "<" or ch == "(" or ch == "[" then depth = depth + 1 end
        if ch == ">" or ch == ")" or ch == "]" then depth = depth - 1 end
        if ch == "," and depth == 0 then params[#params + 1] = current:gsub("^%s+", "") current = ""
        else current = current .. ch end
      end
      params[#params + 1] = current:gsub("^%s+", "")
    end
    local kept = {}
    for _, p in ipairs(params) do if p ~= "lua_State*" then kept[#kept + 1] = p end end
    list[#list + 1] = kept
  end
  return list
end

-- The catalogue a previous state listed (the same registrations), one
-- block of lines per class. A class's entries are looked up again when a
-- call first picks it: a reset game costs a scan of the text, not a lookup
-- of every function, and more inputs run in the same time.
local blocks, called = {}, {}
local function parse(class)
  local cls = classObject(class)
  local statics = debug.getfenv(cls)
  local list = {}
  for line in blocks[class]:gmatch("[^\n]+") do
    local kind, name, text = line:match("^[^\t]*\t([^\t]*)\t([^\t]*)\t(.*)$")
    local params = {}
    for p in text:gmatch("[^\1]+") do params[#params + 1] = p end
    local e = {class = class, kind = kind, name = name ~= "" and name or nil, params = params}
    if kind == "new" then e.f = cls
    elseif kind == "method" then e.f = member(cls, name)
    elseif kind == "static" then e.f = statics[name] end
    list[#list + 1] = e
  end
  return list
end
local function restore()
  for block in saved:gmatch("(.-\n)\n") do
    local class = block:match("^[^\t]*")
    blocks[class] = block
    called[#called + 1] = class
    -- Arguments of this class can be made fresh whether or not a call
    -- picked it yet.
    if block:find("\tnew\t\t\n", 1, true) then constructible[class] = classObject(class) end
  end
end

local function build()
  for _, name in ipairs(class_names()) do
    local cls = classObject(name)
    if cls and not leftOut[name] then
      classes[#classes + 1] = name
      local info = class_info(cls)
      local ok, message = pcall(cls, probe)
      if not (not ok and message == "no constructor in class '" .. name .. "'") then
        for _, params in ipairs(signatures(cls)) do
          entries[#entries + 1] = {kind = "new", class = name, f = cls, params = params}
          if #params == 0 then constructible[name] = cls end
        end
      end
      for method, f in pairs(info.methods) do
        if not leftOut[name .. "." .. method] then
          for _, params in ipairs(signatures(f)) do
            entries[#entries + 1] = {kind = "method", class = name, name = method, f = f, params = params}
          end
        end
      end
      for _, attribute in ipairs(info.attributes) do
        entries[#entries + 1] = {kind = "get", class = name, name = attribute}
        entries[#entries + 1] = {kind = "set", class = name, name = attribute}
      end
      local statics = debug.getfenv(cls)
      for key, value in pairs(statics) do
        if type(value) == "function" and key ~= "__init" and not leftOut[name .. "." .. key] then
          for _, params in ipairs(signatures(value)) do
            entries[#entries + 1] = {kind = "static", class = name, name = key, f = value, params = params}
          end
        end
      end
    end
  end
end

if saved then restore() else build() end
-- A call picks a class, then one of its entries: a class with many members
-- is not called more often than one with few.
local byClass = setmetatable({}, {__index = function(t, class)
  local list = parse(class)
  t[class] = list
  return list
end})
if not saved then
  -- pairs() order differs between runs: inputs must mean the same calls.
  local function order(e) return e.class .. "\1" .. e.kind .. "\1" .. (e.name or "") .. "\1" .. table.concat(e.params or {}, ",") end
  table.sort(entries, function(a, b) return order(a) < order(b) end)
  local lines = {}
  for _, e in ipairs(entries) do
    if not rawget(byClass, e.class) then
      byClass[e.class] = {}
      called[#called + 1] = e.class
      if #lines > 0 then lines[#lines + 1] = "" end
    end
    local list = byClass[e.class]
    list[#list + 1] = e
    lines[#lines + 1] = e.class .. "\t" .. e.kind .. "\t" .. (e.name or "") .. "\t" .. table.concat(e.params or {}, "\1")
  end
  -- Each class's block ends in an empty line.
  saved = table.concat(lines, "\n") .. "\n\n"
end

local longText = string.rep("x", 70000)
local longWords = string.rep("wrap these words ", 20000)
-- Numbers a size or a position may be given.
local extremes = {0/0, 1/0, -1/0, 1e30, -1e30, 3.4e38, 1e-30, 2^31, -0.0}
local commonEvents = {
  "UIControl::LayoutEvent", "UIControl::RenderSizeChangedEvent", "Label::TextChangedEvent", "Visual::MovedEvent",
  "Visual::LoadedEvent", "UIControl::GotKeyboardFocusEvent", "UIControl::LostKeyboardFocusEvent",
  "UIControl::LostFocusEvent", "UIControl::MouseEnterEvent", "UIControl::MouseLeaveEvent",
  "UIControl::MouseDownEvent", "UIControl::MouseUpEvent", "UIControl::MouseClickEvent", "UIControl::MouseMoveEvent",
  "CheckBox::CheckChangedEvent", "ScrollBar::ScrolledEvent", "UIControl::ToolTipOpeningEvent",
}
local commonProperties = {"Size", "Text", "Visibility", "Name", "Margin", "Translate", "Opacity", "Checked", "Value"}
-- Handlers the texts may name; each input defines them anew (below).
local handlerNames = {"ChaosDestroy", "ChaosDrop", "ChaosDestroyAll", "ChaosKeep", "ChaosFail", "ChaosCall"}
for _, name in ipairs(handlerNames) do vocabulary[#vocabulary + 1] = name end
local hostile = {
  function() return nil end, function() return true end, function() return false end,
  function() return 0 end, function() return -1 end, function() return 2^31 end,
  function() return -2^31 - 1 end, function() return 2^63 end, function() return 0/0 end,
  function() return 1/0 end, function() return -1/0 end, function() return 1e308 end,
  function() return 0.5 end, function() return "" end, function() return longText end,
  function() return "\255\254\192\128" end, function() return "%s%n\0tail" end, function() return {} end,
  function() return {1, "a", {}} end, function() return probe end, function() return print end,
}

return saved, function(data)
  local at, size = 0, #data
  local function byte()
    at = at + 1
    return at <= size and data:byte(at) or 0
  end
  local function word() return byte() * 256 + byte() end
  local pool = {}
  -- Whether a pooled value is of the class or of one derived from it (a
  -- control class's down-cast function answers; a dead one answers nothing).
  local function isKind(v, wanted)
    if class_info(v).name == wanted then return true end
    local cast = rawget(_G, wanted)
    if type(cast) ~= "function" then return false end
    local ok, r = pcall(cast, v)
    return ok and r ~= nil
  end
  local function pooled(wanted)
    if wanted then
      for i = 1, 16 do
        local v = pool[(byte() + i) % 16 + 1]
        if v ~= nil and isKind(v, wanted) then return v end
      end
      if constructible[wanted] then
        local ok, v = pcall(constructible[wanted])
        if ok then return v end
      end
      -- A manager: its one instance.
      local cls = classObject(wanted)
      local statics = cls and debug.getfenv(cls)
      if type(statics) == "table" and type(statics.Instance) == "function" then
        local ok, v = pcall(statics.Instance)
        if ok then return v end
      end
      return nil
    end
    return pool[byte() % 16 + 1]
  end
  local function text()
    local pick = byte()
    if pick < 112 and #vocabulary > 0 then return vocabulary[word() % #vocabulary + 1] end
    if pick == 255 then return longWords end
    local n, parts = pick % 12, {}
    for i = 1, n do parts[i] = string.char(97 + byte() % 26) end
    return table.concat(parts)
  end
  local function typed(param)
    local plain = param:gsub(" const", ""):gsub("[&*]$", "")
    if plain == "bool" then return byte() % 2 == 1 end
    if plain == "float" or plain == "double" then
      if byte() < 40 then return extremes[byte() % #extremes + 1] end
      return (word() - 32768) / 16
    end
    if plain:find("int") or plain == "short" or plain:find("char$") or plain == "enum" then return byte() % 8 end
    if plain == "std::string" or plain == "char" then return text() end
    if plain == "std::vector<std::string>" then return {text(), text()} end
    if plain == "object" then return pooled() end
    if param:find("%*$") and byte() % 4 == 0 then return nil end
    return pooled(plain)
  end
  local function argument(param)
    local pick = byte()
    if pick < 160 and param then return typed(param) end
    if pick < 200 then return pooled() end
    return hostile[pick % #hostile + 1]()
  end
  local function arguments(params)
    local args, n = {}, #params
    if byte() % 8 == 0 then n = byte() % 4 end
    for i = 1, n do args[i] = argument(params[i]) end
    return args, n
  end
  local function keep(ok, v)
    if ok and type(v) == "userdata" then pool[byte() % 16 + 1] = v end
  end

  local function pick()
    local list = byClass[called[word() % #called + 1]]
    return list[word() % #list + 1]
  end
  -- One call of an entry, inside pcall, what it returns kept.
  local function callEntry(e)
    if e.kind == "get" then
      local object = argument(e.class)
      keep(pcall(function() return object[e.name] end))
    elseif e.kind == "set" then
      local object, value = argument(e.class), argument(nil)
      pcall(function() object[e.name] = value end)
    else
      local args, n = arguments(e.params)
      keep(pcall(e.f, unpack(args, 1, n)))
    end
  end

  -- The handlers texts name: run by whatever raised them, with the event's
  -- arguments (or a property's owner and descriptor).
  local ui = UISystem.Instance()
  local function raised(args)
    local ok, control = pcall(function() return UIControlEventArgs(args).m_pControl end)
    return ok and control or nil
  end
  local nested = 0
  function ChaosDestroy(args) local c = raised(args) if c then ui:DestroyControl(c) end end
  function ChaosDrop(args)
    local c = raised(args)
    local parent = c and c:GetLogicParent()
    if parent then parent:RemoveChild(c) end
  end
  function ChaosDestroyAll() ui:DestroyAllControl() end
  function ChaosKeep(a, b)
    pool[byte() % 16 + 1] = raised(a) or a
    if b ~= nil then pool[byte() % 16 + 1] = b end
  end
  function ChaosFail() error("a chaos handler fails") end
  function ChaosCall()
    if nested >= 3 or #called == 0 then return end
    nested = nested + 1
    callEntry(pick())
    nested = nested - 1
  end

  -- Parts: the controls a control keeps and hands out (a combo box's list
  -- and button, a scroll bar's buttons, a tab control's header panel, a
  -- menu item's sub-menu stack), its parts' parts and its children's. A
  -- control, its parent or the desktop goes into one of them; a part goes
  -- out to the desktop, under the control that keeps it or under any
  -- control. The loops these would close are refused, and a refused move
  -- leaves everything where it was; a crash, an endless draw or a leak is
  -- a finding.
  local partGetters = {
    "GetInnerButton", "GetInnerScrollablePanel", "GetInnerStackPanel", "GetInnerTextBox", "GetInnerBar",
    "GetInnerUpButton", "GetInnerDownButton", "GetInnerHScrollBar", "GetInnerVScrollBar",
    "GetInnerScrolledContainter", "GetInnerCheckBox", "GetInnerCombinedElement",
  }
  local function partsOf(control, out)
    for _, getter in ipairs(partGetters) do
      pcall(function()
        local part = control[getter](control)
        if part then out[#out + 1] = part end
      end)
    end
    return out
  end
  local function partMove()
    local control = pooled("UIControl")
    if not control then return end
    local parts = partsOf(control, {})
    for i = 1, #parts do partsOf(parts[i], parts) end
    pcall(function()
      for i = 0, math.min(control:GetLogicChildrenCount(), 4) - 1 do
        local child = control:GetLogicChild(i)
        partsOf(child, parts)
        pcall(function() partsOf(child:GetLogicChild(0), parts) end)
      end
    end)
    if #parts == 0 then return end
    local part = parts[byte() % #parts + 1]
    local desktop
    pcall(function() desktop = ui:GetActiveDesktop() end)
    local how = byte() % 6
    local other = how == 5 and pooled("UIControl")
    pcall(function()
      if how == 0 then part:AddChild(control)
      elseif how == 1 then part:AddChild(control:GetLogicParent())
      elseif how == 2 then part:AddChild(desktop)
      elseif how == 3 then desktop:AddChild(part)
      elseif how == 4 then control:AddChild(part)
      else part:AddChild(other) end
    end)
    if byte() % 2 == 0 then pool[byte() % 16 + 1] = part end
  end

  -- The controls' own moves: make one by name, put one into another, give
  -- one (or every control) a handler of the harness for an event or a
  -- property, make a desktop active, run a frame of the interface, set a
  -- property by name, press and move over the active desktop, clone one,
  -- save the scheme (and load it back), move one into parts (above).
  local function controlMove()
    local what = byte() % 11
    local function name(list) return list[word() % #list + 1] end
    if what <= 1 then
      local ok, made = pcall(ui.CreateControl, ui, name(names.controls))
      if ok and made then pool[byte() % 16 + 1] = made end
    elseif what == 2 then
      local parent, child = pooled("UIControl"), pooled("UIControl")
      if parent and child then pcall(parent.AddChild, parent, child) end
    elseif what == 3 then
      local handler = handlerNames[byte() % #handlerNames + 1]
      local control = pooled("UIControl")
      -- Half of the time an event or property that nearly every frame or
      -- change raises (layouts, sizes, texts, focus, input).
      local event = byte() % 2 == 0 and name(commonEvents) or name(names.events)
      local property = byte() % 2 == 0 and name(commonProperties) or name(names.properties)
      local how = byte() % 3
      if how == 0 then pcall(ui.SubscribeGlobalScriptedEvent, ui, event, handler)
      elseif how == 1 and control then pcall(control.SubscribeScriptedEvent, control, event, handler)
      elseif control then pcall(control.SubscribeScriptedProperty, control, property, handler) end
    elseif what == 4 then
      local ok, desktop = pcall(ui.CreateControl, ui, "Desktop")
      if ok and desktop then
        pcall(function() desktop:SetSize(960, 640) ui:AddDesktop(desktop) ui:SwitchToDesktop(desktop) end)
        pool[byte() % 16 + 1] = desktop
      end
    elseif what == 5 then
      pcall(ui.Update, ui, 0.02)
      pcall(ui.Render, ui)
    elseif what == 6 then
      local control = pooled("UIControl")
      local property = byte() % 2 == 0 and name(commonProperties) or name(names.properties)
      if control then pcall(control.SetPropertyValue, control, property, argument("std::string")) end
    elseif what == 7 then
      local ok, desktop = pcall(ui.GetActiveDesktop, ui)
      if ok and desktop then
        pcall(function()
          desktop:HandleMouseMove(byte() * 4, byte() * 3)
          if byte() % 2 == 0 then desktop:HandleMouseDown(0) end
          if byte() % 2 == 0 then desktop:HandleMouseUp(0) end
          if byte() % 4 == 0 then desktop:HandleKeyChar(65 + byte() % 26) end
        end)
      end
    elseif what == 8 then
      local control = pooled("UIControl")
      if control then keep(pcall(control.Clone, control)) end
    elseif what == 10 then
      partMove()
    else
      -- Loading adds the saved desktops to those there are: a run of such
      -- moves doubles them each time, so the load stops at a few dozen.
      pcall(ui.SaveSchemeXML, ui, "chaos_scheme.xml")
      if byte() % 2 == 0 and ui:GetDesktopCount() <= 32 then pcall(ui.LoadSchemeXML, ui, "chaos_scheme.xml") end
    end
  end

  while at < size do
    local op = byte() % 16
    if op < 9 and #called > 0 then
      callEntry(pick())
    elseif op < 11 then
      controlMove()
    elseif op == 11 then
      collectgarbage("collect")
    elseif op == 12 then
      pool[byte() % 16 + 1] = nil
    elseif op == 13 then
      pcall(runFrame)
    elseif op == 14 then
      collectgarbage("step", byte())
    else
      -- A coroutine calling into the engine and yielding between calls.
      local e = #called > 0 and pick()
      if e and e.f then
        local args, n = arguments(e.params)
        local co = coroutine.create(function() e.f(unpack(args, 1, n)) coroutine.yield() end)
        coroutine.resume(co)
      end
    end
  end
  pool = nil
  for _, name in ipairs(handlerNames) do _G[name] = nil end
  collectgarbage("collect")
end
)lua";

// A list of names as a script table, at `field` of the table on top.
void SetNames(lua_State* L, const char* field, const std::vector<std::string>& words) {
  lua_createtable(L, int(words.size()), 0);
  for (size_t i = 0; i < words.size(); ++i) {
    lua_pushlstring(L, words[i].data(), words[i].size());
    lua_rawseti(L, -2, int(i + 1));
  }
  lua_setfield(L, -2, field);
}

// The names the engine knows that texts are drawn from: every control
// type, event, property and some named colour brushes.
void PushNames(lua_State* L) {
  std::vector<std::string> controls, events, properties;
  for (const char* type : Glimmet::UIControlManager::kControlTypeNames) controls.emplace_back(type);
  controls.emplace_back("Desktop");
  for (size_t i = 0; i < Glimmet::UIEventCatalogue::Count(); ++i)
    events.push_back(Glimmet::UIEventCatalogue::At(i).GetName());
  for (size_t i = 0; i < Glimmet::UIPropertyCatalogue::Count(); ++i)
    properties.emplace_back(Glimmet::UIPropertyCatalogue::At(i).GetName());
  lua_createtable(L, 0, 4);
  SetNames(L, "controls", controls);
  SetNames(L, "events", events);
  SetNames(L, "properties", properties);
  SetNames(L, "brushes", {"GlimmetSystem.Red", "GlimmetSystem.Navy", "GlimmetSystem.Goldenrod"});
}

lua_State* g_L = nullptr;
int g_Play = LUA_NOREF;
std::string g_Catalogue;  // the first state's, for the states after it

// The driver in the main state the framework made last.
void PrepareState() {
  g_L = Glimmet::UISystem::Instance()->GetLuaState();
  if (!g_L) std::abort();
  if (std::getenv("CHAOS_PLANTED_FAULT"))
    Glimmet::Script::Class<PlantedFault>(g_L, "PlantedFault").Constructor<>().Method("Peek", &PlantedFault::Peek);
  if (luaL_loadstring(g_L, kDriver) != 0) {
    std::fprintf(stderr, "script_calls: %s\n", lua_tostring(g_L, -1));
    std::abort();
  }
  lua_newtable(g_L);
  for (const auto& left : kLeftOut) {
    lua_pushboolean(g_L, 1);
    lua_setfield(g_L, -2, left[0]);
  }
  lua_pushcfunction(g_L, &ClassObject);
  lua_pushcfunction(g_L, &Member);
  lua_pushcfunction(g_L, &RunFrame);
  if (g_Catalogue.empty()) lua_pushnil(g_L);
  else lua_pushlstring(g_L, g_Catalogue.data(), g_Catalogue.size());
  PushNames(g_L);
  if (lua_pcall(g_L, 6, 2, 0) != 0) {
    std::fprintf(stderr, "script_calls: %s\n", lua_tostring(g_L, -1));
    std::abort();
  }
  g_Play = luaL_ref(g_L, LUA_REGISTRYINDEX);
  size_t length = 0;
  const char* catalogue = lua_tolstring(g_L, -1, &length);
  if (g_Catalogue.empty() && catalogue) g_Catalogue.assign(catalogue, length);
  lua_pop(g_L, 1);
}

Corvane::AppFramework* Start() {
  FuzzSupport::SharedRenderer();
  Glimmet::UISystem& ui = FuzzSupport::SharedUISystem();
  // Files the calls name stay inside the harness's own folder.
  if (chdir(FuzzSupport::WorkFolder().c_str()) != 0) std::abort();
  ui.SetWorkingPath(FuzzSupport::WorkFolder() + "/");
  Corvane::AppFramework::SetFactory(&MakeChaosApp);
  Corvane::AppFramework* app = Corvane::AppFramework::Instance();
  app->RegisterScriptBindings(ui.GetLuaState());
  PrepareState();
  return app;
}

void WriteSeeds(const std::string& folder) {
  FuzzSupport::Bytes bytes;
  for (unsigned i = 0; i < 4096; ++i) bytes.push_back(uint8_t((i * 2654435761u) >> 13));
  FuzzSupport::WriteSeed(folder, "spread", bytes);
  FuzzSupport::WriteSeed(folder, "constructors", FuzzSupport::Bytes(512, 0));
  // Longer runs of evenly spread bytes, some 400 calls each: a reset
  // game costs more than a few hundred calls, so longer inputs reach more
  // of the API per second, and the first runs already spread over every
  // class (a short seed's calls shift to other classes whenever the API
  // gains one). Each stays a fraction of a second under the sanitizers,
  // far inside the time-out of a loaded machine. The bytes are splitmix64:
  // the same step from another start gives the same stream shifted, so
  // each run starts from a mixed number, far from the others.
  const auto mix = [](uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  for (uint64_t run = 1; run <= 32; ++run) {
    FuzzSupport::Bytes calls(8192);
    uint64_t state = mix(run);
    for (uint8_t& byte : calls) byte = uint8_t(mix(state += 0x9E3779B97F4A7C15ull) >> 56);
    FuzzSupport::WriteSeed(folder, "calls" + std::to_string(run), calls);
  }
}

}  // namespace

FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Corvane::AppFramework* app = Start();
  lua_rawgeti(g_L, LUA_REGISTRYINDEX, g_Play);
  lua_pushlstring(g_L, reinterpret_cast<const char*>(data), size);
  // Only the driver's own mistakes reach here: every call runs in pcall.
  if (lua_pcall(g_L, 1, 0, 0) != 0) {
    std::fprintf(stderr, "script_calls: the driver failed: %s\n", lua_tostring(g_L, -1));
    std::abort();
  }
  // Every input starts from a fresh game, as after the client's reset: what
  // one input made cannot change what the next one does.
  app->DoReset();
  PrepareState();
  return 0;
}
