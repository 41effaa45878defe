-- Transform2, Matrix3, Transform3 and Matrix4: element fields, the column
-- product of __mul against the row-vector TransformPoint, in-out parameters.

local half = math.pi / 2

expect {
  {"Transform2()", is("Transform2", {a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0})},
  {"Transform2(1, 2, 3, 4, 5, 6)", is("Transform2", {a = 1, b = 2, c = 3, d = 4, tx = 5, ty = 6})},
  {"Transform2(Transform2(1, 2, 3, 4, 5, 6))", is("Transform2", {d = 4, ty = 6})},
  -- The left transform applies first.
  {"(Transform2.MakeTranslateTransform(1, 0) * Transform2.MakeScaleTransform(2, 2)):TransformPoint(Vector2(0, 0))",
   is("Vector2", {X = 2, Y = 0})},
  {"Transform2.MakeTranslateTransform(Vector2(3, 4)):GetTranslate()", is("Vector2", {X = 3, Y = 4})},
  {"Transform2.MakeScaleTransform(Vector2(2, 3))", is("Transform2", {a = 2, d = 3})},
  {"Transform2.MakeRotationTransform(Degree(90)):TransformPoint(Vector2(1, 0))", is("Vector2", {X = near(0), Y = near(1)})},
  {"Transform2.MakeRotationTransform(Radian(" .. half .. "))", is("Transform2", {a = near(0), b = near(1)})},
  {"Transform2.MakeSkewTransform(Degree(45), Degree(0))", is("Transform2")},
  {"Transform2.MakeSkewTransform(Radian(0), Radian(0))", is("Transform2", {a = 1, d = 1})},
  {"Transform2.MakeSkewTransform(Radian(0), Degree(0))", NO_MATCH},
  {"local t = Transform2(); t:SetRotation(Radian(0.5)); return t",
   is("Transform2", {a = near(math.cos(0.5)), b = near(math.sin(0.5)), c = near(-math.sin(0.5)), d = near(math.cos(0.5))})},
  {"local t = Transform2(); t:SetRotation(Degree(180)); return t", is("Transform2", {a = near(-1)})},
  {"local t = Transform2(); t:SetTranslate(1, 2); t:SetScale(3, 4); return t", is("Transform2", {a = 3, d = 4, tx = 1, ty = 2})},
  {"local t = Transform2(); t:SetTranslate(Vector2(5, 6)); t:SetScale(Vector2(7, 8)); return t", is("Transform2", {a = 7, ty = 6})},
  {"local t = Transform2(); t:SetSkew(Degree(0), Degree(0)); t:SetSkew(Radian(0), Radian(0)); return t", is("Transform2", {b = 0, c = 0})},
  {"local t = Transform2(2, 0, 0, 4, 1, 1); t:InverseSelf(); return t:TransformPoint(Vector2(3, 5))", is("Vector2", {X = 1, Y = 1})},
  {"Transform2(2, 0, 0, 4, 1, 1):Inverse()", is("Transform2", {a = 0.5, d = 0.25, tx = -0.5, ty = -0.25})},
  {"Transform2() + Transform2()", NO_OPERATOR},
  {"Transform2() == Transform2()", NO_OPERATOR},

  {"Matrix3.IDENTITY * Vector3(1, 2, 3)", is("Vector3", {X = 1, Y = 2, Z = 3})},
  {"Matrix3.ZERO == Matrix3.ZERO", true},
  {"Matrix3.ZERO == Matrix3.IDENTITY", false},
  {"Matrix3(Transform2(1, 0, 0, 1, 5, 7))", is("Matrix3", {_20 = 5, _21 = 7, _22 = 1, _02 = 0})},
  {"Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)", is("Matrix3", {_00 = 1, _02 = 3, _12 = 6, _21 = 8})},
  {"Matrix3(Matrix3.IDENTITY) == Matrix3.IDENTITY", true},
  {"local m = Matrix3(); m._12 = 4; return m._12 + m._21", 4},
  -- __mul takes the vector as a column; TransformPoint as a row.
  {"Matrix3.MakeTranslateMatrix(5, 7):TransformPoint(Vector2(1, 1))", is("Vector2", {X = 6, Y = 8})},
  {"Matrix3.MakeTranslateMatrix(5, 7) * Vector3(1, 1, 1)", is("Vector3", {X = 1, Y = 1, Z = 13})},
  {"Matrix3.MakeTranslateMatrix(Vector2(5, 7)):Transpose() * Vector3(1, 1, 1)", is("Vector3", {X = 6, Y = 8, Z = 1})},
  {"Matrix3.MakeTranslateMatrix(5, 7):TransformVector(Vector2(1, 1))", is("Vector2", {X = 1, Y = 1})},
  {"Matrix3.IDENTITY + Matrix3.IDENTITY", is("Matrix3", {_00 = 2, _01 = 0})},
  {"Matrix3.IDENTITY - Matrix3.IDENTITY == Matrix3.ZERO", true},
  {"Matrix3.IDENTITY * 3", is("Matrix3", {_11 = 3})},
  {"Matrix3.MakeScaleMatrix(2, 3) * Matrix3.MakeScaleMatrix(Vector2(4, 5))", is("Matrix3", {_00 = 8, _11 = 15, _22 = 1})},
  {"Matrix3.IDENTITY / 2", NO_OPERATOR},
  {"Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9):GetRow(1)", is("Vector3", {X = 4, Y = 5, Z = 6})},
  {"Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9):GetColumn(1)", is("Vector3", {X = 2, Y = 5, Z = 8})},
  {"local m = Matrix3(); m:SetRow(2, Vector3(1, 2, 3)); m:SetColumn(0, Vector3(9, 9, 9)); return m", is("Matrix3", {_20 = 9, _21 = 2, _00 = 9})},
  {"local m = Matrix3(); m:FromAxes(Vector3.UNIT_Y, Vector3.UNIT_X, Vector3.UNIT_Z); return m", is("Matrix3", {_10 = 1, _01 = 1, _22 = 1})},
  {"Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9):TransposeMultiply(Matrix3.IDENTITY)", is("Matrix3", {_01 = 4, _10 = 2})},
  {"local m = Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9); m:TransposeSelf(); return m", is("Matrix3", {_01 = 4, _20 = 3})},
  {"local m = Matrix3.MakeScaleMatrix(2, 4); return m:InverseSelf(0.001) and m._11", 0.25},
  {"local m = Matrix3(); return m:InverseSelf(0.001)", false},
  {"Matrix3.MakeScaleMatrix(2, 4):Inverse(0.001)", is("Matrix3", {_00 = 0.5})},
  {"local m = Matrix3(2, 0, 0, 0, 3, 0, 0, 0, 1); m:Orthonormalize(); return m", is("Matrix3", {_00 = 1, _11 = 1})},
  -- In-out parameters: the call writes into the script's objects.
  {"local axis, angle = Vector3(), Radian(0); Matrix3.MakeZRotationMatrix(Degree(90)):ToAxisAngle(axis, angle); return math.abs(axis.Z) * angle:Value()",
   near(half)},
  {"local axis, angle = Vector3(), Degree(0); Matrix3.MakeXRotationMatrix(Radian(" .. half .. ")):ToAxisAngle(axis, angle); return angle",
   is("Degree", {Value = near(90, 1e-4)})},
  {"Matrix3.IDENTITY:ToAxisAngle(Vector3(), 0)", NO_MATCH},
  {"local m, axis, angle = Matrix3(), Vector3(), Radian(0); m:FromAxisAngle(Vector3.UNIT_Z, Radian(0.5)); m:ToAxisAngle(axis, angle); return math.abs(axis.Z) * angle:Value()",
   near(0.5)},
  {"local m = Matrix3.IDENTITY * 1; m:SetTranslate(Vector2(1, 2)); m:SetScale(Vector2(3, 4)); return m:GetTranslate().Y + m:GetScale().X", 5},
  {"local m = Matrix3(); m:MakeTranslate(Vector2(1, 2)); m:MakeScale(3, 4); return m", is("Matrix3", {_00 = 3, _20 = 0})},
  {"local m = Matrix3(); m:MakeTranslate(1, 2); return m", is("Matrix3", {_20 = 1, _00 = 1})},
  {"local m = Matrix3(); m:MakeScale(Vector2(1, 2)); return m", is("Matrix3", {_11 = 2})},
  {"local m = Matrix3(); m:MakeXRotation(Degree(90)); return m == Matrix3.MakeXRotationMatrix(Radian(" .. half .. "))", true},
  {"local m = Matrix3(); m:MakeYRotation(Radian(1)); return m == Matrix3.MakeYRotationMatrix(Radian(1))", true},
  {"local m = Matrix3(); m:MakeZRotation(Degree(30)); return m == Matrix3.MakeZRotationMatrix(Degree(30))", true},
  {"local m = Matrix3(); m:MakeAxisRotation(Degree(30), Vector3.UNIT_Z); return m == Matrix3.MakeAxisRotationMatrix(Degree(30), Vector3.UNIT_Z)", true},
  {"Matrix3.MakeAxisRotationMatrix(Radian(0), Vector3.UNIT_Y) == Matrix3.IDENTITY", true},
  {"local m = Matrix3(); m:MakeXYSkew(Radian(0), Radian(0)); return m == Matrix3.MakeXYSkewMatrix(Degree(0), Degree(0))", true},
  {"Matrix3.MakeXYSkewMatrix(Radian(" .. math.pi / 4 .. "), Radian(0))", is("Matrix3", {_10 = near(1)})},

  {"Transform3()", is("Transform3", {_00 = 1, _01 = 0, _02 = 0, _10 = 0, _11 = 1, _12 = 0, _20 = 0, _21 = 0, _22 = 1, tx = 0, ty = 0, tz = 0})},
  {"Transform3(Transform3.MakeTranslateTransform(1, 2, 3))", is("Transform3", {tx = 1, ty = 2, tz = 3})},
  {"Transform3.MakeTranslateTransform(Vector3(1, 2, 3)):TransformPoint(Vector3(1, 1, 1))", is("Vector3", {X = 2, Y = 3, Z = 4})},
  {"(Transform3.MakeScaleTransform(2, 2, 2) * Transform3.MakeTranslateTransform(1, 0, 0)):TransformPoint(Vector3(1, 0, 0))", is("Vector3", {X = 3})},
  {"Transform3.MakeScaleTransform(Vector3(1, 2, 3))", is("Transform3", {_11 = 2, _22 = 3})},
  {"Transform3.MakeZRotationTransform(Degree(90)):TransformPoint(Vector3(1, 0, 0))", is("Vector3", {Z = 0})},
  {"Transform3.MakeXRotationTransform(Radian(0))._11", 1},
  {"Transform3.MakeYRotationTransform(Degree(0))._00", 1},
  {"Transform3.MakeRotationTransform(Degree(0), Vector3.UNIT_Z)._00", 1},
  {"Transform3.MakeRotationTransform(Radian(0), Vector3.UNIT_Z)._22", 1},
  {"local t = Transform3.MakeTranslateTransform(1, 2, 3); t:SetZRotation(Degree(90)); return t", is("Transform3", {tx = 1, tz = 3, _00 = near(0)})},
  {"local t = Transform3(); t:SetXRotation(Radian(1)); t:SetYRotation(Degree(1)); t:SetZRotation(Radian(0)); return t._22", 1},
  {"local t = Transform3(); t:SetXRotation(Degree(0)); t:SetYRotation(Radian(0)); return t._11", 1},
  {"local t = Transform3(); t:SetRotation(Radian(0), Vector3.UNIT_X); t:SetRotation(Degree(0), Vector3.UNIT_X); t:SetTranslate(Vector3(4, 5, 6)); return t:GetTranslate()",
   is("Vector3", {X = 4, Y = 5, Z = 6})},
  {"local t = Transform3(); t:SetTranslate(1, 2, 3); t:SetScale(2, 2, 2); t:SetScale(Vector3(4, 4, 4)); return t", is("Transform3", {_00 = 4, tz = 3})},
  {"local t = Transform3.MakeTranslateTransform(1, 2, 3); t:InverseSelf(); return t:GetTranslate()", is("Vector3", {X = -1, Y = -2, Z = -3})},
  {"Transform3.MakeScaleTransform(2, 4, 8):Inverse()", is("Transform3", {_00 = 0.5, _22 = 0.125})},
  {"Transform3() == Transform3()", NO_OPERATOR},

  {"Matrix4(Matrix3.IDENTITY) == Matrix4.IDENTITY", true},
  {"Matrix4(Transform3.MakeTranslateTransform(1, 2, 3))", is("Matrix4", {_30 = 1, _31 = 2, _32 = 3, _33 = 1, _03 = 0})},
  {"Matrix4()", is("Matrix4", {_00 = 0, _33 = 0})},
  {"Matrix4.MakeTranslateMatrix(1, 2, 3):TransformPoint(Vector3(1, 1, 1))", is("Vector3", {X = 2, Y = 3, Z = 4})},
  {"Matrix4.MakeTranslateMatrix(1, 2, 3) * Vector4(1, 1, 1, 1)", is("Vector4", {X = 1, Y = 1, Z = 1, W = 7})},
  {"Matrix4.MakeTranslateMatrix(Vector3(1, 2, 3)):Transpose() * Vector4(1, 1, 1, 1)", is("Vector4", {X = 2, Y = 3, Z = 4, W = 1})},
  {"Matrix4.MakeTranslateMatrix(1, 2, 3):TransformVector(Vector3(1, 1, 1))", is("Vector3", {X = 1, Y = 1, Z = 1})},
  {"Matrix4.IDENTITY + Matrix4.IDENTITY - Matrix4.IDENTITY == Matrix4.IDENTITY", true},
  {"Matrix4.IDENTITY * 2", is("Matrix4", {_22 = 2, _23 = 0})},
  {"Matrix4.MakeScaleMatrix(2, 2, 2) * Matrix4.MakeTranslateMatrix(1, 0, 0)", is("Matrix4", {_00 = 2, _30 = 1})},
  {"Matrix4.MakeScaleMatrix(Vector3(2, 3, 4)):GetScale()", is("Vector3", {X = 2, Y = 3, Z = 4})},
  {"Matrix4.IDENTITY / 2", NO_OPERATOR},
  {"local m = Matrix4.MakeTranslateMatrix(1, 2, 3); m:InverseSelf()", NO_MATCH},
  {"local a, b = Matrix4.MakeScaleMatrix(2, 4, 8), Matrix4.MakeScaleMatrix(2, 4, 8); return a:InverseSelf(0) == b:InverseSelf(1) and a == b and a._11", 0.25},
  {"local m = Matrix4(); m._03 = 1; return m:InverseSelf(0)", false},
  {"Matrix4.MakeTranslateMatrix(1, 2, 3):Inverse(5)", is("Matrix4", {_30 = -1, _31 = -2, _32 = -3})},
  {"Matrix4.MakeTranslateMatrix(1, 2, 3):Inverse()", NO_MATCH},
  {"local out = Matrix3(); Matrix4.MakeScaleMatrix(2, 3, 4):ExtractRotateAndScale(out); return out", is("Matrix3", {_00 = 2, _11 = 3, _22 = 4})},
  {"Matrix4.IDENTITY:ExtractRotateAndScale(Matrix4())", NO_MATCH},
  {"Matrix4(1, 2)", NO_MATCH},
  {"Matrix4.IDENTITY:GetRow(3)", is("Vector4", {W = 1, X = 0})},
  {"Matrix4.MakeTranslateMatrix(1, 2, 3):GetColumn(0)", is("Vector4", {X = 1, W = 1})},
  {"local m = Matrix4(); m:SetRow(1, Vector4(1, 2, 3, 4)); m:SetColumn(3, Vector4(9, 9, 9, 9)); return m", is("Matrix4", {_10 = 1, _13 = 9, _03 = 9})},
  {"Matrix4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", NO_MATCH},
  {"Matrix4.MakeTranslateMatrix(1, 0, 0):TransposeMultiply(Matrix4.IDENTITY)", is("Matrix4", {_03 = 1, _30 = 0})},
  {"local m = Matrix4.MakeTranslateMatrix(1, 0, 0); m:TransposeSelf(); return m", is("Matrix4", {_03 = 1})},
  {"local m = Matrix4(); m:SetTranslate(Vector3(1, 2, 3)); m:SetScale(Vector3(4, 5, 6)); return m:GetTranslate()", is("Vector3", {Z = 3})},
  {"local m = Matrix4(); m:MakeTranslate(1, 2, 3); m:MakeTranslate(Vector3(4, 5, 6)); return m", is("Matrix4", {_30 = 4, _00 = 1})},
  {"local m = Matrix4(); m:MakeScale(1, 2, 3); m:MakeScale(Vector3(4, 5, 6)); return m", is("Matrix4", {_00 = 4, _33 = 1})},
  {"local m = Matrix4(); m:MakeXRotation(Degree(90)); return m == Matrix4.MakeXRotationMatrix(Radian(" .. half .. "))", true},
  {"local m = Matrix4(); m:MakeYRotation(Radian(1)); return m == Matrix4.MakeYRotationMatrix(Radian(1))", true},
  {"local m = Matrix4(); m:MakeZRotation(Degree(10)); return m == Matrix4.MakeZRotationMatrix(Degree(10))", true},
  {"Matrix4.MakeXRotationMatrix(Degree(0)) == Matrix4.MakeYRotationMatrix(Radian(0))", true},
  {"Matrix4.MakeZRotationMatrix(Radian(0)) == Matrix4.IDENTITY", true},
  {"Matrix4.MakeMatrixOrthoLH(2, 2, 0, 1)", is("Matrix4", {_00 = 1, _11 = 1, _22 = 1, _33 = 1})},
  {"Matrix4.MakeMatrixOrthoRH(2, 2, 0, 1)", is("Matrix4", {_22 = -1})},
  {"Matrix4.MakeMatrixOrthoOffCenterLH(-1, 1, -1, 1, 0, 1) == Matrix4.MakeMatrixOrthoLH(2, 2, 0, 1)", true},
  {"Matrix4.MakeMatrixOrthoOffCenterRH(-1, 1, -1, 1, 0, 1) == Matrix4.MakeMatrixOrthoRH(2, 2, 0, 1)", true},
  {"Matrix4.MakeMatrixPerspectiveFovLH(" .. half .. ", 1, 1, 2)", is("Matrix4", {_00 = near(1), _23 = 1})},
  {"Matrix4.MakeMatrixPerspectiveFovRH(" .. half .. ", 1, 1, 2)", is("Matrix4", {_23 = -1})},
  {"Matrix4.MakeMatrixPerspectiveLH(2, 2, 1, 2)", is("Matrix4", {_00 = 1, _23 = 1})},
  {"Matrix4.MakeMatrixPerspectiveRH(2, 2, 1, 2)", is("Matrix4", {_23 = -1})},
  {"Matrix4.MakeMatrixPerspectiveOffCenterLH(-1, 1, -1, 1, 1, 2) == Matrix4.MakeMatrixPerspectiveLH(2, 2, 1, 2)", true},
  {"Matrix4.MakeMatrixPerspectiveOffCenterRH(-1, 1, -1, 1, 1, 2) == Matrix4.MakeMatrixPerspectiveRH(2, 2, 1, 2)", true},
  {"Matrix4.MakeMatrixLookAtLH(Vector3(0, 0, -5), Vector3.ZERO, Vector3.UNIT_Y):TransformPoint(Vector3.ZERO)", is("Vector3", {Z = 5})},
  {"Matrix4.MakeMatrixLookAtRH(Vector3(0, 0, 5), Vector3.ZERO, Vector3.UNIT_Y):TransformPoint(Vector3.ZERO)", is("Vector3", {Z = -5})},
  {"Matrix4.IDENTITY == Matrix3.IDENTITY", no_match("bool __eq(Matrix4 const&, Matrix4 const&)")},
}

-- Rows and columns by a script's index: outside 0..size-1 (NaN too) an error
-- and the matrix untouched; inside, the row or column.
local indexCases = {}
for _, kind in ipairs({{"Matrix3", 3, "Vector3(7, 7, 7)"}, {"Matrix4", 4, "Vector4(7, 7, 7, 7)"}}) do
  local name, size, vector = kind[1], kind[2], kind[3]
  local outside = {{"-1", "%-1"}, {tostring(size), tostring(size)}, {"2^31", "2147483648"}, {"0/0", "%-?nan"}}
  for _, index in ipairs(outside) do
    for _, call in ipairs({"GetRow(%s)", "GetColumn(%s)", "SetRow(%s, " .. vector .. ")", "SetColumn(%s, " .. vector .. ")"}) do
      indexCases[#indexCases + 1] = {
        "local m = " .. name .. ".IDENTITY * 1 local ok, e = pcall(function() m:" .. call:format(index[1]) ..
          " end) assert(m == " .. name .. ".IDENTITY, 'matrix changed') return e",
        matches("^std::exception: 'index " .. index[2] .. " outside 0%.%." .. (size - 1) .. "'$")}
    end
  end
  for i = 0, size - 1 do
    indexCases[#indexCases + 1] = {
      "local m = " .. name .. "() m:SetRow(" .. i .. ", " .. vector .. ") m:SetColumn(" .. i .. ", " .. vector ..
        ") return m:GetRow(" .. i .. ").X + m:GetColumn(" .. i .. ").Y + m:GetRow(" .. i .. ").Z", 21}
  end
end
expect(indexCases)
