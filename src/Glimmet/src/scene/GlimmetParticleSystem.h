// The scene node that emits, moves and draws up to a fixed number of
// textured square particles. Its emitter parameters come from a property
// list (an XML "dict" of key and value elements); each update spawns at the
// list's rate, ages and moves the live particles in gravity or radius mode,
// and rewrites one render item per live particle, so drawing is a walk of
// the item array. When emission has ended and the last particle dies, the
// system stops and leaves its parent at the scene manager's next update.
//
// Every random term comes from the engine's generator in a fixed order, so a
// recorded seed replays the same effect. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CorvaneTransform.h"
#include "CorvaneVector.h"
#include "GlimmetRenderer.h"
#include "GlimmetSceneNode.h"

namespace Glimmet {

class FileImage;

// What a particle stays with once spawned, when the emitter or its parents
// move on. A particle is born where the emitter is drawn: at its translate
// in its parent's space, which the parents' transforms (translation,
// rotation, scale) place in the world; the emitter's own rotation and scale
// are not applied.
struct ParticlePosType {
  enum TYPE : int32_t {
    // The world: it stays where it was spawned, whatever moves after.
    World = 0,
    // The parent: it moves with the parent, not with the emitter.
    Relative = 1,
    // The emitter: it moves with the emitter and its parents.
    Free = 2,
  };
  friend constexpr bool IsEnumValue(TYPE, long long v) { return v >= World && v <= Free; }
};

// A property list's first "dict": key text to value text, byte for byte.
using PlistDict = std::map<std::string, std::string>;

// Reads the property list at `path` through the file system. False, with
// `map` unchanged, when the file cannot be read or ParsePlistDict refuses it.
bool LoadPlistDict(PlistDict& map, const std::string& path);
// Adds the key and value pairs of the first "dict" element below the root
// element of the XML `text` to `map`; a key given twice keeps its last
// value. Elements are taken two by two whatever their names; other nodes
// (comments, text) are skipped, an element without text reads "", and a key
// without a value element ends the dict. False, with `map` unchanged, for a
// malformed or refused document or one without such a "dict".
bool ParsePlistDict(const std::string& text, PlistDict& map);
// The value of `key`, or "" when the map has none.
const std::string& GetPlistValue(const std::string& key, const PlistDict& map);

class ParticleSystem : public SceneNode {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  // Bit of the node's flag word: the blend pair is pushed around drawing.
  enum : uint32_t { FLAG_BLEND_ADDITIVE = 0x80 };
  enum State : int32_t { STATE_RUNNING = 0, STATE_PAUSED = 1, STATE_STOPPED = 2 };
  // Largest "maxParticles" a list may ask for: beyond it the load fails.
  static constexpr uint32_t kMaxParticleCap = 1000000;
  // A value of exactly this for end size, end radius or duration means
  // "keep" (the size, the radius) or "endless" (the emission).
  static constexpr float kKeep = -1.0f;

  struct Particle {
    // From where the emitter was at spawn (gravity mode: the position
    // variance and the way moved since; radius mode: the turn around it).
    Corvane::Vector2 position;
    // Where the emitter was at spawn: World: its origin in the world;
    // Relative: its translate in the parent's space; Free: not written.
    Corvane::Vector2 startPosition;
    // World: the depth of that origin, and where the parent's x and y
    // axes pointed in the world then; the particle keeps them. Plain: they
    // were the world's own (no parent turned or scaled), and the square is
    // placed without them.
    float startDepth;
    bool startPlain;
    Corvane::Vector3 startAxes[2];
    float color[4];
    float deltaColor[4];
    float size;
    float deltaSize;
    float spin;
    float deltaSpin;
    float timeToLive;
    // Gravity mode: units per second.
    Corvane::Vector2 direction;
    float radialAccel;
    float tangentialAccel;
    // Radius mode: degrees.
    float angle;
    float degreesPerSecond;
    float radius;
    float deltaRadius;
  };

  ParticleSystem();
  // Releases the texture as SetTexture does.
  ~ParticleSystem() override;

  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }
  // The node's own update, then the emitter while running.
  void Update(float seconds) override;
  // Queues the live particles' items, inside a blend push and pop when the
  // blend bit is set, whatever the state; items written before the
  // emitter or a parent moved are written again where it is now.
  void Draw() override;

  // Reads every emitter parameter from a property list; false, changing
  // nothing, when the list cannot be read or asks for more than
  // kMaxParticleCap particles. Does not start the system and keeps its live
  // particles (fewer when the capacity shrinks).
  bool LoadFromFile(const std::string& path);
  // The same from a dict already read.
  bool LoadFromDict(const PlistDict& dict);
  // Stopped: emission starts anew when a list was loaded. Paused: resumes.
  void Start();
  void Pause();
  // Live particles stay where they are and are still drawn.
  void Stop();
  ParticlePosType::TYPE GetPositionType() const { return m_PositionType; }
  void SetPositionType(ParticlePosType::TYPE type) { m_PositionType = type; }
  // Takes ownership of the image, raising its use count and loading it; the
  // previous one is released (use count lowered, unloaded, deleted). Live
  // particles draw the new one, and so do the items a list still holds of
  // particles that died since it was queued.
  void SetTexture(FileImage* texture);
  FileImage* GetTexture() const { return m_pTexture; }

  int32_t GetState() const { return m_State; }
  bool IsEmitting() const { return m_bEmitting; }
  uint32_t GetMaxParticles() const { return m_MaxParticles; }
  uint32_t GetParticleCount() const { return m_ParticleCount; }
  float GetEmissionRate() const { return m_EmissionRate; }
  float GetEmitCounter() const { return m_EmitCounter; }
  float GetElapsed() const { return m_Elapsed; }
  int32_t GetEmitterType() const { return m_EmitterType; }
  int GetBlendSource() const { return m_BlendSource; }
  int GetBlendDestination() const { return m_BlendDestination; }
  const Corvane::Vector2& GetGravity() const { return m_Gravity; }
  float GetStartRadius() const { return m_StartRadius; }
  float GetLife() const { return m_Life; }
  // Live particles are the first GetParticleCount() records and items.
  const Particle* GetParticles() const { return m_Particles.data(); }
  const RenderItem* GetRenderItems() const { return m_RenderItems.data(); }

  // One particle of the emitter's parameters, drawing 19 random terms (18
  // with an end size of -1) in a fixed order.
  void InitParticle(Particle& particle);
  // Spawns, ages, moves and kills particles and rewrites their items.
  void UpdateEmitter(float dt);

 private:
  // Where the items are drawn from: the parent's world transform (the
  // identity without a parent) and the emitter's translate.
  struct DrawFrame {
    Corvane::Transform3 parent;
    Corvane::Vector3 translate;
    bool operator==(const DrawFrame& other) const {
      return parent == other.parent && translate == other.translate;
    }
  };
  DrawFrame CurrentFrame() const;
  // Writes every live particle's item in the world, from the frame.
  void WriteItems(const DrawFrame& frame);
  // A World particle keeps the frame's place and axes for good.
  void InitParticle(Particle& particle, const DrawFrame& frame);

  void ReleaseTexture();
  // Points every particle's item, live or dead, at the current texture.
  void RepointItems();
  void Finish();

  // Emitter parameters, as the property list gives them.
  bool m_bAutoRemoveOnFinish = true;
  float m_StartSize = 1.0f, m_StartSizeVar = 0.0f, m_EndSize = 1.0f, m_EndSizeVar = 0.0f;
  float m_StartColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_StartColorVar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_EndColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_EndColorVar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_StartSpin = 0.0f, m_StartSpinVar = 0.0f, m_EndSpin = 0.0f, m_EndSpinVar = 0.0f;
  float m_Life = 0.0f, m_LifeVar = 0.0f;
  float m_Angle = 0.0f, m_AngleVar = 0.0f;
  Corvane::Vector2 m_PosVar{0.0f, 0.0f};
  uint32_t m_MaxParticles = 0;
  float m_EmissionRate = 0.0f;
  ParticlePosType::TYPE m_PositionType = ParticlePosType::World;
  float m_Duration = 0.0f;
  int32_t m_EmitterType = 0;
  // Gravity mode.
  Corvane::Vector2 m_Gravity{0.0f, 0.0f};
  float m_Speed = 0.0f, m_SpeedVar = 0.0f;
  float m_TangentialAccel = 0.0f, m_TangentialAccelVar = 0.0f;
  float m_RadialAccel = 0.0f, m_RadialAccelVar = 0.0f;
  // Radius mode.
  float m_StartRadius = 0.0f, m_StartRadiusVar = 0.0f, m_EndRadius = 0.0f, m_EndRadiusVar = 0.0f;
  float m_RotatePerSecond = 0.0f, m_RotatePerSecondVar = 0.0f;

  // Owned; null until a list is loaded.
  FileImage* m_pTexture = nullptr;
  int m_BlendSource = BF_SRC_ALPHA;
  int m_BlendDestination = BF_ONE_MINUS_SRC_ALPHA;

  int32_t m_State = STATE_STOPPED;
  // Both reserved once per load for the maximum and grown within that room
  // as particles first need records; the same index pairs them.
  std::vector<Particle> m_Particles;
  std::vector<RenderItem> m_RenderItems;
  // A reload that moves the items, and the system's end, take them off a
  // list that may still hold them.
  QueuedItemsNote m_Queued;
  // The frame the live items were last written from.
  DrawFrame m_ItemsFrame;
  bool m_bHasArrays = false;
  uint32_t m_ParticleCount = 0;
  bool m_bEmitting = false;
  float m_Elapsed = 0.0f;
  float m_EmitCounter = 0.0f;
};

}  // namespace Glimmet
