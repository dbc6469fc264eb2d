// kvx::MultiResEdgeTree is the edge record table of the multi-resolution
// mesh: one kvx::MultiResEdge per mesh edge that was looked at, found by
// the edge's unordered pair of vertex numbers. A record's first point is a
// point made on the edge (a cut point or a midpoint) when positive, or
// -(m + 2) when the edge was tested for input m and not cut; its second
// point, when positive, is a second cut point. Records are never removed.
//
//   bool existed = false;
//   int const r = edges.Find(a, b, existed);     // a new record is {0, -1, ...}
//   edges.GetRecord(r).FirstPoint = point;
#ifndef kvxMultiResEdgeTree_h
#define kvxMultiResEdgeTree_h

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kvx
{
struct MultiResEdge
{
  int FirstPoint = 0;
  int SecondPoint = -1;
  int Smaller = -1;
  int Larger = -1;
};

class MultiResEdgeTree
{
public:
  explicit MultiResEdgeTree(int capacity = 10);

  // The number of the record of edge (a, b) in either order, made when
  // absent. Record numbers stay valid; references to records do not outlive
  // the next Find.
  int Find(int const &a, int const &b, bool &existed);
  int GetNumberOfRecords() const { return static_cast<int>(m_Records.size()); }
  MultiResEdge &GetRecord(int const &r) { return m_Records[r]; }
  MultiResEdge const &GetRecord(int const &r) const { return m_Records[r]; }

private:
  static uint64_t Key(int smaller, int larger)
  {
    return (static_cast<uint64_t>(static_cast<uint32_t>(smaller)) << 32) |
           static_cast<uint32_t>(larger);
  }

  // The records in order of creation and a keyed index into them: the
  // look-up costs the same however the edges arrive.
  std::vector<MultiResEdge> m_Records;
  std::unordered_map<uint64_t, int> m_Index;
};
} // namespace kvx

#endif
