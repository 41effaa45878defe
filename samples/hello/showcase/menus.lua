-- Menus and a combo box ("Menu", "MenuItem", "PopupMenu", "ComboBox"): a
-- menu bar whose "Sky" menu picks the background colour and whose "Pulse"
-- menu turns the brighter pulse after each click on and off; a box that
-- picks the sound a click on the scene makes (playing it once when picked);
-- and a field where a right click opens a pop-up menu at the cursor, whose
-- items throw sparks there, turn to the next colour or pulse the sky.
--
-- Pointed at a moment (or touched), a bar header explains itself in a
-- NormalTooltip above the bar, filled for the header under the pointer
-- (and gone while its menu is open), and the box in the desktop's
-- SimpleTooltip, from its own tooltip text.
--
-- The bar is named "Menu bar", its headers "Sky" and "Pulse", the box
-- "Click sound", the headers' tooltip "Menus.tip" (its UID): other pages
-- and tools find them by these names.
local skies = { "Sea", "Night", "Brick", "Moss", "Sand" }  -- Hello.colours, in order
local sounds = { "click", "chime", "blip" }                 -- sounds/<name>.wav

-- Items are named after their menu ("Sky: Sea"), so that no name of
-- another page's controls is taken.
local function Item(ui, text, width, height, menu)
  local item = ui:CreateControl("MenuItem")
  item.Name = menu and (menu .. ": " .. text) or text
  item.Text = text
  item:SetSize(width, height)
  item.TextAlignStyle = TextFormat.MiddleCenter
  Showcase.Brushes(item, "GlimmetSystem.DimGray", "GlimmetSystem.SlateGray", "GlimmetSystem.DarkSlateGray")
  return item
end

-- What each header's tooltip says, a row a line, the first its title.
local tips = {
  Sky = { "Sky", "Picks the colour of the sky." },
  Pulse = { "Pulse", "Turns the brighter pulse after", "each click on or off." },
}

-- The headers' shared tooltip (the page keeps it, the desktop shows it),
-- filled just before it shows for the header under the pointer.
local headerTip
local function HeaderTip(ui)
  local tip = ui:CreateControl("NormalTooltip")
  tip.UID = "Menus.tip"
  tip.Name = "Menu tip"
  tip.MaxWidth = 260
  tip.LineSpace = 4
  tip.Border = Rect(8, 6, 8, 6)
  tip.HoverTime = 0.4
  tip.FadeTime = 0.2
  tip.DockType = DockType.Top
  tip:SetPropertyValue("Background", "GlimmetSystem.DarkSlateGray")
  tip:SubscribeScriptedEvent("Tooltip::FillDataEvent", Showcase.On(function()
    local target = tip.TargetControl
    if not target then return end
    tip:Clear()
    for i, line in ipairs(tips[target.Name] or {}) do
      tip:AddText(line, QuadColor(i == 1 and Color(255, 215, 0, 255) or Color(255, 255, 255, 255)), nil)
    end
  end))
  return tip
end

-- A bar header opening its leaves below it.
local function Header(ui, bar, name, leaves, tip)
  local header = Item(ui, name, 110, 36)
  header.ToolTip = tip.UID
  header.ItemDirection = ItemDirection.Down
  Showcase.Brushes(header, "GlimmetSystem.SteelBlue", "GlimmetSystem.CornflowerBlue", "GlimmetSystem.Navy")
  bar:AddChild(header)
  local stack = header:GetInnerStackPanel()
  stack:SetPropertyValue("Background", "GlimmetSystem.Black")
  stack.Space = 2
  for _, leaf in ipairs(leaves) do header:AddChild(Item(ui, leaf, 140, 30, name)) end
  return header
end

Showcase.Add{
  name = "Menus",
  build = function(page)
    local ui = UISystem.Instance()

    -- The field first: the bar's menus and the box's list open over it.
    local field = ui:CreateControl("Panel")
    field.Name = "Right-click field"
    field:SetSize(840, 250)
    field.Margin = Rect(60, 280, 0, 0)
    field:SetPropertyValue("Background", "GlimmetSystem.DarkSlateGray")
    field.Opacity = 0.6
    page:AddChild(field)
    field:AddChild(Showcase.CentredLabel("Right-click here for a menu", 105, 400))
    local anchor = ui:CreateControl("Panel")  -- where the pop-up opens: the cursor
    anchor.Name = "Pop-up anchor"
    anchor:SetSize(1, 1)
    anchor.Pick = false
    page:AddChild(anchor)

    local bar = ui:CreateControl("Menu")
    bar.Name = "Menu bar"
    bar:SetSize(225, 36)
    bar.Margin = Rect(60, 110, 0, 0)
    page:AddChild(bar)
    Hello.desktop.IsShowTooltip = true
    headerTip = HeaderTip(ui)
    Header(ui, bar, "Sky", skies, headerTip)
    Header(ui, bar, "Pulse", { "On", "Off" }, headerTip)
    bar:SubscribeScriptedEvent("MenuBase::ClickEvent", Showcase.On(function(args)
      local name = UIMenuItemClickEventArgs(args).m_pMenuItem.Text
      for i, sky in ipairs(skies) do
        if sky == name then
          Hello.current = i
          Hello:ApplyColour()
          PrintLog("hello: sky " .. name)
        end
      end
      if name == "On" or name == "Off" then Hello.pulseOn = name == "On" end
    end))

    page:AddChild(Showcase.Label("The click's sound:", 380, 70, 240))
    local box = ui:CreateControl("ComboBox")
    box.Name = "Click sound"
    box:SetSize(240, 36)
    box.Margin = Rect(380, 110, 0, 0)
    -- The pointer rests on the box's parts, which show the box's own text.
    box.ToolTipText = "The sound a click on the sky makes."
    box:SetPropertyValue("Background", "GlimmetSystem.DimGray")
    local button = box:GetInnerButton()
    button:SetSize(36, 36)
    button.Text = "v"
    button.TextAlignStyle = TextFormat.MiddleCenter
    Showcase.Brushes(button, "GlimmetSystem.SteelBlue", "GlimmetSystem.CornflowerBlue", "GlimmetSystem.Navy")
    box:GetInnerTextBox().Margin = Rect(10, 0, 36, 0)
    local list = box:GetInnerScrollablePanel()
    list:SetSize(240, 3 * 30 + 2 * 2)
    list:SetPropertyValue("Background", "GlimmetSystem.Black")
    box:GetInnerStackPanel().Space = 2
    for _, name in ipairs(sounds) do
      local choice = ui:CreateControl("Label")
      choice.Name = "Sound: " .. name
      choice.Text = name
      choice:SetSize(240, 30)
      choice:SetPropertyValue("Background", "GlimmetSystem.DimGray")
      box:AddChild(choice)
    end
    for i, name in ipairs(sounds) do
      if "sounds/" .. name .. ".wav" == Hello.clickSound then box.SelectedIndex = i - 1 end
    end
    page:AddChild(box)
    box:SubscribeScriptedEvent("ComboBox::SelectedChangeEvent", Showcase.On(function(args)
      local chosen = box:GetSelectedItem()
      if not chosen then return end
      Hello.clickSound = "sounds/" .. chosen.Text .. ".wav"
      SoundManager.Instance():PlaySound(Hello.clickSound, SoundSourceType.UI, false, false, true)
      PrintLog("hello: click sound " .. chosen.Text)
    end))

    -- Last: shown, it comes to the front of the page anyway.
    local popup = ui:CreateControl("PopupMenu")
    popup.Name = "Field menu"
    popup:SetSize(180, 0)
    popup.DockType = DockType.None
    popup:SetPropertyValue("Background", "GlimmetSystem.Black")
    popup.VSpace = 2
    popup.Visibility = Visibility.Hidden
    for _, text in ipairs({ "Sparks here", "Next sky", "Pulse now" }) do
      popup:AddChild(Item(ui, text, 180, 30, "Field"))
    end
    page:AddChild(popup)
    local at = Vector2(0, 0)
    field:SubscribeScriptedEvent("UIControl::MouseClickEvent", Showcase.On(function(args)
      local click = UIMouseButtonEventArgs(args)
      if click.m_MouseKey ~= Mouse.RightButton then return end
      at = click:GetPosition(nil)
      anchor.Translate = at
      popup:Show(anchor)
    end))
    popup:SubscribeScriptedEvent("MenuBase::ClickEvent", Showcase.On(function(args)
      local name = UIMenuItemClickEventArgs(args).m_pMenuItem.Text
      if name == "Sparks here" then
        Hello:Burst(at)
      elseif name == "Next sky" then
        Hello.current = Hello.current % #Hello.colours + 1
        Hello:ApplyColour()
      else
        Hello:StartPulse()
      end
      PrintLog("hello: field menu " .. name)
    end))
  end,
}
