// kvx::CameraManager owns the cameras of a calibration: one place per camera
// ("NumCamera"), the camera group that takes pictures with all of them, the
// choice of camera kind by the desired name ("CameraName"), the connection of
// every camera, the camera masks ("CameraMask.tif", "CameraMask1.tif", ...
// in the configuration directory) and the background pictures.
//
//   auto cameras = kvx::MakeNew<kvx::CameraManager>();
//   cameras->Init();
//   if (int err = cameras->ConnectToAllCameras()) return err;
//   cameras->TakeAndSetBackgroundImages();
//
// Names: "Simulator" (the simulated group), "Canon" (the Canon group of
// "CameraPortType"), "SerialReader"/"SerialFileReader" (recorded series),
// "ScreenCapture", "" (a Canon camera, else the first video device) and any
// other text (the video device whose name holds it).
#ifndef kvxCameraManager_h
#define kvxCameraManager_h

#include "kvxCamera.h"
#include "kvxHardwareManager.h"

#include <string>

namespace kvx
{
class CameraGroup;
class CanonCameraGroup;

class CameraManager : public HardwareManager<Camera>
{
public:
  kvxTypeMacro(CameraManager, HardwareManager<Camera>);
  kvxNewMacro(CameraManager);

  static constexpr int MaxNameLength = 259;

  using CanonGroupFactory = CanonCameraGroup *(*)(std::string);
  // Where the "Canon" group comes from: the chooser's camera-port choice.
  static void SetCanonCameraGroupFactory(CanonGroupFactory factory);
  static CanonGroupFactory GetCanonCameraGroupFactory();

  // Each setter marks the manager for rebuilding at the next Init.
  void SetNumCamera(int const &n);
  int GetNumCamera() const { return m_NumCamera; }
  // Texts are cut to 259 characters.
  void SetDesiredCameraName(char const *name);
  char const *GetDesiredCameraName() const { return m_DesiredCameraName; }
  void SetCameraCalibrationFileName(char const *name);
  char const *GetCameraCalibrationFileName() const { return m_CameraCalibrationFileName; }
  void SetCanonCameraPortType(std::string const &type);
  std::string GetCanonCameraPortType() const { return m_CanonCameraPortType; }

  // Rebuilds the places (all null cameras) and a new group when marked.
  void Init();
  // Connects every place not yet holding a camera; 0 at once when all do.
  // 42 for a camera not found (the text names it from the second camera on),
  // the later ones not tried; a group's Initialize code.
  int ConnectToAllCameras();
  int ReConnectToCamera(int const &) { return KVX_SUCCESS; }
  int ReConnectToFirstCamera() { return KVX_SUCCESS; }
  bool DidWeSuccessfullyConnectToAllCameras() const;
  bool DidWeSuccessfullyConnectToACamera(int const &i) const;

  Camera *GetFirstCamera() const { return this->GetIthHardwareObject(0); }
  // The null camera beyond the array.
  Camera *GetNthCamera(int const &i) const;
  // 55 beyond the array.
  int SetNthCamera(int const &i, Camera *camera);
  int GetNumCameras() const;
  CameraGroup *GetCameraGroup() const { return m_CameraGroup; }
  void *GetListOfConnectedButNotWorkingCameras() const { return nullptr; }

  // One picture with every camera becomes each camera's background.
  int TakeAndSetBackgroundImages();

  // The mask file of camera i in the configuration directory.
  static std::string GetCameraMaskFileName(int const &i);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CameraManager();
  ~CameraManager() override;

  // "NumCamera", "CameraName", "CameraCalibrationFileName" (information
  // directory in front) and "CameraPortType" through the setters.
  void ClassInitialize();
  void SetNeedsToBeReinit(bool const &b) { m_NeedsToBeReinit = b; }
  bool GetNeedsToBeReinit() const { return m_NeedsToBeReinit; }
  int ConnectToCamera(int const &i);
  // Replaces the group by the simulated or Canon one and lets it fill the
  // places.
  int ConnectThroughGroup();
  void InitializeCameraHardwareIds();
  // Cameras whose mask picture cannot be read keep their mask.
  void ReadCameraMaskImages();
  // Stores a new camera into place i (the place holds the only reference).
  void StoreNewCamera(int const &i, Camera *camera);

  char m_DesiredCameraName[MaxNameLength + 1];
  char m_CameraCalibrationFileName[MaxNameLength + 1];
  std::string m_CanonCameraPortType = "Local";
  CameraGroup *m_CameraGroup = nullptr;
  int m_NumCamera = 1;
  bool m_NeedsToBeReinit = true;

private:
  kvxNoCopyMacro(CameraManager);
};
} // namespace kvx

#endif
