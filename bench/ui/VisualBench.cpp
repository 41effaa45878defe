// The visual tree against the obvious code: the update pass after one leaf
// of a 1,000-visual tree moved against recomputing every transform of the
// same tree recursively, and loading a 500-control layout against TinyXML
// parsing it and reading every attribute into an std::map.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneTransform.h"
#include "GlimmetControlManager.h"
#include "GlimmetUIControl.h"

namespace {

using Corvane::RefPointer;
using Corvane::Transform2;
using Corvane::Vector2;

// A control placed by its own Size, with the class tables of a plain
// control (UIControl's properties and Visual's).
class BenchControl : public Glimmet::UIControl {
 public:
  static constexpr const char* kTypeName = "BenchControl";
  static const Corvane::ClassType* Type() {
    // One function-local static gives the type a single address for the life of the process, built
    // on first use with UIControl's type as its parent.
    static const Corvane::ClassType type(kTypeName, sizeof(BenchControl), UIControl::GetStaticClassType());
    return &type;
  }
  const Corvane::ClassType* GetClassType() const override { return Type(); }
  // The zero position leaves the margins and alignment of a parent out, so a visual's place comes
  // from its translation and its own Size.
  void UpdateTransform() override { BuildLocalTransform(Vector2(), GetSize()); }

  // Must run before CreateControl is asked for kTypeName, since the factory is registered here.
  // The tables are looked up by that same name and filled with UIControl's entries.
  static void Register(Glimmet::UIControlManager& manager) {
    Glimmet::UIControlManager::RegisterProperties("UIControl", Glimmet::UIControlManager::GetPropertyTable(kTypeName));
    Glimmet::UIControlManager::RegisterEvents("UIControl", Glimmet::UIControlManager::GetEventTable(kTypeName));
    manager.RegisterFactory(kTypeName, []() -> Glimmet::UIControl* { return new BenchControl; });
  }
};

// 1 + 9 + 90 + 900 visuals.
constexpr int kFanOut[] = {9, 10, 10};

void BM_VisualUpdateAfterLeafMoved(benchmark::State& state) {
  Glimmet::UIControlManager manager;
  BenchControl::Register(manager);
  RefPointer<Glimmet::Visual> root(manager.CreateControl(BenchControl::kTypeName));
  std::vector<Glimmet::Visual*> level{root.Get()};
  // Each round replaces the level by its children, 1 to 9 to 90 to 900, so after the last round
  // only the leaves are left in it.
  for (int fanOut : kFanOut) {
    std::vector<Glimmet::Visual*> next;
    for (Glimmet::Visual* parent : level)
      for (int i = 0; i < fanOut; ++i) {
        Glimmet::Visual* child = manager.CreateControl(BenchControl::kTypeName);
        child->SetTranslate(float(i), 1.0f);
        parent->AddChildDefault(child);
        next.push_back(child);
      }
    level.swap(next);
  }
  // Brings the new tree up to date before timing starts, so the loop doesn't pay for the first
  // full pass.
  root->Update(0.0f);
  Glimmet::Visual* leaf = level[level.size() / 2];
  float x = 0.0f;
  for (auto _ : state) {
    leaf->SetTranslate(x, 2.0f);
    // Flips between 0 and 1 so that each pass sets a translation different from the last; setting
    // an equal one would leave nothing to measure.
    x = x == 0.0f ? 1.0f : 0.0f;
    root->Update(0.0f);
  }
  benchmark::DoNotOptimize(leaf->GetAbsTranslate());
}

// The same tree as plain records, every transform rebuilt on every pass.
struct Node {
  Vector2 translate, scale{1.0f, 1.0f}, skew, transformPoint{0.5f, 0.5f};
  Corvane::Size size{10.0f, 10.0f};
  Transform2 local, absolute;
  std::vector<std::unique_ptr<Node>> children;
};

// Parents come before children: a child multiplies by its parent's absolute transform, which must
// already be this pass's value. The root passes null and its local transform is its absolute one.
void Recompute(Node& node, const Transform2* parent) {
  Transform2& t = node.local;
  // Without skew the sines are 0 and the cosines 1, so the matrix is the plain scale and the
  // trigonometry is spared.
  if (node.skew.x == 0.0f && node.skew.y == 0.0f) {
    t = Transform2(node.scale.x, 0.0f, 0.0f, node.scale.y, 0.0f, 0.0f);
  } else {
    const float sx = node.skew.x * Corvane::kDegreeToRadian, sy = node.skew.y * Corvane::kDegreeToRadian;
    t = Transform2(node.scale.x * std::cos(sy), node.scale.x * std::sin(sy), -node.scale.y * std::sin(sx),
                   node.scale.y * std::cos(sx), 0.0f, 0.0f);
  }
  const Vector2 pivot(node.transformPoint.x * node.size.width, node.transformPoint.y * node.size.height);
  // Offsets the matrix so that the pivot stays put under scale and skew. With width 10, pivot 5
  // and scale 2, tx is translate.x + 5 - 10, and the pivot lands on translate.x + 5 as it would
  // unscaled.
  t.tx = node.translate.x + pivot.x - (t.a * pivot.x + t.c * pivot.y);
  t.ty = node.translate.y + pivot.y - (t.b * pivot.x + t.d * pivot.y);
  node.absolute = parent ? t * *parent : t;
  for (auto& child : node.children) Recompute(*child, &node.absolute);
}

void BM_VisualUpdateAfterLeafMoved_Baseline(benchmark::State& state) {
  Node root;
  std::vector<Node*> level{&root};
  for (int fanOut : kFanOut) {
    std::vector<Node*> next;
    for (Node* parent : level)
      for (int i = 0; i < fanOut; ++i) {
        // Nodes are held by pointer because the vector reallocates as it grows; the raw pointers
        // kept in next stay valid.
        parent->children.push_back(std::make_unique<Node>());
        parent->children.back()->translate = Vector2(float(i), 1.0f);
        next.push_back(parent->children.back().get());
      }
    level.swap(next);
  }
  Node* leaf = level[level.size() / 2];
  float x = 0.0f;
  for (auto _ : state) {
    leaf->translate = Vector2(x, 2.0f);
    x = x == 0.0f ? 1.0f : 0.0f;
    Recompute(root, nullptr);
  }
  benchmark::DoNotOptimize(leaf->absolute);
}

// 50 panels of 9 children each, and the root: 500 controls with the
// attributes a layout tool writes.
std::string LayoutText() {
  std::string text = "<BenchControl Name=\"root\" Size=\"W:960.000000 H:640.000000\">\n";
  for (int panel = 0; panel < 50; ++panel) {
    // Panel 7, for example, gets X:70.000000 and ZOrder 1. Item names repeat from panel to panel,
    // so they are unique only within one.
    text += "  <BenchControl Name=\"panel" + std::to_string(panel) + "\" Translate=\"X:" + std::to_string(panel * 10) +
            ".000000 Y:20.000000\" Size=\"W:200.000000 H:100.000000\" ZOrder=\"" + std::to_string(panel % 3) +
            "\">\n";
    for (int item = 0; item < 9; ++item)
      text += "    <BenchControl Name=\"item" + std::to_string(item) + "\" Translate=\"X:" +
              std::to_string(item * 20) + ".000000 Y:4.000000\" Size=\"W:18.000000 H:18.000000\" "
              "Opacity=\"0.80\" VertexColor=\"0xff80ff80\" Tag=\"" + std::to_string(item) + "\" />\n";
    text += "  </BenchControl>\n";
  }
  return text + "</BenchControl>\n";
}

void BM_LoadLayout(benchmark::State& state) {
  Glimmet::UIControlManager manager;
  BenchControl::Register(manager);
  const std::string text = LayoutText();
  for (auto _ : state) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    // Declared after the document, so each round tears the tree down first; building and
    // destroying both fall inside the timing.
    RefPointer<Glimmet::Visual> root(manager.CreateControl(BenchControl::kTypeName));
    root->LoadXML(document.RootElement());
    benchmark::DoNotOptimize(root->GetVisualChildrenCount());
  }
}

// Appends one map per element, parents before children, 500 for the layout text.
void ReadAttributes(const TiXmlElement* element, std::vector<std::map<std::string, std::string>>& out) {
  std::map<std::string, std::string>& attributes = out.emplace_back();
  // The attributes are filled before the recursion, because a deeper emplace_back may reallocate
  // out and leave this reference dangling.
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) attributes[a->Name()] = a->Value();
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    ReadAttributes(child, out);
}

void BM_LoadLayout_Baseline(benchmark::State& state) {
  const std::string text = LayoutText();
  for (auto _ : state) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    std::vector<std::map<std::string, std::string>> elements;
    ReadAttributes(document.RootElement(), elements);
    benchmark::DoNotOptimize(elements.size());
  }
}

}  // namespace

BENCHMARK(BM_VisualUpdateAfterLeafMoved);
BENCHMARK(BM_VisualUpdateAfterLeafMoved_Baseline);
BENCHMARK(BM_LoadLayout);
BENCHMARK(BM_LoadLayout_Baseline);
