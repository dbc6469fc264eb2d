// kvx::lanscout::ListEditor is the modal editor of a stored list (user.lst,
// or group.lst for list 1): its rows are the entries of a working copy
// beside the list, edited through the setting dialog (add, edit), deleted
// after a question, sorted by a click on a column header, and, for the user
// list, added from the search dialog. OK copies the working copy over the
// list; when that fails the list stays as it was, a message says so and the
// result is -1, as for Cancel. The working copy goes in every case.
//
//   int result = ListEditor::Run(owner, ProjectorLists::UserList); // 0 saved, -1 not
#ifndef kvxListEditor_h
#define kvxListEditor_h

#include "kvxProjectorLists.h"

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>

#include <array>
#include <string>
#include <vector>

namespace kvx
{
namespace lanscout
{
class ListEditor : public QDialog
{
public:
  // Makes the working copy; Opened() is false when that failed.
  ListEditor(int list, QWidget *owner = nullptr);
  ~ListEditor() override;

  bool Opened() const { return !m_Working.empty(); }
  // 0 after a saved OK, -1 otherwise.
  int Result() const { return m_Result; }

  // The buttons.
  void Add();
  void Edit();
  void Delete();
  void Search();
  void Ok();
  // A click on a column's header.
  void SortBy(int column);

  QTreeWidget *Rows() const { return m_Rows; }
  QPushButton *AddButton() const { return m_AddButton; }
  QPushButton *EditButton() const { return m_EditButton; }
  QPushButton *DeleteButton() const { return m_DeleteButton; }
  QPushButton *SearchButton() const { return m_SearchButton; }
  QPushButton *OkButton() const { return m_OkButton; }
  QPushButton *CancelButton() const { return m_CancelButton; }
  std::string const &WorkingPath() const { return m_Working; }

  // The text of an entry's address column.
  static std::string AddressText(ListEntry const &entry);

  static int Run(QWidget *owner, int list);
  // Closes an open editor (and the dialog it opened) as cancelled: 1, or 0
  // when none is open.
  static int CloseOpen();

private:
  void Load();
  void Selected();
  // The entry of the same type and address, or null.
  ListEntry const *Same(ListEntry const &entry, int except) const;
  ListEntry const *Current() const;

  int m_List;
  std::string m_Working;
  int m_Result = -1;
  std::vector<ListEntry> m_Entries; // in file order
  std::vector<int> m_Order;         // shown order: indices into m_Entries
  int m_SortColumn = -1;
  std::array<int, 3> m_Directions{}; // 0 none, 1 ascending, 2 descending
  QTreeWidget *m_Rows = nullptr;
  QPushButton *m_AddButton = nullptr;
  QPushButton *m_EditButton = nullptr;
  QPushButton *m_DeleteButton = nullptr;
  QPushButton *m_SearchButton = nullptr;
  QPushButton *m_OkButton = nullptr;
  QPushButton *m_CancelButton = nullptr;
};
} // namespace lanscout
} // namespace kvx

#endif
