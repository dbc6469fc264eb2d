#include "kvxMultiResTriNode.h"

#include <new>

namespace kvx
{
MultiResTriNode::MultiResTriNode(int const &a, int const &b, int const &c) : m_Vertex{a, b, c} {}

MultiResTriNode::~MultiResTriNode()
{
  for (int i = 0; i < m_NumChildren; ++i)
  {
    delete m_Children[i];
  }
}

bool MultiResTriNode::SetChildren(int const &n, int const (*corners)[3])
{
  if (n < 1 || n > MaxChildren || m_NumChildren != 0)
  {
    return false;
  }
  MultiResTriNode *made[MaxChildren] = {};
  for (int i = 0; i < n; ++i)
  {
    made[i] = new (std::nothrow) MultiResTriNode(corners[i][0], corners[i][1], corners[i][2]);
    if (!made[i])
    {
      for (int k = 0; k < i; ++k)
      {
        delete made[k];
      }
      return false;
    }
  }
  for (int i = 0; i < n; ++i)
  {
    m_Children[i] = made[i];
  }
  m_NumChildren = n;
  return true;
}

int MultiResTriNode::CountLeaves() const
{
  if (m_NumChildren == 0)
  {
    return 1;
  }
  int n = 0;
  for (int i = 0; i < m_NumChildren; ++i)
  {
    n += m_Children[i]->CountLeaves();
  }
  return n;
}
} // namespace kvx
