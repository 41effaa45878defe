-- Check and radio buttons ("CheckBox", "RadioButton"): three radio buttons
-- of one group pick the colour of the sparks a click on the scene throws
-- (each burst's particle list: gold, ice or lime), the chosen one drawn in
-- its own colour and the others grey; a "Pulse" check box turns the
-- brighter pulse of the sky after each click on and off; a "Burst" button
-- ("ScaleButton") swells under the press and throws sparks into the sky
-- once it has shrunk back, and a "Flash" button ("CoolingButton") pulses
-- the sky at once, then cools down for three seconds under a dark cover
-- that clears clockwise.
local group = 7  -- the sparks' group of radio buttons
local sparks = {
  { name = "Gold", list = "particles/burst.plist", brush = "GlimmetSystem.Goldenrod" },
  { name = "Ice", list = "particles/burst_ice.plist", brush = "GlimmetSystem.DeepSkyBlue" },
  { name = "Lime", list = "particles/burst_lime.plist", brush = "GlimmetSystem.LimeGreen" },
}

Showcase.Add{
  name = "Toggles",
  build = function(page)
    local ui = UISystem.Instance()
    page:AddChild(Showcase.Label("The sparks' colour (click the sky to see them):", 300, 120, 400))
    for i, spark in ipairs(sparks) do
      local left = 300 + (i - 1) * 130
      local radio = ui:CreateControl("RadioButton")
      radio.Name = spark.name
      radio:SetSize(28, 28)
      radio.Margin = Rect(left, 172, 0, 0)
      radio.GroupID = group
      radio:SetPropertyValue("UnSelectedBrush", "GlimmetSystem.DimGray")
      radio:SetPropertyValue("SelectedBrush", spark.brush)
      page:AddChild(radio)
      page:AddChild(Showcase.Label(spark.name, left + 40, 170, 80))
      radio:SubscribeScriptedEvent("RadioButton::SelectedEvent", Showcase.On(function(args)
        Hello.burstList = spark.list
        PrintLog("hello: " .. spark.name .. " sparks")
      end))
      radio.Selected = Hello.burstList == spark.list
    end

    local pulse = ui:CreateControl("CheckBox")
    pulse.Name = "Pulse"
    pulse:SetSize(200, 40)
    pulse.Margin = Rect(300, 260, 0, 0)
    pulse.TextAlignStyle = TextFormat.MiddleCenter
    pulse:SetPropertyValue("UnCheckedBrush", "GlimmetSystem.DimGray")
    pulse:SetPropertyValue("CoverBrush", "GlimmetSystem.SlateGray")
    pulse:SetPropertyValue("CheckedBrush", "GlimmetSystem.SeaGreen")
    pulse.CheckedTextColor = QuadColor(Color(255, 236, 170, 255))
    pulse.Checked = Hello.pulseOn
    pulse.Text = Hello.pulseOn and "Pulse: on" or "Pulse: off"
    page:AddChild(pulse)
    pulse:SubscribeScriptedEvent("CheckBox::CheckChangedEvent", Showcase.On(function(args)
      Hello.pulseOn = pulse.Checked
      pulse.Text = Hello.pulseOn and "Pulse: on" or "Pulse: off"
    end))

    local burst = ui:CreateControl("ScaleButton")
    burst.Name = "Burst"
    burst:SetSize(140, 48)
    burst.Margin = Rect(300, 340, 0, 0)
    burst.Text = "Burst"
    burst.TextAlignStyle = TextFormat.MiddleCenter
    burst.MaxScale = Vector2(1.2, 1.2)
    burst.ScaleTime = 0.08
    Showcase.Brushes(burst, "GlimmetSystem.SteelBlue", "GlimmetSystem.CornflowerBlue", "GlimmetSystem.RoyalBlue")
    page:AddChild(burst)
    burst:SubscribeScriptedEvent("Button::ClickEvent", Showcase.On(function(args)
      Hello:Burst(Vector2(480, 240))
    end))

    local flash = ui:CreateControl("CoolingButton")
    flash.Name = "Flash"
    flash:SetSize(140, 48)
    flash.Margin = Rect(470, 340, 0, 0)
    flash.Text = "Flash"
    flash.TextAlignStyle = TextFormat.MiddleCenter
    flash.CoolingTime = 3
    Showcase.Brushes(flash, "GlimmetSystem.DarkOrange", "GlimmetSystem.Orange", "GlimmetSystem.OrangeRed")
    flash:SetPropertyValue("CoolingBrush", "GlimmetSystem.DimGray")
    page:AddChild(flash)
    -- A click while it cools does nothing: the game decides that.
    flash:SubscribeScriptedEvent("Button::ClickEvent", Showcase.On(function(args)
      if flash:IsinCooling() then return end
      Hello:StartPulse()
      flash:StartCooling()
    end))
  end,
}
