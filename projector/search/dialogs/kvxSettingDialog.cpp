#include "kvxSettingDialog.h"

#include "kvxAddressInput.h"
#include "kvxLanscoutForms.h"
#include "kvxLanscoutStrings.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <arpa/inet.h>
#include <strings.h>

namespace kvx
{
namespace lanscout
{
namespace
{
constexpr int Dialog = 14732;
constexpr int MaxBytes = 32;
// The radio choice made last: false "Specify IP address", true a range.
bool LastRange = false;

QString Caption(int id)
{
  return LanscoutStrings::Caption(Dialog, id);
}

QString Dotted(uint32_t address)
{
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = address;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}
} // namespace

SettingDialog::SettingDialog(int list, ListEntry const *editing, QWidget *owner)
    : QDialog(owner), m_Entry(editing ? *editing : ListEntry{})
{
  setFont(LanscoutForms::DialogFont(8));
  setWindowTitle(LanscoutStrings::Text(editing ? 11512 : 11510));
  m_Name = new QLineEdit(this);
  m_Name->setMaxLength(MaxBytes);
  m_Comment = new QLineEdit(this);
  m_Comment->setMaxLength(MaxBytes);
  m_Single = new QRadioButton(Caption(15326), this);
  m_Range = new QRadioButton(Caption(15327), this);
  auto *group = new QButtonGroup(this);
  group->addButton(m_Single);
  group->addButton(m_Range);
  m_Address = new IpAddressEdit(this);
  m_EndOctet = new QLineEdit(this);
  m_EndOctet->setMaxLength(3);
  m_EndOctet->setAlignment(Qt::AlignCenter);
  m_EndOctet->setFixedWidth(36);
  m_EndOctet->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), this));
  m_EndLabel = new QLabel(Caption(15325), this);
  for (auto &label : m_Octets)
  {
    label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
  }
  m_OkButton = new QPushButton(Caption(1), this);
  m_OkButton->setDefault(true);
  m_CancelButton = new QPushButton(Caption(2), this);

  auto *grid = new QGridLayout;
  grid->addWidget(new QLabel(Caption(LanscoutStrings::LabelName), this), 0, 0);
  grid->addWidget(m_Name, 0, 1, 1, 7);
  grid->addWidget(m_Single, 1, 0, 1, 8);
  grid->addWidget(m_Range, 2, 0, 1, 8);
  grid->addWidget(new QLabel(Caption(LanscoutStrings::LabelStart), this), 3, 0);
  grid->addWidget(m_Address, 3, 1, 1, 7);
  grid->addWidget(m_EndLabel, 4, 0);
  for (int i = 0; i < 3; ++i)
    grid->addWidget(m_Octets[static_cast<std::size_t>(i)], 4, 1 + 2 * i);
  grid->addWidget(m_EndOctet, 4, 7);
  grid->addWidget(new QLabel(Caption(LanscoutStrings::LabelComment), this), 5, 0);
  grid->addWidget(m_Comment, 5, 1, 1, 7);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_OkButton);
  buttons->addWidget(m_CancelButton);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  bool range = LastRange;
  if (editing)
  {
    m_Name->setText(QString::fromStdString(editing->SettingName));
    m_Comment->setText(QString::fromStdString(editing->Comment));
    if (strcasecmp(editing->LanType.c_str(), "ip") == 0)
    {
      range = false;
      m_Address->SetText(QString::fromStdString(editing->IPAddress));
    }
    else
    {
      range = true;
      uint32_t first = 0, last = 0;
      int lastOctet = 0;
      if (strcasecmp(editing->LanType.c_str(), "network") == 0 &&
          ProjectorLists::NetworkHosts(editing->Network, first, lastOctet))
        last = static_cast<uint32_t>(lastOctet);
      else
      {
        ProjectorLists::RangeRange(editing->Network, first, last);
        last = ntohl(last) & 0xFF;
      }
      if (first != 0)
      {
        m_Address->SetAddress(first);
        m_EndOctet->setText(QString::number(last));
      }
    }
  }
  if (list == ProjectorLists::GroupList)
  {
    m_Single->setEnabled(false);
    range = true;
  }
  (range ? m_Range : m_Single)->setChecked(true);
  ShowChoice();
  AddressChanged();
  m_Address->OnChanged = [this] { AddressChanged(); };
  connect(m_Range, &QRadioButton::toggled, this, [this] { ShowChoice(); });
  connect(m_OkButton, &QPushButton::clicked, this, [this] { Ok(); });
  connect(m_CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void SettingDialog::ShowChoice()
{
  bool range = m_Range->isChecked();
  m_EndOctet->setEnabled(range);
  m_EndLabel->setEnabled(range);
  for (QLabel *label : m_Octets)
    label->setEnabled(range);
}

void SettingDialog::AddressChanged()
{
  for (int i = 0; i < 3; ++i)
  {
    int octet = m_Address->Octet(i);
    m_Octets[static_cast<std::size_t>(i)]->setText(octet < 0 ? QString() : QString::number(octet));
  }
}

void SettingDialog::Ok()
{
  if (!m_Address->Valid())
  {
    LanscoutForms::Message(11010, 11000);
    return;
  }
  std::string name = m_Name->text().toStdString();
  std::string comment = m_Comment->text().toStdString();
  if (name.size() > MaxBytes)
  {
    LanscoutForms::Message(11500, 11550);
    return;
  }
  if (comment.size() > MaxBytes)
  {
    LanscoutForms::Message(11504, 11552);
    return;
  }
  uint32_t address = m_Address->Address();
  ListEntry e;
  e.Number = m_Entry.Number;
  e.DeviceType = "LAN";
  e.SettingName = name;
  e.Comment = comment;
  if (m_Range->isChecked())
  {
    if (RangeEnd(address, m_EndOctet->text()) == 0)
    {
      LanscoutForms::Message(11010, 11000);
      return;
    }
    e.LanType = "Range";
    e.Network = Dotted(address).toStdString() + "-" + m_EndOctet->text().toStdString();
  }
  else
  {
    e.LanType = "IP";
    e.IPAddress = Dotted(address).toStdString();
  }
  if (m_Single->isEnabled())
    LastRange = m_Range->isChecked();
  m_Entry = e;
  accept();
}

void SettingDialog::ForgetRemembered()
{
  LastRange = false;
}
} // namespace lanscout
} // namespace kvx
