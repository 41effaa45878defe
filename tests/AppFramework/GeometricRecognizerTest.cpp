// Stroke recognition: the algorithm in C++, and what only the script API
// shows (point lists owned by scripts, read-only results, a nil list).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CorvaneException.h"
#include "CorvaneGeometricRecognizer.h"
#include "FrameworkFixture.h"

namespace {

using Corvane::GeometricRecognizer;
using Corvane::Path2D;
using Corvane::RecognitionResult;
using Corvane::Vector2;

// The end point does not repeat the start: with n = 40 the points are 9 degrees apart and the last
// lies at 351 degrees.
Path2D Circle(float cx, float cy, float r, int n = 40) {
  Path2D path;
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    path.push_back(Vector2(cx + r * std::cos(a), cy + r * std::sin(a)));
  }
  return path;
}

Path2D Vee() { return {{0, 0}, {10, 20}, {20, 40}, {30, 20}, {40, 0}}; }
Path2D Zigzag() { return {{0, 0}, {40, 0}, {0, 30}, {40, 30}}; }

// Scales about the origin first, then moves: with scale 2 and offset (300, -120), (10, 20) becomes
// (320, -80).
Path2D Transformed(const Path2D& path, float scale, Vector2 offset) {
  Path2D out;
  for (const Vector2& p : path) out.push_back(Vector2(p.x * scale + offset.x, p.y * scale + offset.y));
  return out;
}

// Clears before feeding, so strokes from earlier calls do not mix in. The points stay in the
// recognizer afterwards, which lets a caller run RecognizeGesture again on the same stroke.
RecognitionResult Recognize(GeometricRecognizer& recognizer, const Path2D& stroke) {
  recognizer.ClearGesturePoint();
  for (const Vector2& p : stroke) recognizer.AddGesturePoint(p.x, p.y);
  return recognizer.RecognizeGesture();
}

class GeometricRecognizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These lists end with SetUp, so the tests depend on the recognizer holding its own copy of
    // the points.
    const Path2D circle = Circle(0, 0, 50), vee = Vee(), zigzag = Zigzag();
    m_Recognizer.addTemplate("circle", &circle);
    m_Recognizer.addTemplate("vee", &vee);
    m_Recognizer.addTemplate("zigzag", &zigzag);
  }
  GeometricRecognizer m_Recognizer;
};

TEST_F(GeometricRecognizerTest, ATemplateMatchesItselfWithScoreOneAndAScaledMovedCopyNearlySo) {
  for (const auto& [name, path] : {std::pair{"vee", Vee()}, std::pair{"zigzag", Zigzag()}}) {
    RecognitionResult same = Recognize(m_Recognizer, path);
    EXPECT_EQ(same.name, name);
    EXPECT_NEAR(same.score, 1.0f, 1e-4f) << name;
    RecognitionResult copy = Recognize(m_Recognizer, Transformed(path, 2.0f, Vector2(300, -120)));
    EXPECT_EQ(copy.name, name);
    EXPECT_GT(copy.score, 0.95f) << name;
  }
  // A circle of 25 points has other corners than the 40-point template, so just the name is
  // checked, not a score near one.
  EXPECT_EQ(Recognize(m_Recognizer, Circle(400, 400, 7, 25)).name, "circle");
}

TEST_F(GeometricRecognizerTest, StrokesThatCannotBeMatchedGiveUnknown) {
  // Three points are too few; four are recognised.
  RecognitionResult three = Recognize(m_Recognizer, {{0, 0}, {10, 20}, {20, 0}});
  EXPECT_EQ(three.name, "Unknown");
  EXPECT_EQ(three.score, 0.0f);
  // This is the vee with one point of its right leg left out; the test asks that some template is
  // chosen, not which one.
  EXPECT_NE(Recognize(m_Recognizer, {{0, 0}, {10, 20}, {20, 40}, {40, 0}}).name, "Unknown");

  // A stroke without height cannot be scaled: every distance is NaN.
  RecognitionResult flat = Recognize(m_Recognizer, {{0, 5}, {10, 5}, {20, 5}, {30, 5}});
  EXPECT_EQ(flat.name, "Unknown");
  // The score is 1 although nothing matched, unlike the 0 for too few points. A caller has to look
  // at the name before trusting the score.
  EXPECT_EQ(flat.score, 1.0f);

  GeometricRecognizer empty;
  // The second round shows that the message is printed on each call, not just the first. Each
  // capture must be ended by GetCapturedStderr before the next one begins.
  for (int call = 0; call < 2; ++call) {
    testing::internal::CaptureStderr();
    RecognitionResult none = Recognize(empty, Vee());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No templates loaded so no symbols to match.\n");
    EXPECT_EQ(none.name, "Unknown");
    EXPECT_EQ(none.score, 0.0f);
  }
}

TEST_F(GeometricRecognizerTest, TiesGoToTheEarlierTemplateAndTheStrokeStays) {
  GeometricRecognizer twins;
  const Path2D vee = Vee();
  twins.addTemplate("first", &vee);
  twins.addTemplate("second", &vee);
  RecognitionResult a = Recognize(twins, vee);
  // No points are fed here: the call works on the stroke left by the line above. An equal score
  // and an unchanged point count show that recognition does not alter the stored stroke.
  RecognitionResult b = twins.RecognizeGesture();
  EXPECT_EQ(a.name, "first");
  EXPECT_EQ(b.name, "first");
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(twins.GetGesturePoints().size(), vee.size());
  EXPECT_THROW(twins.addTemplate("null", nullptr), Corvane::Exception);
}

TEST(GeometricRecognizerSteps, ResamplingGivesTheGesturesPointCountAndEndsOnHugeCoordinates) {
  GeometricRecognizer recognizer;
  const Path2D resampled = recognizer.Resample(Vee());
  ASSERT_EQ(resampled.size(), 128u);
  EXPECT_EQ(resampled.front(), Vee().front());
  EXPECT_NEAR(resampled.back().x, 40.0f, 1e-3f);
  // Consecutive points lie one interval apart along the path.
  const float interval = GeometricRecognizer::PathLength(Vee()) / 127.0f;
  EXPECT_NEAR((resampled[2] - resampled[1]).Length(), interval, 1e-3f);

  // Steps far below the coordinates' precision move no point: the walk
  // still ends with a bounded list.
  const Path2D huge = {{1e8f, 0}, {1e8f + 64, 0}, {1e8f + 64, 64}, {1e8f, 64}};
  EXPECT_LE(recognizer.Resample(huge).size(), 128u);
  EXPECT_TRUE(recognizer.Resample({}).empty());
}

class GeometricRecognizerScriptTest : public FrameworkTest::Fixture {};

TEST_F(GeometricRecognizerScriptTest, ScriptsBuildListsAndRecogniseThroughTheirObjects) {
  MakeApp();
  // The script clears its list after addTemplate and then draws the same shape at twice the size.
  // A match shows that the template does not depend on the script's list. The pcall lines record
  // false and the error text, so a refused write does not stop the chunk.
  ASSERT_EQ(Run(R"(
    local path = Path2D()
    for _, p in ipairs({{0, 0}, {10, 20}, {20, 40}, {30, 20}}) do path:push_back(Vector2(p[1], p[2])) end
    rec(path:size())
    g = GeometricRecognizer()
    rec(g:addTemplate("vee", path))
    path:clear()
    rec(path:size())
    for _, p in ipairs({{0, 0}, {20, 40}, {40, 80}, {60, 40}}) do g:AddGesturePoint(p[1], p[2]) end
    result = g:RecognizeGesture()
    rec(result.name, result.score > 0.95)
    rec(pcall(function() result.name = "x" end))
    rec(pcall(function() result.score = 1 end))
    rec(pcall(function() g:addTemplate("none", nil) end))
  )"),
            "");
  // The records read: 4 points in the list, 0 returned by addTemplate, 0 points after clear, then
  // the match. The cut drops the pcall records; if the marker is missing, find gives npos, the
  // whole text is compared and the check fails.
  const std::string calls = Calls();
  EXPECT_EQ(calls.substr(0, calls.find(";false,property 'name'")),
            "4;0;0;vee,true");
  // The text must follow "false," directly, so a script position in front of the message would
  // fail the test.
  EXPECT_NE(calls.find("false,property 'name' is read only;false,property 'score' is read only;false,"),
            std::string::npos)
      << calls;
  EXPECT_NE(calls.find("no point list given"), std::string::npos) << calls;
}

}  // namespace
