#include "kvxCreateDatatonMesh.h"

#include "kvxDatatonHandOff.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
namespace fs = std::filesystem;

// Opens the protected steps the tests look at.
class Probe : public CreateDatatonMesh
{
public:
  kvxNewMacro(Probe);
  using CreateDatatonMesh::FindTextureSpaceBoundingBoxGivenOverlaps;
};

int Code(int err)
{
  return ErrorHelper::GetErrorWithoutCustomMessageFlag(err);
}

std::vector<std::string> Lines(std::string const &file)
{
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
  {
    lines.push_back(line);
  }
  return lines;
}

struct CreateDatatonMeshTest : ::testing::Test
{
  CreateDatatonMeshTest()
  {
    testing::WriteFile(Show(), "old");
    DatatonInfo info;
    std::string const show = Show();
    info.setSrcFile(std::wstring(show.begin(), show.end()));
    info.ScreenWidth = 5000;
    info.DisplayOverlapX = 300;
    MakeNew<CreateDatatonMesh>()->SetDatatonInfo(info);
  }
  ~CreateDatatonMeshTest() override { MakeNew<CreateDatatonMesh>()->SetDatatonInfo(DatatonInfo()); }

  std::string Show() const { return install.Binary() + "../show.wxp"; }
  std::string Arguments() const { return install.Binary() + "../arguments"; }

  // The interface script: records its arguments, then runs `body`.
  void Script(std::string const &body) const
  {
    std::string const path = install.Binary() + "QuorvaneDatatonInterface";
    testing::WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                 Arguments() + "\"\n" + body);
    fs::permissions(path, fs::perms::owner_all);
  }
  std::string Success() const
  {
    return "cp \"$1\" \"$2\" && echo new >> \"$2\" && : > \"" + DatatonHandOff::SuccessMarker() +
           "\"\n";
  }

  // Three 1920 x 1080 displays side by side; display i shows texture x from
  // starts[i] to starts[i] + widths[i] across its monitor.
  SmartPointer<CreateDatatonMesh> Writer(std::vector<float> const &starts = {0.0f, 0.3f, 0.6f},
                                         std::vector<float> const &widths = {0.4f, 0.4f, 0.4f})
  {
    auto writer = MakeNew<CreateDatatonMesh>();
    auto mesh = testing::UnitSquareMesh(21);
    int const N = int(starts.size());
    testing::FillInputs(*writer, mesh, N);
    for (int i = 0; i < N; ++i)
    {
      auto xy = writer->GetInputSpaceCorrespondences(i);
      for (int k = 0; k < mesh->GetNumPoints(); ++k)
      {
        Vector2 const &t = mesh->GetPoint(k);
        (*xy)[unsigned(k)] = Vector2(1920.0f * float(i) + (t.Getx() - starts[i]) / widths[i] * 1920.0f,
                                     t.Gety() * 1080.0f);
      }
      auto negator = writer->GetTriangleNegator(i);
      for (int t = 0; t < mesh->GetNumTriangles(); ++t)
      {
        int v[3];
        mesh->GetTriangleVerticiesInArray(t, v);
        bool inside = true;
        for (int k : v)
        {
          float const u = mesh->GetPoint(k).Getx();
          inside = inside && u > starts[i] - 1e-4f && u < starts[i] + widths[i] + 1e-4f;
        }
        (*negator)[unsigned(t)] = inside ? 0 : 1;
      }
      auto data = MakeNew<ProjectorCalibrationData>();
      data->SetInputSpaceRange(Rectangle(1920.0f * float(i), 0, 1920.0f * float(i + 1), 1080));
      writer->SetProjectorCalibrationData(i, data);
    }
    auto display = MakeNew<testing::MemoryDisplay>();
    display->InitializeForAddingMonitors(1);
    int across = 0, down = 0;
    display->AddClusterMonitor(0, 0, 1920 * N, 1080, across, down);
    writer->SetDisplay(display);
    char const *names[3] = {"alpha", "beta", "gamma"};
    writer->SetDNSNames(const_cast<char **>(names), N);
    return writer;
  }

  testing::ScratchInstallation install;
  testing::LogCapture log;
};

TEST_F(CreateDatatonMeshTest, ContentIsSpreadEquallyOverTheDisplays)
{
  auto probe = MakeNew<Probe>();
  testing::FillInputs(*probe, testing::UnitSquareMesh(2), 3);
  auto display = MakeNew<testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(1);
  int across = 0, down = 0;
  display->AddClusterMonitor(0, 0, 5760, 1080, across, down);
  probe->SetDisplay(display);
  float const r = 300.0f / 5000.0f;
  float const o = 1920.0f * r * 3.0f / (r * 2.0f + 1.0f);
  EXPECT_NEAR(o, 308.571f, 1e-3f);
  float const expected[3][2] = {{0.0f, 0.3734f}, {0.31339f, 0.68678f}, {0.62677f, 1.0f}};
  for (int i = 0; i < 3; ++i)
  {
    Rectangle const share = probe->FindTextureSpaceBoundingBoxGivenOverlaps(i, o);
    EXPECT_NEAR(share.GetMinX(), expected[i][0], 1e-5f) << i;
    EXPECT_NEAR(share.GetMaxX(), expected[i][1], 1e-5f) << i;
  }
}

TEST_F(CreateDatatonMeshTest, ASuccessfulHandOffKeepsANumberedBackup)
{
  Script(Success());
  testing::WriteFile(Show() + "~1", "first");
  testing::WriteFile(Show() + "~2", "second");
  auto writer = Writer();
  ASSERT_EQ(writer->Update(), 0) << log.Text();
  EXPECT_EQ(testing::ReadFile(Show()), "oldnew\n");
  EXPECT_EQ(testing::ReadFile(Show() + "~3"), "old");
  EXPECT_EQ(testing::ReadFile(Show() + "~1"), "first");
  EXPECT_FALSE(fs::exists(Show() + ".temp"));
  // The markers stay.
  EXPECT_TRUE(fs::exists(DatatonHandOff::SuccessMarker()));

  std::vector<std::string> const arguments = Lines(Arguments());
  ASSERT_EQ(arguments.size(), 8u);
  EXPECT_EQ(arguments[0], Show());
  EXPECT_EQ(arguments[1], Show() + ".temp");
  EXPECT_EQ(arguments[2], DatatonHandOff::MeshFileName(0));
  EXPECT_EQ(arguments[3], "alpha");
  EXPECT_EQ(arguments[7], "gamma");

  std::vector<std::string> const mesh = Lines(DatatonHandOff::MeshFileName(1));
  ASSERT_EQ(mesh.size(), 5445u);
  EXPECT_EQ(std::vector<std::string>(mesh.begin(), mesh.begin() + 10),
            (std::vector<std::string>{"{ 1,", "true,", "21", "{", "{", "0,", "21", "{", "{ ", "0,"}));
  // Display 1's share starts at x 0.31339 of the content: its point lies
  // that far into its monitor's texture range.
  double const x = std::stod(mesh[11]);
  EXPECT_NEAR(x, (0.31339 - 0.3) / 0.4, 1e-3);
  EXPECT_EQ(mesh[12], "0,");
  EXPECT_EQ(mesh[19], ",");
  EXPECT_EQ(mesh.back(), "}");
}

TEST_F(CreateDatatonMeshTest, RefusalsComeBeforeAnyFileIsTouched)
{
  Script(Success());
  auto unnamed = Writer();
  unnamed->SetDNSNames(nullptr, 0);
  EXPECT_EQ(Code(unnamed->Update()), KVX_DATATON_EACH_DISPLAY_SHOULD_HAVE_A_MESH);
  auto two = Writer();
  char const *names[2] = {"a", "b"};
  two->SetDNSNames(const_cast<char **>(names), 2);
  EXPECT_EQ(Code(two->Update()), KVX_DATATON_EACH_DISPLAY_SHOULD_HAVE_A_MESH);
  EXPECT_FALSE(fs::exists(DatatonHandOff::MeshFileName(0)));
  EXPECT_FALSE(fs::exists(Arguments()));
  EXPECT_EQ(testing::ReadFile(Show()), "old");

  // A negative overlap wins over a pair that is only too small.
  auto negative = Writer({0.0f, 0.45f, 0.7f}, {0.4f, 0.25f, 0.3f});
  EXPECT_EQ(Code(negative->Update()), KVX_DATATON_OVERLAP_IS_NEGATIVE);
  EXPECT_TRUE(log.Contains("An overlap between display 1 and display 2is negative."));
  auto small = Writer({0.0f, 0.35f, 0.65f}, {0.4f, 0.35f, 0.35f});
  EXPECT_EQ(Code(small->Update()), KVX_DATATON_NEED_MORE_PROJECTOR_OVERLAP);
  EXPECT_TRUE(log.Contains("Projectors 1 and 2, Current Overlap"));
  EXPECT_FALSE(fs::exists(Arguments()));

  MakeNew<CreateDatatonMesh>()->SetDatatonInfo(DatatonInfo());
  auto unset = Writer();
  EXPECT_EQ(Code(unset->Update()), KVX_DATATON_DID_NOT_SPECIFY_CONTENT_RES_OR_OVERLAPS);
}

TEST_F(CreateDatatonMeshTest, TheConfigurationNamesTheProductionFileWhenTheRecordDoesNot)
{
  MakeNew<CreateDatatonMesh>()->SetDatatonInfo(DatatonInfo());
  fs::create_directories(install.Binary() + "../my shows");
  testing::WriteFile(install.Binary() + "../my shows/a b.wxp", "old");
  testing::ScopedSettings settings("DatatonContentResolutionWidth = 5000\n"
                                   "DatatonContentOverlapX = 300\n"
                                   "DatatonSrcFile = " +
                                   install.Binary() + "../my shows/a b.wxp\n");
  Script(Success());
  auto writer = Writer();
  ASSERT_EQ(writer->Update(), 0) << log.Text();
  EXPECT_EQ(Lines(Arguments())[0], install.Binary() + "../my shows/a b.wxp");
  EXPECT_EQ(testing::ReadFile(install.Binary() + "../my shows/a b.wxp~1"), "old");
}

TEST_F(CreateDatatonMeshTest, ANameReachesTheScriptAsOneUnchangedArgument)
{
  Script(Success());
  auto writer = Writer();
  std::string const odd = "wall 2 \"left\"; rm -rf x";
  std::vector<std::unique_ptr<char[]>> own;
  std::vector<char *> names;
  for (std::string const &n : {std::string("alpha"), odd, std::string("gamma")})
  {
    own.emplace_back(new char[n.size() + 1]);
    std::memcpy(own.back().get(), n.c_str(), n.size() + 1);
    names.push_back(own.back().get());
  }
  writer->SetDNSNames(names.data(), 3);
  ASSERT_EQ(writer->Update(), 0) << log.Text();
  EXPECT_EQ(Lines(Arguments())[5], odd);
  // The writer kept its own copy: the caller's array is still the caller's.
  writer.Reset();
  EXPECT_STREQ(names[1], odd.c_str());
}

TEST_F(CreateDatatonMeshTest, FailedHandOffsDeleteTheCopyAndKeepTheProductionFile)
{
  struct Case
  {
    std::string script;
    int sleeps;
  };
  std::string const copy = "cp \"$1\" \"$2\"\n";
  for (Case const &c : {Case{copy + ": > \"" + DatatonHandOff::ErrorMarker() + "\"\n", 0},
                        Case{copy, 25}, Case{copy + "exit 3\n", 0}})
  {
    Script(c.script);
    auto clock = std::make_shared<FakeClock>();
    Clock::Scope scope(clock);
    auto writer = Writer();
    int const err = writer->Update();
    EXPECT_EQ(Code(err), KVX_DATATON_SYSTEM_COMMAND_TO_JAVA_INTERFACE_FAILED) << c.script;
    std::vector<int64_t> const sleeps = clock->GetSleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 200), c.sleeps) << c.script;
    EXPECT_FALSE(fs::exists(Show() + ".temp"));
    EXPECT_EQ(testing::ReadFile(Show()), "old");
  }

  // The error marker appearing during the wait ends it at the next poll.
  Script(copy);
  auto clock = std::make_shared<FakeClock>();
  clock->SetSleepHook([this](int64_t ms) {
    if (ms == 200)
    {
      testing::WriteFile(DatatonHandOff::ErrorMarker(), "");
    }
  });
  Clock::Scope scope(clock);
  auto writer = Writer();
  EXPECT_EQ(Code(writer->Update()), KVX_DATATON_SYSTEM_COMMAND_TO_JAVA_INTERFACE_FAILED);
  std::vector<int64_t> const sleeps = clock->GetSleeps();
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 200), 1);
  EXPECT_FALSE(fs::exists(Show() + ".temp"));
}

TEST_F(CreateDatatonMeshTest, WithoutTheScriptOrWithEveryBackupTakenNothingIsReplaced)
{
  auto writer = Writer();
  EXPECT_EQ(Code(writer->Update()), KVX_DATATON_SYSTEM_COMMAND_TO_JAVA_INTERFACE_FAILED);
  EXPECT_TRUE(log.Contains("Failed to transfer quorvane mesh files to dataton production file."));

  Script(Success());
  for (int n = 1; n <= 99; ++n)
  {
    testing::WriteFile(Show() + "~" + std::to_string(n), "backup");
  }
  EXPECT_EQ(Code(writer->Update()), KVX_DATATON_SYSTEM_COMMAND_TO_JAVA_INTERFACE_FAILED);
  EXPECT_EQ(testing::ReadFile(Show() + "~99"), "backup");
  EXPECT_EQ(testing::ReadFile(Show()), "old");
  EXPECT_FALSE(fs::exists(Show() + ".temp"));
}

TEST(DatatonInfo, PrintsItsFieldsAndConvertsTheNameToUtf8)
{
  DatatonInfo info;
  EXPECT_FALSE(info.IsInitialized());
  info.setSrcFile(L"D:\\sh\u00f6w.wxp");
  info.ScreenWidth = 5000;
  EXPECT_FALSE(info.IsInitialized());
  info.DisplayOverlapX = 300;
  EXPECT_TRUE(info.IsInitialized());
  EXPECT_EQ(info.GetSrcFileUtf8(), "D:\\sh\xc3\xb6w.wxp");
  std::ostringstream os;
  os << info;
  EXPECT_EQ(os.str(), "Width: 5000 Height: -1\nDisplayOverlapX 300DisplayOverlapY -1\n"
                      "Src File Name: D:\\sh\xc3\xb6w.wxp\n");
}
} // namespace
} // namespace kvx
