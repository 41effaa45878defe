-- A template game to start from: copy this folder, rename the copy, and
-- run it with scripts/run.sh <folder>. docs/GETTING_STARTED.md walks
-- through it.
--
-- A hero sprite in a scene, a line of text over the frame, a button (an
-- image control) that plays a sound and counts its clicks, and a row of a
-- data table, all read from the game's package.

local app = AppFramework.Instance()
local ui = UISystem.Instance()
local scenes = SceneManager.Instance()
local sounds = SoundManager.Instance()

Game = {
  clicks = 0,
  itemLine = "",
  text = TextCanvas(),  -- lines of text drawn over the frame
}

-- scripts/run.sh packs assets/ into <folder>.pkg, named after the game's
-- folder; once loaded, every file of it reads by its path under assets/.
function Game:LoadPackage()
  local folder = app:GetAppPath()  -- the game's folder, ending in "/"
  local name = folder:match("([^/]+)/$")
  if not FileSystem.Instance():Load(folder, name, FileVersion.ms_InvalidFileVersion) then
    PrintLog("no " .. name .. ".pkg in " .. folder .. ": run the game with scripts/run.sh")
  end
  sounds:SetUsePackageFile(true)  -- sounds too are read from the package
end

-- A data table: assets/tables/items.txt, rows found by their "id" cell.
function Game:LoadItems()
  local tables = ResTableManager.Instance()
  if not tables:LoadTable(1, "tables/items.txt", "id") then return end
  local sword = tables:GetRowValue(1, "sword")
  self.itemLine = string.format("%s: %d gold", sword.name, sword.price)
end

-- The scene: its camera shows 960 x 640 units with the origin at the
-- centre of the window and y going up.
function Game:MakeScene()
  local scene = scenes:CreateSceneNode("Scene")
  scene.Camera.ViewFrustum = Frustum(-480, 480, -320, 320, 1, 100, true)
  scene.Camera.Viewport = Rect(0, 0, 960, 640)
  scenes:AddScene(scene)
  scenes.ActiveScene = scene
  local hero = scenes:CreateSceneNode("Sprite")
  hero:SetImage("images/hero.png")
  hero:SetTranslate(0, 100, 0)  -- 100 units above the centre
  scene:AddChild(hero)
end

-- The user interface: a desktop of the window's size (its origin at the
-- top left, y going down) with a button centred 40 pixels above the bottom.
function Game:MakeInterface()
  local desktop = ui:CreateControl("Desktop")
  desktop:SetSize(960, 640)
  ui:AddDesktop(desktop)
  ui:SwitchToDesktop(0)
  ui:CreateFileImage("Button", "images/button.png")
  local button = ui:CreateControl("ImageElement")
  button:SetImage("Button")  -- AutoSize is on: the button takes the picture's 160 x 48
  button.Horizontal = ControlLayout.H_CENTER
  button.Vertical = ControlLayout.V_BOTTOM
  button.Margin = Rect(0, 0, 0, 40)
  button:SubscribeScriptedEvent("UIControl::MouseClickEvent", "Game:OnButtonClick")
  desktop:AddChild(button)
end

-- The button's handler: called as Game.OnButtonClick(Game, args) with the
-- event's arguments (args.m_pControl is the button).
function Game:OnButtonClick(args)
  self.clicks = self.clicks + 1
  sounds:PlaySound("sounds/click.wav", SoundSourceType.UI, false, false, true)
  PrintLog("template: click " .. self.clicks)
end

-- The render step: every frame, Update then Render. dt is the frame's
-- step in seconds; a frame may be long (a big texture's first upload, a
-- busy machine), and the game moves a tenth of a second at most in one,
-- so that nothing that moves by its step jumps.
function Game:Update(dt)
  local step = math.min(dt, 0.1)
  scenes:Update(step)
  ui:Update(step)
end

function Game:Render()
  scenes:Render()
  ui:Render()
  local text = self.text
  text:Clear()
  -- nil: the engine's default font; positions are window pixels.
  text:AddText(nil, "Clicks: " .. self.clicks .. "    " .. self.itemLine, Vector2(16, 16),
               QuadColor(Color(255, 255, 255, 255)))
  text:AddText(nil, "Click me", Vector2(448, 564), QuadColor(Color(60, 30, 0, 255)))
  text:Render()
end

-- Touches reach the render steps, not the user interface: the game hands
-- them on. The left button is touch 0; x and y are window pixels.
function Game:TouchBegan(touch, event) return ui:TouchBegan(touch, event) end
function Game:TouchMoved(touch, event) return ui:TouchMoved(touch, event) end
function Game:TouchEnded(touch, event) return ui:TouchEnded(touch, event) end

-- The engine runs this file, then calls Init once.
function Init()
  Game:LoadPackage()
  Game:LoadItems()
  Game:MakeScene()
  Game:MakeInterface()
  local step = app:CreateScriptRenderStep("game")
  step:SetUpdateFunc(nil, "Game:Update")
  step:SetRenderFunc(nil, "Game:Render")
  step:SetTouchBeganFunc(nil, "Game:TouchBegan")
  step:SetTouchMovedFunc(nil, "Game:TouchMoved")
  step:SetTouchEndedFunc(nil, "Game:TouchEnded")
  PrintLog("template: started")
end
