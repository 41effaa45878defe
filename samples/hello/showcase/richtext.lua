-- Rich text ("RichTextBox"): a chat box. Every click on the sky, and every
-- press of its button, appends a line: a swatch of the colour the sky took
-- and a message in that colour. The box keeps its newest twelve lines, shows
-- the last one as it comes and lets the older ones scroll away; the wheel,
-- or a drag, brings back what it still keeps. Its first lines come from tag
-- text, as a server's messages would.
local chat = nil        -- the box
local clicksSeen = 0    -- Hello.clicks already told
local said = 0          -- button presses
local swatches = {}     -- one brush per colour of the game

local function Colour(c)
  return QuadColor(Color(c[1], c[2], c[3], 255))
end

-- One line: the swatch starts it, the message continues it.
local function Say(text)
  local colour = Hello.colours[Hello.current]
  chat:AddBrush(swatches[Hello.current], 14, 14)
  chat:AppendText("  " .. text, Colour(colour), nil)
end

Showcase.Add{
  name = "Chat",
  build = function(page)
    local ui = UISystem.Instance()
    page:AddChild(Showcase.Label("A chat box: click the sky or the button, old lines scroll away.", 120, 80, 720))
    ui:CreateResourceGroup("Chat")
    for i, c in ipairs(Hello.colours) do
      swatches[i] = ui:CreateSolidColorBrush("Chat", "Swatch" .. i, Colour(c))
    end

    chat = RichTextBox(ui:CreateControl("RichTextBox"))
    chat.Name = "Chat box"
    chat:SetSize(560, 300)
    chat.Margin = Rect(120, 120, 0, 0)
    chat.Border = Rect(10, 8, 10, 8)
    chat.Clip = true
    chat.LineSpace = 6
    chat.VisualMaxLine = 12
    chat.LogicMaxLine = 24
    chat:SetPropertyValue("Background", "GlimmetSystem.Black")
    local bar = chat:GetInnerVScrollBar()
    bar:SetSize(6, 300)
    bar:SetPropertyValue("Background", "GlimmetSystem.DimGray")
    Showcase.Brushes(bar:GetInnerBar(), "GlimmetSystem.Goldenrod", "GlimmetSystem.Gold", "GlimmetSystem.DarkGoldenrod")
    for _, part in ipairs({ bar:GetInnerUpButton(), bar:GetInnerDownButton() }) do part:SetSize(6, 0) end
    page:AddChild(chat)
    -- A text node loses the blanks at its ends; a "text" element keeps them.
    chat:Parser("<chat><color value='0xff00d7ff'>Welcome</color><text value=' to the chat. '/>"
                .. "<color value='0xffebce87'>Click the sky</color><text value=' or the button below.'/>"
                .. "<br value='6'/><color value='0xffb0b0b0'>Lines wrap at the box's edge; "
                .. "the box keeps its newest twelve.</color></chat>")

    local button = ui:CreateControl("Button")
    button.Name = "Say"
    button:SetSize(200, 44)
    button.Margin = Rect(120, 434, 0, 0)
    button.Text = "Say hello"
    button.TextAlignStyle = TextFormat.MiddleCenter
    Showcase.Brushes(button, "GlimmetSystem.SeaGreen", "GlimmetSystem.MediumSeaGreen", "GlimmetSystem.DarkGreen")
    button:SubscribeScriptedEvent("Button::ClickEvent", Showcase.On(function(args)
      said = said + 1
      Say("You said hello (" .. said .. ")")
    end))
    page:AddChild(button)
    clicksSeen = Hello.clicks
  end,
  update = function(page, dt)
    while clicksSeen < Hello.clicks do
      clicksSeen = clicksSeen + 1
      Say("The sky turned colour: click " .. clicksSeen)
    end
  end,
}
