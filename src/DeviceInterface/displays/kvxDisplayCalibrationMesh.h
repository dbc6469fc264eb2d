// kvx::DisplayCalibrationMesh is the displays' view of the calibration mesh
// that the last calibration produced: the mesh (vertex positions in
// drawing-area pixels), its texture coordinates (0 to 1 across the input
// picture) and its blend weights, one per vertex. It holds nothing itself:
// the mesh warping writer (kvx::CreateMeshWarpingRepresentation) publishes
// the three, and every display reads and releases them here, so a display
// always warps through what the writer last wrote.
//
//   kvx::DisplayCalibrationMesh::Set(mesh, tuv, alpha);   // registers all three
//   if (kvx::DisplayCalibrationMesh::GetMesh()) ...
//   kvx::DisplayCalibrationMesh::Release();
#ifndef kvxDisplayCalibrationMesh_h
#define kvxDisplayCalibrationMesh_h

#include "kvxDataArray.h"
#include "kvxTriangleMesh.h"
#include "kvxVector2.h"

namespace kvx
{
class DisplayCalibrationMesh
{
public:
  // Replaces all three published objects (each registered; null allowed).
  static void Set(TriangleMesh *mesh, DataArray<Vector2> *tuv, DataArray<float> *alpha);
  static TriangleMesh *GetMesh();
  static DataArray<Vector2> *GetTuv();
  static DataArray<float> *GetAlpha();
  // Releases all three and leaves them null.
  static void Release();

private:
  DisplayCalibrationMesh() = delete;
};
} // namespace kvx

#endif
