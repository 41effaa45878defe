-- A first game: the background changes colour with every click, a script
-- render step counts the frames, and once a second a log line tells the
-- frame rate.
--
-- HELLO_QUIT_AFTER=<seconds> in the environment ends the game after that
-- much running time (0: right after the first frame), for scripted runs.

local app = AppFramework.Instance()

Hello = {
  colours = {
    { 0x5F, 0x9E, 0xA0 },
    { 0x2E, 0x4A, 0x7A },
    { 0x8C, 0x3B, 0x3B },
    { 0x3D, 0x7A, 0x3D },
    { 0x7A, 0x5C, 0x2E },
  },
  current = 1,
  clicks = 0,
  frames = 0,
  second = 0,
  framesThisSecond = 0,
  quitAfter = tonumber(os.getenv("HELLO_QUIT_AFTER") or ""),
}

function Hello:ApplyColour()
  local c = self.colours[self.current]
  app:SetClearColor(Color(c[1], c[2], c[3], 255))
end

function Hello:Update(dt)
  if self.quitAfter and self.frames > 0 and app:GetRunningTime() >= self.quitAfter then
    PrintLog(string.format("hello: %d frames, %d clicks, bye", self.frames, self.clicks))
    app:Terminate()
  end
  self.second = self.second + dt
  if self.second >= 1 then
    PrintLog(string.format("hello: fps %d", math.floor(self.framesThisSecond / self.second + 0.5)))
    self.second = 0
    self.framesThisSecond = 0
  end
end

function Hello:Render()
  self.frames = self.frames + 1
  self.framesThisSecond = self.framesThisSecond + 1
end

-- Taking the touch when it begins makes this step the one that sees it end.
function Hello:TouchBegan(touch, event)
  return true
end

function Hello:TouchEnded(touch, event)
  self.clicks = self.clicks + 1
  self.current = self.current % #self.colours + 1
  self:ApplyColour()
  local at = touch:LocationInView()
  PrintLog(string.format("hello: click %d at (%d, %d)", self.clicks, at.x, at.y))
  return true
end

function Init()
  PrintLog("hello: " .. app:GetVMVersion() .. " in " .. app:GetAppPath())
  local step = app:CreateScriptRenderStep("hello")
  step:SetUpdateFunc(nil, "Hello:Update")
  step:SetRenderFunc(nil, "Hello:Render")
  step:SetTouchBeganFunc(nil, "Hello:TouchBegan")
  step:SetTouchEndedFunc(nil, "Hello:TouchEnded")
  Hello:ApplyColour()
end
