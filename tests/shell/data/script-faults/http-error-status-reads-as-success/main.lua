-- A leaderboard fetched with CurlManager:SendHttpScriptRequest from a server that answers
-- "500 Internal Server Error" (or 404) with a JSON body. The completion handler is called with
-- m_ErrorCode 0 and the error page as m_Data, exactly as for a 200, and the request has no member
-- that gives the HTTP status: a game cannot tell a failed request from a good one except by guessing
-- from the body (a server whose error body is a valid list, or an empty list, reads as good data).
-- A server that is down does reach the error handler (m_ErrorCode 7). m_ErrorCode is not described
-- anywhere in docs/ (script-api/framework.md lists it without a note). In the engine the request's
-- result is libcurl's CURLcode (CorvaneCurlManager.cpp, CurlManager's update: m_ErrorCode =
-- done.result; Complete() when CURLE_OK); CURLINFO_RESPONSE_CODE is read only for resumed downloads.
-- The case starts its own server (python3, on 127.0.0.1, REPRO_STATUS, default 500) from this folder.
-- Variant: REPRO_STATUS=200 (control: survives).
-- Sound: a script can tell the status (an error handler call, a non-zero code, or a status member).
-- Prints "REPRO survived" or "REPRO FAILED: ..." and ends.
local app = AppFramework.Instance()
local function say(s) io.stderr:write(s, "\n") end
local status = tonumber(os.getenv("REPRO_STATUS") or "") or 500
local port = 20000 + math.random(0, 9999)
local frames, sent, done = 0, false, nil
function OnDone(req)
  local st
  for _, name in ipairs({ "m_StatusCode", "m_ResponseCode", "m_HttpCode", "m_Status" }) do
    local ok, v = pcall(function() return req[name] end)
    if ok and type(v) == "number" then st = v end
  end
  done = { how = "completion", code = req.m_ErrorCode, data = req.m_Data, status = st }
end
function OnError(req) done = { how = "error handler", code = req.m_ErrorCode, data = req.m_Data } end
function Step(value, dt)
  frames = frames + 1
  local ready = io.open("srv.ready")
  if ready then ready:close() end
  if not sent and ready then                          -- the server is listening
    sent = CurlManager.Instance():SendHttpScriptRequest("http://127.0.0.1:" .. port .. "/scores", "", "OnDone", 3, 0)
  end
  if done or app:GetRunningTime() > 60 then          -- the test copy: 60 s, not 10, for a loaded machine
    if not done then say("REPRO FAILED: no answer at all")
    else
      say(string.format("REPRO server status %d -> %s, m_ErrorCode %s, status member %s, data %s", status, done.how,
        tostring(done.code), tostring(done.status), done.data))
      local told = done.how == "error handler" or (done.code or 0) ~= 0 or done.status == status
      if status == 200 then told = done.how == "completion" and done.code == 0 end
      if told then say("REPRO survived")
      elseif status == 200 then say("REPRO FAILED: the good answer did not arrive as a success")
      else say("REPRO FAILED: an HTTP " .. status .. " reaches the completion handler as a success, with no status a script can read") end
    end
    os.execute("kill " .. (io.open("srv.pid"):read("*l") or "0") .. " 2>/dev/null")
    app:Terminate()
  end
end
function Init()
  math.randomseed(os.time())
  port = tonumber(os.getenv("REPRO_PORT") or "") or 20000 + math.random(0, 9999)  -- the test copy: a port the test found free
  local py = "import http.server as h\n" ..
    "class H(h.BaseHTTPRequestHandler):\n" ..
    "  def do_GET(s):\n" ..
    "    b=b'[{\"name\":\"err\",\"score\":0}]' if " .. status .. "==200 else b'{\"error\":\"boom\"}'\n" ..
    "    s.send_response(" .. status .. "); s.send_header('Content-Length',str(len(b))); s.end_headers(); s.wfile.write(b)\n" ..
    "  def log_message(s,*a): pass\n" ..
    "srv=h.HTTPServer(('127.0.0.1'," .. port .. "),H)\nopen('srv.ready','w').close()\nsrv.serve_forever()\n"
  os.remove("srv.ready")
  local f = io.open("srv.py", "w"); f:write(py); f:close()
  os.execute("python3 srv.py & echo $! > srv.pid")
  CurlManager.Instance():SetHttpScriptRequestErrorHandler("OnError")
  local s = app:CreateScriptRenderStep("main"); s:SetUpdateFunc(nil, "Step")
end
