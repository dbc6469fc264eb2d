#include "kvxSelectionObject.h"
#include "kvxAddressInput.h"
#include "kvxLanscout.h"
#include "kvxLanscoutTestSupport.h"
#include "kvxProjectorLists.h"
#include "kvxSearchReplies.h"
#include "kvxSearchResponder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
using namespace kvx::lanscout;
namespace fs = std::filesystem;

struct Raised
{
  int Event;
  std::vector<uint8_t> Data;
};
std::vector<Raised> Events;

int Callback(int event, int value, void *data, intptr_t, intptr_t)
{
  EXPECT_EQ(value, 0);
  Raised r{event, {}};
  if (event == SelectionObject::EventConnect)
  {
    auto const *d = static_cast<uint8_t const *>(data);
    r.Data.assign(d, d + SelectionEntries::ResultSize);
  }
  Events.push_back(r);
  return 0;
}

template <class Condition> bool Pump(Condition done, int milliseconds = 5000)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done() && std::chrono::steady_clock::now() < end)
  {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

std::vector<uint8_t> Result(std::string const &address, uint32_t status = 32)
{
  std::vector<uint8_t> r(256, 0);
  SearchReplies::PutMagic(r.data());
  SearchReplies::Put32(r.data(), 20, status);
  std::memcpy(r.data() + 32, address.data(), address.size());
  return r;
}

class SelectionObjectTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { kvx::lanscout::test::Application(); }
  void SetUp() override
  {
    Events.clear();
    char pattern[] = "/tmp/kvx-selection-XXXXXX";
    root = mkdtemp(pattern);
    setenv("KVX_DATA_DIR", (root + "/data").c_str(), 1);
    setenv("KVX_REGISTRY_DIR", (root + "/registry").c_str(), 1);
    ASSERT_TRUE(responder.Start());
    ConnectSelectSetPort(responder.Port());
    ConnectSelectSetTimeout(1);
    adapter = AdapterList::Make("lo", "127.0.0.1", "255.0.0.0");
  }
  void TearDown() override
  {
    responder.Stop();
    unsetenv("KVX_DATA_DIR");
    unsetenv("KVX_REGISTRY_DIR");
    fs::remove_all(root);
  }
  void UserList(std::string const &entries)
  {
    fs::create_directories(ProjectorLists::Folder());
    std::ofstream(ProjectorLists::ListPath(2)) << "[Header Info]\r\nMagicCode=258-0017-686-1-5F\r\n"
                                               << entries;
  }

  std::string root;
  kvx::projsim::SearchResponder responder{
      {.Projectors = 3, .FirstAddress = "127.0.0.2", .Port = 0}};
  AdapterRecord adapter{};
};

TEST_F(SelectionObjectTest, ConnectCarriesTheChosenProjectors)
{
  UserList("[Setting 001]\r\nLanType=Range\r\nNetwork=127.0.0.2-4\r\n");
  std::vector<uint8_t> last(SelectionEntries::LastListSize, 0);
  int32_t one = 1;
  std::memcpy(last.data(), &one, 4);
  std::memcpy(last.data() + 4, "127.0.0.3", 9);
  void *handle = ConnectSelectCreate(0, nullptr, 1, adapter.data());
  ASSERT_NE(handle, nullptr);
  ConnectSelectSetLastPJ(handle, last.data());
  auto *selection = static_cast<SelectionObject *>(handle);
  ASSERT_EQ(ConnectSelectStart(handle, Callback), 1);
  // The second start gives 0 only after its five waits of 100 ms.
  auto const before = std::chrono::steady_clock::now();
  EXPECT_EQ(ConnectSelectStart(handle, Callback), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
  ASSERT_TRUE(Pump([&] { return selection->Entries().Entries().size() == 3; }));
  // Only the one in the list of projectors in use starts checked.
  int checked = 0;
  for (std::size_t i = 0; i < 3; ++i)
    if (selection->Checks()[i] == 1)
    {
      ++checked;
      EXPECT_EQ(SelectionEntries::AddressOf(selection->Entries().Entries()[i]), "127.0.0.3");
    }
  EXPECT_EQ(checked, 1);

  selection->Connect({}, "operator", "pass");
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].Event, 2000);
  ASSERT_EQ(Events[0].Data.size(), 12956u);
  EXPECT_EQ(SearchReplies::Get32(Events[0].Data.data(), 152), 1u);
  EXPECT_EQ(SearchReplies::Text(Events[0].Data.data(), 156 + 32, 16), "127.0.0.3");
  EXPECT_STREQ(reinterpret_cast<char const *>(Events[0].Data.data() + 19), "operator");

  // Busy: Update does nothing until the answer.
  selection->Update();
  EXPECT_EQ(Events.size(), 1u);
  EXPECT_NE(ConnectSelectRestart(handle, 0), 0);
  ASSERT_TRUE(Pump([&] { return !selection->Busy(); }));
  selection->Update();
  ASSERT_EQ(Events.size(), 2u);
  EXPECT_EQ(Events[1].Event, 2004);
  EXPECT_NE(ConnectSelectRestart(handle, 1), 0);
  ASSERT_TRUE(Pump([&] { return !selection->Busy(); }));
  // The refresh keeps the check states and finds the three again.
  ASSERT_TRUE(Pump([&] { return selection->Entries().Entries().size() == 3; }));

  selection->InputAddress();
  EXPECT_EQ(Events.back().Event, 2005);
  bool opened = false;
  kvx::lanscout::test::WhenShown<AddressInput>([&](AddressInput *)
                                               { opened = CS_IPInputDestroy() != 0; });
  EXPECT_NE(ConnectSelectRestart(handle, 1), 0);
  ASSERT_TRUE(Pump([&] { return !selection->Busy() && opened; }));
  ConnectSelectDestroy(handle);
  QCoreApplication::processEvents();
}

TEST_F(SelectionObjectTest, HundredRowsAndUpdatesOfKnownAddresses)
{
  SelectionObject *selection = new SelectionObject(0, nullptr);
  ASSERT_EQ(selection->Start(Callback), 1);
  for (int i = 0; i < 101; ++i)
    selection->TakeResult(
        Result("10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1)));
  EXPECT_EQ(selection->Entries().Entries().size(), 100u);
  selection->TakeResult(Result("10.0.0.1", 33));
  EXPECT_EQ(SelectionEntries::StatusOf(selection->Entries().Entries()[0]), 33u);
  selection->Destroy();
  QCoreApplication::processEvents();
}

TEST_F(SelectionObjectTest, TwentyOneRememberedAreShownCheckedButNotSearched)
{
  std::vector<uint8_t> records(21 * 128, 0);
  for (int i = 0; i < 21; ++i)
  {
    std::string a = "127.0.0." + std::to_string(i + 2);
    std::memcpy(records.data() + 128 * i + 32, a.data(), a.size());
  }
  ASSERT_EQ(ProjectorLists::WriteLastChosen(records, 21), 0);
  // Silence the subnet: only a search of the remembered ones could find them.
  for (int p = 0; p < 3; ++p)
  {
    auto s = responder.Get(p);
    s.Form = kvx::projsim::SearchReplyForm::Silent;
    responder.Set(p, s);
  }
  SelectionObject *selection = new SelectionObject(0x100, adapter.data());
  ASSERT_EQ(selection->Start(Callback), 1);
  Pump([] { return false; }, 200);
  EXPECT_EQ(responder.Requests(0), 1); // the subnet's broadcast, no single request
  selection->TakeResult(Result("127.0.0.5"));
  ASSERT_EQ(selection->Checks().size(), 1u);
  EXPECT_EQ(selection->Checks()[0], 1);
  selection->Destroy();
  QCoreApplication::processEvents();
}
} // namespace
