-- Free-form images ("SpriteUI"): the sun's picture with its corners pulled
-- out into a long banner that ripples as if in the wind, and under it the
-- same picture sheared into a leaning parallelogram. A click on the banner
-- stills it, another sets it going again.
--
-- In the corner a flower sways on its stem ("ArmatureUI", an armature of
-- assets/armatures/sprout/); a click on it sets a star twinkling on its
-- head, an effect that follows the head and goes when it has played.
local banner
local waving, clock = true, 0
local sproutFolder = "armatures/sprout/"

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

    -- The flower's origin is the foot of its stem; its armature draws
    -- upwards from there, twice its size.
    page:AddChild(Showcase.Label("Click the flower.", 780, 372, 160))
    local corner = ui:CreateControl("Panel")
    corner.Name = "Flower corner"
    corner:SetSize(180, 170)
    corner.Margin = Rect(760, 390, 0, 0)
    local flower = ui:CreateControl("ArmatureUI")
    flower.Name = "Flower"
    flower:SetSize(0, 0)
    flower:SetScale(2, 2)
    flower.Margin = Rect(90, 160, 0, 0)
    if flower:SetPath(sproutFolder) and flower:LoadArmature("sprout") then flower:SetAnimation("sway") end
    corner:AddChild(flower)
    corner:SubscribeScriptedEvent("UIControl::MouseClickEvent", Showcase.On(function(args)
      local star = ui:CreateControl("ArmatureUI")
      star:SetSize(0, 0)
      if star:LoadArmature("twinkle") then
        star:SetAnimation("burst")
        flower:AttachEffect("head", star, true)
      end
    end))
    page:AddChild(corner)
  end,
  update = function(page, dt)
    if not waving then return end
    clock = clock + dt
    banner:SetBaseShape(Shape(clock))
  end,
}
