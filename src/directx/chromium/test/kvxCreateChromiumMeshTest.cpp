#include "kvxCreateChromiumMesh.h"

#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxNetworkDisplay.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRecordingConnector.h"
#include "kvxRemoteComputers.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace kvx
{
namespace
{
std::string Narrow(wchar_t const *text)
{
  std::string out;
  for (; text && *text; ++text)
  {
    out += char(*text);
  }
  return out;
}

// Records which program starts where, between the pauses of the clock.
class ProgramConnector : public testing::RecordingConnector
{
public:
  kvxTypeMacro(ProgramConnector, testing::RecordingConnector);
  kvxNewMacro(ProgramConnector);

  std::vector<std::string> *Events = nullptr;
  int Next = 100;

  int StartExecutableOnRemoteMachine(char const *a, wchar_t const *program,
                                     wchar_t const *arguments, wchar_t const *folder,
                                     int &process) override
  {
    Events->push_back(std::string(a) + " " + Narrow(program) + " [" + Narrow(arguments) + "] in " +
                      Narrow(folder));
    RecordingConnector::StartExecutableOnRemoteMachine(a, program, arguments, folder, process);
    process = ++Next;
    return 0;
  }
  int KillExecution(char const *a, int const &process, bool &killed) override
  {
    Events->push_back("kill " + std::string(a) + " " + std::to_string(process));
    return RecordingConnector::KillExecution(a, process, killed);
  }
};

class CreateChromiumMeshTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::filesystem::create_directories(m_Install.Binary() + "../cr/mothership/configs");
    // The script generator leaves the mothership configuration beside the data.
    testing::WriteFile(m_Install.Binary() + "CrScriptGen",
                       "#!/bin/sh\nfor a; do printf '%s\\n' \"$a\"; done > \"$1CrScriptGen.args\"\n"
                       "printf 'conf' > \"$1new_calib.conf\"\n");
    std::filesystem::permissions(m_Install.Binary() + "CrScriptGen",
                                 std::filesystem::perms::owner_all);
    testing::WriteFile(m_Install.Information() + "FullAccessFileTemplate", "");
    ::chmod((m_Install.Information() + "FullAccessFileTemplate").c_str(), 0640);
    // The script runs in real time: the runner's polls give it a moment each.
    m_Clock->SetSleepHook(
        [this](int64_t ms)
        {
          if (ms >= 1000)
          {
            m_Events.push_back("wait " + std::to_string(ms));
          }
          else
          {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        });
  }
  void TearDown() override { m_Clock->SetSleepHook({}); }

  SmartPointer<CreateChromiumMesh> Writer(Display *display, int projectors, float width,
                                          float height)
  {
    auto writer = MakeNew<CreateChromiumMesh>();
    testing::FillInputs(*writer, testing::UnitSquareMesh(2), projectors, width, height, width);
    for (int p = 0; p < projectors; ++p)
    {
      auto data = MakeNew<ProjectorCalibrationData>();
      data->SetInputSpaceRange(Rectangle(p * width, 0, (p + 1) * width, height));
      writer->SetProjectorCalibrationData(p, data);
    }
    writer->SetDisplay(display);
    return writer;
  }

  std::string Info() const { return m_Install.Information(); }

  std::string Settings(std::string const &more = "") const
  {
    return "ChromiumBasePath = " + m_Install.Binary() + "../cr/\n" + more;
  }

  std::shared_ptr<FakeClock> m_Clock = std::make_shared<FakeClock>();
  Clock::Scope m_Scope{m_Clock};
  std::vector<std::string> m_Events;
  testing::ScratchInstallation m_Install;
  testing::LogCapture m_Log;
};

TEST(CreateChromiumMesh, QuoteAndJoinedSettings)
{
  EXPECT_EQ(CreateChromiumMesh::Quote(nullptr), "");
  EXPECT_EQ(CreateChromiumMesh::Quote(""), "\"\"");
  EXPECT_EQ(CreateChromiumMesh::Quote("a b"), "\"a b\"");
  EXPECT_EQ(CreateChromiumMesh::Quote("\"a b\""), "\"a b\"");
  testing::ScopedSettings settings("ChromiumBasePath = D:\\cr 1.9\\\n");
  EXPECT_EQ(CreateChromiumMesh::GetInitParam("ChromiumBasePath", "C:\\cr-1.9\\", " "),
            "D:\\cr 1.9\\");
  EXPECT_EQ(CreateChromiumMesh::GetInitParam("PythonBasePath", "C:\\Python25\\", " "),
            "C:\\Python25\\");
}

TEST_F(CreateChromiumMeshTest, OneLocalClusterWritesItsFilesThenNeedsANetworkDisplay)
{
  testing::ScopedSettings settings(Settings());
  auto display = MakeNew<testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(1);
  int across = 0, down = 0;
  display->AddClusterMonitor(0, 0, 1920, 1080, across, down);
  auto writer = Writer(display.Get(), 1, 1920, 1080);
  int const r = writer->Update();
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(r), 157);
  EXPECT_TRUE(m_Log.Contains("did not find any remote displays"));
  std::string const info = DirectoryInitializer::GetInformationDirectoryName();
  EXPECT_TRUE(std::filesystem::exists(info + "QuorvaneCrMesh"));
  EXPECT_TRUE(std::filesystem::exists(info + "QuorvaneCrMesh.BAK"));
  std::string const data = testing::ReadFile(info + "QuorvaneCrData");
  std::istringstream line(data.substr(0, data.find('\n')));
  std::vector<std::string> fields;
  for (std::string f; line >> f;)
  {
    fields.push_back(f);
  }
  ASSERT_EQ(fields.size(), 16u) << data;
  EXPECT_EQ(std::vector<std::string>(fields.begin() + 2, fields.begin() + 8),
            std::vector<std::string>({"localhost", "1920", "1080", "0", "0", "0"}));
  // Every value is followed by one blank.
  EXPECT_EQ(data.back(), '\n');
  EXPECT_EQ(data[data.size() - 2], ' ');
  EXPECT_EQ(std::count(data.begin(), data.end(), ' '), 16);
  // The script got its seven arguments, unquoted.
  std::string const args = testing::ReadFile(info + "CrScriptGen.args");
  EXPECT_EQ(std::count(args.begin(), args.end(), '\n'), 7);
  EXPECT_EQ(args.find('"'), std::string::npos);
  EXPECT_NE(args.find("C:/cr-1.9/bin/WIN_NT/city.exe\n"), std::string::npos);
  EXPECT_NE(args.find("\nlocalhost\n"), std::string::npos);
  std::string const installed = m_Install.Binary() + "../cr/mothership/configs/new_calib.conf";
  EXPECT_EQ(testing::ReadFile(installed), "conf");
  struct stat st;
  ASSERT_EQ(::stat(installed.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(CreateChromiumMeshTest, TwoComputersStartInOrderAndAreStoppedNextTime)
{
  testing::ScopedSettings settings(
      Settings("NetworkDisplayDNSAddresses = 10.0.0.5 10.0.0.6\n"
               "ChromiumStartAfterCalibration = 1\nChromiumMothershipHost = short\n"));
  auto connector = MakeNew<ProgramConnector>();
  connector->Events = &m_Events;
  connector->SetScreenSize("10.0.0.5", 1024, 768);
  connector->SetScreenSize("10.0.0.6", 1024, 768);
  auto display = MakeNew<NetworkDisplay>();
  display->GetRemoteComputers()->SetRemoteDisplayConnector(connector.Get());
  ASSERT_EQ(display->Initialize(nullptr), 0);
  ASSERT_EQ(display->GetNumClusterMonitor(), 2u);
  auto writer = Writer(display.Get(), 2, 1024, 768);
  m_Events.clear();
  ASSERT_EQ(writer->Update(), 0) << m_Log.Text();
  std::string const info = DirectoryInitializer::GetInformationDirectoryName();
  EXPECT_TRUE(std::filesystem::exists(info + "QuorvaneCrMesh0.BAK"));
  EXPECT_TRUE(std::filesystem::exists(info + "QuorvaneCrMesh1.BAK"));
  std::string const base = m_Install.Binary() + "../cr/";
  std::vector<std::string> const expected = {
      "10.0.0.5 C:\\Python25\\python.exe [" + info + "new_calib.conf NO_AUTO_START] in " + base +
          "mothership\\configs\\",
      "wait 4000",
      "10.0.0.5 " + base + "bin\\WIN_NT\\crserver.exe [ -mothership 10.0.0.5:10000] in " + base,
      "10.0.0.6 " + base + "bin\\WIN_NT\\crserver.exe [ -mothership 10.0.0.5:10000] in " + base,
      "wait 4000",
      "10.0.0.5 " + base + "bin\\WIN_NT\\crappfaker.exe [] in " + base};
  EXPECT_EQ(m_Events, expected);
  ASSERT_EQ(CreateChromiumMesh::GetProcessHandles().size(), 4u);
  // Every computer got its own mesh under the one remote name.
  int meshes = 0;
  for (std::string const &call : connector->Calls)
  {
    meshes +=
        call.find("UploadMesh") != std::string::npos &&
        call.find("C:\\Program Files\\Quorvane Display\\HKT\\QuorvaneCrMesh") != std::string::npos;
  }
  EXPECT_EQ(meshes, 2);

  // The next run stops the four first, also with the start switched off.
  testing::ScopedSettings off(Settings("NetworkDisplayDNSAddresses = 10.0.0.5 10.0.0.6\n"));
  m_Events.clear();
  auto again = Writer(display.Get(), 2, 1024, 768);
  ASSERT_EQ(again->Update(), 0);
  EXPECT_EQ(std::count_if(m_Events.begin(), m_Events.end(),
                          [](std::string const &e) { return e.rfind("kill", 0) == 0; }),
            4);
  EXPECT_TRUE(CreateChromiumMesh::GetProcessHandles().empty());
}
} // namespace
} // namespace kvx

namespace kvx
{
namespace
{
// Reaches the writer's protected mesh helpers.
class ChromiumMeshProbe : public CreateChromiumMesh
{
public:
  kvxNewMacro(ChromiumMeshProbe);
  using CreateChromiumMesh::Clamp;
  using CreateChromiumMesh::DirectXCleanup;
  using CreateChromiumMesh::GetDirectXMesh;
  using CreateChromiumMesh::GetTextureMapSpaceBoundingBox;
  using CreateChromiumMesh::ScaleOffsetMesh;
};

std::vector<float> Corners(Rectangle const &r)
{
  return {r.GetMinX(), r.GetMinY(), r.GetMaxX(), r.GetMaxY()};
}
} // namespace

TEST(CreateChromiumMesh, TextureBoxOfTheDrawnPointsClampAndRescaledTextureCoordinates)
{
  testing::ScratchInstallation install;
  auto writer = MakeNew<ChromiumMeshProbe>();
  testing::FillInputs(*writer, testing::UnitSquareMesh(3), 2);
  // Projector 0 draws the top-left cell only, projector 1 nothing.
  for (int t = 2; t < 8; ++t)
  {
    (*writer->GetTriangleNegator(0))[t] = 1;
  }
  writer->GetTriangleNegator(1)->Fill(1);
  Rectangle box(-1, -1, -1, -1);
  ASSERT_EQ(writer->GetTextureMapSpaceBoundingBox(0, 2, box), 0);
  EXPECT_EQ(Corners(box), (std::vector<float>{0, 0, 0.5f, 0.5f}));
  Rectangle untouched(-1, -1, -1, -1);
  EXPECT_EQ(writer->GetTextureMapSpaceBoundingBox(1, 2, untouched), 1);
  EXPECT_EQ(Corners(untouched), (std::vector<float>{-1, -1, -1, -1}));

  Rectangle wide(-0.5f, 0.2f, 1.5f, 0.9f);
  ChromiumMeshProbe::Clamp(wide, 0, 1, 0.25f, 0.75f);
  EXPECT_EQ(Corners(wide), (std::vector<float>{0, 0.25f, 1, 0.75f}));

  d3d::Mesh *mesh = nullptr;
  ASSERT_EQ(writer->GetDirectXMesh(mesh, 1, 3), 0);
  void *data = nullptr;
  ASSERT_FALSE(d3d::Failed(mesh->LockVertexBuffer(0, &data)));
  auto *v = static_cast<CUSTOMVERTEX *>(data);
  float const uv[3][2] = {{0, 0}, {1, 0}, {0.5f, 1}};
  for (int i = 0; i < 3; ++i)
  {
    v[i].u = uv[i][0];
    v[i].v = uv[i][1];
  }
  mesh->UnlockVertexBuffer();
  ASSERT_EQ(ChromiumMeshProbe::ScaleOffsetMesh(mesh, Rectangle(0.25f, 0.5f, 0.75f, 1.0f)), 0);
  ASSERT_FALSE(d3d::Failed(mesh->LockVertexBuffer(0, &data)));
  v = static_cast<CUSTOMVERTEX *>(data);
  EXPECT_FLOAT_EQ(v[1].u, 0.75f);
  EXPECT_FLOAT_EQ(v[1].v, 0.5f);
  EXPECT_FLOAT_EQ(v[2].u, 0.5f);
  EXPECT_FLOAT_EQ(v[2].v, 1.0f);
  mesh->UnlockVertexBuffer();
  writer->DirectXCleanup(mesh);

  testing::LogCapture log;
  EXPECT_EQ(ChromiumMeshProbe::ScaleOffsetMesh(nullptr, box), 1);
  EXPECT_TRUE(log.Contains("Cannot rescale the texture coordinates of the mesh"));
}
} // namespace kvx
