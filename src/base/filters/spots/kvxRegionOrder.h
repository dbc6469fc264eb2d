// kvx::SortRegionsByKey is Stack::Sort for the comparisons of the spot
// finders that look at one key of each region: the keys are computed once
// and the merge sort moves (key, index) pairs instead of records. The
// order is the one Stack::Sort gives with compare(a, b) =
// before(key(a), key(b)) ? -1 : 1, ties and a comparison that is not a
// strict order included, since the same merge sort makes the same
// comparisons with the same outcomes.
//
//   kvx::SortRegionsByKey(regions, [](ConnectedRegion const &r) { return r.NumPixels; },
//                         [](unsigned a, unsigned b) { return a < b; });
//   kvx::SortRegionsByPixelCount(regions);   // the selector's order
//   kvx::SortRegionsByXPlusY(regions);       // the grid finders' order
#ifndef kvxRegionOrder_h
#define kvxRegionOrder_h

#include "kvxConnectedRegion.h"
#include "kvxStack.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kvx
{
template <class Key, class Before>
void SortRegionsByKey(Stack<ConnectedRegion> &regions, Key key, Before before)
{
  using K = decltype(key(regions[0]));
  struct Entry
  {
    K Value;
    int Index;
  };
  int const n = regions.GetNumElements();
  std::vector<Entry> order(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i)
  {
    order[size_t(i)] = Entry{key(regions[i]), i};
  }
  std::stable_sort(order.begin(), order.end(),
                   [&before](Entry const &a, Entry const &b) { return before(a.Value, b.Value); });
  std::vector<ConnectedRegion> const copy(regions.GetDataPointer(), regions.GetDataPointer() + n);
  for (int i = 0; i < n; ++i)
  {
    regions[i] = copy[size_t(order[size_t(i)].Index)];
  }
}

// As Sort with a->NumPixels < b->NumPixels ? -1 : 1: ascending size, equal
// sizes in the order they came in.
inline void SortRegionsByPixelCount(Stack<ConnectedRegion> &regions)
{
  SortRegionsByKey(
      regions, [](ConnectedRegion const &r) { return r.NumPixels; },
      [](uint32_t a, uint32_t b) { return a < b; });
}

// As Sort with the grid finders' RegionCompareYplusX (x + y in single
// precision; not a strict order, so equal sums fall where the merge sort
// puts them).
inline void SortRegionsByXPlusY(Stack<ConnectedRegion> &regions)
{
  SortRegionsByKey(
      regions, [](ConnectedRegion const &r) { return r.Center[0] + r.Center[1]; },
      [](float a, float b) { return !(a > b); });
}
} // namespace kvx

#endif
