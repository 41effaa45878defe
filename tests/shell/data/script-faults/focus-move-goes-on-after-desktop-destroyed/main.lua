-- A handler that destroys the desktop while a focus move, a press or a key is under way. Text boxes A
-- and B sit in panel P on desktop D; A has the focus and the keys.
--   REPRO_BY=script (default): a script sets D.FocusControl = B; A's LostFocus handler destroys D
--     (a form that closes its screen when its first field is left).
--   REPRO_BY=press: the player presses B (through the desktop's input entry); B's PreviewMouseDown
--     handler destroys D (REPRO_AT=lost: A's LostFocus handler does).
--   REPRO_BY=key: the player presses Tab; D's PreviewKeyDown handler moves the focus to B and P's
--     PreviewKeyDown handler then destroys D.
-- Seen today: the move, the press or the key goes on with the controls of the destroyed desktop: B,
-- P and D hear GotFocus (P and D a second time with no LostFocus between), B hears
-- GotKeyboardFocus; the press goes on to B's GotMouseCapture and MouseDown; the key goes on to A's
-- PreviewKeyDown and KeyDown. The desktop's draw and RouteKey's start already stop once
-- a handler destroyed their desktop.
-- Sound: once a handler destroyed the desktop, its entry stops: no control of it hears any further
-- focus, key or mouse event of that move, press or key.
-- Prints "REPRO survived" or "REPRO FAILED: <event trace>".
local ui = UISystem.Instance()
local app = AppFramework.Instance()
local function say(s) io.stderr:write(s, "\n") end
local by = os.getenv("REPRO_BY") or "script"
local at = os.getenv("REPRO_AT") or "preview"
local d, p, a, b, log, faults, gone = nil, nil, nil, nil, {}, {}, false
local function note(args, ev)
  local ok, name = pcall(function() return args.m_pControl.Name end)
  name = ok and name or "?"
  log[#log + 1] = name .. ":" .. ev
  if gone then faults[#faults + 1] = name .. " heard " .. ev .. " after its desktop was destroyed" end
end
for _, ev in ipairs({ "GotFocus", "LostFocus", "GotKeyboardFocus", "LostKeyboardFocus", "PreviewMouseDown", "GotMouseCapture",
  "MouseDown", "MouseUp", "MouseClick", "LostMouseCapture", "PreviewKeyDown", "KeyDown", "PreviewGotKeyboardFocus" }) do
  _G["On" .. ev] = function(args) note(args, ev) end
end
local function destroy()
  if gone then return end
  gone = true
  log[#log + 1] = "[destroy D]"
  ui:DestroyControl(d)
end
function Tab() if not gone and (not d.FocusControl or d.FocusControl.Name ~= "B") then log[#log + 1] = "[Tab: FocusControl=B]"; d.FocusControl = b end end
function Kill() destroy() end
local function listen(c)
  for _, ev in ipairs({ "GotFocus", "LostFocus", "GotKeyboardFocus", "LostKeyboardFocus", "PreviewMouseDown", "GotMouseCapture",
    "MouseDown", "MouseUp", "MouseClick", "LostMouseCapture", "PreviewKeyDown", "KeyDown", "PreviewGotKeyboardFocus" }) do
    c:SubscribeScriptedEvent("UIControl::" .. ev .. "Event", "On" .. ev)
  end
end
local function place(kind, name, x, y, w, h, parent)
  local t = ui:CreateControl(kind); t.Name = name; t:SetSize(w, h); t.Horizontal = 1; t.Vertical = 16
  t.Margin = Rect(x, y, 0, 0); parent:AddChild(t); listen(t)
  return t
end
local function setup()
  d = ui:CreateControl("Desktop"); d:SetSize(960, 640); d.Name = "D"; ui:AddDesktop(d); ui:SwitchToDesktop(d); listen(d)
  p = place("Panel", "P", 100, 100, 400, 200, d)
  a = place("TextBox", "A", 10, 10, 300, 30, p)
  b = place("TextBox", "B", 10, 60, 300, 30, p)
  ui:Update(0)
  d.FocusControl = a
  log = {}
  if by == "script" or (by == "press" and at == "lost") then a:SubscribeScriptedEvent("UIControl::LostFocusEvent", "Kill")
  elseif by == "press" then b:SubscribeScriptedEvent("UIControl::PreviewMouseDownEvent", "Kill")
  else d:SubscribeScriptedEvent("UIControl::PreviewKeyDownEvent", "Tab"); p:SubscribeScriptedEvent("UIControl::PreviewKeyDownEvent", "Kill") end
end
local function finish()
  say(string.format("REPRO events %s", table.concat(log, " ")))
  say(#faults == 0 and "REPRO survived" or ("REPRO FAILED: " .. table.concat(faults, "; ") .. " | " .. table.concat(log, " ")))
  app:Terminate()
end
local frames = 0
function Step()
  frames = frames + 1
  local ok, err = pcall(function()
    if frames == 3 then
      setup()
      if by == "script" then log[#log + 1] = "[FocusControl=B]"; d.FocusControl = b
      elseif by == "press" then d:HandleMouseMove(260 * app.ScreenWidth / 960, 175 * app.ScreenHeight / 640); d:HandleMouseDown(0)
      else d:HandleKeyDown(15, 9) end
    elseif frames == 4 then ui:Update(0.016)
    elseif frames == 6 then finish() end
  end)
  if not ok then say("REPRO FAILED: " .. tostring(err):sub(1, 300)); app:Terminate() end
end
function Init() app:CreateScriptRenderStep("s"):SetUpdateFunc(nil, "Step") end
