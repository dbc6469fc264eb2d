#include "kvxCalibrateRun.h"

#include "kvxCalibratePhotometry.h"
#include "kvxCalibrateTruth.h"
#include "kvxCalibrateTruthReport.h"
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
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fputc('\n', stdout);
  // A long run shows its progress line by line, also through a pipe.
  std::fflush(stdout);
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
    if (entry.is_regular_file() && name.rfind(base, 0) == 0 &&
        name.find_first_not_of("0123456789", base.size()) == std::string::npos &&
        name.size() > base.size())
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
} // namespace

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
  run->m_LastEnd = Clock::Now();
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

  m_Sequence = CalibrationSequence::New();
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
  }
  WindowsGDIDisplay *display = Chooser::ChooseDisplay(static_cast<WindowsGDIDisplay *>(nullptr));
  if (!display || display->Initialize() != KVX_SUCCESS)
  {
    Error("the simulated display cannot be set up");
    ReleaseCountedObject(display);
    m_Sequence->UnRegister();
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
      display->UnRegister();
      m_Sequence->UnRegister();
      return 1;
    }
    for (std::string const &use : uses)
    {
      Line("Cameras used for %s", use.c_str());
    }
  }
  m_Sequence->GetDisplayManager()->SetDisplay(display);
  display->UnRegister();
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
  m_Sequence->UnRegister();
  m_Sequence = nullptr;
  return result;
}

void Run::Report() const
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
      int spots = 0;
      int compared = 0;
      double sum = 0.0;
      double largest = 0.0;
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
          ++spots;
          Vector2 where;
          if (!truth.CameraPixel(p, static_cast<int>(c),
                                 Vector2(grid->GetPointx(i) - static_cast<float>(left),
                                         grid->GetPointy(j) - static_cast<float>(top)),
                                 where))
          {
            continue;
          }
          double const dx = seen.Getx() - where.Getx();
          double const dy = seen.Gety() - where.Gety();
          double const d2 = dx * dx + dy * dy;
          sum += d2;
          largest = std::max(largest, std::sqrt(d2));
          ++compared;
        }
      }
      if (compared > 0)
      {
        Line("Projector %d, camera %u: %d spots, RMS %.3f px, largest %.3f px (%d compared)", p, c,
             spots, std::sqrt(sum / compared), largest, compared);
      }
      else
      {
        Line("Projector %d, camera %u: %d spots", p, c, spots);
      }
    }
  }
  ReportTruth();
}

void Run::ReportTruth() const
{
  auto const *simulator = dynamic_cast<Simulator3D const *>(SimulatorCameraGroup::GetSimulator());
  Display const *display = m_Sequence->GetDisplayManager()->GetDisplay();
  if (!simulator || !display)
  {
    Line("Truth: not measured: no simulator");
    return;
  }
  std::vector<TruthReport::Frame> frames;
  for (int p = 0; p < display->GetNumMonitorUsed(); ++p)
  {
    int left = 0, top = 0, right = 0, bottom = 0;
    display->GetGlobalMonitorCoordinates(p, left, top, right, bottom);
    frames.push_back(TruthReport::Frame{right - left, bottom - top});
  }
  TruthReport::Outputs outputs;
  std::error_code error;
  if (fs::is_regular_file(m_Workspace.ResultFile(), error))
  {
    outputs.ResultFile = m_Workspace.ResultFile();
  }
  outputs.MeshSets.push_back(Names(OpenMeshFiles("Orthographic")));
  outputs.MeshSets.push_back(Names(OpenMeshFiles()));
  // Each output is measured on a thread of its own, against its own copy of
  // the scene; the lines come out in the order of one report over them all.
  std::vector<TruthReport::Outputs> parts(1);
  parts[0].ResultFile = outputs.ResultFile;
  for (std::vector<std::string> const &set : outputs.MeshSets)
  {
    parts.emplace_back();
    parts.back().MeshSets.push_back(set);
  }
  std::vector<std::vector<std::string>> lines(parts.size());
  std::vector<std::exception_ptr> failures(parts.size());
  auto const measure = [&](size_t const k)
  {
    try
    {
      lines[k] = TruthReport::Measure(*simulator, frames, parts[k]);
    }
    catch (...)
    {
      failures[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  for (size_t k = 1; k < parts.size(); ++k)
  {
    try
    {
      threads.emplace_back(measure, k);
    }
    catch (std::system_error const &)
    {
      measure(k); // no thread: here, in turn
    }
  }
  measure(0);
  for (std::thread &t : threads)
  {
    t.join();
  }
  for (std::exception_ptr const &failure : failures)
  {
    if (failure)
    {
      std::rethrow_exception(failure);
    }
  }
  // A scene that cannot be built fails every part alike: said once.
  bool const unmeasured =
      lines[0].size() == 1 && lines[0][0].rfind("Truth: not measured: ", 0) == 0;
  for (size_t k = 0; k < (unmeasured ? 1 : lines.size()); ++k)
  {
    for (std::string const &line : lines[k])
    {
      Line("%s", line.c_str());
    }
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
      Line("%s", line.c_str());
    }
  }
  Line("Truth, hand-over: image boundary %d, ratio %d:%d; the screen region's ratio %.3f",
       VYRKXConfiguration::GetImageBoundaryType(), VYRKXConfiguration::GetRatioWidth(),
       VYRKXConfiguration::GetRatioHeight(),
       region ? static_cast<double>(region->GetRatio()) : -1.0);
  int cameras = 1;
  ClassInitializer::Get("NumCamera", cameras, 1, 1, 1000);
  std::vector<std::string> poses;
  if (!Truth::PoseErrors(cameras, poses))
  {
    Line("Truth, camera poses: not measured: the fit left no solution");
  }
  for (std::string const &line : poses)
  {
    Line("%s", line.c_str());
  }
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
