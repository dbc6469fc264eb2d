// kvx::ModeledQuaywardAWTScene is the built-in simulated installation: the
// Quayward AWT screen, up to seven projectors standing at the origin and
// looking out at fixed directions (focal length 600 pixels), and up to four
// cameras of 4272 x 2848 pixels (a 10 mm lens on an "XSi") at fixed poses.
// Placing a camera also writes its pose to standard output.
//
//   auto scene = kvx::MakeNew<kvx::ModeledQuaywardAWTScene>();
//   scene->PlaceProjector(0, projector);   // projector->m_Width, m_Height set
//   scene->PlaceCamera(0, camera);         // camera becomes 4272 x 2848
#ifndef kvxModeledQuaywardAWTScene_h
#define kvxModeledQuaywardAWTScene_h

#include "kvxModeledScene.h"
#include "kvxPinHoleProjection.h"

namespace kvx
{
class ModeledQuaywardAWTScene : public ModeledScene
{
  kvxTypeMacro(ModeledQuaywardAWTScene, ModeledScene);
  kvxNewMacro(ModeledQuaywardAWTScene);
  kvxNoCopyMacro(ModeledQuaywardAWTScene);

public:
  // How many poses the tables hold.
  static constexpr int NumProjectorPoses = 7;
  static constexpr int NumCameraPoses = 4;
  static constexpr int CameraWidth = 4272;
  static constexpr int CameraHeight = 2848;

  // An index outside the tables is logged and leaves the object as it was.
  void PlaceProjector(int const &index, ModeledOpticalObject *projector) override;
  void PlaceCamera(int const &index, ModeledOpticalObject *camera) override;

  // A new projection (the caller releases it) of camera `index` as
  // PlaceCamera gives it; null outside the table.
  static PinHoleProjection *CreateCameraProjection(int const &index);
  // A new projection (the caller releases it) of projector `index` with a
  // width x height picture, as PlaceProjector gives it; null outside the
  // table.
  static PinHoleProjection *CreateProjectorProjection(int const &index, int const &width,
                                                      int const &height);
  // The focal length in pixels of the scene's cameras.
  static double GetCameraFocalLengthInPixels();

  static constexpr double ProjectorFocalLengthInPixels = 600.0;
  double GetProjectorFocalLengthInPixels() const { return m_ProjectorFocalLengthInPixels; }

protected:
  ModeledQuaywardAWTScene();
  ~ModeledQuaywardAWTScene() override = default;

  double m_ProjectorFocalLengthInPixels = ProjectorFocalLengthInPixels;
};
} // namespace kvx

#endif
