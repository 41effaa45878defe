// Lines of text drawn straight over the frame, for games and tools that
// show text before (or without) a user interface of controls: a frame-rate
// line, a debug readout. A script adds lines during its render step and
// then renders them; the canvas lays them out, draws them into a render
// cache and flushes them through the renderer under a camera that shows the
// whole window. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "CorvaneColor.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneVector.h"
#include "GlimmetRenderCache.h"

namespace Glimmet {

class IFont;
class IRenderer;
class UICamera;
class UIControl;

class TextCanvas : public Corvane::MemoryObject {
 public:
  TextCanvas();
  ~TextCanvas() override;
  TextCanvas(const TextCanvas&) = delete;
  TextCanvas& operator=(const TextCanvas&) = delete;

  // One line of UTF-8 text with its top-left corner at the position, in the
  // font (the default font when null). Nothing is laid out yet: a font that
  // goes before Render simply draws nothing.
  void AddText(IFont* font, const std::string& text, const Corvane::Vector2& position,
               const Corvane::QuadColor& colour);
  void Clear();
  size_t GetTextCount() const { return m_Texts.size(); }
  // Draws the lines added since the last Clear over what the frame holds
  // and leaves the renderer's list empty (what was on it is not drawn
  // again). Nothing without a renderer.
  void Render();

 private:
  struct Text {
    Corvane::LifetimeWatch* m_pFontWatch;  // null for the default font
    IFont* m_pFont;
    std::string m_Text;
    Corvane::Vector2 m_Position;
    Corvane::QuadColor m_Colour;
  };

  // The camera that shows the whole window, made with the renderer that
  // first draws the canvas; its owner is a stand-in control of the window's
  // size.
  UICamera* ScreenCamera(IRenderer* renderer);

  std::vector<Text> m_Texts;
  RenderCache m_Cache;
  IRenderer* m_pCameraRenderer = nullptr;
  Corvane::RefPointer<UIControl> m_Screen;
  Corvane::RefPointer<UICamera> m_Camera;
};

}  // namespace Glimmet
