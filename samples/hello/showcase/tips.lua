-- Tooltips ("NormalTooltip", "SimpleTooltip"): point at a button (or touch
-- it) and, a moment later, its tooltip fades in beside it; it stays until
-- the pointer leaves the button. Three buttons share one NormalTooltip that
-- a script fills from the button it describes (a title, a few lines broken
-- at its width and, for the sky, a swatch of the colour the next click
-- paints); the fourth shows its own tooltip text in the desktop's
-- SimpleTooltip.

-- The shared tooltip (the page keeps it, the desktop shows it) and the
-- swatch's brush.
local rows, swatch

local function Colour(r, g, b)
  return QuadColor(Color(r, g, b, 255))
end

-- What each button's tooltip says, by the button's name: one row a line
-- (a row breaks where MaxWidth ends, word or no word).
local texts = {
  Sun = {"The sun in the corner of the strip:", "a click on it turns the page."},
  Sky = {"A click anywhere on the sky", "paints it the next colour:"},
  Sound = {"Every click on the sky", "plays a short sound."},
}

local function Button(page, name, left, top)
  local button = UISystem.Instance():CreateControl("Button")
  button.Name = name
  button:SetSize(140, 40)
  button.Margin = Rect(left, top, 0, 0)
  button.TextAlignStyle = TextFormat.MiddleCenter
  button.Text = name
  Showcase.Brushes(button, "GlimmetSystem.SteelBlue", "GlimmetSystem.CornflowerBlue", "GlimmetSystem.Navy")
  page:AddChild(button)
  return button
end

-- Which side of its button the tooltip docks on.
local docks = {Sun = DockType.Bottom, Sky = DockType.Right, Sound = DockType.Top}

-- Just before the tooltip shows: it is filled and docked for its button.
local function Fill(args)
  local target = rows.TargetControl
  if not target then return end
  rows.DockType = docks[target.Name] or DockType.Bottom
  rows:Clear()
  rows:AddText(target.Name, Colour(255, 215, 0), nil)
  for _, line in ipairs(texts[target.Name] or {}) do rows:AddText(line, Colour(255, 255, 255), nil) end
  if target.Name == "Sky" then
    local c = Hello.colours[Hello.current % #Hello.colours + 1]
    swatch.Color = Colour(c[1], c[2], c[3])
    rows:AppendBrush(swatch, 24, 14)
  end
end

Showcase.Add{
  name = "Tips",
  build = function(page)
    local ui = UISystem.Instance()
    page:AddChild(Showcase.Label("Point at a button: its tooltip fades in beside it.", 120, 80, 720))
    Hello.desktop.IsShowTooltip = true
    ui:CreateResourceGroup("Tips")
    swatch = ui:CreateSolidColorBrush("Tips", "Next sky", Colour(255, 255, 255))

    rows = ui:CreateControl("NormalTooltip")
    rows.UID = "Tips.rows"
    rows.Name = "Tip rows"
    rows.MaxWidth = 300
    rows.LineSpace = 4
    rows.Border = Rect(8, 6, 8, 6)
    rows.HoverTime = 0.4
    rows.FadeTime = 0.3
    rows.Alignment = Alignment.Center
    rows:SetPropertyValue("Background", "GlimmetSystem.DarkSlateGray")
    rows:SubscribeScriptedEvent("Tooltip::FillDataEvent", Showcase.On(Fill))

    for i, name in ipairs({"Sun", "Sky", "Sound"}) do
      Button(page, name, 120 + (i - 1) * 180, 200).ToolTip = rows.UID
    end

    local plain = Button(page, "Plain", 120, 320)
    plain.ToolTipText = "This button's own text, in the simple tooltip."
    local simple = Hello.desktop:GetSimpleTooltip()
    simple.HoverTime = 0.4
    simple.FadeTime = 0.3
    simple.Border = Rect(8, 6, 8, 6)
    simple.MaxWidth = 400
    simple.TextColor = Colour(255, 255, 220)
    simple:SetPropertyValue("Background", "GlimmetSystem.Maroon")
  end,
}
