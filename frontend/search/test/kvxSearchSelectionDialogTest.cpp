// The operator's search with the real search library: the host form starts
// the library's selection dialog, which lists what kvx-projsim's search
// answer reports on the loopback connection; the test ticks the projectors
// and presses Connect through the dialog's window, as the operator's mouse
// and keys arrive, and the rows take the chosen ones in address order.
#include "kvxLanscoutBinding.h"
#include "kvxScriptedFormServices.h"
#include "kvxSearchDll.h"
#include "kvxSearchResponder.h"
#include "kvxSelectionDialogHand.h"
#include "kvxSettingsRecord.h"
#include "kvxTandemtrimTestSupport.h"
#include "kvxfrmLanscoutCallDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvx
{
namespace frontend
{
namespace
{
class SearchSelectionDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    test::Application();
    Settings() = SettingsRecord();
    Search() = SearchValues();
    Lanscout3::Unbind();
    SetProgramFolder(m_Scratch.Path());
    // The simulated projectors answer on the loopback connection.
    setenv("KVX_SEARCH_LOOPBACK", "1", 1);
    std::filesystem::create_symlink(KVX_LANSCOUT_LIBRARY, m_Scratch.File(LanscoutFileName));
  }
  void TearDown() override
  {
    test::SetSearchPort(m_Scratch.File(LanscoutFileName), 5320);
    unsetenv("KVX_SEARCH_LOOPBACK");
    Lanscout3::Unbind();
    SetProgramFolder("");
  }

  // kvx-projsim's search answer for each address, all on one port.
  void Answer(std::vector<std::string> const &addresses)
  {
    for (std::string const &address : addresses)
    {
      projsim::SearchResponderOptions options;
      options.FirstAddress = address;
      options.Port = m_Responders.empty() ? 0 : m_Responders.front()->Port();
      m_Responders.push_back(std::make_unique<projsim::SearchResponder>(options));
      projsim::SearchProjector named;
      named.Name = "PJ-" + address.substr(address.rfind('.') + 1);
      m_Responders.back()->Set(0, named);
      std::string error;
      ASSERT_TRUE(m_Responders.back()->Start(&error)) << error;
    }
    test::SetSearchPort(m_Scratch.File(LanscoutFileName), m_Responders.front()->Port());
  }

  // Shows the host form; `operate` is called every 20 ms on the selection
  // dialog while it is shown, until the form closes (10 s at most).
  int RunHost(std::function<void(QWidget *)> operate)
  {
    frmLanscoutCallDlg host;
    QTimer hand;
    hand.setInterval(20);
    QObject::connect(&hand, &QTimer::timeout, &host,
                     [&operate]
                     {
                       if (QWidget *dialog = test::SelectionWindow())
                       {
                         operate(dialog);
                       }
                     });
    hand.start();
    // At the latest the search ends as with Esc.
    QTimer::singleShot(10000, &host, [&host] { static_cast<QDialog &>(host).reject(); });
    int const result = host.exec();
    hand.stop();
    // The selection's dialog is deleted later, on this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
  }

  std::vector<std::string> Addresses() const
  {
    std::vector<std::string> rows;
    for (ProjectorRow const &row : Settings().Rows)
    {
      rows.push_back(row.IPAddress);
    }
    return rows;
  }

  test::ScratchFolder m_Scratch;
  test::CatalogInUse m_Catalog;
  ScriptedFormServices m_Services;
  std::vector<std::unique_ptr<projsim::SearchResponder>> m_Responders;
};

TEST_F(SearchSelectionDialogTest, TheProjectorsTickedInTheDialogFillTheRowsInAddressOrder)
{
  Answer({"127.0.0.30", "127.0.0.4", "127.0.0.100"});
  // The projector in use comes ticked and marked as connected.
  Settings().Rows[0].IPAddress = "127.0.0.4";
  Settings().Rows[3].IPAddress = "192.168.0.99";
  Settings().ConnectionKind = 2;
  bool pressed = false;
  bool active = false;
  std::string inUseStatus;
  int const result = RunHost(
      [&](QWidget *dialog)
      {
        auto *rows = dialog->findChild<QTreeWidget *>();
        ASSERT_NE(rows, nullptr);
        if (!test::OnLoopback(dialog) || pressed || rows->topLevelItemCount() < 3)
        {
          return;
        }
        // The operator's keys go to the dialog, not to the hidden host form.
        active = QApplication::activeWindow() == dialog;
        QTreeWidgetItem const *inUse = test::RowOf(rows, "127.0.0.4");
        ASSERT_NE(inUse, nullptr);
        inUseStatus = inUse->text(2).toStdString();
        EXPECT_EQ(inUse->checkState(0), Qt::Checked);
        for (std::string const address : {"127.0.0.30", "127.0.0.100"})
        {
          ASSERT_NE(test::RowOf(rows, address), nullptr) << address;
          EXPECT_EQ(test::RowOf(rows, address)->checkState(0), Qt::Unchecked) << address;
        }
        pressed = test::TickAndConnect(dialog, {"127.0.0.4", "127.0.0.30", "127.0.0.100"});
      });
  EXPECT_TRUE(pressed) << "the dialog never listed the three projectors";
  EXPECT_TRUE(active);
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(inUseStatus, "Connected");
  EXPECT_TRUE(Search().Connected);
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"127.0.0.4", "127.0.0.30", "127.0.0.100", ""}));
  EXPECT_EQ(Settings().Rows[0].ProjectorName, "PJ-4");
  EXPECT_EQ(Settings().Rows[1].ProjectorName, "PJ-30");
  EXPECT_EQ(Settings().Rows[2].ProjectorName, "PJ-100");
  EXPECT_EQ(Settings().ConnectionKind, 1);
  EXPECT_EQ(Search().Handle, nullptr);
  EXPECT_EQ(test::SelectionWindow(), nullptr);
  EXPECT_TRUE(m_Services.Boxes.Shown.empty());
}

TEST_F(SearchSelectionDialogTest, TheLoopbackSwitchStartsTheSearchOnLoopbackBeforeAnyChoice)
{
  auto text = [](std::vector<uint8_t> const &record, size_t at)
  { return std::string(reinterpret_cast<char const *>(record.data() + at)); };
  std::optional<std::vector<uint8_t>> const adapter = FirstAdapterRecord();
  ASSERT_TRUE(adapter.has_value());
  EXPECT_EQ(text(*adapter, 8), "lo");
  EXPECT_EQ(text(*adapter, 432), "127.0.0.1");
  EXPECT_EQ(text(*adapter, 448), "255.0.0.0");
  // Without the switch the first adapter is never the loopback.
  unsetenv("KVX_SEARCH_LOOPBACK");
  if (std::optional<std::vector<uint8_t>> const real = FirstAdapterRecord())
  {
    EXPECT_NE(text(*real, 8), "lo");
    EXPECT_NE(text(*real, 432).rfind("127.", 0), 0u);
  }
  setenv("KVX_SEARCH_LOOPBACK", "1", 1);

  // The dialog opens on lo and finds the projector there unasked.
  Answer({"127.0.0.32"});
  std::string firstShown = "(never shown)";
  bool found = false;
  RunHost(
      [&](QWidget *dialog)
      {
        auto *connections = dialog->findChild<QComboBox *>();
        auto *rows = dialog->findChild<QTreeWidget *>();
        ASSERT_NE(connections, nullptr);
        if (firstShown == "(never shown)")
        {
          firstShown = connections->currentText().toStdString();
        }
        if (!found && rows->topLevelItemCount() >= 1)
        {
          found = true;
          QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        }
      });
  EXPECT_EQ(firstShown, "lo");
  EXPECT_TRUE(found);
}

TEST_F(SearchSelectionDialogTest, ExitOrEscapeInTheDialogEndsTheSearchAndKeepsTheRows)
{
  Answer({"127.0.0.31"});
  for (bool const escape : {false, true})
  {
    Settings().Rows[0].IPAddress = "192.168.0.10";
    Settings().Rows[0].ProjectorName = "Kept";
    bool left = false;
    int const result = RunHost(
        [&](QWidget *dialog)
        {
          auto *rows = dialog->findChild<QTreeWidget *>();
          if (!test::OnLoopback(dialog) || left || rows->topLevelItemCount() < 1)
          {
            return;
          }
          left = true;
          if (escape)
          {
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
          }
          else
          {
            QPushButton *close = test::ButtonOf(dialog, "C&lose");
            ASSERT_NE(close, nullptr);
            test::Click(close);
          }
        });
    EXPECT_TRUE(left) << escape;
    EXPECT_EQ(result, QDialog::Rejected) << escape;
    EXPECT_FALSE(Search().Connected) << escape;
    EXPECT_EQ(Settings().Rows[0].IPAddress, "192.168.0.10") << escape;
    EXPECT_EQ(Settings().Rows[0].ProjectorName, "Kept") << escape;
    EXPECT_EQ(Search().Handle, nullptr) << escape;
    EXPECT_EQ(test::SelectionWindow(), nullptr) << escape;
  }
}
} // namespace
} // namespace frontend
} // namespace kvx
