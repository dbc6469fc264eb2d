#include "kvxAddressInput.h"
#include "kvxLanscout.h"
#include "kvxLanscoutTestSupport.h"
#include "kvxListEditor.h"
#include "kvxProjectorLists.h"
#include "kvxSearchDialog.h"
#include "kvxSearchResponder.h"
#include "kvxSelectionObject.h"
#include "kvxSettingDialog.h"

#include <QDeadlineTimer>
#include <QHeaderView>
#include <QTest>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kvx
{
namespace lanscout
{
namespace
{
namespace fs = std::filesystem;
using test::WhenShown;

constexpr char Invalid[] = "An invalid address is being used.";

std::string Dotted(uint32_t address)
{
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = address;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

std::string ReadFile(std::string const &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

class ListDialogsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    AddressInput::ForgetRemembered();
    SettingDialog::ForgetRemembered();
  }
  void TearDown() override { ProjectorLists::FailCopiesForTest(false, false); }
  void WriteList(int list, std::string const &entries)
  {
    fs::create_directories(ProjectorLists::Folder());
    std::ofstream(ProjectorLists::ListPath(list), std::ios::binary)
        << "[Header Info]\r\nMagicCode=258-0017-686-1-5F\r\nRevCode=Rev.1.0\r\n"
        << entries;
  }
  std::vector<std::string> WorkingCopies() const
  {
    std::vector<std::string> found;
    if (fs::exists(ProjectorLists::Folder()))
      for (auto const &e : fs::directory_iterator(ProjectorLists::Folder()))
        if (e.path().string().find("lst.tmp") != std::string::npos)
          found.push_back(e.path().string());
    return found;
  }
  static std::vector<std::string> Column(QTreeWidget *rows, int column)
  {
    std::vector<std::string> texts;
    for (int i = 0; i < rows->topLevelItemCount(); ++i)
      texts.push_back(rows->topLevelItem(i)->text(column).toStdString());
    return texts;
  }

  test::DialogScope scope;
};

TEST_F(ListDialogsTest, AddressChecks)
{
  struct Case
  {
    char const *Address;
    bool Range;
    char const *EndOctet;
    bool Accepted;
    char const *Start;
    char const *End;
  };
  Case const cases[] = {
      {"127.0.0.1", false, "", false, "", ""},
      {"0.1.2.3", false, "", false, "", ""},
      {"255.255.255.255", false, "", false, "", ""},
      {"192.168.1.", false, "", false, "", ""}, // a field left empty
      {"192.168.1.20", false, "", true, "192.168.1.20", "0.0.0.0"},
      {"192.168.1.20", true, "20", true, "192.168.1.20", "192.168.1.20"}, // one address
      {"192.168.1.20", true, "19", false, "", ""},
      {"192.168.1.20", true, "0", false, "", ""},
      {"192.168.1.20", true, "", false, "", ""},
      {"255.255.255.1", true, "9", false, "", ""}, // a valid address, no range start
      {"10.0.0.1", true, "255", true, "10.0.0.1", "10.0.0.255"},
  };
  for (Case const &c : cases)
  {
    scope.Boxes.Shown.clear();
    AddressInput dialog(ProjectorLists::UserList);
    dialog.show();
    dialog.AddressEdit()->SetText(c.Address);
    (c.Range ? dialog.RangeButton() : dialog.SingleButton())->setChecked(true);
    dialog.EndOctetEdit()->setText(c.EndOctet);
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.Accepted) << c.Address << " " << c.EndOctet;
    if (c.Accepted)
    {
      EXPECT_TRUE(scope.Boxes.Shown.empty());
      EXPECT_EQ(Dotted(dialog.Start()), c.Start);
      EXPECT_EQ(Dotted(dialog.End()), c.End);
    }
    else
    {
      ASSERT_EQ(scope.Boxes.Shown.size(), 1u) << c.Address;
      EXPECT_EQ(scope.Boxes.Shown[0].Text, Invalid);
      EXPECT_EQ(scope.Boxes.Shown[0].Title, "Address");
      EXPECT_TRUE(dialog.isVisible()); // stays with its input
      EXPECT_EQ(dialog.AddressEdit()->Field(0)->text().toStdString(),
                std::string(c.Address).substr(0, std::string(c.Address).find('.')));
    }
  }
}

TEST_F(ListDialogsTest, TheLoopbackSwitchLetsBothDialogsTakeLoopbackAddresses)
{
  setenv("KVX_SEARCH_LOOPBACK", "1", 1);
  AddressInput single(ProjectorLists::UserList);
  single.AddressEdit()->SetText("127.0.0.5");
  single.SingleButton()->setChecked(true);
  single.Add();
  AddressInput range(ProjectorLists::UserList);
  range.AddressEdit()->SetText("127.0.0.2");
  range.RangeButton()->setChecked(true);
  range.EndOctetEdit()->setText("9");
  range.Add();
  SettingDialog setting(ProjectorLists::UserList, nullptr);
  setting.NameEdit()->setText("sim");
  setting.SingleButton()->setChecked(true);
  setting.AddressEdit()->SetText("127.0.0.7");
  setting.Ok();
  // Still no address 0.x or the broadcast.
  AddressInput zero(ProjectorLists::UserList);
  zero.AddressEdit()->SetText("0.0.0.5");
  zero.SingleButton()->setChecked(true);
  zero.Add();
  unsetenv("KVX_SEARCH_LOOPBACK");
  EXPECT_EQ(single.result(), QDialog::Accepted);
  EXPECT_EQ(Dotted(single.Start()), "127.0.0.5");
  EXPECT_EQ(range.result(), QDialog::Accepted);
  EXPECT_EQ(Dotted(range.End()), "127.0.0.9");
  EXPECT_EQ(setting.result(), QDialog::Accepted);
  EXPECT_EQ(setting.Entry().IPAddress, "127.0.0.7");
  EXPECT_EQ(zero.result(), QDialog::Rejected);
  EXPECT_EQ(scope.Texts(), std::vector<std::string>{Invalid});
}

TEST_F(ListDialogsTest, AddressDialogRemembersAndTheGroupListTakesRanges)
{
  {
    AddressInput first(ProjectorLists::UserList);
    EXPECT_EQ(first.AddressEdit()->Field(0)->text(), "0"); // 0.0.0.0 at first
    EXPECT_FALSE(first.SingleButton()->isChecked());
    EXPECT_FALSE(first.RangeButton()->isChecked());
    EXPECT_FALSE(first.EndOctetEdit()->isEnabled());
    first.AddressEdit()->SetText("192.168.7.10");
    EXPECT_EQ(first.OctetLabel(2)->text(), "7");
    first.RangeButton()->setChecked(true);
    EXPECT_TRUE(first.EndOctetEdit()->isEnabled());
    first.EndOctetEdit()->setText("40");
    first.Add();
    EXPECT_EQ(first.result(), QDialog::Accepted);
  }
  AddressInput again(ProjectorLists::UserList);
  EXPECT_EQ(Dotted(again.AddressEdit()->Address()), "192.168.7.10");
  EXPECT_EQ(again.EndOctetEdit()->text(), "40");
  EXPECT_TRUE(again.RangeButton()->isChecked());

  AddressInput group(ProjectorLists::GroupList);
  EXPECT_FALSE(group.SingleButton()->isEnabled());
  EXPECT_TRUE(group.RangeButton()->isChecked());
}

TEST_F(ListDialogsTest, AddressExportReturnsTheRangeAndCancelGivesZero)
{
  WhenShown<AddressInput>(
      [](AddressInput *d)
      {
        d->AddressEdit()->SetText("172.16.0.5");
        d->RangeButton()->setChecked(true);
        d->EndOctetEdit()->setText("9");
        QTest::mouseClick(d->AddButton(), Qt::LeftButton);
      });
  uint32_t start = 1, end = 1;
  uint32_t result = CS_IPInputCreate(nullptr, 2, &start, &end, 1, 0);
  EXPECT_EQ(Dotted(start), "172.16.0.5");
  EXPECT_EQ(Dotted(end), "172.16.0.9");
  EXPECT_EQ(result, end);

  int destroyed = -1;
  WhenShown<AddressInput>([&](AddressInput *) { destroyed = CS_IPInputDestroy(); });
  EXPECT_EQ(CS_IPInputCreate(nullptr, 2, &start, &end, -1, 0), 0u);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u);
  EXPECT_EQ(CS_IPInputDestroy(), 0);
}

TEST_F(ListDialogsTest, SettingDialogChecksLengthsAndGivesEntries)
{
  SettingDialog dialog(ProjectorLists::UserList, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Add");
  EXPECT_EQ(dialog.font().family(), "MS Shell Dlg");
  EXPECT_EQ(dialog.font().pointSize(), 8); // the English setting dialog's
  EXPECT_TRUE(dialog.SingleButton()->isChecked());
  dialog.AddressEdit()->SetText("10.1.1.1");
  // 32 characters but 33 bytes.
  dialog.CommentEdit()->setText(QString(31, 'c') + QString::fromUtf8("é"));
  dialog.Ok();
  ASSERT_EQ(scope.Boxes.Shown.size(), 1u);
  EXPECT_EQ(scope.Boxes.Shown[0].Text,
            "The commnet is too long. Set the comment to within 32 bytes.");
  EXPECT_EQ(scope.Boxes.Shown[0].Title, "Comment");
  dialog.CommentEdit()->setText(QString(32, 'c'));
  dialog.NameEdit()->setText(QString(31, 'n') + QString::fromUtf8("é"));
  dialog.Ok();
  ASSERT_EQ(scope.Boxes.Shown.size(), 2u);
  EXPECT_EQ(scope.Boxes.Shown[1].Text,
            "The setting name is too long. Set the setting name to within 32 bytes.");
  dialog.NameEdit()->setText("hall");
  dialog.Ok();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Entry().LanType, "IP");
  EXPECT_EQ(dialog.Entry().IPAddress, "10.1.1.1");
  EXPECT_EQ(dialog.Entry().DeviceType, "LAN");

  // A Network entry edited unchanged becomes a Range of its hosts.
  ListEntry network;
  network.LanType = "Network";
  network.Network = "192.168.0.0/25";
  SettingDialog edit(ProjectorLists::UserList, &network);
  EXPECT_EQ(edit.windowTitle(), "Edit");
  EXPECT_TRUE(edit.RangeButton()->isChecked());
  edit.Ok();
  ASSERT_EQ(edit.result(), QDialog::Accepted);
  EXPECT_EQ(edit.Entry().LanType, "Range");
  EXPECT_EQ(edit.Entry().Network, "192.168.0.1-126");

  SettingDialog group(ProjectorLists::GroupList, nullptr);
  EXPECT_FALSE(group.SingleButton()->isEnabled());
  EXPECT_TRUE(group.RangeButton()->isChecked());
}

TEST_F(ListDialogsTest, DuplicateAddressAsksAndNoLeavesTheList)
{
  WriteList(2, "[Setting 001]\r\nDeviceType=LAN\r\nLanType=IP\r\nIPAddress=10.0.0.5\r\n"
               "SettingName=old\r\n");
  ListEditor editor(ProjectorLists::UserList);
  ASSERT_TRUE(editor.Opened());
  std::string before = ReadFile(editor.WorkingPath());
  for (int answer : {forms::MessageBoxes::AnswerNo, forms::MessageBoxes::AnswerYes})
  {
    scope.Boxes.Answers = {answer};
    WhenShown<SettingDialog>(
        [](SettingDialog *d)
        {
          d->NameEdit()->setText("new");
          d->AddressEdit()->SetText("10.0.0.5");
          QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
    QTest::mouseClick(editor.AddButton(), Qt::LeftButton);
    ASSERT_FALSE(scope.Boxes.Shown.empty());
    EXPECT_EQ(scope.Boxes.Shown.back().Text, "The same address already exists. Overwrite?");
    EXPECT_EQ(scope.Boxes.Shown.back().Title, "Overwrite");
    EXPECT_EQ(scope.Boxes.Shown.back().Style,
              forms::MessageBoxes::YesNo | forms::MessageBoxes::IconQuestion);
    if (answer == forms::MessageBoxes::AnswerNo)
    {
      EXPECT_EQ(ReadFile(editor.WorkingPath()), before);
    }
  }
  // Yes wrote over the same entry: still one row.
  EXPECT_EQ(Column(editor.Rows(), 0), std::vector<std::string>{"new"});
  EXPECT_EQ(Column(editor.Rows(), 1), std::vector<std::string>{"10.0.0.5"});
}

TEST_F(ListDialogsTest, RowsSortByTheClickedColumn)
{
  WriteList(2, "[Setting 001]\r\nLanType=IP\r\nIPAddress=10.0.0.20\r\nSettingName=b\r\n"
               "[Setting 002]\r\nLanType=Network\r\nNetwork=192.168.0.0/24\r\nSettingName=c\r\n"
               "[Setting 003]\r\nLanType=IP\r\nIPAddress=10.0.0.3\r\nSettingName=a\r\n"
               "[Setting 004]\r\nLanType=Range\r\nNetwork=10.0.0.1-9\r\nSettingName=B\r\n");
  ListEditor editor(ProjectorLists::UserList);
  editor.show();
  using Texts = std::vector<std::string>;
  EXPECT_EQ(Column(editor.Rows(), 0), (Texts{"b", "c", "a", "B"})); // file order
  EXPECT_EQ(Column(editor.Rows(), 1),
            (Texts{"10.0.0.20", "192.168.0.1-254", "10.0.0.3", "10.0.0.1-9"}));
  editor.SortBy(1);
  // Addresses as numbers; texts that are no address after them, in file order.
  EXPECT_EQ(Column(editor.Rows(), 0), (Texts{"a", "b", "c", "B"}));
  editor.SortBy(1);
  EXPECT_EQ(Column(editor.Rows(), 0), (Texts{"c", "B", "b", "a"}));
  // Byte order: capitals first; the first click on a column sorts ascending.
  editor.Rows()->header()->sectionClicked(0);
  EXPECT_EQ(Column(editor.Rows(), 0), (Texts{"B", "a", "b", "c"}));
  editor.Rows()->header()->sectionClicked(0);
  EXPECT_EQ(Column(editor.Rows(), 0), (Texts{"c", "b", "a", "B"}));

  EXPECT_FALSE(editor.EditButton()->isEnabled());
  editor.Rows()->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(editor.EditButton()->isEnabled());
  EXPECT_TRUE(editor.DeleteButton()->isEnabled());
  scope.Boxes.Answers = {forms::MessageBoxes::AnswerYes};
  editor.Delete();
  EXPECT_EQ(scope.Boxes.Shown.back().Text, "OK to delete selected list?");
  EXPECT_EQ(Column(editor.Rows(), 0), (Texts{"b", "a", "B"})); // still sorted
}

TEST_F(ListDialogsTest, GroupListEditorHasNoSearch)
{
  WriteList(1, "[Setting 001]\r\nLanType=IP\r\nIPAddress=10.0.0.20\r\n"
               "[Setting 002]\r\nLanType=Range\r\nNetwork=10.0.0.1-9\r\n");
  ListEditor editor(ProjectorLists::GroupList);
  editor.show();
  EXPECT_EQ(editor.windowTitle(), "Edit Group List");
  EXPECT_FALSE(editor.SearchButton()->isVisible());
  EXPECT_EQ(editor.Rows()->topLevelItemCount(), 1);
  ListEditor user(ProjectorLists::UserList);
  user.show();
  EXPECT_EQ(user.windowTitle(), "Edit Projector List");
  EXPECT_TRUE(user.SearchButton()->isVisible());
}

TEST_F(ListDialogsTest, EditorSavesOnOkAndKeepsTheListOtherwise)
{
  WriteList(2, "[Setting 001]\r\nLanType=IP\r\nIPAddress=10.0.0.5\r\n");
  std::string const path = ProjectorLists::ListPath(2);
  std::string const before = ReadFile(path);
  auto addOne = [](ListEditor *editor)
  {
    WhenShown<SettingDialog>(
        [](SettingDialog *d)
        {
          d->AddressEdit()->SetText("10.0.0.6");
          QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
    QTest::mouseClick(editor->AddButton(), Qt::LeftButton);
  };

  // Cancel: the list byte for byte, the working copy gone.
  WhenShown<ListEditor>(
      [&](ListEditor *e)
      {
        addOne(e);
        EXPECT_EQ(e->Rows()->topLevelItemCount(), 2);
        QTest::mouseClick(e->CancelButton(), Qt::LeftButton);
      });
  EXPECT_EQ(CS_PJListCreate(nullptr, 2, 1, 0), -1);
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_TRUE(WorkingCopies().empty());

  // The copy back fails: our message, -1, the list as it was.
  ProjectorLists::FailCopiesForTest(false, true);
  WhenShown<ListEditor>(
      [&](ListEditor *e)
      {
        addOne(e);
        QTest::mouseClick(e->OkButton(), Qt::LeftButton);
      });
  EXPECT_EQ(CS_PJListCreate(nullptr, 2, 1, 0), -1);
  ASSERT_FALSE(scope.Boxes.Shown.empty());
  EXPECT_EQ(scope.Boxes.Shown.back().Text,
            "The list could not be saved. The changes were not kept.");
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_TRUE(WorkingCopies().empty());

  // The working copy cannot be made: -1 before any edit.
  ProjectorLists::FailCopiesForTest(true, false);
  EXPECT_EQ(CS_PJListCreate(nullptr, 2, 1, 0), -1);
  EXPECT_TRUE(WorkingCopies().empty());

  // OK saves.
  WhenShown<ListEditor>(
      [&](ListEditor *e)
      {
        addOne(e);
        QTest::mouseClick(e->OkButton(), Qt::LeftButton);
      });
  EXPECT_EQ(CS_PJListCreate(nullptr, 2, 1, 0), 0);
  uint32_t values[100];
  ASSERT_EQ(CS_GetPJList(values, nullptr, 1, 2), 2);
  EXPECT_EQ(Dotted(values[1]), "10.0.0.6");
  EXPECT_TRUE(WorkingCopies().empty());
  EXPECT_EQ(CS_PJListDestroy(), 0);
}

TEST_F(ListDialogsTest, DestroyClosesTheEditorAndTheDialogItOpened)
{
  int destroyed = -1;
  WhenShown<ListEditor>(
      [&](ListEditor *e)
      {
        WhenShown<SettingDialog>([&](SettingDialog *) { destroyed = CS_PJListDestroy(); });
        QTest::mouseClick(e->AddButton(), Qt::LeftButton);
      });
  EXPECT_EQ(CS_PJListCreate(nullptr, 2, 1, 0), -1);
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(WorkingCopies().empty());
  EXPECT_FALSE(fs::exists(ProjectorLists::ListPath(2)));
}

TEST_F(ListDialogsTest, JapaneseTexts)
{
  LanscoutStrings::SetLanguage(0);
  AddressInput dialog(ProjectorLists::UserList);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "アドレス入力");
  EXPECT_EQ(dialog.font().family().toStdString(), "ＭＳ Ｐゴシック");
  EXPECT_EQ(dialog.font().pointSize(), 9);
  dialog.AddressEdit()->SetText("127.0.0.1");
  dialog.Add();
  ASSERT_EQ(scope.Boxes.Shown.size(), 1u);
  EXPECT_EQ(scope.Boxes.Shown[0].Text, "無効なアドレスを使用しています。");
  LanscoutStrings::SetLanguage(1);
}

TEST_F(ListDialogsTest, ASearchThatFindsNothingSaysSo)
{
  // A port on loopback that takes the search and never answers.
  int silent = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof local;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr *>(&local), sizeof local), 0);
  getsockname(silent, reinterpret_cast<sockaddr *>(&local), &size);
  int const port = ConnectSelectGetPort();
  ConnectSelectSetPort(ntohs(local.sin_port));
  AdapterList::SetIncludeLoopback(true);
  {
    SearchDialog dialog;
    dialog.show();
    EXPECT_FALSE(dialog.NothingFound()->isVisibleTo(&dialog)) << "nothing searched yet";
    dialog.Adapters()->setCurrentIndex(0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return dialog.NothingFound()->isVisibleTo(&dialog); }, 10000));
    EXPECT_EQ(dialog.NothingFound()->text().toStdString(), "No projector was found.");
  }
  AdapterList::SetIncludeLoopback(false);
  ConnectSelectSetPort(port);
  close(silent);
}

TEST_F(ListDialogsTest, SearchAddsTheCheckedProjectorsOnce)
{
  projsim::SearchResponder responder{{.Projectors = 3, .FirstAddress = "127.0.0.2", .Port = 0}};
  ASSERT_TRUE(responder.Start());
  int const port = ConnectSelectGetPort();
  ConnectSelectSetPort(responder.Port());
  AdapterList::SetIncludeLoopback(true);
  WriteList(2, "[Setting 001]\r\nLanType=IP\r\nIPAddress=127.0.0.3\r\n");
  ListEditor editor(ProjectorLists::UserList);
  editor.show();
  WhenShown<SearchDialog>(
      [](SearchDialog *d)
      {
        // No selection runs: no connection is chosen until the user picks one.
        EXPECT_EQ(d->Adapters()->currentIndex(), -1);
        EXPECT_FALSE(d->OkButton()->isEnabled());
        d->Adapters()->setCurrentIndex(0);
        QDeadlineTimer deadline(5000);
        while (d->Rows()->topLevelItemCount() < 3 && !deadline.hasExpired())
          QTest::qWait(5);
        ASSERT_EQ(d->Rows()->topLevelItemCount(), 3);
        for (int i = 0; i < 3; ++i)
          d->Rows()->topLevelItem(i)->setCheckState(0, Qt::Checked);
        EXPECT_TRUE(d->OkButton()->isEnabled());
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
      });
  editor.Search();
  // 127.0.0.3 was listed: the message, and the two others added.
  EXPECT_EQ(scope.Texts(), std::vector<std::string>{"The same address already exists."});
  std::vector<std::string> addresses = Column(editor.Rows(), 1);
  ASSERT_EQ(addresses.size(), 3u);
  EXPECT_EQ(addresses[0], "127.0.0.3");
  std::sort(addresses.begin() + 1, addresses.end());
  EXPECT_EQ(addresses[1], "127.0.0.2");
  EXPECT_EQ(addresses[2], "127.0.0.4");
  EXPECT_FALSE(editor.Rows()->topLevelItem(1)->text(2).isEmpty()); // the name as comment
  AdapterList::SetIncludeLoopback(false);
  ConnectSelectSetPort(port);
  responder.Stop();
}
} // namespace
} // namespace lanscout
} // namespace kvx
