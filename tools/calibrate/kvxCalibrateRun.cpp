#include "kvxCalibrateRun.h"
#include "kvxCalibrateTerminal.h"

#include "kvxCalibrateLogLines.h"
#include "kvxCalibrateOutputWriter.h"
#include "kvxCalibratePhotometry.h"
#include "kvxCalibrateTruth.h"
#include "kvxCalibrateTruthReport.h"
#include "kvxCalibrateVerdict.h"
#include "kvxCalibrationSequence.h"
#include "kvxCameraCollectedInfo.h"
#include "kvxCameraToScreenTransform.h"
#include "kvxChooser.h"
#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplayManager.h"
#include "kvxErrorHelper.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxParallelFor.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearGrid.h"
#include "kvxScreenRegion.h"
#include "kvxSimulator3D.h"
#include "kvxSimulatorCameraGroup.h"
#include "kvxVYRKXConfiguration.h"
#include "kvxWindowsGDIDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace kvx
{
namespace calibrate
{
namespace fs = std::filesystem;

namespace
{
void Line(char const *format, ...) __attribute__((format(printf, 1, 2)));
void Line(char const *format, ...)
{
  va_list args;
  va_start(args, format);
  std::FILE *const out = Terminal::Out();
  std::vfprintf(out, format, args);
  va_end(args);
  std::fputc('\n', out);
  // A long run shows its progress line by line, also through a pipe.
  std::fflush(out);
}

// A line of detail: the run's log, on the terminal only with --verbose.
void Detail(std::string const &text)
{
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// The truth report's lines per projector and per pair of projectors are
// detail; the summaries of each output stay on the terminal.
bool IsDetail(std::string const &truth)
{
  // "Truth, <kind>, projector p: ..." and "Truth, <kind>, overlap a-b: ...".
  std::string const head = "Truth, ";
  size_t const kind = truth.rfind(head, 0) == 0 ? truth.find(", ", head.size()) : std::string::npos;
  if (kind == std::string::npos)
  {
    return false;
  }
  std::string const rest = truth.substr(kind + 2);
  return rest.rfind("projector ", 0) == 0 || rest.rfind("overlap ", 0) == 0;
}

void Error(std::string const &text)
{
  std::fprintf(stderr, "kvx-calibrate: %s\n", text.c_str());
}

std::string CodeText(int const &code)
{
  char const *message = ErrorHelper::GetErrorMessage(code);
  return std::to_string(ErrorHelper::GetErrorWithoutCustomMessageFlag(code)) + " (" +
         (message ? message : "") + ")";
}

// The OPENMESH files a writer put in the calibration directory: the
// frustum writer's "<base>.ol<n>", or with `suffix` another writer's.
std::vector<fs::path> OpenMeshFiles(std::string const &suffix = "")
{
  std::vector<fs::path> files;
  std::error_code error;
  fs::path const dir = DirectoryInitializer::GetCalibrationDirectoryName();
  std::string const base =
      fs::path(DirectoryInitializer::GetMeshFileName()).filename().string() + suffix + ".ol";
  for (auto const &entry : fs::directory_iterator(dir, error))
  {
    std::string const name = entry.path().filename().string();
    // One display cluster writes its file without a number.
    if (entry.is_regular_file() && name.rfind(base, 0) == 0 &&
        name.find_first_not_of("0123456789", base.size()) == std::string::npos)
    {
      files.push_back(entry.path());
    }
  }
  // In projector order: ol2 before ol10.
  std::sort(files.begin(), files.end(),
            [](fs::path const &a, fs::path const &b)
            {
              std::string const x = a.string();
              std::string const y = b.string();
              return x.size() != y.size() ? x.size() < y.size() : x < y;
            });
  return files;
}

std::vector<std::string> Names(std::vector<fs::path> const &files)
{
  std::vector<std::string> names;
  for (fs::path const &f : files)
  {
    names.push_back(f.string());
  }
  return names;
}

std::vector<TruthReport::Frame> Frames(Display const &display)
{
  std::vector<TruthReport::Frame> frames;
  for (int p = 0; p < display.GetNumMonitorUsed(); ++p)
  {
    int left = 0, top = 0, right = 0, bottom = 0;
    display.GetGlobalMonitorCoordinates(p, left, top, right, bottom);
    frames.push_back(TruthReport::Frame{right - left, bottom - top});
  }
  return frames;
}

// The outputs written: the result file if there is one, then the texture-space
// and the perspective meshes.
TruthReport::Outputs WrittenOutputs(Workspace const &workspace)
{
  TruthReport::Outputs outputs;
  std::error_code error;
  if (fs::is_regular_file(workspace.ResultFile(), error))
  {
    outputs.ResultFile = workspace.ResultFile();
  }
  outputs.MeshSets.push_back(Names(OpenMeshFiles("Orthographic")));
  outputs.MeshSets.push_back(Names(OpenMeshFiles()));
  return outputs;
}
} // namespace

Run::Run(Workspace const &workspace) : m_Workspace(workspace) {}

Run::~Run()
{
  JoinTruth();
}

void Run::Announce(int const &k, int64_t const &startMs)
{
  m_Announced = k;
  int const n = m_Sequence->GetNumberOfTasks();
  int const projector = m_Sequence->GetTaskProjectorNum(k);
  std::string const step = m_Sequence->GetTaskName(k);
  double const seconds = static_cast<double>(startMs - m_Start) / 1000.0;
  if (projector >= 0)
  {
    Line("[%d/%d] %s (projector %d)  %.1f s", k + 1, n, step.c_str(), projector, seconds);
  }
  else
  {
    Line("[%d/%d] %s  %.1f s", k + 1, n, step.c_str(), seconds);
  }
}

void Run::TaskFinished(void *data, int const &code)
{
  auto *run = static_cast<Run *>(data);
  // The sequence's own report (the message on the display) still runs.
  run->m_Sequence->DisplayErrorMessage(code);
  int const k = run->m_Sequence->GetCurrentTaskNum();
  if (k < run->m_Sequence->GetNumberOfTasks() && k > run->m_Announced)
  {
    // A task the engine ran straight after the previous one, in one poll.
    run->Announce(k, run->m_LastEnd);
  }
  if (code == KVX_SUCCESS)
  {
    // Also between tasks the engine chains in one poll.
    run->MeasureEarlyWhenDue();
  }
  run->m_LastEnd = Clock::Now();
}

void Run::MeasureEarlyWhenDue()
{
  if (m_TruthStarted || m_OutputsStand == -1)
  {
    return;
  }
  int const n = m_Sequence->GetNumberOfTasks();
  if (m_OutputsStand == -2)
  {
    if (n == 0)
    {
      return; // not set up yet
    }
    std::vector<std::string> names;
    for (int k = 0; k < n; ++k)
    {
      names.push_back(m_Sequence->GetTaskName(k));
    }
    m_OutputsStand = OutputWriter::LastBeforeOnlyTidyTasks(names);
  }
  // The current task is the one running or next to run: the writer has
  // returned once it is past.
  if (m_OutputsStand < 0 || m_Sequence->GetCurrentTaskNum() <= m_OutputsStand)
  {
    return;
  }
  auto const *simulator = dynamic_cast<Simulator3D const *>(SimulatorCameraGroup::GetSimulator());
  Display const *display = m_Sequence->GetDisplayManager()->GetDisplay();
  if (!simulator || !display)
  {
    m_OutputsStand = -1; // said at the end
    return;
  }
  std::vector<TruthReport::Frame> frames = Frames(*display);
  TruthReport::Outputs outputs = WrittenOutputs(m_Workspace);
  try
  {
    m_Truth = std::thread(
        [this, simulator, frames = std::move(frames), outputs = std::move(outputs)]()
        {
          try
          {
            m_TruthLines = TruthReport::Measure(*simulator, frames, outputs);
          }
          catch (...)
          {
            m_TruthFailure = std::current_exception();
          }
        });
    m_TruthStarted = true;
  }
  catch (std::system_error const &)
  {
    m_OutputsStand = -1; // no thread: measured at the end
  }
}

void Run::JoinTruth()
{
  if (m_Truth.joinable())
  {
    m_Truth.join();
  }
}

std::vector<std::string> Run::TruthLines(Simulator3D const &simulator,
                                         std::vector<TruthReport::Frame> const &frames)
{
  if (!m_TruthStarted)
  {
    return TruthReport::Measure(simulator, frames, WrittenOutputs(m_Workspace));
  }
  JoinTruth();
  if (m_TruthFailure)
  {
    std::rethrow_exception(m_TruthFailure);
  }
  return m_TruthLines;
}

void Run::TakeTheImageBoundary()
{
  // As the front end does before a run: with the master projector's
  // boundary the screen region is that projector's rectangle; with the
  // ratio's boundary the screen region takes the handed-over ratio.
  if (VYRKXConfiguration::GetImageBoundaryType() == 1 && m_Sequence->GetScreenRegion())
  {
    m_Sequence->GetScreenRegion()->SetProjectorToFill(VYRKXConfiguration::GetMasterProjector());
    if (m_Sequence->GetCameraToScreenTransform())
    {
      m_Sequence->GetCameraToScreenTransform()->SetTransformType(
          CameraToScreenTransform::TransUseProjectorToMatch);
    }
  }
  else if (VYRKXConfiguration::GetImageBoundaryType() == 3 &&
           VYRKXConfiguration::GetRatioHeight() > 0 && m_Sequence->GetScreenRegion())
  {
    m_Sequence->GetScreenRegion()->SetRatio(
        static_cast<float>(VYRKXConfiguration::GetRatioWidth()) /
        static_cast<float>(VYRKXConfiguration::GetRatioHeight()));
    // The transform took its type from the settings before the ratio was
    // known: the ratio's rectangle is the screen region, not the measured
    // mesh's corners (a curved screen keeps its own transform).
    if (m_Sequence->GetCameraToScreenTransform() &&
        m_Sequence->GetScreenRegion()->GetScreenType() == ScreenRegion::Flat)
    {
      m_Sequence->GetCameraToScreenTransform()->SetTransformType(
          CameraToScreenTransform::TransUseRatio);
    }
  }
}

int Run::Execute()
{
  ClassInitializer::InitializeFromDirectory(m_Workspace.Binary().c_str());
  int cameras = 1;
  ClassInitializer::Get("NumCamera", cameras, 1, 1, 1000);
  std::string problem;
  if (!Truth::WriteCameraFiles(cameras, problem))
  {
    Error(problem);
    return 1;
  }

  m_Sequence = SmartPointer<CalibrationSequence>::Take(CalibrationSequence::New());
  // The sequence goes when the run ends, after the truth measurement that
  // reads its simulator.
  struct SequenceRelease
  {
    Run &Of;
    ~SequenceRelease()
    {
      Of.JoinTruth();
      Of.m_Sequence = SmartPointer<CalibrationSequence>();
    }
  } const release{*this};
  TakeTheImageBoundary();
  auto const display = SmartPointer<WindowsGDIDisplay>::Take(
      Chooser::ChooseDisplay(static_cast<WindowsGDIDisplay *>(nullptr)));
  if (!display || display->Initialize() != KVX_SUCCESS)
  {
    Error("the simulated display cannot be set up");
    return 1;
  }
  int select = 0;
  ClassInitializer::Get("SelectCamerasFromFile", select, 0, 0, 1);
  if (select)
  {
    // The front end's choice of cameras per projector: those that see it.
    int left = 0, top = 0, right = 0, bottom = 0;
    display->GetGlobalMonitorCoordinates(0, left, top, right, bottom);
    std::vector<std::string> uses;
    if (!Truth::WriteCameraUseFile(display->GetNumMonitorUsed(), right - left, bottom - top,
                                   cameras, uses, problem))
    {
      Error(problem);
      return 1;
    }
    for (std::string const &use : uses)
    {
      Detail("Cameras used for " + use);
    }
  }
  m_Sequence->GetDisplayManager()->SetDisplay(display.Get());
  m_Sequence->SetErrorFunctionDataAndCommand(this, &Run::TaskFinished);

  m_Start = Clock::Now();
  int code = KVX_SUCCESS;
  while (true)
  {
    int const k = m_Sequence->GetCurrentTaskNum();
    if (k < m_Sequence->GetNumberOfTasks() && k > m_Announced)
    {
      Announce(k, Clock::Now());
    }
    m_LastEnd = Clock::Now();
    code = m_Sequence->Update();
    if (code != KVX_SUCCESS || m_Sequence->IsDone())
    {
      break;
    }
    MeasureEarlyWhenDue();
    // Asleep only until the next task's wait runs out: a due task runs at once.
    Clock::SleepFor(m_Sequence->GetMillisecondsToNextTask());
  }

  int result = 0;
  if (code != KVX_SUCCESS)
  {
    int const n = m_Sequence->GetNumberOfTasks();
    int const k = m_Sequence->GetCurrentTaskNum();
    if (n == 0)
    {
      Error("the run could not begin: " + CodeText(code));
    }
    else
    {
      Error("task " + std::to_string(k + 1) + " of " + std::to_string(n) + " (" +
            m_Sequence->GetTaskName(k) + ") failed: " + CodeText(code));
    }
    JoinTruth(); // its lines are not printed
    m_Sequence->RecoverFromError(code);
    result = 1;
  }
  else
  {
    Line("Done in %.1f s", static_cast<double>(Clock::Now() - m_Start) / 1000.0);
    Report();
    std::vector<std::string> placed;
    if (!PlaceResults(placed, problem))
    {
      Error("the results cannot be placed: " + problem);
      result = 1;
    }
    for (std::string const &p : placed)
    {
      Line("Written: %s", p.c_str());
    }
  }
  // The engine's word on a camera whose pose the fit left astray.
  for (std::string const &line : LogLines::Containing("'s pose from the Quayward fit"))
  {
    Error(line);
  }
  return result;
}

void Run::Report()
{
  GeometryCalibrationManager const *geometry = m_Sequence->GetGeometryCalibrationManager();
  Display const *display = m_Sequence->GetDisplayManager()->GetDisplay();
  Truth const truth;
  for (int p = 0; p < geometry->GetNumCalibration(); ++p)
  {
    ProjectorCalibrationBase const *calibration = geometry->GetGeometryCalibration(p);
    RectilinearGrid const *grid = calibration ? calibration->GetProjectorInputSpaceGrid() : nullptr;
    DataArray<CameraCollectedInfo> const *info =
        calibration ? calibration->GetCameraDeterminedInfo() : nullptr;
    if (!grid || !info)
    {
      Line("Projector %d: no spots measured", p);
      continue;
    }
    // The grid lies in drawing-area pixels, the simulator maps the
    // projector's own.
    int left = 0, top = 0, right = 0, bottom = 0;
    if (display)
    {
      display->GetGlobalMonitorCoordinates(p, left, top, right, bottom);
    }
    for (unsigned c = 0; c < info->GetNumElements(); ++c)
    {
      DataArray<Vector2> const *m = info->GetDataPointer()[c].GetGridMeasurements();
      // The spots seen, in grid order; where the simulator maps them is
      // found over the threads, the sums are taken in that order.
      struct Spot
      {
        Vector2 Seen;
        Vector2 At;
        Vector2 Where;
        bool Mapped = false;
      };
      std::vector<Spot> spots;
      for (int j = 0; m && j < grid->GetNumy(); ++j)
      {
        for (int i = 0; i < grid->GetNumx(); ++i)
        {
          int const at = grid->GetPointNum(i, j);
          if (at < 0 || static_cast<unsigned>(at) >= m->GetNumElements())
          {
            continue;
          }
          Vector2 const seen = m->GetDataPointer()[at];
          if (seen.Getx() < 0 || seen.Gety() < 0)
          {
            continue;
          }
          Spot spot;
          spot.Seen = seen;
          spot.At = Vector2(grid->GetPointx(i) - static_cast<float>(left),
                            grid->GetPointy(j) - static_cast<float>(top));
          spots.push_back(spot);
        }
      }
      ParallelFor(spots.size(),
                  [&](size_t const k) {
                    spots[k].Mapped =
                        truth.CameraPixel(p, static_cast<int>(c), spots[k].At, spots[k].Where);
                  });
      int const count = static_cast<int>(spots.size());
      int compared = 0;
      double sum = 0.0;
      double largest = 0.0;
      for (Spot const &spot : spots)
      {
        if (!spot.Mapped)
        {
          continue;
        }
        double const dx = spot.Seen.Getx() - spot.Where.Getx();
        double const dy = spot.Seen.Gety() - spot.Where.Gety();
        double const d2 = dx * dx + dy * dy;
        sum += d2;
        largest = std::max(largest, std::sqrt(d2));
        ++compared;
      }
      if (compared > 0)
      {
        Line("Projector %d, camera %u: %d spots, RMS %.3f px, largest %.3f px (%d compared)", p, c,
             count, std::sqrt(sum / compared), largest, compared);
      }
      else if (count > 0)
      {
        // A camera that does not measure the projector has no line.
        Line("Projector %d, camera %u: %d spots", p, c, count);
      }
    }
  }
  ReportTruth();
}

void Run::ReportTruth()
{
  auto const *simulator = dynamic_cast<Simulator3D const *>(SimulatorCameraGroup::GetSimulator());
  Display const *display = m_Sequence->GetDisplayManager()->GetDisplay();
  if (!simulator || !display)
  {
    Line("Truth: not measured: no simulator");
    return;
  }
  // Every line printed is kept for the verdict, which closes the report.
  std::vector<std::string> report;
  auto const say = [&report](std::string const &line)
  {
    if (IsDetail(line))
    {
      Detail(line);
    }
    else
    {
      Line("%s", line.c_str());
    }
    report.push_back(line);
  };
  std::vector<TruthReport::Frame> const frames = Frames(*display);
  for (std::string const &line : TruthLines(*simulator, frames))
  {
    say(line);
  }
  ScreenRegion const *region = m_Sequence->GetScreenRegion();
  int measured = 0, corrected = 0;
  ClassInitializer::Get("MeasureIntensityVariations", measured, 0, 0, 1);
  ClassInitializer::Get("CorrectIntensities", corrected, 0, 0, 1);
  if (measured || corrected || m_Sequence->GetBalanceColor())
  {
    // The photometric steps measured through the simulator's light.
    Photometry::Inputs inputs;
    inputs.Measurer = measured ? m_Sequence->GetIntensityMeasurer() : nullptr;
    inputs.ScreenSpace = region ? region->GetScreenSpaceRec() : Rectangle();
    inputs.TextureMeshes = Names(OpenMeshFiles("Orthographic"));
    inputs.Balanced = m_Sequence->GetBalanceColor() != 0;
    for (std::string const &line : Photometry::Measure(*simulator, frames, inputs))
    {
      say(line);
    }
  }
  say(Format("Truth, hand-over: image boundary %d, ratio %d:%d; the screen region's ratio %.3f",
             VYRKXConfiguration::GetImageBoundaryType(), VYRKXConfiguration::GetRatioWidth(),
             VYRKXConfiguration::GetRatioHeight(),
             region ? static_cast<double>(region->GetRatio()) : -1.0));
  int cameras = 1;
  ClassInitializer::Get("NumCamera", cameras, 1, 1, 1000);
  std::vector<std::string> poses;
  if (!Truth::PoseErrors(cameras, poses))
  {
    say("Truth, camera poses: not measured: the fit left no solution");
  }
  for (std::string const &line : poses)
  {
    say(line);
  }
  Line("%s", Verdict::Line(report, Verdict::Targets()).c_str());
}

bool Run::PlaceResults(std::vector<std::string> &placed, std::string &problem) const
{
  std::vector<fs::path> sources;
  fs::path const result = m_Workspace.ResultFile();
  std::error_code error;
  if (!fs::is_regular_file(result, error))
  {
    // The colour capture writes no result file: its colour tables are the
    // run's result.
    fs::path const tables = fs::path(m_Workspace.Folder()) / "ColorTables.txt";
    int const written =
        Photometry::WriteColourTables(*m_Sequence->GetGeometryCalibrationManager(), tables);
    if (written > 0)
    {
      placed.push_back(tables.string());
      return true;
    }
    problem =
        written < 0 ? "cannot write " + tables.string() : "no " + result.string() + " was written";
    return false;
  }
  std::vector<fs::path> const meshes = OpenMeshFiles();
  std::vector<fs::path> const textureMeshes = OpenMeshFiles("Orthographic");
  if (meshes.empty() && textureMeshes.empty())
  {
    problem = "no OPENMESH file was written";
    return false;
  }
  sources.push_back(result);
  sources.insert(sources.end(), meshes.begin(), meshes.end());
  sources.insert(sources.end(), textureMeshes.begin(), textureMeshes.end());
  for (fs::path const &from : sources)
  {
    fs::path const to = fs::path(m_Workspace.Folder()) / from.filename();
    fs::rename(from, to, error);
    if (error)
    {
      problem = "cannot move " + from.string() + " to " + to.string() + ": " + error.message();
      return false;
    }
    placed.push_back(to.string());
  }
  return true;
}
} // namespace calibrate
} // namespace kvx
