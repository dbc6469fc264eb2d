// kvx::ModeledFlatWallScene is the second simulated installation: a flat
// wall 6 units in front of up to four projectors standing in a row (focal
// length 1200 pixels, pictures overlapping by a sixth of their width), all
// seen whole by one camera of 3000 x 2000 pixels behind them. Screen
// coordinates are the wall's (x, y) from its middle, y up. With
// "SimulatedFlatWallLayout = Stacked" the projectors are stacked instead:
// all light about the same region (each picture as wide as a 1024-pixel one,
// up to 8 % of its size off the common centre and turned by under a degree),
// seen by the camera from 4.5 units (about two camera pixels per projector
// pixel of a 1024-pixel picture).
//
//   auto scene = kvx::MakeNew<kvx::ModeledFlatWallScene>();
//   scene->SetNumProjectors(3);            // the row is centred on the wall
//   scene->PlaceProjector(0, projector);   // projector->m_Width, m_Height set
//   scene->PlaceCamera(0, camera);         // camera becomes 3000 x 2000
#ifndef kvxModeledFlatWallScene_h
#define kvxModeledFlatWallScene_h

#include "kvxModeledScene.h"

namespace kvx
{
class ModeledFlatWallScene : public ModeledScene
{
  kvxTypeMacro(ModeledFlatWallScene, ModeledScene);
  kvxNewMacro(ModeledFlatWallScene);
  kvxNoCopyMacro(ModeledFlatWallScene);

public:
  static constexpr int MaxProjectors = 4;
  static constexpr int MaxCameras = 1;
  static constexpr int CameraWidth = 3000;
  static constexpr int CameraHeight = 2000;
  static constexpr double WallDistance = 6.0;
  static constexpr double ProjectorFocalLengthInPixels = 1200.0;

  // How many projectors the row holds (1 to 4); the row is centred.
  void SetNumProjectors(int const &n) { m_NumProjectors = n; }
  // An index outside the row (camera: other than 0) is logged and leaves the
  // object as it was.
  void PlaceProjector(int const &index, ModeledOpticalObject *projector) override;
  void PlaceCamera(int const &index, ModeledOpticalObject *camera) override;

  bool IsStacked() const { return m_Stacked; }
  // The stacked layout: the focal length of a projector `width` pixels
  // wide, and projector `index`'s offset (shares of its picture's width and
  // height, wall x and y) and roll (radians).
  static double StackedFocalLength(int const &width);
  static void StackOffset(int const &index, double &x, double &y, double &roll);

protected:
  ModeledFlatWallScene();
  ~ModeledFlatWallScene() override = default;

  int m_NumProjectors = 3;
  bool m_Stacked = false;
};
} // namespace kvx

#endif
