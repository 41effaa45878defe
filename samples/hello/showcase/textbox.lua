-- Text boxes ("TextBox"): a box to type into (a click gives it the keys;
-- Backspace and the clipboard's Ctrl+C, Ctrl+X and Ctrl+V work, Chinese
-- comes in through the input method), and a label under it that echoes the
-- box as one types, from the box's text-changed event. A line feed is
-- refused through the box's character event, so the echo stays one line.
local function MakeLabel(ui, text, top)
  local label = ui:CreateControl("Label")
  label:SetSize(480, 32)
  label.Horizontal = ControlLayout.H_CENTER
  label.Margin = Rect(0, top, 0, 0)
  label.TextAlignStyle = TextFormat.MiddleCenter
  label.Text = text
  return label
end

Showcase.Add{
  name = "Typing",
  build = function(page)
    local ui = UISystem.Instance()
    page:AddChild(MakeLabel(ui, "Click the box and type: the label below echoes it.", 120))

    local box = ui:CreateControl("TextBox")
    box.Name = "Typing box"
    box:SetSize(400, 40)
    box.Horizontal = ControlLayout.H_CENTER
    box.Margin = Rect(0, 180, 0, 0)
    box.TextAlignStyle = TextFormat.MiddleLeft
    box:SetPropertyValue("Background", "GlimmetSystem.DarkSlateGray")
    box.CursorWidth = 2
    page:AddChild(box)

    local echo = MakeLabel(ui, "", 240)
    echo.Name = "Echo"
    echo.TextColor = QuadColor(Color(255, 236, 170, 255))
    page:AddChild(echo)

    box:SubscribeScriptedEvent("TextBox::CharEvent", Showcase.On(function(args)
      local typed = UITextBoxCharArgs(args)
      if string.find(typed.m_Char, "\n", 1, true) then typed.m_Ignore = true end
    end))
    box:SubscribeScriptedEvent("Label::TextChangedEvent", Showcase.On(function(args)
      echo.Text = "You typed: " .. box.Text
    end))
    box.Text = "Hello, 你好"
  end,
}
