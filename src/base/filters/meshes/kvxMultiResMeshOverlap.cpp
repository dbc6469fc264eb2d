// kvx::MultiResMesh, the overlap: leaves that two projectors share are
// subdivided further.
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
}

void MultiResMesh::OverlapLeafNode(MultiResTriNode *node)
{
  if (!node->IsLeaf())
  {
    for (int c = 0; c < node->GetNumChildren(); ++c)
    {
      OverlapLeafNode(node->GetChild(c));
    }
    return;
  }
  int const *v = node->GetVertices();
  int count = 0;
  int const n = static_cast<int>(m_CorrRange.size());
  for (int m = 0; m < n && count < 2; ++m)
  {
    if (!m_CorrRange[m].IsInitialized() || !C(m, v[0]).IsInitialized() ||
        !C(m, v[1]).IsInitialized() || !C(m, v[2]).IsInitialized())
    {
      continue;
    }
    if (InRange(m, v[0]) || InRange(m, v[1]) || InRange(m, v[2]))
    {
      ++count;
    }
  }
  if (count == 2 && m_RegionSelection == 0)
  {
    DivideTreeNodeInFour(node, nullptr, m_OverlapSubdivideIncrease);
  }
}
} // namespace kvx
