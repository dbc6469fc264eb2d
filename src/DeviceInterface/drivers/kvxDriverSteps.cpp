#include "kvxDriverSteps.h"

#include "kvxCommunicationBase.h"
#include "kvxDeprecatedSerialPort.h"
#include "kvxProjectorConnection.h"
#include "kvxTCPCommunication.h"

namespace kvx
{
namespace drivers
{
void ReleaseTransport(CommunicationBase *&transport)
{
  if (transport)
  {
    transport->Close();
    ReleaseCountedObject(transport);
  }
}

void ReleaseTransport(DeprecatedSerialPort *&port)
{
  if (port)
  {
    port->Close();
    ReleaseCountedObject(port);
  }
}

CommunicationBase *NewTransport(CommunicationBase *&previous,
                                CommunicationBase *(*factory)(std::string), std::string const &type,
                                std::string const &portName, int port,
                                std::string const &deviceName)
{
  ReleaseTransport(previous);
  CommunicationBase *transport = factory ? factory(type) : nullptr;
  if (!transport)
  {
    return nullptr;
  }
  transport->SetPortName(portName);
  if (TCPCommunication *tcp = dynamic_cast<TCPCommunication *>(transport); tcp && port >= 0)
  {
    tcp->SetPortNumber(port);
  }
  transport->SetDeviceNameForErrorMessages(deviceName);
  return transport;
}

bool OpenSerialPort(DeprecatedSerialPort *&port, DeprecatedSerialPort *(*factory)(std::string),
                    std::string const &type, char *portName, int baud)
{
  ReleaseTransport(port);
  port = factory ? factory(type) : nullptr;
  if (!port)
  {
    kvxErrorMacro(<< "No serial port of type " << type << " for " << (portName ? portName : ""));
    return false;
  }
  return port->Open(portName, baud, 1.0f, 8, "None", "None") != 0;
}

bool Send(DeprecatedSerialPort *port, char const *bytes, int length, unsigned long waitMs)
{
  if (!port)
  {
    return false;
  }
  if (waitMs)
  {
    port->SendData(waitMs, bytes, length);
  }
  else
  {
    port->SendData(bytes, length);
  }
  return true;
}

int SwitchLampOnWhenOff(ProjectorConnection &projector)
{
  int on = 0;
  if (int const r = projector.IsLightBulbOn(on))
  {
    return r;
  }
  return on ? KVX_SUCCESS : projector.LightBulbOn();
}
} // namespace drivers
} // namespace kvx
