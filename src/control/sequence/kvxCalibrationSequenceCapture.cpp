// The steps of kvx::CalibrationSequence that hand a run's measurements to
// their own calibration classes: the colour capture of one projector and
// the Direct3D mesh of the back-camera adjustment.
#include "kvxCalibrationSequence.h"

#include "kvxColorCalibration.h"
#include "kvxCreateDirectXMesh2.h"
#include "kvxDirectXDisplay.h"
#include "kvxErrorHelper.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxProjectorCalibrationBackCamera.h"
#include "kvxSmartPointer.h"

#include <string>

namespace kvx
{
namespace
{
int Refuse(std::string const &text)
{
  kvxErrorMacro(<< text);
  return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS, text.c_str());
}
} // namespace

int CalibrationSequence::CaptureAllColors(void *calibration)
{
  // The objects are the geometry manager's: another kind than a colour
  // calibration is refused rather than cast.
  auto *colour =
      dynamic_cast<ColorCalibration *>(static_cast<ProjectorCalibrationBase *>(calibration));
  if (!colour)
  {
    return Refuse("CaptureAllColors needs a colour calibration of the projector");
  }
  return ColorCalibration::CaptureAllColors(colour);
}

int CalibrationSequence::BackCameraWriteNewMeshAndTurnOn()
{
  char const *step = "BackCameraWriteNewMeshAndTurnOn";
  DirectXDisplay *display = GetDirectXDisplay(step);
  if (!display)
  {
    return NeedsDirectXDisplay(step);
  }
  auto *back = dynamic_cast<ProjectorCalibrationBackCamera *>(GetGeometryCalibration(0));
  if (!back)
  {
    return Refuse(std::string(step) + " needs a back-camera calibration");
  }
  auto writer = MakeNew<CreateDirectXMesh2>();
  writer->SetNumInputTriangleMesh(m_NumDisplay);
  writer->SetDisplay(display);
  writer->Allocate();
  writer->SetCameraRec(back->GetCorrectedCameraSpaceRec());
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    writer->SetProjectorCalibrationData(i, GetGeometryCalibration(i));
  }
  writer->ClassInitialize();
  writer->SetWriteMainMesh(1);
  writer->SetDoForward(0);
  int const written = writer->Update();
  // The display draws the mesh file again in any case; a mesh that could
  // not be written fails the step rather than leaving the old one on as if
  // it were new.
  int const shown = TurnOnWarping();
  if (written)
  {
    kvxErrorMacro(<< "The back-camera mesh could not be written");
    return written;
  }
  return shown;
}
} // namespace kvx
