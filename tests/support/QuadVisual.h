// A visual for the user-interface tests: a control of type "QuadVisual" that
// places, sizes and hit-tests itself by its own Size (no layout) and draws
// one quad of its colour over its rectangle, with the inherited opacity
// times its own. It logs the names of the visuals that update and draw, and
// queues its quad on the renderer set in ms_Renderer. Header-only, for the
// suites that link the user interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneVector.h"
#include "GlimmetControlManager.h"
#include "GlimmetRenderer.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUIControl.h"

namespace EngineTest {

class QuadVisual : public Glimmet::UIControl {
 public:
  static constexpr const char* kTypeName = "QuadVisual";

  static const Corvane::ClassType* Type() {
    static const Corvane::ClassType type(kTypeName, sizeof(QuadVisual), UIControl::GetStaticClassType());
    return &type;
  }
  const Corvane::ClassType* GetClassType() const override { return Type(); }

  // The factory and the class tables: Visual's properties and its two
  // events.
  static void Register(Glimmet::UIControlManager& manager) {
    Glimmet::Visual::RegisterProperties(Glimmet::UIControlManager::GetPropertyTable(kTypeName));
    Glimmet::UIEventTable* events = Glimmet::UIControlManager::GetEventTable(kTypeName);
    for (const char* name : {"Visual::LoadedEvent", "Visual::MovedEvent"})
      Glimmet::UIEventSet::AddEvent(*Glimmet::UIEventCatalogue::Find(name), events);
    manager.RegisterFactory(kTypeName, []() -> Glimmet::UIControl* { return new QuadVisual; });
  }
  // A new one from the manager's factory, named, with its size.
  static QuadVisual* Make(const std::string& name, float width = 10.0f, float height = 10.0f) {
    auto* visual = static_cast<QuadVisual*>(Glimmet::UIControlManager::Instance()->CreateControl(kTypeName));
    visual->SetName(name);
    visual->SetSize(width, height);
    return visual;
  }

  bool HitTest(const Corvane::Vector2& p) override {
    const Corvane::Size& size = GetSize();
    return p.x >= 0.0f && p.x < size.width && p.y >= 0.0f && p.y < size.height;
  }
  void UpdateTransform() override { BuildLocalTransform(Corvane::Vector2(), GetSize()); }
  // Its own hit test: picks walk it wherever they are.
  Glimmet::PickReach ComputePickReach() override { return Visual::ComputePickReach(); }

  void Update(float dt) override {
    ms_Updated.push_back(GetName());
    UIControl::Update(dt);
  }

  void Draw(float opacity, const Corvane::Rect* clip) override {
    UIControl::Draw(opacity, clip);
    ms_Drawn.push_back(GetName());
    if (!ms_Renderer || !m_Fill) return;
    const Corvane::Transform2& t = GetAbsTransform();
    const Corvane::Size& s = GetSize();
    const Corvane::Vector2 corners[4] = {{0.0f, 0.0f}, {0.0f, s.height}, {s.width, 0.0f}, {s.width, s.height}};
    for (int i = 0; i < 4; ++i) m_Item.Quad.Corners[i] = Corvane::Vector3(t.TransformPoint(corners[i]), 0.0f);
    const float alpha = float(m_Color >> 24) * opacity * GetOpacity();
    for (uint32_t& c : m_Item.Colors) c = (m_Color & 0xFFFFFFu) | (uint32_t(alpha) << 24);
    ms_Renderer->AddRenderItem(&m_Item);
  }

  // 0xAABBGGRR; opaque red at first.
  uint32_t m_Color = 0xFF0000FFu;
  // Off: draws nothing itself (its children still do).
  bool m_Fill = true;

  static inline std::vector<std::string> ms_Updated;
  static inline std::vector<std::string> ms_Drawn;
  static inline Glimmet::IRenderer* ms_Renderer = nullptr;

 private:
  Glimmet::RenderItem m_Item;
};

}  // namespace EngineTest
