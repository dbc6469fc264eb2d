#include "kvxCreatePixelOutputLocations.h"

#include "kvxErrorHelper.h"
#include "kvxGridWarpTestInputs.h"
#include "kvxImageTestSupport.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using kvx::CreatePixelOutputLocations;

namespace
{
kvx::SmartPointer<CreatePixelOutputLocations> Writer(int projectors)
{
  auto writer = kvx::MakeNew<CreatePixelOutputLocations>();
  kvx::testing::FillInputs(*writer, kvx::testing::UnitSquareMesh(3), projectors);
  for (int p = 0; p < projectors; ++p)
  {
    writer->SetProjectorCalibrationData(p, kvx::testing::StripCalibration(p));
  }
  writer->SetDisplay(kvx::testing::SideBySide(projectors));
  writer->SetCameraRec(kvx::Rectangle(0, 0, 1, 1));
  return writer;
}

struct Table
{
  std::vector<std::string> Comments;
  std::string Name;
  std::vector<float> Values;
  std::string Rest;
};

// Comment lines, an optional empty line, the block head and its floats.
Table Read(std::string const &name)
{
  std::string const bytes = kvx::testing::ReadFile(kvx::testing::CalibrationFile(name));
  Table table;
  size_t at = 0;
  auto line = [&]()
  {
    size_t const end = bytes.find('\n', at);
    std::string const l = bytes.substr(at, end - at);
    at = end == std::string::npos ? bytes.size() : end + 1;
    return l;
  };
  for (std::string l = line(); at < bytes.size(); l = line())
  {
    if (l.empty() || l[0] == '#')
    {
      table.Comments.push_back(l);
      continue;
    }
    table.Name = l;
    break;
  }
  size_t const count = std::stoul(line());
  table.Values.resize(2 * count);
  if (at + 8 * count <= bytes.size())
  {
    std::memcpy(table.Values.data(), bytes.data() + at, 8 * count);
    table.Rest = bytes.substr(at + 8 * count);
  }
  return table;
}

TEST(CreatePixelOutputLocations, EveryPixelOfTheMonitorIsTabulated)
{
  kvx::testing::ScratchInstallation install;
  ASSERT_EQ(Writer(1)->Update(), 0);
  Table const reverse = Read("PixelLocationsReverse");
  EXPECT_EQ(reverse.Comments.size(), 11u); // ten lines and the empty one
  EXPECT_EQ(reverse.Comments[0], "# The Mapping from Microdisplay pixels to screen");
  EXPECT_EQ(reverse.Name, "Correspondences : 786432");
  EXPECT_EQ(reverse.Rest, "\n");
  ASSERT_EQ(reverse.Values.size(), 2u * 786432u);
  // Pixel (0, 0) is the strip's corner (0, 0.1); pixel (512, 384) its middle.
  EXPECT_NEAR(reverse.Values[0], 0.0f, 1e-6f);
  EXPECT_NEAR(reverse.Values[1], 0.1f, 1e-6f);
  size_t const middle = 2 * (384 * 1024 + 512);
  EXPECT_NEAR(reverse.Values[middle], 0.3f, 1e-5f);
  EXPECT_NEAR(reverse.Values[middle + 1], 0.5f, 1e-5f);

  Table const forward = Read("PixelLocationsForward");
  EXPECT_EQ(forward.Comments.size(), 8u);
  EXPECT_EQ(forward.Comments[7], "# at (-0.5,-0.5) and (0.5,0.5).");
  EXPECT_EQ(forward.Name, "PixelCorrespodences : 786432");
  EXPECT_EQ(forward.Rest, "\n");
  ASSERT_EQ(forward.Values.size(), 2u * 786432u);
  // Grid point (307, 384) is screen (307 / 1023, 384 / 767): the strip maps
  // 0.6 of the screen's width onto 1024 pixels and 0.8 of its height onto 768.
  size_t const at = 2 * (384 * 1024 + 307);
  EXPECT_NEAR(forward.Values[at], 307.0 / 1023.0 / 0.6 * 1024.0, 0.01);
  EXPECT_NEAR(forward.Values[at + 1], (384.0 / 767.0 - 0.1) / 0.4 * 384.0, 0.01);
  // Screen (0, 0) lies outside the strip: unset.
  EXPECT_EQ(forward.Values[0], -5.0f);
}

TEST(CreatePixelOutputLocations, TheLastProjectorsTablesStay)
{
  kvx::testing::ScratchInstallation install;
  ASSERT_EQ(Writer(2)->Update(), 0);
  Table const reverse = Read("PixelLocationsReverse");
  // Projector 1's pixel (1024, 0) is its strip's corner (0.4, 0.1).
  EXPECT_NEAR(reverse.Values[0], 0.4f, 1e-6f);
  EXPECT_NEAR(reverse.Values[1], 0.1f, 1e-6f);
}

TEST(CreatePixelOutputLocations, FailuresAreReported)
{
  kvx::testing::ScratchInstallation install;
  {
    auto writer = Writer(1);
    writer->SetCameraRec(kvx::Rectangle(-43, -43, -43, -43));
    kvx::testing::LogCapture log;
    EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(writer->Update()), 149);
    EXPECT_FALSE(std::filesystem::exists(kvx::testing::CalibrationFile("PixelLocationsForward")));
  }
  std::filesystem::create_directories(kvx::testing::CalibrationFile("PixelLocationsForward"));
  kvx::testing::LogCapture log;
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(Writer(1)->Update()), 23);
  EXPECT_FALSE(std::filesystem::exists(kvx::testing::CalibrationFile("PixelLocationsReverse")));
}
} // namespace
