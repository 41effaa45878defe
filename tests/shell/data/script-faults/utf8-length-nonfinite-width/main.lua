-- AppFramework:GetStringLengthOfUtf8(text, wideWidth) adds wideWidth for each multi-byte
-- character in a float and returned static_cast<int>(width)
-- (src/AppFramework/CorvaneAppFramework.cpp). With wideWidth = -inf, inf or NaN (or a width past
-- 2^31) the conversion was undefined: UBSan (clang float-cast-overflow) "-inf is outside the
-- range of representable values of type 'int'". Seen with
-- GetStringLengthOfUtf8(string.rep("\255\254", 5000), -1/0). SubStringLengthOfUtf8 beside it
-- compares in float and is not affected.
-- Sound behaviour: the length is clamped to the int range (a sum that is no number is 0):
-- "REPRO survived", exit status 0, no sanitizer report. REPRO_WIDE (a Lua expression, default
-- -1/0) varies the width.
local function say(...) local t = {} for i = 1, select("#", ...) do t[#t + 1] = tostring((select(i, ...))) end io.stderr:write("REPRO ", table.concat(t, " "), "\n") end
local app = AppFramework.Instance()
function Init()
  local wide = loadstring("return " .. (os.getenv("REPRO_WIDE") or "-1/0"))()
  say("GetStringLengthOfUtf8:", pcall(function() return app:GetStringLengthOfUtf8("\228\189\160", wide) end))
  say("survived")
  app:Terminate()
end
