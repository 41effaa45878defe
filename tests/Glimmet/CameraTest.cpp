// The scene camera: frustum rules, lazy matrices, world-to-screen mapping,
// rays and its scene-file attributes.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <clocale>

#include "GlimmetCamera.h"

using namespace Glimmet;
using Corvane::Matrix4;
using Corvane::Rect;
using Corvane::Vector2;
using Corvane::Vector3;

namespace {

// A camera without the OpenGL side.
class PlainCamera : public Camera {
 public:
  // Stores the rectangle together with the window size, which is zero here because there is no
  // window to ask.
  void SetViewport(const Rect& viewport) override { m_Viewport.Set(viewport, GetWindowSize()); }

 protected:
  Corvane::Size GetWindowSize() const override { return Corvane::Size(); }
};

// Masks out the flags of the scene node, so the checks see the three matrix bits and nothing else.
constexpr uint32_t kCameraBits = Camera::FLAG_VIEW_DIRTY | Camera::FLAG_PRJ_DIRTY | Camera::FLAG_VIEWPRJ_DIRTY;

TEST(Camera, NearPlaneIsClampedByTheFarRatioAndTheMinimum) {
  struct Case {
    // The near plane becomes the largest of three values: the given one, the minimum, and far /
    // ratio. For far = 1e6 and a ratio of 10000 that is 100; for far = 100 and a ratio of 10 it is
    // 10.
    float znear, zfar, minNear, maxRatio, expected;
  };
  const Case cases[] = {
      {0.01f, 1000.0f, 0.1f, 10000.0f, 0.1f},  // the minimum wins
      {0.01f, 1e6f, 0.1f, 10000.0f, 100.0f},   // the far ratio wins
      {5.0f, 100.0f, 0.1f, 10000.0f, 5.0f},    // the given near stands
      {0.5f, 100.0f, 1.0f, 10.0f, 10.0f},      // both raise it; the ratio is larger
  };
  for (const Case& c : cases) {
    PlainCamera camera;
    // Both limits go in before the frustum, because the clamp is applied when the frustum is set.
    camera.SetMinNearPlaneDist(c.minNear);
    camera.SetMaxFarNearRatio(c.maxRatio);
    camera.SetViewFrustum(Frustum(-1, 1, -1, 1, c.znear, c.zfar, false));
    EXPECT_FLOAT_EQ(camera.GetViewFrustum().Near, c.expected) << c.znear << " " << c.zfar;
    EXPECT_FLOAT_EQ(camera.GetViewFrustum().Far, c.zfar);
  }
}

TEST(Camera, AdjustAspectRatioKeepsWidthOrHeight) {
  PlainCamera keepWidth;
  // The default frustum spans -0.5 to 0.5 both ways. Keeping the width of 1 at ratio 2 gives a
  // height of 0.5, so 0.25 to each side. Keeping the height of 1 gives a width of 2 instead.
  keepWidth.AdjustAspectRatio(2.0f, true);
  EXPECT_FLOAT_EQ(keepWidth.GetViewFrustum().Bottom, -0.25f);
  EXPECT_FLOAT_EQ(keepWidth.GetViewFrustum().Top, 0.25f);
  EXPECT_FLOAT_EQ(keepWidth.GetViewFrustum().Left, -0.5f);
  PlainCamera keepHeight;
  keepHeight.AdjustAspectRatio(2.0f, false);
  EXPECT_FLOAT_EQ(keepHeight.GetViewFrustum().Left, -1.0f);
  EXPECT_FLOAT_EQ(keepHeight.GetViewFrustum().Right, 1.0f);
  EXPECT_FLOAT_EQ(keepHeight.GetViewFrustum().Top, 0.5f);
}

TEST(Camera, DirtyBitsAreSetAtConstructionAndClearedByTheMatrices) {
  PlainCamera camera;
  EXPECT_EQ(camera.GetFlags() & kCameraBits, kCameraBits);
  // The combined matrix needs the other two, so asking for it brings them up to date as well and
  // clears the three bits at once.
  camera.GetViewPrjMatrix();
  EXPECT_EQ(camera.GetFlags() & kCameraBits, 0u);
  // Setting the same frustum again still marks the projection. The view bit stays clear, since the
  // frustum has no part in that matrix.
  camera.SetViewFrustum(camera.GetViewFrustum());
  EXPECT_EQ(camera.GetFlags() & kCameraBits, Camera::FLAG_PRJ_DIRTY | Camera::FLAG_VIEWPRJ_DIRTY);
  camera.GetViewPrjMatrix();
  camera.LookAtWorldPT(Vector3(0, 0, -5), Vector3(0, 0, 0), Vector3(0, 1, 0));
  EXPECT_EQ(camera.GetFlags() & kCameraBits, Camera::FLAG_VIEW_DIRTY | Camera::FLAG_VIEWPRJ_DIRTY);
  // View comes before projection in the product; the order matters, as matrix products do not
  // commute.
  EXPECT_EQ(camera.GetViewPrjMatrix(), camera.GetViewMatrix() * camera.GetPrjMatrix());
  EXPECT_EQ(camera.GetClassType()->GetTypeName(), std::string("Camera"));
  EXPECT_EQ(camera.GetClassType()->GetParent(), SceneNode::GetStaticClassType());
}

TEST(Camera, OrthographicCameraMapsWorldToScreenAndFollowsItsNode) {
  PlainCamera camera;
  // The frustum and the viewport are both 960 x 640, so one world unit is one pixel. Screen y runs
  // downwards: world (480, 320) is the top right corner, (960, 0).
  camera.SetViewFrustum(Frustum(-480, 480, -320, 320, 1, 100, true));
  camera.SetViewport(Rect(0, 0, 960, 640));
  const struct {
    Vector3 world;
    Vector2 screen;
  } cases[] = {{{0, 0, 0}, {480, 320}}, {{480, 320, 0}, {960, 0}}, {{-480, -320, 5}, {0, 640}}};
  for (const auto& c : cases) {
    const Vector2 s = camera.WorldToScreenPT(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3) << c.world.x;
    EXPECT_NEAR(s.y, c.screen.y, 1e-3) << c.world.y;
  }
  // Moving the node moves the view, even before a scene update ran.
  camera.GetViewPrjMatrix();
  // The matrices were brought up to date just before, so the move itself has to mark the view.
  // Otherwise the point would still land at (580, 270).
  camera.SetTranslate(100, 50, 0);
  const Vector2 centre = camera.WorldToScreenPT(Vector3(100, 50, 0));
  EXPECT_NEAR(centre.x, 480, 1e-3);
  EXPECT_NEAR(centre.y, 320, 1e-3);

  // Rays: straight down the view axis from the picked point.
  Vector3 origin, direction;
  // In an orthographic view the ray's origin moves with the picked point and its direction stays
  // the same.
  EXPECT_TRUE(camera.ScreenPTToRay(960, 0, origin, direction));
  EXPECT_NEAR(origin.x, 100 + 480, 1e-3);
  EXPECT_NEAR(origin.y, 50 + 320, 1e-3);  // the top of the screen is the top of the view
  EXPECT_EQ(direction, Vector3(0, 0, 1));
  EXPECT_EQ(camera.GetWorldDirection(), Vector3(0, 0, 1));
  EXPECT_EQ(camera.GetWorldUpVector(), Vector3(0, 1, 0));
  EXPECT_EQ(camera.GetWorldRightVector(), Vector3(1, 0, 0));
}

TEST(Camera, PerspectiveRayStartsAtTheNode) {
  PlainCamera camera;
  camera.SetTranslate(1, 2, 3);
  Vector3 origin, direction;
  // In perspective the ray starts at the camera's own position, and the middle of the view looks
  // along +z.
  camera.ViewPTToRay(0.0f, 0.0f, origin, direction);
  EXPECT_EQ(origin, Vector3(1, 2, 3));
  EXPECT_EQ(direction, Vector3(0, 0, 1));
}

TEST(Camera, FrustumAttributeReadsMissingFieldsAsZeroBeforeTheClamp) {
  PlainCamera camera;
  TiXmlElement element("Camera");
  element.SetAttribute("Frustum", "L:-1 T:1");
  element.SetAttribute("MinNearPlaneDist", "0.5");
  element.SetAttribute("Name", "eye");
  camera.LoadPropertiesXML(&element);
  // N and F are missing and read as 0, so far / ratio is 0 as well and the minimum alone decides
  // the near plane.
  const Frustum& f = camera.GetViewFrustum();
  EXPECT_EQ(f.Left, -1.0f);
  EXPECT_EQ(f.Top, 1.0f);
  EXPECT_EQ(f.Right, 0.0f);
  EXPECT_EQ(f.Bottom, 0.0f);
  EXPECT_EQ(f.Far, 0.0f);
  EXPECT_FALSE(f.Ortho);
  // The clamp used the minimum in force before the element.
  EXPECT_FLOAT_EQ(f.Near, 0.1f);
  EXPECT_FLOAT_EQ(camera.GetMinNearPlaneDist(), 0.5f);
  EXPECT_EQ(camera.GetName(), "eye");
}

TEST(Camera, SavedAttributesUseAPointWhateverTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied into a string because a later setlocale call may overwrite the text behind the pointer.
  const std::string restore = previous ? previous : "C";
  // Stops at the first locale the system accepts. The German ones write a decimal comma, and "C"
  // is there as the last resort.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "C"})
    if (std::setlocale(LC_NUMERIC, name)) break;
  PlainCamera camera;
  camera.SetViewFrustum(Frustum(-1.5f, 1.5f, -1, 1, 1, 50, true));
  TiXmlElement element("Camera");
  camera.SavePropertiesXML(&element);
  // The locale belongs to the whole process, so it is put back before later tests can inherit it.
  std::setlocale(LC_NUMERIC, restore.c_str());
  // The text runs left, top, right, bottom, while the constructor takes left, right, bottom, top.
  EXPECT_STREQ(element.Attribute("Frustum"), "L:-1.500000 T:1.000000 R:1.500000 B:-1.000000 N:1.000000 F:50.000000 O:1");
  EXPECT_STREQ(element.Attribute("MinNearPlaneDist"), "0.10");
  EXPECT_STREQ(element.Attribute("MaxFarNearRatio"), "10000.00");
  EXPECT_EQ(element.Attribute("Name"), nullptr);  // node attributes at their defaults are not written

  PlainCamera reloaded;
  reloaded.LoadPropertiesXML(&element);
  // 1.5 is exact in binary and in six decimals, so the round trip can be compared without a
  // tolerance.
  EXPECT_EQ(reloaded.GetViewFrustum().Right, 1.5f);
  EXPECT_TRUE(reloaded.GetViewFrustum().Ortho);
}

}  // namespace
