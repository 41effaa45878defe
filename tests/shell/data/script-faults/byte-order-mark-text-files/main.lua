-- Text files saved by a Windows editor begin with a UTF-8 byte-order mark (EF BB BF), this
-- main.lua too. Each reader of a game's text file gets its file twice, with and without the
-- mark, and must answer the same: the script runners (DoScriptFile of the framework, the
-- interface and the fight state, RecursivelyLoadLuaScript into either state, dofile,
-- loadfile, a '#' first line after the mark), LoadTable and GetAppFileContent. A folder
-- name with a slip is told on standard error at its line.
io.stdout:setvbuf("line")
local app, ui = AppFramework.Instance(), UISystem.Instance()
local fights = FightResultManager.Instance()
local MARK = "\239\187\191"
local function write(path, text)
  local f = assert(io.open(path, "wb")); f:write(text); f:close()
end
-- Each reader, given the mark ("" or MARK) and a folder of its own for it.
local readers = {
  {"AppFramework:DoScriptFile", function(m, d)
    write(d .. "a.lua", m .. "A = (A or 0) + 1\nreturn 1\n")
    A = 0
    return tostring(app:DoScriptFile(d .. "a.lua")) .. " " .. A
  end},
  {"UISystem:DoScriptFile", function(m, d)
    write(d .. "u.lua", m .. "U = 'ran'\n")
    U = nil
    return tostring(ui:DoScriptFile(d .. "u.lua")) .. " " .. tostring(U)
  end},
  {"RecursivelyLoadLuaScript", function(m, d)
    write(d .. "r/b.lua", m .. "R = (R or 0) + 1\n")
    R = 0
    RecursivelyLoadLuaScript(d .. "r/", false)
    return R
  end},
  {"dofile", function(m, d)
    write(d .. "d.lua", m .. "return 'done', ...\n")
    return table.concat({dofile(d .. "d.lua")}, ",")
  end},
  {"loadfile", function(m, d)
    write(d .. "l.lua", m .. "local x = ...\nreturn x * 2\n")
    local f, err = loadfile(d .. "l.lua")
    return f and f(21) or err
  end},
  {"a failing file's line", function(m, d)
    write(d .. "e.lua", m .. "#!/usr/bin/env lua\n\nerror('third line')\n")
    local ok, err = pcall(dofile, d .. "e.lua")
    return tostring(ok) .. " " .. tostring(err):gsub("^.-e%.lua", "e.lua")
  end},
  {"the fight state", function(m, d)
    write(d .. "f/fight.lua", m .. "FightResultManager.Instance():DoScriptFile('" .. d .. "f/one.txt')\n")
    write(d .. "f/one.txt", m .. "dofile('" .. d .. "f/two.txt')\n")
    write(d .. "f/two.txt", m .. "FightResultManager.Instance():SetFightResultData('ran in " .. d .. "')\n")
    RecursivelyLoadLuaScript(d .. "f/", true)
    return (fights.FightResultData:gsub(d, ""))
  end},
  {"LoadTable", function(m, d)
    local id = m == "" and 1 or 2
    write(d .. "t.txt", m .. "string\tstring\tnumber\nid\tname\tprice\nsword\tSword\t120\n")
    local tables = ResTableManager.Instance()
    local r = tables:LoadTable(id, d .. "t.txt", "id")
    return tostring(r) .. " " .. tostring(r and tables:GetValue(id, "sword", "price"))
  end},
  {"GetAppFileContent", function(m, d)
    write(d .. "v.txt", m .. "1.2.3\r\nsecond\r\n")
    return string.format("%q", app:GetAppFileContent(d .. "v.txt"))
  end},
}
function Init()
  print("REPRO main.lua ran")
  local bad = {}
  for i, reader in ipairs(readers) do
    local plain, marked = "p" .. i .. "/", "m" .. i .. "/"
    os.execute("mkdir -p " .. plain .. "r " .. plain .. "f " .. marked .. "r " .. marked .. "f")
    local okA, a = pcall(reader[2], "", plain)
    local okB, b = pcall(reader[2], MARK, marked)
    print("REPRO " .. reader[1] .. ": " .. tostring(okA) .. " " .. tostring(a) .. " | marked: " .. tostring(okB) .. " " .. tostring(b))
    if okA ~= okB or tostring(a) ~= tostring(b) then bad[#bad + 1] = reader[1] end
  end
  os.execute("mkdir -p shop")
  RecursivelyLoadLuaScript("shops/", false)            -- a slip: told at this line
  if #bad == 0 then print("REPRO survived")
  else print("REPRO FAILED: with a byte-order mark these read otherwise: " .. table.concat(bad, ", ")) end
  app:Terminate()
end
