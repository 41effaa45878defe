// A desktop the size of the window under the real renderer: controls are
// added at a place and size and drawn in one frame, as the player sees them.
#pragma once

#include <memory>

#include "CorvaneFileSystem.h"
#include "GLFixture.h"
#include "GlimmetDesktop.h"
#include "GlimmetUISystem.h"

namespace GlimmetTest {

class DesktopPixels : public UIGLFixture {
 protected:
  void SetUp() override {
    UIGLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_Files = std::make_unique<Corvane::FileSystem>();
    m_DesktopControl = static_cast<Glimmet::Desktop*>(m_UI->CreateControl("Desktop"));
    m_DesktopControl->SetSize(float(kWidth), float(kHeight));
  }
  void TearDown() override {
    m_DesktopControl.Reset();
    UIGLFixture::TearDown();
    m_Files.reset();
  }
  template <class Control>
  Control* Add(const char* type, float x, float y, float width, float height) {
    auto* control = static_cast<Control*>(m_UI->CreateControl(type));
    control->SetSize(width, height);
    control->SetMargin(Corvane::Rect(x, y, 0, 0));
    m_DesktopControl->AddChild(control, true);
    m_DesktopControl->Update(0.0f);
    return control;
  }
  void Frame() { Frame(*m_DesktopControl); }
  // A frame of another desktop of the window's size.
  void Frame(Glimmet::Desktop& desktop) {
    Clear();
    m_Renderer->ClearRenderList();
    m_Renderer->SetQueuingFlag(true);
    m_Renderer->SetActiveCamera(desktop.GetCamera());
    desktop.RenderClipped(1.0f, nullptr);
    m_Renderer->Render();
  }

  std::unique_ptr<Corvane::FileSystem> m_Files;
  Corvane::RefPointer<Glimmet::Desktop> m_DesktopControl;
};

}  // namespace GlimmetTest
