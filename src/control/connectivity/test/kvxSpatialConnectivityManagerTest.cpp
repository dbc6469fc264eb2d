#include "kvxSpatialConnectivityManager.h"

#include "kvxClassInitializer.h"
#include "kvxDataArray.h"
#include "kvxErrorHelper.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace kvx
{
namespace
{
namespace fs = std::filesystem;

// The neighbours of a projector as neighbour -> direction.
using Neighbors = std::map<int, int>;

Neighbors InputSpace(SpatialConnectivity const *c, int p)
{
  Neighbors out;
  DataArray<SpatialNeighbor> const *list = c->GetProjectorInputSpaceNeighbors(p);
  for (int i = 0; list && i < static_cast<int>(list->GetNumElements()); ++i)
  {
    SpatialNeighbor const &n = list->GetDataPointer()[i];
    if (n.Neighbor >= 0)
    {
      out[n.Neighbor] = n.Direction;
    }
  }
  return out;
}

Neighbors CameraSpace(SpatialConnectivity const *c, int p, int camera)
{
  Neighbors out;
  DataArray<SpatialNeighbor> const *list = c->GetCameraSpaceNeighbors(p, camera);
  for (int i = 0; list && i < static_cast<int>(list->GetNumElements()); ++i)
  {
    SpatialNeighbor const &n = list->GetDataPointer()[i];
    if (n.Neighbor >= 0)
    {
      out[n.Neighbor] = n.Direction;
    }
  }
  return out;
}

// A scratch installation whose calibration directory holds the file, and
// the settings of the case.
class SpatialConnectivityManagerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char const *old = std::getenv("KVX_TEMP_DIR");
    m_HadTemp = old != nullptr;
    m_OldTemp = old ? old : "";
    setenv("KVX_TEMP_DIR", m_Dir.File("temp/").c_str(), 1);
    fs::create_directories(m_Dir.File("bin"));
    fs::create_directories(m_Dir.File("HKT"));
    ClassInitializer::InitializeFromDirectory(m_Dir.File("bin/").c_str());
  }
  void TearDown() override
  {
    m_Settings.reset();
    if (m_HadTemp)
    {
      setenv("KVX_TEMP_DIR", m_OldTemp.c_str(), 1);
    }
    else
    {
      unsetenv("KVX_TEMP_DIR");
    }
    testing::LogCapture quiet;
    ClassInitializer::ReInitialize("");
    ClassInitializer::Initialize(nullptr);
  }

  void Settings(std::string const &lines)
  {
    m_Settings.reset();
    m_Settings = std::make_unique<testing::ScopedSettings>(lines);
  }

  SmartPointer<SpatialConnectivityManager> Manager(int screenType, int projectors)
  {
    auto manager = MakeNew<SpatialConnectivityManager>();
    m_Region->SetScreenType(screenType);
    manager->SetScreenRegion(m_Region.Get());
    manager->SetNumberOfProjectors(projectors);
    return manager;
  }

  void SetCave(bool left, bool front, int perWall, float height = 8.0f)
  {
    CaveParameters cave;
    cave.Height = height;
    cave.Width = cave.Depth = 10.0f;
    cave.WallAngleInDegreesOne = cave.WallAngleInDegreesTwo = 90.0f;
    cave.left = left;
    cave.front = front;
    cave.NumProjectorPerWall = perWall;
    m_Region->SetCaveInfo(cave);
  }

  testing::ScratchDir m_Dir;
  bool m_HadTemp = false;
  std::string m_OldTemp;
  std::unique_ptr<testing::ScopedSettings> m_Settings;
  SmartPointer<ScreenRegion> m_Region = MakeNew<ScreenRegion>();
  testing::LogCapture m_Log;
};

TEST_F(SpatialConnectivityManagerTest, FlatDefaultIsATwoByTwoWall)
{
  auto manager = Manager(ScreenRegion::Flat, 4);
  ASSERT_EQ(manager->CreateDefaultConnectivityIfNecessary(), 0);
  SpatialConnectivity const *c = manager->GetCurrentConnectivity();
  ASSERT_TRUE(c && c->IsInitialized());
  EXPECT_NE(c, manager->GetDefaultConnectivity());
  EXPECT_TRUE(c->IsGlobalMxN());
  EXPECT_EQ(c->GetNumMonitorPerRow(), 2);
  EXPECT_EQ(InputSpace(c, 0), (Neighbors{{1, 1}, {2, 8}}));
  EXPECT_EQ(InputSpace(c, 3), (Neighbors{{2, 2}, {1, 4}}));
  EXPECT_EQ(CameraSpace(c, 3, 0), (Neighbors{{2, 2}, {1, 4}}));
  // Made once: a second call keeps it.
  EXPECT_EQ(manager->CreateDefaultConnectivityIfNecessary(), 0);
  EXPECT_EQ(manager->GetCurrentConnectivity(), c);
}

TEST_F(SpatialConnectivityManagerTest, MissingProjectorsHaveNoNeighbours)
{
  auto manager = Manager(ScreenRegion::Cylinder, 3);
  ASSERT_EQ(manager->CreateDefaultConnectivityIfNecessary(), 0);
  SpatialConnectivity const *c = manager->GetCurrentConnectivity();
  EXPECT_EQ(InputSpace(c, 1), (Neighbors{{0, 2}}));
  EXPECT_EQ(InputSpace(c, 2), (Neighbors{{0, 4}}));
}

TEST_F(SpatialConnectivityManagerTest, LayersFollowEachOtherAndStayApart)
{
  Settings("NumLayer = 2\n");
  auto manager = Manager(ScreenRegion::Flat, 8);
  ASSERT_EQ(manager->CreateDefaultConnectivityIfNecessary(), 0);
  SpatialConnectivity const *c = manager->GetCurrentConnectivity();
  EXPECT_EQ(InputSpace(c, 4), (Neighbors{{5, 1}, {6, 8}}));
  EXPECT_EQ(InputSpace(c, 7), (Neighbors{{6, 2}, {5, 4}}));
  for (int p = 0; p < 8; ++p)
  {
    EXPECT_EQ(c->GetLayerForProjector(p, -1), p / 4) << p;
    for (auto const &n : InputSpace(c, p))
    {
      EXPECT_EQ(n.first / 4, p / 4) << p << " -> " << n.first;
    }
  }
}

TEST_F(SpatialConnectivityManagerTest, CaveWallsJoinAlongTheirEdges)
{
  SetCave(false, true, 4);
  auto front = Manager(ScreenRegion::Cave, 4);
  ASSERT_EQ(front->CreateDefaultConnectivityIfNecessary(), 0);
  SpatialConnectivity const *c = front->GetCurrentConnectivity();
  EXPECT_EQ(c->GetNumProjector(), 4);
  EXPECT_EQ(InputSpace(c, 0), (Neighbors{{1, 1}, {2, 8}}));
  EXPECT_EQ(InputSpace(c, 3), (Neighbors{{2, 2}, {1, 4}}));

  SetCave(true, true, 1);
  auto two = Manager(ScreenRegion::Cave, 2);
  ASSERT_EQ(two->CreateDefaultConnectivityIfNecessary(), 0);
  c = two->GetCurrentConnectivity();
  EXPECT_EQ(InputSpace(c, 0), (Neighbors{{1, 1}}));
  EXPECT_EQ(InputSpace(c, 1), (Neighbors{{0, 2}}));
}

TEST_F(SpatialConnectivityManagerTest, DefaultsThatCannotBeMade)
{
  struct Case
  {
    char const *Name;
    int ScreenType;
    int PerWall;
    float Height;
    char const *Settings;
    int Code;
    char const *Text;
  } const cases[] = {
      {"six per wall", ScreenRegion::Cave, 6, 8.0f, "", 96, nullptr},
      {"unset cave", ScreenRegion::Cave, 4, KVX_CAVE_UNKNOWN, "", 180,
       "Failed to create default connectivity for Cave screen. It seems the cave information has "
       "not been collected yet. Perhaps you would like to calibrate first? "},
      {"column-major cave", ScreenRegion::Cave, 4, 8.0f, "UseColumnMajorOrder = 1\n", 50,
       "Column major ordering not implemented for cave screens"},
      {"articulated", ScreenRegion::ArticulatedFlat, 4, 8.0f, "", 180,
       "Unable to create default connectivity, unknown screen type"},
      {"control points", ScreenRegion::ControlPointDefined, 4, 8.0f, "", 180,
       "Unable to create default connectivity, unknown screen type"},
      {"swept arc", ScreenRegion::CustomSweptArc, 4, 8.0f, "", 180,
       "Unable to create default connectivity, unknown screen type"},
      {"quayward", ScreenRegion::QuaywardAWT, 4, 8.0f, "", 180,
       "Unable to create default connectivity, unknown screen type"},
  };
  for (Case const &c : cases)
  {
    Settings(c.Settings);
    SetCave(false, true, c.PerWall, c.Height);
    auto manager = Manager(c.ScreenType, 4);
    m_Log.Clear();
    int const code = manager->CreateDefaultConnectivityIfNecessary();
    EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(code, c.Code)) << c.Name << ": " << code;
    if (c.Text)
    {
      EXPECT_TRUE(ErrorHelper::DoesErrorHaveCustomMessage(code)) << c.Name;
      EXPECT_STREQ(ErrorHelper::GetErrorMessage(code), c.Text) << c.Name;
    }
    bool const logged = m_Log.Contains("Fialed to create default SpatialConnectivity!, error (");
    // An unknown screen type returns before making anything.
    EXPECT_EQ(logged, c.ScreenType == ScreenRegion::Cave) << c.Name;
    // A failed default still leaves a (empty) current connectivity.
    EXPECT_EQ(manager->GetCurrentConnectivity() != nullptr, logged) << c.Name;
    EXPECT_FALSE(manager->GetCurrentConnectivity() &&
                 manager->GetCurrentConnectivity()->IsInitialized())
        << c.Name;
  }
}

TEST_F(SpatialConnectivityManagerTest, NoScreenRegion)
{
  auto manager = MakeNew<SpatialConnectivityManager>();
  manager->SetNumberOfProjectors(4);
  int const code = manager->CreateDefaultConnectivityIfNecessary();
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(code, 180));
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(code),
               "Failed to create default connectivity, ScreenRegion was not set.");
}

TEST_F(SpatialConnectivityManagerTest, FileRoundTripsAndANewManagerStartsFromIt)
{
  auto manager = Manager(ScreenRegion::Flat, 4);
  ASSERT_EQ(manager->CreateDefaultConnectivityIfNecessary(), 0);
  ASSERT_EQ(manager->WriteConnectivity(), 0);
  std::string const file = SpatialConnectivityManager::GetConnectivityFileName();
  EXPECT_EQ(file, std::string(DirectoryInitializer::GetCalibrationDirectoryName()) +
                      "SpatialConnectivity");
  EXPECT_EQ(testing::ReadFile(file).rfind("{ SpatialConnectivity ", 0), 0u);

  auto again = MakeNew<SpatialConnectivityManager>();
  EXPECT_EQ(again->GetNumberOfProjectors(), 4);
  ASSERT_TRUE(again->GetCurrentConnectivity());
  EXPECT_EQ(InputSpace(again->GetCurrentConnectivity(), 3), (Neighbors{{2, 2}, {1, 4}}));
  EXPECT_EQ(again->ReadConnectivity(), 0);
  // The same number keeps them; another drops both, and a new default follows.
  again->SetNumberOfProjectors(4);
  EXPECT_NE(again->GetDefaultConnectivity(), nullptr);
  again->SetNumberOfProjectors(2);
  EXPECT_EQ(again->GetDefaultConnectivity(), nullptr);
  EXPECT_EQ(again->GetCurrentConnectivity(), nullptr);
  again->SetScreenRegion(m_Region.Get());
  ASSERT_EQ(again->CreateDefaultConnectivityIfNecessary(), 0);
  EXPECT_EQ(again->GetCurrentConnectivity()->GetNumProjector(), 2);
}

TEST_F(SpatialConnectivityManagerTest, MissingFileAndMissingConnectivity)
{
  auto manager = MakeNew<SpatialConnectivityManager>();
  EXPECT_EQ(manager->GetNumberOfProjectors(), -1);
  int const read = manager->ReadConnectivity();
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(read, 25));
  EXPECT_EQ(std::string(ErrorHelper::GetErrorMessage(read)),
            "Failed to open file '" + SpatialConnectivityManager::GetConnectivityFileName() +
                "' to read in SpatialConnectivity");
  auto empty = MakeNew<SpatialConnectivityManager>();
  int const write = empty->WriteConnectivity();
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(write, 176));
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(write),
               "Failed to write connectivity, object was null");
}

TEST_F(SpatialConnectivityManagerTest, FailedFormingKeepsTheCurrentConnectivity)
{
  struct Case
  {
    int ScreenType;
    int Sectors;
  } const cases[] = {{ScreenRegion::Flat, 1}, {ScreenRegion::Cave, 4}};
  for (Case const &c : cases)
  {
    auto manager = Manager(ScreenRegion::Flat, 4);
    ASSERT_EQ(manager->CreateDefaultConnectivityIfNecessary(), 0);
    SpatialConnectivity const *before = manager->GetCurrentConnectivity();
    m_Region->SetScreenType(c.ScreenType);
    // Nothing measured: the forming fails and its code comes back.
    auto geometry = MakeNew<GeometryCalibrationManager>();
    int const code = manager->FormFromGeometry(geometry.Get());
    EXPECT_NE(code, 0);
    EXPECT_EQ(manager->GetCurrentConnectivity(), before);
    EXPECT_EQ(manager->GetNumSectorPerLayer(), c.Sectors);
  }
}

TEST_F(SpatialConnectivityManagerTest, OptionsAndTheirRanges)
{
  Settings("NumLayer = 0\nNumSectorPerLayer = 5000\nAreProjectorsInMxNGrid = 0\n"
           "UseLocalRectilinearConnectivity = 1\n");
  auto manager = MakeNew<SpatialConnectivityManager>();
  EXPECT_EQ(manager->GetNumLayer(), 1);
  EXPECT_EQ(manager->GetNumSectorPerLayer(), 1000);
  EXPECT_FALSE(manager->GetUseGlobalMxNConnectivity());
  EXPECT_FALSE(manager->GetUseLocalRectilinearConnectivity());
  EXPECT_STREQ(manager->GetClassName(), "SpatialConnectivityManager");
}
} // namespace
} // namespace kvx
