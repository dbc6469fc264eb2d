// kvx::MultiResMesh, depiction: the tree and the output mesh drawn into a
// picture, for looking at them.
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
void MultiResMesh::DepictTree(MultiResTriNode const *node, Data2D<unsigned short, 1> *image,
                              float const &scale, unsigned short const &value) const
{
  if (!node->IsLeaf())
  {
    for (int c = 0; c < node->GetNumChildren(); ++c)
    {
      DepictTree(node->GetChild(c), image, scale, value);
    }
    return;
  }
  int x[3];
  int y[3];
  for (int k = 0; k < 3; ++k)
  {
    x[k] = static_cast<int>(std::floor(X(node->GetVertex(k)).Getx() * scale + 0.5f));
    y[k] = static_cast<int>(std::floor(X(node->GetVertex(k)).Gety() * scale + 0.5f));
  }
  image->DrawTriangle(&value, x[0], y[0], x[1], y[1], x[2], y[2]);
}

void MultiResMesh::DepictTree(MultiResQuadNode const *node, Data2D<unsigned short, 1> *image,
                              float const &scale, unsigned short const &value) const
{
  if (!node->IsLeaf())
  {
    for (int c = 0; c < node->GetNumChildren(); ++c)
    {
      DepictTree(node->GetChild(c), image, scale, value);
    }
    return;
  }
  int x[4];
  int y[4];
  for (int k = 0; k < 4; ++k)
  {
    x[k] = static_cast<int>(std::floor(X(node->GetCorner(k)).Getx() * scale + 0.5f));
    y[k] = static_cast<int>(std::floor(X(node->GetCorner(k)).Gety() * scale + 0.5f));
  }
  // Left-top, right-top, right-bottom, left-bottom.
  image->DrawLine(&value, x[0], y[0], x[1], y[1]);
  image->DrawLine(&value, x[1], y[1], x[3], y[3]);
  image->DrawLine(&value, x[3], y[3], x[2], y[2]);
  image->DrawLine(&value, x[2], y[2], x[0], y[0]);
}

void MultiResMesh::DepictMesh(Data2D<unsigned short, 1> *image, float const &scale,
                              unsigned short const &value) const
{
  for (int r = 0; r < m_NumRoots; ++r)
  {
    DepictTree((*m_TriTrees)[r], image, scale, value);
  }
}
} // namespace kvx
