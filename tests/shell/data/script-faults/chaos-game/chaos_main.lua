-- Script-API chaos tester. Calls the script API at random with well-typed and
-- hostile arguments, over many frames, from a script render step; every call
-- is generated as one line of Lua source, written (flushed) to the log
-- CHAOS_LOG before it runs, then run from that same source with
-- loadstring inside pcall, so the log replays exactly (see replay.py).
--
-- Environment: CHAOS_SEED (number), CHAOS_STEPS (calls, default 2000),
-- CHAOS_PER_FRAME (calls a frame, default 40), CHAOS_LOG (log path),
-- CHAOS_RESET (1: end with AppFramework:Reset instead of Terminate).

if CHAOS_LOADED then return end -- RecursivelyLoadLuaScript / DoScriptFile may load us again
CHAOS_LOADED = true

local app = AppFramework.Instance()

dofile("harness.lua")

-- --------------------------------------------------------------- the RNG --
local seed = tonumber(os.getenv("CHAOS_SEED") or "1") or 1
local state = (seed % 2147483646) + 1
local function rnd() state = (state * 16807) % 2147483647; return state / 2147483647 end
local function ri(a, b) return a + math.floor(rnd() * (b - a + 1)) end
local function pick(t) return t[ri(1, #t)] end
local function chance(p) return rnd() < p end

-- -------------------------------------------------------------- literals --
local function lit(s) -- a Lua string literal, ASCII only
  return '"' .. s:gsub('[^ -~]', function(c) return string.format("\\%03d", c:byte()) end)
                 :gsub('["\\]', function(c) return "\\" .. c end)
          .. '"'
end
-- fix order: escape quotes/backslashes first, then bytes
lit = function(s)
  local out = {}
  for i = 1, #s do
    local b = s:byte(i)
    if b == 34 or b == 92 then out[#out + 1] = "\\" .. string.char(b)
    elseif b < 32 or b > 126 then out[#out + 1] = string.format("\\%03d", b)
    else out[#out + 1] = string.char(b) end
  end
  return '"' .. table.concat(out) .. '"'
end

local GOOD_STRINGS = {
  "sun.png", "img64x32.png", "spark.png", "DejaVuSans.ttf", "click.wav", "burst.plist", "desert.tmx",
  "arm1/skeleton.xml", "arm1/texture.xml", "arm1/texture.png", "holdout_hero", "holdout_atlas",
  "Sprite", "Scene", "SceneNode", "Camera", "ParticleSystem", "Armature", "TMXTiledMap",
  "UserControl", "Desktop", "ImageElement", "TextBox", "Tooltip", "SimpleTooltip",
  "ChaosNop", "ChaosErr", "ChaosKill", "ChaosUse", "ChaosT:Nop", "ChaosT:Kill", "ChaosT:Use",
  "ChaosFx", "ChaosFxKill", "ChaosFxErr", "Ev", "Kill",
  "UIControl::MouseClickEvent", "UIControl::LayoutEvent", "Visual::LoadedEvent", "Visual::MovedEvent",
  "UIControl::RenderSizeChangedEvent", "StoryboardInstance::FinishedEvent", "UIControl::KeyCharEvent",
  "Button::ClickEvent", "Tooltip::FillDataEvent",
  "cs1", "cs2", "cs3", "img1", "img2", "font1", "brush1", "group1", "res1", "default",
  "Width", "Height", "Visible", "Text", "Name", "Margin", "Background",
  "Size", "Position", "Enable", "AutoSize", "Horizontal", "Vertical",
  "return 1", "error('chaos')", "ChaosKill()", "collectgarbage()", "local t = {}",
  "<Resource/>", "<Resource><Image Name=\"img9\" File=\"sun.png\"/></Resource>",
  "<Scheme/>", "<Scheme><Desktop Name=\"d9\"><UserControl Name=\"u9\"/></Desktop></Scheme>",
  "<Style/>", "<Styles><Style Name=\"s1\"/></Styles>",
  "chaos_out.txt", "chaos_dir", "chaos.pkg", "chaos",
  "http://127.0.0.1:9/x", "127.0.0.1", "localhost",
  "ChaosUiKill", "ChaosReenter", "ChaosReenterDeep", "ChaosPropKill", "ChaosPropSet", "ChaosT:UiKill", "ChaosT:Reenter", "ChaosAny",
  "Button", "ListView", "ComboBox", "TreeView", "TreeViewItem", "RichTextBox", "TabControl", "TabPage", "StackPanel",
  "ScrollablePanel", "Panel", "Label", "MenuItem", "PopupMenu", "NormalTooltip", "CombinedElement", "ArmatureUI",
  "<t>hi<color value=\"255,0,0,255\">red</color><br/></t>", "<t><font value=\"font1\">f</font><image value=\"sun.png\"/></t>",
  "#FF00FF00", "1,2,3,4", "0 0 10 10", "10,10", "UIControl::MouseClickEvent",
}
local HOSTILE_STRINGS = {
  '""', -- already literal expressions below
}
local function hostileString()
  local k = ri(1, 19)
  if k == 15 then return 'string.rep("\\t", 50000)'
  elseif k == 16 then return 'string.rep("w ", 300000)'
  elseif k == 17 then return 'string.rep("\\n", 100000)'
  elseif k == 18 then return 'string.rep("<", 100000)'
  elseif k == 19 then return pick({ 'string.rep("Z", 4000000)', 'string.rep("\\228\\189\\160", 200000)' })
  elseif k == 1 then return '""'
  elseif k == 2 then return 'string.rep("A", 70000)'
  elseif k == 3 then return 'string.rep("\\255\\254", 5000)'
  elseif k == 4 then return lit("a\0b\0c")
  elseif k == 5 then return lit("\0")
  elseif k == 6 then return lit("\255\254\253\192\128\237\160\128")
  elseif k == 7 then return lit("%s%n%s%n%d%x")
  elseif k == 8 then return lit(string.rep("\228\189\160", 300)) -- long valid utf-8
  elseif k == 9 then return lit("::::")
  elseif k == 10 then return lit("<<<>>>&&&\"'")
  elseif k == 11 then return lit(pick(GOOD_STRINGS) .. "\0" .. "tail")
  elseif k == 12 then return lit("\226\130") -- truncated utf-8
  elseif k == 13 then return lit(" ")
  else return 'string.rep("x", 200000)' end
end
local function goodString() return lit(pick(GOOD_STRINGS)) end

local GOOD_NUMBERS = { "0", "1", "2", "3", "5", "10", "0.5", "-1", "100", "32", "64", "255", "1.5", "-3.25" }
local HOSTILE_NUMBERS = { "0/0", "1/0", "-1/0", "1e308", "-1e308", "2^31", "-2^31", "2^32", "2^53", "2^63",
  "-2^63", "2^64", "-1", "1e-320", "0.5", "-0", "4294967295", "65535", "2147483647", "-2147483649", "1e10", "-1e10" }
local function goodNumber()
  if chance(0.5) then return pick(GOOD_NUMBERS) end
  return string.format("%.3f", rnd() * 400 - 200)
end

-- --------------------------------------------------------------- the api --
dofile("api.lua")
local CLASS = {}
for _, c in ipairs(API) do CLASS[c.name] = c end
IS_CONTROL = {}
for _, n in ipairs(CONTROL_TYPES) do IS_CONTROL[n] = true end
-- event names of a class: its own and its bases'
local function eventsOf(cname)
  local out = {}
  local c = CLASS[cname]
  local chain = { cname }
  if c then for _, b in ipairs(c.bases) do chain[#chain + 1] = b end end
  for _, n in ipairs(chain) do for _, e in ipairs(EVENTS[n] or {}) do out[#out + 1] = e end end
  return out
end
local ALL_EVENTS = {}
for _, es in pairs(EVENTS) do for _, e in ipairs(es) do ALL_EVENTS[#ALL_EVENTS + 1] = e end end
table.sort(ALL_EVENTS)
local EXCLUDE = {
  ["AppFramework.Terminate"] = "ends the process (used once, at the end)",
  ["AppFramework.Reset"] = "restarts the game from main.lua in a new Lua state (CHAOS_RESET runs only, at the end)",
  ["AppFramework.OpenUrl"] = "would start an outside program (browser)",
  ["AppFramework.SetLimitsFPS"] = "hostile values stall the frame loop; called with sane values only",
  ["OperationSystem.Sleep"] = "blocks; called with 0..5 ms only",
  ["NetworkManager.Connect"] = "would resolve names on the network; loopback hosts only",
  ["CurlManager.SendHttpScriptRequest"] = "network; loopback URLs only",
  ["CurlManager.SendHttpScriptDownloadFile"] = "network; loopback URLs only",
}
-- CHAOS_AVOID: comma-separated Class.Method names not to call (known findings, so
-- that later campaigns get past them)
local AVOID = {}
for n in (os.getenv("CHAOS_AVOID") or ""):gmatch("[^,]+") do AVOID[n] = true end
local RESTRICTED = {} -- name -> generator of the argument list
RESTRICTED["AppFramework.SetLimitsFPS"] = function() return pick({ "30", "60", "1000", "10" }) end
RESTRICTED["OperationSystem.Sleep"] = function() return pick({ "0", "1", "5" }) end
RESTRICTED["NetworkManager.Connect"] = function()
  return pick({ '"127.0.0.1"', '"localhost"', '""', '"::1"', '"0.0.0.0"' }) .. ", " .. pick({ "9", "1", "0", "-1", "65536", "2^40", "0/0" })
end
-- a render step's handler error ends the game by design (the entry point shows it):
-- render steps get handler names of functions that never raise
local SAFE_HANDLERS = { '"ChaosNop"', '"ChaosUse"', '"ChaosKill"', '"ChaosT:Nop"', '"ChaosT:Kill"', '"ChaosT:Use"' }
for _, m in ipairs({ "SetUpdateFunc", "SetRenderFunc", "SetTouchBeganFunc", "SetTouchMovedFunc", "SetTouchEndedFunc", "SetTouchCancelledFunc" }) do
  RESTRICTED["ScriptRenderStep." .. m] = function()
    return pick({ "nil", "ChaosT", "{}", "P[1]", "function() end", '"x"' }) .. ", " .. pick(SAFE_HANDLERS)
  end
end
local function loopUrl() return pick({ '"http://127.0.0.1:9/x"', '""', '"ftp://127.0.0.1:9/"', '"http://127.0.0.1:9/' .. string.rep("a", 3000) .. '"', '"http://127.0.0.1:99999/"', '"file:///nonexistent_chaos"' }) end

for _, m in ipairs({ "CurlManager.SendHttpScriptRequest", "CurlManager.SendHttpScriptDownloadFile" }) do
  RESTRICTED[m] = function()
    local a = { loopUrl(), goodString(), pick({ '"ChaosUse"', '"ChaosKill"', '"ChaosErr"', '"ChaosT:Use"', '"nohandler"' }), pick({ "0", "1", "2", "-1", "2^40" }) }
    if chance(0.3) then a[#a + 1] = pick({ "1", '"ChaosUse"', "3" }) end
    return table.concat(a, ", ")
  end
end

-- classes that have objects in the pool: list of indices per class
local POOL = {}     -- list of pool indices in use
local CLS = {}      -- index -> class name
local nextIdx = 0
local function poolOf(classes)
  local found = {}
  local set = {}
  for _, n in ipairs(classes) do set[n] = true end
  for _, i in ipairs(POOL) do if set[CLS[i]] then found[#found + 1] = i end end
  return found
end
local function anyPool()
  if #POOL == 0 then return "nil" end
  return "P[" .. pick(POOL) .. "]"
end

local function baseType(t)
  local b = t:gsub("const", ""):gsub("[&*]", ""):gsub("^%s+", ""):gsub("%s+$", ""):gsub("%s+", " ")
  return b
end
local NUMERIC = { float = 1, double = 1, int = 1, ["unsigned int"] = 1, short = 1, ["unsigned short"] = 1,
  ["unsigned char"] = 1, char = 1, int64 = 1, uint64 = 1, long = 1, ["unsigned long"] = 1, enum = 1, ["unsigned"] = 1 }

local genArg
local function hostileAny()
  local k = ri(1, 12)
  if k == 1 then return "nil"
  elseif k == 2 then return anyPool()
  elseif k == 3 then return "{}"
  elseif k == 4 then return "function() end"
  elseif k == 5 then return pick(HOSTILE_NUMBERS)
  elseif k == 6 then return hostileString()
  elseif k == 7 then return "true"
  elseif k == 8 then return anyPool()
  elseif k == 9 then local c = pick(API); return "rawget(_G, " .. lit(c.name) .. ")" -- a class object
  elseif k == 10 then return "{" .. anyPool() .. ", " .. anyPool() .. "}"
  elseif k == 11 then return "coroutine.create(function() end)"
  else return "KEPT[" .. ri(1, 64) .. "]" end
end

local function construct(cname, depth)
  local c = CLASS[cname]
  if not c or #c.ctors == 0 then return nil end
  local ctor = pick(c.ctors)
  local args = {}
  for i, t in ipairs(ctor) do args[i] = genArg(t, depth + 1, 0.1) end
  return cname .. "(" .. table.concat(args, ", ") .. ")"
end

NUM_HOSTILE_P = 0.25 -- raised while a control's member is being called
genArg = function(t, depth, hostileP, enumName)
  depth = depth or 0
  if chance(hostileP) then return hostileAny() end
  local b = baseType(t)
  if enumName and ENUMS[enumName] and chance(0.7) then
    if chance(0.8) then return tostring(pick(ENUMS[enumName])) end
    return pick({ "-1", "255", "256", "65536", "2^31", "0/0", "1/0", "0.5", "7", "2147483647" })
  end
  if NUMERIC[b] then
    if chance(NUM_HOSTILE_P) then return pick(HOSTILE_NUMBERS) end
    return goodNumber()
  elseif b == "bool" then return chance(0.5) and "true" or "false"
  elseif b == "std::string" or b == "char" then
    if chance(0.2) then return hostileString() end
    return goodString()
  elseif b == "object" then
    local k = ri(1, 6)
    if k == 1 then return "ChaosT" elseif k == 2 then return "nil" elseif k == 3 then return goodString()
    elseif k == 4 then return "function(...) ChaosKill(...) end" elseif k == 5 then return anyPool()
    else return "{" .. goodNumber() .. "}" end
  elseif b == "std::vector<std::string>" then
    return "{" .. goodString() .. ", " .. hostileString() .. "}"
  elseif b == "lua_State" then return nil -- takes no argument
  elseif b:find("unregistered", 1, true) or b == "void" then return hostileAny()
  else
    local c = CLASS[b]
    if c then
      local have = poolOf(c.derived)
      if #have > 0 and chance(0.75) then return "P[" .. pick(have) .. "]" end
      if depth < 2 then
        local e = construct(b, depth)
        if e then return e end
      end
      if #have > 0 then return "P[" .. pick(have) .. "]" end
      if t:find("*", 1, true) then return "nil" end
      return hostileAny()
    end
    return hostileAny()
  end
end

local function argList(params, hostileP, fullname, enums)
  if RESTRICTED[fullname] then return RESTRICTED[fullname]() end
  local out = {}
  for i, t in ipairs(params) do
    local a = genArg(t, 0, hostileP, enums and enums[i])
    if a then out[#out + 1] = a end
  end
  -- sometimes too few or too many arguments
  if chance(0.05) and #out > 0 then out[#out] = nil end
  if chance(0.05) then out[#out + 1] = hostileAny() end
  return table.concat(out, ", ")
end

-- ------------------------------------------------------------- the log ----
local logPath = os.getenv("CHAOS_LOG") or "chaos.log"
local logf = io.open(logPath, "a") or io.open("chaos.log", "a")
local function logline(s) if logf then logf:write(s, "\n"); logf:flush() end end

local function classOf(v)
  if type(v) ~= "userdata" then return nil end
  local ok, name = pcall(function() return class_info(v).name end)
  if ok and name and CLASS[name] then return name end
  return nil
end

-- run one generated statement: log it, then run it from its own source
local function run(idx, body)
  local line = "C(" .. idx .. ", function() " .. body .. " end)"
  logline(line)
  local chunk, err = loadstring(line)
  if not chunk then logline("-- (did not compile: " .. tostring(err):gsub("\n", " ") .. ")"); return end
  chunk()
  if idx > 0 and P[idx] ~= nil then
    local cn = classOf(P[idx])
    if cn and not CLS[idx] then CLS[idx] = cn; POOL[#POOL + 1] = idx
    elseif not cn then P[idx] = nil end
  end
end
local function newIdx() nextIdx = nextIdx + 1; return nextIdx end

local function release(k)
  local idx = table.remove(POOL, k)
  CLS[idx] = nil
  logline("R(" .. idx .. ")")
  P[idx] = nil
end

-- ----------------------------------------------------------- the actions --
local DESTROYISH = { "Destroy", "Remove", "DecRef", "Reset", "Clear", "Release", "UnLoad", "Unload", "Interrupt", "Stop", "Detach", "Delete" }
local function isDestroyish(n)
  for _, d in ipairs(DESTROYISH) do if n:find(d, 1, true) then return true end end
  return false
end

local function selfExpr(cname)
  -- an object of that class: from the pool, or its singleton
  local c = CLASS[cname]
  local have = poolOf({ cname })
  if #have > 0 then return "P[" .. pick(have) .. "]" end
  return nil
end

local function methodCall(destroyOnly)
  if #POOL == 0 then return false end
  local idx = pick(POOL)
  local cname = CLS[idx]
  local c = CLASS[cname]
  if not c or #c.methods == 0 then return false end
  local m
  if destroyOnly then
    local ds = {}
    for _, mm in ipairs(c.methods) do if isDestroyish(mm.n) then ds[#ds + 1] = mm end end
    if #ds == 0 then return false end
    m = pick(ds)
  else
    m = pick(c.methods)
  end
  local full = cname .. "." .. m.n
  if EXCLUDE[full] and not RESTRICTED[full] then return false end
  if AVOID[full] or AVOID["*." .. m.n] then return false end
  local hostileP = destroyOnly and 0.1 or 0.25
  if IS_CONTROL[cname] then NUM_HOSTILE_P = 0.45 end
  local args = argList(m.p, hostileP, full, m.e)
  NUM_HOSTILE_P = 0.25
  local selfE = "P[" .. idx .. "]"
  local body
  if chance(0.04) then
    -- a method taken from one object, called with another as self
    body = "local f = " .. selfE .. "." .. m.n .. "; return f(" .. hostileAny() .. (args ~= "" and ", " .. args or "") .. ")"
  elseif chance(0.08) then
    -- the call made from inside a coroutine (that is then dropped)
    body = "local co = coroutine.create(function() return " .. selfE .. ":" .. m.n .. "(" .. args .. ") end); local ok, r = coroutine.resume(co); if not ok then error(r) end; return r"
  else
    body = "return " .. selfE .. ":" .. m.n .. "(" .. args .. ")"
  end
  run(newIdx(), body)
  return true
end

local function staticCall()
  local c = pick(API)
  if #c.statics == 0 then return false end
  local s = pick(c.statics)
  local full = c.name .. "." .. s.n
  if EXCLUDE[full] and not RESTRICTED[full] then return false end
  if AVOID[full] then return false end
  run(newIdx(), "return " .. c.name .. "." .. s.n .. "(" .. argList(s.p, 0.2, full) .. ")")
  return true
end

local function ctorCall()
  local c = pick(API)
  if #c.ctors == 0 then
    run(newIdx(), "return " .. c.name .. "(" .. hostileAny() .. ")") -- a class without constructors
    return true
  end
  local ctor = pick(c.ctors)
  run(newIdx(), "return " .. c.name .. "(" .. argList(ctor, 0.2, c.name) .. ")")
  return true
end

local function attrAccess()
  if #POOL == 0 then return false end
  local idx = pick(POOL)
  local c = CLASS[CLS[idx]]
  if not c or #c.attrs == 0 then return false end
  local a = pick(c.attrs)
  if AVOID[CLS[idx] .. "." .. a.n] or AVOID["*." .. a.n] then return false end
  if chance(0.5) then
    if IS_CONTROL[CLS[idx]] then NUM_HOSTILE_P = 0.45 end
    local v = genArg(a.t, 0, 0.3, a.e) or "nil"
    NUM_HOSTILE_P = 0.25
    run(0, "P[" .. idx .. "]." .. a.n .. " = " .. v)
  else
    run(newIdx(), "return P[" .. idx .. "]." .. a.n)
  end
  return true
end

local OPS = { "+", "-", "*", "/", "==", "<", "<=", ".." }
local function operatorUse()
  local a, b = (chance(0.8) and anyPool() or hostileAny()), (chance(0.5) and anyPool() or hostileAny())
  local k = ri(1, 8)
  if k <= 3 then run(newIdx(), "return " .. a .. " " .. pick(OPS) .. " " .. b)
  elseif k == 4 then run(0, "return -(" .. a .. ")")
  elseif k == 5 then run(0, "return #" .. a)
  elseif k == 6 then run(0, "return tostring(" .. a .. ")")
  elseif k == 7 then run(0, a .. "[" .. hostileAny() .. "] = " .. hostileAny())
  else run(newIdx(), "return " .. a .. "(" .. hostileAny() .. ")") end
  return true
end

local META = { "__gc", "__index", "__newindex", "__eq", "__lt", "__le", "__add", "__tostring", "__call", "__len", "__concat" }
local function metaAbuse()
  local a = anyPool()
  local mm = pick(META)
  local k = ri(1, 3)
  if k == 1 then run(0, "local m = getmetatable(" .. a .. "); return m and m." .. mm .. "(" .. a .. ", " .. hostileAny() .. ", " .. hostileAny() .. ")")
  elseif k == 2 then run(0, "local m = getmetatable(" .. a .. "); return m and m." .. mm .. "(" .. hostileAny() .. ", " .. anyPool() .. ")")
  else run(0, "local m = getmetatable(" .. a .. "); return m and m.__gc and m.__gc(" .. a .. ")") end
  return true
end

local globalsN = 0
local function globalCall()
  local k = ri(1, 12)
  if k == 10 then run(0, "return IsEqual(" .. (chance(0.8) and anyPool() or hostileAny()) .. ", " .. (chance(0.8) and anyPool() or hostileAny()) .. ")"); return true
  elseif k == 11 then run(newIdx(), "return xmlParseString(" .. pick({ goodString(), hostileString(), lit("<a><b c='1'/></a>"), 'string.rep("<a>", 100000)', lit("<a>&#0;</a>") }) .. ")"); return true
  elseif k == 12 then run(newIdx(), "return xmlParseFile(" .. pick({ goodString(), hostileString(), '"desert.tmx"', '"arm1/skeleton.xml"' }) .. ")"); return true
  end
  if k == 1 then run(0, "return PrintLog(" .. genArg("std::string", 0, 0.4) .. ")")
  elseif k == 2 then run(0, "return replaceNewLine(" .. genArg("std::string", 0, 0.4) .. ")")
  elseif k == 3 then
    if AVOID["*.ChangeWinSize"] then run(0, "return ChangeWinSize(" .. pick({ "320", "640", "1024" }) .. ", " .. pick({ "240", "480", "768" }) .. ")")
    else run(0, "return ChangeWinSize(" .. pick({ "-1", "0", "1", "0/0", "320", "1024", "-4096", "{}" }) .. ", " .. pick({ "-1", "0", "1", "0/0", "240", "768", "-4096", "nil" }) .. ")") end
  elseif k == 4 then run(0, "return RecursivelyLoadLuaScript(" .. pick({ '"arm1"', '""', '"."', '"nonexistent"', hostileString() }) .. ", " .. pick({ "true", "false", "nil" }) .. ")")
  elseif k == 5 then run(newIdx(), "return " .. pick({ "Scene", "Sprite", "Armature", "ParticleSystem", "TMXTiledMap" }) .. "(" .. (chance(0.7) and anyPool() or hostileAny()) .. ")")
  elseif k == 6 then run(0, "return class_info(" .. hostileAny() .. ")")
  elseif k == 7 then
    -- a script class deriving from an engine class
    globalsN = globalsN + 1
    local base = pick(API)
    local name = "ChaosCls" .. seed .. "_" .. globalsN
    local init = ""
    if chance(0.7) then init = " function " .. name .. ":__init(...) " .. base.name .. ".__init(self, ...) end" end
    run(0, "class " .. lit(name) .. " (" .. base.name .. ");" .. init)
    run(newIdx(), "return " .. name .. "(" .. (#base.ctors > 0 and argList(pick(base.ctors), 0.2, base.name) or "") .. ")")
  elseif k == 8 then
    local base = pick(API)
    run(0, "return " .. base.name .. ".__init(" .. (chance(0.7) and anyPool() or hostileAny()) .. ")")
  else run(0, "return class_names()") end
  return true
end

local function adoptKept()
  run(newIdx(), "return KEPT[" .. ri(1, 64) .. "]")
  return true
end

-- ------------------------------------------------------ UI-specific actions --
-- a handler that raises (or is not there) ends the game when the engine's own input raises its
-- event (by design: fatal through the entry point's error box), so those are rare
local UI_HANDLERS = { '"ChaosNop"', '"ChaosKill"', '"ChaosUse"', '"ChaosUiKill"', '"ChaosUiKill"', '"ChaosReenter"',
  '"ChaosReenter"', '"ChaosReenterDeep"', '"ChaosT:UiKill"', '"ChaosT:Reenter"', '"ChaosT:Nop"', '"ChaosAny"' }
local BAD_HANDLERS = { '"ChaosErr"', '"nohandler"', '""', '"ChaosT:nothere"', '"string.rep"', '":"', '"ChaosT:"', '":ChaosNop"' }
local function uiHandler()
  if chance(0.01) then return hostileString() end
  if chance(0.04) then return pick(BAD_HANDLERS) end
  return pick(UI_HANDLERS)
end
local function controlsInPool()
  local out = {}
  for _, i in ipairs(POOL) do if IS_CONTROL[CLS[i]] then out[#out + 1] = i end end
  return out
end
local function containersInPool()
  local out = {}
  for _, i in ipairs(POOL) do if IS_CONTROL[CLS[i]] then out[#out + 1] = i end end
  return out
end
-- create a control of any type, put it under a control of the pool (or the active desktop)
local function uiCreate()
  local t = chance(0.95) and lit(pick(CONTROL_TYPES)) or hostileString()
  local parent, pcls
  local cs = containersInPool()
  if #cs > 0 and chance(0.7) then local i = pick(cs); parent = "P[" .. i .. "]"; pcls = CLS[i] else parent = "UISystem.Instance():GetActiveDesktop()" end
  local add = pick({ "AddChild", "AddChild", "AddChild", "AddUIControl", "AppendUIControl", "AddElement", "AddChild" })
  if add == "AddUIControl" and (AVOID["*.AddUIControl"] or (pcls and AVOID[pcls .. ".AddUIControl"])) then add = "AddChild" end
  run(newIdx(), "local c = UISystem.Instance():CreateControl(" .. t .. "); local p = " .. parent .. "; pcall(function() p:" .. add
    .. "(c) end); pcall(function() c:SetSize(" .. ri(1, 300) .. ", " .. ri(1, 200) .. "); c:SetTranslate(" .. ri(0, 500) .. ", " .. ri(0, 400)
    .. ") end); return c")
  return true
end
local function uiSubscribe()
  local cs = controlsInPool()
  local k = ri(1, 10)
  if k <= 6 and #cs > 0 then
    local idx = pick(cs)
    local evs = eventsOf(CLS[idx])
    local ev = (#evs > 0 and chance(0.85)) and lit(pick(evs)) or (chance(0.7) and lit(pick(ALL_EVENTS)) or hostileString())
    run(0, "return P[" .. idx .. "]:SubscribeScriptedEvent(" .. ev .. ", " .. uiHandler() .. ")")
  elseif k == 7 and #POOL > 0 then
    -- a scripted property handler on one of the class's properties
    local idx = pick(POOL)
    local c = CLASS[CLS[idx]]
    local prop = (c and #c.attrs > 0) and lit(pick(c.attrs).n) or hostileString()
    run(0, "return P[" .. idx .. "]:SubscribeScriptedProperty(" .. prop .. ", " .. (chance(0.05) and pick(BAD_HANDLERS) or pick({ '"ChaosPropKill"', '"ChaosPropSet"', '"ChaosNop"' })) .. ")")
  elseif k == 8 then
    run(0, "return UISystem.Instance():SubscribeGlobalScriptedEvent(" .. (chance(0.9) and lit(pick(ALL_EVENTS)) or hostileString()) .. ", " .. uiHandler() .. ")")
  elseif k == 9 and #cs > 0 then
    local idx = pick(cs)
    local evs = eventsOf(CLS[idx])
    run(0, "return P[" .. idx .. "]:UnSubscribeScriptedEvent(" .. (#evs > 0 and lit(pick(evs)) or '""') .. ", " .. uiHandler() .. ")")
  else
    run(0, "return UISystem.Instance():UnSubscribeGlobalScriptedEvent(" .. lit(pick(ALL_EVENTS)) .. ", " .. uiHandler() .. ")")
  end
  return true
end
-- input through the desktop: over a control of the pool, or anywhere
local function uiInput()
  local cs = controlsInPool()
  local where
  if #cs > 0 and chance(0.8) then
    where = "local q = P[" .. pick(cs) .. "]:GetAbsTranslate(); local x, y = q.x + " .. ri(1, 8) .. ", q.y + " .. ri(1, 8)
  else
    where = "local x, y = " .. pick({ goodNumber(), pick(HOSTILE_NUMBERS) }) .. ", " .. pick({ goodNumber(), pick(HOSTILE_NUMBERS) })
  end
  local btn = chance(0.9) and tostring(ri(0, 2)) or pick({ "-1", "7", "2^31", "0/0" })
  local k = ri(1, 9)
  local act
  if k <= 3 then act = "d:HandleMouseMove(x, y); d:HandleMouseDown(" .. btn .. "); d:HandleMouseUp(" .. btn .. ")"
  elseif k == 4 then act = "d:HandleMouseMove(x, y); d:HandleMouseDown(0); d:HandleMouseUp(0); d:HandleMouseDown(0); d:HandleMouseUp(0)"
  elseif k == 5 then act = "d:HandleMouseMove(x, y); d:HandleMouseDown(0); d:HandleMouseMove(x + 40, y + 30); d:HandleMouseMove(x + 90, y + 60); d:HandleMouseUp(0)"
  elseif k == 6 then act = "d:HandleMouseMove(x, y); d:HandleMouseWheelChanged(" .. pick({ "1", "-1", "120", "-120", "1e30", "0/0", "-1/0" }) .. ")"
  elseif k == 7 then
    local key = chance(0.8) and tostring(ri(8, 127)) or pick(HOSTILE_NUMBERS)
    act = "d:HandleMouseMove(x, y); d:HandleMouseDown(0); d:HandleMouseUp(0); d:HandleKeyDown(" .. key .. ", 0); d:HandleKeyChar(" .. key .. "); d:HandleKeyUp(" .. key .. ", 0)"
  elseif k == 8 and #cs > 0 then act = "d:DoDragDrop(P[" .. pick(cs) .. "]); d:HandleMouseMove(x, y); d:HandleMouseUp(0)"
  else act = "d.FocusControl = " .. (#cs > 0 and "P[" .. pick(cs) .. "]" or "nil") .. "; d:HandleKeyChar(" .. pick({ "65", "8", "13", "9", "0", "0x10FFFF", "0xD800", "2^32" }) .. ")" end
  run(0, "local d = UISystem.Instance():GetActiveDesktop(); " .. where .. "; " .. act)
  return true
end
-- a down-cast function called on any value
local CAST_NAMES = {}
for k in pairs(CASTS) do CAST_NAMES[#CAST_NAMES + 1] = k end
table.sort(CAST_NAMES)
local function castCall()
  run(newIdx(), "return " .. pick(CAST_NAMES) .. "(" .. (chance(0.8) and anyPool() or hostileAny()) .. ")")
  return true
end
-- every numeric and string argument of a control member hostile at once
local function controlHostile()
  local cs = controlsInPool()
  if #cs == 0 then return false end
  local idx = pick(cs)
  local c = CLASS[CLS[idx]]
  local cands = {}
  for _, m in ipairs(c.methods) do
    for _, t in ipairs(m.p) do local b = baseType(t); if NUMERIC[b] or b == "std::string" or b == "char" then cands[#cands + 1] = m; break end end
  end
  local attrs = {}
  for _, a in ipairs(c.attrs) do local b = baseType(a.t); if a.rw and (NUMERIC[b] or b == "std::string") and not AVOID["*." .. a.n] then attrs[#attrs + 1] = a end end
  local function hv(t)
    local b = baseType(t)
    if NUMERIC[b] then return pick(HOSTILE_NUMBERS) end
    if b == "std::string" or b == "char" then return hostileString() end
    return genArg(t, 0, 0.1)
  end
  if #attrs > 0 and (chance(0.4) or #cands == 0) then
    local a = pick(attrs)
    run(0, "P[" .. idx .. "]." .. a.n .. " = " .. hv(a.t))
    return true
  end
  if #cands == 0 then return false end
  local m = pick(cands)
  local full = CLS[idx] .. "." .. m.n
  if EXCLUDE[full] or AVOID[full] or AVOID["*." .. m.n] then return false end
  local out = {}
  for _, t in ipairs(m.p) do local a = hv(t); if a then out[#out + 1] = a end end
  run(newIdx(), "return P[" .. idx .. "]:" .. m.n .. "(" .. table.concat(out, ", ") .. ")")
  return true
end
-- rich text with hostile tags
local TAGS = { "font", "color", "text", "image", "brush", "br", "b", "", "t", "p", "color value", "?xml", "!--", "![CDATA[" }
local function hostileTagText()
  local parts = { "<t>" }
  for i = 1, ri(1, 12) do
    local k = ri(1, 14)
    local tag = pick(TAGS)
    if k == 1 then parts[#parts + 1] = "<" .. tag .. " value=\"" .. pick({ "font1", "255,0,0,255", "sun.png", "brush1", "../sun.png", "/etc/hostname", "", "nan", "1e39", "-1", "%n%s" }) .. "\">"
    elseif k == 2 then parts[#parts + 1] = "</" .. tag .. ">"
    elseif k == 3 then parts[#parts + 1] = "<" .. tag .. "/>"
    elseif k == 4 then parts[#parts + 1] = "<brush value=\"brush1\" width=\"" .. pick(HOSTILE_NUMBERS):gsub("[^%w%.%-]", "") .. "\" height=\"1e38\"/>"
    elseif k == 5 then parts[#parts + 1] = "<br value=\"" .. pick({ "1e38", "-1e38", "nan", "inf", "-5", "0x10" }) .. "\"/>"
    elseif k == 6 then parts[#parts + 1] = "&amp;&lt;&#0;&#xFFFFFFFF;&#55296;&bogus;"
    elseif k == 7 then parts[#parts + 1] = "\255\254\192\128 text"
    elseif k == 8 then parts[#parts + 1] = string.rep("<color value=\"1,2,3,4\">", ri(1, 400))
    elseif k == 9 then parts[#parts + 1] = string.rep("</color>", ri(1, 50))
    elseif k == 10 then parts[#parts + 1] = "<image value=\"img" .. ri(1, 50) .. ".png\"/>"
    elseif k == 11 then parts[#parts + 1] = "<" .. tag .. " value=\"x\" value=\"y\" a b c>"
    elseif k == 12 then parts[#parts + 1] = "<" .. pick(CONTROL_TYPES) .. " Text=\"q\"/>"
    elseif k == 13 then parts[#parts + 1] = string.rep("w", ri(1, 3000))
    else parts[#parts + 1] = "<text value=\"" .. string.rep("v", ri(0, 500)) .. "\"/>" end
  end
  if chance(0.7) then parts[#parts + 1] = "</t>" end
  return lit(table.concat(parts))
end
local function rtbIdx()
  local out = {}
  for _, i in ipairs(POOL) do if CLS[i] == "RichTextBox" then out[#out + 1] = i end end
  return out
end
local function richText()
  local rs = rtbIdx()
  local target = #rs > 0 and "P[" .. pick(rs) .. "]" or "UISystem.Instance():CreateControl('RichTextBox')"
  local k = ri(1, 6)
  if k <= 3 then run(0, "local r = " .. target .. "; return r:Parser(" .. hostileTagText() .. ")")
  -- round 7 fix: the tags' quotes escaped in the generated source (rounds 3-6 wrote
  -- "<color value="1">", which did not compile, so this piece never ran)
  elseif k == 4 then run(0, "local r = " .. target .. "; return r:Parser(" .. (chance(0.5) and hostileString() or 'string.rep("<color value=\"1\">", 5000)') .. ")")
  elseif k == 5 then run(0, "local r = " .. target .. "; r.LogicMaxLine = " .. pick({ "0", "1", "-1", "2^31", "0/0", "3" }) .. "; r.VisualMaxLine = " .. pick({ "0", "1", "-1", "2^31", "3" }) .. "; for i = 1, 30 do r:Parser(" .. hostileTagText() .. ") end; r:PageEnd(); r:PageUp(); r:RemoveLastLogicChild()")
  else run(0, "local r = " .. target .. "; r:AddNewLine(" .. pick(HOSTILE_NUMBERS) .. "); r:AddText(" .. hostileString() .. ", QuadColor(), nil); r:AppendText(" .. goodString() .. ", QuadColor(), UISystem.Instance():FindFont('font1'))") end
  return true
end
-- bigger set pieces: deep nesting, long lists, huge texts
local function scenario()
  local k = ri(1, 7)
  local n
  if k == 1 then
    n = pick({ 100, 300, 511, 600 })
    run(newIdx(), "local ui = UISystem.Instance(); local p = ui:GetActiveDesktop(); local first; for i = 1, " .. n .. " do local c = ui:CreateControl("
      .. lit(pick({ "Panel", "StackPanel", "WrapPanel", "ScrollablePanel", "UserControl", "CombinedElement", "TabPage" })) .. "); if not pcall(function() p:"
      .. pick({ "AddChild", "AddChild", "AddUIControl", "AddElement" }) .. "(c) end) then break end; first = first or c; p = c end; return first")
  elseif k == 2 then
    n = pick({ 500, 1000, 3000 })
    local lt = pick({ "ListView", "ComboBox", "TreeView", "StackPanel", "IconGrid", "WrapPanel", "TabControl", "Menu", "PopupMenu" })
    local it = pick({ "Label", "Button", "TreeViewItem", "TabPage", "MenuItem", "ItemCell", "CheckBox" })
    run(newIdx(), "local ui = UISystem.Instance(); local l = ui:CreateControl(" .. lit(lt) .. "); ui:GetActiveDesktop():AddChild(l); l:SetSize(300, 200); for i = 1, " .. n
      .. " do local c = ui:CreateControl(" .. lit(it) .. "); c.Text = 'item' .. i; l:AddChild(c) end; return l")
  elseif k == 3 then
    if AVOID["*.AutoNewLine"] then return false end
    run(0, "local cs = {}; for i = 1, 20 do local c = UISystem.Instance():CreateControl('Label'); UISystem.Instance():GetActiveDesktop():AddChild(c); c.Text = " .. hostileString() .. "; c.AutoNewLine = true; c:SetSize(" .. pick({ "1", "0", "-5", "1e30", "0/0" }) .. ", 50) end")
  elseif k == 4 then
    local cs = controlsInPool()
    if #cs == 0 then return false end
    run(0, "local c = P[" .. pick(cs) .. "]; for i = 1, 300 do c:SubscribeScriptedEvent(" .. lit(pick(ALL_EVENTS)) .. ", 'ChaosReenter'); c:ForceLayout(); c:SetSize(i, i) end")
  elseif k == 5 then
    run(0, "local ui = UISystem.Instance(); for i = 1, 300 do local c = ui:CreateControl(" .. lit(pick(CONTROL_TYPES)) .. "); ui:GetActiveDesktop():AddChild(c); ui:DestroyControl(c) end")
  elseif k == 6 then
    local cs = controlsInPool()
    if #cs == 0 or AVOID["*.Clone"] then return false end
    run(0, "local c = P[" .. pick(cs) .. "]; for i = 1, 20 do local x = c:Clone(); pcall(function() c:GetLogicParent():AddChild(x) end) end")
  else
    richText()
  end
  return true
end

-- seeds the pool with the main objects a game makes
local function seedPool()
  local lines = {
    "return AppFramework.Instance()", "return SceneManager.Instance()", "return UISystem.Instance()",
    "return EffectScriptManager.Instance()", "return TimerManager.Instance()", "return SoundManager.Instance()",
    "return ImageManager.Instance()", "return ArmatureManager.Instance()", "return FileSystem.Instance()",
    "return CurlManager.Instance()", "return NetworkManager.Instance()", "return ResTableManager.Instance()",
    "return AsyncLoadManager.Instance()", "return ThreadPool.Instance()", "return EventRecordManager.Instance()",
    "return FightResultManager.Instance()", "return PlatformSDK.Instance()",
    "local s = SceneManager.Instance():CreateSceneNode('Scene'); SceneManager.Instance():AddScene(s); SceneManager.Instance().ActiveScene = s; return s",
    "return SceneManager.Instance():CreateSceneNode('Sprite')",
    "local s = SceneManager.Instance():CreateSceneNode('Sprite'); s:SetImage('sun.png'); SceneManager.Instance().ActiveScene:AddChild(s); return s",
    "return SceneManager.Instance():CreateSceneNode('ParticleSystem')",
    "return SceneManager.Instance():CreateSceneNode('Armature')",
    "return SceneManager.Instance():CreateSceneNode('TMXTiledMap')",
    "return SceneManager.Instance():CreateSceneNode('SceneNode')",
    "local d = UISystem.Instance():CreateControl('Desktop'); d:SetSize(800, 600); UISystem.Instance():AddDesktop(d); UISystem.Instance():SwitchToDesktop(d); return d",
    "local u = UISystem.Instance():CreateControl('UserControl'); UISystem.Instance():GetActiveDesktop():AddChild(u); return u",
    "return UISystem.Instance():CreateControl('ImageElement')",
    "return UISystem.Instance():CreateControl('TextBox')",
    "return UISystem.Instance():CreateControl('Tooltip')",
    "return UISystem.Instance():CreateFileImage('img1', 'sun.png')",
    "return UISystem.Instance():CreateFreeTypeFont('font1', 'DejaVuSans.ttf', 0, false, 16)",
    "return UISystem.Instance():CreateSolidColorBrush('brush1', 'group1', QuadColor(Color(1, 2, 3, 4)))",
    "return UISystem.Instance():CreateResourceGroup('group1')",
    "return EffectScriptManager.Instance():CreateEffectScript('ChaosFx')",
    "return AppFramework.Instance():CreateScriptRenderStep('cs1')",
    "return AppFramework.Instance():CreateRenderStep('cs2')",
    "return TextCanvas()", "return GeometricRecognizer()", "return Vector2(1, 2)", "return Color(1, 2, 3, 4)",
    "return Rect(0, 0, 10, 10)", "return Vector3(1, 2, 3)", "return Transform2()", "return Matrix4()",
    "return ImageManager.Instance():CreateImageFile('sun.png')",
    "return SoundManager.Instance():CreateBuffer('click.wav', false)",
    "return UISystem.Instance():CreateTextureBrush('tbrush1', 'group1', 'img1')",
    "return UISystem.Instance():CreateNineGridTextureBrush('nbrush1', 'group1', 'img1', Rect(0, 0, 16, 16), Rect(4, 4, 4, 4))",
  }
  for _, l in ipairs(lines) do run(newIdx(), l) end
  -- a few controls of each kind under the desktop and under each other
  for i = 1, 12 do uiCreate() end
  for i = 1, 4 do uiSubscribe() end
end


-- ------------------------------------------------ round 5 actions (CHAOS_MIX=s5) --
-- CHAOS_MIX=s5: the UI mix, and 35% of actions from the set pieces below (harness.lua S5*):
-- handlers that destroy controls during key input and pop-up opening, tooltips whose owner
-- dies while they show, Clone/SaveSchemeXML inside handlers, controls made and dropped in a
-- loop (live count on stderr as S5-COUNT), hostile numbers to every size/position setter.
-- CHAOS_MIX=s5leak: only the make-and-drop loops, resident size every 20 frames.
local S5 = (os.getenv("CHAOS_MIX") == "s5" or os.getenv("CHAOS_MIX") == "s5leak")
local S5LEAK = os.getenv("CHAOS_MIX") == "s5leak"
local S5_HANDLERS = { '"ChaosS5Kill"', '"ChaosS5Kill"', '"ChaosS5Kill"', '"ChaosS5Clone"', '"ChaosS5Fill"', '"ChaosUiKill"', '"ChaosReenter"', '"ChaosNop"', '"ChaosT:UiKill"' }
local S5_LETTERS = "durebtaCoOoimMMXXfFkkUWWRwzZPDcsSGKKlghnxp"
local function s5Seq(prefix, len)
  local out = { prefix }
  for i = 1, len do local j = ri(1, #S5_LETTERS); out[#out + 1] = S5_LETTERS:sub(j, j) end
  out[#out + 1] = pick({ "WR", "UR", "XWR", "" })
  return lit(table.concat(out))
end
local function s5Target(prefer)
  local cs = controlsInPool()
  if prefer then
    local pr = {}
    for _, i in ipairs(cs) do if prefer[CLS[i]] then pr[#pr + 1] = i end end
    if #pr > 0 and chance(0.6) then return "P[" .. pick(pr) .. "]" end
  end
  if #cs > 0 then return "P[" .. pick(cs) .. "]" end
  return nil
end
local S5_HN = { "0/0", "1/0", "-1/0", "1e308", "-1e308", "2^31", "-2^31", "2^63", "1e38", "-1e38", "3.5e38", "1e-45", "-0", "2^24+1", "-1" }
local S5_GEOM_ATTR = "Width|Height|Size|Margin|Border|Space|Gap|Point|Translate|Scale|Skew|Depth|Pos|Offset|Min|Max|Length|Radius|Step"
local function s5GeomMembers(cname)
  local c = CLASS[cname]
  local out = {}
  if not c then return out end
  local function geomName(n)
    for w in S5_GEOM_ATTR:gmatch("[^|]+") do if n:find(w, 1, true) then return true end end
    return false
  end
  for _, m in ipairs(c.methods) do
    if m.n:sub(1, 3) == "Set" and geomName(m.n) or m.n == "SetRotation" or m.n == "SetTransformPoint" then
      local okp = #m.p > 0
      for _, t in ipairs(m.p) do local b = baseType(t); if not (NUMERIC[b] or b == "Rect" or b == "Vector2" or b == "Size" or b == "Degree" or b == "Radian") then okp = false end end
      if okp then out[#out + 1] = { m = m } end
    end
  end
  for _, a in ipairs(c.attrs) do
    local b = baseType(a.t)
    if a.rw and geomName(a.n) and (NUMERIC[b] and b ~= "enum" or b == "Rect" or b == "Vector2" or b == "Size") then out[#out + 1] = { a = a } end
  end
  return out
end
local function s5Val(t)
  local b = baseType(t)
  local h = function() return pick(S5_HN) end
  if b == "Rect" then return "Rect(" .. h() .. ", " .. h() .. ", " .. h() .. ", " .. h() .. ")"
  elseif b == "Vector2" then return "Vector2(" .. h() .. ", " .. h() .. ")"
  elseif b == "Size" then return "Size(" .. h() .. ", " .. h() .. ")"
  elseif b == "Degree" then return "Degree(" .. h() .. ")"
  elseif b == "Radian" then return "Radian(" .. h() .. ")"
  else return h() end
end
local function s5Nums()
  local cs = controlsInPool()
  if #cs == 0 then return false end
  local idx = pick(cs)
  local ms = s5GeomMembers(CLS[idx])
  if #ms == 0 then return false end
  local parts = { "local c = P[" .. idx .. "]; local ui = UISystem.Instance()" }
  for _, e in ipairs(ms) do
    if chance(0.7) then
      if e.m then
        local args = {}
        for _, t in ipairs(e.m.p) do args[#args + 1] = s5Val(t) end
        parts[#parts + 1] = "pcall(function() c:" .. e.m.n .. "(" .. table.concat(args, ", ") .. ") end)"
      else
        parts[#parts + 1] = "pcall(function() c." .. e.a.n .. " = " .. s5Val(e.a.t) .. " end)"
      end
    end
  end
  parts[#parts + 1] = "pcall(function() c:ForceLayout() end); ui:Update(0.02); ui:Render(); pcall(function() local d = ui:GetActiveDesktop(); local q = c:GetAbsTranslate(); d:HandleMouseMove(q.x, q.y); d:HandleMouseDown(0); d:HandleMouseUp(0) end)"
  run(0, table.concat(parts, "; "))
  return true
end
local S5_LOOP_TYPES = { "Button", "Label", "Panel", "ComboBox", "TextBox", "RichTextBox", "PopupMenu", "MenuItem", "TreeView", "ListView", "NormalTooltip", "TabControl", "StackPanel", "ScrollablePanel", "CheckBox", "ImageElement", "CombinedElement", "UserControl" }
local s5LoopN = 0
local function s5Loop()
  s5LoopN = s5LoopN + 1
  local kind = S5LEAK and (s5LoopN % 8) or ri(0, 7)
  local t = S5LEAK and S5_LOOP_TYPES[(math.floor(s5LoopN / 8) % #S5_LOOP_TYPES) + 1] or pick(S5_LOOP_TYPES)
  local n = S5LEAK and 100 or pick({ 50, 200, 500 })
  run(0, "io.stderr:write(string.format('S5-COUNT %d %d %s %d\\n', " .. kind .. ", " .. n .. ", " .. lit(t) .. ", S5Loop(" .. kind .. ", " .. n .. ", " .. lit(t) .. ")))")
  return true
end
local function s5Action()
  if S5LEAK then return s5Loop() end
  local k = ri(1, 9)
  local h = pick(S5_HANDLERS)
  local kill = ri(0, 21)
  if k == 1 or k == 2 then
    local parent = s5Target() or "nil"
    run(newIdx(), "return S5Combo(" .. (chance(0.5) and parent or "nil") .. ", " .. ri(0, 900) .. ", " .. ri(0, 700) .. ", " .. pick({ 0, 1, 3, 10, 200 }) .. ", "
      .. ri(0, 20) .. ", " .. ri(0, 40) .. ", " .. h .. ", " .. s5Seq(pick({ "o", "ok", "fo", "oi", "od", "" }), ri(2, 12)) .. ", " .. kill .. ")")
  elseif k == 3 then
    local target = s5Target() or "UISystem.Instance():GetActiveDesktop()"
    run(newIdx(), "return S5Menu(" .. lit(pick({ "PopupMenu", "PopupMenu", "Menu" })) .. ", " .. target .. ", " .. pick({ 1, 3, 8 }) .. ", " .. ri(0, 3) .. ", "
      .. ri(0, 20) .. ", " .. ri(0, 40) .. ", " .. h .. ", " .. s5Seq(pick({ "M", "MO", "mM", "O", "X", "" }), ri(2, 12)) .. ", " .. kill .. ")")
  elseif k == 4 then
    local target = s5Target({ TextBox = 1, ComboBox = 1, RichTextBox = 1, TreeView = 1, ListView = 1, TabControl = 1 })
    if not target then return false end
    run(0, "S5Keys(" .. target .. ", " .. ri(0, 10) .. ", " .. ri(0, 40) .. ", " .. h .. ", " .. s5Seq(pick({ "f", "fa", "fd", "ft", "fe", "kr" }), ri(3, 14)) .. ", " .. kill .. ")")
  elseif k == 5 then
    local target = s5Target()
    if not target then return false end
    run(newIdx(), "return S5Tip(" .. target .. ", " .. ri(0, 4) .. ", " .. pick({ "0", "0.01", "0.5", "0/0", "-1", "1e30", "1/0" }) .. ", "
      .. pick({ '"ChaosS5Fill"', '"ChaosS5Fill"', h }) .. ", " .. s5Seq(pick({ "mW", "mWR", "mUUU", "mWz", "mWZ", "mWP", "mWD" }), ri(1, 6)) .. ", " .. kill .. ")")
  elseif k == 6 then
    local target = s5Target()
    if not target then return false end
    local ev = lit(pick(ALL_EVENTS))
    run(newIdx(), "local c = " .. target .. "; local ui = UISystem.Instance(); ui:SubscribeGlobalScriptedEvent(" .. ev .. ", " .. h .. "); c:SubscribeScriptedEvent(" .. ev .. ", " .. pick({ '"ChaosS5Clone"', h }) .. "); "
      .. pick({ "local x = c:Clone(); pcall(function() c:GetLogicParent():AddChild(x) end)", "ui:SaveSchemeXML('chaos_s5.xml')", "local x = c:Clone(); ui:SaveSchemeXML('chaos_s5.xml')" })
      .. "; pcall(function() ui:UnSubscribeGlobalScriptedEvent(" .. ev .. ", " .. h .. ") end); return x")
  elseif k == 7 then
    return s5Loop()
  else
    return s5Nums()
  end
  return true
end

-- ------------------------------------------------ round 6 actions (CHAOS_MIX=s6) --
-- CHAOS_MIX=s6: the UI mix, and 65% of actions from the set pieces of harness.lua S6* (menu bars
-- and pop-up menus opened, clicked, destroyed, re-parented and moved between desktops while open;
-- combo lists whose owner leaves inside handlers; tooltips whose target dies; clones of value
-- controls in handlers; SetPropertyValue with hostile texts; TimeScale, transforms and text
-- measures with hostile numbers). Every 25 frames the controls of the pool are released and
-- S6Sweep destroys all controls and writes the live count (S6-COUNT) to stderr: it should stay flat.
local S6 = os.getenv("CHAOS_MIX") == "s6"
local steps, frames, done = 0, 0, false
local S6_H = { '"ChaosS6Kill"', '"ChaosS6Kill"', '"ChaosS6Kill"', '"ChaosS6Clone"', '"ChaosS5Kill"', '"ChaosS5Fill"', '"ChaosUiKill"', '"ChaosReenter"', '"ChaosNop"' }
local S6_LETTERS = "1234123mmsSNXXoiOpqvVvMwzZPDcCHTYUURWGKKLaAxkyjfFBdureltgn"
local function s6Seq(prefix, len)
  local out = { prefix }
  for i = 1, len do local j = ri(1, #S6_LETTERS); out[#out + 1] = S6_LETTERS:sub(j, j) end
  out[#out + 1] = pick({ "WR", "UR", "XWR", "" })
  return lit(table.concat(out))
end
local S6_NUM_EXPR = { "0/0", "1/0", "-1/0", "3.4e38", "-3.4e38", "1e30", "1e-45", "1e-40", "-0", "2^31", "-2^31", "2^63", "1e10", "0", "1", "-1", "1e308", "2^24+1", "0.5", "100", "5" }
local function s6n() return pick(S6_NUM_EXPR) end
local function s6Owners(cname)
  local c = CLASS[cname]
  local out = { cname, "Visual", "UIControl" }
  if c then for _, b in ipairs(c.bases) do out[#out + 1] = b end end
  if cname == "Menu" or cname == "PopupMenu" or cname == "MenuBase" then out[#out + 1] = "Menu" end
  if cname == "ComboBox" then out[#out + 1] = "Combobox" end
  if cname == "NormalTooltip" or cname == "SimpleTooltip" then out[#out + 1] = "NormalTooltipContainer" end
  return table.concat(out, ",")
end
local S6_PROP_TYPES = { "Label", "Button", "ProgressBar", "TrackBar", "ListView", "ScrollBar", "RadioButton", "CheckBox", "TextBox", "ComboBox",
  "Menu", "PopupMenu", "MenuItem", "NormalTooltip", "SimpleTooltip", "Tooltip", "TreeView", "TreeViewItem", "IconGrid", "ItemCell", "WrapPanel",
  "StackPanel", "ScrollablePanel", "HScrollText", "RichTextBox", "ImageElement", "TabControl", "CoolingButton", "ScaleButton", "ScrollLottery",
  "CapabilityTable", "TextElement", "EffectProgressBar", "CombinedElement", "Desktop", "MouseCursor", "TouchScrollPanel", "Panel" }
local s6TimeBack = -1
local function s6Action()
  local k = ri(1, 12)
  local h = pick(S6_H)
  local kill = ri(0, 21)
  if k <= 3 then
    local dirs = {}
    for i = 1, 3 do dirs[i] = pick({ "0", "1", "2", "0", "1", "2", "-1", "7", "2^31" }) end
    run(0, "S6Bar(" .. pick({ "false", "true" }) .. ", " .. pick({ 2, 3, 4 }) .. ", " .. pick({ 0, 1, 2, 4 }) .. ", " .. pick({ 0, 1, 3 }) .. ", {" .. table.concat(dirs, ", ") .. "}, "
      .. ri(0, 20) .. ", " .. ri(0, 40) .. ", " .. h .. ", " .. s6Seq(pick({ "1", "12", "1m2", "1s", "2S", "13", "1N", "" }), ri(2, 12)) .. ", " .. kill .. ")")
  elseif k == 4 then
    run(0, "S6Pop(" .. ri(0, 15) .. ", " .. pick({ "0", "1", "2", "3", "4", "4", "5", "-1", "2^31", "255" }) .. ", " .. pick({ 0, 1, 3, 8 }) .. ", " .. ri(0, 3) .. ", "
      .. ri(0, 20) .. ", " .. ri(0, 40) .. ", " .. h .. ", " .. s6Seq(pick({ "s", "N", "Ss", "X", "e", "" }), ri(2, 10)) .. ", " .. kill .. ")")
  elseif k == 5 then
    run(0, "S6Combo(" .. pick({ 0, 1, 3, 12 }) .. ", " .. ri(0, 20) .. ", " .. ri(0, 40) .. ", " .. h .. ", " .. s6Seq(pick({ "o", "oi", "od", "odr", "o" }), ri(2, 10)) .. ", " .. kill .. ")")
  elseif k == 6 then
    run(0, "S6Tip(" .. ri(0, 59) .. ", " .. pick({ "0", "0.01", "0/0", "1e-45", "1e30", "-1" }) .. ", " .. pick({ "0", "0.5", "0/0", "1/0", "-1", "3.4e38", "1e-40" }) .. ", "
      .. pick({ "0", "0.2", "0/0", "-1", "1e30", "1e-45" }) .. ", " .. s6Seq(pick({ "Z", "P", "D", "UZ", "Wz", "K", "v", "q", "p", "" }), ri(1, 6)) .. ", " .. kill .. ")")
  elseif k == 7 then
    local vals = {}
    for i = 1, 5 do vals[i] = chance(0.5) and pick({ "0", "1", "3", "10", "100" }) or pick({ "-1", "2^31", "-2^31", "0/0", "1e30", "-5", "2147483647", "1/0" }) end
    run(0, "S6Clones(" .. ri(0, 7) .. ", " .. pick({ 1, 2, 3 }) .. ", {" .. table.concat(vals, ", ") .. "}, " .. pick({ '"ChaosS6Clone"', '"ChaosS6Clone"', h }) .. ", " .. ri(0, 4) .. ")")
  elseif k == 8 then
    local t = pick(S6_PROP_TYPES)
    run(0, "local c = UISystem.Instance():CreateControl(" .. lit(t) .. "); pcall(function() S6Desk():AddChild(c); c:SetSize(200, 80); c:SetTranslate(100, 100) end); S6Props(c, " .. lit(s6Owners(t)) .. ", " .. pick({ 10, 30, 80 }) .. ", " .. ri(1, 1e6) .. ")")
  elseif k == 9 then
    run(0, "io.stderr:write('S6-TIME ', tostring(S6Time(" .. pick({ "3.4e38", "1e30", "1e10", "1e-45", "1e-40", "-0", "0/0", "1/0", "-1/0", "-1e30", "2^31", "1e38" }) .. ", " .. ri(0, 7) .. ")), '\\n')")
    s6TimeBack = frames + ri(2, 40)
  elseif k == 10 then
    run(0, "S6Xform(" .. lit(pick({ "Label", "Button", "TreeView", "Panel", "ListView", "TextBox", "ImageElement", "ComboBox", "Menu", "RichTextBox" })) .. ", " .. s6n() .. ", " .. s6n() .. ", " .. s6n() .. ", " .. s6n() .. ", " .. ri(0, 5) .. ")")
  elseif k == 11 then
    run(0, "S6Text(" .. lit(pick({ "Label", "TextBox", "NormalTooltip", "Button", "HScrollText", "ProgressBar", "MenuItem", "RichTextBox", "TextElement" })) .. ", "
      .. pick({ '"\\228\\189\\160abc"', 'string.rep("\\228\\189\\160", 3000)', 'string.rep("\\255\\254", 5000)', '"plain text"', '""', 'string.rep("w ", 20000)' }) .. ", " .. s6n() .. ", " .. pick({ "0", "1", "-1", "2^31", "-2^31", "0/0", "1e10", "7" }) .. ", " .. ri(0, 1) .. ")")
  else
    -- the s5 set pieces of pop-ups and tooltips, now and then
    return s5Action()
  end
  return true
end


-- ------------------------------------------------ round 7 actions (CHAOS_MIX=s7) --
-- CHAOS_MIX=s7: the UI mix, and 65% of actions from the set pieces of harness.lua S7* (handlers of
-- focus, value, visibility and pop-up events that destroy *other* controls and desktops; children
-- whose handlers fire while their parents go; controls put into their own parts or descendants'
-- parts; keyboard focus on a control that leaves the desktop, then typing; nested clipping panels
-- around lifted menus; preloads queued), now and then round 6's set pieces with round 7's handlers.
-- A sweep every 25 frames as in s6 (S6-COUNT). Runs of even seeds end with S7Term: preloads queued,
-- then Terminate from a click handler.
local S7 = os.getenv("CHAOS_MIX") == "s7"
local S7_H = { '"ChaosS7Other"', '"ChaosS7Other"', '"ChaosS7Other"', '"ChaosS7Parent"', '"ChaosS6Kill"', '"ChaosUiKill"', '"ChaosReenter"', '"ChaosNop"' }
local S7_LETTERS = "ffFFvvtthkkeOorrKKXEpzPDlGURW"
local function s7Seq(len)
  local out = {}
  for i = 1, len do local j = ri(1, #S7_LETTERS); out[#out + 1] = S7_LETTERS:sub(j, j) end
  out[#out + 1] = pick({ "WR", "UR", "" })
  return lit(table.concat(out))
end
local function s7Action()
  local k = ri(1, 14)
  local h = pick(S7_H)
  if k <= 3 then
    run(0, "S7Handlers(" .. ri(2, 7) .. ", " .. ri(0, 15) .. ", " .. ri(0, 29) .. ", " .. h .. ", " .. s7Seq(ri(4, 14)) .. ", " .. ri(0, 15) .. ")")
  elseif k <= 5 then
    run(0, "S7ParentDie(" .. ri(1, 4) .. ", " .. ri(0, 29) .. ", " .. h .. ", " .. ri(0, 15) .. ", " .. s7Seq(ri(2, 8)) .. ")")
  elseif k <= 7 then
    run(0, "S7Parts(" .. ri(0, 16) .. ", " .. ri(0, 3) .. ", " .. ri(0, 41) .. ", " .. ri(0, 29) .. ", " .. h .. ", " .. s7Seq(ri(2, 8)) .. ")")
  elseif k <= 9 then
    run(0, "S7Focus(" .. ri(0, 5) .. ", " .. ri(0, 17) .. ", " .. ri(0, 29) .. ", " .. h .. ", " .. s7Seq(ri(2, 8)) .. ")")
  elseif k <= 11 then
    run(0, "S7Clip(" .. ri(1, 4) .. ", " .. ri(0, 15) .. ", " .. ri(0, 15) .. ", " .. ri(0, 29) .. ", " .. h .. ", " .. s6Seq(pick({ "1", "1s", "1S", "2N", "" }), ri(2, 8)) .. ")")
  elseif k == 12 then
    if chance(0.3) then run(0, "S7Preload(" .. ri(1, 3) .. ")") end
    run(0, "S6Pop(" .. ri(0, 15) .. ", " .. ri(0, 4) .. ", 3, " .. ri(0, 3) .. ", " .. ri(0, 20) .. ", " .. ri(0, 40) .. ", " .. h .. ", " .. s6Seq(pick({ "s", "N", "X", "e", "" }), ri(2, 8)) .. ", " .. ri(0, 21) .. ")")
  elseif k == 13 then
    run(0, "S6Bar(" .. pick({ "false", "true" }) .. ", " .. pick({ 2, 3 }) .. ", " .. pick({ 1, 2 }) .. ", " .. pick({ 0, 1 }) .. ", {0, 1, 2}, " .. ri(0, 20) .. ", " .. ri(0, 40) .. ", " .. h .. ", " .. s6Seq(pick({ "1", "1s", "1m2", "2S" }), ri(2, 8)) .. ", " .. ri(0, 21) .. ")")
  else
    return s6Action()
  end
  return true
end

-- -------------------------------------------------------------- the loop --
local STEPS = tonumber(os.getenv("CHAOS_STEPS") or "2000") or 2000
local PER_FRAME = tonumber(os.getenv("CHAOS_PER_FRAME") or "40") or 40
local scenes, ui = SceneManager.Instance(), UISystem.Instance()

local MIX = { -- action: cumulative share (CHAOS_MIX=ui raises the UI actions)
  { 0.36, 0.28 }, { 0.43, 0.33 }, { 0.49, 0.38 }, { 0.52, 0.40 }, { 0.55, 0.42 }, { 0.58, 0.44 }, { 0.595, 0.45 },
  { 0.62, 0.47 }, { 0.64, 0.49 }, { 0.70, 0.57 }, { 0.76, 0.66 }, { 0.82, 0.75 }, { 0.84, 0.77 }, { 0.88, 0.84 },
  { 0.893, 0.86 }, { 0.90, 0.87 }, { 0.93, 0.92 } }
local mixCol = (os.getenv("CHAOS_MIX") == "ui" or os.getenv("CHAOS_MIX") == "s5" or S6 or S7) and 2 or 1
local function cut(i) return MIX[i][mixCol] end
local function oneAction()
  if S7 and rnd() < 0.65 then
    if s7Action() then steps = steps + 1 end
    while #POOL > 400 do release(ri(1, #POOL)) end
    return
  end
  if S6 and rnd() < 0.65 then
    if s6Action() then steps = steps + 1 end
    while #POOL > 400 do release(ri(1, #POOL)) end
    return
  end
  if S5 and (S5LEAK or rnd() < 0.35) then
    if s5Action() then steps = steps + 1 end
    while #POOL > 400 do release(ri(1, #POOL)) end
    return
  end
  local r = rnd()
  local ok
  if r < cut(1) then ok = methodCall(false)
  elseif r < cut(2) then ok = methodCall(true)
  elseif r < cut(3) then ok = attrAccess()
  elseif r < cut(4) then ok = staticCall()
  elseif r < cut(5) then ok = ctorCall()
  elseif r < cut(6) then ok = operatorUse()
  elseif r < cut(7) then ok = metaAbuse()
  elseif r < cut(8) then ok = globalCall()
  elseif r < cut(9) then ok = adoptKept()
  elseif r < cut(10) then ok = uiCreate()
  elseif r < cut(11) then ok = uiSubscribe()
  elseif r < cut(12) then ok = uiInput()
  elseif r < cut(13) then ok = castCall()
  elseif r < cut(14) then ok = controlHostile()
  elseif r < cut(15) then ok = richText()
  elseif r < cut(16) then ok = scenario()
  elseif r < cut(17) then
    if #POOL > 0 then release(ri(1, #POOL)) end
    ok = true
  elseif r < 0.95 then logline("G()"); G(); ok = true
  elseif r < 0.965 then
    -- top up the pool from the seed list now and then
    seedPool()
    ok = true
  else ok = methodCall(false) end
  if ok then steps = steps + 1 end
  while #POOL > 400 do release(ri(1, #POOL)) end
end

local function rssKB()
  local f = io.open("/proc/self/status", "r")
  if not f then return -1 end
  local t = f:read("*a"); f:close()
  return tonumber(t:match("VmRSS:%s*(%d+)")) or -1
end
local peakRss = 0
-- a render step calls its function with the value given first (nil here), then the frame time
-- (docs/script-api/README.md); rounds 3-5 took the value for the time, so their per-frame
-- scenes:Update(nil) and ui:Update(nil) were refused inside pcall (fixed in round 6)
function ChaosUpdate(_, dt)
  if done then
    if S7_TERM_FALLBACK then S7_TERM_FALLBACK = nil; io.stderr:write("S7-TERM fallback\n"); app:Terminate() end
    return
  end
  frames = frames + 1
  logline("F()")
  ChaosFrameStart()
  if frames % 100 == 1 or (S5 and frames % 20 == 1) then
    local r = rssKB(); if r > peakRss then peakRss = r end
    io.stderr:write(string.format("CHAOS-MEM frame %d steps %d rss_kb %d\n", frames, steps, r))
  end
  if S6 and frames == s6TimeBack then run(0, "AppFramework.Instance().TimeScale = 1") end
  if (S6 or S7) and frames % 25 == 0 then
    -- the pool lets go of its controls, then every control is destroyed and the rest counted
    local k = 1
    -- CHAOS_SWEEP_ALL=1 (round 7, a diagnosis): every pool entry goes, not only controls
    local all = os.getenv("CHAOS_SWEEP_ALL") == "1"
    while k <= #POOL do if all or IS_CONTROL[CLS[POOL[k]]] then release(k) else k = k + 1 end end
    run(0, (S7 and "S7Sweep(" or "S6Sweep(") .. frames .. ")")
  end
  pcall(function() scenes:Update(dt) end)
  pcall(function() ui:Update(dt) end)
  local n = 0
  while n < PER_FRAME and steps < STEPS do
    local before = steps
    oneAction()
    if steps > before then n = n + 1 end
  end
  if steps >= STEPS then
    done = true
    logline(string.format("-- END seed %d: %d actions, %d calls, %d errors, %d frames", seed, steps, NCALLS, NERRS, frames))
    io.stderr:write(string.format("CHAOS-END seed %d actions %d calls %d errors %d frames %d peak_rss_kb %d reenter_max %d\n", seed, steps, NCALLS, NERRS, frames, math.max(peakRss, rssKB()), ChaosReenterMax()))
    local hc = {}
    for k, v in pairs(HCOUNT) do hc[#hc + 1] = k .. "=" .. v end
    table.sort(hc)
    io.stderr:write("CHAOS-HANDLERS " .. table.concat(hc, " ") .. "\n")
    if os.getenv("CHAOS_RESET") == "1" then
      local mk = io.open("chaos_after_reset", "w"); if mk then mk:write("1"); mk:close() end
      logline("-- RESET")
      app:Reset()
    elseif S7 and seed % 2 == 0 then
      -- round 7: Terminate from a click handler with preloads queued; a plain Terminate a frame later
      run(0, "S7Term(" .. ri(1, 6) .. ", " .. ri(0, 2) .. ")")
      S7_TERM_FALLBACK = true
    else
      print("REPRO survived"); app:Terminate()
    end
  end
end
function ChaosRender()
  pcall(function() scenes:Render() end)
  pcall(function() ui:Render() end)
end

local afterResetFrames = 0
function ChaosAfterReset()
  afterResetFrames = afterResetFrames + 1
  if afterResetFrames > 10 then
    io.stderr:write("CHAOS-END after reset\n")
    app:Terminate()
  end
end

function Init()
  local mk = io.open("chaos_after_reset", "r")
  if mk then
    mk:close(); os.remove("chaos_after_reset")
    logline("-- after reset")
    local step = app:CreateScriptRenderStep("chaos_main_after")
    step:SetUpdateFunc(nil, "ChaosAfterReset")
    return
  end
  logline(string.format("-- seed %d steps %d per_frame %d avoid %s", seed, STEPS, PER_FRAME, os.getenv("CHAOS_AVOID") or ""))
  if AVOID["*.DecRefCount"] then run(0, "CHAOS_NODEC = true") end
  if AVOID["*.Clone"] then run(0, "CHAOS_NOCLONE = true") end
  local step = app:CreateScriptRenderStep("chaos_main_step")
  step:SetUpdateFunc(nil, "ChaosUpdate")
  step:SetRenderFunc(nil, "ChaosRender")
  seedPool()
end
