// The cave warp: walls of an unfolded cube, through section homographies
// fitted jointly or through the planar walls of a fitted camera.
#include "kvxCameraToCaveScreenWarp.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxWarpTestCameras.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace
{
int const Top = kvx::CaveParameters::CAVE_TOP;
int const Left = kvx::CaveParameters::CAVE_LEFT;
int const Front = kvx::CaveParameters::CAVE_FRONT;
int const Right = kvx::CaveParameters::CAVE_RIGHT;
int const Bottom = kvx::CaveParameters::CAVE_BOTTOM;
int const Back = kvx::CaveParameters::CAVE_BACK;

// Exposes the constraint table.
class CaveProbe : public kvx::CameraToCaveScreenWarp
{
public:
  static CaveProbe *New() { return new CaveProbe; }
  using kvx::CameraToCaveScreenWarp::FillConstraintMatrix;
};

template <class T> kvx::SmartPointer<kvx::DataArray<T>> Array(std::vector<T> const &values)
{
  auto a = kvx::MakeNew<kvx::DataArray<T>>();
  a->SetNumElements(static_cast<unsigned>(values.size()));
  EXPECT_EQ(a->Allocate(), 0);
  for (size_t i = 0; i < values.size(); ++i)
  {
    (*a)[i] = values[i];
  }
  return a;
}

kvx::SmartPointer<kvx::DataArray<kvx::Vector2>> Pairs(std::vector<std::pair<int, int>> const &p)
{
  std::vector<kvx::Vector2> v;
  for (auto const &q : p)
  {
    v.emplace_back(static_cast<float>(q.first), static_cast<float>(q.second));
  }
  return Array(v);
}

// The unfolded unit cube: x -1, 0, 1, 2 and y -1, 0, 1, 2, 3.
kvx::SmartPointer<kvx::NonUniformRectilinearGrid> CaveGrid()
{
  auto grid = kvx::MakeNew<kvx::NonUniformRectilinearGrid>();
  grid->SetXCoord(Array<float>({-1, 0, 1, 2}));
  grid->SetYCoord(Array<float>({-1, 0, 1, 2, 3}));
  return grid;
}

// The 3-D nodes of a unit cave with right-angled walls: the front wall in z
// = 0 from x 0 to 1 and y 0 down to -1, the side walls and the floor
// towards +z; top and back nodes unset.
kvx::SmartPointer<kvx::DataArray<kvx::Vector3>> CaveWorld()
{
  std::vector<kvx::Vector3> w(20);
  auto at = [&](int i, int j) -> kvx::Vector3 & { return w[static_cast<size_t>(i + 4 * j)]; };
  at(0, 1) = kvx::Vector3(0, 0, 1);
  at(0, 2) = kvx::Vector3(0, -1, 1);
  at(1, 1) = kvx::Vector3(0, 0, 0);
  at(1, 2) = kvx::Vector3(0, -1, 0);
  at(2, 1) = kvx::Vector3(1, 0, 0);
  at(2, 2) = kvx::Vector3(1, -1, 0);
  at(3, 1) = kvx::Vector3(1, 0, 1);
  at(3, 2) = kvx::Vector3(1, -1, 1);
  at(1, 3) = kvx::Vector3(0, -1, 1);
  at(2, 3) = kvx::Vector3(1, -1, 1);
  return Array(w);
}

// A camera behind the open back looking at the front wall.
kvx::SmartPointer<kvx::FindProjectionParameters> CaveCamera()
{
  auto solver = kvx::testing::MakeSolver(kvx::testing::LookingDown, kvx::Vector3(0.5, -0.5, 2.5));
  solver->SetWorldPoints(CaveWorld());
  return solver;
}

// What the camera sees of every node (unset where the world point is).
kvx::SmartPointer<kvx::DataArray<kvx::Vector2>> CavePixels(kvx::FindProjectionParameters &camera)
{
  kvx::DataArray<kvx::Vector3> const &world = *camera.GetWorldPoints();
  std::vector<kvx::Vector2> p(world.GetNumElements());
  for (unsigned k = 0; k < world.GetNumElements(); ++k)
  {
    if (world[k].IsInitialized())
    {
      double u, v;
      camera.GetProjection4x3()->GetPixel(world[k], u, v);
      p[k] = kvx::Vector2(static_cast<float>(u), static_cast<float>(v));
    }
  }
  return Array(p);
}

kvx::SmartPointer<kvx::CameraToCaveScreenWarp> FittedCave(bool withSolver)
{
  auto camera = CaveCamera();
  auto warp = kvx::MakeNew<kvx::CameraToCaveScreenWarp>();
  warp->SetScreenSpaceCoordinates(CaveGrid());
  warp->SetCameraCoordinates(CavePixels(*camera));
  warp->SetActiveSections(Array<int>({Left, Front, Right, Bottom}));
  warp->SetXConstraints(Pairs({{4, 7}, {4, 1}, {10, 7}, {10, 1}}));
  warp->SetYConstraints(Pairs({{4, 3}, {4, 5}, {10, 3}, {10, 5}, {3, 5}}));
  EXPECT_EQ(warp->FindSectionWarpsFromBothCoordinateSets(640, 480), 0);
  warp->Initialize();
  warp->SetCameraSpaceEpsilon(10.0f);
  if (withSolver)
  {
    warp->SetProjectionSolver(camera);
  }
  warp->SetQuiet(true);
  return warp;
}

// The lower-left screen corner of each wall's section.
struct WallCell
{
  int wall;
  double x0, y0;
};
WallCell const SeenWalls[] = {{Left, -1, 0}, {Front, 0, 0}, {Right, 1, 0}, {Bottom, 0, 1}};
} // namespace

TEST(CameraToCaveScreenWarp, ValidWallsAndNeighbours)
{
  for (int w = -1; w <= 12; ++w)
  {
    bool const expected = w == 1 || w == 3 || w == 4 || w == 5 || w == 7 || w == 10;
    EXPECT_EQ(kvx::CameraToCaveScreenWarp::IsValidWall(w), expected) << w;
  }
  auto warp = kvx::MakeNew<kvx::CameraToCaveScreenWarp>();
  warp->SetActiveSections(Array<int>({Left, Front, Right}));
  auto warps = kvx::MakeNew<kvx::CameraToArticulatedScreenWarp::SectionWarpArray>();
  warps->SetNumElements(3);
  ASSERT_EQ(warps->Allocate(), 0);
  for (int k = 0; k < 3; ++k)
  {
    (*warps)[k] = kvx::GeneralizedMatrixKeystoneWarp::New();
  }
  warp->SetSectionWarps(warps);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_EQ((*warps)[k]->GetReferenceCount(), 2);
    (*warps)[k]->Release();
  }
  EXPECT_TRUE(warp->CanSeeWallLeft(Front));
  EXPECT_TRUE(warp->CanSeeWallRight(Front));
  EXPECT_FALSE(warp->CanSeeWallLeft(Left));   // column 0
  EXPECT_FALSE(warp->CanSeeWallRight(Right)); // column 2
  EXPECT_FALSE(warp->CanSeeWallAbove(Front)); // the top is not seen
  EXPECT_FALSE(warp->CanSeeWallBelow(Front));
  EXPECT_TRUE(warp->CanSeeWall(Right));
  EXPECT_FALSE(warp->CanSeeWall(Back));
  EXPECT_EQ(warp->GetWallSectionWarp(Front), warp->GetSectionWarp(1));
  EXPECT_EQ(warp->GetWallSectionWarp(Top), nullptr);
}

TEST(CameraToCaveScreenWarp, ConstraintTables)
{
  struct Case
  {
    std::vector<int> walls;
    std::vector<std::pair<int, int>> x, y;
    std::vector<std::vector<int>> columns; // nine unknowns per section
  };
  std::vector<Case> const cases = {
      // The y column of the bottom wall is the front wall's.
      {{Front, Bottom},
       {},
       {{4, 7}},
       {{0, 1, 2, 3, 4, 5, 6, 7, -1}, {0, 1, 2, 8, 9, 10, 11, 12, 13}}},
      // The cave fit's lists: shared columns come from the lowest section.
      {{Left, Front, Right, Bottom},
       {{4, 7}, {4, 1}, {10, 7}, {10, 1}},
       {{4, 3}, {4, 5}, {10, 3}, {10, 5}, {3, 5}},
       {{0, 1, 2, 3, 4, 5, 6, 7, -1},
        {0, 1, 2, 8, 9, 10, 11, 12, 13},
        {0, 1, 2, 14, 15, 16, 17, 18, 19},
        {20, 21, 22, 8, 9, 10, 23, 24, 25}}},
  };
  for (Case const &c : cases)
  {
    auto probe = kvx::MakeNew<CaveProbe>();
    probe->SetActiveSections(Array(c.walls));
    if (!c.x.empty())
    {
      probe->SetXConstraints(Pairs(c.x));
    }
    probe->SetYConstraints(Pairs(c.y));
    int const n = static_cast<int>(c.walls.size());
    std::vector<int> storage(static_cast<size_t>(9 * n), -99);
    int *table[9];
    for (int r = 0; r < 9; ++r)
    {
      table[r] = storage.data() + r * n;
    }
    probe->FillConstraintMatrix(table, n);
    for (int k = 0; k < n; ++k)
    {
      for (int r = 0; r < 9; ++r)
      {
        EXPECT_EQ(table[r][k], c.columns[static_cast<size_t>(k)][static_cast<size_t>(r)])
            << "section " << k << " row " << r;
      }
    }
  }
}

TEST(CameraToCaveScreenWarp, JointFitReproducesEveryWall)
{
  auto warp = FittedCave(false);
  auto camera = CaveCamera();
  for (WallCell const &c : SeenWalls)
  {
    kvx::GeneralizedMatrixKeystoneWarp const *h = warp->GetWallSectionWarp(c.wall);
    ASSERT_NE(h, nullptr);
    for (int k = 0; k < 4; ++k)
    {
      kvx::Vector2 const corner = h->GetRectPoints().GetPoint(k);
      double u, v;
      h->Forward(static_cast<double>(corner.Getx()), static_cast<double>(corner.Gety()), u, v);
      EXPECT_NEAR(u, h->GetCameraPoints().GetPoint(k).Getx(), 1e-3) << c.wall << " " << k;
      EXPECT_NEAR(v, h->GetCameraPoints().GetPoint(k).Gety(), 1e-3);
    }
  }
  // The first section keeps tz = 1 and sets the common scale; the others
  // take theirs from the fit.
  double first[7];
  warp->GetSectionWarp(0)->GetParameters(first);
  EXPECT_EQ(first[5], 1.0);
  double floor[7];
  warp->GetWallSectionWarp(Bottom)->GetParameters(floor);
  EXPECT_GT(std::fabs(floor[5] - 1.0), 1e-3);
}

TEST(CameraToCaveScreenWarp, RoundTripsThroughHomographiesAndWalls)
{
  for (bool const withSolver : {false, true})
  {
    auto warp = FittedCave(withSolver);
    auto camera = CaveCamera();
    for (WallCell const &c : SeenWalls)
    {
      for (int i = 0; i <= 4; ++i)
      {
        for (int j = 0; j <= 4; ++j)
        {
          double const x = c.x0 + i / 4.0;
          double const y = c.y0 + j / 4.0;
          double u, v;
          warp->Forward(x, y, u, v);
          double x2 = 0, y2 = 0;
          ASSERT_EQ(warp->Invert(u, v, x2, y2), 0);
          // The floor's side edges are also the side walls' lower edges,
          // apart in the unfolded screen: either point of the same pixel.
          bool const fold = (c.wall == Bottom && (i == 0 || i == 4)) ||
                            ((c.wall == Left || c.wall == Right) && j == 4);
          if (fold)
          {
            double u2, v2;
            warp->Forward(x2, y2, u2, v2);
            EXPECT_NEAR(u2, u, 1e-3);
            EXPECT_NEAR(v2, v, 1e-3);
            continue;
          }
          EXPECT_NEAR(x2, x, 1e-5) << withSolver << " wall " << c.wall << " " << i << " " << j;
          EXPECT_NEAR(y2, y, 1e-5);
        }
      }
    }
  }
}

TEST(CameraToCaveScreenWarp, MiddleOfTheFrontWall)
{
  auto camera = CaveCamera();
  for (bool const withSolver : {false, true})
  {
    auto warp = FittedCave(withSolver);
    double u, v, tu, tv;
    warp->Forward(0.5, 0.5, u, v);
    camera->GetProjection4x3()->GetPixel(kvx::Vector3(0.5, -0.5, 0), tu, tv);
    EXPECT_NEAR(u, tu, 1e-4) << withSolver;
    EXPECT_NEAR(v, tv, 1e-4);
  }
}

TEST(CameraToCaveScreenWarp, ForwardReportsItsSearchUnlessQuiet)
{
  auto warp = FittedCave(true);
  warp->SetQuiet(false);
  kvx::testing::LogCapture log;
  double u, v;
  warp->Forward(0.5, 1.5, u, v); // on the bottom wall, the fourth section
  std::vector<std::string> const expected = {
      "Message:.\\kvxCameraToCaveScreenWarp, 184: 0.5, section3",
      "Message:.\\kvxCameraToCaveScreenWarp, 184: 0.5, section4",
      "Message:.\\kvxCameraToCaveScreenWarp, 184: 0.5, section5",
      "Message:.\\kvxCameraToCaveScreenWarp, 184: 0, section7",
      "Message:.\\kvxCameraToCaveScreenWarp, 197: 3,0.5"};
  EXPECT_EQ(log.Lines(), expected);
  log.Clear();
  warp->Forward(-0.5, 0.5, u, v); // the first section holds it
  EXPECT_EQ(log.Lines().back(), "Message:.\\kvxCameraToCaveScreenWarp, 197: 0,1.79769e+308");
  log.Clear();
  warp->SetQuiet(true);
  warp->Forward(0.5, 0.5, u, v);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(CameraToCaveScreenWarp, InvertWithoutWallsFails)
{
  auto warp = FittedCave(true);
  warp->SetActiveSections(Array<int>({}));
  double x = 0, y = 0;
  EXPECT_EQ(warp->Invert(320.0, 240.0, x, y), 1);
  auto bare = kvx::MakeNew<kvx::CameraToCaveScreenWarp>();
  kvx::testing::LogCapture log;
  EXPECT_EQ(bare->FindSectionWarpsFromBothCoordinateSets(640, 480), kvx::KVX_INVALID_PARAMETERS);
  double u = 0, v = 0;
  bare->Forward(0.5, 0.5, u, v);
  EXPECT_EQ(u, -5.0);
  EXPECT_EQ(log.CountContaining("ERROR:"), 2);
}

TEST(CameraToCaveScreenWarp, AgreementPicturesShowTheCaveMappings)
{
  auto warp = FittedCave(true);
  warp->SetQuiet(false);
  kvx::testing::LogCapture log;
  kvx::Data2D<unsigned char, 1> *camera = warp->VisualizeAgreement();
  // The model lines come through the cave's own Forward, which reports its
  // section search.
  EXPECT_TRUE(log.Contains("Message:.\\kvxCameraToCaveScreenWarp, 197: "));
  EXPECT_GT(camera->GetWidth(), 100);
  camera->Release();
  kvx::Data2D<unsigned char, 1> *screen = warp->VisualizeAgreement2(310, 410);
  EXPECT_EQ(screen->GetHeight(), 410);
  screen->Release();
}

TEST(CameraToCaveScreenWarp, Print)
{
  auto warp = FittedCave(false);
  EXPECT_STREQ(warp->GetClassName(), "CameraToCaveScreenWarp");
  std::ostringstream os;
  warp->PrintSelf(os, kvx::Indent());
  std::string const text = os.str();
  EXPECT_NE(text.find("SectionWarps: Not Null\n"), std::string::npos);
  EXPECT_NE(text.find("CameraSpaceEpsilon10\n"), std::string::npos);
  EXPECT_NE(text.find("XConstraints Not Null\n"), std::string::npos);
  EXPECT_NE(text.find("YConstraints Not Null\n"), std::string::npos);
  EXPECT_LT(text.find("CameraSpaceEpsilon"), text.find("XConstraints"));
}
