#include "kvxCreateDatatonMeshMxN.h"

#include "kvxDatatonHandOff.h"
#include "kvxErrorHelper.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
namespace fs = std::filesystem;

class Probe : public CreateDatatonMeshMxN
{
public:
  kvxNewMacro(Probe);
  using CreateDatatonMeshMxN::CalculateBorders;
  using CreateDatatonMeshMxN::Initialize;
  // What Update does before the borders.
  int Prepare()
  {
    int const err = Initialize();
    return err ? err : GetProjectorDisplayResolution(m_DisplayWidth, m_DisplayHeight);
  }
};

int Code(int err)
{
  return ErrorHelper::GetErrorWithoutCustomMessageFlag(err);
}

// A wall of `columns` x `rows` 1920 x 1080 displays; display (c, r) shows
// texture x from 0.45 c over 0.55 (three columns: 0.3 c over 0.4) and y from
// 0.45 r over 0.55.
template <class W> SmartPointer<W> Wall(int columns, int rows, int displays = -1)
{
  auto writer = MakeNew<W>();
  auto mesh = testing::UnitSquareMesh(21);
  int const N = displays < 0 ? columns * rows : displays;
  testing::FillInputs(*writer, mesh, N);
  for (int k = 0; k < N; ++k)
  {
    float const step = columns == 3 ? 0.3f : 0.45f;
    float const width = columns == 3 ? 0.4f : 0.55f;
    float const x0 = step * float(k % columns);
    float const y0 = 0.45f * float(k / columns);
    float const left = 1920.0f * float(k % columns);
    float const top = 1080.0f * float(k / columns);
    auto xy = writer->GetInputSpaceCorrespondences(k);
    for (int p = 0; p < mesh->GetNumPoints(); ++p)
    {
      Vector2 const &t = mesh->GetPoint(p);
      (*xy)[unsigned(p)] = Vector2(left + (t.Getx() - x0) / width * 1920.0f,
                                   top + (t.Gety() - y0) / 0.55f * 1080.0f);
    }
    auto negator = writer->GetTriangleNegator(k);
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
    {
      int v[3];
      mesh->GetTriangleVerticiesInArray(t, v);
      bool inside = true;
      for (int i : v)
      {
        Vector2 const &p = mesh->GetPoint(i);
        inside = inside && p.Getx() > x0 - 1e-4f && p.Getx() < x0 + width + 1e-4f &&
                 p.Gety() > y0 - 1e-4f && p.Gety() < y0 + 0.5501f;
      }
      (*negator)[unsigned(t)] = inside ? 0 : 1;
    }
    auto data = MakeNew<ProjectorCalibrationData>();
    data->SetInputSpaceRange(Rectangle(left, top, left + 1920.0f, top + 1080.0f));
    writer->SetProjectorCalibrationData(k, data);
  }
  auto display = MakeNew<testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(rows);
  int across = 0, down = 0;
  for (int r = 0; r < rows; ++r)
  {
    display->AddClusterMonitor(0, 1080 * r, 1920 * columns, 1080 * (r + 1), across, down);
  }
  writer->SetDisplay(display);
  std::vector<char const *> names(static_cast<std::size_t>(N), "wall");
  writer->SetDNSNames(const_cast<char **>(names.data()), N);
  return writer;
}

TEST(CreateDatatonMeshMxN, DisplaysFormRowsAndColumns)
{
  using W = CreateDatatonMeshMxN;
  EXPECT_EQ(W::Rows(6, 3), (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}));
  EXPECT_EQ(W::Columns(6, 3), (std::vector<std::vector<int>>{{0, 3}, {1, 4}, {2, 5}}));
  // Display 4 lies in column 1 and row 1.
  EXPECT_EQ(W::Columns(6, 3)[1][1], 4);
  EXPECT_EQ(W::Rows(6, 3)[1][1], 4);
  EXPECT_EQ(W::Rows(5, 3), (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4}}));
  EXPECT_EQ(W::Rows(3, 1), (std::vector<std::vector<int>>{{0}, {1}, {2}}));
}

TEST(CreateDatatonMeshMxN, AShortSecondRowIsNotForcedToTheEnd)
{
  testing::ScratchInstallation install("NumMonitorPerRow = 3\nDatatonContentResolutionWidth = 5000\n"
                                       "DatatonContentOverlapX = 100\n"
                                       "DatatonContentResolutionHeight = 2000\n"
                                       "DatatonContentOverlapY = 100\n");
  testing::LogCapture log;
  auto probe = Wall<Probe>(3, 2, 5);
  ASSERT_EQ(probe->Prepare(), 0);
  std::vector<Vector2> spans;
  // Five displays, three a row: R is 1, and the row {3, 4}, which ends at
  // 0.7, is not forced to end at 1.
  ASSERT_EQ(probe->CalculateBorders({3, 4}, spans, CreateDatatonMeshMxN::AcrossARow), 0)
      << log.Text();
  EXPECT_FALSE(log.Contains("MinMax Borders do not end at 1.0f maximum."));
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_LT(spans[1].Gety(), 0.99f);
  ASSERT_EQ(probe->CalculateBorders({0, 1, 2}, spans, CreateDatatonMeshMxN::AcrossARow), 0);
  EXPECT_FLOAT_EQ(spans[2].Gety(), 1.0f);
}

TEST(CreateDatatonMeshMxN, MonitorsPerRowMustFitTheDisplays)
{
  struct Case
  {
    std::string settings;
    std::string text;
  };
  for (Case const &c :
       {Case{"", "number of monitors per row"}, Case{"NumMonitorPerRow = 5\n", "number of monitors per row"},
        Case{"NumMonitorPerRow = 2\n", "content width"},
        Case{"NumMonitorPerRow = 2\nDatatonContentResolutionWidth = 4000\nDatatonContentOverlapX = 100\n",
             "content height"}})
  {
    testing::ScratchInstallation install(c.settings);
    testing::LogCapture log;
    auto writer = Wall<CreateDatatonMeshMxN>(2, 2);
    EXPECT_EQ(Code(writer->Update()), KVX_DATATON_DID_NOT_SPECIFY_CONTENT_RES_OR_OVERLAPS)
        << c.settings;
    EXPECT_TRUE(log.Contains(c.text)) << c.settings;
  }
  // One monitor a row: the content across is not looked at.
  testing::ScratchInstallation install("NumMonitorPerRow = 1\nDatatonContentResolutionHeight = 2000\n"
                                       "DatatonContentOverlapY = 100\n");
  auto probe = Wall<Probe>(1, 2);
  EXPECT_EQ(probe->Initialize(), 0);
}

TEST(CreateDatatonMeshMxN, AWallIsHandedOverWithEachDisplaysRectangle)
{
  testing::ScratchInstallation install("NumMonitorPerRow = 2\n");
  testing::LogCapture log;
  std::string const show = install.Binary() + "../show.wxp";
  testing::WriteFile(show, "old");
  DatatonInfo info;
  info.setSrcFile(std::wstring(show.begin(), show.end()));
  info.ScreenWidth = 4000;
  info.ScreenHeight = 2000;
  info.DisplayOverlapX = 100;
  info.DisplayOverlapY = 100;
  auto writer = Wall<CreateDatatonMeshMxN>(2, 2);
  writer->SetDatatonInfo(info);
  std::string const script = install.Binary() + "QuorvaneDatatonInterface";
  testing::WriteFile(script, "#!/bin/sh\ncp \"$1\" \"$2\" && : > \"" +
                                 DatatonHandOff::SuccessMarker() + "\"\n");
  fs::permissions(script, fs::perms::owner_all);
  int const err = writer->Update();
  writer->SetDatatonInfo(DatatonInfo());
  ASSERT_EQ(err, 0) << log.Text();
  EXPECT_EQ(testing::ReadFile(show + "~1"), "old");
  // Display 3's share starts at (1920 - o) / T both ways; its first node
  // lies that far into its own picture.
  std::ifstream in(DatatonHandOff::MeshFileName(3));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
  {
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 5445u);
  float const r = 100.0f / 4000.0f;
  float const ox = 1920.0f * r * 2.0f / (r + 1.0f);
  float const start = (1920.0f - ox) / float(int(3840.0f - ox));
  EXPECT_NEAR(std::stod(lines[11]), (start - 0.45) / 0.55, 2e-3);
}
} // namespace
} // namespace kvx
