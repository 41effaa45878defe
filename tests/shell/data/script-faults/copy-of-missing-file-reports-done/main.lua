-- docs/script-api/framework.md: AppFramework.Progress is "The percent of CopyAppFile alone:
-- 0 at its start, 100 at its end, -1 when it failed." A copy whose source is not there ends at 100.
io.stdout:setvbuf("line")
-- Run: copy this folder to a temporary one with a file src.txt beside main.lua (the game writes it if missing).
app = AppFramework.Instance()
cases = { {"src.txt", "nodir/out.txt", -1}, {"nothere.txt", "out2.txt", -1}, {"src.txt", "out3.txt", 100} }
i, started, fails = 0, nil, {}
function Update(v, dt)
  local t = app:GetRunningTime()
  -- Each copy ends at 100 or -1, whenever the worker gets to it (the test copy waits for that, not for 0.5 s).
  if started and (app.Progress == 100 or app.Progress == -1 or t - started > 30) then
    local c = cases[i]
    local f = io.open(c[2], "rb"); local there = f ~= nil; if f then f:close() end
    print(string.format("copy %s -> %s: Progress %d, destination there: %s", c[1], c[2], app.Progress, tostring(there)))
    if app.Progress ~= c[3] then fails[#fails + 1] = string.format("%s -> %s ends with Progress %d, not %d", c[1], c[2], app.Progress, c[3]) end
    started = nil
  end
  if not started then
    i = i + 1
    if not cases[i] then
      print(#fails == 0 and "REPRO survived" or "REPRO FAILED: " .. table.concat(fails, "; "))
      app:Terminate(); return
    end
    app:CopyAppFile(cases[i][1], cases[i][2]); started = t
  end
end
function Init()
  local f = io.open("src.txt", "rb"); if f then f:close() else f = io.open("src.txt", "wb"); f:write("hello\n"); f:close() end
  app:CreateScriptRenderStep("copy"):SetUpdateFunc(nil, "Update")
end
