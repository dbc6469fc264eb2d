// kvx::lanscout::SelectionObject is the projector selection: it runs on the
// GUI thread (the thread of the QCoreApplication), shows its dialog there
// when the application is a QApplication (without one it runs headless and
// the tests script the user's actions),
// searches with four search objects (the remembered projectors, the
// adapter's subnet, the user list's addresses and its ranges), keeps the
// projectors found and raises the events of the user's actions to the
// caller's callback, on the GUI thread, in the order the actions happen.
// Search results are posted to the GUI thread without waiting. An event
// marked busy holds every further action until Restart answers it.
//
//   auto *s = new SelectionObject(options, adapter);   // GUI thread
//   s->SetOwner(ownerWidget);
//   s->Start(callback); ... s->Connect({0, 2}, "user", "pass"); ... s->Destroy();
#ifndef kvxSelectionObject_h
#define kvxSelectionObject_h

#include "kvxAdapterList.h"
#include "kvxProjectorSearch.h"
#include "kvxSelectionEntries.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

namespace kvx
{
namespace lanscout
{
using ConnectSelectCallback = int (*)(int event, int value, void *data, intptr_t wParam,
                                      intptr_t lParam);

class SelectionDialog;

class SelectionObject : public QObject
{
public:
  enum Event
  {
    EventConnect = 2000,
    EventExit = 2001,
    EventFrameClose = 2002,
    EventHelp = 2003,
    EventUpdate = 2004,
    EventInputAddress = 2005,
    EventEditList = 2006,
    EventAdapter = 2007
  };

  // adapter: a 640-byte adapter record, or null.
  SelectionObject(uint32_t options, uint8_t const *adapter);
  ~SelectionObject() override;

  // Process-wide settings of the searches started afterwards.
  static int Port();
  static void SetPort(int port);
  static int Timeout();
  static void SetTimeout(int units);

  // The caller's window the dialog belongs to (null: none). The dialog is
  // its child window, so it takes input while the caller's window is modal.
  void SetOwner(QWidget *owner);
  int Start(ConnectSelectCallback callback);
  // Thread-safe: posted to the GUI thread.
  int Restart(int answer);
  int Close();
  int Open();
  void SetLastList(uint8_t const *list);
  // On the GUI thread: stops the searches and deletes the object later;
  // from another thread the same is posted to the GUI thread.
  void Destroy();

  // The user's actions (the dialog's controls; the scripted tests call them).
  void Connect(std::vector<int> const &chosen, std::string const &userName,
               std::string const &password);
  void Exit();
  void Help();
  void Update();
  void InputAddress();
  void EditList();
  void ChooseAdapter(AdapterRecord const &adapter);
  void CloseByFrame();

  bool Busy() const { return busy_; }
  bool Visible() const { return visible_; }
  // Whether one of the four searches still runs.
  bool Searching() const
  {
    for (auto const &s : searches_)
      if (s && s->Running())
        return true;
    return false;
  }
  uint32_t Options() const { return options_; }
  AdapterRecord const &Adapter() const { return adapter_; }
  SelectionEntries const &Entries() const { return entries_; }
  // Per entry: 0 unchecked, 1 checked, 3 no check box.
  std::vector<int> const &Checks() const { return checks_; }
  // The dialog's check box of an entry.
  void SetCheck(std::size_t index, int state);
  std::vector<std::string> const &LastListAddresses() const { return lastList_; }
  // The dialog, or null when headless.
  SelectionDialog *Dialog() const;
  // The option word and the adapter of the started selection (0 and false
  // when none is), for the list editor's search.
  static uint32_t ActiveOptions();
  static bool ActiveAdapter(AdapterRecord &adapter);
  // A result record as a search hands it over (tests feed their own).
  void TakeResult(std::vector<uint8_t> const &record);
  // The search callbacks post here; one selection at a time per process.
  static void Post(int tag, int what, uint8_t const *record);

private:
  void Raise(int event, void *data, bool busy);
  void CreateSearches();
  void StartSearches();
  void StopSearches();
  void Refresh();
  void Carry(int pending);
  void SetShown(bool shown);
  void Search(int index, int kind, int repeats, std::vector<ProjectorSearchTarget> const &targets);

  uint32_t options_;
  AdapterRecord adapter_{};
  AdapterRecord chosenAdapter_{}; // of event 2007, taken on an answer of 1
  bool hasAdapter_ = false;
  ConnectSelectCallback callback_ = nullptr;
  bool started_ = false;
  bool busy_ = false;
  bool visible_ = false;
  int pending_ = 0;
  SelectionEntries entries_;
  std::vector<int> checks_;
  std::vector<std::pair<std::string, int>> remembered_;
  std::vector<std::string> lastList_;
  std::unique_ptr<ProjectorSearch> searches_[4];
  QPointer<QWidget> owner_;
  QPointer<SelectionDialog> dialog_;
};
} // namespace lanscout
} // namespace kvx

#endif
