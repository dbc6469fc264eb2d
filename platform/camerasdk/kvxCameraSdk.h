// Stands in for the Canon camera SDK: the calls the Canon camera control makes
// (SDK start and stop, camera list, sessions, commands, properties and their
// allowed values, downloads, streams, live view and the three event handlers)
// with the codes, property numbers and events they rely on. No Windows types.
//
// One implementation serves the process at a time (kvx::camerasdk::GetCameraSdk);
// the simulator (kvxCameraSdkSimulator.h) is the default, and tests install and
// script their own with SetCameraSdk.
//
// Events: on Windows the SDK runs its handlers through the message loop of the
// thread that started it. Here that thread's loop calls GetEvent(), which runs
// the pending handlers on the calling thread; the SDK calls the waker given
// with SetEventWaker (from any thread) whenever handlers are pending.
// Setting a handler (null removes it) waits until no handler is running on
// another thread, so that its context may be destroyed afterwards.
#ifndef kvxCameraSdk_h
#define kvxCameraSdk_h

#include <cstdint>
#include <functional>

namespace kvx
{
namespace camerasdk
{
// Every call answers a 32-bit code, 0 for success.
using Error = uint32_t;

constexpr Error ErrOk = 0x00;
constexpr Error ErrInternal = 0x02;
constexpr Error ErrNotSupported = 0x07;
constexpr Error ErrNotInitialized = 0x0D;
constexpr Error ErrFileIo = 0x20;
constexpr Error ErrFileNotFound = 0x22;
constexpr Error ErrInvalidParameter = 0x60;
constexpr Error ErrInvalidHandle = 0x61;
constexpr Error ErrDeviceNotFound = 0x80;
constexpr Error ErrDeviceBusy = 0x81;
constexpr Error ErrStreamIo = 0xA0;
constexpr Error ErrEvfImageNotReady = 0xA102;

// Property numbers.
constexpr uint32_t PropProductName = 0x0002;
constexpr uint32_t PropSaveTo = 0x000B;
constexpr uint32_t PropImageQuality = 0x0100;
constexpr uint32_t PropAEMode = 0x0400;
constexpr uint32_t PropDriveMode = 0x0401;
constexpr uint32_t PropISOSpeed = 0x0402;
constexpr uint32_t PropMeteringMode = 0x0403;
constexpr uint32_t PropAFMode = 0x0404;
constexpr uint32_t PropAv = 0x0405;
constexpr uint32_t PropTv = 0x0406;
constexpr uint32_t PropExposureCompensation = 0x0407;
constexpr uint32_t PropFocalLength = 0x0409;
constexpr uint32_t PropEvfOutputDevice = 0x0500;
constexpr uint32_t PropEvfMode = 0x0501;
constexpr uint32_t PropEvfDepthOfFieldPreview = 0x0504;
constexpr uint32_t PropEvfZoom = 0x0507;
constexpr uint32_t PropEvfZoomPosition = 0x0508;
constexpr uint32_t PropEvfHistogram = 0x050A;
constexpr uint32_t PropEvfImagePosition = 0x050B;
constexpr uint32_t PropUnknown = 0xFFFF;

// Values the control code relies on.
constexpr uint32_t SaveToHost = 2;
constexpr uint32_t AEModeManual = 3;
constexpr uint32_t AFModeManual = 3;
constexpr uint32_t EvfOutputDevicePC = 2;

// Data types answered by GetPropertySize.
constexpr uint32_t DataTypeString = 2;
constexpr uint32_t DataTypeUInt32 = 9;
constexpr uint32_t DataTypeRational = 20;
constexpr uint32_t DataTypePoint = 21;
constexpr uint32_t DataTypeUInt32Array = 36;
constexpr uint32_t DataTypeRationalArray = 37;

// Commands (SendCommand) and status commands (SendStatusCommand).
constexpr uint32_t CommandTakePicture = 0x000;
constexpr uint32_t CommandDriveLensEvf = 0x103;
constexpr uint32_t StatusUILock = 0;
constexpr uint32_t StatusUIUnlock = 1;

// Event handler kinds and events.
constexpr uint32_t PropertyEventAll = 0x100;
constexpr uint32_t PropertyEventPropertyChanged = 0x101;
constexpr uint32_t PropertyEventPropertyDescChanged = 0x102;
constexpr uint32_t ObjectEventAll = 0x200;
constexpr uint32_t ObjectEventDirItemRequestTransfer = 0x208;
constexpr uint32_t StateEventAll = 0x300;
constexpr uint32_t StateEventShutDown = 0x301;

// File streams.
constexpr uint32_t FileCreateAlways = 1;
constexpr uint32_t FileOpenExisting = 2;
constexpr uint32_t AccessRead = 0;
constexpr uint32_t AccessReadWrite = 2;

// Progress callbacks.
constexpr uint32_t ProgressPeriodically = 2;

// Everything the SDK hands out (camera lists, cameras, directory items,
// streams, images, live-view images). Callers only pass references back and
// give them up with Release.
class Reference
{
public:
  virtual ~Reference() = default;
};
using Ref = Reference *;

struct DeviceInfo
{
  char PortName[256];
  char Description[256];
  uint32_t DeviceSubType; // 0 for older cameras
  uint32_t Reserved;
};

struct Capacity
{
  int32_t NumberOfFreeClusters;
  int32_t BytesPerSector;
  int32_t Reset;
};

struct PropertyDesc
{
  int32_t Form;
  int32_t Access;
  int32_t NumElements; // at most 128
  int32_t PropDesc[128];
};

struct DirectoryItemInfo
{
  uint64_t Size;
  int32_t IsFolder;
  uint32_t GroupId;
  uint32_t Option;
  char FileName[256];
  uint32_t Format;
};

struct Point
{
  int32_t x;
  int32_t y;
};

struct Rational
{
  int32_t Numerator;
  uint32_t Denominator;
};

using PropertyEventHandler = Error (*)(uint32_t event, uint32_t property, uint32_t parameter,
                                       void *context);
using ObjectEventHandler = Error (*)(uint32_t event, Ref object, void *context);
using StateEventHandler = Error (*)(uint32_t event, uint32_t parameter, void *context);
using ProgressCallback = Error (*)(uint32_t percent, void *context, bool *cancel);

class CameraSdk
{
public:
  virtual ~CameraSdk() = default;

  virtual Error InitializeSdk() = 0;
  virtual Error TerminateSdk() = 0;
  virtual Error Release(Ref ref) = 0;

  virtual Error GetCameraList(Ref *list) = 0;
  virtual Error GetChildCount(Ref list, uint32_t *count) = 0;
  virtual Error GetChildAtIndex(Ref list, int32_t index, Ref *child) = 0;
  virtual Error GetDeviceInfo(Ref camera, DeviceInfo *info) = 0;

  virtual Error OpenSession(Ref camera) = 0;
  virtual Error CloseSession(Ref camera) = 0;
  virtual Error SendCommand(Ref camera, uint32_t command, int32_t parameter) = 0;
  virtual Error SendStatusCommand(Ref camera, uint32_t command, int32_t parameter) = 0;
  virtual Error SetCapacity(Ref camera, Capacity capacity) = 0;

  virtual Error GetPropertySize(Ref object, uint32_t property, int32_t parameter,
                                uint32_t *dataType, uint32_t *size) = 0;
  virtual Error GetPropertyData(Ref object, uint32_t property, int32_t parameter, uint32_t size,
                                void *data) = 0;
  virtual Error SetPropertyData(Ref object, uint32_t property, int32_t parameter, uint32_t size,
                                void const *data) = 0;
  virtual Error GetPropertyDesc(Ref camera, uint32_t property, PropertyDesc *desc) = 0;

  virtual Error GetDirectoryItemInfo(Ref item, DirectoryItemInfo *info) = 0;
  virtual Error Download(Ref item, uint64_t size, Ref stream) = 0;
  virtual Error DownloadComplete(Ref item) = 0;

  virtual Error CreateFileStream(char const *path, uint32_t disposition, uint32_t access,
                                 Ref *stream) = 0;
  virtual Error CreateMemoryStream(uint64_t size, Ref *stream) = 0;
  virtual Error SetProgressCallback(Ref stream, ProgressCallback callback, uint32_t option,
                                    void *context) = 0;
  virtual Error CreateImageRef(Ref stream, Ref *image) = 0;
  virtual Error CreateEvfImageRef(Ref stream, Ref *evfImage) = 0;
  virtual Error DownloadEvfImage(Ref camera, Ref evfImage) = 0;

  virtual Error SetPropertyEventHandler(Ref camera, uint32_t event, PropertyEventHandler handler,
                                        void *context) = 0;
  virtual Error SetObjectEventHandler(Ref camera, uint32_t event, ObjectEventHandler handler,
                                      void *context) = 0;
  virtual Error SetCameraStateEventHandler(Ref camera, uint32_t event, StateEventHandler handler,
                                           void *context) = 0;

  // The message loop's share: runs the pending event handlers on this thread.
  virtual Error GetEvent() = 0;
  // Called (from any thread) whenever handlers are pending. Empty: nobody.
  virtual void SetEventWaker(std::function<void()> waker) = 0;
};

// The implementation that serves the process (the simulator until another is
// installed).
CameraSdk &GetCameraSdk();
// Installs `sdk` (not owned; must outlive its use); null returns to the default.
void SetCameraSdk(CameraSdk *sdk);
} // namespace camerasdk
} // namespace kvx

#endif
