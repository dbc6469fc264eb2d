#include "kvxCanonCommunicationsBase.h"
#include "kvxCameraSdkSimulator.h"
#include "kvxCanonTestClock.h"
#include "kvxCanonTestSupport.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using namespace kvx::camerasdk;
using kvx::ErrorHelper;

// Opens the protected parts for the tests.
class TestComms : public kvx::CanonCommunicationsBase
{
public:
  kvxTypeMacro(TestComms, kvx::CanonCommunicationsBase);
  kvxNewMacro(TestComms);
  int Update(char const *) override { return 0; }
  using CanonCommunicationsBase::CheckCameraProperties;
  using CanonCommunicationsBase::CreateImageQualitySettings;
  using CanonCommunicationsBase::FindShutterSpeedTablePosition;
  using CanonCommunicationsBase::GetDownloadedImageProperties;
  using CanonCommunicationsBase::GetProperty;
  using CanonCommunicationsBase::SetApertureCode;
  using CanonCommunicationsBase::SetExposureModeCode;
  using CanonCommunicationsBase::SetISOSpeedCode;
  using CanonCommunicationsBase::SetShutterSpeedCode;
  using CanonCommunicationsBase::StoreCameraNameAndLegacyStatus;
};

PropertyDesc Table(std::initializer_list<int32_t> values)
{
  PropertyDesc d{};
  for (int32_t v : values)
  {
    d.PropDesc[d.NumElements++] = v;
  }
  return d;
}

std::string CustomText(int code)
{
  EXPECT_NE(ErrorHelper::DoesErrorHaveCustomMessage(code), 0);
  return ErrorHelper::GetErrorMessage(code);
}

TEST(CanonCommunicationsBase, StepsStopAtBothEndsOfEveryTable)
{
  auto comms = kvx::MakeNew<TestComms>();
  comms->SetShutterSpeedTable(Table({0x10, 0x60, 0x68, 0x70}));
  comms->SetApertureTable(Table({0x20, 0x28, 0x30}));
  comms->SetISOSpeedTable(Table({0x48, 0x50, 0x58}));

  // From the unknown position an increase goes to the first value.
  EXPECT_EQ(comms->IncreaseShutterSpeed(), 0);
  EXPECT_EQ(comms->GetShutterSpeedPosition(), 0);
  EXPECT_TRUE(comms->GetShutterSpeedChanged());
  EXPECT_EQ(comms->DecreaseShutterSpeed(), kvx::KVX_MIN_REACHED);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(comms->IncreaseShutterSpeed(), 0);
  }
  EXPECT_EQ(comms->IncreaseShutterSpeed(), kvx::KVX_MAX_REACHED);
  EXPECT_EQ(comms->GetShutterSpeedPosition(), 3);
  EXPECT_FLOAT_EQ(comms->GetShutterTime(), 1.0f / 125.0f);

  // A wider aperture is a lower position.
  EXPECT_EQ(comms->DecreaseAperature(), 0); // -1 to 0
  EXPECT_EQ(comms->DecreaseAperature(), 0);
  EXPECT_EQ(comms->DecreaseAperature(), 0);
  EXPECT_EQ(comms->DecreaseAperature(), kvx::KVX_MAX_REACHED);
  EXPECT_EQ(comms->GetAperturePosition(), 2);
  EXPECT_EQ(comms->IncreaseAperature(), 0);
  EXPECT_EQ(comms->IncreaseAperature(), 0);
  EXPECT_EQ(comms->IncreaseAperature(), kvx::KVX_MIN_REACHED);
  EXPECT_EQ(comms->GetAperturePosition(), 0);

  EXPECT_EQ(comms->GetISOSpeed(), -1);
  EXPECT_EQ(comms->IncreaseISOSpeed(), 0);
  EXPECT_EQ(comms->GetISOSpeed(), 100);
  EXPECT_EQ(comms->DecreaseISOSpeed(), kvx::KVX_MIN_REACHED);
  EXPECT_EQ(comms->IncreaseISOSpeed(), 0);
  EXPECT_EQ(comms->IncreaseISOSpeed(), 0);
  EXPECT_EQ(comms->IncreaseISOSpeed(), kvx::KVX_MAX_REACHED);
  EXPECT_EQ(comms->GetISOSpeed(), 400);
}

TEST(CanonCommunicationsBase, SetShutterTimePicksTheLongestTimeNotAboveTheRequest)
{
  auto comms = kvx::MakeNew<TestComms>();
  comms->SetShutterSpeedTable(Table({0x0C, 0x10, 0x60, 0x68, 0x70}));
  struct Case
  {
    float seconds;
    uint32_t code;
  };
  Case const cases[] = {{0.02f, 0x68}, {100.0f, 0x10}, {1.0f / 30.0f, 0x60}, {0.01f, 0x70}};
  for (Case const &c : cases)
  {
    ASSERT_EQ(comms->SetShutterTime(c.seconds), 0) << c.seconds;
    EXPECT_EQ(comms->GetShutterSpeedCode(), c.code) << c.seconds;
    // Marked, so the next picture sends it.
    EXPECT_TRUE(comms->GetShutterSpeedChanged());
  }
  int const r = comms->SetShutterTime(0.0001f);
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(r, kvx::KVX_CANON_CANNOT_GET_PROPERTY_DATA));
  EXPECT_EQ(
      CustomText(r),
      "Unable to match the Shutter Time (Tv) to the canon camera. The set value was 0.000100");
}

TEST(CanonCommunicationsBase, SetISOSpeedFindsTheCodeOfTheNumber)
{
  auto comms = kvx::MakeNew<TestComms>();
  comms->SetISOSpeedTable(Table({0x48, 0x4B, 0x4D, 0x50}));
  ASSERT_EQ(comms->SetISOSpeed(160), 0);
  EXPECT_EQ(comms->GetISOSpeedPosition(), 2);
  EXPECT_EQ(comms->GetISOSpeed(), 160);
  EXPECT_TRUE(comms->GetISOSpeedChanged());
  int const r = comms->SetISOSpeed(150);
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(r, kvx::KVX_CANON_CANNOT_GET_PROPERTY_DATA));
  EXPECT_EQ(CustomText(r), "Unable to match the Film Speed (ISO) to one found in the canon camera. "
                           "The set value was 150");
}

TEST(CanonCommunicationsBase, CodesConvertToSecondsAndIsoNumbers)
{
  EXPECT_EQ(TestComms::TvToShutterTime(0x55), 0.07692308f);
  EXPECT_EQ(TestComms::TvToShutterTime(0x68), 1.0f / 60.0f);
  EXPECT_EQ(TestComms::TvToShutterTime(0xFFFFFFFF), 1000000.0f);
  EXPECT_EQ(TestComms::TvToShutterTime(0x10), 30.0f);
  kvx::testing::LogCapture log;
  EXPECT_EQ(TestComms::TvToShutterTime(0x11), 1000000.0f);
  EXPECT_EQ(log.CountContaining("should never get here"), 1);
  EXPECT_EQ(TestComms::ISOSpeedOfCode(0x28), 6);
  EXPECT_EQ(TestComms::ISOSpeedOfCode(0x78), 6400);
  EXPECT_EQ(TestComms::ISOSpeedOfCode(0x49), -1);
}

TEST(CanonCommunicationsBase, FocalLengthInPixelsFollowsTheModelOrTheSetting)
{
  EXPECT_FLOAT_EQ(TestComms::GetFocalLengthInPixels(L"Canon EOS 400D DIGITAL", 18), 3499.2f);
  {
    kvx::testing::LogCapture log;
    EXPECT_EQ(TestComms::GetFocalLengthInPixels(L"Canon EOS 5D", 50), -1.0f);
    EXPECT_EQ(log.CountContaining("Canon EOS 5D"), 1);
  }
  kvx::testing::ScopedSettings settings("FocalLengthInPixels = 3000\n");
  EXPECT_EQ(TestComms::GetFocalLengthInPixels(L"anything", 12), 3000.0f);
}

TEST(CanonCommunicationsBase, FocalLengthsAreWholeMillimetresOrMinusOne)
{
  auto comms = kvx::MakeNew<TestComms>();
  EXPECT_EQ(comms->GetFocalLength(), -1);
  comms->SetFocalLength(55, 2);
  comms->SetFocalLengthMin(18, 1);
  EXPECT_EQ(comms->GetFocalLength(), 27);
  EXPECT_EQ(comms->GetLensMinimumFocalLength(), 18);
  EXPECT_EQ(comms->GetLensMaximumFocalLength(), -1);
}

TEST(CanonCommunicationsBase, SdkErrorsTranslateIntoTheSystemsCodes)
{
  struct Case
  {
    unsigned long sdk;
    int code;
    char const *text; // null: no custom text
  };
  Case const cases[] = {
      {0, 0, nullptr},
      {0x00008D04, kvx::KVX_UNABLE_TO_INITIALIZE_CANON,
       "The camera was unable to take a picture because it was cleaning its sensor. Try taking a "
       "picture again.."},
      {0x7FFF8D04, kvx::KVX_UNABLE_TO_INITIALIZE_CANON,
       "The camera was unable to take a picture because it was cleaning its sensor. Try taking a "
       "picture again.."},
      {0xA006, kvx::KVX_UNABLE_TO_INITIALIZE_CANON, "The lens cover is closed."},
      {0x0081, kvx::KVX_CANON_CANNOT_GET_PROPERTY_SIZE,
       "Unknown Device Error in the Canon Camera 129"},
      {0x0007, kvx::KVX_CANON_CANNOT_GET_PROPERTY_SIZE, "Unknown Misc Canon Error: 7"},
      {0xA102, kvx::KVX_CANON_CANNOT_GET_PROPERTY_SIZE,
       "Unknown Canon PTP Vendor Communication Error 41218"},
      {0x2003, kvx::KVX_CANON_CANNOT_GET_PROPERTY_SIZE,
       "Unknown Canon PTP Communication Error 8195"},
      {0x8D10, kvx::KVX_CANON_CANNOT_GET_PROPERTY_SIZE,
       "Unknown Canon Error Taking a Picture 36112"},
      {0x30, kvx::KVX_CANON_CANNOT_GET_PROPERTY_SIZE, "Unknown Canon Error: 48"},
  };
  for (Case const &c : cases)
  {
    int const r = TestComms::TranslateEdsError(c.sdk);
    EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(r, c.code)) << std::hex << c.sdk;
    if (c.text)
    {
      EXPECT_EQ(CustomText(r), c.text) << std::hex << c.sdk;
    }
    else
    {
      EXPECT_EQ(r, c.code);
    }
  }
  for (unsigned long lost : {0x61ul, 0x80ul, 0xC1ul})
  {
    int const r = TestComms::TranslateEdsError(lost);
    EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(r, kvx::KVX_LOST_CONNECTION_TO_CANON_CAMERA));
    EXPECT_EQ(CustomText(r).rfind("Lost the connection to a Canon camera.\r\n Check", 0), 0u);
  }
  kvx::testing::LogCapture log;
  TestComms::TranslateEdsError(0x12345);
  EXPECT_EQ(log.CountContaining("Unknown EDS errors: Eds Error74565"), 1);
}

TEST(CanonCommunicationsBase, ImageQualityAsksForRawLargeOrSmallPictures)
{
  auto comms = kvx::MakeNew<TestComms>();
  kvx::testing::LogCapture log;
  EXPECT_EQ(comms->CreateImageQualitySettings(), 0x00130F0Fu);
  comms->SetUseLargeResolution(false);
  EXPECT_EQ(comms->CreateImageQualitySettings(), 0x02130F0Fu);
  comms->SetUseRaw(true);
  EXPECT_EQ(comms->CreateImageQualitySettings(), 0x00640F0Fu);
  EXPECT_EQ(log.CountContaining("Does this work for RAW XTi and XT cameras?"), 3);
}

TEST(CanonCommunicationsBase, CheckCameraPropertiesWantsManualModeAndListedCodes)
{
  auto comms = kvx::MakeNew<TestComms>();
  comms->SetShutterSpeedTable(Table({0x10, 0x60, 0x68}));
  comms->SetApertureTable(Table({0x20, 0x28}));
  comms->SetISOSpeedTable(Table({0x48, 0x50}));
  comms->SetExposureModeCode(1);
  EXPECT_EQ(comms->CheckCameraProperties(), kvx::KVX_CANON_NOT_IN_MANUAL_SHOOTING_MODE);
  comms->SetExposureModeCode(3);
  comms->SetShutterSpeedCode(0x68);
  comms->SetApertureCode(0x28);
  comms->SetISOSpeedCode(0x50);
  EXPECT_EQ(comms->CheckCameraProperties(), 0);
  EXPECT_EQ(comms->GetShutterSpeedPosition(), 2);
  EXPECT_EQ(comms->GetAperturePosition(), 1);
  EXPECT_EQ(comms->GetISOSpeedPosition(), 1);

  comms->SetShutterSpeedCode(0x70);
  kvx::testing::LogCapture log;
  int const r = comms->CheckCameraProperties();
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(r, kvx::KVX_CANON_CANNOT_GET_PROPERTY_DATA));
  EXPECT_EQ(log.CountContaining("Could not find Shutter Time in Table112"), 1);
  EXPECT_EQ(
      CustomText(r).rfind("Unable to read shutter time from canon camera. Please make sure", 0),
      0u);
}

TEST(CanonCommunicationsBase, TheDeviceInformationGivesTheNameAndKind)
{
  auto comms = kvx::MakeNew<TestComms>();
  EXPECT_TRUE(comms->IsLegacyCamera());
  DeviceInfo info{};
  std::strcpy(info.Description, "Canon EOS 450D");
  info.DeviceSubType = 1;
  comms->StoreCameraNameAndLegacyStatus(info);
  EXPECT_EQ(comms->GetCameraName(), L"Canon EOS 450D");
  EXPECT_FALSE(comms->IsLegacyCamera());
  info.DeviceSubType = 0;
  comms->StoreCameraNameAndLegacyStatus(info);
  EXPECT_TRUE(comms->IsLegacyCamera());
}

// A simulated camera whose pictures are downloaded into the temporary
// directory by the SDK calls themselves.
class CanonDownloadedPicture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetCameraSdk(&m_Sim);
    Simulator::CameraSetup setup;
    setup.AnnounceOnSession = false;
    m_Index = m_Sim.AddCamera(setup);
    m_Sim.InitializeSdk();
    m_Sim.GetCameraList(&m_List);
    m_Sim.GetChildAtIndex(m_List, m_Index, &m_Camera);
    m_Sim.OpenSession(m_Camera);
  }
  void TearDown() override
  {
    m_Sim.Release(m_Camera);
    m_Sim.Release(m_List);
    SetCameraSdk(nullptr);
  }

  std::string Picture(std::string const &name)
  {
    struct Catch
    {
      static Error OnObject(uint32_t, Ref item, void *context)
      {
        *static_cast<Ref *>(context) = item;
        return 0;
      }
    };
    Ref item = nullptr, stream = nullptr;
    m_Sim.SetObjectEventHandler(m_Camera, ObjectEventAll, Catch::OnObject, &item);
    m_Sim.SendCommand(m_Camera, CommandTakePicture, 0);
    m_Sim.GetEvent();
    std::string const path = m_Temp.File(name);
    m_Sim.CreateFileStream(path.c_str(), FileCreateAlways, AccessReadWrite, &stream);
    DirectoryItemInfo info;
    m_Sim.GetDirectoryItemInfo(item, &info);
    m_Sim.Download(item, info.Size, stream);
    m_Sim.Release(item);
    m_Sim.Release(stream);
    return path;
  }

  std::shared_ptr<kvx::testing::ScaledClock> m_Clock =
      std::make_shared<kvx::testing::ScaledClock>();
  kvx::Clock::Scope m_ClockScope{m_Clock};
  kvx::testing::FreshTempDirectory m_Temp;
  Simulator m_Sim;
  int m_Index = -1;
  Ref m_List = nullptr;
  Ref m_Camera = nullptr;
};

TEST_F(CanonDownloadedPicture, ItsFocalLengthIsStoredAndChangesAreNoticed)
{
  auto comms = kvx::MakeNew<TestComms>();
  DeviceInfo info{};
  info.DeviceSubType = 1;
  comms->StoreCameraNameAndLegacyStatus(info);
  m_Sim.SetFocalLength(m_Index, {24, 1}, {24, 1}, {105, 1});
  kvx::testing::LogCapture log;
  ASSERT_EQ(comms->GetDownloadedImageProperties(Picture("a.jpg").c_str()), 0);
  EXPECT_EQ(comms->GetFocalLength(), 24);
  EXPECT_EQ(comms->GetFocalLengthMax(), 105);
  EXPECT_EQ(comms->DidFocalLengthChange(), 1);
  EXPECT_EQ(log.CountContaining(":  FocalLength[2] 105 1"), 1);
  ASSERT_EQ(comms->GetDownloadedImageProperties(Picture("b.jpg").c_str()), 0);
  EXPECT_EQ(comms->DidFocalLengthChange(), 0);

  // Autofocus: refused, though the focal length was read.
  m_Sim.SetPropertyValue(m_Index, PropAFMode, 1);
  m_Sim.SetFocalLength(m_Index, {35, 1}, {24, 1}, {105, 1});
  EXPECT_EQ(comms->GetDownloadedImageProperties(Picture("c.jpg").c_str()),
            kvx::KVX_CANON_NOT_IN_MANUAL_FOCUS_MODE);
  EXPECT_EQ(comms->GetFocalLength(), 35);
  EXPECT_EQ(comms->DidFocalLengthChange(), 1);

  EXPECT_EQ(comms->GetDownloadedImageProperties(m_Temp.File("missing.jpg").c_str()),
            kvx::KVX_FAILED_TO_TAKE_CANON_PHOTO);
  EXPECT_EQ(m_Sim.GetLiveReferences(), 2);
}

TEST_F(CanonDownloadedPicture, AnOlderCameraReadsBackExposureModeAndIso)
{
  auto comms = kvx::MakeNew<TestComms>();
  comms->SetShutterSpeedTable(Table({0x10, 0x60, 0x68, 0x70}));
  comms->SetApertureTable(Table({0x30, 0x38}));
  comms->SetISOSpeedTable(Table({0x48, 0x50, 0x58}));
  comms->SetShutterSpeedCode(0x68);
  comms->SetApertureCode(0x38);
  m_Sim.SetPropertyValue(m_Index, PropISOSpeed, 0x50);
  ASSERT_TRUE(comms->IsLegacyCamera());
  ASSERT_EQ(comms->GetDownloadedImageProperties(Picture("a.jpg").c_str()), 0);
  EXPECT_EQ(comms->GetExposureModeCode(), AEModeManual);
  EXPECT_EQ(comms->GetISOSpeed(), 200);
  EXPECT_EQ(comms->GetISOSpeedCode(), 0x50u);
  // The camera's own value is not sent back to it.
  EXPECT_FALSE(comms->GetISOSpeedChanged());
  EXPECT_EQ(comms->GetShutterSpeedPosition(), 2);
  EXPECT_EQ(comms->GetAperturePosition(), 1);
}

TEST_F(CanonDownloadedPicture, PropertyReadsRetryOnceAndCheckTheirSize)
{
  using Call = Simulator::Call;
  kvx::testing::LogCapture log;
  uint32_t value = 0;
  m_Sim.ScriptResults(m_Index, Call::GetPropertySize, {ErrDeviceBusy});
  EXPECT_EQ(TestComms::GetProperty(m_Camera, PropTv, &value, 4), 0);
  EXPECT_EQ(value, 0x68u);
  EXPECT_EQ(m_Clock->CountSleeps(500), 1);
  EXPECT_EQ(log.CountContaining("Busy Error, trying againEdsGetPropertySize(CameraRef, propertyID, "
                                "0, &dataType, &dataSize)"),
            1);
  m_Sim.ScriptResults(m_Index, Call::GetPropertySize, {ErrDeviceBusy, ErrDeviceBusy});
  EXPECT_EQ(TestComms::GetProperty(m_Camera, PropTv, &value, 4),
            kvx::KVX_CANON_CANNOT_GET_PROPERTY_SIZE);
  EXPECT_EQ(log.CountContaining("Error getting property size129"), 1);
  EXPECT_EQ(TestComms::GetProperty(m_Camera, PropTv, &value, 8),
            kvx::KVX_CANON_WRONG_ALLOCATED_PROPERTY_SIZE);
  EXPECT_EQ(log.CountContaining("Not The Right amount of Space: 4 required but have 8"), 1);
  m_Sim.ScriptResults(m_Index, Call::GetPropertyData, {ErrDeviceBusy, ErrDeviceBusy});
  EXPECT_EQ(TestComms::GetProperty(m_Camera, PropTv, &value, 4),
            kvx::KVX_CANON_CANNOT_GET_PROPERTY_DATA);
  EXPECT_EQ(log.CountContaining("Error getting property data129"), 1);
  char text[64];
  uint32_t type = 0, size = 0;
  m_Sim.GetPropertySize(m_Camera, PropProductName, 0, &type, &size);
  EXPECT_EQ(TestComms::GetProperty(m_Camera, PropProductName, text, size),
            kvx::KVX_CANON_CANNOT_GET_PROPERTY_DATA);
}
} // namespace
