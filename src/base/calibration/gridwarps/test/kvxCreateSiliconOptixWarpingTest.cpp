#include "kvxCreateSiliconOptixWarping.h"
#include "kvxCreateSanyoWarping.h"
#include "kvxCreateSiliconOptixWhiteHorseWarping.h"
#include "kvxCreateSiliconOptixWhiteHorseWarping2.h"

#include "kvxErrorHelper.h"
#include "kvxGridWarpTestInputs.h"
#include "kvxImageTestSupport.h"
#include "kvxRectilinearGrid.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using kvx::testing::BinaryFile;
using kvx::testing::FileLines;

// Projector p lights monitor p and covers a strip of the unit screen.
template <class TWriter> kvx::SmartPointer<TWriter> Sampled(int projectors)
{
  auto writer = kvx::MakeNew<TWriter>();
  kvx::testing::FillInputs(*writer, kvx::testing::UnitSquareMesh(3), projectors);
  for (int p = 0; p < projectors; ++p)
  {
    writer->SetProjectorCalibrationData(p, kvx::testing::StripCalibration(p));
  }
  writer->SetDisplay(kvx::testing::SideBySide(projectors));
  writer->SetScreenRegion(kvx::testing::FlatRegion());
  writer->SetScreenSpaceRec(kvx::Rectangle(0, 0, 1, 1));
  return writer;
}

std::string Section(char const *direction, int n, char const *extension,
                    char const *name = "SiliconOptix")
{
  return BinaryFile(std::string("../HKT/") + name + "-" + direction + std::to_string(n) +
                    extension);
}

int Code(int err)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(err);
}

TEST(CreateSiliconOptixWarping, WhiteHorseWritesBothWaysTheOtherOnlyReverse)
{
  kvx::testing::ScratchInstallation install;
  ASSERT_EQ(Sampled<kvx::CreateSiliconOptixWhiteHorseWarping>(2)->Update(), 0);
  for (int n : {0, 1})
  {
    for (char const *direction : {"forward", "reverse"})
    {
      EXPECT_TRUE(std::filesystem::exists(Section(direction, n, ".bmp"))) << direction << n;
      auto const lines = FileLines(Section(direction, n, ".txt"));
      ASSERT_EQ(lines.size(), 11u + 825u) << direction << n;
      EXPECT_EQ(lines[0], direction[0] == 'f' ? "0" : "1");
      EXPECT_EQ(lines[1], "25");
      EXPECT_EQ(lines[2], "33");
    }
  }
  std::filesystem::remove_all(BinaryFile("../HKT"));
  std::filesystem::create_directories(BinaryFile("../HKT"));
  ASSERT_EQ(Sampled<kvx::CreateSiliconOptixWarping>(2)->Update(), 0);
  for (int n : {0, 1})
  {
    EXPECT_TRUE(std::filesystem::exists(Section("reverse", n, ".tif")));
    EXPECT_EQ(FileLines(Section("reverse", n, ".txt")).size(), 836u);
    EXPECT_FALSE(std::filesystem::exists(Section("forward", n, ".txt")));
  }
}

TEST(CreateSiliconOptixWarping, GridFileReadsBackWhatWasWritten)
{
  kvx::testing::ScratchInstallation install;
  auto grid = kvx::SmartPointer<kvx::RectilinearGrid>::Take(
      kvx::CreateSiliconOptixWarping::CreateRectilinearGrid(0, 0, 4, 3, 1023, 767));
  ASSERT_TRUE(grid);
  // Both spacings are integer quotients here.
  EXPECT_EQ(grid->GetSpacex(), 341.0f);
  EXPECT_EQ(grid->GetSpacey(), 383.0f);
  auto points = kvx::testing::Filled<kvx::Vector2>(12, kvx::Vector2());
  for (int k = 0; k < 12; ++k)
  {
    (*points)[k] = kvx::Vector2(0.1f * k + 1e-7f * k, -3.25f * k);
  }
  std::string const path = BinaryFile("grid.txt");
  using Files = kvx::CreateSiliconOptixWhiteHorseWarping;
  ASSERT_EQ(Files::WriteWarpingFile(path.c_str(), 1, *grid, *points, 1024, 768, 2000, 1000), 0);
  int direction = 0, iw = 0, ih = 0, ow = 0, oh = 0;
  auto read = kvx::MakeNew<kvx::RectilinearGrid>();
  auto back = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  ASSERT_EQ(Files::ReadWarpingFile(path.c_str(), direction, read, back, iw, ih, ow, oh), 0);
  EXPECT_EQ((std::vector<int>{direction, read->GetNumx(), read->GetNumy(), iw, ih, ow, oh}),
            (std::vector<int>{1, 4, 3, 1024, 768, 2000, 1000}));
  EXPECT_EQ(read->GetSpacex(), 341.0f);
  EXPECT_EQ(read->GetSpacey(), 384.0f);
  ASSERT_EQ(back->GetNumElements(), 12u);
  for (unsigned k = 0; k < 12; ++k)
  {
    EXPECT_EQ((*back)[k].Getx(), (*points)[k].Getx()) << k;
    EXPECT_EQ((*back)[k].Gety(), (*points)[k].Gety()) << k;
  }

  // Files the reader must refuse without dividing by zero or believing them.
  struct
  {
    char const *name;
    std::string text;
  } const bad[] = {
      {"one column", "1\n3\n1\n1024\n768\n1024\n768\n1\n1\n1\n1\n0 0\n0 0\n0 0\n"},
      {"one row", "1\n1\n3\n1024\n768\n1024\n768\n1\n1\n1\n1\n0 0\n0 0\n0 0\n"},
      {"huge", "1\n2000000000\n2000000000\n1024\n768\n1024\n768\n1\n1\n1\n1\n0 0\n"},
      {"short", "1\n2\n2\n1024\n768\n1024\n768\n1\n1\n1\n1\n0 0\n1 1\n2 2\n"},
      {"header", "1\n2\n"},
  };
  for (auto const &b : bad)
  {
    kvx::testing::WriteFile(path, b.text);
    kvx::testing::LogCapture log;
    EXPECT_EQ(Files::ReadWarpingFile(path.c_str(), direction, read, back, iw, ih, ow, oh), 1)
        << b.name;
    EXPECT_EQ(back->GetNumElements(), 12u) << b.name;
  }
  kvx::testing::LogCapture log;
  EXPECT_EQ(Files::ReadWarpingFile(BinaryFile("missing.txt").c_str(), direction, read, back, iw, ih,
                                   ow, oh),
            1);
  EXPECT_EQ(Files::WriteWarpingFile(BinaryFile("no/such/grid.txt").c_str(), 1, *grid, *points, 1024,
                                    768, 2000, 1000),
            3);
}

TEST(CreateSiliconOptixWarping, SettingsAreClampedAndSingleSamplesRefused)
{
  {
    kvx::testing::ScratchInstallation install("WhiteHorse_OutputSpaceNumx = 4000\n");
    auto writer = kvx::MakeNew<kvx::CreateSiliconOptixWhiteHorseWarping>();
    EXPECT_EQ(writer->GetOutputSpaceNumx(), 2048);
    EXPECT_EQ(writer->GetInputSpaceNumx(), 2048);
  }
  struct
  {
    char const *settings;
    char const *key;
    bool whiteHorse;
  } const cases[] = {{"SampleX = 1\n", "SampleX", false},
                     {"SampleY = 1\n", "SampleY", false},
                     {"WhiteHorse_SampleX = 1\n", "WhiteHorse_SampleX", true}};
  for (auto const &c : cases)
  {
    kvx::testing::ScratchInstallation install(c.settings);
    kvx::testing::LogCapture log;
    int const err = c.whiteHorse ? Sampled<kvx::CreateSiliconOptixWhiteHorseWarping>(1)->Update()
                                 : Sampled<kvx::CreateSiliconOptixWarping>(1)->Update();
    EXPECT_EQ(Code(err), 149) << c.settings;
    EXPECT_TRUE(log.Contains(c.key)) << c.settings;
    EXPECT_FALSE(std::filesystem::exists(Section("reverse", 0, ".txt"))) << c.settings;
  }
  {
    // The grid-based form refuses one row before any file too.
    kvx::testing::ScratchInstallation install("WhiteHorse_SampleY = 1\n");
    auto writer = kvx::MakeNew<kvx::CreateSiliconOptixWhiteHorseWarping2>();
    kvx::testing::FillInputs(*writer, kvx::testing::UnitSquareMesh(3), 1, 1024.0f, 768.0f);
    writer->SetDisplay(kvx::testing::SideBySide(1));
    writer->SetDisplaySignalResolutionAndOverlap(1024, 768, 0, 0);
    kvx::testing::LogCapture log;
    EXPECT_EQ(Code(writer->Update()), 149);
    EXPECT_TRUE(log.Contains("WhiteHorse_SampleY"));
    EXPECT_FALSE(std::filesystem::exists(BinaryFile("../HKT/SiliconOptix-reverse0.txt")));
  }
}

TEST(CreateSanyoWarping, WritesBothWaysInTenthsOfAPixel)
{
  kvx::testing::ScratchInstallation install("SampleX = 33\n");
  auto writer = Sampled<kvx::CreateSanyoWarping>(2);
  EXPECT_EQ(writer->GetSampleX(), 9);
  EXPECT_EQ(writer->GetInputSpaceNumx(), 1024);
  ASSERT_EQ(writer->Update(), 0);
  std::string const golden = kvx::testing::ReadFile(std::string(KVX_TEST_DATA_DIR) + "/Sanyo.spw");
  auto const header = golden.substr(0, golden.find("[Grid]\n") + 7);
  auto const footer = golden.substr(golden.find("\n[Blending2]") + 1);
  for (int n : {0, 1})
  {
    for (char const *direction : {"forward", "reverse"})
    {
      EXPECT_TRUE(std::filesystem::exists(Section(direction, n, ".bmp")));
      std::string const text =
          kvx::testing::ReadFile(Section(direction, n, ".spw", "SanyoProjector"));
      EXPECT_EQ(text.substr(0, header.size()), header);
      ASSERT_GE(text.size(), footer.size());
      EXPECT_EQ(text.substr(text.size() - footer.size()), footer);
      auto const lines = FileLines(Section(direction, n, ".spw", "SanyoProjector"));
      int points = 0;
      for (auto const &line : lines)
      {
        points += line.rfind("Point[", 0) == 0 ? 1 : 0;
      }
      EXPECT_EQ(points, 2 * 63) << direction << n;
    }
  }
  // The first point line, with the projector software's blank before its end.
  std::string const first = FileLines(Section("reverse", 0, ".spw", "SanyoProjector"))[67];
  EXPECT_EQ(first.rfind("Point[0][0].x=", 0), 0u) << first;
  EXPECT_EQ(first.back(), ' ');
  struct
  {
    float value;
    long long tenths;
  } const cases[] = {{512.04f, 5120}, {383.96f, 3840}, {-0.04f, 0}, {-0.06f, -1}, {0.05f, 1}};
  for (auto const &c : cases)
  {
    EXPECT_EQ(kvx::CreateSanyoWarping::Tenths(c.value), c.tenths) << c.value;
  }
}

TEST(CreateSiliconOptixWhiteHorseWarping2, WritesTheGridInBlendPixelsAboveTheCalibration)
{
  kvx::testing::ScratchInstallation install;
  auto writer = kvx::MakeNew<kvx::CreateSiliconOptixWhiteHorseWarping2>();
  kvx::testing::FillInputs(*writer, kvx::testing::UnitSquareMesh(3), 1, 1024.0f, 768.0f);
  writer->SetDisplay(kvx::testing::SideBySide(1));
  writer->SetDisplaySignalResolutionAndOverlap(1024, 768, 0, 0);
  EXPECT_EQ(writer->GetBlendWidth(), 1024);
  ASSERT_EQ(writer->Update(), 0);
  auto const lines = FileLines(BinaryFile("../HKT/SiliconOptix-reverse0.txt"));
  ASSERT_EQ(lines.size(), 11u + 825u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 11),
            (std::vector<std::string>{"1", "25", "33", "1024", "768", "1024", "768", "1", "1", "1",
                                      "1"}));
  EXPECT_TRUE(std::filesystem::exists(kvx::testing::CalibrationFile("SiliconOptix-reverse0.bmp")));
  EXPECT_TRUE(std::filesystem::exists(kvx::testing::CalibrationFile("SiliconOptix-blend0.bmp")));

  // The point (0.5, 0.5); a path without the folder is used as it is.
  auto grid = kvx::SmartPointer<kvx::RectilinearGrid>::Take(
      kvx::CreateGridBasedWarping::CreateRectilinearGrid(0, 0, 2, 2, 1, 1));
  auto points = kvx::testing::Filled<kvx::Vector2>(4, kvx::Vector2(0.5f, 0.5f));
  std::string const plain = BinaryFile("plain.txt");
  ASSERT_EQ(writer->WriteWarpingFile(plain.c_str(), 1, *grid, *points, 2, 2), 0);
  EXPECT_EQ(FileLines(plain)[11], "512.000000\t384.000000");
}
} // namespace
