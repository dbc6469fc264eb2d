// kvx::Simulator3D is the simulator that renders the camera pictures of a
// modelled scene, the Quayward AWT installation (or, with
// "SimulatedScene = FlatWall", a flat wall): one modelled projector per
// used monitor of the simulated display (showing that monitor's picture),
// the simulated cameras at the scene's fixed poses, and the simulator
// engine doing the rendering, in light: the projectors' response curve
// ("SimulatedProjectorGamma", 2.4) and radial fall-off
// ("SimulatedProjectorFallOff", the share lost at the corners, 0) come from
// the settings. The scene is built by the first picture
// request; more monitors or cameras than the scene has poses for give 149
// on every request.
//
//   auto simulator = kvx::MakeNew<kvx::Simulator3D>();
//   kvx::SimulatorCameraGroup::SetUpdateFunction(kvx::Simulator::TakePicture, simulator);
//   group->Update();                                  // scene built, pictures rendered
//   kvx::Vector2 c;
//   if (simulator->MapProjectorPixelToCamera(1, 0, kvx::Vector2(512, 384), c)) ...
//
// The simulator of a run that the Chooser set up is the camera group's:
//   auto *sim = dynamic_cast<kvx::Simulator3D *>(kvx::SimulatorCameraGroup::GetSimulator());
#ifndef kvxSimulator3D_h
#define kvxSimulator3D_h

#include "kvxModeledScene.h"
#include "kvxSimulator.h"
#include "kvxSimulatorEngine.h"
#include "kvxVector2.h"

namespace kvx
{
class Simulator3D : public Simulator
{
  kvxTypeMacro(Simulator3D, Simulator);
  kvxNewMacro(Simulator3D);
  kvxNoCopyMacro(Simulator3D);

public:
  // The scene, then the engine; nothing when the set-up lies outside the
  // scene's pose tables.
  void InitializeSimulator() override;
  // The engine's pictures; 0, or 149 (with the limits) outside the tables.
  int CreateCameraImages() override;
  // The engine draws every byte of its cameras' pictures, when they are
  // the group's cameras.
  bool DrawsWholePictures() const override;

  // Read-only views of the simulated run, for checking a calibration
  // against the truth.
  //
  // A new projection (the caller releases it) of camera `camera` of the
  // scene, built as the scene places that camera: its rotation and
  // translation, focal length and principal point of a 4272 x 2848
  // picture. Null outside the scene's cameras.
  static PinHoleProjection *CreateCameraPose(int const &camera);
  // Where the engine carries pixel `pixel` of projector (used monitor)
  // `projector` into camera `camera`: the camera pixel whose rendering
  // samples that projector pixel. False before the scene is built, for an
  // unknown projector or camera, and where the pixel falls on no part of
  // the screen that both see.
  bool MapProjectorPixelToCamera(int const &projector, int const &camera, Vector2 const &pixel,
                                 Vector2 &cameraPixel) const;
  // The reverse: the projector pixel the engine samples for camera pixel
  // `cameraPixel`; false where it samples none of that projector.
  bool MapCameraPixelToProjector(int const &camera, int const &projector,
                                 Vector2 const &cameraPixel, Vector2 &pixel) const;

  SimulatorEngine *GetEngine() const { return m_Engine; }
  ModeledScene *GetScene() const { return m_Scene; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  Simulator3D() = default;
  ~Simulator3D() override;

  // A new Quayward scene with its mesh built.
  ModeledScene *GetSimulatorScene();
  void InitializeScene();
  void InitializeEngine();
  // Projector `projector`'s own colour and brightness from the settings.
  static void SetProjectorLight(int const &projector, SimulatorOpticalObject &object);

  SimulatorEngine *m_Engine = nullptr;
  ModeledScene *m_Scene = nullptr;
  // 149 when the display or the group lies outside the pose tables.
  int m_SetupError = 0;
};
} // namespace kvx

#endif
