-- Tabs and scrolled viewports ("TabControl", "TabPage", "ScrollablePanel",
-- "TouchScrollPanel"): two tabs. "Clicks" logs every click, on the scene or
-- on its button, as a line in a clipped panel that the wheel and its scroll
-- bar move through. "Drag" holds a column of coloured rows the player drags
-- with the mouse as with a finger: let go while moving and it glides on,
-- pull it past either end and it springs back.
local clicksSeen = 0   -- Hello.clicks already logged
local log = nil        -- the "Clicks" page's scrolled panel
local lines = 0
local pinEnd = 0       -- frames left to keep the newest line in view
local rowHeight = 30
local headerBrushes = {
  UnCheckedBrush = "GlimmetSystem.SteelBlue",
  CoverBrush = "GlimmetSystem.CornflowerBlue",
  CheckedBrush = "GlimmetSystem.Goldenrod",
}

local function AddLine(text)
  local ui = UISystem.Instance()
  lines = lines + 1
  local line = ui:CreateControl("Label")
  line:SetSize(560, rowHeight)
  line.Margin = Rect(8, (lines - 1) * rowHeight, 0, 0)
  line.Text = lines .. ". " .. text
  line.TextAlignStyle = TextFormat.MiddleLeft
  line.Pick = false
  log:AddChild(line)
  -- The newest line in view: the bar at its end once the panel arranged
  -- the line in (at the user interface's next update).
  pinEnd = 2
end

local function MakePage(ui, tabs, name, text)
  local page = TabPage(ui:CreateControl("TabPage"))
  page.Name = name
  page.TabItemText = text
  page:SetSize(640, 440)
  page.Margin = Rect(0, 48, 0, 0)
  page:SetPropertyValue("Background", "GlimmetSystem.DarkSlateGray")
  local header = page.TabItem
  header:SetSize(140, 40)
  header.TextAlignStyle = TextFormat.MiddleCenter
  for property, brush in pairs(headerBrushes) do header:SetPropertyValue(property, brush) end
  tabs:AddChild(page)
  return page
end

local function BuildClicks(ui, page)
  page:AddChild(Showcase.Label("Every click, on the scene or here, adds a line: wheel or bar through them.",
                               16, 8, 600))
  log = ScrollablePanel(ui:CreateControl("ScrollablePanel"))
  log.Name = "Click log"
  log:SetSize(600, 300)
  log.Margin = Rect(16, 48, 0, 0)
  log.Clip = true
  log.CanHScroll = false
  log:SetPropertyValue("Background", "GlimmetSystem.Black")
  local bar = log:GetInnerVScrollBar()
  bar:SetSize(24, 300)
  bar:SetPropertyValue("Background", "GlimmetSystem.DimGray")
  Showcase.Brushes(bar:GetInnerBar(), "GlimmetSystem.Goldenrod", "GlimmetSystem.Gold", "GlimmetSystem.DarkGoldenrod")
  for _, part in ipairs({ bar:GetInnerUpButton(), bar:GetInnerDownButton() }) do
    part:SetSize(24, 24)
    Showcase.Brushes(part, "GlimmetSystem.SteelBlue", "GlimmetSystem.CornflowerBlue", "GlimmetSystem.Navy")
  end
  page:AddChild(log)

  local button = ui:CreateControl("Button")
  button:SetSize(200, 44)
  button.Margin = Rect(16, 364, 0, 0)
  button.Text = "Log a click"
  button.TextAlignStyle = TextFormat.MiddleCenter
  Showcase.Brushes(button, "GlimmetSystem.SeaGreen", "GlimmetSystem.MediumSeaGreen", "GlimmetSystem.DarkGreen")
  button:SubscribeScriptedEvent("Button::ClickEvent", Showcase.On(function(args)
    AddLine("the button")
  end))
  page:AddChild(button)
  for i = 1, 12 do AddLine("a click before you came (" .. i .. ")") end
end

local function BuildDrag(ui, page)
  page:AddChild(Showcase.Label("Drag the rows, locked ones too, or turn the wheel: let go while moving and they glide.",
                               16, 8, 640))
  local touch = TouchScrollPanel(ui:CreateControl("TouchScrollPanel"))
  touch.Name = "Drag rows"
  touch:SetSize(400, 360)
  touch.Margin = Rect(16, 48, 0, 0)
  touch.Clip = true
  touch:SetPropertyValue("Background", "GlimmetSystem.Black")
  -- A thin bar along the right edge shows where the rows stand; it takes no
  -- input.
  local bar = touch:GetInnerVScrollBar()
  bar:SetSize(8, 360)
  bar:SetPropertyValue("Background", "GlimmetSystem.DimGray")
  -- The bar takes no input, but the pointer still passes over it.
  Showcase.Brushes(bar:GetInnerBar(), "GlimmetSystem.Goldenrod", "GlimmetSystem.Goldenrod", "GlimmetSystem.Goldenrod")
  for _, part in ipairs({ bar:GetInnerUpButton(), bar:GetInnerDownButton() }) do part:SetSize(8, 0) end
  local shades = { "GlimmetSystem.Crimson", "GlimmetSystem.DarkOrange", "GlimmetSystem.Gold",
                   "GlimmetSystem.SeaGreen", "GlimmetSystem.SteelBlue", "GlimmetSystem.SlateBlue" }
  for i = 1, 40 do
    local row = ui:CreateControl("Label")
    row:SetSize(380, 44)
    row.Margin = Rect(10, (i - 1) * 50, 0, 0)
    row.TextAlignStyle = TextFormat.MiddleCenter
    if i % 5 == 0 then
      -- A locked row takes no press itself: a drag or a notch that starts
      -- on it scrolls the panel around it all the same.
      row.Name = "Locked row " .. i
      row.Text = "Row " .. i .. " (locked)"
      row.Enable = false
      row:SetPropertyValue("Background", "GlimmetSystem.DimGray")
    else
      row.Text = "Row " .. i
      row:SetPropertyValue("Background", shades[(i - 1) % #shades + 1])
      row.Pick = false
    end
    touch:AddChild(row)
  end
  page:AddChild(touch)
end

Showcase.Add{
  name = "Tabs",
  build = function(page)
    local ui = UISystem.Instance()
    local tabs = TabControl(ui:CreateControl("TabControl"))
    tabs.Name = "Tabs"
    tabs:SetSize(640, 488)
    tabs.Margin = Rect(40, 60, 0, 0)
    local header = tabs:GetInnerStackPanel()
    header.Space = 6
    BuildClicks(ui, MakePage(ui, tabs, "Clicks page", "Clicks"))
    BuildDrag(ui, MakePage(ui, tabs, "Drag page", "Drag"))
    page:AddChild(tabs)
    tabs.ActiveTabPageIndex = 0
    clicksSeen = Hello.clicks
  end,
  update = function(page, dt)
    while clicksSeen < Hello.clicks do
      clicksSeen = clicksSeen + 1
      AddLine("the scene, click " .. clicksSeen)
    end
    if pinEnd > 0 then
      pinEnd = pinEnd - 1
      local bar = log:GetInnerVScrollBar()
      bar.Value = bar.Maximum
    end
  end,
}
