-- Got handlers that pass the focus round for ever are not stopped by the 16-move bound. Text boxes
-- A and B sit on the desktop; nothing has the focus. A script sets FocusControl = A
-- (REPRO_BY=press: the player clicks A). REPRO_MODE=ping (default): A's GotFocus handler sets
-- FocusControl = B and B's sets it back to A (two fields that each hand the focus to the other).
-- REPRO_MODE=self: A's GotFocus handler sets FocusControl = A (a field that makes sure it has the
-- focus): the move to the control that already holds the focus starts again.
-- REPRO_MODE=keys: the same ping with GotKeyboardFocus and KeyFocusControl.
-- Sound: past 16 nested moves the move is a script error naming the loop ("focus
-- handlers pass the focus or the keys round without end"), as it is when lost handlers loop.
-- Seen today: the handlers run about a hundred times and the move ends in Lua's
-- "C stack overflow"; the 16-move count covers only moves made while a lost event runs.
-- Prints "REPRO survived" or "REPRO FAILED: ...".
local ui = UISystem.Instance()
local app = AppFramework.Instance()
local function say(s) io.stderr:write(s, "\n") end
local by = os.getenv("REPRO_BY") or "script"
local mode = os.getenv("REPRO_MODE") or "ping"
local d, a, b, runs = nil, nil, nil, 0
local function move(to) if mode == "keys" then d.KeyFocusControl = to else d.FocusControl = to end end
function FromA() runs = runs + 1; move(mode == "self" and a or b) end
function FromB() runs = runs + 1; move(a) end
local function box(name, y)
  local t = ui:CreateControl("TextBox"); t.Name = name; t:SetSize(300, 30); t.Horizontal = 1; t.Vertical = 16
  t.Margin = Rect(100, y, 0, 0); d:AddChild(t); return t
end
function Run()
  d = ui:CreateControl("Desktop"); d:SetSize(960, 640); d.Name = "desktop"; ui:AddDesktop(d); ui:SwitchToDesktop(d)
  a, b = box("A", 100), box("B", 200)
  ui:Update(0)
  local ev = mode == "keys" and "UIControl::GotKeyboardFocusEvent" or "UIControl::GotFocusEvent"
  a:SubscribeScriptedEvent(ev, "FromA")
  if mode ~= "self" then b:SubscribeScriptedEvent(ev, "FromB") end
  local ok, err = pcall(function()
    if by == "press" then
      d:HandleMouseMove(250 * app.ScreenWidth / 960, 115 * app.ScreenHeight / 640); d:HandleMouseDown(0); d:HandleMouseUp(0)
    else move(a) end
  end)
  local text = tostring(err)
  local what = ok and "no error" or (text:find("without end") and "the loop error" or (text:find("C stack overflow") and "C stack overflow" or text:sub(1, 120)))
  say(string.format("REPRO handlers ran %d times; the move ended with %s", runs, what))
  if not ok and text:find("without end") and runs <= 20 then say("REPRO survived")
  else say(string.format("REPRO FAILED: handlers ran %d times, the move ended with %s", runs, what)) end
  app:Terminate()
end
local frames = 0
function Step() frames = frames + 1; if frames == 3 then Run() end end
function Init() app:CreateScriptRenderStep("s"):SetUpdateFunc(nil, "Step") end
