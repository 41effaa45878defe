-- A particle system inside a moved node draws its particles where its own Translate would be without
-- the parent: the parent's transform is ignored. A game that scrolls its world by moving one world
-- node (the usual camera) and puts a selection ring, a torch or a hit burst in that world sees the
-- effect off by the world's offset, mostly off the screen (in the s14 newcomer game the ring under the
-- selected unit never showed). The sample adds its bursts straight to the scene, so it does not show.
-- Here: world node at (-100, 50), emitter at (300, -150) inside it: the emitter's scene point is
-- (200, -100), window pixel (680, 420); the particles centre on (780, 470), the emitter's own Translate
-- alone, in every PositionType (World, Relative, Free: REPRO_TYPE=0|1|2).
-- Where: ParticleSystem::InitParticle (src/Glimmet/src/scene/GlimmetParticleSystem.cpp) starts each
-- particle at GetTranslate() (the local place), and the render items are listed with no transform of
-- the node's (AddRenderItem in its render); World mode's drift correction alone uses GetAbsTranslate().
-- REPRO_NEST=0 (control): the emitter straight in the scene at (200, -100): the ring is at (680, 420).
-- The check takes a picture of the client's own window (xdotool, ImageMagick's import, python3 PIL:
-- run it on a virtual display with those tools, python3 with PIL first on PATH) and finds the centre of the bright particle pixels.
-- Prints "REPRO survived" when the ring is within 12 px of (680, 420), "REPRO FAILED: ..." otherwise.
io.stdout:setvbuf("line")
local app = AppFramework.Instance()
local scenes = SceneManager.Instance()
local nest = os.getenv("REPRO_NEST") ~= "0"
local scene, world, fx
-- The test's copy: on a busy machine the start takes more than the 5 s
-- waited for, and a frame may last longer than a particle lives (every new
-- particle aged to death in the update that spawns it). The picture waits
-- for 30 frames too, and the effect is stepped at most 1/30 s a frame.
local frames = 0
function Step(_, dt)
  scenes:Update(math.min(dt, 1 / 30))
  frames = frames + 1
  if app:GetRunningTime() < 5 or frames < 30 then return end
  local shot = os.tmpname() .. ".png"
  os.execute("import -window \"$(xdotool search --onlyvisible --class gameclient | head -1)\" " .. shot .. " 2>/dev/null")
  local probe = io.popen("python3 -c \"import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB'); px = im.load(); w, h = im.size\n" ..
    "pts = [(x, y) for y in range(h) for x in range(w) if px[x, y][0] > 128 and px[x, y][1] > 100]\n" ..
    "print(len(pts), sum(p[0] for p in pts) // max(1, len(pts)), sum(p[1] for p in pts) // max(1, len(pts)))\" " .. shot)
  local n, cx, cy = probe:read("*n", "*n", "*n")
  probe:close()
  os.remove(shot)
  local where = string.format("%s particle pixels centred on (%s, %s), the emitter at (680, 420) (%s)", tostring(n), tostring(cx), tostring(cy),
    nest and "inside a node at (-100, 50)" or "in the scene")
  if n and n > 20 and math.abs(cx - 680) <= 12 and math.abs(cy - 420) <= 12 then print("REPRO survived: " .. where)
  else print("REPRO FAILED: " .. where) end
  app:Terminate()
end
function Render() scenes:Render() end
function Init()
  scene = scenes:CreateSceneNode("Scene")
  scene.Camera.ViewFrustum = Frustum(-480, 480, -320, 320, 1, 100, true)
  scene.Camera.Viewport = Rect(0, 0, 960, 640)
  scenes:AddScene(scene)
  scenes.ActiveScene = scene
  world = scenes:CreateSceneNode("Sprite")
  scene:AddChild(world)
  fx = scenes:CreateSceneNode("ParticleSystem")
  if nest then world:SetTranslate(-100, 50, 0); world:AddChild(fx) else scene:AddChild(fx) end
  -- the list places the emitter (its sourcePosition), so the game moves it after the load
  if not fx:LoadFromFile("particles/ring.plist") then print("REPRO FAILED: the particle list did not load") end
  if nest then fx:SetTranslate(300, -150, 0) else fx:SetTranslate(200, -100, 0) end
  if os.getenv("REPRO_TYPE") then fx.PositionType = tonumber(os.getenv("REPRO_TYPE")) end
  fx:Start()
  local s = app:CreateScriptRenderStep("s")
  s:SetUpdateFunc(nil, "Step")
  s:SetRenderFunc(nil, "Render")
end
