// The script class Converter: the text forms of values, one class for the
// core's conversions and the user interface's.
#include "GlimmetBrush.h"
#include "GlimmetConverter.h"
#include "GlimmetImage.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

// Publishes the Converter's static functions to scripts as pairs, one turning text into a value
// and one turning the value back into text. The functions are bound directly, so a script call
// runs the same conversion as C++ code does; only the image reader passes through a small wrapper.
// No constructor is registered, and the entries do not depend on each other's order.
void RegisterConverter(lua_State* L) {
  // The two Size_t names bind the UInt functions again, so they accept and print exactly what
  // String2UInt and UInt2String do. String2Hex needs the cast because a bare address of an
  // overloaded function is ambiguous; it picks the form taking one string. The lambda fixes
  // String2Image to one string argument and a constant image result.
  Script::Class<Converter>(L, "Converter")
      .Static("String2Int", &Converter::String2Int)
      .Static("Int2String", &Converter::Int2String)
      .Static("String2UInt", &Converter::String2UInt)
      .Static("UInt2String", &Converter::UInt2String)
      .Static("String2Int64", &Converter::String2Int64)
      .Static("Int642String", &Converter::Int642String)
      .Static("String2UInt64", &Converter::String2UInt64)
      .Static("UInt642String", &Converter::UInt642String)
      .Static("String2Size_t", &Converter::String2UInt)
      .Static("Size_t2String", &Converter::UInt2String)
      .Static("String2Real", &Converter::String2Real)
      .Static("Real2String", &Converter::Real2String)
      .Static("String2Bool", &Converter::String2Bool)
      .Static("Bool2String", &Converter::Bool2String)
      .Static("String2Hex", static_cast<int (*)(const std::string&)>(&Converter::String2Hex))
      .Static("Hex2String", &Converter::Hex2String)
      .Static("String2Rect", &Converter::String2Rect)
      .Static("Rect2String", &Converter::Rect2String)
      .Static("String2Size", &Converter::String2Size)
      .Static("Size2String", &Converter::Size2String)
      .Static("String2Vector2", &Converter::String2Vector2)
      .Static("Vector22String", &Converter::Vector22String)
      .Static("String2Vector3", &Converter::String2Vector3)
      .Static("Vector32String", &Converter::Vector32String)
      .Static("String2Vector4", &Converter::String2Vector4)
      .Static("Vector42String", &Converter::Vector42String)
      .Static("String2WString", &Converter::String2WString)
      .Static("WString2String", &Converter::WString2String)
      .Static("String2Brush", &Converter::String2Brush)
      .Static("Brush2String", &Converter::Brush2String)
      .Static("String2Image", [](const std::string& name) -> const Image* { return Converter::String2Image(name); })
      .Static("Image2String", &Converter::Image2String);
}

}  // namespace Glimmet
