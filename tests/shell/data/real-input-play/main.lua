-- A small game played with real input: xdotool presses keys, buttons and the wheel on the client's own
-- X display, as a player would. A login form whose user box hands the keys on with Tab, greyed alone
-- while it connects (Escape cancels); a chat line that F2 opens and Enter sends to the chat's log and
-- hides; a settings dialog that F3 shows with DoModal and Close ends; a bag (a scrolled list), a tree
-- of rooms and the chat's log that the wheel scrolls; two inventory slots dragged onto the bag, one of
-- them greyed; a friends list flung, and dragged then held still before the lift, with the finger.
-- STEPS is the play: each row does what the player does and then asks where it landed. Prints
-- "PLAY ok: <step>" or "PLAY WRONG: <step>: <what>" for each, then "PLAY done".
io.stdout:setvbuf("line")
local ui = UISystem.Instance()
local app = AppFramework.Instance()
local d, win
local c = {}                -- the controls, by name
local heard = {}            -- what the step's input reached, "WHO:what"
local sent = {}             -- the chat lines sent
local connecting = false
local lift = nil            -- the friends list's position when the finger lifted
local resting, restingAt = 0, nil

local function name(x) return x and x.Name or "nobody" end
local function note(text) heard[#heard + 1] = text end
local function heardAny(text)
  for _, h in ipairs(heard) do if h == text then return true end end
  return false
end
local function holder() return name(d.KeyFocusControl) end
local function inside(control, ancestor)
  while control do
    if control.Name == ancestor.Name then return true end
    control = control:GetLogicParent()
  end
  return false
end

-- --- the player's hands ---------------------------------------------------------------------------------

local function xdotool(args) os.execute("xdotool " .. args .. " >/dev/null 2>&1") end
local function centre(who)
  local at, size = c[who]:GetAbsTranslate(), c[who].RenderSize
  return math.floor(at.x + size.width / 2), math.floor(at.y + size.height / 2)
end
local function pointAt(who) return string.format("mousemove --window %s %d %d", win, centre(who)) end
local function click(who) xdotool(pointAt(who) .. " click 1") end
local function key(k) xdotool("key --delay 40 " .. k) end
local function type_(text) xdotool("type --delay 40 " .. text) end
-- Button 4 turns the wheel one notch away from the player, 5 towards.
local function wheel(who, button) xdotool(pointAt(who) .. " click " .. button) end
local function dragOnto(from, to)
  local x, y = centre(from)
  local tx, ty = centre(to)
  local moves = {}
  for k = 1, 6 do moves[#moves + 1] = string.format("mousemove --window %s %d %d sleep 0.02", win,
                                                    x + math.floor((tx - x) * k / 6), y + math.floor((ty - y) * k / 6)) end
  xdotool(pointAt(from) .. " mousedown 1 sleep 0.02 " .. table.concat(moves, " ") .. " mouseup 1")
end
-- Up the friends list with the finger, 20 pixels a move, then `rest` seconds still before the lift; in
-- the background, so that frames run meanwhile.
local function swipe(rest)
  local x, y = centre("FRIENDS")
  local moves = {}
  for k = 1, 6 do moves[#moves + 1] = string.format("mousemove --window %s %d %d sleep 0.02", win, x, y + 90 - 20 * k) end
  lift, resting, restingAt = nil, 0, nil
  os.execute(string.format("xdotool mousemove --window %s %d %d mousedown 1 sleep 0.02 %s sleep %s mouseup 1 >/dev/null 2>&1 &",
                           win, x, y + 100, table.concat(moves, " "), rest))
end

-- --- the game ------------------------------------------------------------------------------------------------

local function make(kind, who, x, y, w, h, parent)
  local t = ui:CreateControl(kind)
  t.Name = who
  t:SetSize(w, h)
  t.Margin = Rect(x, y, 0, 0)
  parent:AddChild(t)
  c[who] = t
  return t
end

function OnPreviewKey(args)
  local k = args.m_VirtualCode
  note("DESK:key " .. k)
  if k == 113 and not c.CHATP:IsVisible() then        -- F2: the chat line opens with the keys
    c.CHATP.Visibility = Visibility.Visible
    d.KeyFocusControl = c.CHAT
    args.m_bHandled = true
  elseif k == 114 then                                 -- F3: the settings dialog
    c.SETTINGS.Visibility = Visibility.Visible
    d:DoModal(c.SETTINGS)
    args.m_bHandled = true
  elseif k == 27 and connecting then                   -- Escape: the login is given up
    connecting = false
    c.FORM:SetEnable(true, false)
  end
end
function OnDeskChar(args) note("DESK:char " .. args.m_ScanCode) end
function OnUserKey(args)
  if args.m_VirtualCode == 9 then d.KeyFocusControl = c.PASS; args.m_bHandled = true end
end
function OnChatKey(args)
  if args.m_VirtualCode ~= 13 then return end
  sent[#sent + 1] = c.CHAT.Text
  c.LOG:AddText("you: " .. c.CHAT.Text, QuadColor(Color(255, 255, 255, 255)), nil)
  c.CHAT.Text = ""
  c.CHATP.Visibility = Visibility.Hidden
  args.m_bHandled = true
end
function OnLogin()
  note("LOGIN:click")
  connecting = true
  c.FORM:SetEnable(false, false)                       -- the panel greys, its fields stay as they are
end
function OnClose()
  note("CLOSE:click")
  d:UndoModal()
  c.SETTINGS.Visibility = Visibility.Hidden
end
function OnSlotDown(args) note(name(args.m_pControl) .. ":down") end
function OnDragStart(args) note("DESK:drag " .. name(args.m_pSrcControl)) end
function OnDrop(args) note("DESK:drop " .. name(args.m_pSrcControl) .. " on " .. name(args.m_pDesControl)) end

local function Setup()
  d = ui:CreateControl("Desktop")
  d.Name = "DESK"
  d:SetSize(960, 640)
  ui:AddDesktop(d)
  ui:SwitchToDesktop(d)
  d:SubscribeScriptedEvent("UIControl::PreviewKeyDownEvent", "OnPreviewKey")
  d:SubscribeScriptedEvent("UIControl::KeyCharEvent", "OnDeskChar")
  d:SubscribeScriptedEvent("Desktop::DragStartEvent", "OnDragStart")
  d:SubscribeScriptedEvent("Desktop::DragDropEvent", "OnDrop")

  local form = make("Panel", "FORM", 20, 20, 300, 170, d)
  make("TextBox", "USER", 20, 20, 260, 30, form):SubscribeScriptedEvent("UIControl::KeyDownEvent", "OnUserKey")
  make("TextBox", "PASS", 20, 70, 260, 30, form)
  make("Button", "LOGIN", 20, 115, 120, 40, form):SubscribeScriptedEvent("UIControl::MouseClickEvent", "OnLogin")

  local bag = make("ScrollablePanel", "BAG", 360, 20, 200, 180, d)
  bag.Clip = true
  bag.CanHScroll = false
  bag.AllowDrop = true
  for i = 1, 15 do make("Label", "ITEM" .. i, 0, (i - 1) * 30, 170, 28, bag).Text = "item " .. i end
  for i, who in ipairs({ "GREY", "GEM" }) do
    local slot = make("Button", who, 500 + 100 * i, 20, 80, 80, d)
    slot.AllowDrag = true
    slot:SubscribeScriptedEvent("UIControl::MouseDownEvent", "OnSlotDown")
  end
  c.GREY.Enable = false                                -- a slot the hero is too young for

  local rooms = TreeView(make("TreeView", "ROOMS", 360, 230, 200, 150, d))
  for _, hall in ipairs({ "North", "South", "East" }) do
    local heading = ui:CreateControl("TreeViewItem")
    heading:AddString(hall, QuadColor(Color(255, 236, 170, 255)), nil)
    for r = 1, 5 do
      local room = ui:CreateControl("TreeViewItem")
      room:AddString(hall .. " room " .. r, QuadColor(Color(255, 255, 255, 255)), nil)
      heading:AddChild(room)
    end
    rooms:AddChild(heading)
  end
  rooms:SetSpreadAll(true)
  c.ROOMS = rooms

  local friends = TouchScrollPanel(make("TouchScrollPanel", "FRIENDS", 600, 230, 200, 300, d))
  friends.Clip = true
  for i = 1, 20 do
    local row = make("Label", "FRIEND" .. i, 10, (i - 1) * 60, 180, 56, friends)
    row.Text = "friend " .. i
    row.Pick = false
  end
  c.FRIENDS = friends

  local log = RichTextBox(make("RichTextBox", "LOG", 20, 400, 300, 140, d))
  log.Clip = true
  log.AutoScrollEnd = true
  for i = 1, 15 do log:AddText("server: line " .. i, QuadColor(Color(200, 200, 200, 255)), nil) end
  c.LOG = log
  local line = make("Panel", "CHATP", 20, 560, 300, 50, d)
  make("TextBox", "CHAT", 10, 10, 280, 30, line):SubscribeScriptedEvent("UIControl::KeyDownEvent", "OnChatKey")
  line.Visibility = Visibility.Hidden

  local settings = make("Panel", "SETTINGS", 340, 200, 280, 160, d)
  settings:SetPropertyValue("Background", "GlimmetSystem.DimGray")
  make("TextBox", "NICK", 20, 20, 240, 30, settings)
  make("Button", "CLOSE", 20, 100, 100, 40, settings):SubscribeScriptedEvent("UIControl::MouseClickEvent", "OnClose")
  settings.Visibility = Visibility.Hidden
end

-- Where a scrolled control's content starts on the desktop: its first row's top. A notch moves it
-- SmallChange pixels (the bar's Value, a share of the content, moves by more).
local function top(who) return c[who]:GetLogicChild(0):GetAbsTranslate().y end
-- Whether the friends list, lifted, stood still for the last 10 updates (a glide moves it at every
-- update until it stops).
local function Resting()
  if not lift then return false end
  local y = c.FRIENDS.VScrollPos
  resting = y == restingAt and resting + 1 or 0
  restingAt = y
  return resting >= 10
end
-- How far the friends list moved since the lift.
local function Glided()
  if not lift then error("the finger never lifted") end
  return c.FRIENDS.VScrollPos - lift
end

-- --- the play ------------------------------------------------------------------------------------------------

-- Each step: what the player does, then its checks (want(condition, what is wrong)); `before` holds what
-- the step's `keep` read before it acted. A step with `until_` waits for it (with a limit) before the checks.
local STEPS = {
  { "a click on the user box gives it the keys; typing fills it",
    function() click("USER"); type_("alice") end,
    function(want) want(holder() == "USER", "the keys are on " .. holder())
                   want(c.USER.Text == "alice", "USER reads '" .. c.USER.Text .. "'") end },
  { "Tab, which the user box's handler turns into a move to the password box, types nothing",
    function() key("Tab") end,
    function(want) want(holder() == "PASS", "the keys are on " .. holder())
                   want(c.USER.Text == "alice", "USER reads '" .. c.USER.Text .. "'") end },
  { "the password fills the password box",
    function() type_("pw") end,
    function(want) want(c.PASS.Text == "pw", "PASS reads '" .. c.PASS.Text .. "'") end },
  { "a click on Login greys the form alone while it connects",
    function() click("LOGIN") end,
    function(want) want(heardAny("LOGIN:click") and connecting, "Login heard no click") end },
  { "Escape while the form is greyed reaches the desktop, which gives the login up",
    function() key("Escape") end,
    function(want) want(heardAny("DESK:key 27"), "the desktop never heard Escape (keys on " .. holder() .. ")")
                   want(not connecting, "still connecting") end },
  { "F2 opens the chat line with the keys; typing fills it",
    function() key("F2"); type_("hi") end,
    function(want) want(c.CHATP:IsVisible() and holder() == "CHAT", "the chat line is not open with the keys (" .. holder() .. ")")
                   want(c.CHAT.Text == "hi", "CHAT reads '" .. c.CHAT.Text .. "'") end },
  { "F3 shows the settings modally; what is typed stays out of the chat behind it",
    function() key("F3"); type_("x") end,
    function(want) want(d:IsHaveDoModal(), "no modal dialog")
                   want(c.CHAT.Text == "hi", "the chat behind the dialog reads '" .. c.CHAT.Text .. "'")
                   want(not d.KeyFocusControl or inside(d.KeyFocusControl, c.SETTINGS), "the keys stayed on " .. holder())
                   want(c.NICK.Text == (holder() == "NICK" and "x" or ""), "NICK reads '" .. c.NICK.Text .. "'") end },
  { "a click on the dialog's nick box gives it the keys; typing fills it",
    function() click("NICK"); type_("bob") end,
    function(want) want(holder() == "NICK", "the keys are on " .. holder())
                   want(c.NICK.Text:sub(-3) == "bob", "NICK reads '" .. c.NICK.Text .. "'") end },
  { "Close ends the dialog and gives the keys back to the chat",
    function() click("CLOSE"); type_("yo") end,
    function(want, before) want(heardAny("CLOSE:click") and not d:IsHaveDoModal(), "the dialog is still modal")
                           want(holder() == "CHAT", "the keys are on " .. holder())
                           want(c.CHAT.Text == before .. "yo", "CHAT went from '" .. before .. "' to '" .. c.CHAT.Text .. "'") end,
    keep = function() return c.CHAT.Text end },
  { "Enter in the chat box sends the line to the log and hides the chat, typing nothing",
    function() click("CHAT"); key("Return") end,
    function(want, before) want(sent[#sent] == before, "sent '" .. tostring(sent[#sent]) .. "', not '" .. before .. "'")
                           want(not c.CHATP:IsVisible(), "the chat line still shows")
                           want(c.CHAT.Text == "", "the emptied chat box reads '" .. c.CHAT.Text .. "'") end,
    keep = function() return c.CHAT.Text end },
  { "a key with the chat hidden reaches the desktop",
    function() key("w") end,
    function(want, before) want(heardAny("DESK:key 87"), "the desktop never heard w (keys on " .. holder() .. ")")
                           want(c.CHAT.Text == before, "the hidden chat box typed: '" .. c.CHAT.Text .. "'") end,
    keep = function() return c.CHAT.Text end },
  { "a wheel notch towards the player over the bag scrolls it down a step of 20",
    function() wheel("ITEM2", 5) end,
    function(want, before) want(math.abs(top("BAG") - (before - 20)) < 0.01, "the bag's rows went from " .. before .. " to " .. top("BAG")) end,
    keep = function() return top("BAG") end },
  { "a wheel notch over the room tree scrolls it a step",
    function() wheel("ROOMS", 5) end,
    function(want, before) local step = c.ROOMS:GetInnerVScrollBar().SmallChange
                           want(step > 0 and math.abs(top("ROOMS") - (before - step)) < 0.01, "the tree's rows went from " .. before .. " to " .. top("ROOMS")) end,
    keep = function() return top("ROOMS") end },
  { "a wheel notch away from the player over the chat's log scrolls back a step",
    function() wheel("LOG", 4) end,
    function(want, before) local step = c.LOG:GetInnerVScrollBar().SmallChange
                           want(step > 0 and c.LOG.VScrollPos == before - step, "the log went from " .. before .. " to " .. c.LOG.VScrollPos) end,
    keep = function() return c.LOG.VScrollPos end },
  { "the greyed slot, pressed and dragged onto the bag, hears no press and starts no drag",
    function() dragOnto("GREY", "BAG") end,
    function(want) want(not heardAny("GREY:down"), "GREY heard MouseDown")
                   want(not heardAny("DESK:drag GREY"), "a drag started from GREY") end },
  { "the gem, dragged onto the bag, drops there",
    function() dragOnto("GEM", "BAG") end,
    function(want) want(heardAny("DESK:drag GEM"), "no drag started from GEM")
                   want(heardAny("DESK:drop GEM on BAG"), "GEM was not dropped on BAG") end },
  { "the friends list flung with the finger glides on after the lift",
    function() swipe(0) end,
    function(want) want(Glided() > 40, string.format("it glided %.1f px", Glided())) end,
    until_ = function() return Resting() end },
  { "the friends list dragged, then held still half a second, stays where the finger lifted",
    function() swipe(0.5) end,
    function(want) want(math.abs(Glided()) < 1, string.format("it glided %.1f px", Glided())) end,
    until_ = function() return Resting() end },
}

-- Frames a step's input takes to reach the game once xdotool returned (its events are queued by then),
-- and the most a step may wait for what it waits for, in seconds of the wall clock: a gesture played in
-- the background (the finger's swipes) ends when a busy machine gets to it, in many frames or few.
local SETTLE, LIMIT = 4, 40
local frames, at, started, startedAt, before = 0, 1, nil, nil, nil
local wrongs = 0

local function Check(step)
  local wrong = {}
  local ok, err = pcall(step[3], function(condition, what) if not condition then wrong[#wrong + 1] = what end end, before)
  if not ok then wrong[#wrong + 1] = tostring(err) end
  if #wrong == 0 then
    print("PLAY ok: " .. step[1])
  else
    wrongs = wrongs + 1
    print("PLAY WRONG: " .. step[1] .. ": " .. table.concat(wrong, "; ") .. " [heard " .. table.concat(heard, ", ") .. "]")
  end
end

function Frame(_, dt)
  frames = frames + 1
  ui:Update(dt)
  if frames == 2 then
    local pid = io.open("/proc/self/stat"):read("*l"):match("^(%d+)")
    local found = io.popen("xdotool search --sync --onlyvisible --pid " .. pid .. " | head -1")
    win = found:read("*l")
    found:close()
    xdotool("windowfocus --sync " .. win)
    Setup()
    return
  end
  if frames < 5 then return end
  local step = STEPS[at]
  if not step then
    print(string.format("PLAY done: %d steps, %d wrong", #STEPS, wrongs))
    app:Terminate()
    return
  end
  if not started then
    heard = {}
    before = step.keep and step.keep()
    local ok, err = pcall(step[2])
    if not ok then print("PLAY WRONG: " .. step[1] .. ": " .. tostring(err)) end
    started, startedAt = frames, app:GetOSTime()
    return
  end
  local waited = frames - started
  local inTime = app:GetOSTime() - startedAt < LIMIT * 1e6
  if waited < SETTLE or (step.until_ and not step.until_() and inTime) then return end
  Check(step)
  at, started = at + 1, nil
end

function Render() ui:Render() end
-- The left button is touch 0, which the game hands to the user interface.
function TouchBegan(_, t, e) return ui:TouchBegan(t, e) end
function TouchMoved(_, t, e) return ui:TouchMoved(t, e) end
function TouchEnded(_, t, e)
  if c.FRIENDS then lift = c.FRIENDS.VScrollPos end
  return ui:TouchEnded(t, e)
end

function Init()
  local s = app:CreateScriptRenderStep("play")
  s:SetUpdateFunc(nil, "Frame")
  s:SetRenderFunc(nil, "Render")
  s:SetTouchBeganFunc(nil, "TouchBegan")
  s:SetTouchMovedFunc(nil, "TouchMoved")
  s:SetTouchEndedFunc(nil, "TouchEnded")
end
