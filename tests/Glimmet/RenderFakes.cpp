/*
 * Turns the calls the renderer receives into data a test can compare. Vertices go into a plain
 * array, state changes become lines in `log`, and a draw copies the used front of the array into
 * `flushes`, then sets the vertex count back to 0 so that the next one starts at index 0. Clip
 * calls are noted before the base class handles them.
 */
#include "RenderFakes.h"

#include <cstring>
#include <stdexcept>


namespace GlimmetTest {

int FakeTexture::liveCount = 0;

FakeTexture::~FakeTexture() { --liveCount; }

void FakeTexture::LoadFromFile(const std::string&) {
  // Thrown on a texture that is already constructed, so whoever created it still has to delete it;
  // `liveCount` shows whether that happened.
  if (loadFailure == THROW_OTHER) throw std::runtime_error("other");
}

void RecordingRenderer::WriteVertex(Vertex* vertex, const Corvane::Vector3& position, const Corvane::Vector2& texCoord,
                                    const Corvane::Vector2& origin, uint32_t color, Glimmet::ITexture* texture) {
  // The index is recovered from the pointer and checked before the write, so an overrun throws
  // instead of damaging memory.
  const long index = long(vertex - m_Vertices.data());
  if (index < 0 || index >= long(m_Vertices.size())) throw std::logic_error("vertex written outside the array");
  if (index > highestVertex) highestVertex = index;
  vertex->x = position.x;
  vertex->y = position.y;
  vertex->z = position.z;
  vertex->color = color;
  vertex->u = texture ? texCoord.x + origin.x : -1.0f;
  vertex->v = texture ? texCoord.y + origin.y : -1.0f;
}

void RecordingRenderer::EnableScissor(const Corvane::Rect& r) {
  log.push_back("scissor " + std::to_string(int(r.left)) + "," + std::to_string(int(r.top)) + "," +
                std::to_string(int(r.right)) + "," + std::to_string(int(r.bottom)));
}

void RecordingRenderer::SetClipArea(const Corvane::Rect& r) {
  clipPushes.push_back(r);
  IRenderer::SetClipArea(r);
}

void RecordingRenderer::PopClipArea() {
  ++clipPops;
  IRenderer::PopClipArea();
}

void RecordingRenderer::SetBlendFunc(int source, int destination) {
  // A pair equal to the cached one is not logged, so two equal blend lines in a row mean the cache
  // changed in between.
  if (m_BlendCache.source == source && m_BlendCache.destination == destination) return;
  m_BlendCache = {source, destination};
  log.push_back("blend " + std::to_string(source) + "," + std::to_string(destination));
}

void RecordingRenderer::DrawImmediate(int shaderType, Glimmet::ITexture* texture) {
  log.push_back("immediate " + std::to_string(shaderType) + (texture ? " textured" : "") + " " +
                std::to_string(m_VertexCount));
  Flushed f;
  f.vertices.assign(m_Vertices.begin(), m_Vertices.begin() + m_VertexCount);
  flushes.push_back(f);
  m_VertexCount = 0;
}

void RecordingRenderer::FlushBatches() {
  if (m_VertexCount == 0 || m_Batches.empty()) return;
  Flushed f;
  // Empty batches are dropped, so the logged count covers just those with vertices.
  for (const Batch& b : m_Batches)
    if (b.vertexCount > 0) f.batches.push_back(b);
  f.vertices.assign(m_Vertices.begin(), m_Vertices.begin() + m_VertexCount);
  flushes.push_back(f);
  log.push_back("flush " + std::to_string(f.batches.size()));
  m_VertexCount = 0;
  m_Batches.clear();
}

Glimmet::RenderItem MakeQuad(const Corvane::Rect& rect, float z, int shaderType, Glimmet::Image* image, int kind) {
  Glimmet::RenderItem item;
  item.Kind = kind;
  item.ShaderType = shaderType;
  item.Quad = Glimmet::Quad3D(rect, z);
  item.Image = image;
  // Opaque, with a different low byte per corner: corner 2 gets 0xFF000003.
  for (int i = 0; i < 4; ++i) item.Colors[i] = 0xFF000000u | uint32_t(i + 1);
  item.TexCoords[0] = Corvane::Vector2(0.0f, 0.0f);
  item.TexCoords[1] = Corvane::Vector2(0.0f, 8.0f);
  item.TexCoords[2] = Corvane::Vector2(8.0f, 0.0f);
  item.TexCoords[3] = Corvane::Vector2(8.0f, 8.0f);
  return item;
}

}  // namespace GlimmetTest
