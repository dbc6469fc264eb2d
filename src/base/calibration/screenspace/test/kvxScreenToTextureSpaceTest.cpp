#include "kvxScreenToTextureSpace.h"

#include "kvxErrorHelper.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxQuaywardAWTParameters.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTextureTo3D.h"
#include "kvxTriangleMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using kvx::ScreenRegion;
using kvx::ScreenToTextureSpace;

namespace
{
kvx::SmartPointer<ScreenRegion> Region(int type)
{
  auto r = kvx::MakeNew<ScreenRegion>();
  r->SetScreenType(type);
  r->SetScreenSpaceRec(kvx::Rectangle(-10, -5, 10, 5));
  r->SetDomeRadius(3);
  return r;
}

kvx::SmartPointer<ScreenToTextureSpace> Sampler(ScreenRegion *region)
{
  auto s = kvx::SmartPointer<ScreenToTextureSpace>::Take(ScreenToTextureSpace::New());
  s->SetScreenRegion(region);
  return s;
}

std::vector<float> Coords(kvx::DataArray<float> const *a)
{
  return std::vector<float>(a->GetDataPointer(), a->GetDataPointer() + a->GetNumElements());
}
} // namespace

TEST(ScreenToTextureSpace, CountsFollowTheScreenTypeUnlessGiven)
{
  kvx::testing::ScopedSettings settings("");
  struct
  {
    int type;
    int nx;
    int ny;
    int wantX;
    int wantY;
  } const cases[] = {
      {ScreenRegion::Flat, -1, -1, 30, 30},     {ScreenRegion::Dome, -1, -1, 66, 66},
      {ScreenRegion::Cylinder, -1, -1, 66, 30}, {ScreenRegion::ControlPointDefined, 0, -1, 40, 40},
      {ScreenRegion::Dome, 10, 12, 10, 12},     {ScreenRegion::Flat, 3, -1, 3, 30},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.type);
    auto region = Region(c.type);
    auto s = Sampler(region);
    s->SetNumxMeshPoint(c.nx);
    s->SetNumyMeshPoint(c.ny);
    ASSERT_EQ(s->Update(), 0);
    EXPECT_EQ(s->GetNumxMeshPoint(), c.wantX);
    EXPECT_EQ(s->GetNumyMeshPoint(), c.wantY);
    if (s->UseTriangleMesh())
    {
      EXPECT_EQ(s->GetScreenSpaceMesh()->GetNumPoints(), s->GetNumPointsSlow());
      continue;
    }
    EXPECT_EQ(s->GetNumPointsSlow(), c.wantX * c.wantY);
    EXPECT_EQ(s->GetScreenSpaceGrid()->GetNumx(), c.wantX);
    EXPECT_EQ(s->GetScreenSpaceGrid()->GetNumy(), c.wantY);
  }
}

TEST(ScreenToTextureSpace, FlatGridSpansTheRectangleAndTheUnitSquare)
{
  kvx::testing::ScopedSettings settings("FlipScreenImageX = 1\nNumxMeshPoint = 5\n"
                                        "NumyMeshPoint = 3\n");
  auto region = Region(ScreenRegion::Flat);
  auto s = Sampler(region);
  ASSERT_EQ(s->Update(), 0);
  ASSERT_FALSE(s->UseTriangleMesh());
  EXPECT_EQ(Coords(s->GetScreenSpaceGrid()->GetXCoord()), (std::vector<float>{-10, -5, 0, 5, 10}));
  EXPECT_EQ(Coords(s->GetScreenSpaceGrid()->GetYCoord()), (std::vector<float>{-5, 0, 5}));
  // Only the texture x runs backwards.
  EXPECT_EQ(Coords(s->GetTextureSpaceGrid()->GetXCoord()),
            (std::vector<float>{1, 0.75f, 0.5f, 0.25f, 0}));
  EXPECT_EQ(Coords(s->GetTextureSpaceGrid()->GetYCoord()), (std::vector<float>{0, 0.5f, 1}));
}

TEST(ScreenToTextureSpace, FlipsLeaveTriangleMeshesAlone)
{
  auto region = Region(ScreenRegion::Dome);
  kvx::SmartPointer<ScreenToTextureSpace> plain;
  {
    kvx::testing::ScopedSettings settings("");
    plain = Sampler(region);
  }
  kvx::testing::ScopedSettings settings("FlipScreenImageX = 1\nFlipScreenImageY = 1\n");
  auto flipped = Sampler(region);
  ASSERT_EQ(plain->Update(), 0);
  ASSERT_EQ(flipped->Update(), 0);
  kvx::TriangleMesh const *a = plain->GetTextureSpaceMesh();
  kvx::TriangleMesh const *b = flipped->GetTextureSpaceMesh();
  ASSERT_EQ(a->GetNumPoints(), b->GetNumPoints());
  for (int i = 0; i < a->GetNumPoints(); ++i)
  {
    ASSERT_TRUE(a->GetPoint(i) == b->GetPoint(i)) << i;
  }
}

TEST(ScreenToTextureSpace, BoundaryGridKeepsEveryCoordinate)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  auto region = Region(ScreenRegion::Flat);
  auto boundary = kvx::MakeNew<kvx::NonUniformRectilinearGrid>();
  // One interval of 1 beside one of 99 and one of 900.
  auto xs = kvx::MakeNew<kvx::DataArray<float>>();
  xs->SetNumElements(4);
  ASSERT_EQ(xs->Allocate(), 0);
  float const bx[4] = {0, 1, 100, 1000};
  std::copy(bx, bx + 4, xs->GetDataPointer());
  boundary->SetXCoord(xs);
  boundary->CreateYCoord(2, 0.0f, 10.0f);
  region->SetScreenBoundaryGrid(boundary);
  auto s = Sampler(region);
  s->SetNumxMeshPoint(40);
  ASSERT_EQ(s->Update(), 0);
  std::vector<float> const x = Coords(s->GetScreenSpaceGrid()->GetXCoord());
  // Counts 2, 3 and 36, sharing their ends.
  ASSERT_EQ(x.size(), 2u + 3u + 36u - 2u);
  for (float const c : bx)
  {
    EXPECT_EQ(std::count(x.begin(), x.end(), c), 1) << c;
  }
  EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
  EXPECT_EQ(x[1], 1.0f);
  EXPECT_EQ(x[3], 100.0f);
  std::vector<float> const t = Coords(s->GetTextureSpaceGrid()->GetXCoord());
  EXPECT_EQ(t.front(), 0.0f);
  EXPECT_EQ(t.back(), 1.0f);
  EXPECT_FLOAT_EQ(t[3], 0.1f);
  EXPECT_TRUE(log.Contains("Desired 40 mesh point and got 39"));

  // A boundary with one coordinate a way samples the rectangle evenly.
  boundary->CreateXCoord(1, 0.0f, 1.0f);
  s->ResetOutputs();
  s->SetNumxMeshPoint(3);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_EQ(Coords(s->GetScreenSpaceGrid()->GetXCoord()), (std::vector<float>{-10, 0, 10}));
}

TEST(ScreenToTextureSpace, SecondUpdateKeepsTheFirstOutputs)
{
  kvx::testing::ScopedSettings settings("");
  auto region = Region(ScreenRegion::Flat);
  auto s = Sampler(region);
  ASSERT_EQ(s->Update(), 0);
  kvx::NonUniformRectilinearGrid const *first = s->GetScreenSpaceGrid();
  region->SetScreenType(ScreenRegion::Dome);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_EQ(s->GetScreenSpaceGrid(), first);
  EXPECT_FALSE(s->UseTriangleMesh());
  s->ResetOutputs();
  EXPECT_FALSE(s->IsUpdated());
  EXPECT_EQ(s->GetScreenSpaceGrid(), nullptr);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_TRUE(s->UseTriangleMesh());
}

TEST(ScreenToTextureSpace, DomeTextureMeshLiesInTheUnitSquare)
{
  for (char const *lines : {"", "DomeInputImageInAngles = 1\n"})
  {
    SCOPED_TRACE(lines);
    kvx::testing::ScopedSettings settings(lines);
    auto region = Region(ScreenRegion::Dome);
    auto s = Sampler(region);
    ASSERT_EQ(s->Update(), 0);
    ASSERT_TRUE(s->UseTriangleMesh());
    kvx::TriangleMesh const *t = s->GetTextureSpaceMesh();
    kvx::TriangleMesh const *screen = s->GetScreenSpaceMesh();
    ASSERT_EQ(t->GetNumPoints(), screen->GetNumPoints());
    ASSERT_EQ(t->GetNumTriangles(), screen->GetNumTriangles());
    float lo = 1;
    float hi = 0;
    float radius = 0;
    for (int i = 0; i < t->GetNumPoints(); ++i)
    {
      kvx::Vector2 const p = t->GetPoint(i);
      lo = std::min({lo, p.Getx(), p.Gety()});
      hi = std::max({hi, p.Getx(), p.Gety()});
      kvx::Vector2 const q = screen->GetPoint(i);
      radius = std::max(radius, std::hypot(q.Getx(), q.Gety()));
    }
    EXPECT_GE(lo, -1e-5f);
    EXPECT_LE(hi, 1 + 1e-5f);
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
    // The screen disk has the dome's radius.
    EXPECT_NEAR(radius, 3.0f, 1e-3f);
  }
}

TEST(ScreenToTextureSpace, CylinderFlaggedForTrianglesCannotBeMeshed)
{
  kvx::testing::ScopedSettings settings("");
  auto region = Region(ScreenRegion::Cylinder);
  kvx::CylinderParameters full = region->GetCylinderInfo();
  full.SetHeight(2);
  full.SetRadius(5);
  full.SetMaxAngleInRadians(2 * std::numbers::pi);
  region->SetCylinderInfo(full);
  ASSERT_TRUE(region->ShouldRegionBeMeshedUsingTriangleMesh());
  kvx::testing::LogCapture log;
  auto s = Sampler(region);
  int const e = s->Update();
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(e), 73);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e), "Unknown Screen Type for Meshing");
  EXPECT_TRUE(log.Contains("should not be here"));
  EXPECT_FALSE(s->IsUpdated());
  EXPECT_EQ(s->GetTextureSpaceMesh(), nullptr);
  EXPECT_EQ(s->GetTextureSpaceGrid(), nullptr);
}

// The perspective meshes map each texture point back to 3-D: on the Quayward
// screen that must give the screen point the texture mesh was made from, y
// turned over as the mesh turns it (v = 0 at the top of the crown).
TEST(ScreenToTextureSpace, QuaywardTexturePointsMapBackToTheirScreenPoints)
{
  // Without a ratio the texture spans the mesh's box; with one, the part of
  // the box of that ratio.
  for (float const ratio : {-1.0f, 16.0f / 9.0f, 4.0f / 3.0f})
  {
    SCOPED_TRACE(ratio);
    auto region = kvx::MakeNew<ScreenRegion>();
    region->SetScreenType(ScreenRegion::QuaywardAWT);
    region->SetRatio(ratio);
    kvx::QuaywardAWTParameters const q = region->GetQuaywardAWT();
    // The rectangle the multi-camera transform gives this screen.
    region->SetScreenSpaceRec(
        kvx::Rectangle(float(-1.5 * q.GetMajorRadius()),
                       float(-1.5 * q.GetMinorRadius() - 0.5 * q.GetCrownHeight()),
                       float(1.5 * q.GetMajorRadius()), float(q.GetCrownHeight())));
    auto s = Sampler(region);
    ASSERT_EQ(s->Update(), kvx::KVX_SUCCESS);
    kvx::TriangleMesh const *texture = s->GetTextureSpaceMesh();
    kvx::TriangleMesh const *screen = s->GetScreenSpaceMesh();
    ASSERT_TRUE(texture && screen);
    ASSERT_EQ(texture->GetNumPoints(), screen->GetNumPoints());
    auto mapper = kvx::MakeNew<kvx::TextureTo3D>();
    mapper->SetScreenRegion(region);
    double worst = 0;
    int mapped = 0;
    for (int i = 0; i < texture->GetNumPoints(); ++i)
    {
      kvx::Vector2 const sp = screen->GetPoint(i);
      double X = 0, Y = 0, Z = 0;
      q.Forward2DTo3D(sp.Getx(), sp.Gety(), X, Y, Z);
      if (X == kvx::Vector3::Undefined)
      {
        continue;
      }
      kvx::Vector3 p;
      ASSERT_EQ(mapper->ForwardTextureTo3D(texture->GetPoint(i), p), kvx::KVX_SUCCESS);
      worst = std::max(worst, std::sqrt(p.DistanceSquared(kvx::Vector3(X, Y, Z))));
      ++mapped;
    }
    EXPECT_GT(mapped, texture->GetNumPoints() / 2);
    // Single precision on coordinates of about 150.
    EXPECT_LT(worst, 0.005);
  }
}

// A point-in-mesh test by brute force; its triangles' signed areas are
// counted by sign.
bool InMesh(kvx::TriangleMesh const *m, double x, double y)
{
  for (int t = 0; t < m->GetNumTriangles(); ++t)
  {
    int v[3];
    m->GetTriangleVerticiesInArray(t, v);
    double s[3];
    for (int k = 0; k < 3; ++k)
    {
      kvx::Vector2 const a = m->GetPoint(v[k]);
      kvx::Vector2 const b = m->GetPoint(v[(k + 1) % 3]);
      s[k] = (b.Getx() - a.Getx()) * (y - a.Gety()) - (b.Gety() - a.Gety()) * (x - a.Getx());
    }
    if ((s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0))
    {
      return true;
    }
  }
  return false;
}

void CountTurns(kvx::TriangleMesh const *m, int &positive, int &negative)
{
  positive = negative = 0;
  for (int t = 0; t < m->GetNumTriangles(); ++t)
  {
    int v[3];
    m->GetTriangleVerticiesInArray(t, v);
    kvx::Vector2 const a = m->GetPoint(v[0]);
    kvx::Vector2 const b = m->GetPoint(v[1]);
    kvx::Vector2 const c = m->GetPoint(v[2]);
    double const area = (double(b.Getx()) - a.Getx()) * (double(c.Gety()) - a.Gety()) -
                        (double(b.Gety()) - a.Gety()) * (double(c.Getx()) - a.Getx());
    (area > 0 ? positive : negative) += 1;
  }
}

TEST(ScreenToTextureSpace, QuaywardTextureOfARatioIsTheScreenCutToThatShape)
{
  auto whole = kvx::MakeNew<ScreenRegion>();
  whole->SetScreenType(ScreenRegion::QuaywardAWT);
  auto all = Sampler(whole);
  ASSERT_EQ(all->Update(), kvx::KVX_SUCCESS);
  kvx::TriangleMesh const *full = all->GetScreenSpaceMesh();
  int fullPositive = 0, fullNegative = 0;
  CountTurns(full, fullPositive, fullNegative);
  for (float const ratio : {16.0f / 9.0f, 4.0f / 3.0f})
  {
    SCOPED_TRACE(ratio);
    auto region = kvx::MakeNew<ScreenRegion>();
    region->SetScreenType(ScreenRegion::QuaywardAWT);
    region->SetRatio(ratio);
    auto s = Sampler(region);
    ASSERT_EQ(s->Update(), kvx::KVX_SUCCESS);
    kvx::TriangleMesh const *texture = s->GetTextureSpaceMesh();
    kvx::TriangleMesh const *screen = s->GetScreenSpaceMesh();
    ASSERT_TRUE(texture && screen);
    // The texture fills the unit square, the screen points a rectangle of
    // the ratio.
    float umin = 1, umax = 0, vmin = 1, vmax = 0;
    float xmin = 1e9f, xmax = -1e9f, ymin = 1e9f, ymax = -1e9f;
    for (int i = 0; i < texture->GetNumPoints(); ++i)
    {
      umin = std::min(umin, texture->GetPoint(i).Getx());
      umax = std::max(umax, texture->GetPoint(i).Getx());
      vmin = std::min(vmin, texture->GetPoint(i).Gety());
      vmax = std::max(vmax, texture->GetPoint(i).Gety());
      xmin = std::min(xmin, screen->GetPoint(i).Getx());
      xmax = std::max(xmax, screen->GetPoint(i).Getx());
      ymin = std::min(ymin, screen->GetPoint(i).Gety());
      ymax = std::max(ymax, screen->GetPoint(i).Gety());
    }
    EXPECT_NEAR(umin, 0.0f, 1e-5f);
    EXPECT_NEAR(umax, 1.0f, 1e-5f);
    EXPECT_NEAR(vmin, 0.0f, 1e-5f);
    EXPECT_NEAR(vmax, 1.0f, 1e-5f);
    EXPECT_NEAR((xmax - xmin) / (ymax - ymin), ratio, 1e-4);
    // The triangles keep their turn, and the cut mesh covers exactly what
    // the whole one covers inside the rectangle.
    int positive = 0, negative = 0;
    CountTurns(screen, positive, negative);
    EXPECT_EQ(fullPositive == 0 ? positive : negative, 0);
    int inside = 0;
    for (int i = 0; i <= 20; ++i)
    {
      for (int j = 0; j <= 12; ++j)
      {
        double const x = xmin + (xmax - xmin) * (i + 0.37) / 21.0;
        double const y = ymin + (ymax - ymin) * (j + 0.61) / 13.0;
        bool const in = InMesh(full, x, y);
        EXPECT_EQ(InMesh(screen, x, y), in) << x << ", " << y;
        inside += in ? 1 : 0;
      }
    }
    EXPECT_GT(inside, 21 * 13 / 2);
  }
}
