#include "kvxSubdivideMesh.h"

#include "kvxErrorCode.h"

#include <cfloat>

namespace kvx
{
void SubdivideMesh::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
}

int SubdivideMesh::Update()
{
  TriangleMesh *input = GetInputTriangleMesh();
  if (!input || input->GetNumPoints() < 1)
  {
    kvxErrorMacro(<< "No triangle mesh to subdivide");
    return KVX_INVALID_PARAMETERS;
  }
  ReleaseOutputs();
  CleanUp();
  m_WorkingError = KVX_SUCCESS;

  // One dummy input that every point sees and that cuts nothing.
  DataArray<Vector2> *dummy = DataArray<Vector2>::New();
  if (!dummy)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  dummy->SetNumElements(static_cast<unsigned>(input->GetNumPoints()));
  if (int const err = dummy->Allocate())
  {
    dummy->Release();
    return err;
  }
  dummy->Fill(Vector2(3.0f, 3.0f));
  SetNumMesh(1);
  Allocate();
  SetOverlapSubdivideIncrease(m_NumSubdivide);
  SetCorrespondences(0, dummy);
  dummy->Release();
  SetCorrespondenceRange(0, Rectangle(-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX));

  int err = PrepareTreeFromTriangleMesh();
  if (err == KVX_SUCCESS)
  {
    RepeatedlySubdivideMesh(m_TriTrees);
    err = m_WorkingError;
  }
  if (err == KVX_SUCCESS)
  {
    err = FormOutputMesh();
  }
  CleanUp();
  SetCorrespondences(0, nullptr);
  if (err != KVX_SUCCESS)
  {
    ReleaseOutputs();
  }
  return err;
}

void SubdivideMesh::RepeatedlySubdivideMesh(DataArray<MultiResTriNode *> *roots)
{
  std::vector<MultiResTriNode *> leaves;
  for (int r = 0; r < m_NumRoots && !m_WorkingError; ++r)
  {
    DivideTreeNodeInFour((*roots)[r], &leaves, m_NumSubdivide);
  }
}
} // namespace kvx
