#include "kvxCreateMeshWarpingRepresentation.h"

#include "kvxCreateOpenMesh.h"
#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

namespace kvx
{
TriangleMesh *CreateMeshWarpingRepresentation::m_CalibrationMesh = nullptr;
DataArray<Vector2> *CreateMeshWarpingRepresentation::m_Tuv = nullptr;
DataArray<float> *CreateMeshWarpingRepresentation::m_Alpha = nullptr;

void CreateMeshWarpingRepresentation::ReleasePublished()
{
  ReleaseCountedObject(m_CalibrationMesh);
  ReleaseCountedObject(m_Alpha);
  ReleaseCountedObject(m_Tuv);
}

int CreateMeshWarpingRepresentation::Update()
{
  ReleasePublished();
  if (m_UseFrustumView)
  {
    auto writer = MakeNew<CreateOpenMesh>();
    if (!writer)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    writer->DuplicateInputs(this);
    writer->SetFillInMeshes(true);
    return writer->Update();
  }
  int numPoints = 0;
  int numTriangles = 0;
  FindNumElements(numPoints, numTriangles);
  return CreateTriangleMesh(m_CalibrationMesh, m_Alpha, m_Tuv, numTriangles, numPoints);
}
} // namespace kvx
