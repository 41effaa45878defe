-- A negative AppFramework.TimeScale once all but stopped a game's updates, the more the slower the
-- machine: a render step skips a negative dt, and only frames shorter than a whole millisecond (a
-- dt of 0 x scale, -0) still updated it. Seen with `AppFramework.Instance().TimeScale = -31.461`:
-- script render step updates in 10 s of wall time (ASan+UBSan client, Xvfb): scale 1: 2,928 and
-- 5,997; 0: 7,212; -1: 779; -31.461: 17 and 163 (two runs). Release: scale 1 about 740 a second,
-- -31.461 100-230 a second. The frames themselves ran on (the main thread sat in the buffer swap).
-- Sound behaviour: a scale below 0 is 0 (it reads back 0): game time stands still and every frame
-- still updates the steps, with dt 0. "REPRO survived", exit status 0, as many updates as with
-- scale 1 (prints "REPRO slow" below 10% of that).
-- REPRO_SCALE (default -31.461); REPRO_SECONDS (10) of wall time, or REPRO_FRAMES frames instead.
local function say(...) local t = {} for i = 1, select("#", ...) do t[#t + 1] = tostring((select(i, ...))) end io.stderr:write("REPRO ", table.concat(t, " "), "\n") end
local app = AppFramework.Instance()
local n, frames, t0 = 0, 0, os.time()
local secs = tonumber(os.getenv("REPRO_SECONDS") or "10")
local frameLimit = tonumber(os.getenv("REPRO_FRAMES") or "")
local function Finish(what)
  say("updates in " .. what .. ":", n, "time scale", app.TimeScale)
  say("survived"); app:Terminate()
end
function Tick(v, dt)
  n = n + 1
  if not frameLimit and os.time() - t0 >= secs then
    if n < 200 * secs * 0.1 then say("slow") end
    Finish(secs .. " s")
  end
end
function Draw()
  frames = frames + 1
  if frameLimit and frames >= frameLimit then
    if n < frames * 0.1 then say("slow") end
    Finish(frames .. " frames")
  end
end
function Init()
  local step = app:CreateScriptRenderStep("tick")
  step:SetUpdateFunc(nil, "Tick")
  step:SetRenderFunc(nil, "Draw")
  app.TimeScale = tonumber(os.getenv("REPRO_SCALE") or "-31.461")
end
