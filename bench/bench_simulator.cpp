// The simulated camera pictures of the built-in installation (three 1024 x 768
// projectors, two 4272 x 2848 cameras) drawn by the engine, against a plain
// multi-threaded loop of the same model whose bytes equal the engine's: per
// camera pixel, the last mesh triangle holding it, each projector's picture
// through its response, sampled bilinear and added with rounding and a
// clamp. The counter "ratio" is the engine's median wall time over the
// loop's (at most 1.5 wanted); both run in turn in one series. "first_ms"
// is the engine's first picture, which also finds the pixels' triangles.
#include "kvxModeledQuaywardAWTScene.h"
#include "kvxSimulatorEngine.h"
#include "kvxSmartPointer.h"
#include "kvxTriangle.h"

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using Picture = kvx::Data2D<unsigned char, 3>;

kvx::SmartPointer<Picture> Pattern(int w, int h, int seed)
{
  auto p = kvx::MakeNew<Picture>();
  p->SetWidth(w);
  p->SetHeight(h);
  p->Allocate();
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      unsigned char *out = p->GetPixel(x, y);
      out[0] = static_cast<unsigned char>(x + seed);
      out[1] = static_cast<unsigned char>(y * 3 + seed);
      out[2] = static_cast<unsigned char>(((x / 7) ^ (y / 5)) * 37 + seed);
    }
  }
  return p;
}

kvx::SmartPointer<Picture> Solid(int w, int h, unsigned char value)
{
  auto p = kvx::MakeNew<Picture>();
  p->SetWidth(w);
  p->SetHeight(h);
  p->Allocate();
  std::fill_n(p->GetDataPointer(), static_cast<size_t>(w) * h * 3, value);
  return p;
}

// The engine with its cached pixels readable.
class OpenEngine : public kvx::SimulatorEngine
{
public:
  static OpenEngine *New() { return new (std::nothrow) OpenEngine; }
  kvx::DataArray<kvx::Vector2> const *Camera(int i) const { return m_CameraPixelCaches[i]; }
  kvx::DataArray<kvx::Vector2> const *Projector(int i) const { return m_ProjectorPixelCaches[i]; }
  float const *Response() const { return m_Response; }
};

struct Rig
{
  Rig()
  {
    scene->GetScreen()->CreateScreenMesh();
    sim->SetScreen(scene->GetScreen());
    for (int p = 0; p < 3; ++p)
    {
      auto o = kvx::MakeNew<kvx::SimulatorOpticalObject>();
      o->m_Width = 1024;
      o->m_Height = 768;
      scene->PlaceProjector(p, o);
      o->SetPicture(Pattern(1024, 768, 40 * p));
      sim->AddAndCacheProjector(o);
      projectors.push_back(o);
    }
    for (int c = 0; c < 2; ++c)
    {
      auto o = kvx::MakeNew<kvx::SimulatorOpticalObject>();
      scene->PlaceCamera(c, o);
      o->SetPicture(Pattern(o->m_Width, o->m_Height, 0));
      sim->AddAndCacheCamera(o);
      cameras.push_back(o);
      mine.push_back(Pattern(o->m_Width, o->m_Height, 0));
    }
  }
  kvx::SmartPointer<kvx::ModeledQuaywardAWTScene> scene =
      kvx::MakeNew<kvx::ModeledQuaywardAWTScene>();
  kvx::SmartPointer<OpenEngine> sim = kvx::MakeNew<OpenEngine>();
  std::vector<kvx::SmartPointer<kvx::SimulatorOpticalObject>> projectors;
  std::vector<kvx::SmartPointer<kvx::SimulatorOpticalObject>> cameras;
  std::vector<kvx::SmartPointer<Picture>> mine;
};

bool Unseen(kvx::Vector2 const &p)
{
  return p.Getx() == -5.0f && p.Gety() == -5.0f;
}

// The plain loop: each thread takes a block of rows of every camera and
// walks the mesh in order for it.
void PlainLoop(Rig &rig, unsigned threads)
{
  kvx::TriangleMesh const *mesh = rig.scene->GetScreen()->m_Mesh;
  float const *response = rig.sim->Response();
  float const eps = kvx::SimulatorEngine::m_Epsilon;
  auto const rows = [&](int camera, int r0, int r1)
  {
    Picture &out = *rig.mine[camera];
    int const w = out.GetWidth();
    int const h = out.GetHeight();
    std::memset(out.GetPixel(0, r0), 50, static_cast<size_t>(r1 - r0) * w * 3);
    kvx::Vector2 const *cam = rig.sim->Camera(camera)->GetDataPointer();
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
    {
      int v[3];
      mesh->GetTriangleVerticiesInArray(t, v);
      kvx::Vector2 c[3] = {cam[v[0]], cam[v[1]], cam[v[2]]};
      if (Unseen(c[0]) || Unseen(c[1]) || Unseen(c[2]))
      {
        continue;
      }
      float const lx = std::min({c[0].Getx(), c[1].Getx(), c[2].Getx()});
      float const hx = std::max({c[0].Getx(), c[1].Getx(), c[2].Getx()});
      float const ly = std::min({c[0].Gety(), c[1].Gety(), c[2].Gety()});
      float const hy = std::max({c[0].Gety(), c[1].Gety(), c[2].Gety()});
      int const x0 = static_cast<int>(std::clamp(std::ceil(lx - eps), 0.0f, float(w)));
      int const x1 = static_cast<int>(std::clamp(std::floor(hx + eps), -1.0f, w - 1.0f));
      int const y0 =
          std::max(r0, static_cast<int>(std::clamp(std::ceil(ly - eps), 0.0f, float(h))));
      int const y1 =
          std::min(r1 - 1, static_cast<int>(std::clamp(std::floor(hy + eps), -1.0f, h - 1.0f)));
      if (y0 > y1 || x0 > x1)
      {
        continue;
      }
      // Each projector's pixels of the corners, once per triangle.
      kvx::Vector2 q[3][3];
      bool shown[3];
      for (int k = 0; k < 3; ++k)
      {
        kvx::Vector2 const *p = rig.sim->Projector(k)->GetDataPointer();
        q[k][0] = p[v[0]];
        q[k][1] = p[v[1]];
        q[k][2] = p[v[2]];
        shown[k] = !Unseen(q[k][0]) && !Unseen(q[k][1]) && !Unseen(q[k][2]);
      }
      kvx::Triangle const triangle(&c[0], &c[1], &c[2]);
      kvx::Triangle::InsideTest const inside(triangle);
      for (int y = y0; y <= y1; ++y)
      {
        unsigned char *px = out.GetPixel(x0, y);
        for (int x = x0; x <= x1; ++x, px += 3)
        {
          float wt[3];
          if (!inside.Test(kvx::Vector2(float(x), float(y)), eps, wt))
          {
            continue;
          }
          px[0] = px[1] = px[2] = 0;
          for (int k = 0; k < 3; ++k)
          {
            if (!shown[k])
            {
              continue;
            }
            float const sx =
                wt[0] * q[k][0].Getx() + wt[1] * q[k][1].Getx() + wt[2] * q[k][2].Getx();
            float const sy =
                wt[0] * q[k][0].Gety() + wt[1] * q[k][1].Gety() + wt[2] * q[k][2].Gety();
            Picture const &pic = *rig.projectors[k]->m_Picture;
            int const pw = pic.GetWidth();
            int const ph = pic.GetHeight();
            float light[3] = {0, 0, 0};
            if (sx >= 0.0f && sy >= 0.0f && sx <= float(pw - 1) && sy <= float(ph - 1))
            {
              int const i = static_cast<int>(sx);
              int const j = static_cast<int>(sy);
              float const fx = sx - float(i);
              float const fy = sy - float(j);
              unsigned char const *a = pic.GetDataPointer() + (size_t(j) * pw + i) * 3;
              size_t const right = i < pw - 1 ? 3 : 0;
              size_t const down = j < ph - 1 ? size_t(pw) * 3 : 0;
              for (int ch = 0; ch < 3; ++ch)
              {
                float const p00 = response[a[ch]];
                float const p10 = response[a[right + ch]];
                float const p01 = response[a[down + ch]];
                float const p11 = response[a[right + down + ch]];
                float const top = p00 + (p10 - p00) * fx;
                float const bottom = p01 + (p11 - p01) * fx;
                light[ch] = top + (bottom - top) * fy;
              }
            }
            for (int ch = 0; ch < 3; ++ch)
            {
              float const sum = float(px[ch]) + light[ch];
              px[ch] = sum > 255.0f ? 255 : static_cast<unsigned char>(std::floor(sum + 0.5f));
            }
          }
        }
      }
    }
  };
  std::atomic<int> next{0};
  int const blocks = 2 * 64;
  auto const work = [&]()
  {
    for (int b = next++; b < blocks; b = next++)
    {
      int const camera = b / 64;
      int const h = rig.mine[camera]->GetHeight();
      int const r0 = h * (b % 64) / 64;
      int const r1 = h * (b % 64 + 1) / 64;
      rows(camera, r0, r1);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t)
  {
    pool.emplace_back(work);
  }
  work();
  for (std::thread &t : pool)
  {
    t.join();
  }
}

double Median(std::vector<double> v)
{
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

template <class F> double WallMs(F &&f)
{
  auto const t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void TakePictureOverPlainLoop(benchmark::State &state)
{
  Rig rig;
  // As many threads as the engine: the cores this process may run on.
  cpu_set_t set;
  CPU_ZERO(&set);
  unsigned const threads = sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0
                               ? static_cast<unsigned>(CPU_COUNT(&set))
                               : std::max(1u, std::thread::hardware_concurrency());
  // The first picture also finds which triangle draws each pixel; the
  // engine keeps that for the next ones.
  double const first = WallMs([&] { rig.sim->TakePicture(); });
  PlainLoop(rig, threads);
  for (int c = 0; c < 2; ++c)
  {
    Picture const &a = *rig.cameras[c]->m_Picture;
    Picture const &b = *rig.mine[c];
    if (std::memcmp(a.GetDataPointer(), b.GetDataPointer(),
                    static_cast<size_t>(a.GetNumTuple()) * 3) != 0)
    {
      state.SkipWithError("the plain loop's picture differs from the engine's");
      return;
    }
  }
  std::vector<double> engine;
  std::vector<double> plain;
  for (auto _ : state)
  {
    engine.push_back(WallMs([&] { rig.sim->TakePicture(); }));
    plain.push_back(WallMs([&] { PlainLoop(rig, threads); }));
  }
  state.counters["first_ms"] = first;
  state.counters["engine_ms"] = Median(engine);
  state.counters["plain_ms"] = Median(plain);
  state.counters["ratio"] = Median(engine) / Median(plain);
}
BENCHMARK(TakePictureOverPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A black picture with white discs on a grid of 15 x 11, as the spot
// captures of a calibration run show them.
kvx::SmartPointer<Picture> SpotGrid(int w, int h, int radius)
{
  auto p = Solid(w, h, 0);
  for (int j = 0; j < 11; ++j)
  {
    for (int i = 0; i < 15; ++i)
    {
      int const cx = (2 * i + 1) * w / 30;
      int const cy = (2 * j + 1) * h / 22;
      for (int y = cy - radius; y <= cy + radius; ++y)
      {
        for (int x = cx - radius; x <= cx + radius; ++x)
        {
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
          {
            std::fill_n(p->GetPixel(x, y), 3, 255);
          }
        }
      }
    }
  }
  return p;
}

// The nine captures of a calibration run with the shipped settings: each
// projector white with the others black, then each twice with spots. The
// counters are the median wall times of one capture of each kind and of
// the first picture an engine takes (its triangles found for every pixel).
void TakePictureOfTheRunsCaptures(benchmark::State &state)
{
  std::vector<double> first;
  std::vector<double> solid;
  std::vector<double> spots;
  for (auto _ : state)
  {
    Rig rig;
    for (int p = 0; p < 3; ++p)
    {
      rig.projectors[p]->SetPicture(Solid(1024, 768, 0));
    }
    first.push_back(WallMs([&] { rig.sim->TakePicture(); }));
    for (int p = 0; p < 3; ++p)
    {
      rig.projectors[p]->SetPicture(Solid(1024, 768, 255));
      solid.push_back(WallMs([&] { rig.sim->TakePicture(); }));
      rig.projectors[p]->SetPicture(Solid(1024, 768, 0));
    }
    for (int p = 0; p < 3; ++p)
    {
      for (int radius : {5, 8})
      {
        rig.projectors[p]->SetPicture(SpotGrid(1024, 768, radius));
        spots.push_back(WallMs([&] { rig.sim->TakePicture(); }));
      }
      rig.projectors[p]->SetPicture(Solid(1024, 768, 0));
    }
  }
  state.counters["first_ms"] = Median(first);
  state.counters["solid_ms"] = Median(solid);
  state.counters["spots_ms"] = Median(spots);
}
BENCHMARK(TakePictureOfTheRunsCaptures)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
} // namespace
