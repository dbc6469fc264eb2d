// Scene modelling: a 3000 x 2250 simulated camera picture of a cylinder lit
// by three projectors, against a plain loop of one bilinear sample per camera
// pixel; and one gradient of the modelled-scene solve against one error
// evaluation (the gradient costs two per camera and projector value).
#include "kvxModeledCylinderScene1.h"
#include "kvxModeledSceneSolver.h"
#include "kvxSimulatorEngine.h"
#include "kvxSmartPointer.h"
#include "kvxSyntheticCylinderScene.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
kvx::SmartPointer<kvx::Data2D<unsigned char, 3>> Pattern(int w, int h)
{
  auto p = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
  p->SetWidth(w);
  p->SetHeight(h);
  p->Allocate();
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      unsigned char *out = p->GetPixel(x, y);
      out[0] = static_cast<unsigned char>(x);
      out[1] = static_cast<unsigned char>(y);
      out[2] = static_cast<unsigned char>((x ^ y) & 0xFF);
    }
  }
  return p;
}

struct Rig
{
  Rig()
  {
    auto scene = kvx::MakeNew<kvx::ModeledCylinderScene1>();
    scene->m_Screen->CreateScreenMesh();
    sim = kvx::MakeNew<kvx::SimulatorEngine>();
    sim->SetScreen(scene->m_Screen);
    for (int p = 0; p < 3; ++p)
    {
      auto o = kvx::MakeNew<kvx::SimulatorOpticalObject>();
      o->m_Width = 1024;
      o->m_Height = 768;
      scene->PlaceProjector(p, o);
      o->SetPicture(Pattern(1024, 768));
      sim->AddAndCacheProjector(o);
    }
    camera = kvx::MakeNew<kvx::SimulatorOpticalObject>();
    scene->PlaceCamera(0, camera);
    camera->SetPicture(Pattern(camera->m_Width, camera->m_Height));
    sim->AddAndCacheCamera(camera);
  }
  kvx::SmartPointer<kvx::SimulatorEngine> sim;
  kvx::SmartPointer<kvx::SimulatorOpticalObject> camera;
};

void BM_TakePictureThreeProjectors(benchmark::State &state)
{
  Rig rig;
  for (auto _ : state)
  {
    rig.sim->TakePicture();
    benchmark::DoNotOptimize(rig.camera->m_Picture->GetDataPointer());
  }
  state.SetItemsProcessed(state.iterations() * 3000 * 2250);
}
BENCHMARK(BM_TakePictureThreeProjectors)->Unit(benchmark::kMillisecond);

// The yardstick: one bilinear sample of a projector picture per camera pixel.
void BM_PlainBilinearLoop(benchmark::State &state)
{
  auto source = Pattern(1024, 768);
  auto target = Pattern(3000, 2250);
  unsigned char const *in = source->GetDataPointer();
  for (auto _ : state)
  {
    unsigned char *out = target->GetDataPointer();
    for (int y = 0; y < 2250; ++y)
    {
      float const sy = y * (767.0f / 2249.0f);
      int const j = static_cast<int>(sy);
      float const fy = sy - j;
      int const j1 = j < 767 ? j + 1 : j;
      for (int x = 0; x < 3000; ++x, out += 3)
      {
        float const sx = x * (1023.0f / 2999.0f);
        int const i = static_cast<int>(sx);
        float const fx = sx - i;
        int const i1 = i < 1023 ? i + 1 : i;
        for (int c = 0; c < 3; ++c)
        {
          float const p00 = in[(j * 1024 + i) * 3 + c];
          float const p10 = in[(j * 1024 + i1) * 3 + c];
          float const p01 = in[(j1 * 1024 + i) * 3 + c];
          float const p11 = in[(j1 * 1024 + i1) * 3 + c];
          float const top = p00 + (p10 - p00) * fx;
          float const bottom = p01 + (p11 - p01) * fx;
          out[c] = static_cast<unsigned char>(top + (bottom - top) * fy + 0.5f);
        }
      }
    }
    benchmark::DoNotOptimize(target->GetDataPointer());
  }
  state.SetItemsProcessed(state.iterations() * 3000 * 2250);
}
BENCHMARK(BM_PlainBilinearLoop)->Unit(benchmark::kMillisecond);

// The solver with its bookkeeping done and its starting state computed.
class SolverBench : public kvx::ModeledSceneSolver
{
public:
  kvxNewMacro(SolverBench);
  int Prepare(kvx::DataArray<double> &state)
  {
    int const seen = m_PointHelper->InitializePointUseArrayAndGetTotalProjectorPointsSeen();
    m_PointHelper->PointSolverInitializePointStates(seen);
    m_Num3DCameraPoints = m_3DPointSolver->GetTotalNum3DCameraPoints();
    m_NumEquations =
        2 * (m_Num3DCameraPoints + m_PointHelper->CalculateTotalNumberPointProjections());
    state.SetNumElements(7 * m_NumCamera + 9 * m_NumProjector);
    state.Allocate();
    return InitialGuessOfState(state);
  }
  int Error(kvx::DataArray<double> const &state, kvx::DataArray<double> &errors)
  {
    return SetStateAndCalculateErrorVector(state, errors);
  }
  int Gradient(kvx::DataArray<double> const &state, kvx::Data2D<double, 1> &jacobian)
  {
    return SetStateAndCalculateGradient(state, jacobian);
  }
};

struct SolveRig
{
  SolveRig() : scene(truth.MakeStartScene())
  {
    solver = kvx::MakeNew<SolverBench>();
    solver->SetReadStateFromDisk(0);
    solver->SetScreenRegion(truth.m_Region);
    solver->SetModeledScene(scene);
    for (int p = 0; p < 3; ++p)
    {
      solver->SetProjectorPoints(p, truth.m_Grids[p]);
      solver->SetCorrespondences(p, 0, truth.m_Seen[p]);
    }
    solver->Set3DCorrespondences(0, truth.m_Points, truth.m_Pixels);
    state = kvx::MakeNew<kvx::DataArray<double>>();
    solver->Prepare(*state);
    errors = kvx::MakeNew<kvx::DataArray<double>>();
    errors->SetNumElements(solver->GetNumEquations());
    errors->Allocate();
    jacobian = kvx::MakeNew<kvx::Data2D<double, 1>>();
    jacobian->SetWidth(static_cast<int>(state->GetNumElements()));
    jacobian->SetHeight(solver->GetNumEquations());
    jacobian->Allocate();
  }
  kvx::testing::SyntheticCylinderScene truth{0.0, 12, 6};
  kvx::SmartPointer<kvx::ModeledCylinderScene1> scene;
  kvx::SmartPointer<SolverBench> solver;
  kvx::SmartPointer<kvx::DataArray<double>> state;
  kvx::SmartPointer<kvx::DataArray<double>> errors;
  kvx::SmartPointer<kvx::Data2D<double, 1>> jacobian;
};

void BM_SolverErrorEvaluation(benchmark::State &state)
{
  SolveRig rig;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(rig.solver->Error(*rig.state, *rig.errors));
  }
}
BENCHMARK(BM_SolverErrorEvaluation)->Unit(benchmark::kMillisecond);

void BM_SolverGradientEvaluation(benchmark::State &state)
{
  SolveRig rig;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(rig.solver->Gradient(*rig.state, *rig.jacobian));
  }
  // The bound: 2 P + 2 error evaluations.
  state.counters["bound_error_evaluations"] =
      static_cast<double>(2 * rig.state->GetNumElements() + 2);
}
BENCHMARK(BM_SolverGradientEvaluation)->Unit(benchmark::kMillisecond);
} // namespace
