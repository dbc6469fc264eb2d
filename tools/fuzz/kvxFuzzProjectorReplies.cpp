// Fuzz target: the projector drivers that talk through a byte transport, fed
// with replies as a device might send them. The first byte chooses the
// driver (low four bits) and, for a driver that takes either, whether its
// transport is a serial port or a TCP socket (bit 4); the rest is the
// device's side: chunks of one length byte and that many bytes, one chunk
// per receive, then silence. Every driver is initialised, asked for its lamp
// and picture values and made to set one value, on a fake clock so that no
// wait costs time, in a scratch installation.
// Links: kvxDeviceInterface
#include "kvxBarcoSIM5Projector.h"
#include "kvxDeltaProjector.h"
#include "kvxDeprecatedSerialPort.h"
#include "kvxEikiEIP3000NProjector.h"
#include "kvxEikiLCX71Projector.h"
#include "kvxFakeClock.h"
#include "kvxFuzzReplyTransport.h"
#include "kvxFuzzSupport.h"
#include "kvxHitachiCPA100Projector.h"
#include "kvxJVCRS1Projector.h"
#include "kvxJVCRS20Projector.h"
#include "kvxLightspeedInfocusProjector.h"
#include "kvxMitsubishiHD1000Projector.h"
#include "kvxMitsubishiXD460Projector.h"
#include "kvxProjectionDesignF20Projector.h"
#include "kvxSanyoEF60Projector.h"
#include "kvxSanyoEF60TCPProjector.h"
#include "kvxSanyoXP46Projector.h"
#include "kvxSerialPortCommunication.h"
#include "kvxSmartPointer.h"
#include "kvxTCPCommunication.h"
#include "kvxToshibaTDPEW25Projector.h"

#include <memory>
#include <string>
#include <string_view>

namespace
{
kvx::CommunicationBase *SerialFactory(std::string)
{
  return kvx::fuzz::ReplyTransport<kvx::SerialPortCommunication>::New();
}

kvx::CommunicationBase *TCPFactory(std::string)
{
  return kvx::fuzz::ReplyTransport<kvx::TCPCommunication>::New();
}

kvx::DeprecatedSerialPort *DeprecatedFactory(std::string)
{
  kvx::DeprecatedSerialPort *port = kvx::DeprecatedSerialPort::New();
  auto *transport = kvx::fuzz::ReplyTransport<kvx::SerialPortCommunication>::New();
  port->SetCommunication(transport);
  transport->Release();
  return port;
}

kvx::SmartPointer<kvx::ProjectorConnection> Driver(unsigned choice)
{
  using kvx::ProjectorConnection;
  auto take = [](ProjectorConnection *p)
  { return kvx::SmartPointer<ProjectorConnection>::Take(p); };
  switch (choice % 16)
  {
  case 8:
    return take(kvx::DeltaProjector::New());
  case 9:
    return take(kvx::EikiEIP3000NProjector::New());
  case 10:
    return take(kvx::EikiLCX71Projector::New());
  case 11:
    return take(kvx::MitsubishiHD1000Projector::New());
  case 12:
    return take(kvx::MitsubishiXD460Projector::New());
  case 13:
    return take(kvx::SanyoEF60Projector::New());
  case 14:
    return take(kvx::SanyoXP46Projector::New());
  case 0:
    return take(kvx::BarcoSIM5Projector::New());
  case 1:
    return take(kvx::HitachiCPA100Projector::New());
  case 2:
    return take(kvx::JVCRS1Projector::New());
  case 3:
    return take(kvx::JVCRS20Projector::New());
  case 4:
    return take(kvx::LightspeedInfocusProjector::New());
  case 5:
    return take(kvx::ProjectionDesignF20Projector::New());
  case 6:
    return take(kvx::SanyoEF60TCPProjector::New());
  default:
    return take(kvx::ToshibaTDPEW25Projector::New());
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::fuzz::InstallScratch();
  kvx::fuzz::Split const input = kvx::fuzz::SplitSelector(data, size);
  kvx::fuzz::Replies() = input.Rest;
  kvx::Clock::Scope clock(std::make_shared<kvx::FakeClock>());
  auto driver = Driver(input.Selector);
  char address[] = "fuzz-device";
  bool const tcp = (input.Selector & 0x10) != 0;
  int result = driver->InitializeProjector(address, tcp ? TCPFactory : SerialFactory);
  if (result == kvx::KVX_NOT_IMPLEMENTED)
  {
    result = driver->InitializeProjector(address, DeprecatedFactory);
  }
  if (result != 0)
  {
    return 0;
  }
  int value = 0;
  driver->IsLightBulbOn(value);
  driver->GetOverallContrast(value);
  driver->GetOverallBrightness(value);
  for (int channel = 0; channel < 3; ++channel)
  {
    driver->GetPerColorContrast(channel, value);
    driver->GetPerColorBrightness(channel, value);
    driver->GetColorTemp(channel, value);
  }
  int minimum = 0, maximum = 0;
  if (driver->GetPerColorContrastRange(0, minimum, maximum) == 0)
  {
    driver->SetPerColorContrast(0, minimum + (maximum - minimum) / 2);
  }
  return 0;
}
