#include "kvxModeledFlatWallScene.h"

#include "kvxClassInitializer.h"
#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxErrorHelper.h"
#include "kvxModeledScreen.h"
#include "kvxSmartPointer.h"

#include <cmath>
#include <string>

namespace kvx
{
namespace
{
// The wall z = 6, (x, y) from its middle, y up; 20 x 6 units, enough for
// four pictures in a row.
class FlatWall : public ModeledScreen
{
public:
  kvxTypeMacro(FlatWall, ModeledScreen);
  kvxNewMacro(FlatWall);

  void CreateScreenMesh() override { MeshGrid(41, 13, -10.0f, -3.0f, 0.5f, 0.5f); }
  Vector3 ScreenCoordinatesTo3D(Vector2 const &c) const override
  {
    return Vector3(c.Getx(), c.Gety(), ModeledFlatWallScene::WallDistance);
  }
  bool IsOccluded(Vector2 const &, Vector3 const &, Vector3 const &) const override
  {
    return false;
  }

protected:
  FlatWall() = default;
  ~FlatWall() override = default;
};

void Place(ModeledOpticalObject *object, double focal, Vector3 const &position, double roll = 0.0)
{
  auto b = SmartPointer<CreatePinHoleProjectionFromPosition>::Take(
      CreatePinHoleProjectionFromPosition::New());
  b->GetProjection()->SetCenterX((object->m_Width - 1) * 0.5);
  b->GetProjection()->SetCenterY((object->m_Height - 1) * 0.5);
  b->GetProjection()->SetFocalLengthInPixels(static_cast<float>(focal));
  b->SetPosition(position);
  // Looking at the wall, picture rows running down it.
  b->SetViewDirection(Vector3(0, 0, 1));
  b->SetUpDirection(
      Vector3(static_cast<float>(std::sin(roll)), static_cast<float>(std::cos(roll)), 0));
  b->ComputeRotation();
  b->ComputeTranslation();
  object->SetProjection(b->GetProjection());
}
// Where each stacked projector's picture lies off the common centre (shares
// of the picture's width and height) and how far it is turned (radians):
// what a stack set up by hand leaves for the correction to take out.
struct StackPose
{
  double X;
  double Y;
  double Roll;
};
constexpr StackPose StackPoses[ModeledFlatWallScene::MaxProjectors] = {
    {0.0, 0.0, 0.0},
    {0.07, -0.06, 0.012},
    {-0.06, 0.075, -0.009},
    {0.05, 0.065, 0.007},
};
} // namespace

ModeledFlatWallScene::ModeledFlatWallScene()
{
  m_Screen = FlatWall::New();
  // "SimulatedFlatWallLayout": "Row" (the default) or "Stacked".
  std::string layout;
  ClassInitializer::Get("SimulatedFlatWallLayout", layout, "Row");
  if (layout != "Row" && layout != "Stacked")
  {
    kvxErrorMacro(<< "SimulatedFlatWallLayout \"" << layout
                  << "\" is neither Row nor Stacked: Row");
  }
  m_Stacked = layout == "Stacked";
}

double ModeledFlatWallScene::StackedFocalLength(int const &width)
{
  return ProjectorFocalLengthInPixels * width / 1024.0;
}

void ModeledFlatWallScene::StackOffset(int const &index, double &x, double &y, double &roll)
{
  StackPose const &pose = StackPoses[index < 0 || index >= MaxProjectors ? 0 : index];
  x = pose.X;
  y = pose.Y;
  roll = pose.Roll;
}

void ModeledFlatWallScene::PlaceProjector(int const &index, ModeledOpticalObject *projector)
{
  int const n =
      m_NumProjectors < 1 ? 1 : (m_NumProjectors > MaxProjectors ? MaxProjectors : m_NumProjectors);
  if (!projector || index < 0 || index >= n)
  {
    kvxErrorMacro(<< "The flat wall has no place for projector " << index);
    return;
  }
  if (projector->m_Width <= 0 || projector->m_Height <= 0)
  {
    projector->m_Width = 1024;
    projector->m_Height = 768;
  }
  if (m_Stacked)
  {
    // Every picture as wide on the wall as a 1024-pixel one, whatever the
    // panel, each a little off the common centre and turned.
    double const focal = StackedFocalLength(projector->m_Width);
    double const wallWidth = projector->m_Width / focal * WallDistance;
    double const wallHeight = projector->m_Height / focal * WallDistance;
    double x = 0, y = 0, roll = 0;
    StackOffset(index, x, y, roll);
    Place(projector, focal, Vector3(x * wallWidth, y * wallHeight, 0.0), roll);
    return;
  }
  // A picture's width on the wall; neighbours overlap by a sixth of it.
  double const width = projector->m_Width / ProjectorFocalLengthInPixels * WallDistance;
  double const step = width * 5.0 / 6.0;
  Place(projector, ProjectorFocalLengthInPixels, Vector3(step * (index - 0.5 * (n - 1)), 0.0, 0.0));
}

void ModeledFlatWallScene::PlaceCamera(int const &index, ModeledOpticalObject *camera)
{
  if (!camera || index != 0)
  {
    kvxErrorMacro(<< "The flat wall has one camera; no place for camera " << index);
    return;
  }
  camera->m_Width = CameraWidth;
  camera->m_Height = CameraHeight;
  if (m_Stacked)
  {
    // 4.5 units from the wall: a 5.1-unit picture fills 2050 pixels.
    Place(camera, 1800.0, Vector3(0.0, 0.0, 1.5));
    return;
  }
  // 12 units from the wall: 20 units across fill 3000 pixels at 1800.
  Place(camera, 1800.0, Vector3(0.0, 0.0, -6.0));
}
} // namespace kvx
