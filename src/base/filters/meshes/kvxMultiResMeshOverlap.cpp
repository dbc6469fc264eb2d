// kvx::MultiResMesh, the overlap: leaves that two projectors share are
// subdivided further, and those beside a frame that ends inside a stack.
#include "kvxMultiResMesh.h"

#include "kvxClassInitializer.h"
#include "kvxErrorCode.h"
#include "kvxInterpolateExtraCorrespondences.h"
#include "kvxReMeshBase.h"
#include "kvxRectilinearGrid.h"
#include "kvxTriangle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numeric>

namespace kvx
{
void MultiResMesh::CheckForOverlapSubdivide()
{
  for (int r = 0; r < m_NumRoots && !m_WorkingError; ++r)
  {
    OverlapLeafNode((*m_TriTrees)[r]);
  }
  for (int r = 0; r < m_NumRoots && !m_WorkingError && m_BorderSubdivideIncrease > 0; ++r)
  {
    BorderLeafNode((*m_TriTrees)[r]);
  }
}

int MultiResMesh::CountOverlap(MultiResTriNode const *leaf, bool const &countBorder,
                               bool &onBorder) const
{
  int const *v = leaf->GetVertices();
  int count = 0;
  onBorder = false;
  int const n = static_cast<int>(m_CorrRange.size());
  for (int m = 0; m < n && (count < 2 || countBorder); ++m)
  {
    if (!m_CorrRange[m].IsInitialized() || !C(m, v[0]).IsInitialized() ||
        !C(m, v[1]).IsInitialized() || !C(m, v[2]).IsInitialized())
    {
      continue;
    }
    if (InRange(m, v[0]) || InRange(m, v[1]) || InRange(m, v[2]))
    {
      ++count;
      for (int k = 0; k < 3 && countBorder && !onBorder; ++k)
      {
        onBorder = m_CorrRange[m].IsOnBoundary(C(m, v[k])) != 0;
      }
    }
  }
  return count;
}

namespace
{
// fn(leaf) on every leaf below `node`, children in order; a leaf that fn
// divides is not walked into.
template <class Fn> void ForEachLeaf(MultiResTriNode *node, Fn const &fn)
{
  if (!node->IsLeaf())
  {
    for (int c = 0; c < node->GetNumChildren(); ++c)
    {
      ForEachLeaf(node->GetChild(c), fn);
    }
    return;
  }
  fn(node);
}
} // namespace

void MultiResMesh::OverlapLeafNode(MultiResTriNode *node)
{
  ForEachLeaf(node,
              [&](MultiResTriNode *leaf)
              {
                bool onBorder = false;
                if (CountOverlap(leaf, false, onBorder) >= 2 && m_RegionSelection == 0)
                {
                  DivideTreeNodeInFour(leaf, nullptr, m_OverlapSubdivideIncrease);
                }
              });
}

void MultiResMesh::BorderLeafNode(MultiResTriNode *node)
{
  ForEachLeaf(node,
              [&](MultiResTriNode *leaf)
              {
                bool onBorder = false;
                if (CountOverlap(leaf, true, onBorder) >= 3 && onBorder && m_RegionSelection == 0)
                {
                  DivideTreeNodeInFour(leaf, nullptr, m_BorderSubdivideIncrease);
                }
              });
}
} // namespace kvx
