#include "kvxListEditor.h"

#include "kvxLanscoutForms.h"
#include "kvxLanscoutStrings.h"
#include "kvxSearchDialog.h"
#include "kvxSearchReplies.h"
#include "kvxSettingDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>
#include <QtGlobal>
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace kvx
{
namespace lanscout
{
namespace
{
constexpr int Dialog = 14082;
QPointer<ListEditor> Open;

QString Caption(int id)
{
  return LanscoutStrings::Caption(Dialog, id);
}

bool SameText(std::string const &a, std::string const &b)
{
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string Dotted(uint32_t address)
{
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = address;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

// The address column's order: an address, or an address with "/" and a
// prefix (then by mask); any other text after all of them.
struct AddressKey
{
  bool Address = false;
  uint32_t Value = 0;
  uint32_t Mask = 0;
};

AddressKey KeyOf(std::string const &text)
{
  AddressKey key;
  std::size_t slash = text.find('/');
  in_addr a{};
  if (inet_pton(AF_INET, text.substr(0, slash).c_str(), &a) != 1)
    return key;
  key.Address = true;
  key.Value = ntohl(a.s_addr);
  key.Mask = 0xFFFFFFFFu;
  if (slash != std::string::npos)
  {
    char *end = nullptr;
    long prefix = std::strtol(text.c_str() + slash + 1, &end, 10);
    if (*end != 0 || prefix < 0 || prefix > 32)
      return AddressKey{};
    key.Mask = prefix == 0 ? 0 : 0xFFFFFFFFu << (32 - prefix);
  }
  return key;
}

// -1, 0 or 1 as a is before, with or after b.
int Compare(AddressKey const &a, AddressKey const &b)
{
  if (a.Address != b.Address)
    return a.Address ? -1 : 1;
  if (a.Value != b.Value)
    return a.Value < b.Value ? -1 : 1;
  if (a.Mask != b.Mask)
    return a.Mask < b.Mask ? -1 : 1;
  return 0;
}

int CompareBytes(std::string const &a, std::string const &b)
{
  int c = std::strcmp(a.c_str(), b.c_str());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

std::string ListEditor::AddressText(ListEntry const &e)
{
  if (SameText(e.LanType, "ip"))
    return e.IPAddress;
  if (SameText(e.LanType, "network"))
  {
    uint32_t first = 0;
    int last = 0;
    if (!ProjectorLists::NetworkHosts(e.Network, first, last))
      return e.Network;
    return Dotted(first) + "-" + std::to_string(last);
  }
  return e.Network;
}

ListEditor::ListEditor(int list, QWidget *owner) : QDialog(owner), m_List(list)
{
  setFont(LanscoutForms::DialogFont());
  setWindowTitle(list == ProjectorLists::GroupList ? LanscoutStrings::Text(11520) : Caption(0));
  m_Rows = new QTreeWidget(this);
  m_Rows->setRootIsDecorated(false);
  m_Rows->setSelectionMode(QAbstractItemView::SingleSelection);
  m_Rows->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_Rows->setHeaderLabels(
      {LanscoutStrings::Text(11500), LanscoutStrings::Text(11502), LanscoutStrings::Text(11504)});
  m_Rows->setColumnWidth(0, 130);
  m_Rows->setColumnWidth(1, 130);
  m_Rows->setColumnWidth(2, 250);
  m_Rows->header()->setSectionsClickable(true);
  m_Rows->setSortingEnabled(false);
  m_AddButton = new QPushButton(Caption(15335), this);
  m_EditButton = new QPushButton(Caption(15336), this);
  m_DeleteButton = new QPushButton(Caption(15337), this);
  m_SearchButton = new QPushButton(Caption(15338), this);
  m_OkButton = new QPushButton(Caption(15339), this);
  m_OkButton->setDefault(true);
  m_CancelButton = new QPushButton(Caption(2), this);

  auto *side = new QVBoxLayout;
  for (QPushButton *b : {m_AddButton, m_EditButton, m_DeleteButton, m_SearchButton})
    side->addWidget(b);
  side->addStretch();
  auto *top = new QHBoxLayout;
  top->addWidget(m_Rows);
  top->addLayout(side);
  auto *line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  auto *bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(m_OkButton);
  bottom->addWidget(m_CancelButton);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(line);
  layout->addLayout(bottom);
  resize(620, 260);

  m_Working = ProjectorLists::MakeWorkingCopy(ProjectorLists::ListPath(list));
  if (m_Working.empty())
    qWarning("Lanscout3: the working copy of %s could not be made",
             ProjectorLists::ListPath(list).c_str());
  m_EditButton->setEnabled(false);
  m_DeleteButton->setEnabled(false);
  m_SearchButton->setVisible(list != ProjectorLists::GroupList);
  Load();

  connect(m_Rows, &QTreeWidget::itemSelectionChanged, this, [this] { Selected(); });
  connect(m_Rows->header(), &QHeaderView::sectionClicked, this, [this](int c) { SortBy(c); });
  connect(m_AddButton, &QPushButton::clicked, this, [this] { Add(); });
  connect(m_EditButton, &QPushButton::clicked, this, [this] { Edit(); });
  connect(m_DeleteButton, &QPushButton::clicked, this, [this] { Delete(); });
  connect(m_SearchButton, &QPushButton::clicked, this, [this] { Search(); });
  connect(m_OkButton, &QPushButton::clicked, this, [this] { Ok(); });
  connect(m_CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  Open = this;
}

ListEditor::~ListEditor()
{
  if (!m_Working.empty())
    unlink(m_Working.c_str());
}

void ListEditor::Load()
{
  m_Entries =
      m_Working.empty() ? std::vector<ListEntry>{} : ProjectorLists::LoadEntries(m_Working, m_List);
  m_Order.resize(m_Entries.size());
  for (std::size_t i = 0; i < m_Order.size(); ++i)
    m_Order[i] = static_cast<int>(i);
  if (m_SortColumn >= 0 && m_Directions[static_cast<std::size_t>(m_SortColumn)] != 0)
  {
    int column = m_SortColumn;
    bool descending = m_Directions[static_cast<std::size_t>(column)] == 2;
    auto compare = [&](int a, int b)
    {
      ListEntry const &x = m_Entries[static_cast<std::size_t>(a)];
      ListEntry const &y = m_Entries[static_cast<std::size_t>(b)];
      int c = column == 1   ? Compare(KeyOf(AddressText(x)), KeyOf(AddressText(y)))
              : column == 0 ? CompareBytes(x.SettingName, y.SettingName)
                            : CompareBytes(x.Comment, y.Comment);
      return descending ? c > 0 : c < 0;
    };
    std::stable_sort(m_Order.begin(), m_Order.end(), compare);
  }
  m_Rows->clear();
  for (int index : m_Order)
  {
    ListEntry const &e = m_Entries[static_cast<std::size_t>(index)];
    auto *item = new QTreeWidgetItem(m_Rows);
    item->setText(0, QString::fromStdString(e.SettingName));
    item->setText(1, QString::fromStdString(AddressText(e)));
    item->setText(2, QString::fromStdString(e.Comment));
  }
  Selected();
}

void ListEditor::Selected()
{
  bool row = Current() != nullptr;
  m_EditButton->setEnabled(row);
  m_DeleteButton->setEnabled(row);
}

ListEntry const *ListEditor::Current() const
{
  QList<QTreeWidgetItem *> chosen = m_Rows->selectedItems();
  if (chosen.isEmpty())
    return nullptr;
  int row = m_Rows->indexOfTopLevelItem(chosen.front());
  if (row < 0 || row >= static_cast<int>(m_Order.size()))
    return nullptr;
  return &m_Entries[static_cast<std::size_t>(m_Order[static_cast<std::size_t>(row)])];
}

ListEntry const *ListEditor::Same(ListEntry const &entry, int except) const
{
  for (ListEntry const &e : m_Entries)
  {
    if (e.Number == except || !SameText(e.LanType, entry.LanType))
      continue;
    bool same = false;
    if (SameText(entry.LanType, "ip"))
      same = e.IPAddress == entry.IPAddress;
    else if (SameText(entry.LanType, "network"))
      same = e.Network == entry.Network;
    else
      same = e.Network == entry.Network && e.IPAddress == entry.IPAddress;
    if (same)
      return &e;
  }
  return nullptr;
}

void ListEditor::Add()
{
  if (!Opened())
    return;
  SettingDialog dialog(m_List, nullptr, this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  ListEntry entry = dialog.Entry();
  if (ListEntry const *same = Same(entry, -1))
  {
    if (!LanscoutForms::Ask(11536, 11534))
      return;
    entry.Number = same->Number;
    ProjectorLists::UpdateEntry(m_Working, entry);
  }
  else if (ProjectorLists::AddEntry(m_Working, entry) < 0)
    LanscoutForms::Message(11510, 11538);
  Load();
}

void ListEditor::Edit()
{
  ListEntry const *current = Current();
  if (!current)
    return;
  ListEntry old = *current;
  SettingDialog dialog(m_List, &old, this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  ListEntry entry = dialog.Entry();
  entry.Number = old.Number;
  bool unchanged = SameText(entry.LanType, old.LanType) && entry.IPAddress == old.IPAddress &&
                   entry.Network == old.Network;
  ListEntry const *same = unchanged ? nullptr : Same(entry, old.Number);
  if (same)
  {
    if (!LanscoutForms::Ask(11536, 11534))
      return;
    entry.Number = same->Number;
    ProjectorLists::UpdateEntry(m_Working, entry);
    ProjectorLists::DeleteEntry(m_Working, old.Number);
  }
  else
    ProjectorLists::UpdateEntry(m_Working, entry);
  Load();
}

void ListEditor::Delete()
{
  ListEntry const *current = Current();
  if (!current)
    return;
  if (!LanscoutForms::Ask(11532, 11530))
  {
    m_Rows->setFocus();
    return;
  }
  ProjectorLists::DeleteEntry(m_Working, current->Number);
  Load();
}

void ListEditor::Search()
{
  if (!Opened() || m_List == ProjectorLists::GroupList)
    return;
  SearchDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  std::vector<uint8_t> const &result = dialog.Result();
  int32_t count = 0;
  std::memcpy(&count, result.data() + 152, 4);
  for (int32_t i = 0; i < count && i < 100; ++i)
  {
    uint8_t const *projector = result.data() + 156 + 128 * i;
    ListEntry entry;
    entry.DeviceType = "LAN";
    entry.LanType = "IP";
    entry.IPAddress = SearchReplies::Text(projector, 32, 16);
    entry.Comment = SearchReplies::Text(projector, 0, 32);
    if (Same(entry, -1))
    {
      LanscoutForms::Message(11510, 11554);
      continue;
    }
    entry.Number = ProjectorLists::AddEntry(m_Working, entry);
    if (entry.Number < 0)
    {
      LanscoutForms::Message(11510, 11538);
      break;
    }
    m_Entries.push_back(entry); // seen by the next one's check
  }
  Load();
}

void ListEditor::SortBy(int column)
{
  if (column < 0 || column > 2)
    return;
  int &direction = m_Directions[static_cast<std::size_t>(column)];
  direction = direction == 1 ? 2 : 1;
  m_SortColumn = column;
  Load();
}

void ListEditor::Ok()
{
  if (Opened() && ProjectorLists::CopyBack(m_Working, ProjectorLists::ListPath(m_List)))
  {
    m_Result = 0;
    accept();
    return;
  }
  qWarning("Lanscout3: the edited list %s could not be saved",
           ProjectorLists::ListPath(m_List).c_str());
  LanscoutForms::Message(11558, 11556);
  m_Result = -1;
  reject();
}

int ListEditor::Run(QWidget *owner, int list)
{
  // The owner may go while the editor runs, and takes the editor with it.
  QPointer<ListEditor> editor = new ListEditor(list, owner);
  int result = -1;
  if (editor->Opened())
  {
    editor->exec();
    if (editor)
      result = editor->Result();
  }
  delete editor.data();
  return result;
}

int ListEditor::CloseOpen()
{
  if (Open.isNull() || !Open->isVisible())
    return 0;
  // The dialogs it opened first: they run inside its Add, Edit or Search.
  for (QDialog *child : Open->findChildren<QDialog *>())
    if (child->isVisible())
      child->reject();
  Open->reject();
  return 1;
}
} // namespace lanscout
} // namespace kvx
