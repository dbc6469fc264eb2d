// The commands of the Canon camera control, each one exchange with a camera
// performed on its command thread (kvx::canon::Processor). A command reports
// its outcome as a camera event on its model: nothing on success,
// "DeviceBusy" when the camera was busy (most commands then ask for a retry),
// "error" with the SDK's code otherwise. Commands of an older camera
// (CameraModelLegacy) lock the camera's controls around their main call.
#ifndef kvxCanonCommands_h
#define kvxCanonCommands_h

#include "kvxCameraSdk.h"
#include "kvxCanonCommandQueue.h"

#include <string>

namespace kvx
{
namespace canon
{
// Where a picture that the camera calls `cameraFileName` is downloaded: the
// name's last part, as a plain name inside the temporary directory. The
// camera's text never names a folder or climbs out of it; a name that is empty
// or only dots becomes "CanonDownload.tmp".
std::string DownloadPathForCameraFile(char const *cameraFileName);

// The live-view data broadcast with "EvfDataChanged".
struct EvfDataSet
{
  camerasdk::Ref Stream;
  uint32_t Zoom;
  camerasdk::Point ZoomPosition;
  camerasdk::Point ImagePosition;
  uint32_t Histogram[1024];
};

// Shared outcome handling of the command table.
class CameraCommand : public Command
{
public:
  using Command::Command;
  // The model's observers hear "CommandTimeout" when a retried command is
  // given up.
  void commandTimedOut() override;

protected:
  // Legacy lock around `call` (status command 0 first, 1 after).
  template <class F> camerasdk::Error WithLegacyLock(F call);
  // True (finished) or false (retry) for a result, broadcasting its event.
  // `retryWhenBusy` false: a busy camera is reported and the command ends.
  bool Outcome(camerasdk::Error result, bool retryWhenBusy, bool busyInLowWord = false);
  // Any failure is "error" (busy not tested); always finished.
  bool OutcomeAnyFailure(camerasdk::Error result);
  void Broadcast(char const *kind, void *argument);
  camerasdk::Error SetU32(uint32_t property, uint32_t value);
};

// Reads of a property (0xFFFF: 0x400, 0x406, 0x405, 0x402, 0x403, 0x407 and
// 0x100 in this order) and of its allowed values; the result is the first
// failure. Shared with the session opening.
camerasdk::Error ReadProperty(CameraModel *model, uint32_t property);
camerasdk::Error ReadPropertyDesc(CameraModel *model, uint32_t property);

class OpenSessionCommand : public CameraCommand
{
public:
  using CameraCommand::CameraCommand;
  bool perform() override;
};

class CloseSessionCommand : public CameraCommand
{
public:
  using CameraCommand::CameraCommand;
  bool perform() override;
};

class TakePictureCommand : public CameraCommand
{
public:
  using CameraCommand::CameraCommand;
  bool perform() override;
};

class GetPropertyCommand : public CameraCommand
{
public:
  GetPropertyCommand(CameraModel *model, uint32_t property)
      : CameraCommand(model), m_Property(property)
  {
  }
  bool perform() override;

private:
  uint32_t m_Property;
};

class GetPropertyDescCommand : public CameraCommand
{
public:
  GetPropertyDescCommand(CameraModel *model, uint32_t property)
      : CameraCommand(model), m_Property(property)
  {
  }
  bool perform() override;

private:
  uint32_t m_Property;
};

// Sets a 32-bit value (uint32_t) or a point (camerasdk::Point).
template <class T> class SetPropertyCommand : public CameraCommand
{
public:
  SetPropertyCommand(CameraModel *model, uint32_t property, T value)
      : CameraCommand(model), m_Property(property), m_Value(value)
  {
  }
  bool perform() override;
  uint32_t getProperty() const { return m_Property; }
  T getValue() const { return m_Value; }

private:
  uint32_t m_Property;
  T m_Value;
};

class SetCapacityCommand : public CameraCommand
{
public:
  SetCapacityCommand(CameraModel *model, camerasdk::Capacity capacity)
      : CameraCommand(model), m_Capacity(capacity)
  {
  }
  bool perform() override;

private:
  camerasdk::Capacity m_Capacity;
};

// Downloads the picture of a directory item into the temporary directory under
// the camera's file name; owns the item.
class DownloadCommand : public CameraCommand
{
public:
  DownloadCommand(CameraModel *model, camerasdk::Ref item) : CameraCommand(model), m_Item(item) {}
  ~DownloadCommand() override;
  bool perform() override;

private:
  static camerasdk::Error ProgressFunc(uint32_t percent, void *context, bool *cancel);
  camerasdk::Ref m_Item;
};

// Broadcasts an event of its kind with no argument.
class NotifyCommand : public CameraCommand
{
public:
  NotifyCommand(CameraModel *model, std::string kind)
      : CameraCommand(model), m_Kind(std::move(kind))
  {
  }
  bool perform() override;

private:
  std::string m_Kind;
};

class StartEvfCommand : public CameraCommand
{
public:
  using CameraCommand::CameraCommand;
  bool perform() override;
};

class EndEvfCommand : public CameraCommand
{
public:
  using CameraCommand::CameraCommand;
  bool perform() override;
};

class DownloadEvfCommand : public CameraCommand
{
public:
  using CameraCommand::CameraCommand;
  bool perform() override;
};

class DriveLensCommand : public CameraCommand
{
public:
  DriveLensCommand(CameraModel *model, uint32_t parameter)
      : CameraCommand(model), m_Parameter(parameter)
  {
  }
  bool perform() override;

private:
  uint32_t m_Parameter;
};
} // namespace canon
} // namespace kvx

#endif
