// One 3840 x 2160 projector frame through the runtime renderer, against the
// least an application could do itself to show its back buffer through a
// texture: the same copy into the power-of-two texture and one textured
// full-screen quad. Both on llvmpipe through a headless context, each frame
// finished with glFinish and timed by the wall clock (the rasteriser runs on
// threads of its own).
#include "kvxEGLTestContext.h"
#include "kvxSoftmergeSDK.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int Width = 3840;
constexpr int Height = 2160;
constexpr int Columns = 33;
constexpr int Rows = 25;

kvx::testing::EGLTestContext &Context()
{
  static kvx::testing::EGLTestContext context(Width, Height);
  return context;
}

// A warp and blend as a calibration writes them: a 33 x 25 grid, bent and
// keystoned across the output, its intensity ramping down over the left and
// right sixths where neighbours overlap.
std::unique_ptr<OpenMesh> WarpedBlendedMesh()
{
  auto mesh = std::make_unique<OpenMesh>();
  mesh->m_Version = 1.1;
  mesh->m_Mapping = OpenMesh_Normalized;
  mesh->m_Sampling = OpenMesh_Linear;
  mesh->m_Projection = OpenMesh_Perspective;
  mesh->m_NativeXResolution = Width;
  mesh->m_NativeYResolution = Height;
  mesh->AllocateVertices(Columns * Rows);
  mesh->AllocateFaces(2 * (Columns - 1) * (Rows - 1));
  for (int j = 0; j < Rows; ++j)
  {
    for (int i = 0; i < Columns; ++i)
    {
      double const u = double(i) / (Columns - 1);
      double const v = double(j) / (Rows - 1);
      double const keystone = 1 - 0.08 * v;
      double const x = Width * (0.5 + (u - 0.5) * keystone) + 40 * std::sin(3.1 * v);
      double const y = Height * v + 30 * std::sin(2.7 * u);
      double const ramp = std::min({1.0, u * 6, (1 - u) * 6});
      mesh->m_Vertices[j * Columns + i] =
          OpenVertex(float(x), float(y), float(255 * ramp), float(u), float(1 - v));
    }
  }
  unsigned int f = 0;
  for (int j = 0; j + 1 < Rows; ++j)
  {
    for (int i = 0; i + 1 < Columns; ++i)
    {
      unsigned int const a = j * Columns + i;
      unsigned int const quad[2][3] = {{a, a + 1, a + Columns + 1},
                                       {a, a + Columns + 1, a + Columns}};
      for (auto const &triangle : quad)
      {
        for (int k = 0; k < 3; ++k)
        {
          mesh->m_Faces[f].m_Index[k] = triangle[k];
        }
        ++f;
      }
    }
  }
  return mesh;
}

void RendererFrame(benchmark::State &state)
{
  if (!Context().IsValid())
  {
    state.SkipWithError(Context().GetError().c_str());
    return;
  }
  glViewport(0, 0, Width, Height);
  SoftmergeSDK_RuntimeHandle handle{};
  if (InitializeUsingMesh(WarpedBlendedMesh().get(), &handle) != 0 || OpenGLSwap(&handle) != 0)
  {
    state.SkipWithError("the renderer could not draw");
    return;
  }
  glFinish();
  for (auto _ : state)
  {
    OpenGLSwap(&handle);
    glFinish();
  }
  Uninitialize(&handle);
}
BENCHMARK(RendererFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainTexturedQuad(benchmark::State &state)
{
  if (!Context().IsValid())
  {
    state.SkipWithError(Context().GetError().c_str());
    return;
  }
  glViewport(0, 0, Width, Height);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glEnable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  float const s = float(Width) / 4096;
  float const t = float(Height) / 4096;
  for (auto _ : state)
  {
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 4096, 4096, 0);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(s, 0);
    glVertex2f(1, -1);
    glTexCoord2f(0, t);
    glVertex2f(-1, 1);
    glTexCoord2f(s, t);
    glVertex2f(1, 1);
    glEnd();
    glFinish();
  }
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
}
BENCHMARK(PlainTexturedQuad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
