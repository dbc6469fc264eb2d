#include "kvxSelectionDialog.h"
#include "kvxAddressInput.h"
#include "kvxLanscout.h"
#include "kvxLanscoutStrings.h"
#include "kvxLanscoutTestSupport.h"
#include "kvxListEditor.h"
#include "kvxSearchReplies.h"
#include "kvxSelectionObject.h"

#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvx
{
namespace lanscout
{
namespace
{
struct Raised
{
  int Event;
  std::string Adapter;
  std::string User;
  std::string Password;
  int Count;
};
std::vector<Raised> Events;

int Callback(int event, int, void *data, intptr_t, intptr_t)
{
  Raised r{event, "", "", "", 0};
  if (event == SelectionObject::EventAdapter)
    r.Adapter = AdapterList::Address(static_cast<uint8_t const *>(data));
  if (event == SelectionObject::EventConnect)
  {
    auto const *d = static_cast<uint8_t const *>(data);
    r.Password = reinterpret_cast<char const *>(d);
    r.User = reinterpret_cast<char const *>(d + 19);
    r.Count = static_cast<int>(SearchReplies::Get32(d, 152));
  }
  Events.push_back(r);
  return 0;
}

std::vector<uint8_t> Result(std::string const &address, uint32_t status = 32)
{
  std::vector<uint8_t> r(256, 0);
  SearchReplies::PutMagic(r.data());
  SearchReplies::Put32(r.data(), 20, status);
  std::memcpy(r.data() + 32, address.data(), address.size());
  std::memcpy(r.data() + 96, "PJ", 2);
  r[91] = 1; // answered (what option 0x80 looks at)
  return r;
}

class SelectionDialogTest : public ::testing::Test
{
protected:
  void SetUp() override { Events.clear(); }
  void TearDown() override { Close(); }

  // A started selection without an adapter (nothing is searched) and its
  // dialog, fed the results of the given statuses on 10.0.0.1, .2, ...
  SelectionDialog *Open(uint32_t options, std::vector<uint32_t> const &statuses = {32},
                        int language = 1)
  {
    Close();
    handle = ConnectSelectCreate(options, nullptr, language, nullptr);
    selection = static_cast<SelectionObject *>(handle);
    EXPECT_EQ(ConnectSelectStart(handle, Callback), 1);
    for (std::size_t i = 0; i < statuses.size(); ++i)
      selection->TakeResult(Result("10.0.0." + std::to_string(i + 1), statuses[i]));
    return selection->Dialog();
  }
  void Close()
  {
    if (!handle)
      return;
    ConnectSelectDestroy(handle);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handle = nullptr;
  }
  void Answer(int answer)
  {
    ConnectSelectRestart(handle, answer);
    QCoreApplication::processEvents();
  }

  test::DialogScope scope;
  void *handle = nullptr;
  SelectionObject *selection = nullptr;
};

TEST_F(SelectionDialogTest, PasswordAndUserNameChecks)
{
  struct Case
  {
    QString Password;
    QString User;
    char const *Message; // null: event 2000
  };
  QString const tooLong = QString(63, 'u') + QString::fromUtf8("é"); // 64 characters, 65 bytes
  Case const cases[] = {
      {"abcd", "operator", nullptr},
      {"abcdefghijklmnop", "operator", nullptr},
      {"", "operator", nullptr},
      {"!z09", QString(64, 'u'), nullptr},
      {"abc", "operator",
       "The password is too short. Set the password to a length of 4 to 16 characters."},
      {"ab cd", "operator",
       "Invalid characters which cannot be used in the password are included."},
      {"ab{cd", "operator",
       "Invalid characters which cannot be used in the password are included."},
      {"abcd", tooLong, "The user name is too long. Set the user name to within 64 bytes."},
      {"abcd", "", "Input the user name."},
  };
  for (Case const &c : cases)
  {
    Events.clear();
    scope.Boxes.Shown.clear();
    SelectionDialog *dialog = Open(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->ConnectButton()->isEnabled());
    dialog->Rows()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(dialog->ConnectButton()->isEnabled());
    dialog->Password()->setText(c.Password);
    dialog->UserName()->setText(c.User);
    QTest::mouseClick(dialog->ConnectButton(), Qt::LeftButton);
    if (c.Message)
    {
      EXPECT_TRUE(Events.empty()) << c.Message;
      ASSERT_EQ(scope.Boxes.Shown.size(), 1u);
      EXPECT_EQ(scope.Boxes.Shown[0].Text, c.Message);
      EXPECT_EQ(scope.Boxes.Shown[0].Style, 0);          // OK, no icon
      EXPECT_EQ(dialog->Password()->text(), c.Password); // the typed texts stay
    }
    else
    {
      ASSERT_EQ(Events.size(), 1u) << c.Password.toStdString();
      EXPECT_EQ(Events[0].Event, 2000);
      EXPECT_EQ(Events[0].Count, 1);
      EXPECT_EQ(Events[0].Password, c.Password.toStdString());
      EXPECT_EQ(Events[0].User, c.User.toStdString());
      EXPECT_TRUE(scope.Boxes.Shown.empty());
    }
  }
}

TEST_F(SelectionDialogTest, HiddenUserGroupSendsNoNameOrPassword)
{
  SelectionDialog *dialog = Open(0x10);
  EXPECT_TRUE(dialog->UserGroup()->isHidden());
  dialog->Password()->setText("ab");
  dialog->UserName()->setText("");
  dialog->Rows()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  QTest::mouseClick(dialog->ConnectButton(), Qt::LeftButton);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Event, 2000);
  EXPECT_EQ(Events[0].User, "");
  EXPECT_EQ(Events[0].Password, "");
  EXPECT_TRUE(scope.Boxes.Shown.empty());
}

TEST_F(SelectionDialogTest, BusyProjectorIsGreyUnderOption8)
{
  for (uint32_t options : {0x8u, 0u})
  {
    SelectionDialog *dialog = Open(options, {33, 32});
    QTreeWidgetItem *busy = dialog->Rows()->topLevelItem(0);
    bool grey = options == 0x8;
    EXPECT_EQ(!(busy->flags() & Qt::ItemIsUserCheckable), grey);
    EXPECT_EQ(!(busy->flags() & Qt::ItemIsSelectable), grey);
    EXPECT_EQ(busy->data(0, Qt::CheckStateRole).isValid(), !grey); // no check box
    EXPECT_EQ(busy->foreground(0).color() ==
                  QApplication::palette().color(QPalette::Disabled, QPalette::Text),
              grey);
    // A click does not select it.
    QTreeWidget *rows = dialog->Rows();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(busy).center());
    EXPECT_EQ(rows->selectedItems().contains(busy), !grey);
    EXPECT_TRUE(dialog->Rows()->topLevelItem(1)->flags() & Qt::ItemIsUserCheckable);
  }
  // Connect with nothing checked raises nothing.
  QTest::mouseClick(selection->Dialog()->ConnectButton(), Qt::LeftButton);
  EXPECT_TRUE(Events.empty());
}

TEST_F(SelectionDialogTest, CompactVariantReadsProjctorListAndSendsRuder)
{
  SelectionDialog *dialog = Open(0x80, {32, 32});
  EXPECT_EQ(dialog->ProjectorGroup()->title(), "Projctor List");
  EXPECT_EQ(dialog->InputAddressButton()->text(), "&Address...");
  EXPECT_TRUE(dialog->UserGroup()->isHidden());
  EXPECT_TRUE(dialog->HelpButton()->isHidden());
  EXPECT_TRUE(dialog->EditListButton()->isHidden());
  EXPECT_TRUE(dialog->ConnectButton()->isEnabled()); // stays enabled here
  EXPECT_FALSE(dialog->Rows()->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
  // Nothing selected: no event.
  QTest::mouseClick(dialog->ConnectButton(), Qt::LeftButton);
  EXPECT_TRUE(Events.empty());
  dialog->Rows()->topLevelItem(1)->setSelected(true);
  QTest::mouseClick(dialog->ConnectButton(), Qt::LeftButton);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].User, "ruder");
  EXPECT_EQ(Events[0].Password, "");
  EXPECT_EQ(Events[0].Count, 1);

  dialog = Open(0x80);
  EXPECT_EQ(dialog->ProjectorGroup()->title(), "Projctor List");
  dialog = Open(0x80, {32}, 0);
  EXPECT_EQ(dialog->ProjectorGroup()->title().toStdString(), "接続先選択");
  EXPECT_EQ(dialog->ConnectButton()->text().toStdString(), "接続(&C)");
  dialog = Open(0, {32}, 0);
  EXPECT_EQ(dialog->ProjectorGroup()->title().toStdString(), "接続先選択");
  dialog = Open(0);
  EXPECT_EQ(dialog->ProjectorGroup()->title(), "Projector List");
}

TEST_F(SelectionDialogTest, SingleSelectionEnablesConnectForAChoosableRow)
{
  SelectionDialog *dialog = Open(0x4 | 0x8, {33, 32});
  EXPECT_FALSE(dialog->ConnectButton()->isEnabled());
  dialog->Rows()->topLevelItem(0)->setSelected(true);
  EXPECT_FALSE(dialog->ConnectButton()->isEnabled());
  dialog->Rows()->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(dialog->ConnectButton()->isEnabled());
  // A result for the selected address redraws and keeps it selected.
  selection->TakeResult(Result("10.0.0.2", 16));
  EXPECT_EQ(dialog->Rows()->topLevelItemCount(), 2);
  EXPECT_TRUE(dialog->Rows()->topLevelItem(1)->isSelected());
  QTest::mouseClick(dialog->ConnectButton(), Qt::LeftButton);
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].User, "ruder");
}

TEST_F(SelectionDialogTest, StatusColumnAndCaptions)
{
  std::vector<uint8_t> last(SelectionEntries::LastListSize, 0);
  int32_t one = 1;
  std::memcpy(last.data(), &one, 4);
  std::memcpy(last.data() + 4, "10.0.0.2", 8);
  handle = ConnectSelectCreate(0x2, nullptr, 1, nullptr);
  selection = static_cast<SelectionObject *>(handle);
  ConnectSelectSetLastPJ(handle, last.data());
  ConnectSelectStart(handle, Callback);
  selection->TakeResult(Result("10.0.0.1", 32));
  selection->TakeResult(Result("10.0.0.2", 32));
  selection->TakeResult(Result("10.0.0.3", 255));
  QTreeWidget *rows = selection->Dialog()->Rows();
  EXPECT_EQ(rows->topLevelItem(0)->text(2), "");
  EXPECT_EQ(rows->topLevelItem(1)->text(2), "Connected");
  EXPECT_EQ(rows->topLevelItem(2)->text(2), "Search Failed");
  EXPECT_EQ(rows->topLevelItem(0)->text(0), "PJ");
  EXPECT_EQ(rows->topLevelItem(1)->checkState(0), Qt::Checked); // in use: checked
  EXPECT_EQ(selection->Dialog()->ExitButton()->text(), "&Back");

  EXPECT_EQ(Open(0x400)->Rows()->topLevelItem(0)->text(2), "Available");
  EXPECT_EQ(Open(0x800)->ExitButton()->text(), "C&lose");
  SelectionDialog *lower = Open(0x2000);
  EXPECT_EQ(lower->ExitButton()->text(), "&Back");
  EXPECT_FALSE(lower->DetailButton()->isHidden());
  EXPECT_TRUE(lower->InputAddressButton()->isHidden());
  EXPECT_FALSE(lower->UserGroup()->isHidden());
  EXPECT_FALSE(Open(0x20)->Adapters()->isEnabled());
}

TEST_F(SelectionDialogTest, ButtonsRaiseTheirEventsAndWaitForTheAnswer)
{
  SelectionDialog *dialog = Open(0);
  dialog->close(); // by the frame: event 2002, not busy, the dialog stays
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Event, 2002);
  EXPECT_TRUE(dialog->isVisible());
  QTest::mouseClick(dialog->HelpButton(), Qt::LeftButton);
  QTest::mouseClick(dialog->UpdateButton(), Qt::LeftButton); // busy: nothing
  dialog->close();
  ASSERT_EQ(Events.size(), 2u);
  EXPECT_EQ(Events[1].Event, 2003);
  dialog->Rows()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  dialog->Password()->setText("ab");
  QTest::mouseClick(dialog->ConnectButton(), Qt::LeftButton); // busy: no check, no event
  EXPECT_TRUE(scope.Boxes.Shown.empty());
  EXPECT_EQ(Events.size(), 2u);
  ConnectSelectClose(handle); // ignored while busy
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog->isVisible());
  Answer(0);
  QTest::mouseClick(dialog->ExitButton(), Qt::LeftButton);
  EXPECT_EQ(Events.back().Event, 2001);
  Answer(1); // Exit carried out: hidden
  EXPECT_FALSE(dialog->isVisible());
  ConnectSelectOpen(handle);
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog->isVisible());

  // Input Address answered 0 opens nothing; answered 1 opens the dialog.
  bool opened = false;
  QTest::mouseClick(dialog->InputAddressButton(), Qt::LeftButton);
  EXPECT_EQ(Events.back().Event, 2005);
  Answer(0);
  EXPECT_FALSE(selection->Busy());
  QTest::mouseClick(dialog->InputAddressButton(), Qt::LeftButton);
  test::WhenShown<AddressInput>([&](AddressInput *) { opened = CS_IPInputDestroy() != 0; });
  Answer(1);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(selection->Busy());
}

TEST_F(SelectionDialogTest, UserNameFocusShowsTheGroupNote)
{
  SelectionDialog *dialog = Open(0);
  EXPECT_FALSE(dialog->PasswordNote()->isHidden());
  EXPECT_TRUE(dialog->GroupNameNote()->isHidden());
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(dialog->UserName(), &in);
  EXPECT_TRUE(dialog->PasswordNote()->isHidden());
  EXPECT_FALSE(dialog->GroupNameNote()->isHidden());
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(dialog->UserName(), &out);
  EXPECT_FALSE(dialog->PasswordNote()->isHidden());
}

TEST_F(SelectionDialogTest, EditListSavedRaisesUpdateAgain)
{
  SelectionDialog *dialog = Open(0);
  QTest::mouseClick(dialog->EditListButton(), Qt::LeftButton);
  EXPECT_EQ(Events.back().Event, 2006);
  test::WhenShown<ListEditor>([](ListEditor *e)
                              { QTest::mouseClick(e->OkButton(), Qt::LeftButton); });
  Answer(1);
  QCoreApplication::processEvents(); // the posted click of Update
  EXPECT_EQ(Events.back().Event, 2004);
  EXPECT_TRUE(selection->Busy());
  Answer(0);
  // Cancelled: no Update.
  QTest::mouseClick(dialog->EditListButton(), Qt::LeftButton);
  test::WhenShown<ListEditor>([](ListEditor *e)
                              { QTest::mouseClick(e->CancelButton(), Qt::LeftButton); });
  Answer(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(Events.back().Event, 2006);
}

TEST_F(SelectionDialogTest, DestroyWhileTheAddressDialogIsOpen)
{
  SelectionDialog *dialog = Open(0);
  QTest::mouseClick(dialog->InputAddressButton(), Qt::LeftButton);
  bool destroyed = false;
  void *running = handle;
  // The front end's timer destroys the selection from inside the dialog's loop.
  test::WhenShown<AddressInput>(
      [&](AddressInput *)
      {
        ConnectSelectDestroy(running);
        destroyed = true;
      });
  ConnectSelectRestart(handle, 1);
  handle = nullptr;
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(CS_IPInputDestroy(), 0);
}

TEST_F(SelectionDialogTest, ASearchThatFindsNothingSaysSoInEitherLanguage)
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
  AdapterRecord adapter = AdapterList::Make("lo", "127.0.0.1", "255.0.0.0");
  struct Case
  {
    int Language;
    char const *Word;
  };
  for (Case const c :
       {Case{1, "No projector was found."}, Case{0, "プロジェクターが見つかりませんでした。"}})
  {
    Close();
    handle = ConnectSelectCreate(0, nullptr, c.Language, adapter.data());
    selection = static_cast<SelectionObject *>(handle);
    ConnectSelectStart(handle, Callback);
    SelectionDialog *dialog = selection->Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Adapters()->currentText(), "lo");
    QLabel *word = dialog->NothingFound();
    EXPECT_FALSE(word->isVisibleTo(dialog)) << "shown while searching";
    EXPECT_TRUE(QTest::qWaitFor([&] { return word->isVisibleTo(dialog); }, 10000));
    EXPECT_EQ(word->text().toStdString(), c.Word);
    // A projector that answers late takes the word away.
    selection->TakeResult(Result("127.0.0.9"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !word->isVisibleTo(dialog); }, 2000));
  }
  Close();
  LanscoutStrings::SetLanguage(1);
  AdapterList::SetIncludeLoopback(false);
  ConnectSelectSetPort(port);
  close(silent);
}

TEST_F(SelectionDialogTest, AnotherConnectionRaises2007WithItsRecord)
{
  AdapterList::SetIncludeLoopback(true);
  AdapterRecord adapter = AdapterList::Make("none", "192.0.2.1", "255.255.255.0");
  handle = ConnectSelectCreate(0, nullptr, 1, adapter.data());
  selection = static_cast<SelectionObject *>(handle);
  ConnectSelectStart(handle, Callback);
  QComboBox *adapters = selection->Dialog()->Adapters();
  EXPECT_EQ(adapters->currentIndex(), -1); // not among the computer's adapters
  ASSERT_GE(adapters->count(), 1);
  adapters->setCurrentIndex(0); // the loopback adapter
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Event, 2007);
  EXPECT_EQ(Events[0].Adapter, "127.0.0.1");
  EXPECT_EQ(AdapterList::Address(selection->Adapter().data()), "192.0.2.1"); // until answered
  Answer(1);
  EXPECT_EQ(AdapterList::Address(selection->Adapter().data()), "127.0.0.1");
  EXPECT_EQ(adapters->currentIndex(), 0);
  AdapterList::SetIncludeLoopback(false);
}
} // namespace
} // namespace lanscout
} // namespace kvx
