-- Checks for the data-driven script suites. A suite file calls
-- expect { {code, matcher}, ... }: each code runs on its own as an expression
-- or, when it is not one, as a chunk, so one failing case never hides the
-- next. Every mismatch is kept in `failures`; the test runner reports them.
failures = {}

local function show(v)
  if type(v) == "string" then return string.format("%q", v) end
  if type(v) == "userdata" then
    local ok, info = pcall(class_info, v)
    return ok and ("<" .. info.name .. ">") or tostring(v)
  end
  return tostring(v)
end

local function fail(label, text)
  failures[#failures + 1] = label .. "\n    " .. text
end

-- Matchers: functions of (ok, value, message) answering nil or what differed.
NIL = function(ok, v, message)
  if not ok then return "raised " .. show(message) end
  if v ~= nil then return "got " .. show(v) .. ", want nil" end
end

function err(text)
  return function(ok, v, message)
    if ok then return "returned " .. show(v) .. ", want the error " .. show(text) end
    if message ~= text then return "error " .. show(message) .. ", want " .. show(text) end
  end
end

-- An error whose text starts with `text`.
function err_start(text)
  return function(ok, v, message)
    if ok then return "returned " .. show(v) .. ", want an error starting " .. show(text) end
    if type(message) ~= "string" or message:sub(1, #text) ~= text then
      return "error " .. show(message) .. ", want one starting " .. show(text)
    end
  end
end

function near(want, tolerance)
  tolerance = tolerance or 1e-5
  return function(ok, v, message)
    if not ok then return "raised " .. show(message) end
    if type(v) ~= "number" or math.abs(v - want) > tolerance * math.max(1, math.abs(want)) then
      return "got " .. show(v) .. ", want " .. want .. " within " .. tolerance
    end
  end
end

-- A string matching the Lua pattern.
function matches(pattern)
  return function(ok, v, message)
    if not ok then return "raised " .. show(message) end
    if type(v) ~= "string" or not v:find(pattern) then return "got " .. show(v) .. ", want " .. pattern end
  end
end

-- A table holding exactly these values at keys 1 to n.
function list(want)
  return function(ok, v, message)
    if not ok then return "raised " .. show(message) end
    if type(v) ~= "table" then return "got " .. show(v) .. ", want a table" end
    local count = 0
    for _ in pairs(v) do count = count + 1 end
    if count ~= #want then return "got " .. count .. " entries, want " .. #want end
    for i = 1, #want do
      if v[i] ~= want[i] then return "entry " .. i .. " is " .. show(v[i]) .. ", want " .. show(want[i]) end
    end
  end
end

local function match(want, ok, v, message)
  if type(want) == "function" then return want(ok, v, message) end
  if not ok then return "raised " .. show(message) end
  if v ~= want or type(v) ~= type(want) then return "got " .. show(v) .. ", want " .. show(want) end
end

-- An engine object of class `name` whose listed members (fields, properties,
-- or methods without arguments) have the given values or matchers.
function is(name, members)
  return function(ok, v, message)
    if not ok then return "raised " .. show(message) end
    if type(v) ~= "userdata" or class_info(v).name ~= name then
      return "got " .. show(v) .. ", want <" .. name .. ">"
    end
    for key, want in pairs(members or {}) do
      local got = v[key]
      if type(got) == "function" then got = got(v) end
      local differs = match(want, true, got)
      if differs then return key .. ": " .. differs end
    end
  end
end

function expect(list)
  for _, case in ipairs(list) do
    local code, want = case[1], case[2]
    local chunk, problem = loadstring("return " .. code, "=" .. code)
    if not chunk then chunk, problem = loadstring(code, "=" .. code) end
    if not chunk then
      fail(code, "does not compile: " .. problem)
    else
      local result = { pcall(chunk) }
      local differs = match(want, result[1], result[2], result[2])
      if differs then fail(code, differs) end
    end
  end
end

-- A value computed by the suite itself against a value or matcher.
function check(label, got, want)
  local differs = match(want, true, got)
  if differs then fail(label, differs) end
end

-- The candidate list of the overload errors (what did not fit, in a
-- script's terms, follows it: "argument 2: ...", "candidate 1, ...").
function no_match(...)
  local text = "No matching overload found, candidates:\n" .. table.concat({ ... }, "\n")
  return function(ok, v, message)
    if ok then return "returned " .. show(v) .. ", want the error " .. show(text) end
    local rest = type(message) == "string" and message:sub(1, #text) == text and message:sub(#text + 1)
    if not rest or not (rest:find("^\nargument ") or rest:find("^\ncandidate %d")) then
      return "error " .. show(message) .. ", want " .. show(text) .. " and what did not fit"
    end
  end
end
NO_MATCH = err_start("No matching overload found, candidates:\n")
NO_OPERATOR = err("No such operator defined")
UNREGISTERED = err("std::runtime_error: 'Trying to use unregistered class'")
function read_only(name) return err("property '" .. name .. "' is read only") end
