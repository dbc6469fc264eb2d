// The stacking-correction road end to end: the front end's workflow (driven
// through the main window's state) on three simulated LAN projectors found
// by the search on 127.0.0.2-.4, the level-2 launcher running the engine
// through the binding with every calibration picture shown by the
// projectors' viewer, the simulated camera photographing what they show,
// the result file, and the correction blocks in the projectors, checked
// against the simulator's own geometry. Under a desktop (an X server of the
// test's own, in a child process of this program) the road runs from the
// main window, the launcher shows its Java frame and the window is
// captured with the three rows.
#include "kvxCorrectionData.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxFormServices.h"
#include "kvxHandOver.h"
#include "kvxLanscout.h"
#include "kvxMainWindowState.h"
#include "kvxProfile.h"
#include "kvxProjectorTestSupport.h"
#include "kvxQWTcorrection.h"
#include "kvxQWTmain.h"
#include "kvxScopedEnvironment.h"
#include "kvxScriptedFormServices.h"
#include "kvxSearchResponder.h"
#include "kvxSearchTestSupport.h"
#include "kvxSimulator3D.h"
#include "kvxSimulatorCameraGroup.h"
#include "kvxSimulatorDisplay.h"
#include "kvxSmartPointer.h"
#include "kvxTestOutputFile.h"
#include "kvxTestSupport.h"
#include "kvxXvfbServer.h"
#include "kvxinifile.h"
#include "kvxvrtfile.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace
{
using namespace kvx::frontend;
using kvx::projsim::SimulatedProjector;

constexpr int AnswerOk = 1;
constexpr int Projectors = 3;
// Small panels keep the projectors' draw waits (DrawWait + width x height /
// 200 ms after every picture) short.
// KVX_ROAD_PANEL (WxH) and KVX_ROAD_DRAW_WAIT (ms) give others, to time a
// run as an installation's would go.
int FromEnvironment(char const *name, int which, int fallback)
{
  int values[2] = {0, 0};
  char const *text = std::getenv(name);
  int const read = text ? std::sscanf(text, "%dx%d", &values[0], &values[1]) : 0;
  return read > which && values[which] >= 0 ? values[which] : fallback;
}
int const PanelWidth = FromEnvironment("KVX_ROAD_PANEL", 0, 320);
int const PanelHeight = FromEnvironment("KVX_ROAD_PANEL", 1, 240);
int const DrawWait = FromEnvironment("KVX_ROAD_DRAW_WAIT", 0, 0);

// A grid of the result file or of a block: node (i, j) of c x r over the
// panel, where the panel's input pixel goes in the output picture.
struct Grid
{
  int Direction = 0;
  int Columns = 0;
  int Rows = 0;
  int Width = 0;
  int Height = 0;
  std::vector<double> X;
  std::vector<double> Y;
  double x(int i, int j) const { return X[size_t(j) * size_t(Columns) + size_t(i)]; }
  double y(int i, int j) const { return Y[size_t(j) * size_t(Columns) + size_t(i)]; }
};

struct ResultFile
{
  int Master = -1;
  std::vector<Grid> Sections;
};

ResultFile ReadResult(std::string const &path)
{
  ResultFile result;
  std::ifstream in(path);
  std::string line;
  auto next = [&]
  {
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
    {
      line.pop_back();
    }
    return bool(in);
  };
  while (next())
  {
    if (line == "[MasterProjector]" && next())
    {
      result.Master = std::atoi(line.c_str());
    }
    else if (line.rfind("[Projector", 0) == 0)
    {
      Grid g;
      std::vector<int> head;
      for (int k = 0; k < 11 && next(); ++k)
      {
        head.push_back(std::atoi(line.c_str()));
      }
      if (head.size() < 11)
      {
        break;
      }
      g.Direction = head[0];
      g.Columns = head[1];
      g.Rows = head[2];
      g.Width = head[3];
      g.Height = head[4];
      for (int k = 0; k < g.Columns * g.Rows && next(); ++k)
      {
        std::istringstream values(line);
        double x = 0, y = 0;
        values >> x >> y;
        g.X.push_back(x);
        g.Y.push_back(y);
      }
      result.Sections.push_back(g);
    }
  }
  return result;
}

// The block as the simulated projector received it.
Grid FromBlock(kvx::projsim::CorrectionBlock const &block, Grid const &shape)
{
  Grid g = shape;
  size_t const n = size_t(g.Columns) * size_t(g.Rows);
  g.X.assign(n, 0);
  g.Y.assign(n, 0);
  for (int i = 0; i < g.Columns; ++i)
  {
    for (int j = 0; j < g.Rows; ++j)
    {
      kvx::projsim::CorrectionBlock::Node const node = block.Point(i, j);
      g.X[size_t(j) * g.Columns + size_t(i)] = node.X;
      g.Y[size_t(j) * g.Columns + size_t(i)] = node.Y;
    }
  }
  return g;
}

// The projector's model of its correction: panel position u (pixel edges,
// 0 .. width) shows the input picture's point P(u), bilinear between the
// grid's nodes at width * i / (c - 1). Finds u for an input point c over
// the cells whose four corners are defined; false where none holds it.
bool PanelPointOf(Grid const &g, double cx, double cy, double &ux, double &uy)
{
  double const sx = double(g.Width) / (g.Columns - 1);
  double const sy = double(g.Height) / (g.Rows - 1);
  // The writer's unset point (-5, -5) scaled to the output lies a panel or
  // more left of it.
  auto defined = [&](double v, double limit)
  { return std::isfinite(v) && v > -limit && v < 10 * limit; };
  for (int j = 0; j + 1 < g.Rows; ++j)
  {
    for (int i = 0; i + 1 < g.Columns; ++i)
    {
      double const ax = g.x(i, j), ay = g.y(i, j), bx = g.x(i + 1, j), by = g.y(i + 1, j);
      double const cx0 = g.x(i, j + 1), cy0 = g.y(i, j + 1), dx = g.x(i + 1, j + 1),
                   dy = g.y(i + 1, j + 1);
      if (!defined(ax, g.Width) || !defined(bx, g.Width) || !defined(cx0, g.Width) ||
          !defined(dx, g.Width) || !defined(ay, g.Height) || !defined(by, g.Height) ||
          !defined(cy0, g.Height) || !defined(dy, g.Height))
      {
        continue;
      }
      if (cx < std::min({ax, bx, cx0, dx}) - 1e-9 || cx > std::max({ax, bx, cx0, dx}) + 1e-9 ||
          cy < std::min({ay, by, cy0, dy}) - 1e-9 || cy > std::max({ay, by, cy0, dy}) + 1e-9)
      {
        continue;
      }
      double s = 0.5, t = 0.5;
      for (int k = 0; k < 20; ++k)
      {
        double const px =
            (1 - s) * (1 - t) * ax + s * (1 - t) * bx + (1 - s) * t * cx0 + s * t * dx;
        double const py =
            (1 - s) * (1 - t) * ay + s * (1 - t) * by + (1 - s) * t * cy0 + s * t * dy;
        double const xs = (1 - t) * (bx - ax) + t * (dx - cx0);
        double const ys = (1 - t) * (by - ay) + t * (dy - cy0);
        double const xt = (1 - s) * (cx0 - ax) + s * (dx - bx);
        double const yt = (1 - s) * (cy0 - ay) + s * (dy - by);
        double const det = xs * yt - xt * ys;
        if (std::fabs(det) < 1e-12)
        {
          break;
        }
        double const ex = cx - px, ey = cy - py;
        s += (ex * yt - xt * ey) / det;
        t += (xs * ey - ex * ys) / det;
      }
      if (s >= -1e-6 && s <= 1 + 1e-6 && t >= -1e-6 && t <= 1 + 1e-6)
      {
        ux = (i + s) * sx;
        uy = (j + t) * sy;
        return true;
      }
    }
  }
  return false;
}

// The simulator's own geometry of the stacked wall, in this process: the
// scene the engine's camera photographs.
class Truth
{
public:
  Truth()
      : m_Settings("SimulatedScene = FlatWall\nSimulatedFlatWallLayout = Stacked\n"
                   "FakeDisplayNumComponentDisplay = " +
                   std::to_string(Projectors) +
                   "\nNumMonitorPerRow = " + std::to_string(Projectors) +
                   "\nFakeDisplayComponentWidth = " + std::to_string(PanelWidth) +
                   "\nFakeDisplayComponentHeight = " + std::to_string(PanelHeight) + "\n")
  {
    EXPECT_EQ(m_Display->Initialize(nullptr), 0);
    m_Simulator->SetSimulatorDisplay(m_Display.Get());
    auto list = kvx::MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
    list->SetNumElements(1);
    list->Allocate();
    m_Group->SetCameras(list.Get());
    EXPECT_EQ(m_Group->Initialize(), 0);
    kvx::SimulatorCameraGroup::SetUpdateFunction(kvx::Simulator::TakePicture, m_Simulator.Get());
    EXPECT_EQ(m_Group->Update(), 0);
  }
  ~Truth() { kvx::SimulatorCameraGroup::SetUpdateFunction(nullptr, nullptr); }

  // Projector k's panel point u (pixel edges) seen in projector 0's pixels
  // (edges): the same place on the wall.
  bool InFirst(int k, double ux, double uy, double &qx, double &qy) const
  {
    kvx::Vector2 camera;
    kvx::Vector2 first;
    if (!m_Simulator->MapProjectorPixelToCamera(
            k, 0, kvx::Vector2(float(ux - 0.5), float(uy - 0.5)), camera) ||
        !m_Simulator->MapCameraPixelToProjector(0, 0, camera, first))
    {
      return false;
    }
    qx = first.Getx() + 0.5;
    qy = first.Gety() + 0.5;
    return true;
  }

private:
  kvx::testing::ScopedSettings m_Settings;
  kvx::SmartPointer<kvx::SimulatorDisplay> m_Display = kvx::MakeNew<kvx::SimulatorDisplay>();
  kvx::SmartPointer<kvx::Simulator3D> m_Simulator = kvx::MakeNew<kvx::Simulator3D>();
  kvx::SmartPointer<kvx::SimulatorCameraGroup> m_Group = kvx::MakeNew<kvx::SimulatorCameraGroup>();
};

struct Coincidence
{
  int Points = 0;
  double Max = 0;
  double Rms = 0;
};

// For every input point of the common region (a 2-pixel lattice), where
// each corrected projector shows it on the wall, against the first
// projector, in projector pixels. A projector without a grid shows its
// input unchanged.
Coincidence Measure(Truth const &truth, std::vector<Grid const *> const &grids)
{
  Coincidence c;
  double sum = 0;
  for (double cy = 1; cy < PanelHeight; cy += 2)
  {
    for (double cx = 1; cx < PanelWidth; cx += 2)
    {
      std::vector<double> qx(grids.size()), qy(grids.size());
      bool common = true;
      for (size_t k = 0; k < grids.size() && common; ++k)
      {
        double ux = cx, uy = cy;
        common = (!grids[k] || PanelPointOf(*grids[k], cx, cy, ux, uy)) && ux >= 0 &&
                 ux <= PanelWidth && uy >= 0 && uy <= PanelHeight &&
                 truth.InFirst(int(k), ux, uy, qx[k], qy[k]);
      }
      if (!common)
      {
        continue;
      }
      for (size_t k = 1; k < grids.size(); ++k)
      {
        double const d = std::hypot(qx[k] - qx[0], qy[k] - qy[0]);
        c.Max = std::max(c.Max, d);
        sum += d * d;
        ++c.Points;
      }
    }
  }
  c.Rms = c.Points ? std::sqrt(sum / c.Points) : 0;
  return c;
}

// Runs `fault` once projector `n` has shown `pictures` calibration
// pictures: a fault in the middle of the engine's run.
class FaultMidRun
{
public:
  FaultMidRun(kvx::projsim::SimulatorServer &server, int n, int pictures,
              std::function<void()> fault)
      : m_Thread(
            [this, &server, n, pictures, fault]
            {
              while (!m_Stop)
              {
                int shown = 0;
                server.With(n, [&shown](SimulatedProjector &p) { shown = p.ShownPictures; });
                if (shown >= pictures)
                {
                  fault();
                  Happened = true;
                  return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
            })
  {
  }
  ~FaultMidRun()
  {
    m_Stop = true;
    m_Thread.join();
  }
  FaultMidRun(FaultMidRun const &) = delete;
  FaultMidRun &operator=(FaultMidRun const &) = delete;

  std::atomic<bool> Happened{false};

private:
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;
};

class StackingRoad : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The engine writes every calibration picture to one fixed file of its
    // temporary folder before the projector takes it: a folder of this
    // test's own, or a road running beside it overwrites that picture.
    m_Environment.Set("KVX_TEMP_DIR", m_Scratch.File("temp-%p"));
    test::Application();
    Settings() = SettingsRecord();
    MainWindow() = MainWindowState();
    StackData() = StackDataRecord();
    std::string const pictures = m_Scratch.File("pictures");
    std::string const layOut = std::string("bash ") + KVX_LAY_OUT_STACKING + " " + KVX_BIN_DIR +
                               " " + m_Scratch.Path() + " " + pictures + " " +
                               std::to_string(PanelWidth) + " " + std::to_string(PanelHeight);
    ASSERT_EQ(std::system(layOut.c_str()), 0) << layOut;
    m_Scratch.Write("Profile.ini", "[Header Info]\r\nMagicCode=258-0017-686-1-5F\r\n"
                                   "[Camera]\r\nCameraCount=1\r\nCamera1=Simulator\r\n"
                                   "RegString1=Simulator\r\n"
                                   "[Models]\r\n210402=VX-SIM\r\n"
                                   "[VX-SIM Functions]\r\nSetSourceDisplay=True\r\n"
                                   "SetScreenType=3\r\n");
    ASSERT_EQ(LoadCameraProfile(false, true), 0);
    ASSERT_EQ(LoadModelProfile(false, true), 0);
    Settings().AckTimeOut = 1000;
    Settings().CameraType = 1;
    Settings().DrawWaitDefault = DrawWait;
    CreateDirectoryPath(ResultFilePath());

    kvx::projsim::SimulatorOptions options;
    options.Projectors = Projectors;
    options.FirstAddress = "127.0.0.2";
    options.Port = 0;
    options.PictureFolder = pictures;
    m_Server = std::make_unique<kvx::projsim::SimulatorServer>(options);
    std::string error;
    ASSERT_TRUE(m_Server->Start(&error)) << error;
    for (int n = 0; n < Projectors; ++n)
    {
      m_Server->With(n,
                     [](SimulatedProjector &p)
                     {
                       p.PanelWidth = PanelWidth;
                       p.PanelHeight = PanelHeight;
                       p.ScreenType = 3;
                       p.CorrectionMode = 0;
                       p.SourceDisplay = 1;
                       p.InputTerminal = 6;
                     });
    }
    Search();
  }

  // The search of 127.0.0.2-.4, as the front end's search form does it:
  // each projector found becomes a row.
  void Search()
  {
    kvx::projsim::SearchResponderOptions options;
    options.Projectors = Projectors;
    options.FirstAddress = "127.0.0.2";
    options.Port = 0;
    kvx::projsim::SearchResponder responder(options);
    std::string error;
    ASSERT_TRUE(responder.Start(&error)) << error;
    namespace ls = kvx::lanscout::test;
    LanscoutSettings settings = ls::Settings();
    LanscoutHandle search = LanscoutCreate(&settings);
    ASSERT_NE(search, nullptr);
    std::vector<ProjectorSearchTarget> targets = {
        ls::Target("127.0.0.2", responder.Port(), "127.0.0.4")};
    std::set<std::string> addresses;
    // Each search waits 200 ms for the replies; a loaded machine may need
    // another.
    for (int attempt = 0; attempt < 10 && addresses.size() < 3; ++attempt)
    {
      ls::ResetCollector();
      ProjectorSearchJob job = ls::Job(LANSCOUT_KIND_RANGE, targets, 200, 0);
      ASSERT_EQ(LanscoutStart(search, &job), 1);
      for (auto const &r : ls::WaitForEnds(1).Results)
      {
        // The record's address text (16 bytes at 32).
        char const *text = reinterpret_cast<char const *>(r.data()) + 32;
        addresses.insert(std::string(text, strnlen(text, 16)));
      }
    }
    EXPECT_EQ(LanscoutDestroy(search), 1);
    ASSERT_EQ(addresses, (std::set<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
    int n = 0;
    for (std::string const &address : addresses)
    {
      Settings().Rows[size_t(n)].IPAddress = address;
      Settings().Rows[size_t(n)].LANPort = std::to_string(m_Server->Port());
      ++n;
    }
  }

  SimulatedProjector Projector(int n)
  {
    SimulatedProjector copy;
    m_Server->With(n, [&copy](SimulatedProjector &p) { copy = p; });
    return copy;
  }

  // The whole road with the chosen boundary (by default the workflow
  // called as "Next..." calls it): 0 and the blocks' checks.
  void RunAndCheck(
      int boundary, std::function<int32_t()> const &run = [] { return RunStackingCorrection(); })
  {
    MainWindow().BoundaryChoice = int16_t(boundary);
    m_Services.Boxes.Answers = {AnswerOk};
    auto const start = std::chrono::steady_clock::now();
    ASSERT_EQ(run(), 0);
    double const seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("The road with image boundary %d took %.1f s\n", boundary, seconds);
    EXPECT_EQ(ReadLastError(), 0);
    EXPECT_EQ(ReadLastErrorMessage(), "");
    ResultFile const result = ReadResult(ResultFilePath());
    ASSERT_EQ(result.Sections.size(), size_t(Projectors));
    EXPECT_EQ(result.Master, boundary == 1 ? 1 : 0);
    std::vector<Grid> received(Projectors);
    std::vector<Grid const *> corrected(Projectors, nullptr);
    for (int n = 0; n < Projectors; ++n)
    {
      SCOPED_TRACE(n);
      SimulatedProjector const p = Projector(n);
      Grid const &section = result.Sections[size_t(n)];
      EXPECT_EQ(section.Direction, 1);
      EXPECT_EQ(section.Columns, 17);
      EXPECT_EQ(section.Rows, 13);
      EXPECT_EQ(section.Width, PanelWidth);
      EXPECT_EQ(section.Height, PanelHeight);
      // Every calibration picture went through the projectors' viewer.
      std::printf("Projector %d showed %d pictures\n", n + 1, p.ShownPictures);
      EXPECT_GT(p.ShownPictures, 3);
      EXPECT_EQ(p.SourceDisplay, 1);
      EXPECT_EQ(p.InputTerminal, 6);
      if (boundary == 1 && n + 1 == result.Master)
      {
        EXPECT_EQ(p.BlocksReceived, 0);
        continue;
      }
      ASSERT_EQ(p.BlocksReceived, 1);
      ASSERT_TRUE(p.LastBlock.Valid) << p.LastBlock.Problem;
      received[size_t(n)] = FromBlock(p.LastBlock, section);
      for (size_t k = 0; k < section.X.size(); ++k)
      {
        ASSERT_EQ(received[size_t(n)].X[k], double(float(section.X[k]))) << k;
        ASSERT_EQ(received[size_t(n)].Y[k], double(float(section.Y[k]))) << k;
      }
      corrected[size_t(n)] = &received[size_t(n)];
    }
    Truth truth;
    Coincidence const before = Measure(truth, std::vector<Grid const *>(Projectors, nullptr));
    Coincidence const after = Measure(truth, corrected);
    std::printf("Image boundary %d: uncorrected the projectors differ by up to %.2f px (RMS "
                "%.2f), corrected by up to %.3f px (RMS %.3f) over %d points\n",
                boundary, before.Max, before.Rms, after.Max, after.Rms, after.Points);
    EXPECT_GT(before.Max, 10);
    EXPECT_GT(after.Points, 1000);
    EXPECT_LT(after.Max, 1.0);
    EXPECT_LT(after.Rms, 0.3);
  }

  // The launcher started as the front end starts it for a computer display
  // as master (without -NoMainWindowVisible): under a desktop it draws in a
  // Java frame.
  void LauncherInAWindow()
  {
    std::string const launcher = m_Scratch.File(LauncherFile);
    std::string const output = m_Scratch.File("launcher.out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    char const *argv[] = {launcher.c_str(), "/E", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char **>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::string const text = m_Scratch.Read("launcher.out");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    EXPECT_NE(text.find("shown in a window (drawable 0x"), std::string::npos) << text;
    EXPECT_NE(text.find("done"), std::string::npos) << text;
  }

  test::ScratchFolder m_Scratch;
  kvx::testing::ScopedEnvironment m_Environment;
  test::CatalogInUse m_Catalog;
  ScriptedFormServices m_Services;
  test::ProgramFolderInUse m_Folder{m_Scratch, ""};
  std::unique_ptr<kvx::projsim::SimulatorServer> m_Server;
};

TEST_F(StackingRoad, TheMasterProjectorsBoundaryCorrectsTheOthersOntoIt)
{
  RunAndCheck(1);
}

TEST_F(StackingRoad, TheAutomaticBoundaryCorrectsEveryProjector)
{
  RunAndCheck(2);
}

TEST_F(StackingRoad, AConnectionDroppedMidRunIsRecovered)
{
  FaultMidRun fault(*m_Server, 1, 2, [this] { m_Server->ResetNextFrames(1, 1); });
  RunAndCheck(2);
  EXPECT_TRUE(fault.Happened);
  EXPECT_EQ(m_Server->Count(1, "reset"), 1);
}

TEST_F(StackingRoad, AProjectorRefusingEveryConnectionMidRunEndsTheRunWithTheEnginesError)
{
  MainWindow().BoundaryChoice = 2;
  m_Services.Boxes.Answers = {AnswerOk};
  int32_t code = 0;
  {
    FaultMidRun fault(*m_Server, 1, 2, [this] { m_Server->SetRefusing(1, true); });
    code = RunStackingCorrection();
    EXPECT_TRUE(fault.Happened);
  }
  // The launcher ended non-zero, which the engine's run gives as -9999
  // without a message of its own; the restore then cannot reach the
  // refusing projector: -2011, told by the connection's message.
  EXPECT_EQ(code, -2011);
  ASSERT_EQ(m_Services.Boxes.Shown.size(), 1u);
  EXPECT_EQ(m_Services.Boxes.Shown[0].Text, "Failure in the address assignment of the socket.");
  // The engine's code (a custom text, 205) and its text came back.
  EXPECT_EQ(ReadLastError(), 32768 + 205);
  EXPECT_EQ(ReadLastErrorMessage().rfind("Error Writing Image VYR Projector:127.0.0.3:2", 0), 0u)
      << ReadLastErrorMessage();
  EXPECT_EQ(Projector(0).SourceDisplay, 1);
  for (int n = 0; n < Projectors; ++n)
  {
    EXPECT_EQ(Projector(n).BlocksReceived, 0) << n;
  }
}
namespace
{
// The content point that panel position u (pixel edges) of grid g shows,
// bilinear in its cell; false in a cell with an unset corner (the writer's
// unset point scaled lies far left of the output).
bool ContentAt(Grid const &g, double ux, double uy, double &cx, double &cy)
{
  double const fx = ux * (g.Columns - 1) / g.Width;
  double const fy = uy * (g.Rows - 1) / g.Height;
  int const i = std::clamp(int(std::floor(fx)), 0, g.Columns - 2);
  int const j = std::clamp(int(std::floor(fy)), 0, g.Rows - 2);
  double const s = fx - i, t = fy - j;
  for (int k = 0; k < 4; ++k)
  {
    if (g.x(i + k % 2, j + k / 2) < -double(g.Width))
    {
      return false;
    }
  }
  cx = (1 - s) * (1 - t) * g.x(i, j) + s * (1 - t) * g.x(i + 1, j) + (1 - s) * t * g.x(i, j + 1) +
       s * t * g.x(i + 1, j + 1);
  cy = (1 - s) * (1 - t) * g.y(i, j) + s * (1 - t) * g.y(i + 1, j) + (1 - s) * t * g.y(i, j + 1) +
       s * t * g.y(i + 1, j + 1);
  return true;
}

// The simulator's own geometry of the scene kvx-calibrate ships (the crown,
// three projectors, two cameras), in this process.
class CrownTruth
{
public:
  explicit CrownTruth(std::string const &settings) : m_Settings(settings)
  {
    EXPECT_EQ(m_Display->Initialize(nullptr), 0);
    m_Simulator->SetSimulatorDisplay(m_Display.Get());
    auto list = kvx::MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
    list->SetNumElements(Cameras);
    list->Allocate();
    m_Group->SetCameras(list.Get());
    EXPECT_EQ(m_Group->Initialize(), 0);
    kvx::SimulatorCameraGroup::SetUpdateFunction(kvx::Simulator::TakePicture, m_Simulator.Get());
    EXPECT_EQ(m_Group->Update(), 0);
  }
  ~CrownTruth() { kvx::SimulatorCameraGroup::SetUpdateFunction(nullptr, nullptr); }

  // Projector b's panel point u (pixel edges) seen in projector a's pixels
  // (edges), through a camera that sees both there.
  bool InOther(int b, int a, double ux, double uy, double &qx, double &qy) const
  {
    for (int c = 0; c < Cameras; ++c)
    {
      kvx::Vector2 camera;
      kvx::Vector2 other;
      if (m_Simulator->MapProjectorPixelToCamera(
              b, c, kvx::Vector2(float(ux - 0.5), float(uy - 0.5)), camera) &&
          m_Simulator->MapCameraPixelToProjector(c, a, camera, other))
      {
        qx = other.Getx() + 0.5;
        qy = other.Gety() + 0.5;
        return true;
      }
    }
    return false;
  }

  static constexpr int Cameras = 2;

private:
  kvx::testing::ScopedSettings m_Settings;
  kvx::SmartPointer<kvx::SimulatorDisplay> m_Display = kvx::MakeNew<kvx::SimulatorDisplay>();
  kvx::SmartPointer<kvx::Simulator3D> m_Simulator = kvx::MakeNew<kvx::Simulator3D>();
  kvx::SmartPointer<kvx::SimulatorCameraGroup> m_Group = kvx::MakeNew<kvx::SimulatorCameraGroup>();
};

// Median, p95 and max, as the truth report takes them.
std::vector<double> Summary(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  if (values.empty())
  {
    return {-1, -1, -1};
  }
  return {values[(values.size() - 1) / 2],
          values[size_t(std::ceil(0.95 * double(values.size()))) - 1], values.back()};
}
} // namespace

// The shipped kvx-calibrate run's result file through the front end: each
// projector's section read as the workflow reads it, its correction block
// built as it is sent, decoded as the projector takes it and shown through
// the projector's model; where the projectors' light of the same content
// lands, against the simulator's own geometry, agrees with the run's truth
// report and holds its bounds.
TEST(StackingRoadResultFile, TheShippedRunsResultFileAsTheProjectorsShowIt)
{
  kvx::testing::ScratchDir scratch;
  std::string const folder = scratch.File("result");
  std::string const out = scratch.File("calibrate.txt");
  std::string const run =
      std::string(KVX_BIN_DIR) + "/kvx-calibrate " + folder + " >" + out + " 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0) << kvx::testing::ReadFile(out);
  std::string const report = kvx::testing::ReadFile(out);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(report, m,
                                std::regex("Truth, result file, all overlaps: misregistration "
                                           "median ([0-9.]+) p95 ([0-9.]+) max ([0-9.]+) px")))
      << report;
  std::vector<double> const reported = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};

  MainWindow() = MainWindowState();
  StackData() = StackDataRecord();
  std::string const path = folder + "/StackingData.vrx";
  ASSERT_EQ(ReadStackFile(path), 0);
  ReadStackConnections(path);
  int const projectors = GetStackProjectorCount();
  ASSERT_EQ(projectors, 3);
  std::vector<Grid> taken(static_cast<size_t>(projectors));
  for (int n = 0; n < projectors; ++n)
  {
    MainWindowState &w = MainWindow();
    ASSERT_EQ(LoadStackProjector(int16_t(n + 1), w.SendPointX, w.SendPointY), 0) << n;
    BuildGridBase();
    std::vector<uint8_t> const block = BuildCorrectionBlock(GetResultDirection() == 0);
    ASSERT_FALSE(block.empty()) << n;
    Grid shape;
    shape.Columns = w.GRIDX;
    shape.Rows = w.GRIDY;
    shape.Width = int(w.GridWidth);
    shape.Height = int(w.GridHeight);
    EXPECT_EQ(shape.Width, 1024);
    EXPECT_EQ(shape.Height, 768);
    taken[size_t(n)] = FromBlock(kvx::projsim::CorrectionBlock::Decode(block), shape);
  }

  CrownTruth const truth(
      kvx::testing::ReadFile(std::string(KVX_BIN_DIR) + "/kvx-calibrate.settings"));
  // Every 4th pixel of each projector against its neighbours: the content
  // it shows there, the neighbour's panel point showing the same content,
  // and where that one's light lands in this projector's pixels.
  std::vector<double> misregistration;
  for (int a = 0; a < projectors; ++a)
  {
    Grid const &g = taken[size_t(a)];
    for (int y = 0; y < g.Height; y += 4)
    {
      for (int x = 0; x < g.Width; x += 4)
      {
        double cx = 0, cy = 0;
        if (!ContentAt(g, x + 0.5, y + 0.5, cx, cy))
        {
          continue;
        }
        for (int b : {a - 1, a + 1})
        {
          double ux = 0, uy = 0, qx = 0, qy = 0;
          if (b < 0 || b >= projectors || !PanelPointOf(taken[size_t(b)], cx, cy, ux, uy) ||
              ux < 0 || uy < 0 || ux > g.Width || uy > g.Height ||
              !truth.InOther(b, a, ux, uy, qx, qy))
          {
            continue;
          }
          misregistration.push_back(std::hypot(qx - (x + 0.5), qy - (y + 0.5)));
        }
      }
    }
  }
  ASSERT_GT(misregistration.size(), 10000u);
  std::vector<double> const shown = Summary(misregistration);
  std::printf("The result file as the projectors show it: misregistration median %.3f p95 %.3f "
              "max %.3f px (%zu points); the truth report: %.3f / %.3f / %.3f\n",
              shown[0], shown[1], shown[2], misregistration.size(), reported[0], reported[1],
              reported[2]);
  EXPECT_NEAR(shown[0], reported[0], 0.05);
  EXPECT_NEAR(shown[1], reported[1], 0.1);
  EXPECT_LE(shown[0], 0.3);
  EXPECT_LE(shown[1], 1.0);
  // Within the aim of 2 px (reached 1.63 at every 4th pixel; the report's
  // every 2nd pixel reaches 1.85, see kvxCalibrateTargetsTest).
  EXPECT_LE(shown[2], 2.0);
}

constexpr char const *DesktopVariable = "KVX_ROAD_DESKTOP_PNG";

// An X server of its own and this program again as a child on it: the
// child's Qt application runs on the server (the other tests' application
// is offscreen), and so does the launcher's Java frame.
TEST(StackingRoadOnADesktop, TheLauncherShowsTheJavaFrameAndTheWindowTheThreeRows)
{
  kvx::testing::XvfbServer server("1280x1024x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  // A name of this process's own: ctest runs this test on its own and inside
  // the program's whole run at once.
  std::string const png =
      kvx::testing::OwnOutputFile(KVX_TEST_OUTPUT_DIR, "StackingRoadMainWindow.png");
  std::string const self = std::filesystem::read_symlink("/proc/self/exe").string();
  char const *child[] = {self.c_str(), "--gtest_filter=StackingRoadOnADesktopChild.*", nullptr};
  // The child reads its leak suppressions as it ends.
  kvx::testing::ChildLeakSuppressions leaks(std::string(KVX_TEST_OUTPUT_DIR) +
                                            "/StackingRoadLeaks.supp");
  setenv(DesktopVariable, png.c_str(), 1);
  setenv("KVX_TEST_QPA_PLATFORM", "xcb", 1);
  pid_t pid = 0;
  int const spawned =
      posix_spawn(&pid, child[0], nullptr, nullptr, const_cast<char **>(child), environ);
  unsetenv(DesktopVariable);
  unsetenv("KVX_TEST_QPA_PLATFORM");
  ASSERT_EQ(spawned, 0);
  // A road run and the launcher's take about 40 s, several times that
  // under the sanitizers.
  int const status = kvx::testing::WaitForChild(pid, 540);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed (see the output above)";
  ASSERT_TRUE(std::filesystem::exists(png));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  kvx::testing::PublishOutputFile(png, KVX_TEST_OUTPUT_DIR, "StackingRoadMainWindow.png");
}

// The child: runs only when the test above starts it.
class StackingRoadOnADesktopChild : public StackingRoad
{
protected:
  void SetUp() override
  {
    if (std::getenv(DesktopVariable) == nullptr)
    {
      GTEST_SKIP() << "started by StackingRoadOnADesktop";
    }
    StackingRoad::SetUp();
  }
};

TEST_F(StackingRoadOnADesktopChild, TheRoadFromTheWindowThenTheLauncherInAFrame)
{
  // The screens are the X server's.
  FormServices::SetMonitorList(nullptr);
  Settings().ImageBoundaryType = 2;
  QWTmain window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  RunAndCheck(2,
              [&]
              {
                QTest::mouseClick(window.cmdCorrection(), Qt::LeftButton);
                auto const &shown = m_Services.Boxes.Shown;
                return !shown.empty() && shown.back().Text == "Correction was completed." ? 0 : -1;
              });
  LauncherInAWindow();
  // After the run the window shows the three projectors the search found.
  char const *expected[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};
  for (int r = 0; r < Projectors; ++r)
  {
    std::string row;
    for (int p = 0; p < 4; ++p)
    {
      row += (p ? "." : "") + window.txtIpInp(4 * r + p)->text().toStdString();
    }
    EXPECT_EQ(row, expected[r]) << r;
    // The panel as the run read it from the projector.
    EXPECT_EQ(window.lblPanel(r)->text().toStdString(),
              std::to_string(PanelWidth) + "x" + std::to_string(PanelHeight))
        << r;
  }
  EXPECT_TRUE(window.txtIpInp(12)->text().isEmpty());
  QTest::qWait(300);
  QPixmap const shot = window.screen()->grabWindow(window.winId());
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(shot.save(std::getenv(DesktopVariable), "PNG"));
  QImage const image = shot.toImage();
  EXPECT_GE(image.width(), 300);
  EXPECT_TRUE(kvx::testing::NotBlank(image)) << "the captured window is blank";
  window.close();
}
} // namespace
