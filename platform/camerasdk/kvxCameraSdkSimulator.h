// A camera SDK with virtual cameras, for tests and for running without a
// camera. Each virtual camera has the properties and allowed values a Canon
// camera reports, takes pictures whose bytes come from a file or a callback,
// and announces them through the object event; its event handlers run when the
// message loop calls GetEvent.
//
// Tests script it:
//   kvx::camerasdk::Simulator sim;
//   int cam = sim.AddCamera();                       // a newer camera in manual mode
//   sim.SetPictureFile(cam, "/path/picture.jpg");
//   sim.ScriptResults(cam, Simulator::Call::SendCommand, {0x81, 0x81}); // busy twice
//   sim.SetBusy(cam, true);                          // every camera call answers 0x81
//   sim.SetDeliverPictures(cam, false);              // pictures taken, never announced
//   kvx::camerasdk::SetCameraSdk(&sim);
//   ... GetCalls() lists every call in order, with its camera and result.
#ifndef kvxCameraSdkSimulator_h
#define kvxCameraSdkSimulator_h

#include "kvxCameraSdkCore.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kvx
{
namespace camerasdk
{
constexpr Error ErrPropertiesUnavailable = 0x50;
constexpr Error ErrSessionNotOpen = 0x2003;

class Simulator : public core::CameraSdkCore<int>
{
public:
  enum class Call
  {
    InitializeSdk,
    TerminateSdk,
    Release,
    GetCameraList,
    GetChildCount,
    GetChildAtIndex,
    GetDeviceInfo,
    OpenSession,
    CloseSession,
    SendCommand,
    SendStatusCommand,
    SetCapacity,
    GetPropertySize,
    GetPropertyData,
    SetPropertyData,
    GetPropertyDesc,
    GetDirectoryItemInfo,
    Download,
    DownloadComplete,
    CreateFileStream,
    CreateMemoryStream,
    SetProgressCallback,
    CreateImageRef,
    CreateEvfImageRef,
    DownloadEvfImage,
    SetPropertyEventHandler,
    SetObjectEventHandler,
    SetCameraStateEventHandler,
    GetEvent
  };

  // One call as the simulator saw it. `What` is the property, command or
  // event kind; `Value` the 32-bit value set or the command's parameter.
  struct CallRecord
  {
    Call Which;
    int Camera; // -1 when the call concerns no camera
    uint32_t What;
    int64_t Value;
    Error Result;
  };

  struct PictureRequest
  {
    int Camera;
    int Number; // 1 for the camera's first picture
    bool Raw;
  };
  // The bytes of a picture.
  using PictureSource = std::function<std::string(PictureRequest const &)>;

  struct EventSpec
  {
    uint32_t Event;
    uint32_t Property;
  };

  struct CameraSetup
  {
    std::string ProductName = "Canon EOS 400D DIGITAL";
    std::string Description = "Canon EOS 400D DIGITAL";
    std::string PortName = "usb:001,004";
    uint32_t DeviceSubType = 1; // 0: an older camera
    uint32_t AEMode = AEModeManual;
    uint32_t Tv = 0x68;
    uint32_t Av = 0x38;
    uint32_t ISOSpeed = 0x48;
    uint32_t ImageQuality = 0x00130F0F;
    uint32_t AFMode = AFModeManual;
    std::vector<uint32_t> TvValues = {0x0C, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x40, 0x48, 0x50,
                                      0x58, 0x60, 0x68, 0x70, 0x78, 0x80, 0x88, 0x90, 0x98, 0xA0};
    std::vector<uint32_t> AvValues = {0x20, 0x23, 0x25, 0x28, 0x2B, 0x2D, 0x30, 0x33, 0x35, 0x38,
                                      0x3B, 0x3D, 0x40, 0x43, 0x45, 0x48, 0x4B, 0x4D, 0x50};
    std::vector<uint32_t> ISOValues = {0x48, 0x50, 0x58, 0x60, 0x68};
    Rational FocalLength[3] = {{18, 1}, {18, 1}, {55, 1}}; // current, shortest, longest
    // Announced when a session opens, as newer cameras do: by default the
    // values of exposure mode, shutter, aperture and ISO, then the allowed
    // values of the last three.
    bool AnnounceOnSession = true;
    std::vector<EventSpec> SessionEvents = {{PropertyEventPropertyChanged, PropAEMode},
                                            {PropertyEventPropertyChanged, PropTv},
                                            {PropertyEventPropertyChanged, PropAv},
                                            {PropertyEventPropertyChanged, PropISOSpeed},
                                            {PropertyEventPropertyDescChanged, PropTv},
                                            {PropertyEventPropertyDescChanged, PropAv},
                                            {PropertyEventPropertyDescChanged, PropISOSpeed}};
    // A property set successfully is announced as changed.
    bool AnnounceChanges = true;
  };

  Simulator();
  ~Simulator() override;
  Simulator(Simulator const &) = delete;
  Simulator &operator=(Simulator const &) = delete;

  // Connects a virtual camera; its index in the camera list.
  int AddCamera();
  int AddCamera(CameraSetup const &setup);
  int GetNumberOfCameras() const;
  // The camera leaves the list, answers 0x80 from now on and sends the state
  // event 0x301.
  void Unplug(int camera);

  void SetPictureFile(int camera, std::string const &path);
  void SetPictureSource(int camera, PictureSource source);
  // False: pictures are taken but the transfer event never comes.
  void SetDeliverPictures(int camera, bool deliver);
  // The next calls of this kind on this camera (-1: calls tied to no camera)
  // answer these codes in turn; a 0 lets that call run normally.
  void ScriptResults(int camera, Call call, std::vector<Error> results);
  // While set, every call to the camera answers 0x81.
  void SetBusy(int camera, bool busy);
  // Changes a value as the camera itself would (no event).
  void SetPropertyValue(int camera, uint32_t property, uint32_t value);
  void SetAllowedValues(int camera, uint32_t property, std::vector<uint32_t> const &values);
  void SetFocalLength(int camera, Rational current, Rational shortest, Rational longest);
  uint32_t GetPropertyValue(int camera, uint32_t property) const;
  // The raw bytes of a property ("" when the camera has none).
  std::string GetPropertyBytes(int camera, uint32_t property) const;
  // Queues an event for the camera's handler and wakes the message loop.
  void PostPropertyEvent(int camera, uint32_t event, uint32_t property, uint32_t parameter = 0);
  void PostStateEvent(int camera, uint32_t event, uint32_t parameter = 0);

  std::vector<CallRecord> GetCalls() const;
  void ClearCalls();
  // Calls of this kind (camera -2: any camera).
  int CountCalls(Call call, int camera = -2) const;
  int GetPicturesTaken(int camera) const;
  // References handed out and not yet released.
  int GetLiveReferences() const;
  bool IsInitialized() const;
  int GetPendingEvents() const;
  static char const *CallName(Call call);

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

  // The simulator's own objects.
  struct Object;
  struct VirtualCamera;
  struct Property
  {
    uint32_t Type = DataTypeUInt32;
    std::string Bytes;
  };

private:
  core::EventHandlers const *HandlersOf(int const &camera) const override;
  // Registers a new object (count 1) and returns it as a reference.
  Ref Keep(std::unique_ptr<Object> object);
  VirtualCamera *CameraOf(Ref ref, Error &result);
  VirtualCamera *CameraAt(int camera) const;
  // The scripted or busy answer for a call, or 0 to run it.
  Error Scripted(int camera, Call call);
  Error Record(Call call, int camera, uint32_t what, int64_t value, Error result);
  // Sets one of a camera's handlers under the dispatch lock, unless the call
  // is scripted to fail.
  template <class H>
  Error SetHandler(Call call, Ref camera, uint32_t event, H handler, void *context);
  std::map<uint32_t, Property> const *PropertiesOf(Ref ref, int &camera) const;

  bool m_Initialized = false;
  std::vector<std::unique_ptr<VirtualCamera>> m_Cameras;
  std::map<std::pair<int, Call>, std::deque<Error>> m_Scripts;
  std::vector<CallRecord> m_Calls;
  // Properties of downloaded pictures by file identity (device, inode), so
  // that a picture moved into place still answers its focal length.
  std::map<std::pair<uint64_t, uint64_t>, std::map<uint32_t, Property>> m_PictureProperties;
};
} // namespace camerasdk
} // namespace kvx

#endif
