#include "GlimmetParticleSystem.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "CorvaneConverter.h"
#include "CorvaneFileSystem.h"
#include "CorvaneRandom.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetImage.h"
#include "GlimmetSceneManager.h"
#include "XmlGuard.h"

using Corvane::Converter;
using Corvane::Transform3;
using Corvane::Vector2;
using Corvane::Vector3;

namespace Glimmet {

CORVANE_IMPLEMENT_CLASS_TYPE(ParticleSystem, "ParticleSystem", SceneNode::GetStaticClassType());

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRandScale = 1.0f / 32767.0f;
constexpr float kMinRadialLength = 1e-6f;

constexpr const char* kDictName = "dict";

// The keys of a property list, in the order they are read.
constexpr const char* kMaxParticles = "maxParticles";
constexpr const char* kAngle = "angle";
constexpr const char* kAngleVariance = "angleVariance";
constexpr const char* kDuration = "duration";
constexpr const char* kBlendAdditive = "blendAdditive";
constexpr const char* kBlendFuncSource = "blendFuncSource";
constexpr const char* kBlendFuncDestination = "blendFuncDestination";
// The OpenGL values a list names its blend factors by.
constexpr int kGLSourceAlpha = 0x0302;
constexpr int kGLOne = 1;
constexpr const char* kStartColor[4] = {"startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha"};
constexpr const char* kStartColorVariance[4] = {"startColorVarianceRed", "startColorVarianceGreen",
                                                "startColorVarianceBlue", "startColorVarianceAlpha"};
constexpr const char* kFinishColor[4] = {"finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha"};
constexpr const char* kFinishColorVariance[4] = {"finishColorVarianceRed", "finishColorVarianceGreen",
                                                 "finishColorVarianceBlue", "finishColorVarianceAlpha"};
constexpr const char* kStartParticleSize = "startParticleSize";
constexpr const char* kStartParticleSizeVariance = "startParticleSizeVariance";
constexpr const char* kFinishParticleSize = "finishParticleSize";
constexpr const char* kFinishParticleSizeVariance = "finishParticleSizeVariance";
constexpr const char* kSourcePositionX = "sourcePositionx";
constexpr const char* kSourcePositionY = "sourcePositiony";
constexpr const char* kSourcePositionVarianceX = "sourcePositionVariancex";
constexpr const char* kSourcePositionVarianceY = "sourcePositionVariancey";
constexpr const char* kRotationStart = "rotationStart";
constexpr const char* kRotationStartVariance = "rotationStartVariance";
constexpr const char* kRotationEnd = "rotationEnd";
constexpr const char* kRotationEndVariance = "rotationEndVariance";
constexpr const char* kEmitterType = "emitterType";
constexpr const char* kGravityX = "gravityx";
constexpr const char* kGravityY = "gravityy";
constexpr const char* kSpeed = "speed";
constexpr const char* kSpeedVariance = "speedVariance";
constexpr const char* kRadialAcceleration = "radialAcceleration";
constexpr const char* kRadialAccelVariance = "radialAccelVariance";
constexpr const char* kTangentialAcceleration = "tangentialAcceleration";
constexpr const char* kTangentialAccelVariance = "tangentialAccelVariance";
constexpr const char* kMaxRadius = "maxRadius";
constexpr const char* kMaxRadiusVariance = "maxRadiusVariance";
constexpr const char* kMinRadius = "minRadius";
constexpr const char* kRotatePerSecond = "rotatePerSecond";
constexpr const char* kRotatePerSecondVariance = "rotatePerSecondVariance";
constexpr const char* kParticleLifespan = "particleLifespan";
constexpr const char* kParticleLifespanVariance = "particleLifespanVariance";
constexpr const char* kTextureFileName = "textureFileName";

constexpr int32_t kGravityMode = 0;
constexpr int32_t kRadiusMode = 1;

const std::string kNoValue;

// One random term in -1..1.
inline float Random11() { return float(Corvane::RandomGenerator::Next()) * kRandScale * 2.0f - 1.0f; }
// base + variance x R, the product first.
inline float Vary(float base, float variance) { return base + Random11() * variance; }
inline float Clamp01(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }
inline float PositiveOrZero(float value) { return value > 0.0f ? value : 0.0f; }

// 0xAABBGGRR of channels in 0..1; NaN reads 0.
inline uint32_t PackColor(const float (&c)[4]) {
  const uint32_t r = uint32_t(Clamp01(c[0]) * 255.0f), g = uint32_t(Clamp01(c[1]) * 255.0f);
  const uint32_t b = uint32_t(Clamp01(c[2]) * 255.0f), a = uint32_t(Clamp01(c[3]) * 255.0f);
  return r | (g << 8) | (b << 16) | (a << 24);
}

float ReadFloat(const PlistDict& dict, const char* key) { return Converter::String2Real(GetPlistValue(key, dict)); }
int ReadInt(const PlistDict& dict, const char* key) { return Converter::String2Int(GetPlistValue(key, dict)); }

// The whole of a texture file, named after it; an empty name gives the
// renderer's empty texture.
FileImage* NewFileImage(const std::string& fileName) { return new FileImage(Corvane::Rect(), fileName, fileName); }

int ConvertBlendFactor(int factor) {
  IRenderer* renderer = GraphicsContext::GetRenderer();
  return renderer ? renderer->ConvertBlendFactor(factor) : -1;
}

Vector2 TextureSize(const Image* texture) {
  const Corvane::Size size = texture ? texture->GetSize() : Corvane::Size(0.0f, 0.0f);
  return Vector2(size.width, size.height);
}

// An item's picture: the whole of `texture`, `texSize` its TextureSize.
void PointAtTexture(RenderItem& item, Image* texture, const Vector2& texSize) {
  item.Image = texture;
  item.TexCoords[0] = Vector2(0.0f, 0.0f);
  item.TexCoords[1] = Vector2(0.0f, texSize.y);
  item.TexCoords[2] = Vector2(texSize.x, 0.0f);
  item.TexCoords[3] = texSize;
}

// What every item of one pass is placed from, worked out once a pass from
// the parent's world transform and the emitter's translate: the parent's
// axes in the world (plain when they are the world's own, as when no
// parent turns or scales, so that the common square needs no product),
// where the parent puts the emitter's depth (a Relative particle starts
// from there, its spawn translate along the axes) and the emitter itself
// (where Free particles start).
struct Placing {
  Vector3 axes[2];
  bool plain;
  Vector3 base;
  Vector3 emitter;
};

bool IsPlain(const Vector3& ax, const Vector3& ay) {
  return ax.x == 1.0f && ax.y == 0.0f && ax.z == 0.0f && ay.x == 0.0f && ay.y == 1.0f && ay.z == 0.0f;
}

Placing PlacingOf(const Transform3& parent, const Vector3& translate) {
  Placing placing;
  placing.axes[0] = Vector3(parent.r[0][0], parent.r[0][1], parent.r[0][2]);
  placing.axes[1] = Vector3(parent.r[1][0], parent.r[1][1], parent.r[1][2]);
  placing.plain = IsPlain(placing.axes[0], placing.axes[1]);
  placing.base = parent.MapRowPoint(0.0f, 0.0f, translate.z);
  placing.emitter = parent.MapRowPoint(translate.x, translate.y, translate.z);
  return placing;
}

// The particle's item: a square of its size around its position, turned by
// -spin (a positive spin turns clockwise on the y-up screen), its offsets
// run from `origin` along `axes` (null: the world's own), in its colour.
inline void WriteSquare(RenderItem& item, const ParticleSystem::Particle& p, const Vector3& origin,
                        const Vector3* axes, Image* image, const Vector2& texSize) {
  const float h = p.size * 0.5f;
  Vector3* corners = item.Quad.Corners;
  if (p.spin == 0.0f && !axes) {
    // The usual square: upright, in the world's own axes.
    const float left = origin.x + (p.position.x - h), right = origin.x + (p.position.x + h);
    const float top = origin.y + (p.position.y + h), bottom = origin.y + (p.position.y - h);
    corners[0] = Vector3(left, top, origin.z);
    corners[1] = Vector3(left, bottom, origin.z);
    corners[2] = Vector3(right, top, origin.z);
    corners[3] = Vector3(right, bottom, origin.z);
  } else {
    float c = 1.0f, s = 0.0f;
    if (p.spin != 0.0f) {
      const float r = -p.spin * kDegreesToRadians;
      c = std::cos(r);
      s = std::sin(r);
    }
    const float offsets[4][2] = {{-h, h}, {-h, -h}, {h, h}, {h, -h}};
    for (int k = 0; k < 4; ++k) {
      const float dx = offsets[k][0], dy = offsets[k][1];
      const float x = p.position.x + dx * c - dy * s, y = p.position.y + dx * s + dy * c;
      corners[k] = axes ? origin + axes[0] * x + axes[1] * y : Vector3(origin.x + x, origin.y + y, origin.z);
    }
  }
  item.Kind = RenderItem::KIND_TEXTURED_QUAD;
  item.ShaderType = IRenderer::Scene_NormalShader;
  const uint32_t color = PackColor(p.color);
  for (int k = 0; k < 4; ++k) item.Colors[k] = color;
  PointAtTexture(item, image, texSize);
}

// Places the particle's square in the frame it stays with: World the one it
// was born in, Relative the parent now from its spawn translate, Free the
// emitter now.
inline void PlaceItem(RenderItem& item, const ParticleSystem::Particle& p, ParticlePosType::TYPE type,
                      const Placing& placing, Image* image, const Vector2& texSize) {
  if (type == ParticlePosType::World) {
    const Vector3 origin(p.startPosition.x, p.startPosition.y, p.startDepth);
    WriteSquare(item, p, origin, p.startPlain ? nullptr : p.startAxes, image, texSize);
  } else if (type == ParticlePosType::Relative) {
    const Vector2& at = p.startPosition;
    if (placing.plain) {
      WriteSquare(item, p, Vector3(at.x + placing.base.x, at.y + placing.base.y, placing.base.z), nullptr, image,
                  texSize);
    } else {
      WriteSquare(item, p, placing.base + placing.axes[0] * at.x + placing.axes[1] * at.y, placing.axes, image,
                  texSize);
    }
  } else {
    WriteSquare(item, p, placing.emitter, placing.plain ? nullptr : placing.axes, image, texSize);
  }
}

const char* TextOf(const TiXmlElement* element) {
  const char* text = element->GetText();
  return text ? text : "";
}

}  // namespace

bool LoadPlistDict(PlistDict& map, const std::string& path) {
  std::string text;
  Corvane::FileSystem* files = Corvane::FileSystem::Instance();
  if (!files || !files->ReadWholeFile(path, text, int64_t(kXmlDefaultMaxBytes))) return false;
  return ParsePlistDict(text, map);
}

bool ParsePlistDict(const std::string& text, PlistDict& map) {
  TiXmlDocument document;
  if (ParseXml(document, text.data(), text.size()) != XmlParseStatus::Parsed || document.Error()) return false;
  const TiXmlElement* root = document.FirstChildElement();
  if (!root) return false;
  const TiXmlElement* dict = root->FirstChildElement(kDictName);
  if (!dict) return false;
  PlistDict read;
  for (const TiXmlElement* key = dict->FirstChildElement(); key;) {
    const TiXmlElement* value = key->NextSiblingElement();
    if (!value) break;
    read[TextOf(key)] = TextOf(value);
    key = value->NextSiblingElement();
  }
  for (auto& entry : read) map[entry.first] = std::move(entry.second);
  return true;
}

const std::string& GetPlistValue(const std::string& key, const PlistDict& map) {
  const auto it = map.find(key);
  return it == map.end() ? kNoValue : it->second;
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
  m_Queued.Release(m_RenderItems.data(), m_RenderItems.capacity());
  ReleaseTexture();
}

void ParticleSystem::Update(float seconds) {
  SceneNode::Update(seconds);
  if (m_State == STATE_RUNNING) UpdateEmitter(seconds);
}

void ParticleSystem::Draw() {
  IRenderer* renderer = GraphicsContext::GetRenderer();
  if (!renderer) return;
  // The emitter or a parent moved since the items were written (after the
  // update, or while the system is stopped or paused and nothing writes
  // them): they follow it now.
  const DrawFrame frame = CurrentFrame();
  if (!(frame == m_ItemsFrame)) WriteItems(frame);
  const bool blend = (GetFlags() & FLAG_BLEND_ADDITIVE) != 0;
  if (blend) renderer->PushBlendFunc(m_BlendSource, m_BlendDestination);
  for (uint32_t i = 0; i < m_ParticleCount; ++i) renderer->AddRenderItem(&m_RenderItems[i]);
  m_Queued.Queued(*renderer);
  if (blend) renderer->PopBlendFunc();
}

bool ParticleSystem::LoadFromFile(const std::string& path) {
  PlistDict dict;
  if (!LoadPlistDict(dict, path)) return false;
  return LoadFromDict(dict);
}

bool ParticleSystem::LoadFromDict(const PlistDict& dict) {
  // Read as a 64-bit number so that no text wraps into a small count: a
  // negative count is none, one above the cap refuses the list.
  const int64_t maxParticles = std::max<int64_t>(Converter::String2Int64(GetPlistValue(kMaxParticles, dict)), 0);
  if (maxParticles > int64_t(kMaxParticleCap)) return false;
  const uint32_t capacity = uint32_t(maxParticles);
  if (!m_bHasArrays || capacity != m_MaxParticles) {
    // Room for the whole capacity, made once; records are made as the
    // particles first need them, so that a large capacity costs no time
    // until it fills. Live particles that still fit keep their records and
    // items, so that a stopped system goes on drawing them.
    const uint32_t kept = std::min(m_ParticleCount, capacity);
    std::vector<Particle> particles;
    std::vector<RenderItem> items;
    particles.reserve(capacity);
    items.reserve(capacity);
    particles.assign(m_Particles.begin(), m_Particles.begin() + kept);
    items.assign(m_RenderItems.begin(), m_RenderItems.begin() + kept);
    m_Queued.Release(m_RenderItems.data(), m_RenderItems.capacity());
    m_Particles.swap(particles);
    m_RenderItems.swap(items);
    m_ParticleCount = kept;
    m_MaxParticles = capacity;
    m_bHasArrays = true;
  }

  m_Angle = ReadFloat(dict, kAngle);
  m_AngleVar = ReadFloat(dict, kAngleVariance);
  m_Duration = ReadFloat(dict, kDuration);
  if (ReadInt(dict, kBlendAdditive) == 1)
    Flags() |= FLAG_BLEND_ADDITIVE;
  else
    Flags() &= ~uint32_t(FLAG_BLEND_ADDITIVE);
  // An additive list that names no factors adds the particles' light
  // (source alpha, one): read as 0, both factors would be zero, and every
  // particle would draw as a black square.
  const auto factor = [&dict](const char* key, int unnamed) {
    return ConvertBlendFactor(dict.count(key) != 0 ? ReadInt(dict, key) : unnamed);
  };
  m_BlendSource = factor(kBlendFuncSource, kGLSourceAlpha);
  m_BlendDestination = factor(kBlendFuncDestination, kGLOne);
  for (int i = 0; i < 4; ++i) m_StartColor[i] = ReadFloat(dict, kStartColor[i]);
  for (int i = 0; i < 4; ++i) m_StartColorVar[i] = ReadFloat(dict, kStartColorVariance[i]);
  for (int i = 0; i < 4; ++i) m_EndColor[i] = ReadFloat(dict, kFinishColor[i]);
  for (int i = 0; i < 4; ++i) m_EndColorVar[i] = ReadFloat(dict, kFinishColorVariance[i]);
  m_StartSize = ReadFloat(dict, kStartParticleSize);
  m_StartSizeVar = ReadFloat(dict, kStartParticleSizeVariance);
  m_EndSize = ReadFloat(dict, kFinishParticleSize);
  m_EndSizeVar = ReadFloat(dict, kFinishParticleSizeVariance);
  const float x = ReadFloat(dict, kSourcePositionX);
  const float y = ReadFloat(dict, kSourcePositionY);
  SetTranslate(Vector3(x, y, GetTranslate().z));
  m_PosVar.x = ReadFloat(dict, kSourcePositionVarianceX);
  m_PosVar.y = ReadFloat(dict, kSourcePositionVarianceY);
  m_StartSpin = ReadFloat(dict, kRotationStart);
  m_StartSpinVar = ReadFloat(dict, kRotationStartVariance);
  m_EndSpin = ReadFloat(dict, kRotationEnd);
  m_EndSpinVar = ReadFloat(dict, kRotationEndVariance);
  m_EmitterType = ReadInt(dict, kEmitterType);
  // The other mode's fields keep their values.
  if (m_EmitterType == kGravityMode) {
    m_Gravity.x = ReadFloat(dict, kGravityX);
    m_Gravity.y = ReadFloat(dict, kGravityY);
    m_Speed = ReadFloat(dict, kSpeed);
    m_SpeedVar = ReadFloat(dict, kSpeedVariance);
    m_RadialAccel = ReadFloat(dict, kRadialAcceleration);
    m_RadialAccelVar = ReadFloat(dict, kRadialAccelVariance);
    m_TangentialAccel = ReadFloat(dict, kTangentialAcceleration);
    m_TangentialAccelVar = ReadFloat(dict, kTangentialAccelVariance);
  } else if (m_EmitterType == kRadiusMode) {
    m_StartRadius = ReadFloat(dict, kMaxRadius);
    m_StartRadiusVar = ReadFloat(dict, kMaxRadiusVariance);
    m_EndRadius = ReadFloat(dict, kMinRadius);
    m_EndRadiusVar = 0.0f;
    m_RotatePerSecond = ReadFloat(dict, kRotatePerSecond);
    m_RotatePerSecondVar = ReadFloat(dict, kRotatePerSecondVariance);
  }
  m_Life = ReadFloat(dict, kParticleLifespan);
  m_LifeVar = ReadFloat(dict, kParticleLifespanVariance);
  // A life of 0 makes the rate infinite: the next update fills the system.
  m_EmissionRate = float(m_MaxParticles) / m_Life;
  SetTexture(NewFileImage(GetPlistValue(kTextureFileName, dict)));
  return true;
}

void ParticleSystem::Start() {
  if (m_State == STATE_PAUSED) {
    m_State = STATE_RUNNING;
  } else if (m_State == STATE_STOPPED && m_bHasArrays) {
    m_bEmitting = true;
    m_Elapsed = 0.0f;
    m_State = STATE_RUNNING;
  }
}

void ParticleSystem::Pause() {
  if (m_State != STATE_STOPPED) m_State = STATE_PAUSED;
}

void ParticleSystem::Stop() { m_State = STATE_STOPPED; }

void ParticleSystem::SetTexture(FileImage* texture) {
  if (texture == m_pTexture) return;
  ReleaseTexture();
  m_pTexture = texture;
  if (texture) {
    texture->IncRefCount();
    texture->Load();
  }
  RepointItems();
}

void ParticleSystem::ReleaseTexture() {
  FileImage* old = m_pTexture;
  if (!old) return;
  m_pTexture = nullptr;
  old->DecRefCount();
  old->UnLoad();
  delete old;
}

ParticleSystem::DrawFrame ParticleSystem::CurrentFrame() const {
  DrawFrame frame;
  if (const SceneNode* parent = GetParent()) frame.parent = parent->GetAbsTransform();
  frame.translate = GetTranslate();
  return frame;
}

void ParticleSystem::WriteItems(const DrawFrame& frame) {
  const Placing placing = PlacingOf(frame.parent, frame.translate);
  const Vector2 texSize = TextureSize(m_pTexture);
  Image* const image = m_pTexture;
  const ParticlePosType::TYPE type = m_PositionType;
  const Particle* const particles = m_Particles.data();
  RenderItem* const items = m_RenderItems.data();
  const uint32_t count = m_ParticleCount;
  for (uint32_t i = 0; i < count; ++i) PlaceItem(items[i], particles[i], type, placing, image, texSize);
  m_ItemsFrame = frame;
}

void ParticleSystem::RepointItems() {
  const Vector2 texSize = TextureSize(m_pTexture);
  // The dead particles' items too: the renderer's list may still hold them
  // from a draw before they died, and the old texture is gone.
  for (RenderItem& item : m_RenderItems) PointAtTexture(item, m_pTexture, texSize);
}

void ParticleSystem::InitParticle(Particle& p) { InitParticle(p, CurrentFrame()); }

void ParticleSystem::InitParticle(Particle& p, const DrawFrame& frame) {
  // The order of the random terms is part of the behaviour: a recorded seed
  // must replay the same particles.
  p.timeToLive = PositiveOrZero(Vary(m_Life, m_LifeVar));
  // Measured from the emitter: where it is drawn is the frame's business.
  p.position.x = Vary(0.0f, m_PosVar.x);
  p.position.y = Vary(0.0f, m_PosVar.y);

  float start[4], end[4];
  for (int i = 0; i < 4; ++i) start[i] = Clamp01(Vary(m_StartColor[i], m_StartColorVar[i]));
  for (int i = 0; i < 4; ++i) end[i] = Clamp01(Vary(m_EndColor[i], m_EndColorVar[i]));
  for (int i = 0; i < 4; ++i) {
    p.color[i] = start[i];
    p.deltaColor[i] = (end[i] - start[i]) / p.timeToLive;
  }

  const float startSize = PositiveOrZero(Vary(m_StartSize, m_StartSizeVar));
  p.size = startSize;
  if (m_EndSize == kKeep) {
    p.deltaSize = 0.0f;
  } else {
    const float endSize = PositiveOrZero(Vary(m_EndSize, m_EndSizeVar));
    p.deltaSize = (endSize - startSize) / p.timeToLive;
  }

  const float startSpin = Vary(m_StartSpin, m_StartSpinVar);
  const float endSpin = Vary(m_EndSpin, m_EndSpinVar);
  p.spin = startSpin;
  p.deltaSpin = (endSpin - startSpin) / p.timeToLive;

  // The emitter's frame at spawn: a World particle keeps it for good.
  const Vector3& translate = frame.translate;
  const Vector3 origin = frame.parent.MapRowPoint(translate.x, translate.y, translate.z);
  p.startDepth = origin.z;
  p.startAxes[0] = Vector3(frame.parent.r[0][0], frame.parent.r[0][1], frame.parent.r[0][2]);
  p.startAxes[1] = Vector3(frame.parent.r[1][0], frame.parent.r[1][1], frame.parent.r[1][2]);
  p.startPlain = IsPlain(p.startAxes[0], p.startAxes[1]);
  if (m_PositionType == ParticlePosType::World) {
    p.startPosition = Vector2(origin.x, origin.y);
  } else if (m_PositionType == ParticlePosType::Relative) {
    p.startPosition = Vector2(translate.x, translate.y);
  }

  const float angle = Vary(m_Angle, m_AngleVar);
  if (m_EmitterType == kGravityMode) {
    const float speed = Vary(m_Speed, m_SpeedVar);
    const float radians = angle * kDegreesToRadians;
    p.direction = Vector2(std::cos(radians) * speed, std::sin(radians) * speed);
    p.radialAccel = Vary(m_RadialAccel, m_RadialAccelVar);
    p.tangentialAccel = Vary(m_TangentialAccel, m_TangentialAccelVar);
  } else {
    p.radius = Vary(m_StartRadius, m_StartRadiusVar);
    const float endRadius = Vary(m_EndRadius, m_EndRadiusVar);
    p.deltaRadius = m_EndRadius == kKeep ? 0.0f : (endRadius - p.radius) / p.timeToLive;
    p.angle = angle;
    p.degreesPerSecond = Vary(m_RotatePerSecond, m_RotatePerSecondVar);
  }
}

void ParticleSystem::UpdateEmitter(float dt) {
  // The frame math of the whole pass, spawns included, once.
  const DrawFrame frame = CurrentFrame();
  if (m_bEmitting) {
    const float rate = 1.0f / m_EmissionRate;
    if (m_ParticleCount < m_MaxParticles) {
      m_EmitCounter += dt;
      while (m_EmitCounter > rate && m_ParticleCount < m_MaxParticles) {
        if (m_ParticleCount == m_Particles.size()) {
          // Within the capacity reserved at load: nothing is reallocated.
          m_Particles.emplace_back();
          m_RenderItems.emplace_back();
        }
        InitParticle(m_Particles[m_ParticleCount], frame);
        ++m_ParticleCount;
        m_EmitCounter -= rate;
      }
    }
    m_Elapsed += dt;
    if (m_Duration != kKeep && m_Elapsed > m_Duration) m_bEmitting = false;
  }

  m_ItemsFrame = frame;
  const Placing placing = PlacingOf(frame.parent, frame.translate);
  const bool gravityMode = m_EmitterType == kGravityMode;
  const Vector2 texSize = TextureSize(m_pTexture);
  const Vector2 gravity = m_Gravity;
  // Locals, so that writing the items cannot make the loop reread them.
  Image* const image = m_pTexture;
  const ParticlePosType::TYPE type = m_PositionType;
  Particle* const particles = m_Particles.data();
  RenderItem* const items = m_RenderItems.data();
  uint32_t count = m_ParticleCount;

  for (uint32_t i = 0; i < count;) {
    Particle& p = particles[i];
    p.timeToLive -= dt;
    if (p.timeToLive > 0.0f) {
      if (gravityMode) {
        Vector2 radial(0.0f, 0.0f);
        if (p.position.x != 0.0f || p.position.y != 0.0f) {
          radial = p.position;
          const float length = std::sqrt(radial.x * radial.x + radial.y * radial.y);
          if (length > kMinRadialLength) {
            radial.x /= length;
            radial.y /= length;
          }
        }
        const Vector2 tangential(-radial.y, radial.x);
        const float ax = radial.x * p.radialAccel + tangential.x * p.tangentialAccel + gravity.x;
        const float ay = radial.y * p.radialAccel + tangential.y * p.tangentialAccel + gravity.y;
        p.direction.x += dt * ax;
        p.direction.y += dt * ay;
        p.position.x += p.direction.x * dt;
        p.position.y += p.direction.y * dt;
      } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        const float radians = p.angle * kDegreesToRadians;
        p.position.x = -std::cos(radians) * p.radius;
        p.position.y = -std::sin(radians) * p.radius;
      }
      for (int c = 0; c < 4; ++c) p.color[c] += p.deltaColor[c] * dt;
      p.size = PositiveOrZero(p.size + p.deltaSize * dt);
      p.spin += p.deltaSpin * dt;
      PlaceItem(items[i], p, type, placing, image, texSize);
      ++i;
      continue;
    }
    // Dead: the last live particle takes its place and is processed next.
    --count;
    if (i != count) p = particles[count];
    if (count == 0 && !m_bEmitting) {
      m_ParticleCount = 0;
      Finish();
      return;
    }
  }
  m_ParticleCount = count;
}

void ParticleSystem::Finish() {
  m_State = STATE_STOPPED;
  // Leaving the parent waits for the scene manager's next update: this
  // system may be in the middle of its parent's child walk.
  if (m_bAutoRemoveOnFinish)
    if (SceneManager* scenes = SceneManager::Instance()) scenes->AddAutoReleaseNode(this);
}

}  // namespace Glimmet
