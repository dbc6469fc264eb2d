// kvx::MultiResTriNode is a triangle of the multi-resolution mesh's tree:
// three vertex numbers (indices into the mesh's extended points) and up to
// five children, which it owns. Children are kept in the order they were
// made; a leaf is an output triangle.
//
//   kvx::MultiResTriNode root(0, 4, 1);
//   int const corners[2][3] = {{0, 2, 1}, {2, 4, 1}};
//   root.SetChildren(2, corners);
#ifndef kvxMultiResTriNode_h
#define kvxMultiResTriNode_h

namespace kvx
{
class MultiResTriNode
{
public:
  // The most children any cut or subdivision makes.
  static constexpr int MaxChildren = 5;

  MultiResTriNode(int const &a, int const &b, int const &c);
  ~MultiResTriNode();

  int GetVertex(int const &k) const { return m_Vertex[k]; }
  int const *GetVertices() const { return m_Vertex; }
  int GetNumChildren() const { return m_NumChildren; }
  bool IsLeaf() const { return m_NumChildren == 0; }
  MultiResTriNode *GetChild(int const &i) const { return m_Children[i]; }

  // Makes a leaf into a parent of n new leaves with the given corners; false
  // (still a leaf) when n is out of range, the node has children or memory
  // runs out.
  bool SetChildren(int const &n, int const (*corners)[3]);

  // The number of leaves below (1 for a leaf).
  int CountLeaves() const;

private:
  MultiResTriNode(MultiResTriNode const &) = delete;
  MultiResTriNode &operator=(MultiResTriNode const &) = delete;

  int m_Vertex[3];
  int m_NumChildren = 0;
  MultiResTriNode *m_Children[MaxChildren] = {};
};
} // namespace kvx

#endif
