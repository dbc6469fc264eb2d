#include "kvxAddressRangeEdit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRegularExpressionValidator>
#include <arpa/inet.h>

namespace kvx
{
namespace lanscout
{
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

AddressRangeEdit::AddressRangeEdit(Captions const &captions, QWidget *parent) : QWidget(parent)
{
  m_Single = new QRadioButton(captions.Single, this);
  m_Range = new QRadioButton(captions.Range, this);
  auto *group = new QButtonGroup(this);
  group->addButton(m_Single);
  group->addButton(m_Range);
  m_Address = new IpAddressEdit(this);
  m_EndOctet = new QLineEdit(this);
  m_EndOctet->setMaxLength(3);
  m_EndOctet->setAlignment(Qt::AlignCenter);
  m_EndOctet->setFixedWidth(36);
  m_EndOctet->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), this));
  m_EndLabel = new QLabel(captions.End, this);
  for (auto &label : m_Octets)
  {
    label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
  }

  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(m_Single, 0, 0, 1, 8);
  grid->addWidget(m_Range, 1, 0, 1, 8);
  grid->addWidget(new QLabel(captions.Start, this), 2, 0);
  grid->addWidget(m_Address, 2, 1, 1, 7);
  grid->addWidget(m_EndLabel, 3, 0);
  for (int i = 0; i < 3; ++i)
    grid->addWidget(m_Octets[static_cast<std::size_t>(i)], 3, 1 + 2 * i);
  grid->addWidget(m_EndOctet, 3, 7);
}

void AddressRangeEdit::Watch()
{
  ShowChoice();
  AddressChanged();
  m_Address->OnChanged = [this] { AddressChanged(); };
  connect(m_Single, &QRadioButton::toggled, this, [this] { ShowChoice(); });
  connect(m_Range, &QRadioButton::toggled, this, [this] { ShowChoice(); });
}

void AddressRangeEdit::ShowChoice()
{
  bool range = m_Range->isChecked();
  m_EndOctet->setEnabled(range);
  m_EndLabel->setEnabled(range);
  for (QLabel *label : m_Octets)
    label->setEnabled(range);
  if (OnChoice)
    OnChoice();
}

void AddressRangeEdit::AddressChanged()
{
  for (int i = 0; i < 3; ++i)
  {
    int octet = m_Address->Octet(i);
    m_Octets[static_cast<std::size_t>(i)]->setText(octet < 0 ? QString() : QString::number(octet));
  }
  if (OnAddress)
    OnAddress();
}
} // namespace lanscout
} // namespace kvx
