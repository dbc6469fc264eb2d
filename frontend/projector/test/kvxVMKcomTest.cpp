#include "kvxVMKcom.h"

#include "kvxProjectorTestSupport.h"
#include "kvxScriptedFormServices.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>

namespace
{
using namespace kvx::frontend;
using kvx::projsim::SimulatedProjector;

std::vector<uint8_t> Sent()
{
  return std::vector<uint8_t>(SendBuffer().begin(), SendBuffer().begin() + SendLength());
}

class ProjectorCommunicationTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    test::Application();
    Settings() = SettingsRecord();
  }
  std::vector<std::string> Texts() const
  {
    std::vector<std::string> texts;
    for (auto const &box : m_Services.Boxes.Shown)
    {
      texts.push_back(box.Text);
    }
    return texts;
  }

  test::ScratchFolder m_Scratch;
  test::CatalogInUse m_Catalog;
  ScriptedFormServices m_Services;
};

TEST_F(ProjectorCommunicationTest, OpenTextsOfEachConnectionKind)
{
  test::ProgramFolderInUse folder(m_Scratch, KVX_FAKE_HELMLINK_LIBRARY);
  void *fake = ::dlopen(m_Scratch.File(HelmlinkFileName).c_str(), RTLD_NOW);
  ASSERT_NE(fake, nullptr);
  auto last = reinterpret_cast<char const *(*)()>(::dlsym(fake, "FakeHelmlinkLastOpen"));
  struct Case
  {
    int16_t Kind;
    int16_t Serial;
    int16_t Speed;
    int16_t Usb;
    char const *Expected;
  } const cases[] = {
      {1, 0, 0, 0, "1|192.168.0.20|7142|1"},
      {0, 0, 2, 0, "0|COM1|19200|1"},
      {0, 1, 5, 0, "0|COM2|38400|1"},
      {5, 0, 0, 0, "0|COM1|4800|1"},
      {2, 0, 0, 1, "2|USB2||1"},
  };
  Settings().CurrentAddress = "192.168.0.20";
  for (Case const &c : cases)
  {
    Settings().ConnectionKind = c.Kind;
    Settings().SerialPortNumber = c.Serial;
    Settings().SerialSpeedChoice = c.Speed;
    Settings().UsbPortNumber = c.Usb;
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(Settings().IsConnected);
    EXPECT_EQ(Settings().Handle, 7);
    EXPECT_STREQ(last(), c.Expected);
    Disconnect();
    EXPECT_FALSE(Settings().IsConnected);
  }
  // A function the library lacks: its message, a failure code, and the
  // process goes on.
  ASSERT_TRUE(Connect());
  int32_t width = 0, height = 0;
  EXPECT_EQ(GetPanelResolution(width, height), -1);
  EXPECT_EQ(Texts(), std::vector<std::string>{"The function PJAnyCommand was not found in "
                                              "libHelmlink.so."});
  ::dlclose(fake);
}

TEST_F(ProjectorCommunicationTest, MissingLibraryIsToldAndConnectFails)
{
  test::ProgramFolderInUse folder(m_Scratch, "");
  Settings().CurrentAddress = "192.168.0.20";
  EXPECT_FALSE(Connect());
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0].rfind("libHelmlink.so could not be loaded from ", 0), 0u) << Texts()[0];
  Settings().DemoMode = 1;
  EXPECT_FALSE(Connect());
  Settings().DemoMode = 0;
  Settings().CurrentAddress.clear();
  bool searched = false;
  SetProjectorSearchHost([&searched] { searched = true; });
  EXPECT_FALSE(Connect());
  EXPECT_TRUE(searched);
  SetProjectorSearchHost(nullptr);
  EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(ProjectorCommunicationTest, FramesAndRepliesOfASimulatedProjector)
{
  test::ProgramFolderInUse folder(m_Scratch, KVX_HELMLINK_LIBRARY);
  auto server = test::StartProjectors(1, 41);
  server->With(0,
               [](SimulatedProjector &p)
               {
                 p.PanelWidth = 1920;
                 p.PanelHeight = 1080;
                 p.InputTerminal = 12;
                 p.Name = "Left one";
                 p.ScreenType = 2;
                 p.Gains[{0x5A, 3}].Value = 5;
               });
  test::PointAt(*server, 0);
  ASSERT_TRUE(Connect());
  int32_t width = 0, height = 0;
  ASSERT_EQ(GetPanelResolution(width, height), 0);
  EXPECT_EQ(Sent(), (std::vector<uint8_t>{0x01, 0xA1, 0x00, 0x00, 0x00, 0xA2}));
  EXPECT_EQ(std::vector<uint8_t>(ReplyBuffer().begin() + 9, ReplyBuffer().begin() + 13),
            (std::vector<uint8_t>{0x80, 0x07, 0x38, 0x04}));
  EXPECT_EQ(width, 1920);
  EXPECT_EQ(height, 1080);
  int32_t terminal = 0;
  ASSERT_EQ(GetInputTerminal(terminal), 0);
  EXPECT_EQ(ReplyBuffer()[8], 2);
  EXPECT_EQ(ReplyBuffer()[9], 3);
  EXPECT_EQ(terminal, 12);
  std::string name;
  ASSERT_EQ(GetProjectorName(name), 0);
  EXPECT_EQ(name, "Left one");
  int32_t a = 0, b = 0, c = 0, d = 0;
  ASSERT_EQ(GetModelInformation(a, b, c, d), 0);
  EXPECT_EQ(a * 65536 + b * 256 + c, 0x210402);
  bool found = false;
  EXPECT_EQ(HasGeometricCorrection(1000, found), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(HasKeystoneCorrection(1000, found), 0);
  EXPECT_FALSE(found);
  bool differs = false;
  EXPECT_EQ(ScreenTypeDiffers(1000, differs, 2), 0);
  EXPECT_FALSE(differs);
  EXPECT_EQ(WriteScreenType(1000, 7), 0);
  EXPECT_EQ(Sent(), (std::vector<uint8_t>{0x03, 0xB1, 0x00, 0x00, 0x02, 0x0C, 0x07, 0xC9}));

  Settings().CorrectionModeValue = 3;
  ASSERT_TRUE(WriteCorrectionModeIfConnected());
  EXPECT_EQ(Sent(), (std::vector<uint8_t>{0x03, 0xB1, 0x00, 0x00, 0x02, 0xBE, 0x03, 0x77}));
  Settings().CorrectionModeValue = 0;
  ASSERT_TRUE(ReadCorrectionModeIfConnected(true));
  EXPECT_EQ(Settings().CorrectionModeValue, 3);

  bool on = false;
  EXPECT_EQ(ReadSourceDisplay(on), 0);
  EXPECT_TRUE(on);
  EXPECT_EQ(SourceDisplayOff(), 0);
  EXPECT_EQ(ReadSourceDisplay(on), 0);
  EXPECT_FALSE(on);
  EXPECT_EQ(SelectInputTerminal(6), 0);
  EXPECT_EQ(GetInputTerminal(terminal), 0);
  EXPECT_EQ(terminal, 6);

  Settings().TransferMemory = 2;
  std::vector<uint8_t> const block{0xA1, 0xB2, 0xC3, 0xD4};
  SendCorrectionDataIfConnected(block);
  std::vector<uint8_t> expected{0x03, 0xC3, 0x00, 0x00, 0x09, 0x02, 0x00,
                                0x00, 0x04, 0x00, 0xA1, 0xB2, 0xC3, 0xD4};
  uint32_t sum = 0;
  for (uint8_t byte : expected)
  {
    sum += byte;
  }
  expected.push_back(uint8_t(sum));
  EXPECT_EQ(Sent(), expected);
  EXPECT_EQ(SetPictureMute(true), 0);
  Disconnect();
  EXPECT_FALSE(SendCorrectionDataIfConnected(block));
  EXPECT_FALSE(ReadCorrectionModeIfConnected(false));
  EXPECT_EQ(Settings().CorrectionModeValue, 3);
}

// Every frame the front end builds itself, to the byte.
TEST_F(ProjectorCommunicationTest, EachCommandsFrame)
{
  test::ProgramFolderInUse folder(m_Scratch, KVX_HELMLINK_LIBRARY);
  auto server = test::StartProjectors(1, 45);
  test::PointAt(*server, 0);
  ASSERT_TRUE(Connect());
  int32_t a = 0, b = 0, c = 0, d = 0, value = 0;
  std::string name;
  bool on = false;
  struct Case
  {
    char const *Name;
    std::function<void()> Call;
    std::vector<uint8_t> Frame;
  } const cases[] = {
      {"model",
       [&] { GetModelInformation(a, b, c, d); },
       {0x00, 0xBF, 0x00, 0x00, 0x01, 0x00, 0xC0}},
      {"screen type", [&] { GetScreenType(value); }, {0x03, 0xB0, 0x00, 0x00, 0x01, 0x0C, 0xC0}},
      {"name", [&] { GetProjectorName(name); }, {0x03, 0xB0, 0x00, 0x00, 0x01, 0x2C, 0xE0}},
      {"terminal", [&] { GetInputTerminal(value); }, {0x00, 0xBF, 0x00, 0x00, 0x01, 0x02, 0xC2}},
      {"select terminal",
       [] { SelectInputTerminal(6); },
       {0x02, 0x03, 0x00, 0x00, 0x02, 0x01, 0x06, 0x0E}},
      {"read mode", [] { ReadCorrectionMode(true); }, {0x03, 0xB0, 0x00, 0x00, 0x01, 0xBE, 0x72}},
      {"reset",
       [] { ResetGeometricCorrection(); },
       {0x03, 0x10, 0x00, 0x00, 0x05, 0x5A, 0x08, 0x00, 0x01, 0x00, 0x7B}},
      {"read source display",
       [&] { ReadSourceDisplay(on); },
       {0x03, 0xB0, 0x00, 0x00, 0x01, 0x05, 0xB9}},
      {"source display on",
       [] { SourceDisplayOn(); },
       {0x03, 0xB1, 0x00, 0x00, 0x02, 0x05, 0x01, 0xBC}},
      {"source display off",
       [] { SourceDisplayOff(); },
       {0x03, 0xB1, 0x00, 0x00, 0x02, 0x05, 0x00, 0xBB}},
      {"mute on", [] { SetPictureMute(true); }, {0x02, 0x10, 0x00, 0x00, 0x00, 0x12}},
      {"mute off", [] { SetPictureMute(false); }, {0x02, 0x11, 0x00, 0x00, 0x00, 0x13}},
  };
  for (Case const &k : cases)
  {
    k.Call();
    EXPECT_EQ(Sent(), k.Frame) << k.Name;
  }
  EXPECT_EQ(Texts(), std::vector<std::string>{});
  Disconnect();
}

// What a failed frame shows and leaves, by command and error reply: a
// refused command, a request to re-initialise, another error, and a
// projector that is not on (its box comes from the check before).
TEST_F(ProjectorCommunicationTest, FailedFramesByCommandAndReply)
{
  test::ProgramFolderInUse folder(m_Scratch, KVX_HELMLINK_LIBRARY);
  auto server = test::StartProjectors(1, 46);
  test::PointAt(*server, 0);
  std::string const refused = kvx::frontend::LoadResString(142);
  std::string const failed = kvx::frontend::LoadResString(74);
  std::string const off = kvx::frontend::LoadResString(75);
  ASSERT_FALSE(refused.empty());
  ASSERT_FALSE(failed.empty());
  ASSERT_FALSE(off.empty());
  enum Reply
  {
    Refused,
    Reinit,
    Other,
    Off
  };
  struct Case
  {
    char const *Name;
    int Id2;
    Reply Error;
    std::function<bool()> Call;
    bool Reinit;
    std::vector<std::string> Boxes;
  } const cases[] = {
      {"read mode", 0xB0, Refused, [] { return ReadCorrectionMode(true); }, false, {refused}},
      {"read mode", 0xB0, Reinit, [] { return ReadCorrectionMode(true); }, false, {failed}},
      {"read mode", 0xB0, Off, [] { return ReadCorrectionMode(true); }, false, {off}},
      {"write mode", 0xB1, Refused, [] { return WriteCorrectionMode(); }, false, {refused}},
      {"write mode", 0xB1, Reinit, [] { return WriteCorrectionMode(); }, true, {}},
      {"write mode", 0xB1, Other, [] { return WriteCorrectionMode(); }, false, {failed}},
      {"write mode", 0xB1, Off, [] { return WriteCorrectionMode(); }, false, {off, failed}},
      {"data",
       0xC3,
       Refused,
       [] {
         return SendCorrectionData({1, 2});
       },
       false,
       {refused}},
      {"data",
       0xC3,
       Other,
       [] {
         return SendCorrectionData({1, 2});
       },
       false,
       {failed}},
      {"data",
       0xC3,
       Off,
       [] {
         return SendCorrectionData({1, 2});
       },
       false,
       {off}},
      {"reset", 0x10, Refused, [] { return ResetGeometricCorrection(); }, false, {refused}},
      {"reset", 0x10, Reinit, [] { return ResetGeometricCorrection(); }, false, {failed}},
      {"reset", 0x10, Off, [] { return ResetGeometricCorrection(); }, false, {off, failed}},
      {"source display", 0xB1, Refused, [] { return SourceDisplayOn() == 0; }, false, {refused}},
      {"source display", 0xB1, Other, [] { return SourceDisplayOn() == 0; }, false, {failed}},
  };
  for (Case const &k : cases)
  {
    ASSERT_TRUE(Connect());
    server->With(0,
                 [&k](SimulatedProjector &p)
                 {
                   p.On = k.Error != Off;
                   if (k.Error != Off)
                   {
                     int const err2 = k.Error == Refused ? 0 : k.Error == Reinit ? 3 : 1;
                     p.ScriptError(0x03, k.Id2, k.Error == Reinit ? 2 : 0, err2);
                   }
                 });
    m_Services.Boxes.Shown.clear();
    Settings().ReinitRequested = false;
    EXPECT_FALSE(k.Call()) << k.Name << " " << k.Error;
    EXPECT_EQ(Settings().ReinitRequested, k.Reinit) << k.Name << " " << k.Error;
    EXPECT_EQ(Texts(), k.Boxes) << k.Name << " " << k.Error;
    EXPECT_TRUE(Settings().IsConnected) << k.Name << " " << k.Error;
    Disconnect();
  }
}

TEST_F(ProjectorCommunicationTest, StandbyAndErrorReplies)
{
  test::ProgramFolderInUse folder(m_Scratch, KVX_HELMLINK_LIBRARY);
  auto server = test::StartProjectors(1, 42);
  server->With(0, [](SimulatedProjector &p) { p.On = false; });
  test::PointAt(*server, 0);
  ASSERT_TRUE(Connect());
  int const framesBefore = server->Count(0, "frame");
  EXPECT_EQ(SendChecked(1000), AlreadyReported);
  EXPECT_FALSE(CheckPowerOn());
  EXPECT_EQ(Texts(), std::vector<std::string>(2, "Cannot send. Switch on the power of the "
                                                 "projector."));
  EXPECT_GT(server->Count(0, "frame"), framesBefore);
  EXPECT_EQ(SetPictureMute(true), 0);

  server->With(0,
               [](SimulatedProjector &p)
               {
                 p.On = true;
                 p.ScriptError(0x03, 0xC3, 2, 3);
               });
  m_Services.Boxes.Shown.clear();
  Settings().TransferMemory = 1;
  EXPECT_FALSE(SendCorrectionData(std::vector<uint8_t>(8, 1)));
  EXPECT_TRUE(Settings().ReinitRequested);
  EXPECT_TRUE(m_Services.Boxes.Shown.empty());
  // The next write clears the request.
  Settings().CorrectionModeValue = 1;
  EXPECT_TRUE(WriteCorrectionMode());
  EXPECT_FALSE(Settings().ReinitRequested);
  Disconnect();
}
TEST_F(ProjectorCommunicationTest, RefusedTimeOutLeavesTheQueriesFalse)
{
  test::ProgramFolderInUse folder(m_Scratch, KVX_HELMLINK_LIBRARY);
  auto server = test::StartProjectors(1, 44);
  server->With(0,
               [](SimulatedProjector &p)
               {
                 p.Gains[{0x5A, 0}].Value = 9;
                 p.ScreenType = 5;
               });
  test::PointAt(*server, 0);
  ASSERT_TRUE(Connect());
  bool found = true;
  bool differs = true;
  EXPECT_EQ(HasGeometricCorrection(-1, found), 0);
  EXPECT_FALSE(found);
  found = true;
  EXPECT_EQ(HasKeystoneCorrection(-1, found), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(ScreenTypeDiffers(-1, differs, 0), 0);
  EXPECT_FALSE(differs);
  EXPECT_EQ(WriteScreenType(-1, 7), 0);
  EXPECT_EQ(SendChecked(-1), -1);
  EXPECT_EQ(m_Services.Boxes.Shown.size(), 5u);
  int32_t screen = 0;
  ASSERT_EQ(GetScreenType(screen), 0);
  EXPECT_EQ(screen, 5);
  Disconnect();
}
} // namespace
