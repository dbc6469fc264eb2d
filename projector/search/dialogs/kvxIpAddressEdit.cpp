#include "kvxIpAddressEdit.h"

#include "kvxAdapterList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <arpa/inet.h>

namespace kvx
{
namespace lanscout
{
bool ValidSearchAddress(uint32_t address)
{
  uint32_t host = ntohl(address);
  uint32_t first = host >> 24;
  // Simulated projectors answer on loopback when it is searched.
  return first != 0 && (first != 127 || AdapterList::LoopbackSearched()) && host != 0xFFFFFFFFu;
}

IpAddressEdit::IpAddressEdit(QWidget *parent) : QWidget(parent)
{
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto *digits = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), this);
  for (std::size_t i = 0; i < m_Fields.size(); ++i)
  {
    if (i > 0)
      layout->addWidget(new QLabel(".", this));
    m_Fields[i] = new QLineEdit(this);
    m_Fields[i]->setMaxLength(3);
    m_Fields[i]->setValidator(digits);
    m_Fields[i]->setAlignment(Qt::AlignCenter);
    m_Fields[i]->setFixedWidth(36);
    layout->addWidget(m_Fields[i]);
    connect(m_Fields[i], &QLineEdit::textChanged, this,
            [this]
            {
              if (OnChanged)
                OnChanged();
            });
  }
}

int IpAddressEdit::Octet(int index) const
{
  QString text = Field(index)->text();
  if (text.isEmpty())
    return -1;
  int value = text.toInt();
  return value > 255 ? 255 : value;
}

bool IpAddressEdit::Filled() const
{
  for (int i = 0; i < 4; ++i)
    if (Octet(i) < 0)
      return false;
  return true;
}

uint32_t IpAddressEdit::Address() const
{
  uint32_t host = 0;
  for (int i = 0; i < 4; ++i)
    host = (host << 8) | static_cast<uint32_t>(Octet(i) < 0 ? 0 : Octet(i));
  return htonl(host);
}

void IpAddressEdit::SetAddress(uint32_t address)
{
  uint32_t host = ntohl(address);
  for (int i = 0; i < 4; ++i)
    Field(i)->setText(QString::number((host >> (24 - 8 * i)) & 0xFF));
}

bool IpAddressEdit::Valid() const
{
  return Filled() && ValidSearchAddress(Address());
}

void IpAddressEdit::SetText(QString const &text)
{
  QStringList parts = text.split('.');
  for (int i = 0; i < 4; ++i)
    Field(i)->setText(i < parts.size() ? parts[i] : QString());
}
} // namespace lanscout
} // namespace kvx
