-- A first game: a sun in the sky, a background that changes colour with
-- every click, a burst of sparks where the player clicks, a click sound
-- and, a moment later, a brighter pulse of the colour (an effect script); a
-- script render step draws the scene and counts the frames, and a
-- one-second timer logs the frame rate, which the game shows over the frame
-- with a line of Chinese text, both in the engine's default font; a strip
-- of user interface along the bottom shows the sun again in an image control.
--
-- The game's assets live in assets/ and reach it packed into hello.pkg,
-- which the build makes (scripts/run.sh builds it before the game starts).
--
-- HELLO_QUIT_AFTER=<seconds> in the environment ends the game after that
-- much running time (0: right after the first frame), for scripted runs.

local app = AppFramework.Instance()
local effects = EffectScriptManager.Instance()
local sounds = SoundManager.Instance()
local scenes = SceneManager.Instance()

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
  clickSound = "sounds/click.wav",
  clickSounds = 0, -- clicks whose sound started
  sunPicture = "images/sun.png",
  panelPicture = "images/panel.png",
  sun = nil,      -- the sprite that shows it
  ui = nil,       -- the user interface, drawn over the scene
  scene = nil,
  burstList = "particles/burst.plist",
  bursts = 0,     -- bursts started
  frames = 0,
  framesThisSecond = 0,
  secondStarted = 0,
  pulses = 0,     -- pulses that have ended
  pulse = nil,    -- id of the running pulse: effects are looked up, not kept
  quitAfter = tonumber(os.getenv("HELLO_QUIT_AFTER") or ""),
  text = TextCanvas(), -- lines of text drawn over the frame
  fpsLine = "fps: --",
  greeting = "你好，世界！点一下，换一种颜色。",
}

-- A scene in window pixels (origin at the centre, y up) with the sun in
-- the upper right, three times its picture's size. The sprite's picture
-- comes from the package through the image cache, which loads each file
-- once however many images show it.
function Hello:MakeScene()
  local scene = scenes:CreateSceneNode("Scene")
  scene.Camera.ViewFrustum = Frustum(-480, 480, -320, 320, 1, 100, true)
  scene.Camera.Viewport = Rect(0, 0, 960, 640)
  scenes:AddScene(scene)
  scenes.ActiveScene = scene
  self.scene = scene
  local sun = scenes:CreateSceneNode("Sprite")
  sun:SetImage(self.sunPicture)
  sun:SetTranslate(330, 200, 0)
  sun:SetScale(3, 3, 1)
  scene:AddChild(sun)
  self.sun = sun
end

-- A strip of user interface along the bottom of the window: a desktop of
-- the window's size holding a translucent panel (an image control
-- stretching a small picture) and in it the sun's picture again, shown by
-- a second image control. The game's render step updates and draws the
-- user interface after the scene and before the text.
function Hello:MakeInterface()
  local ui = UISystem.Instance()
  local desktop = ui:CreateControl("Desktop")
  desktop:SetSize(960, 640)
  ui:AddDesktop(desktop)
  ui:SwitchToDesktop(0)
  ui:CreateFileImage("HelloPanel", self.panelPicture)
  ui:CreateFileImage("HelloSun", self.sunPicture)
  local panel = ui:CreateControl("ImageElement")
  panel.AutoSize = false
  panel:SetImage("HelloPanel")
  panel:SetSize(960, 72)
  panel.Vertical = ControlLayout.V_BOTTOM
  desktop:AddChild(panel)
  local icon = ui:CreateControl("ImageElement")
  icon.AutoSize = false
  icon:SetImage("HelloSun")
  icon:SetSize(48, 48)
  icon.Margin = Rect(16, 0, 0, 0)
  icon.Horizontal = ControlLayout.H_LEFT
  icon.Vertical = ControlLayout.V_CENTER
  panel:AddChild(icon)
  self.ui = ui
end

-- Sparks where the player clicked: a particle system whose parameters and
-- picture come from a property list in the package. Once its emission has
-- ended and its last spark has died it leaves the scene by itself.
function Hello:Burst(at)
  local burst = scenes:CreateSceneNode("ParticleSystem")
  self.scene:AddChild(burst)
  if not burst:LoadFromFile(self.burstList) then
    self.scene:RemoveChild(burst)
    return
  end
  -- The list places the emitter; the click moves it (window pixels have
  -- their origin at the top left, y down).
  burst:SetTranslate(at.x - 480, 320 - at.y, 0)
  burst:Start()
  self.bursts = self.bursts + 1
end

-- lift: 0 for the colour itself, up to 1 for white.
function Hello:ApplyColour(lift)
  lift = lift or 0
  local c = self.colours[self.current]
  local function up(v) return math.floor(v + (255 - v) * lift + 0.5) end
  app:SetClearColor(Color(up(c[1]), up(c[2]), up(c[3]), 255))
end

function Hello:Update(dt)
  scenes:Update(dt)
  self.ui:Update(dt)
  if self.quitAt and self.frames > 0 and app:GetRunningTime() >= self.quitAt then
    PrintLog(string.format("hello: %d frames, %d clicks, bye", self.frames, self.clicks))
    app:Terminate()
  end
end

-- The timer runs on real time, whatever the game's time scale.
function Hello:Second(value)
  local now = app:GetRunningTime()
  local span = now - self.secondStarted
  if span > 0 then
    local fps = math.floor(self.framesThisSecond / span + 0.5)
    PrintLog(string.format("hello: fps %d", fps))
    self.fpsLine = string.format("fps: %d", fps)
  end
  self.secondStarted = now
  self.framesThisSecond = 0
end

function Hello:Render()
  scenes:Render()
  self.ui:Render()
  self.frames = self.frames + 1
  self.framesThisSecond = self.framesThisSecond + 1
  -- Nil: the default font.
  local text = self.text
  text:Clear()
  text:AddText(nil, self.fpsLine, Vector2(16, 12), QuadColor(Color(255, 255, 255, 255)))
  text:AddText(nil, self.greeting, Vector2(16, 36), QuadColor(Color(255, 236, 170, 255)))
  text:Render()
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
  self:Burst(at)
  if sounds:PlaySound(self.clickSound, SoundSourceType.UI, false, false, true) then
    self.clickSounds = self.clickSounds + 1
  end
  self:StartPulse()
  return true
end

-- A new click cuts the running pulse short.
function Hello:StartPulse()
  local running = self.pulse and effects:GetEffectScript(self.pulse)
  if running then running:Interrupt() end
  local pulse = effects:CreateEffectScript("HelloPulse")
  pulse:SetArgs("lift", 0.45)
  pulse:TakeOff()
  self.pulse = pulse.ID
end

-- The pulse: an effect script on the 25-ticks-a-second time line. Its
-- arguments live in info_pool under its id.
HelloPulse = { info_pool = {} }

function HelloPulse.init(effect)
  HelloPulse.info_pool[effect.ID] = {}
  effect:RegisterEvent(8, "Flash")    -- about a third of a second after the click
  effect:RegisterEvent(11, "Fade")
  effect:RegisterEvent(14, "Settle")
end

function HelloPulse.run(effect)
end

function HelloPulse.Flash(effect)
  Hello:ApplyColour(HelloPulse.info_pool[effect.ID].lift)
end

function HelloPulse.Fade(effect)
  Hello:ApplyColour(HelloPulse.info_pool[effect.ID].lift / 2)
end

function HelloPulse.Settle(effect)
  Hello:ApplyColour()
end

-- Also after an interrupted pulse: the colour is always left as it was.
function HelloPulse.clean(effect)
  HelloPulse.info_pool[effect.ID] = nil
  Hello:ApplyColour()
  Hello.pulses = Hello.pulses + 1
end

function Init()
  PrintLog("hello: " .. app:GetVMVersion() .. " in " .. app:GetAppPath())
  if not FileSystem.Instance():Load(app:GetAppPath(), "hello", FileVersion.ms_InvalidFileVersion) then
    PrintLog("hello: no hello.pkg here, the game runs without its assets")
  end
  -- Sounds are read through the file system, so from the package too; the
  -- click is loaded now rather than at the first click.
  sounds:SetUsePackageFile(true)
  sounds:CreateBuffer(Hello.clickSound, false)
  Hello:MakeScene()
  Hello:MakeInterface()
  local step = app:CreateScriptRenderStep("hello")
  step:SetUpdateFunc(nil, "Hello:Update")
  step:SetRenderFunc(nil, "Hello:Render")
  step:SetTouchBeganFunc(nil, "Hello:TouchBegan")
  step:SetTouchEndedFunc(nil, "Hello:TouchEnded")
  Hello.secondStarted = app:GetRunningTime()
  -- Counted from here, not from the start of the process: a slow start
  -- (a busy machine, a virtual display) leaves the game its whole time.
  if Hello.quitAfter then Hello.quitAt = Hello.secondStarted + Hello.quitAfter end
  TimerManager.Instance():CreateTimer(1, "Hello:Second", 0)
  Hello:ApplyColour()
end
