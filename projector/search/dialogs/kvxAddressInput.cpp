#include "kvxAddressInput.h"

#include "kvxLanscoutForms.h"
#include "kvxLanscoutStrings.h"
#include "kvxProjectorLists.h"

#include <QHBoxLayout>
#include <QPointer>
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

AddressInput::AddressInput(int list, QWidget *owner) : QDialog(owner), m_List(list)
{
  setFont(LanscoutForms::DialogFont());
  setWindowTitle(Caption(0));
  m_Edit = new AddressRangeEdit(
      {Caption(15309), Caption(15310), Caption(LanscoutStrings::LabelStart), Caption(15313)}, this);
  m_AddButton = new QPushButton(Caption(15590), this);
  m_AddButton->setDefault(true);
  m_CancelButton = new QPushButton(Caption(2), this);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_AddButton);
  buttons->addWidget(m_CancelButton);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(m_Edit);
  layout->addLayout(buttons);

  AddressEdit()->SetAddress(LastAddress);
  EndOctetEdit()->setText(QString::number(LastEndOctet));
  // The group list holds ranges only.
  if (m_List == ProjectorLists::GroupList)
  {
    SingleButton()->setEnabled(false);
    RangeButton()->setChecked(true);
  }
  else if (LastChoice == 1)
    SingleButton()->setChecked(true);
  else if (LastChoice == 2)
    RangeButton()->setChecked(true);
  m_Edit->OnChoice = [this]
  {
    bool range = RangeButton()->isChecked();
    if (m_List != ProjectorLists::GroupList && (SingleButton()->isChecked() || range))
      LastChoice = range ? 2 : 1;
  };
  m_Edit->OnAddress = [this] { LastAddress = AddressEdit()->Address(); };
  m_Edit->Watch();
  connect(m_AddButton, &QPushButton::clicked, this, [this] { Add(); });
  connect(m_CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  AddressEdit()->Field(0)->setFocus();
  Open = this;
}

AddressInput::~AddressInput() = default;

void AddressInput::Add()
{
  if (!AddressEdit()->Valid())
  {
    LanscoutForms::Message(11010, 11000);
    return;
  }
  uint32_t address = AddressEdit()->Address();
  if (!RangeButton()->isChecked())
  {
    m_Start = address;
    m_End = 0;
    LastEndOctet = 0;
    accept();
    return;
  }
  uint32_t end = RangeEnd(address, EndOctetEdit()->text());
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
