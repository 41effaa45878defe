// The mouse cursor: its hot point arithmetic, what the desktop takes as the
// pointer position, the mouse arguments' position, its image and the
// system pointer it stands in for.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <vector>

#include "DesktopFixture.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetUICatalogue.h"
#include "RenderFakes.h"

namespace {

using Corvane::Vector2;
using DesktopTest::DesktopFixture;
using Glimmet::MouseCursor;

struct Counter {
  int calls = 0;
  void OnChanged(Glimmet::UIPropertySet*, Glimmet::UIProperty*) { ++calls; }
};

std::vector<bool> g_PointerShown;
void RecordPointer(bool show) { g_PointerShown.push_back(show); }

TEST(MouseCursorTest, TheHotPointIsAFractionOfTheSizeFromTheTranslate) {
  Glimmet::UISystem ui;
  MouseCursor* cursor = MouseCursor::Instance();
  ASSERT_EQ(cursor, ui.GetMouseCursor());
  cursor->SetSize(32, 32);
  Counter counter;
  cursor->AddPropertyObserver(Glimmet::UIMouseCursorProperty::HotPoint,
                              Glimmet::UIPropertySet::ObserverList{
                                  Glimmet::UIPropertySet::Observer(&counter, &Counter::OnChanged)});
  cursor->SetHotPoint(0.5f, 0.5f);
  cursor->SetHotPoint(0.5f, 0.5f);
  EXPECT_EQ(counter.calls, 1);
  cursor->SetAbsHotPoint(100, 100);
  EXPECT_EQ(cursor->GetTranslate(), Vector2(84, 84));
  EXPECT_EQ(cursor->GetAbsHotPoint(), Vector2(100, 100));
  // The hot point alone moves the point reported, not the cursor.
  cursor->SetHotPoint(0.0f, 0.0f);
  EXPECT_EQ(cursor->GetAbsHotPoint(), Vector2(84, 84));
  // It reports ImageElement's class and loads through its tables.
  TiXmlDocument doc;
  doc.Parse("<ImageElement AutoSize=\"false\" Translate=\"X:3.0 Y:4.0\"/>");
  cursor->LoadXML(doc.RootElement());
  EXPECT_FALSE(cursor->GetAutoSize());
  EXPECT_EQ(cursor->GetTranslate(), Vector2(3, 4));
}

// A hot point placed reads back as given, whatever the cursor's size and
// hot point ((p - offset) + offset in floats may miss p by a rounding); once
// the cursor, its size or its hot point moves, it reads where they put it.
TEST(MouseCursorTest, APlacedHotPointReadsBackExactly) {
  Glimmet::UISystem ui;
  MouseCursor* cursor = ui.GetMouseCursor();
  cursor->SetSize(33, 21);
  cursor->SetHotPoint(0.3f, 0.7f);
  int off = 0;
  // Thirds, as a scaled interface's points are.
  for (int i = 0; i <= 3000; ++i) {
    const Vector2 p(float(i) / 3.0f, float(3000 - i) / 3.0f);
    cursor->SetAbsHotPointVector(p);
    off += cursor->GetAbsHotPoint() != p;
  }
  EXPECT_EQ(off, 0);
  cursor->SetAbsHotPoint(480, 320);
  cursor->SetHotPoint(0.0f, 0.0f);
  EXPECT_EQ(cursor->GetAbsHotPoint(), cursor->GetTranslate());
  cursor->SetAbsHotPoint(480, 320);
  cursor->SetTranslate(10, 20);
  EXPECT_EQ(cursor->GetAbsHotPoint(), Vector2(10, 20));
  cursor->SetAbsHotPoint(480, 320);
  cursor->SetSize(64, 64);
  cursor->SetHotPoint(0.5f, 0.5f);
  EXPECT_EQ(cursor->GetAbsHotPoint(), Vector2(480 + 32, 320 + 32));
}

TEST(MouseCursorTest, PressesGoWhereTheHotPointIsAndArgumentsReadItLater) {
  DesktopFixture f;
  MouseCursor* cursor = f.ui.GetMouseCursor();
  cursor->SetSize(400, 20);
  f.Run("move 115 115");
  EXPECT_EQ(f.desktop->GetHaveMouseControl(), f.button);
  // Moving the hot point across the cursor puts the pointer on the other
  // window without a move.
  cursor->SetHotPoint(0.75f, 0.0f);
  f.Run("down 0");
  EXPECT_EQ(f.desktop->GetCaptureControl(), f.other);

  Glimmet::UIMouseEventArgs args(f.other);
  EXPECT_EQ(args.GetPosition(nullptr), Vector2(415, 115));
  EXPECT_EQ(args.GetPosition(f.other), Vector2(15, 15));
  EXPECT_EQ(args.GetPosition(f.button), Vector2(305, 5));
}

TEST(MouseCursorTest, AnImageSizesTheCursorAndDrawingItHidesTheSystemPointer) {
  GlimmetTest::FakeTexture texture;
  Corvane::RefPointer<GlimmetTest::FakeImage> image{new GlimmetTest::FakeImage(&texture)};
  Glimmet::UISystem ui;
  MouseCursor* cursor = ui.GetMouseCursor();
  g_PointerShown.clear();
  MouseCursor::SetSystemPointerHook(&RecordPointer);
  cursor->SetImageObject(image.Get());
  // One use while shown; the object's life is counted apart.
  EXPECT_EQ(image->GetRefCount(), 1);
  EXPECT_EQ(cursor->GetSize(), Corvane::Size(16, 16));
  cursor->RenderClipped(1.0f, nullptr);
  cursor->RenderClipped(1.0f, nullptr);
  cursor->SetVisibility(Glimmet::Visibility::Hidden);
  cursor->RenderClipped(1.0f, nullptr);
  cursor->SetImageObject(nullptr);
  EXPECT_EQ(image->GetRefCount(), 0);
  EXPECT_EQ(cursor->GetSize(), Corvane::Size(0, 0));
  EXPECT_EQ(g_PointerShown, std::vector<bool>({false, true}));
  MouseCursor::SetSystemPointerHook(nullptr);
}

}  // namespace
