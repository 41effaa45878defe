-- A control turned by a non-finite angle, SetRotation(Degree(0/0)) (also 1/0, or 1e39, which is
-- inf as a float), was drawn with NaN corners: the clip box the desktop draws it under went to
-- GLESRenderer::EnableScissor (src/GlimmetGLESRenderer/GlimmetGLESRenderer.cpp), which converted
-- them to GLint for glScissor. UBSan (clang float-cast-overflow): "-nan is outside the range of
-- representable values of type 'int'" <- IRenderer::Render <- UISystem::Render. Undefined
-- behaviour (on x86 the scissor box got INT_MIN). NaN scales, and finite scales of 3e9 (a corner
-- at -1.5e11), reached it too. Seen with TreeView and Panel, which clip; a Label (no clip) and an
-- angle of 45 drew cleanly.
-- Sound behaviour: an angle or scale that is no number is refused as a size is (the control keeps
-- its placement); a vast scale's clip box is held to the pixels it covers. "REPRO survived", exit
-- status 0, no sanitizer report.
-- REPRO_ANGLE (a Lua expression, default 0/0), REPRO_SCALE (a Lua expression, default 1),
-- REPRO_CLASS (default TreeView) and REPRO_CLIP=1 (Clip = true and a child) vary it.
local function say(...) local t = {} for i = 1, select("#", ...) do t[#t + 1] = tostring((select(i, ...))) end io.stderr:write("REPRO ", table.concat(t, " "), "\n") end
local app = AppFramework.Instance()
local ui = UISystem.Instance()
function Init()
  local d = ui:CreateControl("Desktop"); d:SetSize(960, 640); ui:AddDesktop(d); ui:SwitchToDesktop(d)
  local c = ui:CreateControl(os.getenv("REPRO_CLASS") or "TreeView")
  d:AddChild(c)
  c:SetSize(200, 100); c:SetTranslate(100, 100)
  if os.getenv("REPRO_CLIP") then pcall(function() c.Clip = true end); local k = ui:CreateControl("Label"); k.Text = "clipped"; c:AddChild(k) end
  local angle = loadstring("return " .. (os.getenv("REPRO_ANGLE") or "0/0"))()
  local scale = loadstring("return " .. (os.getenv("REPRO_SCALE") or "1"))()
  say("SetRotation:", pcall(function() c:SetRotation(Degree(angle)) end))
  say("SetScale:", pcall(function() c:SetScale(scale, scale) end))
  say("skew and scale:", c.Skew.x, c.Skew.y, c.Scale.x, c.Scale.y)
  say("Update:", pcall(function() ui:Update(0.02) end))
  say("Render:", pcall(function() ui:Render() end))
  say("survived")
  app:Terminate()
end
