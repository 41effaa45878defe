// The baselines' one draw: a vertex array of the renderer's layout drawn
// with one of its programs, one texture and one camera matrix, in a single
// glDrawArrays (shared by the render and scene benchmarks).
#pragma once

#include <GL/glew.h>

#include <vector>

#include "CorvaneMatrix.h"
#include "GlimmetGLESRenderer.h"

inline void DrawWithProgram(const Glimmet::GLESRenderer::ShaderProgram& program, const Corvane::Matrix4& viewPrj,
                            const std::vector<Glimmet::IRenderer::Vertex>& vertices, unsigned textureName) {
  glUseProgram(program.program);
  glUniformMatrix4fv(program.mvpMatrix, 1, GL_FALSE, &viewPrj.m[0][0]);
  const char* base = reinterpret_cast<const char*>(vertices.data());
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
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
  glUseProgram(0);
}
