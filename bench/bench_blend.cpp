// The shared mesh and the edge blend of a 2 x 2 projector wall, as the form
// mapping of a geometric calibration builds them: four projectors with 33 x 25
// correspondences each on one texture grid, their output ranges cutting the
// grid obliquely and overlapping in the middle.
#include "kvxEdgeBlend.h"
#include "kvxMultiResMesh.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxSmartPointer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
constexpr int NumProjectors = 4;

struct Wall
{
  Wall()
  {
    grid = kvx::MakeNew<kvx::NonUniformRectilinearGrid>();
    grid->CreateXCoord(33, 0.0f, 1.0f / 32.0f);
    grid->CreateYCoord(25, 0.0f, 1.0f / 24.0f);
    std::vector<kvx::Vector2> points(static_cast<size_t>(grid->GetNumPoints()));
    grid->FillInPoints(points.data());
    for (int i = 0; i < NumProjectors; ++i)
    {
      // Projector (a, b) sees 0.55 of the texture from (0.45 a, 0.45 b),
      // slightly turned, as 1024 x 768 pixels.
      float const x0 = 0.45f * static_cast<float>(i % 2);
      float const y0 = 0.45f * static_cast<float>(i / 2);
      float const turn = 0.02f * static_cast<float>(i + 1);
      auto c = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
      c->SetNumElements(static_cast<unsigned>(points.size()));
      c->Allocate();
      for (size_t p = 0; p < points.size(); ++p)
      {
        float const u = (points[p].Getx() - x0) / 0.55f;
        float const v = (points[p].Gety() - y0) / 0.55f;
        (*c)[p] = kvx::Vector2(1023.0f * (std::cos(turn) * u - std::sin(turn) * v),
                               767.0f * (std::sin(turn) * u + std::cos(turn) * v));
      }
      correspondences.push_back(c);
    }
  }

  kvx::SmartPointer<kvx::MultiResMesh> Mesh() const
  {
    auto mesher = kvx::MakeNew<kvx::MultiResMesh>();
    mesher->SetNumMesh(NumProjectors);
    mesher->Allocate();
    mesher->SetDebugCheckIfEveryTriangleIsUsed(0);
    for (int i = 0; i < NumProjectors; ++i)
    {
      mesher->SetCorrespondenceRange(i, range);
      mesher->SetCorrespondences(i, correspondences[i]);
    }
    mesher->SetInput(grid);
    mesher->Update();
    return mesher;
  }

  kvx::SmartPointer<kvx::NonUniformRectilinearGrid> grid;
  std::vector<kvx::SmartPointer<kvx::DataArray<kvx::Vector2>>> correspondences;
  kvx::Rectangle range{0.0f, 0.0f, 1023.0f, 767.0f};
};

void BM_MultiResMesh(benchmark::State &state)
{
  Wall const wall;
  for (auto _ : state)
  {
    auto mesher = wall.Mesh();
    benchmark::DoNotOptimize(mesher->GetOutputTriangleMesh());
  }
  state.counters["triangles"] = wall.Mesh()->GetOutputTriangleMesh()->GetNumTriangles();
}
BENCHMARK(BM_MultiResMesh)->Unit(benchmark::kMillisecond);

void BM_EdgeBlend(benchmark::State &state)
{
  Wall const wall;
  auto mesher = wall.Mesh();
  auto blend = kvx::MakeNew<kvx::EdgeBlend>();
  blend->SetNumSetsOfCorrespondences(NumProjectors);
  blend->Allocate();
  blend->SetRegionSelection(0);
  blend->SetTextureMapTriMesh(mesher->GetOutputTriangleMesh());
  for (int i = 0; i < NumProjectors; ++i)
  {
    blend->SetOutputSpaceCorrespondenceRange(i, wall.range);
    blend->SetOutputSpaceCorrespondences(i, mesher->GetOutputCorrespondences(i));
    blend->SetTriangleNegator(i, mesher->GetTriangleNegator(i));
  }
  for (auto _ : state)
  {
    blend->Update();
    benchmark::DoNotOptimize(blend->GetAlpha(0)->GetDataPointer());
  }
  state.counters["vertices"] = mesher->GetOutputTriangleMesh()->GetNumPoints();
}
BENCHMARK(BM_EdgeBlend)->Unit(benchmark::kMillisecond);
} // namespace
