// Extending correspondence grids to their border lines, linearly and by the
// smoother's polynomials.
#include "kvxExtrapolateVectorsToEdges.h"
#include "kvxPolynomialExtrapolateVectorsToEdges.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
struct Grid
{
  kvx::SmartPointer<kvx::RectilinearGrid> grid = kvx::MakeNew<kvx::RectilinearGrid>();
  kvx::SmartPointer<kvx::DataArray<kvx::Vector2>> points =
      kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  int nx, ny;

  Grid(int nx_, int ny_, std::function<kvx::Vector2(int, int)> f) : nx(nx_), ny(ny_)
  {
    grid->SetOffsetx(100);
    grid->SetOffsety(50);
    grid->SetSpacex(20);
    grid->SetSpacey(10);
    grid->SetNumx(nx);
    grid->SetNumy(ny);
    points->SetNumElements(nx * ny);
    points->Allocate();
    for (int j = 0; j < ny; ++j)
    {
      for (int i = 0; i < nx; ++i)
      {
        (*points)[j * nx + i] = f(i, j);
      }
    }
  }
  // Border lines `steps` spacings outside the grid.
  void Configure(kvx::ExtrapolateVectorsToEdges *e, float steps) const
  {
    e->SetMeasurementGrid(grid);
    e->SetCorrespondences(points);
    e->SetFirstColumnx(100 - 20 * steps);
    e->SetLastColumnx(100 + 20 * (nx - 1) + 20 * steps);
    e->SetFirstRowy(50 - 10 * steps);
    e->SetLastRowy(50 + 10 * (ny - 1) + 10 * steps);
  }
};

kvx::Vector2 Out(kvx::ExtrapolateVectorsToEdges const &e, int i, int j)
{
  int const w = e.GetMeasurementGrid()->GetNumx() + 2;
  return (*e.GetExtrapolatedCorrespondences())[j * w + i];
}

kvx::Vector2 Linear(int i, int j)
{
  return kvx::Vector2(10.0f + 2.0f * i, 30.0f - 3.0f * j);
}
} // namespace

TEST(ExtrapolateVectorsToEdges, OneSpacingOutsideContinuesTheLine)
{
  Grid g(3, 4, Linear);
  auto e = kvx::MakeNew<kvx::ExtrapolateVectorsToEdges>();
  g.Configure(e, 1.0f);
  e->Update();
  ASSERT_NE(e->GetExtrapolatedCorrespondences(), nullptr);
  ASSERT_EQ(e->GetExtrapolatedCorrespondences()->GetNumElements(), 5u * 6u);
  // Points 10 and 12 next to the first column give 8.
  EXPECT_EQ(Out(*e, 0, 1), kvx::Vector2(8.0f, 30.0f));
  for (int j = 0; j < 6; ++j)
  {
    for (int i = 0; i < 5; ++i)
    {
      EXPECT_EQ(Out(*e, i, j), Linear(i - 1, j - 1)) << i << "," << j;
    }
  }
}

TEST(ExtrapolateVectorsToEdges, BentGridsReachTheFrameStraightOrWhenAskedOnTheirBend)
{
  // A curved screen bends the grid: the border follows the parabola of the
  // nearest lines, here 0.2, 1 and 1.7 spacings out (a straight
  // continuation misses by about factor (1 + factor) times the bend).
  auto bent = [](float i, float j)
  { return kvx::Vector2(10.0f + 4.0f * i + 0.7f * i * i, 30.0f - 3.0f * j - 0.4f * j * j); };
  for (float steps : {0.2f, 1.0f, 1.7f})
  {
    Grid g(7, 6, [&](int i, int j) { return bent(float(i), float(j)); });
    auto e = kvx::MakeNew<kvx::ExtrapolateVectorsToEdges>();
    g.Configure(e, steps);
    // By default the border continues the two nearest lines straight.
    EXPECT_FALSE(e->GetCurvedBorders());
    e->Update();
    for (int j = 1; j < 7; ++j)
    {
      kvx::Vector2 const a = Out(*e, 1, j), c = Out(*e, 2, j);
      EXPECT_FLOAT_EQ(Out(*e, 0, j).Getx(), (a + (a - c) * steps).Getx()) << steps << ": " << j;
    }
    e->SetCurvedBorders(true);
    e->Update();
    for (int j = 0; j < 8; ++j)
    {
      for (int i = 0; i < 9; ++i)
      {
        float const x = i == 0 ? -steps : i == 8 ? 6.0f + steps : float(i - 1);
        float const y = j == 0 ? -steps : j == 7 ? 5.0f + steps : float(j - 1);
        kvx::Vector2 const want = bent(x, y);
        EXPECT_NEAR(Out(*e, i, j).Getx(), want.Getx(), 1e-3) << steps << ": " << i << "," << j;
        EXPECT_NEAR(Out(*e, i, j).Gety(), want.Gety(), 1e-3) << steps << ": " << i << "," << j;
      }
    }
  }
}

TEST(ExtrapolateVectorsToEdges, SubdividedBordersKeepTheirLinesOnTheBend)
{
  // A border 3.6 spacings out gets 4 lines, 0.9 spacings apart, every one on
  // the same parabola; 1.2 spacings out one line, as without subdividing.
  auto bent = [](float i, float j)
  { return kvx::Vector2(10.0f + 4.0f * i + 0.7f * i * i, 30.0f - 3.0f * j - 0.4f * j * j); };
  struct
  {
    float steps;
    int lines;
  } const cases[] = {{3.6f, 4}, {1.2f, 1}};
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.steps);
    Grid g(9, 8, [&](int i, int j) { return bent(float(i), float(j)); });
    auto e = kvx::MakeNew<kvx::ExtrapolateVectorsToEdges>();
    g.Configure(e, c.steps);
    e->SetSubdivideBorders(true);
    e->Update();
    kvx::RectilinearConnectivityTriangleMesh const *mesh = e->GetTriMesh();
    int const w = 9 + 2 * c.lines;
    int const h = 8 + 2 * c.lines;
    ASSERT_EQ(mesh->GetNumx(), w);
    ASSERT_EQ(mesh->GetNumy(), h);
    ASSERT_EQ(e->GetExtrapolatedCorrespondences()->GetNumElements(), unsigned(w * h));
    for (int j = 0; j < h; ++j)
    {
      for (int i = 0; i < w; ++i)
      {
        // The node's place in grid spacings, from the mesh's own points.
        kvx::Vector2 const at = mesh->GetPoint(j * w + i);
        float const x = (at.Getx() - 100.0f) / 20.0f;
        float const y = (at.Gety() - 50.0f) / 10.0f;
        kvx::Vector2 const want = bent(x, y);
        kvx::Vector2 const got = (*e->GetExtrapolatedCorrespondences())[unsigned(j * w + i)];
        EXPECT_NEAR(got.Getx(), want.Getx(), 2e-3) << i << "," << j;
        EXPECT_NEAR(got.Gety(), want.Gety(), 2e-3) << i << "," << j;
      }
    }
    // Evenly spaced out to the border itself.
    EXPECT_FLOAT_EQ(mesh->GetPoint(0).Getx(), 100.0f - 20.0f * c.steps);
    EXPECT_FLOAT_EQ(mesh->GetPoint(w - 1).Getx(), 260.0f + 20.0f * c.steps);
    EXPECT_NEAR(mesh->GetPoint(1).Getx() - mesh->GetPoint(0).Getx(), 20.0f * c.steps / c.lines,
                1e-3);
    EXPECT_FLOAT_EQ(mesh->GetPoint((h - 1) * w).Gety(), 120.0f + 10.0f * c.steps);
  }
}

TEST(ExtrapolateVectorsToEdges, BorderOnTheOutermostLinesCopiesThem)
{
  Grid g(3, 3, [](int i, int j) { return kvx::Vector2(float(i * i), float(j * j * j)); });
  auto e = kvx::MakeNew<kvx::ExtrapolateVectorsToEdges>();
  g.Configure(e, 0.0f);
  e->Update();
  EXPECT_EQ(Out(*e, 0, 2), Out(*e, 1, 2));
  EXPECT_EQ(Out(*e, 4, 3), Out(*e, 3, 3));
  EXPECT_EQ(Out(*e, 2, 0), Out(*e, 2, 1));
  EXPECT_EQ(Out(*e, 4, 4), Out(*e, 3, 3));
}

TEST(ExtrapolateVectorsToEdges, UnknownNeighboursLeaveTheBorderUnknown)
{
  kvx::Vector2 const unset;
  {
    Grid g(3, 3, Linear);
    (*g.points)[1 * 3 + 1] = unset; // the centre: second-nearest of four border points
    auto e = kvx::MakeNew<kvx::ExtrapolateVectorsToEdges>();
    g.Configure(e, 1.0f);
    e->Update();
    EXPECT_EQ(Out(*e, 2, 0), unset);
    EXPECT_EQ(Out(*e, 0, 2), unset);
    EXPECT_EQ(Out(*e, 4, 2), unset);
    EXPECT_EQ(Out(*e, 1, 0), Linear(0, -1));
  }
  {
    Grid g(3, 3, Linear);
    (*g.points)[0] = unset; // a corner node: nearest of two border points
    auto e = kvx::MakeNew<kvx::ExtrapolateVectorsToEdges>();
    g.Configure(e, 1.0f);
    e->Update();
    EXPECT_EQ(Out(*e, 1, 0), unset);
    EXPECT_EQ(Out(*e, 0, 1), unset);
    // The corner's border-row neighbour is unknown.
    EXPECT_EQ(Out(*e, 0, 0), unset);
    EXPECT_EQ(Out(*e, 2, 0), Linear(1, -1));
    // The far corners come from the new border rows.
    EXPECT_EQ(Out(*e, 4, 0), Linear(3, -1));
    EXPECT_EQ(Out(*e, 4, 4), Linear(3, 3));
  }
}

TEST(ExtrapolateVectorsToEdges, SingleNodeLeavesThatDirectionUnknown)
{
  Grid g(3, 1, Linear);
  auto e = kvx::MakeNew<kvx::ExtrapolateVectorsToEdges>();
  g.Configure(e, 1.0f);
  e->Update();
  kvx::Vector2 const unset;
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(Out(*e, i, 0), unset);
    EXPECT_EQ(Out(*e, i, 2), unset);
  }
  EXPECT_EQ(Out(*e, 0, 1), Linear(-1, 0));
  EXPECT_EQ(Out(*e, 4, 1), Linear(3, 0));
}

TEST(ExtrapolateVectorsToEdges, MeshCoversTheEnlargedGrid)
{
  Grid g(4, 3, Linear);
  auto e = kvx::MakeNew<kvx::ExtrapolateVectorsToEdges>();
  g.Configure(e, 0.5f);
  e->Update();
  kvx::RectilinearConnectivityTriangleMesh const *mesh = e->GetTriMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetNumPoints(), 6 * 5);
  EXPECT_EQ(mesh->GetNumTriangles(), 2 * 5 * 4);
  EXPECT_EQ(mesh->GetNumx(), 6);
  EXPECT_EQ(mesh->GetNumy(), 5);
  EXPECT_EQ(mesh->GetPoint(0), kvx::Vector2(90.0f, 45.0f));
  EXPECT_EQ(mesh->GetPoint(6 + 1), kvx::Vector2(100.0f, 50.0f));
  EXPECT_EQ(mesh->GetPoint(6 * 5 - 1), kvx::Vector2(170.0f, 75.0f));
  // A second run rebuilds the same mesh object.
  e->Update();
  EXPECT_EQ(e->GetTriMesh(), mesh);
  EXPECT_EQ(mesh->GetNumPoints(), 30);
}

TEST(ExtrapolateVectorsToEdges, MissingInputIsLogged)
{
  kvx::testing::LogCapture log;
  auto e = kvx::MakeNew<kvx::ExtrapolateVectorsToEdges>();
  e->Update();
  EXPECT_EQ(e->GetExtrapolatedCorrespondences(), nullptr);
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxExtrapolateVectorsToEdges"));
  std::ostringstream os;
  e->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("LastRowy  -1e+06"), std::string::npos);
  EXPECT_NE(os.str().find("TriMesh:  Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("MeasurementGrid:  NULL"), std::string::npos);
}

TEST(PolynomialExtrapolateVectorsToEdges, FillsEveryBorderPointFromThePolynomial)
{
  // Cubic in the node indices: the smoother reproduces it exactly.
  auto f = [](double x, double y)
  {
    return kvx::Vector2(static_cast<float>(0.1 * x * x * x - x * y + 2 * y + 5),
                        static_cast<float>(0.2 * y * y * y + x * x - 3 * x + 1));
  };
  Grid g(5, 4, [&](int i, int j) { return f(i, j); });
  (*g.points)[1 * 5 + 2] = kvx::Vector2();
  auto smooth = kvx::MakeNew<kvx::SmoothCorrespondencesPolynomial>();
  smooth->SetMeasurementGrid(g.grid);
  auto copy = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  copy->DeepCopy(*g.points);
  smooth->SetCorrespondences(copy);
  {
    kvx::testing::LogCapture quiet;
    smooth->Update();
  }
  auto e = kvx::MakeNew<kvx::PolynomialExtrapolateVectorsToEdges>();
  g.Configure(e, 1.5f);
  e->SetSmooth(smooth);
  e->Update();
  ASSERT_NE(e->GetExtrapolatedCorrespondences(), nullptr);
  EXPECT_STREQ(e->GetClassName(), "PolynomialExtrapolateVectorsToEdges");
  auto expectNear = [](kvx::Vector2 a, kvx::Vector2 b)
  {
    EXPECT_NEAR(a.Getx(), b.Getx(), 2e-3);
    EXPECT_NEAR(a.Gety(), b.Gety(), 2e-3);
  };
  for (int i = 1; i <= 5; ++i)
  {
    expectNear(Out(*e, i, 0), f(i - 1, -1.5));
    expectNear(Out(*e, i, 5), f(i - 1, 4.5));
  }
  for (int j = 1; j <= 4; ++j)
  {
    expectNear(Out(*e, 0, j), f(-1.5, j - 1));
    expectNear(Out(*e, 6, j), f(5.5, j - 1));
  }
  expectNear(Out(*e, 0, 0), f(-1.5, -1.5));
  expectNear(Out(*e, 6, 5), f(5.5, 4.5));
  // The interior is the input as it was, hole included.
  EXPECT_EQ(Out(*e, 3, 2), kvx::Vector2());
  EXPECT_EQ(e->GetTriMesh()->GetNumTriangles(), 2 * 6 * 5);
  std::ostringstream os;
  e->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("Smoother:  Not Null"), std::string::npos);
}

TEST(ExtrapolateVectorsToEdges, CubicBordersFollowASmoothBendAndKeepTheParabolaOtherwise)
{
  // A bend whose third-order term the parabola of the three nearest lines
  // misses: with CubicBorders the border lies on it, its corners too.
  auto cubic = [](float i, float j)
  {
    return kvx::Vector2(10.0f + 4.0f * i + 0.7f * i * i - 0.02f * i * i * i,
                        30.0f - 3.0f * j - 0.4f * j * j - 0.01f * j * j * j);
  };
  // The same parabola with the fourth line from the left border bent on its
  // own: the cubic through it would grow the terms, so the parabola stays.
  auto parabola = [](float i, float j)
  { return kvx::Vector2(10.0f + 4.0f * i + 0.7f * i * i, 30.0f - 3.0f * j - 0.4f * j * j); };
  auto kinked = [&](int i, int j)
  {
    return i == 3 ? parabola(float(i), float(j)) + kvx::Vector2(5.0f, 0.0f)
                  : parabola(float(i), float(j));
  };
  struct
  {
    std::function<kvx::Vector2(int, int)> map;
    std::function<kvx::Vector2(float, float)> want;
    bool cubic;
    double tolerance;
  } const cases[] = {
      {[&](int i, int j) { return cubic(float(i), float(j)); }, cubic, true, 3e-3},
      {kinked, parabola, true, 3e-3},
  };
  for (auto const &c : cases)
  {
    Grid g(9, 8, c.map);
    auto e = kvx::MakeNew<kvx::ExtrapolateVectorsToEdges>();
    g.Configure(e, 1.2f);
    e->SetSubdivideBorders(true);
    e->SetCubicBorders(c.cubic);
    e->Update();
    kvx::RectilinearConnectivityTriangleMesh const *mesh = e->GetTriMesh();
    int const w = mesh->GetNumx();
    ASSERT_EQ(w, 11);
    ASSERT_EQ(mesh->GetNumy(), 10);
    // The left border column, corners included.
    for (int j = 0; j < 10; ++j)
    {
      kvx::Vector2 const at = mesh->GetPoint(j * w);
      kvx::Vector2 const want = c.want((at.Getx() - 100.0f) / 20.0f, (at.Gety() - 50.0f) / 10.0f);
      kvx::Vector2 const got = (*e->GetExtrapolatedCorrespondences())[unsigned(j * w)];
      EXPECT_NEAR(got.Getx(), want.Getx(), c.tolerance) << j;
      EXPECT_NEAR(got.Gety(), want.Gety(), c.tolerance) << j;
    }
  }
  // Without the setting the smooth bend is missed by the third-order term.
  Grid g(9, 8, [&](int i, int j) { return cubic(float(i), float(j)); });
  auto e = kvx::MakeNew<kvx::ExtrapolateVectorsToEdges>();
  g.Configure(e, 1.2f);
  e->SetSubdivideBorders(true);
  e->Update();
  EXPECT_GT(std::fabs((*e->GetExtrapolatedCorrespondences())[5u * 11u].Getx() -
                      cubic(-1.2f, 0.0f).Getx()),
            0.1f);
}
