// Script classes Transform2, Matrix3, Transform3 and Matrix4. The matrix
// elements are properties named underscore, row, column (`_12` is row 1,
// column 2) over the engine's row-major arrays.
#include "CorvaneMatrix.h"
#include "CorvaneTransform.h"
#include "RegisterCoreBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

using namespace Corvane;
using Script::Class;
using Script::OpAdd;
using Script::OpEq;
using Script::OpMul;
using Script::OpSub;

namespace {

// Row and column are template arguments because a property getter receives only the object. Each
// pair of indices thus becomes a function of its own whose address can be registered. The indices
// are fixed at compile time, so nothing is checked at run time, and AddElements has to produce
// only pairs that lie inside the matrix.
template <typename M, int R, int C>
float GetElement(const M& matrix) {
  return matrix.m[R][C];
}
// The setter counterpart of GetElement, with the same fixed indices. It writes one float straight
// into the array and leaves the other elements as they are.
template <typename M, int R, int C>
void SetElement(M& matrix, float value) {
  matrix.m[R][C] = value;
}
// Transform3 keeps its 3 x 3 part in an array called r, not m, so GetElement cannot serve it and
// it needs accessors of its own.
template <int R, int C>
float GetRotation(const Transform3& t) {
  return t.r[R][C];
}
// Only the one element changes. A script that builds a rotation this way must set all the elements
// it needs itself, as nothing here brings the rest of r into line with the new value.
template <int R, int C>
void SetRotation(Transform3& t, float value) {
  t.r[R][C] = value;
}

// Indexed as [row][column] and shared by all three classes: the 3 x 3 ones use the upper left part
// and Matrix4 the whole table. The names must stay in step with the indices given to the
// accessors, or a script would read a different element from the one it names.
const char* const kElementNames[4][4] = {
    {"_00", "_01", "_02", "_03"},
    {"_10", "_11", "_12", "_13"},
    {"_20", "_21", "_22", "_23"},
    {"_30", "_31", "_32", "_33"},
};

// Row by row, as scripts list them.
template <typename M, int N, int... I>
void AddElements(Class<M>& cls, std::integer_sequence<int, I...>) {
  (cls.Property(kElementNames[I / N][I % N], &GetElement<M, I / N, I % N>, &SetElement<M, I / N, I % N>), ...);
}

template <int... I>
void AddRotationElements(Class<Transform3>& cls, std::integer_sequence<int, I...>) {
  (cls.Property(kElementNames[I / 3][I % 3], &GetRotation<I / 3, I % 3>, &SetRotation<I / 3, I % 3>), ...);
}

// The rotations about one axis both matrices offer: builders answering a new
// matrix and methods that make this one, each from a Degree or a Radian.
template <typename M>
void AddAxisRotations(Class<M>& cls) {
  using OfDegree = M (*)(const Degree&);
  using OfRadian = M (*)(const Radian&);
  using MakeDegree = void (M::*)(const Degree&);
  using MakeRadian = void (M::*)(const Radian&);
  // The builders are static and return a new M, while the methods return nothing and change the
  // object they are called on. The casts demand these exact signatures, so a class passed to this
  // helper must have both the Degree and the Radian form of all six names, or it will not compile.
  cls.Static("MakeXRotationMatrix", static_cast<OfDegree>(&M::MakeXRotationMatrix))
      .Static("MakeXRotationMatrix", static_cast<OfRadian>(&M::MakeXRotationMatrix))
      .Static("MakeYRotationMatrix", static_cast<OfDegree>(&M::MakeYRotationMatrix))
      .Static("MakeYRotationMatrix", static_cast<OfRadian>(&M::MakeYRotationMatrix))
      .Static("MakeZRotationMatrix", static_cast<OfDegree>(&M::MakeZRotationMatrix))
      .Static("MakeZRotationMatrix", static_cast<OfRadian>(&M::MakeZRotationMatrix))
      .Method("MakeXRotation", static_cast<MakeDegree>(&M::MakeXRotation))
      .Method("MakeXRotation", static_cast<MakeRadian>(&M::MakeXRotation))
      .Method("MakeYRotation", static_cast<MakeDegree>(&M::MakeYRotation))
      .Method("MakeYRotation", static_cast<MakeRadian>(&M::MakeYRotation))
      .Method("MakeZRotation", static_cast<MakeDegree>(&M::MakeZRotation))
      .Method("MakeZRotation", static_cast<MakeRadian>(&M::MakeZRotation));
}

// Rows and columns by an index the script passes: checked against the
// matrix's size before the engine's unchecked accessors see it.
template <typename M, typename V, int N>
struct RowsAndColumns {
  using Index = Script::FixedIndex<N>;
  // Index has already done the range check when the body runs, so the function only unwraps the
  // number and passes it on without any offset.
  static V GetRow(const M& m, Index i) { return m.GetRow(i.value); }
  static V GetColumn(const M& m, Index i) { return m.GetColumn(i.value); }
  // The matrix is taken by non-const reference because the row is written into the script's own
  // object. V has to have as many components as the matrix has columns, hence Vector3 for Matrix3
  // and Vector4 for Matrix4.
  static void SetRow(M& m, Index i, const V& v) { m.SetRow(i.value, v); }
  static void SetColumn(M& m, Index i, const V& v) { m.SetColumn(i.value, v); }
};
// V and N cannot be deduced from cls, so the caller states them, and N must be the true size of M.
// It is the bound for the index check: a 4 given for Matrix3 would let index 3 through to
// accessors that do not check it.
template <typename M, typename V, int N>
void AddRowsAndColumns(Class<M>& cls) {
  using Access = RowsAndColumns<M, V, N>;
  // The wrappers are registered in place of the engine's own members of the same names. Binding
  // &M::GetRow directly would hand the script's number to the engine without the check.
  cls.Method("GetColumn", &Access::GetColumn)
      .Method("GetRow", &Access::GetRow)
      .Method("SetColumn", &Access::SetColumn)
      .Method("SetRow", &Access::SetRow);
}

// The engine inverts a 4 x 4 matrix with a fixed affine test; the number
// scripts pass is part of the entry's signature only.
bool InverseSelf4(Matrix4& matrix, float) { return matrix.InverseSelf(); }
// The matrix is const and the result is a new object, so the script's original stays as it was.
// Passing 0.001 or 1000 gives the same result. Only InverseSelf answers a bool; this form returns
// the matrix alone.
Matrix4 Inverse4(const Matrix4& matrix, float) { return matrix.Inverse(); }

}  // namespace

// The casts have two shapes: T (*)(...) for static builders that return a new transform, and void
// (T::*)(...) for setters that act on an existing one. Most names come in pairs, one for each way
// of passing the same kind of argument.
void RegisterTransform2(lua_State* L) {
  using T = Transform2;
  // Translation and scale accept a Vector2 or two numbers, and rotation a Degree or a Radian. Skew
  // takes two angles of the same type; no form is registered for one Degree with one Radian. The
  // six coefficients are ordinary data members, so Field binds them directly, without accessor
  // templates like those of the matrices.
  Class<T>(L, "Transform2")
      .Static("MakeTranslateTransform", static_cast<T (*)(const Vector2&)>(&T::MakeTranslateTransform))
      .Static("MakeTranslateTransform", static_cast<T (*)(float, float)>(&T::MakeTranslateTransform))
      .Static("MakeRotationTransform", static_cast<T (*)(const Degree&)>(&T::MakeRotationTransform))
      .Static("MakeRotationTransform", static_cast<T (*)(const Radian&)>(&T::MakeRotationTransform))
      .Static("MakeScaleTransform", static_cast<T (*)(const Vector2&)>(&T::MakeScaleTransform))
      .Static("MakeScaleTransform", static_cast<T (*)(float, float)>(&T::MakeScaleTransform))
      .Static("MakeSkewTransform", static_cast<T (*)(const Degree&, const Degree&)>(&T::MakeSkewTransform))
      .Static("MakeSkewTransform", static_cast<T (*)(const Radian&, const Radian&)>(&T::MakeSkewTransform))
      .Constructor<>()
      .Constructor<float, float, float, float, float, float>()
      .Constructor<const T&>()
      .Operator<OpMul, const T&>()
      .Method("GetTranslate", &T::GetTranslate)
      .Method("SetTranslate", static_cast<void (T::*)(const Vector2&)>(&T::SetTranslate))
      .Method("SetTranslate", static_cast<void (T::*)(float, float)>(&T::SetTranslate))
      .Method("SetRotation", static_cast<void (T::*)(const Degree&)>(&T::SetRotation))
      .Method("SetRotation", static_cast<void (T::*)(const Radian&)>(&T::SetRotation))
      .Method("SetScale", static_cast<void (T::*)(const Vector2&)>(&T::SetScale))
      .Method("SetScale", static_cast<void (T::*)(float, float)>(&T::SetScale))
      .Method("SetSkew", static_cast<void (T::*)(const Degree&, const Degree&)>(&T::SetSkew))
      .Method("SetSkew", static_cast<void (T::*)(const Radian&, const Radian&)>(&T::SetSkew))
      .Method("TransformPoint", &T::TransformPoint)
      .Method("InverseSelf", &T::InverseSelf)
      .Method("Inverse", &T::Inverse)
      .Field("a", &T::a)
      .Field("b", &T::b)
      .Field("c", &T::c)
      .Field("d", &T::d)
      .Field("tx", &T::tx)
      .Field("ty", &T::ty);
}

// Part of this class comes from helpers shared with Matrix4; what is listed here directly is what
// differs in dimension or is offered for Matrix3 only, such as rotation about a free axis.
void RegisterMatrix3(lua_State* L) {
  using M = Matrix3;
  // A named object is needed here, where Transform2 gets by with a temporary, because the Add
  // helpers take a non-const reference and a temporary cannot bind to one.
  Class<M> cls(L, "Matrix3");
  // Multiplication is registered three times, told apart by the other operand: a number, a matrix
  // or a Vector3. The constructor from Transform2 lets a script carry a 2D transform over into
  // matrix form.
  cls.Static("MakeTranslateMatrix", static_cast<M (*)(const Vector2&)>(&M::MakeTranslateMatrix))
      .Static("MakeTranslateMatrix", static_cast<M (*)(float, float)>(&M::MakeTranslateMatrix))
      .Static("MakeAxisRotationMatrix", static_cast<M (*)(const Degree&, const Vector3&)>(&M::MakeAxisRotationMatrix))
      .Static("MakeAxisRotationMatrix", static_cast<M (*)(const Radian&, const Vector3&)>(&M::MakeAxisRotationMatrix))
      .Static("MakeScaleMatrix", static_cast<M (*)(const Vector2&)>(&M::MakeScaleMatrix))
      .Static("MakeScaleMatrix", static_cast<M (*)(float, float)>(&M::MakeScaleMatrix))
      .Static("MakeXYSkewMatrix", static_cast<M (*)(const Radian&, const Radian&)>(&M::MakeXYSkewMatrix))
      .Static("MakeXYSkewMatrix", static_cast<M (*)(const Degree&, const Degree&)>(&M::MakeXYSkewMatrix))
      .Constructor<>()
      .Constructor<float, float, float, float, float, float, float, float, float>()
      .Constructor<const M&>()
      .Constructor<const Transform2&>()
      .Operator<OpAdd, const M&>()
      .Operator<OpSub, const M&>()
      .Operator<OpMul, float>()
      .Operator<OpMul, const M&>()
      .Operator<OpMul, const Vector3&>()
      .Operator<OpEq, const M&>();
  // The 3 is the index bound and has to agree with Matrix3 and Vector3.
  AddRowsAndColumns<M, Vector3, 3>(cls);
  // ToAxisAngle returns nothing and writes its results into its arguments. The script passes in an
  // existing Vector3 and a Degree or Radian, then reads them afterwards; the type of the angle
  // object picks the overload. The const in those two casts is part of the member's type, and
  // without it the cast would match no function.
  cls.Method("FromAxes", &M::FromAxes)
      .Method("TransformPoint", &M::TransformPoint)
      .Method("TransformVector", &M::TransformVector)
      .Method("TransposeMultiply", &M::TransposeMultiply)
      .Method("TransposeSelf", &M::TransposeSelf)
      .Method("Transpose", &M::Transpose)
      .Method("InverseSelf", &M::InverseSelf)
      .Method("Inverse", &M::Inverse)
      .Method("Orthonormalize", &M::Orthonormalize)
      .Method("ToAxisAngle", static_cast<void (M::*)(Vector3&, Degree&) const>(&M::ToAxisAngle))
      .Method("ToAxisAngle", static_cast<void (M::*)(Vector3&, Radian&) const>(&M::ToAxisAngle))
      .Method("FromAxisAngle", &M::FromAxisAngle)
      .Method("GetTranslate", &M::GetTranslate)
      .Method("GetScale", &M::GetScale)
      .Method("SetTranslate", &M::SetTranslate)
      .Method("SetScale", &M::SetScale)
      .Method("MakeTranslate", static_cast<void (M::*)(const Vector2&)>(&M::MakeTranslate))
      .Method("MakeTranslate", static_cast<void (M::*)(float, float)>(&M::MakeTranslate))
      .Method("MakeScale", static_cast<void (M::*)(const Vector2&)>(&M::MakeScale))
      .Method("MakeScale", static_cast<void (M::*)(float, float)>(&M::MakeScale))
      .Method("MakeAxisRotation", static_cast<void (M::*)(const Degree&, const Vector3&)>(&M::MakeAxisRotation))
      .Method("MakeAxisRotation", static_cast<void (M::*)(const Radian&, const Vector3&)>(&M::MakeAxisRotation))
      .Method("MakeXYSkew", static_cast<void (M::*)(const Radian&, const Radian&)>(&M::MakeXYSkew))
      .Method("MakeXYSkew", static_cast<void (M::*)(const Degree&, const Degree&)>(&M::MakeXYSkew));
  // Adds the X, Y and Z rotations. The free-axis versions are registered above, not in the helper,
  // because Matrix4 does not register any.
  AddAxisRotations(cls);
  // The sequence must hold exactly 3 * 3 indices, 0 to 8. Index 7 gives row 7 / 3 = 2 and column 7
  // % 3 = 1, which is `_21`. A shorter sequence would leave elements without a property.
  AddElements<M, 3>(cls, std::make_integer_sequence<int, 9>{});
  cls.StaticValue("ZERO", M::ZERO).StaticValue("IDENTITY", M::IDENTITY);
}

// AddAxisRotations does not fit this class, whose builders and setters carry other names, such as
// MakeXRotationTransform and SetXRotation. The four aliases cover the single-axis forms; the
// free-axis ones take a Vector3 as well and are spelled out in place.
void RegisterTransform3(lua_State* L) {
  using T = Transform3;
  using OfDegree = T (*)(const Degree&);
  using OfRadian = T (*)(const Radian&);
  using SetDegree = void (T::*)(const Degree&);
  using SetRadian = void (T::*)(const Radian&);
  Class<T> cls(L, "Transform3");
  // Scripts can construct only a default transform or a copy. Other values come from the static
  // builders, the setters or the element properties below.
  cls.Static("MakeTranslateTransform", static_cast<T (*)(const Vector3&)>(&T::MakeTranslateTransform))
      .Static("MakeTranslateTransform", static_cast<T (*)(float, float, float)>(&T::MakeTranslateTransform))
      .Static("MakeRotationTransform", static_cast<T (*)(const Degree&, const Vector3&)>(&T::MakeRotationTransform))
      .Static("MakeRotationTransform", static_cast<T (*)(const Radian&, const Vector3&)>(&T::MakeRotationTransform))
      .Static("MakeXRotationTransform", static_cast<OfDegree>(&T::MakeXRotationTransform))
      .Static("MakeXRotationTransform", static_cast<OfRadian>(&T::MakeXRotationTransform))
      .Static("MakeYRotationTransform", static_cast<OfDegree>(&T::MakeYRotationTransform))
      .Static("MakeYRotationTransform", static_cast<OfRadian>(&T::MakeYRotationTransform))
      .Static("MakeZRotationTransform", static_cast<OfDegree>(&T::MakeZRotationTransform))
      .Static("MakeZRotationTransform", static_cast<OfRadian>(&T::MakeZRotationTransform))
      .Static("MakeScaleTransform", static_cast<T (*)(const Vector3&)>(&T::MakeScaleTransform))
      .Static("MakeScaleTransform", static_cast<T (*)(float, float, float)>(&T::MakeScaleTransform))
      .Constructor<>()
      .Constructor<const T&>()
      .Operator<OpMul, const T&>()
      .Method("GetTranslate", &T::GetTranslate)
      .Method("SetTranslate", static_cast<void (T::*)(const Vector3&)>(&T::SetTranslate))
      .Method("SetTranslate", static_cast<void (T::*)(float, float, float)>(&T::SetTranslate))
      .Method("SetRotation", static_cast<void (T::*)(const Degree&, const Vector3&)>(&T::SetRotation))
      .Method("SetRotation", static_cast<void (T::*)(const Radian&, const Vector3&)>(&T::SetRotation))
      .Method("SetXRotation", static_cast<SetDegree>(&T::SetXRotation))
      .Method("SetXRotation", static_cast<SetRadian>(&T::SetXRotation))
      .Method("SetYRotation", static_cast<SetDegree>(&T::SetYRotation))
      .Method("SetYRotation", static_cast<SetRadian>(&T::SetYRotation))
      .Method("SetZRotation", static_cast<SetDegree>(&T::SetZRotation))
      .Method("SetZRotation", static_cast<SetRadian>(&T::SetZRotation))
      .Method("SetScale", static_cast<void (T::*)(const Vector3&)>(&T::SetScale))
      .Method("SetScale", static_cast<void (T::*)(float, float, float)>(&T::SetScale))
      .Method("TransformPoint", &T::TransformPoint)
      .Method("InverseSelf", &T::InverseSelf)
      .Method("Inverse", &T::Inverse);
  // Binds `_00` to `_22` to the array r through the accessors written for Transform3. The last
  // index, 8, gives row 2 and column 2.
  AddRotationElements(cls, std::make_integer_sequence<int, 9>{});
  // The translation lives in three separate members, outside r. It is therefore reached as tx, ty
  // and tz, and there is no `_03` or `_30` as on Matrix4.
  cls.Field("tx", &T::tx).Field("ty", &T::ty).Field("tz", &T::tz);
}

// Follows the same plan as RegisterMatrix3, with Vector3 for translation and scale and Vector4 for
// rows, columns and multiplication.
void RegisterMatrix4(lua_State* L) {
  using M = Matrix4;
  Class<M> cls(L, "Matrix4");
  // The look-at, orthographic and perspective builders are registered by bare address, as each has
  // a single form. The constructors take a Matrix3 or a Transform3, so both convert to a Matrix4;
  // there is no constructor from sixteen numbers, and single values are set through the row,
  // column or element entries.
  cls.Static("MakeTranslateMatrix", static_cast<M (*)(const Vector3&)>(&M::MakeTranslateMatrix))
      .Static("MakeTranslateMatrix", static_cast<M (*)(float, float, float)>(&M::MakeTranslateMatrix))
      .Static("MakeScaleMatrix", static_cast<M (*)(const Vector3&)>(&M::MakeScaleMatrix))
      .Static("MakeScaleMatrix", static_cast<M (*)(float, float, float)>(&M::MakeScaleMatrix))
      .Static("MakeMatrixLookAtLH", &M::MakeMatrixLookAtLH)
      .Static("MakeMatrixLookAtRH", &M::MakeMatrixLookAtRH)
      .Static("MakeMatrixOrthoLH", &M::MakeMatrixOrthoLH)
      .Static("MakeMatrixOrthoRH", &M::MakeMatrixOrthoRH)
      .Static("MakeMatrixOrthoOffCenterLH", &M::MakeMatrixOrthoOffCenterLH)
      .Static("MakeMatrixOrthoOffCenterRH", &M::MakeMatrixOrthoOffCenterRH)
      .Static("MakeMatrixPerspectiveFovLH", &M::MakeMatrixPerspectiveFovLH)
      .Static("MakeMatrixPerspectiveFovRH", &M::MakeMatrixPerspectiveFovRH)
      .Static("MakeMatrixPerspectiveLH", &M::MakeMatrixPerspectiveLH)
      .Static("MakeMatrixPerspectiveRH", &M::MakeMatrixPerspectiveRH)
      .Static("MakeMatrixPerspectiveOffCenterLH", &M::MakeMatrixPerspectiveOffCenterLH)
      .Static("MakeMatrixPerspectiveOffCenterRH", &M::MakeMatrixPerspectiveOffCenterRH)
      .Constructor<>()
      .Constructor<const Matrix3&>()
      .Constructor<const Transform3&>();
  // The helper is a free function, so the chain of calls stops here and resumes on cls afterwards.
  AddRowsAndColumns<M, Vector4, 4>(cls);
  // InverseSelf and Inverse go through the wrappers above, which accept the extra number; the
  // other entries bind engine members directly. ExtractRotateAndScale returns nothing and fills
  // the Matrix3 the script passes in.
  cls.Operator<OpAdd, const M&>()
      .Operator<OpSub, const M&>()
      .Operator<OpMul, float>()
      .Operator<OpMul, const M&>()
      .Operator<OpMul, const Vector4&>()
      .Operator<OpEq, const M&>()
      .Method("TransformPoint", &M::TransformPoint)
      .Method("TransformVector", &M::TransformVector)
      .Method("TransposeMultiply", &M::TransposeMultiply)
      .Method("TransposeSelf", &M::TransposeSelf)
      .Method("Transpose", &M::Transpose)
      .Method("InverseSelf", &InverseSelf4)
      .Method("Inverse", &Inverse4)
      .Method("ExtractRotateAndScale", static_cast<void (M::*)(Matrix3&) const>(&M::ExtractRotateAndScale))
      .Method("GetTranslate", &M::GetTranslate)
      .Method("GetScale", &M::GetScale)
      .Method("SetTranslate", &M::SetTranslate)
      .Method("SetScale", &M::SetScale)
      .Method("MakeTranslate", static_cast<void (M::*)(const Vector3&)>(&M::MakeTranslate))
      .Method("MakeTranslate", static_cast<void (M::*)(float, float, float)>(&M::MakeTranslate))
      .Method("MakeScale", static_cast<void (M::*)(const Vector3&)>(&M::MakeScale))
      .Method("MakeScale", static_cast<void (M::*)(float, float, float)>(&M::MakeScale));
  AddAxisRotations(cls);
  // The row length given to AddElements must match the class, since it decides how an index
  // splits. With 4, index 6 is row 1, column 2, or `_12`; with 3 the same index would be row 2,
  // column 0. All sixteen indices, 0 to 15, are needed to cover the matrix.
  AddElements<M, 4>(cls, std::make_integer_sequence<int, 16>{});
  cls.StaticValue("ZERO", M::ZERO).StaticValue("IDENTITY", M::IDENTITY);
}

}  // namespace Glimmet
