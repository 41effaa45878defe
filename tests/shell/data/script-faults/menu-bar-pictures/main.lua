-- Pictures: a menu bar moved to another desktop while a header's sub-menu is open, and a bar in a clipping panel.
-- Two bars are drawn on the new desktop: A (moved, header H1's sub-menu was open)
-- and B (never opened). Sound behaviour: both rows read H1 H2 H3 H4. MODE=stay keeps the bar on
-- the first desktop (the control picture). MODE=clip puts bar A in a clipping panel 130 wide and
-- opens H1 there (sound: AH3 and AH4 stay clipped away); MODE=clipclosed the same without opening. The
-- client test takes the picture once the game logs "ready".
local UI, APP = nil, function() return AppFramework.Instance() end
local function out(s) io.write(s, "\n"); io.flush() end
local function make(kind) local c = UI:CreateControl(kind); c:IncRefCount(); return c end
local function sized(kind, w, h) local c = make(kind); c:SetSize(w, h); return c end
local function settle(d) pcall(function() d:ForceLayout() end); UI:Update(0); UI:Update(0) end
local function place(d, c, x, y, w, h)
  c:SetSize(w, h); c.Horizontal = 1; c.Vertical = 16; c.Margin = Rect(x, y, 0, 0)
  d:AddChild(c); pcall(function() c:ForceLayout() end); settle(d)
end
local function bar4(d, x, y, tag)
  local bar = make("Menu"); local hs = {}
  for i = 1, 4 do
    hs[i] = sized("MenuItem", 56, 20); hs[i].Text = tag .. "H" .. i
    hs[i]:SetPropertyValue("NormalBrush", "GlimmetSystem.SteelBlue")
    bar:AddChild(hs[i]); local sub = sized("MenuItem", 80, 20); sub.Text = "S" .. i; sub:SetPropertyValue("NormalBrush", "GlimmetSystem.DimGray"); hs[i]:AddChild(sub)
  end
  place(d, bar, x, y, 300, 30)
  return bar, hs
end
local frames = 0
function Frame()
  frames = frames + 1
  UI:Update(0.016)
  if frames == 30 then out("ready") end
end
function Draw() UI:Render() end
function Init()
  UI = UISystem.Instance()
  local font = UI:CreateFreeTypeFont("RvSans", "DejaVuSans.ttf", 0, true, 16)
  pcall(function() font:Load() end)
  UI:SetDefaultFont(font)
  local first = make("Desktop"); first:SetSize(960, 640); UI:AddDesktop(first); UI:SwitchToDesktop(first)
  local second = make("Desktop"); second:SetSize(960, 640); UI:AddDesktop(second)
  local holder, inPanel = first, os.getenv("MODE") == "clip" or os.getenv("MODE") == "clipclosed"
  if inPanel then
    -- The bar in a clipping panel 130 wide: H3 and H4 lie outside it.
    holder = make("Panel"); holder.Clip = true; place(first, holder, 20, 20, 130, 30)
  end
  local bar, h = bar4(holder, inPanel and 0 or 20, inPanel and 0 or 20, "A")
  if os.getenv("MODE") == "clipclosed" then
    APP():CreateScriptRenderStep('s'):SetUpdateFunc(nil, 'Frame')
    local step = APP():CreateScriptRenderStep('s2'); step:SetRenderFunc(nil, 'Draw')
    return
  end
  -- Open H1's sub-menu by a click, as a player would.
  local t = h[1]:GetAbsTranslate()
  first:HandleMouseMove((t.x + 5) * APP().ScreenWidth / 960, (t.y + 5) * APP().ScreenHeight / 640)
  first:HandleMouseDown(0); first:HandleMouseUp(0); settle(first)
  out("H1 sub-menu open: " .. tostring(h[1]:GetInnerStackPanel().Visibility == Visibility.Visible))
  if os.getenv("MODE") ~= "stay" and os.getenv("MODE") ~= "clip" then
    -- A scene change: the bar goes to the next scene's desktop.
    first:RemoveChild(bar)
    bar.Margin = Rect(20, 20, 0, 0); second:AddChild(bar)
    UI:SwitchToDesktop(second)
    bar4(second, 20, 120, "B")
    settle(second)
  else
    bar4(first, 20, 120, "B")
  end
  local step = APP():CreateScriptRenderStep('s')
  step:SetUpdateFunc(nil, 'Frame'); step:SetRenderFunc(nil, 'Draw')
end
