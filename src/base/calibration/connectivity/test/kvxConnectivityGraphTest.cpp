#include "kvxConnectivityGraph1xN.h"
#include "kvxConnectivityGraphMxN.h"

#include "kvxCameraCollectedInfo.h"
#include "kvxErrorHelper.h"
#include "kvxImageTestSupport.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxScreenRegion.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using kvx::ConnectivityGraphMxN;
using kvx::ErrorHelper;
using kvx::MakeNew;
using kvx::SmartPointer;

namespace
{
int Plain(int code)
{
  return ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
}

std::array<int, 4> Neighbours(ConnectivityGraphMxN const *graph, int p)
{
  if (!graph->GetAdjacentProjectorGraph() ||
      graph->GetAdjacentProjectorGraph()->GetNumElements() < unsigned(4 * p + 4))
  {
    return {-9, -9, -9, -9};
  }
  int const *a = graph->GetAdjacentProjectorGraph()->GetDataPointer() + 4 * p;
  return {a[0], a[1], a[2], a[3]};
}

SmartPointer<ConnectivityGraphMxN> GraphOn(int screenType)
{
  auto region = MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(screenType);
  auto graph = MakeNew<ConnectivityGraphMxN>();
  graph->SetScreenRegion(region.Get());
  return graph;
}

struct WallCase
{
  std::string settings;
  int projector;
  std::array<int, 4> neighbours;
  int layer;
};

TEST(ConnectivityGraphMxN, WallLayoutsNumberRowOrColumnMajorAndLayerByLayer)
{
  WallCase const cases[] = {
      // 3 x 2 row-major: projector 4 is column 1, row 1.
      {"NumMonitorPerRow = 3\nNumMonitorPerColumn = 2\n", 4, {3, 5, 1, -1}, 0},
      {"NumMonitorPerRow = 3\nNumMonitorPerColumn = 2\n", 0, {-1, 1, -1, 3}, 0},
      // Column-major: column 1, row 0 holds 2.
      {"NumMonitorPerRow = 3\nNumMonitorPerColumn = 2\nUseColumnMajorOrder = 1\n",
       2,
       {0, 4, -1, 3},
       0},
      // Two layers of 2 x 2: the second repeats the pattern offset by 4.
      {"NumLayer = 2\n", 5, {4, -1, -1, 7}, 1},
      {"NumLayer = 2\n", 1, {0, -1, -1, 3}, 0},
  };
  for (WallCase const &c : cases)
  {
    kvx::testing::ScratchInstallation install(c.settings);
    kvx::testing::LogCapture log;
    for (int type : {int(kvx::ScreenRegion::Flat), int(kvx::ScreenRegion::Dome)})
    {
      auto graph = GraphOn(type);
      ASSERT_EQ(graph->FormAdjacencyArray(), 0) << c.settings;
      EXPECT_EQ(Neighbours(graph.Get(), c.projector), c.neighbours) << c.settings;
      EXPECT_EQ((*graph->GetProjectorLayer())[c.projector], c.layer) << c.settings;
    }
  }
}

TEST(ConnectivityGraphMxN, SecondFormKeepsTheFirstResultUntilReset)
{
  kvx::testing::ScratchInstallation install("NumMonitorPerRow = 3\nNumMonitorPerColumn = 2\n");
  kvx::testing::LogCapture log;
  auto graph = GraphOn(kvx::ScreenRegion::Cylinder);
  ASSERT_EQ(graph->FormAdjacencyArray(), 0);
  EXPECT_TRUE(log.Contains("4: 3 5 1 -1 layer  0"));
  kvx::DataArray<int> *first = graph->GetAdjacentProjectorGraph();
  graph->GetScreenRegion()->SetScreenType(kvx::ScreenRegion::ArticulatedFlat);
  EXPECT_EQ(graph->FormAdjacencyArray(), 0);
  EXPECT_EQ(graph->GetAdjacentProjectorGraph(), first);
  graph->Reset();
  EXPECT_EQ(graph->GetAdjacentProjectorGraph(), nullptr);
  EXPECT_EQ(graph->FormAdjacencyArray(), kvx::KVX_UNABLE_TO_FORM_ADJACENCY_ARRAY);
  EXPECT_EQ(graph->GetAdjacentProjectorGraph(), nullptr);
}

kvx::CaveParameters Cave(int perWall, std::vector<int> walls)
{
  kvx::CaveParameters cave;
  cave.Width = cave.Height = cave.Depth = 3.0f;
  cave.WallAngleInDegreesOne = cave.WallAngleInDegreesTwo = 90.0f;
  cave.NumProjectorPerWall = perWall;
  bool *flags[6] = {&cave.left, &cave.right, &cave.top, &cave.bottom, &cave.back, &cave.front};
  for (int w : walls)
  {
    *flags[w] = true;
  }
  return cave;
}

TEST(ConnectivityGraphMxN, CaveWallsMeetWhereTheirBlocksTouchInTheCross)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  {
    // Left, right and front: 0 left, 1 right, 2 front.
    auto graph = GraphOn(kvx::ScreenRegion::Cave);
    graph->GetScreenRegion()->SetCaveInfo(Cave(1, {0, 1, 5}));
    ASSERT_EQ(graph->FormAdjacencyArray(), 0);
    EXPECT_EQ(Neighbours(graph.Get(), 0), (std::array<int, 4>{-1, 2, -1, -1}));
    EXPECT_EQ(Neighbours(graph.Get(), 2), (std::array<int, 4>{0, 1, -1, -1}));
    EXPECT_EQ(Neighbours(graph.Get(), 1), (std::array<int, 4>{2, -1, -1, -1}));
  }
  {
    // Four per wall, front and top: the top block's lower row meets the
    // front block's upper row. Top is numbered 0-3, front 4-7.
    auto graph = GraphOn(kvx::ScreenRegion::Cave);
    graph->GetScreenRegion()->SetCaveInfo(Cave(4, {2, 5}));
    ASSERT_EQ(graph->FormAdjacencyArray(), 0);
    EXPECT_EQ(graph->GetNumMonitorPerRow(), 2);
    EXPECT_EQ(Neighbours(graph.Get(), 2), (std::array<int, 4>{-1, 3, 0, 4}));
    EXPECT_EQ(Neighbours(graph.Get(), 4), (std::array<int, 4>{-1, 5, 2, 6}));
  }
}

TEST(ConnectivityGraphMxN, CaveAndScreenTypeFailuresLeaveNoArray)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  struct
  {
    kvx::CaveParameters cave;
    int code;
    char const *text;
  } const cases[] = {
      {kvx::CaveParameters(), kvx::KVX_UNABLE_TO_FORM_ADJACENCY_ARRAY,
       "before the information was collected"},
      {Cave(2, {0}), kvx::KVX_UNKNOWN_NUMBER_OF_PROJECTORS_PER_CAVE_WALL, nullptr},
  };
  for (auto const &c : cases)
  {
    auto graph = GraphOn(kvx::ScreenRegion::Cave);
    graph->GetScreenRegion()->SetCaveInfo(c.cave);
    log.Clear();
    EXPECT_EQ(Plain(graph->FormAdjacencyArray()), c.code);
    EXPECT_EQ(graph->GetAdjacentProjectorGraph(), nullptr);
    if (c.text)
    {
      EXPECT_TRUE(log.Contains(c.text));
    }
  }
  for (int type : {int(kvx::ScreenRegion::ArticulatedFlat), 8, 9})
  {
    EXPECT_EQ(GraphOn(type)->FormAdjacencyArray(), kvx::KVX_UNABLE_TO_FORM_ADJACENCY_ARRAY);
  }
}

TEST(ConnectivityGraphMxN, ColumnMajorCaveIsNotImplemented)
{
  kvx::testing::ScratchInstallation install("UseColumnMajorOrder = 1\n");
  kvx::testing::LogCapture log;
  auto graph = GraphOn(kvx::ScreenRegion::Cave);
  graph->GetScreenRegion()->SetCaveInfo(Cave(1, {5}));
  EXPECT_EQ(Plain(graph->FormAdjacencyArray()), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_TRUE(log.Contains("Column major ordering not implemented for cave screens"));
}

struct FileCase
{
  std::string settings;
  std::string numbers;
  int code;
  char const *text;
};

TEST(ConnectivityGraphMxN, AdjacencyFileIsReadForOneRowOfOneLayer)
{
  std::string const twelve = "12\n-1 1 -1 -1\n0 2 -1 -1\n1 -1 -1 -1\n";
  std::string const row = "ReadProjectorAdjacencyArray = 1\nNumMonitorPerRow = 3\n";
  FileCase const cases[] = {
      {row + "NumMonitorPerColumn = 1\n", twelve, 0, "Success"},
      {row + "NumMonitorPerColumn = 1\n", "10\n-1 1 -1 -1 0 2 -1 -1 1 -1\n",
       kvx::KVX_FILE_NOT_FORMATTED_PROPERLY,
       "ProjectorAdjacencyArray has 10 elements which is not a multiple of the number of "
       "projectors 3."},
      {row + "NumMonitorPerColumn = 1\n", "6\n1 2 3 4 5 6\n", kvx::KVX_FILE_NOT_FORMATTED_PROPERLY,
       "must have 4 slots per projector"},
      {row + "NumMonitorPerColumn = 2\n", twelve, kvx::KVX_INVALID_PARAMETERS,
       "Expected NumMonitorPerColumn to be 1"},
  };
  for (FileCase const &c : cases)
  {
    kvx::testing::ScratchInstallation install(c.settings);
    kvx::testing::WriteFile(std::string(kvx::DirectoryInitializer::GetConfigDirectoryName()) +
                                "ProjectorAdjacencyArray",
                            c.numbers);
    kvx::testing::LogCapture log;
    auto graph = GraphOn(kvx::ScreenRegion::Flat);
    EXPECT_EQ(Plain(graph->FormAdjacencyArray()), c.code) << c.numbers;
    EXPECT_TRUE(log.Contains(c.text)) << log.Text();
    if (c.code == 0)
    {
      EXPECT_EQ(Neighbours(graph.Get(), 1), (std::array<int, 4>{0, 2, -1, -1}));
      EXPECT_EQ(graph->GetProjectorLayer()->GetNumElements(), 3u);
      EXPECT_EQ((*graph->GetProjectorLayer())[2], 0);
      EXPECT_EQ(graph->GetNumDisplay(), 3);
    }
    else
    {
      EXPECT_EQ(graph->GetAdjacentProjectorGraph(), nullptr);
    }
  }
}

TEST(ConnectivityGraphMxN, LayeredAdjacencyFileFailsOnEveryCall)
{
  kvx::testing::ScratchInstallation install("ReadProjectorAdjacencyArray = 1\nNumMonitorPerRow = "
                                            "1\nNumMonitorPerColumn = 1\nNumLayer = 2\n");
  kvx::testing::WriteFile(std::string(kvx::DirectoryInitializer::GetConfigDirectoryName()) +
                              "ProjectorAdjacencyArray",
                          "8\n-1 -1 -1 -1 -1 -1 -1 -1\n");
  kvx::testing::LogCapture log;
  auto graph = GraphOn(kvx::ScreenRegion::Flat);
  for (int call = 0; call < 2; ++call)
  {
    EXPECT_EQ(Plain(graph->FormAdjacencyArray()), kvx::KVX_INVALID_PARAMETERS) << call;
    EXPECT_EQ(graph->GetAdjacentProjectorGraph(), nullptr);
    EXPECT_EQ(graph->GetProjectorLayer(), nullptr);
  }
  EXPECT_EQ(log.CountContaining("Expected NumLayer to be 1 when reading ProjectorAdjacencyArray."),
            2);
}

TEST(ConnectivityGraphMxN, MissingAdjacencyFileReturnsTheReadersCode)
{
  kvx::testing::ScratchInstallation install(
      "ReadProjectorAdjacencyArray = 1\nNumMonitorPerRow = 2\nNumMonitorPerColumn = 1\n");
  kvx::testing::LogCapture log;
  auto graph = GraphOn(kvx::ScreenRegion::Flat);
  EXPECT_NE(graph->FormAdjacencyArray(), 0);
  EXPECT_EQ(graph->GetAdjacentProjectorGraph(), nullptr);
}

// A calibration object that holds a bright region for the given cameras.
SmartPointer<kvx::ProjectorCalibrationBase> SeenBy(int cameras, std::vector<int> seen,
                                                   kvx::Rectangle range)
{
  auto calibration = MakeNew<kvx::ProjectorCalibrationBase>();
  auto info = MakeNew<kvx::DataArray<kvx::CameraCollectedInfo>>();
  info->SetNumElements(static_cast<unsigned>(cameras));
  info->Allocate();
  for (int c : seen)
  {
    auto bright = MakeNew<kvx::RunLengthEncodedImage<unsigned char>>();
    (*info)[c].SetCompressedBrightImage(bright.Get());
  }
  calibration->SetCameraDeterminedInfo(info.Get());
  calibration->SetInputSpaceRange(range);
  return calibration;
}

TEST(ConnectivityGraph, SlotTablesFollowTheBrightRegions)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  SmartPointer<kvx::ProjectorCalibrationBase> held[3] = {
      SeenBy(3, {0}, kvx::Rectangle(0, 0, 99, 99)),
      SeenBy(3, {0, 2}, kvx::Rectangle(100, 0, 199, 99)),
      SeenBy(3, {2}, kvx::Rectangle(200, 0, 299, 99))};
  kvx::ProjectorCalibrationBase *calibrations[3] = {held[0].Get(), held[1].Get(), held[2].Get()};

  auto mxn = MakeNew<ConnectivityGraphMxN>();
  auto row = MakeNew<kvx::ConnectivityGraph1xN>();
  mxn->SetAllProjectorCalibration(3, calibrations);
  row->SetAllProjectorCalibration(3, calibrations);
  mxn->SetNumCamera(3);
  row->SetNumCamera(3);
  mxn->Initialize();
  row->Initialize();
  EXPECT_EQ(log.CountContaining("This is a bug if projectors are out of order"), 2);

  for (int const *counts : {mxn->GetNumProjectorCameraSees(), row->GetNumProjectorCameraSees()})
  {
    EXPECT_EQ(std::vector<int>(counts, counts + 3), (std::vector<int>{2, 0, 2}));
  }
  int const *first = mxn->GetFirstProjectorSlotCameraSees();
  EXPECT_EQ(std::vector<int>(first, first + 3), (std::vector<int>{0, -1, 1}));
  EXPECT_TRUE(mxn->CanCameraSeeBothSlots(0, 0, 1));
  EXPECT_FALSE(mxn->CanCameraSeeBothSlots(0, 1, 2));
  EXPECT_FALSE(mxn->DoesCameraSeeProjectorSlot(1, 1));
  EXPECT_EQ(mxn->SlotIdToProjectorId(2), 2);
  EXPECT_EQ(mxn->FindProjectorSlot(kvx::Vector2(150, 50)), 1);
  EXPECT_EQ(mxn->FindProjectorSlot(kvx::Vector2(350, 50)), -1);
  EXPECT_EQ(held[0]->GetReferenceCount(), 3);
  // The wall graph's reset keeps the slots; the base one gives them up.
  mxn->Reset();
  EXPECT_EQ(held[0]->GetReferenceCount(), 3);
  EXPECT_EQ(mxn->GetNumProjectorCameraSees(), nullptr);
  mxn->ConnectivityGraph::Reset();
  EXPECT_EQ(held[0]->GetReferenceCount(), 2);
  EXPECT_EQ(mxn->WhichCamerasSeeThisProjectorSlot(0), nullptr);

  std::ostringstream os;
  row->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("NumDisplay: 3"), std::string::npos);
  EXPECT_NE(os.str().find("NumCamera: 3"), std::string::npos);
}
} // namespace
