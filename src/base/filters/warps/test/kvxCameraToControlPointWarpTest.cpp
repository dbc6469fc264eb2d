// The control-point warp: points through triangle meshes in both directions.
#include "kvxCameraToControlPointWarp.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Two triangles over the square [x0, x0 + s] x [y0, y0 + s].
kvx::SmartPointer<kvx::TriangleMesh> SquareMesh(float x0, float y0, float s)
{
  auto mesh = kvx::MakeNew<kvx::TriangleMesh>();
  mesh->SetNumPoints(4);
  mesh->SetNumTriangles(2);
  EXPECT_EQ(mesh->Allocate(), 0);
  mesh->AddPoint(0, x0, y0);
  mesh->AddPoint(1, x0 + s, y0);
  mesh->AddPoint(2, x0, y0 + s);
  mesh->AddPoint(3, x0 + s, y0 + s);
  mesh->AddTriangle(0, 0, 1, 3);
  mesh->AddTriangle(1, 0, 3, 2);
  return mesh;
}

kvx::SmartPointer<kvx::DataArray<kvx::Vector2>> Values(std::initializer_list<kvx::Vector2> v)
{
  auto a = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  a->SetNumElements(static_cast<unsigned>(v.size()));
  EXPECT_EQ(a->Allocate(), 0);
  unsigned i = 0;
  for (kvx::Vector2 const &p : v)
  {
    (*a)[i++] = p;
  }
  return a;
}

// Unit screen square onto the pixel square [100, 300]^2 and back.
kvx::SmartPointer<kvx::CameraToControlPointWarp> SquareWarp()
{
  auto warp = kvx::MakeNew<kvx::CameraToControlPointWarp>();
  warp->SetScreenSpaceMesh(SquareMesh(0, 0, 1));
  warp->SetCameraSpaceCorrespondences(Values({kvx::Vector2(100, 100), kvx::Vector2(300, 100),
                                              kvx::Vector2(100, 300), kvx::Vector2(300, 300)}));
  warp->SetCameraSpaceMesh(SquareMesh(100, 100, 200));
  warp->SetScreenSpaceCorrespondences(
      Values({kvx::Vector2(0, 0), kvx::Vector2(1, 0), kvx::Vector2(0, 1), kvx::Vector2(1, 1)}));
  return warp;
}
} // namespace

TEST(CameraToControlPointWarp, ScreenPointsInterpolateTheirTriangle)
{
  struct Case
  {
    double x, y, u, v;
  };
  Case const cases[] = {{0.5, 0.5, 200, 200}, {0, 0, 100, 100},       {1, 1, 300, 300},
                        {1, 0.5, 300, 200},   {0.25, 0.75, 150, 250}, {1.5, 0.5, -5, -5},
                        {-0.02, 0.5, -5, -5}};
  auto warp = SquareWarp();
  ASSERT_EQ(warp->IsInitialized(), 1);
  for (Case const &c : cases)
  {
    double u, v;
    warp->Forward(c.x, c.y, u, v);
    EXPECT_NEAR(u, c.u, 1e-3) << c.x << " " << c.y;
    EXPECT_NEAR(v, c.v, 1e-3);
    kvx::Vector2 out;
    warp->Forward(kvx::Vector2(static_cast<float>(c.x), static_cast<float>(c.y)), out);
    EXPECT_EQ(out.Getx(), static_cast<float>(u));
  }
  double X, Y, Z;
  warp->Forward(0.25, 0.5, X, Y, Z);
  EXPECT_EQ(X, 0.25);
  EXPECT_EQ(Y, 0.5);
  EXPECT_EQ(Z, 0.0);
}

TEST(CameraToControlPointWarp, RoundTripsOverTheMeshEdgesIncluded)
{
  auto warp = SquareWarp();
  for (int i = 0; i <= 10; ++i)
  {
    for (int j = 0; j <= 10; ++j)
    {
      double const x = i / 10.0;
      double const y = j / 10.0;
      double u, v;
      warp->Forward(x, y, u, v);
      double x2, y2;
      ASSERT_EQ(warp->Invert(u, v, x2, y2), 0) << i << " " << j;
      EXPECT_NEAR(x2, x, 1e-6);
      EXPECT_NEAR(y2, y, 1e-6);
    }
  }
}

TEST(CameraToControlPointWarp, PixelsOutsideTheCameraMeshFail)
{
  auto warp = SquareWarp();
  double x = 3, y = 3;
  EXPECT_EQ(warp->Invert(400.0, 200.0, x, y), 1);
  EXPECT_EQ(x, -5.0);
  EXPECT_EQ(y, -5.0);
  float fx, fy;
  EXPECT_EQ(warp->Invert(200.0f, 200.0f, fx, fy), 0);
  EXPECT_NEAR(fx, 0.5f, 1e-6);
  kvx::Vector2 out;
  EXPECT_EQ(warp->Invert(kvx::Vector2(50, 50), out), 1);
  EXPECT_EQ(out.IsInitialized(), 0);
}

TEST(CameraToControlPointWarp, TheEarlierTriangleWinsOnASharedEdge)
{
  // Two triangles with their own corners along the diagonal, carrying
  // different values there.
  auto mesh = kvx::MakeNew<kvx::TriangleMesh>();
  mesh->SetNumPoints(6);
  mesh->SetNumTriangles(2);
  ASSERT_EQ(mesh->Allocate(), 0);
  float const xy[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 6; ++i)
  {
    mesh->AddPoint(i, xy[i][0], xy[i][1]);
  }
  mesh->AddTriangle(0, 0, 1, 2);
  mesh->AddTriangle(1, 3, 4, 5);
  auto warp = kvx::MakeNew<kvx::CameraToControlPointWarp>();
  warp->SetScreenSpaceMesh(mesh);
  warp->SetCameraSpaceCorrespondences(
      Values({kvx::Vector2(0, 0), kvx::Vector2(10, 0), kvx::Vector2(10, 10), kvx::Vector2(50, 50),
              kvx::Vector2(60, 60), kvx::Vector2(50, 60)}));
  double u, v;
  warp->Forward(0.5, 0.5, u, v);
  EXPECT_NEAR(u, 5, 1e-5);
  EXPECT_NEAR(v, 5, 1e-5);
}

TEST(CameraToControlPointWarp, IncompleteInputsGiveTheMissingMark)
{
  auto warp = kvx::MakeNew<kvx::CameraToControlPointWarp>();
  EXPECT_EQ(warp->IsInitialized(), 0);
  kvx::testing::LogCapture log;
  double u = 1, v = 1;
  warp->Forward(0.5, 0.5, u, v);
  EXPECT_EQ(u, -5.0);
  // Fewer pixels than mesh points.
  warp->SetScreenSpaceMesh(SquareMesh(0, 0, 1));
  warp->SetCameraSpaceCorrespondences(Values({kvx::Vector2(1, 1)}));
  warp->Forward(0.5, 0.5, u, v);
  EXPECT_EQ(v, -5.0);
  double x, y;
  EXPECT_EQ(warp->Invert(0.5, 0.5, x, y), 1);
  EXPECT_EQ(log.CountContaining("ERROR:"), 3);
}
