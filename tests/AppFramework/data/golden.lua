-- Lists every registered class the way scripts see it: class_names() for
-- the classes in registration order, class_info() for methods and
-- attributes, the class object's statics, and the candidate lists of the
-- overload error for every signature. binding_details(class) (given by the
-- test) adds what scripts can only find by trying: the operators and
-- whether an attribute can be written. Returns the listing as text.
local lines = {}
local function add(text) lines[#lines + 1] = text end

-- A value no registered parameter takes: the error lists every candidate.
local probe = coroutine.create(function() end)

local function signatures(f)
  local ok, message = pcall(f, probe)
  if ok then return { "(accepted a thread: " .. tostring(message) .. ")" } end
  local head = "No matching overload found, candidates:\n"
  if type(message) ~= "string" or message:sub(1, #head) ~= head then return { "(" .. tostring(message) .. ")" } end
  local list = {}
  for line in (message:sub(#head + 1) .. "\n"):gmatch("(.-)\n") do
    -- After the signatures, what did not fit, in a script's terms.
    if line:find("^argument ") or line:find("^candidate %d") then break end
    list[#list + 1] = line
  end
  return list
end

local function number(n)
  return string.format("%.17g", n)
end

-- Byte order: Lua's own string order follows the C library's locale.
local function before(a, b)
  for i = 1, math.min(#a, #b) do
    local x, y = a:byte(i), b:byte(i)
    if x ~= y then return x < y end
  end
  return #a < #b
end

local function sorted_keys(t)
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = k end
  table.sort(keys, before)
  return keys
end

local function describe_value(v)
  if type(v) == "number" then return number(v) end
  if type(v) ~= "userdata" then return tostring(v) end
  local info = class_info(v)
  local parts = {}
  for _, name in ipairs(info.attributes) do
    local ok, got = pcall(function() return v[name] end)
    parts[#parts + 1] = name .. "=" .. (ok and describe_value(got) or "error")
  end
  return info.name .. " {" .. table.concat(parts, ", ") .. "}"
end

for _, name in ipairs(class_names()) do
  local cls = class_object(name)
  add(name)
  -- A down-cast function may hold the class's global name.
  if _G[name] ~= cls then
    for _, s in ipairs(signatures(_G[name])) do add("  global replaced by " .. s) end
  end
  local info = class_info(cls)
  local details = binding_details(cls)
  local ok, message = pcall(cls, probe)
  if not ok and message == "no constructor in class '" .. name .. "'" then
    add("  constructor: none")
  else
    for _, s in ipairs(signatures(cls)) do add("  constructor " .. s) end
  end
  for _, attribute in ipairs(info.attributes) do
    add("  attribute " .. attribute .. ": " .. details.attributes[attribute])
  end
  for _, method in ipairs(sorted_keys(info.methods)) do
    for _, s in ipairs(signatures(info.methods[method])) do add("  method " .. s) end
  end
  for _, operator in ipairs(details.operators) do add("  operator " .. operator) end
  -- Static functions, then constants, then static values; `__init` is the
  -- script class system's way to the constructors.
  local statics = debug.getfenv(cls)
  local keys = sorted_keys(statics)
  for _, key in ipairs(keys) do
    if type(statics[key]) == "function" and key ~= "__init" then
      for _, s in ipairs(signatures(statics[key])) do add("  static " .. s) end
    end
  end
  for _, key in ipairs(keys) do
    if type(statics[key]) == "number" then add("  constant " .. key .. " = " .. number(statics[key])) end
  end
  for _, key in ipairs(keys) do
    if type(statics[key]) ~= "number" and type(statics[key]) ~= "function" then
      add("  value " .. key .. " = " .. describe_value(statics[key]))
    end
  end
end
return table.concat(lines, "\n") .. "\n"
