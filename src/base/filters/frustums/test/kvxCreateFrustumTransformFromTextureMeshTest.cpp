#include "kvxCreateFrustumTransformFromTextureMesh.h"

#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
struct Steps : kvx::CreateFrustumTransformFromTextureMesh
{
  using kvx::CreateFrustumTransformFromTextureMesh::FillMeshPointsToUse;
  using kvx::CreateFrustumTransformFromTextureMesh::FindNewAssignmentForUsedPoints;
  using kvx::CreateFrustumTransformFromTextureMesh::TextureToEulerAngle;
  using kvx::CreateFrustumTransformFromTextureMesh::Unit3DVectorToEulerAngles;
  using kvx::CreateFrustumTransformFromTextureMesh::YawBounds;
};

// An n x n grid of texture points from lo to hi in both coordinates, two
// triangles per cell.
kvx::SmartPointer<kvx::TriangleMesh> GridMesh(int n, float lo = 0, float hi = 1)
{
  auto mesh = kvx::SmartPointer<kvx::TriangleMesh>::Take(kvx::TriangleMesh::New());
  mesh->SetNumPoints(n * n);
  mesh->SetNumTriangles(2 * (n - 1) * (n - 1));
  EXPECT_EQ(mesh->Allocate(), kvx::KVX_SUCCESS);
  for (int j = 0; j < n; ++j)
  {
    for (int i = 0; i < n; ++i)
    {
      mesh->AddPoint(j * n + i, lo + (hi - lo) * i / (n - 1), lo + (hi - lo) * j / (n - 1));
    }
  }
  int t = 0;
  for (int j = 0; j + 1 < n; ++j)
  {
    for (int i = 0; i + 1 < n; ++i)
    {
      int const k = j * n + i;
      mesh->AddTriangle(t++, k, k + n + 1, k + 1);
      mesh->AddTriangle(t++, k + n + 1, k, k + n);
    }
  }
  return mesh;
}

// A flat screen 4 wide and 2 high at depth 4, centred on the z axis.
kvx::SmartPointer<kvx::TextureTo3D> FlatMapper()
{
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::Flat);
  region->SetScreenSpaceRec(kvx::Rectangle(0, 0, 1, 1));
  kvx::FlatScreenParameters flat;
  flat.SetWidth(4);
  flat.SetHeight(2);
  flat.SetZ(1);
  region->SetFlatScreen(flat);
  auto t = kvx::MakeNew<kvx::TextureTo3D>();
  t->SetScreenRegion(region);
  return t;
}

kvx::SmartPointer<kvx::DataArray<unsigned char>> Negator(int n, unsigned char value)
{
  auto negator = kvx::MakeNew<kvx::DataArray<unsigned char>>();
  negator->SetNumElements(static_cast<unsigned int>(n));
  EXPECT_EQ(negator->Allocate(), kvx::KVX_SUCCESS);
  negator->Fill(value);
  return negator;
}

// The unit-plane position of every mesh point lies inside the view's frustum.
void ExpectFrustumHoldsMesh(kvx::FrustumView const *view, kvx::TriangleMesh const *mesh,
                            kvx::TextureTo3D const *mapper)
{
  double const b = view->GetViewAngleB();
  double const c = view->GetViewAngleC();
  // The viewer's frame: forward, right (level) and up.
  kvx::Vector3 const f(std::sin(b) * std::cos(c), std::sin(c), std::cos(b) * std::cos(c));
  kvx::Vector3 const r(std::cos(b), 0, -std::sin(b));
  kvx::Vector3 const u = f.Cross(r);
  for (int i = 0; i < mesh->GetNumPoints(); ++i)
  {
    kvx::Vector3 p;
    ASSERT_EQ(mapper->ForwardTextureTo3D(mesh->GetPoint(i), p), kvx::KVX_SUCCESS);
    double const x = p.Dot(r) / p.Dot(f);
    double const y = p.Dot(u) / p.Dot(f);
    EXPECT_GE(x, std::tan(view->GetLeftAngle()) - 1e-6);
    EXPECT_LE(x, std::tan(view->GetRightAngle()) + 1e-6);
    EXPECT_GE(y, std::tan(view->GetBottomAngle()) - 1e-6);
    EXPECT_LE(y, std::tan(view->GetTopAngle()) + 1e-6);
  }
}
} // namespace

TEST(CreateFrustumTransformFromTextureMesh, StraightOnViewOfAFlatScreen)
{
  auto builder = kvx::MakeNew<kvx::CreateFrustumTransformFromTextureMesh>();
  auto mesh = GridMesh(5);
  auto mapper = FlatMapper();
  builder->SetTriangleMesh(mesh);
  builder->SetTextureTo3D(mapper);
  ASSERT_TRUE(builder->IsInitialized());
  ASSERT_EQ(builder->Update(), kvx::KVX_SUCCESS);
  kvx::FrustumTransform *out = builder->GetOutputFrustumTransform();
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->IsInitialized());
  EXPECT_EQ(out->GetTextureTo3D(), mapper.Get());
  kvx::FrustumView const *view = out->GetFrustumView();
  EXPECT_EQ(view->GetViewAngleA(), 0.0);
  EXPECT_NEAR(view->GetViewAngleB(), 0.0, 1e-7);
  EXPECT_NEAR(view->GetViewAngleC(), 0.0, 1e-7);
  EXPECT_TRUE(view->GetForwardVector().ApproximateEqualsLINF(kvx::Vector3(0, 0, 1), 1e-6f));
  // The screen's edges at x = +-2, y = +-1 and depth 4.
  EXPECT_NEAR(view->GetRightAngle(), std::atan2(0.5, 1), 1e-6);
  EXPECT_NEAR(view->GetLeftAngle(), -view->GetRightAngle(), 1e-6);
  EXPECT_NEAR(view->GetTopAngle(), std::atan2(0.25, 1), 1e-6);
  EXPECT_NEAR(view->GetBottomAngle(), -view->GetTopAngle(), 1e-6);
  EXPECT_TRUE(view->GetEyePoint() == kvx::Vector3(0, 0, 0));

  // The screen's corner warps to the corner of the frustum's image.
  kvx::Vector2 unit;
  ASSERT_EQ(out->WarpTextureToFrustumView(kvx::Vector2(1, 1), unit), kvx::KVX_SUCCESS);
  EXPECT_TRUE(unit.ApproximateEqualsLINF(kvx::Vector2(1, 0), 1e-5f)) << unit;
}

TEST(CreateFrustumTransformFromTextureMesh, EyePointAndEyeViewGoToTheMapper)
{
  auto builder = kvx::MakeNew<kvx::CreateFrustumTransformFromTextureMesh>();
  auto mesh = GridMesh(4, 0.5f, 1.0f); // the upper right quarter of the screen
  auto mapper = FlatMapper();
  auto turn = kvx::MakeNew<kvx::Matrix3x3>();
  builder->SetTriangleMesh(mesh);
  builder->SetTextureTo3D(mapper);
  builder->SetEyePoint(kvx::Vector3(-1, -0.5, 0));
  builder->SetEyeView(turn);
  ASSERT_EQ(builder->Update(), kvx::KVX_SUCCESS);
  EXPECT_TRUE(mapper->GetEyePoint() == kvx::Vector3(-1, -0.5, 0));
  EXPECT_EQ(mapper->GetEyeView(), turn.Get());
  kvx::FrustumView const *view = builder->GetOutputFrustumTransform()->GetFrustumView();
  EXPECT_TRUE(view->GetEyePoint() == kvx::Vector3(-1, -0.5, 0));
  // Seen from the left the quarter lies to the right and above.
  EXPECT_GT(view->GetViewAngleB(), 0.3);
  EXPECT_GT(view->GetViewAngleC(), 0.05);
  ExpectFrustumHoldsMesh(view, mesh, mapper);
}

TEST(CreateFrustumTransformFromTextureMesh, ScreenSeenAcrossMinusZ)
{
  // The flat screen turned behind the viewer: its points' yaws lie on both
  // sides of +-pi, and the view must still look at it, along -z.
  auto builder = kvx::MakeNew<kvx::CreateFrustumTransformFromTextureMesh>();
  auto mesh = GridMesh(5);
  auto mapper = FlatMapper();
  auto turn = kvx::MakeNew<kvx::Matrix3x3>();
  turn->FillRotationAboutAxis(kvx::Vector3(0, 1, 0), std::numbers::pi);
  builder->SetTriangleMesh(mesh);
  builder->SetTextureTo3D(mapper);
  builder->SetEyeView(turn);
  ASSERT_EQ(builder->Update(), kvx::KVX_SUCCESS);
  kvx::FrustumView const *view = builder->GetOutputFrustumTransform()->GetFrustumView();
  EXPECT_NEAR(std::abs(view->GetViewAngleB()), std::numbers::pi, 1e-6);
  EXPECT_TRUE(view->GetForwardVector().ApproximateEqualsLINF(kvx::Vector3(0, 0, -1), 1e-6f))
      << view->GetForwardVector();
  EXPECT_NEAR(view->GetRightAngle(), std::atan2(0.5, 1), 1e-6);
  EXPECT_NEAR(view->GetLeftAngle(), -view->GetRightAngle(), 1e-6);
  ExpectFrustumHoldsMesh(view, mesh, mapper);
}

TEST(CreateFrustumTransformFromTextureMesh, YawBoundsAreTheShortestArc)
{
  double const pi = std::numbers::pi;
  struct Case
  {
    std::vector<double> yaws;
    double min, max;
  } const cases[] = {
      {{0.1}, 0.1, 0.1},
      {{-0.3, 0.2, 0.5}, -0.3, 0.5},
      // Across +-pi: from 3 round to -3 + 2 pi.
      {{3.0, -3.05, 3.1, -3.1}, 3.0, -3.05 + 2 * pi},
      // Mostly on the negative side: the bounds are shifted down a turn.
      {{-3.0, -2.5, 3.1}, 3.1 - 2 * pi, -2.5},
      // Wider than half a circle but not across pi.
      {{-2.0, 0.0, 2.0}, -2.0, 2.0},
  };
  for (Case const &c : cases)
  {
    double lo = 0.0;
    double hi = 0.0;
    Steps::YawBounds(c.yaws, lo, hi);
    EXPECT_NEAR(lo, c.min, 1e-12) << c.yaws.front();
    EXPECT_NEAR(hi, c.max, 1e-12) << c.yaws.front();
    EXPECT_LE(std::abs((lo + hi) / 2), pi);
  }
}

TEST(CreateFrustumTransformFromTextureMesh, WantedViewAnglesFixTheDirection)
{
  auto builder = kvx::MakeNew<kvx::CreateFrustumTransformFromTextureMesh>();
  auto mesh = GridMesh(6);
  auto mapper = FlatMapper();
  builder->SetTriangleMesh(mesh);
  builder->SetTextureTo3D(mapper);
  builder->SetWantedViewAngles(kvx::Vector3(0, 0.2, 0.1));
  ASSERT_EQ(builder->Update(), kvx::KVX_SUCCESS);
  kvx::FrustumView const *view = builder->GetOutputFrustumTransform()->GetFrustumView();
  EXPECT_EQ(view->GetViewAngleB(), 0.2);
  EXPECT_EQ(view->GetViewAngleC(), 0.1);
  EXPECT_TRUE(view->GetForwardVector().ApproximateEqualsLINF(
      kvx::Vector3(std::sin(0.2) * std::cos(0.1), std::sin(0.1), std::cos(0.2) * std::cos(0.1)),
      1e-12f));
  // Off-centre now: the frustum is lopsided but still holds every point.
  EXPECT_GT(-view->GetLeftAngle(), view->GetRightAngle());
  ExpectFrustumHoldsMesh(view, mesh, mapper);
}

TEST(CreateFrustumTransformFromTextureMesh, NegatedTrianglesAndNoPoints)
{
  kvx::testing::LogCapture log;
  auto builder = kvx::MakeNew<kvx::CreateFrustumTransformFromTextureMesh>();
  auto mesh = GridMesh(3);
  builder->SetTriangleMesh(mesh);
  builder->SetTextureTo3D(FlatMapper());
  builder->SetTriangleNegator(Negator(mesh->GetNumTriangles(), 1));
  int const err = builder->Update();
  EXPECT_EQ(err, kvx::KVX_FRUSTUM_NO_POINTS_USED_IN_MESH | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err),
               "Did not find any points in mesh for frustum.");
  EXPECT_EQ(builder->GetOutputFrustumTransform(), nullptr);
}

TEST(CreateFrustumTransformFromTextureMesh, NegatorChoosesThePoints)
{
  auto mesh = GridMesh(3); // 8 triangles over 9 points
  auto negator = Negator(mesh->GetNumTriangles(), 1);
  (*negator)[3] = 0; // the second triangle of the second cell
  int triangles = 0;
  int points = 0;
  std::vector<int> const numbers =
      Steps::FindNewAssignmentForUsedPoints(mesh, negator, triangles, points);
  EXPECT_EQ(triangles, 1);
  EXPECT_EQ(points, 3);
  // Triangle 3 is (5, 1, 4): numbered in corner order.
  std::vector<int> const expected = {-1, 1, -1, -1, 2, 0, -1, -1, -1};
  EXPECT_EQ(numbers, expected);

  // A negator longer than the mesh stops at the last triangle; without one
  // every triangle counts.
  auto longer = Negator(100, 0);
  Steps::FindNewAssignmentForUsedPoints(mesh, longer, triangles, points);
  EXPECT_EQ(triangles, 8);
  EXPECT_EQ(points, 9);
  Steps::FindNewAssignmentForUsedPoints(mesh, nullptr, triangles, points);
  EXPECT_EQ(triangles, 8);

  // The used points, in the mesh's point order.
  auto used = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  ASSERT_EQ(Steps::FillMeshPointsToUse(used, mesh, negator), kvx::KVX_SUCCESS);
  ASSERT_EQ(used->GetNumElements(), 3u);
  EXPECT_TRUE((*used)[0] == mesh->GetPoint(1));
  EXPECT_TRUE((*used)[1] == mesh->GetPoint(4));
  EXPECT_TRUE((*used)[2] == mesh->GetPoint(5));

  // The array must come in empty, and a negator must hold data.
  kvx::testing::LogCapture log;
  int err = Steps::FillMeshPointsToUse(used, mesh, negator);
  EXPECT_EQ(err, kvx::KVX_INVALID_PARAMETERS | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err),
               "Programmer Error: Sent in invalid argument to function.");
  auto fresh = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  auto empty = kvx::MakeNew<kvx::DataArray<unsigned char>>();
  err = Steps::FillMeshPointsToUse(fresh, mesh, empty);
  EXPECT_TRUE(kvx::ErrorHelper::AreErrorsTheSame(err, kvx::KVX_INVALID_PARAMETERS));
}

TEST(CreateFrustumTransformFromTextureMesh, PointBehindTheViewer)
{
  kvx::testing::LogCapture log;
  auto builder = kvx::MakeNew<kvx::CreateFrustumTransformFromTextureMesh>();
  builder->SetTriangleMesh(GridMesh(3));
  builder->SetTextureTo3D(FlatMapper());
  // A first, good frustum stays when the next update fails.
  ASSERT_EQ(builder->Update(), kvx::KVX_SUCCESS);
  kvx::FrustumTransform *first = builder->GetOutputFrustumTransform();
  // Beyond the screen and looking at it from there, along its plane's normal
  // the points of one side lie behind the viewer once the view is fixed.
  builder->SetEyePoint(kvx::Vector3(0, 0, 5));
  builder->SetWantedViewAngles(kvx::Vector3(0, 0, 0));
  int const err = builder->Update();
  EXPECT_EQ(err, kvx::KVX_FRUSTUM_POINT_NOT_IN_FRONT | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err),
               "The given mesh point is not in front of the Frustum Plane.");
  EXPECT_EQ(builder->GetOutputFrustumTransform(), first);
}

TEST(CreateFrustumTransformFromTextureMesh, MissingMeshOrMapper)
{
  kvx::testing::LogCapture log;
  auto builder = kvx::MakeNew<kvx::CreateFrustumTransformFromTextureMesh>();
  builder->SetTriangleMesh(GridMesh(2));
  EXPECT_FALSE(builder->IsInitialized());
  int const err = builder->Update();
  EXPECT_EQ(err, kvx::KVX_NOT_SUPPOSED_TO_REACH_CODE | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err),
               "Programmer Error: Triagnel Mesh and Screen Model must be set before this call.");

  double yaw = 0;
  double pitch = 0;
  auto bare = kvx::MakeNew<kvx::TextureTo3D>();
  int const code = Steps::TextureToEulerAngle(kvx::Vector2(0, 0), bare, yaw, pitch);
  EXPECT_TRUE(kvx::ErrorHelper::AreErrorsTheSame(code, kvx::KVX_INVALID_PARAMETERS));
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(code),
               "Programmer Error: Screen Model must be initialized.");
}

TEST(CreateFrustumTransformFromTextureMesh, CopyFromTakesTheSettings)
{
  auto a = kvx::MakeNew<kvx::CreateFrustumTransformFromTextureMesh>();
  auto mesh = GridMesh(2);
  auto mapper = FlatMapper();
  auto negator = Negator(2, 0);
  a->SetTriangleMesh(mesh);
  a->SetTextureTo3D(mapper);
  a->SetTriangleNegator(negator);
  a->SetEyePoint(kvx::Vector3(0, 0, -1));
  a->SetWantedViewAngles(kvx::Vector3(0, 0.5, 0.25));
  ASSERT_EQ(a->Update(), kvx::KVX_SUCCESS);
  auto b = kvx::MakeNew<kvx::CreateFrustumTransformFromTextureMesh>();
  b->CopyFrom(a);
  EXPECT_EQ(b->GetTriangleMesh(), mesh.Get());
  EXPECT_EQ(b->GetTextureTo3D(), mapper.Get());
  EXPECT_EQ(b->GetTriangleNegator(), negator.Get());
  EXPECT_EQ(b->GetOutputFrustumTransform(), a->GetOutputFrustumTransform());
  EXPECT_TRUE(b->GetEyePoint() == kvx::Vector3(0, 0, -1));
  EXPECT_TRUE(b->GetWantedViewAngles() == kvx::Vector3(0, 0.5, 0.25));
  EXPECT_EQ(std::string(b->GetClassName()), "CreateFrustumTransformFromTextureMesh");
}

TEST(CreateFrustumTransformFromTextureMesh, DirectionsToEulerAngles)
{
  double const pi = std::numbers::pi;
  struct Case
  {
    kvx::Vector3 Direction;
    double Yaw;
    double Pitch;
  } const cases[] = {
      {{0, 0, 1}, 0, 0},
      {{1, 0, 0}, pi / 2, 0},
      {{-1, 0, 0}, -pi / 2, 0},
      {{0, 1, 0}, 0, pi / 2},
      {{0, -1, 0}, 0, -pi / 2},
      {{0, 0, -1}, pi, 0},
      {{1, 1, 1}, pi / 4, 0.61548},
      {{-1, -1, 1}, -pi / 4, -0.61548},
  };
  kvx::testing::LogCapture log;
  for (Case const &c : cases)
  {
    kvx::Vector3 d = c.Direction;
    d.Normalize();
    kvx::Vector3 angles;
    ASSERT_EQ(Steps::Unit3DVectorToEulerAngles(d, angles), kvx::KVX_SUCCESS);
    EXPECT_EQ(angles.Getx(), 0.0);
    EXPECT_NEAR(angles.Gety(), c.Yaw, 1e-5) << d;
    EXPECT_NEAR(angles.Getz(), c.Pitch, 1e-5) << d;
  }
  // Behind the viewer the yaw is +pi, not -pi.
  kvx::Vector3 back;
  Steps::Unit3DVectorToEulerAngles(kvx::Vector3(0, 0, -1), back);
  EXPECT_GT(back.Gety(), 0.0);
  EXPECT_FALSE(log.Contains("internal check DIFF"));
}
