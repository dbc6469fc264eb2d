// kvx::CreateOpenMeshOrthographic is the OPENMESH writer that never maps
// through the frustum: v is flipped (1 - v) and the projection stays
// orthographic; its file is "<mesh file name>Orthographic.ol".
//
//   auto *w = kvx::CreateOpenMeshOrthographic::New();
//   w->DuplicateInputs(mainWriter);
//   w->Update();
//   w->Release();
#ifndef kvxCreateOpenMeshOrthographic_h
#define kvxCreateOpenMeshOrthographic_h

#include "kvxCreateOpenMesh.h"

namespace kvx
{
class CreateOpenMeshOrthographic : public CreateOpenMesh
{
public:
  kvxTypeMacro(CreateOpenMeshOrthographic, CreateOpenMesh);
  kvxNewMacro(CreateOpenMeshOrthographic);

  int GetLocalOutputFileNameBase(char *const name) override;
  using Superclass::GetLocalOutputFileNameBase;

protected:
  CreateOpenMeshOrthographic() { m_UseSDKFrustumView = 0; }
  ~CreateOpenMeshOrthographic() override = default;

  kvxNoCopyMacro(CreateOpenMeshOrthographic);
};
} // namespace kvx

#endif
