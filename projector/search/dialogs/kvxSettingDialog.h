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

#include "kvxIpAddressEdit.h"
#include "kvxProjectorLists.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <array>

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
  QRadioButton *SingleButton() const { return m_Single; }
  QRadioButton *RangeButton() const { return m_Range; }
  IpAddressEdit *AddressEdit() const { return m_Address; }
  QLineEdit *EndOctetEdit() const { return m_EndOctet; }
  QLabel *OctetLabel(int index) const { return m_Octets[static_cast<std::size_t>(index)]; }
  QPushButton *OkButton() const { return m_OkButton; }
  QPushButton *CancelButton() const { return m_CancelButton; }

  static void ForgetRemembered();

private:
  void ShowChoice();
  void AddressChanged();

  ListEntry m_Entry;
  QLineEdit *m_Name = nullptr;
  QLineEdit *m_Comment = nullptr;
  QRadioButton *m_Single = nullptr;
  QRadioButton *m_Range = nullptr;
  IpAddressEdit *m_Address = nullptr;
  QLineEdit *m_EndOctet = nullptr;
  QLabel *m_EndLabel = nullptr;
  std::array<QLabel *, 3> m_Octets{};
  QPushButton *m_OkButton = nullptr;
  QPushButton *m_CancelButton = nullptr;
};
} // namespace lanscout
} // namespace kvx

#endif
