// A tree drawn through the real renderer: the selected item's caption has
// the tree's selected brush behind it (the system's dark blue unless the
// tree names another) and no other caption has; a folded item draws none of
// its children and the rows below move up. The tree lies at (100, 100);
// points are its own. Captions are 60 x 20 (x 25 to 85 in their row).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "GLFixture.h"
#include "GlimmetConverter.h"
#include "GlimmetDesktop.h"
#include "GlimmetTreeView.h"
#include "GlimmetUISystem.h"

namespace GlimmetTest {
namespace {

constexpr Pixel kSelectedPixel = {0, 0, 0x8F};
constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kLimePixel = {0, 255, 0};

class TreePixels : public UIDesktopGLFixture {
 protected:
  static Pixel At(int x, int y) { return ReadPixel(100 + x, 100 + y); }
  Glimmet::TreeViewItem* Item(const char* brush) {
    auto* item = static_cast<Glimmet::TreeViewItem*>(m_UI->CreateControl("TreeViewItem"));
    item->AddBrush(brush ? Glimmet::Converter::String2Brush(brush) : nullptr, 60, 20);
    return item;
  }
  void Draw() {
    for (int i = 0; i < 8; ++i) m_DesktopControl->Update(0.0f);
    DrawDesktop();
  }
};

TEST_F(TreePixels, TheSelectedCaptionHasTheSelectedBrushBehindIt) {
  auto* tree = static_cast<Glimmet::TreeView*>(m_UI->CreateControl("TreeView"));
  tree->SetSize(300, 200);
  tree->SetMargin(Corvane::Rect(100, 100, 0, 0));
  m_DesktopControl->AddChild(tree, true);
  // A (an empty caption) holds A1 (a lime caption); B's caption is empty.
  Glimmet::TreeViewItem* a = Item(nullptr);
  a->AddChild(Item("GlimmetSystem.Lime"), true);
  Glimmet::TreeViewItem* b = Item(nullptr);
  tree->AddChild(a, true);
  tree->AddChild(b, true);
  a->SetSpread(true);
  tree->SetSelectedItem(b);
  Draw();
  // B's row starts at 50: A's 20, 5, A1's 20, 5.
  for (int x : {26, 55, 84}) EXPECT_TRUE(PixelNear(At(x, 60), kSelectedPixel)) << x;
  EXPECT_TRUE(PixelNear(At(90, 60), kClear));
  EXPECT_TRUE(PixelNear(At(55, 10), kClear));
  EXPECT_TRUE(PixelNear(At(80, 35), kLimePixel));

  // Another brush, another item; folding A hides A1 and lifts B.
  tree->SetSelectedBrush(Glimmet::Converter::String2Brush("GlimmetSystem.Red"));
  tree->SetSelectedItem(a);
  a->SetSpread(false);
  Draw();
  EXPECT_TRUE(PixelNear(At(55, 10), kRedPixel));
  EXPECT_TRUE(PixelNear(At(80, 35), kClear));
  EXPECT_TRUE(PixelNear(At(55, 35), kClear));
}

}  // namespace
}  // namespace GlimmetTest
