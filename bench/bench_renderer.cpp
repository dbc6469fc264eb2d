// One 3840 x 2160 projector frame through the runtime renderer, against the
// least an application could do itself to show its back buffer through a
// texture: the same copy into the power-of-two texture and one textured
// full-screen quad. Both on llvmpipe through a headless context, each frame
// finished with glFinish and timed by the wall clock and by process CPU time
// (the rasteriser runs on threads of its own, whose work the CPU time counts
// and a busy machine disturbs less). Both sides share the context and so the
// rasteriser's thread pool (LP_NUM_THREADS, when set, applies to both).
//
// The quad samples its texture as the renderer does (bilinear, clamped with a
// black border), so that the ratio counts what the warp adds: the mesh, the
// blend colours, the clear and the saved state. llvmpipe samples clamped
// borders on a slower path than repeating ones; the "*_repeat" counters give
// the ratio against a quad with the default repeat wrapping as well.
#include "kvxEGLTestContext.h"
#include "kvxSoftmergeSDK.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include <time.h>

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

// The baseline: the back buffer copied into a power-of-two texture and drawn
// as one quad over the whole output.
class PlainTexturedQuad
{
public:
  // wrap: GL_CLAMP (the renderer's sampling, black border) or GL_REPEAT;
  // clear: the colour and depth buffers cleared first, as the renderer does.
  explicit PlainTexturedQuad(GLint wrap, bool clear = false) : m_Clear(clear)
  {
    GLfloat const border[4] = {0, 0, 0, 0};
    glGenTextures(1, &m_Texture);
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  ~PlainTexturedQuad() { glDeleteTextures(1, &m_Texture); }
  PlainTexturedQuad(PlainTexturedQuad const &) = delete;
  PlainTexturedQuad &operator=(PlainTexturedQuad const &) = delete;

  void Frame() const
  {
    float const s = float(Width) / 4096;
    float const t = float(Height) / 4096;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, m_Texture);
    glEnable(GL_TEXTURE_2D);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 4096, 4096, 0);
    if (m_Clear)
    {
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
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
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
  }

private:
  GLuint m_Texture = 0;
  bool m_Clear = false;
};

// A handle drawing the warped, blended mesh; its list is built up front.
class Renderer
{
public:
  Renderer()
  {
    m_Ready = InitializeUsingMesh(WarpedBlendedMesh().get(), &m_Handle) == 0 && Frame() == 0;
  }
  ~Renderer() { Uninitialize(&m_Handle); }

  bool IsReady() const { return m_Ready; }
  int Frame()
  {
    int const result = OpenGLSwap(&m_Handle);
    glFinish();
    return result;
  }

private:
  SoftmergeSDK_RuntimeHandle m_Handle{};
  bool m_Ready = false;
};

bool Ready(benchmark::State &state)
{
  if (!Context().IsValid())
  {
    state.SkipWithError(Context().GetError().c_str());
    return false;
  }
  glViewport(0, 0, Width, Height);
  return true;
}

void RendererFrame(benchmark::State &state)
{
  if (!Ready(state))
  {
    return;
  }
  Renderer renderer;
  if (!renderer.IsReady())
  {
    state.SkipWithError("the renderer could not draw");
    return;
  }
  for (auto _ : state)
  {
    renderer.Frame();
  }
}
BENCHMARK(RendererFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainTexturedQuadFrame(benchmark::State &state, GLint wrap)
{
  if (!Ready(state))
  {
    return;
  }
  PlainTexturedQuad plain(wrap);
  for (auto _ : state)
  {
    plain.Frame();
  }
}
BENCHMARK_CAPTURE(PlainTexturedQuadFrame, clamped, GL_CLAMP)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PlainTexturedQuadFrame, repeating, GL_REPEAT)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Process CPU seconds.
double CpuSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Wall-clock and CPU time of each frame of a series; medians, because a
// frame that another process on the machine delays says nothing.
class FrameTimes
{
public:
  template <typename Draw> void Add(Draw &&draw)
  {
    double const c0 = CpuSeconds();
    auto const t0 = std::chrono::steady_clock::now();
    draw();
    m_Wall.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    m_Cpu.push_back(1000.0 * (CpuSeconds() - c0));
  }
  double MedianWallMs() const { return Median(m_Wall); }
  double MedianCpuMs() const { return Median(m_Cpu); }

private:
  static double Median(std::vector<double> values)
  {
    if (values.empty())
    {
      return 0.0;
    }
    auto const middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
  }

  std::vector<double> m_Wall;
  std::vector<double> m_Cpu;
};

// The four frames in turn, so that a busy machine slows them alike; the
// counters "ratio" (wall clock) and "cpu_ratio" (process CPU time) are the
// renderer's median frame over that of the equally sampled quad that also
// clears colour and depth, as the renderer must (at most 1.2 wanted); the
// "*_noclear" ones over the same quad without the clear, the "*_repeat" ones
// over the repeating quad's. The context has a depth buffer, as an
// application's has.
void RendererOverPlainQuad(benchmark::State &state)
{
  if (!Ready(state))
  {
    return;
  }
  Renderer renderer;
  PlainTexturedQuad plain(GL_CLAMP, true);
  PlainTexturedQuad unclear(GL_CLAMP);
  PlainTexturedQuad repeating(GL_REPEAT);
  if (!renderer.IsReady())
  {
    state.SkipWithError("the renderer could not draw");
    return;
  }
  FrameTimes rendered;
  FrameTimes baseline;
  FrameTimes repeat;
  FrameTimes noclear;
  for (auto _ : state)
  {
    rendered.Add([&renderer] { renderer.Frame(); });
    baseline.Add([&plain] { plain.Frame(); });
    noclear.Add([&unclear] { unclear.Frame(); });
    repeat.Add([&repeating] { repeating.Frame(); });
  }
  auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
  state.counters["renderer_ms"] = rendered.MedianWallMs();
  state.counters["plain_ms"] = baseline.MedianWallMs();
  state.counters["ratio"] = ratio(rendered.MedianWallMs(), baseline.MedianWallMs());
  state.counters["renderer_cpu_ms"] = rendered.MedianCpuMs();
  state.counters["plain_cpu_ms"] = baseline.MedianCpuMs();
  state.counters["cpu_ratio"] = ratio(rendered.MedianCpuMs(), baseline.MedianCpuMs());
  state.counters["ratio_noclear"] = ratio(rendered.MedianWallMs(), noclear.MedianWallMs());
  state.counters["cpu_ratio_noclear"] = ratio(rendered.MedianCpuMs(), noclear.MedianCpuMs());
  state.counters["ratio_repeat"] = ratio(rendered.MedianWallMs(), repeat.MedianWallMs());
  state.counters["cpu_ratio_repeat"] = ratio(rendered.MedianCpuMs(), repeat.MedianCpuMs());
}
BENCHMARK(RendererOverPlainQuad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

} // namespace
