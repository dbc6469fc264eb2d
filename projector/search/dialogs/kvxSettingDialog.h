// kvx::lanscout::SettingDialog is the list editor's modal dialog for one
// entry: a setting name, one address or a range, and a comment. Adding starts
// empty with the radio choice made last (process-wide); editing shows the
// entry, a Network entry as its range of hosts. OK checks the address, the
// lengths (32 bytes) and the range, and gives an IP or a Range entry.
//
//   SettingDialog dialog(list, &entry, owner);   // null entry: adding
//   if (dialog.exec() == QDialog::Accepted) Write(dialog.Entry());
#ifndef kvxSettingDialog_h
#define kvxSettingDialog_h

#include "kvxAddressRangeEdit.h"
#include "kvxIpAddressEdit.h"
#include "kvxProjectorLists.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kvx
{
namespace lanscout
{
class SettingDialog : public QDialog
{
public:
  SettingDialog(int list, ListEntry const *editing, QWidget *owner = nullptr);

  // OK: the checks, then accepts with the entry (its number left as given).
  void Ok();
  ListEntry const &Entry() const { return m_Entry; }

  QLineEdit *NameEdit() const { return m_Name; }
  QLineEdit *CommentEdit() const { return m_Comment; }
  QRadioButton *SingleButton() const { return m_Edit->Single(); }
  QRadioButton *RangeButton() const { return m_Edit->Range(); }
  IpAddressEdit *AddressEdit() const { return m_Edit->Address(); }
  QLineEdit *EndOctetEdit() const { return m_Edit->EndOctet(); }
  QLabel *OctetLabel(int index) const { return m_Edit->Octet(index); }
  QPushButton *OkButton() const { return m_OkButton; }
  QPushButton *CancelButton() const { return m_CancelButton; }

  static void ForgetRemembered();

private:
  ListEntry m_Entry;
  QLineEdit *m_Name = nullptr;
  QLineEdit *m_Comment = nullptr;
  AddressRangeEdit *m_Edit = nullptr;
  QPushButton *m_OkButton = nullptr;
  QPushButton *m_CancelButton = nullptr;
};
} // namespace lanscout
} // namespace kvx

#endif
