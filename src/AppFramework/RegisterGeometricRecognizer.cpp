/*
 * Exposes gesture recognition to scripts through a point path, a recognition result and the
 * recognizer itself. Scripts can construct paths and recognizers, but results have no bound
 * constructor.
 */
#include "CorvaneGeometricRecognizer.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

using Corvane::Path2D;

// Free functions give each container call one plain signature whose address can be bound without
// choosing an overload.
void PushBack(Path2D& path, const Corvane::Vector2& point) { path.push_back(point); }
void Clear(Path2D& path) { path.clear(); }
// Narrowed to unsigned int, so the count is exact for paths below 2^32 points.
unsigned int Size(const Path2D& path) { return static_cast<unsigned int>(path.size()); }

}  // namespace

void RegisterGeometricRecognizer(lua_State* L) {
  using namespace Script;
  using Corvane::GeometricRecognizer;
  using Corvane::RecognitionResult;
  Class<Path2D>(L, "Path2D")
      .Constructor<>()
      .Method("push_back", &PushBack)
      .Method("clear", &Clear)
      .Method("size", &Size);
  // Scripts can read both fields but not assign them.
  Class<RecognitionResult>(L, "RecognitionResult")
      .ReadOnlyField("name", &RecognitionResult::name)
      .ReadOnlyField("score", &RecognitionResult::score);
  Class<GeometricRecognizer>(L, "GeometricRecognizer")
      .Constructor<>()
      .Method("addTemplate", &GeometricRecognizer::addTemplate)
      .Method("AddGesturePoint", &GeometricRecognizer::AddGesturePoint)
      .Method("ClearGesturePoint", &GeometricRecognizer::ClearGesturePoint)
      .Method("RecognizeGesture", &GeometricRecognizer::RecognizeGesture);
}

}  // namespace Glimmet
