#include "kvxFindEllipseInImage.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{
using Mask = kvx::Data2D<unsigned char, 1>;

kvx::SmartPointer<Mask> Ellipse(int w, int h, double cx, double cy, double a, double b,
                                double degrees)
{
  auto m = kvx::MakeNew<Mask>();
  m->SetWidth(w);
  m->SetHeight(h);
  m->Allocate();
  m->Zero();
  double const t = degrees * M_PI / 180.0;
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      double const u = (x - cx) * std::cos(t) + (y - cy) * std::sin(t);
      double const v = -(x - cx) * std::sin(t) + (y - cy) * std::cos(t);
      if (u * u / (a * a) + v * v / (b * b) <= 1.0)
      {
        m->GetPixel(x, y)[0] = 1;
      }
    }
  }
  return m;
}

kvx::SmartPointer<kvx::FindEllipseInImage> Fit(Mask *m)
{
  auto e = kvx::MakeNew<kvx::FindEllipseInImage>();
  e->SetInput(m);
  e->Update();
  return e;
}

// |cos| of the angle between a fitted axis and a direction.
double Alignment(kvx::Vector2 axis, double degrees)
{
  axis.Normalize();
  double const t = degrees * M_PI / 180.0;
  return std::fabs(axis.Getx() * std::cos(t) + axis.Gety() * std::sin(t));
}

TEST(FindEllipseInImage, AxisAlignedEllipse)
{
  kvx::testing::LogCapture log;
  auto m = Ellipse(220, 130, 100, 60, 40, 20, 0);
  auto e = Fit(m.Get());
  EXPECT_NEAR(e->GetCenterX(), 100.0, 0.01);
  EXPECT_NEAR(e->GetCenterY(), 60.0, 0.01);
  EXPECT_NEAR(e->GetEllipseRadii().Getx(), 40.0, 0.3);
  EXPECT_NEAR(e->GetEllipseRadii().Gety(), 20.0, 0.3);
  EXPECT_GT(Alignment(e->GetMajorAxis(), 0), 0.9999);
  EXPECT_GT(Alignment(e->GetMinorAxis(), 90), 0.9999);
}

TEST(FindEllipseInImage, RotatedEllipsesKeepTheirAxes)
{
  kvx::testing::LogCapture log;
  for (double degrees : {-60.0, -30.0, 15.0, 30.0, 45.0, 75.0, 120.0})
  {
    auto m = Ellipse(300, 300, 150, 140, 90, 35, degrees);
    auto e = Fit(m.Get());
    EXPECT_NEAR(e->GetEllipseRadii().Getx(), 90.0, 0.5) << degrees;
    EXPECT_NEAR(e->GetEllipseRadii().Gety(), 35.0, 0.5) << degrees;
    EXPECT_GT(Alignment(e->GetMajorAxis(), degrees), 0.9999) << degrees;
    EXPECT_GT(Alignment(e->GetMinorAxis(), degrees + 90.0), 0.9999) << degrees;
  }
}

TEST(FindEllipseInImage, DiscRadiiFromTheArea)
{
  kvx::testing::LogCapture log;
  auto m = Ellipse(100, 100, 50, 50, 30, 30, 0);
  auto e = Fit(m.Get());
  int n = 0;
  for (int i = 0; i < 100 * 100; ++i)
  {
    n += m->GetDataPointer()[i];
  }
  double const r = std::sqrt(n / M_PI);
  EXPECT_NEAR(e->GetEllipseRadii().Getx(), r, 0.2);
  EXPECT_NEAR(e->GetEllipseRadii().Gety(), r, 0.2);
  EXPECT_NEAR(double(e->GetEllipseRadii().Getx()) * e->GetEllipseRadii().Gety() * M_PI, n,
              1e-3 * n);
}

TEST(FindEllipseInImage, CorrespondencesOnTheSphere)
{
  kvx::testing::LogCapture log;
  auto m = Ellipse(220, 130, 100, 60, 40, 20, 0);
  auto e = Fit(m.Get());
  kvx::DataArray<kvx::Vector2> *image = nullptr;
  kvx::DataArray<kvx::Vector3> *sphere = nullptr;
  double r = 1.0;
  double angle = 90.0;
  e->ObtainCorrespondences(image, sphere, r, angle);
  auto holdImage = kvx::SmartPointer<kvx::DataArray<kvx::Vector2>>::Take(image);
  auto holdSphere = kvx::SmartPointer<kvx::DataArray<kvx::Vector3>>::Take(sphere);
  ASSERT_EQ(image->GetNumElements(), 721u);
  ASSERT_EQ(sphere->GetNumElements(), 721u);
  for (int k = 0; k < 360; ++k)
  {
    kvx::Vector3 const &p = (*sphere)[size_t(k)];
    EXPECT_NEAR(std::hypot(p.Getx(), p.Gety()), 1.0, 1e-6);
    EXPECT_NEAR(p.Getz(), 0.0, 1e-6);
    kvx::Vector3 const &q = (*sphere)[size_t(360 + k)];
    EXPECT_NEAR(std::hypot(q.Getx(), q.Gety()), 0.5, 1e-6);
    EXPECT_NEAR(q.Getz(), std::sqrt(3.0) / 2.0, 1e-9);
  }
  EXPECT_EQ((*sphere)[720].Getz(), 1.0);
  EXPECT_TRUE((*image)[720] == kvx::Vector2(e->GetCenterX(), e->GetCenterY()));
  // Entry 0 lies at the end of the major half axis.
  EXPECT_NEAR(std::fabs((*image)[0].Getx() - 100.0f), e->GetEllipseRadii().Getx(), 1e-3);
}

TEST(FindEllipseInImage, DrawingTheResult)
{
  kvx::testing::LogCapture log;
  auto m = Ellipse(220, 130, 100, 60, 40, 20, 0);
  auto e = Fit(m.Get());
  auto picture = kvx::MakeNew<Mask>();
  picture->SetWidth(220);
  picture->SetHeight(130);
  picture->Allocate();
  picture->Zero();
  e->VisualizeEllipseCircumference(picture.Get());
  // The outline passes the ends of both axes; the inside stays clear.
  int const a = int(e->GetEllipseRadii().Getx());
  int ends = 0;
  for (int x : {100 - a - 1, 100 - a, 100 + a - 1, 100 + a})
  {
    ends += picture->GetPixel(x, 60)[0] == 200 ? 1 : 0;
  }
  EXPECT_GE(ends, 2);
  EXPECT_EQ(picture->GetPixel(100, 60)[0], 0);
  int outline = 0;
  for (int i = 0; i < 220 * 130; ++i)
  {
    outline += picture->GetDataPointer()[i] == 200 ? 1 : 0;
  }
  EXPECT_GT(outline, 150);
  picture->Zero();
  e->VisualizeEllipse(picture.Get());
  EXPECT_EQ(picture->GetPixel(5, 5)[0], 200);
  // The major half axis runs along x, to one side or the other.
  EXPECT_EQ(std::max(picture->GetPixel(110, 60)[0], picture->GetPixel(90, 60)[0]), 200);
  EXPECT_NEAR(std::hypot(e->GetMajorAxis().Getx(), e->GetMajorAxis().Gety()), 1.0, 1e-6);
}

TEST(FindEllipseInImage, EmptyMaskLeavesTheFields)
{
  kvx::testing::LogCapture log;
  auto m = Ellipse(20, 20, 10, 10, 0.1, 0.1, 0);
  m->Zero();
  auto e = Fit(m.Get());
  EXPECT_EQ(e->GetCenterX(), -1.0f);
  EXPECT_EQ(e->GetEllipseRadii().Getx(), -5.0f);
  // A single row of pixels has no extent across it.
  m->GetPixel(3, 4)[0] = 1;
  m->GetPixel(4, 4)[0] = 1;
  e->Update();
  EXPECT_EQ(e->GetCenterX(), 3.5f);
  EXPECT_EQ(e->GetEllipseRadii().Getx(), -5.0f);
  std::ostringstream os;
  e->Print(os);
  EXPECT_NE(os.str().find("center x     :3.5"), std::string::npos);
  EXPECT_NE(os.str().find("major radii  a     :-5"), std::string::npos);
  EXPECT_NE(os.str().find("Input : Not Null"), std::string::npos);
}
} // namespace
