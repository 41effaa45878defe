// Sprites: corners from size, anchor, base shape and transform; drawn
// colours; when the item is rebuilt and queued; child order; the XML form.
#include <tinyxml.h>

#include "SceneFakes.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::Color;
using Corvane::QuadColor;
using Corvane::RefPointer;
using Corvane::Vector2;
using Corvane::Vector3;

namespace {

class SpriteTest : public SceneFixture {
 protected:
  // A sprite of a 64 x 32 image.
  RefPointer<ImageSprite> MakeSprite() {
    RefPointer<ImageSprite> sprite(new ImageSprite());
    sprite->Give(new SizedImage(64, 32));
    return sprite;
  }
  // Draws the sprite into an empty list: whether it was queued.
  bool DrawQueues(Sprite& sprite) {
    m_Renderer.ClearRenderList();
    sprite.Draw();
    const auto& list = m_Renderer.GetRenderList();
    return list.size() == 1 && list[0] == &sprite.GetRenderItem();
  }
  static void ExpectCorners(const Sprite& sprite, const Vector3 (&expected)[4]) {
    for (int i = 0; i < 4; ++i) {
      const Vector3& c = sprite.GetRenderItem().Quad.Corners[i];
      EXPECT_NEAR(c.x, expected[i].x, 1e-4) << "corner " << i;
      EXPECT_NEAR(c.y, expected[i].y, 1e-4) << "corner " << i;
      EXPECT_NEAR(c.z, expected[i].z, 1e-4) << "corner " << i;
    }
  }
};

TEST_F(SpriteTest, FreshSpriteHasItsDefaultsAndQueuesNothing) {
  RefPointer<Sprite> sprite(new Sprite());
  EXPECT_EQ(sprite->GetFlags() & 0x380u, Sprite::FLAG_AUTO_SIZE | Sprite::FLAG_GEOMETRY_DIRTY);
  EXPECT_EQ(sprite->GetRenderItem().Kind, 10);
  EXPECT_EQ(sprite->GetShaderType(), IRenderer::Scene_NormalShader);
  EXPECT_EQ(sprite->GetSize(), Corvane::Size(10, 10));
  EXPECT_EQ(sprite->GetClassType()->GetTypeName(), std::string("Sprite"));
  EXPECT_FALSE(DrawQueues(*sprite));
}

// Before any renderer is set (the graphics context alone, no user
// interface), a sprite draws nothing and a texture file's image has no
// texture; the same sprite draws once a renderer comes.
TEST_F(SpriteTest, BeforeAnyRendererSpritesAndTexturesDrawNothing) {
  GraphicsContext::SetRenderer(nullptr);
  RefPointer<ImageSprite> sprite = MakeSprite();
  EXPECT_FALSE(DrawQueues(*sprite));
  RefPointer<FileImage> file(new FileImage(Corvane::Rect(), "file", "nowhere.png"));
  file->Load();
  ITexture* texture = nullptr;
  float x = 0, y = 0;
  file->GetTexture(texture, x, y);
  EXPECT_EQ(texture, nullptr);
  GraphicsContext::SetRenderer(&m_Renderer);
  EXPECT_TRUE(DrawQueues(*sprite));
}

TEST_F(SpriteTest, CornersFollowTheImageSizeTheAnchorAndTheDepth) {
  RefPointer<ImageSprite> sprite = MakeSprite();
  EXPECT_EQ(sprite->GetSize(), Corvane::Size(64, 32));
  EXPECT_TRUE(DrawQueues(*sprite));
  ExpectCorners(*sprite, {{-32, 16, 0}, {-32, -16, 0}, {32, 16, 0}, {32, -16, 0}});
  const Vector2* uv = sprite->GetRenderItem().TexCoords;
  EXPECT_EQ(uv[1], Vector2(0, 32));
  EXPECT_EQ(uv[2], Vector2(64, 0));

  sprite->SetTransformPoint(Vector2(0, 0));  // origin at the left-bottom corner
  sprite->Draw();
  ExpectCorners(*sprite, {{0, 32, 0}, {0, 0, 0}, {64, 32, 0}, {64, 0, 0}});
  sprite->SetTransformPoint(Vector2(0, 1));  // at the left-top corner
  sprite->Draw();
  ExpectCorners(*sprite, {{0, 0, 0}, {0, -32, 0}, {64, 0, 0}, {64, -32, 0}});

  // The translation's z lands on top of the depth the corners already have.
  sprite->SetTranslate(0, 0, 5);
  sprite->Update(0);
  sprite->Draw();
  EXPECT_EQ(sprite->GetRenderItem().Quad.Corners[0].z, 10.0f);

  // A custom shape replaces the rectangle.
  sprite->SetBaseShape(Vector2(-1, 1), Vector2(-1, -1), Vector2(1, 1), Vector2(2, -2));
  sprite->Draw();
  ExpectCorners(*sprite, {{-1, 1, 10}, {-1, -1, 10}, {1, 1, 10}, {2, -2, 10}});
}

// The corners follow the node at the next draw, whether or not an update
// ran in between: a sprite moved, or a parent a game moved after the
// scene's update (or in a game that never updates it), is drawn where it
// is. Nothing moved, nothing is rebuilt.
TEST_F(SpriteTest, CornersAreRebuiltAfterAMoveOrAGeometryChange) {
  RefPointer<ImageSprite> sprite = MakeSprite();
  sprite->Draw();
  EXPECT_EQ(sprite->GetFlags() & (Sprite::FLAG_GEOMETRY_DIRTY | Sprite::FLAG_WORLD_UPDATED), 0u);
  sprite->SetTranslate(100, 0, 0);
  sprite->Draw();  // no update ran
  EXPECT_EQ(sprite->GetRenderItem().Quad.Corners[0].x, 68.0f);
  sprite->Update(0);
  sprite->Draw();
  EXPECT_EQ(sprite->GetRenderItem().Quad.Corners[0].x, 68.0f);
  RefPointer<SceneNode> world(new SceneNode());
  world->AddChild(sprite.Get());
  world->Update(0);
  sprite->Draw();
  world->SetTranslate(-40, 0, 0);
  sprite->Draw();
  EXPECT_EQ(sprite->GetRenderItem().Quad.Corners[0].x, 28.0f);
  world->RemoveChild(sprite.Get());
  sprite->Update(0);
  sprite->Draw();
  EXPECT_EQ(sprite->GetRenderItem().Quad.Corners[0].x, 68.0f);
  EXPECT_EQ(sprite->GetFlags() & (Sprite::FLAG_GEOMETRY_DIRTY | Sprite::FLAG_WORLD_UPDATED), 0u);
  sprite->SetWidth(10);
  sprite->Draw();
  EXPECT_EQ(sprite->GetRenderItem().Quad.Corners[0].x, 95.0f);

  // Turned a quarter about z by the sprite's own setter.
  sprite->SetTranslate(0, 0, 0);
  sprite->SetRotationZ(Corvane::Degree(90));
  sprite->Update(0);
  sprite->Draw();
  EXPECT_NEAR(sprite->GetRenderItem().Quad.Corners[Quad3D::RightTop].x, -16, 1e-4);
  EXPECT_NEAR(sprite->GetRenderItem().Quad.Corners[Quad3D::RightTop].y, 5, 1e-4);
}

TEST_F(SpriteTest, OpacityScalesOnlyTheDrawnAlphaAndHidesBelowOneStep) {
  RefPointer<ImageSprite> sprite = MakeSprite();
  sprite->SetVertexColor(QuadColor(Color(0x80FF2010u), Color::White, Color::White, Color::White));
  const struct {
    float opacity;
    uint32_t leftTop, leftBottom;
    bool queued;
  } cases[] = {
      {0.5f, 0x40FF2010u, 0x7FFFFFFFu, true},
      {1.0f, 0x80FF2010u, 0xFFFFFFFFu, true},
      {0.0039f, 0x00FF2010u, 0x00FFFFFFu, false},
      {0.004f, 0x00FF2010u, 0x01FFFFFFu, true},
      // Outside 0..1 the alpha is held to a byte instead of wrapping.
      {2.0f, 0xFFFF2010u, 0xFFFFFFFFu, true},
      {-1.0f, 0x00FF2010u, 0x00FFFFFFu, false},
  };
  for (const auto& c : cases) {
    sprite->SetOpacity(c.opacity);
    EXPECT_EQ(sprite->GetVertexColor().LeftTop.value, c.leftTop) << c.opacity;
    EXPECT_EQ(sprite->GetRenderItem().Colors[1], c.leftBottom) << c.opacity;
    EXPECT_EQ(DrawQueues(*sprite), c.queued) << c.opacity;
  }
  EXPECT_EQ(sprite->GetBaseColor().LeftTop.value, 0x80FF2010u);
}

TEST_F(SpriteTest, SortChildrenIsStableAndCountsOtherNodesAsZero) {
  RefPointer<Sprite> parent(new Sprite());
  const int orders[] = {3, 1, 3, 0, -1};
  const char* names[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) {
    RefPointer<Sprite> child(new Sprite());
    child->SetZOrder(orders[i]);
    child->SetName(names[i]);
    parent->AddChild(child.Get());
  }
  RefPointer<SceneNode> plain(new SceneNode());
  plain->SetName("plain");
  parent->AddChild(plain.Get());
  parent->SortChildren();
  std::string order;
  for (int i = 0; i < parent->GetChildrenCount(); ++i) order += parent->GetChild(i)->GetName() + " ";
  EXPECT_EQ(order, "e d plain b a c ");
}

TEST_F(SpriteTest, XmlKeepsTheBaseColoursAndReadsInItsOrder) {
  RefPointer<Sprite> sprite(new Sprite());
  sprite->SetBaseShape(Vector2(0, 1), Vector2(0, 0), Vector2(1, 1), Vector2(1, 0));
  sprite->SetVertexColor(Color(0xFF0000FFu));
  sprite->SetOpacity(0.5f);
  sprite->SetZOrder(4);
  TiXmlElement parent("Parent");
  sprite->SaveXML(&parent, false);
  const TiXmlElement* saved = parent.FirstChildElement("Sprite");
  ASSERT_NE(saved, nullptr);
  EXPECT_STREQ(saved->Attribute("CustomVertex"), "true");
  EXPECT_STREQ(saved->Attribute("QuadColor"), "0xff0000ff");
  EXPECT_STREQ(saved->Attribute("Opacity"), "0.50");
  EXPECT_STREQ(saved->Attribute("ZOrder"), "4");
  EXPECT_STREQ(saved->Attribute("FileName"), "");
  EXPECT_EQ(saved->Attribute("Size"), nullptr);

  // Saved and read again, the opacity applies once.
  RefPointer<Sprite> reloaded(new Sprite());
  reloaded->LoadPropertiesXML(const_cast<TiXmlElement*>(saved));
  EXPECT_EQ(reloaded->GetVertexColor().LeftTop.value, 0x7F0000FFu);
  EXPECT_EQ(reloaded->GetBaseShape().Corners[0], Vector2(0, 1));
  EXPECT_EQ(reloaded->GetZOrder(), 4);

  // With custom vertices the plain geometry is not read.
  TiXmlElement custom("Sprite");
  custom.SetAttribute("CustomVertex", "True");
  custom.SetAttribute("Size", "W:5 H:6");
  custom.SetAttribute("AutoSize", "false");
  custom.SetAttribute("TransformPoint", "X:0 Y:0");
  custom.SetAttribute("BaseShape", "L:1,2 T:3,4");
  custom.SetAttribute("ZOrder", "x");
  RefPointer<Sprite> shaped(new Sprite());
  shaped->SetZOrder(9);
  shaped->LoadPropertiesXML(&custom);
  EXPECT_EQ(shaped->GetSize(), Corvane::Size(10, 10));
  EXPECT_TRUE(shaped->GetAutoSize());
  EXPECT_EQ(shaped->GetTransformPoint(), Vector2(0.5f, 0.5f));
  EXPECT_EQ(shaped->GetBaseShape().Corners[1], Vector2(3, 4));
  EXPECT_EQ(shaped->GetBaseShape().Corners[3], Vector2(0, 0));
  EXPECT_EQ(shaped->GetZOrder(), 0);

  TiXmlElement plain("Sprite");
  plain.SetAttribute("Size", "W:5 H:6");
  plain.SetAttribute("AutoSize", "false");
  RefPointer<Sprite> sized(new Sprite());
  sized->LoadPropertiesXML(&plain);
  EXPECT_EQ(sized->GetSize(), Corvane::Size(5, 6));
  EXPECT_FALSE(sized->GetAutoSize());
}

TEST_F(SpriteTest, TheImageIsReleasedWithTheSprite) {
  int deleted = 0;
  {
    RefPointer<ImageSprite> sprite(new ImageSprite());
    auto* image = new SizedImage(8, 8, &deleted);
    sprite->Give(image);
    EXPECT_EQ(image->GetRefCount(), 1);
    sprite->SetImage("");  // the same (empty) name: nothing changes
    EXPECT_EQ(deleted, 0);
  }
  EXPECT_EQ(deleted, 1);
}

}  // namespace
