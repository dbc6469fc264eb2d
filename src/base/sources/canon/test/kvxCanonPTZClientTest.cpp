#include "kvxCanonPTZClient.h"
#include "kvxCameraServerTestLink.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using kvx::CanonPTZClient;
using kvx::testing::ScriptedCameraServerLink;

struct PTZ
{
  PTZ() { client->SetServer(link.Get()); }
  kvx::SmartPointer<ScriptedCameraServerLink> link = kvx::MakeNew<ScriptedCameraServerLink>();
  kvx::SmartPointer<CanonPTZClient> client = kvx::MakeNew<CanonPTZClient>();
};

TEST(CanonPTZClient, InitializeOpensThePanTiltZoomServer)
{
  PTZ p;
  EXPECT_EQ(p.client->Initialize(), 0);
  EXPECT_EQ(p.link->GetOpenArguments(), (std::vector<int>{1, 0, 20, 45000, 2}));
  EXPECT_FALSE(p.link->GetOpenHadAddress());
  p.link->SetOpenResult(kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
  EXPECT_EQ(p.client->Initialize(), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);

  auto alone = kvx::MakeNew<CanonPTZClient>();
  kvx::testing::LogCapture log;
  EXPECT_EQ(alone->Initialize(), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
  EXPECT_EQ(alone->PositionCamera(1, 2, 3), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
}

TEST(CanonPTZClient, CommandsAreCodesAndArgumentsJoinedByCommas)
{
  PTZ p;
  EXPECT_EQ(p.client->PositionCamera(10, -5, 3), 0);
  EXPECT_EQ(p.client->Initialized(), 0);
  EXPECT_EQ(p.client->CheckAlive(), 0);
  EXPECT_EQ(p.client->Attach("cam1"), 0);
  EXPECT_EQ(p.client->TakeJpeg("/tmp/kvx/ptz.jpg"), 0);
  EXPECT_EQ(p.client->SetShutterSpeed(250), 0);
  EXPECT_EQ(p.client->SetCameraFocus(4, 5), 0);
  EXPECT_EQ(p.client->SetBacklight(1), 0);
  EXPECT_EQ(p.client->Reboot(), 0);
  EXPECT_EQ(p.client->Configure("a", "b", "c"), 0);
  EXPECT_EQ(p.link->GetLines(),
            (std::vector<std::string>{"7,10,-5,3", "2", "4", "5,cam1", "6,/tmp/kvx/ptz.jpg",
                                      "8,250", "10,4,5", "11,1", "13", "14,a,b,c"}));
  // The link's own failures come back unchanged.
  p.link->SetAnswer("", kvx::KVX_COMMAND_TIMEOUT);
  EXPECT_EQ(p.client->Reboot(), kvx::KVX_COMMAND_TIMEOUT);
}

TEST(CanonPTZClient, TextArgumentsMayNotSplitTheLine)
{
  PTZ p;
  kvx::testing::LogCapture log;
  EXPECT_EQ(p.client->TakeJpeg("a,b"), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(p.client->Attach("x\ny"), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(p.client->Attach(nullptr), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(p.client->Configure("a", "b,c", "d"), kvx::KVX_INVALID_PARAMETERS);
  std::string const huge(600, 'x');
  EXPECT_EQ(p.client->TakeJpeg(huge.c_str()), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_TRUE(p.link->GetLines().empty());
}

TEST(CanonPTZClient, NumberRepliesNeedANumber)
{
  PTZ p;
  int value = 0;
  p.link->SetAnswer("42");
  EXPECT_EQ(p.client->GetFocus(value), 0);
  EXPECT_EQ(value, 42);
  p.link->SetAnswer("abc");
  EXPECT_EQ(p.client->GetFocus(value), kvx::KVX_INVALID_SERVER_RESPONSE);
  EXPECT_EQ(value, -1);
  // A number with more after it, or one that int cannot hold, is no number.
  for (char const *reply : {"4x", "99999999999", "-99999999999", "7,"})
  {
    p.link->SetAnswer(reply);
    value = 0;
    EXPECT_EQ(p.client->GetFocus(value), kvx::KVX_INVALID_SERVER_RESPONSE) << reply;
    EXPECT_EQ(value, -1) << reply;
  }
  p.link->SetAnswer(" 12\r\n");
  EXPECT_EQ(p.client->GetFocus(value), 0);
  EXPECT_EQ(value, 12);
  p.link->SetAnswer("");
  EXPECT_EQ(p.client->GetBacklight(value), kvx::KVX_INVALID_SERVER_RESPONSE);
  p.link->SetAnswer("2", kvx::KVX_FAILURE);
  EXPECT_EQ(p.client->GetCameraType(value), kvx::KVX_FAILURE);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(p.link->GetLines(),
            (std::vector<std::string>{"9", "9", "9", "9", "9", "9", "9", "12", "3"}));
}

TEST(CanonPTZClient, APositionReplyHoldsFourShortCommaEndedFields)
{
  PTZ p;
  struct Case
  {
    char const *reply;
    int result;
    kvx::PTZParms expected;
  };
  Case const cases[] = {
      {"1,2,3,4,", 0, {{1, 2, 3, 4}}},
      {"-10,0x10,7,99999,", 0, {{-10, 16, 7, 99999}}},
      {"1,2,3,", kvx::KVX_INVALID_SERVER_RESPONSE, {}},
      {"1,2,3,4", kvx::KVX_INVALID_SERVER_RESPONSE, {}},
      {"1,,3,4,", kvx::KVX_INVALID_SERVER_RESPONSE, {}},
      {"1,2,x,4,", kvx::KVX_INVALID_SERVER_RESPONSE, {}},
      {"1,2,3,1234567890123456,", kvx::KVX_INVALID_SERVER_RESPONSE, {}},
      {"1,2,3,99999999999,", kvx::KVX_INVALID_SERVER_RESPONSE, {}},
      {"4x,2,3,4,", kvx::KVX_INVALID_SERVER_RESPONSE, {}},
      {"", kvx::KVX_INVALID_SERVER_RESPONSE, {}},
  };
  for (Case const &c : cases)
  {
    p.link->SetAnswer(c.reply);
    kvx::PTZParms parms;
    parms.Values[0] = 77;
    EXPECT_EQ(p.client->GetPosition(&parms), c.result) << c.reply;
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(parms.Values[i], c.expected.Values[i]) << c.reply << " field " << i;
    }
  }
  EXPECT_EQ(p.link->GetLines().back(), "15");
  EXPECT_EQ(p.client->GetPosition(nullptr), kvx::KVX_INVALID_PARAMETERS);
}

TEST(CanonPTZClient, ItIsACameraThatTakesNoPicturesThroughUpdate)
{
  PTZ p;
  EXPECT_EQ(p.client->Update(), kvx::KVX_FAILURE);
  EXPECT_EQ(p.client->IncreaseGain(), kvx::KVX_FAILURE);
  EXPECT_EQ(p.client->SetISOSpeed(100), kvx::KVX_FAILURE);
  EXPECT_EQ(p.client->GetActualCameraName(), L"Canon Pan Tilt Zoom Camera");
  EXPECT_EQ(p.client->GetColorOrder(), 2);
  EXPECT_TRUE(p.link->GetLines().empty());
}
} // namespace
