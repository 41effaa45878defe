-- Image controls ("ImageElement"): a translucent panel (the strip's picture
-- stretched) holding the sun five times, one for each of the game's
-- colours. A click on a sun paints the sky its colour and marks it as the
-- one chosen: larger and brighter than the others, which fade.
local swatches = {}

local function Choose(index)
  for i, swatch in ipairs(swatches) do
    local chosen = i == index
    swatch:SetSize(chosen and 56 or 40, chosen and 56 or 40)
    swatch.Opacity = chosen and 1 or 0.5
  end
  Hello.current = index
  Hello:ApplyColour()
end

Showcase.Add{
  name = "Images",
  build = function(page)
    local ui = UISystem.Instance()
    local panel = ui:CreateControl("ImageElement")
    panel.AutoSize = false
    panel:SetImage("HelloPanel")
    panel:SetSize(16 + #Hello.colours * 64, 80)
    panel.Horizontal = ControlLayout.H_RIGHT
    panel.Vertical = ControlLayout.V_BOTTOM
    panel.Margin = Rect(0, 0, 16, 16)
    page:AddChild(panel)
    for i = 1, #Hello.colours do
      local swatch = ui:CreateControl("ImageElement")
      swatch.Name = "Swatch " .. i
      swatch.AutoSize = false
      swatch:SetImage("HelloSun")
      swatch.Horizontal = ControlLayout.H_LEFT
      swatch.Vertical = ControlLayout.V_CENTER
      swatch.Margin = Rect(16 + (i - 1) * 64, 0, 0, 0)
      swatch:SubscribeScriptedEvent("UIControl::MouseClickEvent", Showcase.On(function(args) Choose(i) end))
      panel:AddChild(swatch)
      swatches[i] = swatch
    end
    Choose(Hello.current)
  end,
}
