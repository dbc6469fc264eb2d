// Resampling through triangle meshes, as the calibration does for every
// camera pixel: grid nodes and query points located in a grid mesh, and the
// point locator that the mesh search builds.
#include "kvxLog.h"
#include "kvxPointLocator2D.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMeshIntersectTriangleMesh.h"
#include "kvxVarArray.h"
#include "kvxVector2.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace
{
kvx::SmartPointer<kvx::RectilinearGrid> MakeGrid(int n, float step)
{
  auto g = kvx::SmartPointer<kvx::RectilinearGrid>::Take(kvx::RectilinearGrid::New());
  g->SetOffsetx(0.0f);
  g->SetOffsety(0.0f);
  g->SetSpacex(step);
  g->SetSpacey(step);
  g->SetNumx(n);
  g->SetNumy(n);
  return g;
}

// A mesh of (n - 1)^2 cells over [0, 1000]^2, its targets slightly bent.
struct Setup
{
  explicit Setup(int n)
  {
    mesh = kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh>::Take(
      kvx::RectilinearConnectivityTriangleMesh::New());
    mesh->CreateTriangleMesh(MakeGrid(n, 1000.0f / static_cast<float>(n - 1)).Get());
    for (int i = 0; i < mesh->GetNumPoints(); ++i)
    {
      kvx::Vector2 const &p = mesh->GetPoint(i);
      targets.emplace_back(p.Getx() * 1.1f + 0.0001f * p.Gety() * p.Gety(), p.Gety() * 0.9f);
    }
  }
  kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh> mesh;
  std::vector<kvx::Vector2> targets;
};

void BM_GridIntersect(benchmark::State &state)
{
  Setup const s(65);
  int const nodes = static_cast<int>(state.range(0));
  auto grid = MakeGrid(nodes, 1000.0f / static_cast<float>(nodes - 1));
  std::vector<kvx::Vector2> out(static_cast<size_t>(nodes) * nodes);
  for (auto _ : state)
  {
    kvx::RectilinearGridIntersectTriangleMesh::Intersect(*grid, *s.mesh, s.targets.data(),
      out.data(), 0.001f);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * nodes * nodes);
}
BENCHMARK(BM_GridIntersect)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_MeshIntersect(benchmark::State &state)
{
  Setup const s(65);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> coordinate(0.0f, 1000.0f);
  std::vector<kvx::Vector2> points(static_cast<size_t>(state.range(0)));
  for (kvx::Vector2 &p : points)
  {
    p.Set2Vec(coordinate(random), coordinate(random));
  }
  std::vector<kvx::Vector2> out(points.size());
  for (auto _ : state)
  {
    std::fill(out.begin(), out.end(), kvx::Vector2());
    kvx::TriangleMeshIntersectTriangleMesh::Intersect(*s.mesh, s.targets.data(), points.data(),
      static_cast<int>(points.size()), out.data(), 0.001f);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeshIntersect)->Arg(65536)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Collinear points: every point in one row of buckets.
void BM_PointLocatorCollinear(benchmark::State &state)
{
  std::vector<kvx::Vector2> points(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < points.size(); ++i)
  {
    points[i].Set2Vec(static_cast<float>(i), 5.0f);
  }
  int const cells = 256;
  for (auto _ : state)
  {
    auto locator = kvx::SmartPointer<kvx::PointLocator2D>::Take(kvx::PointLocator2D::New());
    locator->Initialize(points.data(), static_cast<int>(points.size()), cells, cells);
    kvx::VarArray<kvx::Vector2 const *> found(64);
    locator->FindPointsInRegion(kvx::Vector2(100.0f, 0.0f), kvx::Vector2(200.0f, 10.0f), found);
    benchmark::DoNotOptimize(found.GetNumElements());
  }
}
BENCHMARK(BM_PointLocatorCollinear)->Arg(65536)->Unit(benchmark::kMillisecond);
} // namespace
