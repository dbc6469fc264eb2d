#include "kvxCreateVYRKXSiliconOptixWarping.h"

#include "kvxCaveParameters.h"
#include "kvxErrorHelper.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxRegistry.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using kvx::CreateVYRKXSiliconOptixWarping;
using Writer = kvx::SmartPointer<CreateVYRKXSiliconOptixWarping>;

namespace
{
std::wstring Wide(std::string const &s)
{
  return std::wstring(s.begin(), s.end());
}

// The lines of a file, CR LF cut off (a line without CR fails the test).
std::vector<std::string> Lines(std::string const &path)
{
  std::string const text = kvx::testing::ReadFile(path);
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size())
  {
    auto const end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    EXPECT_FALSE(line.empty() || line.back() != '\r') << "line " << lines.size();
    if (!line.empty() && line.back() == '\r')
    {
      line.pop_back();
    }
    lines.push_back(line);
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// A curved map, as a projector lights a curved screen: output pixels of
// input pixel (x, y), bent by up to 0.1 of the content each way.
kvx::Vector2 CurvedOutput(double const &x, double const &y)
{
  double const pi = 3.14159265358979;
  double const s = (x + 0.5) / 1024.0;
  double const t = (y + 0.5) / 768.0;
  return kvx::Vector2(static_cast<float>(1024.0 * (s + 0.1 * std::sin(pi * s) * (0.5 + t))),
                      static_cast<float>(768.0 * (t - 0.08 * std::sin(pi * t) * (1.0 - s))));
}

// One projector whose 8-pixel input mesh carries the curved map.
kvx::SmartPointer<kvx::ProjectorCalibrationData> CurvedCalibration()
{
  int const nx = 130;
  int const ny = 98;
  auto mesh = kvx::MakeNew<kvx::RectilinearConnectivityTriangleMesh>();
  mesh->SetNumx(nx);
  mesh->SetNumy(ny);
  mesh->SetNumPoints(nx * ny);
  mesh->SetNumTriangles(2 * (nx - 1) * (ny - 1));
  EXPECT_EQ(mesh->Allocate(), 0);
  auto screen = kvx::testing::Filled<kvx::Vector2>(nx * ny, kvx::Vector2());
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      double const x = 8.0 * i - 4.0;
      double const y = 8.0 * j - 4.0;
      mesh->AddPoint(j * nx + i, float(x), float(y));
      kvx::Vector2 const out = CurvedOutput(x, y);
      (*screen)[static_cast<unsigned>(j * nx + i)] =
          kvx::Vector2(out.Getx() / 1024.0f, out.Gety() / 768.0f);
    }
  }
  mesh->FillInTriangles();
  auto data = kvx::MakeNew<kvx::ProjectorCalibrationData>();
  data->SetProjectorNum(0);
  data->SetInputSpaceMesh(mesh);
  data->AllocateCameraSpaceCorrespondences(1);
  data->SetCameraSpaceCorrespondences(0, screen);
  return data;
}

// The section's samples, read back.
std::vector<kvx::Vector2> Samples(std::vector<std::string> const &lines)
{
  std::vector<kvx::Vector2> samples;
  for (size_t k = 15; k < lines.size(); ++k)
  {
    std::istringstream in(lines[k]);
    float x = 0, y = 0;
    in >> x >> y;
    samples.emplace_back(x, y);
  }
  return samples;
}

class ResultFile : public ::testing::Test
{
protected:
  ResultFile() { setenv("KVX_REGISTRY_DIR", m_Registry.Path().c_str(), 1); }
  ~ResultFile() override { unsetenv("KVX_REGISTRY_DIR"); }

  Writer MakeWriter(int projectors = 2)
  {
    auto writer = kvx::MakeNew<CreateVYRKXSiliconOptixWarping>();
    m_Mesh = kvx::testing::UnitSquareMesh(3);
    kvx::testing::FillInputs(*writer, m_Mesh, projectors);
    for (int p = 0; p < projectors; ++p)
    {
      writer->SetProjectorCalibrationData(p, kvx::testing::StripCalibration(p));
    }
    auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
    display->InitializeForAddingMonitors(1);
    int across = 0, down = 0;
    display->AddClusterMonitor(0, 0, 1024 * projectors, 768, across, down);
    writer->SetDisplay(display);
    m_Region = kvx::testing::FlatRegion();
    writer->SetScreenRegion(m_Region);
    writer->SetScreenSpaceRec(kvx::Rectangle(0, 0, 1, 1));
    writer->SetOutputFileName(Wide(File()));
    return writer;
  }
  std::string File() const { return m_Out.File("StackingData.vrx"); }

  kvx::testing::ScratchDir m_Registry;
  kvx::testing::ScratchDir m_Out;
  kvx::SmartPointer<kvx::TriangleMesh> m_Mesh;
  kvx::SmartPointer<kvx::ScreenRegion> m_Region;
};

TEST_F(ResultFile, DefaultSectionsMatchTheGoldenFile)
{
  kvx::testing::ScratchInstallation install;
  auto writer = MakeWriter();
  ASSERT_EQ(writer->Update(), 0);
  std::vector<std::string> const lines = Lines(File());
  ASSERT_EQ(lines.size(), 3u + 2u * (12u + 825u));
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 15),
            (std::vector<std::string>{"[Tandemtrim Data File]", "[MasterProjector]", "0",
                                      "[Projector1]", "1", "33", "25", "1024", "768", "1024", "768",
                                      "1", "1", "1", "1"}));
  EXPECT_EQ(lines[3 + 837], "[Projector2]");
  EXPECT_EQ(kvx::testing::ReadFile(File()),
            kvx::testing::ReadFile(std::string(KVX_TEST_DATA_DIR) + "/TwoProjectors.vrx"));
  EXPECT_FALSE(std::filesystem::exists(File() + ".part"));
}

TEST_F(ResultFile, RegistrySizesWinOverTheSettings)
{
  kvx::testing::ScratchInstallation install(
      "InputSpaceNumx = 1280\nInputSpaceNumy = 800\nOutputSpaceNumx = 2000\n");
  {
    auto writer = MakeWriter();
    EXPECT_EQ(writer->GetInputSpaceNumx(), 1280);
    EXPECT_EQ(writer->GetOutputSpaceNumx(), 2000);
    EXPECT_EQ(writer->GetOutputSpaceNumy(), 768);
  }
  using kvx::platform::Hive;
  using kvx::platform::Registry;
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, CreateVYRKXSiliconOptixWarping::FrontEndKey,
                                   "ResolutionX", 1920));
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, CreateVYRKXSiliconOptixWarping::FrontEndKey,
                                   "ResolutionY", 1080));
  auto writer = MakeWriter();
  EXPECT_EQ((std::vector<int>{writer->GetInputSpaceNumx(), writer->GetInputSpaceNumy(),
                              writer->GetOutputSpaceNumx(), writer->GetOutputSpaceNumy()}),
            (std::vector<int>{1920, 1080, 1920, 1080}));
  ASSERT_EQ(writer->Update(), 0);
  std::vector<std::string> const lines = Lines(File());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.begin() + 11),
            (std::vector<std::string>{"1920", "1080", "1920", "1080"}));

  // A value that is no 4-byte number is left out with a warning.
  ASSERT_TRUE(Registry::WriteString(Hive::CurrentUser, CreateVYRKXSiliconOptixWarping::FrontEndKey,
                                    "ResolutionX", "1920"));
  kvx::testing::LogCapture log;
  auto other = MakeWriter();
  EXPECT_EQ(other->GetInputSpaceNumx(), 1280);
  EXPECT_EQ(other->GetInputSpaceNumy(), 1080);
  EXPECT_TRUE(log.Contains("WARNING:"));
  EXPECT_TRUE(log.Contains("ResolutionX"));
}

TEST_F(ResultFile, MasterLineNamesTheMatchedProjectorOnlyForBoundaryTypeOne)
{
  kvx::testing::ScratchInstallation install;
  struct
  {
    int boundary;
    int match;
    char const *line;
  } const cases[] = {{1, 2, "3"}, {1, 0, "1"}, {0, 2, "0"}, {2, 2, "0"}};
  for (auto const &c : cases)
  {
    auto writer = MakeWriter();
    m_Region->SetProjectorToWhichWeShouldMatch(c.match);
    writer->SetImageBoundary(c.boundary);
    ASSERT_EQ(writer->Update(), 0);
    EXPECT_EQ(Lines(File())[2], c.line) << c.boundary << " " << c.match;
  }
}

TEST_F(ResultFile, GridSpacingsAndConfiguredSampling)
{
  auto grid = kvx::SmartPointer<kvx::RectilinearGrid>::Take(
      CreateVYRKXSiliconOptixWarping::CreateRectilinearGrid(10, 20, 33, 25, 1280, 800));
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->GetSpacex(), 40.0f);
  EXPECT_FLOAT_EQ(grid->GetSpacey(), 800.0f / 24.0f);
  EXPECT_EQ(grid->GetOffsetx(), 9.5f);
  EXPECT_EQ(grid->GetOffsety(), 19.5f);
  // The integer x spacing drops the remainder.
  grid = kvx::SmartPointer<kvx::RectilinearGrid>::Take(
      CreateVYRKXSiliconOptixWarping::CreateRectilinearGrid(0, 0, 3, 3, 1023, 767));
  EXPECT_EQ(grid->GetSpacex(), 511.0f);
  EXPECT_EQ(grid->GetSpacey(), 383.5f);
  EXPECT_EQ(CreateVYRKXSiliconOptixWarping::CreateRectilinearGrid(0, 0, 1, 25, 1280, 800), nullptr);
  EXPECT_EQ(CreateVYRKXSiliconOptixWarping::CreateRectilinearGrid(0, 0, 33, 1, 1280, 800), nullptr);

  kvx::testing::ScratchInstallation install("SampleX = 5\nSampleY = 4\n");
  auto writer = MakeWriter();
  ASSERT_EQ(writer->Update(), 0);
  std::vector<std::string> const lines = Lines(File());
  ASSERT_EQ(lines.size(), 3u + 2u * (12u + 20u));
  EXPECT_EQ(lines[5], "5");
  EXPECT_EQ(lines[6], "4");
  EXPECT_EQ(lines[3 + 32], "[Projector2]");
  // Node (4, 3) of projector 1 is its input pixel (1023.5, 767.5): the strip's
  // lower right corner, (0.6, 0.9) on the screen.
  std::istringstream last(lines.back());
  float x = 0, y = 0;
  last >> x >> y;
  EXPECT_NEAR(x, 1024.0f, 0.5f);
  EXPECT_NEAR(y, 0.9f * 768.0f, 0.5f);
  EXPECT_NE(lines.back().find('\t'), std::string::npos);
}

TEST_F(ResultFile, FailuresKeepThePreviousFile)
{
  {
    kvx::testing::ScratchInstallation install;
    ASSERT_EQ(MakeWriter()->Update(), 0);
  }
  std::string const first = kvx::testing::ReadFile(File());
  {
    // A second run replaces the file rather than appending to it.
    kvx::testing::ScratchInstallation install("SampleX = 3\nSampleY = 3\n");
    ASSERT_EQ(MakeWriter()->Update(), 0);
    EXPECT_EQ(Lines(File()).size(), 3u + 2u * (12u + 9u));
  }
  std::string const second = kvx::testing::ReadFile(File());
  // 25 columns over 1024 pixels: the front end would lay them every
  // 42.67 pixels where the grid steps by 42.
  for (char const *settings : {"SampleX = 1\n", "SampleY = 0\n", "SampleX = 25\n"})
  {
    kvx::testing::ScratchInstallation install(settings);
    kvx::testing::LogCapture log;
    int const err = MakeWriter()->Update();
    EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(err), 149) << settings;
    EXPECT_TRUE(log.Contains(settings[6] == 'X' ? "SampleX" : "SampleY"));
    EXPECT_EQ(kvx::testing::ReadFile(File()), second);
  }
  kvx::testing::ScratchInstallation install;
  auto writer = MakeWriter();
  writer->SetOutputFileName(Wide(m_Out.File("missing/StackingData.vrx")));
  kvx::testing::LogCapture log;
  EXPECT_EQ(writer->Update(), 3);
  EXPECT_NE(first, second);
}

TEST_F(ResultFile, PushedScreenSpaceSamplesTheMappedTextureMesh)
{
  // A curved screen, screen space pushed to input space: no processed
  // correspondences, and camera 0 saw neither projector (camera 1 did). The
  // sections come from the form-mapped texture mesh: each projector fills
  // its monitor with the whole content, so the output position of an input
  // pixel is its place in the monitor; projector 2 draws no triangle and
  // maps nothing.
  kvx::testing::ScratchInstallation install("PushScreenSpaceToInputSpace = 1\n");
  auto writer = kvx::MakeNew<CreateVYRKXSiliconOptixWarping>();
  m_Mesh = kvx::testing::UnitSquareMesh(5);
  kvx::testing::FillInputs(*writer, m_Mesh, 2, 1024.0f, 768.0f, 1024.0f);
  writer->SetTriangleNegator(
      1, kvx::testing::Filled<unsigned char>(m_Mesh->GetNumTriangles(), 1).Get());
  for (int p = 0; p < 2; ++p)
  {
    auto data = kvx::testing::StripCalibration(p);
    auto seen =
        kvx::SmartPointer<kvx::DataArray<kvx::Vector2>>(data->GetCameraSpaceCorrespondences(0));
    data->AllocateCameraSpaceCorrespondences(2);
    data->SetCameraSpaceCorrespondences(1, seen);
    ASSERT_EQ(data->GetDeprecatedCameraSpaceCorrespondences(), nullptr);
    writer->SetProjectorCalibrationData(p, data);
  }
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(1);
  int across = 0, down = 0;
  display->AddClusterMonitor(0, 0, 2048, 768, across, down);
  writer->SetDisplay(display);
  m_Region = kvx::testing::FlatRegion();
  m_Region->SetScreenType(kvx::ScreenRegion::EllipsoidBoundingBox);
  ASSERT_TRUE(m_Region->PushScreenSpaceToInputSpace());
  writer->SetScreenRegion(m_Region);
  // In screen units far from the content's: it must play no part.
  writer->SetScreenSpaceRec(kvx::Rectangle(-50, -50, 50, 50));
  writer->SetOutputFileName(Wide(File()));
  ASSERT_EQ(writer->Update(), 0);

  std::vector<std::string> const lines = Lines(File());
  ASSERT_EQ(lines.size(), 3u + 2u * (12u + 825u));
  for (int section = 0; section < 2; ++section)
  {
    size_t const first = 3 + 837 * static_cast<size_t>(section) + 12;
    for (int j = 0; j < 25; ++j)
    {
      for (int i = 0; i < 33; ++i)
      {
        std::istringstream in(lines[first + static_cast<size_t>(j * 33 + i)]);
        float x = 0, y = 0;
        in >> x >> y;
        if (section == 0)
        {
          EXPECT_NEAR(x, 32.0f * float(i) - 0.5f, 1e-2f) << i << " " << j;
          EXPECT_NEAR(y, 32.0f * float(j) - 0.5f, 1e-2f) << i << " " << j;
        }
        else
        {
          EXPECT_EQ(x, -5.0f * 1024.0f);
          EXPECT_EQ(y, -5.0f * 768.0f);
        }
      }
    }
  }
}

TEST_F(ResultFile, MeshGroupNumbersTheSections)
{
  kvx::testing::ScratchInstallation install("SampleX = 2\nSampleY = 2\n");
  auto writer = MakeWriter();
  writer->SetMeshGroupNumber(2);
  ASSERT_EQ(writer->Update(), 0);
  std::vector<std::string> const lines = Lines(File());
  EXPECT_EQ(lines[3], "[Projector3]");
  EXPECT_EQ(lines[3 + 16], "[Projector6]");
}

TEST_F(ResultFile, FrustumViewWritesTheFrustumFile)
{
  kvx::testing::ScratchInstallation install(
      "SampleX = 3\nSampleY = 3\nUseSiliconOptixFrustumView = 1\n");
  auto writer = MakeWriter();
  ASSERT_EQ(writer->Update(), 0);
  for (int p = 0; p < 2; ++p)
  {
    std::string const name =
        install.Binary() + "../HKT/SiliconOptix-Frustum" + std::to_string(p) + ".txt";
    std::istringstream in(kvx::testing::ReadFile(name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
    {
      lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 4u) << name;
    std::istringstream eye(lines[0]);
    double x = 1, y = 1, z = 1;
    eye >> x >> y >> z;
    EXPECT_EQ((std::vector<double>{x, y, z}), (std::vector<double>{0, 0, 0}));
    std::istringstream sides(lines[2]);
    double left = 0, right = 0;
    sides >> left >> right;
    EXPECT_LT(left, right);
  }
  // The samples are frustum-texture positions scaled to the output size.
  std::vector<std::string> const lines = Lines(File());
  std::istringstream first(lines[15]);
  float x = -1, y = -1;
  first >> x >> y;
  EXPECT_GT(x, -100.0f);
  EXPECT_LT(x, 1124.0f);
}
} // namespace

namespace
{
TEST_F(ResultFile, CaveWallsGiveTheirProjectorsTheWallsRectangle)
{
  auto writer = kvx::MakeNew<CreateVYRKXSiliconOptixWarping>();
  writer->SetNumInputTriangleMesh(7);
  writer->Allocate();
  kvx::Rectangle const whole(0, 0, 3, 4);
  writer->SetScreenSpaceRec(whole);
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::Cave);
  // Cells of a 3 x 4 section grid: wall id j * 3 + i is cell (i, j).
  auto walls = kvx::MakeNew<kvx::NonUniformRectilinearGrid>();
  walls->CreateXCoord(4, 0.0f, 1.0f);
  walls->CreateYCoord(5, 0.0f, 1.0f);
  region->SetScreenBoundaryGrid(walls);
  kvx::CaveParameters cave;
  cave.left = cave.back = cave.front = true;
  cave.NumProjectorPerWall = 2;
  region->SetCaveInfo(cave);
  writer->SetScreenRegion(region);
  std::vector<kvx::Rectangle> recs(7);
  writer->FindScreenSpaceRecs(recs.data());
  // Walls in the order left, right, top, bottom, back, front; the seventh
  // projector has no wall.
  kvx::Rectangle const expected[7] = {{0, 1, 1, 2}, {0, 1, 1, 2}, {1, 3, 2, 4}, {1, 3, 2, 4},
                                      {1, 1, 2, 2}, {1, 1, 2, 2}, whole};
  for (int p = 0; p < 7; ++p)
  {
    std::ostringstream got, want;
    got << recs[static_cast<size_t>(p)];
    want << expected[p];
    EXPECT_EQ(got.str(), want.str()) << "projector " << p;
  }

  region->SetScreenType(kvx::ScreenRegion::Dome);
  kvx::testing::LogCapture log;
  writer->FindScreenSpaceRecs(recs.data());
  EXPECT_TRUE(log.Contains("bad region"));
  std::ostringstream got, want;
  got << recs[0];
  want << whole;
  EXPECT_EQ(got.str(), want.str());
}
} // namespace

TEST_F(ResultFile, SamplesFitACurvedMapOverWholeCells)
{
  // The reader interpolates each 32-pixel cell bilinearly. Point samples
  // make that chord miss the curved map by up to an eighth of the cell's
  // bend; fitted samples follow the map's mean over the cell and lie off the
  // map at the nodes by a twelfth of the bend. Without the fit (the default)
  // the samples are the map at the nodes (up to the 8-pixel mesh's own
  // chord).
  double mean[2] = {0, 0};
  double worst[2] = {0, 0};
  double nodes[2] = {0, 0};
  for (int fit : {0, 1})
  {
    kvx::testing::ScratchInstallation install(fit ? "SiliconFitSamplesToCells = 1\n" : "");
    auto writer = MakeWriter(1);
    writer->SetProjectorCalibrationData(0, CurvedCalibration());
    ASSERT_EQ(writer->Update(), 0);
    std::vector<kvx::Vector2> const samples = Samples(Lines(File()));
    ASSERT_EQ(samples.size(), 825u);
    for (int k = 0; k < 825; ++k)
    {
      kvx::Vector2 const truth = CurvedOutput(32.0 * (k % 33) - 0.5, 32.0 * (k / 33) - 0.5);
      nodes[fit] =
          std::max(nodes[fit], std::sqrt(double((samples[size_t(k)] - truth).MagnitudeSquared())));
    }
    double sum = 0.0;
    int count = 0;
    for (int j = 0; j < 24; ++j)
    {
      for (int i = 0; i < 32; ++i)
      {
        kvx::Vector2 const &a = samples[size_t(j * 33 + i)];
        kvx::Vector2 const &b = samples[size_t(j * 33 + i + 1)];
        kvx::Vector2 const &d = samples[size_t(j * 33 + i + 33)];
        kvx::Vector2 const &e = samples[size_t(j * 33 + i + 34)];
        for (double fy = 0.125; fy < 1.0; fy += 0.25)
        {
          for (double fx = 0.125; fx < 1.0; fx += 0.25)
          {
            double const x = (a.Getx() * (1 - fx) + b.Getx() * fx) * (1 - fy) +
                             (d.Getx() * (1 - fx) + e.Getx() * fx) * fy;
            double const y = (a.Gety() * (1 - fx) + b.Gety() * fx) * (1 - fy) +
                             (d.Gety() * (1 - fx) + e.Gety() * fx) * fy;
            kvx::Vector2 const truth = CurvedOutput(32.0 * (i + fx) - 0.5, 32.0 * (j + fy) - 0.5);
            double const miss = std::hypot(x - truth.Getx(), y - truth.Gety());
            sum += miss;
            worst[fit] = std::max(worst[fit], miss);
            ++count;
          }
        }
      }
    }
    mean[fit] = sum / count;
  }
  // The bend matters (0.07 px on average, 0.18 at most) ...
  EXPECT_GT(mean[0], 0.05);
  EXPECT_LT(nodes[0], 0.03);
  // ... and the fitted chord misses a third of it.
  EXPECT_LT(mean[1], 0.5 * mean[0]) << mean[0] << " " << mean[1];
  EXPECT_LT(worst[1], 0.5 * worst[0]) << worst[0] << " " << worst[1];
  EXPECT_LT(nodes[1], worst[0]) << nodes[1];
}

TEST_F(ResultFile, SamplesFitToThePixelsMissTheCurvedMapLeast)
{
  // With "SiliconFitSamplesToCells" = 2 the nodes are fitted to the map at
  // every input pixel: over the pixels the cells miss the curved map less
  // than with point samples and than with the twelfth of the grid's bend
  // (RMS 0.032 px against 0.083 and 0.033), and at most about as far as
  // the twelfth does (0.104 px against 0.196 and 0.101).
  double rms[3] = {0, 0, 0};
  double worst[3] = {0, 0, 0};
  for (int fit : {0, 1, 2})
  {
    kvx::testing::ScratchInstallation install("SiliconFitSamplesToCells = " + std::to_string(fit) +
                                              "\n");
    auto writer = MakeWriter(1);
    writer->SetProjectorCalibrationData(0, CurvedCalibration());
    ASSERT_EQ(writer->Update(), 0);
    std::vector<kvx::Vector2> const samples = Samples(Lines(File()));
    ASSERT_EQ(samples.size(), 825u);
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < 768; y += 3)
    {
      for (int x = 0; x < 1024; x += 3)
      {
        double const gx = (x + 0.5) / 32.0;
        double const gy = (y + 0.5) / 32.0;
        int const i = std::min(int(gx), 31);
        int const j = std::min(int(gy), 23);
        double const fx = gx - i;
        double const fy = gy - j;
        kvx::Vector2 const &a = samples[size_t(j * 33 + i)];
        kvx::Vector2 const &b = samples[size_t(j * 33 + i + 1)];
        kvx::Vector2 const &d = samples[size_t(j * 33 + i + 33)];
        kvx::Vector2 const &e = samples[size_t(j * 33 + i + 34)];
        double const rx = (a.Getx() * (1 - fx) + b.Getx() * fx) * (1 - fy) +
                          (d.Getx() * (1 - fx) + e.Getx() * fx) * fy;
        double const ry = (a.Gety() * (1 - fx) + b.Gety() * fx) * (1 - fy) +
                          (d.Gety() * (1 - fx) + e.Gety() * fx) * fy;
        kvx::Vector2 const truth = CurvedOutput(x, y);
        double const miss = std::hypot(rx - truth.Getx(), ry - truth.Gety());
        sum += miss * miss;
        worst[fit] = std::max(worst[fit], miss);
        ++count;
      }
    }
    rms[fit] = std::sqrt(sum / count);
  }
  EXPECT_LT(rms[2], 0.5 * rms[0]) << rms[0] << " " << rms[2];
  EXPECT_LT(rms[2], rms[1]) << rms[1] << " " << rms[2];
  EXPECT_LT(worst[2], 0.6 * worst[0]) << worst[0] << " " << worst[2];
  EXPECT_LE(worst[2], worst[1] * 1.1) << worst[1] << " " << worst[2];
}

TEST_F(ResultFile, SamplesFitToThePixelsKeepAStraightMapsFile)
{
  // The strips' map is straight: the fitted file is the golden one.
  kvx::testing::ScratchInstallation install("SiliconFitSamplesToCells = 2\n");
  auto writer = MakeWriter();
  ASSERT_EQ(writer->Update(), 0);
  EXPECT_EQ(kvx::testing::ReadFile(File()),
            kvx::testing::ReadFile(std::string(KVX_TEST_DATA_DIR) + "/TwoProjectors.vrx"));
}
