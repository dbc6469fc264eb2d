#include "kvxFindSceneBase.h"

#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxIOBase.h"
#include "kvxLog.h"
#include "kvxSmartPointer.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace kvx
{
namespace
{
template <class T> void ReleaseEach(std::vector<T *> &list)
{
  for (T *&entry : list)
  {
    ReleaseCountedObject(entry);
  }
  list.clear();
}
} // namespace

FindSceneBase::FindSceneBase() = default;

FindSceneBase::~FindSceneBase()
{
  ReleaseCountedObject(m_ScreenRegion);
  ReleaseCountedObject(m_FocalLengthInPixels);
  ReleaseEach(m_CameraPoints);
  ReleaseEach(m_ScreenPoints);
  ReleaseCountedObject(m_Display);
  ReleaseEach(m_ProjectorInputSpaceGrids);
  ReleaseEach(m_CameraMeasurements);
}

void FindSceneBase::SetNumCamera(int const &n)
{
  ReleaseEach(m_CameraPoints);
  ReleaseEach(m_ScreenPoints);
  ReleaseCountedObject(m_FocalLengthInPixels);
  m_NumCamera = n;
  int const count = n > 0 ? n : 0;
  m_CameraPoints.assign(count, nullptr);
  m_ScreenPoints.assign(count, nullptr);
  m_CameraWidth.assign(count, -1);
  m_CameraHeight.assign(count, -1);
  m_FocalLengthInPixels = DataArray<float>::New();
  m_FocalLengthInPixels->SetNumElements(count);
  if (m_FocalLengthInPixels->Allocate() == KVX_SUCCESS)
  {
    m_FocalLengthInPixels->Fill(-1.0f);
  }
}

void FindSceneBase::SetCameraSize(int const &camera, int const &width, int const &height)
{
  if (camera < 0 || camera >= static_cast<int>(m_CameraWidth.size()))
  {
    kvxErrorMacro(<< "No camera " << camera);
    return;
  }
  m_CameraWidth[camera] = width;
  m_CameraHeight[camera] = height;
}

void FindSceneBase::SetFocalLengthInPixels(int const &camera, float const &f)
{
  if (!m_FocalLengthInPixels || camera < 0 ||
      camera >= static_cast<int>(m_FocalLengthInPixels->GetNumElements()))
  {
    kvxErrorMacro(<< "No camera " << camera);
    return;
  }
  (*m_FocalLengthInPixels)[camera] = f;
}

void FindSceneBase::SetDisplay(Display *display)
{
  SetCountedObject(m_Display, display);
  ReleaseEach(m_ProjectorInputSpaceGrids);
  ReleaseEach(m_CameraMeasurements);
  m_NumProjector = display ? display->GetNumMonitorUsed() : -1;
  int const projectors = m_NumProjector > 0 ? m_NumProjector : 0;
  int const cameras = m_NumCamera > 0 ? m_NumCamera : 0;
  m_ProjectorInputSpaceGrids.assign(projectors, nullptr);
  m_CameraMeasurements.assign(static_cast<size_t>(projectors) * cameras, nullptr);
}

void FindSceneBase::SetProjectorInputSpaceGrid(int const &projector, RectilinearGrid *grid)
{
  if (projector < 0 || projector >= static_cast<int>(m_ProjectorInputSpaceGrids.size()))
  {
    kvxErrorMacro(<< "No projector " << projector);
    return;
  }
  SetCountedObject(m_ProjectorInputSpaceGrids[projector], grid);
}

void FindSceneBase::SetCameraMeasurements(int const &projector, int const &camera,
                                          DataArray<Vector2> *measurements)
{
  size_t const index = static_cast<size_t>(camera) * m_NumProjector + projector;
  // The table was sized by SetDisplay with the camera count known then.
  if (projector < 0 || projector >= m_NumProjector || camera < 0 || camera >= m_NumCamera ||
      index >= m_CameraMeasurements.size())
  {
    kvxErrorMacro(<< "No projector " << projector << " or camera " << camera);
    return;
  }
  SetCountedObject(m_CameraMeasurements[index], measurements);
}

void FindSceneBase::Set3DCameraSpaceCorrespondences(int const &camera,
                                                    DataArray<Vector3> *screenPoints,
                                                    DataArray<Vector2> *cameraPoints)
{
  if (camera < 0 || camera >= static_cast<int>(m_CameraPoints.size()))
  {
    kvxErrorMacro(<< "No camera " << camera);
    return;
  }
  SetCountedObject(m_ScreenPoints[camera], screenPoints);
  SetCountedObject(m_CameraPoints[camera], cameraPoints);
}

void FindSceneBase::SetupSceneProjectorsCameras(ModeledScene *scene)
{
  for (int i = 0; i < m_NumCamera; ++i)
  {
    ModeledOpticalObject *camera = ModeledOpticalObject::New();
    camera->m_Width = m_CameraWidth[i];
    camera->m_Height = m_CameraHeight[i];
    camera->m_Projection->SetFocalLengthInPixels((*m_FocalLengthInPixels)[i]);
    camera->m_Projection->SetCenterX((camera->m_Width - 1) * 0.5);
    camera->m_Projection->SetCenterY((camera->m_Height - 1) * 0.5);
    scene->m_Cameras.Push(camera);
  }
  for (int j = 0; j < m_NumProjector; ++j)
  {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    m_Display->GetGlobalMonitorCoordinates(j, left, top, right, bottom);
    ModeledOpticalObject *projector = ModeledOpticalObject::New();
    projector->m_Width = right - left;
    projector->m_Height = bottom - top;
    projector->m_Projection->SetCenterX((projector->m_Width - 1) * 0.5);
    projector->m_Projection->SetCenterY((projector->m_Height - 1) * 0.5);
    scene->m_Projectors.Push(projector);
  }
}

void FindSceneBase::SetupProjectorData(ModeledSceneSolver *solver)
{
  for (int j = 0; j < m_NumProjector; ++j)
  {
    RectilinearGrid const *grid = m_ProjectorInputSpaceGrids[j];
    if (!grid)
    {
      continue;
    }
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    m_Display->GetGlobalMonitorCoordinates(j, left, top, right, bottom);
    auto copy = MakeNew<RectilinearGrid>();
    copy->Copy(*grid);
    copy->SetOffsetx(grid->GetOffsetx() - static_cast<float>(left));
    copy->SetOffsety(grid->GetOffsety() - static_cast<float>(top));
    solver->SetProjectorPoints(j, copy);
  }
}

void FindSceneBase::SetupProjectorCameraCorrespondences(ModeledSceneSolver *solver)
{
  for (int j = 0; j < m_NumProjector; ++j)
  {
    for (int i = 0; i < m_NumCamera; ++i)
    {
      size_t const index = static_cast<size_t>(i) * m_NumProjector + j;
      DataArray<Vector2> *m =
          index < m_CameraMeasurements.size() ? m_CameraMeasurements[index] : nullptr;
      if (m)
      {
        solver->SetCorrespondences(j, i, m);
      }
    }
  }
}

void FindSceneBase::SetupFromFiles(ModeledSceneSolver *solver, char const *base, bool screenSpace)
{
  for (int i = 0; i < m_NumCamera; ++i)
  {
    std::string const file =
        std::string(DirectoryInitializer::GetConfigDirectoryName()) + base + std::to_string(i);
    DataArray<Vector3> *points = nullptr;
    DataArray<Vector2> *pixels = nullptr;
    int const err = screenSpace ? ReadScreenSpaceCameraCorrespondences(file.c_str(), points, pixels)
                                : Read3DCameraCorrespondences(file.c_str(), points, pixels);
    if (err == KVX_SUCCESS)
    {
      solver->Set3DCorrespondences(i, points, pixels);
      points->UnRegister();
      pixels->UnRegister();
    }
  }
}

void FindSceneBase::Setup3DCameraCorrespondencesFromFiles(ModeledSceneSolver *solver)
{
  SetupFromFiles(solver, "Camera3DCorrespondences", false);
}

void FindSceneBase::SetupScreenSpaceCameraCorrespondencesFromFiles(ModeledSceneSolver *solver)
{
  SetupFromFiles(solver, "CameraScreenSpaceCorrespondences", true);
}

int FindSceneBase::ReadValueFile(char const *file, unsigned group, DataArray<double> &values)
{
  std::ifstream *opened = nullptr;
  if (int const err = IOBase::OpenFileForReading(opened, file ? file : ""))
  {
    return err;
  }
  std::unique_ptr<std::ifstream> in(opened);
  long long count = 0;
  if (!(*in >> count) || count < 0)
  {
    return KVX_FAILURE;
  }
  if (count == 0 || count % group != 0 || count > static_cast<long long>(UINT32_MAX / 8))
  {
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  // Collected as read: the count alone never sizes memory.
  std::vector<double> read;
  for (long long k = 0; k < count; ++k)
  {
    double v = 0;
    if (!(*in >> v))
    {
      return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
    }
    read.push_back(v);
  }
  in.reset();
  values.SetNumElements(static_cast<unsigned>(read.size()));
  if (int const err = values.Allocate())
  {
    return err;
  }
  std::copy(read.begin(), read.end(), values.GetDataPointer());
  return KVX_SUCCESS;
}

int FindSceneBase::Read3DCameraCorrespondences(char const *file, DataArray<Vector3> *&screenPoints,
                                               DataArray<Vector2> *&cameraPoints)
{
  auto values = MakeNew<DataArray<double>>();
  if (int const err = ReadValueFile(file, 5, *values))
  {
    return err;
  }
  unsigned const n = values->GetNumElements() / 5;
  auto points = MakeNew<DataArray<Vector3>>();
  auto pixels = MakeNew<DataArray<Vector2>>();
  points->SetNumElements(n);
  pixels->SetNumElements(n);
  if (points->Allocate() || pixels->Allocate())
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (unsigned k = 0; k < n; ++k)
  {
    double const *v = values->GetDataPointer() + 5 * k;
    (*points)[k] = Vector3(v[0], v[1], v[2]);
    (*pixels)[k] = Vector2(static_cast<float>(v[3]), static_cast<float>(v[4]));
  }
  points->Register();
  pixels->Register();
  screenPoints = points;
  cameraPoints = pixels;
  return KVX_SUCCESS;
}

int FindSceneBase::ReadScreenSpaceCameraCorrespondences(char const *file,
                                                        DataArray<Vector3> *&screenPoints,
                                                        DataArray<Vector2> *&cameraPoints)
{
  auto values = MakeNew<DataArray<double>>();
  if (int const err = ReadValueFile(file, 4, *values))
  {
    return err;
  }
  unsigned const n = values->GetNumElements() / 4;
  auto points = MakeNew<DataArray<Vector3>>();
  auto pixels = MakeNew<DataArray<Vector2>>();
  points->SetNumElements(n);
  pixels->SetNumElements(n);
  if (points->Allocate() || pixels->Allocate())
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (unsigned k = 0; k < n; ++k)
  {
    double const *v = values->GetDataPointer() + 4 * k;
    Vector3 const x = HumanScreenCoordinatesTo3D(v[0], v[1]);
    (*points)[k] = x;
    (*pixels)[k] = Vector2(static_cast<float>(v[2]), static_cast<float>(v[3]));
    kvxMessageAtLineMacro(332, << k << ": " << v[0] << " " << v[1] << " " << x);
  }
  points->Register();
  pixels->Register();
  screenPoints = points;
  cameraPoints = pixels;
  return KVX_SUCCESS;
}

int FindSceneBase::Update()
{
  ModeledSceneSolver *solver = ModeledSceneSolver::New();
  solver->ClassInitialize();
  solver->SetScreenRegion(m_ScreenRegion);
  ModeledScene *scene = CreateSceneWithScreen(solver);
  if (!scene)
  {
    solver->UnRegister();
    kvxErrorMacro(<< "No scene for the screen");
    return KVX_INVALID_PARAMETERS;
  }
  SetupSceneProjectorsCameras(scene);
  solver->SetModeledScene(scene);
  scene->UnRegister();
  SetupProjectorData(solver);
  SetupProjectorCameraCorrespondences(solver);
  for (int i = 0; i < m_NumCamera; ++i)
  {
    solver->Set3DCorrespondences(i, m_ScreenPoints[i], m_CameraPoints[i]);
  }
  if (m_AutomaticallyReadStandardFiles)
  {
    Setup3DCameraCorrespondencesFromFiles(solver);
    SetupScreenSpaceCameraCorrespondencesFromFiles(solver);
  }
  kvxMessageAtLineMacro(142, << *solver);
  if (int const err = solver->Update())
  {
    solver->UnRegister();
    return err;
  }
  int const result = SetupOutputs(solver);
  solver->UnRegister();
  return result;
}
} // namespace kvx
