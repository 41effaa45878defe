// The baselines' one draw: quads of four vertices each (corners left-top,
// left-bottom, right-top, right-bottom) in a vertex array of the renderer's
// layout, drawn as the renderer draws them (triangles 0, 3, 1 and 2, 3, 0
// of each, through one index buffer) with one of its programs, one texture
// and one camera matrix, in a single call (shared by the render and scene
// benchmarks).
#pragma once

#include <GL/glew.h>

#include <vector>

#include "CorvaneMatrix.h"
#include "GlimmetGLESRenderer.h"

// The index buffer of `quads` quads, made on the first call in the current
// context (one context per benchmark binary) and grown when asked for more.
inline GLuint BenchQuadIndices(size_t quads) {
  static GLuint buffer = 0;
  static size_t made = 0;
  if (buffer && made >= quads) return buffer;
  std::vector<GLushort> indices(quads * 6);
  for (size_t q = 0; q < quads; ++q) {
    const GLushort first = GLushort(q * 4);
    const GLushort corners[6] = {first, GLushort(first + 3), GLushort(first + 1), GLushort(first + 2),
                                 GLushort(first + 3), first};
    for (int k = 0; k < 6; ++k) indices[q * 6 + size_t(k)] = corners[k];
  }
  if (!buffer) glGenBuffers(1, &buffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  made = quads;
  return buffer;
}

// The program with its matrix, the vertex attributes of the renderer's
// layout from `base` (a client array, or offsets into the bound buffer) and
// the texture on unit 0: the state the renderer sets for a batch.
inline void BindBenchProgram(const Glimmet::GLESRenderer::ShaderProgram& program, const Corvane::Matrix4& viewPrj,
                             const char* base, unsigned textureName) {
  glUseProgram(program.program);
  glUniformMatrix4fv(program.mvpMatrix, 1, GL_FALSE, &viewPrj.m[0][0]);
  glVertexAttribPointer(program.position, 3, GL_FLOAT, GL_FALSE, 24, base);
  glEnableVertexAttribArray(program.position);
  glVertexAttribPointer(program.texCoord, 2, GL_FLOAT, GL_FALSE, 24, base + 12);
  glEnableVertexAttribArray(program.texCoord);
  glVertexAttribPointer(program.diffuse, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, base + 20);
  glEnableVertexAttribArray(program.diffuse);
  glUniform1f(program.useTex, 1.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textureName);
  glUniform1i(program.texture, 0);
}

// The quads' one indexed draw, with the program let go after it.
inline void DrawBenchQuads(size_t quads) {
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, BenchQuadIndices(quads));
  glDrawRangeElements(GL_TRIANGLES, 0, GLuint(quads * 4 - 1), GLsizei(quads * 6), GL_UNSIGNED_SHORT, nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glUseProgram(0);
}

inline void DrawWithProgram(const Glimmet::GLESRenderer::ShaderProgram& program, const Corvane::Matrix4& viewPrj,
                            const std::vector<Glimmet::IRenderer::Vertex>& vertices, unsigned textureName) {
  BindBenchProgram(program, viewPrj, reinterpret_cast<const char*>(vertices.data()), textureName);
  DrawBenchQuads(vertices.size() / 4);
}

// The vertex buffer DrawStreamed feeds, made on the first call in the
// current context.
inline GLuint BenchStreamBuffer() {
  static GLuint buffer = 0;
  if (!buffer) glGenBuffers(1, &buffer);
  return buffer;
}

// DrawWithProgram as a hand-written OpenGL 2 batcher streams a frame: the
// vertices copied once into an orphaned vertex buffer object, then one draw.
inline void DrawStreamed(const Glimmet::GLESRenderer::ShaderProgram& program, const Corvane::Matrix4& viewPrj,
                         const std::vector<Glimmet::IRenderer::Vertex>& vertices, unsigned textureName) {
  const GLsizeiptr bytes = GLsizeiptr(vertices.size() * sizeof(Glimmet::IRenderer::Vertex));
  glBindBuffer(GL_ARRAY_BUFFER, BenchStreamBuffer());
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
  BindBenchProgram(program, viewPrj, nullptr, textureName);
  DrawBenchQuads(vertices.size() / 4);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}
