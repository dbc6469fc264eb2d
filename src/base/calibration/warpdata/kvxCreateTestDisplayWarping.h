// kvx::CreateTestDisplayWarping is the smallest warp-data writer: it merges
// every projector's mesh into the class-wide calibration mesh, alphas and
// texture coordinates of kvx::TestDisplayData, through which the test
// displays draw. It is the main writer until a display is chosen.
//
//   auto *w = kvx::CreateTestDisplayWarping::New();
//   w->DuplicateInputs(mainWriter);
//   w->Update();                 // kvx::TestDisplayData::m_CalibrationMesh ...
//   w->Release();
#ifndef kvxCreateTestDisplayWarping_h
#define kvxCreateTestDisplayWarping_h

#include "kvxCreateWarpingRepresentation.h"

namespace kvx
{
class CreateTestDisplayWarping : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateTestDisplayWarping, CreateWarpingRepresentation);
  kvxNewMacro(CreateTestDisplayWarping);

  // Replaces the test displays' mesh; 0, or 89 without memory (then the
  // test displays have no mesh).
  int Update() override;

protected:
  CreateTestDisplayWarping() = default;
  ~CreateTestDisplayWarping() override = default;

  kvxNoCopyMacro(CreateTestDisplayWarping);
};
} // namespace kvx

#endif
