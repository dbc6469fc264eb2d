#include "kvxFindMultiCameraToScreenTransform.h"

#include "kvxCameraToArticulatedScreenWarp.h"
#include "kvxConnectivityGraph1xN.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxGeneralizedMatrixKeystoneWarp.h"
#include "kvxImageTestSupport.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using kvx::MakeNew;
using kvx::ProjectorCalibrationBase;
using kvx::SmartPointer;
using kvx::Vector2;
using Grid = kvx::Data2D<Vector2, 1>;

namespace
{
// The column solver's members, opened for tests.
class Solver : public kvx::FindMultiCameraToScreenTransform
{
public:
  kvxNewMacro(Solver);
  using FindMultiCameraToScreenTransform::CheckWarpCoverage;
  using FindMultiCameraToScreenTransform::DoesCameraSeeProjector;
  using FindMultiCameraToScreenTransform::DoesProjectorSeePoint;
  using FindMultiCameraToScreenTransform::EndOfProjectorProblems;
  using FindMultiCameraToScreenTransform::FindArticulatedWarp;
  using FindMultiCameraToScreenTransform::FindCameraToCameraTransform;
  using FindMultiCameraToScreenTransform::FindIntermediateCamera;
  using FindMultiCameraToScreenTransform::FindLeftCenterRightCamerasOnFlaps;
  using FindMultiCameraToScreenTransform::FirstPassFindSlotsThatCoverFlap;
  using FindMultiCameraToScreenTransform::FormCameraWeightImagesOld;
  using FindMultiCameraToScreenTransform::GetCameraWeightImage;
  using FindMultiCameraToScreenTransform::GetColumnRangeProjectorFills;
  using FindMultiCameraToScreenTransform::SetCameraSpaceControlPoints;
  using FindMultiCameraToScreenTransform::SetupCameras;
  using FindMultiCameraToScreenTransform::WriteDebugScreenSpacePoints;
};

SmartPointer<kvx::RunLengthEncodedImage<unsigned char>> Lit(int x0, int x1)
{
  auto gray = kvx::testing::MakePicture<kvx::Data2D<unsigned char, 1>>(400, 300);
  unsigned char const on = 1;
  gray->FillRectangle(&on, x0, 20, x1, 220);
  auto mask = MakeNew<kvx::RunLengthEncodedImage<unsigned char>>();
  EXPECT_EQ(mask->Compress(*gray), 0);
  return mask;
}

// A projector with its input-space range; camera c saw it (a bright picture)
// when spots[c] is not empty, the spots being its correspondences there.
SmartPointer<ProjectorCalibrationBase> Projector(kvx::Rectangle const &range,
                                                 std::vector<std::vector<Vector2>> const &spots)
{
  auto p = MakeNew<ProjectorCalibrationBase>();
  p->SetInputSpaceRange(range);
  p->AllocateCameraSpaceCorrespondences(int(spots.size()));
  auto info = MakeNew<kvx::DataArray<kvx::CameraCollectedInfo>>();
  info->SetNumElements(unsigned(spots.size()));
  EXPECT_EQ(info->Allocate(), 0);
  for (size_t c = 0; c < spots.size(); ++c)
  {
    if (spots[c].empty())
    {
      continue;
    }
    auto points = MakeNew<kvx::DataArray<Vector2>>();
    points->SetNumElements(unsigned(spots[c].size()));
    EXPECT_EQ(points->Allocate(), 0);
    std::copy(spots[c].begin(), spots[c].end(), points->GetDataPointer());
    p->SetCameraSpaceCorrespondences(int(c), points.Get());
    (*info)[c].SetCompressedBrightImage(Lit(50 * int(c), 50 * int(c) + 100).Get());
  }
  p->SetCameraDeterminedInfo(info.Get());
  return p;
}

// Columns at x = dx + 100 j, rows at y = dy and dy + 200; listed columns
// only (the others undefined).
SmartPointer<Grid> Columns(int n, std::vector<int> const &seen, float dx = 0, float dy = 0)
{
  auto g = MakeNew<Grid>();
  g->SetWidth(n);
  g->SetHeight(2);
  EXPECT_EQ(g->Allocate(), 0);
  for (int j : seen)
  {
    *g->GetPixel(j, 0) = Vector2(dx + 100.0f * j, dy);
    *g->GetPixel(j, 1) = Vector2(dx + 100.0f * j, dy + 200.0f);
  }
  return g;
}

// A 3 x 3 block of spots in x0 .. x0 + 80, y 50 .. 150, shifted.
std::vector<Vector2> Block(float x0, float dx = 0, float dy = 0, int n = 9)
{
  std::vector<Vector2> s;
  for (int k = 0; k < n; ++k)
  {
    s.emplace_back(x0 + 40.0f * (k % 3) + dx, 50.0f + 50.0f * (k / 3) + dy);
  }
  return s;
}

struct Wall
{
  std::vector<SmartPointer<ProjectorCalibrationBase>> Projectors;
  SmartPointer<Solver> S = MakeNew<Solver>();
  SmartPointer<kvx::ConnectivityGraph1xN> Graph = MakeNew<kvx::ConnectivityGraph1xN>();

  void Build(int inputColumns)
  {
    std::vector<ProjectorCalibrationBase *> raw;
    for (auto &p : Projectors)
    {
      raw.push_back(p.Get());
    }
    S->SetAllProjectorCalibration(int(raw.size()), raw.data());
    ASSERT_EQ(S->SetupCameras(), 0);
    std::vector<int> all;
    for (int j = 0; j < inputColumns; ++j)
    {
      all.push_back(j);
    }
    S->SetInputSpaceControlPoints(Columns(inputColumns, all).Get());
    Graph->SetAllProjectorCalibration(int(raw.size()), raw.data());
    Graph->SetNumCamera(S->GetNumCamera());
    Graph->Initialize();
  }
};
} // namespace

TEST(ArticulatedColumns, SlotsBetweenTwoCoveringSlotsCoverTheFlap)
{
  Wall w;
  kvx::Rectangle const away(1000, 0, 1100, 200);
  w.Projectors = {Projector({50, -10, 150, 210}, {{}}), Projector(away, {{}}),
                  Projector(away, {{}}), Projector({150, -10, 250, 210}, {{}})};
  w.Build(4);
  bool flapSlot[3 * 4];
  w.S->FirstPassFindSlotsThatCoverFlap(3, w.Graph, flapSlot);
  std::vector<bool> const rows(flapSlot, flapSlot + 12);
  EXPECT_EQ(rows, (std::vector<bool>{true, false, false, false, //
                                     true, true, true, true,    //
                                     false, false, false, true}));
  EXPECT_TRUE(w.S->DoesProjectorSeePoint(0, Vector2(100, 0)));
  EXPECT_FALSE(w.S->DoesProjectorSeePoint(1, Vector2(100, 0)));
}

TEST(ArticulatedColumns, ACameraSeeingNoColumnIsTheCentreOfTheFlapsItsSlotsCover)
{
  Wall w;
  // Camera 0 sees slot 0 and no column, camera 1 sees slot 1 and column 2.
  w.Projectors = {Projector({-10, -10, 150, 210}, {Block(0), {}}),
                  Projector({150, -10, 310, 210}, {{}, Block(0)})};
  w.Build(4);
  w.S->SetCameraSpaceControlPoints(0, Columns(4, {}).Get());
  w.S->SetCameraSpaceControlPoints(1, Columns(4, {2}).Get());
  bool flapSlot[3 * 2];
  w.S->FirstPassFindSlotsThatCoverFlap(3, w.Graph, flapSlot);
  bool columnSeen[4 * 2];
  bool centre[3 * 2];
  w.S->FindLeftCenterRightCamerasOnFlaps(3, columnSeen, centre, w.Graph, flapSlot);
  EXPECT_EQ(std::vector<bool>(columnSeen, columnSeen + 8),
            (std::vector<bool>{false, false, false, false, false, true, false, false}));
  // Slot 0 covers flaps 0 and 1.
  EXPECT_EQ(std::vector<bool>(centre, centre + 6),
            (std::vector<bool>{true, false, true, false, false, false}));
  EXPECT_TRUE(w.S->DoesCameraSeeProjector(1, 1));
  EXPECT_FALSE(w.S->DoesCameraSeeProjector(0, 1));
}

TEST(ArticulatedColumns, EveryFlapMustBeSeenWholeBySomeCamera)
{
  kvx::testing::LogCapture log;
  Wall w;
  w.Projectors = {Projector({0, 0, 300, 200}, {Block(0), Block(0)})};
  w.Build(4);
  w.S->SetCameraSpaceControlPoints(0, Columns(1, {0}).Get());
  EXPECT_EQ(w.S->CheckWarpCoverage(), 0);
  w.S->SetCameraSpaceControlPoints(0, Columns(4, {0, 1}).Get());
  w.S->SetCameraSpaceControlPoints(1, Columns(4, {1, 2}).Get());
  EXPECT_EQ(w.S->CheckWarpCoverage(), kvx::KVX_NOT_ENOUGH_INFO_FOR_ARTICULATED_WARP);
  EXPECT_TRUE(log.Contains("No Data For Flap2"));
  EXPECT_TRUE(log.Contains("kvxFindMultiCameraToScreenTransform, 2339: "));
  w.S->SetCameraSpaceControlPoints(1, Columns(4, {1, 2, 3}).Get());
  EXPECT_EQ(w.S->CheckWarpCoverage(), 0);
}

TEST(ArticulatedColumns, TheRangeWidensTheColumnsAroundTheSpotsByOne)
{
  Wall w;
  // Spots between columns 3 and 4 (x 300 and 400), more than a pixel from both.
  w.Projectors = {Projector({0, 0, 700, 200}, {Block(310)}), Projector({0, 0, 700, 200}, {{}})};
  w.Build(7);
  w.S->SetCameraSpaceControlPoints(0, Columns(7, {2, 3, 4, 5}).Get());
  bool flapSlot[6 * 2];
  w.S->FirstPassFindSlotsThatCoverFlap(6, w.Graph, flapSlot);
  bool columnSeen[7];
  bool centre[6];
  w.S->FindLeftCenterRightCamerasOnFlaps(6, columnSeen, centre, w.Graph, flapSlot);
  int first = -9, last = -9;
  w.S->GetColumnRangeProjectorFills(0, columnSeen, first, last);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 4);
  // Without correspondences in any camera: first W, last 0.
  w.S->GetColumnRangeProjectorFills(1, columnSeen, first, last);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(last, 0);
}

TEST(ArticulatedColumns, IntermediateCameraSharesTheMostMaskedSlots)
{
  Wall w;
  kvx::Rectangle const r(0, 0, 100, 100);
  // Slot 0 seen by cameras 0 and 1, slot 1 by 0 and 2, slot 2 by 1 only.
  w.Projectors = {Projector(r, {Block(0), Block(0), {}}), Projector(r, {Block(0), {}, Block(0)}),
                  Projector(r, {{}, Block(0), {}})};
  w.Build(2);
  bool const candidates[3] = {false, true, true};
  bool const all[3] = {true, true, true};
  bool const third[3] = {false, false, true};
  int camera = 0;
  EXPECT_EQ(w.S->FindIntermediateCamera(candidates, camera, w.Graph, all), 1);
  EXPECT_EQ(w.S->FindIntermediateCamera(candidates, camera, w.Graph, third), -1);
  camera = 1;
  bool const self[3] = {true, false, false};
  EXPECT_EQ(w.S->FindIntermediateCamera(self, camera, w.Graph, all), 0);
}

namespace
{
// Camera 1 sees camera 0's picture moved by (50, 10) and misses column 3.
// Projector 0 shows `shared` spots in flap 2 to both cameras; projector 1,
// seen by camera 1 alone, reaches column 3.
Wall FlapRig(int shared)
{
  Wall w;
  kvx::Rectangle const r(200, 0, 300, 200);
  w.Projectors = {Projector(r, {Block(210, 0, 0, shared), Block(210, 50, 10, shared)}),
                  Projector(r, {{}, Block(220, 50, 10)})};
  w.Build(4);
  w.S->SetCameraSpaceControlPoints(0, Columns(4, {0, 1, 2, 3}).Get());
  w.S->SetCameraSpaceControlPoints(1, Columns(4, {0, 1, 2}, 50, 10).Get());
  return w;
}
} // namespace

TEST(ArticulatedColumns, AMissingEndColumnIsMadeFromTheOtherCamera)
{
  kvx::testing::LogCapture log;
  Wall w = FlapRig(9);
  bool flapSlot[3 * 2];
  w.S->FirstPassFindSlotsThatCoverFlap(3, w.Graph, flapSlot);
  bool columnSeen[4 * 2];
  bool centre[3 * 2];
  w.S->FindLeftCenterRightCamerasOnFlaps(3, columnSeen, centre, w.Graph, flapSlot);
  ASSERT_EQ(w.S->EndOfProjectorProblems(w.Graph, columnSeen, flapSlot), 0) << log.Text();
  EXPECT_TRUE(log.Contains("slot: 1: over-range1 3"));
  EXPECT_TRUE(log.Contains("slot: 1: problems?0 1"));
  EXPECT_TRUE(log.Contains(" From 0to 1"));
  EXPECT_TRUE(log.Contains("Finding Warp from camera 1 to 0"));
  EXPECT_TRUE(log.Contains("Fake Column 3for camera1from camera 0"));
  Grid const *g = w.S->GetCameraSpaceControlPoints(1);
  EXPECT_NEAR(g->GetPixel(3, 0)->Getx(), 350.0f, 1e-2);
  EXPECT_NEAR(g->GetPixel(3, 0)->Gety(), 10.0f, 1e-2);
  EXPECT_NEAR(g->GetPixel(3, 1)->Getx(), 350.0f, 1e-2);
  EXPECT_NEAR(g->GetPixel(3, 1)->Gety(), 210.0f, 1e-2);
}

TEST(ArticulatedColumns, ThreeSpotPairsGiveNoWarpAndTheSlotStaysUnsolved)
{
  kvx::testing::LogCapture log;
  Wall w = FlapRig(3);
  EXPECT_EQ(w.S->FindCameraToCameraTransform(1, 0, 2, w.Graph), nullptr);
  EXPECT_TRUE(log.Contains("Only Found 3 points"));
  bool flapSlot[3 * 2];
  w.S->FirstPassFindSlotsThatCoverFlap(3, w.Graph, flapSlot);
  bool columnSeen[4 * 2];
  bool centre[3 * 2];
  w.S->FindLeftCenterRightCamerasOnFlaps(3, columnSeen, centre, w.Graph, flapSlot);
  EXPECT_EQ(w.S->EndOfProjectorProblems(w.Graph, columnSeen, flapSlot), kvx::KVX_FAILURE);
  EXPECT_TRUE(log.Contains("Could not fix Problem Slot"));
  EXPECT_FALSE(log.Contains("Fake Column"));
  EXPECT_EQ(w.S->GetCameraSpaceControlPoints(1)->GetPixel(3, 0)->Getx(), -5.0f);
}

TEST(ArticulatedColumns, AColumnRangeOutsideTheGridCannotBeFixed)
{
  kvx::testing::LogCapture log;
  Wall w;
  // Camera 0 holds correspondences but sees no column: first is -1.
  w.Projectors = {Projector({0, 0, 300, 200}, {Block(10)})};
  w.Build(4);
  w.S->SetCameraSpaceControlPoints(0, Columns(4, {}).Get());
  bool flapSlot[3];
  w.S->FirstPassFindSlotsThatCoverFlap(3, w.Graph, flapSlot);
  bool columnSeen[4];
  bool centre[3];
  w.S->FindLeftCenterRightCamerasOnFlaps(3, columnSeen, centre, w.Graph, flapSlot);
  EXPECT_EQ(w.S->EndOfProjectorProblems(w.Graph, columnSeen, flapSlot), kvx::KVX_FAILURE);
  EXPECT_TRUE(log.Contains("over-range-1 "));
  EXPECT_TRUE(log.Contains("Could not fix Problem Slot"));
}

TEST(ArticulatedColumns, ArticulatedWarpFromTheColumnsACameraSees)
{
  kvx::testing::LogCapture log;
  Wall w;
  w.Projectors = {Projector({0, 0, 500, 200}, {Block(110)})};
  w.Build(5);
  auto screen = MakeNew<kvx::NonUniformRectilinearGrid>();
  screen->CreateXCoord(5, 0.0f, 1.0f);
  screen->CreateYCoord(2, 0.0f, 1.0f);
  w.S->SetArticulatedFlatScreenGrid(screen.Get());
  auto warp = MakeNew<kvx::CameraToArticulatedScreenWarp>();
  w.S->SetCameraSpaceControlPoints(0, Columns(5, {4}).Get());
  EXPECT_EQ(w.S->FindArticulatedWarp(0, warp.Get()), kvx::KVX_NOT_ENOUGH_INFO_FOR_ARTICULATED_WARP);
  w.S->SetCameraSpaceControlPoints(0, Columns(5, {1, 3}).Get());
  ASSERT_EQ(w.S->FindArticulatedWarp(0, warp.Get()), 0);
  auto const *points = dynamic_cast<Grid const *>(warp->GetCameraCoordinates());
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->GetWidth(), 3);
  EXPECT_EQ(points->GetHeight(), 2);
  EXPECT_EQ(points->GetPixel(0, 0)->Getx(), 100.0f);
  EXPECT_EQ(points->GetPixel(1, 0)->Getx(), -5.0f);
  EXPECT_EQ(points->GetPixel(2, 1)->Gety(), 200.0f);
  EXPECT_EQ(warp->GetScreenSpaceCoordinates()->GetNumx(), 3);
  EXPECT_EQ(warp->GetScreenSpaceCoordinates()->GetPointx(0), 1.0f);
  EXPECT_EQ(warp->GetCameraSpaceEpsilon(), 10.0f);
}

TEST(ArticulatedColumns, OldCameraWeightsAreDistancesInsideEachCamerasBrightUnion)
{
  kvx::testing::ScratchInstallation install;
  std::string const temp = kvx::DirectoryInitializer::GetTempDirectoryName();
  {
    Wall one;
    one.Projectors = {Projector({0, 0, 100, 100}, {Block(0)})};
    one.Build(2);
    EXPECT_EQ(one.S->FormCameraWeightImagesOld(), 0);
    EXPECT_FALSE(std::filesystem::exists(temp + "CameraWeightImage0.tif"));
  }
  Wall blind;
  blind.Projectors = {Projector({0, 0, 100, 100}, {Block(0), {}})};
  blind.Build(2);
  kvx::testing::LogCapture log;
  int const err = blind.S->FormCameraWeightImagesOld();
  EXPECT_EQ(err, kvx::KVX_PROJECTORS_NOT_SEEN_BY_SINGLE_CAMERA | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE);
  EXPECT_EQ(std::string(kvx::ErrorHelper::GetErrorMessage(err)),
            "Camera did not see any projectors.");
  // Camera 0's image was made before camera 1 failed.
  ASSERT_NE(blind.S->GetCameraWeightImage(0), nullptr);
  EXPECT_TRUE(std::filesystem::exists(temp + "CameraWeightImage0.tif"));

  Wall both;
  both.Projectors = {Projector({0, 0, 100, 100}, {Block(0), Block(0)})};
  both.Build(2);
  ASSERT_EQ(both.S->FormCameraWeightImagesOld(), 0);
  auto const *weights = both.S->GetCameraWeightImage(1);
  ASSERT_NE(weights, nullptr);
  // Camera 1's region is x 50 .. 149: its middle is farthest from the edge.
  EXPECT_GT(*weights->GetPixel(100, 120), *weights->GetPixel(55, 120));
  EXPECT_EQ(*weights->GetPixel(10, 120), 0);
  EXPECT_TRUE(std::filesystem::exists(temp + "CameraWeightImage1.tif"));
}

TEST(ArticulatedColumns, DebugPictureOfScreenSpacePoints)
{
  kvx::testing::ScratchInstallation install;
  Wall w;
  w.Projectors = {Projector({0, 0, 100, 100}, {Block(0)})};
  w.Build(2);
  auto mesh = SmartPointer<kvx::RectilinearConnectivityTriangleMesh>::Take(
      kvx::RectilinearConnectivityTriangleMesh::New());
  auto grid = MakeNew<kvx::RectilinearGrid>();
  grid->SetSpacex(1);
  grid->SetSpacey(1);
  grid->SetNumx(2);
  grid->SetNumy(2);
  ASSERT_EQ(mesh->CreateTriangleMesh(grid.Get()), 0);
  w.Projectors[0]->SetInputSpaceMesh(mesh.Get());
  Vector2 const points[4] = {{0, 0}, {5, 0}, {0, 5}, {5, 5}};
  w.S->WriteDebugScreenSpacePoints(0, points);
  EXPECT_TRUE(std::filesystem::exists(
      std::string(kvx::DirectoryInitializer::GetTempDirectoryName()) + "screen_space_debug_0.tif"));
}
