#include "kvxProjectorConnectionManager.h"

#include "kvxDirectoryInitializer.h"
#include "kvxFakeProjector.h"
#include "kvxImageTestSupport.h"
#include "kvxNullProjectorConnection.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
using kvx::ProjectorConnectionManager;

bool IsNullDriver(kvx::ProjectorConnection *p)
{
  return p && p->IsNull();
}

struct Projectors : ::testing::Test
{
  void Install(std::string const &settings)
  {
    install.reset();
    install = std::make_unique<kvx::testing::ScratchInstallation>(settings);
    manager = kvx::MakeNew<ProjectorConnectionManager>();
  }
  std::unique_ptr<kvx::testing::ScratchInstallation> install;
  kvx::SmartPointer<ProjectorConnectionManager> manager;
};

TEST_F(Projectors, NothingIsCreatedWithoutAddressesOrTalking)
{
  char const *const settings[] = {
      "TalkToProjectors = 1\nProjectorDNSAddresses =\nProjectorType = FakeProjector\n",
      "TalkToProjectors = 0\nProjectorDNSAddresses = a b\nProjectorType = FakeProjector\n",
  };
  for (char const *s : settings)
  {
    Install(s);
    EXPECT_EQ(manager->Initialize(), 0) << s;
    EXPECT_TRUE(IsNullDriver(manager->GetProjectorConnection(0))) << s;
    EXPECT_EQ(manager->GetNumActiveProjectorConnections(), 0) << s;
    wchar_t name[64];
    manager->GetProjectorConnection(0)->GetName(name);
    EXPECT_EQ(std::wstring(name), L"No Connection");
  }
}

TEST_F(Projectors, ConfiguredDriversAreSetUpInParallelOrOneByOne)
{
  char const *const parallel[] = {"", "CanParallelizeProjectors = 0\n"};
  for (char const *p : parallel)
  {
    Install(std::string("TalkToProjectors = 1\nProjectorType = FakeProjector\n"
                        "SerialPortType = PassthroughSerialPort\n"
                        "ProjectorDNSAddresses = 10.0.0.1 10.0.0.2 COM3\n") +
            p);
    EXPECT_EQ(manager->GetTalkToProjectors(), 1);
    ASSERT_EQ(manager->GetNumActiveProjectorConnections(), 3) << p;
    char const *const addresses[] = {"10.0.0.1", "10.0.0.2", "COM3"};
    for (int i = 0; i < 3; ++i)
    {
      kvx::ProjectorConnection *driver = manager->GetProjectorConnection(i);
      EXPECT_STREQ(driver->GetClassName(), "FakeProjector") << p;
      EXPECT_EQ(driver->GetAddress(), addresses[i]) << p;
      EXPECT_EQ(driver->GetHardwareId(), i) << p;
      EXPECT_EQ(driver->GetSerialPortType(), "PassthroughSerialPort") << p;
      EXPECT_EQ(driver->GetReferenceCount(), 1) << "the place is the driver's only holder";
    }
    EXPECT_EQ(manager->GetSerialPortType(), "PassthroughSerialPort");
    EXPECT_TRUE(IsNullDriver(manager->GetProjectorConnection(3)));
  }
}

TEST_F(Projectors, AFailedSetUpIsNotRepeatedAndTheFailedDriverStays)
{
  Install(
      "TalkToProjectors = 1\nProjectorType = SanyoXP46Projector\nSerialPortType = Nowhere\n"
      "CanParallelizeProjectors = 0\nProjectorDNSAddresses = /dev/kvx-none-0 /dev/kvx-none-1\n");
  kvx::testing::LogCapture quiet;
  EXPECT_NE(manager->Initialize(), 0);
  EXPECT_EQ(manager->Initialize(), 0) << "the set-up runs once";
  EXPECT_EQ(manager->GetNumActiveProjectorConnections(), 1)
      << "the failed driver counts, the one after it was not tried";
  EXPECT_STREQ(manager->GetProjectorConnection(0)->GetClassName(), "SanyoXP46Projector");
  EXPECT_TRUE(IsNullDriver(manager->GetProjectorConnection(1)));
}

TEST_F(Projectors, CreateProjectorConnectionGrowsTheArrayUpTo80Places)
{
  Install("TalkToProjectors = 0\n");
  char address[] = "10.0.0.9";
  EXPECT_EQ(manager->CreateProjectorConnection(80, "FakeProjector", address), kvx::KVX_ID_TOO_BIG);
  EXPECT_EQ(manager->GetNumActiveProjectorConnections(), 0);
  EXPECT_EQ(manager->CreateProjectorConnection(79, "FakeProjector", address), 0);
  EXPECT_EQ(manager->GetTalkToProjectors(), 1);
  EXPECT_EQ(manager->GetNumActiveProjectorConnections(), 1);
  EXPECT_TRUE(IsNullDriver(manager->GetProjectorConnection(78)));
  EXPECT_EQ(manager->GetProjectorConnection(79)->GetHardwareId(), 79);
  EXPECT_EQ(manager->GetProjectorConnection(79)->GetAddress(), "10.0.0.9");
  kvx::ProjectorConnection **all = manager->GetProjectorConnections();
  int nulls = 0;
  for (int i = 0; i < 80; ++i)
  {
    nulls += IsNullDriver(all[i]) ? 1 : 0;
  }
  EXPECT_EQ(nulls, 79);
  EXPECT_EQ(ProjectorConnectionManager::GetMaxNumProjectorConnections(), 80);
  EXPECT_EQ(ProjectorConnectionManager::GetMaxProjectorConnectionID(), 79);
}

TEST_F(Projectors, TheConfiguredTypeWinsAndAFailedDriverLeavesTheNullOne)
{
  Install("ProjectorType = FakeProjector\n");
  char address[] = "COM1";
  EXPECT_EQ(manager->CreateProjectorConnection(0, "SanyoXP46Projector", address), 0);
  EXPECT_STREQ(manager->GetProjectorConnection(0)->GetClassName(), "FakeProjector");

  // No transport of this type: the serial driver cannot connect.
  Install("SerialPortType = Nowhere\n");
  kvx::testing::LogCapture quiet;
  EXPECT_EQ(manager->CreateProjectorConnection(0, "FakeProjector", address), 0);
  EXPECT_NE(manager->CreateProjectorConnection(1, "SanyoXP46Projector", address), 0);
  EXPECT_EQ(manager->GetNumActiveProjectorConnections(), 1);
  EXPECT_TRUE(IsNullDriver(manager->GetProjectorConnection(1)));
}

TEST_F(Projectors, DisconnectKeepsThePlaces)
{
  Install("TalkToProjectors = 1\nProjectorType = FakeProjector\nProjectorDNSAddresses = a b\n");
  ASSERT_EQ(manager->GetNumActiveProjectorConnections(), 2);
  EXPECT_EQ(manager->DisconnectProjectors(), 0);
  EXPECT_EQ(manager->GetNumActiveProjectorConnections(), 0);
  kvx::ProjectorConnection **all = manager->GetProjectorConnections();
  EXPECT_TRUE(IsNullDriver(all[0]));
  EXPECT_TRUE(IsNullDriver(all[1]));
  char address[] = "c";
  EXPECT_EQ(manager->CreateProjectorConnection(1, "FakeProjector", address), 0);
  EXPECT_EQ(manager->GetNumActiveProjectorConnections(), 1);
}

TEST_F(Projectors, TheAddressFileReproducesTheSetUp)
{
  Install("TalkToProjectors = 1\nProjectorType = FakeProjector\n"
          "ProjectorDNSAddresses = 10.0.0.1 10.0.0.2 10.0.0.3\n");
  ASSERT_EQ(manager->GetNumActiveProjectorConnections(), 3);
  ASSERT_EQ(manager->WriteCommunicationPortsToDisk(), 0);
  std::string const file =
      std::string(kvx::DirectoryInitializer::GetConfigDirectoryName()) + "ProjectorAddresses";
  EXPECT_EQ(kvx::testing::ReadFile(file),
            "TalkToProjectors = 1\nSerialPortType = SerialPort\nProjectorType = FakeProjector\n"
            "ProjectorDNSAddresses = 10.0.0.1 10.0.0.2 10.0.0.3 \n\n\n");
}

TEST_F(Projectors, StateFilesAreNumberedFromZeroAndRestoreTheSettings)
{
  Install("TalkToProjectors = 1\nProjectorType = FakeProjector\nProjectorDNSAddresses = a b\n");
  std::filesystem::create_directories(kvx::DirectoryInitializer::GetCalibrationDirectoryName());
  kvx::ProjectorConnection *second = manager->GetProjectorConnection(1);
  ASSERT_EQ(second->SetOverallContrast(200), 0);
  ASSERT_EQ(manager->WriteStateToDisk(), 0);
  EXPECT_EQ(ProjectorConnectionManager::GetStateFileName(0),
            std::string(kvx::DirectoryInitializer::GetCalibrationDirectoryName()) +
                "ProjectorStateProjector0");
  EXPECT_TRUE(std::filesystem::exists(ProjectorConnectionManager::GetStateFileName(0)));
  EXPECT_TRUE(std::filesystem::exists(ProjectorConnectionManager::GetStateFileName(1)));
  second->SetOverallContrast(3);
  EXPECT_EQ(manager->ReadStateFromDisk(), 0);
  int contrast = 0;
  second->GetOverallContrast(contrast);
  EXPECT_EQ(contrast, 200);
  EXPECT_EQ(manager->SetDefaults(), 0);
}

TEST(DoNothingProjectors, RememberWhatTheyAreToldInTheFullRange)
{
  auto fake = kvx::MakeNew<kvx::FakeProjector>();
  auto none = kvx::MakeNew<kvx::NullProjectorConnection>();
  int value = -1;
  fake->GetOverallContrast(value);
  EXPECT_EQ(value, 128);
  none->GetPerColorContrast(2, value);
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(none->IsNull());
  EXPECT_FALSE(fake->IsNull());
  EXPECT_EQ(fake->SetColorTemp(1, 6500), 0);
  EXPECT_EQ(fake->GetColorTemp(1, value), 0);
  EXPECT_EQ(value, 6500);
  EXPECT_EQ(fake->SetColorTemp(3, 1), kvx::KVX_FAILURE);
  int on = 7;
  EXPECT_EQ(fake->IsLightBulbOn(on), 0);
  EXPECT_EQ(on, 7) << "the flag is left alone";
  int low = -1;
  int high = -1;
  EXPECT_EQ(fake->GetPerColorBrightnessRange(0, low, high), 0);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 255);
  kvx::CommunicationBase *(*noTransport)(std::string) = nullptr;
  EXPECT_EQ(fake->InitializeProjector(nullptr, noTransport), kvx::KVX_NOT_IMPLEMENTED)
      << "the newer transport is the base's";
}

TEST(HardwareManagers, ShareOneNullDriverThatOutlivesAnyOneOfThem)
{
  kvx::testing::ScopedSettings settings("");
  auto first = kvx::MakeNew<ProjectorConnectionManager>();
  auto second = kvx::MakeNew<ProjectorConnectionManager>();
  kvx::ProjectorConnection *shared = first->GetProjectorConnection(5);
  EXPECT_EQ(second->GetProjectorConnection(5), shared);
  first.Reset();
  ASSERT_TRUE(IsNullDriver(second->GetProjectorConnection(0)))
      << "the null driver stays while a manager uses it";
  std::ostringstream out;
  second->Print(out);
  EXPECT_NE(out.str().find("MaxNumHardware: 80"), std::string::npos);
}
} // namespace
