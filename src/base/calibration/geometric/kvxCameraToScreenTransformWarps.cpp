// kvx::CameraToScreenTransform, the single-camera steps: the keystone,
// generalized-matrix or sectioned warp from the camera-space corners, the
// screen rectangle it gives, the in-place rewrite of every projector's
// correspondences into screen space and the matching of one projector onto
// that rectangle.
#include "kvxCameraToScreenTransform.h"

#include "kvxCameraToArticulatedScreenWarp.h"
#include "kvxCameraToScreenWarp.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFindKeystoneParameters.h"
#include "kvxFourPointKeystoneWarp.h"
#include "kvxGeneralizedMatrixKeystoneWarp.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorCalibrationMultiColor.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMeshIntersectTriangleMesh.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace kvx
{
namespace
{
// Camera pixel to screen point of the held single-camera warp; 1 when the
// pixel cannot be placed or no such warp is held.
using ScreenInversion = std::function<int(Vector2 const &, Vector2 &)>;

ScreenInversion HeldInversion(CameraToScreenWarp const *holder)
{
  switch (holder->GetWarpType())
  {
  case CameraToScreenWarp::WarpKeystone:
    if (FourPointKeystoneWarp const *w = holder->GetKeystoneWarp())
    {
      return [w](Vector2 const &in, Vector2 &out) { return w->KeystoneWarp::Invert(in, out); };
    }
    break;
  case CameraToScreenWarp::WarpGeneralizedMatrixKeystone:
    if (GeneralizedMatrixKeystoneWarp const *w = holder->GetGeneralizedMatrixKeystoneWarp())
    {
      return [w](Vector2 const &in, Vector2 &out)
      {
        double x = 0;
        double y = 0;
        int const e = w->KeystoneWarp::InvertB(in.Getx(), in.Gety(), x, y);
        if (e == KVX_SUCCESS)
        {
          out = Vector2(float(x), float(y));
        }
        return e;
      };
    }
    break;
  default:
    break;
  }
  return nullptr;
}
} // namespace

int CameraToScreenTransform::FindTheCameraToScreenWarp()
{
  switch (m_ScreenRegion->GetScreenType())
  {
  case ScreenRegion::Flat:
    return m_UseApproximateKeystone ? FindGeneralizedMatrixKeystoneWarp() : FindKeystoneWarp();
  case ScreenRegion::ArticulatedFlat:
    return FindArticulatedFlatWarp();
  default:
    kvxErrorMacro(<< "should not be here");
    return KVX_FAILURE;
  }
}

int CameraToScreenTransform::FindKeystoneWarp()
{
  int width = 0;
  int height = 0;
  GetCameraImageSize(width, height);
  auto finder = MakeNew<FindKeystoneParameters>();
  finder->SetRatio(m_ScreenRegion->GetRatio());
  finder->SetKnownFocalLength(m_KnownFocalLength);
  finder->GetWarp()->SetCenterX((width - 1) * 0.5);
  finder->GetWarp()->SetCenterY((height - 1) * 0.5);
  finder->SetProjectedCameraCorner(m_CameraSpaceCorners);
  finder->Update();
  if (m_ScreenRegion->GetRatio() == -1.0f)
  {
    m_ScreenRegion->SetRatio(finder->GetWarp()->GetRatio());
  }
  m_Warp->SetWarp(CameraToScreenWarp::WarpKeystone, finder->GetWarp());
  if (!m_Warp->GetKeystoneWarp())
  {
    kvxErrorMacro(<< "No Warp Found From Param!");
    return KVX_KEYSTONE_NO_WARP_FOUND_FROM_PARAM;
  }
  return KVX_SUCCESS;
}

int CameraToScreenTransform::FindGeneralizedMatrixKeystoneWarp()
{
  int width = 0;
  int height = 0;
  GetCameraImageSize(width, height);
  auto warp = MakeNew<GeneralizedMatrixKeystoneWarp>();
  warp->SetCenterX((width - 1) * 0.5);
  warp->SetCenterY((height - 1) * 0.5);
  warp->SetCameraPoints(m_CameraSpaceCorners);
  FindKeystoneParameters::ArbitraryMatrixGuess(warp);
  m_Warp->SetWarp(CameraToScreenWarp::WarpGeneralizedMatrixKeystone, warp);
  if (!m_Warp->GetGeneralizedMatrixKeystoneWarp())
  {
    kvxErrorMacro(<< "No Warp Found From Param!");
    return KVX_KEYSTONE_NO_WARP_FOUND_FROM_PARAM;
  }
  return KVX_SUCCESS;
}

int CameraToScreenTransform::FindArticulatedFlatWarp()
{
  if (!IsCameraSpaceControlPointsInitialized())
  {
    return KVX_NOT_ENOUGH_INFO_FOR_ARTICULATED_WARP;
  }
  MakeFakeArticulatedFlatScreenGridIfNecessary();
  NonUniformRectilinearGrid *grid = m_ArticulatedFlatScreenGrid;
  if (!grid || !grid->GetXCoord() || !grid->GetYCoord() || grid->GetNumx() <= 1 ||
      grid->GetNumy() <= 1 || !m_CameraSpaceControlPoints->GetDataPointer())
  {
    return KVX_NOT_ENOUGH_INFO_FOR_ARTICULATED_WARP;
  }
  int const nx = grid->GetNumx();
  int const ny = grid->GetNumy();
  ControlPointGrid *points = m_CameraSpaceControlPoints;
  if (grid->GetNumPoints() != points->GetWidth() * points->GetHeight())
  {
    return KVX_INFORMATION_CONFLICTS_FOR_ARTICULATED_WARP;
  }
  // The points are read as the grid's nx columns, row by row.
  auto P = [points, nx](int i, int j) -> Vector2 & { return points->GetDataPointer()[j * nx + i]; };
  int const column[4] = {0, nx - 1, 0, nx - 1};
  int const row[4] = {0, 0, ny - 1, ny - 1};
  if (m_UseInteriorManualPoints && nx == 4 && ny == 2 && IsInputSpaceCornersInitialized())
  {
    int const inner[4] = {1, nx - 2, 1, nx - 2};
    for (int k = 0; k < 4; ++k)
    {
      OnePointInputSpaceToCameraSpace(m_InputSpaceCorners.GetPoint(k), P(inner[k], row[k]), 0);
    }
  }
  if (m_UseExtremeCameraCoordinates)
  {
    FindExtremeCameraSpaceCornersFromBrightImage();
    for (int k = 0; k < 4; ++k)
    {
      P(column[k], row[k]) = m_CameraSpaceCorners.GetPoint(k);
    }
  }
  int width = 0;
  int height = 0;
  GetCameraImageSize(width, height);
  auto pixels = MakeNew<DataArray<Vector2>>();
  pixels->SetNumElements(unsigned(nx * ny));
  if (pixels->Allocate() != KVX_SUCCESS)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  std::copy_n(points->GetDataPointer(), nx * ny, pixels->GetDataPointer());
  auto warp =
      SmartPointer<CameraToArticulatedScreenWarp>::Take(CameraToArticulatedScreenWarp::New());
  warp->SetScreenSpaceCoordinates(grid);
  warp->SetCameraCoordinates(pixels);
  if (int const e = warp->FindSectionWarpsFromBothCoordinateSets(width, height))
  {
    return e;
  }
  // A pixel may lie a twentieth of a cell outside its section's box, and
  // never less than five pixels.
  float epsilon = 5.0f;
  for (int j = 0; j + 1 < ny; ++j)
  {
    for (int i = 0; i + 1 < nx; ++i)
    {
      epsilon = std::max({epsilon, (P(i + 1, j).Getx() - P(i, j).Getx()) / 20.0f,
                          (P(i, j + 1).Gety() - P(i, j).Gety()) / 20.0f});
    }
  }
  kvxMessageMacro(<< "CameraSpaceEpsilon:" << epsilon);
  warp->SetCameraSpaceEpsilon(epsilon);
  warp->Initialize();
  m_Warp->SetWarp(CameraToScreenWarp::WarpArticulatedFlat, warp);
  for (int k = 0; k < 4; ++k)
  {
    m_CameraSpaceCorners.SetPoint(k, P(column[k], row[k]));
  }
  m_ScreenRegion->SetScreenBoundaryGrid(grid);
  return KVX_SUCCESS;
}

void CameraToScreenTransform::FindTheScreenRectangle()
{
  Rectangle rec(-43, -43, -43, -43);
  ScreenInversion const invert = HeldInversion(m_Warp);
  if (invert)
  {
    Vector2 c[4];
    for (int k = 3; k >= 0; --k)
    {
      invert(m_CameraSpaceCorners.GetPoint(k), c[k]);
      kvxMessageMacro(<< "projected input corner: " << k << " " << c[k]);
    }
    rec = Rectangle((c[0].Getx() + c[2].Getx()) / 2, (c[0].Gety() + c[1].Gety()) / 2,
                    (c[1].Getx() + c[3].Getx()) / 2, (c[2].Gety() + c[3].Gety()) / 2);
  }
  else
  {
    kvxErrorMacro(<< "This should never happen");
  }
  if (m_SetDisplayBoundingBoxFromKeystone)
  {
    m_ScreenRegion->SetScreenSpaceRec(rec);
    m_ScreenRegion->TrimScreenSpaceRec();
  }
  else
  {
    kvxErrorMacro(<< "Should never get here");
  }
}

int CameraToScreenTransform::DoTheInPlaceTransform()
{
  std::vector<ProjectorCalibrationBase *> targets;
  if (m_PerColorGeometry)
  {
    auto const *multi =
        dynamic_cast<ProjectorCalibrationMultiColor const *>(GetProjectorCalibration(0));
    if (!multi)
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                                 "Per-colour geometry needs a multi-colour calibration");
    }
    for (int c = 0; c < ProjectorCalibrationMultiColor::NumChannelsToCalibrate; ++c)
    {
      if (ProjectorCalibrationBase *channel = multi->GetColorChannelCalibrationData(c))
      {
        targets.push_back(channel);
      }
    }
  }
  else
  {
    targets.assign(m_ProjectorCalibration, m_ProjectorCalibration + m_NumProjector);
  }
  ScreenInversion const invert = HeldInversion(m_Warp);
  if (invert)
  {
    for (ProjectorCalibrationBase *data : targets)
    {
      DataArray<Vector2> *working = data->GetDeprecatedCameraSpaceCorrespondences();
      for (int i = working ? int(working->GetNumElements()) - 1 : -1; i >= 0; --i)
      {
        Vector2 &p = working->GetDataPointer()[i];
        if (!p.IsInitialized())
        {
          continue;
        }
        // A pixel on the horizon has no screen point: it stays unmeasured
        // rather than keep a camera position among screen positions.
        Vector2 screen;
        if (invert(p, screen) != KVX_SUCCESS)
        {
          screen = Vector2(-5, -5);
        }
        p = screen;
      }
      data->SetCorrespondenceState(
          static_cast<ProjectorCalibrationData::CameraCorrespondencesState>(4));
    }
  }
  else if (m_Warp->GetWarpType() != CameraToScreenWarp::WarpArticulatedFlat)
  {
    kvxErrorMacro(<< "Should not be here");
  }
  return AdjustCorrespondencesForMatchedProjector();
}

int CameraToScreenTransform::AdjustCorrespondencesForMatchedProjector()
{
  if (m_TransformType != TransUseProjectorToMatch)
  {
    return KVX_SUCCESS;
  }
  int const m = m_ScreenRegion->GetProjectorToWhichWeShouldMatch();
  if (m < 0 || m >= m_NumProjector)
  {
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_INVALID_PARAMETERS, "The matching projector you selected is out of range.");
  }
  ProjectorCalibrationBase *matched = m_ProjectorCalibration[m];
  auto oldMesh = SmartPointer<TriangleMesh>::Take(FormWorkingMesh(matched));
  if (!oldMesh)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "The matching projector has no correspondences to match");
  }
  // The matched projector fills the screen rectangle exactly.
  RectilinearConnectivityTriangleMesh const *input = matched->GetInputSpaceMesh();
  DataArray<Vector2> *working = matched->GetDeprecatedCameraSpaceCorrespondences();
  Rectangle const range = matched->GetInputSpaceRange();
  Rectangle const screen = m_ScreenRegion->GetScreenSpaceRec();
  float const rw = range.GetMaxX() - range.GetMinX();
  float const rh = range.GetMaxY() - range.GetMinY();
  for (int i = 0; i < input->GetNumPoints(); ++i)
  {
    Vector2 const q = input->GetPoint(i);
    working->GetDataPointer()[i] =
        Vector2(screen.GetMinX() +
                    (screen.GetMaxX() - screen.GetMinX()) * (q.Getx() - range.GetMinX()) / rw,
                screen.GetMinY() +
                    (screen.GetMaxY() - screen.GetMinY()) * (q.Gety() - range.GetMinY()) / rh);
  }
  // The others are carried along through the matched projector's old mesh.
  for (int k = 0; k < m_NumProjector; ++k)
  {
    if (k == m)
    {
      continue;
    }
    auto mesh = SmartPointer<TriangleMesh>::Take(FormWorkingMesh(m_ProjectorCalibration[k]));
    if (!mesh)
    {
      continue;
    }
    std::vector<Vector2> moved(size_t(mesh->GetNumPoints()), Vector2(-5, -5));
    TriangleMeshIntersectTriangleMesh::Intersect(*mesh, *oldMesh, working->GetDataPointer(),
                                                 moved.data(), 0.0005f);
    Vector2 *own =
        m_ProjectorCalibration[k]->GetDeprecatedCameraSpaceCorrespondences()->GetDataPointer();
    for (size_t i = 0; i < moved.size(); ++i)
    {
      if (moved[i].IsInitialized())
      {
        own[i] = moved[i];
      }
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx
