#include "kvxSettingDialog.h"

#include "kvxLanscoutForms.h"
#include "kvxLanscoutStrings.h"

#include <QGridLayout>
#include <QHBoxLayout>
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
  m_Edit = new AddressRangeEdit(
      {Caption(15326), Caption(15327), Caption(LanscoutStrings::LabelStart), Caption(15325)}, this);
  m_OkButton = new QPushButton(Caption(1), this);
  m_OkButton->setDefault(true);
  m_CancelButton = new QPushButton(Caption(2), this);

  auto *grid = new QGridLayout;
  grid->addWidget(new QLabel(Caption(LanscoutStrings::LabelName), this), 0, 0);
  grid->addWidget(m_Name, 0, 1, 1, 7);
  grid->addWidget(m_Edit, 1, 0, 1, 8);
  grid->addWidget(new QLabel(Caption(LanscoutStrings::LabelComment), this), 2, 0);
  grid->addWidget(m_Comment, 2, 1, 1, 7);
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
      AddressEdit()->SetText(QString::fromStdString(editing->IPAddress));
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
        AddressEdit()->SetAddress(first);
        EndOctetEdit()->setText(QString::number(last));
      }
    }
  }
  if (list == ProjectorLists::GroupList)
  {
    SingleButton()->setEnabled(false);
    range = true;
  }
  (range ? RangeButton() : SingleButton())->setChecked(true);
  m_Edit->Watch();
  connect(m_OkButton, &QPushButton::clicked, this, [this] { Ok(); });
  connect(m_CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void SettingDialog::Ok()
{
  if (!AddressEdit()->Valid())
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
  uint32_t address = AddressEdit()->Address();
  ListEntry e;
  e.Number = m_Entry.Number;
  e.DeviceType = "LAN";
  e.SettingName = name;
  e.Comment = comment;
  if (RangeButton()->isChecked())
  {
    if (RangeEnd(address, EndOctetEdit()->text()) == 0)
    {
      LanscoutForms::Message(11010, 11000);
      return;
    }
    e.LanType = "Range";
    e.Network = Dotted(address).toStdString() + "-" + EndOctetEdit()->text().toStdString();
  }
  else
  {
    e.LanType = "IP";
    e.IPAddress = Dotted(address).toStdString();
  }
  if (SingleButton()->isEnabled())
    LastRange = RangeButton()->isChecked();
  m_Entry = e;
  accept();
}

void SettingDialog::ForgetRemembered()
{
  LastRange = false;
}
} // namespace lanscout
} // namespace kvx
