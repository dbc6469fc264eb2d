#include "kvxVYRKXConfiguration.h"

#include "kvxFakeClock.h"
#include "kvxRegistry.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace kvx
{
namespace
{
using platform::Hive;
using platform::Registry;

class Configuration : public VYRKXConfiguration
{
public:
  using VYRKXConfiguration::DeleteVYRKXConfiguration;
  using VYRKXConfiguration::GetVYRKXConfiguration;
};

class VYRKXConfigurationTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    setenv("KVX_REGISTRY_DIR", m_Dir.Path().c_str(), 1);
    Configuration::DeleteVYRKXConfiguration();
  }
  void TearDown() override
  {
    Configuration::DeleteVYRKXConfiguration();
    unsetenv("KVX_REGISTRY_DIR");
  }

  // Both keys as the front end writes them (the LAN key in the spelling of
  // the projector control library, which is the same key).
  void WriteHandOver(int projectors, int lanNames)
  {
    ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser,
                                     "SOFTWARE\\Vyr Projector Toolchest\\LANSettings",
                                     "NumberOfProjector", uint32_t(projectors)));
    for (int k = 1; k <= lanNames; ++k)
    {
      ASSERT_TRUE(Registry::WriteString(Hive::CurrentUser, VYRKXConfiguration::LanSettingsKey,
                                        "LanName" + std::to_string(k),
                                        "192.168.0." + std::to_string(10 + k)));
    }
    WriteTandemtrim(true);
  }
  void WriteTandemtrim(bool camera)
  {
    char const *key = VYRKXConfiguration::TandemtrimKey;
    ASSERT_TRUE(
        Registry::WriteString(Hive::CurrentUser, key, "OutputDirectory", "/data/StackingData.vrx"));
    if (camera)
    {
      ASSERT_TRUE(Registry::WriteString(Hive::CurrentUser, key, "Camera", "Canon EOS"));
    }
    ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, key, "ImageBoundary", 2));
    ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, key, "MasterProjector", 1));
    ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, key, "RatioWidth", 16));
    ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, key, "RatioHeight", 9));
  }

  testing::ScratchDir m_Dir;
};

TEST_F(VYRKXConfigurationTest, AddressesStopAtTheNumberOfProjectors)
{
  WriteHandOver(2, 3);
  ::testing::internal::CaptureStdout();
  std::wstring const *a = VYRKXConfiguration::GetAddressesOfProjectors();
  std::string const out = ::testing::internal::GetCapturedStdout();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[0], L"192.168.0.11");
  EXPECT_EQ(a[1], L"192.168.0.12");
  EXPECT_EQ(a[2], L"");
  EXPECT_EQ(VYRKXConfiguration::GetNumberOfProjectorAddresses(), 2);
  EXPECT_EQ(VYRKXConfiguration::GetOutputFilename(), L"/data/StackingData.vrx");
  EXPECT_EQ(VYRKXConfiguration::GetCamera(), L"Canon EOS");
  EXPECT_EQ(VYRKXConfiguration::GetImageBoundaryType(), 2);
  EXPECT_EQ(VYRKXConfiguration::GetMasterProjector(), 0);
  EXPECT_EQ(VYRKXConfiguration::GetRatioWidth(), 16);
  EXPECT_EQ(VYRKXConfiguration::GetRatioHeight(), 9);
  EXPECT_EQ(out, "Number of Projectors 2\nImageBoundary 0 2 \nMaster Projector 0 1 \n"
                 "RatioWidth 0 16 \nRatioHeight 0 9 \n");
}

TEST_F(VYRKXConfigurationTest, FewerAddressesThanProjectorsEndInTheEmptyString)
{
  WriteHandOver(4, 2);
  std::wstring const *a = VYRKXConfiguration::GetAddressesOfProjectors();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[1], L"192.168.0.12");
  EXPECT_EQ(a[2], L"");
  EXPECT_EQ(VYRKXConfiguration::GetNumberOfProjectorAddresses(), 4);
}

TEST_F(VYRKXConfigurationTest, MissingCameraStopsTheTandemtrimReads)
{
  ASSERT_TRUE(Registry::WriteDword(Hive::CurrentUser, VYRKXConfiguration::LanSettingsKey,
                                   "NumberOfProjector", 1));
  WriteTandemtrim(false);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(VYRKXConfiguration::GetOutputFilename(), L"/data/StackingData.vrx");
  std::string const out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Unable to Load Registry Key Camera\n"), std::string::npos);
  EXPECT_EQ(VYRKXConfiguration::GetCamera(), L"");
  EXPECT_EQ(VYRKXConfiguration::GetImageBoundaryType(), 0);
  EXPECT_EQ(VYRKXConfiguration::GetMasterProjector(), 0);
  EXPECT_EQ(VYRKXConfiguration::GetRatioWidth(), 1);
  EXPECT_EQ(VYRKXConfiguration::GetRatioHeight(), 1);
  // No address was there: only the closing empty string.
  ASSERT_NE(VYRKXConfiguration::GetAddressesOfProjectors(), nullptr);
  EXPECT_EQ(VYRKXConfiguration::GetAddressesOfProjectors()[0], L"");
}

TEST_F(VYRKXConfigurationTest, NumberOfProjectorOfAnotherType)
{
  struct Case
  {
    char const *Text;
    char const *Printed;
  } const cases[] = {
      // One character and its terminator fit four bytes: not a number, so
      // nothing more is read, silently.
      {"2", ""},
      // Two do not fit: the read fails and says so.
      {"22", "Unable to Load Registry Key Value NumberOfProjector\n"},
  };
  for (Case const &c : cases)
  {
    Configuration::DeleteVYRKXConfiguration();
    WriteHandOver(2, 2);
    ASSERT_TRUE(Registry::WriteString(Hive::CurrentUser, VYRKXConfiguration::LanSettingsKey,
                                      "NumberOfProjector", c.Text));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(VYRKXConfiguration::GetAddressesOfProjectors(), nullptr) << c.Text;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.Printed);
    EXPECT_EQ(VYRKXConfiguration::GetNumberOfProjectorAddresses(), 0);
    EXPECT_EQ(VYRKXConfiguration::GetRatioWidth(), 1);
    EXPECT_EQ(VYRKXConfiguration::GetOutputFilename(), L"");
  }
}

TEST_F(VYRKXConfigurationTest, LongAddressesFailTheNameRead)
{
  WriteHandOver(2, 2);
  // 300 characters fit the counting pass (4096 bytes) but not 512 bytes.
  ASSERT_TRUE(Registry::WriteString(Hive::CurrentUser, VYRKXConfiguration::LanSettingsKey,
                                    "LanName1", std::string(300, 'h')));
  std::wstring const *a = VYRKXConfiguration::GetAddressesOfProjectors();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[0], L"");
  EXPECT_EQ(a[1], L"");
  EXPECT_EQ(a[2], L"");
}

TEST_F(VYRKXConfigurationTest, WithoutLanSettingsNothingIsRead)
{
  WriteTandemtrim(true);
  EXPECT_EQ(VYRKXConfiguration::GetAddressesOfProjectors(), nullptr);
  EXPECT_EQ(VYRKXConfiguration::GetOutputFilename(), L"");
  EXPECT_EQ(VYRKXConfiguration::GetRatioHeight(), 1);
}

TEST_F(VYRKXConfigurationTest, ReadOncePerProcess)
{
  WriteHandOver(2, 2);
  EXPECT_EQ(VYRKXConfiguration::GetRatioWidth(), 16);
  ASSERT_TRUE(
      Registry::WriteDword(Hive::CurrentUser, VYRKXConfiguration::TandemtrimKey, "RatioWidth", 4));
  EXPECT_EQ(VYRKXConfiguration::GetRatioWidth(), 16);
}

TEST_F(VYRKXConfigurationTest, TwoFirstCallersGetOneObject)
{
  WriteHandOver(2, 2);
  auto clock = std::make_shared<FakeClock>();
  Clock::Scope scope(clock);
  VYRKXConfiguration *seen[2] = {nullptr, nullptr};
  std::thread a([&] { seen[0] = Configuration::GetVYRKXConfiguration(); });
  std::thread b([&] { seen[1] = Configuration::GetVYRKXConfiguration(); });
  a.join();
  b.join();
  EXPECT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0], seen[1]);
  // A waiting caller sleeps in 20 ms steps.
  for (int64_t ms : clock->GetSleeps())
  {
    EXPECT_EQ(ms, 20);
  }
  EXPECT_EQ(VYRKXConfiguration::GetRatioHeight(), 9);
}
} // namespace
} // namespace kvx
