#include "kvxModeledSceneSolver.h"

#include "kvxClassInitializer.h"
#include "kvxCountedValues.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxImageWriter.h"
#include "kvxLevenbergMarquardtMinimizer.h"
#include "kvxSimulatorEngine.h"
#include "kvxSmartPointer.h"
#include "kvxSolver.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace kvx
{
std::atomic<int> ModeledSceneSolver::m_PictureCounter{0};

ModeledSceneSolver::ModeledSceneSolver()
{
  m_PointHelper = ModeledSceneSolverPointSolver::New();
  m_NumParameterPerCamera = m_PointHelper->GetNumParameterPerCamera();
  m_NumParameterPerProj = m_PointHelper->GetNumParameterPerProjector();
  m_3DPointSolver = ModeledSceneSolver3DPointSolver::New();
  m_3DPointSolver->SetPointHelper(m_PointHelper);
  m_ProjectorSolver = ModeledSceneSolverProjectorSolver::New();
  m_ProjectorSolver->SetPointSolver(m_PointHelper);
}

ModeledSceneSolver::~ModeledSceneSolver()
{
  ReleaseCountedObject(m_Scene);
  ReleaseCountedObject(m_ProjectorSolver);
  ReleaseCountedObject(m_3DPointSolver);
  ReleaseCountedObject(m_PointHelper);
}

void ModeledSceneSolver::ClassInitialize()
{
  ClassInitializer::Get("ModeledSceneReadStateFromDisk", m_ReadStateFromDisk, 1, 0, 1);
  ClassInitializer::Get("ModeledSceneMaxIterations", m_MaxIterations, 300, 0, 10000);
  ClassInitializer::Get("ModeledSceneVisualizeEveryGradient", m_VisualizeEveryGradient, 0, 0, 1);
}

void ModeledSceneSolver::SetModeledScene(ModeledScene *scene)
{
  SetCountedObject(m_Scene, scene);
  m_NumCamera = scene ? scene->GetNumCameras() : -1;
  m_NumProjector = scene ? scene->GetNumProjectors() : -1;
  // Without projectors the cameras can still be posed from their 3-D
  // points: the point solver then holds the cameras alone.
  if (m_NumCamera > 0)
  {
    m_PointHelper->SetModeledScene(scene);
    m_3DPointSolver->SetNumCamera(m_NumCamera);
  }
}

void ModeledSceneSolver::SetScreenRegion(ScreenRegion *region)
{
  m_PointHelper->SetTheScreenRegion(region);
}

int ModeledSceneSolver::CheckForValidParameters()
{
  if (m_NumCamera <= 0)
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "No Cameras set for locating screen");
  }
  if (m_NumProjector <= 0)
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "No Projectors set for locating screen");
  }
  for (int p = 0; p < m_NumProjector; ++p)
  {
    if (!m_PointHelper->GetProjectorPoints(p))
    {
      return ErrorHelper::ErrorWithCustomMessage(
          KVX_INVALID_PARAMETERS, "No Projector points set for locating screen. Change fill "
                                  "region is not functional for the screen type you tried.");
    }
  }
  for (int p = 0; p < m_NumProjector; ++p)
  {
    bool seen = false;
    for (int c = 0; c < m_NumCamera; ++c)
    {
      seen = seen || m_PointHelper->DoesCameraSeeProjector(c, p);
    }
    if (!seen)
    {
      char text[128];
      std::snprintf(text, sizeof(text), "No Camera has correspondences with projector %d", p);
      return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS, text);
    }
  }
  for (int c = 0; c < m_NumCamera; ++c)
  {
    PinHoleProjection const *camera = m_Scene->m_Cameras[c]->m_Projection;
    if (!(camera->GetCenterX() > 0) || !(camera->GetCenterY() > 0))
    {
      return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS, "Camera Center Not Set");
    }
  }
  for (int p = 0; p < m_NumProjector; ++p)
  {
    PinHoleProjection const *projector = m_Scene->m_Projectors[p]->m_Projection;
    if (!(projector->GetCenterX() > 0) || !(projector->GetCenterY() > 0))
    {
      return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                                 "Projector Center Not Set");
    }
  }
  return KVX_SUCCESS;
}

int ModeledSceneSolver::InitialGuessOfCameras(DataArray<double> &state, int &offset)
{
  for (int c = 0; c < m_NumCamera; ++c)
  {
    if (int const err = m_3DPointSolver->InitializeCameraFrom3DCameraPoints(c, offset, state))
    {
      return err;
    }
    m_Scene->m_Cameras[c]->m_Projection->SetParameters(state.GetDataPointer() + offset, true);
    offset += m_NumParameterPerCamera;
  }
  return KVX_SUCCESS;
}

int ModeledSceneSolver::Update()
{
  int const valid = CheckForValidParameters();
  if (valid != KVX_SUCCESS || m_MaxIterations == 0)
  {
    if (m_NumCamera <= 0 || !m_Scene || m_3DPointSolver->GetNumCamera() != m_NumCamera)
    {
      return valid;
    }
    auto scratch = MakeNew<DataArray<double>>();
    scratch->SetNumElements(static_cast<unsigned>(m_NumParameterPerCamera * m_NumCamera));
    if (int const err = scratch->Allocate())
    {
      return err;
    }
    scratch->Zero();
    int offset = 0;
    int const err = InitialGuessOfCameras(*scratch, offset);
    return err == KVX_SUCCESS ? KVX_SUCCESS : valid;
  }
  int const seen = m_PointHelper->InitializePointUseArrayAndGetTotalProjectorPointsSeen();
  if (seen == 0)
  {
    return KVX_INVALID_PARAMETERS;
  }
  kvxMessageAtLineMacro(182, << "Points Seen: " << seen);
  m_PointHelper->PointSolverInitializePointStates(seen);
  m_Num3DCameraPoints = m_Use3DCameraPoints ? m_3DPointSolver->GetTotalNum3DCameraPoints() : 0;
  kvxMessageAtLineMacro(206, << "3d camera points: " << m_Num3DCameraPoints);
  m_NumEquations =
      2 * (m_Num3DCameraPoints + m_PointHelper->CalculateTotalNumberPointProjections());
  return DoTheSolve(m_NumParameterPerCamera * m_NumCamera + m_NumParameterPerProj * m_NumProjector);
}

int ModeledSceneSolver::DoTheSolve(int numParameters)
{
  auto minimizer = MakeNew<LevenbergMarquardtMinimizer>();
  minimizer->SetNumParameters(numParameters);
  minimizer->SetNumEquations(m_NumEquations);
  minimizer->SetInitializeGuessCommandAndData(&InitialGuessOfState, this);
  minimizer->SetCalculateErrorCommandAndData(&SetStateAndCalculateErrorVector, this);
  minimizer->SetCalculateGradientCommandAndData(&SetStateAndCalculateGradient, this);
  minimizer->SetMaxIterations(m_MaxIterations);
  if (int const err = minimizer->Update())
  {
    return err;
  }
  return SetPinHoleObjectStates(*minimizer->GetParameters());
}

int ModeledSceneSolver::InitialGuessOfState(DataArray<double> &state)
{
  state.Zero();
  if (m_ReadStateFromDisk && ReadStateFromDisk(state) == KVX_SUCCESS)
  {
    return KVX_SUCCESS;
  }
  int offset = 0;
  if (int const err = InitialGuessOfCameras(state, offset))
  {
    return err;
  }
  auto scratch = MakeNew<DataArray<double>>();
  scratch->SetNumElements(static_cast<unsigned>(m_NumEquations));
  if (int const err = scratch->Allocate())
  {
    return err;
  }
  if (int const err = m_PointHelper->PointSolverAllPoints(*scratch, true, false))
  {
    return err;
  }
  for (int p = 0; p < m_NumProjector; ++p)
  {
    // A failed fit keeps the starting values it wrote first.
    m_ProjectorSolver->HeuristicInitProjectorFromCamera(p, offset, state);
    offset += m_NumParameterPerProj;
  }
  return KVX_SUCCESS;
}

int ModeledSceneSolver::SetPinHoleObjectStates(DataArray<double> const &state)
{
  int offset = 0;
  for (int c = 0; c < m_NumCamera; ++c)
  {
    m_Scene->m_Cameras[c]->m_Projection->SetParameters(state.GetDataPointer() + offset, true);
    offset += m_NumParameterPerCamera;
  }
  for (int p = 0; p < m_NumProjector; ++p)
  {
    m_PointHelper->SetProjectorState(p, state.GetDataPointer() + offset, m_NumParameterPerProj);
    offset += m_NumParameterPerProj;
  }
  return KVX_SUCCESS;
}

int ModeledSceneSolver::SetStateAndCalculateErrorVector(DataArray<double> const &state,
                                                        DataArray<double> &errors)
{
  SetPinHoleObjectStates(state);
  if (int const err = m_PointHelper->PointSolverAllPoints(errors, false, false))
  {
    return err;
  }
  int position = m_NumEquations - 2 * m_Num3DCameraPoints;
  if (m_Num3DCameraPoints > 0)
  {
    for (int c = 0; c < m_NumCamera; ++c)
    {
      m_3DPointSolver->Calculate3DCameraPointError(c, errors, position);
    }
  }
  return KVX_SUCCESS;
}

int ModeledSceneSolver::CalculatePointMovementGradientMatrix(DataArray<double> const &state,
                                                             Data2D<double, 1> &jacobian)
{
  int row = 0;
  int column = m_NumParameterPerCamera * m_NumCamera + m_NumParameterPerProj * m_NumProjector;
  for (int p = 0; p < m_NumProjector; ++p)
  {
    if (int const err = m_PointHelper->CalculateContributionToPointMovementGradientMatrix(
            p, state, column, jacobian, row, 0.0001))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int ModeledSceneSolver::SetStateAndCalculateGradient(DataArray<double> const &state,
                                                     Data2D<double, 1> &jacobian)
{
  jacobian.Zero();
  if (m_VisualizeEveryGradient)
  {
    Visualize(state);
  }
  for (unsigned i = 0; i < state.GetNumElements(); ++i)
  {
    kvxMessageAtLineMacro(548, << "Param " << i << ":" << state[i]);
  }
  auto reference = MakeNew<DataArray<double>>();
  auto work = MakeNew<DataArray<double>>();
  auto copy = MakeNew<DataArray<double>>();
  reference->SetNumElements(static_cast<unsigned>(m_NumEquations));
  work->SetNumElements(static_cast<unsigned>(m_NumEquations));
  if (reference->Allocate() || work->Allocate() || copy->DeepCopy(state))
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  if (int const err = SetStateAndCalculateErrorVector(state, *reference))
  {
    return err;
  }
  double const *deltas = m_PointHelper->GetGradientDeltas();
  double steps[9];
  std::copy_n(deltas, 9, steps);
  int const cameraColumns = m_NumParameterPerCamera * m_NumCamera;
  for (int i = 0; i < cameraColumns; ++i)
  {
    if (int const err = Solver::CreateColumnOfGradientMatrixSymmetricCalc(
            jacobian, *copy, *work, *reference, i, steps[i % m_NumParameterPerCamera],
            &SetStateAndCalculateErrorVector, this))
    {
      return err;
    }
  }
  for (int j = 0; j < m_NumParameterPerProj * m_NumProjector; ++j)
  {
    if (int const err = Solver::CreateColumnOfGradientMatrixSymmetricCalc(
            jacobian, *copy, *work, *reference, cameraColumns + j, steps[j % m_NumParameterPerProj],
            &SetStateAndCalculateErrorVector, this))
    {
      return err;
    }
  }
  if (m_PointsInState)
  {
    return CalculatePointMovementGradientMatrix(state, jacobian);
  }
  return KVX_SUCCESS;
}

int ModeledSceneSolver::ReadStateFromDisk(DataArray<double> &state)
{
  std::string const file =
      std::string(DirectoryInitializer::GetInformationDirectoryName()) + "ModeledSceneSolver";
  std::ifstream in(file);
  if (!in)
  {
    return KVX_FAILURE;
  }
  auto values = MakeNew<DataArray<double>>();
  if (ReadCountedValues(&in, 0, values.Get()) != KVX_SUCCESS ||
      values->GetNumElements() != state.GetNumElements())
  {
    return KVX_FAILURE;
  }
  std::copy_n(values->GetDataPointer(), values->GetNumElements(), state.GetDataPointer());
  return KVX_SUCCESS;
}

void ModeledSceneSolver::Visualize(DataArray<double> const &state)
{
  if (m_MaxIterations == 0)
  {
    kvxErrorAtLineMacro(668, << "Visualize might not work when MaxIterations is zero. "
                             << "Check for uninitialized projectors and also check "
                             << "3D points");
    return;
  }
  if (!m_Scene || !m_Scene->m_Screen)
  {
    return;
  }
  auto engine = MakeNew<SimulatorEngine>();
  engine->SetScreen(m_Scene->m_Screen);
  for (int p = 0; p < m_Scene->GetNumProjectors(); ++p)
  {
    ModeledOpticalObject const *projector = m_Scene->m_Projectors[p];
    auto object = MakeNew<SimulatorOpticalObject>();
    object->m_Width = projector->m_Width;
    object->m_Height = projector->m_Height;
    object->SetProjection(projector->m_Projection);
    engine->AddAndCacheProjector(object);
  }
  for (int c = 0; c < m_Scene->GetNumCameras(); ++c)
  {
    ModeledOpticalObject const *camera = m_Scene->m_Cameras[c];
    auto object = MakeNew<SimulatorOpticalObject>();
    object->m_Width = camera->m_Width;
    object->m_Height = camera->m_Height;
    object->SetProjection(camera->m_Projection);
    auto picture = MakeNew<Data2D<unsigned char, 3>>();
    picture->SetWidth(std::max(camera->m_Width, 0));
    picture->SetHeight(std::max(camera->m_Height, 0));
    if (picture->Allocate() == KVX_SUCCESS && picture->GetDataPointer())
    {
      picture->Zero();
      object->SetPicture(picture);
    }
    engine->AddAndCacheCamera(object);
  }
  int offset = m_NumParameterPerCamera * m_NumCamera +
               (m_ProjectorsInState ? m_NumParameterPerProj * m_NumProjector : 0);
  for (int p = 0; p < m_NumProjector; ++p)
  {
    DataArray<Vector3> *points = m_PointHelper->VisualizeHelperCreate3DPoints(p, state, offset);
    if (points)
    {
      engine->AddScreenPoints(points);
      points->UnRegister();
    }
  }
  engine->SetShowOpticalObjects(true);
  engine->TakePicture();
  int const counter = m_PictureCounter.fetch_add(1);
  for (int c = 0; c < engine->GetNumCameras(); ++c)
  {
    SimulatorOpticalObject *camera = engine->GetCamera(c);
    if (!camera->m_Picture)
    {
      continue;
    }
    char name[64];
    std::snprintf(name, sizeof(name), "cam_img%02d_iter%d.tif", c, counter);
    std::string const file = std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
    ImageWriter::Write(file.c_str(), camera->m_Picture);
  }
}

int ModeledSceneSolver::FixCylinder()
{
  int const r = m_3DPointSolver->FixCylinder();
  auto one = MakeNew<DataArray<double>>();
  one->SetNumElements(1);
  if (one->Allocate() == KVX_SUCCESS)
  {
    (*one)[0] = 0.0;
    Visualize(*one);
  }
  return r;
}

int ModeledSceneSolver::InitialGuessOfState(void *self, DataArray<double> &state)
{
  return static_cast<ModeledSceneSolver *>(self)->InitialGuessOfState(state);
}

int ModeledSceneSolver::SetStateAndCalculateErrorVector(void *self, DataArray<double> const &state,
                                                        DataArray<double> &errors)
{
  return static_cast<ModeledSceneSolver *>(self)->SetStateAndCalculateErrorVector(state, errors);
}

int ModeledSceneSolver::SetStateAndCalculateGradient(void *self, DataArray<double> const &state,
                                                     Data2D<double, 1> &jacobian)
{
  return static_cast<ModeledSceneSolver *>(self)->SetStateAndCalculateGradient(state, jacobian);
}

void ModeledSceneSolver::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "NumParameterPerCamera: " << m_NumParameterPerCamera << "\n";
  os << indent << "NumParameterPerProj: " << m_NumParameterPerProj << "\n";
  os << indent << "NumCamera: " << m_NumCamera << "\n";
  os << indent << "NumProjector: " << m_NumProjector << "\n";
  os << indent << "NumEquations: " << m_NumEquations << "\n";
  PrintObjectField(os, indent, "Scene", m_Scene);
  PrintObjectField(os, indent, "PointHelper", m_PointHelper);
}
} // namespace kvx
