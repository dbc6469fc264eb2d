#include "kvxAddressInput.h"

#include "kvxLanscoutForms.h"
#include "kvxLanscoutStrings.h"
#include "kvxProjectorLists.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <arpa/inet.h>

namespace kvx
{
namespace lanscout
{
namespace
{
constexpr int Dialog = 14380;
// Remembered between openings.
uint32_t LastAddress = 0;
int LastEndOctet = 0;
int LastChoice = 0; // 0 none, 1 single address, 2 range
QPointer<AddressInput> Open;

QString Caption(int id)
{
  return LanscoutStrings::Caption(Dialog, id);
}
} // namespace

uint32_t RangeEnd(uint32_t start, QString const &endOctet)
{
  bool number = false;
  int octet = endOctet.size() <= 3 ? endOctet.toInt(&number) : 0;
  uint32_t host = ntohl(start);
  if (!number || octet < 1 || octet > 255 || (host >> 8) == 0xFFFFFFu ||
      static_cast<uint32_t>(octet) < (host & 0xFF))
    return 0;
  return htonl((host & 0xFFFFFF00u) | static_cast<uint32_t>(octet));
}

AddressInput::AddressInput(int list, QWidget *owner) : QDialog(owner), m_List(list)
{
  setFont(LanscoutForms::DialogFont());
  setWindowTitle(Caption(0));
  m_Single = new QRadioButton(Caption(15309), this);
  m_Range = new QRadioButton(Caption(15310), this);
  auto *group = new QButtonGroup(this);
  group->addButton(m_Single);
  group->addButton(m_Range);
  m_Address = new IpAddressEdit(this);
  m_EndOctet = new QLineEdit(this);
  m_EndOctet->setMaxLength(3);
  m_EndOctet->setAlignment(Qt::AlignCenter);
  m_EndOctet->setFixedWidth(36);
  m_EndOctet->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), this));
  m_EndLabel = new QLabel(Caption(15313), this);
  for (auto &label : m_Octets)
  {
    label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
  }
  m_AddButton = new QPushButton(Caption(15590), this);
  m_AddButton->setDefault(true);
  m_CancelButton = new QPushButton(Caption(2), this);

  auto *grid = new QGridLayout;
  grid->addWidget(new QLabel(Caption(LanscoutStrings::LabelStart), this), 0, 0);
  grid->addWidget(m_Address, 0, 1, 1, 7);
  grid->addWidget(m_EndLabel, 1, 0);
  for (int i = 0; i < 3; ++i)
    grid->addWidget(m_Octets[static_cast<std::size_t>(i)], 1, 1 + 2 * i);
  grid->addWidget(m_EndOctet, 1, 7);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_AddButton);
  buttons->addWidget(m_CancelButton);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(m_Single);
  layout->addWidget(m_Range);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  m_Address->SetAddress(LastAddress);
  m_EndOctet->setText(QString::number(LastEndOctet));
  // The group list holds ranges only.
  if (m_List == ProjectorLists::GroupList)
  {
    m_Single->setEnabled(false);
    m_Range->setChecked(true);
  }
  else if (LastChoice == 1)
    m_Single->setChecked(true);
  else if (LastChoice == 2)
    m_Range->setChecked(true);
  ShowChoice();
  AddressChanged();
  m_Address->OnChanged = [this] { AddressChanged(); };
  connect(m_Single, &QRadioButton::toggled, this, [this] { ShowChoice(); });
  connect(m_Range, &QRadioButton::toggled, this, [this] { ShowChoice(); });
  connect(m_AddButton, &QPushButton::clicked, this, [this] { Add(); });
  connect(m_CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  m_Address->Field(0)->setFocus();
  Open = this;
}

AddressInput::~AddressInput() = default;

void AddressInput::ShowChoice()
{
  bool range = m_Range->isChecked();
  if (m_List != ProjectorLists::GroupList && (m_Single->isChecked() || range))
    LastChoice = range ? 2 : 1;
  m_EndOctet->setEnabled(range);
  m_EndLabel->setEnabled(range);
  for (QLabel *label : m_Octets)
    label->setEnabled(range);
}

void AddressInput::AddressChanged()
{
  LastAddress = m_Address->Address();
  for (int i = 0; i < 3; ++i)
  {
    int octet = m_Address->Octet(i);
    m_Octets[static_cast<std::size_t>(i)]->setText(octet < 0 ? QString() : QString::number(octet));
  }
}

void AddressInput::Add()
{
  if (!m_Address->Valid())
  {
    LanscoutForms::Message(11010, 11000);
    return;
  }
  uint32_t address = m_Address->Address();
  if (!m_Range->isChecked())
  {
    m_Start = address;
    m_End = 0;
    LastEndOctet = 0;
    accept();
    return;
  }
  uint32_t end = RangeEnd(address, m_EndOctet->text());
  if (end == 0)
  {
    LanscoutForms::Message(11010, 11000);
    return;
  }
  m_Start = address;
  m_End = end;
  LastEndOctet = static_cast<int>(ntohl(end) & 0xFF);
  accept();
}

uint32_t AddressInput::Run(QWidget *owner, int list, uint32_t *start, uint32_t *end)
{
  // The owner may go while the dialog runs, and takes the dialog with it.
  QPointer<AddressInput> dialog = new AddressInput(list, owner);
  bool added = dialog->exec() == QDialog::Accepted && dialog;
  uint32_t first = added ? dialog->Start() : 0;
  uint32_t last = added ? dialog->End() : 0;
  delete dialog.data();
  if (start)
    *start = first;
  if (end)
    *end = last;
  return last;
}

bool AddressInput::CloseOpen()
{
  if (Open.isNull() || !Open->isVisible())
    return false;
  Open->reject();
  return true;
}

void AddressInput::ForgetRemembered()
{
  LastAddress = 0;
  LastEndOctet = 0;
  LastChoice = 0;
}
} // namespace lanscout
} // namespace kvx
