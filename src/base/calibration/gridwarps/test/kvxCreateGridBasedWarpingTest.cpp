#include "kvxCreateGridBasedWarping.h"

#include "kvxGridWarpBlendMasks.h"
#include "kvxGridWarpTestInputs.h"
#include "kvxImageTestSupport.h"
#include "kvxRectilinearGrid.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using kvx::CreateGridBasedWarping;

namespace
{
// Projector p fills monitor p (1024 x 768, side by side) with the unit
// texture, or `width` pixels of it from its left edge.
kvx::SmartPointer<CreateGridBasedWarping> Writer(int projectors, float width = 1024.0f,
                                                 float step = 1024.0f)
{
  auto writer = kvx::MakeNew<CreateGridBasedWarping>();
  kvx::testing::FillInputs(*writer, kvx::testing::UnitSquareMesh(3), projectors, width, 768.0f,
                           step);
  writer->SetDisplay(kvx::testing::SideBySide(projectors));
  writer->SetDisplaySignalResolutionAndOverlap(1024, 768, 0, 0);
  return writer;
}

// The four numbers of a map line.
std::vector<double> Numbers(std::string const &line)
{
  std::vector<double> out(4, 0.0);
  EXPECT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &out[0], &out[1], &out[2], &out[3]), 4)
      << line;
  return out;
}

TEST(CreateGridBasedWarping, ThreeProjectorsWriteMapsPicturesAndMasks)
{
  kvx::testing::ScratchInstallation install;
  auto writer = Writer(3);
  ASSERT_EQ(writer->Update(), 0);
  using kvx::testing::CalibrationFile;
  for (int i = 0; i < 3; ++i)
  {
    std::string const n = std::to_string(i);
    EXPECT_TRUE(std::filesystem::exists(CalibrationFile("GridBasedWarp-reverse" + n + ".bmp")));
    auto const lines =
        kvx::testing::FileLines(CalibrationFile("GridBasedWarp-reverse" + n + ".txt"));
    ASSERT_EQ(lines.size(), 289u);
    EXPECT_EQ(lines.front().rfind("0.000000,0.000000,", 0), 0u) << lines.front();
    EXPECT_EQ(lines.back().rfind("1.000000,1.000000,", 0), 0u) << lines.back();
    // The middle node shows the texture point whose pixel centre lies there.
    auto const middle = Numbers(lines[8 * 17 + 8]);
    EXPECT_DOUBLE_EQ(middle[0], 0.5);
    EXPECT_NEAR(middle[2], 0.5 - 0.5 / 1024, 2e-6);
    EXPECT_NEAR(middle[3], 0.5 - 0.5 / 768, 2e-6);
    // Every node was filled, the uncovered first one too.
    for (auto const &line : lines)
    {
      EXPECT_EQ(line.find("-5.000000"), std::string::npos) << line;
    }
    auto const mask =
        kvx::testing::ReadPicture(CalibrationFile("GridBasedWarp-blend" + n + ".bmp"));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->GetWidth(), 1024);
    EXPECT_EQ(mask->GetHeight(), 768);
    // 255 x the projector's alpha, 0.5 + 0.1 i.
    EXPECT_EQ(mask->GetPixel(512, 384)[0], static_cast<int>(255 * (0.5 + 0.1 * i) + 0.5));
  }
  auto const white = kvx::testing::ReadPicture(CalibrationFile("white.bmp"));
  ASSERT_TRUE(white);
  EXPECT_EQ(white->GetWidth(), 1024);
  EXPECT_EQ(white->GetPixel(0, 0)[0], 255);
}

TEST(CreateGridBasedWarping, MeshGroupNumbersTheMapsButNotTheMasks)
{
  kvx::testing::ScratchInstallation install;
  auto writer = Writer(3);
  writer->SetMeshGroupNumber(1);
  ASSERT_EQ(writer->Update(), 0);
  using kvx::testing::CalibrationFile;
  for (char const *name : {"GridBasedWarp-reverse1.txt", "GridBasedWarp-reverse4.txt",
                           "GridBasedWarp-reverse7.txt", "GridBasedWarp-blend2.bmp"})
  {
    EXPECT_TRUE(std::filesystem::exists(CalibrationFile(name))) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(CalibrationFile("GridBasedWarp-reverse2.txt")));
  EXPECT_FALSE(std::filesystem::exists(CalibrationFile("GridBasedWarp-blend7.bmp")));
}

TEST(CreateGridBasedWarping, MasksGrowFivePixelsPastTheCoveredPart)
{
  kvx::testing::ScratchInstallation install;
  // The projector covers its monitor's first 900 columns only.
  auto writer = Writer(1, 900.0f);
  ASSERT_EQ(writer->Update(), 0);
  auto const mask =
      kvx::testing::ReadPicture(kvx::testing::CalibrationFile("GridBasedWarp-blend0.bmp"));
  ASSERT_TRUE(mask);
  int last = -1;
  for (int x = 0; x < 1024; ++x)
  {
    if (mask->GetPixel(x, 384)[0] != 0)
    {
      last = x;
    }
  }
  // Rendered up to the last pixel centre inside x <= 899.5, then 5 rings.
  EXPECT_EQ(last, 899 + 5);
  EXPECT_EQ(mask->GetPixel(904, 384)[0], 128);
}

TEST(CreateGridBasedWarping, DilationCopiesTheLastNeighbourInRowOrder)
{
  auto image = kvx::MakeNew<kvx::Data2D<unsigned char, 1>>();
  image->SetWidth(5);
  image->SetHeight(3);
  ASSERT_EQ(image->Allocate(), 0);
  image->Zero();
  *image->GetPixel(1, 1) = 100;
  *image->GetPixel(3, 1) = 200;
  auto grown = kvx::SmartPointer<kvx::Data2D<unsigned char, 1>>::Take(
      kvx::GridWarpBlendMasks::Dilate(*image));
  ASSERT_TRUE(grown);
  std::vector<int> const expected = {100, 100, 200, 200, 200, //
                                     100, 100, 200, 200, 200, //
                                     100, 100, 200, 200, 200};
  for (int k = 0; k < 15; ++k)
  {
    EXPECT_EQ(grown->GetDataPointer()[k], expected[static_cast<size_t>(k)]) << k;
  }
  EXPECT_EQ(*image->GetPixel(2, 1), 0); // the input stays
}

TEST(CreateGridBasedWarping, FullWindowAwayFromTheOriginIsMovedThere)
{
  kvx::testing::ScratchInstallation install;
  auto writer = kvx::MakeNew<CreateGridBasedWarping>();
  kvx::testing::FillInputs(*writer, kvx::testing::UnitSquareMesh(3), 1, 1024.0f, 768.0f);
  // Positions on a monitor that begins at x = 1024.
  for (unsigned k = 0; k < writer->GetInputSpaceCorrespondences(0)->GetNumElements(); ++k)
  {
    kvx::Vector2 &p = (*writer->GetInputSpaceCorrespondences(0))[k];
    p = kvx::Vector2(p.Getx() + 1024.0f, p.Gety());
  }
  writer->SetDisplay(kvx::testing::SideBySide(1, 1024, 768, 1024));
  writer->SetDisplaySignalResolutionAndOverlap(1024, 768, 0, 0);
  ASSERT_EQ(writer->Update(), 0);
  auto const mask =
      kvx::testing::ReadPicture(kvx::testing::CalibrationFile("GridBasedWarp-blend0.bmp"));
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->GetPixel(512, 384)[0], 128);
  EXPECT_EQ(mask->GetPixel(1, 1)[0], 128);
}

TEST(CreateGridBasedWarping, FailuresAreReportedBeforeLaterFiles)
{
  kvx::testing::ScratchInstallation install;
  using kvx::testing::CalibrationFile;
  {
    // A grid that no triangle reaches cannot be filled by method 0.
    auto writer = Writer(1, 1024.0f);
    for (unsigned k = 0; k < writer->GetInputSpaceCorrespondences(0)->GetNumElements(); ++k)
    {
      (*writer->GetInputSpaceCorrespondences(0))[k] += kvx::Vector2(5000.0f, 0.0f);
    }
    kvx::testing::LogCapture log;
    EXPECT_EQ(writer->Update() & 0x7fff, 196);
    EXPECT_FALSE(std::filesystem::exists(CalibrationFile("GridBasedWarp-reverse0.txt")));
  }
  {
    auto writer = Writer(2);
    writer->SetSamples(1, 17);
    kvx::testing::LogCapture log;
    EXPECT_EQ(writer->Update() & 0x7fff, 149);
    EXPECT_TRUE(log.Contains("samples x is 1"));
  }
  {
    // A map that cannot be written stops the run at that projector.
    std::filesystem::create_directories(CalibrationFile("GridBasedWarp-reverse1.txt"));
    auto writer = Writer(3);
    kvx::testing::LogCapture log;
    EXPECT_EQ(writer->Update(), 3);
    EXPECT_TRUE(std::filesystem::exists(CalibrationFile("GridBasedWarp-reverse0.txt")));
    EXPECT_FALSE(std::filesystem::exists(CalibrationFile("GridBasedWarp-reverse2.txt")));
    EXPECT_FALSE(std::filesystem::exists(CalibrationFile("GridBasedWarp-blend0.bmp")));
  }
}

TEST(CreateGridBasedWarping, SmoothingMethodsFillEveryNode)
{
  for (int method : {1, 2})
  {
    kvx::testing::ScratchInstallation install(
        "GridExtrapolationMethod = " + std::to_string(method) + "\n");
    auto writer = Writer(1, 900.0f);
    ASSERT_EQ(writer->Update(), 0) << method;
    auto const lines =
        kvx::testing::FileLines(kvx::testing::CalibrationFile("GridBasedWarp-reverse0.txt"));
    ASSERT_EQ(lines.size(), 289u);
    for (auto const &line : lines)
    {
      EXPECT_EQ(line.find("-5.000000"), std::string::npos) << method << ": " << line;
    }
  }
}

TEST(CreateGridBasedWarping, GridSpacingCoversTheSize)
{
  auto grid = kvx::SmartPointer<kvx::RectilinearGrid>::Take(
      CreateGridBasedWarping::CreateRectilinearGrid(-0.5f, 2.0f, 17, 5, 1024.0f, 1.0f));
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->GetSpacex(), 64.0f);
  EXPECT_EQ(grid->GetSpacey(), 0.25f);
  EXPECT_EQ(grid->GetOffsetx(), -0.5f);
  EXPECT_FALSE(CreateGridBasedWarping::CreateRectilinearGrid(0, 0, 1, 5, 1, 1));
}
} // namespace
