// kvx::lanscout::SelectionDialog is the modeless projector selection dialog
// over a SelectionObject: the network connections, the projectors found
// (check boxes, or one selected row in single selection), the user name and
// login password, and the buttons whose clicks the selection turns into its
// events. Three variants follow the options: the full dialog, the compact
// one of option 0x80 and the one of option 0x2000. Connect checks the
// password and the user name before the selection raises event 2000.
//
//   auto *dialog = new SelectionDialog(selection, options, owner);  // GUI thread
//   dialog->Added(); ... dialog->Redraw(); ... dialog->deleteLater();
#ifndef kvxSelectionDialog_h
#define kvxSelectionDialog_h

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdint>

namespace kvx
{
namespace lanscout
{
class SelectionObject;

class SelectionDialog : public QDialog
{
public:
  // owner: the caller's window (null: none); the dialog is its child window.
  SelectionDialog(SelectionObject *selection, uint32_t options, QWidget *owner = nullptr);

  // The selection's last entry is new: a row after the last one.
  void Added();
  // An entry changed: every row again, the check states or the selected row
  // kept.
  void Redraw();
  // A refresh: the connections again, no rows.
  void Clear();
  // The Connect button (15040, 15348 in the compact variant).
  void Connect();

  QComboBox *Adapters() const { return m_Adapters; }
  QTreeWidget *Rows() const { return m_Rows; }
  QGroupBox *ProjectorGroup() const { return m_ProjectorGroup; }
  QGroupBox *UserGroup() const { return m_UserGroup; }
  QLineEdit *UserName() const { return m_UserName; }
  QLineEdit *Password() const { return m_Password; }
  QLabel *PasswordNote() const { return m_PasswordNote; }
  QLabel *GroupNameNote() const { return m_GroupNameNote; }
  QPushButton *ConnectButton() const { return m_Connect; }
  QPushButton *UpdateButton() const { return m_Update; }
  QPushButton *InputAddressButton() const { return m_InputAddress; }
  QPushButton *EditListButton() const { return m_EditList; }
  QPushButton *HelpButton() const { return m_Help; }
  QPushButton *ExitButton() const { return m_Exit; }
  QPushButton *DetailButton() const { return m_Detail; }
  // Shown once the searches have ended with no projector listed.
  QLabel *NothingFound() const { return m_NothingFound; }

protected:
  void closeEvent(QCloseEvent *event) override;
  void reject() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool Single() const;
  void FillAdapters();
  void AddRow(std::size_t index, bool first);
  void RowsChanged();
  void AdapterChosen(int index);

  SelectionObject *m_Selection;
  uint32_t m_Options;
  int m_Variant;
  bool m_Filling = false;
  QComboBox *m_Adapters = nullptr;
  QTreeWidget *m_Rows = nullptr;
  QLabel *m_NothingFound = nullptr;
  QGroupBox *m_ProjectorGroup = nullptr;
  QGroupBox *m_UserGroup = nullptr;
  QLineEdit *m_UserName = nullptr;
  QLineEdit *m_Password = nullptr;
  QLabel *m_PasswordNote = nullptr;
  QLabel *m_GroupNameNote = nullptr;
  QPushButton *m_Connect = nullptr;
  QPushButton *m_Update = nullptr;
  QPushButton *m_InputAddress = nullptr;
  QPushButton *m_EditList = nullptr;
  QPushButton *m_Help = nullptr;
  QPushButton *m_Exit = nullptr;
  QPushButton *m_Detail = nullptr;
};
} // namespace lanscout
} // namespace kvx

#endif
