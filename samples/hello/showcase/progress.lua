-- Progress and track bars ("ProgressBar", "EffectProgressBar",
-- "TrackBar"): a slider sets how bright the sky's pulse after a click
-- goes, a bar counts the clicks on the sky up to twenty and writes them as
-- its text, and a health bar loses a tenth at each click, a red trail
-- showing what it lost shrink away; empty, it fills up again.
local health = 100
local seenClicks = 0
local clicksBar, healthBar

local function MakeBar(ui, type, top, colour)
  local bar = ui:CreateControl(type)
  bar:SetSize(360, 32)
  bar.Margin = Rect(420, top, 0, 0)
  bar.TextAlignStyle = TextFormat.MiddleCenter
  bar:SetPropertyValue("Background", "GlimmetSystem.DimGray")
  bar:SetPropertyValue("ForwardBrush", colour)
  return bar
end

Showcase.Add{
  name = "Bars",
  build = function(page)
    local ui = UISystem.Instance()

    page:AddChild(Showcase.Label("Pulse strength:", 200, 140, 200))
    local strength = ui:CreateControl("TrackBar")
    strength.Name = "Strength"
    strength:SetSize(360, 32)
    strength.Margin = Rect(420, 140, 0, 0)
    strength:SetPropertyValue("Background", "GlimmetSystem.DarkSlateGray")
    local thumb = strength:GetInnerButton()
    thumb:SetSize(24, 32)
    Showcase.Brushes(thumb, "GlimmetSystem.Gold", "GlimmetSystem.Khaki", "GlimmetSystem.Goldenrod")
    strength.CurValue = math.floor(Hello.pulseLift * 100 + 0.5)
    page:AddChild(strength)
    strength:SubscribeScriptedEvent("TrackBar::ValueChangedEvent", Showcase.On(function(args)
      Hello.pulseLift = args.m_NewValue / 100
    end))

    page:AddChild(Showcase.Label("Clicks on the sky:", 200, 210, 200))
    local clicks = MakeBar(ui, "ProgressBar", 210, "GlimmetSystem.SteelBlue")
    clicks.Name = "Sky clicks"
    clicks.MaxValue = 20
    clicks.CurValue = Hello.clicks % 21
    page:AddChild(clicks)
    clicksBar = clicks

    page:AddChild(Showcase.Label("Health:", 200, 280, 200))
    local bar = MakeBar(ui, "EffectProgressBar", 280, "GlimmetSystem.SeaGreen")
    bar.Name = "Health"
    bar.ShowText = false
    bar.MaxValue = 100
    bar.StepValue = 10
    bar.EffectSpeed = 30
    bar:SetPropertyValue("EffectBrush", "GlimmetSystem.Firebrick")
    bar.CurValue = health
    page:AddChild(bar)
    healthBar = bar
    seenClicks = Hello.clicks
  end,
  -- Clicks on the sky while the page shows.
  update = function(page, dt)
    if Hello.clicks == seenClicks then return end
    seenClicks = Hello.clicks
    clicksBar.CurValue = Hello.clicks % 21
    if healthBar.CurValue == 0 then healthBar.CurValue = healthBar.MaxValue else healthBar:RetreatStep() end
    health = healthBar.CurValue
  end,
}
