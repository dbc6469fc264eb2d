// kvx::ModeledCylinderScene1 is the preset cylinder installation: a concave
// 140-degree screen of radius 6 and height 4, projectors side by side on the
// plane z = -R looking along +z, and every camera at one pose behind them.
//
//   auto *scene = kvx::ModeledCylinderScene1::New();
//   auto *p = kvx::ModeledOpticalObject::New();
//   p->m_Width = 1024; p->m_Height = 768;
//   scene->PlaceProjector(0, p);
//   scene->m_Projectors.Push(p);
#ifndef kvxModeledCylinderScene1_h
#define kvxModeledCylinderScene1_h

#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxLog.h"
#include "kvxModeledCylinderScreen.h"
#include "kvxModeledScene.h"

#include <sstream>

namespace kvx
{
class ModeledCylinderScene1 : public ModeledScene
{
public:
  kvxTypeMacro(ModeledCylinderScene1, ModeledScene);
  kvxNewMacro(ModeledCylinderScene1);

  // Projectors 0, 1, 2 stand at x = -R/2, 0, R/2.
  void PlaceProjector(int const &index, ModeledOpticalObject *projector) override
  {
    CylinderParameters const *c = GetCylinder();
    if (!c || !projector)
    {
      return;
    }
    double const r = c->GetRadius();
    CreatePinHoleProjectionFromPosition *b = CreatePinHoleProjectionFromPosition::New();
    b->GetProjection()->SetCenterX((projector->m_Width - 1) * 0.5);
    b->GetProjection()->SetCenterY((projector->m_Height - 1) * 0.5);
    b->GetProjection()->SetFocalLengthInPixels(static_cast<float>(m_ProjectorFocalLength));
    b->SetPosition(Vector3(r * (index - 1) * 0.5, 0.0, -r));
    Place(b, Vector3(0, 0, 1), Vector3(0, 1, 0), projector, 162);
  }

  // The index is not used: every camera gets the same pose.
  void PlaceCamera(int const &, ModeledOpticalObject *camera) override
  {
    CylinderParameters const *c = GetCylinder();
    if (!c || !camera)
    {
      return;
    }
    double const r = c->GetRadius();
    double const h = c->GetHeight();
    camera->m_Width = 3000;
    camera->m_Height = 2250;
    CreatePinHoleProjectionFromPosition *b = CreatePinHoleProjectionFromPosition::New();
    b->GetProjection()->SetCameraCenterFromCameraSize(camera->m_Width, camera->m_Height);
    b->GetProjection()->SetFocalLengthInPixels(3000.0);
    b->SetPosition(Vector3(0.5 * r, 0.3 * h - 2.0, -2.0 * r));
    Place(b, Vector3(-0.2, 0.2, 1), Vector3(0.3, 1, -0.14), camera, 194);
  }

  double m_ProjectorFocalLength = 1200.0;

protected:
  ModeledCylinderScene1()
  {
    ModeledCylinderScreen *screen = ModeledCylinderScreen::New();
    screen->m_Parameters.SetHeight(4.0);
    screen->m_Parameters.SetMaxAngleInRadians(2.443460952792061);
    screen->m_Parameters.SetRadius(6.0);
    screen->m_Parameters.SetConcave(true);
    m_Screen = screen;
  }
  ~ModeledCylinderScene1() override = default;

private:
  // The screen's parameters; null (logged) when the screen was replaced by
  // one of another shape.
  CylinderParameters const *GetCylinder() const
  {
    auto const *screen = dynamic_cast<ModeledCylinderScreen const *>(m_Screen);
    if (!screen)
    {
      kvxErrorMacro(<< "The scene has no cylinder screen to place against");
      return nullptr;
    }
    return &screen->m_Parameters;
  }

  void Place(CreatePinHoleProjectionFromPosition *b, Vector3 const &view, Vector3 const &up,
             ModeledOpticalObject *object, int line)
  {
    b->SetViewDirection(view);
    b->SetUpDirection(up);
    b->ComputeRotation();
    b->ComputeTranslation();
    object->SetProjection(b->GetProjection());
    b->UnRegister();
    std::ostringstream text;
    text << "Message:src\\base\\modeling\\kvxModeledCylinderScene1, " << line << ": " << *object
         << "\n";
    OutputWindowReportMessage(text.str().c_str());
  }

  kvxNoCopyMacro(ModeledCylinderScene1);
};
} // namespace kvx

#endif
