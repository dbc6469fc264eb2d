#include "kvxSimulator3D.h"

#include "kvxClassInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxModeledFlatWallScene.h"
#include "kvxModeledQuaywardAWTScene.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
// The engine, with the mapping it renders through made readable: the pixels
// it cached for every screen-mesh point in each projector and camera, taken
// triangle by triangle (barycentric, as the engine samples).
class MappingEngine : public SimulatorEngine
{
public:
  static MappingEngine *New() { return new (std::nothrow) MappingEngine; }

  bool ProjectorToCamera(int const &projector, int const &camera, Vector2 const &p,
                         Vector2 &out) const
  {
    return Map(Cache(m_ProjectorPixelCaches, projector), Cache(m_CameraPixelCaches, camera), p,
               out);
  }
  bool CameraToProjector(int const &camera, int const &projector, Vector2 const &p,
                         Vector2 &out) const
  {
    return Map(Cache(m_CameraPixelCaches, camera), Cache(m_ProjectorPixelCaches, projector), p,
               out);
  }

protected:
  MappingEngine() = default;
  ~MappingEngine() override = default;

private:
  static DataArray<Vector2> const *Cache(VarArray<DataArray<Vector2> *> const &list, int const &i)
  {
    return i >= 0 && i < list.GetNumElements() ? list[i] : nullptr;
  }
  static bool Unseen(Vector2 const &p) { return p.Getx() == -5.0f && p.Gety() == -5.0f; }

  // p in the `from` pixels of a mesh triangle seen whole by both, carried
  // with its barycentric weights into the `to` pixels.
  bool Map(DataArray<Vector2> const *from, DataArray<Vector2> const *to, Vector2 const &p,
           Vector2 &out) const
  {
    TriangleMesh const *mesh = m_Screen ? m_Screen->m_Mesh : nullptr;
    if (!mesh || !from || !to ||
        from->GetNumElements() != static_cast<unsigned>(mesh->GetNumPoints()) ||
        to->GetNumElements() != from->GetNumElements())
    {
      return false;
    }
    Vector2 const *a = from->GetDataPointer();
    Vector2 const *b = to->GetDataPointer();
    double const tolerance = m_Epsilon;
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
    {
      int v[3];
      mesh->GetTriangleVerticiesInArray(t, v);
      if (Unseen(a[v[0]]) || Unseen(a[v[1]]) || Unseen(a[v[2]]) || Unseen(b[v[0]]) ||
          Unseen(b[v[1]]) || Unseen(b[v[2]]))
      {
        continue;
      }
      double const x0 = a[v[0]].Getx();
      double const y0 = a[v[0]].Gety();
      double const ax = a[v[1]].Getx() - x0;
      double const ay = a[v[1]].Gety() - y0;
      double const bx = a[v[2]].Getx() - x0;
      double const by = a[v[2]].Gety() - y0;
      double const det = ax * by - ay * bx;
      if (std::fabs(det) < 1e-12)
      {
        continue;
      }
      double const px = p.Getx() - x0;
      double const py = p.Gety() - y0;
      double const w1 = (px * by - py * bx) / det;
      double const w2 = (ax * py - ay * px) / det;
      double const w0 = 1.0 - w1 - w2;
      if (w0 < -tolerance || w1 < -tolerance || w2 < -tolerance)
      {
        continue;
      }
      out = Vector2(
          static_cast<float>(w0 * b[v[0]].Getx() + w1 * b[v[1]].Getx() + w2 * b[v[2]].Getx()),
          static_cast<float>(w0 * b[v[0]].Gety() + w1 * b[v[1]].Gety() + w2 * b[v[2]].Gety()));
      return true;
    }
    return false;
  }
};

// "SimulatedScene": "Crown" (the default, the Quayward AWT screen) or
// "FlatWall".
bool IsFlatWall()
{
  std::string scene;
  ClassInitializer::Get("SimulatedScene", scene, "Crown");
  if (scene != "Crown" && scene != "FlatWall")
  {
    kvxErrorMacro(<< "SimulatedScene \"" << scene << "\" is neither Crown nor FlatWall: Crown");
  }
  return scene == "FlatWall";
}

int MaxMonitors()
{
  return IsFlatWall() ? ModeledFlatWallScene::MaxProjectors
                      : ModeledQuaywardAWTScene::NumProjectorPoses;
}

int MaxCameras()
{
  return IsFlatWall() ? ModeledFlatWallScene::MaxCameras : ModeledQuaywardAWTScene::NumCameraPoses;
}

std::string Limits()
{
  return std::string(IsFlatWall() ? "The simulated flat wall" : "The simulated Quayward scene") +
         " has poses for at most " + std::to_string(MaxMonitors()) + " monitors and " +
         std::to_string(MaxCameras()) + " cameras";
}
} // namespace

Simulator3D::~Simulator3D()
{
  ReleaseCountedObject(m_Engine);
  ReleaseCountedObject(m_Scene);
}

PinHoleProjection *Simulator3D::CreateCameraPose(int const &camera)
{
  return ModeledQuaywardAWTScene::CreateCameraProjection(camera);
}

bool Simulator3D::MapProjectorPixelToCamera(int const &projector, int const &camera,
                                            Vector2 const &pixel, Vector2 &cameraPixel) const
{
  return m_Engine && static_cast<MappingEngine const *>(m_Engine)->ProjectorToCamera(
                         projector, camera, pixel, cameraPixel);
}

bool Simulator3D::MapCameraPixelToProjector(int const &camera, int const &projector,
                                            Vector2 const &cameraPixel, Vector2 &pixel) const
{
  return m_Engine && static_cast<MappingEngine const *>(m_Engine)->CameraToProjector(
                         camera, projector, cameraPixel, pixel);
}

void Simulator3D::InitializeSimulator()
{
  int const monitors = m_SimulatorDisplay ? m_SimulatorDisplay->GetNumComponentDisplays() : 0;
  if (monitors > MaxMonitors() || GetNumCameras() > MaxCameras())
  {
    m_SetupError = kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                                       Limits() + "; asked for " + std::to_string(monitors) +
                                           " and " + std::to_string(GetNumCameras()));
    return;
  }
  m_SetupError = KVX_SUCCESS;
  InitializeScene();
  InitializeEngine();
}

int Simulator3D::CreateCameraImages()
{
  if (m_SetupError)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, Limits());
  }
  if (m_Engine)
  {
    m_Engine->TakePicture();
  }
  return KVX_SUCCESS;
}

bool Simulator3D::DrawsWholePictures() const
{
  if (m_SetupError || !m_Engine || !m_Engine->DrawsWholePictures() ||
      m_Engine->GetNumCameras() != GetNumCameras())
  {
    return false;
  }
  for (int i = 0; i < GetNumCameras(); ++i)
  {
    if (m_Engine->GetCamera(i) != GetCameraObject(i))
    {
      return false;
    }
  }
  return true;
}

ModeledScene *Simulator3D::GetSimulatorScene()
{
  if (IsFlatWall())
  {
    ModeledFlatWallScene *wall = ModeledFlatWallScene::New();
    std::cout << "Simulating a flat wall." << std::endl;
    if (wall)
    {
      wall->SetNumProjectors(m_SimulatorDisplay ? m_SimulatorDisplay->GetNumComponentDisplays()
                                                : 0);
      wall->GetScreen()->CreateScreenMesh();
    }
    return wall;
  }
  ModeledScene *scene = ModeledQuaywardAWTScene::New();
  std::cout << "Simulating QV-AWT Screen." << std::endl;
  if (scene && scene->GetScreen())
  {
    scene->GetScreen()->CreateScreenMesh();
  }
  return scene;
}

void Simulator3D::InitializeScene()
{
  ReleaseCountedObject(m_Scene);
  m_Scene = GetSimulatorScene();
  if (!m_Scene)
  {
    return;
  }
  int const monitors = m_SimulatorDisplay ? m_SimulatorDisplay->GetNumComponentDisplays() : 0;
  for (int j = 0; j < monitors; ++j)
  {
    SimulatorComponentDisplay *component = m_SimulatorDisplay->GetComponentDisplay(j);
    SimulatorOpticalObject *projector = component ? component->GetOpticalObject() : nullptr;
    if (!projector)
    {
      continue;
    }
    m_Scene->PlaceProjector(j, projector);
    if (m_Scene->m_Projectors.TryPush(projector) == KVX_SUCCESS)
    {
      projector->Register();
    }
  }
  for (int i = 0; i < GetNumCameras(); ++i)
  {
    SimulatorOpticalObject *camera = GetCameraObject(i);
    if (!camera)
    {
      continue;
    }
    m_Scene->PlaceCamera(i, camera);
    if (m_Scene->m_Cameras.TryPush(camera) == KVX_SUCCESS)
    {
      camera->Register();
    }
  }
  if (m_Scene->GetScreen())
  {
    m_Scene->GetScreen()->CreateScreenMesh();
  }
}

void Simulator3D::SetProjectorLight(int const &projector, SimulatorOpticalObject &object)
{
  // "SimulatedProjectorLight<n> = r g b": projector n's own colour and
  // brightness, each channel's share of the light of a projector at 1 1 1.
  std::string const key = "SimulatedProjectorLight" + std::to_string(projector);
  std::vector<std::string> words;
  ClassInitializer::Get(key.c_str(), words);
  float rgb[3] = {1.0f, 1.0f, 1.0f};
  if (words.empty())
  {
    std::copy_n(rgb, 3, object.m_Light);
    return;
  }
  bool good = words.size() == 3;
  for (size_t c = 0; good && c < 3; ++c)
  {
    char *end = nullptr;
    rgb[c] = std::strtof(words[c].c_str(), &end);
    good = end && *end == '\0' && end != words[c].c_str() && rgb[c] >= 0.0f && rgb[c] <= 4.0f;
  }
  if (!good)
  {
    kvxErrorMacro(<< "\"" << key << "\" must be three numbers from 0 to 4; using 1 1 1");
    std::fill_n(rgb, 3, 1.0f);
  }
  // The pictures hold blue, green, red.
  std::reverse_copy(rgb, rgb + 3, object.m_Light);
}

void Simulator3D::InitializeEngine()
{
  ReleaseCountedObject(m_Engine);
  m_Engine = MappingEngine::New();
  if (!m_Engine || !m_Scene)
  {
    return;
  }
  m_Engine->SetScreen(m_Scene->GetScreen());
  // The simulated projectors' light: their response curve and fall-off.
  double gamma = 2.4;
  double fallOff = 0.0;
  ClassInitializer::Get("SimulatedProjectorGamma", gamma, 2.4, 0.1, 10.0);
  ClassInitializer::Get("SimulatedProjectorFallOff", fallOff, 0.0, 0.0, 1.0);
  m_Engine->SetProjectorGamma(gamma);
  m_Engine->SetProjectorFallOff(fallOff);
  int const monitors = m_SimulatorDisplay ? m_SimulatorDisplay->GetNumComponentDisplays() : 0;
  for (int j = 0; j < monitors; ++j)
  {
    SimulatorComponentDisplay *component = m_SimulatorDisplay->GetComponentDisplay(j);
    if (component && component->GetOpticalObject())
    {
      SetProjectorLight(j, *component->GetOpticalObject());
      m_Engine->AddAndCacheProjector(component->GetOpticalObject());
    }
  }
  for (int i = 0; i < GetNumCameras(); ++i)
  {
    if (SimulatorOpticalObject *camera = GetCameraObject(i))
    {
      m_Engine->AddAndCacheCamera(camera);
    }
  }
}

void Simulator3D::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "Engine", m_Engine);
  PrintObjectField(os, indent, "Scene", m_Scene);
}
} // namespace kvx
