// The operator's search with the real search library: the host form starts
// the library's selection dialog, which lists what kvx-projsim's search
// answer reports on the loopback connection; the test ticks the projectors
// and presses Connect through the dialog's window, as the operator's mouse
// and keys arrive, and the rows take the chosen ones in address order.
#include "kvxLanscoutBinding.h"
#include "kvxScriptedFormServices.h"
#include "kvxSearchDll.h"
#include "kvxSearchResponder.h"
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

#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <memory>

namespace kvx
{
namespace frontend
{
namespace
{
// The library's selection dialog while it is shown.
QWidget *SelectionWindow()
{
  for (QWidget *top : QApplication::topLevelWidgets())
  {
    if (top->objectName() == "SelectionDialog" && top->isVisible())
    {
      return top;
    }
  }
  return nullptr;
}

// A left click on a control, delivered to its window as the window system
// delivers it (so a window that a modal one blocks does not get it).
void Click(QWidget *control, QPoint at)
{
  QWidget *top = control->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control->mapTo(top, at));
}

void Click(QWidget *control)
{
  Click(control, control->rect().center());
}

// Ticks a projector's row: a click on its name, then the space bar.
void Tick(QTreeWidget *rows, QTreeWidgetItem *row)
{
  QRect const place = rows->visualItemRect(row);
  Click(rows->viewport(), QPoint(place.left() + rows->columnWidth(0) / 2, place.center().y()));
  QTest::keyClick(rows->window()->windowHandle(), Qt::Key_Space);
}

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
    std::string const path = m_Scratch.File(LanscoutFileName);
    std::filesystem::create_symlink(KVX_LANSCOUT_LIBRARY, path);
    m_Library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m_Library, nullptr) << ::dlerror();
  }
  void TearDown() override
  {
    if (m_Library)
    {
      SetSearchPort(5320);
      ::dlclose(m_Library);
    }
    unsetenv("KVX_SEARCH_LOOPBACK");
    Lanscout3::Unbind();
    SetProgramFolder("");
  }

  // The library searches this port (the process's own, so that test
  // programs running side by side do not answer each other).
  void SetSearchPort(int port)
  {
    reinterpret_cast<int (*)(int)>(::dlsym(m_Library, "ConnectSelectSetPort"))(port);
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
    SetSearchPort(m_Responders.front()->Port());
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
                       if (QWidget *dialog = SelectionWindow())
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
  void *m_Library = nullptr;
  std::vector<std::unique_ptr<projsim::SearchResponder>> m_Responders;
};

// The loopback connection chosen in the dialog, as the operator chooses
// it; false while the search starts anew on it.
bool OnLoopback(QWidget *dialog)
{
  auto *connections = dialog->findChild<QComboBox *>();
  int const loopback = connections ? connections->findText("lo") : -1;
  EXPECT_GE(loopback, 0) << "no loopback connection listed";
  if (loopback < 0 || connections->currentIndex() == loopback)
  {
    return loopback >= 0;
  }
  connections->setCurrentIndex(loopback);
  return false;
}

QTreeWidgetItem *RowOf(QTreeWidget *rows, std::string const &address)
{
  for (int i = 0; i < rows->topLevelItemCount(); ++i)
  {
    if (rows->topLevelItem(i)->text(1).toStdString() == address)
    {
      return rows->topLevelItem(i);
    }
  }
  return nullptr;
}

QPushButton *ButtonOf(QWidget *dialog, QString const &caption)
{
  for (QPushButton *button : dialog->findChildren<QPushButton *>())
  {
    if (button->text() == caption)
    {
      return button;
    }
  }
  return nullptr;
}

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
        if (!OnLoopback(dialog) || pressed || rows->topLevelItemCount() < 3)
        {
          return;
        }
        // The operator's keys go to the dialog, not to the hidden host form.
        active = QApplication::activeWindow() == dialog;
        QTreeWidgetItem const *inUse = RowOf(rows, "127.0.0.4");
        ASSERT_NE(inUse, nullptr);
        inUseStatus = inUse->text(2).toStdString();
        EXPECT_EQ(inUse->checkState(0), Qt::Checked);
        for (std::string const address : {"127.0.0.30", "127.0.0.100"})
        {
          ASSERT_NE(RowOf(rows, address), nullptr) << address;
          ASSERT_EQ(RowOf(rows, address)->checkState(0), Qt::Unchecked) << address;
          Tick(rows, RowOf(rows, address));
          EXPECT_EQ(RowOf(rows, address)->checkState(0), Qt::Checked) << address;
        }
        QPushButton *connect = ButtonOf(dialog, "&Connect");
        ASSERT_NE(connect, nullptr);
        ASSERT_TRUE(connect->isEnabled());
        pressed = true;
        Click(connect);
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
  EXPECT_EQ(SelectionWindow(), nullptr);
  EXPECT_TRUE(m_Services.Boxes.Shown.empty());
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
          if (!OnLoopback(dialog) || left || rows->topLevelItemCount() < 1)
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
            QPushButton *close = ButtonOf(dialog, "C&lose");
            ASSERT_NE(close, nullptr);
            Click(close);
          }
        });
    EXPECT_TRUE(left) << escape;
    EXPECT_EQ(result, QDialog::Rejected) << escape;
    EXPECT_FALSE(Search().Connected) << escape;
    EXPECT_EQ(Settings().Rows[0].IPAddress, "192.168.0.10") << escape;
    EXPECT_EQ(Settings().Rows[0].ProjectorName, "Kept") << escape;
    EXPECT_EQ(Search().Handle, nullptr) << escape;
    EXPECT_EQ(SelectionWindow(), nullptr) << escape;
  }
}
} // namespace
} // namespace frontend
} // namespace kvx
