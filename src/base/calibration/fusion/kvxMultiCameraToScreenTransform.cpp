#include "kvxMultiCameraToScreenTransform.h"

#include "kvxCameraToArticulatedWarp.h"
#include "kvxCameraToCaveScreenWarp.h"
#include "kvxCameraToControlPointWarp.h"
#include "kvxCameraToCylinderWarp.h"
#include "kvxCameraToEllipsoidWarp.h"
#include "kvxCameraWeightCalculator.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxGeneralizedMatrixKeystoneWarp.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"

#include <string>
#include <vector>

namespace kvx
{
namespace
{
// Camera c's warp of type W inverted at (u, v); 1 without such a warp.
template <class W> MultiCameraToScreenTransform::Inversion InvertWith(Object **warps)
{
  return [warps](int camera, double u, double v, double &x, double &y)
  {
    W const *w = dynamic_cast<W const *>(warps[camera]);
    return w ? w->Invert(u, v, x, y) : KVX_FAILURE;
  };
}
} // namespace

int MultiCameraToScreenTransform::GetCorrespondenceStateForScreenType(int const &type)
{
  switch (type)
  {
  case ScreenRegion::Flat:
    return 4;
  case ScreenRegion::Cylinder:
    return 5;
  case ScreenRegion::ArticulatedFlat:
    return 6;
  case ScreenRegion::Cave:
    return 7;
  case ScreenRegion::Dome:
  case ScreenRegion::EllipsoidBoundingBox:
  case ScreenRegion::QuaywardAWT:
    return 9;
  case ScreenRegion::ControlPointDefined:
    return 10;
  case ScreenRegion::CustomSweptArc:
    return 11;
  default:
    return -1;
  }
}

int MultiCameraToScreenTransform::TransformCameraSpaceToScreenSpace(Object **&warps)
{
  int const type = GetScreenRegion()->GetScreenType();
  int const state = GetCorrespondenceStateForScreenType(type);
  if (state < 0)
  {
    kvxErrorAtLineMacro(121, << "Unknown Screen Type. Should not get here");
    return KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM;
  }
  // These warps have no inversion: every point would be lost.
  char const *noInverse = type == ScreenRegion::Flat             ? "Flat"
                          : type == ScreenRegion::CustomSweptArc ? "CustomSweptArc"
                          : type == ScreenRegion::QuaywardAWT    ? "QuaywardAWT"
                                                                 : nullptr;
  if (noInverse)
  {
    return kvxCustomErrorMacro(KVX_NOT_IMPLEMENTED,
                               std::string("Camera points cannot be carried to the screen of a ") +
                                   noInverse +
                                   " screen: its camera-to-screen warps have no "
                                   "inversion");
  }
  // Without the weights every blend would read pictures never made.
  if (int const e = FormCameraWeights())
  {
    return e;
  }
  if (type == ScreenRegion::Cave)
  {
    return TransformCave(warps, state);
  }
  Inversion invert;
  switch (type)
  {
  case ScreenRegion::Cylinder:
    invert = InvertWith<CameraToCylinderWarp>(warps);
    break;
  case ScreenRegion::ArticulatedFlat:
    invert = InvertWith<CameraToArticulatedWarp>(warps);
    break;
  case ScreenRegion::ControlPointDefined:
    invert = InvertWith<CameraToControlPointWarp>(warps);
    break;
  default:
    invert = InvertWith<CameraToEllipsoidWarp>(warps);
    break;
  }
  std::vector<bool> hasWarp(static_cast<size_t>(GetNumCamera()));
  for (int c = 0; c < GetNumCamera(); ++c)
  {
    hasWarp[c] = warps[c] != nullptr;
  }
  for (int p = 0; p < GetNumDisplay(); ++p)
  {
    FuseProjector(p, hasWarp, invert, state);
  }
  return KVX_SUCCESS;
}

int MultiCameraToScreenTransform::TransformCave(Object **warps, int const &state)
{
  CaveParameters const cave = GetScreenRegion()->GetCaveInfo();
  bool used[6];
  cave.GetOrderedActiveWalls(used);
  int const cameras = GetNumCamera();
  int projector = 0;
  for (int w = 0; w < 6; ++w)
  {
    if (!used[w])
    {
      continue;
    }
    int const wall = CaveParameters::GetCaveWall(w);
    std::vector<GeneralizedMatrixKeystoneWarp *> sections(static_cast<size_t>(cameras), nullptr);
    std::vector<bool> hasWarp(static_cast<size_t>(cameras), false);
    for (int c = 0; c < cameras; ++c)
    {
      auto const *cw = dynamic_cast<CameraToCaveScreenWarp const *>(warps[c]);
      if (cw && cw->CanSeeWall(wall))
      {
        sections[c] = cw->GetWallSectionWarp(wall);
        hasWarp[c] = sections[c] != nullptr;
      }
    }
    Inversion const invert = [&sections](int camera, double u, double v, double &x, double &y)
    { return sections[camera]->KeystoneWarp::InvertB(u, v, x, y); };
    for (int k = 0; k < cave.NumProjectorPerWall && projector < GetNumDisplay(); ++k, ++projector)
    {
      FuseProjector(projector, hasWarp, invert, state);
    }
  }
  return KVX_SUCCESS;
}

void MultiCameraToScreenTransform::FuseProjector(int const &projector,
                                                 std::vector<bool> const &hasWarp,
                                                 Inversion const &invert, int const &state)
{
  ProjectorCalibrationBase *data = GetProjectorCalibration(projector);
  InitializeCameraWeightsForProjector(projector);
  SpatialConnectivity const *connectivity = GetSpatialConnectivity();
  std::vector<int> cameras;
  for (int c = 0; c < GetNumCamera(); ++c)
  {
    bool const sees = connectivity && connectivity->IsInitialized()
                          ? connectivity->DoesCameraSeeProjector(c, projector)
                          : true;
    if (sees && hasWarp[c] && data->AreCameraCorrespondencesSetForCamera(c))
    {
      cameras.push_back(c);
    }
  }
  auto const setState = [&]()
  {
    data->SetCorrespondenceState(
        static_cast<ProjectorCalibrationData::CameraCorrespondencesState>(state));
  };
  RectilinearConnectivityTriangleMesh const *mesh = data->GetInputSpaceMesh();
  int const meshPoints = mesh ? mesh->GetNumPoints() : 0;
  if (cameras.empty())
  {
    auto unseen = MakeNew<DataArray<Vector2>>();
    unseen->SetNumElements(unsigned(meshPoints));
    if (unseen->Allocate() == KVX_SUCCESS)
    {
      for (int i = 0; i < meshPoints; ++i)
      {
        unseen->GetDataPointer()[i] = Vector2(-100000, -100000);
      }
      data->SetProcessedCorrespondences(unseen);
    }
    setState();
    return;
  }
  int const n = int(data->GetCameraSpaceCorrespondences(cameras[0])->GetNumElements());
  auto result = MakeNew<DataArray<Vector2>>();
  result->SetNumElements(unsigned(n));
  if (result->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  size_t const listed = cameras.size();
  std::vector<double> xs(listed);
  std::vector<double> ys(listed);
  std::vector<double> weights(listed);
  for (int i = 0; i < n; ++i)
  {
    int k = 0;
    double sum = 0;
    Vector2 const input = i < meshPoints ? mesh->GetPoint(i) : Vector2(-5, -5);
    for (int const c : cameras)
    {
      DataArray<Vector2> const *seen = data->GetCameraSpaceCorrespondences(c);
      double x = 0;
      double y = 0;
      Vector2 const pixel =
          unsigned(i) < seen->GetNumElements() ? seen->GetDataPointer()[i] : Vector2(-5, -5);
      if (invert(c, pixel.Getx(), pixel.Gety(), x, y) != KVX_SUCCESS)
      {
        kvxMessageAtLineMacro(232, << " A Failure");
        continue;
      }
      xs[k] = x;
      ys[k] = y;
      weights[k] = CalculateWeight(c, pixel, input);
      sum += weights[k];
      ++k;
    }
    Vector2 const fused = CameraWeightCalculator::ConvertWeightedResultsToRealResult(
        k, xs.data(), ys.data(), weights.data(), sum, int(listed));
    result->GetDataPointer()[i] = Vector2(float(fused.Getx()), float(fused.Gety()));
  }
  data->SetProcessedCorrespondences(result);
  setState();
}

void MultiCameraToScreenTransform::PrintSelf(std::ostream &os, Indent indent) const
{
  FindMultiCameraToScreenTransform::PrintSelf(os, indent);
}
} // namespace kvx
