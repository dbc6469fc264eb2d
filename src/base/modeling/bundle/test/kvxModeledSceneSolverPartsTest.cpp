// The solver's companions: the point bookkeeping and residuals, the
// projector start, the camera fits and the cylinder ambiguity.
#include "kvxModeledSceneSolver3DPointSolver.h"
#include "kvxModeledSceneSolverPointSolver.h"
#include "kvxModeledSceneSolverProjectorSolver.h"
#include "kvxSmartPointer.h"
#include "kvxSyntheticCylinderScene.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
using kvx::testing::SyntheticCylinderScene;

kvx::SmartPointer<kvx::DataArray<kvx::Vector2>> Pixels(std::vector<kvx::Vector2> const &v)
{
  auto a = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  a->SetNumElements(static_cast<unsigned>(v.size()));
  a->Allocate();
  std::copy(v.begin(), v.end(), a->GetDataPointer());
  return a;
}

kvx::SmartPointer<kvx::RectilinearGrid> Grid(int numx, int numy)
{
  auto g = kvx::MakeNew<kvx::RectilinearGrid>();
  g->SetNumx(numx);
  g->SetNumy(numy);
  g->SetOffsetx(100);
  g->SetOffsety(200);
  g->SetSpacex(50);
  g->SetSpacey(40);
  return g;
}

// Two projectors, two cameras; the projections come from the synthetic
// scene so that residuals are finite.
struct Points
{
  Points()
  {
    scene = truth.MakeStartScene();
    auto extra = kvx::ModeledOpticalObject::New();
    extra->m_Projection->ShallowCopy(*truth.m_Camera->m_Projection);
    scene->m_Cameras.Push(extra);
    scene->m_Cameras[0]->m_Projection->ShallowCopy(*truth.m_Camera->m_Projection);
    for (int p = 0; p < 3; ++p)
    {
      scene->m_Projectors[p]->m_Projection->ShallowCopy(
          *truth.m_Truth->m_Projectors[p]->m_Projection);
    }
    solver = kvx::MakeNew<kvx::ModeledSceneSolverPointSolver>();
    solver->SetTheScreenRegion(truth.m_Region);
    solver->SetModeledScene(scene);
  }
  kvx::testing::LogCapture log;
  SyntheticCylinderScene truth;
  kvx::SmartPointer<kvx::ModeledCylinderScene1> scene;
  kvx::SmartPointer<kvx::ModeledSceneSolverPointSolver> solver;
};

kvx::Vector2 const Unseen;
} // namespace

TEST(ModeledSceneSolverPointHelper, CylinderCoordinates)
{
  Points f;
  double const a = 140.0 * std::numbers::pi / 180.0;
  kvx::Vector3 const edge = f.solver->ScreenPointTo3D(1, 0);
  EXPECT_NEAR(edge.Getx(), 6 * std::sin(a / 2), 1e-12);
  EXPECT_NEAR(edge.Gety(), 0, 1e-12);
  EXPECT_NEAR(edge.Getz(), 6 * std::cos(a / 2), 1e-12);
  kvx::Vector3 const top = f.solver->ScreenPointTo3D(0, 1);
  EXPECT_NEAR(top.Getx(), 0, 1e-12);
  EXPECT_NEAR(top.Gety(), 4, 1e-12);
  EXPECT_NEAR(top.Getz(), 6, 1e-12);
  double const *d = f.solver->GetGradientDeltas();
  EXPECT_DOUBLE_EQ(d[3], 0.006);
  EXPECT_DOUBLE_EQ(d[6], 10.0);
}

TEST(ModeledSceneSolverPointHelper, BookkeepingOfUsedPoints)
{
  Points f;
  EXPECT_EQ(f.solver->GetNumCamera(), 2);
  EXPECT_EQ(f.solver->GetNumProjector(), 3);
  for (int p = 0; p < 3; ++p)
  {
    f.solver->SetProjectorPoints(p, Grid(3, 1));
  }
  // Projector 0: point 1 seen by nobody, point 2 by both cameras.
  f.solver->SetCorrespondences(0, 0, Pixels({{10, 10}, Unseen, {30, 30}}));
  f.solver->SetCorrespondences(0, 1, Pixels({Unseen, Unseen, {31, 31}}));
  // Projector 2: seen by camera 1 only.
  f.solver->SetCorrespondences(2, 1, Pixels({{1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(f.solver->InitializePointUseArrayAndGetTotalProjectorPointsSeen(), 5);
  EXPECT_EQ(f.solver->GetNumPointsUsed(0), 2);
  EXPECT_FALSE(f.solver->IsPointUsed(0, 1));
  EXPECT_EQ(f.solver->GetNumPointsUsed(1), 0);
  EXPECT_EQ(f.solver->NumProjectorPointProjections(0), 2 + 3);
  EXPECT_EQ(f.solver->NumProjectorPointProjections(2), 6);
  EXPECT_EQ(f.solver->CalculateTotalNumberPointProjections(), 11);
  EXPECT_EQ(f.solver->CalculatePointParamOffsetForProjector(2), 4);
  // Cached: a later change of the use does not move the offsets.
  f.solver->SetCorrespondences(0, 0, Pixels({Unseen, Unseen, Unseen}));
  f.solver->SetCorrespondences(0, 1, Pixels({Unseen, Unseen, Unseen}));
  f.solver->InitializePointUseArrayAndGetTotalProjectorPointsSeen();
  EXPECT_EQ(f.solver->CalculatePointParamOffsetForProjector(2), 4);
}

TEST(ModeledSceneSolverPointSolver, ResidualsPerPoint)
{
  Points f;
  for (int p = 0; p < 3; ++p)
  {
    f.solver->SetProjectorPoints(p, f.truth.m_Grids[p]);
  }
  // Projector 0 seen by camera 0 alone, projector 1 by both.
  f.solver->SetCorrespondences(0, 0, f.truth.m_Seen[0]);
  f.solver->SetCorrespondences(1, 0, f.truth.m_Seen[1]);
  f.solver->SetCorrespondences(1, 1, f.truth.m_Seen[1]);
  int const seen = f.solver->InitializePointUseArrayAndGetTotalProjectorPointsSeen();
  EXPECT_EQ(seen, 48);
  f.solver->PointSolverInitializePointStates(seen);
  auto errors = kvx::MakeNew<kvx::DataArray<double>>();
  errors->SetNumElements(2 * f.solver->CalculateTotalNumberPointProjections());
  ASSERT_EQ(errors->Allocate(), 0);
  errors->Fill(-1.0);
  // With the true poses every point lands on its measurements.
  ASSERT_EQ(f.solver->PointSolverAllPoints(*errors, false, false), 0);
  for (unsigned i = 0; i < errors->GetNumElements(); ++i)
  {
    EXPECT_NEAR((*errors)[i], 0.0, 1e-3) << i;
  }
  EXPECT_EQ(errors->GetNumElements(), 2u * (24 * 2 + 24 * 3));
  EXPECT_TRUE(f.log.Contains(
      "ERROR:.\\kvxModeledSceneSolverPointSolver, 69: Currently re-calculating error vector"));
  // One camera, with the projector term: four residuals for two coordinates.
  int position = 0;
  errors->Fill(7.0);
  f.solver->CalculatePointError(0, 0, kvx::PointAccess{0, 0}, 0.1, 0.1, false, *errors, position);
  EXPECT_EQ(position, 4);
  position = 0;
  f.solver->CalculatePointError(0, 0, kvx::PointAccess{0, 0}, 0.1, 0.1, true, *errors, position);
  EXPECT_EQ(position, 2);
  // Multiple cameras only: projector 0 (one camera) adds nothing.
  errors->Fill(7.0);
  ASSERT_EQ(f.solver->PointSolverAllPoints(*errors, false, true), 0);
  EXPECT_NEAR((*errors)[0], 0.0, 1e-3);
  EXPECT_EQ((*errors)[2 * 24 * 3], 7.0);
}

TEST(ModeledSceneSolverPointSolver, UnknownScreenType)
{
  Points f;
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::Flat);
  auto solver = kvx::MakeNew<kvx::ModeledSceneSolverPointSolver>();
  solver->SetScreenRegion(region);
  EXPECT_EQ(solver->SetScreenSpecificErrorAndGradientFunctions(), 73);
  EXPECT_TRUE(
      f.log.Contains("ERROR:.\\kvxModeledSceneSolverPointSolver, 295: Should not get here"));
  solver->SetModeledScene(f.scene);
  solver->SetProjectorPoints(0, f.truth.m_Grids[0]);
  solver->SetCorrespondences(0, 0, f.truth.m_Seen[0]);
  solver->PointSolverInitializePointStates(
      solver->InitializePointUseArrayAndGetTotalProjectorPointsSeen());
  auto errors = kvx::MakeNew<kvx::DataArray<double>>();
  errors->SetNumElements(200);
  ASSERT_EQ(errors->Allocate(), 0);
  EXPECT_EQ(solver->PointSolverAllPoints(*errors, true, false), 150);
  solver->GetGradientDeltas();
  EXPECT_TRUE(
      f.log.Contains("ERROR:.\\kvxModeledSceneSolverPointHelper, 673: Unknown Screen Type"));
}

TEST(ModeledSceneSolverProjectorSolver, TooFewPointsKeepTheStart)
{
  kvx::testing::ScopedTempDirectory temp;
  Points f;
  for (int p = 0; p < 3; ++p)
  {
    f.solver->SetProjectorPoints(p, Grid(2, 2));
  }
  f.solver->SetCorrespondences(0, 0, Pixels({{1, 1}, {2, 2}, {3, 3}, Unseen}));
  f.solver->SetCorrespondences(1, 0, Pixels({{1, 1}, {2, 2}, Unseen, Unseen}));
  f.solver->PointSolverInitializePointStates(
      f.solver->InitializePointUseArrayAndGetTotalProjectorPointsSeen());
  auto projectors = kvx::MakeNew<kvx::ModeledSceneSolverProjectorSolver>();
  projectors->SetPointSolver(f.solver);
  auto state = kvx::MakeNew<kvx::DataArray<double>>();
  state->SetNumElements(9);
  ASSERT_EQ(state->Allocate(), 0);
  state->Fill(3.0);
  EXPECT_NE(projectors->HeuristicInitProjectorFromCamera(0, 0, *state), 0);
  EXPECT_TRUE(f.log.Contains("Unknown Correspondence Configuration"));
  EXPECT_TRUE(f.log.Contains("ERROR:.\\kvxModeledSceneSolverPointHelper, 533: Not using scaled"));
  double const cx = f.scene->m_Projectors[0]->m_Projection->GetCenterX();
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_EQ((*state)[i], 0.0);
  }
  EXPECT_EQ((*state)[6], 2 * cx);
  EXPECT_EQ((*state)[7], cx);
  // Two used points of one camera each: 2 x 4 residuals for nine values.
  projectors->InitializeCachedProjectorParam();
  auto errors = kvx::MakeNew<kvx::DataArray<double>>();
  errors->SetNumElements(16);
  ASSERT_EQ(errors->Allocate(), 0);
  int offset = 9;
  int position = 0;
  EXPECT_EQ(projectors->OptimizeProjectorFromCameras(
                1, offset, *projectors->GetCachedProjectorParam(), position, *errors),
            149);
  EXPECT_EQ(position, 0);
}

namespace
{
struct Corners : kvx::ModeledSceneSolver3DPointSolver
{
  kvxNewMacro(Corners);
  using kvx::ModeledSceneSolver3DPointSolver::Calculate3DCameraPointErrorCorners;
};
} // namespace

TEST(ModeledSceneSolver3DPointSolver, CornerPointsOfEachHalf)
{
  Points f;
  auto corners = kvx::MakeNew<Corners>();
  corners->SetPointHelper(f.solver);
  corners->SetNumCamera(1);
  kvx::Vector3 const x(0.5, 0.2, 5.0);
  double u0 = 0;
  double v0 = 0;
  f.truth.m_Camera->m_Projection->GetPixel(x, u0, v0);
  for (int n : {8, 3})
  {
    auto points = kvx::MakeNew<kvx::DataArray<kvx::Vector3>>();
    points->SetNumElements(n);
    points->Allocate();
    points->Fill(x);
    std::vector<kvx::Vector2> pixels;
    for (int i = 0; i < n; ++i)
    {
      pixels.emplace_back(static_cast<float>(i), 0.0f);
    }
    // A (-5, -5) pixel is not skipped here.
    pixels[0] = kvx::Vector2();
    corners->Set3DCorrespondences(0, points, Pixels(pixels));
    auto errors = kvx::MakeNew<kvx::DataArray<double>>();
    errors->SetNumElements(8);
    errors->Allocate();
    errors->Fill(99);
    int position = 0;
    corners->Calculate3DCameraPointErrorCorners(0, *errors, position);
    std::vector<int> const used = n == 8 ? std::vector<int>{0, 3, 4, 7} : std::vector<int>{0, 1};
    ASSERT_EQ(position, 2 * static_cast<int>(used.size())) << n;
    for (size_t k = 0; k < used.size(); ++k)
    {
      double const expected = used[k] == 0 ? u0 + 5.0 : u0 - used[k];
      EXPECT_NEAR((*errors)[2 * k], expected, 1e-4) << n << " " << k;
    }
    EXPECT_EQ(corners->GetTotalNum3DCameraPoints(), n - 1);
  }
}

TEST(ModeledSceneSolver3DPointSolver, FixCylinderUndoesATurnAndAShift)
{
  Points f;
  kvx::testing::ScopedTempDirectory temp;
  auto solver = kvx::MakeNew<kvx::ModeledSceneSolver3DPointSolver>();
  solver->SetPointHelper(f.solver);
  solver->SetNumCamera(2);
  // Corners: two rows of two for each camera.
  auto points = kvx::MakeNew<kvx::DataArray<kvx::Vector3>>();
  points->SetNumElements(4);
  points->Allocate();
  int const pick[4] = {0, 3, 4, 7};
  std::vector<kvx::Vector2> pixels;
  for (int i = 0; i < 4; ++i)
  {
    (*points)[i] = (*f.truth.m_Points)[pick[i]];
    pixels.push_back((*f.truth.m_Pixels)[pick[i]]);
  }
  solver->Set3DCorrespondences(0, points, Pixels(pixels));
  solver->Set3DCorrespondences(1, points, Pixels(pixels));
  // Both cameras turned by 0.05 about the axis and shifted by 0.1 along it.
  for (int c = 0; c < 2; ++c)
  {
    kvx::PinHoleProjection *camera = f.solver->GetCameraToModify(c);
    auto ry = kvx::MakeNew<kvx::Matrix3x3>();
    ry->FillRotationAboutAxis(kvx::Vector3(0, 1, 0), 0.05);
    auto turned = kvx::MakeNew<kvx::Matrix3x3>();
    kvx::Matrix3x3::Multiply3x3Slow(camera->GetRotationMatrix(), ry, turned);
    kvx::Vector3 up;
    camera->GetRotationMatrix()->GetColumn(1, up);
    camera->SetTranslation(camera->GetTranslation() + up * 0.1);
    camera->SetRotation(turned);
  }
  EXPECT_EQ(solver->FixCylinder(), 0);
  EXPECT_TRUE(f.log.Contains(
      "ERROR:.\\kvxModeledSceneSolverCylinderAmbiguity, 30: Assuming 4 corner points per camera"));
  for (int c = 0; c < 2; ++c)
  {
    for (int i = 0; i < 4; ++i)
    {
      double u = 0;
      double v = 0;
      f.solver->GetCamera(c)->GetPixel((*points)[i], u, v);
      EXPECT_NEAR(u, pixels[i].Getx(), 1e-2);
      EXPECT_NEAR(v, pixels[i].Gety(), 1e-2);
    }
  }
}

TEST(ModeledSceneSolver3DPointSolver, KnownFocalLengthChoosesTheFit)
{
  kvx::testing::ScopedTempDirectory temp;
  SyntheticCylinderScene truth;
  struct Case
  {
    int n;
    bool focalRefined;
    bool centreFree;
  } const cases[] = {{4, false, false}, {8, false, false}, {12, true, true}};
  for (Case const &c : cases)
  {
    kvx::testing::LogCapture log;
    auto scene = truth.MakeStartScene();
    kvx::PinHoleProjection *camera = scene->m_Cameras[0]->m_Projection;
    camera->SetFocalLengthInPixels(790.0);
    camera->SetCenterX(801.0);
    auto helper = kvx::MakeNew<kvx::ModeledSceneSolverPointSolver>();
    helper->SetTheScreenRegion(truth.m_Region);
    helper->SetModeledScene(scene);
    auto solver = kvx::MakeNew<kvx::ModeledSceneSolver3DPointSolver>();
    solver->SetPointHelper(helper);
    solver->SetNumCamera(1);
    // Points on the screen in two rows of n / 2.
    auto points = kvx::MakeNew<kvx::DataArray<kvx::Vector3>>();
    points->SetNumElements(c.n);
    points->Allocate();
    std::vector<kvx::Vector2> pixels;
    for (int i = 0; i < c.n; ++i)
    {
      int const k = c.n / 2;
      double const angle = (-50.0 + 100.0 * (i % k) / (k - 1)) * std::numbers::pi / 180.0;
      double const y = i < k ? -1.5 + 0.1 * (i % 3) : 1.5 - 0.1 * (i % 2);
      (*points)[i] = c.n == 4 ? kvx::Vector3(-2.0 + 4.0 * (i % 2), i < 2 ? -1.5 : 1.5, 5.0)
                              : kvx::Vector3(6 * std::sin(angle), y, 6 * std::cos(angle));
      double u = 0;
      double v = 0;
      truth.m_Camera->m_Projection->GetPixel((*points)[i], u, v);
      pixels.emplace_back(static_cast<float>(u), static_cast<float>(v));
    }
    solver->Set3DCorrespondences(0, points, Pixels(pixels));
    auto state = kvx::MakeNew<kvx::DataArray<double>>();
    state->SetNumElements(7);
    state->Allocate();
    ASSERT_EQ(solver->InitializeCameraFrom3DCameraPoints(0, 0, *state), 0) << c.n;
    EXPECT_TRUE(log.Contains("ERROR:.\\kvxModeledSceneSolver3DPointSolver, 196: A 7 and 9"));
    if (c.focalRefined)
    {
      EXPECT_NEAR((*state)[6], 800.0, 1.0) << c.n;
    }
    else if (c.n == 4)
    {
      // The two-row start keeps the known focal length and nothing refines it.
      EXPECT_DOUBLE_EQ((*state)[6], 790.0) << c.n;
    }
    if (c.centreFree)
    {
      EXPECT_NE(camera->GetCenterX(), 801.0) << c.n;
    }
    else
    {
      EXPECT_EQ(camera->GetCenterX(), 801.0) << c.n;
    }
  }
}
