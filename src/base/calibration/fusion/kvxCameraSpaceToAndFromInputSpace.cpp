#include "kvxCameraSpaceToAndFromInputSpace.h"

#include "kvxDisplay.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRadialLensWarp.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxUndoCameraWarping.h"

namespace kvx
{
void CameraSpaceToAndFromInputSpace::InplaceCorrectForLensDistortionIfNecessary(
    ProjectorCalibrationData const *data, int const &camera, Vector2 *points, int const &count,
    int const &undo)
{
  if (!data || !points || count <= 0 ||
      data->GetCorrespondenceState() != ProjectorCalibrationData::CameraCorrected || camera < 0 ||
      static_cast<unsigned>(camera) >= data->GetNumCameraSpaceCorrespondences())
  {
    return;
  }
  RadialLensWarp *lens = data->GetRadialLensWarp(camera);
  if (!lens)
  {
    return;
  }
  // The points pass through a copy, so the caller's memory stays the caller's.
  auto wrapped = MakeNew<DataArray<Vector2>>();
  wrapped->SetNumElements(static_cast<unsigned>(count));
  if (wrapped->Allocate() != 0)
  {
    return;
  }
  std::copy(points, points + count, wrapped->GetDataPointer());
  auto step = MakeNew<UndoCameraWarping>();
  step->SetPoints(wrapped);
  step->SetRadialWarp(lens);
  step->SetUndoCameraWarping(undo);
  if (step->Update() == 0)
  {
    std::copy(wrapped->GetDataPointer(), wrapped->GetDataPointer() + count, points);
  }
}

Data2D<unsigned char, 1> *CameraSpaceToAndFromInputSpace::MapCameraSpaceImageToInputSpace(
    Data2D<unsigned char, 1> *image, ProjectorCalibrationData const *data, int const &camera,
    int const &mode)
{
  using Gray = Data2D<unsigned char, 1>;
  if (!image || !data || !data->GetInputSpaceMesh() || !data->GetDisplay())
  {
    kvxErrorMacro(<< "Need a picture, a mesh and a display");
    return nullptr;
  }
  DataArray<Vector2> *measured =
      camera >= 0 && static_cast<unsigned>(camera) < data->GetNumCameraSpaceCorrespondences()
          ? data->GetCameraSpaceCorrespondences(camera)
          : nullptr;
  TriangleMesh const *source = data->GetInputSpaceMesh();
  if (!measured || measured->GetNumElements() < static_cast<unsigned>(source->GetNumPoints()))
  {
    kvxErrorMacro(<< "Camera " << camera << " has no correspondences for every mesh point");
    return nullptr;
  }
  auto mesh = SmartPointer<TriangleMesh>::Take(TriangleMesh::New());
  mesh->Copy(source);
  auto positions = MakeNew<DataArray<Vector2>>();
  if (positions->DeepCopy(*measured) != 0)
  {
    return nullptr;
  }
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  data->GetDisplay()->GetGlobalMonitorCoordinates(data->GetProjectorNum(), left, top, right,
                                                  bottom);
  Vector2 *p = mesh->GetPoints();
  for (int i = 0; i < mesh->GetNumPoints(); ++i)
  {
    p[i] = Vector2(p[i].Getx() - left, p[i].Gety() - top);
  }
  InplaceCorrectForLensDistortionIfNecessary(data, camera, positions->GetDataPointer(),
                                             static_cast<int>(positions->GetNumElements()), 1);
  if (mode == 1)
  {
    return WarpImageThroughMesh<Gray, InterpolateNearestNeighbor<Gray>>(image, mesh, positions,
                                                                        right - left, bottom - top);
  }
  return WarpImageThroughMesh<Gray, InterpolateTriLinear<Gray>>(image, mesh, positions,
                                                                right - left, bottom - top);
}

Data2D<unsigned char, 1> *CameraSpaceToAndFromInputSpace::MapInputSpaceImageToCameraSpace(
    Data2D<unsigned char, 1> *image, ProjectorCalibrationBase const *calibration, int const &camera,
    int const &mode)
{
  RunLengthEncodedImage<unsigned char> *bright =
      calibration ? calibration->GetBrightImage(camera) : nullptr;
  if (!bright)
  {
    kvxErrorMacro(<< "Camera " << camera << " has no bright image of the projector");
    return nullptr;
  }
  return MapInputSpaceImageToCameraSpace(image, calibration, camera, mode, bright->GetWidth(),
                                         bright->GetHeight());
}

template Data2D<unsigned char, 1> *CameraSpaceToAndFromInputSpace::MapInputSpaceImageToCameraSpace(
    Data2D<unsigned char, 1> *, ProjectorCalibrationData const *, int const &, int const &,
    int const &, int const &);
template Data2D<unsigned short, 1> *CameraSpaceToAndFromInputSpace::MapInputSpaceImageToCameraSpace(
    Data2D<unsigned short, 1> *, ProjectorCalibrationData const *, int const &, int const &,
    int const &, int const &);
template Data2D<unsigned char, 3> *CameraSpaceToAndFromInputSpace::MapInputSpaceImageToCameraSpace(
    Data2D<unsigned char, 3> *, ProjectorCalibrationData const *, int const &, int const &,
    int const &, int const &);
} // namespace kvx
