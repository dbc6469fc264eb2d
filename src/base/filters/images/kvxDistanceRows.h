// Row steps of the chessboard distance transform behind kvx::DilateImage,
// on byte distances that saturate at 255: the forward sweep of a row (start
// values, the step from the row above, the scan to the right), the backward
// sweep (the step from the row below, the scan to the left) and the final
// ring numbering; for small distances, the in-row distances of a row and
// the rings from the rows around it. Each works 16 pixels at a time where SSE2 is there (every
// x86-64), pixel by pixel elsewhere, with the same result; the small-distance steps also 32 at
// a time where the processor has AVX2.
//
//   detail::ForwardRow(in, row, above, width, true, 11); detail::BackwardRow(row, below, width,
//   11);
#ifndef kvxDistanceRows_h
#define kvxDistanceRows_h

#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace kvx
{
namespace detail
{
inline unsigned char StepUp(unsigned char v)
{
  return v < 255 ? (unsigned char)(v + 1) : (unsigned char)255;
}

#if defined(__SSE2__)
inline __m128i Load(unsigned char const *p)
{
  return _mm_loadu_si128(reinterpret_cast<__m128i const *>(p));
}

inline void Store(unsigned char *p, __m128i v)
{
  _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}

// Every byte set to the last (lane 15) or the first (lane 0) byte of v.
inline __m128i BroadcastLast(__m128i v)
{
  __m128i const t = _mm_shufflehi_epi16(_mm_unpackhi_epi8(v, v), 0xFF);
  return _mm_shuffle_epi32(t, 0xFF);
}

inline __m128i BroadcastFirst(__m128i v)
{
  __m128i const t = _mm_shufflelo_epi16(_mm_unpacklo_epi8(v, v), 0x00);
  return _mm_shuffle_epi32(t, 0x00);
}
#endif

#if defined(__SSE2__)
// Doubling steps of an in-vector scan (shifts 1, 2, 4, 8) that carry every
// distance below `reach` across the 16 lanes.
inline int ScanSteps(int reach)
{
  return reach <= 2 ? 1 : reach <= 4 ? 2 : reach <= 8 ? 3 : 4;
}
#endif

// out = a where the input pixel is set (non-zero) == set, else b.
template <class T>
void StartRow(T const *in, unsigned char *out, int width, bool set, unsigned char a,
              unsigned char b)
{
  int x = 0;
#if defined(__SSE2__)
  if constexpr (std::is_same_v<T, unsigned char> || std::is_same_v<T, unsigned short>)
  {
    __m128i const zero = _mm_setzero_si128();
    __m128i const va = _mm_set1_epi8(char(a));
    __m128i const vb = _mm_set1_epi8(char(b));
    for (; x + 16 <= width; x += 16)
    {
      __m128i isZero;
      if constexpr (std::is_same_v<T, unsigned char>)
      {
        isZero = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const *>(in + x)), zero);
      }
      else
      {
        __m128i const lo =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<__m128i const *>(in + x)), zero);
        __m128i const hi =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<__m128i const *>(in + x + 8)), zero);
        isZero = _mm_packs_epi16(lo, hi);
      }
      // Lanes whose input is zero take a when the unset pixels grow.
      __m128i const takeA = set ? _mm_andnot_si128(isZero, _mm_set1_epi8(-1)) : isZero;
      Store(out + x, _mm_or_si128(_mm_and_si128(takeA, va), _mm_andnot_si128(takeA, vb)));
    }
  }
#endif
  for (; x < width; ++x)
  {
    out[x] = ((in[x] != 0) == set) ? a : b;
  }
}

// d[x] = min(d[x], d[x + 1] + 1), right to left: the last row's backward
// scan, which has no row below.
inline void ScanLeft(unsigned char *d, int width)
{
  for (int x = width - 2; x >= 0; --x)
  {
    d[x] = std::min(d[x], StepUp(d[x + 1]));
  }
}

#if defined(__SSE2__)
// The start values of 16 pixels: 0 where the input pixel is set (non-zero)
// == set, else `beyond`.
template <class T> __m128i StartVector(T const *in, bool set, __m128i beyond)
{
  __m128i const zero = _mm_setzero_si128();
  __m128i isZero;
  if constexpr (std::is_same_v<T, unsigned char>)
  {
    isZero = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const *>(in)), zero);
  }
  else
  {
    __m128i const lo =
        _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<__m128i const *>(in)), zero);
    __m128i const hi =
        _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<__m128i const *>(in + 8)), zero);
    isZero = _mm_packs_epi16(lo, hi);
  }
  // Unset inputs start at `beyond` when the set pixels grow, and the other
  // way round.
  return set ? _mm_and_si128(isZero, beyond) : _mm_andnot_si128(isZero, beyond);
}

// The scan to the right within 16 pixels: a prefix scan in doubling steps
// (lanes shifted in from outside hold 255, which never wins).
inline __m128i ScanLanesRight(__m128i v, int steps)
{
  __m128i const ones = _mm_set1_epi8(-1);
  v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_slli_si128(v, 1), _mm_srli_si128(ones, 15)),
                                    _mm_set1_epi8(1)));
  if (steps > 1)
  {
    v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_slli_si128(v, 2), _mm_srli_si128(ones, 14)),
                                      _mm_set1_epi8(2)));
  }
  if (steps > 2)
  {
    v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_slli_si128(v, 4), _mm_srli_si128(ones, 12)),
                                      _mm_set1_epi8(4)));
  }
  if (steps > 3)
  {
    v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_slli_si128(v, 8), _mm_srli_si128(ones, 8)),
                                      _mm_set1_epi8(8)));
  }
  return v;
}
#endif

// One row of the forward pass in one sweep: the start values, the step
// from the finished row above (null for the first row), then the scan to the right;
// every start value is at most `beyond`, and distances of `beyond` or
// more need not be exact (they stay at least `beyond`).
template <class T>
void ForwardRow(T const *in, unsigned char *d, unsigned char const *above, int width, bool set,
                unsigned char beyond)
{
  int const last = width - 1;
  auto start = [&](int x) { return ((in[x] != 0) == set) ? (unsigned char)0 : beyond; };
  auto fromAbove = [&](int x, unsigned char v)
  {
    if (!above)
    {
      return v;
    }
    unsigned char m = above[x];
    if (x > 0)
    {
      m = std::min(m, above[x - 1]);
    }
    if (x < last)
    {
      m = std::min(m, above[x + 1]);
    }
    return std::min(v, StepUp(m));
  };
  d[0] = fromAbove(0, start(0));
  int x = 1;
#if defined(__SSE2__)
  if constexpr (std::is_same_v<T, unsigned char> || std::is_same_v<T, unsigned short>)
  {
    int const steps = ScanSteps(beyond);
    __m128i const vbeyond = _mm_set1_epi8(char(beyond));
    __m128i const one = _mm_set1_epi8(1);
    __m128i const ramp = _mm_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    __m128i carry = _mm_set1_epi8(char(d[0]));
    for (; x + 16 <= last; x += 16)
    {
      __m128i v = StartVector(in + x, set, vbeyond);
      if (above)
      {
        __m128i const m =
            _mm_min_epu8(_mm_min_epu8(Load(above + x - 1), Load(above + x)), Load(above + x + 1));
        v = _mm_min_epu8(v, _mm_adds_epu8(m, one));
      }
      v = _mm_min_epu8(ScanLanesRight(v, steps), _mm_adds_epu8(carry, ramp));
      Store(d + x, v);
      carry = BroadcastLast(v);
    }
  }
#endif
  for (; x < width; ++x)
  {
    d[x] = std::min(fromAbove(x, start(x)), StepUp(d[x - 1]));
  }
}

#if defined(__SSE2__)
// The same to the left.
inline __m128i ScanLanesLeft(__m128i v, int steps)
{
  __m128i const ones = _mm_set1_epi8(-1);
  v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_srli_si128(v, 1), _mm_slli_si128(ones, 15)),
                                    _mm_set1_epi8(1)));
  if (steps > 1)
  {
    v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_srli_si128(v, 2), _mm_slli_si128(ones, 14)),
                                      _mm_set1_epi8(2)));
  }
  if (steps > 2)
  {
    v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_srli_si128(v, 4), _mm_slli_si128(ones, 12)),
                                      _mm_set1_epi8(4)));
  }
  if (steps > 3)
  {
    v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_srli_si128(v, 8), _mm_slli_si128(ones, 8)),
                                      _mm_set1_epi8(8)));
  }
  return v;
}
#endif

// One row of the backward pass in one sweep: the step from the finished
// row below, then the scan to the left; `reach` as `beyond` of ForwardRow.
inline void BackwardRow(unsigned char *d, unsigned char const *below, int width, int reach)
{
  (void)reach; // only the 16-pixel steps need it
  int const last = width - 1;
  auto fromBelow = [&](int x)
  {
    unsigned char m = below[x];
    if (x > 0)
    {
      m = std::min(m, below[x - 1]);
    }
    if (x < last)
    {
      m = std::min(m, below[x + 1]);
    }
    return std::min(d[x], StepUp(m));
  };
  d[last] = fromBelow(last);
  int x = last; // the pixels from x on are done
#if defined(__SSE2__)
  int const steps = ScanSteps(reach);
  __m128i const one = _mm_set1_epi8(1);
  __m128i const ramp = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  __m128i carry = _mm_set1_epi8(char(d[last]));
  for (; x - 16 >= 1; x -= 16)
  {
    unsigned char const *b = below + x - 16;
    __m128i const m = _mm_min_epu8(_mm_min_epu8(Load(b - 1), Load(b)), Load(b + 1));
    __m128i v = _mm_min_epu8(Load(d + x - 16), _mm_adds_epu8(m, one));
    v = _mm_min_epu8(ScanLanesLeft(v, steps), _mm_adds_epu8(carry, ramp));
    Store(d + x - 16, v);
    carry = BroadcastFirst(v);
  }
#endif
  for (--x; x >= 0; --x)
  {
    d[x] = std::min(fromBelow(x), StepUp(d[x + 1]));
  }
}

#if defined(__SSE2__)
// Ring numbers of 16 distances: 1 + distance up to `rings`, 0 beyond;
// inverted (0 <-> 1 of any ring) when `invert`.
inline __m128i RingsOf(__m128i v, __m128i rings, bool invert)
{
  __m128i const one = _mm_set1_epi8(1);
  __m128i const inside = _mm_cmpeq_epi8(_mm_min_epu8(v, rings), v);
  __m128i r = _mm_and_si128(inside, _mm_adds_epu8(v, one));
  if (invert)
  {
    r = _mm_and_si128(_mm_cmpeq_epi8(r, _mm_setzero_si128()), one);
  }
  return r;
}
#endif

inline unsigned char RingOf(unsigned char v, int rings, bool invert)
{
  unsigned char const r = v <= rings ? (unsigned char)(v + 1) : (unsigned char)0;
  return invert ? (unsigned char)(r == 0 ? 1 : 0) : r;
}

// The in-row chessboard distance of a row up to R from its start values
// (0 on the start set, R + 1 elsewhere, with R pixels of R + 1 on either
// side of the row): the least over j of max(j, the smaller of the start
// values j to the left and right).
template <int R> void InRowDistances(unsigned char const *start, unsigned char *d, int width)
{
  int x = 0;
#if defined(__SSE2__)
  for (; x + 16 <= width; x += 16)
  {
    __m128i v = Load(start + x);
    for (int j = 1; j <= R; ++j)
    {
      __m128i const m = _mm_min_epu8(Load(start + x - j), Load(start + x + j));
      v = _mm_min_epu8(v, _mm_max_epu8(m, _mm_set1_epi8(char(j))));
    }
    Store(d + x, v);
  }
#endif
  for (; x < width; ++x)
  {
    unsigned char v = start[x];
    for (int j = 1; j <= R; ++j)
    {
      v = std::min(v, std::max((unsigned char)j, std::min(start[x - j], start[x + j])));
    }
    d[x] = v;
  }
}

// The ring numbers of one row from the in-row distances of the 2R + 1 rows
// around it (rows[R] the row itself; a row outside the picture given as the
// row itself, which never wins): the distance is the least over k of
// max(k, the smaller of the rows k above and below).
template <int R>
void RingsFromRows(unsigned char const *const *rows, unsigned char *d, int width, bool invert)
{
  // Local copies: the stores to d may alias anything.
  unsigned char const *p[2 * R + 1];
  std::copy(rows, rows + 2 * R + 1, p);
  int x = 0;
#if defined(__SSE2__)
  __m128i const rings = _mm_set1_epi8(char(R));
  for (; x + 16 <= width; x += 16)
  {
    __m128i v = Load(p[R] + x);
    for (int k = 1; k <= R; ++k)
    {
      __m128i const m = _mm_min_epu8(Load(p[R - k] + x), Load(p[R + k] + x));
      v = _mm_min_epu8(v, _mm_max_epu8(m, _mm_set1_epi8(char(k))));
    }
    Store(d + x, RingsOf(v, rings, invert));
  }
#endif
  for (; x < width; ++x)
  {
    unsigned char v = p[R][x];
    for (int k = 1; k <= R; ++k)
    {
      v = std::min(v, std::max((unsigned char)k, std::min(p[R - k][x], p[R + k][x])));
    }
    d[x] = RingOf(v, R, invert);
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KVX_DISTANCE_ROWS_AVX2 1
// The small-distance steps 32 pixels at a time, for processors with AVX2
// (asked at run time: the build itself assumes SSE2 only); the pixels after
// the last full 32 go through the steps above, so every result is the same.
inline bool HasAvx2()
{
  static bool const has = __builtin_cpu_supports("avx2");
  return has;
}

template <class T>
__attribute__((target("avx2"))) void StartRowAvx2(T const *in, unsigned char *out, int width,
                                                  bool set, unsigned char a, unsigned char b)
{
  int x = 0;
  if constexpr (std::is_same_v<T, unsigned char>)
  {
    __m256i const zero = _mm256_setzero_si256();
    // Lanes whose input is zero take b when the set pixels grow, else a.
    __m256i const whenZero = _mm256_set1_epi8(char(set ? b : a));
    __m256i const whenSet = _mm256_set1_epi8(char(set ? a : b));
    for (; x + 32 <= width; x += 32)
    {
      __m256i const isZero =
          _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<__m256i const *>(in + x)), zero);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x),
                          _mm256_blendv_epi8(whenSet, whenZero, isZero));
    }
  }
  StartRow(in + x, out + x, width - x, set, a, b);
}

template <int R>
__attribute__((target("avx2"))) void InRowDistancesAvx2(unsigned char const *start,
                                                        unsigned char *d, int width)
{
  int x = 0;
  for (; x + 32 <= width; x += 32)
  {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<__m256i const *>(start + x));
    for (int j = 1; j <= R; ++j)
    {
      __m256i const m =
          _mm256_min_epu8(_mm256_loadu_si256(reinterpret_cast<__m256i const *>(start + x - j)),
                          _mm256_loadu_si256(reinterpret_cast<__m256i const *>(start + x + j)));
      v = _mm256_min_epu8(v, _mm256_max_epu8(m, _mm256_set1_epi8(char(j))));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x), v);
  }
  // The start values keep their R pixels of padding past the rest.
  InRowDistances<R>(start + x, d + x, width - x);
}

// Ring numbers of 32 distances: 1 + distance up to R, 0 beyond; inverted
// (0 <-> 1 of any ring) when `invert`. AtMostThree: no distance is above 3,
// so for R = 2 the number is 1 + distance where 4 wraps to 0.
template <int R, bool AtMostThree = false>
__attribute__((target("avx2"))) inline __m256i RingNumbersAvx2(__m256i const w, bool const invert)
{
  __m256i const one = _mm256_set1_epi8(1);
  __m256i r;
  if constexpr (R == 2 && AtMostThree)
  {
    r = _mm256_and_si256(_mm256_add_epi8(w, one), _mm256_set1_epi8(3));
  }
  else
  {
    __m256i const inside = _mm256_cmpeq_epi8(_mm256_min_epu8(w, _mm256_set1_epi8(char(R))), w);
    r = _mm256_and_si256(inside, _mm256_adds_epu8(w, one));
  }
  return invert ? _mm256_and_si256(_mm256_cmpeq_epi8(r, _mm256_setzero_si256()), one) : r;
}

template <int R>
__attribute__((target("avx2"))) void RingsFromRowsAvx2(unsigned char const *const *rows,
                                                       unsigned char *d, int width, bool invert)
{
  unsigned char const *p[2 * R + 1];
  std::copy(rows, rows + 2 * R + 1, p);
  int x = 0;
  for (; x + 32 <= width; x += 32)
  {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<__m256i const *>(p[R] + x));
    for (int k = 1; k <= R; ++k)
    {
      __m256i const m =
          _mm256_min_epu8(_mm256_loadu_si256(reinterpret_cast<__m256i const *>(p[R - k] + x)),
                          _mm256_loadu_si256(reinterpret_cast<__m256i const *>(p[R + k] + x)));
      v = _mm256_min_epu8(v, _mm256_max_epu8(m, _mm256_set1_epi8(char(k))));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x), RingNumbersAvx2<R>(v, invert));
  }
  if (x < width)
  {
    unsigned char const *rest[2 * R + 1];
    for (int k = 0; k <= 2 * R; ++k)
    {
      rest[k] = p[k] + x;
    }
    RingsFromRows<R>(rest, d + x, width - x, invert);
  }
}

__attribute__((target("avx2"))) inline __m256i LoadAvx2(unsigned char const *p)
{
  return _mm256_loadu_si256(reinterpret_cast<__m256i const *>(p));
}

// InRowDistancesAvx2 of a new row into d and, with `out`, RingsFromRowsAvx2
// of the row that row completes (rows[2R] is d) in one sweep: the new
// row's distances go on from the registers they are made in.
template <int R>
__attribute__((target("avx2"))) void InRowAndRingsAvx2(unsigned char const *start, unsigned char *d,
                                                       unsigned char const *const *rows,
                                                       unsigned char *out, int width, bool invert)
{
  if (!out)
  {
    InRowDistancesAvx2<R>(start, d, width);
    return;
  }
  unsigned char const *p[2 * R + 1];
  std::copy(rows, rows + 2 * R + 1, p);
  int x = 0;
  for (; x + 32 <= width; x += 32)
  {
    __m256i v = LoadAvx2(start + x);
    for (int j = 1; j <= R; ++j)
    {
      __m256i const m = _mm256_min_epu8(LoadAvx2(start + x - j), LoadAvx2(start + x + j));
      v = _mm256_min_epu8(v, _mm256_max_epu8(m, _mm256_set1_epi8(char(j))));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x), v);
    __m256i w = LoadAvx2(p[R] + x);
    for (int k = 1; k <= R; ++k)
    {
      __m256i const below = k == R ? v : LoadAvx2(p[R + k] + x);
      __m256i const m = _mm256_min_epu8(LoadAvx2(p[R - k] + x), below);
      w = _mm256_min_epu8(w, _mm256_max_epu8(m, _mm256_set1_epi8(char(k))));
    }
    // With R = 2 the distances here are at most 3.
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), RingNumbersAvx2<R, true>(w, invert));
  }
  if (x < width)
  {
    InRowDistances<R>(start + x, d + x, width - x);
    unsigned char const *rest[2 * R + 1];
    for (int k = 0; k <= 2 * R; ++k)
    {
      rest[k] = p[k] + x;
    }
    RingsFromRows<R>(rest, out + x, width - x, invert);
  }
}
#endif

// Distances become ring numbers: 1 + distance up to `rings`, 0 beyond;
// inverted (0 <-> 1 of any ring) when `invert`.
inline void NumberRings(unsigned char *d, int width, int rings, bool invert)
{
  int x = 0;
#if defined(__SSE2__)
  __m128i const limit = _mm_set1_epi8(char(rings));
  for (; x + 16 <= width; x += 16)
  {
    Store(d + x, RingsOf(Load(d + x), limit, invert));
  }
#endif
  for (; x < width; ++x)
  {
    d[x] = RingOf(d[x], rings, invert);
  }
}
} // namespace detail
} // namespace kvx

#endif
