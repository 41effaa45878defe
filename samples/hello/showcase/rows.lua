-- Element rows ("CombinedElement", "ImageElement", "TextElement",
-- "BrushElement", "ScriptAddressData"): a status row of the sun as an icon,
-- a caption, the number of clicks on the sky (a data-bound text that reads
-- the count four times a second) and a swatch of the colour the next click
-- paints the sky; under it
-- a row of words in several colours, and one whose leading tab moves it to
-- the next tab stop.

-- The element that shows the clicks, the swatch of the next sky colour
-- and the colour it shows.
local clicks, swatch, shown
local brushes = {}

local function Row(page, top)
  local row = UISystem.Instance():CreateControl("CombinedElement")
  row.Space = 8
  row.Alignment = Alignment.Center
  row.Margin = Rect(120, top, 0, 0)
  page:AddChild(row)
  return row
end

local function Colour(r, g, b)
  return QuadColor(Color(r, g, b, 255))
end

Showcase.Add{
  name = "Rows",
  build = function(page)
    local ui = UISystem.Instance()
    page:AddChild(Showcase.Label("A row of elements: click the sky and watch the count.", 120, 80, 720))

    local status = Row(page, 150)
    status.Name = "Status row"
    status:AddImage(ui:CreateFileImage("ElementsSun", Hello.sunPicture))
    status:AddText("Clicks on the sky:", Colour(255, 236, 170), nil)
    clicks = ui:CreateControl("ScriptAddressData")
    clicks.Name = "Click count"
    clicks.Interval = 0.25
    clicks.DDXType = DDXTYPE.DDX_INT
    clicks.Text = "0"
    clicks.Address = Hello.clicks
    status:AddUIControl(clicks)
    status:AddText("next sky:", Colour(255, 236, 170), nil)
    -- One solid brush per colour of the game, in a group of the page's.
    ui:CreateResourceGroup("Elements")
    for i, c in ipairs(Hello.colours) do
      brushes[i] = ui:CreateSolidColorBrush("Elements", "Sky" .. i, Colour(c[1], c[2], c[3]))
    end
    swatch = status:AddBrush(nil, 48, 20)
    swatch.Name = "Next sky"

    local words = Row(page, 220)
    words.Space = 0
    words:AddText("Rows hold ", Colour(255, 255, 255), nil)
    words:AddText("words ", Colour(255, 200, 80), nil)
    words:AddText("in ", Colour(255, 255, 255), nil)
    words:AddText("colours", Colour(120, 220, 255), nil)
    words:AddBrush(nil, 12, 12):SetPropertyValue("Background", "GlimmetSystem.Gold")

    local tabbed = Row(page, 260)
    tabbed:AddText("Tab:", Colour(255, 255, 255), nil)
    tabbed:AddText("\tat the next stop", Colour(180, 255, 180), nil)
  end,
  update = function(page, dt)
    -- A number is held as a value: the element is given the new one, and
    -- shows it at its next refresh.
    clicks.Address = Hello.clicks
    local next = Hello.current % #Hello.colours + 1
    if shown ~= next then
      shown = next
      swatch.Brush = brushes[shown]
    end
  end,
}
