// Particle systems: the random terms of a spawn in their order, emission and
// death, the items drawn, the state table, and property lists read from real
// files through the file system.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "CorvaneRandom.h"
#include "GlimmetImage.h"
#include "GlimmetParticleSystem.h"
#include "LuaTestSupport.h"
#include "SceneFakes.h"
#include "TestSupport.h"

using namespace Glimmet;
using Corvane::RefPointer;
using Corvane::Vector2;

namespace {

using Particle = ParticleSystem::Particle;

// Converts a blend factor the way no real renderer does, so that a test can
// tell the value went through the renderer.
class ParticleRenderer : public GlimmetTest::SceneRenderer {
 public:
  int ConvertBlendFactor(int factor) const override { return factor + 1000; }
};

// A file image of a given size without a file (the renderer's empty
// texture) that counts its deletion.
class CountedImage : public FileImage {
 public:
  CountedImage(float width, float height, int* deleted)
      : FileImage(Corvane::Rect(0, 0, width, height), "counted", ""), m_pDeleted(deleted) {}
  ~CountedImage() override { ++*m_pDeleted; }

 private:
  int* m_pDeleted;
};

class ParticleTest : public GlimmetTest::BasicSceneFixture<ParticleRenderer, true> {
 protected:
  // A loaded, started system of the dict; endless unless it gives a
  // duration.
  RefPointer<ParticleSystem> Started(PlistDict dict) {
    dict.emplace("duration", "-1");
    RefPointer<ParticleSystem> system(new ParticleSystem());
    EXPECT_TRUE(system->LoadFromDict(dict));
    system->Start();
    return system;
  }
};

// R = next x (1 / 32767) x 2 - 1, from the engine's generator.
float NextR() { return float(Corvane::RandomGenerator::Next()) * (1.0f / 32767.0f) * 2.0f - 1.0f; }
float Vary(float base, float variance) { return base + NextR() * variance; }
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The state of the generator after `draws` draws from `seed`.
uint32_t StateAfter(uint32_t seed, int draws) {
  Corvane::RandomGenerator::Seed(seed);
  for (int i = 0; i < draws; ++i) Corvane::RandomGenerator::Next();
  return Corvane::RandomGenerator::GetState();
}

PlistDict SpawnDict(int emitterType, const std::string& finishSize) {
  return {{"emitterType", std::to_string(emitterType)},
          {"particleLifespan", "2"}, {"particleLifespanVariance", "0.5"},
          {"sourcePositionx", "10"}, {"sourcePositiony", "20"},
          {"sourcePositionVariancex", "3"}, {"sourcePositionVariancey", "4"},
          {"startColorRed", "0.5"}, {"startColorGreen", "0.9"}, {"startColorBlue", "0.1"}, {"startColorAlpha", "1"},
          {"startColorVarianceRed", "0.25"}, {"startColorVarianceGreen", "0.25"},
          {"startColorVarianceBlue", "0.25"}, {"startColorVarianceAlpha", "0.25"},
          {"finishColorRed", "0.2"}, {"finishColorGreen", "0.3"}, {"finishColorBlue", "0.4"}, {"finishColorAlpha", "0"},
          {"finishColorVarianceRed", "0.1"}, {"finishColorVarianceGreen", "0.1"},
          {"finishColorVarianceBlue", "0.1"}, {"finishColorVarianceAlpha", "0.1"},
          {"startParticleSize", "8"}, {"startParticleSizeVariance", "2"},
          {"finishParticleSize", finishSize}, {"finishParticleSizeVariance", "1"},
          {"rotationStart", "10"}, {"rotationStartVariance", "5"},
          {"rotationEnd", "20"}, {"rotationEndVariance", "5"},
          {"angle", "45"}, {"angleVariance", "10"},
          {"speed", "50"}, {"speedVariance", "10"},
          {"radialAcceleration", "1"}, {"radialAccelVariance", "0.5"},
          {"tangentialAcceleration", "2"}, {"tangentialAccelVariance", "0.5"},
          {"maxRadius", "30"}, {"maxRadiusVariance", "6"}, {"minRadius", "-1"},
          {"rotatePerSecond", "90"}, {"rotatePerSecondVariance", "15"},
          {"maxParticles", "10"}};
}

}  // namespace

TEST_F(ParticleTest, ASpawnDrawsItsRandomTermsInOrder) {
  struct Case {
    int emitterType;
    std::string finishSize;
    int draws;
  };
  const Case cases[] = {{0, "4", 19}, {0, "-1", 18}, {1, "4", 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "emitter type " << c.emitterType << ", finish size " << c.finishSize);
    RefPointer<ParticleSystem> system(new ParticleSystem());
    ASSERT_TRUE(system->LoadFromDict(SpawnDict(c.emitterType, c.finishSize)));
    const uint32_t seed = 1234;
    Corvane::RandomGenerator::Seed(seed);
    Particle p{};
    system->InitParticle(p);
    EXPECT_EQ(Corvane::RandomGenerator::GetState(), StateAfter(seed, c.draws));

    // The same particle, computed from the generator in the documented order.
    Corvane::RandomGenerator::Seed(seed);
    float ttl = Vary(2.0f, 0.5f);
    if (!(ttl > 0.0f)) ttl = 0.0f;
    // Measured from the emitter: the variance term alone.
    const float x = Vary(0.0f, 3.0f), y = Vary(0.0f, 4.0f);
    const float startBase[4] = {0.5f, 0.9f, 0.1f, 1.0f}, endBase[4] = {0.2f, 0.3f, 0.4f, 0.0f};
    float start[4], end[4];
    for (int i = 0; i < 4; ++i) start[i] = Clamp01(Vary(startBase[i], 0.25f));
    for (int i = 0; i < 4; ++i) end[i] = Clamp01(Vary(endBase[i], 0.1f));
    const float startSize = std::max(Vary(8.0f, 2.0f), 0.0f);
    const float deltaSize = c.finishSize == "-1" ? 0.0f : (std::max(Vary(4.0f, 1.0f), 0.0f) - startSize) / ttl;
    const float startSpin = Vary(10.0f, 5.0f), endSpin = Vary(20.0f, 5.0f);
    const float angle = Vary(45.0f, 10.0f);

    EXPECT_FLOAT_EQ(p.timeToLive, ttl);
    EXPECT_FLOAT_EQ(p.position.x, x);
    EXPECT_FLOAT_EQ(p.position.y, y);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(p.color[i], start[i]) << i;
      EXPECT_FLOAT_EQ(p.deltaColor[i], (end[i] - start[i]) / ttl) << i;
    }
    EXPECT_FLOAT_EQ(p.size, startSize);
    EXPECT_FLOAT_EQ(p.deltaSize, deltaSize);
    EXPECT_FLOAT_EQ(p.spin, startSpin);
    EXPECT_FLOAT_EQ(p.deltaSpin, (endSpin - startSpin) / ttl);
    // World: the node's origin in the world, here its translate.
    EXPECT_EQ(p.startPosition, Vector2(10.0f, 20.0f));
    if (c.emitterType == 0) {
      const float speed = Vary(50.0f, 10.0f);
      const float radians = angle * 0.017453292f;
      EXPECT_FLOAT_EQ(p.direction.x, std::cos(radians) * speed);
      EXPECT_FLOAT_EQ(p.direction.y, std::sin(radians) * speed);
      EXPECT_FLOAT_EQ(p.radialAccel, Vary(1.0f, 0.5f));
      EXPECT_FLOAT_EQ(p.tangentialAccel, Vary(2.0f, 0.5f));
    } else {
      EXPECT_FLOAT_EQ(p.radius, Vary(30.0f, 6.0f));
      Vary(-1.0f, 0.0f);  // the end radius is drawn even when it keeps the radius
      EXPECT_EQ(p.deltaRadius, 0.0f);
      EXPECT_FLOAT_EQ(p.angle, angle);
      EXPECT_FLOAT_EQ(p.degreesPerSecond, Vary(90.0f, 15.0f));
    }
  }
}

TEST_F(ParticleTest, EmissionFollowsTheRateAndTheDuration) {
  // 100 particles living 10 s: 10 a second.
  RefPointer<ParticleSystem> system =
      Started({{"maxParticles", "100"}, {"particleLifespan", "10"}, {"duration", "2"}});
  EXPECT_FLOAT_EQ(system->GetEmissionRate(), 10.0f);
  system->Update(0.25f);
  EXPECT_EQ(system->GetParticleCount(), 2u);
  EXPECT_NEAR(system->GetEmitCounter(), 0.05f, 1e-6f);

  // Elapsed reaching the duration exactly keeps emitting; passing it stops.
  system->Update(0.75f);
  system->Update(1.0f);
  EXPECT_EQ(system->GetElapsed(), 2.0f);
  EXPECT_TRUE(system->IsEmitting());
  system->Update(0.5f);
  EXPECT_FALSE(system->IsEmitting());
  const uint32_t count = system->GetParticleCount();
  system->Update(0.5f);
  EXPECT_EQ(system->GetParticleCount(), count);
}

TEST_F(ParticleTest, ADeadParticlesReplacementIsUpdatedInTheSamePass) {
  // Three a second living 1 s: one spawn per update of 0.34 s.
  RefPointer<ParticleSystem> system = Started({{"maxParticles", "3"}, {"particleLifespan", "1"}});
  system->Update(0.34f);
  system->Update(0.34f);
  ASSERT_EQ(system->GetParticleCount(), 2u);
  // The third spawn comes as the first dies: it moves into the first slot
  // and ages once, like the second.
  system->Update(0.34f);
  ASSERT_EQ(system->GetParticleCount(), 2u);
  EXPECT_FLOAT_EQ(system->GetParticles()[0].timeToLive, 1.0f - 0.34f);
  EXPECT_FLOAT_EQ(system->GetParticles()[1].timeToLive, 1.0f - 0.68f);
}

TEST_F(ParticleTest, ItemsCarryTheParticleTurnedClockwiseBySpin) {
  RefPointer<ParticleSystem> system = Started({{"maxParticles", "10"},
                                               {"particleLifespan", "1"},
                                               {"startParticleSize", "2"},
                                               {"finishParticleSize", "-1"},
                                               {"rotationStart", "90"},
                                               {"rotationEnd", "90"},
                                               {"startColorRed", "1"},
                                               {"startColorGreen", "0.5"},
                                               {"startColorAlpha", "1"},
                                               {"finishColorRed", "1"},
                                               {"finishColorGreen", "0.5"},
                                               {"finishColorAlpha", "1"}});
  system->SetTranslate(0.0f, 0.0f, 3.0f);
  system->Update(0.15f);
  ASSERT_EQ(system->GetParticleCount(), 1u);
  const RenderItem& item = system->GetRenderItems()[0];
  EXPECT_EQ(item.Kind, 9);
  EXPECT_EQ(item.ShaderType, int(IRenderer::Scene_NormalShader));
  // Left-top goes to the right-top place, left-bottom to the left-top one.
  const float expected[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(item.Quad.Corners[k].x, expected[k][0], 1e-5f) << k;
    EXPECT_NEAR(item.Quad.Corners[k].y, expected[k][1], 1e-5f) << k;
    EXPECT_EQ(item.Quad.Corners[k].z, 3.0f);
    EXPECT_EQ(item.Colors[k], 0xFF007FFFu);
  }
}

// The centre of a live particle's item, in the world.
Corvane::Vector3 DrawnAt(const ParticleSystem& system, uint32_t i) {
  const Corvane::Vector3* c = system.GetRenderItems()[i].Quad.Corners;
  return (c[0] + c[1] + c[2] + c[3]) * 0.25f;
}

// One still particle, 2 units wide, spawned by the first Update(6) and
// living on for 4 seconds.
PlistDict OneStillParticle() {
  return {{"maxParticles", "2"}, {"particleLifespan", "10"}, {"startParticleSize", "2"}, {"finishParticleSize", "-1"}};
}

// A world that scrolls by moving one node: an emitter inside it is drawn
// where the node is, whatever the parents' translation, rotation and scale;
// once spawned a particle stays with the world (World), the parent
// (Relative) or the emitter (Free) as they move on, also when the move
// comes after the update or while the system is stopped. A system with no
// parent moved draws as the parent's space says.
TEST_F(ParticleTest, AnEmitterInAMovedNodeDrawsWhereTheNodeIsAndItsParticlesStayWithTheirFrame) {
  using Corvane::Vector3;
  const ParticlePosType::TYPE types[] = {ParticlePosType::World, ParticlePosType::Relative, ParticlePosType::Free};
  for (ParticlePosType::TYPE type : types) {
    SCOPED_TRACE(testing::Message() << "position type " << int(type));
    RefPointer<SceneNode> world(new SceneNode());
    RefPointer<ParticleSystem> system = Started(OneStillParticle());
    system->SetPositionType(type);
    world->SetTranslate(-100.0f, 50.0f, 0.0f);
    world->AddChild(system.Get());
    system->SetTranslate(300.0f, -150.0f, 0.0f);
    world->Update(6.0f);
    ASSERT_EQ(system->GetParticleCount(), 1u);
    // Spawned where the emitter is drawn: (300, -150) in a world at (-100, 50).
    EXPECT_EQ(DrawnAt(*system, 0), Vector3(200.0f, -100.0f, 0.0f));

    // The world scrolls by (40, 0) after the update: drawn at once.
    world->SetTranslate(-60.0f, 50.0f, 0.0f);
    system->Draw();
    const Vector3 afterScroll = type == ParticlePosType::World ? Vector3(200, -100, 0) : Vector3(240, -100, 0);
    EXPECT_EQ(DrawnAt(*system, 0), afterScroll);
    world->Update(0.5f);
    EXPECT_EQ(DrawnAt(*system, 0), afterScroll);

    // The emitter moves up 30 inside the world; stopped, nothing updates it.
    system->Stop();
    system->SetTranslate(300.0f, -120.0f, 0.0f);
    system->Draw();
    EXPECT_EQ(DrawnAt(*system, 0), type == ParticlePosType::Free ? Vector3(240, -70, 0) : afterScroll);
  }
}

TEST_F(ParticleTest, TheParentsTurnAndScaleParticlesAndAWorldParticleKeepsTheFrameItWasBornIn) {
  using Corvane::Vector3;
  const ParticlePosType::TYPE types[] = {ParticlePosType::World, ParticlePosType::Relative, ParticlePosType::Free};
  for (ParticlePosType::TYPE type : types) {
    SCOPED_TRACE(testing::Message() << "position type " << int(type));
    RefPointer<SceneNode> outer(new SceneNode());
    RefPointer<SceneNode> inner(new SceneNode());
    RefPointer<ParticleSystem> system = Started(OneStillParticle());
    system->SetPositionType(type);
    outer->AddChild(inner.Get());
    inner->AddChild(system.Get());
    // A quarter turn about z, twice the size, then moved to (5, 5).
    inner->SetRotation(Corvane::Degree(90.0f), Vector3(0, 0, 1));
    inner->SetScale(2.0f, 2.0f, 1.0f);
    outer->SetTranslate(5.0f, 5.0f, 0.0f);
    system->SetTranslate(10.0f, 0.0f, 0.0f);
    outer->Update(6.0f);
    ASSERT_EQ(system->GetParticleCount(), 1u);
    const Vector3 at = DrawnAt(*system, 0);
    EXPECT_NEAR(at.x, 5.0f, 1e-4f);
    EXPECT_NEAR(at.y, 25.0f, 1e-4f);
    // The square, 2 wide, is drawn 4 wide: its left-top corner lies at its
    // right-top after the quarter turn.
    const Vector3 corner = system->GetRenderItems()[0].Quad.Corners[0];
    EXPECT_NEAR(corner.x - at.x, -2.0f, 1e-4f);
    EXPECT_NEAR(corner.y - at.y, -2.0f, 1e-4f);

    // The turn undone: only a World particle keeps its place and shape.
    inner->SetRotation(Corvane::Degree(0.0f), Vector3(0, 0, 1));
    system->Draw();
    const Vector3 now = DrawnAt(*system, 0);
    const Vector3 nowCorner = system->GetRenderItems()[0].Quad.Corners[0];
    if (type == ParticlePosType::World) {
      EXPECT_NEAR(now.x, 5.0f, 1e-4f);
      EXPECT_NEAR(now.y, 25.0f, 1e-4f);
      EXPECT_NEAR(nowCorner.x - now.x, -2.0f, 1e-4f);
    } else {
      EXPECT_NEAR(now.x, 25.0f, 1e-4f);
      EXPECT_NEAR(now.y, 5.0f, 1e-4f);
      EXPECT_NEAR(nowCorner.x - now.x, -2.0f, 1e-4f);
      EXPECT_NEAR(nowCorner.y - now.y, 2.0f, 1e-4f);
    }
  }
}

// Radius mode turns its particles around the emitter, and radial
// acceleration pushes away from it, wherever the emitter stands.
TEST_F(ParticleTest, RadiusAndRadialMotionCentreOnTheEmitter) {
  RefPointer<ParticleSystem> circling = Started({{"emitterType", "1"}, {"maxParticles", "2"}, {"particleLifespan", "10"},
                                                 {"maxRadius", "30"}, {"minRadius", "-1"}, {"startParticleSize", "2"},
                                                 {"finishParticleSize", "-1"}});
  circling->SetTranslate(200.0f, -100.0f, 0.0f);
  circling->Update(6.0f);
  ASSERT_EQ(circling->GetParticleCount(), 1u);
  const Corvane::Vector3 at = DrawnAt(*circling, 0);
  EXPECT_NEAR(std::hypot(at.x - 200.0f, at.y + 100.0f), 30.0f, 1e-3f);

  RefPointer<ParticleSystem> pushed =
      Started({{"maxParticles", "2"}, {"particleLifespan", "10"}, {"radialAcceleration", "10"},
               {"sourcePositionVariancex", "1"}, {"startParticleSize", "2"}, {"finishParticleSize", "-1"}});
  pushed->SetTranslate(-500.0f, 0.0f, 0.0f);
  Corvane::RandomGenerator::Seed(7);
  pushed->Update(6.0f);
  ASSERT_EQ(pushed->GetParticleCount(), 1u);
  const float spawnedAt = pushed->GetParticles()[0].position.x;
  pushed->Update(1.0f);
  // Away from the emitter, on the side it was spawned.
  const float movedTo = pushed->GetParticles()[0].position.x;
  EXPECT_GT(std::fabs(movedTo), std::fabs(spawnedAt));
  EXPECT_EQ(movedTo > 0.0f, spawnedAt > 0.0f);
}

TEST_F(ParticleTest, StoppedParticlesStayAndAreStillDrawnInsideTheBlendPair) {
  for (const char* additive : {"0", "1"}) {
    SCOPED_TRACE(additive);
    RefPointer<ParticleSystem> system = Started({{"maxParticles", "10"},
                                                 {"particleLifespan", "5"},
                                                 {"speed", "100"},
                                                 {"blendAdditive", additive},
                                                 {"blendFuncSource", "770"},
                                                 {"blendFuncDestination", "1"}});
    EXPECT_EQ(system->GetBlendSource(), 1770);
    EXPECT_EQ(system->GetBlendDestination(), 1001);
    system->Update(0.6f);
    ASSERT_EQ(system->GetParticleCount(), 1u);
    system->Stop();
    const Vector2 at = system->GetParticles()[0].position;
    system->Update(1.0f);
    EXPECT_EQ(system->GetParticles()[0].position, at);
    m_Renderer.ClearRenderList();
    system->Draw();
    const auto& list = m_Renderer.GetRenderList();
    if (std::string(additive) == "1") {
      ASSERT_EQ(list.size(), 3u);
      EXPECT_EQ(list[0]->Kind, RenderItem::KIND_BLEND_PUSH);
      EXPECT_EQ(list[1], &system->GetRenderItems()[0]);
      EXPECT_EQ(list[2]->Kind, RenderItem::KIND_BLEND_POP);
    } else {
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0], &system->GetRenderItems()[0]);
    }
    m_Renderer.ClearRenderList();
    // Start goes on from where they stopped.
    system->Start();
    system->Update(0.1f);
    EXPECT_NE(system->GetParticles()[0].position, at);
  }
}

// The renderer's list outlives its draw: a system that goes, or a reload
// to another capacity that moves its items, takes them off it; a reload to
// the same capacity keeps them where they are, listed and drawn.
TEST_F(ParticleTest, ItemsLeaveTheListWhenTheSystemGoesOrMovesThem) {
  const PlistDict dict = {{"maxParticles", "10"}, {"particleLifespan", "5"}, {"speed", "100"}};
  struct Case {
    const char* name;
    std::function<void(RefPointer<ParticleSystem>&)> act;
    size_t listed;  // of the system's two particles
  };
  const Case cases[] = {
      {"the system goes", [](RefPointer<ParticleSystem>& system) { system.Reset(); }, 0},
      {"reloaded to another capacity",
       [&](RefPointer<ParticleSystem>& system) {
         PlistDict more = dict;
         more["maxParticles"] = "500";
         ASSERT_TRUE(system->LoadFromDict(more));
       },
       0},
      {"reloaded to the same capacity",
       [&](RefPointer<ParticleSystem>& system) { ASSERT_TRUE(system->LoadFromDict(dict)); }, 2},
  };
  RenderItem witness = GlimmetTest::MakeQuad(Corvane::Rect(0, 0, 4, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefPointer<ParticleSystem> system = Started(dict);
    system->Update(1.1f);  // two particles, half a second apart
    ASSERT_EQ(system->GetParticleCount(), 2u);
    m_Renderer.ClearRenderList();
    m_Renderer.AddRenderItem(&witness);
    system->Draw();
    m_Renderer.Render();
    c.act(system);
    const std::vector<RenderItem*> listed = m_Renderer.GetRenderList();
    ASSERT_EQ(listed.size(), 1 + c.listed);
    EXPECT_EQ(listed[0], &witness);
    for (size_t i = 0; i < c.listed; ++i) EXPECT_EQ(listed[1 + i], &system->GetRenderItems()[i]);
    m_Renderer.Render();
    EXPECT_EQ(m_Renderer.drawn, listed);
  }
  m_Renderer.ClearRenderList();
}

// A new texture, by a reload or given, deletes the old one while the list
// may still hold the items of particles that died since it was queued:
// those items name the new texture too, and the list draws.
TEST_F(ParticleTest, ItemsListedBeforeTheirParticlesDiedNameTheNewTexture) {
  // Two a second living 5 s, emitting for 1 s.
  const PlistDict dict = {{"maxParticles", "10"}, {"particleLifespan", "5"}, {"duration", "1"}};
  struct Case {
    const char* name;
    std::function<void(ParticleSystem&, int*)> act;
  };
  const Case cases[] = {
      {"reloaded", [&](ParticleSystem& system, int*) { ASSERT_TRUE(system.LoadFromDict(dict)); }},
      {"given a texture",
       [](ParticleSystem& system, int* deleted) { system.SetTexture(new CountedImage(32, 64, deleted)); }},
  };
  RenderItem witness = GlimmetTest::MakeQuad(Corvane::Rect(0, 0, 4, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int deleted = 0;  // outlives the system, whose end deletes its texture
    RefPointer<ParticleSystem> system = Started(dict);
    system->SetTexture(new CountedImage(16, 8, &deleted));
    system->Update(0.55f);
    system->Update(0.5f);
    ASSERT_EQ(system->GetParticleCount(), 2u);
    ASSERT_FALSE(system->IsEmitting());
    m_Renderer.ClearRenderList();
    m_Renderer.AddRenderItem(&witness);
    system->Draw();
    system->Update(4.0f);  // the first one dies; its item stays listed
    ASSERT_EQ(system->GetParticleCount(), 1u);
    c.act(*system, &deleted);
    EXPECT_EQ(deleted, 1);
    const std::vector<RenderItem*> listed = m_Renderer.GetRenderList();
    ASSERT_EQ(listed.size(), 3u);
    for (size_t i = 1; i < listed.size(); ++i) EXPECT_EQ(listed[i]->Image, system->GetTexture());
    m_Renderer.Render();
    EXPECT_EQ(m_Renderer.drawn, listed);
  }
  m_Renderer.ClearRenderList();
}

TEST_F(ParticleTest, StateTable) {
  enum Op { START, PAUSE, STOP };
  struct Case {
    bool loaded;
    Op first;
    Op then;
    int32_t expected;
  };
  const int32_t running = ParticleSystem::STATE_RUNNING, paused = ParticleSystem::STATE_PAUSED,
                stopped = ParticleSystem::STATE_STOPPED;
  const Case cases[] = {
      {false, START, START, stopped},  // nothing loaded: stays stopped
      {true, STOP, PAUSE, stopped},    {true, STOP, STOP, stopped},   {true, STOP, START, running},
      {true, START, START, running},   {true, START, PAUSE, paused},  {true, START, STOP, stopped},
      {true, PAUSE, PAUSE, stopped},   // a stopped system does not pause
      {true, PAUSE, START, running},
  };
  auto apply = [](ParticleSystem& s, Op op) {
    if (op == START) s.Start();
    if (op == PAUSE) s.Pause();
    if (op == STOP) s.Stop();
  };
  for (const Case& c : cases) {
    RefPointer<ParticleSystem> system(new ParticleSystem());
    if (c.loaded) system->LoadFromDict({{"maxParticles", "5"}});
    EXPECT_EQ(system->GetState(), stopped);
    apply(*system, c.first);
    apply(*system, c.then);
    EXPECT_EQ(system->GetState(), c.expected) << c.loaded << " " << c.first << " " << c.then;
  }
  // Paused then started again runs; a paused system's emitter stands still.
  RefPointer<ParticleSystem> system = Started({{"maxParticles", "5"}, {"particleLifespan", "1"}});
  system->Pause();
  system->Update(1.0f);
  EXPECT_EQ(system->GetParticleCount(), 0u);
  system->Start();
  system->Update(0.5f);
  EXPECT_EQ(system->GetParticleCount(), 2u);
}

TEST_F(ParticleTest, AFinishedSystemLeavesItsParentAtTheNextSceneUpdate) {
  RefPointer<SceneNode> parent(new SceneNode());
  RefPointer<ParticleSystem> system =
      Started({{"maxParticles", "10"}, {"particleLifespan", "0.5"}, {"duration", "0.1"}});
  parent->AddChild(system.Get());
  parent->Update(0.11f);
  EXPECT_FALSE(system->IsEmitting());
  ASSERT_GT(system->GetParticleCount(), 0u);
  EXPECT_EQ(system->GetState(), ParticleSystem::STATE_RUNNING);
  parent->Update(0.5f);
  EXPECT_EQ(system->GetParticleCount(), 0u);
  EXPECT_EQ(system->GetState(), ParticleSystem::STATE_STOPPED);
  EXPECT_EQ(parent->GetChildrenCount(), 1);
  m_Scenes->Update(0.0f);
  EXPECT_EQ(parent->GetChildrenCount(), 0);
  EXPECT_EQ(system->GetParent(), nullptr);
  EXPECT_EQ(system->GetRefCount(), 1);
}

TEST_F(ParticleTest, DegenerateTimesNeverReachAnIntegerConversion) {
  // Life 0: an infinite rate fills the system at once, and each particle
  // dies before its infinite rates are used.
  RefPointer<ParticleSystem> zero = Started({{"maxParticles", "8"}, {"particleLifespan", "0"}});
  zero->Update(0.0f);
  EXPECT_EQ(zero->GetParticleCount(), 0u);
  zero->Update(0.1f);
  EXPECT_EQ(zero->GetParticleCount(), 0u);

  // A life so short that its colour rate is infinite; an update of 0 then
  // makes the colour NaN, which draws as 0 rather than as an undefined
  // conversion.
  RefPointer<ParticleSystem> tiny = Started({{"maxParticles", "1"},
                                             {"particleLifespan", "1e-39"},
                                             {"finishColorRed", "1"},
                                             {"finishParticleSize", "5"},
                                             {"rotationEnd", "5"}});
  tiny->Update(1e-45f);
  ASSERT_EQ(tiny->GetParticleCount(), 1u);
  tiny->Update(0.0f);
  ASSERT_EQ(tiny->GetParticleCount(), 1u);
  EXPECT_TRUE(std::isnan(tiny->GetParticles()[0].color[0]));
  EXPECT_EQ(tiny->GetRenderItems()[0].Colors[0], 0u);
}

TEST_F(ParticleTest, AReloadKeepsLiveParticlesWithinTheCapacityOnTheNewTexture) {
  RefPointer<ParticleSystem> system = Started({{"maxParticles", "10"}, {"particleLifespan", "5"}});
  int deleted = 0;
  system->SetTexture(new CountedImage(16, 8, &deleted));
  system->Update(0.55f);
  ASSERT_EQ(system->GetParticleCount(), 1u);
  system->Update(0.5f);
  system->Update(0.5f);
  ASSERT_EQ(system->GetParticleCount(), 3u);

  // Fewer records: the live count follows, the rest keep drawing.
  EXPECT_TRUE(system->LoadFromDict({{"maxParticles", "2"}, {"particleLifespan", "5"}}));
  EXPECT_EQ(system->GetMaxParticles(), 2u);
  EXPECT_EQ(system->GetParticleCount(), 2u);
  EXPECT_EQ(system->GetState(), ParticleSystem::STATE_RUNNING);

  // A new texture: the old one goes, and live items point at the new one
  // even while nothing updates them.
  system->Stop();
  FileImage* image = new CountedImage(32, 64, &deleted);
  system->SetTexture(image);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(image->GetRefCount(), 1);
  for (uint32_t i = 0; i < system->GetParticleCount(); ++i) {
    EXPECT_EQ(system->GetRenderItems()[i].Image, image);
    EXPECT_EQ(system->GetRenderItems()[i].TexCoords[3], Vector2(32, 64));
  }
  system.Reset();
  EXPECT_EQ(deleted, 2);
}

// Property lists read from real files through the file system.
class PlistTest : public ParticleTest {
 protected:
  // A property list holding `body` in its dict.
  std::string Write(const std::string& body) {
    const std::string name = "list" + std::to_string(m_Files++) + ".plist";
    m_Dir.Write(name,
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
                    "</dict>\n</plist>\n");
    return m_Dir.File(name);
  }
  static std::string Pair(const std::string& key, const std::string& value, const char* kind = "real") {
    return "<key>" + key + "</key><" + kind + ">" + value + "</" + kind + ">\n";
  }

  EngineTest::TempDir m_Dir;
  int m_Files = 0;
};

TEST_F(PlistTest, KeysReadAsTheirRulesSay) {
  RefPointer<ParticleSystem> system(new ParticleSystem());
  ASSERT_TRUE(system->LoadFromFile(
      Write(Pair("maxParticles", "100.0", "integer") + Pair("particleLifespan", "2") +
            Pair("blendAdditive", "1", "integer") + Pair("gravityx", "7", "string") + Pair("gravityy", "7"))));
  EXPECT_EQ(system->GetMaxParticles(), 100u);
  EXPECT_FLOAT_EQ(system->GetEmissionRate(), 50.0f);
  EXPECT_TRUE(system->GetFlags() & ParticleSystem::FLAG_BLEND_ADDITIVE);
  // A string element reads as a real one does.
  EXPECT_EQ(system->GetGravity(), Vector2(7, 7));

  // Radius mode skips the gravity keys; an additive value other than 1
  // clears the bit; a negative count is none.
  ASSERT_TRUE(system->LoadFromFile(Write(Pair("maxParticles", "-1", "integer") + Pair("emitterType", "1") +
                                         Pair("gravityx", "9") + Pair("maxRadius", "40") +
                                         Pair("blendAdditive", "2", "integer"))));
  EXPECT_EQ(system->GetMaxParticles(), 0u);
  EXPECT_EQ(system->GetEmitterType(), 1);
  EXPECT_EQ(system->GetGravity(), Vector2(7, 7));
  EXPECT_EQ(system->GetStartRadius(), 40.0f);
  EXPECT_FALSE(system->GetFlags() & ParticleSystem::FLAG_BLEND_ADDITIVE);
}

TEST_F(PlistTest, RefusedListsChangeNothing) {
  RefPointer<ParticleSystem> system(new ParticleSystem());
  ASSERT_TRUE(system->LoadFromFile(Write(Pair("maxParticles", "5") + Pair("particleLifespan", "3"))));
  const std::string tooMany = Write(Pair("maxParticles", "1000001") + Pair("particleLifespan", "9"));
  m_Dir.Write("nodict.plist", "<plist><array><key>particleLifespan</key><real>9</real></array></plist>");
  for (const std::string& path : {tooMany, m_Dir.File("nodict.plist"), m_Dir.File("missing.plist"), m_Dir.Path()}) {
    EXPECT_FALSE(system->LoadFromFile(path)) << path;
    EXPECT_EQ(system->GetMaxParticles(), 5u);
    EXPECT_EQ(system->GetLife(), 3.0f);
  }
}

TEST_F(PlistTest, TheFirstDictIsReadPairByPair) {
  struct Case {
    const char* text;
    bool ok;
    const char* read;  // "key=value;" for each entry, in key order
  };
  const Case cases[] = {
      {"<plist><dict><key>a</key><real>1</real><key>b</key><string>x</string></dict>"
       "<dict><key>c</key><real>3</real></dict></plist>",
       true, "a=1;b=x;"},
      // Comments and text between the elements are skipped; an empty
      // element reads ""; a key given twice keeps its last value.
      {"<plist><!-- c --><dict>text<key>a</key><!-- c --><true/><key>b</key><real>1</real>"
       "<key>b</key><real>2</real></dict></plist>",
       true, "a=;b=2;"},
      // A key without a value ends the dict.
      {"<plist><dict><key>a</key><real>1</real><key>b</key></dict></plist>", true, "a=1;"},
      {"<plist><array/></plist>", false, ""},
      {"<!-- only a comment -->", false, ""},
      {"<plist><dict><key>a</key><real>1</real>", false, ""},
      {"", false, ""},
  };
  // Nesting deeper than any real list is refused before it is parsed.
  std::string deep = "<plist><dict><key>a</key><real>1</real></dict>";
  for (int i = 0; i < 300; ++i) deep += "<a>";
  PlistDict untouched;
  EXPECT_FALSE(ParsePlistDict(deep, untouched));
  EXPECT_TRUE(untouched.empty());
  for (const Case& c : cases) {
    PlistDict map{{"kept", "1"}};
    EXPECT_EQ(ParsePlistDict(c.text, map), c.ok) << c.text;
    std::string read;
    for (const auto& entry : map)
      if (entry.first != "kept") read += entry.first + "=" + entry.second + ";";
    EXPECT_EQ(read, c.read) << c.text;
    EXPECT_EQ(GetPlistValue("kept", map), "1");
    EXPECT_EQ(GetPlistValue("absent", map), "");
  }
}

TEST_F(ParticleTest, ScriptsMakeAndDriveASystem) {
  lua_State* L = m_Script->GetLuaState();
  EXPECT_EQ(ResultOf(L, R"(
    local node = SceneManager.Instance():CreateSceneNode("ParticleSystem")
    local system = ParticleSystem(node)
    system.PositionType = ParticlePosType.Relative
    system:Start()
    __result = tostring(system:LoadFromFile("missing.plist")) .. " " .. system.PositionType .. " "
      .. tostring(ParticleSystem(SceneManager.Instance():CreateSceneNode("Sprite"))))"),
            "false 1 nil");
}
