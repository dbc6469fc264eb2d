#include "kvxDisplayCalibrationMesh.h"

#include "kvxCreateMeshWarpingRepresentation.h"
#include "kvxSmartPointer.h"

namespace kvx
{
void DisplayCalibrationMesh::Set(TriangleMesh *mesh, DataArray<Vector2> *tuv,
                                 DataArray<float> *alpha)
{
  SetCountedObject(CreateMeshWarpingRepresentation::m_CalibrationMesh, mesh);
  SetCountedObject(CreateMeshWarpingRepresentation::m_Tuv, tuv);
  SetCountedObject(CreateMeshWarpingRepresentation::m_Alpha, alpha);
}

TriangleMesh *DisplayCalibrationMesh::GetMesh()
{
  return CreateMeshWarpingRepresentation::m_CalibrationMesh;
}

DataArray<Vector2> *DisplayCalibrationMesh::GetTuv()
{
  return CreateMeshWarpingRepresentation::m_Tuv;
}

DataArray<float> *DisplayCalibrationMesh::GetAlpha()
{
  return CreateMeshWarpingRepresentation::m_Alpha;
}

void DisplayCalibrationMesh::Release()
{
  CreateMeshWarpingRepresentation::ReleasePublished();
}
} // namespace kvx
