// kvx::MultiResQuadNode is a cell of the multi-resolution mesh's quad tree:
// four corner numbers (left-top, right-top, left-bottom, right-bottom of its
// grid cell; indices into the extended points) and up to four children,
// which it owns.
//
//   kvx::MultiResQuadNode cell(0, 1, 3, 4);
#ifndef kvxMultiResQuadNode_h
#define kvxMultiResQuadNode_h

namespace kvx
{
class MultiResQuadNode
{
public:
  static constexpr int MaxChildren = 4;

  MultiResQuadNode(int const &leftTop, int const &rightTop, int const &leftBottom,
                   int const &rightBottom);
  ~MultiResQuadNode();

  int GetCorner(int const &k) const { return m_Corner[k]; }
  int const *GetCorners() const { return m_Corner; }
  int GetNumChildren() const { return m_NumChildren; }
  bool IsLeaf() const { return m_NumChildren == 0; }
  MultiResQuadNode *GetChild(int const &i) const { return m_Children[i]; }

  // Adopts a child (owned from then on); false when the node is full.
  bool AddChild(MultiResQuadNode *child);

private:
  MultiResQuadNode(MultiResQuadNode const &) = delete;
  MultiResQuadNode &operator=(MultiResQuadNode const &) = delete;

  int m_Corner[4];
  int m_NumChildren = 0;
  MultiResQuadNode *m_Children[MaxChildren] = {};
};
} // namespace kvx

#endif
