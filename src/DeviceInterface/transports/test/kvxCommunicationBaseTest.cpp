#include "kvxCommunicationBase.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTransportTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kvx;
using kvx::ErrorHelper;
using kvx::testing::ReceivedText;
using kvx::testing::ScriptedTransport;

namespace
{
kvx::SmartPointer<ScriptedTransport> MakeTransport()
{
  auto transport = kvx::SmartPointer<ScriptedTransport>::Take(ScriptedTransport::New());
  transport->SetPortName("COM3");
  transport->SetDeviceNameForErrorMessages("Test Projector");
  return transport;
}
} // namespace

TEST(CommunicationBase, FreshTransportDefaults)
{
  auto transport = kvx::SmartPointer<ScriptedTransport>::Take(ScriptedTransport::New());
  EXPECT_EQ(transport->GetReceivedBufferSize(), 256);
  EXPECT_NE(transport->GetReceivedBuffer(), nullptr);
  EXPECT_EQ(transport->GetNumBytesReceived(), 0);
  EXPECT_EQ(transport->GetTimeOutInMilliSeconds(), 2000);
  EXPECT_EQ(transport->GetTimeOutStepInMilliSeconds(), 10);
  EXPECT_EQ(transport->GetInterCharGapMsec(), 0);
  EXPECT_EQ(transport->IsOpen(), 0);
  EXPECT_EQ(transport->SetParameter("Baud", "9600"), KVX_FAILURE);
  EXPECT_STREQ(transport->Superclass::GetClassName(), "CommunicationBase");
}

TEST(CommunicationBase, ParameterCheck)
{
  struct Case
  {
    int TimeOut;
    int Step;
    char const *Port;
    char const *Device;
    int Code;
    char const *Text;
  };
  Case const cases[] = {
      {-1, 10, "COM3", "Dev", KVX_INVALID_PARAMETERS, "Dev: COM3 : Invalid TimeOut -1"},
      {2000, 0, "COM3", "Dev", KVX_INVALID_PARAMETERS, "Dev: COM3 : Invalid TimeOutStep 0"},
      // The step only matters for a non-zero time-out.
      {0, 0, "COM3", "Dev", KVX_SUCCESS, nullptr},
      {2000, 10, "", "Dev", KVX_COMMUNICATION_PORT_NOT_SET,
       "Dev:  : Communications address not set"},
      {2000, 10, "COM3", "", KVX_COMMUNICATION_PARAMETERS_NOT_SET,
       ": COM3 : DeviceName for error messages not set"},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.TimeOut);
    auto transport = kvx::SmartPointer<ScriptedTransport>::Take(ScriptedTransport::New());
    transport->SetTimeOutInMilliSeconds(c.TimeOut);
    transport->SetTimeOutStepInMilliSeconds(c.Step);
    transport->SetPortName(c.Port);
    transport->SetDeviceNameForErrorMessages(c.Device);
    // The specifier is set for the error texts, as the port's name.
    if (c.Code != KVX_SUCCESS && c.Port[0])
    {
      transport->SetConnectionSpecifierForErrorMessages(c.Port);
    }
    int const err = transport->AreParametersSet();
    if (c.Code == KVX_SUCCESS)
    {
      EXPECT_EQ(err, KVX_SUCCESS);
      continue;
    }
    EXPECT_EQ(err, c.Code | 0x8000);
    EXPECT_STREQ(ErrorHelper::GetErrorMessage(err), c.Text);
  }
}

TEST(CommunicationBase, SpecifierDefaultsToThePortName)
{
  auto transport = MakeTransport();
  EXPECT_EQ(transport->AreParametersSet(), KVX_SUCCESS);
  EXPECT_EQ(transport->GetConnectionSpecifierForErrorMessages(), "COM3");

  transport->SetConnectionSpecifierForErrorMessages("box:A0");
  EXPECT_EQ(transport->AreParametersSet(), KVX_SUCCESS);
  EXPECT_EQ(transport->GetConnectionSpecifierForErrorMessages(), "box:A0");
}

TEST(CommunicationBase, SendDataAndWaitSleepsTheFullWaitEvenAfterAFailure)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  auto transport = MakeTransport();
  unsigned char const bytes[] = {1, 2, 3};

  EXPECT_EQ(transport->SendDataAndWait(bytes, 3, 250), KVX_SUCCESS);
  EXPECT_EQ(transport->GetSent(), std::string("\x01\x02\x03"));
  transport->SetSendResult(KVX_FAILED_TO_SEND_DATA);
  EXPECT_EQ(transport->SendDataAndWait(bytes, 3, 500), KVX_FAILED_TO_SEND_DATA);
  EXPECT_EQ(clock->GetSleeps(), (std::vector<int64_t>{250, 500}));
}

TEST(CommunicationBase, ReceivesAccumulateInArrivalOrder)
{
  auto transport = MakeTransport();
  transport->QueueReceive("abcd");
  transport->QueueReceive("efg");
  transport->QueueReceive("hijkl");
  transport->QueueFailure(KVX_WAITED_TOO_LONG);

  ASSERT_EQ(transport->ReceiveData(4), KVX_SUCCESS);
  EXPECT_EQ(ReceivedText(*transport), "abcd");
  ASSERT_EQ(transport->TryToReceiveMoreBytes(), KVX_SUCCESS);
  ASSERT_EQ(transport->TryToReceiveMoreBytes(), KVX_SUCCESS);
  EXPECT_EQ(ReceivedText(*transport), "abcdefghijkl");
  // A failing further receive keeps what was held.
  EXPECT_EQ(transport->TryToReceiveMoreBytes(), KVX_WAITED_TOO_LONG);
  EXPECT_EQ(ReceivedText(*transport), "abcdefghijkl");
  EXPECT_EQ(transport->GetReceiveCounts(), (std::vector<int>{4, 256, 256, 256}));
}

TEST(CommunicationBase, AccumulatedReplyLongerThanTheBufferGrowsIt)
{
  auto transport = MakeTransport();
  std::string const first(250, 'x');
  std::string const second(20, 'y');
  transport->QueueReceive(first);
  transport->QueueReceive(second);
  ASSERT_EQ(transport->ReceiveData(), KVX_SUCCESS);
  ASSERT_EQ(transport->TryToReceiveMoreBytes(), KVX_SUCCESS);
  EXPECT_EQ(transport->GetReceivedBufferSize(), 270);
  EXPECT_EQ(ReceivedText(*transport), first + second);
}

TEST(CommunicationBase, GeneratedErrorNamesDeviceAndSpecifier)
{
  kvx::testing::LogCapture log;
  auto transport = MakeTransport();
  transport->SetConnectionSpecifierForErrorMessages("10.0.0.7:C1");
  int const err = transport->GenerateErrorMessage(KVX_WAITED_TOO_LONG, "");
  EXPECT_EQ(err, 0x8090);
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(err),
               "Test Projector: 10.0.0.7:C1 : Waited too long for the device to respond.");

  // Over-long texts are cut, never overrun.
  std::string const longText(5000, 'z');
  int const cut = transport->GenerateErrorMessage(KVX_INVALID_PARAMETERS, longText);
  EXPECT_EQ(cut, KVX_INVALID_PARAMETERS | 0x8000);
  std::string const message = ErrorHelper::GetErrorMessage(cut);
  EXPECT_EQ(message.rfind("Test Projector: 10.0.0.7:C1 : zzz", 0), 0u);
  EXPECT_LT(message.size(), 1024u);
}

TEST(CommunicationBase, TransportDestroyedOpenIsReported)
{
  kvx::testing::LogCapture log;
  {
    auto transport = MakeTransport();
    transport->Open();
  }
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxCommunicationBase"), 1);
  EXPECT_TRUE(log.Contains("Communication Port Open -- programmer error!"));

  log.Clear();
  {
    auto transport = MakeTransport();
    transport->Open();
    transport->Close();
  }
  EXPECT_FALSE(log.Contains("programmer error"));
}

TEST(CommunicationBase, PrintSelfListsTheFields)
{
  auto transport = MakeTransport();
  std::ostringstream os;
  transport->PrintSelf(os, kvx::Indent());
  std::string const text = os.str();
  for (char const *line :
       {"DeviceName: Test Projector\n", "PortName: COM3\n", "ConnectionSpecifier: \n",
        "IsOpen: 0\n", "NumBytesReceived: 0\n", "ReceivedBuffer Not Null\n"})
  {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}
