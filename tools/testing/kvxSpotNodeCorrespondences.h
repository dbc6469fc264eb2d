// What the spot conversion left at the spot nodes: a converted calibration's
// camera-space correspondences of one camera picked at the nodes of its
// measurement grid, for comparing with a ground truth node by node.
//
//   auto at = kvx::testing::SpotNodeCorrespondences(calibration, 0);
//   // at[grid->GetPointNum(i, j)]: (-5, -5) unless that node's spot was measured
#ifndef kvxSpotNodeCorrespondences_h
#define kvxSpotNodeCorrespondences_h

#include "kvxCameraCollectedInfo.h"
#include "kvxDataArray.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kvx
{
namespace testing
{
// The mesh of the conversion holds the grid's nodes and points extrapolated
// around them; a node counts when the camera's kept raw measurement of its
// spot is set. Null when the calibration lacks any of the pieces.
inline SmartPointer<DataArray<Vector2>> SpotNodeCorrespondences(ProjectorCalibrationBase const *p,
                                                                int camera)
{
  RectilinearGrid const *grid = p->GetProjectorInputSpaceGrid();
  RectilinearConnectivityTriangleMesh const *mesh = p->GetInputSpaceMesh();
  DataArray<Vector2> const *converted = p->GetCameraSpaceCorrespondences(camera);
  DataArray<CameraCollectedInfo> const *info = p->GetCameraDeterminedInfo();
  if (!grid || !mesh || !converted || !info || unsigned(camera) >= info->GetNumElements() ||
      !info->GetDataPointer()[camera].GetGridMeasurements() ||
      int(converted->GetNumElements()) != mesh->GetNumPoints())
  {
    ADD_FAILURE() << "projector " << p->GetProjectorNum() << " was not converted for camera "
                  << camera;
    return {};
  }
  DataArray<Vector2> const *raw = info->GetDataPointer()[camera].GetGridMeasurements();
  auto at = MakeNew<DataArray<Vector2>>();
  at->SetNumElements(unsigned(grid->GetNumPoints()));
  EXPECT_EQ(at->Allocate(), 0);
  for (int k = 0; k < grid->GetNumPoints(); ++k)
  {
    at->GetDataPointer()[k] = Vector2(-5, -5);
  }
  for (int m = 0; m < mesh->GetNumPoints(); ++m)
  {
    Vector2 const q = mesh->GetPoint(m);
    for (int j = 0; j < grid->GetNumy(); ++j)
    {
      for (int i = 0; i < grid->GetNumx(); ++i)
      {
        int const k = grid->GetPointNum(i, j);
        if (std::abs(grid->GetPointx(i) - q.Getx()) < 1e-3f &&
            std::abs(grid->GetPointy(j) - q.Gety()) < 1e-3f &&
            unsigned(k) < raw->GetNumElements() && raw->GetDataPointer()[k].Getx() >= 0 &&
            raw->GetDataPointer()[k].Gety() >= 0)
        {
          at->GetDataPointer()[k] = converted->GetDataPointer()[m];
        }
      }
    }
  }
  return at;
}
} // namespace testing
} // namespace kvx

#endif
