// kvx::CreateMultiColorDirectXMesh writes one Direct3D mesh of three
// coloured layers from the per-colour geometric calibration: for each
// colour channel (one calibration object each: red, green, blue) the
// forward grid mesh of the camera rectangle, drawn in that colour, all
// saved as the default mesh file.
//
//   auto writer = kvx::MakeNew<kvx::CreateMultiColorDirectXMesh>();
//   for (int c = 0; c < 3; ++c) writer->SetProjectorCalibrationData(c, channel[c]);
//   writer->SetDisplay(directXDisplay);
//   writer->SetCameraRec(cameraRec);
//   writer->ClassInitialize();
//   if (int err = writer->Update()) return err;
#ifndef kvxCreateMultiColorDirectXMesh_h
#define kvxCreateMultiColorDirectXMesh_h

#include "kvxCreateDirectXMesh2.h"

namespace kvx
{
class CreateMultiColorDirectXMesh : public CreateDirectXMesh2
{
public:
  kvxTypeMacro(CreateMultiColorDirectXMesh, CreateDirectXMesh2);
  kvxNewMacro(CreateMultiColorDirectXMesh);

  // 0, or the first failure's code (1 for a channel without calibration
  // data or correspondences, 4 without a Direct3D display).
  int Update() override;

protected:
  CreateMultiColorDirectXMesh();
  ~CreateMultiColorDirectXMesh() override = default;

  kvxNoCopyMacro(CreateMultiColorDirectXMesh);
};
} // namespace kvx

#endif
