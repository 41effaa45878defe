-- The sample game. A sun in the sky, a background that changes colour with
-- every click, a burst of sparks where the player clicks, a click sound
-- and, a moment later, a brighter pulse of the colour (an effect script); a
-- script render step draws the scene and counts the frames, and a
-- one-second timer logs the frame rate, which the game shows over the frame
-- with a line of Chinese text, both in the engine's default font.
--
-- Over the scene lies a user interface: a strip along the bottom and, above
-- it, one page per family of controls, each showing what its controls do.
--
-- How the game is laid out:
--
--   main.lua      this file, the core every page shares: the scene, the
--                 colours, the sound, the timer, the text, the render step,
--                 the input handed to the user interface, the strip and the
--                 page flipper (Showcase).
--   showcase/     one file per family of controls (images.lua, ...). Every
--                 ".lua" file there runs at start-up, in name order, and adds
--                 its page with one call:
--
--                   Showcase.Add{
--                     name = "Buttons",            -- shown in the strip
--                     build = function(page) ... end,
--                     update = function(page, dt) ... end,  -- optional
--                   }
--
--                 `page` is a control covering the window above the strip
--                 (960 x 568); `build` makes the family's controls and adds
--                 them to it, once, at start-up. `update`, when given, runs
--                 every frame while the page shows. An event handler is
--                 named by text; Showcase.On(function(args) ... end) gives a
--                 name for a function, so a page needs no globals of its
--                 own, e.g.
--                   control:SubscribeScriptedEvent("UIControl::MouseClickEvent",
--                                                  Showcase.On(function(args) ... end))
--                 Showcase.Label(text, left, top, width) makes a one-line
--                 label for a page; Showcase.CentredLabel(text, top, width)
--                 one centred across the page, its text centred too;
--                 Showcase.Brushes(button, normal, cover, pressed) gives a
--                 button its three state brushes.
--   assets/       the pictures, sounds and particle lists, packed into
--                 hello.pkg by the build (scripts/run.sh packs it too).
--
-- One page shows at a time; the strip names it. The player flips pages with
-- the keys 1 to 9 (the first nine pages), Tab (the next page), Backspace (the
-- page before) or a click on the sun in the strip; while a text box holds
-- the keys they type into it instead.
-- A click on a page's controls goes to them; anywhere else it goes to the
-- scene, and gives the page keys back to the desktop.
--
-- Environment: HELLO_PAGE=<name> starts on that page (scripts/screenshot.sh
-- uses it to take a picture of one page); HELLO_QUIT_AFTER=<seconds> ends the
-- game after that much running time (0: right after the first frame), for
-- scripted runs.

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
  clicks = 0,     -- clicks on the scene
  clickSound = "sounds/click.wav",
  clickSounds = 0, -- clicks whose sound started
  sunPicture = "images/sun.png",
  panelPicture = "images/panel.png",
  sun = nil,      -- the sprite that shows it
  ui = nil,       -- the user interface, drawn over the scene
  desktop = nil,
  scene = nil,
  touchOnUI = false, -- the touch that is down began on a control
  burstList = "particles/burst.plist",
  bursts = 0,     -- bursts started
  frames = 0,
  framesThisSecond = 0,
  secondStarted = 0,
  pulses = 0,     -- pulses that have ended
  pulse = nil,    -- id of the running pulse: effects are looked up, not kept
  pulseOn = true, -- a click on the scene pulses the colour (the toggles page turns it off)
  pulseLift = 0.45, -- how near white the pulse goes (the bars page's slider sets it)
  quitAfter = tonumber(os.getenv("HELLO_QUIT_AFTER") or ""),
  text = TextCanvas(), -- lines of text drawn over the frame
  fpsLine = "fps: --",
  greeting = "你好，世界！点一下，换一种颜色。",
  stripHeight = 72,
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

-- The user interface: a desktop of the window's size with a strip along the
-- bottom, a translucent panel (an image control stretching a small picture)
-- with the sun's picture again on its left, which flips the pages. The
-- pages come later (Showcase:Build). The game's render step updates and
-- draws the user interface after the scene and before the text.
function Hello:MakeInterface()
  local ui = UISystem.Instance()
  local desktop = ui:CreateControl("Desktop")
  desktop:SetSize(960, 640)
  ui:AddDesktop(desktop)
  ui:SwitchToDesktop(0)
  ui:CreateFileImage("HelloPanel", self.panelPicture)
  ui:CreateFileImage("HelloSun", self.sunPicture)
  local strip = ui:CreateControl("ImageElement")
  strip.AutoSize = false
  strip:SetImage("HelloPanel")
  strip:SetSize(960, self.stripHeight)
  strip.Vertical = ControlLayout.V_BOTTOM
  desktop:AddChild(strip)
  local flipper = ui:CreateControl("ImageElement")
  flipper.AutoSize = false
  flipper:SetImage("HelloSun")
  flipper:SetSize(48, 48)
  flipper.Margin = Rect(16, 0, 0, 0)
  flipper.Horizontal = ControlLayout.H_LEFT
  flipper.Vertical = ControlLayout.V_CENTER
  flipper:SubscribeScriptedEvent("UIControl::MouseClickEvent", "Showcase:OnFlipperClick")
  strip:AddChild(flipper)
  -- Typed characters go to the control that holds the keyboard and rise
  -- to the desktop unless a control keeps them (a text box keeps its own):
  -- the desktop holds it while no control does.
  desktop:SubscribeScriptedEvent("UIControl::KeyCharEvent", "Showcase:OnKeyChar")
  desktop.KeyFocusControl = desktop
  self.ui = ui
  self.desktop = desktop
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
  -- Esc takes the keyboard from every control; the desktop takes it back.
  if not self.desktop.KeyFocusControl then self.desktop.KeyFocusControl = self.desktop end
  Showcase:Update(dt)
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
  local white = QuadColor(Color(255, 255, 255, 255))
  text:Clear()
  text:AddText(nil, self.fpsLine, Vector2(16, 12), white)
  text:AddText(nil, self.greeting, Vector2(16, 36), QuadColor(Color(255, 236, 170, 255)))
  text:AddText(nil, Showcase:Caption(), Vector2(80, 640 - self.stripHeight / 2 - 8), white)
  text:Render()
end

-- Touches reach the game's render step, not the user interface: the step
-- hands each one to the user interface first. A touch that begins on a
-- control belongs to the controls (they see it move and end, and a press
-- and release on one control is its click); any other touch is a click on
-- the scene. Taking the touch when it begins makes this step the one that
-- sees it end.
function Hello:TouchBegan(touch, event)
  self.touchOnUI = self.ui:TouchBegan(touch, event)
  -- A press on no control leaves the keys where they were: a click on the
  -- scene takes them from a text box back to the page keys.
  if not self.touchOnUI then self.desktop.KeyFocusControl = self.desktop end
  return true
end

function Hello:TouchMoved(touch, event)
  self.ui:TouchMoved(touch, event)
  return true
end

function Hello:TouchEnded(touch, event)
  local onUI = self.touchOnUI
  self.touchOnUI = false
  self.ui:TouchEnded(touch, event)
  if onUI then return true end
  self.clicks = self.clicks + 1
  self.current = self.current % #self.colours + 1
  self:ApplyColour()
  local at = touch:LocationInView()
  PrintLog(string.format("hello: click %d at (%d, %d)", self.clicks, at.x, at.y))
  self:Burst(at)
  if sounds:PlaySound(self.clickSound, SoundSourceType.UI, false, false, true) then
    self.clickSounds = self.clickSounds + 1
  end
  if self.pulseOn then self:StartPulse() end
  return true
end

-- A new click cuts the running pulse short.
function Hello:StartPulse()
  local running = self.pulse and effects:GetEffectScript(self.pulse)
  if running then running:Interrupt() end
  local pulse = effects:CreateEffectScript("HelloPulse")
  pulse:SetArgs("lift", self.pulseLift)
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

-- The showcase: the pages the files of showcase/ add, one shown at a time.
Showcase = {
  folder = "showcase/",
  entries = {},   -- what Add was given, in the order of the calls
  pages = {},     -- the page controls, in the same order
  current = 0,    -- index of the page shown, 0 before any
  handlers = 0,   -- functions named by On so far
}

-- Called once by each file of showcase/.
function Showcase.Add(entry)
  assert(type(entry) == "table" and type(entry.name) == "string" and type(entry.build) == "function",
         "Showcase.Add{ name = <text>, build = <function(page)> }")
  table.insert(Showcase.entries, entry)
end

-- A handler name for `fn`, for SubscribeScriptedEvent and the other
-- functions that take handlers by name: fn is called with the handler's
-- arguments (the event's arguments object).
function Showcase.On(fn)
  Showcase.handlers = Showcase.handlers + 1
  local name = "handler" .. Showcase.handlers
  Showcase[name] = function(self, ...) return fn(...) end
  return "Showcase:" .. name
end

-- A one-line label `width` wide at (left, top) of the control it joins.
function Showcase.Label(text, left, top, width)
  local label = UISystem.Instance():CreateControl("Label")
  label:SetSize(width, 32)
  label.Margin = Rect(left, top, 0, 0)
  label.Text = text
  return label
end

-- A button's brushes for its three states, by name ("GlimmetSystem.Navy"):
-- normal, under the pointer and pressed. A state without its brush draws
-- nothing, so every button of the pages gets all three (a button, a menu
-- item, a scroll bar's buttons and bar, a track bar's thumb).
function Showcase.Brushes(button, normal, cover, pressed)
  button:SetPropertyValue("NormalBrush", normal)
  button:SetPropertyValue("CoverBrush", cover)
  button:SetPropertyValue("PressBrush", pressed)
end

function Showcase.CentredLabel(text, top, width)
  local label = UISystem.Instance():CreateControl("Label")
  label:SetSize(width, 32)
  label.Horizontal = ControlLayout.H_CENTER
  label.Margin = Rect(0, top, 0, 0)
  label.TextAlignStyle = TextFormat.MiddleCenter
  label.Text = text
  return label
end

-- Runs every file of showcase/ (in name order), then builds each page:
-- a control that covers the window above the strip, transparent to clicks
-- itself, holding the family's controls.
function Showcase:Build(ui, desktop, stripHeight)
  self.desktop = desktop
  RecursivelyLoadLuaScript(self.folder, false)
  for _, entry in ipairs(self.entries) do
    local page = ui:CreateControl("ImageElement")
    page.Name = "Page " .. entry.name
    page.AutoSize = false
    page:SetSize(960, 640 - stripHeight)
    page.Horizontal = ControlLayout.H_LEFT
    page.Vertical = ControlLayout.V_TOP
    page.Pick = false
    page.Visibility = Visibility.Hidden
    desktop:AddChild(page)
    entry.build(page)
    table.insert(self.pages, page)
  end
end

-- Shows the page of that index (wrapping around) or name (any case);
-- false when there is no such page.
function Showcase:Show(which)
  local count = #self.pages
  if count == 0 then return false end
  local index = which
  if type(which) == "string" then
    index = nil
    for i, entry in ipairs(self.entries) do
      if entry.name:lower() == which:lower() then index = i end
    end
    if not index then return false end
  end
  index = (index - 1) % count + 1
  for i, page in ipairs(self.pages) do
    page.Visibility = i == index and Visibility.Visible or Visibility.Hidden
  end
  -- A control of the page that went can no longer hear the keys (the
  -- desktop would take them from it at the next frame, and what the player
  -- types meanwhile reaches no one): the page keys take them back now.
  if self.desktop then self.desktop.KeyFocusControl = self.desktop end
  self.current = index
  PrintLog(string.format("hello: page %d, %s", index, self.entries[index].name))
  return true
end

function Showcase:Next()
  return self:Show(self.current + 1)
end

function Showcase:Previous()
  return self:Show(self.current - 1)
end

-- The line the strip shows.
function Showcase:Caption()
  if self.current == 0 then return "No pages: add a file to showcase/" end
  return string.format("%s   (page %d of %d: a digit picks a page, Tab, Backspace or the sun turns it)",
                       self.entries[self.current].name, self.current, #self.pages)
end

function Showcase:Update(dt)
  local entry = self.entries[self.current]
  if entry and entry.update then entry.update(self.pages[self.current], dt) end
end

-- A typed character that no control kept (a text box keeps its own): 1 to 9
-- pick a page, Tab the next, Backspace the one before.
function Showcase:OnKeyChar(args)
  local character = args.m_ScanCode
  if character == 9 then
    self:Next()
  elseif character == 8 then
    self:Previous()
  elseif character >= 49 and character <= 57 and character - 48 <= #self.pages then
    self:Show(character - 48)
  else
    return
  end
  args.m_bHandled = true
end

function Showcase:OnFlipperClick(args)
  self:Next()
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
  Showcase:Build(Hello.ui, Hello.desktop, Hello.stripHeight)
  local wanted = os.getenv("HELLO_PAGE")
  if not (wanted and Showcase:Show(tonumber(wanted) or wanted)) then Showcase:Show(1) end
  local step = app:CreateScriptRenderStep("hello")
  step:SetUpdateFunc(nil, "Hello:Update")
  step:SetRenderFunc(nil, "Hello:Render")
  step:SetTouchBeganFunc(nil, "Hello:TouchBegan")
  step:SetTouchMovedFunc(nil, "Hello:TouchMoved")
  step:SetTouchEndedFunc(nil, "Hello:TouchEnded")
  Hello.secondStarted = app:GetRunningTime()
  -- Counted from here, not from the start of the process: a slow start
  -- (a busy machine, a virtual display) leaves the game its whole time.
  if Hello.quitAfter then Hello.quitAt = Hello.secondStarted + Hello.quitAfter end
  TimerManager.Instance():CreateTimer(1, "Hello:Second", 0)
  Hello:ApplyColour()
end
