#include "kvxLanscoutBinding.h"
#include "kvxScriptedFormServices.h"
#include "kvxSearchDll.h"
#include "kvxSearchResponder.h"
#include "kvxSettingsRecord.h"
#include "kvxTandemtrimTestSupport.h"
#include "kvxfrmLanscoutCallDlg.h"
#include "kvxinifile.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <memory>

namespace kvx
{
namespace frontend
{
namespace
{
class SearchHandOffTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    test::Application();
    Settings() = SettingsRecord();
    Search() = SearchValues();
    Lanscout3::Unbind();
    SetProgramFolder(m_Scratch.Path());
  }
  void TearDown() override
  {
    Lanscout3::Unbind();
    SetProgramFolder("");
    if (m_Fake)
    {
      ::dlclose(m_Fake);
    }
  }

  // The stand-in as the program folder's search library, playing `script`.
  void Fake(std::string const &script)
  {
    std::string const path = m_Scratch.File(LanscoutFileName);
    if (!m_Fake)
    {
      std::filesystem::create_symlink(KVX_FAKE_LANSCOUT_LIBRARY, path);
      m_Fake = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ASSERT_NE(m_Fake, nullptr);
    reinterpret_cast<void (*)(char const *)>(::dlsym(m_Fake, "FakeLanscoutScript"))(script.c_str());
  }
  std::string Record() const
  {
    return reinterpret_cast<char const *(*)()>(::dlsym(m_Fake, "FakeLanscoutRecord"))();
  }
  // Shows the host form until it closes (10 s at most).
  void RunHost()
  {
    frmLanscoutCallDlg host;
    QTimer::singleShot(10000, &host,
                       [&host] { static_cast<QDialog &>(host).done(QDialog::Rejected); });
    host.exec();
    if (m_Fake)
    {
      reinterpret_cast<void (*)()>(::dlsym(m_Fake, "FakeLanscoutFinish"))();
    }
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
  void KeepRows()
  {
    Settings().Rows[0].IPAddress = "192.168.0.10";
    Settings().Rows[0].ProjectorName = "Kept";
  }

  test::ScratchFolder m_Scratch;
  test::CatalogInUse m_Catalog;
  ScriptedFormServices m_Services;
  void *m_Fake = nullptr;
};

TEST_F(SearchHandOffTest, ConnectFillsTheRowsInAddressOrder)
{
  struct Case
  {
    std::vector<std::string> Chosen;
    std::vector<std::string> Rows;
  };
  std::vector<Case> const cases = {
      {{"127.0.0.30", "127.0.0.4", "127.0.0.100"}, {"127.0.0.4", "127.0.0.30", "127.0.0.100", ""}},
      {{"10.0.0.9", "10.0.0.200", "10.0.0.3", "10.0.0.12", "10.0.0.1", "10.0.0.50"},
       {"10.0.0.1", "10.0.0.3", "10.0.0.9", "10.0.0.12"}},
      {{"10.1.0.0", "9.255.255.255"}, {"9.255.255.255", "10.1.0.0", "", ""}},
  };
  for (Case const &c : cases)
  {
    std::string script;
    for (std::string const &address : c.Chosen)
    {
      script += "entry " + address + " PJ-" + address + " 1920 1080 1\n";
    }
    Fake(script + "connect\n");
    Settings() = SettingsRecord();
    Settings().Rows[3].IPAddress = "192.168.0.99";
    Settings().ConnectionKind = 2;
    RunHost();
    EXPECT_TRUE(Search().Connected);
    EXPECT_EQ(Addresses(), c.Rows);
    EXPECT_EQ(Settings().Rows[0].ProjectorName, "PJ-" + c.Rows[0]);
    EXPECT_EQ(Settings().Rows[0].PanelWidth, 1920);
    EXPECT_EQ(Settings().Rows[0].PanelHeight, 1080);
    EXPECT_EQ(Settings().ConnectionKind, 1);
    EXPECT_EQ(Search().Handle, nullptr);
    EXPECT_NE(Record().find("create 0x1400810 language 1"), std::string::npos) << Record();
    EXPECT_NE(Record().find("application 512\nlastpj 1 192.168.0.99\nstart\n"), std::string::npos)
        << Record();
    EXPECT_NE(Record().find("destroy"), std::string::npos);
  }
}

TEST_F(SearchHandOffTest, AnUnselectableEntryGivesANameWithoutAddress)
{
  Fake("entry 10.0.0.2 Grey 1024 768 0\nentry 10.0.0.1 Ready 800 600 1\nconnect\n");
  RunHost();
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"10.0.0.1", "", "", ""}));
  EXPECT_EQ(Settings().Rows[1].ProjectorName, "Grey");
  EXPECT_EQ(Settings().Rows[1].PanelWidth, 1024);
  EXPECT_EQ(Settings().Rows[2].ProjectorName, "");
  EXPECT_EQ(Settings().Rows[2].PanelWidth, 0);
}

TEST_F(SearchHandOffTest, ProjectorsAnsweringTheSimulatorsSearchFillTheRows)
{
  std::vector<std::unique_ptr<projsim::SearchResponder>> responders;
  std::string targets;
  for (char const *address : {"127.0.0.30", "127.0.0.4", "127.0.0.100"})
  {
    projsim::SearchResponderOptions options;
    options.FirstAddress = address;
    options.Port = 0;
    responders.push_back(std::make_unique<projsim::SearchResponder>(options));
    std::string error;
    ASSERT_TRUE(responders.back()->Start(&error)) << error;
    targets += std::string(" ") + address + ":" + std::to_string(responders.back()->Port());
  }
  Fake(std::string("search ") + KVX_LANSCOUT_LIBRARY + targets + "\nconnect\n");
  RunHost();
  EXPECT_TRUE(Search().Connected);
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"127.0.0.4", "127.0.0.30", "127.0.0.100", ""}));
  EXPECT_FALSE(Settings().Rows[0].ProjectorName.empty());
}

TEST_F(SearchHandOffTest, OnlyValidAddressesAreInUseAndNoneInDemoMode)
{
  Settings().Rows[0].IPAddress = "192.168.0.10";
  Settings().Rows[1].IPAddress = "192.168.0.300";
  Settings().Rows[2].IPAddress = "";
  Settings().Rows[3].IPAddress = "10.0.0.5";
  Fake("event 2001\n");
  RunHost();
  EXPECT_NE(Record().find("lastpj 2 192.168.0.10 10.0.0.5\n"), std::string::npos) << Record();
  EXPECT_FALSE(Search().Connected);
  EXPECT_EQ(Settings().Rows[1].IPAddress, "192.168.0.300");

  Settings().DemoMode = 1;
  Fake("event 2002\n");
  RunHost();
  EXPECT_NE(Record().find("lastpj 0\n"), std::string::npos) << Record();
}

TEST_F(SearchHandOffTest, HelpOpensTheHelpFileAndTheSelectionGoesOn)
{
  KeepRows();
  Fake("event 2003\nanswer\nevent 2004\nanswer\nconnect 1\nevent 2001\n");
  RunHost();
  ASSERT_EQ(m_Services.Shell.Opened.size(), 1u);
  EXPECT_EQ(m_Services.Shell.Opened[0], m_Scratch.File("TandemtrimHelpE.chm"));
  std::string const record = Record();
  EXPECT_NE(record.find("start\nrestart 0\nrestart 1\ndestroy\n"), std::string::npos) << record;
  // The connect with a value other than 0 was not taken.
  EXPECT_FALSE(Search().Connected);
  EXPECT_EQ(Settings().Rows[0].IPAddress, "192.168.0.10");
}

TEST_F(SearchHandOffTest, EscapeEndsTheSearchAsExitDoes)
{
  KeepRows();
  Fake("answer\n");
  frmLanscoutCallDlg host;
  QTimer::singleShot(50, &host, [&host] { QTest::keyClick(&host, Qt::Key_Escape); });
  QTimer::singleShot(10000, &host,
                     [&host] { static_cast<QDialog &>(host).done(QDialog::Accepted); });
  EXPECT_EQ(host.exec(), QDialog::Rejected);
  reinterpret_cast<void (*)()>(::dlsym(m_Fake, "FakeLanscoutFinish"))();
  EXPECT_NE(Record().find("start\ndestroy\n"), std::string::npos) << Record();
  EXPECT_FALSE(Search().Connected);
  EXPECT_EQ(Settings().Rows[0].IPAddress, "192.168.0.10");
}

TEST_F(SearchHandOffTest, TheSearchLibraryItselfIsBoundStartedAndEnded)
{
  KeepRows();
  std::filesystem::create_symlink(KVX_LANSCOUT_LIBRARY, m_Scratch.File(LanscoutFileName));
  // Its search goes out on loopback only.
  setenv("KVX_SEARCH_LOOPBACK", "1", 1);
  frmLanscoutCallDlg host;
  QTimer::singleShot(200, &host, [&host] { QTest::keyClick(&host, Qt::Key_Escape); });
  QTimer::singleShot(10000, &host,
                     [&host] { static_cast<QDialog &>(host).done(QDialog::Accepted); });
  EXPECT_EQ(host.exec(), QDialog::Rejected);
  EXPECT_TRUE(m_Services.Boxes.Shown.empty());
  EXPECT_NE(Lanscout3::Functions().Create, nullptr);
  EXPECT_EQ(Search().Handle, nullptr);
  EXPECT_FALSE(Search().Connected);
  EXPECT_EQ(Settings().Rows[0].IPAddress, "192.168.0.10");
  // Its deletion is posted to this thread.
  QCoreApplication::processEvents();
  unsetenv("KVX_SEARCH_LOOPBACK");
}

TEST_F(SearchHandOffTest, TwentyEventsInQuickSuccessionAllArriveInOrder)
{
  std::string script;
  for (int i = 0; i < 20; ++i)
  {
    script += "event " + std::to_string(2004 + i % 6) + "\n";
  }
  Fake(script + "event 2001\n");
  RunHost();
  std::string expected = "start\n";
  for (int i = 0; i < 20; ++i)
  {
    expected += "restart 1\n";
  }
  EXPECT_NE(Record().find(expected + "destroy\n"), std::string::npos) << Record();
}

TEST_F(SearchHandOffTest, AnEventAfterTheFormClosedIsDroppedUnanswered)
{
  Fake("event 2001\n");
  RunHost();
  std::string const before = Record();
  frmLanscoutCallDlg::CallBack(2004, 0, nullptr, 0, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(Record(), before);
}

TEST_F(SearchHandOffTest, AFailedCreateOrAMissingLibraryClosesTheFormAndKeepsTheRows)
{
  KeepRows();
  Fake("fail-create\n");
  RunHost();
  ASSERT_EQ(m_Services.Boxes.Shown.size(), 1u);
  EXPECT_EQ(m_Services.Boxes.Shown[0].Text, "");
  EXPECT_EQ(m_Services.Boxes.Shown[0].Style, 48);
  EXPECT_EQ(Record().find("start"), std::string::npos);
  EXPECT_FALSE(Search().Connected);
  EXPECT_EQ(Settings().Rows[0].IPAddress, "192.168.0.10");
  EXPECT_EQ(Settings().Rows[0].ProjectorName, "Kept");

  Lanscout3::Unbind();
  std::filesystem::create_directory(m_Scratch.File("empty"));
  SetProgramFolder(m_Scratch.File("empty"));
  RunHost();
  ASSERT_EQ(m_Services.Boxes.Shown.size(), 2u);
  EXPECT_NE(m_Services.Boxes.Shown[1].Text.find("libLanscout3.so could not be loaded"),
            std::string::npos);
  EXPECT_FALSE(Search().Connected);
  EXPECT_EQ(Settings().Rows[0].IPAddress, "192.168.0.10");
}

TEST(SearchDll, AddressOrderComparesNumbersPartByPart)
{
  EXPECT_TRUE(IsLowerAddress("127.0.0.4", "127.0.0.30"));
  EXPECT_FALSE(IsLowerAddress("127.0.0.30", "127.0.0.4"));
  EXPECT_FALSE(IsLowerAddress("127.0.0.4", "127.0.0.4"));
  EXPECT_FALSE(IsLowerAddress("", "127.0.0.4"));
  EXPECT_FALSE(IsLowerAddress("127.0.0.4", "10.0.0"));
  EXPECT_FALSE(IsLowerAddress("1.2.3.4.5", "127.0.0.4"));
}

TEST(SearchDll, AConnectRecordIsCopiedOnlyAsFarAsItsCount)
{
  std::vector<uint8_t> record(12956);
  int32_t count = 3;
  std::memcpy(record.data() + 152, &count, 4);
  EXPECT_EQ(CopyEventData(2000, record.data()).size(), 156u + 3 * 128);
  count = 5000;
  std::memcpy(record.data() + 152, &count, 4);
  EXPECT_EQ(CopyEventData(2000, record.data()).size(), 12956u);
  count = -1;
  std::memcpy(record.data() + 152, &count, 4);
  EXPECT_EQ(CopyEventData(2000, record.data()).size(), 156u);
  EXPECT_EQ(CopyEventData(2007, record.data()).size(), 640u);
  EXPECT_TRUE(CopyEventData(2004, record.data()).empty());
  EXPECT_TRUE(CopyEventData(2000, nullptr).empty());
}
} // namespace
} // namespace frontend
} // namespace kvx
