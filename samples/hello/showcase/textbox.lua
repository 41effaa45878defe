-- Text boxes ("TextBox"): a box to type into (a click gives it the keys;
-- Backspace and the clipboard's Ctrl+C, Ctrl+X and Ctrl+V work, Chinese
-- comes in through the input method), and a label under it that echoes the
-- box as one types, from the box's text-changed event. A line feed is
-- refused through the box's character event, so the echo stays one line.
-- The box keeps every character it gets: those of Backspace, Tab and Enter
-- would otherwise rise to the desktop, whose page keys they are.

Showcase.Add{
  name = "Typing",
  build = function(page)
    local ui = UISystem.Instance()
    page:AddChild(Showcase.CentredLabel("Click the box and type: the label below echoes it.", 120, 480))

    local box = ui:CreateControl("TextBox")
    box.Name = "Typing box"
    box:SetSize(400, 40)
    box.Horizontal = ControlLayout.H_CENTER
    box.Margin = Rect(0, 180, 0, 0)
    box.TextAlignStyle = TextFormat.MiddleLeft
    box:SetPropertyValue("Background", "GlimmetSystem.DarkSlateGray")
    box.CursorWidth = 2
    page:AddChild(box)

    local echo = Showcase.CentredLabel("", 240, 480)
    echo.Name = "Echo"
    echo.TextColor = QuadColor(Color(255, 236, 170, 255))
    page:AddChild(echo)

    box:SubscribeScriptedEvent("TextBox::CharEvent", Showcase.On(function(args)
      local typed = UITextBoxCharArgs(args)
      if string.find(typed.m_Char, "\n", 1, true) then typed.m_Ignore = true end
    end))
    box:SubscribeScriptedEvent("UIControl::KeyCharEvent", Showcase.On(function(args)
      args.m_bHandled = true
    end))
    box:SubscribeScriptedEvent("Label::TextChangedEvent", Showcase.On(function(args)
      echo.Text = "You typed: " .. box.Text
    end))
    box.Text = "Hello, 你好"
  end,
}
