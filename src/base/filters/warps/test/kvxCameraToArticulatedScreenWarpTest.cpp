// The articulated screen warp: one homography per section of a screen grid.
#include "kvxCameraToArticulatedScreenWarp.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace
{
kvx::SmartPointer<kvx::DataArray<float>> Coordinates(std::vector<float> const &values)
{
  auto a = kvx::MakeNew<kvx::DataArray<float>>();
  a->SetNumElements(static_cast<unsigned>(values.size()));
  EXPECT_EQ(a->Allocate(), 0);
  for (size_t i = 0; i < values.size(); ++i)
  {
    (*a)[i] = values[i];
  }
  return a;
}

kvx::SmartPointer<kvx::NonUniformRectilinearGrid> Grid(std::vector<float> const &x,
                                                       std::vector<float> const &y)
{
  auto grid = kvx::MakeNew<kvx::NonUniformRectilinearGrid>();
  grid->SetXCoord(Coordinates(x));
  grid->SetYCoord(Coordinates(y));
  return grid;
}

// A flat screen seen through one homography.
kvx::Vector2 Truth(double x, double y)
{
  double const w = 0.01 * x + 0.02 * y + 1.0;
  return kvx::Vector2(static_cast<float>((30 * x + 5 * y + 100) / w),
                      static_cast<float>((3 * x + 28 * y + 80) / w));
}

// The camera pixels of every node of the grid, node (i, j) at j nx + i.
kvx::SmartPointer<kvx::DataArray<kvx::Vector2>> Pixels(kvx::NonUniformRectilinearGrid const &grid,
                                                       kvx::Vector2 (*map)(double, double))
{
  auto a = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  a->SetNumElements(static_cast<unsigned>(grid.GetNumPoints()));
  EXPECT_EQ(a->Allocate(), 0);
  for (int j = 0; j < grid.GetNumy(); ++j)
  {
    for (int i = 0; i < grid.GetNumx(); ++i)
    {
      (*a)[grid.GetPointNum(i, j)] = map(grid.GetPointx(i), grid.GetPointy(j));
    }
  }
  return a;
}

kvx::SmartPointer<kvx::CameraToArticulatedScreenWarp>
MakeWarp(kvx::SmartPointer<kvx::NonUniformRectilinearGrid> const &grid,
         kvx::SmartPointer<kvx::DataArray<kvx::Vector2>> const &pixels)
{
  auto warp = kvx::MakeNew<kvx::CameraToArticulatedScreenWarp>();
  warp->SetScreenSpaceCoordinates(grid);
  warp->SetCameraCoordinates(pixels);
  EXPECT_EQ(warp->FindSectionWarpsFromBothCoordinateSets(640, 480), 0);
  warp->Initialize();
  return warp;
}

// Exposes the section test.
class Probe : public kvx::CameraToArticulatedScreenWarp
{
public:
  static Probe *New() { return new Probe; }
  using kvx::CameraToArticulatedScreenWarp::AreWeInScreenSpaceSection;
};
} // namespace

TEST(CameraToArticulatedScreenWarp, OneSectionReproducesItsCorners)
{
  auto grid = Grid({0, 10}, {0, 5});
  auto pixels = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  pixels->SetNumElements(4);
  ASSERT_EQ(pixels->Allocate(), 0);
  kvx::Vector2 const corners[4] = {kvx::Vector2(100, 100), kvx::Vector2(300, 120),
                                   kvx::Vector2(90, 260), kvx::Vector2(320, 300)};
  for (int k = 0; k < 4; ++k)
  {
    (*pixels)[k] = corners[k];
  }
  auto warp = MakeWarp(grid, pixels);
  int n = 0;
  warp->GetNumSectionWarps(n);
  ASSERT_EQ(n, 1);
  float const screen[4][2] = {{0, 0}, {10, 0}, {0, 5}, {10, 5}};
  kvx::testing::LogCapture log;
  for (int k = 0; k < 4; ++k)
  {
    double u, v;
    warp->Forward(static_cast<double>(screen[k][0]), static_cast<double>(screen[k][1]), u, v);
    EXPECT_NEAR(u, corners[k].Getx(), 1e-6) << k;
    EXPECT_NEAR(v, corners[k].Gety(), 1e-6);
    double x = 0, y = 0;
    ASSERT_EQ(warp->Invert(static_cast<double>(corners[k].Getx()),
                           static_cast<double>(corners[k].Gety()), x, y),
              0);
    EXPECT_NEAR(x, screen[k][0], 1e-6);
    EXPECT_NEAR(y, screen[k][1], 1e-6);
  }
  // The default epsilon tries no section by inversion: every call takes the
  // nearest camera box and says so.
  EXPECT_EQ(log.CountContaining("Message:.\\kvxCameraToArticulatedScreenWarp, 155: x,y, bboxdist "),
            4);
}

TEST(CameraToArticulatedScreenWarp, RoundTripsOverTheGridEdgesIncluded)
{
  auto grid = Grid({0, 1, 3, 4}, {0, 2, 3});
  auto warp = MakeWarp(grid, Pixels(*grid, Truth));
  warp->SetQuiet(true);
  kvx::testing::LogCapture log;
  for (float const epsilon : {-1.0f, 0.5f})
  {
    warp->SetCameraSpaceEpsilon(epsilon);
    for (int i = 0; i <= 8; ++i)
    {
      for (int j = 0; j <= 6; ++j)
      {
        double const x = 0.5 * i;
        double const y = 0.5 * j;
        double u, v;
        warp->Forward(x, y, u, v);
        kvx::Vector2 const truth = Truth(x, y);
        EXPECT_NEAR(u, truth.Getx(), 1e-3);
        double x2, y2;
        ASSERT_EQ(warp->Invert(u, v, x2, y2), 0);
        EXPECT_NEAR(x2, x, 1e-6) << epsilon << " " << i << " " << j;
        EXPECT_NEAR(y2, y, 1e-6);
      }
    }
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST(CameraToArticulatedScreenWarp, ForwardOutsideUsesTheBorderSection)
{
  // Camera nodes that no single homography explains: the sections differ.
  auto grid = Grid({0, 1, 2}, {0, 1});
  auto pixels = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  pixels->SetNumElements(6);
  ASSERT_EQ(pixels->Allocate(), 0);
  kvx::Vector2 const nodes[6] = {kvx::Vector2(100, 100), kvx::Vector2(200, 110),
                                 kvx::Vector2(320, 90),  kvx::Vector2(95, 200),
                                 kvx::Vector2(210, 215), kvx::Vector2(300, 230)};
  for (int k = 0; k < 6; ++k)
  {
    (*pixels)[k] = nodes[k];
  }
  auto warp = MakeWarp(grid, pixels);
  double u, v, su, sv, ou, ov;
  warp->Forward(-1.0, 0.5, u, v);
  warp->GetSectionWarp(0)->Forward(-1.0, 0.5, su, sv);
  warp->GetSectionWarp(1)->Forward(-1.0, 0.5, ou, ov);
  EXPECT_DOUBLE_EQ(u, su);
  EXPECT_DOUBLE_EQ(v, sv);
  EXPECT_GT(std::fabs(u - ou) + std::fabs(v - ov), 1e-3);
  warp->Forward(5.0, -3.0, u, v);
  warp->GetSectionWarp(1)->Forward(5.0, -3.0, su, sv);
  EXPECT_DOUBLE_EQ(u, su);
}

TEST(CameraToArticulatedScreenWarp, InvertMessagesFollowTheEpsilon)
{
  auto grid = Grid({0, 1, 2}, {0, 1});
  auto warp = MakeWarp(grid, Pixels(*grid, Truth));
  kvx::Vector2 const inside = Truth(0.5, 0.5);
  kvx::testing::LogCapture log;
  double x = 7, y = 8;
  ASSERT_EQ(
      warp->Invert(static_cast<double>(inside.Getx()), static_cast<double>(inside.Gety()), x, y),
      0);
  // The outputs as they stood, and the first box holding the pixel.
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{
                "Message:.\\kvxCameraToArticulatedScreenWarp, 155: x,y, bboxdist 7,8 0"});
  EXPECT_NEAR(x, 0.5, 1e-6);

  log.Clear();
  warp->SetCameraSpaceEpsilon(0.5f);
  ASSERT_EQ(
      warp->Invert(static_cast<double>(inside.Getx()), static_cast<double>(inside.Gety()), x, y),
      0);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_NEAR(x, 0.5, 1e-6);

  // Within a large epsilon of every box but outside every section: the
  // nearest section's point, line 166.
  log.Clear();
  warp->SetCameraSpaceEpsilon(1e6f);
  kvx::Vector2 const beyond = Truth(2.5, 0.5);
  ASSERT_EQ(
      warp->Invert(static_cast<double>(beyond.Getx()), static_cast<double>(beyond.Gety()), x, y),
      0);
  EXPECT_NEAR(x, 2.5, 1e-5);
  EXPECT_TRUE(log.Contains("Message:.\\kvxCameraToArticulatedScreenWarp, 166: x,y, dist 2.5"));
  warp->SetQuiet(true);
  log.Clear();
  warp->Invert(static_cast<double>(beyond.Getx()), static_cast<double>(beyond.Gety()), x, y);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(CameraToArticulatedScreenWarp, OverlappingBoxesUseTheEarlierSection)
{
  auto grid = Grid({0, 1, 2}, {0, 1});
  // Section 1 folded back over section 0 in the camera.
  auto pixels = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  pixels->SetNumElements(6);
  ASSERT_EQ(pixels->Allocate(), 0);
  kvx::Vector2 const nodes[6] = {kvx::Vector2(100, 100), kvx::Vector2(200, 100),
                                 kvx::Vector2(120, 100), kvx::Vector2(100, 200),
                                 kvx::Vector2(200, 200), kvx::Vector2(120, 200)};
  for (int k = 0; k < 6; ++k)
  {
    (*pixels)[k] = nodes[k];
  }
  auto warp = MakeWarp(grid, pixels);
  warp->SetQuiet(true);
  double x, y, sx, sy;
  ASSERT_EQ(warp->Invert(150.0, 150.0, x, y), 0);
  ASSERT_EQ(warp->GetSectionWarp(0)->Invert(150.0, 150.0, sx, sy), 0);
  EXPECT_DOUBLE_EQ(x, sx);
  EXPECT_DOUBLE_EQ(y, sy);
}

TEST(CameraToArticulatedScreenWarp, SectionTest)
{
  auto probe = kvx::MakeNew<Probe>();
  probe->SetScreenSpaceCoordinates(Grid({0, 1, 3}, {0, 2}));
  struct Case
  {
    int region;
    double x, y;
    int inside;
    double distance;
  };
  Case const cases[] = {{0, 0.5, 1, 1, 0},   {0, 1, 2, 1, 0},  {1, 1, 0, 1, 0},
                        {0, 1.5, 1, 0, 0.5}, {1, 0, -3, 0, 3}, {1, 4, 2.5, 0, 1}};
  for (Case const &c : cases)
  {
    double d = -1;
    EXPECT_EQ(probe->AreWeInScreenSpaceSection(c.region, c.x, c.y, d), c.inside);
    EXPECT_DOUBLE_EQ(d, c.distance) << c.region << " " << c.x << " " << c.y;
  }
}

TEST(CameraToArticulatedScreenWarp, AgreementPictures)
{
  auto grid = Grid({0, 1, 2}, {0, 1});
  auto warp = MakeWarp(grid, Pixels(*grid, Truth));
  warp->SetQuiet(true);
  // Camera nodes span about 100 ... 153 by 80 ... 112 before widening.
  kvx::Vector2 lo, hi;
  kvx::Vector2::GetBoundingBox(warp->GetCameraCoordinates()->GetDataPointer(), 6, lo, hi);
  float const w = hi.Getx() - lo.Getx() + 100;
  float const h = hi.Gety() - lo.Gety() + 100;
  kvx::Data2D<unsigned char, 1> *camera = warp->VisualizeAgreement();
  EXPECT_EQ(camera->GetWidth(), 4 * (static_cast<int>(std::floor(w + 1)) / 4) + 4);
  EXPECT_EQ(camera->GetHeight(), static_cast<int>(std::floor(h + 1)));
  // The model lines, drawn over the measured ones.
  int model = 0;
  for (int yy = 0; yy < camera->GetHeight(); ++yy)
  {
    for (int xx = 0; xx < camera->GetWidth(); ++xx)
    {
      model += *camera->GetPixel(xx, yy) == 250 ? 1 : 0;
    }
  }
  EXPECT_GT(model, 100);
  EXPECT_EQ(*camera->GetPixel(0, 0), 0);
  camera->Release();
  kvx::Data2D<unsigned char, 1> *screen = warp->VisualizeAgreement2(210, 110);
  ASSERT_EQ(screen->GetWidth(), 210);
  // Node (1, 0) at ((1 + 5) 100, (0 + 5) 100): clamped to the border.
  EXPECT_NE(*screen->GetPixel(209, 109), 0);
  screen->Release();
}

TEST(CameraToArticulatedScreenWarp, MissingInputsAndPrint)
{
  auto warp = kvx::MakeNew<kvx::CameraToArticulatedScreenWarp>();
  EXPECT_STREQ(warp->GetClassName(), "CameraToArticulatedScreenWarp");
  EXPECT_NE(warp->GetScreenSpaceCoordinates(), nullptr);
  EXPECT_EQ(warp->GetCameraSpaceEpsilon(), -1.0f);
  kvx::testing::LogCapture log;
  EXPECT_EQ(warp->FindSectionWarpsFromBothCoordinateSets(640, 480), kvx::KVX_INVALID_PARAMETERS);
  warp->SetScreenSpaceCoordinates(Grid({0, 1}, {0, 1}));
  EXPECT_EQ(warp->FindSectionWarpsFromBothCoordinateSets(640, 480), kvx::KVX_INVALID_PARAMETERS);
  double u = 0, v = 0;
  warp->Forward(0.5, 0.5, u, v);
  EXPECT_EQ(u, -5.0);
  double x, y;
  EXPECT_EQ(warp->Invert(1.0, 1.0, x, y), 1);
  std::ostringstream os;
  warp->PrintSelf(os, kvx::Indent());
  std::string const text = os.str();
  EXPECT_NE(text.find("ScreenSpaceCoordinates: Not Null\n"), std::string::npos);
  EXPECT_NE(text.find("m_CameraCoordinates: NULL\n"), std::string::npos);
  EXPECT_NE(text.find("SectionWarps: NULL\n"), std::string::npos);
  EXPECT_NE(text.find("ActiveSections: NULL\n"), std::string::npos);
  EXPECT_NE(text.find("CameraSpaceBoundingBox NULL\n"), std::string::npos);
  EXPECT_NE(text.find("CameraSpaceEpsilon-1\n"), std::string::npos);
}
