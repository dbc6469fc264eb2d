#include "kvxCalibrateSimulatedScene.h"

#include "kvxModeledScene.h"
#include "kvxModeledScreen.h"
#include "kvxSimulator3D.h"
#include "kvxSimulatorEngine.h"
#include "kvxTriangleMesh.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace kvx
{
namespace calibrate
{
std::string Format(char const *format, ...)
{
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

bool SimulatedScene::InFrame(size_t const &p, Point2 const &q) const
{
  ProjectorFrame const &f = Frames[p];
  return q.Defined && q.X >= -0.5 && q.Y >= -0.5 && q.X <= f.Width - 0.5 && q.Y <= f.Height - 0.5;
}

bool SimulatedScene::Read(Simulator3D const &simulator, std::vector<ProjectorFrame> const &frames,
                          SimulatedScene &scene, std::string &problem)
{
  ModeledScene const *modelled = simulator.GetScene();
  ModeledScreen const *screen = modelled ? modelled->GetScreen() : nullptr;
  SimulatorEngine const *engine = simulator.GetEngine();
  TriangleMesh const *mesh = screen ? screen->m_Mesh : nullptr;
  if (!mesh || !engine || mesh->GetNumPoints() == 0)
  {
    problem = "the simulator has no scene";
    return false;
  }
  int const n = mesh->GetNumPoints();
  for (int k = 0; k < n; ++k)
  {
    Vector2 const p = mesh->GetPoint(k);
    scene.Screen.push_back(Point2{p.Getx(), p.Gety(), true});
  }
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    int v[3];
    mesh->GetTriangleVerticiesInArray(t, v);
    scene.Triangles.insert(scene.Triangles.end(), v, v + 3);
  }
  scene.Frames = frames;
  for (size_t p = 0; p < frames.size(); ++p)
  {
    DataArray<Vector2> const *cache = engine->GetProjectorPixelCache(static_cast<int>(p));
    if (!cache || cache->GetNumElements() != static_cast<unsigned>(n))
    {
      problem = "the simulator has no projector " + std::to_string(p);
      return false;
    }
    std::vector<Point2> pixels;
    for (int k = 0; k < n; ++k)
    {
      Vector2 const q = (*cache)[static_cast<unsigned>(k)];
      pixels.push_back(Point2{q.Getx(), q.Gety(), q.IsInitialized() != 0});
    }
    scene.Pixels.push_back(std::move(pixels));
  }
  return true;
}
} // namespace calibrate
} // namespace kvx
