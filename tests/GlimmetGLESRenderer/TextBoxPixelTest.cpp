// A text box with a window: its caret and selection drawn through the real
// renderer as the blink's clock is stepped, and its clipboard the
// platform's. A 200 x 30 box on black lies at (100, 100), "abc" in a
// 16-pixel sans font, left aligned.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "GlimmetDesktop.h"
#include "GlimmetTextBox.h"
#include "GlimmetUISystem.h"
#include "PlatformDesktop.h"

namespace GlimmetTest {
namespace {

using Corvane::RefPointer;
using Glimmet::TextBox;
using Glimmet::TextFormat;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UITextBoxCharArgs;

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kBlackPixel = {0, 0, 0};

// Each test gets a desktop filling the window with one text box on it, sends keys through the
// desktop as a user would, then draws a frame and reads pixels back.
class TextBoxPixels : public UIGLFixture {
 protected:
  void SetUp() override {
    UIGLFixture::SetUp();
    // A skipped or failed base SetUp may leave no UI to build on, so nothing below may run;
    // TearDown tests m_UI for the same reason.
    if (IsSkipped() || HasFatalFailure()) return;
    TextBox::SetClipboard(&Platform::SetClipboardText, &Platform::GetClipboardText);
    Glimmet::IFont* font = m_UI->CreateFreeTypeFont("sans", kDejaVu, 0, true, 16);
    font->Load();
    m_DesktopControl = static_cast<Glimmet::Desktop*>(m_UI->CreateControl("Desktop"));
    m_DesktopControl->SetSize(float(kWidth), float(kHeight));
    m_UI->SetActiveDesktop(m_DesktopControl.Get());
    m_Box = static_cast<TextBox*>(m_UI->CreateControl("TextBox"));
    m_Box->SetFontObject(font);
    m_Box->SetSize(200, 30);
    m_Box->SetMargin(Corvane::Rect(100, 100, 0, 0));
    m_Box->SetTextAlignStyle(TextFormat::MiddleLeft);
    // The colour checks count on black here: the selection is blended over it.
    m_Box->SetPropertyValue("Background", "GlimmetSystem.Black");
    m_DesktopControl->AddChild(m_Box, true);
    // Lays the box out before a test asks for columns, without moving the blink's clock.
    m_DesktopControl->Update(0.0f);
    m_Box->SubscribeEvent(TextBox::CharEvent, {UIEventHandler(this, &TextBoxPixels::OnChar)});
  }
  // The clipboard functions are set on the class, not on one box, so they are taken out again
  // here. The desktop is deactivated and its reference dropped before the base fixture tears down.
  void TearDown() override {
    TextBox::SetClipboard(nullptr, nullptr);
    if (m_UI) m_UI->SetActiveDesktop(nullptr);
    m_DesktopControl.Reset();
    UIGLFixture::TearDown();
  }
  // Records the text of every character event, vetoed or not; with m_Veto set, m_Ignore tells the
  // box to leave its text alone.
  void OnChar(UIEventArgs* args) {
    auto* charArgs = static_cast<UITextBoxCharArgs*>(args);
    m_Chars.push_back(charArgs->m_Char);
    charArgs->m_Ignore = m_Veto;
  }
  // One frame after `dt` seconds; the pixels are read before the swap.
  void Frame(float dt) {
    Clear();
    m_DesktopControl->Update(dt);
    // Drops the items of the frame before, so a caret that has gone out is not drawn again from
    // the old list.
    m_Renderer->ClearRenderList();
    m_Renderer->SetQueuingFlag(true);
    m_Renderer->SetActiveCamera(m_DesktopControl->GetCamera());
    m_DesktopControl->RenderClipped(1.0f, nullptr);
    m_Renderer->Render();
  }
  // The caret's left column on the window after `count` glyphs of line 0.
  int CaretColumn(int count) const {
    const Glimmet::TextBlockLayout& layout = m_Box->GetTextLayout();
    // Box left, plus the line's left in the box, plus the caret's place in the line, less the
    // scroll. A caret scrolled to the right edge gives 100 + 200 = 300.
    return 100 + int(std::round(layout.m_Lines.at(0).m_TopLeft.x + TextBox::GetCaretX(0, count, layout) -
                                m_Box->GetViewOffset().x));
  }
  int MiddleRow() const { return 115; }

  RefPointer<Glimmet::Desktop> m_DesktopControl;
  TextBox* m_Box = nullptr;
  std::vector<std::string> m_Chars;
  bool m_Veto = false;
};

TEST_F(TextBoxPixels, TheCaretBlinksWhileFocusedAndGoesWithTheFocus) {
  m_Box->SetText("abc");
  m_DesktopControl->SetKeyFocusControl(m_Box);
  const int x = CaretColumn(3);
  // A script's frame time may be no number (passed over) or vast (whole
  // seconds of it leave the phase where it was).
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // The caret shows for the first half of each second. The clock runs 0.25 (shown), 0.75 (hidden),
  // 1.25 (shown); nan and 1e30 leave that phase, 0.5 more hides it, and the infinities change
  // nothing.
  struct Step {
    float dt;
    bool shown;
  } const steps[] = {{0.25f, true}, {0.5f, false}, {0.5f, true}, {nan, true},
                     {1e30f, true}, {0.5f, false}, {inf, false}, {-inf, false}};
  for (const Step& step : steps) {
    Frame(step.dt);
    const Pixel at = ReadPixel(x, MiddleRow());
    // The steps are taken by reference, so the pointer difference is the step's index.
    if (step.shown) EXPECT_TRUE(PixelNear(at, kRedPixel)) << "after " << step.dt << " s, step " << &step - steps;
    else EXPECT_LT(at.r, 128) << "after " << step.dt << " s, step " << &step - steps;
  }
  m_DesktopControl->SetKeyFocusControl(nullptr);
  Frame(0.0f);
  EXPECT_LT(ReadPixel(x, MiddleRow()).r, 128);
  // The blink stood in its hidden half when the focus went, so the frame above would be dark
  // anyway. Half a second on, a caret still blinking would show.
  Frame(0.5f);
  EXPECT_LT(ReadPixel(x, MiddleRow()).r, 128);
}

TEST_F(TextBoxPixels, TheSelectionIsHalfBlueOverTheBox) {
  m_Box->SetText("abc");
  m_DesktopControl->SetKeyFocusControl(m_Box);
  m_Box->SetCursorPos(0);
  // Key 16 is held while key 39 comes twice, which carries the selection from position 0 over two
  // characters.
  m_DesktopControl->HandleKeyDown(0x2A, 16);
  m_DesktopControl->HandleKeyDown(0, 39);
  m_DesktopControl->HandleKeyDown(0, 39);
  m_DesktopControl->HandleKeyUp(0x2A, 16);
  ASSERT_EQ(m_Box->GetSelectedText(), "ab");
  Frame(0.0f);
  const Glimmet::TextLine& line = m_Box->GetTextLayout().m_Lines.at(0);
  // Above the glyphs, inside the line: the selection over black.
  const int top = 100 + int(line.m_TopLeft.y) + 1;
  const int middle = (CaretColumn(0) + CaretColumn(2)) / 2;
  // Blue at half strength over black is about 255 / 2 = 127; the 2 allows for rounding.
  EXPECT_TRUE(PixelNear(ReadPixel(middle, top), Pixel{0, 0, 127}, 2));
  // Just past the unselected "c" on the same row, so a selection running on to the line's end
  // would fail here.
  EXPECT_TRUE(PixelNear(ReadPixel(CaretColumn(3) + 3, top), kBlackPixel, 2));
}

TEST_F(TextBoxPixels, ALongLeftAlignedLineKeepsTheCaretAtTheRightEdge) {
  m_Box->SetText("The quick brown fox jumps over the lazy dog");
  m_DesktopControl->SetKeyFocusControl(m_Box);
  // The text must be wider than the 200-pixel box, or there would be nothing to scroll.
  ASSERT_GT(m_Box->GetTextLayout().m_Lines.at(0).m_Width, 200.0f);
  Frame(0.0f);
  EXPECT_GT(m_Box->GetViewOffset().x, 0.0f);
  // The box covers columns 100 to 299, so the caret stands in the column right after them.
  EXPECT_EQ(CaretColumn(m_Box->GetCursorPos()), 300);
  EXPECT_TRUE(PixelNear(ReadPixel(300, MiddleRow()), kRedPixel));
  // Home scrolls back to the start.
  m_DesktopControl->HandleKeyDown(0, 36);
  // The view offset is read after a frame, as above.
  Frame(0.0f);
  EXPECT_EQ(m_Box->GetViewOffset().x, 0.0f);
  EXPECT_TRUE(PixelNear(ReadPixel(100, MiddleRow()), kRedPixel));
}

TEST_F(TextBoxPixels, ClipboardTextIsUtf8OnThePlatformClipboard) {
  m_Box->SetText("中文");
  m_DesktopControl->SetKeyFocusControl(m_Box);
  m_DesktopControl->HandleKeyDown(0x2A, 16);
  m_DesktopControl->HandleKeyDown(0, 36);
  m_DesktopControl->HandleKeyUp(0x2A, 16);
  m_DesktopControl->HandleKeyChar(TextBox::kCopyChar);
  // Three UTF-8 bytes for each of the two characters.
  EXPECT_EQ(Platform::GetClipboardText(), "\xE4\xB8\xAD\xE6\x96\x87");
  m_DesktopControl->HandleKeyChar(TextBox::kCutChar);
  // The cut leaves the box empty, so the paste below must give exactly "xyz".
  EXPECT_EQ(m_Box->GetWideText(), u"");
  EXPECT_EQ(Platform::GetClipboardText(), "\xE4\xB8\xAD\xE6\x96\x87");

  ASSERT_TRUE(Platform::SetClipboardText("xyz"));
  m_DesktopControl->HandleKeyChar(TextBox::kPasteChar);
  EXPECT_EQ(m_Box->GetText(), "xyz");
  // A paste raises one event with the whole text, not one for each character; the copy and the cut
  // raised none.
  EXPECT_EQ(m_Chars, std::vector<std::string>{"xyz"});
  m_Veto = true;
  m_DesktopControl->HandleKeyChar(TextBox::kPasteChar);
  EXPECT_EQ(m_Box->GetText(), "xyz");
  // The vetoed paste still raised its event, though the text did not become "xyzxyz".
  EXPECT_EQ(m_Chars.size(), 2u);
}

}  // namespace
}  // namespace GlimmetTest
