// Fuzz target: the serial warp engines fed with replies as the unit might
// send them: the Image Anywhere box (first byte even) and the warping unit of
// the Sanyo EF60 (odd). The rest of the input is the unit's side: chunks of
// one length byte and that many bytes, one chunk per receive, then silence.
// Each engine is connected and switched through its states on a fake clock,
// in a scratch installation.
// Links: kvxControl
#include "kvxDeprecatedSerialPort.h"
#include "kvxFakeClock.h"
#include "kvxFuzzReplyTransport.h"
#include "kvxFuzzSupport.h"
#include "kvxImageAnywhereWarpEngine.h"
#include "kvxSanyoEF60WarpEngine.h"
#include "kvxSerialPortCommunication.h"
#include "kvxSmartPointer.h"

#include <memory>
#include <string>
#include <string_view>

namespace
{
kvx::DeprecatedSerialPort *NewFakePort()
{
  kvx::DeprecatedSerialPort *port = kvx::DeprecatedSerialPort::New();
  auto *transport = kvx::fuzz::ReplyTransport<kvx::SerialPortCommunication>::New();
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
  kvx::fuzz::InstallScratch();
  kvx::fuzz::Split const input = kvx::fuzz::SplitSelector(data, size);
  kvx::fuzz::Replies() = input.Rest;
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
