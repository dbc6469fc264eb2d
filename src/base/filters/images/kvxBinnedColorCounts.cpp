#include "kvxBinnedColorCounts.h"

#include "kvxParallelFor.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace kvx
{
namespace detail
{
namespace
{
constexpr int NumBins = BinnedColorCounts::NumBins;
constexpr int Bounds = NumBins - 1; // bin k >= 1 starts at k * size
// Bands are cheap: many more than threads, dealt out one at a time, keep
// every thread busy until the end when some are slowed by other work.
constexpr size_t MaxBands = 64;
constexpr size_t BandsPerThread = 8;

using Sizes = BinnedColorCounts::Sizes;
using Tally = BinnedColorCounts::Tally;

Sizes SizesOf(std::array<int, 4> const &maxima)
{
  Sizes s{};
  for (size_t q = 0; q < 4; ++q)
  {
    s[q] = maxima[q] / NumBins + 1;
  }
  return s;
}

#if defined(__x86_64__) || defined(__i386__)
// For every bin size of the sums (765 / 20 + 1 at most) a multiplier and
// shift with s / size = mulhi(64 s, multiplier) >> shift for every sum s,
// checked for every sum; shift -1 where there is none.
struct SumDivisions
{
  static constexpr int Sizes = 766 / NumBins + 2;
  uint16_t Multiplier[Sizes] = {};
  int Shift[Sizes] = {};

  SumDivisions()
  {
    for (int size = 1; size < Sizes; ++size)
    {
      Shift[size] = -1;
      for (int shift = 0; shift < 16 && Shift[size] < 0; ++shift)
      {
        int64_t const m = ((int64_t(1) << (10 + shift)) + size - 1) / size;
        if (m > 65535)
        {
          break;
        }
        bool exact = true;
        for (int s = 0; s < 766 && exact; ++s)
        {
          exact = ((uint32_t(64 * s) * uint32_t(m)) >> 16 >> shift) == uint32_t(s / size);
        }
        if (exact)
        {
          Multiplier[size] = uint16_t(m);
          Shift[size] = shift;
        }
      }
    }
  }
};
#endif

// What one pass counts with: the bin of every value, and for the vector
// code the bounds as byte lanes.
struct Plan
{
  Sizes BinSizes{};
  unsigned char ChannelBin[3][256];
  unsigned char SumBin[766];
  bool Vectors = false;
#if defined(__x86_64__) || defined(__i386__)
  // 32 pixels are 96 bytes, three vectors: lane j of vector r holds channel
  // (32 r + j) % 3. Bounds b - 1 with the sign bit flipped, for signed
  // compares of the flipped bytes: x >= b.
  alignas(32) unsigned char ChannelBound[3][Bounds][32];
  alignas(32) unsigned char ChannelLanes[3][3][32]; // [vector][channel]
  alignas(32) unsigned char SumBound[Bounds][32];   // bins, unflipped
  // The bin of a sum s: mulhi(64 s, Multiplier) >> Shift, checked for every
  // sum; without one the sums are binned by the plain code.
  uint16_t Multiplier = 0;
  int Shift = 0;
  // The bin of a channel value x: mulhi(x, multiplier), the multipliers of
  // the 16-bit lanes unpacked from the low and high bytes of each 128-bit
  // half of vector r. Only for bins of 2 values or more.
  alignas(32) uint16_t ChannelMultipliers[3][2][16];
  bool Lookups = false;
#endif

  explicit Plan(Sizes const &sizes, bool vectors) : BinSizes(sizes)
  {
    // Made afresh each pass: without divisions.
    for (int c = 0; c < 3; ++c)
    {
      FillBins(ChannelBin[c], 256, sizes[size_t(c)]);
    }
    FillBins(SumBin, 766, sizes[3]);
#if defined(__x86_64__) || defined(__i386__)
    unsigned char bounds[3][Bounds];
    for (int c = 0; c < 3; ++c)
    {
      for (int k = 0; k < Bounds; ++k)
      {
        bounds[c][k] = (unsigned char)(std::min((k + 1) * sizes[size_t(c)] - 1, 255) ^ 0x80);
      }
    }
    for (int r = 0; r < 3; ++r)
    {
      for (int j = 0; j < 32; ++j)
      {
        int const c = (32 * r + j) % 3;
        for (int k = 0; k < Bounds; ++k)
        {
          ChannelBound[r][k][j] = bounds[c][k];
        }
        for (int d = 0; d < 3; ++d)
        {
          ChannelLanes[r][d][j] = d == c ? 0xFF : 0;
        }
      }
    }
    for (int k = 0; k < Bounds; ++k)
    {
      std::memset(SumBound[k], k, 32);
    }
    Vectors = vectors && FindMultiplier(sizes[3]);
    Lookups = Vectors && FindChannelMultipliers();
#else
    (void)vectors;
#endif
  }

  // bins[v] = min(v / size, Bounds) for v in [0, n).
  static void FillBins(unsigned char *bins, int n, int size)
  {
    int bin = 0;
    for (int v = 0, next = size; v < n; ++v)
    {
      if (v == next)
      {
        bin = std::min(bin + 1, Bounds);
        next += size;
      }
      bins[v] = (unsigned char)bin;
    }
  }

#if defined(__x86_64__) || defined(__i386__)
  bool FindChannelMultipliers()
  {
    uint16_t m[3];
    for (int c = 0; c < 3; ++c)
    {
      int const size = BinSizes[size_t(c)];
      if (size < 2)
      {
        return false;
      }
      m[c] = uint16_t((65536 + size - 1) / size);
      for (uint32_t x = 0, q = 0, next = uint32_t(size); x < 256; ++x)
      {
        q += x == next ? 1 : 0;
        next += x == next ? uint32_t(size) : 0;
        if (((x * m[c]) >> 16) != q) // q = x / size
        {
          return false;
        }
      }
    }
    for (int r = 0; r < 3; ++r)
    {
      for (int i = 0; i < 16; ++i)
      {
        int const low = i < 8 ? i : 8 + i; // unpacklo: bytes 0..7, 16..23
        ChannelMultipliers[r][0][i] = m[(32 * r + low) % 3];
        ChannelMultipliers[r][1][i] = m[(32 * r + low + 8) % 3];
      }
    }
    return true;
  }

  bool FindMultiplier(int size)
  {
    static SumDivisions const divisions;
    if (size < 1 || size >= SumDivisions::Sizes || divisions.Shift[size] < 0)
    {
      return false;
    }
    Multiplier = divisions.Multiplier[size];
    Shift = divisions.Shift[size];
    return true;
  }
#endif
};

void CountPlain(Plan const &plan, unsigned char const *p, int64_t count, Tally &t)
{
  uint64_t *bins0 = t.Bins[0].data();
  uint64_t *bins1 = t.Bins[1].data();
  uint64_t *bins2 = t.Bins[2].data();
  uint64_t *sums = t.Bins[3].data();
  int m0 = t.Maxima[0], m1 = t.Maxima[1], m2 = t.Maxima[2], ms = t.Maxima[3];
  for (int64_t i = 0; i < count; ++i, p += 3)
  {
    int const s = p[0] + p[1] + p[2];
    ++bins0[plan.ChannelBin[0][p[0]]];
    ++bins1[plan.ChannelBin[1][p[1]]];
    ++bins2[plan.ChannelBin[2][p[2]]];
    ++sums[plan.SumBin[s]];
    m0 = std::max<int>(m0, p[0]);
    m1 = std::max<int>(m1, p[1]);
    m2 = std::max<int>(m2, p[2]);
    ms = std::max(ms, s);
  }
  t.Maxima = {m0, m1, m2, ms};
}

#if defined(__x86_64__) || defined(__i386__)
// What the vector code of one band has counted: for every bound, the
// pixels at or past it, per channel, per vector of a block (the lanes of a
// vector hold all three channels) and per 64-bit quarter.
struct Wide
{
  alignas(32) uint64_t Sum[Bounds][4] = {};
  alignas(32) uint64_t Channel[3][Bounds][3][4] = {}; // [vector][bound][channel]
  alignas(32) unsigned char ChannelMax[3][32];        // flipped
  alignas(32) uint16_t SumMax[16] = {};               // 64 s
  int64_t Pixels = 0;
  // The byte counters of CountLookups, [channels 0..2 by vector, sums]
  // [bound], and how many rounds they hold.
  alignas(32) unsigned char Counters[4][NumBins][32] = {};
  int Rounds = 0;

  Wide() { std::memset(ChannelMax, 0x80, sizeof ChannelMax); }
};

// Blocks a chunk counts before its byte counters could overflow; its pixels
// and bins stay in the first-level cache for the passes over it.
constexpr int64_t ChunkBlocks = 128;

// Byte counters of G bounds over `blocks` vectors `stride` bytes apart:
// every lane at or past a bound (x > bound - 1) adds one.
template <int G, bool Flip, bool Max>
__attribute__((target("avx2"))) inline void Cumulate(unsigned char const *src, size_t stride,
                                                     int64_t blocks, unsigned char const *bounds,
                                                     __m256i *counters, __m256i &max)
{
  __m256i a[G];
#pragma GCC unroll 16
  for (int g = 0; g < G; ++g)
  {
    a[g] = _mm256_setzero_si256();
  }
  __m256i const flip = _mm256_set1_epi8(char(0x80));
  __m256i m = max;
  for (int64_t b = 0; b < blocks; ++b)
  {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<__m256i const *>(src + size_t(b) * stride));
    if constexpr (Flip)
    {
      x = _mm256_xor_si256(x, flip);
    }
    if constexpr (Max)
    {
      m = _mm256_max_epi8(m, x);
    }
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g)
    {
      __m256i const t = _mm256_load_si256(reinterpret_cast<__m256i const *>(bounds + 32 * g));
      a[g] = _mm256_sub_epi8(a[g], _mm256_cmpgt_epi8(x, t));
    }
  }
#pragma GCC unroll 16
  for (int g = 0; g < G; ++g)
  {
    counters[g] = a[g];
  }
  max = m;
}

__attribute__((target("avx2"))) inline void AddSad(uint64_t *to, __m256i bytes)
{
  __m256i const s = _mm256_sad_epu8(bytes, _mm256_setzero_si256());
  __m256i *at = reinterpret_cast<__m256i *>(to);
  _mm256_store_si256(at, _mm256_add_epi64(_mm256_load_si256(at), s));
}

// The bounds in groups that keep their counters in registers.
constexpr int Groups[3][2] = {{0, 7}, {7, 6}, {13, 6}};

template <int G>
__attribute__((target("avx2"))) void SumGroup(Plan const &plan, unsigned char const *bins,
                                              int64_t blocks, int first, Wide &w)
{
  __m256i c[G];
  __m256i unused = _mm256_setzero_si256();
  Cumulate<G, false, false>(bins, 32, blocks, plan.SumBound[first], c, unused);
#pragma GCC unroll 16
  for (int g = 0; g < G; ++g)
  {
    AddSad(w.Sum[first + g], c[g]);
  }
}

template <int G>
__attribute__((target("avx2"))) void ChannelGroup(Plan const &plan, unsigned char const *p,
                                                  int64_t blocks, int r, int first, Wide &w,
                                                  __m256i &max)
{
  __m256i c[G];
  if (first == 0)
  {
    Cumulate<G, true, true>(p + 32 * r, 96, blocks, plan.ChannelBound[r][first], c, max);
  }
  else
  {
    Cumulate<G, true, false>(p + 32 * r, 96, blocks, plan.ChannelBound[r][first], c, max);
  }
#pragma GCC unroll 16
  for (int g = 0; g < G; ++g)
  {
#pragma GCC unroll 16
    for (int d = 0; d < 3; ++d)
    {
      __m256i const lanes =
          _mm256_load_si256(reinterpret_cast<__m256i const *>(plan.ChannelLanes[r][d]));
      AddSad(w.Channel[r][first + g][d], _mm256_and_si256(c[g], lanes));
    }
  }
}

// The sums c0 + c1 + c2 of a block of 32 pixels, binned: four pixels of
// each 128-bit half go into 4-byte slots, and maddubs and madd then give
// 64 (c0 + c1 + c2), 8 pixels a vector. The order of the pixels in the
// block does not matter to counts.
struct SumBinner
{
  __m256i Slots, Ones, Scale, Multiplier;
  __m128i Shift;

  __attribute__((target("avx2"))) explicit SumBinner(Plan const &plan)
      : Slots(_mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3,
                               4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)),
        Ones(_mm256_set1_epi8(1)), Scale(_mm256_set1_epi16(64)),
        Multiplier(_mm256_set1_epi16(short(plan.Multiplier))), Shift(_mm_cvtsi32_si128(plan.Shift))
  {
  }

  // The 32 sums' bins; sumMax takes the larger of itself and each sum.
  __attribute__((target("avx2"), always_inline)) inline __m256i Bins(unsigned char const *at,
                                                                     __m256i &sumMax) const
  {
    __m256i s[4];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j)
    {
      __m256i const v = _mm256_loadu2_m128i(reinterpret_cast<__m128i const *>(at + 24 * j + 12),
                                            reinterpret_cast<__m128i const *>(at + 24 * j));
      __m256i const pairs = _mm256_maddubs_epi16(_mm256_shuffle_epi8(v, Slots), Ones);
      s[j] = _mm256_madd_epi16(pairs, Scale);
    }
    __m256i const lo = _mm256_packus_epi32(s[0], s[1]);
    __m256i const hi = _mm256_packus_epi32(s[2], s[3]);
    sumMax = _mm256_max_epu16(sumMax, _mm256_max_epu16(lo, hi));
    __m256i const binLo = _mm256_srl_epi16(_mm256_mulhi_epu16(lo, Multiplier), Shift);
    __m256i const binHi = _mm256_srl_epi16(_mm256_mulhi_epu16(hi, Multiplier), Shift);
    return _mm256_packus_epi16(binLo, binHi);
  }
};

// `blocks` blocks of 32 pixels; 4 bytes past the last must be readable. The
// channels are compared byte by byte with every bound: for bins of one value
// (a channel's maximum below 20), which the multiplies of CountLookups do
// not give.
__attribute__((target("avx2"))) void CountVectors(Plan const &plan, unsigned char const *p,
                                                  int64_t blocks, Wide &w)
{
  alignas(32) unsigned char bins[ChunkBlocks * 32];
  SumBinner const sums(plan);
  __m256i sumMax = _mm256_load_si256(reinterpret_cast<__m256i const *>(w.SumMax));
  __m256i channelMax[3];
  for (int r = 0; r < 3; ++r)
  {
    channelMax[r] = _mm256_load_si256(reinterpret_cast<__m256i const *>(w.ChannelMax[r]));
  }
  for (int64_t done = 0; done < blocks;)
  {
    int64_t const chunk = std::min(ChunkBlocks, blocks - done);
    unsigned char const *q = p + 96 * done;
    for (int64_t b = 0; b < chunk; ++b)
    {
      unsigned char const *at = q + 96 * b;
      _mm256_store_si256(reinterpret_cast<__m256i *>(bins + 32 * b), sums.Bins(at, sumMax));
    }
    SumGroup<Groups[0][1]>(plan, bins, chunk, Groups[0][0], w);
    SumGroup<Groups[1][1]>(plan, bins, chunk, Groups[1][0], w);
    SumGroup<Groups[2][1]>(plan, bins, chunk, Groups[2][0], w);
    for (int r = 0; r < 3; ++r)
    {
      ChannelGroup<Groups[0][1]>(plan, q, chunk, r, Groups[0][0], w, channelMax[r]);
      ChannelGroup<Groups[1][1]>(plan, q, chunk, r, Groups[1][0], w, channelMax[r]);
      ChannelGroup<Groups[2][1]>(plan, q, chunk, r, Groups[2][0], w, channelMax[r]);
    }
    done += chunk;
  }
  _mm256_store_si256(reinterpret_cast<__m256i *>(w.SumMax), sumMax);
  for (int r = 0; r < 3; ++r)
  {
    _mm256_store_si256(reinterpret_cast<__m256i *>(w.ChannelMax[r]), channelMax[r]);
  }
  w.Pixels += 32 * blocks;
}

// Counts of bins 0..19 by table lookups: a byte lookup gives for two bounds
// whether a bin is at or past them, one in each half of the byte; 15 blocks
// fill such a counter, 17 of those a byte counter.
constexpr int Round = 15;
constexpr int Ahead = 96 * Round * 2; // bytes prefetched ahead
constexpr int Rounds = 17;

// Table j: bit 0 for index >= 2j + 1, bit 4 for index >= 2j + 2.
struct Thermometers
{
  unsigned char Table[5][32];

  constexpr Thermometers() : Table()
  {
    for (int j = 0; j < 5; ++j)
    {
      for (int i = 0; i < 32; ++i)
      {
        int const index = i % 16;
        Table[j][i] = (unsigned char)((index >= 2 * j + 1 ? 1 : 0) + (index >= 2 * j + 2 ? 16 : 0));
      }
    }
  }
};
constexpr Thermometers Lookup;

// Bounds 1..10 (index min(bin, 15)) or, Upper, 11..20 (index bin - 10,
// saturated) of `blocks` vectors of bins 128 bytes apart, added to the byte
// counters of those bounds.
template <bool Upper>
__attribute__((target("avx2"), noinline)) void CountHalves(unsigned char const *bins, int blocks,
                                                           unsigned char (*counters)[32])
{
  __m256i t[5], a[5];
#pragma GCC unroll 8
  for (int j = 0; j < 5; ++j)
  {
    t[j] = _mm256_loadu_si256(reinterpret_cast<__m256i const *>(Lookup.Table[j]));
    a[j] = _mm256_setzero_si256();
  }
  __m256i const fifteen = _mm256_set1_epi8(15);
  __m256i const ten = _mm256_set1_epi8(10);
  for (int b = 0; b < blocks; ++b)
  {
    __m256i const v = _mm256_load_si256(reinterpret_cast<__m256i const *>(bins + 128 * b));
    __m256i const index = Upper ? _mm256_subs_epu8(v, ten) : _mm256_min_epu8(v, fifteen);
#pragma GCC unroll 8
    for (int j = 0; j < 5; ++j)
    {
      a[j] = _mm256_add_epi8(a[j], _mm256_shuffle_epi8(t[j], index));
    }
  }
  __m256i const low = _mm256_set1_epi8(15);
#pragma GCC unroll 8
  for (int j = 0; j < 5; ++j)
  {
    __m256i *lo = reinterpret_cast<__m256i *>(counters[2 * j]);
    __m256i *hi = reinterpret_cast<__m256i *>(counters[2 * j + 1]);
    _mm256_store_si256(lo, _mm256_add_epi8(_mm256_load_si256(lo), _mm256_and_si256(a[j], low)));
    _mm256_store_si256(hi, _mm256_add_epi8(_mm256_load_si256(hi),
                                           _mm256_and_si256(_mm256_srli_epi16(a[j], 4), low)));
  }
}

// Adds the byte counters of CountLookups to the counts and clears them.
__attribute__((target("avx2"))) void FlushCounters(Plan const &plan, Wide &w)
{
  for (int k = 0; k < Bounds; ++k)
  {
    AddSad(w.Sum[k], _mm256_load_si256(reinterpret_cast<__m256i const *>(w.Counters[3][k])));
    for (int r = 0; r < 3; ++r)
    {
      __m256i const c = _mm256_load_si256(reinterpret_cast<__m256i const *>(w.Counters[r][k]));
#pragma GCC unroll 4
      for (int d = 0; d < 3; ++d)
      {
        __m256i const lanes =
            _mm256_load_si256(reinterpret_cast<__m256i const *>(plan.ChannelLanes[r][d]));
        AddSad(w.Channel[r][k][d], _mm256_and_si256(c, lanes));
      }
    }
  }
  std::memset(w.Counters, 0, sizeof w.Counters);
  w.Rounds = 0;
}

// As CountVectors, the bins of the channels computed and counted by table
// lookups as those of the sums; needs plan.Lookups.
__attribute__((target("avx2"))) void CountLookups(Plan const &plan, unsigned char const *p,
                                                  int64_t blocks, Wide &w)
{
  alignas(32) unsigned char bins[Round][4][32]; // channels 0..2 by vector, sums
  unsigned char(*counters)[NumBins][32] = w.Counters;
  SumBinner const sums(plan);
  __m256i const zero = _mm256_setzero_si256();
  __m256i sumMax = _mm256_load_si256(reinterpret_cast<__m256i const *>(w.SumMax));
  __m256i channelMax[3];
  __m256i channelMultiplier[3][2];
  __m256i const flip = _mm256_set1_epi8(char(0x80));
  for (int r = 0; r < 3; ++r)
  {
    channelMax[r] = _mm256_xor_si256(
        _mm256_load_si256(reinterpret_cast<__m256i const *>(w.ChannelMax[r])), flip);
    for (int h = 0; h < 2; ++h)
    {
      channelMultiplier[r][h] =
          _mm256_load_si256(reinterpret_cast<__m256i const *>(plan.ChannelMultipliers[r][h]));
    }
  }
  for (int64_t done = 0; done < blocks;)
  {
    int const chunk = int(std::min<int64_t>(Round, blocks - done));
    unsigned char const *q = p + 96 * done;
    for (int b = 0; b < chunk; ++b)
    {
      unsigned char const *at = q + 96 * b;
      // The hardware does not see the stream far enough ahead between the
      // bursts of loads.
      _mm_prefetch(reinterpret_cast<char const *>(at + Ahead), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<char const *>(at + Ahead + 64), _MM_HINT_T0);
      _mm256_store_si256(reinterpret_cast<__m256i *>(bins[b][3]), sums.Bins(at, sumMax));
#pragma GCC unroll 4
      for (int r = 0; r < 3; ++r)
      {
        __m256i const x = _mm256_loadu_si256(reinterpret_cast<__m256i const *>(at + 32 * r));
        channelMax[r] = _mm256_max_epu8(channelMax[r], x);
        __m256i const l =
            _mm256_mulhi_epu16(_mm256_unpacklo_epi8(x, zero), channelMultiplier[r][0]);
        __m256i const h =
            _mm256_mulhi_epu16(_mm256_unpackhi_epi8(x, zero), channelMultiplier[r][1]);
        _mm256_store_si256(reinterpret_cast<__m256i *>(bins[b][r]), _mm256_packus_epi16(l, h));
      }
    }
    for (int t = 0; t < 4; ++t)
    {
      CountHalves<false>(bins[0][t], chunk, counters[t]);
      CountHalves<true>(bins[0][t], chunk, counters[t] + 10);
    }
    done += chunk;
    if (++w.Rounds == Rounds)
    {
      FlushCounters(plan, w);
    }
  }
  _mm256_store_si256(reinterpret_cast<__m256i *>(w.SumMax), sumMax);
  for (int r = 0; r < 3; ++r)
  {
    _mm256_store_si256(reinterpret_cast<__m256i *>(w.ChannelMax[r]),
                       _mm256_xor_si256(channelMax[r], flip));
  }
  w.Pixels += 32 * blocks;
}

// The bins and maxima of what the vector code counted, added to t.
void AddWide(Wide const &w, Tally &t)
{
  if (w.Pixels == 0)
  {
    return;
  }
  for (size_t q = 0; q < 4; ++q)
  {
    uint64_t atOrPast[NumBins + 1] = {};
    atOrPast[0] = uint64_t(w.Pixels);
    for (int k = 0; k < Bounds; ++k)
    {
      uint64_t n = 0;
      for (int i = 0; i < 4; ++i)
      {
        if (q == 3)
        {
          n += w.Sum[k][i];
        }
        else
        {
          for (int r = 0; r < 3; ++r)
          {
            n += w.Channel[r][k][q][i];
          }
        }
      }
      atOrPast[k + 1] = n;
    }
    for (int k = 0; k < NumBins; ++k)
    {
      t.Bins[q][size_t(k)] += atOrPast[k] - atOrPast[k + 1];
    }
  }
  for (int r = 0; r < 3; ++r)
  {
    for (int j = 0; j < 32; ++j)
    {
      int &m = t.Maxima[size_t((32 * r + j) % 3)];
      m = std::max(m, int(w.ChannelMax[r][j] ^ 0x80));
    }
  }
  for (uint16_t s : w.SumMax)
  {
    t.Maxima[3] = std::max(t.Maxima[3], int(s) / 64);
  }
}
#endif

// Counts pieces of pixels into a band's tallies. The short ends of the
// pieces, too short for the vector code, are gathered to be counted by it
// together.
struct Band
{
  Tally Plain;
#if defined(__x86_64__) || defined(__i386__)
  static constexpr int64_t GatheredPixels = 256;
  Wide Vector;
  // 4 bytes past the last block may be read.
  alignas(32) unsigned char Gathered[3 * GatheredPixels + 32] = {};
  int64_t Held = 0;

  // `blocks` blocks of 32 pixels, 4 bytes past them readable.
  void Blocks(Plan const &plan, unsigned char const *p, int64_t blocks)
  {
    if (plan.Lookups)
    {
      CountLookups(plan, p, blocks, Vector);
    }
    else
    {
      CountVectors(plan, p, blocks, Vector);
    }
  }
#endif

  void Count(Plan const &plan, unsigned char const *p, int64_t count)
  {
#if defined(__x86_64__) || defined(__i386__)
    if (plan.Vectors)
    {
      int64_t const blocks = count >= 34 ? (3 * count - 4) / 96 : 0;
      if (blocks > 0)
      {
        Blocks(plan, p, blocks);
      }
      p += 96 * blocks;
      count -= 32 * blocks;
      while (count > 0)
      {
        int64_t const take = std::min(count, GatheredPixels - Held);
        std::memcpy(Gathered + 3 * Held, p, size_t(3 * take));
        Held += take;
        p += 3 * take;
        count -= take;
        if (Held == GatheredPixels)
        {
          Blocks(plan, Gathered, GatheredPixels / 32);
          Held = 0;
        }
      }
      return;
    }
#endif
    CountPlain(plan, p, count, Plain);
  }

  Tally Finish(Plan const &plan)
  {
    Tally t = Plain;
#if defined(__x86_64__) || defined(__i386__)
    if (Held > 0)
    {
      if (Held >= 32)
      {
        Blocks(plan, Gathered, Held / 32);
      }
      CountPlain(plan, Gathered + 96 * (Held / 32), Held % 32, t);
      Held = 0;
    }
    if (plan.Lookups && Vector.Rounds > 0)
    {
      FlushCounters(plan, Vector);
    }
    AddWide(Vector, t);
#else
    (void)plan;
#endif
    return t;
  }
};

using Ranges = std::vector<std::pair<int64_t, int64_t>>;

// The pixels of the ranges counted with the plan's bin sizes, in `bands`
// bands.
Tally CountRanges(unsigned char const *pixels, Ranges const &ranges,
                  std::vector<int64_t> const &starts, size_t bands, Plan const &plan)
{
  int64_t const total = starts.back();
  std::vector<Tally> tallies(bands);
  ParallelFor(bands,
              [&](size_t b)
              {
                auto band = std::make_unique<Band>();
                int64_t const lo = total * int64_t(b) / int64_t(bands);
                int64_t const hi = total * int64_t(b + 1) / int64_t(bands);
                size_t r =
                    size_t(std::upper_bound(starts.begin(), starts.end(), lo) - starts.begin()) - 1;
                for (; r < ranges.size() && starts[r] < hi; ++r)
                {
                  int64_t const from = ranges[r].first + std::max<int64_t>(lo - starts[r], 0);
                  int64_t const to =
                      ranges[r].first + std::min<int64_t>(hi, starts[r + 1]) - starts[r];
                  if (to > from)
                  {
                    band->Count(plan, pixels + 3 * from, to - from);
                  }
                }
                tallies[b] = band->Finish(plan);
              });
  Tally all;
  for (Tally const &t : tallies)
  {
    all.Add(t);
  }
  return all;
}

// The maxima of a few evenly spread pieces of the ranges' pixels.
std::array<int, 4> SampleMaxima(unsigned char const *pixels, Ranges const &ranges,
                                std::vector<int64_t> const &starts)
{
  constexpr int64_t Pieces = 256;
  constexpr int64_t PieceLength = 32;
  int64_t const total = starts.back();
  std::array<int, 4> m{};
  for (int64_t k = 0; k < Pieces; ++k)
  {
    int64_t at = total * k / Pieces;
    int64_t const end = std::min(total, at + PieceLength);
    size_t r = size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
    for (; at < end && r < ranges.size(); ++r)
    {
      int64_t const stop = std::min(end, starts[r + 1]);
      unsigned char const *p = pixels + 3 * (ranges[r].first + at - starts[r]);
      for (; at < stop; ++at, p += 3)
      {
        m[0] = std::max<int>(m[0], p[0]);
        m[1] = std::max<int>(m[1], p[1]);
        m[2] = std::max<int>(m[2], p[2]);
        m[3] = std::max(m[3], p[0] + p[1] + p[2]);
      }
    }
  }
  return m;
}
} // namespace

void BinnedColorCounts::Tally::Add(Tally const &t)
{
  for (size_t q = 0; q < 4; ++q)
  {
    for (size_t k = 0; k < size_t(NumBins); ++k)
    {
      Bins[q][k] += t.Bins[q][k];
    }
    Maxima[q] = std::max(Maxima[q], t.Maxima[q]);
  }
}

void BinnedColorCounts::Count(unsigned char const *pixels, Ranges const &ranges, size_t wanted)
{
  std::vector<int64_t> starts(1, 0);
  starts.reserve(ranges.size() + 1);
  for (auto const &r : ranges)
  {
    starts.push_back(starts.back() + std::max<int64_t>(r.second - r.first, 0));
  }
  int64_t const total = starts.back();
  size_t const bands =
      wanted > 0 ? std::min<size_t>(wanted, size_t(std::max<int64_t>(total, 1)))
                 : std::min<size_t>(size_t(std::clamp<int64_t>(total / BandPixels, 1, MaxBands)),
                                    BandsPerThread * ParallelWorkers());
#if defined(__x86_64__) || defined(__i386__)
  static bool const avx2 = __builtin_cpu_supports("avx2");
  bool const vectors = m_Vectors && avx2;
#else
  bool const vectors = false;
#endif
  Sizes const guess = SizesOf(SampleMaxima(pixels, ranges, starts));
  auto plan = std::make_unique<Plan>(guess, vectors);
  Tally t = CountRanges(pixels, ranges, starts, bands, *plan);
  Sizes const sizes = SizesOf(t.Maxima);
  m_Recounted = sizes != guess;
  if (m_Recounted)
  {
    plan = std::make_unique<Plan>(sizes, vectors);
    t = CountRanges(pixels, ranges, starts, bands, *plan);
  }
  m_Bins = t.Bins;
  m_Maxima = t.Maxima;
}
} // namespace detail
} // namespace kvx
