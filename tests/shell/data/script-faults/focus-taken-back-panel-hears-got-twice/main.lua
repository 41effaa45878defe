-- A LostFocus handler that takes the focus back makes the panel around it hear GotFocus twice.
-- Button A inside panel P has the pointer focus; a press on button O
-- outside P (REPRO_BY=script: a script's move to O); A's LostFocus handler takes the focus back
-- (d.FocusControl = A, once). Today: A hears Lost then Got (paired), but P, which heard GotFocus with A and never
-- a LostFocus since, hears GotFocus again: two Gots in a row ("P:Got" after no "P:Lost").
-- REPRO_BACK=inside: A's handler sends the focus to button B inside P instead: the same (A:Lost B:Got P:Got).
-- Release client, press and script: "events A:Lost A:Got P:Got". REPRO_BACK=none (the handler does nothing):
-- "A:Lost P:Lost O:Got", paired.
-- Sound (focus events pair up however handlers pass the focus on): a control hears LostFocus
-- before another GotFocus; P either hears nothing (it kept the focus route) or Lost then Got.
-- Prints "REPRO survived" or "REPRO FAILED: ...".
local ui = UISystem.Instance()
local app = AppFramework.Instance()
local function say(s) io.stderr:write(s, "\n") end
local press = os.getenv("REPRO_BY") ~= "script"
local d, a, b, log, taken = nil, nil, nil, {}, false
function OnGot(args) log[#log + 1] = args.m_pControl.Name .. ":Got" end
function OnLost(args) log[#log + 1] = args.m_pControl.Name .. ":Lost" end
function TakeBack() if os.getenv("REPRO_BACK") == "none" then return end; if not taken then taken = true; d.FocusControl = (os.getenv("REPRO_BACK") == "inside") and b or a end end
function Run()
  local ok, err = pcall(function()
    d = ui:CreateControl("Desktop"); d:SetSize(960, 640); ui:AddDesktop(d); ui:SwitchToDesktop(d)
    local function place(t, name, y, parent)
      t.Name = name; t:SetSize(300, 30); t.Horizontal = 1; t.Vertical = 16; t.Margin = Rect(100, y, 0, 0)
      parent:AddChild(t)
      t:SubscribeScriptedEvent("UIControl::GotFocusEvent", "OnGot")
      t:SubscribeScriptedEvent("UIControl::LostFocusEvent", "OnLost")
      return t
    end
    local p = place(ui:CreateControl("Panel"), "P", 100, d); p:SetSize(300, 80)
    a = place(ui:CreateControl("Button"), "A", 0, p)
    b = place(ui:CreateControl("Button"), "B", 40, p)
    local o = place(ui:CreateControl("Button"), "O", 300, d)
    ui:Update(0)
    d.FocusControl = a
    a:SubscribeScriptedEvent("UIControl::LostFocusEvent", "TakeBack")
    log = {}
    if press then
      d:HandleMouseMove(150 * app.ScreenWidth / 960, 315 * app.ScreenHeight / 640); d:HandleMouseDown(0); d:HandleMouseUp(0)
    else
      d.FocusControl = o
    end
    ui:Update(0.016)
    local h = d.FocusControl and d.FocusControl.Name or "nil"
    say(string.format("REPRO focus on %s; events %s", h, table.concat(log, " ")))
    -- each control's own events alternate, starting from what it held before (A and P held the focus)
    local last, faults = { A = "Got", P = "Got" }, {}
    for _, e in ipairs(log) do
      local n, w = e:match("^(%w+):(%w+)$")
      if last[n] == w then faults[#faults + 1] = n .. " heard " .. w .. " twice in a row" end
      last[n] = w
    end
    say(#faults == 0 and "REPRO survived" or ("REPRO FAILED: " .. table.concat(faults, "; ")))
  end)
  if not ok then say("REPRO FAILED: " .. tostring(err):sub(1, 300)) end
  app:Terminate()
end
local frames = 0
function Step() frames = frames + 1; if frames == 3 then Run() end end
function Init() app:CreateScriptRenderStep("s"):SetUpdateFunc(nil, "Step") end
