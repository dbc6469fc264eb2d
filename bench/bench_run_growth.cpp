// The whole calibration run (kvx-calibrate, shipped settings) with 2, 3 and 4
// simulated projectors, each run in a fresh folder, the best of three runs
// (one run's wall time moves by a second on a shared machine). The counter
// "exponent" is the slope of log(wall time) over log(projectors) from 2 to 4:
// the pictures taken grow with the projectors (three captures each), so at
// most 1 is wanted. ShippedRun runs the shipped settings as they are five
// times: the median wall time (at most 1.0 s wanted on 8 cores: run the
// bench pinned, taskset -c 0-7) and the largest peak of resident memory
// (at most 300 MB), printed at the end with their targets. The program runs
// as a user runs it, so the bench needs no library of its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char **environ;

namespace
{
std::map<int, double> &Seconds()
{
  static std::map<int, double> seconds;
  return seconds;
}

// One run's wall seconds, or a negative value when it fails; its peak of
// resident memory in bytes in `peak`. Without projectors (0) the shipped
// settings run as they are.
double RunOnce(int projectors, double *peak = nullptr)
{
  auto const folder =
      std::filesystem::temp_directory_path() / ("kvx-bench-run-" + std::to_string(projectors));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::path const settings = folder / "projectors.settings";
  if (projectors > 0)
  {
    std::ofstream(settings) << "FakeDisplayNumComponentDisplay = " << projectors << "\n";
  }
  else
  {
    std::ofstream(settings) << "# the shipped settings as they are\n";
  }
  std::string const program = KVX_CALIBRATE_PROGRAM;
  std::string const settingsArg = settings.string();
  std::string const result = (folder / "result").string();
  char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>("--settings"),
                  const_cast<char *>(settingsArg.c_str()), const_cast<char *>(result.c_str()),
                  nullptr};
  // Started directly, its output to nothing.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto const t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = -1;
  rusage usage{};
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0 ||
      wait4(pid, &status, 0, &usage) != pid)
  {
    status = -1;
  }
  if (peak)
  {
    *peak = 1024.0 * double(usage.ru_maxrss); // the program re-executes itself: one process
  }
  double const s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  posix_spawn_file_actions_destroy(&actions);
  bool const ok = status == 0;
  std::filesystem::remove_all(folder);
  return ok ? s : -1.0;
}

void WholeRun(benchmark::State &state)
{
  int const projectors = static_cast<int>(state.range(0));
  double best = 0.0;
  for (auto _ : state)
  {
    double const s = RunOnce(projectors);
    if (s < 0.0)
    {
      state.SkipWithError("kvx-calibrate failed");
      return;
    }
    best = best == 0.0 ? s : std::min(best, s);
  }
  Seconds()[projectors] = best;
  state.counters["seconds"] = best;
  auto const &all = Seconds();
  if (all.count(2) && all.count(4))
  {
    state.counters["exponent"] = std::log(all.at(4) / all.at(2)) / std::log(2.0);
  }
}
BENCHMARK(WholeRun)->DenseRange(2, 4)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

double g_Median = -1.0;
double g_Peak = -1.0;

void ShippedRun(benchmark::State &state)
{
  std::vector<double> walls;
  double peak = 0.0;
  for (auto _ : state)
  {
    double bytes = 0.0;
    double const s = RunOnce(0, &bytes);
    if (s < 0.0)
    {
      state.SkipWithError("kvx-calibrate failed");
      return;
    }
    walls.push_back(s);
    peak = std::max(peak, bytes);
  }
  std::sort(walls.begin(), walls.end());
  g_Median = walls[walls.size() / 2];
  g_Peak = peak;
  state.counters["median_s"] = g_Median;
  state.counters["peak_MB"] = peak / 1e6;
}
BENCHMARK(ShippedRun)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
  {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  if (g_Median > 0.0)
  {
    std::printf("bench_run_growth: %-46s %5.2f  (target <= 1.0: %s)\n",
                "shipped run, median of five, wall seconds", g_Median,
                g_Median <= 1.0 ? "met" : "NOT met");
    std::printf("bench_run_growth: %-46s %5.0f  (target <= 300: %s)\n",
                "shipped run, peak resident memory, MB", g_Peak / 1e6,
                g_Peak <= 300e6 ? "met" : "NOT met");
  }
  benchmark::Shutdown();
  return 0;
}
