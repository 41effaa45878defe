-- Labels and buttons ("Label", "Button"): a "Next colour" button whose
-- state brushes are named colours of the system group (steel blue, lighter
-- under the cursor, navy while held down) paints the sky the game's next
-- colour, and a label under it counts its clicks, pulsing at each one.
local clicks = 0


Showcase.Add{
  name = "Labels and buttons",
  build = function(page)
    local ui = UISystem.Instance()
    page:AddChild(Showcase.CentredLabel("A button and a label: click the button.", 120, 320))

    local button = ui:CreateControl("Button")
    button.Name = "Next colour"
    button:SetSize(200, 56)
    button.Horizontal = ControlLayout.H_CENTER
    button.Margin = Rect(0, 200, 0, 0)
    button.TextAlignStyle = TextFormat.MiddleCenter
    button.Text = "Next colour"
    Showcase.Brushes(button, "GlimmetSystem.SteelBlue", "GlimmetSystem.CornflowerBlue", "GlimmetSystem.Navy")
    button.PressTextColor = QuadColor(Color(255, 236, 170, 255))
    page:AddChild(button)

    local counter = Showcase.CentredLabel("No clicks yet", 280, 320)
    counter.Name = "Clicks"
    page:AddChild(counter)

    button:SubscribeScriptedEvent("Button::ClickEvent", Showcase.On(function(args)
      clicks = clicks + 1
      Hello.current = Hello.current % #Hello.colours + 1
      Hello:ApplyColour()
      PrintLog(string.format("hello: next colour %d", Hello.current))
      counter.Text = clicks == 1 and "1 click" or clicks .. " clicks"
      counter:Bomb(1.5, 0.3)
    end))
  end,
}
