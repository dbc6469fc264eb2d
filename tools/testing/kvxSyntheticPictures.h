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

#ifndef kvxSyntheticSpots_h
#define kvxSyntheticSpots_h

#include "kvxConnectedRegion.h"
#include "kvxImageConnectivity.h"
#include "kvxStack.h"

namespace kvx
{
namespace testing
{
// A projective tilt of the plane: (u, v) to the camera pixel of a grid
// point, with perspective shrinking towards the top right.
struct Tilt
{
  double a = 1.05, b = 0.12, c = 40.0, d = -0.08, e = 0.95, f = 50.0, g = 0.0009, h = 0.0006;
  Point operator()(double u, double v) const
  {
    double const w = g * u + h * v + 1.0;
    return {(a * u + b * v + c) / w, (d * u + e * v + f) / w};
  }
};

// The lit regions of a picture: pixels whose r + g + b reaches `threshold`,
// labelled 4-connected, with their brightness-weighted centres (in a new
// stack the caller deletes).
inline Stack<ConnectedRegion> *BrightRegions(Picture *p, int threshold)
{
  auto gray = MakeNew<Data2D<unsigned char, 1>>();
  gray->SetWidth(p->GetWidth());
  gray->SetHeight(p->GetHeight());
  gray->Allocate();
  int64_t const n = int64_t(p->GetWidth()) * p->GetHeight();
  for (int64_t i = 0; i < n; ++i)
  {
    unsigned char const *px = p->GetDataPointer() + 3 * i;
    int const sum = px[0] + px[1] + px[2];
    gray->GetDataPointer()[i] = sum >= threshold ? (unsigned char)(sum / 3) : 0;
  }
  using Labelling = ImageConnectivity<Data2D<unsigned char, 1>, PixelCompare<unsigned char, 1>>;
  auto l = MakeNew<Labelling>();
  l->SetInput(gray.Get());
  l->SetOutputImageSizeToInputImageSize();
  for (int64_t i = 0; i < n; ++i)
  {
    l->GetOutput()->GetDataPointer()[i] = gray->GetDataPointer()[i] ? 0 : 65535;
  }
  l->SetInitialize(false);
  l->SetThreshold(1 << 30);
  l->Update();
  auto *out = new Stack<ConnectedRegion>(64);
  Stack<ConnectedRegion> const *r = l->GetRegions();
  for (int i = 0; i < r->GetNumElements(); ++i)
  {
    out->Push((*r)[i]);
  }
  return out;
}

inline ConnectedRegion MakeRegion(float x, float y, unsigned size = 50, unsigned brightness = 200,
                                  unsigned short label = 0)
{
  ConnectedRegion r;
  r.Label = label;
  r.NumPixels = size;
  r.AverageIntensity = brightness;
  r.Center[0] = x;
  r.Center[1] = y;
  return r;
}
} // namespace testing
} // namespace kvx

#endif
