-- Panels and a scroll bar ("Panel", "StackPanel", "IconGrid", "WrapPanel",
-- "UserControl", "VScrollBar"): a window the player drags by any empty
-- spot holds a title over rows of text (a stack), a row of colour swatches
-- (an icon grid of user controls made from one template) that paint the
-- sky, and word tags that wrap into lines; beside it a scroll bar sets the
-- volume of the click sound.
local swatchGroup = "HelloSwatches"
local tags = { "menus", "inventories", "tab headers", "icons", "lists", "word tags", "scroll bars",
               "drag me", "rows", "swatches" }

-- The swatch template: a white frame round a fill of the swatch's colour.
local swatchScheme = [[
<UISystem>
  <UserControl Type="Swatch" Size="W:56 H:56" Background="GlimmetSystem.White">
    <Panel Name="fill" Size="W:48 H:48" Margin="L:4 T:4 R:0 B:0"/>
  </UserControl>
</UISystem>]]

local function MakeLabel(ui, text, width, height)
  local label = ui:CreateControl("Label")
  label:SetSize(width, height)
  label.Text = text
  label.TextAlignStyle = TextFormat.MiddleLeft
  return label
end

local function MakeSwatches(ui, grid)
  ui:LoadSchemeXMLFromMemory(swatchScheme)
  for i, c in ipairs(Hello.colours) do
    local name = "swatch" .. i
    -- Made once; after a reset the group already holds it.
    pcall(ui.CreateSolidColorBrush, ui, swatchGroup, name, QuadColor(Color(c[1], c[2], c[3], 255)))
    local swatch = ui:CreateControl("Swatch")
    swatch.Name = name
    swatch:GetLogicChild("fill"):SetBackground(name, swatchGroup)
    grid:AddChild(swatch)
    swatch:SubscribeScriptedEvent("UIControl::MouseClickEvent", Showcase.On(function(args)
      Hello.current = i
      Hello:ApplyColour()
      PrintLog("hello: swatch " .. i)
    end))
  end
end

local function MakeVolume(ui, page)
  local sounds = SoundManager.Instance()
  local label = MakeLabel(ui, "", 160, 28)
  label.Margin = Rect(610, 70, 0, 0)
  page:AddChild(label)
  local volume = ui:CreateControl("VScrollBar")
  volume.Name = "Click volume"
  volume:SetSize(28, 400)
  volume.Margin = Rect(640, 104, 0, 0)
  volume:SetPropertyValue("Background", "GlimmetSystem.DarkSlateGray")
  volume:SetMaxMinimum(100, 0)
  volume:SetLargeSmallChange(20, 10)
  for _, part in ipairs({ volume:GetInnerUpButton(), volume:GetInnerDownButton() }) do
    part:SetSize(28, 28)
    Showcase.Brushes(part, "GlimmetSystem.SteelBlue", "GlimmetSystem.CornflowerBlue", "GlimmetSystem.Navy")
  end
  Showcase.Brushes(volume:GetInnerBar(), "GlimmetSystem.Goldenrod", "GlimmetSystem.Gold", "GlimmetSystem.DarkGoldenrod")
  page:AddChild(volume)
  -- The top is loudest.
  local function show()
    local level = math.floor(100 - volume.Value + 0.5)
    sounds:SetVolume(SoundSourceType.UI, level / 100)
    label.Text = "Click volume " .. level .. "%"
  end
  volume.Value = 100 - math.floor(sounds:GetVolume(SoundSourceType.UI) * 100 + 0.5)
  show()
  volume:SubscribeScriptedEvent("ScrollBar::ScrolledEvent", Showcase.On(function(args) show() end))
end

Showcase.Add{
  name = "Panels",
  build = function(page)
    local ui = UISystem.Instance()
    local window = ui:CreateControl("Panel")
    window.Name = "Window"
    window:SetSize(520, 460)
    window.Margin = Rect(60, 72, 0, 0)
    window.CanMove = true
    window:SetPropertyValue("Background", "GlimmetSystem.DarkSlateGray")
    page:AddChild(window)

    local rows = ui:CreateControl("StackPanel")
    rows:SetSize(488, 10)
    rows.Margin = Rect(16, 12, 0, 0)
    rows.AutoSize = true
    rows.Space = 4
    rows.Alignment = Alignment.Left
    rows:AddChild(MakeLabel(ui, "Panels: drag this window by an empty spot", 488, 36))
    rows:AddChild(MakeLabel(ui, "A swatch paints the sky: an icon grid of user controls.", 488, 26))
    rows:AddChild(MakeLabel(ui, "Word tags wrap into lines: a wrap panel.", 488, 26))
    window:AddChild(rows)

    local grid = ui:CreateControl("IconGrid")
    grid.Name = "Swatches"
    grid:SetSize(488, 64)
    grid.Margin = Rect(16, 128, 0, 0)
    grid.CellWidth = 56
    grid.CellHeight = 56
    grid.CellHSpace = 14
    window:AddChild(grid)
    MakeSwatches(ui, grid)

    local wrap = ui:CreateControl("WrapPanel")
    wrap.Name = "Tags"
    wrap:SetSize(488, 200)
    wrap.Margin = Rect(16, 216, 0, 0)
    wrap.Orientation = Orientation.Horizontal
    wrap.HSpace = 10
    wrap.VSpace = 10
    wrap.Alignment = Alignment.Center
    for i, word in ipairs(tags) do
      local tag = MakeLabel(ui, word, 24 + 11 * #word, i % 3 == 0 and 40 or 32)
      tag.TextAlignStyle = TextFormat.MiddleCenter
      tag:SetPropertyValue("Background", i % 2 == 0 and "GlimmetSystem.SeaGreen" or "GlimmetSystem.SteelBlue")
      tag.Pick = false
      wrap:AddChild(tag)
    end
    window:AddChild(wrap)

    MakeVolume(ui, page)
  end,
}
