#include "kvxPredictShiftedSubGrid.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using Points = kvx::DataArray<kvx::Vector2>;

// A 3 x 3 grid of spacing 10 (square cells) with a slight shear.
kvx::SmartPointer<Points> Grid(int nx, int ny)
{
  auto g = kvx::MakeNew<Points>();
  g->SetNumElements(unsigned(nx * ny));
  g->Allocate();
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      (*g)[size_t(j * nx + i)] = kvx::Vector2(100.0f + 10.0f * i + 2.0f * j, 50.0f + 10.0f * j);
    }
  }
  return g;
}

kvx::SmartPointer<kvx::PredictShiftedSubGrid> Predictor(Points *in, int nx, int ny, int ox, int oy,
                                                        float fx, float fy)
{
  auto p = kvx::MakeNew<kvx::PredictShiftedSubGrid>();
  p->SetInputGridData(in);
  p->SetInputNumx(nx);
  p->SetInputNumy(ny);
  p->SetOutputNumx(ox);
  p->SetOutputNumy(oy);
  p->SetFractionalShiftx(fx);
  p->SetFractionalShifty(fy);
  return p;
}

TEST(PredictShiftedSubGrid, ShiftsOfZeroAndOneGiveTheCellCorners)
{
  auto in = Grid(3, 3);
  auto zero = Predictor(in.Get(), 3, 3, 2, 2, 0.0f, 0.0f);
  zero->Update();
  auto one = Predictor(in.Get(), 3, 3, 2, 2, 1.0f, 1.0f);
  one->Update();
  for (int j = 0; j < 2; ++j)
  {
    for (int i = 0; i < 2; ++i)
    {
      EXPECT_TRUE((*zero->GetOutputGridData())[size_t(j * 2 + i)] == (*in)[size_t(j * 3 + i)]);
      EXPECT_TRUE((*one->GetOutputGridData())[size_t(j * 2 + i)] ==
                  (*in)[size_t((j + 1) * 3 + i + 1)]);
    }
  }
}

TEST(PredictShiftedSubGrid, HalfShiftWithTheExtraColumnAndRow)
{
  auto in = Grid(3, 3);
  auto p = Predictor(in.Get(), 3, 3, 3, 3, 0.5f, 0.5f);
  p->Update();
  ASSERT_EQ(p->GetOutputGridData()->GetNumElements(), 9u);
  // Every point, the extrapolated last column and row included, is the
  // cell's centre on the sheared lattice.
  for (int j = 0; j < 3; ++j)
  {
    for (int i = 0; i < 3; ++i)
    {
      kvx::Vector2 const &q = (*p->GetOutputGridData())[size_t(j * 3 + i)];
      EXPECT_FLOAT_EQ(q.Getx(), 100.0f + 10.0f * (i + 0.5f) + 2.0f * (j + 0.5f));
      EXPECT_FLOAT_EQ(q.Gety(), 50.0f + 10.0f * (j + 0.5f));
    }
  }
  // Cells of sides 10 and about 10.2: the shortest squared side is 100.
  EXPECT_FLOAT_EQ((*p->GetOutputGridPrecisionSquared())[0], 100.0f);
}

TEST(PredictShiftedSubGrid, MissingCornerLeavesThePointUntouched)
{
  auto in = Grid(3, 3);
  (*in)[4] = kvx::Vector2(); // the middle point touches all four cells
  (*in)[0] = kvx::Vector2();
  auto p = Predictor(in.Get(), 3, 3, 2, 2, 0.5f, 0.5f);
  p->Update();
  for (int k = 0; k < 4; ++k)
  {
    EXPECT_FALSE((*p->GetOutputGridData())[size_t(k)].IsInitialized());
    EXPECT_EQ((*p->GetOutputGridPrecisionSquared())[size_t(k)], -1.0f);
  }
  // Arrays set by the caller keep their values where nothing is predicted.
  auto out = kvx::MakeNew<Points>();
  out->SetNumElements(4);
  out->Allocate();
  out->Fill(kvx::Vector2(1, 2));
  auto q = Predictor(in.Get(), 3, 3, 2, 2, 0.5f, 0.5f);
  q->SetOutputGridData(out.Get());
  q->Update();
  EXPECT_TRUE((*out)[3] == kvx::Vector2(1, 2));
}

TEST(PredictShiftedSubGrid, MinAdjacentDistance)
{
  auto in = kvx::MakeNew<Points>();
  in->SetNumElements(4);
  in->Allocate();
  (*in)[0] = kvx::Vector2(0, 0);
  (*in)[2] = kvx::Vector2(0, 3); // right column (1 and 3) missing
  auto p = Predictor(in.Get(), 2, 2, 1, 1, 0.5f, 0.5f);
  EXPECT_EQ(p->FindMinAdjacentDistanceSquared(), 9.0f);
  auto column = Predictor(in.Get(), 1, 4, 1, 3, 0.5f, 0.5f);
  EXPECT_EQ(column->FindMinAdjacentDistanceSquared(), std::numeric_limits<float>::max());
  auto row = Predictor(in.Get(), 4, 1, 3, 1, 0.5f, 0.5f);
  EXPECT_EQ(row->FindMinAdjacentDistanceSquared(), 3.4028235e38f);
}

TEST(PredictShiftedSubGrid, InconsistentSizesPredictNothing)
{
  kvx::testing::LogCapture log;
  auto in = Grid(3, 3);
  auto p = Predictor(in.Get(), 3, 3, 5, 2, 0.5f, 0.5f);
  p->Update();
  EXPECT_EQ(p->GetOutputGridData(), nullptr);
  EXPECT_TRUE(log.Contains("ERROR:"));
  auto q = Predictor(in.Get(), 4, 3, 3, 2, 0.5f, 0.5f); // 12 points asked of 9
  q->Update();
  EXPECT_EQ(q->GetOutputGridData(), nullptr);
}
} // namespace
