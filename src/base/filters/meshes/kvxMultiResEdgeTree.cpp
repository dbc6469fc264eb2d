#include "kvxMultiResEdgeTree.h"

#include <algorithm>

namespace kvx
{
MultiResEdgeTree::MultiResEdgeTree(int capacity)
{
  m_Records.reserve(static_cast<size_t>(std::max(capacity, 1)));
  m_Index.reserve(static_cast<size_t>(std::max(capacity, 1)));
}

int MultiResEdgeTree::Find(int const &a, int const &b, bool &existed)
{
  int const smaller = std::min(a, b);
  int const larger = std::max(a, b);
  auto const [it, inserted] =
      m_Index.try_emplace(Key(smaller, larger), static_cast<int>(m_Records.size()));
  existed = !inserted;
  if (inserted)
  {
    MultiResEdge record;
    record.Smaller = smaller;
    record.Larger = larger;
    m_Records.push_back(record);
  }
  return it->second;
}
} // namespace kvx
