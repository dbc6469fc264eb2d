// Doubling correspondence grids.
#include "kvxDoublePoints.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct Grid
{
  kvx::SmartPointer<kvx::RectilinearGrid> grid = kvx::MakeNew<kvx::RectilinearGrid>();
  kvx::SmartPointer<kvx::DataArray<kvx::Vector2>> points =
      kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();

  Grid(int nx, int ny, std::function<kvx::Vector2(int, int)> f)
  {
    grid->SetOffsetx(5);
    grid->SetOffsety(7);
    grid->SetSpacex(10);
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
};

kvx::SmartPointer<kvx::DoublePoints> MakeDoubler(Grid &g)
{
  auto d = kvx::MakeNew<kvx::DoublePoints>();
  d->SetMeasurementGrid(g.grid);
  d->SetInputCorrespondences(g.points);
  return d;
}

kvx::Vector2 At(kvx::DoublePoints const &d, int i, int j)
{
  return (*d.GetOutputCorrespondences())[j * d.GetOutputGrid()->GetNumx() + i];
}
} // namespace

TEST(DoublePoints, TwoByTwoBecomesThreeByThreeOfMeans)
{
  Grid g(2, 2, [](int i, int j) { return kvx::Vector2(10.0f * i + j, 4.0f * j * j + i); });
  auto d = MakeDoubler(g);
  d->Update();
  ASSERT_NE(d->GetOutputCorrespondences(), nullptr);
  ASSERT_EQ(d->GetOutputCorrespondences()->GetNumElements(), 9u);
  kvx::Vector2 const p00 = (*g.points)[0], p10 = (*g.points)[1];
  kvx::Vector2 const p01 = (*g.points)[2], p11 = (*g.points)[3];
  EXPECT_EQ(At(*d, 0, 0), p00);
  EXPECT_EQ(At(*d, 2, 2), p11);
  EXPECT_EQ(At(*d, 1, 0), (p00 + p10) * 0.5f);
  EXPECT_EQ(At(*d, 0, 1), (p00 + p01) * 0.5f);
  EXPECT_EQ(At(*d, 2, 1), (p10 + p11) * 0.5f);
  kvx::Vector2 const top = (p00 + p10) * 0.5f;
  kvx::Vector2 const bottom = (p01 + p11) * 0.5f;
  EXPECT_EQ(At(*d, 1, 1), (top + bottom) * 0.5f);
}

TEST(DoublePoints, InnerMidpointsFollowACubicAndEndMidpointsTheMeanOrWhenAskedAParabola)
{
  auto cubic = [](float t) { return 0.5f * t * t * t - 2.0f * t * t + 3.0f * t + 1.0f; };
  Grid g(6, 2, [&](int i, int j) { return kvx::Vector2(cubic(float(i)), float(j)); });
  auto d = MakeDoubler(g);
  d->Update();
  ASSERT_EQ(d->GetOutputGrid()->GetNumx(), 11);
  for (int k = 1; k <= 3; ++k)
  {
    EXPECT_NEAR(At(*d, 2 * k + 1, 0).Getx(), cubic(k + 0.5f), 1e-5) << k;
  }
  // A bend in the last cell is kept: a straight midpoint misses a parabola
  // by a quarter of its second difference.
  auto parabola = [](float t) { return 3.0f * t * t - 2.0f * t + 4.0f; };
  Grid q(5, 3, [&](int i, int j) { return kvx::Vector2(parabola(float(i)), parabola(float(j))); });
  auto e = MakeDoubler(q);
  EXPECT_FALSE(e->GetEndMidpointsOnTheBend());
  e->Update();
  ASSERT_EQ(e->GetOutputGrid()->GetNumx(), 9);
  // By default the end midpoints are the means of their two neighbours,
  // the inner ones still on the curve.
  EXPECT_FLOAT_EQ(At(*e, 1, 0).Getx(), 0.5f * (parabola(0) + parabola(1)));
  EXPECT_FLOAT_EQ(At(*e, 7, 0).Getx(), 0.5f * (parabola(3) + parabola(4)));
  EXPECT_FLOAT_EQ(At(*e, 0, 3).Gety(), 0.5f * (parabola(1) + parabola(2)));
  EXPECT_NEAR(At(*e, 3, 0).Getx(), parabola(1.5f), 1e-4);
  e->SetEndMidpointsOnTheBend(true);
  e->Update();
  for (int k : {1, 7})
  {
    EXPECT_NEAR(At(*e, k, 0).Getx(), parabola(0.5f * k), 1e-4) << k;
  }
  for (int k : {1, 3})
  {
    EXPECT_NEAR(At(*e, 0, k).Gety(), parabola(0.5f * k), 1e-4) << k;
  }
  // Two samples in a line still give their mean.
  Grid two(2, 2, [&](int i, int j) { return kvx::Vector2(parabola(float(i)), float(j)); });
  auto f = MakeDoubler(two);
  f->SetEndMidpointsOnTheBend(true);
  f->Update();
  EXPECT_FLOAT_EQ(At(*f, 1, 0).Getx(), 0.5f * (parabola(0) + parabola(1)));
}

TEST(DoublePoints, OutputGridKeepsOffsetAndHalvesSpacing)
{
  Grid g(4, 3, [](int i, int j) { return kvx::Vector2(float(i), float(j)); });
  auto d = MakeDoubler(g);
  d->Update();
  kvx::RectilinearGrid const *out = d->GetOutputGrid();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetNumx(), 7);
  EXPECT_EQ(out->GetNumy(), 5);
  EXPECT_FLOAT_EQ(out->GetOffsetx(), 5.0f);
  EXPECT_FLOAT_EQ(out->GetOffsety(), 7.0f);
  EXPECT_FLOAT_EQ(out->GetSpacex(), 5.0f);
  EXPECT_FLOAT_EQ(out->GetSpacey(), 5.0f);
  // Linear data stays linear everywhere.
  for (int j = 0; j < 5; ++j)
  {
    for (int i = 0; i < 7; ++i)
    {
      EXPECT_FLOAT_EQ(At(*d, i, j).Getx(), 0.5f * i);
      EXPECT_FLOAT_EQ(At(*d, i, j).Gety(), 0.5f * j);
    }
  }
}

TEST(DoublePoints, UnsetPointsStayOutOfTheAverages)
{
  Grid g(2, 2, [](int i, int j) { return kvx::Vector2(3.0f * i, 3.0f * j); });
  (*g.points)[0] = kvx::Vector2();
  auto d = MakeDoubler(g);
  d->Update();
  EXPECT_FALSE(At(*d, 0, 0).IsInitialized());
  EXPECT_EQ(At(*d, 1, 0), kvx::Vector2(3.0f, 0.0f));
  EXPECT_EQ(At(*d, 0, 1), kvx::Vector2(0.0f, 3.0f));
  EXPECT_EQ(At(*d, 2, 1), kvx::Vector2(3.0f, 1.5f));
  // The centre: the mean of the row midpoints (3, 0) and (1.5, 3).
  EXPECT_EQ(At(*d, 1, 1), kvx::Vector2(2.25f, 1.5f));
}

TEST(DoublePoints, AMidpointBetweenTwoHolesStaysUnset)
{
  // One row of five samples with the second and third unset: the cubic needs
  // all four of its samples, else the set ones of the two nearest are used.
  Grid g(5, 2, [](int i, int j) { return kvx::Vector2(4.0f * i + 1.0f, 4.0f * j + 1.0f); });
  (*g.points)[1] = kvx::Vector2();
  (*g.points)[2] = kvx::Vector2();
  auto d = MakeDoubler(g);
  d->Update();
  EXPECT_EQ(At(*d, 1, 0), kvx::Vector2(1.0f, 1.0f));
  EXPECT_FALSE(At(*d, 3, 0).IsInitialized());
  EXPECT_EQ(At(*d, 5, 0), kvx::Vector2(13.0f, 1.0f));
  EXPECT_EQ(At(*d, 7, 0), kvx::Vector2(15.0f, 1.0f));
  // Along the columns the hole's row midpoint gives way to the row below.
  EXPECT_EQ(At(*d, 3, 1), At(*d, 3, 2));
  EXPECT_EQ(At(*d, 4, 1), At(*d, 4, 2));
  for (int j = 0; j < 3; ++j)
  {
    for (int i = 0; i < 9; ++i)
    {
      kvx::Vector2 const p = At(*d, i, j);
      EXPECT_TRUE(!p.IsInitialized() || (p.Getx() > 0.0f && p.Gety() > 0.0f)) << i << " " << j;
    }
  }
}

TEST(DoublePoints, UpdateNTimesChainsTheDoublings)
{
  Grid g(3, 3, [](int i, int j) { return kvx::Vector2(float(i * i), float(j)); });
  auto d = MakeDoubler(g);
  d->UpdateNTimes(2);
  ASSERT_NE(d->GetOutputGrid(), nullptr);
  EXPECT_EQ(d->GetOutputGrid()->GetNumx(), 9);
  EXPECT_EQ(d->GetOutputGrid()->GetNumy(), 9);
  EXPECT_EQ(d->GetOutputCorrespondences()->GetNumElements(), 81u);
  EXPECT_EQ(d->GetMeasurementGrid()->GetNumx(), 5);
  EXPECT_EQ(d->GetMeasurementGrid()->GetNumy(), 5);
  EXPECT_FLOAT_EQ(d->GetOutputGrid()->GetSpacex(), 2.5f);
  EXPECT_EQ(At(*d, 8, 8), kvx::Vector2(4.0f, 2.0f));

  auto none = MakeDoubler(g);
  none->UpdateNTimes(0);
  EXPECT_EQ(none->GetOutputGrid(), nullptr);
  EXPECT_EQ(none->GetMeasurementGrid(), g.grid.Get());
}

TEST(DoublePoints, RejectsMissingOrTooSmallInput)
{
  kvx::testing::LogCapture log;
  auto d = kvx::MakeNew<kvx::DoublePoints>();
  d->Update();
  EXPECT_EQ(d->GetOutputCorrespondences(), nullptr);
  Grid g(1, 4, [](int, int j) { return kvx::Vector2(0.0f, float(j)); });
  auto thin = MakeDoubler(g);
  thin->Update();
  EXPECT_EQ(thin->GetOutputCorrespondences(), nullptr);
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxDoublePoints"), 2);
}

TEST(DoublePoints, PrintSelfNamesTheFields)
{
  Grid g(2, 2, [](int i, int j) { return kvx::Vector2(float(i), float(j)); });
  auto d = MakeDoubler(g);
  std::ostringstream os;
  d->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("MeasurementGrid  Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("OutputCorrespondences  NULL"), std::string::npos);
  EXPECT_STREQ(d->GetClassName(), "DoublePoints");
}
