#include "kvxSelectionObject.h"

#include "kvxAddressInput.h"
#include "kvxLanscoutForms.h"
#include "kvxListEditor.h"
#include "kvxProjectorLists.h"
#include "kvxRegistry.h"
#include "kvxSearchReplies.h"
#include "kvxSelectionDialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace kvx
{
namespace lanscout
{
namespace
{
std::atomic<int> SearchPort{5320};
std::atomic<int> SearchTimeout{1};
// The one selection of the process the search callbacks post to.
std::mutex CurrentMutex;
QPointer<SelectionObject> Current;

template <int Tag> int SearchCallback(int what, int status, void *record)
{
  (void)status;
  if (what == LANSCOUT_WHAT_RESULT)
    SelectionObject::Post(Tag, what, static_cast<uint8_t const *>(record));
  return 0;
}

constexpr ProjectorSearchCallback Callbacks[4] = {SearchCallback<0>, SearchCallback<1>,
                                                  SearchCallback<2>, SearchCallback<3>};

uint32_t Parse(std::string const &text)
{
  in_addr a{};
  return inet_pton(AF_INET, text.c_str(), &a) == 1 ? a.s_addr : 0;
}

ProjectorSearchTarget Target(uint32_t address, uint32_t end = 0)
{
  ProjectorSearchTarget t{};
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(SearchPort.load()));
  a.sin_addr.s_addr = address;
  std::memcpy(t.SocketAddress, &a, 16);
  std::memcpy(t.SocketAddress + 8, &end, 4);
  return t;
}

bool OnGuiThread()
{
  return QCoreApplication::instance() == nullptr ||
         QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

int SelectionObject::Port()
{
  return SearchPort;
}

void SelectionObject::SetPort(int port)
{
  SearchPort = port;
}

int SelectionObject::Timeout()
{
  return SearchTimeout;
}

void SelectionObject::SetTimeout(int units)
{
  SearchTimeout = units;
}

SelectionObject::SelectionObject(uint32_t options, uint8_t const *adapter)
    : options_(options), entries_(options)
{
  if (adapter)
  {
    std::memcpy(adapter_.data(), adapter, adapter_.size());
    hasAdapter_ = true;
  }
}

SelectionObject::~SelectionObject()
{
  StopSearches();
  for (auto &s : searches_)
    s.reset();
  delete dialog_.data();
}

SelectionDialog *SelectionObject::Dialog() const
{
  return dialog_.data();
}

uint32_t SelectionObject::ActiveOptions()
{
  std::lock_guard<std::mutex> lock(CurrentMutex);
  return Current.isNull() ? 0 : Current->options_;
}

bool SelectionObject::ActiveAdapter(AdapterRecord &adapter)
{
  std::lock_guard<std::mutex> lock(CurrentMutex);
  if (Current.isNull() || !Current->hasAdapter_)
    return false;
  adapter = Current->adapter_;
  return true;
}

void SelectionObject::SetCheck(std::size_t index, int state)
{
  if (index < checks_.size() && checks_[index] != 3)
    checks_[index] = state;
}

void SelectionObject::SetShown(bool shown)
{
  visible_ = shown;
  if (!dialog_)
    return;
  dialog_->setVisible(shown);
  // The operator's keys go to the dialog, not to a window the caller shows
  // in the same turn (the front end's hidden host form): it is activated
  // once that is done.
  if (shown)
    QMetaObject::invokeMethod(
        dialog_.data(),
        [dialog = dialog_]
        {
          if (dialog && dialog->isVisible())
          {
            dialog->raise();
            dialog->activateWindow();
          }
        },
        Qt::QueuedConnection);
}

void SelectionObject::SetOwner(QWidget *owner)
{
  owner_ = owner;
}

int SelectionObject::Start(ConnectSelectCallback callback)
{
  // A second start waits a moment for the first to be over, as callers
  // expect; a selection is started once in its life, so it then gives 0.
  for (int wait = 0; started_ && wait < 5; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (started_)
    return 0;
  started_ = true;
  callback_ = callback;
  {
    std::lock_guard<std::mutex> lock(CurrentMutex);
    Current = this;
  }
  entries_.Clear();
  checks_.clear();
  if (LanscoutForms::WidgetsAvailable())
  {
    dialog_ = new SelectionDialog(this, options_, owner_.data());
    if (QScreen *screen = QGuiApplication::primaryScreen())
      dialog_->move(screen->availableGeometry().center() - dialog_->rect().center());
  }
  SetShown(true);
  CreateSearches();
  StartSearches();
  return 1;
}

int SelectionObject::Restart(int answer)
{
  QMetaObject::invokeMethod(
      this,
      [this, answer]
      {
        if (!busy_)
          return;
        busy_ = false;
        int pending = pending_;
        pending_ = 0;
        if (answer == 1)
          Carry(pending);
      },
      Qt::QueuedConnection);
  return 1;
}

int SelectionObject::Close()
{
  QMetaObject::invokeMethod(
      this,
      [this]
      {
        if (!busy_)
          SetShown(false);
      },
      Qt::QueuedConnection);
  return 1;
}

int SelectionObject::Open()
{
  QMetaObject::invokeMethod(
      this,
      [this]
      {
        if (!busy_)
          SetShown(true);
      },
      Qt::QueuedConnection);
  return 1;
}

void SelectionObject::SetLastList(uint8_t const *list)
{
  lastList_ = SelectionEntries::LastList(list);
}

void SelectionObject::Destroy()
{
  if (!OnGuiThread())
  {
    QMetaObject::invokeMethod(
        this, [this] { Destroy(); }, Qt::QueuedConnection);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(CurrentMutex);
    if (Current == this)
      Current = nullptr;
  }
  // The searches' workers are joined here; results they posted are dropped
  // with the object. An address dialog or list editor it opened ends as
  // cancelled.
  for (auto &s : searches_)
    s.reset();
  AddressInput::CloseOpen();
  ListEditor::CloseOpen();
  if (dialog_)
  {
    dialog_->hide();
    dialog_->deleteLater();
  }
  deleteLater();
}

void SelectionObject::Post(int tag, int what, uint8_t const *record)
{
  (void)tag;
  (void)what;
  std::vector<uint8_t> copy(record, record + LANSCOUT_RESULT_SIZE);
  std::lock_guard<std::mutex> lock(CurrentMutex);
  if (Current.isNull())
    return;
  SelectionObject *target = Current.data();
  QMetaObject::invokeMethod(
      target, [target, copy] { target->TakeResult(copy); }, Qt::QueuedConnection);
}

void SelectionObject::TakeResult(std::vector<uint8_t> const &record)
{
  int taken = entries_.TakeResult(record.data());
  if (taken == 1)
  {
    // An update may make an entry selectable or not.
    for (std::size_t i = 0; i < checks_.size(); ++i)
      if (entries_.Entries()[i][104] == 0)
        checks_[i] = 3;
      else if (checks_[i] == 3 &&
               (options_ & (SelectionEntries::OptionSingle | SelectionEntries::OptionCompact)) == 0)
        checks_[i] = 0;
    if (dialog_)
      dialog_->Redraw();
  }
  if (taken != 0)
    return;
  ProjectorEntry const &e = entries_.Entries().back();
  int check = 3;
  if ((options_ & (SelectionEntries::OptionSingle | SelectionEntries::OptionCompact)) == 0 &&
      e[104] != 0)
  {
    std::string address = SelectionEntries::AddressOf(e);
    check = 0;
    bool known = false;
    for (auto const &[a, state] : remembered_)
      if (a == address && state != 3)
      {
        check = state;
        known = true;
      }
    if (!known && (options_ & 0x100) != 0)
    {
      std::vector<uint8_t> last = ProjectorLists::ReadLastRecords(100);
      for (std::size_t i = 0; i + 128 <= last.size(); i += 128)
        if (SearchReplies::Text(last.data() + i, 32, 16) == address)
          check = 1;
    }
    for (std::string const &a : lastList_)
      if (!known && a == address)
        check = 1;
  }
  checks_.push_back(check);
  if (dialog_)
    dialog_->Added();
}

void SelectionObject::Raise(int event, void *data, bool busy)
{
  if (busy)
  {
    busy_ = true;
    pending_ = event;
  }
  if (callback_)
    callback_(event, 0, data, 0, 0);
}

void SelectionObject::Connect(std::vector<int> const &chosen, std::string const &userName,
                              std::string const &password)
{
  if (busy_)
    return;
  StopSearches();
  std::vector<int> picked;
  if ((options_ & (SelectionEntries::OptionSingle | SelectionEntries::OptionCompact)) != 0)
    picked = chosen;
  else
    for (std::size_t i = 0; i < checks_.size(); ++i)
      if (checks_[i] == 1)
        picked.push_back(static_cast<int>(i));
  std::vector<uint8_t> result = entries_.Result(picked, userName, password);
  int32_t count = 0;
  std::memcpy(&count, result.data() + 152, 4);
  if (count < 1)
    return;
  if ((options_ & 0x100) != 0)
  {
    std::vector<uint8_t> records(result.begin() + 156,
                                 result.begin() + 156 + 128 * static_cast<std::ptrdiff_t>(count));
    ProjectorLists::WriteLastChosen(records, count);
  }
  Raise(EventConnect, result.data(), true);
}

void SelectionObject::Exit()
{
  if (!busy_)
    Raise(EventExit, nullptr, true);
}

void SelectionObject::Help()
{
  if (!busy_)
    Raise(EventHelp, nullptr, true);
}

void SelectionObject::Update()
{
  if (!busy_)
    Raise(EventUpdate, nullptr, true);
}

void SelectionObject::InputAddress()
{
  if (!busy_)
    Raise(EventInputAddress, nullptr, true);
}

void SelectionObject::EditList()
{
  if (!busy_)
    Raise(EventEditList, nullptr, true);
}

void SelectionObject::ChooseAdapter(AdapterRecord const &adapter)
{
  if (busy_)
    return;
  chosenAdapter_ = adapter;
  AdapterRecord copy = adapter;
  Raise(EventAdapter, copy.data(), true);
}

void SelectionObject::CloseByFrame()
{
  if (!busy_)
    Raise(EventFrameClose, nullptr, false);
}

void SelectionObject::Carry(int pending)
{
  switch (pending)
  {
  case EventUpdate:
    remembered_.clear();
    for (std::size_t i = 0; i < checks_.size(); ++i)
      remembered_.emplace_back(SelectionEntries::AddressOf(entries_.Entries()[i]), checks_[i]);
    Refresh();
    break;
  case EventExit:
    SetShown(false);
    break;
  case EventInputAddress:
  {
    if (!LanscoutForms::WidgetsAvailable())
      break;
    // The dialog runs its own loop, in which the caller may destroy us.
    QPointer<SelectionObject> self(this);
    uint32_t start = 0, end = 0;
    AddressInput::Run(nullptr, ProjectorLists::UserList, &start, &end);
    if (!self || start == 0)
      break;
    if (end == 0)
      Search(1, LANSCOUT_KIND_SINGLE, 9, {Target(start)});
    else
      Search(1, LANSCOUT_KIND_RANGE, 3, {Target(start, end)});
    break;
  }
  case EventEditList:
  {
    if (!LanscoutForms::WidgetsAvailable())
      break;
    QPointer<SelectionObject> self(this);
    int saved = ListEditor::Run(nullptr, ProjectorLists::UserList);
    if (self && saved == 0)
      QMetaObject::invokeMethod(
          this, [this] { Update(); }, Qt::QueuedConnection);
    break;
  }
  case EventAdapter:
    adapter_ = chosenAdapter_;
    hasAdapter_ = true;
    for (auto &s : searches_)
      s.reset();
    CreateSearches();
    Refresh();
    break;
  default:
    break;
  }
}

void SelectionObject::Refresh()
{
  entries_.Clear();
  checks_.clear();
  if (dialog_)
    dialog_->Clear();
  StartSearches();
}

void SelectionObject::CreateSearches()
{
  if (!hasAdapter_)
    return;
  LanscoutSettings settings{};
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = Parse(AdapterList::Address(adapter_.data()));
  std::memcpy(settings.LocalAddress, &local, 16);
  settings.Mask = Parse(AdapterList::Mask(adapter_.data()));
  settings.InitialTargets = 1024;
  uint32_t option = 0;
  platform::Registry::ReadDword(platform::Hive::CurrentUser, "Software\\VYRLANSCOUT", "SRCH_OPTION",
                                option);
  for (int i = 0; i < 4; ++i)
  {
    settings.Option = i == 0 ? 0 : option;
    searches_[i] = ProjectorSearch::Create(settings);
  }
}

void SelectionObject::StopSearches()
{
  for (auto &s : searches_)
    if (s)
      s->Stop();
}

void SelectionObject::StartSearches()
{
  auto run =
      [this](int index, int kind, int repeats, std::vector<ProjectorSearchTarget> const &targets)
  { Search(index, kind, repeats, targets); };
  if ((options_ & 0x100) != 0)
  {
    int count = ProjectorLists::ReadLastCount();
    if (count >= 1 && count <= 20)
    {
      std::vector<uint8_t> last = ProjectorLists::ReadLastRecords(20);
      std::vector<ProjectorSearchTarget> targets;
      for (std::size_t i = 0; i + 128 <= last.size(); i += 128)
        targets.push_back(Target(Parse(SearchReplies::Text(last.data() + i, 32, 16))));
      run(0, LANSCOUT_KIND_SINGLE, 9, targets);
    }
  }
  uint32_t address = Parse(AdapterList::Address(adapter_.data()));
  uint32_t mask = Parse(AdapterList::Mask(adapter_.data()));
  run(1, LANSCOUT_KIND_BROADCAST, 3, {Target(address | ~mask)});
  uint32_t values[100], ends[100];
  int n = ProjectorLists::GetList(values, ends, 1, ProjectorLists::UserList);
  std::vector<ProjectorSearchTarget> singles;
  for (int i = 0; i < n; ++i)
    singles.push_back(Target(values[i]));
  run(2, LANSCOUT_KIND_SINGLE, 9, singles);
  n = ProjectorLists::GetList(values, ends, 3, ProjectorLists::UserList);
  std::vector<ProjectorSearchTarget> ranges;
  for (int i = 0; i < n; ++i)
    ranges.push_back(Target(values[i], ends[i]));
  run(3, LANSCOUT_KIND_RANGE, 3, ranges);
}
void SelectionObject::Search(int index, int kind, int repeats,
                             std::vector<ProjectorSearchTarget> const &targets)
{
  // Addresses 0 and 255.255.255.255 are never searched.
  std::vector<ProjectorSearchTarget> kept;
  for (ProjectorSearchTarget const &t : targets)
  {
    uint32_t a = 0;
    std::memcpy(&a, t.SocketAddress + 4, 4);
    if (a != 0 && a != 0xFFFFFFFFu)
      kept.push_back(t);
  }
  if (!searches_[index] || kept.empty())
    return;
  ProjectorSearchJob job{};
  job.AcceptExtended = (options_ & 0x200) != 0 ? 0 : 1;
  job.Kind = kind;
  job.TargetCount = static_cast<int32_t>(kept.size() > 256 ? 256 : kept.size());
  job.Targets = kept.data();
  job.WaitMilliseconds = SearchTimeout * 500;
  job.Repeats = repeats;
  job.Callback = Callbacks[index];
  searches_[index]->Stop();
  searches_[index]->Start(job);
}
} // namespace lanscout
} // namespace kvx
