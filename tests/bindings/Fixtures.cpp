// The registration of the fixtures: written the way engine families are.
#include "Fixtures.h"

#include <cstdlib>
#include <stdexcept>

#include "CorvaneException.h"
#include "ScriptCall.h"
#include "ScriptClass.h"

// Converts two value types between Lua and C++, and registers a set of small classes and free
// functions with a Lua state. For both types, Score rates a stack value and answers -1 to refuse
// it, Fetch asks Score again before it reads, and Push writes the script form. The free functions
// share one World, whose objects they hand out by pointer or replace, so what one call leaves
// there is seen by later calls and by other states in the process. RegisterFixtures ties it
// together by binding members and functions under their script names.
int Glimmet::Script::Conversion<Fixture::Percent>::Score(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TNUMBER) return 1;
  size_t size = 0;
  const char* text = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &size) : nullptr;
  // The size test refuses a lone "%", while "5%" passes. What stands before the sign is not
  // checked.
  return text && size > 1 && text[size - 1] == '%' ? 0 : -1;
}

bool Glimmet::Script::Conversion<Fixture::Percent>::Fetch(lua_State* L, int index, Fixture::Percent& out) {
  if (Score(L, index) < 0) return false;
  // atof stops at the percent sign, so "50%" gives 50. The cast drops a fraction toward zero: the
  // number 12.7 gives 12.
  out.value = int(lua_type(L, index) == LUA_TNUMBER ? lua_tonumber(L, index) : std::atof(lua_tostring(L, index)));
  return true;
}

void Glimmet::Script::Conversion<Fixture::Percent>::Push(lua_State* L, const Fixture::Percent& value) {
  lua_pushfstring(L, "%d%%", value.value);
}

int Glimmet::Script::Conversion<Fixture::Tag>::Score(lua_State* L, int index) {
  // Text and numbers rate the same here, unlike Percent, which rates a number 1 and its text form
  // 0.
  return lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER ? 0 : -1;
}

bool Glimmet::Script::Conversion<Fixture::Tag>::Fetch(lua_State* L, int index, Fixture::Tag& out) {
  if (Score(L, index) < 0) return false;
  // lua_tolstring turns a number into a string in its own stack slot. Working on a copy leaves the
  // caller's argument a number.
  lua_pushvalue(L, index);
  size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);  // a number becomes a new string
  // The bytes belong to the Lua string, so they are copied out before the pop removes the slot
  // that keeps it alive.
  out.text.assign(text, size);
  lua_pop(L, 1);
  return true;
}

void Glimmet::Script::Conversion<Fixture::Tag>::Push(lua_State* L, const Fixture::Tag& value) {
  // The explicit length carries zero bytes inside the text through to Lua.
  lua_pushlstring(L, value.text.data(), value.text.size());
}

namespace Fixture {

const Vec Vec::ZERO(0.0f, 0.0f);
int Counted::ms_Alive = 0;
int Gadget::ms_Alive = 0;

float Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y; }

// Built on the first call and kept until the program ends, so pointers to its direct members stay
// valid between calls.
World& TheWorld() {
  static World world;
  return world;
}

namespace {

// The result points into the World and must not be deleted. Its static type is Shape even for the
// circle and the widget, and an unknown kind gives null.
Shape* GetShape(const std::string& kind) {
  World& w = TheWorld();
  if (kind == "circle") return &w.circle;
  if (kind == "widget") return &w.widget;
  if (kind == "shape") return &w.plain;
  return nullptr;
}
std::string NameOf(const Named& named) { return named.name; }
int ShapeId(const Shape* shape) { return shape ? shape->id : -1; }
Hidden MakeHidden() { return Hidden(); }
Hidden* HiddenPointer() { return &TheWorld().hidden; }
void* RawAddress(bool null) { return null ? nullptr : &TheWorld().hidden; }

void Fill(Vec& out) {
  out.x = 10;
  out.y = 20;
}
// In the overload sets below, the number returned tells which overload ran.
int Pick(int) { return 1; }
int Pick(float) { return 2; }
int Choose(const std::string&) { return 1; }
int Choose(Glimmet::Script::ScriptObject) { return 2; }
int Choose(const Vec&) { return 3; }
int Kind(const Shape&) { return 1; }
int Kind(const Circle&) { return 2; }
void TakeName(std::string&) {}

size_t CountStrings(const std::vector<std::string>& list) {
  TheWorld().lastList = list;
  return list.size();
}
// The length 3 keeps the zero byte in the middle; built from the literal alone, the string would
// end after "b".
std::vector<std::string> Words() { return {"a", std::string("b\0c", 3), ""}; }
// The null in the middle holds its place, so the list has three entries.
std::vector<Shape*> Shapes() { return {&TheWorld().circle, nullptr, &TheWorld().widget}; }

void ThrowRuntime() { throw std::runtime_error("runtime went wrong"); }
void ThrowLogic() { throw std::logic_error("logic went wrong"); }
void ThrowEngine() { throw Corvane::Exception(12, "Fixture", "engine went wrong"); }
// An int is no std::exception, so only a handler for int or a catch-all stops it.
void ThrowOther() { throw 42; }

Counted* NewCounted(int v) { return new Counted(v); }
Corvane::RefPointer<Counted> SharedCounted() { return TheWorld().counted; }
int CountedValue(const Counted& c) { return c.value; }
// Replaces the reference held before; this one is held until the next call replaces it.
void KeepCounted(const Corvane::RefPointer<Counted>& c) { TheWorld().counted = c; }
int ObjectType(lua_State* L, Glimmet::Script::ScriptObject value) {
  (void)L;
  return value.Type();
}
Gadget* MakeGadget() { return new Gadget; }
// The kept pointer is cleared before the delete, or KeptGadget would go on handing out a destroyed
// object. Null is harmless.
void DestroyGadget(Gadget* gadget) {
  if (gadget == TheWorld().kept) TheWorld().kept = nullptr;
  delete gadget;
}
// Creates the object on demand: after DestroyGadget has taken the kept one, the next call makes a
// new one.
Gadget* KeptGadget() {
  World& w = TheWorld();
  if (!w.kept) w.kept = new Gadget;
  return w.kept;
}
// Argument holders that own memory while the result is pushed.
Gadget* KeptGadgetAs(const std::string& who) { return who.empty() ? nullptr : KeptGadget(); }
// An empty tag or an empty name gives null before KeptGadget is reached, so no object is created
// then.
Gadget* KeptGadgetFor(const std::string& who, const Tag& tag) { return tag.text.empty() ? nullptr : KeptGadgetAs(who); }
std::string GadgetLabel(const std::string& who, const Tag& tag) { return who + " of " + tag.text; }
int GadgetValue(const Gadget& gadget) { return gadget.value; }
std::vector<Gadget*> GadgetList(Gadget* a, Gadget* b, Gadget* c) { return {a, b, c}; }
Dial* MakeKnob() { return new Knob; }
// Dial is not the first base of Knob, so the cast finds the whole object again. For null or a Dial
// that is no Knob it yields null, and nothing is deleted.
void DestroyKnob(Dial* dial) { delete dynamic_cast<Knob*>(dial); }
// Integer division drops the remainder: 50% gives 25%, and 7% gives 3%.
Percent Halve(Percent p) { return Percent{p.value / 2}; }
int Which(const Percent&) { return 1; }
int Which(int) { return 2; }
Vec Negate(const Vec& v) { return Vec(-v.x, -v.y); }
std::string Describe(const Vec& v) { return "Vec(" + std::to_string(int(v.x)) + "," + std::to_string(int(v.y)) + ")"; }

// Calls `callback`, then reads the receiver and the argument: the callback
// may run either's finalizer by hand meanwhile (getmetatable(x).__gc(x)).
void CallBack(lua_State* L, const Glimmet::Script::ScriptObject& callback) {
  Glimmet::Script::HandlerCall call(L, callback);
  // A failed script call is carried on as a C++ exception with its message, so the callers below
  // do not go on to read their objects.
  if (!call.Invoke()) throw std::runtime_error(call.Error());
}
std::string TextOf(const Widget& w) { return w.name; }
std::string TextOf(const Counted& c) { return std::to_string(c.value); }
std::string TextOf(const Gadget& g) { return std::to_string(g.value); }
template <typename T>
std::string Visit(T& self, T& other, lua_State* L, const Glimmet::Script::ScriptObject& callback) {
  // TextOf is chosen by T at compile time: two untouched gadgets give "7,7", two widgets their
  // names.
  CallBack(L, callback);
  return TextOf(self) + "," + TextOf(other);
}
// The receiver handed back by reference after the callback ran.
Shape& Reshape(Widget& self, lua_State* L, const Glimmet::Script::ScriptObject& callback) {
  CallBack(L, callback);
  return self;
}

int FruitNumber(Fruit::TYPE fruit) { return fruit; }
int SeasonNumber(Season season) { return season; }
int Pick3(Glimmet::Script::FixedIndex<3> index) { return index.value; }

}  // namespace

void RegisterFixtures(lua_State* L) {
  using namespace Glimmet::Script;
  // Scale is overloaded, so each registration spells out the member pointer type. Dot is a free
  // function whose first parameter takes the receiver. X and x reach the same float, one through
  // the accessors and one directly.
  Class<Vec>(L, "Vec")
      .Constructor<>()
      .Constructor<float, float>()
      .Method("Length", &Vec::Length)
      .Method("Offset", &Vec::Offset)
      .Method<void (Vec::*)(float)>("Scale", &Vec::Scale)
      .Method<void (Vec::*)(const Vec&)>("Scale", &Vec::Scale)
      .Method("Dot", &Dot)
      .Property("X", &Vec::GetX, &Vec::SetX)
      .Property("Sum", &Vec::GetSum)
      .Field("x", &Vec::x)
      .Field("y", &Vec::y)
      .Operator<OpAdd, const Vec&>()
      .Operator<OpMul, float>()
      .Operator<OpMul, const Vec&>()
      .Operator<OpEq, const Vec&>()
      .Static("Lerp", &Vec::Lerp)
      .Enum("DIMENSIONS", 2)
      .StaticValue("ZERO", Vec::ZERO);

  // The unary plus turns each lambda into a plain function pointer.
  Class<Angle>(L, "Angle")
      .Constructor<float>()
      .Field("value", &Angle::value)
      .Operator<OpLt, const Angle&>()
      .Operator<OpLe, const Angle&>()
      .Operator("__unm", +[](const Angle& a) { return Angle(-a.value); })
      .Operator("__tostring", +[](const Angle& a) { return "Angle " + std::to_string(int(a.value)); });

  Class<Aligned>(L, "Aligned").Constructor<>().Method("Misalignment", &Aligned::Misalignment);

  // m_Id is a const member, so it can only be bound for reading.
  Class<Corners>(L, "Corners").Constructor<>().Field("LeftTop", &Corners::LeftTop).Field("RightBottom", &Corners::RightBottom).ReadOnlyField("m_Id", &Corners::m_Id);

  // Shape and Named come before the classes that name them as bases; keep that order when adding a
  // class.
  Class<Shape>(L, "Shape").Method("Kind", &Shape::Kind).Field("id", &Shape::id).Static("Get", &GetShape);
  Class<Circle, Shape>(L, "Circle").Constructor<>().Field("radius", &Circle::radius);
  Class<Named>(L, "Named").Field("name", &Named::name);
  Class<Widget, Shape, Named>(L, "Widget").Constructor<>().Method("Visit", &Visit<Widget>).Method("Reshape", &Reshape);

  Class<Counted>(L, "Counted").Constructor<int>().Field("value", &Counted::value).Static("New", &NewCounted)
      .Static("Shared", &SharedCounted).Static("Keep", &KeepCounted).Static("Value", &CountedValue)
      .Method("Visit", &Visit<Counted>);

  // Position returns a reference into the gadget, PositionCopy a separate Vec that does not depend
  // on the gadget's lifetime.
  Class<Gadget>(L, "Gadget")
      .Constructor<>()
      .Method("Value", &Gadget::Value)
      .Property("Position", &Gadget::Position)
      .Method("PositionCopy", &Gadget::PositionCopy)
      .Field("value", &Gadget::value)
      .Static("Make", &MakeGadget)
      .Static("Destroy", &DestroyGadget)
      .Static("Kept", &KeptGadget)
      .Static("KeptAs", &KeptGadgetAs)
      .Static("KeptFor", &KeptGadgetFor)
      .Static("Label", &GadgetLabel)
      .Static("ValueOf", &GadgetValue)
      .Static("List", &GadgetList)
      .Method("Visit", &Visit<Gadget>);

  Class<Dial>(L, "Dial").Method("Turn", &Dial::Turn).Static("MakeKnob", &MakeKnob).Static("DestroyKnob", &DestroyKnob);

  Function(L, "FruitNumber", &FruitNumber);
  Function(L, "SeasonNumber", &SeasonNumber);
  Function(L, "Pick3", &Pick3);

  Function(L, "Halve", &Halve);
  // The address of an overloaded function is ambiguous by itself; the cast selects the one to
  // bind. Both go under one script name.
  Function(L, "Which", static_cast<int (*)(const Percent&)>(&Which));
  Function(L, "Which", static_cast<int (*)(int)>(&Which));

  Function(L, "NameOf", &NameOf);
  Function(L, "ShapeId", &ShapeId);
  Function(L, "MakeHidden", &MakeHidden);
  Function(L, "HiddenPointer", &HiddenPointer);
  Function(L, "RawAddress", &RawAddress);
  Function(L, "Fill", &Fill);
  Function(L, "Pick", static_cast<int (*)(int)>(&Pick));
  Function(L, "Pick", static_cast<int (*)(float)>(&Pick));
  Function(L, "Choose", static_cast<int (*)(const std::string&)>(&Choose));
  Function(L, "Choose", static_cast<int (*)(ScriptObject)>(&Choose));
  Function(L, "Choose", static_cast<int (*)(const Vec&)>(&Choose));
  Function(L, "Kind", static_cast<int (*)(const Shape&)>(&Kind));
  Function(L, "Kind", static_cast<int (*)(const Circle&)>(&Kind));
  Function(L, "TakeName", &TakeName);
  Function(L, "CountStrings", &CountStrings);
  Function(L, "Words", &Words);
  Function(L, "Shapes", &Shapes);
  Function(L, "ThrowRuntime", &ThrowRuntime);
  Function(L, "ThrowLogic", &ThrowLogic);
  Function(L, "ThrowEngine", &ThrowEngine);
  Function(L, "ThrowOther", &ThrowOther);
  Function(L, "ObjectType", &ObjectType);
  Function(L, "Negate", [](const Vec& v) { return Negate(v); });
  Function(L, "Describe", &Describe);
}

}  // namespace Fixture
