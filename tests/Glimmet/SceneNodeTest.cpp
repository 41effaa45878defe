// Scene nodes: transforms, the tree, drawing order and the XML form.
#include <tinyxml.h>

#include <string>
#include <vector>

#include "SceneFakes.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::Degree;
using Corvane::Radian;
using Corvane::RefPointer;
using Corvane::Transform3;
using Corvane::Vector3;

namespace {

// Row vector times the 3 x 3 part plus the translation row.
Vector3 Map(const Transform3& t, const Vector3& p) {
  // For a quarter turn about z the rows are (0, 1, 0), (-1, 0, 0) and (0, 0, 1), so the point (1,
  // 0, 0) picks the first row and lands on (0, 1, 0).
  return Vector3(p.x * t.r[0][0] + p.y * t.r[1][0] + p.z * t.r[2][0] + t.tx,
                 p.x * t.r[0][1] + p.y * t.r[1][1] + p.z * t.r[2][1] + t.ty,
                 p.x * t.r[0][2] + p.y * t.r[1][2] + p.z * t.r[2][2] + t.tz);
}

// The tolerance is needed because the cosine of 90 degrees does not come out as exactly 0 in
// float.
void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5);
  EXPECT_NEAR(a.y, b.y, 1e-5);
  EXPECT_NEAR(a.z, b.z, 1e-5);
}

// A node whose name is logged when it is drawn.
class LoggingNode : public SceneNode {
 public:
  explicit LoggingNode(std::vector<std::string>* log) : m_Log(log) {}
  void Draw() override {
    // Logged before the base class draws, so the log follows the order in which nodes are reached.
    m_Log->push_back(GetName());
    SceneNode::Draw();
  }

 private:
  std::vector<std::string>* m_Log;
};

// Returned as a RefPointer, so the caller holds a count and the node outlives its removal from a
// parent.
RefPointer<SceneNode> Named(const char* name) {
  RefPointer<SceneNode> node(new SceneNode());
  node->SetName(name);
  return node;
}

std::vector<std::string> ChildNames(const SceneNode& node) {
  std::vector<std::string> names;
  for (auto it = node.GetChildrenBegin(); it != node.GetChildrenEnd(); ++it) names.push_back((*it)->GetName());
  return names;
}

TEST(SceneNodeTransform, ChildOfATranslatedParentIsScaledAndMoved) {
  RefPointer<SceneNode> parent(new SceneNode()), child(new SceneNode());
  EXPECT_EQ(child->GetAbsTransform(), Transform3::IDENTITY);
  parent->AddChild(child.Get());
  parent->SetTranslate(1, 2, 3);
  child->SetScale(2, 2, 2);
  const Transform3& world = child->GetAbsTransform();
  // The first nine values are the child's scale and the last three the parent's translation. The
  // child has no translation of its own, so its scale leaves the position at (1, 2, 3).
  EXPECT_EQ(world, Transform3(2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3));
  EXPECT_EQ(child->GetAbsTranslate(), Vector3(1, 2, 3));

  // A later move of the parent reaches the child's next read.
  parent->SetTranslate(5, 0, 0);
  // The child itself was not touched after its last read, so a cached world transform must be seen
  // as out of date when an ancestor moves. The local translation below stays (0, 0, 0).
  EXPECT_EQ(child->GetAbsTranslate(), Vector3(5, 0, 0));
  EXPECT_EQ(child->GetTransform().GetTranslate(), Vector3(0, 0, 0));
}

TEST(SceneNodeTransform, RotationFollowsTheAxisAsGiven) {
  const struct {
    Vector3 axis, point, expected;
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      // Not normalised: rows (0, 2, 0), (-2, 0, 0), (0, 0, 4).
      {{0, 0, 2}, {1, 0, 0}, {0, 2, 0}},
      {{0, 0, 2}, {0, 0, 1}, {0, 0, 4}},
  };
  // With cosine 0 and sine 1, the axis (0, 0, 2) enters as it is: the z entry is 2 * 2 * (1 - 0) =
  // 4 and the sine terms are 2 * 1 = 2. Normalising the axis would turn these into 1 and 1, so a
  // caller who wants a pure rotation must pass a unit axis.
  for (const auto& c : cases) {
    RefPointer<SceneNode> node(new SceneNode());
    node->SetRotation(Degree(90.0f), c.axis);
    ExpectNear(Map(node->GetAbsTransform(), c.point), c.expected);
  }
  // The stored angle comes back through the objects passed in.
  RefPointer<SceneNode> node(new SceneNode());
  node->SetRotation(Radian(0.5f), Vector3(0, 2, 0));
  // The starting values 9 differ from the stored ones, so the checks fail if Rotation leaves
  // either object unwritten.
  Radian angle(9.0f);
  Vector3 axis(9, 9, 9);
  node->Rotation(angle, axis);
  EXPECT_EQ(angle.Value(), 0.5f);
  // The axis comes back with its length of 2, not normalised on the way in or out.
  EXPECT_EQ(axis, Vector3(0, 2, 0));
}

TEST(SceneNodeTree, AddingMovesRemovingFindsAndCyclesAreRefused) {
  RefPointer<SceneNode> root = Named("root"), other = Named("other");
  RefPointer<SceneNode> a = Named("a"), b = Named("b"), c = Named("c");
  root->AddChild(a.Get());
  root->AddChild(b.Get());
  root->AddChild(c.Get());
  root->AddChild(a.Get());  // an existing child moves to the end
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"b", "c", "a"}));
  std::vector<std::string> reversed;
  for (auto it = root->GetChildrenRBegin(); it != root->GetChildrenREnd(); ++it) reversed.push_back((*it)->GetName());
  EXPECT_EQ(reversed, (std::vector<std::string>{"a", "c", "b"}));

  // Adding to a new parent also takes the node out of the old one's list, so a node is never
  // listed under both.
  other->AddChild(b.Get());  // leaves its old parent
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(b->GetParent(), other.Get());

  // No node becomes its own ancestor.
  a->AddChild(root.Get());
  // Both refusals are silent: the calls return without throwing and the tree stays as it was.
  a->AddChild(a.Get());
  EXPECT_EQ(a->GetChildrenCount(), 0);
  EXPECT_EQ(root->GetParent(), nullptr);

  EXPECT_TRUE(root->IsChild(a.Get()));
  // b moved to another parent above, so the old parent must no longer claim it.
  EXPECT_FALSE(root->IsChild(b.Get()));
  RefPointer<SceneNode> grand = Named("g");
  a->AddChild(grand.Get());
  EXPECT_TRUE(root->IsChildRecursive(grand.Get()));
  // A node does not count as its own descendant.
  EXPECT_FALSE(grand->IsChildRecursive(grand.Get()));
  // Two children are left, "c" and "a", so the valid indices are 0 and 1. An index outside them
  // gives null, and looking up the index of a stranger or of null gives -1.
  EXPECT_EQ(root->GetChild(-1), nullptr);
  EXPECT_EQ(root->GetChild(2), nullptr);
  EXPECT_EQ(root->GetChild(1), a.Get());
  EXPECT_EQ(root->GetChildIndex(b.Get()), -1);
  EXPECT_EQ(root->GetChildIndex(nullptr), -1);
  EXPECT_EQ(root->GetChildIndex(a.Get()), 1);

  root->RemoveChild(b.Get());  // not a child: nothing
  EXPECT_EQ(b->GetParent(), other.Get());
  root->RemoveChild(std::string("c"));
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"a"}));
  EXPECT_EQ(c->GetParent(), nullptr);
  EXPECT_EQ(c->GetRefCount(), 1);  // only the test's reference is left
  // The children must lose their parent pointer too, or they would go on pointing at a node that
  // no longer lists them.
  root->RemoveAllChildren();
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(root->GetChildrenCount(), 0);
}

TEST(SceneNodeTree, RecursiveSearchPrefersNearAndEarlyNodes) {
  RefPointer<SceneNode> root = Named("root"), first = Named("first"), second = Named("second");
  RefPointer<SceneNode> deepFirst = Named("x"), deepSecond = Named("x"), direct = Named("y"), deepY = Named("y");
  root->AddChild(first.Get());
  root->AddChild(second.Get());
  first->AddChild(deepFirst.Get());
  second->AddChild(deepSecond.Get());
  first->AddChild(deepY.Get());
  root->AddChild(direct.Get());
  // Both nodes named "x" lie at the same depth, so the one under the earlier child wins.
  EXPECT_EQ(root->GetChildRecursive("x"), deepFirst.Get());
  // The direct children are all compared before the search goes deeper: "direct" is the last child
  // of the root, yet it wins over the "y" inside "first".
  EXPECT_EQ(root->GetChildRecursive("y"), direct.Get());
  EXPECT_EQ(root->GetChildRecursive("none"), nullptr);
  // Without the recursive form, the search by name stops at direct children.
  EXPECT_EQ(root->GetChild("x"), nullptr);
}

TEST(SceneNodeTree, HiddenParentIsNotDrawnButItsChildrenAre) {
  std::vector<std::string> log;
  RefPointer<SceneNode> parent(new LoggingNode(&log)), child(new LoggingNode(&log));
  parent->SetName("parent");
  child->SetName("child");
  parent->AddChild(child.Get());
  parent->SetVisible(false);
  parent->Render();
  EXPECT_EQ(log, (std::vector<std::string>{"child"}));
  // After the pass the flag is up on the skipped parent and down on the child that was drawn, so
  // it differs between nodes that the same Render call went through.
  EXPECT_TRUE(parent->GetFlags() & SceneNode::FLAG_WORLD_UPDATED);
  EXPECT_FALSE(child->GetFlags() & SceneNode::FLAG_WORLD_UPDATED);
}

TEST(SceneNodeXml, DefaultsWriteNothingAndChangedValuesTheirForms) {
  RefPointer<SceneNode> node(new SceneNode());
  TiXmlElement parent("Parent");
  node->SaveXML(&parent, true);
  const TiXmlElement* saved = parent.FirstChildElement("SceneNode");
  ASSERT_NE(saved, nullptr);
  // A node with default values still writes its element, just without attributes, so the tree
  // keeps its shape when saved.
  EXPECT_EQ(saved->FirstAttribute(), nullptr);

  node->SetVisible(false);
  node->SetRotation(Radian(0.7853982f), Vector3(0, 0, 1));
  RefPointer<SceneNode> child = Named("kid");
  node->AddChild(child.Get());
  TiXmlElement second("Parent");
  node->SaveXML(&second, true);
  saved = second.FirstChildElement("SceneNode");
  EXPECT_STREQ(saved->Attribute("Visible"), "false");
  // 0.7853982 radians is a quarter of pi. The file holds degrees with two decimals, so finer parts
  // of an angle are lost on saving.
  EXPECT_STREQ(saved->Attribute("RotateAngle"), "45.00");
  // (0, 0, 1) is the default axis and is left out even though the angle beside it is written.
  EXPECT_EQ(saved->Attribute("RotateAxis"), nullptr);
  ASSERT_NE(saved->FirstChildElement("SceneNode"), nullptr);
  EXPECT_STREQ(saved->FirstChildElement("SceneNode")->Attribute("Name"), "kid");
}

TEST(SceneNodeXml, AttributesReadAsWritten) {
  const struct {
    const char* attribute;
    const char* text;
    bool visible;
    Vector3 scale;
  } cases[] = {
      {"Visible", "TRUE", false, {1, 1, 1}},
      {"Visible", "True", true, {1, 1, 1}},
      {"Scale", "X:3", true, {3, 0, 0}},  // missing components read 0
      {"Scale", "junk", true, {0, 0, 0}},
  };
  // "True" reads as true but "TRUE" as false, so an unknown spelling hides the node instead of
  // keeping the default. Scale works alike: "X:3" gives (3, 0, 0) and "junk" gives (0, 0, 0), not
  // the default of 1 for what is missing.
  for (const auto& c : cases) {
    RefPointer<SceneNode> node(new SceneNode());
    TiXmlElement element("SceneNode");
    element.SetAttribute(c.attribute, c.text);
    // This reads the attributes of one element alone, so no scene manager is needed here.
    node->LoadPropertiesXML(&element);
    EXPECT_EQ(node->GetVisible(), c.visible) << c.attribute << "=" << c.text;
    EXPECT_EQ(node->GetScale(), c.scale) << c.attribute << "=" << c.text;
  }
}

// Child nodes are made here from element names, so this test runs with the fixture's scene
// manager, unlike the plain tests above.
class SceneNodeLoad : public SceneFixture {};

TEST_F(SceneNodeLoad, ReadsOneLevelOfElementsOnly) {
  TiXmlDocument document;
  document.Parse(
      "<SceneNode Name='root'>"
      "  <Sprite Name='outer' ZOrder='2'><Sprite Name='inner'/></Sprite>"
      "  Sprite"
      "  <!--Sprite-->"
      "  <Unknown Name='u'/>"
      "  <SceneNode Tag='7'/>"
      "</SceneNode>");
  ASSERT_FALSE(document.Error()) << document.ErrorDesc();
  RefPointer<SceneNode> root(new SceneNode());
  root->LoadXML(document.RootElement());
  EXPECT_EQ(root->GetName(), "root");
  // The two are "outer" and the node with tag 7. The text, the comment and the unknown element are
  // passed over without ending the load, so the element after them is still read.
  ASSERT_EQ(root->GetChildrenCount(), 2);
  auto* sprite = dynamic_cast<Sprite*>(root->GetChild(0));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetName(), "outer");
  // ZOrder was read by the sprite's own class: the loader makes the node by its element name first
  // and then lets it read its attributes.
  EXPECT_EQ(sprite->GetZOrder(), 2);
  // "inner" is one level too deep: a child made by a plain node's load reads its attributes but
  // not its own child elements.
  EXPECT_EQ(sprite->GetChildrenCount(), 0);
  EXPECT_EQ(root->GetChild(1)->GetTag(), 7);
}

}  // namespace
