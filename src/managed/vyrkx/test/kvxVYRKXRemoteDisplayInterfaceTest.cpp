#include "kvxVYRKXRemoteDisplayInterface.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxNetworkDisplay.h"
#include "kvxRegistry.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <cstdint>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using kvx::VYRKXRemoteDisplayInterface;
using Picture = kvx::Data2D<unsigned char, 3>;
namespace reg = kvx::platform;

namespace
{
// The controls of the fake projector control library, from the same copy
// that the connector binds.
struct FakeLibrary
{
  FakeLibrary()
  {
    m_Handle = dlopen(KVX_FAKE_HELMLINK_DIR "/libHelmlink.so", RTLD_NOW | RTLD_LOCAL);
    Reset = reinterpret_cast<void (*)(int)>(dlsym(m_Handle, "FakeHelmlinkReset"));
    Calls = reinterpret_cast<int (*)()>(dlsym(m_Handle, "FakeHelmlinkCalls"));
    LastProjector = reinterpret_cast<int (*)()>(dlsym(m_Handle, "FakeHelmlinkLastProjector"));
    LastType = reinterpret_cast<int (*)()>(dlsym(m_Handle, "FakeHelmlinkLastType"));
    LastFile = reinterpret_cast<char const *(*)()>(dlsym(m_Handle, "FakeHelmlinkLastFile"));
  }
  ~FakeLibrary() { dlclose(m_Handle); }
  void *m_Handle;
  void (*Reset)(int);
  int (*Calls)();
  int (*LastProjector)();
  int (*LastType)();
  char const *(*LastFile)();
};

kvx::SmartPointer<Picture> MakePicture(int width, int height)
{
  auto picture = kvx::MakeNew<Picture>();
  picture->SetWidth(width);
  picture->SetHeight(height);
  picture->Allocate();
  picture->Zero();
  return picture;
}

// Width and height from a bitmap file's header.
std::pair<int32_t, int32_t> BitmapSize(std::string const &file)
{
  std::string const bytes = kvx::testing::ReadFile(file);
  if (bytes.size() < 26)
  {
    return {0, 0};
  }
  auto at = [&](size_t i)
  {
    uint32_t v = 0;
    for (int b = 3; b >= 0; --b)
    {
      v = (v << 8) | static_cast<unsigned char>(bytes[i + static_cast<size_t>(b)]);
    }
    return static_cast<int32_t>(v);
  };
  return {at(18), at(22)};
}

class VYRKXTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    setenv("KVX_REGISTRY_DIR", m_Registry.Path().c_str(), 1);
    VYRKXRemoteDisplayInterface::ReleaseLibrary();
    ASSERT_NE(m_Library.m_Handle, nullptr) << dlerror();
    m_Library.Reset(0);
  }
  void TearDown() override
  {
    VYRKXRemoteDisplayInterface::ReleaseLibrary();
    unsetenv("KVX_REGISTRY_DIR");
  }
  void PointAtTheFakeLibrary(std::string const &folder = KVX_FAKE_HELMLINK_DIR)
  {
    reg::Registry::WriteString(reg::Hive::CurrentUser, VYRKXRemoteDisplayInterface::RegistryKey,
                               "DllDirectory", folder);
  }
  std::string Message(int code) const { return kvx::ErrorHelper::GetErrorMessage(code); }

  kvx::testing::ScratchDir m_Registry;
  kvx::testing::ScopedTempDirectory m_Temp;
  FakeLibrary m_Library;
  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_ClockScope{m_Clock};
  kvx::SmartPointer<VYRKXRemoteDisplayInterface> m_Connector =
      kvx::MakeNew<VYRKXRemoteDisplayInterface>();
};

TEST_F(VYRKXTest, ThePictureGoesToTheProjectorAfterTheColon)
{
  PointAtTheFakeLibrary();
  auto picture = MakePicture(4, 3);
  picture->GetPixel(1, 1)[2] = 255;
  EXPECT_EQ(m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, "10.0.0.8:3", 0, 0, 4, 3), 0);
  EXPECT_EQ(m_Library.Calls(), 1);
  EXPECT_EQ(m_Library.LastProjector(), 3);
  EXPECT_EQ(m_Library.LastType(), 0);
  EXPECT_EQ(std::string(m_Library.LastFile()), m_Temp.File("temp.bmp"));
  // Without a wait setting the call returns at once.
  EXPECT_EQ(m_Clock->GetSleptMilliseconds(), 0);

  kvx::testing::LogCapture log;
  EXPECT_EQ(m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, "10.0.0.8:12", 0, 0, 4, 3),
            1);
  EXPECT_TRUE(log.Contains("Expected a : in DNS address string"));
  EXPECT_EQ(m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, "3", 0, 0, 4, 3), 1);
  EXPECT_EQ(m_Library.Calls(), 1);
}

TEST_F(VYRKXTest, TheClearIsOneBlackPixel)
{
  PointAtTheFakeLibrary();
  EXPECT_EQ(m_Connector->SendClearDisplayToRemoteComputer("pj:1"), 0);
  EXPECT_EQ(m_Library.Calls(), 1);
  EXPECT_EQ(BitmapSize(m_Temp.File("temp.bmp")), std::make_pair(1, 1));
}

TEST_F(VYRKXTest, ThePictureIsCutToAWindowCentredOnItsCentre)
{
  auto picture = MakePicture(1024, 768);
  for (int y = 300; y < 350; ++y)
  {
    for (int x = 100; x < 200; ++x)
    {
      picture->GetPixel(x, y)[1] = 7;
    }
  }
  auto cut =
      kvx::SmartPointer<Picture>::Take(VYRKXRemoteDisplayInterface::CropToLitPixels(picture));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->GetWidth(), 924 - 100);
  EXPECT_EQ(cut->GetHeight(), 468 - 300);
  // (100, 300) of the picture is the cut's corner.
  EXPECT_EQ(cut->GetPixel(0, 0)[1], 7);
  EXPECT_EQ(cut->GetPixel(99, 49)[1], 7);
  EXPECT_EQ(cut->GetPixel(100, 50)[1], 0);

  // Unlit: one black pixel; one pixel high: unchanged.
  auto dark = kvx::SmartPointer<Picture>::Take(
      VYRKXRemoteDisplayInterface::CropToLitPixels(MakePicture(640, 480)));
  EXPECT_EQ(dark->GetWidth() * dark->GetHeight(), 1);
  auto line = kvx::SmartPointer<Picture>::Take(
      VYRKXRemoteDisplayInterface::CropToLitPixels(MakePicture(640, 1)));
  EXPECT_EQ(line->GetWidth(), 640);

  PointAtTheFakeLibrary();
  EXPECT_EQ(m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, "pj:2", 0, 0, 1024, 768), 0);
  EXPECT_EQ(BitmapSize(m_Temp.File("temp.bmp")), std::make_pair(824, 168));
}

TEST_F(VYRKXTest, LibraryErrorsBecomeTheSystemsCodesWithTheirText)
{
  PointAtTheFakeLibrary();
  auto picture = MakePicture(2, 2);
  struct Case
  {
    int result, code;
    char const *ending;
  } const cases[] = {
      {-8, 32970, "VYR ErrorCode: -8.Failed to connect to the projector\n"},
      {-3, 32973, "There is no projector response. (Timeout)\n"},
      {-7, 32973, "The VYR projector has failed in command execution.\n"},
      {-22, 32973, "A required file is not found. (Picmill.dll)\n"},
      {5, 32973, "The VYR projector has failed in command execution.\n"},
  };
  for (Case const &c : cases)
  {
    m_Library.Reset(c.result);
    int const code = m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, "pj:1", 0, 0, 2, 2);
    EXPECT_EQ(code, c.code) << c.result;
    std::string const text = Message(code);
    EXPECT_EQ(text.rfind("Error Writing Image VYR Projector:pj:1 VYR ErrorCode: ", 0), 0u) << text;
    ASSERT_GE(text.size(), std::strlen(c.ending));
    EXPECT_EQ(text.substr(text.size() - std::strlen(c.ending)), c.ending) << text;
  }
}

TEST_F(VYRKXTest, AShownPictureWaitsTheClampedWaitSetting)
{
  PointAtTheFakeLibrary();
  kvx::testing::ScopedSettings wait("VYRKX_PictureWaitTime = 250000\n");
  auto picture = MakePicture(2, 2);
  EXPECT_EQ(m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, "pj:1", 0, 0, 2, 2), 0);
  EXPECT_EQ(m_Clock->GetSleeps(), std::vector<int64_t>{100000});
  m_Library.Reset(-3);
  m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, "pj:1", 0, 0, 2, 2);
  EXPECT_EQ(m_Clock->GetSleepCount(), 1) << "a failed picture does not wait";
}

TEST_F(VYRKXTest, WithoutTheLibraryFolderOrLibraryNothingIsShown)
{
  auto picture = MakePicture(2, 2);
  // No registry value at all.
  EXPECT_EQ(m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, "pj:1", 0, 0, 2, 2), 1);
  // A relative folder is refused even where it would name the library.
  std::string const relative =
      std::filesystem::relative(KVX_FAKE_HELMLINK_DIR, std::filesystem::current_path()).string();
  PointAtTheFakeLibrary(relative);
  EXPECT_EQ(m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, "pj:1", 0, 0, 2, 2), 1);
  // A folder without the library.
  PointAtTheFakeLibrary(m_Temp.Path());
  EXPECT_EQ(m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, "pj:1", 0, 0, 2, 2), 1);
  EXPECT_EQ(m_Library.Calls(), 0);
  EXPECT_EQ(m_Clock->GetSleepCount(), 0);
}

TEST_F(VYRKXTest, APictureThatCannotBeWrittenIsNotShown)
{
  PointAtTheFakeLibrary();
  auto picture = MakePicture(2, 2);
  // A folder in the picture's place makes the write fail.
  std::filesystem::create_directory(m_Temp.File("temp.bmp"));
  int const code = m_Connector->SendBitmapToDisplayOnRemoteComputer(picture, "pj:1", 0, 0, 2, 2);
  EXPECT_NE(code, 0);
  EXPECT_EQ(m_Library.Calls(), 0) << "the library would show the previous picture";
}

TEST_F(VYRKXTest, TheResolutionIsReadOnceBothValuesArePresent)
{
  int width = 0, height = 0;
  EXPECT_NE(m_Connector->GetWidthHeightOfDisplayOnRemoteComputer("pj:1", width, height), 0);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(1024, 768));

  reg::Registry::WriteDword(reg::Hive::CurrentUser, VYRKXRemoteDisplayInterface::RegistryKey,
                            "ResolutionX", 1920);
  for (int call = 0; call < 2; ++call)
  {
    EXPECT_NE(m_Connector->GetWidthHeightOfDisplayOnRemoteComputer("pj:1", width, height), 0);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(1920, 768));
  }

  reg::Registry::WriteDword(reg::Hive::CurrentUser, VYRKXRemoteDisplayInterface::RegistryKey,
                            "ResolutionY", 1200);
  EXPECT_EQ(m_Connector->GetWidthHeightOfDisplayOnRemoteComputer("pj:1", width, height), 0);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(1920, 1200));
  reg::Registry::WriteDword(reg::Hive::CurrentUser, VYRKXRemoteDisplayInterface::RegistryKey,
                            "ResolutionY", 600);
  EXPECT_EQ(m_Connector->GetWidthHeightOfDisplayOnRemoteComputer("pj:1", width, height), 0);
  EXPECT_EQ(height, 1200) << "read only once";
}

TEST_F(VYRKXTest, TheOtherOperationsAnswerTheirFixedCodes)
{
  EXPECT_TRUE(m_Connector->IsDNSAddressTheLocalComputer("127.0.0.1:4"));
  EXPECT_TRUE(m_Connector->IsDNSAddressTheLocalComputer("x127.0.0.12"));
  EXPECT_FALSE(m_Connector->IsDNSAddressTheLocalComputer("localhost:4"));
  EXPECT_FALSE(m_Connector->IsDNSAddressTheLocalComputer("127.0.0.2:1"));

  kvx::testing::LogCapture log;
  m_Connector->SetRemoteScreenType(static_cast<kvx::RemoteDisplayInterface::RemoteScreenType>(2));
  EXPECT_EQ(m_Connector->StartDisplayOnRemoteComputer("pj:1"), 0);
  EXPECT_TRUE(log.Contains("ignoring RemoteScreenType initialization flag: 2."));
  EXPECT_EQ(m_Connector->StopDisplayOnRemoteComputer("pj:1"), 0);
  EXPECT_EQ(m_Connector->DisplayBitmapsOnRemoteComputer("pj:1"), 0);
  EXPECT_EQ(m_Connector->EnableWarp("pj:1"), 50);
  EXPECT_EQ(m_Connector->DisableWarp("pj:1"), 50);
  EXPECT_EQ(m_Connector->UploadFileToRemoteComputer("pj:1", "a", "b"), 1);
  int x = 7, y = 7, w = 7, h = 7;
  EXPECT_EQ(m_Connector->GetRemoteDisplayWindowBounds("pj:1", x, y, w, h), 1);
  EXPECT_EQ(x + y + w + h, 28) << "bounds are not written";
  bool finished = false;
  EXPECT_EQ(m_Connector->IsExecutableFinished("pj:1", 3, finished), 1);
  EXPECT_EQ(m_Connector->CopyMeshOnLocalComputer("pj:1", "a", "b"), 0);
}
} // namespace

// The main road: a network display over two LAN projectors cuts each
// calibration picture in two and shows each half on its projector.
TEST_F(VYRKXTest, ANetworkDisplayShowsEachProjectorsHalfOnIt)
{
  PointAtTheFakeLibrary();
  reg::Registry::WriteDword(reg::Hive::CurrentUser, VYRKXRemoteDisplayInterface::RegistryKey,
                            "ResolutionX", 1024);
  reg::Registry::WriteDword(reg::Hive::CurrentUser, VYRKXRemoteDisplayInterface::RegistryKey,
                            "ResolutionY", 768);
  kvx::testing::ScopedSettings settings("NetworkDisplayDNSAddresses = 10.0.0.8:1 10.0.0.9:2\n"
                                        "NumMonitorPerRow = 2\n");
  auto display = kvx::MakeNew<kvx::NetworkDisplay>();
  display->GetRemoteComputers()->SetRemoteDisplayConnector(m_Connector);
  ASSERT_EQ(display->Initialize(nullptr), 0);
  EXPECT_EQ(display->GetWidth(), 2048u);
  EXPECT_EQ(display->GetLocalDisplay(), nullptr);

  // A lit square inside the second half only.
  auto picture = MakePicture(2048, 768);
  for (int y = 300; y < 350; ++y)
  {
    for (int x = 1124; x < 1224; ++x)
    {
      picture->GetPixel(x, y)[0] = 9;
    }
  }
  ASSERT_EQ(display->PushBytes(0, 0, 2048, 768, picture->GetDataPointer()), 0);
  EXPECT_EQ(m_Library.Calls(), 2);
  EXPECT_EQ(m_Library.LastProjector(), 2);
  // The second projector's half, cut to its lit part as the connector does.
  EXPECT_EQ(BitmapSize(m_Temp.File("temp.bmp")), std::make_pair(824, 168));
}
