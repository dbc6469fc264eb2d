#include "kvxBilinearCellFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using kvx::BilinearCellFit;
using kvx::Vector2;

namespace
{
// A small panel of 64 x 48 pixels under a grid of 5 x 4 nodes (cells of
// 16 x 16 pixels), as the projector lays it.
int const Width = 64;
int const Height = 48;
int const Numx = 5;
int const Numy = 4;
double const Spacex = 16.0;
double const Spacey = 16.0;

using Map = std::function<Vector2(double, double)>;

std::vector<Vector2> AtPixels(Map const &map)
{
  std::vector<Vector2> pixels;
  for (int y = 0; y < Height; ++y)
  {
    for (int x = 0; x < Width; ++x)
    {
      pixels.push_back(map(x, y));
    }
  }
  return pixels;
}

std::vector<Vector2> AtNodes(Map const &map)
{
  std::vector<Vector2> nodes;
  for (int j = 0; j < Numy; ++j)
  {
    for (int i = 0; i < Numx; ++i)
    {
      nodes.push_back(map(i * Spacex - 0.5, j * Spacey - 0.5));
    }
  }
  return nodes;
}

// The sum of squared misses of the cells over the defined pixels they
// draw, and the largest miss.
void Misses(BilinearCellFit const &fit, std::vector<Vector2> const &nodes,
            std::vector<Vector2> const &pixels, double &squares, double &worst)
{
  squares = 0.0;
  worst = 0.0;
  for (int y = 0; y < Height; ++y)
  {
    for (int x = 0; x < Width; ++x)
    {
      Vector2 const &f = pixels[size_t(y * Width + x)];
      Vector2 const read = fit.Read(nodes, x, y);
      if (!f.IsInitialized() || !read.IsInitialized())
      {
        continue;
      }
      double const d2 =
          std::pow(double(read.Getx()) - f.Getx(), 2) + std::pow(double(read.Gety()) - f.Gety(), 2);
      squares += d2;
      worst = std::max(worst, std::sqrt(d2));
    }
  }
}

Vector2 Bent(double x, double y)
{
  return Vector2(static_cast<float>(3.0 * x + 0.02 * x * x - 0.0004 * x * x * x + 0.01 * y * y),
                 static_cast<float>(2.0 * y - 0.03 * y * y + 0.015 * x * x));
}
} // namespace

TEST(BilinearCellFit, AMapTheCellsFollowKeepsItsNodesToTheLastDigit)
{
  Map const bilinear = [](double x, double y)
  { return Vector2(float(100.0 + 3.0 * x - 0.5 * y + 0.01 * x * y), float(-20.0 + 2.0 * y)); };
  BilinearCellFit const fit(Numx, Numy, Spacex, Spacey);
  std::vector<Vector2> const before = AtNodes(bilinear);
  std::vector<Vector2> nodes = before;
  ASSERT_TRUE(fit.Fit(Width, Height, AtPixels(bilinear), nodes));
  for (size_t k = 0; k < nodes.size(); ++k)
  {
    EXPECT_EQ(nodes[k].Getx(), before[k].Getx()) << k;
    EXPECT_EQ(nodes[k].Gety(), before[k].Gety()) << k;
  }
}

TEST(BilinearCellFit, FittedNodesMissACurvedMapLeastOverThePixels)
{
  BilinearCellFit const fit(Numx, Numy, Spacex, Spacey);
  std::vector<Vector2> const pixels = AtPixels(Bent);
  std::vector<Vector2> const sampled = AtNodes(Bent);
  std::vector<Vector2> fitted = sampled;
  ASSERT_TRUE(fit.Fit(Width, Height, pixels, fitted));
  double sampledSquares = 0, sampledWorst = 0, fittedSquares = 0, fittedWorst = 0;
  Misses(fit, sampled, pixels, sampledSquares, sampledWorst);
  Misses(fit, fitted, pixels, fittedSquares, fittedWorst);
  // The point samples' chords miss the bend (3.0 px at most here); the
  // fit more than halves the sum of squares and lowers the largest miss
  // (to 2.3 px).
  EXPECT_GT(sampledWorst, 1.0);
  EXPECT_LT(fittedSquares, 0.5 * sampledSquares) << sampledSquares << " " << fittedSquares;
  EXPECT_LT(fittedWorst, 0.85 * sampledWorst) << sampledWorst << " " << fittedWorst;
  // No node moved either way lowers the sum of squares: it is the least
  // (up to the slight pull that holds the nodes).
  for (size_t k = 0; k < fitted.size(); ++k)
  {
    for (Vector2 const step :
         {Vector2(0.01f, 0.0f), Vector2(-0.01f, 0.0f), Vector2(0.0f, 0.01f), Vector2(0.0f, -0.01f)})
    {
      std::vector<Vector2> moved = fitted;
      moved[k] = Vector2(moved[k].Getx() + step.Getx(), moved[k].Gety() + step.Gety());
      double squares = 0, worst = 0;
      Misses(fit, moved, pixels, squares, worst);
      EXPECT_GE(squares, fittedSquares * (1.0 - 1e-5)) << "node " << k;
    }
  }
}

TEST(BilinearCellFit, UndefinedNodesAndPixelsStayOutOfTheFit)
{
  BilinearCellFit const fit(Numx, Numy, Spacex, Spacey);
  std::vector<Vector2> pixels = AtPixels(Bent);
  std::vector<Vector2> nodes = AtNodes(Bent);
  // The right column of nodes is unset: the last column of cells draws
  // nothing. Pixels of the first cell row hold nonsense, marked unset.
  for (int j = 0; j < Numy; ++j)
  {
    nodes[size_t(j * Numx + Numx - 1)] = Vector2();
  }
  for (int y = 0; y < 16; ++y)
  {
    for (int x = 0; x < Width; ++x)
    {
      pixels[size_t(y * Width + x)] = Vector2();
    }
  }
  std::vector<Vector2> const before = nodes;
  ASSERT_TRUE(fit.Fit(Width, Height, pixels, nodes));
  for (int j = 0; j < Numy; ++j)
  {
    EXPECT_FALSE(nodes[size_t(j * Numx + Numx - 1)].IsInitialized()) << j;
  }
  // The cells below the nonsense are fitted, and the nodes above them that
  // only the nonsense borders keep their samples.
  for (int i = 0; i < Numx - 1; ++i)
  {
    EXPECT_EQ(nodes[size_t(i)].Getx(), before[size_t(i)].Getx()) << i;
    EXPECT_EQ(nodes[size_t(i)].Gety(), before[size_t(i)].Gety()) << i;
  }
  double sampledSquares = 0, sampledWorst = 0, fittedSquares = 0, fittedWorst = 0;
  Misses(fit, before, pixels, sampledSquares, sampledWorst);
  Misses(fit, nodes, pixels, fittedSquares, fittedWorst);
  EXPECT_LT(fittedSquares, 0.5 * sampledSquares);
  EXPECT_FALSE(fit.Read(nodes, Width - 1, 20).IsInitialized());
}

TEST(BilinearCellFit, SizesThatDoNotMatchChangeNothing)
{
  BilinearCellFit const fit(Numx, Numy, Spacex, Spacey);
  std::vector<Vector2> nodes = AtNodes(Bent);
  std::vector<Vector2> const before = nodes;
  EXPECT_FALSE(fit.Fit(Width, Height - 1, AtPixels(Bent), nodes));
  std::vector<Vector2> fewer(nodes.begin(), nodes.end() - 1);
  EXPECT_FALSE(fit.Fit(Width, Height, AtPixels(Bent), fewer));
  EXPECT_FALSE(BilinearCellFit(1, Numy, Spacex, Spacey).Fit(Width, Height, AtPixels(Bent), nodes));
  EXPECT_FALSE(fit.Fit(Width, Height, AtPixels(Bent), nodes, 0));
  for (size_t k = 0; k < nodes.size(); ++k)
  {
    EXPECT_EQ(nodes[k].Getx(), before[k].Getx());
  }
  EXPECT_FALSE(fit.Read(fewer, 10, 10).IsInitialized());
}

TEST(BilinearCellFit, EverySecondPixelFitsNearlyAsWell)
{
  // A panel too large to hold every pixel's value is fitted to every
  // step-th pixel: over all pixels its cells miss the map nearly as little
  // (on this strong bend at most 2.61 px against 2.33).
  BilinearCellFit const fit(Numx, Numy, Spacex, Spacey);
  std::vector<Vector2> const pixels = AtPixels(Bent);
  std::vector<Vector2> every = AtNodes(Bent);
  ASSERT_TRUE(fit.Fit(Width, Height, pixels, every));
  std::vector<Vector2> second;
  for (int y = 0; y < Height; y += 2)
  {
    for (int x = 0; x < Width; x += 2)
    {
      second.push_back(Bent(x, y));
    }
  }
  std::vector<Vector2> halved = AtNodes(Bent);
  ASSERT_TRUE(fit.Fit(Width / 2, Height / 2, second, halved, 2));
  double everySquares = 0, everyWorst = 0, halvedSquares = 0, halvedWorst = 0;
  Misses(fit, every, pixels, everySquares, everyWorst);
  Misses(fit, halved, pixels, halvedSquares, halvedWorst);
  EXPECT_LT(halvedSquares, 1.05 * everySquares) << everySquares << " " << halvedSquares;
  EXPECT_LT(halvedWorst, 1.15 * everyWorst) << everyWorst << " " << halvedWorst;
}
