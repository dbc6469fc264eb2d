// The controller of one Canon camera: it owns the camera's command thread
// (kvx::canon::Processor) and turns named action events ("TakePicture",
// "set_Tv", "download", "closing", ...) into queued commands.
// kvx::CanonCameraController adds where the next downloaded picture must end
// up and the name the camera gave it; for "download" it first queues a
// kvx::CanonSetFileNameCommand, so the name is known before the download runs.
//
// Created, started once, closed once with "closing", then deleted, all by the
// camera's communications object.
#ifndef kvxCanonCameraController_h
#define kvxCanonCameraController_h

#include "kvxCanonCommandQueue.h"
#include "kvxCanonEvents.h"

#include <mutex>
#include <string>

namespace kvx
{
namespace canon
{
class CameraController : public ActionListener
{
public:
  // How long closing waits for the command in hand.
  static constexpr int64_t CloseLimit = 15000;

  explicit CameraController(CameraModel *model);
  ~CameraController() override;
  CameraController(CameraController const &) = delete;
  CameraController &operator=(CameraController const &) = delete;

  void onAction(ActionEvent const &event) override;
  // Starts the command thread and queues the session opening.
  void start();
  // Closing's result: 0, or KVX_COMMAND_TIMEOUT when the command thread did
  // not end in time and was left to finish on its own (it then still uses the
  // model, which must be kept).
  int getCloseResult() const { return m_CloseResult; }
  bool wasAbandoned() const { return m_Abandoned; }
  CameraModel *getModel() const { return m_Model; }
  // The command thread; null once abandoned.
  Processor *getProcessor() const { return m_Processor; }

protected:
  void Close();
  // Queues the command, or destroys it once closing has begun.
  void Queue(Command *command);

  CameraModel *m_Model; // not owned
  Processor *m_Processor;
  int m_CloseResult = 0;
  bool m_Abandoned = false;
  // Set under the mutex when closing begins; no command is queued after it.
  std::mutex m_QueueMutex;
  bool m_Closed = false;
};
} // namespace canon

class CanonCameraController : public canon::CameraController
{
public:
  using canon::CameraController::CameraController;
  void onAction(canon::ActionEvent const &event) override;

  void SetFinalFileName(std::string const &name);
  std::string GetFinalFileName() const;
  void SetCameraFileName(std::string const &name);
  std::string GetCameraFileName() const;

private:
  mutable std::mutex m_NamesMutex;
  std::string m_FinalFileName;
  std::string m_CameraFileName;
};
} // namespace kvx

#endif
