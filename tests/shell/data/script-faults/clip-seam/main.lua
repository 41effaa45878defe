-- Scissor rounding: two clipping panels
-- that meet at a half-pixel edge. 40 columns; in each a clipping panel A (y 50 .. 100.5) over a
-- clipping panel B (y 100.5 .. 100.5 + 5.3*j). A holds a red panel and B a green one, each crossing
-- the shared edge (one corner inside its holder, so no build culls it): only the scissor cuts them there. The desktop is the window's size (no scaling).
-- Sound: in every column red meets green with no row of the background between them (no seam).
-- It prints "ready" once the picture stands; EDGE=100.5 (default) sets the shared edge, and
-- HORIZONTAL=1 turns the columns into rows (the panels then meet at x = EDGE).
local UI, APP = nil, function() return AppFramework.Instance() end
local function out(s) io.write(s, "\n"); io.flush() end
local function make(kind) local c = UI:CreateControl(kind); c:IncRefCount(); return c end
local function place(p, c, x, y, w, h)
  c:SetSize(w, h); c.Horizontal = 1; c.Vertical = 16; c.Margin = Rect(x, y, 0, 0)
  p:AddChild(c)
end
local frames = 0
function Frame() frames = frames + 1; UI:Update(0.016); if frames == 30 then out("ready") end end
function Draw() UI:Render() end
function Init()
  UI = UISystem.Instance()
  local w, h = APP().ScreenWidth, APP().ScreenHeight
  out("window " .. w .. "x" .. h)
  local d = make("Desktop"); d:SetSize(w, h); UI:AddDesktop(d); UI:SwitchToDesktop(d)
  local e = tonumber(os.getenv("EDGE") or "100.5")
  local rows = os.getenv("HORIZONTAL") == "1"
  for j = 1, 40 do
    local x = 10 + 19 * (j - 1)
    if rows then
      local y = 10 + 12 * (j - 1)
      local a = make("Panel"); a.Clip = true; place(d, a, 50, y, e - 50, 10)
      local red = make("Panel"); place(a, red, 0, 0, 300, 10); red:SetPropertyValue("Background", "GlimmetSystem.Red")
      local b = make("Panel"); b.Clip = true; place(d, b, e, y, 5.3 * j, 10)
      local green = make("Panel"); place(b, green, -3, 0, 5.3 * j + 2, 10); green:SetPropertyValue("Background", "GlimmetSystem.Green")
    else
      local a = make("Panel"); a.Clip = true; place(d, a, x, 50, 15, e - 50)
      local red = make("Panel"); place(a, red, 0, 0, 15, 300); red:SetPropertyValue("Background", "GlimmetSystem.Red")
      local b = make("Panel"); b.Clip = true; place(d, b, x, e, 15, 5.3 * j)
      local green = make("Panel"); place(b, green, 0, -3, 15, 5.3 * j + 2); green:SetPropertyValue("Background", "GlimmetSystem.Green")
    end
  end
  pcall(function() d:ForceLayout() end)
  local step = APP():CreateScriptRenderStep('s')
  step:SetUpdateFunc(nil, 'Frame'); step:SetRenderFunc(nil, 'Draw')
end
