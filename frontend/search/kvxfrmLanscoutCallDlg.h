// The hidden host form of the projector search: shown modally over the main
// window while the search library's selection runs. It binds the library,
// creates, feeds and starts the selection, and answers its events on the
// GUI thread. The library's callback only copies an event into the form's
// queue and arms the 1 ms timer there; the timer handles the events one a
// tick, in order, none dropped. An event that arrives when no host form is
// open is logged and dropped, and is not answered.
//
//   kvx::frontend::frmLanscoutCallDlg host(&mainWindow);
//   host.exec();
//   if (kvx::frontend::Search().Connected) ... the rows hold the choice ...
#ifndef kvxfrmLanscoutCallDlg_h
#define kvxfrmLanscoutCallDlg_h

#include <QDialog>

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class QTimer;

namespace kvx
{
namespace frontend
{
class frmLanscoutCallDlg : public QDialog
{
public:
  explicit frmLanscoutCallDlg(QWidget *owner = nullptr);
  ~frmLanscoutCallDlg() override;

  void Form_Load();
  void tmrCallBackProc_Timer();
  void tmrErrorClose_Timer();

  // The front end's callback, as the library calls it (any thread).
  static int CallBack(int event, int value, void *data, intptr_t wParam, intptr_t lParam);

  QTimer *tmrCallBackProc() const { return m_tmrCallBackProc; }
  QTimer *tmrErrorClose() const { return m_tmrErrorClose; }
  // Events waiting for the timer.
  size_t Waiting() const;

protected:
  void showEvent(QShowEvent *event) override;
  void done(int result) override;
  // Esc or a close of the window ends the search as the selection's Exit
  // does, so that a selection without a window of its own cannot hold the
  // program.
  void reject() override;

private:
  struct StoredEvent
  {
    int Event = 0;
    int Value = 0;
    std::vector<uint8_t> Data;
  };
  void Take(StoredEvent event);
  void Arm();
  void Handle(StoredEvent const &event);
  void Finish();
  void Leave();

  bool m_Loaded = false;
  QWidget *m_Owner = nullptr;
  QTimer *m_tmrCallBackProc = nullptr;
  QTimer *m_tmrErrorClose = nullptr;
  mutable std::mutex m_Mutex;
  std::deque<StoredEvent> m_Events;
};
} // namespace frontend
} // namespace kvx

#endif
