-- Free-form images ("SpriteUI"): the sun's picture with its corners pulled
-- out into a long banner that ripples as if in the wind, and under it the
-- same picture sheared into a leaning parallelogram. A click on the banner
-- stills it, another sets it going again.
local banner
local waving, clock = true, 0

-- The banner's corners: 480 pixels long, its far end narrower and, while
-- it waves, rising and falling.
local function Shape(t)
  local lift = waving and 14 * math.sin(t * 2.5) or 0
  return Vector2(0, 0), Vector2(0, 120), Vector2(480, 30 + lift), Vector2(480, 90 + lift)
end

Showcase.Add{
  name = "Sprites",
  build = function(page)
    local ui = UISystem.Instance()
    page:AddChild(Showcase.Label("The sun pulled into a banner: click it to still it.", 240, 100, 480))

    banner = ui:CreateControl("SpriteUI")
    banner.Name = "Banner"
    banner.AutoSize = false
    banner:SetImage(Hello.sunPicture)
    banner:SetSize(480, 120)
    banner.Margin = Rect(240, 150, 0, 0)
    banner:SetBaseShape(Shape(0))
    banner:SubscribeScriptedEvent("UIControl::MouseClickEvent", Showcase.On(function(args)
      waving = not waving
      banner:SetBaseShape(Shape(clock))
    end))
    page:AddChild(banner)

    local leaning = ui:CreateControl("SpriteUI")
    leaning.Name = "Leaning sun"
    leaning:SetImage(Hello.sunPicture)
    leaning:SetSize(96, 96)
    leaning.Margin = Rect(432, 320, 0, 0)
    leaning:SetBaseShape(Vector2(48, 0), Vector2(0, 96), Vector2(144, 0), Vector2(96, 96))
    page:AddChild(leaning)
  end,
  update = function(page, dt)
    if not waving then return end
    clock = clock + dt
    banner:SetBaseShape(Shape(clock))
  end,
}
