// Port factories for the driver tests: a local older serial port, the
// managed TCP transport, none at all, and the type the driver asked for.
#ifndef kvxDriverTestSupport_h
#define kvxDriverTestSupport_h

#include "kvxDeprecatedSerialPort.h"
#include "kvxTCPSocket2.h"

#include <string>

namespace kvx
{
namespace testing
{
inline std::string &LastPortType()
{
  static std::string type;
  return type;
}
inline DeprecatedSerialPort *LocalPortFactory(std::string type)
{
  LastPortType() = type;
  return DeprecatedSerialPort::New();
}
inline DeprecatedSerialPort *NoPortFactory(std::string type)
{
  LastPortType() = type;
  return nullptr;
}
// The managed TCP transport for "TCPPort", none for other types.
inline CommunicationBase *TCPPortFactory(std::string type)
{
  LastPortType() = type;
  return type == "TCPPort" ? TCPSocket2::New() : nullptr;
}
inline CommunicationBase *NoTransportFactory(std::string type)
{
  LastPortType() = type;
  return nullptr;
}
} // namespace testing
} // namespace kvx

#endif
