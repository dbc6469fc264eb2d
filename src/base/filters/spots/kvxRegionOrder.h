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
#ifndef kvxRegionOrder_h
#define kvxRegionOrder_h

#include "kvxConnectedRegion.h"
#include "kvxStack.h"

#include <algorithm>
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
} // namespace kvx

#endif
