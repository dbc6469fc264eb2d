#include "kvxPointLocator2D.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxVarArray.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace
{
typedef kvx::SmartPointer<kvx::PointLocator2D> LocatorPointer;

LocatorPointer MakeLocator(std::vector<kvx::Vector2> const &points, int nx, int ny)
{
  LocatorPointer l = LocatorPointer::Take(kvx::PointLocator2D::New());
  EXPECT_EQ(l->Initialize(points.data(), static_cast<int>(points.size()), nx, ny), 0);
  return l;
}

std::vector<kvx::Vector2 const *> Find(kvx::PointLocator2D const &l, kvx::Vector2 lo,
                                       kvx::Vector2 hi)
{
  kvx::VarArray<kvx::Vector2 const *> found(4);
  l.FindPointsInRegion(lo, hi, found);
  return std::vector<kvx::Vector2 const *>(found.GetDataPointer(),
                                           found.GetDataPointer() + found.GetNumElements());
}

// The points inside lo ... hi by testing each one.
std::multiset<kvx::Vector2 const *> BruteForce(std::vector<kvx::Vector2> const &points,
                                               kvx::Vector2 lo, kvx::Vector2 hi)
{
  std::multiset<kvx::Vector2 const *> in;
  for (kvx::Vector2 const &p : points)
  {
    if (p.IsInitialized() && lo.Getx() <= p.Getx() && p.Getx() <= hi.Getx() &&
        lo.Gety() <= p.Gety() && p.Gety() <= hi.Gety())
    {
      in.insert(&p);
    }
  }
  return in;
}

std::multiset<kvx::Vector2 const *> AsSet(std::vector<kvx::Vector2 const *> const &v)
{
  return std::multiset<kvx::Vector2 const *>(v.begin(), v.end());
}
} // namespace

TEST(PointLocator2D, RegionsMatchTestingEveryPoint)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-20.0f, 60.0f);
  std::vector<kvx::Vector2> points(500);
  for (kvx::Vector2 &p : points)
  {
    p.Set2Vec(coordinate(random), coordinate(random));
  }
  points[17] = kvx::Vector2(); // undefined points are not stored
  int const cells = static_cast<int>(std::floor(std::sqrt(500.0) + 0.5));
  LocatorPointer l = MakeLocator(points, cells, cells);

  for (int k = 0; k < 200; ++k)
  {
    kvx::Vector2 a(coordinate(random), coordinate(random));
    kvx::Vector2 b(coordinate(random), coordinate(random));
    kvx::Vector2 lo(std::min(a.Getx(), b.Getx()), std::min(a.Gety(), b.Gety()));
    kvx::Vector2 hi(std::max(a.Getx(), b.Getx()), std::max(a.Gety(), b.Gety()));
    EXPECT_EQ(AsSet(Find(*l, lo, hi)), BruteForce(points, lo, hi)) << lo << " " << hi;
  }

  // The whole box finds every stored point once, the extreme ones included.
  std::vector<kvx::Vector2 const *> all =
      Find(*l, kvx::Vector2(-1000.0f, -1000.0f), kvx::Vector2(1000.0f, 1000.0f));
  EXPECT_EQ(all.size(), 499u);
  EXPECT_EQ(AsSet(all).size(), 499u);
}

TEST(PointLocator2D, RegionsOutsideTheBoxFindNothing)
{
  std::vector<kvx::Vector2> points = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  LocatorPointer l = MakeLocator(points, 2, 2);
  EXPECT_TRUE(Find(*l, {-5.0f, 0.0f}, {-0.5f, 3.0f}).empty()) << "left";
  EXPECT_TRUE(Find(*l, {0.0f, -5.0f}, {3.0f, -0.5f}).empty()) << "below";
  EXPECT_TRUE(Find(*l, {3.5f, 0.0f}, {9.0f, 3.0f}).empty()) << "right";
  EXPECT_TRUE(Find(*l, {-1e30f, -1e30f}, {-1e29f, -1e29f}).empty()) << "far away";
  EXPECT_EQ(Find(*l, {-1e30f, -1e30f}, {1e30f, 1e30f}).size(), 4u) << "huge";
  EXPECT_EQ(Find(*l, {3.0f, 3.0f}, {3.0f, 3.0f}).size(), 1u) << "the maximum corner";
}

TEST(PointLocator2D, VisitsBucketsRowByRow)
{
  std::vector<kvx::Vector2> points = {{0.9f, 0.9f}, {0.1f, 0.1f}, {0.9f, 0.1f}, {0.1f, 0.9f}};
  LocatorPointer l = MakeLocator(points, 2, 2);
  std::vector<kvx::Vector2 const *> const found = Find(*l, {0, 0}, {1, 1});
  std::vector<kvx::Vector2 const *> const expected = {&points[1], &points[2], &points[3],
                                                      &points[0]};
  EXPECT_EQ(found, expected);
}

TEST(PointLocator2D, CollinearPointsStayFindable)
{
  struct Case
  {
    char const *name;
    std::vector<kvx::Vector2> points;
  };
  Case const cases[] = {
      {"one row", {{0, 5}, {1, 5}, {2, 5}, {7, 5}}},
      {"one column", {{3, 0}, {3, 1}, {3, 4}}},
      {"one point", {{2, 2}, {2, 2}, {2, 2}}},
  };
  for (Case const &c : cases)
  {
    LocatorPointer l = MakeLocator(c.points, 3, 3);
    EXPECT_EQ(Find(*l, {-100, -100}, {100, 100}).size(), c.points.size()) << c.name;
    for (kvx::Vector2 const &p : c.points)
    {
      EXPECT_EQ(AsSet(Find(*l, p, p)), BruteForce(c.points, p, p)) << c.name << " " << p;
    }
  }
}

TEST(PointLocator2D, BadSizesAreRefused)
{
  kvx::testing::LogCapture log;
  std::vector<kvx::Vector2> points = {{0, 0}, {1, 1}};
  LocatorPointer l = LocatorPointer::Take(kvx::PointLocator2D::New());
  EXPECT_EQ(l->Initialize(points.data(), 2, 0, 3), 149);
  EXPECT_EQ(l->Initialize(points.data(), -1, 3, 3), 149);
  EXPECT_TRUE(Find(*l, {-9, -9}, {9, 9}).empty());
  EXPECT_STREQ(l->GetClassName(), "PointLocator2D");
}

TEST(PointLocator2D, FullBucketRefusesFurtherPoints)
{
  kvx::testing::LogCapture log;
  // Every point in the one bucket; the 65536th is refused.
  std::vector<kvx::Vector2> points(65536, kvx::Vector2(1.0f, 1.0f));
  LocatorPointer l = MakeLocator(points, 1, 1);
  EXPECT_EQ(Find(*l, {0, 0}, {2, 2}).size(), 65535u);
  EXPECT_EQ(log.CountContaining("About to pass USHRT_MAX num elements with same hash"), 1);
}
