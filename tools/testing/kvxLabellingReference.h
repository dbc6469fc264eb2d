// kvx::testing::ReferenceLabels: the depth-first scan of connected-component
// labelling written out plainly, the reference the labelling's labels and
// region sums (pixels, average intensity, intensity-weighted centre) are
// checked against. Pixels left non-zero in the starting labels are
// excluded; the others get labels 1, 2, ... in scan order.
//
//   std::vector<kvx::ConnectedRegion> regions;
//   auto labels = kvx::testing::ReferenceLabels<3, Compare>(pixels, w, h, threshold, regions);
#ifndef kvxLabellingReference_h
#define kvxLabellingReference_h

#include "kvxConnectedRegion.h"

#include <cstdint>
#include <vector>

namespace kvx
{
namespace testing
{
template <int N, class Compare>
inline std::vector<int> ReferenceLabels(unsigned char const *in, int w, int h, int threshold,
                                        std::vector<kvx::ConnectedRegion> &regions,
                                        std::vector<int> l = {})
{
  l.resize(size_t(w) * h, 0);
  int label = 0;
  for (int s = 0; s < w * h; ++s)
  {
    if (l[s])
    {
      continue;
    }
    ++label;
    std::vector<int> stack{s};
    l[s] = label;
    uint64_t count = 0, sum = 0, sx = 0, sy = 0;
    auto add = [&](int p)
    {
      uint64_t I = 0;
      for (int c = 0; c < N; ++c)
      {
        I += in[p * N + c];
      }
      ++count;
      sum += I;
      sx += uint64_t(p % w) * I;
      sy += uint64_t(p / w) * I;
    };
    add(s);
    while (!stack.empty())
    {
      int const p = stack.back();
      stack.pop_back();
      int const x = p % w, y = p / w;
      int const next[4] = {x > 0 ? p - 1 : -1, x + 1 < w ? p + 1 : -1, y > 0 ? p - w : -1,
                           y + 1 < h ? p + w : -1};
      for (int q : next)
      {
        if (q >= 0 && !l[q] && Compare::Compare(in + q * N, in + p * N) < threshold)
        {
          l[q] = label;
          add(q);
          stack.push_back(q);
        }
      }
    }
    kvx::ConnectedRegion r;
    r.Label = (unsigned short)label;
    r.NumPixels = uint32_t(count);
    r.AverageIntensity = uint32_t(sum / count);
    if (sum)
    {
      r.Center[0] = float(double(sx) / double(sum));
      r.Center[1] = float(double(sy) / double(sum));
    }
    regions.push_back(r);
  }
  return l;
}
} // namespace testing
} // namespace kvx

#endif
