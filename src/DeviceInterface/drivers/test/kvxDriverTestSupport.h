// Port factories for the driver tests: a local older serial port, none at
// all, and the serial-port type the driver asked for.
#ifndef kvxDriverTestSupport_h
#define kvxDriverTestSupport_h

#include "kvxDeprecatedSerialPort.h"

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
} // namespace testing
} // namespace kvx

#endif
