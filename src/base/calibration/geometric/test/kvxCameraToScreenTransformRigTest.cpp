// The camera-to-screen transform on the test rig: one camera photographs two
// of the rig's fake monitors on a flat screen; every transform type either
// stays on the keystone path or goes to the multi-camera transforms.
#include "kvxCameraToScreenTransform.h"

#include "kvxCameraToArticulatedScreenWarp.h"
#include "kvxCameraToScreenWarp.h"
#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxFourPointKeystoneWarp.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxOutputNumbers.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxScreenRegion.h"
#include "kvxSpotMeasurementsToCalibrationData.h"
#include "kvxTestRig.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using kvx::CameraToScreenTransform;
using kvx::CameraToScreenWarp;
using kvx::ProjectorCalibrationBase;
using kvx::ScreenRegion;
using kvx::Vector2;

namespace
{
using Grid = CameraToScreenTransform::ControlPointGrid;

int Plain(int code)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
}

// The protected steps, opened for the tests.
class OpenTransform : public CameraToScreenTransform
{
public:
  static OpenTransform *New() { return new OpenTransform; }
  using CameraToScreenTransform::AdjustCorrespondencesForMatchedProjector;
  using CameraToScreenTransform::FindArticulatedFlatWarp;
};

kvx::SmartPointer<Grid> MakeGrid(int nx, int ny, Vector2 origin, float step)
{
  auto g = kvx::MakeNew<Grid>();
  g->SetWidth(nx);
  g->SetHeight(ny);
  EXPECT_EQ(g->Allocate(), 0);
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      *g->GetPixel(i, j) = Vector2(origin.Getx() + step * i, origin.Gety() + step * j);
    }
  }
  return g;
}

kvx::SmartPointer<kvx::NonUniformRectilinearGrid> ScreenGrid(int nx, int ny)
{
  auto g = kvx::MakeNew<kvx::NonUniformRectilinearGrid>();
  g->CreateXCoord(nx, 0.0f, 1.0f);
  g->CreateYCoord(ny, 0.0f, 1.0f);
  return g;
}

// A mildly keystoned quadrilateral around the rig's lit monitors.
kvx::OrderedQuadrilateral RigCorners()
{
  return kvx::OrderedQuadrilateral(Vector2(40, 40), Vector2(560, 50), Vector2(45, 420),
                                   Vector2(550, 410));
}

// Two of the rig's projectors measured through its one camera.
class RigTransform : public ::testing::Test
{
protected:
  static constexpr int N = 2;
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScratchDir install;
  std::string binary = kvx::DirectoryInitializer::GetBinaryDirectoryName();
  std::unique_ptr<kvx::testing::ScopedSettings> settings;
  kvx::testing::LogCapture log;
  kvx::testing::TestRig rig{1};
  kvx::SmartPointer<kvx::GeometryCalibrationManager> manager =
      kvx::MakeNew<kvx::GeometryCalibrationManager>();
  kvx::SmartPointer<ScreenRegion> region = kvx::MakeNew<ScreenRegion>();
  kvx::SmartPointer<CameraToScreenTransform> transform = kvx::MakeNew<CameraToScreenTransform>();
  ProjectorCalibrationBase **all = nullptr;

  void SetUp() override
  {
    // A scratch installation for the corner files.
    std::filesystem::create_directories(install.File("bin"));
    kvx::ClassInitializer::InitializeFromDirectory(install.File("bin/").c_str());
    std::filesystem::create_directories(kvx::DirectoryInitializer::GetConfigDirectoryName());
    settings = std::make_unique<kvx::testing::ScopedSettings>("");
    Fresh();
  }
  // Newly measured calibrations (their correspondences continued `margin`
  // pixels beyond the frames), a new flat screen region and transform.
  void Fresh(int margin = 0)
  {
    manager = kvx::MakeNew<kvx::GeometryCalibrationManager>();
    region = kvx::MakeNew<ScreenRegion>();
    transform = kvx::MakeNew<CameraToScreenTransform>();
    manager->SetNumDisplay(N);
    manager->Initialize(6, rig.Group.Get(), rig.Display.Get());
    ASSERT_TRUE(manager->IsInitialized());
    all = manager->GetAllGeometryCalibration();
    for (int p = 0; p < N; ++p)
    {
      ASSERT_EQ(ProjectorCalibrationBase::SolidColorProjection(all[p]), 0);
      ASSERT_EQ(ProjectorCalibrationBase::SolidColorCaptureProjection(all[p]), 0) << p;
      ASSERT_EQ(ProjectorCalibrationBase::GridOfSpotsProjection(all[p]), 0);
      ASSERT_EQ(ProjectorCalibrationBase::GridOfSpotsCaptureProjection(all[p]), 0) << p;
    }
    auto convert = kvx::MakeNew<kvx::SpotMeasurementsToCalibrationData>();
    convert->SetDisplay(rig.Display.Get());
    convert->SetCameraGroup(rig.Group.Get());
    convert->SetAllProjectorCalibration(N, all);
    convert->ClassInitialize();
    convert->SetFrameMargin(margin);
    ASSERT_EQ(convert->Update(), 0) << log.Text();
    region->SetScreenType(ScreenRegion::Flat);
    transform->SetScreenRegion(region);
    transform->SetAllProjectorCalibration(N, all);
  }
  void TearDown() override
  {
    settings.reset();
    kvx::ClassInitializer::InitializeFromDirectory(binary.c_str());
  }

  std::string Config(char const *name) const
  {
    return std::string(kvx::DirectoryInitializer::GetConfigDirectoryName()) + name;
  }
  bool InScreenSpace() const
  {
    for (int p = 0; p < N; ++p)
    {
      if (all[p]->GetCorrespondenceState() != 4)
      {
        return false;
      }
    }
    return true;
  }
  kvx::DataArray<Vector2> *Working(int p) const
  {
    return all[p]->GetDeprecatedCameraSpaceCorrespondences();
  }
};

TEST_F(RigTransform, EachTypeTakesItsPath)
{
  // The keystone types: the warp found here, the points in screen space.
  struct
  {
    CameraToScreenTransform::TransformType type;
    char const *name;
  } const keystone[] = {{CameraToScreenTransform::TransSetCameraSpaceCorners, "set corners"},
                        {CameraToScreenTransform::TransReadCameraSpaceCorners, "read corners"},
                        {CameraToScreenTransform::TransKeystoneRPTVCorners, "bright corners"},
                        {CameraToScreenTransform::TransKeystoneMeshCorners, "mesh corners"}};
  ASSERT_EQ(kvx::OutputNumbers::OutputVector2File(Config("CameraSpaceCorners").c_str(),
                                                  RigCorners().GetPoints(), 4),
            0);
  for (auto const &c : keystone)
  {
    SCOPED_TRACE(c.name);
    Fresh();
    transform->ResetCameraToScreenWarp();
    transform->SetTransformType(c.type);
    transform->SetCameraSpaceCorners(RigCorners());
    EXPECT_EQ(transform->Update(), 0) << log.Text();
    EXPECT_EQ(transform->GetCameraToScreenWarp()->GetWarpType(), CameraToScreenWarp::WarpKeystone);
    EXPECT_TRUE(InScreenSpace());
    EXPECT_TRUE(log.Contains("This will fail someday soon."));
  }
}

TEST_F(RigTransform, MeshCornersAreTheFramesCornersWhereverTheCorrespondencesEnd)
{
  // Correspondences continued beyond the frames reach screen the projectors
  // do not light: the lit area's corners, and the screen rectangle, stay
  // those of the frames.
  kvx::OrderedQuadrilateral corners[2];
  kvx::Rectangle screen[2];
  for (int m = 0; m < 2; ++m)
  {
    Fresh(m ? 8 : 0);
    ASSERT_EQ(all[0]->GetInputSpaceMesh()->GetPoint(0).Getx(), m ? -8.5f : -0.5f);
    transform->SetTransformType(CameraToScreenTransform::TransKeystoneMeshCorners);
    ASSERT_EQ(transform->Update(), 0) << log.Text();
    corners[m] = transform->GetCameraSpaceCorners();
    screen[m] = region->GetScreenSpaceRec();
  }
  for (int k = 0; k < 4; ++k)
  {
    EXPECT_NEAR(corners[1].GetPoint(k).Getx(), corners[0].GetPoint(k).Getx(), 0.05f) << k;
    EXPECT_NEAR(corners[1].GetPoint(k).Gety(), corners[0].GetPoint(k).Gety(), 0.05f) << k;
  }
  EXPECT_NEAR(screen[1].GetMinX(), screen[0].GetMinX(), 0.05f);
  EXPECT_NEAR(screen[1].GetMaxX(), screen[0].GetMaxX(), 0.05f);
  EXPECT_NEAR(screen[1].GetMinY(), screen[0].GetMinY(), 0.05f);
  EXPECT_NEAR(screen[1].GetMaxY(), screen[0].GetMaxY(), 0.05f);
}

TEST_F(RigTransform, UnknownTypeFailsAtOnce)
{
  auto const state = all[0]->GetCorrespondenceState();
  Vector2 const first = Working(0)->GetDataPointer()[0];
  transform->SetTransformType(CameraToScreenTransform::TransUnknown);
  EXPECT_EQ(transform->Update(), 73);
  EXPECT_EQ(transform->GetCameraToScreenWarp()->GetWarpType(), CameraToScreenWarp::WarpNone);
  EXPECT_EQ(all[0]->GetCorrespondenceState(), state);
  EXPECT_TRUE(Working(0)->GetDataPointer()[0] == first);
}

TEST_F(RigTransform, MatchingAProjectorStaysOnTheKeystonePath)
{
  region->SetProjectorToWhichWeShouldMatch(1);
  transform->SetTransformType(CameraToScreenTransform::TransUseProjectorToMatch);
  ASSERT_EQ(transform->Update(), 0) << log.Text();
  EXPECT_EQ(transform->GetCameraToScreenWarp()->GetWarpType(), CameraToScreenWarp::WarpKeystone);
  EXPECT_TRUE(InScreenSpace());
  // Projector 1 fills the rectangle exactly.
  kvx::Rectangle const rec = region->GetScreenSpaceRec();
  kvx::RectilinearConnectivityTriangleMesh const *mesh = all[1]->GetInputSpaceMesh();
  int const last = mesh->GetNumPoints() - 1;
  EXPECT_NEAR(Working(1)->GetDataPointer()[0].Getx(), rec.GetMinX(), 0.02);
  EXPECT_NEAR(Working(1)->GetDataPointer()[0].Gety(), rec.GetMinY(), 0.02);
  EXPECT_NEAR(Working(1)->GetDataPointer()[last].Getx(), rec.GetMaxX(), 0.02);
  EXPECT_NEAR(Working(1)->GetDataPointer()[last].Gety(), rec.GetMaxY(), 0.02);

  // An index equal to the count is out of range.
  Fresh();
  region->SetProjectorToWhichWeShouldMatch(N);
  transform->SetTransformType(CameraToScreenTransform::TransUseProjectorToMatch);
  int const e = transform->Update();
  EXPECT_EQ(Plain(e), 149);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e),
               "The matching projector you selected is out of range.");
}

TEST_F(RigTransform, ApproximateKeystoneFitsTheGeneralizedMatrix)
{
  transform->SetUseApproximateKeystone(1);
  transform->SetTransformType(CameraToScreenTransform::TransSetCameraSpaceCorners);
  transform->SetCameraSpaceCorners(RigCorners());
  ASSERT_EQ(transform->Update(), 0) << log.Text();
  CameraToScreenWarp const *held = transform->GetCameraToScreenWarp();
  ASSERT_EQ(held->GetWarpType(), CameraToScreenWarp::WarpGeneralizedMatrixKeystone);
  EXPECT_TRUE(InScreenSpace());
  // The corners go to the warp's rectangle, (+-100, +-100).
  kvx::Rectangle const rec = region->GetScreenSpaceRec();
  EXPECT_NEAR(rec.GetMinX(), -100, 0.1);
  EXPECT_NEAR(rec.GetMinY(), -100, 0.1);
  EXPECT_NEAR(rec.GetMaxX(), 100, 0.1);
  EXPECT_NEAR(rec.GetMaxY(), 100, 0.1);
}

TEST_F(RigTransform, RatioTypeFillsARectangleWithoutAWarp)
{
  region->SetRatio(4.0f / 3.0f);
  transform->SetTransformType(CameraToScreenTransform::TransUseRatio);
  Vector2 const before = Working(0)->GetDataPointer()[0];
  ASSERT_EQ(transform->Update(), 0) << log.Text();
  EXPECT_EQ(transform->GetCameraToScreenWarp()->GetWarpType(), CameraToScreenWarp::WarpNone);
  for (int p = 0; p < N; ++p)
  {
    EXPECT_EQ(all[p]->GetCorrespondenceState(), 3);
  }
  // The correspondences stay in camera pixels, the rectangle is of the ratio.
  EXPECT_TRUE(Working(0)->GetDataPointer()[0] == before);
  kvx::Rectangle const rec = region->GetScreenSpaceRec();
  double const w = rec.GetMaxX() - rec.GetMinX();
  double const h = rec.GetMaxY() - rec.GetMinY();
  ASSERT_GT(h, 10);
  EXPECT_NEAR(w / h, 4.0 / 3.0, 0.05);

  Fresh();
  region->SetRatio(-1);
  transform->SetTransformType(CameraToScreenTransform::TransUseRatio);
  EXPECT_EQ(transform->Update(), 74);
}

TEST_F(RigTransform, RatioRectangleStaysOnTheLitAreaWhereverTheCorrespondencesEnd)
{
  // The rectangle of the ratio is fitted to what the projectors light, not
  // to the correspondences continued beyond their frames.
  kvx::Rectangle screen[2];
  for (int m = 0; m < 2; ++m)
  {
    Fresh(m ? 8 : 0);
    region->SetRatio(4.0f / 3.0f);
    transform->SetTransformType(CameraToScreenTransform::TransUseRatio);
    ASSERT_EQ(transform->Update(), 0) << log.Text();
    screen[m] = region->GetScreenSpaceRec();
  }
  EXPECT_NEAR(screen[1].GetMinX(), screen[0].GetMinX(), 1.0f);
  EXPECT_NEAR(screen[1].GetMaxX(), screen[0].GetMaxX(), 1.0f);
  EXPECT_NEAR(screen[1].GetMinY(), screen[0].GetMinY(), 1.0f);
  EXPECT_NEAR(screen[1].GetMaxY(), screen[0].GetMaxY(), 1.0f);
}

TEST_F(RigTransform, OtherTypesGoToTheMultiCameraPath)
{
  struct
  {
    CameraToScreenTransform::TransformType type;
    bool controlPoints;
    int singleCameraCode; // -1: the multi-camera path, -2: there without grids
  } const cases[] = {
      {CameraToScreenTransform::TransSetInputSpaceCorners, false, -1},
      {CameraToScreenTransform::TransReadInputSpaceCorners, false, -1},
      {CameraToScreenTransform::TransSetInputSpaceControlPoints, true, -1},
      {CameraToScreenTransform::TransSetInputSpaceControlPoints, false, 85},
      // The camera-space grid is not handed over: the multi-camera base
      // reads the cameras' grids from their files or asks for them.
      {CameraToScreenTransform::TransSetCameraSpaceControlPoints, true, -2},
      {CameraToScreenTransform::TransSetCameraSpaceControlPoints, false, 84},
  };
  kvx::Rectangle const r0 = all[0]->GetInputSpaceRange();
  kvx::OrderedQuadrilateral const input(
      Vector2(r0.GetMinX() + 5, r0.GetMinY() + 5), Vector2(r0.GetMaxX() - 5, r0.GetMinY() + 5),
      Vector2(r0.GetMinX() + 5, r0.GetMaxY() - 5), Vector2(r0.GetMaxX() - 5, r0.GetMaxY() - 5));
  ASSERT_EQ(kvx::OutputNumbers::OutputVector2File(Config("KeystoneWarpCorners").c_str(),
                                                  input.GetPoints(), 4),
            0);
  for (auto const &c : cases)
  {
    SCOPED_TRACE(int(c.type));
    SCOPED_TRACE(c.controlPoints);
    Fresh();
    transform->SetTransformType(c.type);
    transform->SetInputSpaceCorners(input);
    if (c.controlPoints && c.type == CameraToScreenTransform::TransSetInputSpaceControlPoints)
    {
      transform->SetInputSpaceControlPoints(
          MakeGrid(2, 2, Vector2(r0.GetMinX() + 5, r0.GetMinY() + 5), 20));
    }
    if (c.controlPoints && c.type == CameraToScreenTransform::TransSetCameraSpaceControlPoints)
    {
      transform->SetCameraSpaceControlPoints(MakeGrid(2, 2, Vector2(100, 100), 50));
    }
    log.Clear();
    int const e = transform->Update();
    if (c.singleCameraCode >= 0)
    {
      EXPECT_EQ(e, c.singleCameraCode);
      EXPECT_TRUE(log.Contains("Camera Space Corners not initialized"));
      continue;
    }
    // No keystone warp was fitted and nothing was rewritten by one; the
    // flat screen's samples were pushed into input space.
    if (c.singleCameraCode == -2)
    {
      EXPECT_EQ(Plain(e), 149);
      EXPECT_TRUE(log.Contains("Need Control Points to be chosen."));
    }
    else
    {
      EXPECT_EQ(e, 0) << log.Text();
      EXPECT_NE(all[0]->GetScreenToInputSpaceCorrespondences(), nullptr);
    }
    EXPECT_EQ(transform->GetCameraToScreenWarp()->GetWarpType(), CameraToScreenWarp::WarpNone);
    EXPECT_FALSE(log.Contains("Camera Space Corners not initialized"));
    EXPECT_FALSE(InScreenSpace());
  }
}

TEST_F(RigTransform, FittedRatioReplacesMinusOneOnly)
{
  for (float const ratio : {-1.0f, 2.0f})
  {
    SCOPED_TRACE(ratio);
    Fresh();
    region->SetRatio(ratio);
    transform->SetTransformType(CameraToScreenTransform::TransSetCameraSpaceCorners);
    transform->SetCameraSpaceCorners(RigCorners());
    ASSERT_EQ(transform->Update(), 0);
    float const fitted = transform->GetCameraToScreenWarp()->GetKeystoneWarp()->GetRatio();
    EXPECT_EQ(region->GetRatio(), ratio < 0 ? fitted : ratio);
    EXPECT_GT(region->GetRatio(), 0);
  }
}

TEST_F(RigTransform, UnmeasuredPointsStayUnmeasured)
{
  Working(0)->GetDataPointer()[3] = Vector2(-5, -5);
  transform->SetTransformType(CameraToScreenTransform::TransSetCameraSpaceCorners);
  transform->SetCameraSpaceCorners(RigCorners());
  ASSERT_EQ(transform->Update(), 0);
  EXPECT_TRUE(Working(0)->GetDataPointer()[3] == Vector2(-5, -5));
  EXPECT_FALSE(Working(0)->GetDataPointer()[4] == Vector2(-5, -5));
}

TEST_F(RigTransform, WithoutTheKeystoneBoundingBoxTheRectangleStays)
{
  kvx::Rectangle const kept(1, 2, 3, 4);
  region->SetScreenSpaceRec(kept);
  transform->SetSetDisplayBoundingBoxFromKeystone(0);
  transform->SetTransformType(CameraToScreenTransform::TransSetCameraSpaceCorners);
  transform->SetCameraSpaceCorners(RigCorners());
  ASSERT_EQ(transform->Update(), 0);
  EXPECT_EQ(region->GetScreenSpaceRec().GetMaxY(), 4.0f);
  EXPECT_EQ(region->GetScreenSpaceRec().GetMinX(), 1.0f);
  EXPECT_TRUE(log.Contains("Should never get here"));
}

TEST_F(RigTransform, ArticulatedGridAndControlPointsMustAgree)
{
  // Per-colour geometry keeps an articulated screen on the single-camera path.
  region->SetScreenType(ScreenRegion::ArticulatedFlat);
  transform->SetPerColorGeometry(1);
  transform->SetTransformType(CameraToScreenTransform::TransSetCameraSpaceControlPoints);
  transform->SetArticulatedFlatScreenGrid(ScreenGrid(3, 3));
  transform->SetCameraSpaceControlPoints(MakeGrid(4, 2, Vector2(100, 100), 50));
  EXPECT_EQ(transform->Update(), 76);
  EXPECT_TRUE(log.Contains("This is a hack to make articulated screens work"));
  kvx::OrderedQuadrilateral const fake = transform->GetCameraSpaceCorners();
  EXPECT_TRUE(fake.GetPoint(0) == Vector2(-10, -10));
  EXPECT_TRUE(fake.GetPoint(1) == Vector2(0, -10));
  EXPECT_TRUE(fake.GetPoint(2) == Vector2(-10, 0));
  EXPECT_TRUE(fake.GetPoint(3) == Vector2(0, 0));
}
} // namespace

TEST(CameraToScreenTransform, CameraSpaceEpsilonNeverFallsBelowFive)
{
  kvx::testing::LogCapture log;
  // Cells 40 pixels wide give 5 or less: 5; cells 200 wide give 10.
  for (float const step : {40.0f, 200.0f})
  {
    SCOPED_TRACE(step);
    auto t = kvx::SmartPointer<OpenTransform>::Take(OpenTransform::New());
    auto region = kvx::MakeNew<ScreenRegion>();
    region->SetScreenType(ScreenRegion::ArticulatedFlat);
    t->SetScreenRegion(region);
    t->SetArticulatedFlatScreenGrid(ScreenGrid(3, 3));
    t->SetCameraSpaceControlPoints(MakeGrid(3, 3, Vector2(10, 10), step));
    ASSERT_EQ(t->FindArticulatedFlatWarp(), 0);
    kvx::CameraToArticulatedScreenWarp const *w =
        t->GetCameraToScreenWarp()->GetArticulatedFlatWarp();
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->GetCameraSpaceEpsilon(), std::max(5.0f, step / 20));
    EXPECT_EQ(region->GetScreenBoundaryGrid(), t->GetArticulatedFlatScreenGrid());
    EXPECT_TRUE(t->GetCameraSpaceCorners().GetPoint(3) == Vector2(10 + 2 * step, 10 + 2 * step));
  }
  EXPECT_TRUE(log.Contains("CameraSpaceEpsilon:5"));
  EXPECT_TRUE(log.Contains("CameraSpaceEpsilon:10"));

  // Without control points there is nothing to fit.
  auto t = kvx::SmartPointer<OpenTransform>::Take(OpenTransform::New());
  auto region = kvx::MakeNew<ScreenRegion>();
  t->SetScreenRegion(region);
  EXPECT_EQ(t->FindArticulatedFlatWarp(), 75);
}

TEST(CameraToScreenTransform, MatchedProjectorFillsTheRectangle)
{
  // One projector of range (0, 0, 1023, 767) with a 2 x 2 mesh on its corners.
  auto p = kvx::MakeNew<ProjectorCalibrationBase>();
  p->SetInputSpaceRange(kvx::Rectangle(0, 0, 1023, 767));
  auto mesh = kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh>::Take(
      kvx::RectilinearConnectivityTriangleMesh::New());
  mesh->SetNumx(2);
  mesh->SetNumy(2);
  mesh->SetNumPoints(4);
  mesh->SetNumTriangles(2);
  ASSERT_EQ(mesh->Allocate(), 0);
  mesh->AddPoint(0, 0, 0);
  mesh->AddPoint(1, 1023, 0);
  mesh->AddPoint(2, 0, 767);
  mesh->AddPoint(3, 1023, 767);
  mesh->FillInTriangles();
  p->SetInputSpaceMesh(mesh);
  p->AllocateCameraSpaceCorrespondences(1);
  auto points = kvx::MakeNew<kvx::DataArray<Vector2>>();
  points->SetNumElements(4);
  ASSERT_EQ(points->Allocate(), 0);
  for (int i = 0; i < 4; ++i)
  {
    points->GetDataPointer()[i] = Vector2(7.0f * i, 3.0f * i);
  }
  p->SetCameraSpaceCorrespondences(0, points);

  auto region = kvx::MakeNew<ScreenRegion>();
  region->SetScreenSpaceRec(kvx::Rectangle(0, 0, 1, 1));
  region->SetProjectorToWhichWeShouldMatch(0);
  auto t = kvx::SmartPointer<OpenTransform>::Take(OpenTransform::New());
  t->SetScreenRegion(region);
  ProjectorCalibrationBase *one[] = {p.Get()};
  t->SetAllProjectorCalibration(1, one);
  // Only the matching type acts.
  t->SetTransformType(CameraToScreenTransform::TransSetCameraSpaceCorners);
  ASSERT_EQ(t->AdjustCorrespondencesForMatchedProjector(), 0);
  EXPECT_TRUE(points->GetDataPointer()[3] == Vector2(21, 9));
  t->SetTransformType(CameraToScreenTransform::TransUseProjectorToMatch);
  ASSERT_EQ(t->AdjustCorrespondencesForMatchedProjector(), 0);
  EXPECT_TRUE(points->GetDataPointer()[3] == Vector2(1, 1));
  EXPECT_TRUE(points->GetDataPointer()[0] == Vector2(0, 0));
  EXPECT_TRUE(points->GetDataPointer()[1] == Vector2(1, 0));
}

TEST(CameraToScreenTransform, SettingsChooseTheType)
{
  struct
  {
    char const *settings;
    float ratio;
    int type;
  } const cases[] = {
      {"", -1, 1},
      {"", 1.5f, 7},
      {"KeystoneMeshCorners = 1\n", 1.5f, 6},
      {"KeystoneRPTVCorners = 1\n", -1, 5},
      {"ReadInputSpaceCorners = 1\n", -1, 4},
      {"ReadCameraSpaceCorners = 1\nKeystoneMeshCorners = 1\n", -1, 3},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.settings);
    kvx::testing::ScopedSettings settings(c.settings);
    auto region = kvx::MakeNew<ScreenRegion>();
    region->SetRatio(c.ratio);
    auto t = kvx::MakeNew<CameraToScreenTransform>();
    t->SetScreenRegion(region);
    t->SetTransformType(CameraToScreenTransform::TransSetCameraSpaceCorners);
    t->ClassInitialize();
    EXPECT_EQ(int(t->GetTransformType()), c.type);
  }

  // The articulated lists make the grid and, when their counts agree, the
  // control points.
  kvx::testing::ScopedSettings settings("ArticulatedScreenWarpX = 0 10 20\n"
                                        "ArticulatedScreenWarpY = 0 5\n"
                                        "ArticulatedScreenWarpCameraCoordinates = 1 2 3 4 5 6 7 8 "
                                        "9 10 11 12\n"
                                        "ArticulatedScreenWarpInputCoordinates = 1 2 3\n");
  auto t = kvx::MakeNew<CameraToScreenTransform>();
  t->ClassInitialize();
  ASSERT_NE(t->GetArticulatedFlatScreenGrid(), nullptr);
  EXPECT_EQ(t->GetArticulatedFlatScreenGrid()->GetNumx(), 3);
  EXPECT_EQ(t->GetArticulatedFlatScreenGrid()->GetLastPointy(), 5.0f);
  ASSERT_NE(t->GetCameraSpaceControlPoints(), nullptr);
  EXPECT_TRUE(*t->GetCameraSpaceControlPoints()->GetPixel(2, 1) == Vector2(11, 12));
  EXPECT_EQ(t->GetInputSpaceControlPoints(), nullptr);
}
