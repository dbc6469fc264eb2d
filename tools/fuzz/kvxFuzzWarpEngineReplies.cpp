// Fuzz target: the serial warp engines fed with replies as the unit might
// send them: the Image Anywhere box (first byte even) and the warping unit of
// the Sanyo EF60 (odd). The rest of the input is the unit's side: chunks of
// one length byte and that many bytes, one chunk per receive, then silence.
// Each engine is connected and switched through its states on a fake clock,
// in a scratch installation.
// Links: kvxControl
#include "kvxClassInitializer.h"
#include "kvxDeprecatedSerialPort.h"
#include "kvxFakeClock.h"
#include "kvxFuzzSupport.h"
#include "kvxImageAnywhereWarpEngine.h"
#include "kvxSanyoEF60WarpEngine.h"
#include "kvxSerialPortCommunication.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

namespace
{
// The unit's side of the current input.
std::string_view g_Replies;

// Each receive takes the next chunk of the input (as much of it as the call
// asks for); an input used up answers nothing.
class FakeSerialPort : public kvx::SerialPortCommunication
{
public:
  static FakeSerialPort *New() { return new FakeSerialPort; }
  int Open() override
  {
    m_IsOpen = true;
    return kvx::KVX_SUCCESS;
  }
  int Close() override
  {
    m_IsOpen = false;
    return kvx::KVX_SUCCESS;
  }

protected:
  int SendDataInternal(unsigned char const *, int const &) override { return kvx::KVX_SUCCESS; }
  int ReceiveDataInternal(int const &count) override
  {
    m_NumBytesReceived = 0;
    if (g_Replies.empty() || count <= 0)
    {
      return kvx::KVX_WAITED_TOO_LONG;
    }
    std::size_t const length = static_cast<unsigned char>(g_Replies[0]);
    std::string_view const chunk = g_Replies.substr(1, length);
    g_Replies.remove_prefix(std::min(g_Replies.size(), length + 1));
    int const n = std::min({int(chunk.size()), count, m_ReceivedBufferSize});
    std::memcpy(m_ReceivedBuffer, chunk.data(), std::size_t(n));
    m_NumBytesReceived = n;
    return kvx::KVX_SUCCESS;
  }
};

kvx::DeprecatedSerialPort *NewFakePort()
{
  kvx::DeprecatedSerialPort *port = kvx::DeprecatedSerialPort::New();
  FakeSerialPort *transport = FakeSerialPort::New();
  port->SetCommunication(transport);
  transport->Release();
  return port;
}

class ImageAnywhere : public kvx::ImageAnywhereWarpEngine
{
public:
  static ImageAnywhere *New() { return new ImageAnywhere; }

protected:
  kvx::DeprecatedSerialPort *NewSerialPort(std::string const &) override { return NewFakePort(); }
};

class SanyoEF60 : public kvx::SanyoEF60WarpEngine
{
public:
  static SanyoEF60 *New() { return new SanyoEF60; }
  // Initialize opens a port of its own: this one is the fake.
  void Connect()
  {
    m_SerialPort = NewFakePort();
    m_SerialPort->Open(const_cast<char *>("fuzz"), 38400, 1.0f, 8, "None", "None");
  }
};

void Switch(kvx::WarpEngine &engine)
{
  int on = 0;
  engine.GetWarpingEnabled(on);
  engine.GetBlendingEnabled(on);
  engine.WarpOn();
  engine.BlendOn();
  engine.BlankOutput();
  engine.UnBlankOutput();
  engine.BlendOff();
  engine.WarpOff();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  static bool const installed = []
  {
    std::filesystem::create_directories(kvx::fuzz::File("bin"));
    std::filesystem::create_directories(kvx::fuzz::File("HKT/Config"));
    setenv("KVX_TEMP_DIR", kvx::fuzz::File("temp").c_str(), 1);
    kvx::ClassInitializer::InitializeFromDirectory(kvx::fuzz::File("bin/").c_str());
    return true;
  }();
  (void)installed;
  kvx::fuzz::Split const input = kvx::fuzz::SplitSelector(data, size);
  g_Replies = input.Rest;
  kvx::Clock::Scope clock(std::make_shared<kvx::FakeClock>());
  if ((input.Selector & 1) == 0)
  {
    auto engine = kvx::SmartPointer<ImageAnywhere>::Take(ImageAnywhere::New());
    engine->SetEngineIndex(0);
    if (engine->Initialize("COM1") == 0)
    {
      Switch(*engine);
    }
  }
  else
  {
    auto engine = kvx::SmartPointer<SanyoEF60>::Take(SanyoEF60::New());
    engine->SetEngineIndex(0);
    engine->Connect();
    Switch(*engine);
  }
  return 0;
}
