#include "GlimmetTextCanvas.h"

#include "CorvaneConverter.h"
#include "GlimmetFont.h"
#include "GlimmetFontManager.h"
#include "GlimmetFreeTypeFont.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetRenderer.h"
#include "GlimmetUICamera.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

namespace {

// Lays itself out to the window's size.
class WindowSizedControl : public UIControl {
 public:
  void ForceLayout() override {
    if (IRenderer* renderer = GraphicsContext::GetRenderer()) SetRenderSize(renderer->GetWinSize());
  }
};

}  // namespace

TextCanvas::TextCanvas() = default;

TextCanvas::~TextCanvas() {
  Clear();
  // A renderer must not go on drawing through a camera that is gone.
  if (m_Camera && m_pCameraRenderer == GraphicsContext::GetRenderer()) m_pCameraRenderer->ForgetCamera(m_Camera.Get());
}

UICamera* TextCanvas::ScreenCamera(IRenderer* renderer) {
  if (!m_Camera || m_pCameraRenderer != renderer) {
    if (m_Camera && m_pCameraRenderer == GraphicsContext::GetRenderer()) m_pCameraRenderer->ForgetCamera(m_Camera.Get());
    m_Camera = nullptr;
    ICamera* made = renderer->CreateUICamera();
    auto* camera = dynamic_cast<UICamera*>(made);
    if (!camera) {
      delete made;
      return nullptr;
    }
    m_Camera = camera;
    m_pCameraRenderer = renderer;
    if (!m_Screen) m_Screen = new WindowSizedControl();
    m_Camera->SetOwner(m_Screen.Get());
  }
  // The window may have changed its size since the last frame.
  const Corvane::Size size = renderer->GetWinSize();
  if (size.height > 0.0f) {
    if (m_Camera->GetAspect() != size.width / size.height) m_Camera->SetAspect(size.width / size.height);
    if (m_Camera->GetOrthographicSize() != size.height * 0.5f) m_Camera->SetOrthographicSize(size.height * 0.5f);
  }
  return m_Camera.Get();
}

void TextCanvas::AddText(IFont* font, const std::string& text, const Corvane::Vector2& position,
                         const Corvane::QuadColor& colour) {
  m_Texts.push_back(Text{font ? font->WatchLifetime() : nullptr, font, text, position, colour});
}

void TextCanvas::Clear() {
  for (Text& text : m_Texts)
    if (text.m_pFontWatch) text.m_pFontWatch->ReleaseHolder();
  m_Texts.clear();
}

void TextCanvas::Render() {
  IRenderer* renderer = GraphicsContext::GetRenderer();
  FontManager* fonts = FontManager::Instance();
  if (!renderer || !fonts) return;
  UICamera* camera = ScreenCamera(renderer);
  if (!camera) return;
  // Laid out now, not when added: the glyphs are those of the fonts as they
  // are at this moment.
  m_Cache.ClearLayer(RenderCache::Content);
  for (const Text& text : m_Texts) {
    const IFont* font = text.m_pFont;
    if (text.m_pFontWatch && !text.m_pFontWatch->IsAlive()) continue;
    if (!font) font = fonts->GetDefaultFont();
    if (!font) continue;
    const TextLineLayout line =
        font->LayoutText(Corvane::Converter::String2WString(text.m_Text, Corvane::Converter::CP_UTF8));
    font->DrawText(m_Cache, RenderCache::Content, line, text.m_Position, text.m_Colour);
  }
  ICamera* previous = renderer->GetActiveCamera();
  renderer->SetActiveCamera(camera);
  // What an earlier flush left on the list was drawn under its own camera.
  renderer->ClearRenderList();
  renderer->SetQueuingFlag(true);
  m_Cache.RebuildLayer(RenderCache::Content, 1.0f, 0, nullptr, Corvane::Transform2::IDENTITY);
  renderer->Render();
  renderer->ClearRenderList();
  // The elements point at glyph cells: none is kept past this frame.
  m_Cache.ClearLayer(RenderCache::Content);
  if (previous) renderer->SetActiveCamera(previous);
}

}  // namespace Glimmet
