#include "kvxCanonCameraController.h"

#include "kvxCanonCameraModel.h"
#include "kvxCanonCommands.h"
#include "kvxCanonSetFileNameCommand.h"
#include "kvxErrorCode.h"
#include "kvxSetGet.h"

#include <map>

namespace kvx
{
namespace canon
{
using namespace camerasdk;

namespace
{
// The property that each setting action sets.
std::map<std::string, uint32_t> const SettingActions = {
    {"set_AEMode", PropAEMode},
    {"set_Av", PropAv},
    {"set_Tv", PropTv},
    {"set_ISOSpeed", PropISOSpeed},
    {"set_MeteringMode", PropMeteringMode},
    {"set_ExposureCompensation", PropExposureCompensation},
    {"set_ImageQuality", PropImageQuality}};

std::map<std::string, uint32_t> const LensActions = {
    {"focus_Near3", 3},     {"focus_Near2", 2},     {"focus_Near1", 1},
    {"focus_Far3", 0x8003}, {"focus_Far2", 0x8002}, {"focus_Far1", 0x8001}};

// Zoom-position moves of the focus frame, in live-view pixels.
struct Move
{
  int32_t dx;
  int32_t dy;
};
std::map<std::string, Move> const FocusMoves = {{"focus_Up", {0, -128}},
                                                {"focus_Down", {0, 128}},
                                                {"focus_Left", {-128, 0}},
                                                {"focus_Right", {128, 0}}};
} // namespace

CameraController::CameraController(CameraModel *model) : m_Model(model), m_Processor(new Processor)
{
}

CameraController::~CameraController()
{
  if (!m_Closed && m_Processor && m_Processor->isStarted())
  {
    Close();
  }
  delete m_Processor;
}

void CameraController::Queue(Command *command)
{
  std::lock_guard<std::mutex> lock(m_QueueMutex);
  if (m_Closed || !m_Processor)
  {
    delete command;
    return;
  }
  m_Processor->enqueue(command);
}

void CameraController::start()
{
  if (m_Processor && m_Processor->start())
  {
    m_Processor->enqueue(new OpenSessionCommand(m_Model));
  }
}

void CameraController::Close()
{
  {
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    if (m_Closed)
    {
      return;
    }
    m_Closed = true;
  }
  if (!m_Processor)
  {
    return;
  }
  m_CloseResult = m_Processor->close(new CloseSessionCommand(m_Model), CloseLimit);
  if (m_CloseResult == KVX_COMMAND_TIMEOUT)
  {
    // The thread now owns its processor and deletes it when it ends.
    m_Processor = nullptr;
    m_Abandoned = true;
  }
}

void CameraController::onAction(ActionEvent const &event)
{
  std::string const name = event.commandName();
  void *const argument = event.argument();
  Command *command = nullptr;

  if (name == "closing")
  {
    Close();
    return;
  }
  if (name == "opensession")
  {
    command = new OpenSessionCommand(m_Model);
  }
  else if (name == "TakePicture")
  {
    command = new TakePictureCommand(m_Model);
  }
  else if (name == "shutDown")
  {
    command = new NotifyCommand(m_Model, "shutDown");
  }
  else if (name == "startEVF")
  {
    command = new StartEvfCommand(m_Model);
  }
  else if (name == "endEVF")
  {
    command = new EndEvfCommand(m_Model);
  }
  else if (name == "downloadEVF")
  {
    command = new DownloadEvfCommand(m_Model);
  }
  else if (name == "zoom_Fit" || name == "zoom_Zoom")
  {
    command = new SetPropertyCommand<uint32_t>(m_Model, PropEvfZoom, name == "zoom_Fit" ? 1u : 5u);
  }
  else if (auto lens = LensActions.find(name); lens != LensActions.end())
  {
    command = new DriveLensCommand(m_Model, lens->second);
  }
  else if (auto move = FocusMoves.find(name); move != FocusMoves.end())
  {
    Point p = m_Model->getEvfZoomPosition();
    p.x += move->second.dx;
    p.y += move->second.dy;
    command = new SetPropertyCommand<Point>(m_Model, PropEvfZoomPosition, p);
  }
  else if (name == "download" || name == "set_Capacity" || name == "get_Property" ||
           name == "get_PropertyDesc" || SettingActions.count(name))
  {
    // These carry their value; an action without one queues nothing.
    if (!argument)
    {
      kvxErrorMacro(<< "Camera action " << name << " came without its value.");
      return;
    }
    if (name == "download")
    {
      command = new DownloadCommand(m_Model, static_cast<Ref>(argument));
    }
    else if (name == "set_Capacity")
    {
      command = new SetCapacityCommand(m_Model, *static_cast<Capacity const *>(argument));
    }
    else if (name == "get_Property")
    {
      command = new GetPropertyCommand(m_Model, *static_cast<uint32_t const *>(argument));
    }
    else if (name == "get_PropertyDesc")
    {
      command = new GetPropertyDescCommand(m_Model, *static_cast<uint32_t const *>(argument));
    }
    else
    {
      command = new SetPropertyCommand<uint32_t>(m_Model, SettingActions.at(name),
                                                 *static_cast<uint32_t const *>(argument));
    }
  }
  if (command)
  {
    Queue(command);
  }
}
} // namespace canon

void CanonCameraController::onAction(canon::ActionEvent const &event)
{
  if (event.commandName() == "download" && event.argument())
  {
    Queue(
        new CanonSetFileNameCommand(m_Model, static_cast<camerasdk::Ref>(event.argument()), this));
  }
  canon::CameraController::onAction(event);
}

void CanonCameraController::SetFinalFileName(std::string const &name)
{
  std::lock_guard<std::mutex> lock(m_NamesMutex);
  m_FinalFileName = name;
}

std::string CanonCameraController::GetFinalFileName() const
{
  std::lock_guard<std::mutex> lock(m_NamesMutex);
  return m_FinalFileName;
}

void CanonCameraController::SetCameraFileName(std::string const &name)
{
  std::lock_guard<std::mutex> lock(m_NamesMutex);
  m_CameraFileName = name;
}

std::string CanonCameraController::GetCameraFileName() const
{
  std::lock_guard<std::mutex> lock(m_NamesMutex);
  return m_CameraFileName;
}
} // namespace kvx
