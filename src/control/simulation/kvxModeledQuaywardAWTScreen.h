// kvx::ModeledQuaywardAWTScreen is the modelled screen of the Quayward AWT
// installation (a cylindrical band on a half-ellipsoid, default shape 96 /
// 88 / 24): its mesh is the Quayward texture mesh, and a screen point goes
// to 3-D through the shape's viewing-plane mapping. It hides nothing of
// itself from any viewpoint.
//
//   auto screen = kvx::MakeNew<kvx::ModeledQuaywardAWTScreen>();
//   screen->CreateScreenMesh();
//   kvx::Vector3 x = screen->ScreenCoordinatesTo3D(kvx::Vector2(0, 0)); // (0, 0, -96)
#ifndef kvxModeledQuaywardAWTScreen_h
#define kvxModeledQuaywardAWTScreen_h

#include "kvxModeledScreen.h"
#include "kvxQuaywardAWTParameters.h"

namespace kvx
{
class ModeledQuaywardAWTScreen : public ModeledScreen
{
  kvxTypeMacro(ModeledQuaywardAWTScreen, ModeledScreen);
  kvxNewMacro(ModeledQuaywardAWTScreen);
  kvxNoCopyMacro(ModeledQuaywardAWTScreen);

public:
  // The mesh of 6 subdivisions for the shape; the old one is released. A
  // failure is logged and leaves the old mesh.
  void CreateScreenMesh() override;
  // (-7.777, -7.777, -7.777) for a point the shape does not map.
  Vector3 ScreenCoordinatesTo3D(Vector2 const &coordinate) const override;
  bool IsOccluded(Vector2 const &, Vector3 const &, Vector3 const &) const override
  {
    return false;
  }

  QuaywardAWTParameters const &GetParameters() const { return m_Parameters; }

protected:
  ModeledQuaywardAWTScreen() = default;
  ~ModeledQuaywardAWTScreen() override = default;

  // The defaults; the configuration keys of the shape are not read.
  QuaywardAWTParameters m_Parameters;
};
} // namespace kvx

#endif
