// The synthetic 24 MP camera scene the spot benchmarks share: a dark, noisy
// picture and a 40 x 25 spot grid of a projector seen at an angle with a
// little barrel distortion. The noise is the Windows rand() sequence, so
// every run sees the same pictures.
//
//   auto p = kvx::bench::Dark(3); uint32_t seed = 11; kvx::bench::DrawSpots(*p, seed);
#ifndef kvxBenchSpotScene_h
#define kvxBenchSpotScene_h

#include "kvxData2D.h"
#include "kvxSmartPointer.h"

#include <cstdint>

namespace kvx
{
namespace bench
{
using Picture = Data2D<unsigned char, 3>;

constexpr int Width = 6000;
constexpr int Height = 4000;
constexpr int GridX = 40;
constexpr int GridY = 25;

inline uint32_t Lcg(uint32_t &state)
{
  state = state * 214013u + 2531011u;
  return (state >> 16) & 0x7FFF;
}

// Black level 10..18 everywhere.
inline SmartPointer<Picture> Dark(uint32_t seed)
{
  auto p = MakeNew<Picture>();
  p->SetWidth(Width);
  p->SetHeight(Height);
  p->Allocate();
  unsigned char *d = p->GetDataPointer();
  for (int64_t i = 0; i < int64_t(Width) * Height * 3; ++i)
  {
    d[i] = (unsigned char)(10 + Lcg(seed) % 9);
  }
  return p;
}

// Camera position of grid point (u, v) in [0, 1]^2.
inline void Place(double u, double v, double &x, double &y)
{
  double const a = 2.0 * u - 1.0;
  double const b = 2.0 * v - 1.0;
  double const s = 1.0 - 0.04 * (a * a + b * b);
  double const w = 1.0 + 0.08 * a * s;
  x = 3000.0 + 2500.0 * a * s / w;
  y = 2000.0 + 1600.0 * b * s / w + 60.0 * a;
}

// Whether camera pixel (x, y) lies in the projector's lit quadrilateral, and
// where in it (u, v in [0, 1]).
inline bool InProjector(int x, int y, double &u, double &v)
{
  u = (x - 400.0) / 5200.0;
  v = (y - 300.0 - 0.02 * (x - 400.0)) / 3300.0;
  return u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0;
}

// The grid's spots, radius 15 (about 700 pixels), brightest at the centre.
inline void DrawSpots(Picture &p, uint32_t &seed)
{
  for (int j = 0; j < GridY; ++j)
  {
    for (int i = 0; i < GridX; ++i)
    {
      double cx = 0.0, cy = 0.0;
      Place(i / double(GridX - 1), j / double(GridY - 1), cx, cy);
      double const r = 15.0;
      for (int y = int(cy - r); y <= int(cy + r); ++y)
      {
        for (int x = int(cx - r); x <= int(cx + r); ++x)
        {
          double const d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
          if (d2 <= r * r)
          {
            unsigned char *px = p.GetPixel(x, y);
            int const level = 180 + int(60.0 * (1.0 - d2 / (r * r))) + int(Lcg(seed) % 5);
            px[0] = px[1] = px[2] = (unsigned char)level;
          }
        }
      }
    }
  }
}
} // namespace bench
} // namespace kvx

#endif
