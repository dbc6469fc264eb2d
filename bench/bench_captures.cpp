// The bookkeeping of a simulated capture with the shipped cameras (two
// 4272 x 2848 pictures): the simulator's picture cycle, which gives a camera
// back a picture once nobody else holds it, cleared, against new black
// pictures made for every capture. A consumer keeps each capture's pictures
// until the next capture is delivered, as the cameras' output does. The
// drawing is left out (the simulator kind draws nothing). The counter
// "ratio" is the cycle's median wall time over the new pictures' (below 1
// wanted); both run in turn in one series.
#include "kvxBlackPicture.h"
#include "kvxCamera.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxSimulator.h"
#include "kvxSimulatorCameraGroup.h"
#include "kvxSimulatorDisplay.h"
#include "kvxSmartPointer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
using Picture = kvx::Data2D<unsigned char, 3>;

int const Width = 4272;
int const Height = 2848;
int const Cameras = 2;

// Gives the black pictures and draws nothing.
class Bookkeeping : public kvx::Simulator
{
public:
  kvxNewMacro(Bookkeeping);
  void InitializeSimulator() override {}
  int CreateCameraImages() override { return 0; }

protected:
  Bookkeeping() = default;
};

double Median(std::vector<double> v)
{
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

template <class F> double WallMs(F &&f)
{
  auto const t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void CaptureReuseOverNewPictures(benchmark::State &state)
{
  auto display = kvx::MakeNew<kvx::SimulatorDisplay>();
  display->Initialize(nullptr);
  display->SetShowInitialLineImage(false);
  auto group = kvx::MakeNew<kvx::SimulatorCameraGroup>();
  auto list = kvx::MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
  list->SetNumElements(Cameras);
  list->Allocate();
  group->SetCameras(list.Get());
  group->Initialize();
  auto simulator = kvx::MakeNew<Bookkeeping>();
  simulator->SetSimulatorDisplay(display.Get());
  kvx::SimulatorCameraGroup::SetUpdateFunction(kvx::Simulator::TakePicture, simulator.Get());
  for (int i = 0; i < Cameras; ++i)
  {
    kvx::SimulatorOpticalObject *o = group->GetSimulatorCamera(i)->GetOpticalObject();
    o->m_Width = Width;
    o->m_Height = Height;
  }
  // What the consumer holds from the last capture.
  std::vector<kvx::SmartPointer<Picture>> consumer(Cameras);
  std::vector<kvx::SmartPointer<Picture>> fresh(Cameras);
  auto const cycle = [&]()
  {
    if (group->Update() != 0)
    {
      state.SkipWithError("the simulated capture failed");
    }
    for (int i = 0; i < Cameras; ++i)
    {
      consumer[i] =
          kvx::SmartPointer<Picture>(group->GetSimulatorCamera(i)->GetOpticalObject()->m_Picture);
    }
  };
  auto const anew = [&]()
  {
    for (int i = 0; i < Cameras; ++i)
    {
      kvx::SmartPointer<Picture> const last = fresh[i];
      fresh[i] = kvx::simulation::NewBlackPicture(Width, Height);
      consumer[i] = fresh[i];
    }
  };
  cycle();
  anew();
  std::vector<double> reused;
  std::vector<double> made;
  for (auto _ : state)
  {
    reused.push_back(WallMs(cycle));
    made.push_back(WallMs(anew));
  }
  kvx::SimulatorCameraGroup::SetUpdateFunction(nullptr, nullptr);
  state.counters["cycle_ms"] = Median(reused);
  state.counters["new_ms"] = Median(made);
  state.counters["ratio"] = Median(reused) / Median(made);
}
BENCHMARK(CaptureReuseOverNewPictures)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
} // namespace
