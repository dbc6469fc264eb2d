// Synthetic camera pictures for the tests of the bright-region and spot
// searches: a dark, noisy scene with lit convex shapes, blurred like a
// camera's optics. The noise comes from a fixed linear congruential
// sequence, so every picture is the same on every machine.
#ifndef kvxSyntheticPictures_h
#define kvxSyntheticPictures_h

#include "kvxData2D.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kvx
{
namespace testing
{
using Picture = Data2D<unsigned char, 3>;

class Noise
{
public:
  explicit Noise(uint32_t seed) : m_State(seed) {}
  // Uniform in [-amplitude, amplitude].
  int Next(int amplitude)
  {
    m_State = m_State * 214013u + 2531011u;
    int const r = int((m_State >> 16) & 0x7FFF);
    return amplitude == 0 ? 0 : r % (2 * amplitude + 1) - amplitude;
  }

private:
  uint32_t m_State;
};

struct Point
{
  double x;
  double y;
};

inline SmartPointer<Picture> MakePicture(int w, int h, int level, int noise, uint32_t seed = 1)
{
  auto p = MakeNew<Picture>();
  p->SetWidth(w);
  p->SetHeight(h);
  p->Allocate();
  Noise n(seed);
  unsigned char *d = p->GetDataPointer();
  for (int64_t i = 0; i < int64_t(w) * h * 3; ++i)
  {
    d[i] = (unsigned char)std::clamp(level + n.Next(noise), 0, 255);
  }
  return p;
}

// Pixel centres inside the convex polygon (corners in either turning
// order) get the colour plus noise.
inline void FillConvex(Picture *p, std::vector<Point> const &corners, int const colour[3],
                       int noise, uint32_t seed = 2)
{
  Noise n(seed);
  double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
  for (Point const &c : corners)
  {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  int const x0 = std::max(0, int(std::floor(minX)));
  int const x1 = std::min(p->GetWidth() - 1, int(std::ceil(maxX)));
  int const y0 = std::max(0, int(std::floor(minY)));
  int const y1 = std::min(p->GetHeight() - 1, int(std::ceil(maxY)));
  size_t const k = corners.size();
  for (int y = y0; y <= y1; ++y)
  {
    for (int x = x0; x <= x1; ++x)
    {
      int positive = 0, negative = 0;
      for (size_t i = 0; i < k; ++i)
      {
        Point const &a = corners[i];
        Point const &b = corners[(i + 1) % k];
        double const cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        positive += cross >= 0 ? 1 : 0;
        negative += cross <= 0 ? 1 : 0;
      }
      if (positive == int(k) || negative == int(k))
      {
        unsigned char *px = p->GetPixel(x, y);
        for (int c = 0; c < 3; ++c)
        {
          px[c] = (unsigned char)std::clamp(colour[c] + n.Next(noise), 0, 255);
        }
      }
    }
  }
}

inline void FillDisc(Picture *p, double cx, double cy, double r, int const colour[3], int noise,
                     uint32_t seed)
{
  Noise n(seed);
  for (int y = std::max(0, int(cy - r - 1)); y <= std::min(p->GetHeight() - 1, int(cy + r + 1));
       ++y)
  {
    for (int x = std::max(0, int(cx - r - 1)); x <= std::min(p->GetWidth() - 1, int(cx + r + 1));
         ++x)
    {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
      {
        unsigned char *px = p->GetPixel(x, y);
        for (int c = 0; c < 3; ++c)
        {
          px[c] = (unsigned char)std::clamp(colour[c] + n.Next(noise), 0, 255);
        }
      }
    }
  }
}

// A 3 x 3 box blur (the border rows and columns are kept).
inline void Blur(Picture *p)
{
  int const w = p->GetWidth();
  int const h = p->GetHeight();
  std::vector<unsigned char> copy(p->GetDataPointer(), p->GetDataPointer() + int64_t(w) * h * 3);
  for (int y = 1; y + 1 < h; ++y)
  {
    for (int x = 1; x + 1 < w; ++x)
    {
      for (int c = 0; c < 3; ++c)
      {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
        {
          for (int dx = -1; dx <= 1; ++dx)
          {
            sum += copy[(size_t(y + dy) * size_t(w) + size_t(x + dx)) * 3 + size_t(c)];
          }
        }
        p->GetPixel(x, y)[c] = (unsigned char)((sum + 4) / 9);
      }
    }
  }
}
} // namespace testing
} // namespace kvx

#endif
