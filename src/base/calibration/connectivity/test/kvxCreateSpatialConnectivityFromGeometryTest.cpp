#include "kvxCreateSpatialConnectivityFromGeometry.h"

#include "kvxCamera.h"
#include "kvxCameraGroup.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxErrorHelper.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxSpatialConnectivity.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

using kvx::CreateSpatialConnectivityFromGeometry;
using kvx::MakeNew;
using kvx::SmartPointer;
using kvx::Vector2;

namespace
{
class StillCamera : public kvx::Camera
{
public:
  kvxTypeMacro(StillCamera, kvx::Camera);
  kvxNewMacro(StillCamera);
  int IncreaseGain() override { return kvx::KVX_NOT_IMPLEMENTED; }
  int DecreaseGain() override { return kvx::KVX_NOT_IMPLEMENTED; }
  int GetISOSpeed() override { return 100; }
  int SetISOSpeed(int) override { return 0; }
  int IncreaseISOSpeed() override { return 0; }
  int DecreaseISOSpeed() override { return 0; }
  void SetDesiredCameraName(char const *const) override {}
  std::wstring GetActualCameraName() override { return L"Still"; }
  int GetColorOrder() override { return 2; }
  int Update() override { return 0; }

protected:
  StillCamera() = default;
};

// Where camera c sees input point (x, y) of projector p; nothing when the
// function says so.
using Seen = std::function<bool(int p, int c, float x, float y, Vector2 &out)>;

// n projectors on 1024 x 768 inputs, measured on a 3 x 3 grid.
struct Wall
{
  SmartPointer<kvx::GeometryCalibrationManager> Manager =
      MakeNew<kvx::GeometryCalibrationManager>();
  SmartPointer<kvx::testing::MemoryDisplay> Display = MakeNew<kvx::testing::MemoryDisplay>();
  SmartPointer<kvx::CameraGroup> Cameras = MakeNew<kvx::CameraGroup>();

  Wall(int n, int cameras, Seen const &seen)
  {
    auto list = MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
    list->SetNumElements(unsigned(cameras));
    list->Allocate();
    for (int i = 0; i < cameras; ++i)
    {
      list->SetElement(unsigned(i), MakeNew<StillCamera>().Get());
    }
    Cameras->SetCameras(list.Get());
    Manager->SetNumDisplay(n);
    Manager->Initialize(6, Cameras.Get(), Display.Get());
    for (int p = 0; p < n; ++p)
    {
      kvx::ProjectorCalibrationBase *calibration = Manager->GetGeometryCalibration(p);
      auto mesh = MakeNew<kvx::RectilinearConnectivityTriangleMesh>();
      mesh->SetNumx(3);
      mesh->SetNumy(3);
      mesh->SetNumPoints(9);
      mesh->SetNumTriangles(8);
      mesh->Allocate();
      for (int j = 0; j < 3; ++j)
      {
        for (int i = 0; i < 3; ++i)
        {
          mesh->AddPoint(j * 3 + i, 1023.0f * i / 2, 767.0f * j / 2);
        }
      }
      mesh->FillInTriangles();
      calibration->SetInputSpaceMesh(mesh.Get());
      calibration->AllocateCameraSpaceCorrespondences(cameras);
      for (int c = 0; c < cameras; ++c)
      {
        auto points = MakeNew<kvx::DataArray<Vector2>>();
        points->SetNumElements(9);
        points->Allocate();
        bool any = false;
        for (int k = 0; k < 9; ++k)
        {
          any = seen(p, c, mesh->GetPoint(k).Getx(), mesh->GetPoint(k).Gety(), (*points)[k]) || any;
        }
        if (any)
        {
          calibration->SetCameraSpaceCorrespondences(c, points.Get());
        }
      }
    }
  }

  SmartPointer<CreateSpatialConnectivityFromGeometry> Filter(int layers = 1, int sectors = 1) const
  {
    auto f = MakeNew<CreateSpatialConnectivityFromGeometry>();
    f->SetGeometry(Manager.Get());
    f->SetNumProjector(Manager->GetNumDisplay());
    f->SetMxNGridOrdering(0);
    f->SetNumLayer(layers, sectors);
    return f;
  }
};

// Input-space neighbour pairs (projector, neighbour) with their direction.
std::set<std::pair<int, int>> Pairs(kvx::SpatialConnectivity const *c)
{
  std::set<std::pair<int, int>> pairs;
  for (int p = 0; p < c->GetNumProjector(); ++p)
  {
    kvx::DataArray<kvx::SpatialNeighbor> const *list = c->GetProjectorInputSpaceNeighbors(p);
    for (unsigned k = 0; list && k < list->GetNumElements(); ++k)
    {
      // A forced wall layout keeps one slot per direction, -1 when empty.
      if ((*list)[k].Neighbor >= 0)
      {
        pairs.insert({p, (*list)[k].Neighbor});
      }
    }
  }
  return pairs;
}

// Projector p seen as a w x h box at (p * step, 0) by camera 0.
Seen Row(float step, float w, float h)
{
  return [=](int p, int, float x, float y, Vector2 &out)
  {
    out = Vector2(p * step + x * w / 1023.0f, y * h / 767.0f);
    return true;
  };
}

TEST(CreateSpatialConnectivityFromGeometry, OverlappingNeighboursInARowAndTheirWall)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  Wall wall(4, 1, Row(90, 100, 75));
  auto f = wall.Filter();
  f->SetGlobalMxN(true);
  ASSERT_EQ(f->Update(), 0) << log.Text();
  EXPECT_TRUE(log.Contains("This uses and APPROXIMATION"));
  EXPECT_EQ(Pairs(f->GetOutputConnectivity()),
            (std::set<std::pair<int, int>>{{0, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 3}, {3, 2}}));
  kvx::DataArray<kvx::SpatialNeighbor> const *list =
      f->GetOutputConnectivity()->GetProjectorInputSpaceNeighbors(1);
  int related = 0;
  for (unsigned k = 0; k < list->GetNumElements(); ++k)
  {
    if ((*list)[k].Neighbor < 0)
    {
      continue;
    }
    ++related;
    EXPECT_EQ((*list)[k].Direction,
              (*list)[k].Neighbor == 2 ? kvx::DIRECTION_PLUS_X : kvx::DIRECTION_MINUS_X);
    EXPECT_TRUE((*list)[k].Overlapping);
  }
  EXPECT_EQ(related, 2);
  EXPECT_EQ(f->GetOutputConnectivity()->GetNumMonitorPerRow(), 4);
  EXPECT_EQ(f->GetOutputConnectivity()->GetNumMonitorPerColumn(), 1);
  EXPECT_TRUE(log.Contains("Computed GlobalMxN: 4 x 1"));
}

TEST(CreateSpatialConnectivityFromGeometry, CloseCentresAreRelatedWithoutOverlap)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  for (float const gap : {25.0f, 40.0f})
  {
    Wall wall(2, 1, Row(gap, 10, 8));
    auto f = wall.Filter();
    ASSERT_EQ(f->Update(), 0);
    EXPECT_EQ(Pairs(f->GetOutputConnectivity()).size(), gap < 31.6f ? 2u : 0u) << gap;
  }
}

TEST(CreateSpatialConnectivityFromGeometry, OtherLayersAndPairsWithoutACommonCameraAreNeverRelated)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  {
    Wall wall(2, 1, Row(90, 100, 75));
    auto f = wall.Filter(2, 1);
    ASSERT_EQ(f->Update(), 0);
    EXPECT_TRUE(Pairs(f->GetOutputConnectivity()).empty());
    EXPECT_EQ(f->GetOutputConnectivity()->GetNumCameraSpaceNeighbors(0, 0), 0);
  }
  {
    // Camera c sees projector c only.
    Wall wall(2, 2,
              [](int p, int c, float x, float y, Vector2 &out)
              {
                out = Vector2(p * 90 + x * 100 / 1023.0f, y * 75 / 767.0f);
                if (p != c)
                {
                  out = Vector2(-5, -5);
                }
                return p == c;
              });
    auto f = wall.Filter();
    ASSERT_EQ(f->Update(), 0);
    EXPECT_TRUE(Pairs(f->GetOutputConnectivity()).empty());
    EXPECT_EQ(f->GetOutputConnectivity()->GetNumCameraSpaceNeighbors(0, 0), 0);
    EXPECT_EQ(f->GetOutputConnectivity()->GetNumCameraSpaceNeighbors(1, 1), 0);
  }
}

TEST(CreateSpatialConnectivityFromGeometry, ACameraSeesEveryProjectorItMeasured)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  // Camera 1 sees both projectors, camera 0 only the second: no pair of
  // camera 0 says so, yet it sees that projector (the cameras' weights count
  // the cameras that see a projector).
  Wall wall(2, 2,
            [](int p, int c, float x, float y, Vector2 &out)
            {
              out = Vector2(p * 90 + x * 100 / 1023.0f, y * 75 / 767.0f);
              if (c == 0 && p == 0)
              {
                out = Vector2(-5, -5);
                return false;
              }
              return true;
            });
  for (bool const wallLayout : {false, true})
  {
    auto f = wall.Filter();
    f->SetGlobalMxN(wallLayout);
    ASSERT_EQ(f->Update(), 0);
    kvx::SpatialConnectivity const *c = f->GetOutputConnectivity();
    EXPECT_FALSE(c->DoesCameraSeeProjector(0, 0)) << wallLayout;
    EXPECT_TRUE(c->DoesCameraSeeProjector(0, 1)) << wallLayout;
    EXPECT_TRUE(c->DoesCameraSeeProjector(1, 0)) << wallLayout;
    EXPECT_TRUE(c->DoesCameraSeeProjector(1, 1)) << wallLayout;
    EXPECT_EQ(c->GetNumCameraSpaceNeighbors(1, 0), 0) << wallLayout;
  }
}

TEST(CreateSpatialConnectivityFromGeometry, DiagonalCameraStepTakesTheEarlierDirection)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  Wall wall(2, 1,
            [](int p, int, float x, float y, Vector2 &out)
            {
              out = Vector2(p + x * 10 / 1023.0f, p + y * 8 / 767.0f);
              return true;
            });
  auto f = wall.Filter();
  ASSERT_EQ(f->Update(), 0);
  kvx::DataArray<kvx::SpatialNeighbor> const *list =
      f->GetOutputConnectivity()->GetCameraSpaceNeighbors(0, 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetNumElements(), 1u);
  EXPECT_EQ((*list)[0].Direction, kvx::DIRECTION_PLUS_Y);
  EXPECT_EQ(CreateSpatialConnectivityFromGeometry::DirectionString(kvx::DIRECTION_PLUS_Y),
            "Plus Y");
  EXPECT_EQ(CreateSpatialConnectivityFromGeometry::DirectionString(kvx::SpatialDirection(3)),
            "Unkown Direction 3");
}

TEST(CreateSpatialConnectivityFromGeometry, InconsistentLayersAndMissingSetupFail)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  Wall wall(3, 1, Row(90, 100, 75));
  auto f = wall.Filter(1, 2);
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(f->Update()),
            kvx::KVX_UNABLE_TO_CREATE_CONNECTIVITY);
  EXPECT_TRUE(log.Contains("Failed to fill in projector layers, incosistent value for '1' layers "
                           "with '2' sectors having '1' projectors each, given '3' projectors."));
  EXPECT_EQ(f->GetOutputConnectivity(), nullptr);

  auto unset = MakeNew<CreateSpatialConnectivityFromGeometry>();
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(unset->Update()),
            kvx::KVX_UNABLE_TO_CREATE_CONNECTIVITY);
  EXPECT_TRUE(log.Contains("Faield to create connectivity, not initialized."));

  auto geometry = wall.Filter(1, -1);
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(geometry->Update()),
            kvx::KVX_NOT_IMPLEMENTED);
}
} // namespace
