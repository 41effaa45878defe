-- Animated widgets ("HScrollText", "ScrollLottery", "TouchTail"): a notice
-- that scrolls along the top of the page, a reel of three prizes that a
-- click spins and, a moment later, stops on a prize drawn at random (the
-- prize is named when the reel has come to rest), and a pad on the right
-- that leaves a fading trail of sparks behind the mouse while it is dragged
-- across it.
local prizes = {
  { name = "Sun", image = "HelloSun" },
  { name = "Spark", image = "HelloSpark" },
  { name = "Panel", image = "HelloPanel" },
}
local spinTime = 1.5 -- seconds the reel runs before it is told to stop

-- The reel counts its speeds per 1000 units of the frame time (seconds
-- here): 400 pixels a second at the most, reached in half a second.
local reelMaxVelocity = 400 * 1000
local reelAcceleration = 800 * 1000 * 1000

local reel, prizeLabel
local spinning, spun = false, 0

Showcase.Add{
  name = "Animated",
  build = function(page)
    local ui = UISystem.Instance()
    ui:CreateFileImage("HelloSpark", "particles/spark.png")

    local notice = ui:CreateControl("HScrollText")
    notice.Name = "Notice"
    notice:SetSize(960, 28)
    notice.Margin = Rect(0, 64, 0, 0)
    notice:SetPropertyValue("Background", "GlimmetSystem.DarkSlateGray")
    notice.TextColor = QuadColor(Color(255, 236, 170, 255))
    notice.ScrolledSpeed = 80
    notice.IntervalTime = 1
    notice.Text = "Notice: the reel below pays out three prizes today. 公告：今天转盘有三种奖品！"
    notice.ScrolledPos = 600 -- already on its way when the game starts
    page:AddChild(notice)

    reel = ui:CreateControl("ScrollLottery")
    reel.Name = "Reel"
    reel:SetSize(96, 80)
    reel.Margin = Rect(200, 200, 0, 0)
    reel:SetPropertyValue("Background", "GlimmetSystem.DimGray")
    reel.ItemSize = Size(64, 64)
    reel.MaxVelocity = reelMaxVelocity
    reel.Acceleration = reelAcceleration
    for _, prize in ipairs(prizes) do reel:PushImage(prize.image) end
    page:AddChild(reel)
    prizeLabel = Showcase.Label("Click the reel to spin it", 120, 300, 260)
    prizeLabel.Name = "Prize"
    page:AddChild(prizeLabel)
    reel:SubscribeScriptedEvent("UIControl::MouseClickEvent", Showcase.On(function(args)
      if spinning or reel.IsMoving then return end
      reel:StartMove()
      spinning, spun = true, 0
      prizeLabel.Text = "Spinning..."
    end))
    reel:SubscribeScriptedEvent("ScrollLottery::SelectedEvent", Showcase.On(function(args)
      local selected = UIScrolledLotterySelectedEventArgs(args)
      local prize = prizes[selected.m_SelectedIndex + 1]
      prizeLabel.Text = "Prize: " .. prize.name
      PrintLog("hello: prize " .. prize.name)
    end))

    -- The trail draws its ribbon where other controls draw their
    -- background: a label behind it shows the pad.
    local backing = Showcase.Label("", 500, 160, 420)
    backing:SetSize(420, 300)
    backing:SetPropertyValue("Background", "GlimmetSystem.DarkSlateGray")
    page:AddChild(backing)
    local pad = ui:CreateControl("TouchTail")
    pad.Name = "Trail pad"
    pad:SetSize(420, 300)
    pad.Margin = Rect(500, 160, 0, 0)
    pad.Image = "particles/spark.png"
    pad.MaxWidth = 12
    pad.MaxLife = 0.6
    pad.Smooth = true
    page:AddChild(pad)
    page:AddChild(Showcase.Label("Drag the mouse across the pad", 560, 470, 300))
    local dragging = false
    pad:SubscribeScriptedEvent("UIControl::MouseDownEvent", Showcase.On(function(args) dragging = true end))
    pad:SubscribeScriptedEvent("UIControl::MouseUpEvent", Showcase.On(function(args) dragging = false end))
    pad:SubscribeScriptedEvent("UIControl::MouseMoveEvent", Showcase.On(function(args)
      if dragging then pad:Push(UIMouseEventArgs(args):GetPosition(pad)) end
    end))
  end,
  update = function(page, dt)
    if not spinning then return end
    spun = spun + dt
    if spun >= spinTime then
      spinning = false
      reel:StopMove(math.random(0, #prizes - 1))
    end
  end,
}
