// kvx::lanscout::AddressInput is the modal address dialog: one address or a
// range (an address and the last octet of its end) to search. The address,
// the end octet and the radio choice are remembered between openings for
// the whole process. The group list takes ranges only. Add refuses an
// invalid address or range with the invalid-address message and stays open.
//
//   uint32_t start = 0, end = 0;
//   AddressInput::Run(owner, ProjectorLists::UserList, &start, &end);
#ifndef kvxAddressInput_h
#define kvxAddressInput_h

#include "kvxAddressRangeEdit.h"
#include "kvxIpAddressEdit.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdint>

namespace kvx
{
namespace lanscout
{
class AddressInput : public QDialog
{
public:
  AddressInput(int list, QWidget *owner = nullptr);
  ~AddressInput() override;

  // The Add button: accepts a valid address or range, else the message.
  void Add();
  // Network byte order: the address typed (0 when cancelled) and the end of
  // a range (0 for a single address).
  uint32_t Start() const { return m_Start; }
  uint32_t End() const { return m_End; }

  // Opens the dialog for `list` and waits for it; the end address.
  static uint32_t Run(QWidget *owner, int list, uint32_t *start, uint32_t *end);
  // Closes an open address dialog as cancelled; false when none is open.
  static bool CloseOpen();
  // Forgets what earlier openings left (the tests start from scratch).
  static void ForgetRemembered();

  QRadioButton *SingleButton() const { return m_Edit->Single(); }
  QRadioButton *RangeButton() const { return m_Edit->Range(); }
  IpAddressEdit *AddressEdit() const { return m_Edit->Address(); }
  QLineEdit *EndOctetEdit() const { return m_Edit->EndOctet(); }
  QLabel *OctetLabel(int index) const { return m_Edit->Octet(index); }
  QPushButton *AddButton() const { return m_AddButton; }
  QPushButton *CancelButton() const { return m_CancelButton; }

private:
  int m_List;
  AddressRangeEdit *m_Edit = nullptr;
  QPushButton *m_AddButton = nullptr;
  QPushButton *m_CancelButton = nullptr;
  uint32_t m_Start = 0;
  uint32_t m_End = 0;
};

} // namespace lanscout
} // namespace kvx

#endif
