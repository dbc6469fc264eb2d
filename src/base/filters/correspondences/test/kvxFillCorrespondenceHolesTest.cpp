// Filling the holes of correspondence grids by continuing the set nodes.
#include "kvxFillCorrespondenceHoles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
kvx::Vector2 Bent(int i, int j)
{
  return kvx::Vector2(float(5 + 3 * i + i * i - j), float(2 + 2 * j + 0.5 * j * j + 0.25 * i * j));
}

std::vector<kvx::Vector2> BentGrid(int nx, int ny)
{
  std::vector<kvx::Vector2> p;
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      p.push_back(Bent(i, j));
    }
  }
  return p;
}
} // namespace

TEST(FillCorrespondenceHoles, TheFirstRingFollowsTheMeasuredBend)
{
  // The spots stop two columns and one row short of the frame: the ring
  // next to them lies on the bend of the three nearest spots, the next ring
  // goes straight on and never turns back.
  int const nx = 8, ny = 6;
  std::vector<kvx::Vector2> p = BentGrid(nx, ny);
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      if (i >= 6 || j == 0)
      {
        p[j * nx + i] = kvx::Vector2();
      }
    }
  }
  EXPECT_EQ(kvx::FillCorrespondenceHoles::Fill(nx, ny, p.data()), 0);
  for (int j = 1; j < ny; ++j)
  {
    EXPECT_NEAR(p[j * nx + 6].Getx(), Bent(6, j).Getx(), 1e-4) << j;
    EXPECT_NEAR(p[j * nx + 6].Gety(), Bent(6, j).Gety(), 1e-4) << j;
    float const step = p[j * nx + 7].Getx() - p[j * nx + 6].Getx();
    EXPECT_FLOAT_EQ(step, p[j * nx + 6].Getx() - p[j * nx + 5].Getx()) << j;
  }
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_NEAR(p[i].Getx(), Bent(i, 0).Getx(), 1e-4) << i;
    EXPECT_NEAR(p[i].Gety(), Bent(i, 0).Gety(), 1e-4) << i;
  }
  // The corner lies beyond both: it is set, from the filled ring.
  EXPECT_TRUE(p[7].IsInitialized());
}

TEST(FillCorrespondenceHoles, InnerHolesAndOddShapes)
{
  int const nx = 6, ny = 5;
  {
    // A hole in the middle takes the mean of its four continuations.
    std::vector<kvx::Vector2> p = BentGrid(nx, ny);
    p[2 * nx + 3] = kvx::Vector2();
    EXPECT_EQ(kvx::FillCorrespondenceHoles::Fill(nx, ny, p.data()), 0);
    EXPECT_NEAR(p[2 * nx + 3].Getx(), Bent(3, 2).Getx(), 1.0);
    EXPECT_NEAR(p[2 * nx + 3].Gety(), Bent(3, 2).Gety(), 1.0);
  }
  {
    // One set node: nothing to continue from in a line, so its value.
    std::vector<kvx::Vector2> p(size_t(nx * ny));
    p[7] = kvx::Vector2(3, 4);
    EXPECT_EQ(kvx::FillCorrespondenceHoles::Fill(nx, ny, p.data()), 0);
    for (kvx::Vector2 const &v : p)
    {
      EXPECT_TRUE(v.IsInitialized());
    }
  }
  {
    std::vector<kvx::Vector2> p(size_t(nx * ny));
    EXPECT_EQ(kvx::FillCorrespondenceHoles::Fill(nx, ny, p.data()), nx * ny);
    EXPECT_FALSE(p[0].IsInitialized());
    EXPECT_EQ(kvx::FillCorrespondenceHoles::Fill(0, 3, p.data()), 0);
    EXPECT_EQ(kvx::FillCorrespondenceHoles::Fill(3, 3, nullptr), 0);
  }
}
