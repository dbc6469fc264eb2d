// kvx::CameraSpaceToAndFromInputSpace moves whole pictures between a
// projector's input space (its own pixels) and a camera picture through the
// projector's calibration: the input-space mesh and that camera's
// correspondences. Lens-free correspondences (state 2 with a lens warp) are
// passed through the camera's lens first. Mode 1 samples the nearest pixel,
// any other mode bilinearly; pixels outside every triangle are 0.
//
//   using Map = kvx::CameraSpaceToAndFromInputSpace;
//   Gray *input = Map::MapCameraSpaceImageToInputSpace(region, data, camera, 1);
//   Gray *back = Map::MapInputSpaceImageToCameraSpace(input, data, camera, 1, w, h);
//   input->Release(); back->Release();
#ifndef kvxCameraSpaceToAndFromInputSpace_h
#define kvxCameraSpaceToAndFromInputSpace_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxInterpolateNearestNeighbor.h"
#include "kvxInterpolateTriLinear.h"
#include "kvxMeshInterpolateImage.h"
#include "kvxObject.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

namespace kvx
{
class ProjectorCalibrationBase;

class CameraSpaceToAndFromInputSpace : public Object
{
public:
  kvxTypeMacro(CameraSpaceToAndFromInputSpace, Object);

  // A new picture of the projector's monitor size (the caller releases it);
  // null (logged) without mesh, display or correspondences.
  static Data2D<unsigned char, 1> *
  MapCameraSpaceImageToInputSpace(Data2D<unsigned char, 1> *image,
                                  ProjectorCalibrationData const *data, int const &camera,
                                  int const &mode);

  // A new camera picture of width x height (the caller releases it); null
  // (logged) without mesh, display or correspondences.
  template <class TImage>
  static TImage *MapInputSpaceImageToCameraSpace(TImage *image,
                                                 ProjectorCalibrationData const *data,
                                                 int const &camera, int const &mode,
                                                 int const &width, int const &height);
  // Sized like the projector's bright image in that camera.
  static Data2D<unsigned char, 1> *
  MapInputSpaceImageToCameraSpace(Data2D<unsigned char, 1> *image,
                                  ProjectorCalibrationBase const *calibration, int const &camera,
                                  int const &mode);

  // A new width x height picture: mesh points are output positions,
  // positions the input positions of the same points.
  template <class TImage, class TSampler>
  static TImage *WarpImageThroughMesh(TImage *input, TriangleMesh *mesh,
                                      DataArray<Vector2> *positions, int const &width,
                                      int const &height);

protected:
  CameraSpaceToAndFromInputSpace() = default;
  ~CameraSpaceToAndFromInputSpace() override = default;

  // Only for lens-free correspondences (state 2) of a camera with a lens
  // warp: undo 1 removes the lens distortion, 0 applies it; (-5, -5) stays.
  static void InplaceCorrectForLensDistortionIfNecessary(ProjectorCalibrationData const *data,
                                                         int const &camera, Vector2 *points,
                                                         int const &count, int const &undo);

  kvxNoCopyMacro(CameraSpaceToAndFromInputSpace);
};

template <class TImage, class TSampler>
TImage *CameraSpaceToAndFromInputSpace::WarpImageThroughMesh(TImage *input, TriangleMesh *mesh,
                                                             DataArray<Vector2> *positions,
                                                             int const &width, int const &height)
{
  auto filter = MakeNew<MeshInterpolateImage<TImage, TImage, TSampler>>();
  if (!filter)
  {
    return nullptr;
  }
  filter->SetTriMesh(mesh);
  filter->SetCorrespondences(positions);
  filter->SetInput(input);
  filter->SetClearOutput(1);
  TImage *out = filter->GetOutput();
  if (!out || filter->SetOutputImageSize(width, height) != 0)
  {
    kvxErrorMacro(<< "Unable to allocate a " << width << " x " << height << " picture");
    return nullptr;
  }
  filter->Update();
  out->Register();
  return out;
}

template <class TImage>
TImage *CameraSpaceToAndFromInputSpace::MapInputSpaceImageToCameraSpace(
    TImage *image, ProjectorCalibrationData const *data, int const &camera, int const &mode,
    int const &width, int const &height)
{
  if (!image || !data || camera < 0 ||
      static_cast<unsigned>(camera) >= data->GetNumCameraSpaceCorrespondences())
  {
    kvxErrorMacro(<< "Need a picture and calibration data with camera " << camera);
    return nullptr;
  }
  DataArray<Vector2> *points = nullptr;
  TriangleMesh *mesh = nullptr;
  data->SwitchTriangleAndCorrespondences(points, mesh, camera);
  auto ownPoints = SmartPointer<DataArray<Vector2>>::Take(points);
  auto ownMesh = SmartPointer<TriangleMesh>::Take(mesh);
  if (!points || !mesh)
  {
    return nullptr;
  }
  InplaceCorrectForLensDistortionIfNecessary(data, camera, mesh->GetPoints(), mesh->GetNumPoints(),
                                             0);
  if (mode == 1)
  {
    return WarpImageThroughMesh<TImage, InterpolateNearestNeighbor<TImage>>(image, mesh, points,
                                                                            width, height);
  }
  return WarpImageThroughMesh<TImage, InterpolateTriLinear<TImage>>(image, mesh, points, width,
                                                                    height);
}
} // namespace kvx

#endif
