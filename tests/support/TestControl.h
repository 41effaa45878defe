// A control for the user-interface tests: a plain UIControl of type
// "TestControl" with UIControl's class tables (its fifteen properties and
// thirty-three events, then Visual's), made by the control manager's
// factory. It counts the calls of its three layer builders; its background
// layer is its Background brush, and with m_Fill set its content layer is
// one quad of m_Fill's colour over the render rectangle. Header-only, for the suites that link the user interface.
#pragma once

#include <cstdint>
#include <string>

#include "GlimmetControlManager.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUIControl.h"

namespace EngineTest {

class TestControl : public Glimmet::UIControl {
 public:
  static constexpr const char* kTypeName = "TestControl";

  static const Corvane::ClassType* Type() {
    static const Corvane::ClassType type(kTypeName, sizeof(TestControl), UIControl::GetStaticClassType());
    return &type;
  }
  const Corvane::ClassType* GetClassType() const override { return Type(); }

  static void Register(Glimmet::UIControlManager& manager) {
    UIControl::RegisterProperties(Glimmet::UIControlManager::GetPropertyTable(kTypeName));
    UIControl::RegisterEvents(Glimmet::UIControlManager::GetEventTable(kTypeName));
    manager.RegisterFactory(kTypeName, []() -> Glimmet::UIControl* { return new TestControl; });
  }
  // A new one from the manager's factory, named, with its size.
  static TestControl* Make(const std::string& name, float width = 10.0f, float height = 10.0f) {
    auto* control = static_cast<TestControl*>(Glimmet::UIControlManager::Instance()->CreateControl(kTypeName));
    control->SetName(name);
    control->SetSize(width, height);
    return control;
  }

  // The background most controls draw: the Background brush.
  void BuildBackgroundLayer() override {
    ++m_Builds[0];
    DrawBackground();
  }
  void BuildContentLayer() override {
    ++m_Builds[1];
    if (!m_Fill) return;
    const Corvane::Size& size = GetRenderSize();
    GetRenderCache()->AddColorElement(Glimmet::RenderCache::Content, Corvane::Rect(0.0f, 0.0f, size.width, size.height),
                                      Corvane::QuadColor(Corvane::Color(m_Fill)), false);
  }
  void BuildOverlayLayer() override { ++m_Builds[2]; }

  // Calls of each builder.
  int m_Builds[3] = {0, 0, 0};
  // 0xAABBGGRR of the content quad; 0 for none.
  uint32_t m_Fill = 0;
};

}  // namespace EngineTest
