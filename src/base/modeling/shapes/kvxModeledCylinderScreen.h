// kvx::ModeledCylinderScreen: a cylinder arc as a modelled screen. Screen
// coordinates are (angle, height), both from the middle of the screen; a
// cylinder never hides its own points from the modelled optical objects.
//
//   auto *s = kvx::ModeledCylinderScreen::New();
//   s->m_Parameters = region->GetCylinderParameters();
//   s->CreateScreenMesh();     // 30 x 10 points over the whole arc
#ifndef kvxModeledCylinderScreen_h
#define kvxModeledCylinderScreen_h

#include "kvxCylinderParameters.h"
#include "kvxModeledScreen.h"

namespace kvx
{
class ModeledCylinderScreen : public ModeledScreen
{
public:
  kvxTypeMacro(ModeledCylinderScreen, ModeledScreen);
  kvxNewMacro(ModeledCylinderScreen);

  void CreateScreenMesh() override
  {
    double const a = m_Parameters.GetMaxAngleInRadians();
    double const h = m_Parameters.GetHeight();
    MeshGrid(30, 10, static_cast<float>(-a / 2.0), static_cast<float>(-h / 2.0),
             static_cast<float>(a / 29.0), static_cast<float>(h / 9.0));
  }

  // The angle offset is not applied: the modelled world is centred.
  Vector3 ScreenCoordinatesTo3D(Vector2 const &coordinate) const override
  {
    double x = 0;
    double y = 0;
    double z = 0;
    m_Parameters.Forward2DTo3D(static_cast<double>(coordinate.Getx()),
                               static_cast<double>(coordinate.Gety()), x, y, z);
    return Vector3(x, y, z);
  }

  bool IsOccluded(Vector2 const &, Vector3 const &, Vector3 const &) const override
  {
    return false;
  }

  CylinderParameters m_Parameters;

protected:
  ModeledCylinderScreen()
  {
    m_Parameters.SetHeight(4.0);
    m_Parameters.SetMaxAngleInRadians(2.443460952792061);
    m_Parameters.SetAngleOffsetInRadians(0.0);
    m_Parameters.SetRadius(6.0);
    m_Parameters.SetRatio(-1.0);
    m_Parameters.m_KnownFocalLength = -1.0;
    m_Parameters.SetConcave(true);
  }
  ~ModeledCylinderScreen() override = default;

private:
  kvxNoCopyMacro(ModeledCylinderScreen);
};
} // namespace kvx

#endif
