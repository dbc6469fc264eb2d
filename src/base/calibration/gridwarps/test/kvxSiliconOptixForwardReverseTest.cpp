#include "kvxCreateSiliconOptixWhiteHorseWarping.h"

#include "kvxDirectoryInitializer.h"
#include "kvxImageTestSupport.h"
#include "kvxRectilinearGrid.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using kvx::CreateSiliconOptixWhiteHorseWarping;

namespace
{
// A 5 x 5 grid over 1000 x 800 and the image of its nodes under `map`.
void WriteGrid(std::string const &file, int direction,
               std::function<kvx::Vector2(float, float)> const &map)
{
  auto grid = kvx::MakeNew<kvx::RectilinearGrid>();
  grid->SetNumx(5);
  grid->SetNumy(5);
  grid->SetOffsetx(0);
  grid->SetOffsety(0);
  grid->SetSpacex(250);
  grid->SetSpacey(200);
  auto points = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  points->SetNumElements(25);
  ASSERT_EQ(points->Allocate(), 0);
  for (int j = 0; j < 5; ++j)
  {
    for (int i = 0; i < 5; ++i)
    {
      (*points)[size_t(j * 5 + i)] = map(grid->GetPointx(i), grid->GetPointy(j));
    }
  }
  ASSERT_EQ(CreateSiliconOptixWhiteHorseWarping::WriteWarpingFile(file.c_str(), direction, *grid,
                                                                  *points, 1000, 800, 1000, 800),
            0);
}
} // namespace

TEST(CreateSiliconOptixWhiteHorseWarping, ForwardSamplesComeBackThroughTheReverseGrid)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  EXPECT_EQ(CreateSiliconOptixWhiteHorseWarping::TestForwardReverse(), 1);

  // Forward halves and shifts; reverse undoes it: every sample lands on the
  // reverse grid and comes back (the files keep the writers' half-pixel
  // shift, so the exact round trip is checked in memory below).
  std::string const temp = kvx::DirectoryInitializer::GetTempDirectoryName();
  WriteGrid(temp + "siliconoptix-forward0.txt", 0,
            [](float x, float y) { return kvx::Vector2(0.5f * x + 100, 0.5f * y + 50); });
  WriteGrid(temp + "siliconoptix-reverse0.txt", 1,
            [](float x, float y) { return kvx::Vector2(2 * (x - 100), 2 * (y - 50)); });
  ASSERT_EQ(CreateSiliconOptixWhiteHorseWarping::TestForwardReverse(), 0);
  EXPECT_EQ(log.CountContaining("Texture Input: "), 25);
  EXPECT_EQ(log.CountContaining("Texture For/Res: "), 25);
  EXPECT_TRUE(log.Contains("Texture Input: 250 200"));
  EXPECT_FALSE(log.Contains(" outside"));

  auto grid = kvx::MakeNew<kvx::RectilinearGrid>();
  grid->SetNumx(2);
  grid->SetNumy(1);
  grid->SetOffsetx(500);
  grid->SetOffsety(400);
  grid->SetSpacex(1000);
  auto samples = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  samples->SetNumElements(2);
  ASSERT_EQ(samples->Allocate(), 0);
  (*samples)[0] = kvx::Vector2(350, 250); // from (500, 400)
  (*samples)[1] = kvx::Vector2(2000, 0);  // off the reverse grid
  auto reverseGrid = kvx::MakeNew<kvx::RectilinearGrid>();
  reverseGrid->SetNumx(5);
  reverseGrid->SetNumy(5);
  reverseGrid->SetOffsetx(0);
  reverseGrid->SetOffsety(0);
  reverseGrid->SetSpacex(250);
  reverseGrid->SetSpacey(200);
  auto reverse = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  reverse->SetNumElements(25);
  ASSERT_EQ(reverse->Allocate(), 0);
  for (int k = 0; k < 25; ++k)
  {
    (*reverse)[size_t(k)] = kvx::Vector2(2 * (250.0f * (k % 5) - 100), 2 * (200.0f * (k / 5) - 50));
  }
  float const worst =
      CreateSiliconOptixWhiteHorseWarping::DoComparison(*grid, *samples, *reverseGrid, *reverse);
  EXPECT_NEAR(worst, 0.0f, 1e-3f);
  EXPECT_TRUE(log.Contains("Texture For/Res: 350 250 500 400"));
  EXPECT_TRUE(log.Contains("Texture For/Res: 2000 0 outside"));
}
