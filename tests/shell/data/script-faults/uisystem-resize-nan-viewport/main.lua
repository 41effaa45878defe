-- UISystem:Resize(width, height) took any float (it refused only 0 x 0), stored it as the
-- renderer's window size and reset each desktop camera's viewport; SetGLViewport
-- (src/GlimmetGLESRenderer/GlimmetGLESCamera.cpp) converted the NaN corners to GLint for
-- glViewport. UBSan (clang float-cast-overflow): "-nan is outside the range of representable
-- values of type 'int'" <- GLESUICamera::SetViewport.
-- Sound behaviour: a NaN or infinite size is refused as every size is (the window size stays); a
-- vast one (3e9) reaches OpenGL held to the int range. "REPRO survived", exit status 0, no
-- sanitizer report.
-- REPRO_W / REPRO_H (Lua expressions, default 0/0; REPRO_H defaults to REPRO_W) vary it (1/0 and
-- 3e9 too).
local function say(...) local t = {} for i = 1, select("#", ...) do t[#t + 1] = tostring((select(i, ...))) end io.stderr:write("REPRO ", table.concat(t, " "), "\n") end
local app = AppFramework.Instance()
local ui = UISystem.Instance()
function Init()
  local d = ui:CreateControl("Desktop"); d:SetSize(960, 640); ui:AddDesktop(d); ui:SwitchToDesktop(d)
  local w = loadstring("return " .. (os.getenv("REPRO_W") or "0/0"))()
  local h = loadstring("return " .. (os.getenv("REPRO_H") or os.getenv("REPRO_W") or "0/0"))()
  say("Resize:", pcall(function() ui:Resize(w, h) end))
  say("window:", ui:GetRenderer().WinSize.width, ui:GetRenderer().WinSize.height)
  say("Render:", pcall(function() ui:Update(0.02); ui:Render() end))
  say("Resize back:", pcall(function() ui:Resize(960, 640) end))
  say("survived")
  app:Terminate()
end
