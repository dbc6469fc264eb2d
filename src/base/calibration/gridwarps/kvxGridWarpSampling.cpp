#include "kvxGridWarpSampling.h"

#include "kvxCreateVYRKXSiliconOptixWarping.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxGridWarpText.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"
#include "kvxSmoothCorrespondencesPolynomial.h"
#include "kvxSmoothCorrespondencesSecondDeriv.h"
#include "kvxTriangleMesh.h"

#include <string>

namespace kvx
{
namespace gridwarps
{
int FindSampledProjectors(CreateWarpingRepresentation const &writer,
                          Rectangle const &screenSpaceRectangle, int const &samplesX,
                          int const &samplesY, char const *keyX, char const *keyY,
                          std::vector<SampledProjector> &projectors)
{
  projectors.clear();
  // One column or row has no spacing; refused before any file is touched.
  if (samplesX < 2 || samplesY < 2)
  {
    return Fail(KVX_INVALID_PARAMETERS, std::string("The grid warp needs at least 2 samples: ") +
                                            (samplesX < 2 ? keyX : keyY) + " is " +
                                            std::to_string(samplesX < 2 ? samplesX : samplesY));
  }
  Display const *display = writer.GetDisplay();
  if (!display)
  {
    return Fail(KVX_INVALID_PARAMETERS, "The grid warp needs the display");
  }
  int const count = writer.GetNumInputTriangleMesh() > 0 ? writer.GetNumInputTriangleMesh() : 0;
  std::vector<Rectangle> rectangles(static_cast<size_t>(count));
  CreateVYRKXSiliconOptixWarping::FindScreenSpaceRecs(
      writer.GetScreenRegion(), screenSpaceRectangle, count, rectangles.data());
  for (int p = 0; p < count; ++p)
  {
    ProjectorCalibrationData const *data = writer.GetProjectorCalibrationData(p);
    if (!data || !data->GetInputSpaceMesh() || !data->GetDeprecatedCameraSpaceCorrespondences())
    {
      return Fail(KVX_INVALID_PARAMETERS,
                  "Projector " + std::to_string(p) + " has no calibration data for the grid warp");
    }
    SampledProjector projector;
    int right = 0, bottom = 0;
    display->GetGlobalMonitorCoordinates(p, projector.Left, projector.Top, right, bottom);
    projector.Width = right - projector.Left;
    projector.Height = bottom - projector.Top;
    projector.InputSpaceMesh = data->GetInputSpaceMesh();
    projector.ScreenPoints = data->GetDeprecatedCameraSpaceCorrespondences();
    projector.ScreenRectangle = rectangles[static_cast<size_t>(p)];
    projectors.push_back(projector);
  }
  return KVX_SUCCESS;
}

int CheckMeshInputs(CreateWarpingRepresentation const &writer)
{
  TriangleMesh const *mesh = writer.GetTextureMapTriMesh();
  if (!writer.GetDisplay() || !mesh)
  {
    return Fail(KVX_INVALID_PARAMETERS, "The grid warp needs the display and the texture mesh");
  }
  int const P = mesh->GetNumPoints();
  for (int i = 0; i < writer.GetNumInputTriangleMesh(); ++i)
  {
    DataArray<Vector2> const *xy = writer.GetInputSpaceCorrespondences(i);
    if (!xy || static_cast<int>(xy->GetNumElements()) < P)
    {
      return Fail(KVX_INVALID_PARAMETERS,
                  "Projector " + std::to_string(i) + " has no input position for every mesh point");
    }
  }
  return KVX_SUCCESS;
}

int SmoothUnsetNodes(RectilinearGrid *grid, DataArray<Vector2> *points, int const &method)
{
  auto weights = MakeNew<DataArray<float>>();
  weights->SetNumElements(points->GetNumElements());
  if (weights->Allocate() != KVX_SUCCESS)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (unsigned i = 0; i < points->GetNumElements(); ++i)
  {
    (*weights)[i] = (*points)[i].IsInitialized() ? 1.0f : 0.0f;
  }
  SmartPointer<SmoothBase> smoother;
  if (method == 1)
  {
    smoother = SmartPointer<SmoothBase>::Take(SmoothCorrespondencesSecondDeriv::New());
  }
  else
  {
    smoother = SmartPointer<SmoothBase>::Take(SmoothCorrespondencesPolynomial::New());
  }
  if (!smoother)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  smoother->SetMeasurementGrid(grid);
  smoother->SetCorrespondences(points);
  smoother->SetWeights(weights);
  smoother->Update();
  return KVX_SUCCESS;
}
} // namespace gridwarps
} // namespace kvx
