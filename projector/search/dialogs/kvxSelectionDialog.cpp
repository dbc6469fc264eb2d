#include "kvxSelectionDialog.h"

#include "kvxAdapterList.h"
#include "kvxLanscoutForms.h"
#include "kvxLanscoutStrings.h"
#include "kvxProjectorRows.h"
#include "kvxSelectionObject.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace kvx
{
namespace lanscout
{
namespace
{
constexpr uint32_t OptionBack = 0x2;
constexpr uint32_t OptionNoUser = 0x10;
constexpr uint32_t OptionFixedAdapter = 0x20 | 0x40;
constexpr uint32_t OptionClose = 0x800;
constexpr uint32_t OptionLower = 0x2000;
constexpr int MaxUserBytes = 64;
constexpr int MaxPassword = 16;

// The logged-on user's name, at most 64 characters.
QString LoggedOnUser()
{
  QString name;
  if (passwd const *user = getpwuid(getuid()); user && user->pw_name)
    name = QString::fromLocal8Bit(user->pw_name);
  return name.left(MaxUserBytes);
}
} // namespace

SelectionDialog::SelectionDialog(SelectionObject *selection, uint32_t options, QWidget *owner)
    : QDialog(owner), m_Selection(selection), m_Options(options),
      m_Variant((options & SelectionEntries::OptionCompact) != 0 ? 19182
                : (options & OptionLower) != 0                   ? 19184
                                                                 : 13010)
{
  auto caption = [this](int id)
  {
    QString text = LanscoutStrings::Caption(m_Variant, id);
    return text.isEmpty() ? LanscoutStrings::Caption(13010, id) : text;
  };
  bool compact = m_Variant == 19182;
  bool lower = m_Variant == 19184;
  setObjectName("SelectionDialog");
  setFont(LanscoutForms::DialogFont());
  setWindowTitle(caption(0));
  setModal(false);

  m_Adapters = new QComboBox(this);
  m_Rows = new QTreeWidget(this);
  SetUpProjectorColumns(m_Rows, 90);
  m_Connect = new QPushButton(caption(compact ? 15348 : 15040), this);
  m_Connect->setDefault(true);
  m_Update = new QPushButton(caption(15020), this);
  m_InputAddress = new QPushButton(caption(15000), this);
  m_EditList = new QPushButton(caption(15308), this);
  m_Help = new QPushButton(caption(15030), this);
  m_Exit = new QPushButton(caption(15180), this);
  m_Detail = new QPushButton(caption(15021), this);
  m_ProjectorGroup = new QGroupBox(caption(LanscoutStrings::GroupProjectors), this);
  m_UserGroup = new QGroupBox(this);
  m_UserName = new QLineEdit(this);
  m_Password = new QLineEdit(this);
  m_Password->setEchoMode(QLineEdit::Password);
  m_PasswordNote = new QLabel(caption(15306), this);
  m_GroupNameNote = new QLabel(caption(15307), this);

  auto *projectorSide = new QVBoxLayout;
  if (!lower)
  {
    projectorSide->addWidget(m_Connect);
    projectorSide->addWidget(m_Update);
  }
  projectorSide->addWidget(m_InputAddress);
  projectorSide->addWidget(m_EditList);
  projectorSide->addStretch();
  m_NothingFound = NothingFoundLabel(m_ProjectorGroup, m_Rows, m_Adapters,
                                     [this] { return m_Selection->Searching(); });
  auto *projectorGrid = new QGridLayout(m_ProjectorGroup);
  projectorGrid->addWidget(m_Adapters, 0, 0);
  projectorGrid->addWidget(m_Rows, 1, 0);
  projectorGrid->addWidget(m_NothingFound, 2, 0);
  projectorGrid->addLayout(projectorSide, 1, 1, 2, 1);

  auto *userGrid = new QGridLayout(m_UserGroup);
  userGrid->addWidget(new QLabel(caption(15345), m_UserGroup), 0, 0);
  userGrid->addWidget(m_UserName, 0, 1);
  userGrid->addWidget(new QLabel(caption(15346), m_UserGroup), 1, 0);
  userGrid->addWidget(m_Password, 1, 1);
  userGrid->addWidget(m_PasswordNote, 2, 0, 1, 2);
  userGrid->addWidget(m_GroupNameNote, 2, 0, 1, 2);

  auto *bottom = new QHBoxLayout;
  bottom->addWidget(m_Help);
  bottom->addWidget(m_Detail);
  bottom->addStretch();
  if (lower)
  {
    bottom->addWidget(m_Connect);
    bottom->addWidget(m_Update);
  }
  bottom->addWidget(m_Exit);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(m_ProjectorGroup);
  layout->addWidget(m_UserGroup);
  layout->addLayout(bottom);

  // The controls each variant has.
  m_UserGroup->setVisible(!compact && (m_Options & OptionNoUser) == 0);
  m_Help->setVisible(m_Variant == 13010);
  m_EditList->setVisible(m_Variant == 13010);
  m_InputAddress->setVisible(!lower);
  m_Detail->setVisible(lower);
  if (!compact && (m_Options & OptionNoUser) == 0)
  {
    m_UserName->setMaxLength(MaxUserBytes);
    m_UserName->setText(LoggedOnUser());
    m_Password->setMaxLength(MaxPassword);
  }
  m_UserName->installEventFilter(this);
  FillAdapters();
  m_Adapters->setEnabled((m_Options & OptionFixedAdapter) == 0);
  m_Connect->setEnabled(compact);
  m_GroupNameNote->setVisible(false);
  m_PasswordNote->setVisible(true);
  if ((m_Options & OptionBack) != 0)
    m_Exit->setText(LanscoutStrings::Text(11430));
  if ((m_Options & OptionClose) != 0)
    m_Exit->setText(LanscoutStrings::Text(11432));
  adjustSize();

  connect(m_Rows, &QTreeWidget::itemChanged, this, [this] { RowsChanged(); });
  connect(m_Rows, &QTreeWidget::itemSelectionChanged, this, [this] { RowsChanged(); });
  connect(m_Adapters, &QComboBox::currentIndexChanged, this, [this](int i) { AdapterChosen(i); });
  connect(m_Connect, &QPushButton::clicked, this, [this] { Connect(); });
  connect(m_Update, &QPushButton::clicked, this, [this] { m_Selection->Update(); });
  connect(m_InputAddress, &QPushButton::clicked, this, [this] { m_Selection->InputAddress(); });
  connect(m_EditList, &QPushButton::clicked, this, [this] { m_Selection->EditList(); });
  connect(m_Help, &QPushButton::clicked, this, [this] { m_Selection->Help(); });
  connect(m_Exit, &QPushButton::clicked, this, [this] { m_Selection->Exit(); });
}

bool SelectionDialog::Single() const
{
  return (m_Options & (SelectionEntries::OptionSingle | SelectionEntries::OptionCompact)) != 0;
}

void SelectionDialog::FillAdapters()
{
  QSignalBlocker quiet(m_Adapters);
  m_Adapters->clear();
  AdapterRecord const &own = m_Selection->Adapter();
  int chosen = -1;
  for (AdapterRecord const &a : AdapterList::List())
  {
    m_Adapters->addItem(QString::fromStdString(AdapterList::Description(a.data())),
                        QString::fromStdString(AdapterList::Address(a.data())));
    if (AdapterList::Description(a.data()) == AdapterList::Description(own.data()) &&
        AdapterList::Address(a.data()) == AdapterList::Address(own.data()))
      chosen = m_Adapters->count() - 1;
  }
  m_Adapters->setCurrentIndex(chosen);
}

void SelectionDialog::AdapterChosen(int index)
{
  if (index < 0)
    return;
  if (m_Selection->Busy())
  {
    FillAdapters(); // back to the selection's own
    return;
  }
  std::string description = m_Adapters->itemText(index).toStdString();
  std::string address = m_Adapters->itemData(index).toString().toStdString();
  for (AdapterRecord const &a : AdapterList::List())
    if (AdapterList::Address(a.data()) == address &&
        AdapterList::Description(a.data()) == description)
    {
      m_Selection->ChooseAdapter(a);
      return;
    }
}

void SelectionDialog::AddRow(std::size_t index, bool first)
{
  ProjectorEntry const &e = m_Selection->Entries().Entries()[index];
  QString status = ProjectorStatusText(e, m_Options);
  std::vector<std::string> const &inUse = m_Selection->LastListAddresses();
  if ((!first || e[104] != 0) &&
      std::find(inUse.begin(), inUse.end(), SelectionEntries::AddressOf(e)) != inUse.end())
    status = LanscoutStrings::Text(11252);
  int check = Single() ? -1 : m_Selection->Checks()[index];
  FillProjectorRow(new QTreeWidgetItem(m_Rows), e, check, status);
}

void SelectionDialog::Added()
{
  m_Filling = true;
  AddRow(m_Selection->Entries().Entries().size() - 1, true);
  FitProjectorColumns(m_Rows);
  m_Filling = false;
  RowsChanged();
}

void SelectionDialog::Redraw()
{
  int selected = -1;
  if (QList<QTreeWidgetItem *> chosen = m_Rows->selectedItems(); !chosen.isEmpty())
    selected = m_Rows->indexOfTopLevelItem(chosen.front());
  m_Filling = true;
  {
    QSignalBlocker quiet(m_Rows);
    m_Rows->clear();
    for (std::size_t i = 0; i < m_Selection->Entries().Entries().size(); ++i)
      AddRow(i, false);
    FitProjectorColumns(m_Rows);
    if (Single() && selected >= 0 && selected < m_Rows->topLevelItemCount())
    {
      QTreeWidgetItem *item = m_Rows->topLevelItem(selected);
      if (item->flags() & Qt::ItemIsSelectable)
      {
        m_Rows->setCurrentItem(item);
        item->setSelected(true);
      }
    }
  }
  m_Filling = false;
  RowsChanged();
}

void SelectionDialog::Clear()
{
  FillAdapters();
  m_Filling = true;
  m_Rows->clear();
  m_Filling = false;
  RowsChanged();
}

void SelectionDialog::RowsChanged()
{
  if (m_Filling)
    return;
  // A row that may not be chosen does not stay selected.
  for (int i = 0; i < m_Rows->topLevelItemCount(); ++i)
    if (QTreeWidgetItem *item = m_Rows->topLevelItem(i);
        item->isSelected() && !(item->flags() & Qt::ItemIsSelectable))
    {
      QSignalBlocker quiet(m_Rows);
      item->setSelected(false);
    }
  if (Single())
  {
    bool chosen = false;
    for (QTreeWidgetItem *item : m_Rows->selectedItems())
      chosen = chosen || (item->flags() & Qt::ItemIsSelectable);
    if (m_Variant != 19182)
      m_Connect->setEnabled(chosen && m_Rows->topLevelItemCount() > 0);
    return;
  }
  bool any = false;
  for (int i = 0; i < m_Rows->topLevelItemCount(); ++i)
  {
    QTreeWidgetItem *item = m_Rows->topLevelItem(i);
    if (!(item->flags() & Qt::ItemIsUserCheckable))
      continue;
    bool checked = item->checkState(0) == Qt::Checked;
    m_Selection->SetCheck(static_cast<std::size_t>(i), checked ? 1 : 0);
    any = any || checked;
  }
  m_Connect->setEnabled(any);
}

void SelectionDialog::Connect()
{
  // While an event waits for its answer the buttons do nothing.
  if (m_Selection->Busy())
    return;
  if (Single())
  {
    QList<QTreeWidgetItem *> chosen = m_Rows->selectedItems();
    if (chosen.isEmpty())
      return;
    m_Selection->Connect({m_Rows->indexOfTopLevelItem(chosen.front())}, "", "");
    return;
  }
  bool any = false;
  for (int state : m_Selection->Checks())
    any = any || state == 1;
  if (!any)
    return;
  std::string user, password;
  if ((m_Options & OptionNoUser) == 0)
  {
    QString typed = m_Password->text().left(MaxPassword);
    for (QChar c : typed)
      if (c.unicode() < 33 || c.unicode() > 122)
      {
        LanscoutForms::Message(11386, 11384);
        return;
      }
    if (typed.size() >= 1 && typed.size() <= 3)
    {
      LanscoutForms::Message(11376, 11378);
      return;
    }
    QByteArray name = m_UserName->text().toUtf8().left(130);
    if (name.size() > MaxUserBytes)
    {
      LanscoutForms::Message(11030, 11022);
      return;
    }
    if (name.isEmpty())
    {
      LanscoutForms::Message(11030, 11020);
      return;
    }
    user = name.toStdString();
    password = typed.toStdString();
  }
  m_Selection->Connect({}, user, password);
}

void SelectionDialog::closeEvent(QCloseEvent *event)
{
  // The caller decides what closing means; the dialog stays.
  event->ignore();
  m_Selection->CloseByFrame();
}

void SelectionDialog::reject()
{
  m_Selection->CloseByFrame();
}

bool SelectionDialog::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == m_UserName &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
  {
    bool in = event->type() == QEvent::FocusIn;
    m_GroupNameNote->setVisible(in);
    m_PasswordNote->setVisible(!in);
  }
  return QDialog::eventFilter(watched, event);
}
} // namespace lanscout
} // namespace kvx
