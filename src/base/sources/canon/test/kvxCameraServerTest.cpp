#include "kvxCameraSdkSimulator.h"
#include "kvxCameraServerTestLink.h"
#include "kvxCanonCameraGroupThroughServer.h"
#include "kvxCanonCameraThroughServer.h"
#include "kvxCanonCommunicationsEDSDK2.h"
#include "kvxCanonGroupServerSide.h"
#include "kvxCanonServerSide.h"
#include "kvxCanonTestClock.h"
#include "kvxCanonTestSupport.h"
#include "kvxEventually.h"
#include "kvxImageWriter.h"
#include "kvxNullCamera.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

namespace
{
using kvx::InterfaceToCameraServer;
using kvx::testing::InProcessCameraServerLink;
using kvx::testing::ScriptedCameraServerLink;

std::vector<std::string> Tokens(InterfaceToCameraServer &link)
{
  std::vector<std::string> out;
  for (int i = 0; i < std::min(link.GetNumTokens(), InterfaceToCameraServer::MaximumTokens); ++i)
  {
    out.push_back(link.GetToken(i));
  }
  return out;
}

TEST(CameraServerProtocol, TheTokenizerSplitsOnBlanksCommasAndTabsAndKeepsQuotes)
{
  auto link = kvx::MakeNew<InterfaceToCameraServer>();
  struct Case
  {
    std::string line;
    std::vector<std::string> tokens;
  };
  Case const cases[] = {
      {"6, 0, 0, 99, 0, 12", {"6", "0", "0", "99", "0", "12"}},
      {"  6 ,0\t, 1", {"6", "0", "1"}},
      {"\"a, b\"", {"a, b"}},
      {"5,\"x y\",z", {"5", "x y", "z"}},
      {"17,2", {"17", "2"}},
      {",,,", {}},
  };
  for (Case const &c : cases)
  {
    std::vector<char> line(c.line.begin(), c.line.end());
    line.push_back('\0');
    ASSERT_EQ(link->ParseCmd(line.data()), 0) << c.line;
    EXPECT_EQ(Tokens(*link), c.tokens) << c.line;
    EXPECT_EQ(link->GetNumTokens(), static_cast<int>(c.tokens.size())) << c.line;
  }

  std::string longest(256, 'x');
  EXPECT_EQ(link->ParseCmd(longest.data()), 0);
  std::string tooLong(257, 'x');
  EXPECT_EQ(link->ParseCmd(tooLong.data()), kvx::KVX_UNSUPPORTED_FUNCTION_CALL);
  EXPECT_EQ(link->GetNumTokens(), 0);
  char empty[] = "";
  EXPECT_EQ(link->ParseCmd(empty), kvx::KVX_UNSUPPORTED_FUNCTION_CALL);
  EXPECT_EQ(link->ParseCmd(nullptr), kvx::KVX_UNSUPPORTED_FUNCTION_CALL);

  // Only the first 16 tokens are kept; the rest are counted.
  char many[] = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18";
  ASSERT_EQ(link->ParseCmd(many), 0);
  EXPECT_EQ(link->GetNumTokens(), 18);
  EXPECT_STREQ(link->GetToken(15), "16");
  EXPECT_EQ(link->GetToken(16), nullptr);
}

TEST(CameraServerProtocol, NumbersReadLikeTheCConversions)
{
  EXPECT_EQ(InterfaceToCameraServer::TokenToInt("12"), 12);
  EXPECT_EQ(InterfaceToCameraServer::TokenToInt("0x1F"), 31);
  EXPECT_EQ(InterfaceToCameraServer::TokenToInt("010"), 8);
  EXPECT_EQ(InterfaceToCameraServer::TokenToInt("abc"), 0);
  EXPECT_EQ(InterfaceToCameraServer::TokenToInt("-7"), -7);
  EXPECT_EQ(InterfaceToCameraServer::TokenToInt("99999999999"), INT_MAX);
  int values[5] = {0, 0, -1, -1, -1};
  EXPECT_EQ(InterfaceToCameraServer::ReadIntegers("13 0 24 ", values, 5), 3);
  EXPECT_EQ(values[2], 24);
  EXPECT_EQ(values[3], -1);
  // Replies are read whole: a word that is no number, or none int holds,
  // spoils the reply.
  EXPECT_EQ(InterfaceToCameraServer::ReadIntegers("4x", values, 1), -1);
  EXPECT_EQ(InterfaceToCameraServer::ReadIntegers("13 99999999999 ", values, 5), -1);
  EXPECT_EQ(InterfaceToCameraServer::ReadIntegers("  \r\n", values, 5), 0);
  float f = 0;
  EXPECT_TRUE(InterfaceToCameraServer::ReadFloat("0.016667\n", f));
  EXPECT_FLOAT_EQ(f, 0.016667f);
  for (char const *bad : {"nan", "inf", "-inf", "1e99", "0.5s", ""})
  {
    EXPECT_FALSE(InterfaceToCameraServer::ReadFloat(bad, f)) << bad;
  }
}

TEST(CameraServerProtocol, MalformedLinesGiveTheirCodesAndDoNothing)
{
  auto link = kvx::MakeNew<InterfaceToCameraServer>();
  struct Case
  {
    char const *line;
    int code;
  };
  Case const cases[] = {{"4, 0", kvx::KVX_UNSUPPORTED_FUNCTION_CALL},
                        {"7", kvx::KVX_UNSUPPORTED_FUNCTION_CALL},
                        {"6, 0, 0, 99, 0", kvx::KVX_UNSUPPORTED_FUNCTION_CALL},
                        {"6, 0, 0, 99, 0, 12, 7", kvx::KVX_UNSUPPORTED_FUNCTION_CALL},
                        {"19, 0", kvx::KVX_UNSUPPORTED_FUNCTION_CALL},
                        {"-5, 0", kvx::KVX_UNSUPPORTED_FUNCTION_CALL},
                        {"hello", kvx::KVX_UNSUPPORTED_FUNCTION_CALL},
                        {" , ", kvx::KVX_UNSUPPORTED_FUNCTION_CALL},
                        // Before the group exists no camera command is carried out.
                        {"7, 0", kvx::KVX_UNABLE_TO_INITIALIZE_CANON},
                        {"6, 0, 0, 99, 0, 12", kvx::KVX_UNABLE_TO_INITIALIZE_CANON},
                        {"17, -1", kvx::KVX_INVALID_PARAMETERS},
                        {"17, 100000", kvx::KVX_INVALID_PARAMETERS}};
  kvx::testing::LogCapture log;
  for (Case const &c : cases)
  {
    std::string text = c.line;
    EXPECT_EQ(link->Dispatch(text.data()), c.code) << c.line;
  }
  EXPECT_EQ(link->GetServerGroup(), nullptr);
  char close[] = "18,";
  EXPECT_EQ(link->Dispatch(close), 0);
  EXPECT_TRUE(link->IsServerClosed());
}

// Canon cameras served in this process: the server side runs on the link's
// own thread, the client side here.
class CameraServer : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kvx::camerasdk::SetCameraSdk(&m_Sim);
    kvx::CanonMessageProcessor::ResetPictureGap();
    auto image = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
    image->SetWidth(4);
    image->SetHeight(2);
    image->Allocate();
    image->Zero();
    m_Source = m_Temp.File("source.png");
    ASSERT_EQ(kvx::ImageWriter::Write(m_Source.c_str(), image.Get()), 0);
  }
  void TearDown() override
  {
    Processor().Shutdown();
    Processor().SetCameraArray(nullptr);
    Processor().SetErrorCode(0);
    kvx::CanonMessageProcessor::ResetPictureGap();
    kvx::camerasdk::SetCameraSdk(nullptr);
  }
  kvx::CanonMessageProcessor &Processor()
  {
    return *kvx::CanonCommunicationsEDSDK2::GetMessageProcessor();
  }
  void AddCameras(int n)
  {
    for (int i = 0; i < n; ++i)
    {
      m_Sim.SetPictureFile(m_Sim.AddCamera(), m_Source);
    }
  }
  // A client group of `n` slots over `link`.
  kvx::SmartPointer<kvx::CanonCameraGroupThroughServer> ClientGroup(int n,
                                                                    InterfaceToCameraServer *link)
  {
    auto group = kvx::MakeNew<kvx::CanonCameraGroupThroughServer>();
    kvx::CanonCameraGroupThroughServer::SetCameraServerInterface(link);
    auto slots = kvx::MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
    slots->SetNumElements(static_cast<unsigned>(n));
    slots->Allocate();
    group->SetCameras(slots.Get());
    return group;
  }
  kvx::CanonCameraThroughServer *Client(kvx::CameraGroup *group, int i)
  {
    return static_cast<kvx::CanonCameraThroughServer *>(group->GetCamera(i));
  }
  void SettleServerCamera(int i)
  {
    ASSERT_TRUE(kvx::testing::Eventually(
        [&]
        {
          auto *c =
              dynamic_cast<kvx::CanonCamera *>(kvx::CanonGroupServerSide::Cameras->GetElement(i));
          return c && c->GetCanonCommunications()->GetISOSpeedPosition() >= 0;
        }));
  }

  std::shared_ptr<kvx::testing::ScaledClock> m_Clock =
      std::make_shared<kvx::testing::ScaledClock>();
  kvx::Clock::Scope m_ClockScope{m_Clock};
  kvx::testing::ScopedSettings m_Settings{"Min_Inter_Picture_Gap = 5000\n"};
  kvx::testing::FreshTempDirectory m_Temp;
  kvx::camerasdk::Simulator m_Sim;
  std::string m_Source;
};

TEST_F(CameraServer, TwoServedCamerasTakePicturesForTheClient)
{
  AddCameras(2);
  auto link = kvx::MakeNew<InProcessCameraServerLink>();
  auto group = ClientGroup(2, link.Get());
  ASSERT_EQ(group->Initialize(), 0);
  ASSERT_NE(kvx::CanonGroupServerSide::Cameras, nullptr);
  SettleServerCamera(0);
  SettleServerCamera(1);
  EXPECT_EQ(link->GetLines().front(), "17,2");

  ASSERT_EQ(group->Update(), 0);
  EXPECT_EQ(link->GetLines()[1], "6, 0, 0, 99, 0, 0");
  EXPECT_EQ(link->GetLines()[2], "6, 1, 0, 99, 0, 0");
  EXPECT_TRUE(std::filesystem::exists(m_Temp.File("tmp00.jpg")));
  EXPECT_TRUE(std::filesystem::exists(m_Temp.File("tmp1-00.jpg")));
  EXPECT_EQ(group->GetCamera(0)->GetImageCount(), 1);
  EXPECT_EQ(group->GetCamera(1)->GetOutput()->GetWidth(), 4);
  // The lens as the server's camera saw it.
  EXPECT_EQ(Client(group.Get(), 0)->GetCanonCommunications()->GetFocalLengthMax(), 55);
  EXPECT_FLOAT_EQ(group->GetCamera(0)->GetFocalLengthInPixels(), -1.0f); // no model name here

  // Exposure goes to the server's camera.
  EXPECT_EQ(Client(group.Get(), 1)->GetISOSpeed(), 100);
  EXPECT_EQ(Client(group.Get(), 1)->IncreaseISOSpeed(), 0);
  EXPECT_EQ(Client(group.Get(), 1)->GetISOSpeed(), 200);
  EXPECT_NEAR(Client(group.Get(), 0)->GetShutterTime(), 1.0f / 60.0f, 1e-6);
  EXPECT_EQ(Client(group.Get(), 0)->SetShutterTime(0.02f), 0);
  EXPECT_EQ(Client(group.Get(), 0)->IncreaseGain(), 0); // aperture, by default
  EXPECT_EQ(link->GetLines().back(), "9, 0");

  group.Reset();
  link->Drain();
  auto lines = link->GetLines();
  EXPECT_EQ(lines.back(), "18,");
  EXPECT_TRUE(link->GetServer()->IsServerClosed());
  EXPECT_EQ(kvx::CanonGroupServerSide::Cameras, nullptr);
}

TEST_F(CameraServer, ServerCommandsCheckTheirCameraNumbers)
{
  AddCameras(1);
  auto server = kvx::MakeNew<InterfaceToCameraServer>();
  char create[] = "17,1";
  ASSERT_EQ(server->Dispatch(create), 0);
  EXPECT_EQ(server->Dispatch(create), 0); // a second has no effect
  SettleServerCamera(0);
  struct Case
  {
    char const *line;
    int code;
    char const *reply;
  };
  Case const cases[] = {{"14, 0", 0, "100"},
                        {"12, 0", 0, "0.016667"},
                        {"7, 1", kvx::KVX_INDEX_OUT_OF_RANGE, ""},
                        {"7, -1", kvx::KVX_INDEX_OUT_OF_RANGE, ""},
                        {"11, 0, nan", kvx::KVX_INVALID_PARAMETERS, ""},
                        {"6, 0, 0, 99, 0, -3", kvx::KVX_INVALID_PARAMETERS, ""},
                        {"6, 0, 0, 99, 0, 12", 0, "13 1 18 18 55 "},
                        {"5, 0", 0, ""},
                        {"7, 0", kvx::KVX_NULL_CAMERA, ""},
                        {"6, 0, 0, 99, 0, 1", kvx::KVX_NULL_CAMERA, ""}};
  for (Case const &c : cases)
  {
    std::string line = c.line;
    EXPECT_EQ(server->Dispatch(line.data()), c.code) << c.line;
    EXPECT_STREQ(reinterpret_cast<char *>(server->GetReturnParameters()), c.reply) << c.line;
  }
  EXPECT_TRUE(std::filesystem::exists(m_Temp.File("tmp12.jpg")));
  // The server waited after the picture.
  EXPECT_EQ(m_Clock->CountSleeps(kvx::CanonServerSide::PictureSettle), 1);

  // One link serves the process's camera group.
  auto other = kvx::MakeNew<InterfaceToCameraServer>();
  EXPECT_EQ(other->Dispatch(create), kvx::KVX_UNSUPPORTED_FUNCTION_CALL);
  char close[] = "18,";
  EXPECT_EQ(server->Dispatch(close), 0);
  EXPECT_FALSE(Processor().IsRunning());
  EXPECT_EQ(other->Dispatch(create), 0);
  EXPECT_EQ(other->Dispatch(close), 0);
}

TEST_F(CameraServer, APictureReplySetsTheImageCountAndTheLens)
{
  auto link = kvx::MakeNew<ScriptedCameraServerLink>();
  auto group = ClientGroup(1, link.Get());
  ASSERT_EQ(group->Initialize(), 0);
  auto *camera = Client(group.Get(), 0);
  std::filesystem::copy_file(m_Source, m_Temp.File("tmp12.jpg"));
  link->SetAnswer("13 0 24 24 105 ");
  camera->SetImageCount(12);
  ASSERT_EQ(camera->Update(), 0);
  EXPECT_EQ(link->GetLines().back(), "6, 0, 0, 99, 0, 12");
  EXPECT_EQ(camera->GetImageCount(), 13); // 12, then the picture read
  auto *comms = camera->GetCanonCommunications();
  EXPECT_EQ(comms->GetFocalLength(), 24);
  EXPECT_EQ(comms->GetFocalLengthMin(), 24);
  EXPECT_EQ(comms->GetFocalLengthMax(), 105);
  EXPECT_EQ(comms->DidFocalLengthChange(), 0);

  // A reply without numbers keeps the count and forgets the lens.
  link->SetAnswer("");
  std::filesystem::copy_file(m_Source, m_Temp.File("tmp13.jpg"));
  ASSERT_EQ(camera->Update(), 0);
  EXPECT_EQ(comms->GetFocalLength(), -1);
  EXPECT_EQ(camera->GetImageCount(), 14);

  link->SetAnswer("");
  EXPECT_EQ(camera->GetShutterTime(), -1.0f);
  link->SetAnswer("abc");
  EXPECT_EQ(camera->GetISOSpeed(), -1);
  link->SetAnswer("0.5");
  EXPECT_EQ(camera->GetShutterTime(), 0.5f);
  link->SetAnswer("", kvx::KVX_MAX_REACHED);
  EXPECT_EQ(camera->IncreaseShutterSpeed(), kvx::KVX_MAX_REACHED);
  EXPECT_EQ(link->GetLines().back(), "7, 0");
  EXPECT_EQ(camera->SetISOSpeed(400), kvx::KVX_MAX_REACHED);
  EXPECT_EQ(link->GetLines().back(), "13, 0, 400");

  group.Reset();
  // The group closes the server; its cameras then find the link closed.
  EXPECT_EQ(link->GetLines().back(), "18,");
  EXPECT_TRUE(link->IsServerClosed());
}

TEST_F(CameraServer, RepliesOutsideTheirValuesFailTheCall)
{
  auto link = kvx::MakeNew<ScriptedCameraServerLink>();
  auto group = ClientGroup(1, link.Get());
  ASSERT_EQ(group->Initialize(), 0);
  auto *camera = Client(group.Get(), 0);
  kvx::testing::LogCapture log;
  for (char const *reply : {"nan", "inf", "-inf", "-0.5", "0.5 s"})
  {
    link->SetAnswer(reply);
    EXPECT_EQ(camera->GetShutterTime(), -1.0f) << reply;
  }
  for (char const *reply : {"-400", "99999999999", "100x"})
  {
    link->SetAnswer(reply);
    EXPECT_EQ(camera->GetISOSpeed(), -1) << reply;
  }
  EXPECT_EQ(log.CountContaining("is not valid"), 8);

  std::filesystem::copy_file(m_Source, m_Temp.File("tmp04.jpg"));
  camera->SetImageCount(4);
  for (char const *reply :
       {"5 0 -5 24 105 ", "5 0 24 -2 105 ", "-3 0 24 24 105 ", "5 0 24 24 99999999999 ", "5x"})
  {
    link->SetAnswer(reply);
    EXPECT_EQ(camera->Update(), kvx::KVX_INVALID_SERVER_RESPONSE) << reply;
    EXPECT_EQ(camera->GetImageCount(), 4) << reply;
  }
  // -1 is the server's "unknown focal length".
  link->SetAnswer("5 0 -1 -1 -1 ");
  EXPECT_EQ(camera->Update(), 0);
  EXPECT_EQ(camera->GetImageCount(), 5);
}

TEST_F(CameraServer, APictureNumberTheCountCannotReachIsRefused)
{
  auto link = kvx::MakeNew<ScriptedCameraServerLink>();
  auto group = ClientGroup(1, link.Get());
  ASSERT_EQ(group->Initialize(), 0);
  auto *camera = Client(group.Get(), 0);
  kvx::testing::LogCapture log;
  std::filesystem::copy_file(m_Source, m_Temp.File("tmp2147483647.jpg"));
  link->SetAnswer("0 0 24 24 105 ");
  camera->SetImageCount(INT_MAX);
  EXPECT_EQ(camera->Update(), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(camera->GetImageCount(), INT_MAX);
  EXPECT_EQ(log.CountContaining("Picture number 2147483647 cannot be counted."), 1);
}

TEST_F(CameraServer, AGroupClosedAndCreatedAgainOnOneLinkServesNewCameras)
{
  AddCameras(1);
  auto server = kvx::MakeNew<InterfaceToCameraServer>();
  char create[] = "17,1";
  char close[] = "18,";
  ASSERT_EQ(server->Dispatch(create), 0);
  SettleServerCamera(0);
  ASSERT_EQ(server->Dispatch(close), 0);
  // The processor holds none of the closed group's objects.
  EXPECT_EQ(Processor().GetCameraArray(), nullptr);
  ASSERT_EQ(server->Dispatch(create), 0);
  SettleServerCamera(0);
  std::string picture = "6, 0, 0, 99, 0, 2147483647";
  kvx::testing::LogCapture log;
  EXPECT_EQ(server->Dispatch(picture.data()), kvx::KVX_INVALID_PARAMETERS);
  picture = "6, 0, 0, 99, 0, 3";
  EXPECT_EQ(server->Dispatch(picture.data()), 0);
  EXPECT_STREQ(reinterpret_cast<char *>(server->GetReturnParameters()), "4 1 18 18 55 ");
  ASSERT_EQ(server->Dispatch(close), 0);
  EXPECT_EQ(Processor().GetCameraArray(), nullptr);
}

TEST_F(CameraServer, WithoutAServerEveryCameraOperationAnswers29)
{
  auto link = kvx::MakeNew<ScriptedCameraServerLink>();
  link->SetOpenResult(kvx::KVX_COMMAND_TIMEOUT);
  auto group = ClientGroup(2, link.Get());
  EXPECT_EQ(group->Initialize(), kvx::KVX_COMMAND_TIMEOUT);
  EXPECT_TRUE(link->IsServerClosed());
  auto *camera = Client(group.Get(), 1);
  EXPECT_EQ(camera->IsUsable(), 0);
  EXPECT_EQ(camera->Update(), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
  EXPECT_EQ(camera->IncreaseAperature(), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
  EXPECT_EQ(camera->SetShutterTime(0.1f), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
  EXPECT_EQ(camera->GetShutterTime(), -1.0f);
  EXPECT_EQ(camera->GetISOSpeed(), -1);
  EXPECT_TRUE(link->GetLines().empty());
  group.Reset();
  EXPECT_TRUE(link->GetLines().empty()); // nothing sent to a closed link

  auto none = kvx::MakeNew<kvx::CanonCameraGroupThroughServer>();
  EXPECT_EQ(none->Initialize(), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
}
} // namespace
