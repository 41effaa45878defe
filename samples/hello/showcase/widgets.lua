-- Game widgets ("ItemCell", "CapabilityTable", "MapControl",
-- "RadarMapControl"): a bar of item cells whose counts drop by one at each
-- click while a cool-down sweeps over the clicked cell (the last one
-- clicked stays checked), a chart of a hero's six abilities, and a world
-- map with a radar beside it: the hero walks where the mouse drags it over
-- the map, turned the way it moved, and the radar follows it.
local items = {
  { name = "药水", icon = "images/potion.png", count = 5, cooling = 2 },
  { name = "宝石", icon = "images/gem.png", count = 3, cooling = 4 },
  { name = "草药", icon = "images/herb.png", count = 12, cooling = 1 },
  { name = "药水", icon = "images/potion.png", count = 1, cooling = 6 },
}
-- The map fitted into 320 x 240: 240 / 256 of a map pixel a unit, 40 in.
local mapPixels, mapWidth, mapHeight = 256, 320, 240
local mapScale = mapHeight / mapPixels
local mapLeft = (mapWidth - mapPixels * mapScale) / 2

-- A see-through colour brush of the page's own group.
local function ColourBrush(ui, name, r, g, b, a)
  local made = ui:FindResource("HelloWidgets", name)
  if made then return Brush(made) end
  return ui:CreateSolidColorBrush("HelloWidgets", name, QuadColor(Color(r, g, b, a)))
end

Showcase.Add{
  name = "Widgets",
  build = function(page)
    local ui = UISystem.Instance()
    ui:CreateFileImage("HelloWorldMap", "images/worldmap.png")
    ui:CreateFileImage("HelloHero", "images/hero.png")
    local cover = ColourBrush(ui, "Cooling", 0, 0, 0, 160)
    local picked = ColourBrush(ui, "Picked", 255, 215, 0, 90)

    page:AddChild(Showcase.Label("Click an item to use it:", 60, 76, 300))
    local checked = nil
    for i, item in ipairs(items) do
      ui:CreateFileImage("HelloItem" .. i, item.icon)
      local cell = ItemCell(ui:CreateControl("ItemCell"))
      cell.Name = "Item " .. i
      cell:SetSize(64, 64)
      cell.Margin = Rect(60 + (i - 1) * 72, 112, 0, 0)
      cell:SetPropertyValue("Background", "GlimmetSystem.DimGray")
      cell.IconMargin = Rect(8, 8, 8, 8)
      cell:SetImage("HelloItem" .. i)
      cell.ItemNum = item.count
      cell.Text = item.name
      cell.CoolingTime = item.cooling
      cell.CoolingBrush = cover
      cell.CheckedBrush = picked
      page:AddChild(cell)
      cell:SubscribeScriptedEvent("UIControl::MouseClickEvent", Showcase.On(function(args)
        if cell:IsinCooling() or cell.ItemNum <= 0 then return end
        cell.ItemNum = cell.ItemNum - 1
        cell:StartCooling()
        if checked then checked.Checked = false end
        cell.Checked = true
        checked = cell
      end))
    end

    page:AddChild(Showcase.Label("Abilities:", 640, 236, 200))
    local chart = CapabilityTable(ui:CreateControl("CapabilityTable"))
    chart.Name = "Abilities"
    chart:SetSize(240, 240)
    chart.Margin = Rect(640, 270, 0, 0)
    chart.CenterColor = Color(255, 255, 255, 255)
    chart.ColorList = "0xff3030e0;0xff30a0f0;0xff30d0d0;0xff40c040;0xffd0a030;0xffc040a0"
    chart.RadiusList = "110;80;100;60;95;70"
    page:AddChild(chart)

    page:AddChild(Showcase.Label("Drag the hero over the map:", 60, 236, 320))
    local map = ui:CreateControl("MapControl")
    map.Name = "World map"
    map:SetSize(mapWidth, mapHeight)
    map.Margin = Rect(60, 270, 0, 0)
    map:SetPropertyValue("Background", "GlimmetSystem.Black")
    map:SetPropertyValue("BackgroundImage", "HelloWorldMap")
    map:SetPropertyValue("HeroImage", "HelloHero")
    map:SetPropertyValue("HeroPosition", "X:90 Y:100")
    page:AddChild(map)

    local radar = ui:CreateControl("RadarMapControl")
    radar.Name = "Radar"
    radar:SetSize(160, 160)
    radar.Margin = Rect(420, 310, 0, 0)
    radar:SetPropertyValue("BackgroundImage", "HelloWorldMap")
    radar:SetPropertyValue("HeroImage", "HelloHero")
    radar:SetPropertyValue("Radius", "48")
    radar:SetPropertyValue("HeroPosition", "X:90 Y:100")
    page:AddChild(radar)

    local hero = Vector2(90, 100)
    map:SubscribeScriptedEvent("UIControl::MouseMoveEvent", Showcase.On(function(args)
      local at = UIMouseEventArgs(args):GetPosition(map)
      local to = Vector2((at.x - mapLeft) / mapScale, at.y / mapScale)
      local dx, dy = to.x - hero.x, to.y - hero.y
      if dx * dx + dy * dy < 1 then return end
      local direction = tostring(math.atan2(dy, dx))
      local position = string.format("X:%.1f Y:%.1f", to.x, to.y)
      for _, view in ipairs({map, radar}) do
        view:SetPropertyValue("HeroPosition", position)
        view:SetPropertyValue("HeroDirection", direction)
      end
      hero = to
    end))
  end,
}
