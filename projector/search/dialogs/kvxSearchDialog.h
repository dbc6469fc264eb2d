// kvx::lanscout::SearchDialog is the list editor's modal search: one search
// object on a chosen network connection finds the projectors of its subnet
// (or an address or range typed in the address dialog), the user checks
// those to add, and OK hands them over as a 12956-byte ConnectSelectResult.
// It starts on the adapter of the active selection; when none matches it
// searches nothing until a connection is chosen.
//
//   SearchDialog dialog(owner);
//   if (dialog.exec() == QDialog::Accepted) Take(dialog.Result());
#ifndef kvxSearchDialog_h
#define kvxSearchDialog_h

#include "kvxAdapterList.h"
#include "kvxProjectorSearch.h"
#include "kvxSelectionEntries.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvx
{
namespace lanscout
{
class SearchDialog : public QDialog
{
public:
  explicit SearchDialog(QWidget *owner = nullptr);
  ~SearchDialog() override;

  // The buttons and the connection list.
  void Ok();
  void InputAddress();
  void Update();
  void ChooseAdapter(int index);
  // The checked projectors after OK.
  std::vector<uint8_t> const &Result() const { return m_Result; }

  // A result record of the search (posted to the GUI thread).
  void TakeResult(std::vector<uint8_t> const &record);
  SelectionEntries const &Entries() const { return m_Entries; }

  QComboBox *Adapters() const { return m_Adapters; }
  QTreeWidget *Rows() const { return m_Rows; }
  QPushButton *OkButton() const { return m_OkButton; }
  QPushButton *CancelButton() const { return m_CancelButton; }
  QPushButton *InputAddressButton() const { return m_InputButton; }
  QPushButton *UpdateButton() const { return m_UpdateButton; }
  // Shown once the search has ended with no projector listed.
  QLabel *NothingFound() const { return m_NothingFound; }

private:
  void FillAdapters();
  void CreateSearch();
  void Search(int kind, int repeats, uint32_t address, uint32_t end);
  void Redraw();
  void Checked();

  uint32_t m_Options = 0;
  AdapterRecord m_Adapter{};
  bool m_HasAdapter = false;
  std::unique_ptr<ProjectorSearch> m_Search;
  SelectionEntries m_Entries{0};
  std::vector<int> m_Checks;
  std::vector<std::pair<std::string, int>> m_Remembered;
  std::vector<uint8_t> m_Result;
  QComboBox *m_Adapters = nullptr;
  QTreeWidget *m_Rows = nullptr;
  QLabel *m_NothingFound = nullptr;
  QPushButton *m_InputButton = nullptr;
  QPushButton *m_UpdateButton = nullptr;
  QPushButton *m_OkButton = nullptr;
  QPushButton *m_CancelButton = nullptr;
};
} // namespace lanscout
} // namespace kvx

#endif
