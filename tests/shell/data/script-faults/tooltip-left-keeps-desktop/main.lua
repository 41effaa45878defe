-- Reproducer (random and hostile script calls): a desktop whose own tooltip (a NormalTooltip or
-- Tooltip the game made, given a UID and set as desktop.DefaultToolTip) showed over a button and
-- then closed because the pointer left was never freed: after UISystem:DestroyAllControl and a
-- full collection, AppFramework:GetTotalControlCount still counted its controls, round after
-- round. With the ASan+UBSan client the live count after each 10 rounds went 1, 61, 121, 181,
-- 241 (NormalTooltip, 6 controls a round) and 1, 51, 101, 151, 201 (Tooltip). It stayed at 1
-- when the pointer never left, when it never came, and with the desktop's SimpleTooltip
-- (ToolTipText). The Release client grew the same way: a leak without bound. The pointer that
-- left the button lay over the bare desktop, which then showed its default tooltip for itself;
-- the tooltip held its target (the desktop) by count while the desktop held the tooltip (its
-- child and its default tooltip), so neither ever went.
-- Sound behaviour: "REPRO survived", exit status 0, and the count back at its start each round
-- (no "REPRO leak" line; "REPRO rounds above the start: 0"). REPRO_KIND (NormalTooltip or
-- Tooltip), REPRO_ROUNDS (20).
local function say(...) local t = {} for i = 1, select("#", ...) do t[#t + 1] = tostring((select(i, ...))) end io.stderr:write("REPRO ", table.concat(t, " "), "\n") end
local app = AppFramework.Instance()
local ui = UISystem.Instance()
local kind = os.getenv("REPRO_KIND") or "NormalTooltip"
local rounds = tonumber(os.getenv("REPRO_ROUNDS") or "20")
local round, f, first, above = 0, 0, nil, 0
local function screen(d, x, y) return x * app.ScreenWidth / d.Width, y * app.ScreenHeight / d.Height end
function Step()
  f = f + 1
  local phase = f % 12
  if phase == 1 then
    ui:DestroyAllControl(); collectgarbage("collect")
    local n = app:GetTotalControlCount()
    first = first or n
    if n > first then above = above + 1 end
    say("round " .. round .. ": live controls " .. n)
    if round >= rounds then
      if n > first then say("leak: " .. (n - first) .. " controls kept after " .. rounds .. " rounds") end
      say("rounds above the start: " .. above)
      say("survived"); app:Terminate(); return
    end
    round = round + 1
    local d = ui:CreateControl("Desktop"); d:SetSize(960, 640); ui:AddDesktop(d); ui:SwitchToDesktop(d)
    local b = ui:CreateControl("Button"); b:SetSize(120, 40); b:SetTranslate(200, 200); d:AddChild(b)
    local t = ui:CreateControl(kind); t.UID = "shop.tip"; t.HoverTime = 0.01
    b.ToolTip = t.UID
    d.DefaultToolTip = t
    d.IsShowTooltip = true
    d:HandleMouseMove(screen(d, 250, 220))          -- over the button: the tooltip shows
  elseif phase == 10 then
    local d = ui:GetActiveDesktop()
    d:HandleMouseMove(screen(d, 600, 500))          -- away: it closes
  end
end
function Init()
  local s = app:CreateScriptRenderStep("rounds")
  s:SetUpdateFunc(nil, "Step")
end
