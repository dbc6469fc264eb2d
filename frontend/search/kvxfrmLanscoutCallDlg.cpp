#include "kvxfrmLanscoutCallDlg.h"

#include "kvxFormServices.h"
#include "kvxLanscoutBinding.h"
#include "kvxSearchDll.h"
#include "kvxSettingsRecord.h"
#include "kvxStandLib.h"
#include "kvxStartUp.h"
#include "kvxStringLibrary.h"
#include "kvxVMKmsg.h"

#include <QPalette>
#include <QTimer>

#include <iostream>
#include <stdexcept>

namespace kvx
{
namespace frontend
{
namespace
{
// The open host form the callback hands events to; null when none is.
std::mutex g_FormMutex;
frmLanscoutCallDlg *g_Form = nullptr;

// A failure of creation, hand-over or start, with the text to show (empty:
// string 291's box).
struct SearchFailure : std::runtime_error
{
  using std::runtime_error::runtime_error;
};

void Fail(std::string const &text = {})
{
  throw SearchFailure(text);
}
} // namespace

frmLanscoutCallDlg::frmLanscoutCallDlg(QWidget *owner) : QDialog(owner), m_Owner(owner)
{
  setObjectName("frmLanscoutCallDlg");
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  resize(1, 1);
  m_tmrCallBackProc = new QTimer(this);
  m_tmrCallBackProc->setObjectName("tmrCallBackProc");
  m_tmrCallBackProc->setSingleShot(true);
  m_tmrCallBackProc->setInterval(1);
  m_tmrErrorClose = new QTimer(this);
  m_tmrErrorClose->setObjectName("tmrErrorClose");
  m_tmrErrorClose->setSingleShot(true);
  m_tmrErrorClose->setInterval(0);
  connect(m_tmrCallBackProc, &QTimer::timeout, this, [this] { tmrCallBackProc_Timer(); });
  connect(m_tmrErrorClose, &QTimer::timeout, this, [this] { tmrErrorClose_Timer(); });
}

frmLanscoutCallDlg::~frmLanscoutCallDlg()
{
  Leave();
}

void frmLanscoutCallDlg::showEvent(QShowEvent *event)
{
  QDialog::showEvent(event);
  if (!m_Loaded)
  {
    m_Loaded = true;
    Form_Load();
  }
}

void frmLanscoutCallDlg::Form_Load()
{
  SearchValues &search = Search();
  search.Connected = false;
  {
    std::lock_guard<std::mutex> lock(g_FormMutex);
    g_Form = this;
  }
  try
  {
    std::optional<std::vector<uint8_t>> const adapter = FirstAdapterRecord();
    std::string why;
    if (!Lanscout3::Bind(why))
    {
      std::cerr << "Tandemtrim: " << why << "\n";
      Fail(why);
    }
    LanscoutFunctions const &f = Lanscout3::Functions();
    search.Handle = f.Create(SearchCreateOptions, static_cast<QWidget *>(this),
                             SearchLanguageCode(), adapter ? adapter->data() : nullptr);
    if (search.Handle == nullptr)
    {
      Fail();
    }
    f.SetApplication(search.Handle, SearchApplicationValue);
    BuildProjectorsInUse();
    f.SetLastPJ(search.Handle, search.InUse.data());
    if (f.Start(search.Handle, &frmLanscoutCallDlg::CallBack) == 0)
    {
      Fail();
    }
  }
  catch (SearchFailure const &failure)
  {
    std::string const text = failure.what();
    ShowMessage(text.empty() ? LoadResString(291) : text, forms::MessageBoxes::IconExclamation);
    m_tmrErrorClose->setInterval(1);
    m_tmrErrorClose->start();
  }
  CenterFormOnMonitor(*this, m_Owner);
}

void frmLanscoutCallDlg::tmrErrorClose_Timer()
{
  m_tmrErrorClose->stop();
  Finish();
}

int frmLanscoutCallDlg::CallBack(int event, int value, void *data, intptr_t, intptr_t)
{
  StoredEvent stored{event, value, CopyEventData(event, data)};
  std::lock_guard<std::mutex> lock(g_FormMutex);
  if (g_Form == nullptr)
  {
    std::cerr << "Tandemtrim: search event " << event << " arrived with no search open; dropped\n";
    return 0;
  }
  g_Form->Take(std::move(stored));
  return 0;
}

void frmLanscoutCallDlg::Take(StoredEvent event)
{
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.push_back(std::move(event));
  }
  // The timer belongs to the GUI thread: it is armed there.
  QMetaObject::invokeMethod(
      this, [this] { Arm(); }, Qt::QueuedConnection);
}

void frmLanscoutCallDlg::Arm()
{
  if (!m_tmrCallBackProc->isActive() && Waiting() > 0)
  {
    m_tmrCallBackProc->start();
  }
}

size_t frmLanscoutCallDlg::Waiting() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Events.size();
}

void frmLanscoutCallDlg::tmrCallBackProc_Timer()
{
  m_tmrCallBackProc->stop();
  StoredEvent event;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Events.empty())
    {
      return;
    }
    event = std::move(m_Events.front());
    m_Events.pop_front();
    if (!m_Events.empty())
    {
      m_tmrCallBackProc->start();
    }
  }
  if (event.Event == SearchEventConnect && event.Value == 0)
  {
    Search().Connected = true;
  }
  if (event.Value == 0)
  {
    Handle(event);
  }
}

void frmLanscoutCallDlg::Handle(StoredEvent const &event)
{
  LanscoutFunctions const &f = Lanscout3::Functions();
  void *const handle = Search().Handle;
  switch (event.Event)
  {
  case SearchEventConnect:
    FillRowsFromResult(event.Data);
    Settings().ConnectionKind = 1;
    Finish();
    break;
  case SearchEventExit:
  case SearchEventFrameClose:
    Finish();
    break;
  case SearchEventHelp:
    if (f.Restart)
    {
      f.Restart(handle, 0);
    }
    FormServices::Shell().Open(ProgramFolderPath(LoadResString(290)));
    break;
  case 2004:
  case 2005:
  case 2006:
  case 2007:
  case 2008:
  case 2009:
    if (f.Restart)
    {
      f.Restart(handle, 1);
    }
    break;
  default:
    break;
  }
}

// Destroys the selection and closes the form.
void frmLanscoutCallDlg::Finish()
{
  LanscoutFunctions const &f = Lanscout3::Functions();
  if (Search().Handle != nullptr && f.Destroy)
  {
    f.Destroy(Search().Handle);
  }
  Search().Handle = nullptr;
  done(Search().Connected ? Accepted : Rejected);
}

void frmLanscoutCallDlg::reject()
{
  Finish();
}

void frmLanscoutCallDlg::done(int result)
{
  Leave();
  QDialog::done(result);
}

// No further events reach this form; those still waiting are dropped.
void frmLanscoutCallDlg::Leave()
{
  {
    std::lock_guard<std::mutex> lock(g_FormMutex);
    if (g_Form == this)
    {
      g_Form = nullptr;
    }
  }
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (StoredEvent const &event : m_Events)
  {
    std::cerr << "Tandemtrim: search event " << event.Event
              << " arrived after the search closed; dropped\n";
  }
  m_Events.clear();
  m_tmrCallBackProc->stop();
}
} // namespace frontend
} // namespace kvx
