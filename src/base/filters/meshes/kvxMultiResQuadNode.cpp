#include "kvxMultiResQuadNode.h"

namespace kvx
{
MultiResQuadNode::MultiResQuadNode(int const &leftTop, int const &rightTop, int const &leftBottom,
                                   int const &rightBottom)
    : m_Corner{leftTop, rightTop, leftBottom, rightBottom}
{
}

MultiResQuadNode::~MultiResQuadNode()
{
  for (int i = 0; i < m_NumChildren; ++i)
  {
    delete m_Children[i];
  }
}

bool MultiResQuadNode::AddChild(MultiResQuadNode *child)
{
  if (!child || m_NumChildren == MaxChildren)
  {
    return false;
  }
  m_Children[m_NumChildren++] = child;
  return true;
}
} // namespace kvx
