#include "kvxModeledQuaywardAWTScene.h"

#include "kvxCanonCommunicationsBase.h"
#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxModeledQuaywardAWTScreen.h"
#include "kvxSmartPointer.h"

#include <iostream>
#include <sstream>

namespace kvx
{
namespace
{
// Every projector stands at the origin with the up hint (0, -1, 0).
Vector3 const ProjectorViews[ModeledQuaywardAWTScene::NumProjectorPoses] = {
    {-78.3394, -7.6697, -54.8538}, {0, -7.6697, -95.6347},  {78.3394, -7.6697, -54.8538},
    {-65.9519, -47.9282, -46.18},  {0, -47.9282, -80.5124}, {65.9519, -47.9282, -46.18},
    {0, -79.7551, -40.5714}};

struct CameraPose
{
  Vector3 Position;
  Vector3 View;
  Vector3 Up;
};

CameraPose const CameraPoses[ModeledQuaywardAWTScene::NumCameraPoses] = {
    {{-50, 50, -20}, {1.5, -1.7, -1.0}, {0, -1, 0}},
    {{50, 50, -20}, {-1.5, -1.7, -1.0}, {0, -1, 0}},
    {{0, 40, -30}, {0, -1, -1}, {0, -1, 0}},
    {{0, 40, -30}, {0, -3, -0.3}, {0, -0.3, 3.0}}};

// The pin-hole at `position` looking along `view`, principal point in the
// middle of a width x height picture; the up direction is the hint made
// perpendicular to the view (view x (hint x view)). A new projection.
PinHoleProjection *MakePose(double const &focal, int const &width, int const &height,
                            Vector3 const &position, Vector3 const &view, Vector3 const &hint)
{
  auto builder = MakeNew<CreatePinHoleProjectionFromPosition>();
  if (!builder || !builder->GetProjection())
  {
    return nullptr;
  }
  PinHoleProjection *projection = builder->GetProjection();
  projection->SetFocalLengthInPixels(focal);
  projection->SetCameraCenterFromCameraSize(width, height);
  builder->SetPosition(position);
  builder->SetViewDirection(view);
  builder->SetUpDirection(view.Cross(hint.Cross(view)));
  builder->ComputeRotation();
  builder->ComputeTranslation();
  projection->Register();
  return projection;
}

void ReportObject(ModeledOpticalObject const *object)
{
  std::ostringstream text;
  object->Print(text);
  kvxMessageMacro(<< text.str());
}
} // namespace

ModeledQuaywardAWTScene::ModeledQuaywardAWTScene()
{
  auto screen = MakeNew<ModeledQuaywardAWTScreen>();
  if (screen)
  {
    screen->CreateScreenMesh();
    SetScreen(screen.Get());
  }
}

double ModeledQuaywardAWTScene::GetCameraFocalLengthInPixels()
{
  return CanonCommunicationsBase::GetFocalLengthInPixels(L"XSi", 10);
}

void ModeledQuaywardAWTScene::PlaceProjector(int const &index, ModeledOpticalObject *projector)
{
  if (!projector || index < 0 || index >= NumProjectorPoses)
  {
    kvxErrorMacro(<< "No projector pose " << index << " (the scene has " << NumProjectorPoses
                  << ")");
    return;
  }
  auto pose = SmartPointer<PinHoleProjection>::Take(
      CreateProjectorProjection(index, projector->m_Width, projector->m_Height));
  projector->SetProjection(pose.Get());
  ReportObject(projector);
}

PinHoleProjection *ModeledQuaywardAWTScene::CreateProjectorProjection(int const &index,
                                                                      int const &width,
                                                                      int const &height)
{
  if (index < 0 || index >= NumProjectorPoses)
  {
    return nullptr;
  }
  // The focal length passes through single precision.
  double const focal = static_cast<float>(ProjectorFocalLengthInPixels);
  return MakePose(focal, width, height, Vector3(0, 0, 0), ProjectorViews[index], Vector3(0, -1, 0));
}

PinHoleProjection *ModeledQuaywardAWTScene::CreateCameraProjection(int const &index)
{
  if (index < 0 || index >= NumCameraPoses)
  {
    return nullptr;
  }
  CameraPose const &pose = CameraPoses[index];
  return MakePose(GetCameraFocalLengthInPixels(), CameraWidth, CameraHeight, pose.Position,
                  pose.View, pose.Up);
}

void ModeledQuaywardAWTScene::PlaceCamera(int const &index, ModeledOpticalObject *camera)
{
  if (!camera || index < 0 || index >= NumCameraPoses)
  {
    kvxErrorMacro(<< "No camera pose " << index << " (the scene has " << NumCameraPoses << ")");
    return;
  }
  camera->m_Width = CameraWidth;
  camera->m_Height = CameraHeight;
  auto pose = SmartPointer<PinHoleProjection>::Take(CreateCameraProjection(index));
  camera->SetProjection(pose.Get());
  if (pose && pose->GetRotationMatrix())
  {
    std::cout.precision(20);
    std::cout << "Camera " << index << "\nRotation:\n";
    for (int r = 0; r < 3; ++r)
    {
      Vector3 row;
      pose->GetRotationMatrix()->GetRow(r, row);
      std::cout << row << "\n";
    }
    std::cout << "Translation:\n" << pose->GetTranslation() << std::endl;
  }
  ReportObject(camera);
}
} // namespace kvx
