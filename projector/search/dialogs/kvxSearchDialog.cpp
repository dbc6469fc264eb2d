#include "kvxSearchDialog.h"

#include "kvxAddressInput.h"
#include "kvxLanscout.h"
#include "kvxLanscoutForms.h"
#include "kvxLanscoutStrings.h"
#include "kvxProjectorLists.h"
#include "kvxProjectorRows.h"
#include "kvxSelectionObject.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <arpa/inet.h>
#include <cstring>
#include <mutex>

namespace kvx
{
namespace lanscout
{
namespace
{
constexpr int Dialog = 14734;
// The one open search dialog the search callback posts to.
std::mutex CurrentMutex;
QPointer<SearchDialog> Current;

QString Caption(int id)
{
  return LanscoutStrings::Caption(Dialog, id);
}

uint32_t Parse(std::string const &text)
{
  in_addr a{};
  return inet_pton(AF_INET, text.c_str(), &a) == 1 ? a.s_addr : 0;
}

int Posted(int what, int, void *record)
{
  if (what != LANSCOUT_WHAT_RESULT || record == nullptr)
    return 0;
  auto const *bytes = static_cast<uint8_t const *>(record);
  std::vector<uint8_t> copy(bytes, bytes + LANSCOUT_RESULT_SIZE);
  std::lock_guard<std::mutex> lock(CurrentMutex);
  if (Current.isNull())
    return 0;
  SearchDialog *target = Current.data();
  QMetaObject::invokeMethod(
      target, [target, copy] { target->TakeResult(copy); }, Qt::QueuedConnection);
  return 0;
}
} // namespace

SearchDialog::SearchDialog(QWidget *owner) : QDialog(owner)
{
  setFont(LanscoutForms::DialogFont());
  setWindowTitle(Caption(0));
  m_Options = SelectionObject::ActiveOptions();
  m_Adapters = new QComboBox(this);
  m_Rows = new QTreeWidget(this);
  SetUpProjectorColumns(m_Rows, 130);
  m_InputButton = new QPushButton(Caption(15331), this);
  m_UpdateButton = new QPushButton(Caption(15332), this);
  m_OkButton = new QPushButton(Caption(1), this);
  m_OkButton->setDefault(true);
  m_CancelButton = new QPushButton(Caption(2), this);

  auto *side = new QVBoxLayout;
  side->addWidget(m_InputButton);
  side->addWidget(m_UpdateButton);
  side->addStretch();
  m_NothingFound = NothingFoundLabel(this, m_Rows, m_Adapters,
                                     [this] { return m_Search && m_Search->Running(); });
  auto *list = new QVBoxLayout;
  list->addWidget(m_Rows);
  list->addWidget(m_NothingFound);
  auto *middle = new QHBoxLayout;
  middle->addLayout(list);
  middle->addLayout(side);
  auto *bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(m_OkButton);
  bottom->addWidget(m_CancelButton);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Caption(LanscoutStrings::LabelNote), this));
  layout->addWidget(m_Adapters);
  layout->addLayout(middle);
  layout->addLayout(bottom);
  resize(480, 320);

  {
    std::lock_guard<std::mutex> lock(CurrentMutex);
    Current = this;
  }
  m_HasAdapter = SelectionObject::ActiveAdapter(m_Adapter);
  FillAdapters();
  if (m_Adapters->currentIndex() < 0)
    m_HasAdapter = false;
  m_OkButton->setEnabled(false);
  CreateSearch();
  Search(LANSCOUT_KIND_BROADCAST, 3, 0, 0);

  connect(m_Adapters, &QComboBox::currentIndexChanged, this, [this](int i) { ChooseAdapter(i); });
  connect(m_Rows, &QTreeWidget::itemChanged, this, [this] { Checked(); });
  connect(m_Rows, &QTreeWidget::itemSelectionChanged, this,
          [this]
          {
            for (int i = 0; i < m_Rows->topLevelItemCount(); ++i)
              if (QTreeWidgetItem *item = m_Rows->topLevelItem(i);
                  item->isSelected() && !(item->flags() & Qt::ItemIsSelectable))
              {
                QSignalBlocker quiet(m_Rows);
                item->setSelected(false);
              }
          });
  connect(m_InputButton, &QPushButton::clicked, this, [this] { InputAddress(); });
  connect(m_UpdateButton, &QPushButton::clicked, this, [this] { Update(); });
  connect(m_OkButton, &QPushButton::clicked, this, [this] { Ok(); });
  connect(m_CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

SearchDialog::~SearchDialog()
{
  {
    std::lock_guard<std::mutex> lock(CurrentMutex);
    if (Current == this)
      Current = nullptr;
  }
  m_Search.reset();
}

void SearchDialog::FillAdapters()
{
  QSignalBlocker quiet(m_Adapters);
  m_Adapters->clear();
  int chosen = -1;
  for (AdapterRecord const &a : AdapterList::List())
  {
    m_Adapters->addItem(QString::fromStdString(AdapterList::Description(a.data())),
                        QString::fromStdString(AdapterList::Address(a.data())));
    if (m_HasAdapter && AdapterList::Address(a.data()) == AdapterList::Address(m_Adapter.data()))
      chosen = m_Adapters->count() - 1;
  }
  m_Adapters->setCurrentIndex(chosen);
}

void SearchDialog::CreateSearch()
{
  m_Search.reset();
  if (!m_HasAdapter)
    return;
  LanscoutSettings settings{};
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = Parse(AdapterList::Address(m_Adapter.data()));
  std::memcpy(settings.LocalAddress, &local, 16);
  settings.Mask = Parse(AdapterList::Mask(m_Adapter.data()));
  settings.InitialTargets = 1024;
  m_Search = ProjectorSearch::Create(settings);
}

// kind 2 searches the adapter's subnet; address and end are then unused.
void SearchDialog::Search(int kind, int repeats, uint32_t address, uint32_t end)
{
  if (!m_Search)
    return;
  if (kind == LANSCOUT_KIND_BROADCAST)
    address =
        Parse(AdapterList::Address(m_Adapter.data())) | ~Parse(AdapterList::Mask(m_Adapter.data()));
  ProjectorSearchTarget target{};
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(SelectionObject::Port()));
  a.sin_addr.s_addr = address;
  std::memcpy(target.SocketAddress, &a, 16);
  std::memcpy(target.SocketAddress + 8, &end, 4);
  ProjectorSearchJob job{};
  job.AcceptExtended = (m_Options & 0x200) != 0 ? 0 : 1;
  job.Kind = kind;
  job.TargetCount = 1;
  job.Targets = &target;
  job.WaitMilliseconds = SelectionObject::Timeout() * 500;
  job.Repeats = repeats;
  job.Callback = Posted;
  m_Search->Stop();
  m_Search->Start(job);
}

void SearchDialog::TakeResult(std::vector<uint8_t> const &record)
{
  int taken = m_Entries.TakeResult(record.data());
  if (taken == 0)
  {
    ProjectorEntry const &e = m_Entries.Entries().back();
    int check = e[104] == 0 ? 3 : 0;
    for (auto const &[address, state] : m_Remembered)
      if (check == 0 && address == SelectionEntries::AddressOf(e) && state == 1)
        check = 1;
    m_Checks.push_back(check);
  }
  if (taken >= 0)
    Redraw();
}

void SearchDialog::Redraw()
{
  QSignalBlocker quiet(m_Rows);
  m_Rows->clear();
  auto const &entries = m_Entries.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i)
  {
    if (entries[i][104] == 0)
      m_Checks[i] = 3;
    else if (m_Checks[i] == 3)
      m_Checks[i] = 0;
    FillProjectorRow(new QTreeWidgetItem(m_Rows), entries[i], m_Checks[i],
                     ProjectorStatusText(entries[i], m_Options));
  }
  FitProjectorColumns(m_Rows);
  Checked();
}

void SearchDialog::Checked()
{
  bool any = false;
  for (int i = 0; i < m_Rows->topLevelItemCount() && i < static_cast<int>(m_Checks.size()); ++i)
  {
    QTreeWidgetItem *item = m_Rows->topLevelItem(i);
    if (item->flags() & Qt::ItemIsUserCheckable)
      m_Checks[static_cast<std::size_t>(i)] = item->checkState(0) == Qt::Checked ? 1 : 0;
    any = any || m_Checks[static_cast<std::size_t>(i)] == 1;
  }
  m_OkButton->setEnabled(any);
}

void SearchDialog::Ok()
{
  std::vector<int> chosen;
  for (std::size_t i = 0; i < m_Checks.size(); ++i)
    if (m_Checks[i] == 1)
      chosen.push_back(static_cast<int>(i));
  if (chosen.empty())
    return;
  m_Result = m_Entries.Result(chosen, "", "");
  m_Search.reset();
  accept();
}

void SearchDialog::InputAddress()
{
  uint32_t start = 0, end = 0;
  AddressInput::Run(this, ProjectorLists::UserList, &start, &end);
  if (start == 0)
    return;
  if (end == 0)
    Search(LANSCOUT_KIND_SINGLE, 9, start, 0);
  else
    Search(LANSCOUT_KIND_RANGE, 3, start, end);
}

void SearchDialog::Update()
{
  m_Remembered.clear();
  for (std::size_t i = 0; i < m_Checks.size(); ++i)
    m_Remembered.emplace_back(SelectionEntries::AddressOf(m_Entries.Entries()[i]), m_Checks[i]);
  FillAdapters();
  m_Entries.Clear();
  m_Checks.clear();
  Redraw();
  Search(LANSCOUT_KIND_BROADCAST, 3, 0, 0);
}

void SearchDialog::ChooseAdapter(int index)
{
  if (index < 0)
    return;
  std::string description = m_Adapters->itemText(index).toStdString();
  std::string address = m_Adapters->itemData(index).toString().toStdString();
  for (AdapterRecord const &a : AdapterList::List())
    if (AdapterList::Address(a.data()) == address &&
        AdapterList::Description(a.data()) == description)
    {
      m_Adapter = a;
      m_HasAdapter = true;
      CreateSearch();
      FillAdapters();
      m_Entries.Clear();
      m_Checks.clear();
      Redraw();
      Search(LANSCOUT_KIND_BROADCAST, 3, 0, 0);
      return;
    }
}
} // namespace lanscout
} // namespace kvx
