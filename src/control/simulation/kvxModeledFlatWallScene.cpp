#include "kvxModeledFlatWallScene.h"

#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxErrorHelper.h"
#include "kvxModeledScreen.h"
#include "kvxSmartPointer.h"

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

void Place(ModeledOpticalObject *object, double focal, Vector3 const &position)
{
  auto b = SmartPointer<CreatePinHoleProjectionFromPosition>::Take(
      CreatePinHoleProjectionFromPosition::New());
  b->GetProjection()->SetCenterX((object->m_Width - 1) * 0.5);
  b->GetProjection()->SetCenterY((object->m_Height - 1) * 0.5);
  b->GetProjection()->SetFocalLengthInPixels(static_cast<float>(focal));
  b->SetPosition(position);
  // Looking at the wall, picture rows running down it.
  b->SetViewDirection(Vector3(0, 0, 1));
  b->SetUpDirection(Vector3(0, 1, 0));
  b->ComputeRotation();
  b->ComputeTranslation();
  object->SetProjection(b->GetProjection());
}
} // namespace

ModeledFlatWallScene::ModeledFlatWallScene()
{
  m_Screen = FlatWall::New();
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
  // 12 units from the wall: 20 units across fill 3000 pixels at 1800.
  Place(camera, 1800.0, Vector3(0.0, 0.0, -6.0));
}
} // namespace kvx
