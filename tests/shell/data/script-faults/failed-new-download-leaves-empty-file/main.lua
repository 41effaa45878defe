-- A new download (no file at the path before) that fails before any byte of the file arrived: a 404, a
-- connection that drops before the body, or no server. The error handler is told (22 with 404, 18, 7), but
-- an empty file is left where the file would be: created when the download was sent. At the next start a
-- game that asks whether the file is there (io.open) finds it, and an empty file looks like a finished
-- download of an empty file.
-- Variants: REPRO_HOW=404|drop|noserver (default 404). ClientProcessTest serves data.bin (its LauncherSite) and sets REPRO_BASE, REPRO_DEAD.
-- Sound: a new download that failed with no byte of the file leaves no file (the disk as it was).
io.stdout:setvbuf("line")
local app = AppFramework.Instance()
local curl = CurlManager.Instance()
local how = os.getenv("REPRO_HOW") or "404"
local base = how == "noserver" and (os.getenv("REPRO_DEAD") or "http://127.0.0.1:1") or (os.getenv("REPRO_BASE") or "http://127.0.0.1:18563")
local url = base .. "/" .. (how == "drop" and "drop" or (how == "404" and "404" or "files")) .. "/data.bin"
local path = app:GetDocumentPath() .. "data.bin"
local function Judge(handler, r)
  local f = io.open(path, "rb"); local size = f and f:seek("end"); if f then f:close() end
  os.remove(path)
  print(string.format("REPRO %s (%s): status %d, error %d; on disk: %s", how, handler, r.m_StatusCode, r.m_ErrorCode,
    size and (size .. " bytes") or "no file"))
  if handler == "error handler" and not size then print("REPRO survived")
  else print("REPRO FAILED: a failed new download (" .. how .. ", error " .. r.m_ErrorCode .. ") left " ..
    (size and ("a file of " .. size .. " bytes") or "no file") .. " at the path, through the " .. handler) end
  app:Terminate()
end
function OnDone(r) Judge("complete handler", r) end
function OnError(r) Judge("error handler", r) end
function Init()
  curl:SetHttpScriptRequestErrorHandler("OnError")
  os.remove(path)                                      -- nothing at the path: a new download
  curl:SendHttpScriptDownloadFile(url, path, "OnDone", 20, 0)
end
