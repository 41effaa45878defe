-- A download answered first by a redirect (a mirror or a content network moves the file: 301, 302 or 307
-- to another path or another port). The download does not follow it: the redirect's own HTML body is
-- written into the file, and the download "completes" with the redirect's status and error 0; resumed, the
-- body is appended to the part the file already held.
-- Variants: REPRO_CODE=301|302|307 (default 302); REPRO_TO=path|port (default path: /files/data.bin on
-- the same server; port: the same file on a second port); REPRO_RESUME=1 (the file already holds the first
-- 1000 bytes, as after a cut-short send); REPRO_AGAIN=1 (with REPRO_RESUME=1: the launcher then sends the
-- download again from the file's own server, as its retry would: the file reaches the right size, 3000
-- bytes, with the redirect's body inside it; a size check passes it).
-- ClientProcessTest serves data.bin (3000 bytes, numbered lines; its LauncherSite) and sets REPRO_BASE, REPRO_PORT2.
-- Sound: the file holds exactly the final answer's bytes (the redirect followed, its body never written);
-- or, if redirects are not followed, the download fails (error handler) and the file is left as it was.
io.stdout:setvbuf("line")
local app = AppFramework.Instance()
local curl = CurlManager.Instance()
local base = os.getenv("REPRO_BASE") or "http://127.0.0.1:18563"
local code = os.getenv("REPRO_CODE") or "302"
local to = os.getenv("REPRO_TO") == "port" and "movedport" or "moved"
local resume = os.getenv("REPRO_RESUME") == "1"
local path = app:GetDocumentPath() .. "data.bin"
local lines = {}
for i = 1, 125 do lines[i] = string.format("line %05d of the patch\n", i) end
local want = table.concat(lines)
local function OnDisk()
  local f = io.open(path, "rb"); if not f then return nil end
  local s = f:read("*a"); f:close(); return s
end
local again = os.getenv("REPRO_AGAIN") == "1"
local function Judge(how, r)
  if again and how == "complete handler" and r.m_StatusCode ~= 206 then
    again = false
    curl:SendHttpScriptDownloadFile(base .. "/files/data.bin", path, "OnDone", 20, 0)
    return
  end
  local s = OnDisk() or ""
  os.remove(path)
  print(string.format("REPRO %s: status %d, error %d, %d bytes on disk (want %d), starts %q", how, r.m_StatusCode,
    r.m_ErrorCode, #s, #want, s:sub(1, 40)))
  if s == want then print("REPRO survived")
  elseif how == "error handler" and r.m_ErrorCode == 28 then print("REPRO FAILED: inconclusive, the 20 s time-out ran out")
  elseif how == "error handler" and s == (resume and want:sub(1, 1000) or "") then print("REPRO survived")
  else
    local extra = s:find("<html>", 1, true)
    print("REPRO FAILED: the file holds " .. #s .. " bytes, not the " .. #want .. " of the final answer" ..
      (extra and (" (the redirect's HTML body at byte " .. (extra - 1) .. ")") or "") .. ", and the download answered " ..
      how .. " with status " .. r.m_StatusCode .. " error " .. r.m_ErrorCode)
  end
  app:Terminate()
end
function OnDone(r) Judge("complete handler", r) end
function OnError(r) Judge("error handler", r) end
function Init()
  os.remove(path)
  if resume then local f = io.open(path, "wb"); f:write(want:sub(1, 1000)); f:close() end
  curl:SetHttpScriptRequestErrorHandler("OnError")
  curl:SendHttpScriptDownloadFile(base .. "/" .. to .. "/" .. code .. "/data.bin", path, "OnDone", 20, 0)
end
