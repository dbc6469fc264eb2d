// kvx::ModeledEllipsoidAngleBoundingBoxScene1 is the preset ellipsoid
// installation: an ellipsoid (4, 3, 5) cut out by X angles of +-60 degrees
// and Y angles of +-40 degrees; projectors and cameras stand behind the
// centre, each aiming at the centre of its cell of the angle box.
//
//   auto *scene = kvx::ModeledEllipsoidAngleBoundingBoxScene1::New();
//   auto *camera = kvx::ModeledOpticalObject::New();
//   scene->PlaceCamera(0, camera);      // 3000 x 2250, at -0.9 x the aim
//   scene->m_Cameras.Push(camera);
#ifndef kvxModeledEllipsoidAngleBoundingBoxScene1_h
#define kvxModeledEllipsoidAngleBoundingBoxScene1_h

#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxLog.h"
#include "kvxModeledEllipsoidAngleBoundingBoxScreen.h"
#include "kvxModeledScene.h"

#include <cmath>
#include <sstream>

namespace kvx
{
class ModeledEllipsoidAngleBoundingBoxScene1 : public ModeledScene
{
public:
  kvxTypeMacro(ModeledEllipsoidAngleBoundingBoxScene1, ModeledScene);
  kvxNewMacro(ModeledEllipsoidAngleBoundingBoxScene1);

  // The surface point at the centre of cell (column, row) of the angle box;
  // (-7.777, ...) without an ellipsoid screen.
  Vector3 PointAtCellCenter(int column, int row, int columns, int rows) const
  {
    EllipsoidAngleBoundingBoxParameters const *e = GetEllipsoid();
    if (!e)
    {
      return Vector3();
    }
    double const x =
        e->GetMinXAngleInRadians() +
        (column + 0.5) / columns * (e->GetMaxXAngleInRadians() - e->GetMinXAngleInRadians());
    double const y = e->GetMinYAngleInRadians() +
                     (row + 0.5) / rows * (e->GetMaxYAngleInRadians() - e->GetMinYAngleInRadians());
    return Vector3(e->GetXAxisRadius() * std::sin(x) * std::cos(y),
                   e->GetYAxisRadius() * std::sin(y),
                   e->GetZAxisRadius() * std::cos(x) * std::cos(y));
  }

  // Projector 0 aims at the last column and row.
  void PlaceProjector(int const &index, ModeledOpticalObject *projector) override
  {
    if (!projector || !GetEllipsoid())
    {
      return;
    }
    Vector3 const a = AimOf(index, m_ProjectorColumns, m_ProjectorRows);
    CreatePinHoleProjectionFromPosition *b = CreatePinHoleProjectionFromPosition::New();
    b->GetProjection()->SetCenterX((projector->m_Width - 1) * 0.5);
    b->GetProjection()->SetCenterY((projector->m_Height - 1) * 0.5);
    b->GetProjection()->SetFocalLengthInPixels(m_ProjectorFocalLength);
    b->SetPosition(a * -m_ProjectorDistance);
    Place(b, a, projector, 195);
  }

  void PlaceCamera(int const &index, ModeledOpticalObject *camera) override
  {
    if (!camera || !GetEllipsoid())
    {
      return;
    }
    camera->m_Width = m_CameraWidth;
    camera->m_Height = m_CameraHeight;
    Vector3 const a = AimOf(index, m_CameraColumns, m_CameraRows);
    CreatePinHoleProjectionFromPosition *b = CreatePinHoleProjectionFromPosition::New();
    b->GetProjection()->SetCenterX((camera->m_Width - 1) * 0.5);
    b->GetProjection()->SetCenterY((camera->m_Height - 1) * 0.5);
    b->GetProjection()->SetFocalLengthInPixels(m_CameraFocalLength);
    b->SetPosition(a * -m_CameraDistance);
    Place(b, a, camera, 228);
  }

  int m_CameraWidth = 3000;
  int m_CameraHeight = 2250;
  float m_CameraFocalLength = 3000.0f;
  double m_CameraDistance = 0.9;
  double m_ProjectorDistance = 0.4;
  float m_ProjectorFocalLength = 1200.0f;
  int m_CameraColumns = 1;
  int m_CameraRows = 1;
  int m_ProjectorColumns = 3;
  int m_ProjectorRows = 1;

protected:
  ModeledEllipsoidAngleBoundingBoxScene1()
  {
    ModeledEllipsoidAngleBoundingBoxScreen *screen = ModeledEllipsoidAngleBoundingBoxScreen::New();
    EllipsoidAngleBoundingBoxParameters &e = screen->m_Parameters;
    e.SetXAxisRadius(4.0);
    e.SetYAxisRadius(3.0);
    e.SetZAxisRadius(5.0);
    e.SetMinXAngleInRadians(-1.0471975511965976);
    e.SetMaxXAngleInRadians(1.0471975511965976);
    e.SetMinYAngleInRadians(-0.6981317007977318);
    e.SetMaxYAngleInRadians(0.6981317007977318);
    m_Screen = screen;
  }
  ~ModeledEllipsoidAngleBoundingBoxScene1() override = default;

private:
  EllipsoidAngleBoundingBoxParameters const *GetEllipsoid() const
  {
    auto const *screen = dynamic_cast<ModeledEllipsoidAngleBoundingBoxScreen const *>(m_Screen);
    if (!screen)
    {
      kvxErrorMacro(<< "The scene has no ellipsoid screen to place against");
      return nullptr;
    }
    return &screen->m_Parameters;
  }

  Vector3 AimOf(int index, int columns, int rows) const
  {
    int const column = columns - (index % columns) - 1;
    int const row = rows - ((index / columns) % rows) - 1;
    return PointAtCellCenter(column, row, columns, rows);
  }

  // Looks along the aim with up (1, 0, 0) x aim.
  void Place(CreatePinHoleProjectionFromPosition *b, Vector3 const &aim,
             ModeledOpticalObject *object, int line)
  {
    b->SetViewDirection(aim);
    b->SetUpDirection(Vector3(0.0, -aim.Getz(), aim.Gety()));
    b->ComputeRotation();
    b->ComputeTranslation();
    object->SetProjection(b->GetProjection());
    b->UnRegister();
    std::ostringstream text;
    text << "Message:src\\base\\modeling\\kvxModeledEllipsoidAngleBoundingBoxScene1, " << line
         << ": " << *object << "\n";
    OutputWindowReportMessage(text.str().c_str());
  }

  kvxNoCopyMacro(ModeledEllipsoidAngleBoundingBoxScene1);
};
} // namespace kvx

#endif
