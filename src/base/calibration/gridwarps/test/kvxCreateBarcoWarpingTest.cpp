#include "kvxCreateBarcoWarping.h"

#include "kvxErrorHelper.h"
#include "kvxGridWarpTestInputs.h"
#include "kvxImageTestSupport.h"
#include "kvxRectilinearGrid.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using kvx::CreateBarcoWarping;

namespace
{
// Projector p fills monitor p of width x height with the unit texture.
kvx::SmartPointer<CreateBarcoWarping> Writer(int projectors, int width, int height)
{
  auto writer = kvx::MakeNew<CreateBarcoWarping>();
  kvx::testing::FillInputs(*writer, kvx::testing::UnitSquareMesh(3), projectors, float(width),
                           float(height), float(width));
  writer->SetDisplay(kvx::testing::SideBySide(projectors, width, height));
  writer->SetDisplaySignalResolutionAndOverlap(width, height, 0, 0);
  return writer;
}

// The values of the warp file's lines, by block.
std::vector<std::vector<int>> Block(std::vector<std::string> const &lines, size_t first)
{
  std::vector<std::vector<int>> rows;
  for (size_t i = first; i < first + 17 && i < lines.size(); ++i)
  {
    std::istringstream in(lines[i]);
    std::vector<int> row;
    for (int v = 0; in >> v;)
    {
      row.push_back(v);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(CreateBarcoWarping, DeltasAreRescaledOnlyForAnotherMonitorSize)
{
  struct
  {
    int width, height, delta;
  } const cases[] = {
      // The node lies half a pixel before the pixel centre it maps to.
      {1400, 1050, 16},
      // 1400 / 1024 = 1050 / 768 about the pixel centres: 0.68 pixel.
      {1024, 768, 22},
  };
  for (auto const &c : cases)
  {
    kvx::testing::ScratchInstallation install;
    ASSERT_EQ(Writer(1, c.width, c.height)->Update(), 0) << c.width;
    auto const lines = kvx::testing::FileLines(kvx::testing::CalibrationFile("Barco-forward0.txt"));
    ASSERT_EQ(lines.size(), 2u + 2u * 18u) << c.width;
    EXPECT_EQ(lines[0], "# Barco warp file.");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "# x deltas");
    EXPECT_EQ(lines[20], "# y deltas");
    for (size_t first : {3u, 21u})
    {
      auto const rows = Block(lines, first);
      ASSERT_EQ(rows.size(), 17u);
      for (auto const &row : rows)
      {
        EXPECT_EQ(row, std::vector<int>(17, c.delta)) << c.width << " line " << first;
      }
    }
    EXPECT_EQ(lines[3].substr(0, 4), " " + std::to_string(c.delta) + " ");
    EXPECT_TRUE(std::filesystem::exists(kvx::testing::CalibrationFile("Barco-forward0.bmp")));
    auto const mask = kvx::testing::ReadPicture(kvx::testing::CalibrationFile("BarcoBlend0.bmp"));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->GetWidth(), 1400);
    EXPECT_EQ(mask->GetHeight(), 1050);
  }
}

TEST(CreateBarcoWarping, DeltasAreThirtySecondsLimitedToSixteenBits)
{
  struct
  {
    float position, node;
    int delta;
  } const cases[] = {{100.0f, 100.0f, 0},      {102.5f, 100.0f, 80},     {-0.5f, -0.5f, 0},
                     {1124.0f, 100.0f, 32767}, {-2000.0f, 0.0f, -32768}, {0.0f, 0.015f, 0},
                     {0.0f, 0.016f, -1}};
  for (auto const &c : cases)
  {
    EXPECT_EQ(CreateBarcoWarping::Delta(c.position, c.node), c.delta) << c.position;
  }
}

TEST(CreateBarcoWarping, MeshGroupNumbersTheWarpFilesButNotTheMasks)
{
  kvx::testing::ScratchInstallation install;
  auto writer = Writer(3, 1400, 1050);
  writer->SetMeshGroupNumber(0);
  ASSERT_EQ(writer->Update(), 0);
  for (char const *name : {"Barco-forward0.txt", "Barco-forward3.txt", "Barco-forward6.txt",
                           "BarcoBlend0.bmp", "BarcoBlend1.bmp", "BarcoBlend2.bmp", "white.bmp"})
  {
    EXPECT_TRUE(std::filesystem::exists(kvx::testing::CalibrationFile(name))) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(kvx::testing::CalibrationFile("Barco-forward1.txt")));
}

TEST(CreateBarcoWarping, GraphicsCardOverlapOffsetsTheSourceGrid)
{
  kvx::testing::ScratchInstallation install("UseGraphicsCardOverlap = 1\n");
  auto writer = Writer(2, 1024, 768);
  auto graph = kvx::MakeNew<kvx::testing::WallGraph>();
  graph->SetWall(2, 1);
  writer->SetConnectivityGraph(graph);
  writer->SetDisplaySignalResolutionAndOverlap(1024, 768, 100, 0);
  int x = -1, y = -1;
  writer->GetTextureOffset(1, x, y);
  EXPECT_EQ(x, 924);
  EXPECT_EQ(y, 0);
  auto grid = kvx::SmartPointer<kvx::RectilinearGrid>::Take(
      CreateBarcoWarping::CreateRectilinearGrid(x, y, 17, 17, 1024, 768));
  EXPECT_EQ(grid->GetOffsetx(), 923.5f);
  EXPECT_EQ(grid->GetSpacex(), 64.0f);
  graph->SetWall(2, 2, 1);
  writer->GetTextureOffset(3, x, y);
  EXPECT_EQ(x, 924);
  EXPECT_EQ(y, 768);
  writer->GetTextureOffset(1, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 768);
  graph->SetWall(2, 1);
  EXPECT_EQ(writer->Update(), 0);
}

TEST(CreateBarcoWarping, UnsupportedMethodAndUnwritableFilesAreReported)
{
  {
    kvx::testing::ScratchInstallation install("BarcoExtrapolationMethod = 3\n");
    kvx::testing::LogCapture log;
    EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(Writer(2, 1400, 1050)->Update()),
              149);
    EXPECT_FALSE(std::filesystem::exists(kvx::testing::CalibrationFile("Barco-forward0.txt")));
  }
  for (int method : {1, 2})
  {
    kvx::testing::ScratchInstallation install(
        "BarcoExtrapolationMethod = " + std::to_string(method) + "\n");
    EXPECT_EQ(Writer(1, 1400, 1050)->Update(), 0) << method;
  }
  kvx::testing::ScratchInstallation install;
  std::filesystem::create_directories(kvx::testing::CalibrationFile("Barco-forward0.txt"));
  kvx::testing::LogCapture log;
  EXPECT_EQ(Writer(2, 1400, 1050)->Update(), 3);
  EXPECT_FALSE(std::filesystem::exists(kvx::testing::CalibrationFile("Barco-forward1.txt")));
  EXPECT_FALSE(std::filesystem::exists(kvx::testing::CalibrationFile("BarcoBlend0.bmp")));
}
} // namespace
