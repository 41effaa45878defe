-- The static Math functions: overloads by argument class, clamping rules,
-- the one random generator, and the entries scripts cannot call.

local pi = math.pi

expect {
  {"Math.IClamp(5, 0, 3)", 3},
  {"Math.IClamp(15, 10, 0)", 0},
  {"Math.IClamp(5, 10, 0)", 10},
  {"Math.Clamp(5, 0, 3)", 3},
  {"Math.Clamp(-1, 0, 3)", 0},
  {"Math.Clamp(1.5, 0, 3)", 1.5},
  {"Math.Clamp(-1, 3, 0)", 3},
  {"Math.Clamp(5, 3, 0)", 0},
  {"Math.IAbs(-3)", 3},
  {"Math.ICeil(1.2)", 2},
  {"Math.IFloor(-1.2)", -2},
  {"Math.ISign(-5)", -1},
  {"Math.Abs(-2.5)", 2.5},
  {"Math.Ceil(1.25)", 2},
  {"Math.Floor(-1.25)", -2},

  -- A plain number takes the number overload, in radians.
  {"Math.Sin(1)", near(math.sin(1))},
  {"Math.Sin(Degree(90))", near(1)},
  {"Math.Sin(Radian(" .. pi / 2 .. "))", near(1)},
  {"Math.Cos(Degree(180))", near(-1)},
  {"Math.Cos(Radian(0))", 1},
  {"Math.Cos(0)", 1},
  {"Math.Tan(Degree(45))", near(1)},
  {"Math.Tan(Radian(0))", 0},
  {"Math.Tan(1)", near(math.tan(1))},
  {"Math.Sin('1')", no_match("float Sin(float)", "float Sin(Degree const&)", "float Sin(Radian const&)")},
  {"Math.ASin(0.5)", is("Radian", {Value = near(math.asin(0.5))})},
  {"Math.ASin(2)", is("Radian", {Value = near(pi / 2)})},
  {"Math.ACos(-2)", is("Radian", {Value = near(pi)})},
  {"Math.ACos(2)", is("Radian", {Value = 0})},
  {"Math.ATan(1)", is("Radian", {Value = near(pi / 4)})},
  {"Math.ATan2(1, 0)", is("Radian", {Value = near(pi / 2)})},
  {"Math.Exp(0)", 1},
  {"Math.Log(1)", 0},
  {"Math.Pow(2, 10)", 1024},
  {"Math.Sign(-3)", -1},
  {"Math.Sign(0)", 0},
  {"Math.Square(3)", 9},
  {"Math.Sqrt(16)", 4},
  {"Math.InvSqrt(4)", 0.5},
  {"Math.FastLog(1024)", 10},
  {"Math.FastInvSqrt(4)", near(0.5, 1e-2)},
  {"Math.FastSqrt(16)", near(4, 1e-2)},
  {"Math.FastATan2(1, 1)", near(pi / 4, 1e-4)},
  {"Math.DegreeToRadian(180)", near(pi)},
  {"Math.RadianToDegree(" .. pi .. ")", near(180)},
  {"Math.RealEqual(1, 1.05, 0.1)", true},
  {"Math.RealEqual(1, 1.2, 0.1)", false},
  {"Math.Bezier(0.5, 0, 1, 1, 0)", 0.75},
  {"Math.IsInTriangle(Vector2(1, 1), Vector2(0, 0), Vector2(4, 0), Vector2(0, 4))", true},
  {"Math.IsInTriangle(Vector2(5, 5), Vector2(0, 0), Vector2(4, 0), Vector2(0, 4))", false},
  {"Math.IsInTriangle(Vector3(1, 1, 0), Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0), Vector3.UNIT_Z)", true},
  {"Math.IsInRect(Vector2(10, 10), Rect(0, 0, 10, 10))", true},
  {"Math.IsInRect(Vector2(10.5, 10), Rect(0, 0, 10, 10))", false},
  {"Math.Distance(Vector2(0, 2), Vector2(-1, 0), Vector2(1, 0))", 4},
  {"Math.Distance(Vector2(0, 0), Vector2(3, 4))", 5},
  {"Math.INFINITESIMAL == 1e-6", false},
  {"Math.INFINITESIMAL", 9.999999974752427e-07},

  -- Out-parameters of numbers and float addresses accept no script value.
  {"Math.SinCos(1, 0, 0)", no_match("void SinCos(Degree const&, float&, float&)",
                                    "void SinCos(Radian const&, float&, float&)", "void SinCos(float, float&, float&)")},
  {"Math.SinCos(Radian(1), 0, 0)", NO_MATCH},
  {"Math.Bezier(0.5, {0, 1, 1, 0})", NO_MATCH},
  {"Math.TriInterpolation(Vector2(), Vector2(), Vector2(), Vector2(), 0, 0)", NO_MATCH},
  {"Vector2(nil)", NO_MATCH},

  {"Math()", err("no constructor in class 'Math'")},
  {"Math.Nope", err("no static 'Nope' in class 'Math'")},
}

-- Every random function draws from the engine's generator, which Lua's own
-- math.random shares.
local function draw()
  return { Math.Rand(), Math.UnitRandom(), Math.RangeRandom(10, 20), Math.IRangeRandom(1, 6),
           Math.SymmetricRandom(), math.random() }
end
Math.Srand(1234)
local first = draw()
Math.Srand(1234)
local again = draw()
for i = 1, #first do
  check("draw " .. i .. " after the same seed", again[i], first[i])
end
Math.Srand(77)
local viaLua = math.random()
Math.Srand(77)
check("math.random after Math.Srand", viaLua, Math.Rand() % 32767 / 32767)
for _ = 1, 200 do
  local r, i, s = Math.Rand(), Math.IRangeRandom(1, 6), Math.SymmetricRandom()
  check("Rand in 0 .. 32767", r >= 0 and r <= 32767 and r % 1 == 0, true)
  check("IRangeRandom(1, 6) in 1 .. 6", i >= 1 and i <= 6 and i % 1 == 0, true)
  check("SymmetricRandom in -1 .. 1", s >= -1 and s <= 1, true)
end
