// kvx::CanonCommunicationsEDSDK2 is one Canon camera as seen through the
// camera SDK. Initialize finds the camera by its index (the hardware id),
// builds its model and controller and registers the SDK's event handlers;
// Update takes one picture into a named file: it posts the changed exposure
// settings and the take-picture request to the message processor, waits (at
// most 15 s) until the picture has been downloaded and moved into place, and
// checks the picture's properties.
//
//   kvx::CanonCommunicationsEDSDK2 *c = kvx::CanonCommunicationsEDSDK2::New();
//   c->SetHardwareId(0);
//   int err = c->Initialize(1);   // the message processor must run
//   err = c->Update(fileName);
//
// The one message processor of the process is GetMessageProcessor().
#ifndef kvxCanonCommunicationsEDSDK2_h
#define kvxCanonCommunicationsEDSDK2_h

#include "kvxCanonCameraModel.h"
#include "kvxCanonCommunicationsBase.h"
#include "kvxCanonEvents.h"
#include "kvxCanonMessageProcessor.h"

#include <atomic>

namespace kvx
{
class CanonCameraController;

class CanonCommunicationsEDSDK2 : public CanonCommunicationsBase, public canon::Observer
{
public:
  kvxTypeMacro(CanonCommunicationsEDSDK2, CanonCommunicationsBase);
  kvxNewMacro(CanonCommunicationsEDSDK2);

  // How long a picture waits for the other cameras and for its download.
  static constexpr int WaitPolls = 1500;
  static constexpr int64_t WaitStep = 10;

  static CanonMessageProcessor *GetMessageProcessor() { return &m_MessageProcessor; }

  // `requested`: the number of cameras expected (0: no check).
  int Initialize(int requested);
  int Update(char const *fileName) override;
  int InitializeStateFromCamera();
  void Uninitialize();

  int GetReadyToTakePicture() const { return m_ReadyToTakePicture ? 1 : 0; }
  void SetHardwareId(int const &id) override { m_HardwareId = id; }
  int GetHardwareId() const override { return m_HardwareId; }

  canon::ActionSource &GetTakePictureSource() { return m_TakePictureSource; }
  canon::ActionSource &GetImageQualitySource() { return m_ImageQualitySource; }
  canon::ActionSource &GetApertureSource() { return m_ApertureSource; }
  canon::ActionSource &GetShutterSpeedSource() { return m_ShutterSpeedSource; }
  canon::ActionSource &GetISOSpeedSource() { return m_ISOSpeedSource; }
  canon::CameraModel *GetCameraModel() const { return m_CameraModel; }
  CanonCameraController *GetController() const { return m_Controller; }

  // Camera events, on the camera's command thread.
  void update(canon::Observable *from, canon::CameraEvent *event) override;

  // The SDK's event handlers; the context is the camera's controller.
  static camerasdk::Error PropertyEventHandler(uint32_t event, uint32_t property,
                                               uint32_t parameter, void *context);
  static camerasdk::Error ObjectEventHandler(uint32_t event, camerasdk::Ref object, void *context);
  static camerasdk::Error StateEventHandler(uint32_t event, uint32_t parameter, void *context);

protected:
  CanonCommunicationsEDSDK2();
  ~CanonCommunicationsEDSDK2() override;

  bool ReadyToGetData() const { return true; }
  int TakePicture();
  int SetPropertiesForTakingPicture();
  int SetImageQuality();
  void FillInProperty(unsigned long property);
  int FillInPropertyDesc(unsigned long property);
  canon::CameraModel *CameraModelFactory(camerasdk::Ref camera,
                                         camerasdk::DeviceInfo const &info) const;
  void SetupListener(canon::ActionListener *listener);
  void SetupObserver(canon::Observable *observable);
  // Moves the downloaded file to the final name; false when that failed.
  bool MoveDownloadIntoPlace();

private:
  static CanonMessageProcessor m_MessageProcessor;

  canon::CameraModel *m_CameraModel = nullptr;
  CanonCameraController *m_Controller = nullptr;
  camerasdk::Ref m_Camera = nullptr;
  canon::ActionSource m_TakePictureSource;
  canon::ActionSource m_ImageQualitySource;
  canon::ActionSource m_ApertureSource;
  canon::ActionSource m_ShutterSpeedSource;
  canon::ActionSource m_ISOSpeedSource;
  std::atomic<bool> m_ReadyToTakePicture{false};
  // The last download could not be moved into place.
  std::atomic<bool> m_DownloadFailed{false};
  // This object counts as one user of the SDK until it uninitialises.
  bool m_HoldsSdkUser = false;
  uint32_t m_ImageQuality = 0;
  // Values posted with the setting messages; the messages point here.
  uint32_t m_PostedISOSpeed = 0;
  uint32_t m_PostedShutterSpeed = 0;
  uint32_t m_PostedAperture = 0;

  kvxNoCopyMacro(CanonCommunicationsEDSDK2);
};
} // namespace kvx

#endif
