// kvx::CreateMeshWarpingRepresentation is the writer whose output stays in
// memory: it merges every projector's calibration into one triangle mesh
// with texture coordinates and blend alphas and publishes the three as
// class-wide members, which the GDI display, the picture-across-projectors
// service and the colour balance read. With the frustum view on it fills the
// OPENMESH writer's class-wide meshes instead and publishes nothing.
//
//   auto *w = kvx::CreateMeshWarpingRepresentation::New();
//   w->DuplicateInputs(mainWriter);
//   w->Update();
//   if (kvx::CreateMeshWarpingRepresentation::m_CalibrationMesh) ...
//   w->Release();
//
// The members have no lock and hold the only reference: a pointer read
// before the next Update (of any object of the class) goes stale.
#ifndef kvxCreateMeshWarpingRepresentation_h
#define kvxCreateMeshWarpingRepresentation_h

#include "kvxCreateWarpingRepresentation.h"

namespace kvx
{
class CreateMeshWarpingRepresentation : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateMeshWarpingRepresentation, CreateWarpingRepresentation);
  kvxNewMacro(CreateMeshWarpingRepresentation);

  // 0 (89 without memory, then nothing is published), or with the frustum
  // view the OPENMESH writer's result.
  int Update() override;

  // Releases the three published objects and leaves them null.
  static void ReleasePublished();

  // The merged mesh (input positions less half a pixel), the texture
  // coordinate and the alpha of each of its points; all three null at load,
  // after a frustum-view run and after ReleasePublished.
  static TriangleMesh *m_CalibrationMesh;
  static DataArray<Vector2> *m_Tuv;
  static DataArray<float> *m_Alpha;

protected:
  CreateMeshWarpingRepresentation() = default;
  ~CreateMeshWarpingRepresentation() override = default;

  kvxNoCopyMacro(CreateMeshWarpingRepresentation);
};
} // namespace kvx

#endif
