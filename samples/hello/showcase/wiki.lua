-- A help book ("ListView"): three pages of help on the game, turned by
-- dragging the book sideways (a short quick flick turns too; a slow short
-- drag springs back). The dots under the pages mark the open one, and the
-- line under the book names it once the page has settled.
local chapters = {
  { title = "Playing", colour = { 46, 74, 120 },
    lines = { "Click the sky: it takes the next colour,", "sparks fly and a click sounds.",
              "The sun in the strip turns the pages too." } },
  { title = "Pages", colour = { 40, 96, 72 },
    lines = { "Keys 1 to 9 open the first nine pages,", "Tab the next one, Backspace the one before.",
              "Each page shows one family of controls." } },
  { title = "This book", colour = { 110, 62, 90 },
    lines = { "Drag a page past its middle to turn it,", "or flick it: the book follows the flick.",
              "It wraps round from the last page to the first." } },
}

-- A solid brush of the book's group, named by "HelloHelp.<name>". Made
-- once; after a reset the group already holds it.
local function Brush(name, c)
  pcall(UISystem.CreateSolidColorBrush, UISystem.Instance(), "HelloHelp", name, QuadColor(Color(c[1], c[2], c[3], 255)))
  return "HelloHelp." .. name
end

-- One page of the book: a coloured sheet with a title and three lines.
local function Sheet(ui, chapter, number)
  local sheet = ui:CreateControl("Panel")
  sheet.Name = "Help page " .. number
  sheet.Horizontal = ControlLayout.H_STRETCH
  sheet.Vertical = ControlLayout.V_STRETCH
  sheet:SetPropertyValue("Background", Brush("Sheet" .. number, chapter.colour))
  local title = Showcase.Label(number .. ". " .. chapter.title, 40, 30, 480)
  title.Pick = false
  sheet:AddChild(title)
  for i, line in ipairs(chapter.lines) do
    local label = Showcase.Label(line, 40, 50 + 44 * i, 480)
    label.Pick = false
    sheet:AddChild(label)
  end
  return sheet
end

Showcase.Add{
  name = "Help",
  build = function(page)
    local ui = UISystem.Instance()
    page:AddChild(Showcase.CentredLabel("Help: drag the book sideways to turn its pages.", 50, 720))

    local book = ListView(ui:CreateControl("ListView"))
    book.Name = "Help book"
    book:SetSize(560, 340)
    book.Horizontal = ControlLayout.H_CENTER
    book.Margin = Rect(0, 110, 0, 0)
    book.Clip = true
    book.ScrollPageTime = 0.6
    book.PageBrushSize = Size(14, 14)
    book.PageBrushMargin = Rect(0, 0, 0, 16)
    book:SetPropertyValue("SelectedPageBrush", Brush("On", { 255, 236, 170 }))
    book:SetPropertyValue("UnSelectedPageBrush", Brush("Off", { 90, 90, 90 }))
    for number, chapter in ipairs(chapters) do book:AddChild(Sheet(ui, chapter, number)) end
    page:AddChild(book)

    local open = Showcase.CentredLabel("", 470, 560)
    open.Name = "Help open page"
    page:AddChild(open)
    local function show(index)
      open.Text = "Open: page " .. (index + 1) .. " of " .. book:GetPageCount() .. ", " .. chapters[index + 1].title
    end
    show(book.ActivePageIndex)
    book:SubscribeScriptedEvent("ListView::PageChangeEvent", Showcase.On(function(args)
      local change = UIListViewPageChangeEventArgs(args)
      show(change.m_pNewPage)
      PrintLog("hello: help page " .. (change.m_pNewPage + 1))
    end))
  end,
}
