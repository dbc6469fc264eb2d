// The camera SDK over libgphoto2, for real cameras on USB (Canon EOS cameras
// through gphoto2's PTP driver). It answers the calls of kvxCameraSdk.h with
// the SDK's codes: properties are gphoto2 configuration widgets whose texts
// are translated to and from the SDK's codes (kvxCameraSdkGphoto2Values.h),
// pictures are taken with gphoto2's capture and announced through the object
// event 0x208, and a picture's focal lengths and focus mode are read from the
// downloaded file (kvxCameraSdkGphoto2Picture.h).
//
//   kvx::camerasdk::Gphoto2Sdk sdk;
//   kvx::camerasdk::SetCameraSdk(&sdk);   // or let ChosenCameraSdk() pick it
//
// One gphoto2 session is kept open per camera (per USB port) from the first
// look at the camera until TerminateSdk or CloseSession, because opening one
// costs about a second. A background poll reads the cameras' own events
// (new files, changed settings, a camera gone from the bus: state event
// 0x301). Looking for cameras on USB is bounded (SetDetectionTimeout).
//
// Tests and users without USB cameras name the cameras instead:
//   sdk.SetCameras({{"Directory Browse", "disk:/path/to/folder"}});
// and announce a file the camera holds as if it had just taken it:
//   sdk.AnnounceCameraFile(camera, "/", "IMG_0001.JPG");
#ifndef kvxCameraSdkGphoto2_h
#define kvxCameraSdkGphoto2_h

#include "kvxCameraSdkCore.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kvx
{
namespace camerasdk
{
// Codes of the SDK that only this implementation answers.
constexpr Error ErrPortInUse = 0xC1;
constexpr Error ErrCommunication = 0xC5;
constexpr Error ErrDeviceMemoryFull = 0x84;
constexpr Error ErrTakePictureAutoFocus = 0x8D01;
constexpr Error ErrTakePictureNoCard = 0x8D06;
constexpr Error ErrMemoryAllocation = 0x03;
constexpr Error ErrCancelled = 0x28;
constexpr Error ErrSessionClosed = 0x2003; // the simulator's ErrSessionNotOpen

// One camera as gphoto2 has it open (defined in the .cpp).
struct Gphoto2Device;

class Gphoto2Sdk : public core::CameraSdkCore<std::shared_ptr<Gphoto2Device>>
{
public:
  struct CameraName
  {
    std::string Model; // as gphoto2 names it: "Canon EOS 400D (PTP mode)"
    std::string Port;  // "usb:001,004", "disk:/path"
  };

  Gphoto2Sdk();
  ~Gphoto2Sdk() override;
  Gphoto2Sdk(Gphoto2Sdk const &) = delete;
  Gphoto2Sdk &operator=(Gphoto2Sdk const &) = delete;

  // Cameras to list instead of those found on USB; empty: look on USB.
  void SetCameras(std::vector<CameraName> cameras);
  // The longest look for cameras on USB, in milliseconds (default 10000).
  void SetDetectionTimeout(int64_t ms);
  // The cameras gphoto2 finds on USB within the time limit (none when the
  // look did not finish, with an error line). Safe without InitializeSdk.
  static std::vector<CameraName> DetectCameras(int64_t timeoutMs);

  // Queues the object event 0x208 for a file on the camera, as for a picture
  // the camera announced itself.
  Error AnnounceCameraFile(Ref camera, char const *folder, char const *name);
  // True while the camera is open in gphoto2 (for tests of the one session).
  bool IsCameraOpen(Ref camera) const;

  Error InitializeSdk() override;
  Error TerminateSdk() override;
  Error Release(Ref ref) override;
  Error GetCameraList(Ref *list) override;
  Error GetChildCount(Ref list, uint32_t *count) override;
  Error GetChildAtIndex(Ref list, int32_t index, Ref *child) override;
  Error GetDeviceInfo(Ref camera, DeviceInfo *info) override;
  Error OpenSession(Ref camera) override;
  Error CloseSession(Ref camera) override;
  Error SendCommand(Ref camera, uint32_t command, int32_t parameter) override;
  Error SendStatusCommand(Ref camera, uint32_t command, int32_t parameter) override;
  Error SetCapacity(Ref camera, Capacity capacity) override;
  Error GetPropertySize(Ref object, uint32_t property, int32_t parameter, uint32_t *dataType,
                        uint32_t *size) override;
  Error GetPropertyData(Ref object, uint32_t property, int32_t parameter, uint32_t size,
                        void *data) override;
  Error SetPropertyData(Ref object, uint32_t property, int32_t parameter, uint32_t size,
                        void const *data) override;
  Error GetPropertyDesc(Ref camera, uint32_t property, PropertyDesc *desc) override;
  Error GetDirectoryItemInfo(Ref item, DirectoryItemInfo *info) override;
  Error Download(Ref item, uint64_t size, Ref stream) override;
  Error DownloadComplete(Ref item) override;
  Error CreateFileStream(char const *path, uint32_t disposition, uint32_t access,
                         Ref *stream) override;
  Error CreateMemoryStream(uint64_t size, Ref *stream) override;
  Error SetProgressCallback(Ref stream, ProgressCallback callback, uint32_t option,
                            void *context) override;
  Error CreateImageRef(Ref stream, Ref *image) override;
  Error CreateEvfImageRef(Ref stream, Ref *evfImage) override;
  Error DownloadEvfImage(Ref camera, Ref evfImage) override;
  Error SetPropertyEventHandler(Ref camera, uint32_t event, PropertyEventHandler handler,
                                void *context) override;
  Error SetObjectEventHandler(Ref camera, uint32_t event, ObjectEventHandler handler,
                              void *context) override;
  Error SetCameraStateEventHandler(Ref camera, uint32_t event, StateEventHandler handler,
                                   void *context) override;

  // The implementation's own objects (defined in the .cpp).
  struct Object;
  using Device = Gphoto2Device;
  struct Lists;

private:
  core::EventHandlers const *HandlersOf(std::shared_ptr<Device> const &camera) const override;
  std::shared_ptr<Device> DeviceOf(Ref camera) const;
  // Sets one of a camera's handlers under the dispatch lock.
  template <class H> Error SetHandler(Ref camera, uint32_t event, H handler, void *context);
  // Opens the device in gphoto2 when it is not open (its mutex held).
  Error OpenDevice(Device &device);
  void CloseDevice(Device &device);
  // A failed gphoto2 call on an open device as an SDK code; a camera gone
  // from the bus is marked unplugged and its state event queued.
  Error Fail(std::shared_ptr<Device> const &device, int result, char const *what);
  Ref NewItem(std::shared_ptr<Device> const &device, std::string const &folder,
              std::string const &name, bool deleteAfterDownload);
  void Poll();
  void PollDevice(std::shared_ptr<Device> const &device);
  std::shared_ptr<Lists> GetLists();

  bool m_Initialized = false;
  std::vector<CameraName> m_Named;
  int64_t m_DetectionTimeout = 10000;
  std::map<std::string, std::shared_ptr<Device>> m_Devices; // by port
  std::shared_ptr<Lists> m_Lists;

  std::thread m_Poller;
  std::condition_variable m_PollerWake;
  bool m_StopPoller = false;
};
} // namespace camerasdk
} // namespace kvx

#endif
