// kvx::CanonCamera is a Canon digital camera that photographs the screen on
// request. Everything that touches the camera goes through its
// kvx::CanonCommunicationsEDSDK2, which sets the exposure, takes the picture
// and downloads it into the temporary directory as tmp<nn>.jpg (camera 0) or
// tmp<id>-<nn>.jpg (".cr2" for 16-bit pictures); the camera reads that file
// back into its output container and works out the focal length in pixels
// and, with "RadialDistortionFromFocalLength", a lens calibration for the
// lens's focal length.
//
//   kvx::CanonCamera *camera = kvx::CanonCamera::New();
//   camera->SetHardwareId(0);
//   camera->Initialize();            // usable unless the SDK side failed (29)
//   if (int err = camera->Update()) return err;
//
// Several cameras at once are made by kvx::CanonCameraGroup, which shares one
// SDK thread among them. Exposure steps only mark a value; it reaches the
// camera with the next picture.
#ifndef kvxCanonCamera_h
#define kvxCanonCamera_h

#include "kvxCamera.h"

#include <string>

namespace kvx
{
class CanonCommunicationsEDSDK2;

class CanonCamera : public Camera
{
public:
  kvxTypeMacro(CanonCamera, Camera);
  kvxNewMacro(CanonCamera);

  int Initialize() override;
  // Used by the group instead of Initialize: keeps the object (counted) and
  // marks the camera usable.
  virtual int SetCanonCommunications(CanonCommunicationsEDSDK2 *comms);
  CanonCommunicationsEDSDK2 *GetCanonCommunications() const { return m_CanonCommunications; }
  int IsUsable() const { return m_Usable ? 1 : 0; }
  void SetRemoteCameraInUse(bool const &remote) { m_RemoteCameraInUse = remote; }
  bool GetRemoteCameraInUse() const { return m_RemoteCameraInUse; }

  int Update() override;
  std::wstring GetLastImageFileTaken() override;

  int IncreaseGain() override;
  int DecreaseGain() override;
  int GetISOSpeed() override;
  int SetISOSpeed(int iso) override;
  int IncreaseISOSpeed() override;
  int DecreaseISOSpeed() override;
  void SetDesiredCameraName(char const *const) override {}
  // Always "Canon Rebel": the colour balance recognises a Canon camera by it.
  std::wstring GetActualCameraName() override { return L"Canon Rebel"; }
  int GetColorOrder() override { return 2; }

  virtual int SetShutterTime(float const &seconds);
  virtual float GetShutterTime();
  virtual int IncreaseShutterSpeed();
  virtual int DecreaseShutterSpeed();
  virtual int IncreaseAperature();
  virtual int DecreaseAperature();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CanonCamera();
  ~CanonCamera() override;

  // The picture file for picture number `count`.
  std::string FormTempImageName(int const &count) const;
  // Reads the picture into the output container and counts it.
  int GetImageFromFile(char const *fileName);
  // 0 while the image count can count one more picture; 149 (logged) for a
  // negative count or one at the largest int.
  int CheckImageCount() const;
  void GetFocalLengthAndRadialDistortion();
  int SetRadialLensDistortionBasedOnFocalLength();

  CanonCommunicationsEDSDK2 *m_CanonCommunications = nullptr;
  bool m_Usable = false;
  int m_RadialDistortionState = -1;
  bool m_RemoteCameraInUse = false;

private:
  kvxNoCopyMacro(CanonCamera);
};
} // namespace kvx

#endif
