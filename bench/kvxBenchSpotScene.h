// The synthetic 24 MP camera scene the spot benchmarks share: a dark, noisy
// picture and a 40 x 25 spot grid of a projector seen at an angle with a
// little barrel distortion. The noise is the Windows rand() sequence, so
// every run sees the same pictures. LitPixels is the fast spot pass's first
// step: the lit pixels as grey values and the labelling's exclusions.
//
//   auto p = kvx::bench::Dark(3); uint32_t seed = 11; kvx::bench::DrawSpots(*p, seed);
#ifndef kvxBenchSpotScene_h
#define kvxBenchSpotScene_h

#include "kvxData2D.h"
#include "kvxSmartPointer.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// The spot picture's lit pixels (r + g + b of 300 or more) as grey values
// (the sum / 3), the rest 0 and excluded (65535) from the labelling.
inline void LitPixels(unsigned char const *__restrict c, unsigned char *__restrict g,
                      unsigned short *__restrict l, int64_t n)
{
  int64_t i = 0;
#if defined(__SSE2__)
  // Sixteen pixels a step: the three channels apart by byte unpacking
  // (each round is a perfect shuffle of the 48 bytes), summed in 16 bits;
  // sum / 3 is (sum * 21846) >> 16 for every sum up to 765.
  __m128i const zero = _mm_setzero_si128();
  __m128i const lit = _mm_set1_epi16(299);
  __m128i const third = _mm_set1_epi16(21846);
  auto high = [](__m128i v) { return _mm_unpackhi_epi64(v, v); };
  auto sumsOf = [&](__m128i a, __m128i b, __m128i d, auto unpack)
  { return _mm_add_epi16(_mm_add_epi16(unpack(a, zero), unpack(b, zero)), unpack(d, zero)); };
  for (; i + 16 <= n; i += 16, c += 48)
  {
    __m128i const t00 = _mm_loadu_si128(reinterpret_cast<__m128i const *>(c));
    __m128i const t01 = _mm_loadu_si128(reinterpret_cast<__m128i const *>(c + 16));
    __m128i const t02 = _mm_loadu_si128(reinterpret_cast<__m128i const *>(c + 32));
    __m128i const t10 = _mm_unpacklo_epi8(t00, high(t01));
    __m128i const t11 = _mm_unpacklo_epi8(high(t00), t02);
    __m128i const t12 = _mm_unpacklo_epi8(t01, high(t02));
    __m128i const t20 = _mm_unpacklo_epi8(t10, high(t11));
    __m128i const t21 = _mm_unpacklo_epi8(high(t10), t12);
    __m128i const t22 = _mm_unpacklo_epi8(t11, high(t12));
    __m128i const t30 = _mm_unpacklo_epi8(t20, high(t21));
    __m128i const t31 = _mm_unpacklo_epi8(high(t20), t22);
    __m128i const t32 = _mm_unpacklo_epi8(t21, high(t22));
    __m128i const c0 = _mm_unpacklo_epi8(t30, high(t31));
    __m128i const c1 = _mm_unpacklo_epi8(high(t30), t32);
    __m128i const c2 = _mm_unpacklo_epi8(t31, high(t32));
    __m128i const lo =
        sumsOf(c0, c1, c2, [](__m128i a, __m128i z) { return _mm_unpacklo_epi8(a, z); });
    __m128i const hi =
        sumsOf(c0, c1, c2, [](__m128i a, __m128i z) { return _mm_unpackhi_epi8(a, z); });
    __m128i const litLo = _mm_cmpgt_epi16(lo, lit);
    __m128i const litHi = _mm_cmpgt_epi16(hi, lit);
    __m128i const grayLo = _mm_and_si128(_mm_mulhi_epu16(lo, third), litLo);
    __m128i const grayHi = _mm_and_si128(_mm_mulhi_epu16(hi, third), litHi);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(g + i), _mm_packus_epi16(grayLo, grayHi));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(l + i),
                     _mm_andnot_si128(litLo, _mm_set1_epi16(-1)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(l + i + 8),
                     _mm_andnot_si128(litHi, _mm_set1_epi16(-1)));
  }
#endif
  for (int64_t k = 0; k < n - i; ++k)
  {
    int const sum = c[3 * k] + c[3 * k + 1] + c[3 * k + 2];
    g[i + k] = sum >= 300 ? (unsigned char)(sum / 3) : 0;
    l[i + k] = sum >= 300 ? 0 : 65535;
  }
}

} // namespace bench
} // namespace kvx

#endif
