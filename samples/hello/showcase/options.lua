-- A tree of options ("TreeView", "TreeViewItem"): under "Sky" the game's
-- five sky colours, under "Sun" three sizes of the sun. Pressing an option
-- selects it (its caption gets the tree's selected brush) and the game
-- follows at once: the sky takes that colour, the sun that size. A double
-- click on a heading folds or spreads it; the small square before a heading
-- does the same. With "Pick several" checked the tree takes Ctrl+presses
-- too, each adding or removing an option; the last one pressed is applied.

local skyNames = { "Cadet blue", "Night blue", "Brick", "Moss", "Umber" }
local sunSizes = { { name = "Small sun", scale = 2 }, { name = "Usual sun", scale = 3 }, { name = "Big sun", scale = 4.5 } }

local function Colour(r, g, b)
  return QuadColor(Color(r, g, b, 255))
end

-- One row of the tree: a caption in the default font, and what pressing it
-- does (nothing for a heading).
local function Option(ui, text, colour, apply, swatch)
  local item = ui:CreateControl("TreeViewItem")
  item.Name = text
  if swatch then
    item:AddBrush(swatch, 40, 16)
    item:AddBrush(nil, Size(8, 1))
  end
  item:AddString(text, colour, nil)
  return item, apply
end

Showcase.Add{
  name = "Options",
  build = function(page)
    local ui = UISystem.Instance()
    page:AddChild(Showcase.Label("Options: press one and the game follows. Double-click a heading to fold it.",
                                 200, 80, 640))

    local tree = TreeView(ui:CreateControl("TreeView"))
    tree.Name = "Options tree"
    tree:SetSize(360, 360)
    tree.Margin = Rect(200, 130, 0, 0)
    tree:SetPropertyValue("Background", "GlimmetSystem.DarkSlateGray")
    tree:SetPropertyValue("SelectedBrush", "GlimmetSystem.SteelBlue")
    tree:SetPropertyValue("SpreadBrush", "GlimmetSystem.Goldenrod")
    tree:SetPropertyValue("UnSpreadBrush", "GlimmetSystem.DimGray")
    tree.ClipBorder = Rect(12, 12, 12, 12)
    tree.LineSpace = 8
    page:AddChild(tree)

    -- What each option does, by its item's name.
    local actions = {}
    local heading = Colour(255, 236, 170)
    -- A swatch of each sky colour after its name, in a group of the page's.
    ui:CreateResourceGroup("Options")
    local sky = Option(ui, "Sky", heading)
    for i, name in ipairs(skyNames) do
      local c = Hello.colours[i]
      local item
      item, actions[name] = Option(ui, name, Colour(255, 255, 255), function()
        Hello.current = i
        Hello:ApplyColour()
      end, ui:CreateSolidColorBrush("Options", name, Colour(c[1], c[2], c[3])))
      sky:AddChild(item)
    end
    local sun = Option(ui, "Sun", heading)
    for _, size in ipairs(sunSizes) do
      local item
      item, actions[size.name] = Option(ui, size.name, Colour(255, 255, 255), function()
        Hello.sun:SetScale(size.scale, size.scale, 1)
      end)
      sun:AddChild(item)
    end
    tree:AddChild(sky)
    tree:AddChild(sun)
    tree:SetSpreadAll(true)
    -- The sky's colour now shows as chosen.
    tree.SelectedItem = TreeViewItem(sky:GetLogicChild(Hello.current - 1))

    tree:SubscribeScriptedEvent("TreeView::SelectedChangEvent", Showcase.On(function(args)
      local item = UITreeViewSelectedChangeEventArgs(args).m_pNewItem
      local action = item and item.Selected and actions[item.Name]
      if action then
        action()
        PrintLog("hello: option " .. item.Name)
      end
    end))

    local several = ui:CreateControl("CheckBox")
    several.Name = "Pick several"
    several:SetSize(200, 36)
    several.Margin = Rect(600, 200, 0, 0)
    several.TextAlignStyle = TextFormat.MiddleCenter
    several:SetPropertyValue("UnCheckedBrush", "GlimmetSystem.DimGray")
    several:SetPropertyValue("CoverBrush", "GlimmetSystem.SlateGray")
    several:SetPropertyValue("CheckedBrush", "GlimmetSystem.SeaGreen")
    several.Text = "Pick several (Ctrl)"
    page:AddChild(several)
    several:SubscribeScriptedEvent("CheckBox::CheckChangedEvent", Showcase.On(function(args)
      tree.MultiSelect = several.Checked
    end))
  end,
}
