#include "kvxTcpToSerialBoxSerialPort.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTransportTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kvx;
using kvx::ErrorHelper;
using kvx::TcpToSerialBoxSerialPort;
using kvx::testing::ReceivedText;

namespace
{
// A TCP transport that records what the box port hands it.
class RecordingTCPTransport : public kvx::TCPCommunication
{
public:
  kvxTypeMacro(RecordingTCPTransport, kvx::TCPCommunication);
  kvxNewMacro(RecordingTCPTransport);

  int Open() override
  {
    ++m_Opens;
    if (m_OpenResult == KVX_SUCCESS)
    {
      m_IsOpen = true;
    }
    return m_OpenResult;
  }
  int Close() override
  {
    m_IsOpen = false;
    return KVX_SUCCESS;
  }
  void SetOpenResult(int code) { m_OpenResult = code; }
  void SetReply(std::string const &reply) { m_Reply = reply; }
  int GetOpens() const { return m_Opens; }
  std::string const &GetSent() const { return m_Sent; }

protected:
  RecordingTCPTransport() = default;
  int SendDataInternal(unsigned char const *bytes, int const &count) override
  {
    m_Sent.append(reinterpret_cast<char const *>(bytes), static_cast<size_t>(count));
    return KVX_SUCCESS;
  }
  int ReceiveDataInternal(int const &count) override
  {
    if (m_Reply.empty())
    {
      return KVX_NO_RESPONSE_ON_SOCKET;
    }
    if (m_ReceivedBufferSize < count)
    {
      ResizeReceivedBuffer(count);
    }
    size_t const n = std::min(m_Reply.size(), static_cast<size_t>(count));
    std::memcpy(m_ReceivedBuffer, m_Reply.data(), n);
    m_NumBytesReceived = static_cast<int>(n);
    return KVX_SUCCESS;
  }

private:
  int m_OpenResult = KVX_SUCCESS;
  int m_Opens = 0;
  std::string m_Reply;
  std::string m_Sent;
};

// Lets the tests build the name lists again after changing the settings.
class BoxPortForTest : public TcpToSerialBoxSerialPort
{
public:
  using TcpToSerialBoxSerialPort::ResetNameLists;
};

struct Box
{
  kvx::SmartPointer<TcpToSerialBoxSerialPort> Port;
  kvx::SmartPointer<RecordingTCPTransport> Transport;
};

Box MakeBoxPort(std::string const &name)
{
  Box box;
  box.Port = kvx::SmartPointer<TcpToSerialBoxSerialPort>::Take(TcpToSerialBoxSerialPort::New());
  box.Transport = kvx::SmartPointer<RecordingTCPTransport>::Take(RecordingTCPTransport::New());
  box.Port->SetTCPCommunication(box.Transport);
  box.Port->SetBaud(9600);
  box.Port->SetNumDataBits(8);
  box.Port->SetStopBits(1.0f);
  box.Port->SetParity("None");
  box.Port->SetPortName(name);
  box.Port->SetDeviceNameForErrorMessages("Toshiba Projector");
  return box;
}

std::vector<std::wstring> Names(std::wstring const *list)
{
  std::vector<std::wstring> names;
  for (; !list->empty(); ++list)
  {
    names.push_back(*list);
  }
  return names;
}

char const TwoBoxes[] = "TcpToSerialBoxDNSAddresses = 10.0.0.5 10.0.0.6\n";
} // namespace

TEST(TcpToSerialBoxSerialPort, PortNamesRunBoxByBox)
{
  kvx::testing::ScopedSettings settings(TwoBoxes);
  BoxPortForTest::ResetNameLists();
  EXPECT_EQ(TcpToSerialBoxSerialPort::GetNumSerialPorts(), 16);
  std::vector<std::wstring> const expected = {L"A0", L"B0", L"C0", L"D0", L"E0", L"F0",
                                              L"G0", L"H0", L"A1", L"B1", L"C1", L"D1",
                                              L"E1", L"F1", L"G1", L"H1"};
  std::wstring const *names = TcpToSerialBoxSerialPort::GetSerialPortNames();
  EXPECT_EQ(Names(names), expected);
  EXPECT_TRUE(names[16].empty());
  EXPECT_EQ(Names(TcpToSerialBoxSerialPort::GetFriendlySerialPortNames()), expected);
  // Built once: the same list while the process runs.
  EXPECT_EQ(TcpToSerialBoxSerialPort::GetSerialPortNames(), names);
  BoxPortForTest::ResetNameLists();
}

TEST(TcpToSerialBoxSerialPort, NoBoxesGiveOnlyTheEndMarker)
{
  kvx::testing::ScopedSettings settings("NumPortsPerTcpToSerialBox = 4\n");
  BoxPortForTest::ResetNameLists();
  EXPECT_EQ(TcpToSerialBoxSerialPort::GetNumSerialPorts(), 0);
  EXPECT_TRUE(TcpToSerialBoxSerialPort::GetSerialPortNames()[0].empty());
  EXPECT_TRUE(TcpToSerialBoxSerialPort::GetFriendlySerialPortNames()[0].empty());
  BoxPortForTest::ResetNameLists();
}

TEST(TcpToSerialBoxSerialPort, PortNameChoosesBoxAndTCPPort)
{
  kvx::testing::ScopedSettings settings(TwoBoxes);
  Box box = MakeBoxPort("C1");
  ASSERT_EQ(box.Port->Open(), KVX_SUCCESS);
  EXPECT_EQ(box.Port->IsOpen(), 1);
  EXPECT_EQ(box.Port->GetTCPPortNumber(), 2021);
  EXPECT_EQ(box.Port->GetTCPAddress(), "10.0.0.6");
  EXPECT_EQ(box.Transport->GetPortName(), "10.0.0.6");
  EXPECT_EQ(box.Transport->GetPortNumber(), 2021);
  EXPECT_EQ(box.Transport->GetConnectionSpecifierForErrorMessages(), "10.0.0.6:C1");
  EXPECT_EQ(box.Transport->GetDeviceNameForErrorMessages(), "Toshiba Projector");
  EXPECT_EQ(box.Port->Open(), KVX_SUCCESS);
  EXPECT_EQ(box.Transport->GetOpens(), 1);

  unsigned char const command[] = {'P', 'W', 'R'};
  ASSERT_EQ(box.Port->SendData(command, 3), KVX_SUCCESS);
  EXPECT_EQ(box.Transport->GetSent(), "PWR");
  box.Transport->SetReply("OK\r");
  ASSERT_EQ(box.Port->ReceiveData(16), KVX_SUCCESS);
  EXPECT_EQ(ReceivedText(*box.Port), "OK\r");

  EXPECT_EQ(box.Port->Close(), KVX_SUCCESS);
  EXPECT_EQ(box.Port->IsOpen(), 0);
  EXPECT_EQ(box.Transport->IsOpen(), 0);
}

TEST(TcpToSerialBoxSerialPort, BadPortNamesAndParametersFail)
{
  kvx::testing::ScopedSettings settings(TwoBoxes);
  struct Case
  {
    char const *Name;
    char const *Parity;
    char const *Text;
  };
  Case const cases[] = {
      {"J0", "None", "Toshiba Projector: 10.0.0.5:J0 : Invalid COM Port: J0"},
      {"A5", "None", "Toshiba Projector: :A5 : Unkown DNS Address: "},
      {"A", "None", "Toshiba Projector: :A : Unkown DNS Address: "},
      {"I0", "", "Toshiba Projector: 10.0.0.5:I0 : Unkown Parity: "},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Name);
    Box box = MakeBoxPort(c.Name);
    box.Port->SetParity(c.Parity);
    int const err = box.Port->Open();
    EXPECT_EQ(err, KVX_INVALID_PARAMETERS | 0x8000);
    EXPECT_STREQ(ErrorHelper::GetErrorMessage(err), c.Text);
    EXPECT_EQ(box.Port->IsOpen(), 0);
    EXPECT_EQ(box.Transport->GetOpens(), 0);
  }

  Box none = MakeBoxPort("A0");
  none.Port->SetTCPCommunication(nullptr);
  int const err = none.Port->Open();
  EXPECT_EQ(err, KVX_INVALID_PARAMETERS | 0x8000);
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(err),
               "Toshiba Projector: 10.0.0.5:A0 : No TCP Communication Method has been chosen.");
}

TEST(TcpToSerialBoxSerialPort, TransportFailuresPassThrough)
{
  kvx::testing::ScopedSettings settings(TwoBoxes);
  Box box = MakeBoxPort("A0");
  box.Transport->SetOpenResult(KVX_COULD_NOT_CONNECT_TO_SOCKET);
  EXPECT_EQ(box.Port->Open(), KVX_COULD_NOT_CONNECT_TO_SOCKET);
  EXPECT_EQ(box.Port->IsOpen(), 0);
  box.Transport->SetOpenResult(KVX_SUCCESS);
  ASSERT_EQ(box.Port->Open(), KVX_SUCCESS);
  EXPECT_EQ(box.Port->ReceiveData(4), KVX_NO_RESPONSE_ON_SOCKET);
}

TEST(TcpToSerialBoxSerialPort, BoxListLivesWhileAnyPortDoes)
{
  Box first;
  {
    kvx::testing::ScopedSettings settings(TwoBoxes);
    first = MakeBoxPort("B1");
    Box second = MakeBoxPort("A0");
  }
  // The settings are gone, but the list read with them stays for the port alive.
  EXPECT_EQ(TcpToSerialBoxSerialPort::GetNumSerialPorts(), 16);
  ASSERT_EQ(first.Port->Open(), KVX_SUCCESS);
  EXPECT_EQ(first.Port->GetTCPAddress(), "10.0.0.6");
  first.Port->Close();
  first = Box();
  // The last port took the list with it; the next one reads the settings anew.
  EXPECT_EQ(TcpToSerialBoxSerialPort::GetNumSerialPorts(), 0);
}
