#include "kvxCalibrateContentShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace
{
using kvx::calibrate::ContentShape;
using kvx::calibrate::Point2;

// A projector of 256 x 192 pixels on a flat screen: pixel q lights screen
// point q / 100 turned by `turn` radians; its content is the screen point
// mapped by `content` (screen to content).
ContentShape::Projector Projector(double const &turn, std::function<Point2(Point2)> const &content)
{
  double const c = std::cos(turn);
  double const s = std::sin(turn);
  ContentShape::Projector p;
  p.Width = 256;
  p.Height = 192;
  p.Lit = [=](Point2 const &q) {
    return Point2{(c * q.X - s * q.Y) / 100, (s * q.X + c * q.Y) / 100, true};
  };
  p.Lighting = [=](Point2 const &x) {
    return Point2{100 * (c * x.X + s * x.Y), 100 * (-s * x.X + c * x.Y), true};
  };
  p.Content = [=](Point2 const &q) { return content(p.Lit(q)); };
  return p;
}

double Residual(std::vector<std::string> const &lines, std::string const &what)
{
  std::regex const r("^Truth, k: content shape against " + what +
                     ": residual median [0-9.]+ p95 [0-9.]+ max ([0-9.]+) px \\([0-9]+ points\\)$");
  std::smatch m;
  if (!lines.empty() && std::regex_match(lines.front(), m, r))
  {
    return std::stod(m[1]);
  }
  ADD_FAILURE() << (lines.empty() ? std::string("no line") : lines.front());
  return -1.0;
}

TEST(ContentShape, FitsRecoverUprightRectanglesAndHomographies)
{
  std::vector<Point2> contents, rectangle, perspective;
  for (int j = 0; j <= 6; ++j)
  {
    for (int i = 0; i <= 8; ++i)
    {
      double const u = i / 8.0, v = j / 6.0;
      contents.push_back({u, v, true});
      rectangle.push_back({0.3 + 1.6 * u, -0.2 + 0.9 * v, true});
      double const w = 1.0 + 0.2 * u - 0.1 * v;
      perspective.push_back({(2 * u + 0.3 * v + 1) / w, (-0.2 * u + v + 0.5) / w, true});
    }
  }
  ContentShape::Fit fit;
  ASSERT_TRUE(ContentShape::FitUpright(contents, rectangle, fit));
  EXPECT_NEAR(fit.H[0], 0.3, 1e-9);
  EXPECT_NEAR(fit.H[1], 1.6, 1e-9);
  EXPECT_NEAR(fit.H[2], -0.2, 1e-9);
  EXPECT_NEAR(fit.H[3], 0.9, 1e-9);
  ASSERT_TRUE(ContentShape::FitHomography(contents, perspective, fit));
  for (size_t k = 0; k < contents.size(); ++k)
  {
    Point2 const p = fit.Apply(contents[k]);
    EXPECT_NEAR(p.X, perspective[k].X, 1e-9);
    EXPECT_NEAR(p.Y, perspective[k].Y, 1e-9);
  }
  // Too few pairs, or all on one line, fit nothing.
  std::vector<Point2> const three(contents.begin(), contents.begin() + 3);
  EXPECT_FALSE(ContentShape::FitHomography(three, three, fit));
  std::vector<Point2> const row(contents.begin(), contents.begin() + 9);
  EXPECT_FALSE(ContentShape::FitUpright(row, row, fit));
}

TEST(ContentShape, ATiltedRectangleIsNoUprightOneButAHomography)
{
  // Content upright on the screen: both fits hold it exactly.
  auto upright = [](Point2 s) { return Point2{s.X / 2.56, s.Y / 1.92, true}; };
  std::vector<ContentShape::Projector> shown{Projector(0.0, upright)};
  EXPECT_LT(Residual(ContentShape::Measure("k", shown, true), "the best upright rectangle"), 1e-6);
  std::vector<std::string> const lines = ContentShape::Measure("k", shown, true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Truth, k: content shape: the upright rectangle 1.3333 : 1");
  // Content that follows a projector turned by 1 degree: a homography of
  // the screen, but 1 degree off an upright rectangle, which over a 256-pixel
  // frame is a few pixels at the corners.
  double const turn = 3.14159265358979 / 180.0;
  auto tilted = [=](Point2 s)
  {
    double const c = std::cos(turn), n = std::sin(turn);
    return Point2{(c * s.X + n * s.Y) / 2.56, (-n * s.X + c * s.Y) / 1.92, true};
  };
  shown = {Projector(turn, tilted)};
  EXPECT_LT(Residual(ContentShape::Measure("k", shown, false), "the best homography"), 1e-6);
  EXPECT_GT(Residual(ContentShape::Measure("k", shown, true), "the best upright rectangle"), 1.0);
  // No content at all: no fit.
  shown = {Projector(0.0, [](Point2) { return Point2(); })};
  EXPECT_EQ(ContentShape::Measure("k", shown, false).front(),
            "Truth, k: content shape: not measured: too few points to fit the best homography");
}
} // namespace
